// Sleeping on a word of memory until another thread wakes it: Linux's futex.
#pragma once

#if defined(__linux__)

#include <atomic>
#include <cstdint>

namespace qvl::platform {

using FutexWord = std::atomic<std::uint32_t>;
static_assert(sizeof(FutexWord) == sizeof(std::uint32_t) && FutexWord::is_always_lock_free);

// Sleeps unless the word has changed from `seen`, which the kernel checks in step with every wake.
// It may return for no reason, so the caller looks at the word again.
void sleepOnWord(FutexWord& word, std::uint32_t seen);
void wakeOneOnWord(FutexWord& word);

}  // namespace qvl::platform

#endif
