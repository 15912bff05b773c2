// The call-state matrices: which handler serves an event in a state.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// A cell, or the procedure of a call timer. Its result is not acted on.
using Handler = Result(Call call);

// The rows of the requests, which follow those of the messages.
enum class Request : U8 {
  Connect = 0,
  ConnectResponse = 1,
  ConnectionStatus = 2,
  Disconnect = 3,
  Release = 4,
  Data = 5,
  Suspend = 6,
  SuspendResponse = 7,
  Resume = 8,
  ResumeResponse = 9,
  FlowControl = 10,
  StatusEnquiry = 11,
};

// Runs the cell of the call's `curMsg`. A message without a row is ignored, with an alarm.
Result inPrcLiMsg(InCb& link, InNtc& call);

// Runs the cell of a request, with `event` as the call's `reqEvnt`.
Result inPrcUiEvnt(InCb& link, InNtc& call, Request request, MfEvnt event);

// Looks the link's interface up for the handler, and runs it.
Result runHandler(Handler& handler, InNtc& call, InCb& link);

}  // namespace qvl
