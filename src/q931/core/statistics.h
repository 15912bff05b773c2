// Counting what passes a signalling interface.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Type 0x6D counts as INFORMATION; management information messages have no counter.
void countSent(InPcb& interface, Msg message);
void countReceived(InPcb& interface, Msg message);
inline void countReceived(Call call) { countReceived(call.interface, call.received().index); }

inline void countConnected(InPcb& interface) {
  ++interface.statistics.sts[QVL_Q931_CNT_CALLS_CONNECTED];
}
inline void countDisconnected(InPcb& interface) {
  ++interface.statistics.sts[QVL_Q931_CNT_CALLS_DISCONNECTED];
}

// Each keeps the value and the first diagnostic octet, as far as they are present.
void noteCauseSent(InPcb& interface, const IeCause& cause);
void noteCauseReceived(InPcb& interface, const IeCause& cause);

// For `enter`, and for a change of link: no handler counts active calls itself.
void countActive(const InNtc& call);
void countNoLongerActive(const InNtc& call);

}  // namespace qvl
