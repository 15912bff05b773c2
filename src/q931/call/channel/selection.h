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

// Puts a channel in service. One that a call holds, or that is no B channel, is then in use.
inline void makeIdle(InBChan& channel) {
  channel.state =
      channel.dChnl || channel.ntc != nullptr ? InBChanState::InUse : InBChanState::Idle;
}

}  // namespace qvl
