// Which messages a call accepts in which state, by variant and side.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// False also for the hold and retrieve messages, and for any other that the tables do not list.
bool inChkMsgComp(Call call, Msg message);

// Whether the state that the peer reports in STATUS can go with the call's own.
bool inChkPeerState(const InPcb& interface, CallState own, U8 peer);

}  // namespace qvl
