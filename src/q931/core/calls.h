// The life of a call block: taking it, its state, its upper SAP, and freeing it.
#pragma once

#include <optional>

#include "q931/core/call_block.h"

namespace qvl {

// A block for a call of the SAP, not yet in its hash list. Null, and logged, without memory.
InNtc* inGetNtc(InTSap& sap, U32 spInstId);
// The call with a reference that the peer sent, made if the link has none. Null for the global one.
InNtc* inGetNtc(InCb& link, U16 callRef);

// The only way to change a call's state. Leaving overlap stops T302 and T304; becoming active ends
// the supervision of the set-up.
void enter(InNtc& call, CallState state);

// The next `spInstId` that no call of the SAP has.
std::optional<U32> inGetSpInstId(InTSap& sap);

// Makes the call known to call control, under that id in place of any earlier one.
void joinSap(InNtc& call, InTSap& sap, U32 spInstId);
// The same for a block that was taken for the SAP, and so has its id.
void inInsInstIdEnt(InTSap& sap, InNtc& call);
void leaveSap(InNtc& call);

void setSuInstId(InNtc& call, U32 suInstId);
// A call that has no `suInstId` yet takes the one of the request.
inline void adoptSuInstId(InNtc& call, U32 suInstId) {
  if (call.suInstId == 0) setSuInstId(call, suInstId);
}

InNtc* findCallBySpInstId(const InTSap& sap, U32 spInstId);
InNtc* findCallBySuInstId(const InTSap& sap, U32 suInstId);  // 0 matches nothing

// The call `spInstId` if it has a data link; it adopts `suInstId`.
InNtc* inFindNtc(InTSap& sap, U32 suInstId, U32 spInstId);
// The call `suInstId`, or a new one for it. Without memory, `answer` gets the cause.
InNtc* inSelectNtc(InTSap& sap, U32 suInstId, StaEvnt& answer);

// Ends a call, and tells nobody. The block of a broadcast offer stays while other terminals are
// still to finish clearing, but leaves its SAP: so tell call control first. Any other is freed.
Result inRelCalRef(InNtc& call);

// Frees a call with all that it holds: channels, timers, messages and every list entry. Freeing it
// again does nothing. Until the procedure ends the block can still be read, its SAP and ids too.
void freeCall(InNtc& call);

// The part of that which stops its timers and drops its messages, its identity and its state.
void inClnNtc(InNtc& call);

InNtc* firstCallOfLayer();

// Visits every call there is. The visitor may free any of them.
template <typename Visit>
void forEachCallOfLayer(Visit visit) {
  for (InNtc* call = firstCallOfLayer(); call != nullptr; call = call->inLayerList.next) {
    if (!isGone(*call)) visit(*call);
  }
}

}  // namespace qvl
