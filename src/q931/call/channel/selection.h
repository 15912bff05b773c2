// Choosing, taking and giving back the B channels of a call.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Takes the channels that the element asks for, and makes it describe them. A refusal sends
// nothing: it leaves a cause value in the call's Cause. `bearer` may be null.
Result inSelectBChan(Call call, IeBearCap* bearer, IeChnlId& chnlId);

// Whether the last selection left a cause.
inline bool selectionFailed(const InNtc& call) { return isPresent(call.cause.causeVal); }

void inDfltChnlId(Call call, IeChnlId& chnlId, const InCtldPcb& ctld);

// Gives back whatever channels, or place on the D channel, the call holds. It needs no data link.
Result inRelChan(InNtc& call);

}  // namespace qvl
