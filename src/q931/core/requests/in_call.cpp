// The requests that leave a call's state alone: user information, its flow control, and status.
#include "q931/call/common_handlers.h"
#include "q931/call/offering.h"
#include "q931/core/cause.h"
#include "q931/core/door.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"

namespace qvl {
namespace {

// Who has no user signalling, yet refuses a data request before its call's cell for want of USER
// INFORMATION.
constexpr VariantSet kRefusesUserInformationAtOnce{18};
constexpr VariantSet kWithoutFlowControl{8};

// So does any variant whose catalogue lacks the request's message, where the cell would build none
// and tell nobody; but one without user signalling is refused in the cell, as by the call's state.
// Either is the variant that writes the call's messages, whatever its SAP's.
bool lacksBeforeItsCell(Msg message, U8 swtch) {
  return !mfHasMsg(message, swtch) && !kHasNoUserSignalling.has(swtch);
}

Result refuseMissingMessage(InNtc& call) {
  return refuseWithStatusNoDiagnostic(call, QVL_CAUSE_INVALID_MESSAGE);
}

Result dataRequest(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntDatReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, infoEvnt)\n", spId,
            asLong(suInstId), asLong(spInstId));
  if (!isSapId(spId) || infoEvnt == nullptr) {
    logFault(14071, spId, "InUiIntDatReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId);
  if (sap == nullptr) return kFailed;
  InNtc* call = requestedCall({*sap, suInstId, spInstId},
                              {14073, "InUiIntDatReq() failed, invalid call reference parameter"});
  if (call == nullptr) return kFailed;

  if (const U8 swtch = writingVariant(*call);
      kRefusesUserInformationAtOnce.has(swtch) || lacksBeforeItsCell(Msg::UserInformation, swtch)) {
    return refuseMissingMessage(*call);
  }
  // USER INFORMATION may be asked for while the call clears: its refusal goes on a copy of the
  // call's cause, which stays the one that T305's RELEASE carries again (Q.931 5.3.3, 5.3.4).
  IeCause refusal = call->cause;
  if (checkCallEvent(*call, *infoEvnt, refusal) != EventFault::None) {
    return refuseWithStatus(*call, refusal);
  }
  if (call->cb == nullptr) return refuseWithRelease(*call, QVL_CAUSE_INVALID_CALL_REFERENCE);
  // Here a release for want of the link counts as a normal answer.
  return linkCarries(*call) ? pass(*call, Request::Data, *infoEvnt) : kOk;
}

Result flowControlRequest(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntFlcReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, staEvnt)\n",
            spId, asLong(suInstId), asLong(spInstId));
  if (!isSapId(spId) || staEvnt == nullptr) {
    logFault(14100, 0, "InUiIntFlcReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = inGetSapPtr(spId);
  if (sap == nullptr) {
    logBadParameter(14101, spId, "InUiIntFlcReq() failed, unable to access TSAP.");
    return inGenAlarm(alarms::kSapUnusable, spId);
  }
  if (kWithoutFlowControl.has(sap->swtch)) return inGenAlarm(alarms::kRequestUnsupported, spId);
  if (!sap->isBound()) {
    logBadParameter(14104, raw(sap->state),
                    "InUiIntFlcReq() failed, Invalid or unknown upper SAP state.");
    return inGenStaCfmNoNtc(*sap, suInstId);
  }
  InNtc* call = requestedCall({*sap, suInstId, spInstId},
                              {14102, "InUiIntFlcReq() failed, Invalid call reference value."});
  if (call == nullptr) return kFailed;
  if (lacksBeforeItsCell(Msg::CongestionControl, writingVariant(*call))) {
    return refuseMissingMessage(*call);
  }
  if (!linkCarries(*call)) return kFailed;
  return pass(*call, Request::FlowControl, *staEvnt);
}

Result sendStatus(Call call, const StaEvnt& event) {
  IeCause cause;
  mfFillElmt(cause, event.cause[0]);
  if (isOnlyOffered(call)) {
    sendStatusToTerminals(call, cause);
    return kOk;
  }
  return sendAskedStatus(call, cause);
}

Result statusRequest(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt,
                     U8 evntType) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntStaReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, staEvnt, evntType=%d)\n",
            spId, asLong(suInstId), asLong(spInstId), evntType);
  if (!isSapId(spId) || staEvnt == nullptr) {
    logBadParameter(14119, spId, "InUiIntStaReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId, {{14120, "InUiIntStaReq() Failed.  Invalid upper SAP "}});
  if (sap == nullptr) return kFailed;
  InNtc* call = requestedCall({*sap, suInstId, spInstId},
                              {14121, "InUiIntStaReq() failed, Invalid call reference."});
  if (call == nullptr) return kFailed;

  if (call->cb == nullptr || !call->cb->isUp()) return kOk;
  if (evntType == QVL_MSG_STATUS) return sendStatus(Call(*call), *staEvnt);
  return pass(*call, Request::StatusEnquiry, *staEvnt);
}

}  // namespace

Result InUiIntDatReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  return admit(dataRequest, pst, spId, suInstId, spInstId, infoEvnt);
}

Result InUiIntFlcReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  return admit(flowControlRequest, pst, spId, suInstId, spInstId, staEvnt);
}

Result InUiIntStaReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt,
                     U8 evntType) {
  return admit(statusRequest, pst, spId, suInstId, spInstId, staEvnt, evntType);
}

}  // namespace qvl
