// The Channel identification in an answer to SETUP or RETRIEVE.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Checks the element, completes it, and moves a call whose offer was only preferred. `answer` is
// the message, or the layout of the request. False if the answer was refused and dealt with here:
// the caller stops.
bool inNegotiateBChan(Call call, IeChnlId& chnlId, Msg answer);

// Checks and records one terminal's answer to a broadcast offer; kOk for any other call. After
// kFailed the answer is not to be reported: the caller stops.
Result inIntChkCesRsp(Call call, IeChnlId& chnlId, Msg answer);

}  // namespace qvl
