// Time that moves only when it is told to, and waiting until the stack has nothing left to do.
#pragma once

#include <chrono>

#include "platform/thread.h"

namespace qvl::test {

// Call before the stack starts. From then on platform::sleepFor waits until the stack is idle and
// leaves the clock alone.
void useVirtualTime();

// Returns when every thread of the library waits for work. Aborts after a minute of real time.
void waitUntilIdle();

// Moves the clock on, expiry by expiry, with the stack going idle before, between and after.
void advanceTime(std::chrono::milliseconds duration);

// Moves the clock in one step, as a process sees it that was suspended, and waits until idle.
void jumpTime(std::chrono::milliseconds duration);

// Holds one thread of the library, in a callback or an activation, until the test lets it go on.
// The held thread counts as idle.
class Gate {
 public:
  void hold() { opened_.wait(); }
  void open() { opened_.signal(); }

 private:
  platform::Wakeup opened_;
};

}  // namespace qvl::test
