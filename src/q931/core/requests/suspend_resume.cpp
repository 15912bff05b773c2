// The requests and responses that suspend or hold a call, and those that resume or retrieve it.
#include "q931/core/call_identities.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/door.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"
#include "q931/maintenance/hold.h"

namespace qvl {
namespace {

bool isSuspendOrHold(S16 action) {
  return action == QVL_CALL_ACTION_SUSPEND || action == QVL_CALL_ACTION_HOLD;
}

// What a request or response of that action writes. A response with a Cause is a refusal.
Msg requestedMessage(S16 action) {
  return action == QVL_CALL_ACTION_HOLD ? Msg::Hold : Msg::Suspend;
}

Msg answeringMessage(S16 action, const SsHlEvnt& event) {
  const bool hold = action == QVL_CALL_ACTION_HOLD;
  if (isPresent(event.cause[0])) return hold ? Msg::HoldReject : Msg::SuspendReject;
  return hold ? Msg::HoldAck : Msg::SuspendAck;
}

bool isResumeOrRetrieve(S16 action) {
  return action == QVL_CALL_ACTION_RESUME || action == QVL_CALL_ACTION_RETRIEVE;
}

// HOLD and RETRIEVE have no cells in the matrices.
Result passToHold(decltype(inProcHldRtrReq)& procedure, InNtc& call, MfEvnt event, S16 action) {
  const Requesting lent(call.reqEvnt, event.str);
  procedure(Call(call), action);
  return kOk;
}

Result refuseWithoutLink(InNtc& call) {
  return refuseWithStatusNoDiagnostic(call, QVL_CAUSE_PROTOCOL_ERROR);
}

Result suspendRequest(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntSsHlReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, ssHlEvnt, action=%d)\n",
            spId, asLong(suInstId), asLong(spInstId), action);
  if (!isSapId(spId) || ssHlEvnt == nullptr || !isSuspendOrHold(action)) {
    logFault(14075, spId, "InUiIntSsHlReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId);
  if (sap == nullptr) return kFailed;
  InNtc* call = requestedCall({*sap, suInstId, spInstId},
                              {14077, "InUiIntSsHlReq() failed, invalid call reference parameter"});
  if (call == nullptr) return kFailed;
  if (call->cb == nullptr) {
    logFault(14078, 0, "InUiIntSsHlReq() failed, unable to access control block.");
    return refuseWithoutLink(*call);
  }
  // The request is refused whatever is wrong with what its message carries, and the call goes on
  // with its Cause.
  if (IeCause error{};
      checkCallEvent(*call, *ssHlEvnt, requestedMessage(action), error) != EventFault::None) {
    return refuseWithStatus(*call, error);
  }
  if (!linkCarries(*call)) return kFailed;

  if (action == QVL_CALL_ACTION_HOLD) return passToHold(inProcHldRtrReq, *call, *ssHlEvnt, action);
  call->suspReq = true;
  return pass(*call, Request::Suspend, *ssHlEvnt);
}

Result suspendResponse(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                       S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntSsHlRsp(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, ssHlEvnt, action=%d)\n",
            spId, asLong(suInstId), asLong(spInstId), action);
  if (!isSapId(spId) || ssHlEvnt == nullptr || !isSuspendOrHold(action)) {
    logFault(14080, spId, "InUiIntSsHlRsp() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId, {{14081, "InUiIntSsHlRsp() Failed.  Invalid upper SAP "}});
  if (sap == nullptr) return kFailed;
  InNtc* call = findCallBySpInstId(*sap, spInstId);
  if (call == nullptr) call = findCallBySuInstId(*sap, suInstId);
  if (call == nullptr) {
    logBadParameter(14082, static_cast<S32>(spInstId),
                    "InUiIntSsHlRsp() failed, invalid call reference parameter");
    return refuseUnknownCall({*sap, suInstId, spInstId});
  }
  if (call->cb == nullptr) return refuseWithRelease(*call, QVL_CAUSE_INVALID_CALL_REFERENCE);
  // The answer is checked as the acknowledgement or the refusal that it writes. The check leaves
  // out an optional element that the variant cannot write, which for the Cause would make the
  // refusal an acknowledgement: it tries a copy, and the answer goes as call control gave it, or,
  // if the refusal cannot carry its Cause, is refused whole by the encoder.
  SsHlEvnt checked = *ssHlEvnt;
  IeCause error{};
  if (const EventFault fault =
          checkCallEvent(*call, checked, answeringMessage(action, *ssHlEvnt), error);
      fault != EventFault::None) {
    return refuseEvent(Call(*call), fault, error);
  }
  if (!linkCarries(*call)) return kFailed;

  if (action == QVL_CALL_ACTION_HOLD) return passToHold(inProcHldRtrRsp, *call, *ssHlEvnt, action);
  return pass(*call, Request::SuspendResponse, *ssHlEvnt);
}

Result retrieve(Requester from, RmRtEvnt& event) {
  InNtc* call =
      requestedCall(from, {14086, "InUiIntRmRtReq() failed, invalid call reference parameter"});
  if (call == nullptr) return kFailed;
  if (call->cb == nullptr) {
    logFault(14087, 0, "InUiIntRmRtReq() failed, unable to access control block.");
    return refuseWithoutLink(*call);
  }
  if (!call->cb->isUp()) return refuseWithStatus(*call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  boundChannelList(event.chnlId);
  return passToHold(inProcHldRtrReq, *call, event, QVL_CALL_ACTION_RETRIEVE);
}

// A resume request is refused with a resume confirm that has a Cause.
Result refuseResume(Requester from, RmRtEvnt& answer) {
  InUiIntRmRtCfm(&from.sap.pst, from.sap.suId, from.suInstId, from.spInstId, &answer,
                 QVL_CALL_ACTION_RESUME);
  return kFailed;
}

Result refuseResume(Requester from, U8 cause) {
  RmRtEvnt answer{};
  setCause(answer.cause[0], cause);
  return refuseResume(from, answer);
}

TknStr24 identityOf(const RmRtEvnt& event, const InPcb& interface) {
  const bool given = isPresent(event.callId) && !octetsOf(event.callId.callId).empty();
  TknStr24 identity = given ? event.callId.callId : interface.dfltCallId;
  identity.len = std::min<U8>(identity.len, sizeof identity.val);
  return identity;
}

// `from` has the new id of the call. A call that is refused here stays for call control to release.
Result resumeCall(InNtc& call, Requester from, InCb& link, RmRtEvnt& event) {
  attachToLink(call, link);
  joinSap(call, from.sap, from.spInstId);
  if (!link.isRestarting()) return pass(call, Request::Resume, event);
  setCause(call.cause, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  return refuseResume(from, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
}

// `unnamed` has no `spInstId`.
Result resumeOnLink(Requester unnamed, InCb& link, RmRtEvnt& event, S16 action) {
  InTSap& sap = unnamed.sap;
  InCtldPcb* ctld = findCtld(link.suId);
  if (ctld == nullptr) {
    logBadParameter(14091, link.suId, "InUiIntRmRtReq() Failed, unable to access DLSAP");
    return refuseResume(unnamed, QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  }
  if (sap.swtch != link.interface->swtch) {
    return refuseResume(unnamed, QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  }
  const std::optional spInstId = inGetSpInstId(sap);
  if (!spInstId) return refuseResume(unnamed, QVL_CAUSE_SWITCH_CONGESTION);
  const Requester named{sap, unnamed.suInstId, *spInstId};

  const TknStr24 identity = identityOf(event, *link.interface);
  if (const InCallIdEnt* suspended = inSearchCallId(link.suId, identity).entry) {
    if (suspended->ntc->isIn(CallState::ResumeRequest)) {
      return refuseResume(unnamed, QVL_CAUSE_NO_CALL_SUSPENDED);
    }
    return resumeCall(*suspended->ntc, named, link, event);
  }

  InNtc* call = inGetNtc(sap, *spInstId);
  if (call == nullptr) {
    logFault(14092, static_cast<S32>(*spInstId),
             "InUiIntRmRtReq() failed, unable to allocate resource.");
    return refuseResume(named, QVL_CAUSE_USER_BUSY);
  }
  call->ctld = ctld;
  call->flags |= kMfUserSide;
  call->suspReq = action == QVL_CALL_ACTION_RESUME;
  setSuInstId(*call, named.suInstId);
  inInsCallId(link, identity, *call);
  return resumeCall(*call, named, link, event);
}

Result resume(Requester from, RmRtEvnt& event, S16 action, S16 dChan, U8 ces) {
  RmRtEvnt answer{};
  if (const MfErrCode error = checkEvent(from.sap, event, kMfNoClass, answer.cause[0]);
      !isClean(error)) {
    logBadParameter(14088, raw(error), "InUiIntRmRtReq() failed, event decode error.\n");
    return refuseResume(from, answer);
  }
  const Requester unnamed{from.sap, from.suInstId, 0};
  InCb* link = isInterfaceId(dChan) && isCes(ces) ? inGetCBPtr(dChan, ces) : nullptr;
  if (link == nullptr) {
    logBadParameter(14089, dChan, "InUiIntRmRtReq() failed, invalid dChan paramemter.");
    return refuseResume(unnamed, QVL_CAUSE_PROTOCOL_ERROR);
  }
  // RESUME is the user's message: on the network side the request does not fit the interface.
  if (link->isNetwork()) return refuseResume(unnamed, QVL_CAUSE_PROTOCOL_ERROR);
  return resumeOnLink(unnamed, *link, event, action);
}

Result resumeRequest(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                     S16 action, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntRmRtReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, rmRtEvnt, action=%d, "
            "dChan=%d, ces=%d)\n",
            spId, asLong(suInstId), asLong(spInstId), action, dChan, ces);
  if (!isSapId(spId) || rmRtEvnt == nullptr) {
    logFault(14084, 0, "InUiIntRmRtReq() failed, invalid paramemters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId, {{14085, "InUiIntRmRtReq() Failed.  Invalid upper SAP "}});
  if (sap == nullptr) return kFailed;
  const Requester from{*sap, suInstId, spInstId};
  if (action == QVL_CALL_ACTION_RETRIEVE) return retrieve(from, *rmRtEvnt);
  return resume(from, *rmRtEvnt, action, dChan, ces);
}

Result resumeResponse(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntRmRtRsp(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, rmRtEvnt, action=%d)\n",
            spId, asLong(suInstId), asLong(spInstId), action);
  if (!isSapId(spId) || rmRtEvnt == nullptr || !isResumeOrRetrieve(action)) {
    logFault(14095, spId, "InUiInRmRtRsp() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId, {{14096, "InUiIntRmRtRsp() Failed.  Invalid upper SAP "}});
  if (sap == nullptr) return kFailed;
  InNtc* call = requestedCall({*sap, suInstId, spInstId},
                              {14097, "InUiIntRmRtRsp() failed, invalid call reference parameter"});
  if (call == nullptr || !linkCarries(*call)) return kFailed;

  if (action == QVL_CALL_ACTION_RETRIEVE) {
    boundChannelList(rmRtEvnt->chnlId);
    return passToHold(inProcHldRtrRsp, *call, *rmRtEvnt, action);
  }
  MfErrCode code{};
  IeCause error{};
  if (const EventFault fault = checkCallEvent(*call, *rmRtEvnt, error, &code);
      fault != EventFault::None) {
    logBadParameter(14098, raw(code), "InUiIntRmRtRsp() failed, Event decode error.");
    return refuseEvent(Call(*call), fault, error);
  }
  return pass(*call, Request::ResumeResponse, *rmRtEvnt);
}

}  // namespace

Result InUiIntSsHlReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  return admit(suspendRequest, pst, spId, suInstId, spInstId, ssHlEvnt, action);
}

Result InUiIntSsHlRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  return admit(suspendResponse, pst, spId, suInstId, spInstId, ssHlEvnt, action);
}

Result InUiIntRmRtReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action, S16 dChan, U8 ces) {
  return admit(resumeRequest, pst, spId, suInstId, spInstId, rmRtEvnt, action, dChan, ces);
}

Result InUiIntRmRtRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  return admit(resumeResponse, pst, spId, suInstId, spInstId, rmRtEvnt, action);
}

}  // namespace qvl
