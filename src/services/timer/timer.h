// Periodic timers, whose functions run on their owners' threads.
#pragma once

#include <chrono>

#include "platform/types.h"

namespace qvl {

constexpr S16 kTicksPerSecond = 100;
constexpr std::chrono::milliseconds kTick{1000 / kTicksPerSecond};

// Runs between two activations of its task, with no timer lock held. A busy task gets one call for
// every expiry that it missed.
using TmrFn = Result (*)();

// Calls `fn` every `period` / `units` seconds, rounded down to ticks; `units` is 1 to 100. kFailed
// when the same timer runs already, kNoResources when 20 do.
Result SRegTmr(U8 ent, U8 inst, S16 period, S16 units, TmrFn fn);

// Expiries that still wait in the owner's queue make no call. One that the owner's thread has
// already begun to serve does, so a timer function must expect a last call.
Result SDeregTmr(U8 ent, U8 inst, S16 period, S16 units, TmrFn fn);

}  // namespace qvl
