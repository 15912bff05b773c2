// The requests that make a call active: the connect response, and the award of an offered call.
#include "q931/call/offering.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/door.h"
#include "q931/core/indications.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"

namespace qvl {
namespace {

// The order of the checks decides who hears of a failure. Until a bound SAP is found there is only
// an alarm for the layer manager; after that, a missing call is refused towards call control on
// that SAP.
Result connectResponse(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                       S16 dChan, U8 ces) {
  traceLine(
      QVL_TRACE_UPPER,
      "InUiIntConRsp(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, cnStEvnt, dChan=%d, ces=%d)\n",
      spId, asLong(suInstId), asLong(spInstId), dChan, ces);
  // The trace above shows the channel as call control gave it. Everything below, the range check
  // included, works on the one that inGetActvDChan returns.
  dChan = inGetActvDChan(dChan);
  if (!areInRange(spId, dChan, ces) || cnStEvnt == nullptr) {
    logFault(14039, spId, "InUiIntConRsp() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  const InPcb* interface = findInterface(dChan);
  const InCtldPcb* ctld = findCtld(dChan);
  if (interface == nullptr || ctld == nullptr) {
    logFault(interface == nullptr ? 14040 : 14041, dChan,
             "InUiIntConRsp() failed, invalied D Channel value passed.");
    return inGenAlarm(alarms::kInvalidRequestParameter, dChan);
  }
  InTSap* sap = inGetSapPtr(spId);
  if (sap == nullptr || !sap->isBound()) return inGenAlarm(alarms::kInvalidSpId, spId);
  InNtc* call = findCallBySpInstId(*sap, spInstId);
  if (call == nullptr) return refuseWithoutCall(*sap, suInstId, statusWithoutCall(*sap));

  if (namesAnsweringLink(*interface, *ctld)) {
    InCb* answering = inGetCBPtr(dChan, ces);
    if (answering == nullptr) return refuseWithoutCall(*sap, 0, QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
    // The call changes its link before linkCarries and pass, so that both work on the link of the
    // terminal that answered.
    moveToAnsweringLink(*call, *answering);
  }
  // Taken over before the link is checked, so the call keeps the id even if the request fails on
  // the next line.
  adoptSuInstId(*call, suInstId);
  if (!linkCarries(*call)) return kFailed;
  // Changes the channel element in call control's own event, and so has to come before pass reads
  // it.
  boundChannelList(cnStEvnt->chnlId);
  return pass(*call, Request::ConnectResponse, *cnStEvnt);
}

// Null unless that terminal has answered the offer, and is not being released.
InCb* respondingLink(const InNtc& call, U8 ces) {
  // The range test must come first, as `ces` indexes both arrays: at kMaxOfferedTerminals the test
  // stops before cesState is read.
  if (ces >= kMaxOfferedTerminals || call.cesState[ces] == InCesState::Releasing) return nullptr;
  return call.cesCb[ces];
}

// CONNECT ACKNOWLEDGE to the chosen terminal, and RELEASE to the others (Q.931 5.2.8, 5.2.9). An
// acknowledgement that the codec refuses gives nobody the call: the offer goes on as it was, and
// call control hears why, as for an answer that it asks for.
Result connectTerminal(Call call, const CnStEvnt& event) {
  // The call may still stand on another link than the chosen terminal's, so it is attached to that
  // one before anything is sent or refused.
  attachToLink(call, call.link);
  if (!call.link.isUp()) {
    countSent(call.interface, Msg::ConnectAck);
    return refuseWithRelease(call, QVL_CAUSE_PROTOCOL_ERROR);
  }

  Pdu acknowledgement = emptyPdu(Msg::ConnectAck);
  // Of the event, only the channel and the display go into the acknowledgement.
  mfFillElmt(acknowledgement.body.connectAck.chnlId, event.chnlId);
  mfFillElmt(acknowledgement.body.connectAck.display, event.display);
  Message encoded = encodeAsked(call, acknowledgement);
  if (!encoded) return kFailed;
  countConnected(call.interface);
  // From here on nothing turns back, which is why the encoding, the one step that can still fail,
  // is done before the state changes.
  enter(call, CallState::Active);
  sendEncoded(call, Msg::ConnectAck, std::move(encoded));
  // Comes last, so that the chosen terminal has its acknowledgement on the way before the other
  // terminals are released.
  awardCall(call);
  return kOk;
}

// Awards an offered call to the terminal that `ces` names. Unlike connectResponse, it uses the D
// channel just as it is given, and takes the link from the call's own record of terminals instead
// of looking it up by channel.
Result setupComplete(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces) {
  traceLine(
      QVL_TRACE_UPPER,
      "InUiIntSetupComp(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, cnStEvnt, dChan=%d, ces=%d)\n",
      spId, asLong(suInstId), asLong(spInstId), dChan, ces);
  if (!areInRange(spId, dChan, ces) || cnStEvnt == nullptr || pst == nullptr) {
    logBadParameter(14053, spId, "InUiIntSetupComp() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId);
  if (sap == nullptr) return kFailed;
  const InPcb* interface = findInterface(dChan);
  if (interface == nullptr) {
    logBadParameter(14055, dChan, "InUiIntSetupComp() Failed, invalid d channel parameter");
    return inGenAlarm(alarms::kInvalidRequestParameter, dChan);
  }
  // Only the network side offers a call to several terminals, so a user side is refused before any
  // call is looked up.
  if (!interface->isNetwork()) return refuseWithoutCall(*sap, suInstId, QVL_CAUSE_PROTOCOL_ERROR);
  InNtc* call = findCallBySpInstId(*sap, spInstId);
  if (call == nullptr) return refuseWithoutCall(*sap, suInstId, QVL_CAUSE_INVALID_CALL_REFERENCE);

  InCb* chosen = respondingLink(*call, ces);
  // Covers a `ces` out of range, a terminal that has not answered and one that is being released.
  // The refusal names only the SAP and the `suInstId`, so the call is not touched.
  if (chosen == nullptr) return refuseWithoutCall(*sap, suInstId, QVL_CAUSE_PROTOCOL_ERROR);
  // Pairs the call with the chosen terminal's link rather than with the one it stands on, so
  // connectTerminal checks and uses the right data link.
  return connectTerminal(Call(*call, *chosen), *cnStEvnt);
}

}  // namespace

Result InUiIntConRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces) {
  // The entry point checks nothing itself: the handler and its arguments go to admit.
  return admit(connectResponse, pst, spId, suInstId, spInstId, cnStEvnt, dChan, ces);
}

Result InUiIntSetupComp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                        S16 dChan, U8 ces) {
  return admit(setupComplete, pst, spId, suInstId, spInstId, cnStEvnt, dChan, ces);
}

}  // namespace qvl
