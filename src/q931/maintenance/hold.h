// HOLD and RETRIEVE (Q.932 6.2).
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Call control's request or response, in the call's `reqEvnt`. `action` is QVL_CALL_ACTION_HOLD or
// QVL_CALL_ACTION_RETRIEVE.
Result inProcHldRtrReq(Call call, S16 action);
Result inProcHldRtrRsp(Call call, S16 action);

// One of the six messages, in the call's `curMsg`.
Result inProcHoldRetrMsg(Call call);

}  // namespace qvl
