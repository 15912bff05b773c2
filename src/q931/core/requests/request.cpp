#include "q931/core/requests/request.h"

#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/layer.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {

bool isSapId(S16 spId) { return spId >= 0 && spId < inLayer.nmbSaps; }
bool isInterfaceId(S16 dChan) {
  return dChan >= 0 && dChan < inLayer.nmbLnks && dChan != kNoInterface;
}
bool isCes(U8 ces) { return ces < inLayer.nmbCes && ces != kBroadcastCes; }

void Complaint::log(S32 value) const { logBadParameter(code, value, text, where); }

InTSap* boundSap(S16 spId, std::optional<Complaint> unusable) {
  InTSap* sap = inGetSapPtr(spId);
  if (sap != nullptr && sap->isBound()) return sap;
  if (unusable) unusable->log(spId);
  inGenAlarm(alarms::kSapUnusable, spId);
  return nullptr;
}

InNtc* requestedCall(Requester from, Complaint unknown) {
  if (InNtc* call = findCallBySpInstId(from.sap, from.spInstId)) return call;
  unknown.log(static_cast<S32>(from.spInstId));
  refuseUnknownCall(from);
  return nullptr;
}

namespace {

// What the encoder will make of the request's channel list that the check must know: whether
// channel numbers go out raw. (The request's channel type is learnt only once it is taken up.)
MfChnlOptions checkedOptions() { return {.rawChanNmb = inLayer.chnlOptions.rawChanNmb}; }

// What a check found, into `cause`.
MfErrCode noteCheck(const MfCb& codec, MfErrCode error, IeCause& cause) {
  if (!isClean(error)) inGetErrCause(codec, cause);
  return error;
}

EventFault faultOf(const MfCb& codec, MfErrCode error, IeCause& cause) {
  if (isClean(noteCheck(codec, error, cause))) return EventFault::None;
  return codec.optionalRefused ? EventFault::Optional : EventFault::Clearing;
}

}  // namespace

U8 writingVariant(const InNtc& call) {
  return call.cb != nullptr ? call.cb->interface->swtch : call.tsap->swtch;
}

MfErrCode checkEvent(const InTSap& sap, MfEvnt event, U32 flags, IeCause& cause) {
  MfCb codec;
  return noteCheck(codec, mfChkEvnt(codec, event, sap.swtch, flags, checkedOptions()), cause);
}

MfErrCode checkEvent(const InTSap& sap, MfEvnt event, Msg message, U32 flags, IeCause& cause) {
  MfCb codec;
  return noteCheck(codec, mfChkEvnt(codec, event, message, sap.swtch, flags, checkedOptions()),
                   cause);
}

EventFault checkCallEvent(const InNtc& call, MfEvnt event, IeCause& cause, MfErrCode* error) {
  MfCb codec;
  const MfErrCode found =
      mfChkEvnt(codec, event, writingVariant(call), call.flags, checkedOptions());
  if (error != nullptr) *error = found;
  return faultOf(codec, found, cause);
}

EventFault checkCallEvent(const InNtc& call, MfEvnt event, Msg message, IeCause& cause,
                          MfErrCode* error) {
  MfCb codec;
  const MfErrCode found =
      mfChkEvnt(codec, event, message, writingVariant(call), call.flags, checkedOptions());
  if (error != nullptr) *error = found;
  return faultOf(codec, found, cause);
}

Result refuseWithoutCall(InTSap& sap, U32 suInstId, StaEvnt answer) {
  InUiIntStaCfm(&sap.pst, sap.suId, suInstId, 0, &answer);
  return kFailed;
}

Result refuseWithoutCall(InTSap& sap, U32 suInstId, U8 cause) {
  StaEvnt answer = statusWithoutCall(sap);
  setCause(answer.cause[0], cause);
  return refuseWithoutCall(sap, suInstId, answer);
}

Result refuseUnknownCall(Requester from) {
  inGenRelIndNoNtc(from.sap, from.suInstId, from.spInstId, QVL_CAUSE_INVALID_CALL_REFERENCE);
  return kFailed;
}

Result refuseWithStatus(InNtc& call, const IeCause& refusal) {
  inGenStaCfm(call, refusal);
  return kFailed;
}

Result refuseWithStatus(InNtc& call, U8 cause) {
  inGenStaCfm(call, cause);
  return kFailed;
}

Result refuseWithStatusNoDiagnostic(InNtc& call, U8 cause) {
  IeCause refusal = call.cause;
  omit(refusal.dgnVal);
  return refuseWithStatus(call, setCause(refusal, cause));
}

Result refuseWithRelease(InNtc& call, U8 cause) {
  inGenRelInd(call, cause);
  return kFailed;
}

Result refuseWithClearing(Call call) {
  inGenRelUpLw(call, call->cause);
  return kFailed;
}

Result refuseEvent(Call call, EventFault fault, const IeCause& error) {
  if (fault == EventFault::Clearing) {
    call->cause = error;
    return refuseWithClearing(call);
  }
  inGenStaCfm(call, error.causeVal.val, error.dgnVal.val[0]);
  return kFailed;
}

bool linkCarries(InNtc& call) {
  if (call.cb != nullptr && call.cb->isUp()) return true;
  refuseWithRelease(call, call.cb == nullptr ? QVL_CAUSE_INVALID_CALL_REFERENCE
                                             : QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  return false;
}

Result pass(InNtc& call, Request request, MfEvnt event) {
  inPrcUiEvnt(*call.cb, call, request, event);
  return kOk;
}

bool namesAnsweringLink(const InPcb& interface, const InCtldPcb& ctld) {
  return !interface.isNetwork() && ctld.isBasicRate() && interface.nmbCes > 1;
}

void moveToAnsweringLink(InNtc& call, InCb& answering) {
  const bool sameInterface = call.cb != nullptr && call.cb->interface == answering.interface;
  if (sameInterface && answering.nmbCr == 0) attachToLink(call, answering);
}

}  // namespace qvl
