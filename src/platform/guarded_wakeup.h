// The wake-up of a thread whose work is guarded by a mutex of its owner.
#pragma once

#include "platform/mutex.h"

namespace qvl::platform {

// Like Wakeup, but whoever signals or waits holds the owner's mutex, so the wake-up needs no lock
// of its own. Its owner's state tells whether there is work: a signal before the wait is not kept.
class GuardedWakeup {
 public:
  // True when a waiter has to be notified, which is best done after letting go of the mutex.
  [[nodiscard]] bool signal();
  void notify();
  // Returns once signalled. The caller looks at its work again.
  void wait(Mutex& held);

 private:
  Condition condition_;
  bool waiting_ = false;
};

}  // namespace qvl::platform
