// A look into what Q.931 holds, taken once the stack is idle and under its lock.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "q931/core/timer_names.h"
#include "qvl_isdn/q931_status.h"

#include "services/stack_lock.h"
#include "support/host/journal.h"

namespace qvl::test {

// Waits until the stack is idle, then holds its lock while it lives.
class Inspection {
  struct Idle {
    Idle() { settle(); }
  } idle_;
  StackLock lock_;
};

// No call block is left, and every B channel is idle.
testing::AssertionResult isVacant();
// Each channel that a call holds is busy for that call and no other, and each channel that names a
// call is held by it: no two calls share a channel, and none is held by a call that is gone. A call
// still up holds its channels alone.
testing::AssertionResult channelsHaveOneHolder();

// The call timers that run, call by call and slot by slot.
std::vector<CallTimer> runningCallTimers();

// The counters of the first interface, as a management request reads them once the stack is idle.
InSts interfaceStatistics();

}  // namespace qvl::test
