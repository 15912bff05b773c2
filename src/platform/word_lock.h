// A lock of one word, and the lock that the platform's re-entrant locks and queues are built on.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/futex.h"
#include "platform/mutex.h"

#if defined(__SANITIZE_THREAD__)
#define QVL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QVL_THREAD_SANITIZER 1
#endif
#endif

#ifdef QVL_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace qvl::platform {

// Taken and given back by one atomic operation each while nobody contends. A thread that finds it
// taken watches the word for a few turns, and then sleeps on it in the kernel. Only a thread that
// is about to sleep marks it awaited, so its holder asks the kernel to wake one only when one may
// sleep. It has no destructor, so it may be static.
class WordLock {
 public:
  void lock() {
    announceLock();
    std::uint32_t expected = kFree;
    if (!state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) {
      waitForTurn(expected);
    }
    noteLocked();
  }

  void unlock() {
    announceUnlock();
    const bool awaited = state_.exchange(kFree, std::memory_order_release) == kAwaited;
    noteUnlocked();
    if (awaited) wakeOne();
  }

 private:
  enum State : std::uint32_t { kFree, kTaken, kAwaited };  // kAwaited: taken, and one may sleep

  // About half a microsecond: a queue's holder has given it back by then, while a sleep and a
  // wake cost some microseconds of the kernel's time.
  static constexpr int kWatchTurns = 16;

  void waitForTurn(std::uint32_t seen) {
    for (int turn = kWatchTurns; turn > 0 && seen != kAwaited; --turn) {
      relax();
      seen = state_.load(std::memory_order_relaxed);
      if (seen == kFree && state_.compare_exchange_weak(seen, kTaken, std::memory_order_acquire)) {
        return;
      }
    }
    // Whoever takes it after a sleep marks it awaited, since others may still sleep on it.
    if (seen != kAwaited) seen = state_.exchange(kAwaited, std::memory_order_acquire);
    while (seen != kFree) {
      sleep();
      seen = state_.exchange(kAwaited, std::memory_order_acquire);
    }
  }

  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

#if defined(__linux__)
  void sleep() { sleepOnWord(state_, kAwaited); }
  void wakeOne() { wakeOneOnWord(state_); }
  FutexWord state_{kFree};
#else
  void sleep() { state_.wait(kAwaited, std::memory_order_relaxed); }
  void wakeOne() { state_.notify_one(); }
  std::atomic<std::uint32_t> state_{kFree};
#endif

  // ThreadSanitizer checks it as the mutex that it is: its order against the other locks, too.
#ifdef QVL_THREAD_SANITIZER
  void announceLock() { __tsan_mutex_pre_lock(this, 0); }
  void noteLocked() { __tsan_mutex_post_lock(this, 0, 0); }
  void announceUnlock() { __tsan_mutex_pre_unlock(this, 0); }
  void noteUnlocked() { __tsan_mutex_post_unlock(this, 0); }
#else
  void announceLock() {}
  void noteLocked() {}
  void announceUnlock() {}
  void noteUnlocked() {}
#endif
};

// Linux lets a thread sleep on the word itself. Elsewhere the standard library's wait on an atomic
// may miss a wake-up (GCC 12's for Windows does), so the lock there is the C library's mutex.
#if defined(__linux__)
using HolderLock = WordLock;
#else
using HolderLock = Mutex;
#endif

}  // namespace qvl::platform
