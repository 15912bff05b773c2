// A lock of one word, and the lock that the platform's re-entrant locks and queues are built on.
#pragma once

#include <atomic>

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

// Taken and given back by one atomic operation each while nobody contends; a thread that finds it
// taken waits on its word until the holder gives it back, in the standard library's wait, which
// spins and yields a few times before it sleeps. It has no destructor, so it may be static.
class WordLock {
 public:
  void lock() {
    announceLock();
    int expected = kFree;
    if (!state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) {
      waitForTurn(expected);
    }
    noteLocked();
  }

  void unlock() {
    announceUnlock();
    const bool awaited = state_.exchange(kFree, std::memory_order_release) == kAwaited;
    noteUnlocked();
    if (awaited) state_.notify_one();
  }

 private:
  enum State : int { kFree, kTaken, kAwaited };  // kAwaited: taken, and a thread may sleep on it

  // Whoever takes it after a wait marks it awaited, since others may still sleep on it.
  void waitForTurn(int seen) {
    if (seen != kAwaited) seen = state_.exchange(kAwaited, std::memory_order_acquire);
    while (seen != kFree) {
      state_.wait(kAwaited, std::memory_order_relaxed);
      seen = state_.exchange(kAwaited, std::memory_order_acquire);
    }
  }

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

  std::atomic<int> state_{kFree};
};

// Linux lets a thread sleep on the word itself. Elsewhere the standard library's wait on an atomic
// may miss a wake-up (GCC 12's for Windows does), so the lock there is the C library's mutex.
#if defined(__linux__)
using HolderLock = WordLock;
#else
using HolderLock = Mutex;
#endif

}  // namespace qvl::platform
