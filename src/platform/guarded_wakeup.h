// The wake-up of a thread whose work is guarded by a lock of its owner.
#pragma once

#include <atomic>

#include "platform/futex.h"
#include "platform/word_lock.h"

namespace qvl::platform {

// Like Wakeup, but whoever signals or waits holds the owner's lock, so the wake-up needs no lock
// of its own. Its owner's state tells whether there is work: a signal before the wait is not kept.
class GuardedWakeup {
 public:
  // True when a waiter has to be notified, which is best done after letting go of the lock. Inline,
  // as every post signals, and mostly finds nobody waiting.
  [[nodiscard]] bool signal() { return waiting_ && signalWaiter(); }
  // True while a waiter sleeps or is about to, so that a signal would wake it. Under the lock.
  [[nodiscard]] bool awaited() const { return waiting_; }
  void notify();
  // Returns once signalled. The caller looks at its work again.
  void wait(HolderLock& held);

 private:
  bool signalWaiter();

#if defined(__linux__)
  // Counts the signals, under the owner's lock. A waiter sleeps on the count that it last saw.
  FutexWord signals_{0};
#else
  Condition condition_;
#endif
  bool waiting_ = false;
};

}  // namespace qvl::platform
