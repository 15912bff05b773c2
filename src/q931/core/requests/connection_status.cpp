// The connection-status request: ALERTING, CALL PROCEEDING, INFORMATION and their like.
#include "q931/call/channel/identification.h"
#include "q931/call/common_handlers.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/door.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"
#include "q931/core/sending.h"
#include "q931/maintenance/facility.h"

namespace qvl {
namespace {

// On basic rate, also while the link is being established or restarted.
constexpr VariantSet kAsksForLinkAgainForInformation{14};
constexpr VariantSet kForbidsSetupAckAndUserProgress{8};
constexpr VariantSet kNetworkAnswersWithSignal{5};

// The request, once its ids have been checked.
struct StatusRequest {
  InTSap& sap;
  InPcb& interface;
  InCtldPcb& ctld;
  U8 ces;
  Msg message;
  CnStEvnt& event;

  InCb* namedLink() const { return inGetCBPtr(interface.suId, ces); }
  // The answer names neither of the call's ids.
  Result refuse(U8 cause) const { return refuseWithoutCall(sap, 0, cause); }
  Result refuse(const IeCause& cause) const {
    StaEvnt answer = statusWithoutCall(sap);
    answer.cause[0] = cause;
    return refuseWithoutCall(sap, 0, answer);
  }
};

// INFORMATION or NOTIFY on the dummy call reference. It is not kept for a link that is down.
Result inSndInfoNoCall(const StatusRequest& request) {
  InCb* link = request.namedLink();
  if (link == nullptr) {
    inGenAlarm(alarms::kInvalidRequestParameter, request.sap.spId);
    return request.refuse(QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  }
  const InPcb& interface = request.interface;
  if (link->isUp()) {
    const Msg message = request.message == Msg::Information ? Msg::Information : Msg::Notify;
    // Unchecked, a message that the variant lacks would not go, nor an element that the encoder
    // cannot write, and the host would not know: each is refused as for a request about a call,
    // and as there, what is checked is what the message carries.
    if (!mfHasMsg(message, interface.swtch)) return request.refuse(QVL_CAUSE_INVALID_MESSAGE);
    IeCause refusal{};
    if (!isClean(checkEvent(request.sap, request.event, message, kMfNoSide, refusal))) {
      return request.refuse(refusal);
    }
    Pdu pdu = pduFrom(message, request.event, interface.swtch);
    return inEncSendMsg(*link, dummyHeader(message), pdu.body, kMfNoSide);
  }
  if (link->state == InCbState::Down || (kAsksForLinkAgainForInformation.has(interface.swtch) &&
                                         interface.crLen == QVL_Q931_CALL_REF_BASIC_RATE)) {
    requestLink(*link);
    return kOk;
  }
  return request.refuse(QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
}

// INFORMATION may open a call of its own, which stays in the Null state.
Result giveReference(InNtc& call, const StatusRequest& request) {
  if (call.ctld == nullptr) call.ctld = &request.ctld;
  if (call.callRefEnt.link != nullptr) return kOk;

  InCb* link = request.namedLink();
  if (link == nullptr) return refuseWithStatus(call, QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  const std::optional callRef = inGetCalRef(*link);
  if (!callRef) return refuseWithStatus(call, QVL_CAUSE_USER_BUSY);
  if (inInsCallRefEnt(*link, *callRef, call) != kOk) {
    return refuseWithStatus(call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  return kOk;
}

// Leaves the call with the data link for this request, or refuses.
Result settleLink(InNtc& call, const StatusRequest& request) {
  if (request.message == Msg::Information && call.isIn(CallState::Null)) {
    return giveReference(call, request);
  }
  if (call.cb == nullptr) return request.refuse(QVL_CAUSE_INVALID_CALL_REFERENCE);
  if (!namesAnsweringLink(request.interface, request.ctld)) return kOk;

  InCb* answering = request.namedLink();
  if (answering == nullptr) return request.refuse(QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  if (call.state < CallState::IncomingProceeding) moveToAnsweringLink(call, *answering);
  return kOk;
}

// Refuses an ALERTING or CONNECT that lacks the Signal which its variant demands. The request may
// come while the call clears, so the confirm goes on a copy of the call's cause.
Result inChkSignalIe(InNtc& call, const StatusRequest& request) {
  const bool demanded = request.interface.isNetwork() &&
                        kNetworkAnswersWithSignal.has(request.interface.swtch) &&
                        (request.message == Msg::Alerting || request.message == Msg::Connect);
  if (!demanded || isPresent(request.event.signal)) return kOk;
  inGenStaCfm(call, QVL_CAUSE_MANDATORY_IE_MISSING, QVL_IE_SIGNAL);
  return kFailed;
}

bool isForbidden(Call call, const StatusRequest& request) {
  return kForbidsSetupAckAndUserProgress.has(request.sap.swtch) &&
         (request.message == Msg::SetupAck ||
          (request.message == Msg::Progress && !call.link.isNetwork()));
}

bool needsBearer(Msg message) {
  return message == Msg::Alerting || message == Msg::Progress || message == Msg::SetupAck;
}

bool mayWaitForLink(Call call, const StatusRequest& request) {
  return request.message == Msg::Information && !request.interface.dlPerm &&
         (call.link.state == InCbState::Establishing || call.link.state == InCbState::Down);
}

// A request is checked as what it will write: the elements of its event that the message it asks
// for carries in its variant. An element that the message does not carry, such as User-user in a
// CALL PROCEEDING or an INFORMATION, is left behind unread, as the conversion leaves it, and can
// neither refuse the request nor clear the call. The map of every channel of a whole NFAS
// interface, with which call control heard of the peer's call, goes back to the peer as the
// interface identifier alone (inClrAllChnMap), which raw channel numbers do not refuse. The
// channel procedures read the Channel identification whether or not the message carries it.
EventFault checkStatusRequest(Call call, const StatusRequest& request, IeCause& error) {
  IeChnlId& chnlId = request.event.chnlId;
  const IeChnlId named = chnlId;
  if (call->crFlag && call->ctld != nullptr && call->ctld->nfas) {
    inClrAllChnMap(*call->ctld, chnlId);
  }
  const EventFault fault = checkCallEvent(call, request.event, request.message, error);
  chnlId = named;
  boundChannelList(chnlId);
  return fault;
}

Result reportStatus(Call call, const StatusRequest& request) {
  call->evntType = raw(request.message);
  IeCause error{};
  if (const EventFault fault = checkStatusRequest(call, request, error);
      fault != EventFault::None) {
    return refuseEvent(call, fault, error);
  }
  omit(call->cause.dgnVal);

  if (isForbidden(call, request)) {
    setCause(call->cause, QVL_CAUSE_INVALID_MESSAGE);
    return refuseWithClearing(call);
  }
  if (usesQsigFacilities(request.interface) && call->dChnlCall && needsBearer(request.message)) {
    inNetEVTINV(call);
    return kFailed;
  }
  if (inChkSignalIe(call, request) != kOk) return kFailed;
  if (!call.link.isUp() && !mayWaitForLink(call, request)) {
    logFault(14051, raw(call.link.state), "InUiIntCnStReq() Failed, invalid DLSAP state.");
    return refuseWithRelease(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  }
  // The SETUP waits for the link or for the terminal's initialisation: the network has no such call
  // reference yet, and the request would not be kept to follow the SETUP.
  if (hasUnsentSetup(call)) return refuseWithStatus(call, QVL_CAUSE_PROTOCOL_ERROR);
  return pass(call, Request::ConnectionStatus, request.event);
}

Result serve(const StatusRequest& request, U32 suInstId, U32 spInstId) {
  const bool information = request.message == Msg::Information;
  if (information && request.sap.swtch != request.interface.swtch) {
    return request.refuse(QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  }

  InNtc* call = nullptr;
  if (information && spInstId == 0) {
    if (suInstId == 0) return inSndInfoNoCall(request);
    StaEvnt answer = statusWithoutCall(request.sap);
    call = inSelectNtc(request.sap, suInstId, answer);
    if (call == nullptr) return refuseWithoutCall(request.sap, 0, answer);
  } else {
    call = inFindNtc(request.sap, suInstId, spInstId);
    if (call == nullptr) return request.refuse(QVL_CAUSE_INVALID_CALL_REFERENCE);
  }
  if (settleLink(*call, request) != kOk) return kFailed;
  return reportStatus(Call(*call), request);
}

Result connectionStatusRequest(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                               U8 evntType, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntCnStReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, cnStEvnt, evntType=%d, "
            "dChan=%d, ces=%d)\n",
            spId, asLong(suInstId), asLong(spInstId), evntType, dChan, ces);
  dChan = inGetActvDChan(dChan);
  if (!areInRange(spId, dChan, ces) || cnStEvnt == nullptr || pst == nullptr) {
    logFault(14046, spId, "InUiIntCnStReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId);
  if (sap == nullptr) return kFailed;
  InPcb* interface = findInterface(dChan);
  InCtldPcb* ctld = findCtld(dChan);
  if (interface == nullptr || ctld == nullptr) {
    logBadParameter(interface == nullptr ? 14048 : 14049, dChan,
                    "InUiIntCnStReq() Failed, invalid d channel parameter");
    return inGenAlarm(alarms::kInvalidRequestParameter, dChan);
  }
  return serve({*sap, *interface, *ctld, ces, Msg{evntType}, *cnStEvnt}, suInstId, spInstId);
}

}  // namespace

Result InUiIntCnStReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces) {
  return admit(connectionStatusRequest, pst, spId, suInstId, spInstId, cnStEvnt, evntType, dChan,
               ces);
}

}  // namespace qvl
