// What the management interface reads from the task tables.
//
// Each query takes the locks it needs, and answers kNothingThere for a task that does not exist
// and kFailed when the tables are closed. None of them reports the answer as an error.
#pragma once

#include "platform/types.h"

namespace qvl {

struct DispatchCounters {
  U32 takes;
  U32 emptyTakes;
  U32 permanentActivations;
  U32 dataActivations;
  U32 timerCalls;
};

struct QueueCounters {
  U32 emptyTakes;
  U32 messagesTaken;
};

Result ssReadCounters(U32 tskId, bool reset, DispatchCounters& counters);
Result ssReadCounters(U32 tskId, bool reset, QueueCounters& counters);
Result ssCountQueued(U32 tskId, U32& messages);

Result ssCountInstances(U32 ent, U32& instances);
Result ssCountActivations(U32 ent, U32 inst, bool reset, U32& activations);

}  // namespace qvl
