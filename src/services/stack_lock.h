// The one lock over LAPD and Q.931.
#pragma once

namespace qvl {

// Held by their activation functions, their timer functions and every direct entry. The two layers
// call each other, so a lock for each would deadlock. It is re-entrant, and needs no start-up.
//
// It comes after a system task's entry lock and before ccMutex. Nobody polls for a confirm while
// holding it, and no initialisation function takes it.
class [[nodiscard]] StackLock {
 public:
  StackLock();
  StackLock(const StackLock&) = delete;
  StackLock& operator=(const StackLock&) = delete;
  ~StackLock();

  static bool heldByThisThread();
};

}  // namespace qvl
