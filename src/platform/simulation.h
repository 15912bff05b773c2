// The seam through which a program that links the stack in replaces time and the console.
#pragma once

#include <atomic>

#include "platform/clock.h"
#include "platform/thread.h"

namespace qvl::platform {

// A clock that somebody else drives. It is told which threads have work, so that it can tell when
// the stack is idle.
struct SimulatedTime {
  Instant (*now)();
  void (*sleep)(std::chrono::milliseconds duration);
  // Signal `wakeup` at `deadline`, in place of any earlier request for it.
  void (*wakeAt)(Wakeup& wakeup, Instant deadline);
  // A Thread is about to start or to be woken. Called by the thread that causes it.
  void (*threadBusy)();
  // The calling Thread is about to wait or to end.
  void (*threadIdle)();
  // The calling thread is a Thread that has just started.
  void (*threadStarted)();
};

// Null in the library. Set before the first Thread starts, and never again.
extern const SimulatedTime* simulatedTime;

// Where printToConsole writes in place of standard output; null in the library.
extern std::atomic<void (*)(const char* text)> simulatedConsole;

}  // namespace qvl::platform
