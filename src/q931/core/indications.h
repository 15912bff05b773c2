// Telling call control. A call that has no upper SAP is not reported: each of these then does
// nothing. None of them changes the call's state.
#pragma once

#include <type_traits>

#include "q931/core/call_block.h"
#include "q931/core/ports.h"

namespace qvl {

// Whether `port` is `target`. Ports of one type, such as the status confirm and the flow-control
// indication, are told apart by their address.
template <typename Port, typename Target>
bool isPort(Port port, Target target) {
  if constexpr (std::is_same_v<Port, Target>) {
    return port == target;
  } else {
    return false;
  }
}

// Calls a port with the SAP and the ids of the call, and then `args`. Once call control has had the
// call's release indication, it hears nothing more of it but status confirms.
template <typename Port, typename... Args>
Result tellCallControl(const InNtc& call, Port port, Args... args) {
  const bool isRelease = isPort(port, &InUiIntRelInd);
  const bool isStatusConfirm = isPort(port, &InUiIntStaCfm);
  if (call.tsap == nullptr || (call.releaseTold && !isStatusConfirm)) return kOk;
  call.announced = true;
  if (isRelease) call.releaseTold = true;
  port(&call.tsap->pst, call.tsap->suId, call.suInstId, call.spInstId, args...);
  return kOk;
}

// A connection that REGISTER opened, whether by the peer or by call control, is known to call
// control from its start, and must end with a release indication.
bool awaitsRelease(const InNtc& call);

Result indicateConnect(Call call, ConEvnt& event);
Result confirmConnect(Call call, CnStEvnt& event);
Result indicateStatus(Call call, CnStEvnt& event, Msg kind);  // a connection-status indication
Result indicateDisconnect(const InNtc& call, DiscEvnt& event);
Result indicateRelease(const InNtc& call, RelEvnt& event);
Result confirmStatus(const InNtc& call, StaEvnt& event);

// The received message as an event, with the elements that the upper SAP's variant has.
template <typename Event>
Event receivedForSap(Call call) {
  return eventFrom<Event>(call.received().source(),
                          call->tsap != nullptr ? call->tsap->swtch : call.swtch());
}

// The same with those of the interface's variant.
template <typename Event>
Event receivedAs(Call call) {
  return eventFrom<Event>(call.received().source(), call.swtch());
}

// These pass on the received message: the first two by receivedForSap, the others by receivedAs.
Result confirmConnect(Call call);
Result indicateStatus(Call call, Msg kind);
Result indicateConnect(Call call);
Result indicateRelease(Call call);

// A release indication with every element absent.
Result indicateBareRelease(const InNtc& call);
// A status confirm with nothing but a QVL_CALL_STATE_*.
Result confirmBareStatus(const InNtc& call, U8 state);
// A status confirm with a cause and a QVL_CALL_STATE_*, which need not be the call's own.
StaEvnt statusEvent(const IeCause& cause, U8 state);

// Answers to a request whose call is unknown, or could not be had.
Result inGenRelIndNoNtc(InTSap& sap, U32 suInstId, U32 spInstId, U8 cause);
Result inGenStaCfmNoNtc(InTSap& sap, U32 suInstId);
// What such a status confirm starts from: the Null state, and a Cause without a value of its own.
StaEvnt statusWithoutCall(const InTSap& sap);

// Passes on an INFORMATION or NOTIFY that belongs to no call.
Result inGenCnStaInd(InCb& link, const Pdu& pdu);

}  // namespace qvl
