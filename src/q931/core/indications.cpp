/*
 * Fills event records and hands them to call control's ports. The functions that are given only a
 * call build the event from its received message, or start from an empty one, and pass it to the
 * variant that takes an event. From there it goes through tellCallControl, which checks the call's
 * SAP and releaseTold and adds the call's ids. Where there is no call block, the port is called
 * directly on a SAP, with ids from the caller or 0.
 */
#include "q931/core/indications.h"

#include "q931/core/cause.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {

Result indicateConnect(Call call, ConEvnt& event) {
  return tellCallControl(call, InUiIntConInd, &event, call.interface.suId, call.link.ces);
}

Result confirmConnect(Call call, CnStEvnt& event) {
  return tellCallControl(call, InUiIntConCfm, &event, call.interface.suId, call.link.ces);
}

Result indicateStatus(Call call, CnStEvnt& event, Msg kind) {
  return tellCallControl(call, InUiIntCnStInd, &event, raw(kind), call.interface.suId,
                         call.link.ces);
}

Result indicateDisconnect(const InNtc& call, DiscEvnt& event) {
  return tellCallControl(call, InUiIntDiscInd, &event);
}

// The early return comes before tellCallControl can set releaseTold, so a call that is announced
// later can still have its release indication.
Result indicateRelease(const InNtc& call, RelEvnt& event) {
  // A call that the peer placed and that call control has not been offered, such as a terminal's
  // broadcast offer that waits for a link to answer on, is unknown to call control.
  if (call.crFlag && !call.announced) return kOk;
  return tellCallControl(call, InUiIntRelInd, &event);
}

// Turns false once tellCallControl has passed on a release indication. Without an upper SAP that
// never happens through it, and the flag stays as it was.
bool awaitsRelease(const InNtc& call) { return call.byRegister && !call.releaseTold; }

Result confirmStatus(const InNtc& call, StaEvnt& event) {
  return tellCallControl(call, InUiIntStaCfm, &event);
}

Result confirmConnect(Call call) {
  auto event = receivedForSap<CnStEvnt>(call);
  return confirmConnect(call, event);
}

Result indicateStatus(Call call, Msg kind) {
  auto event = receivedForSap<CnStEvnt>(call);
  return indicateStatus(call, event, kind);
}

Result indicateConnect(Call call) {
  auto event = receivedAs<ConEvnt>(call);
  return indicateConnect(call, event);
}

Result indicateRelease(Call call) {
  auto event = receivedAs<RelEvnt>(call);
  return indicateRelease(call, event);
}

Result indicateBareRelease(const InNtc& call) {
  RelEvnt event{};
  return indicateRelease(call, event);
}

// The coding standard stays absent here, whereas statusEvent sets it.
Result confirmBareStatus(const InNtc& call, U8 state) {
  StaEvnt event{};
  include(event.callState);
  set(event.callState.callState, state);
  return confirmStatus(call, event);
}

StaEvnt statusEvent(const IeCause& cause, U8 state) {
  StaEvnt event{};
  mfFillElmt(event.cause[0], cause);
  include(event.callState);
  set(event.callState.callState, state);
  set(event.callState.codingStd, QVL_CODING_ITU);
  return event;
}

Result inGenRelIndNoNtc(InTSap& sap, U32 suInstId, U32 spInstId, U8 cause) {
  auto event = defaultEvent<RelEvnt>(sap.swtch);
  event.cause[0] = plainCause(QVL_LOCATION_PRIVATE_LOCAL, cause);
  InUiIntRelInd(&sap.pst, sap.suId, suInstId, spInstId, &event);
  return kOk;
}

StaEvnt statusWithoutCall(const InTSap& sap) {
  auto event = defaultEvent<StaEvnt>(sap.swtch);
  include(event.callState);
  set(event.callState.callState, QVL_CALL_STATE_NULL);
  // Marks only the header present; the caller supplies the value, as inGenStaCfmNoNtc does with
  // setCause.
  include(event.cause[0]);
  return event;
}

Result inGenStaCfmNoNtc(InTSap& sap, U32 suInstId) {
  StaEvnt event = statusWithoutCall(sap);
  setCause(event.cause[0], QVL_CAUSE_RESOURCE_UNAVAILABLE);
  InUiIntStaCfm(&sap.pst, sap.suId, suInstId, 0, &event);
  return kOk;
}

Result inGenCnStaInd(InCb& link, const Pdu& pdu) {
  if (pdu.index != Msg::Information && pdu.index != Msg::Notify) return kOk;

  const InPcb& interface = *link.interface;
  // The event is built anew for each SAP, so nothing that one receiver writes through the pointer
  // reaches the next. Both instance ids are 0 because the message belongs to no call.
  const bool heard = forEachListeningSap(interface, [&](InTSap& sap) {
    auto event = eventFrom<CnStEvnt>(pdu.source(), interface.swtch);
    InUiIntCnStInd(&sap.pst, sap.suId, 0, 0, &event, raw(pdu.index), interface.suId, link.ces);
  });
  if (heard) return kOk;
  logFault(14816, interface.fixSpId, "inGenCnStaInd() failed, unable to access TSAP.");
  return inGenAlarm(alarms::kSapUnusable, interface.fixSpId);
}

}  // namespace qvl
