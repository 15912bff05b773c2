// STATUS, STATUS ENQUIRY and the status confirm.
#include <algorithm>

#include "q931/call/offering.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kStatusDiagnosticGoesByCause{18};
constexpr VariantSet kGlobalStatusWithoutDiagnostic{18};
constexpr VariantSet kStatusWithoutRecommendation{2, 3, 4, 5, 6, 14, 18, 19};
constexpr VariantSet kGlobalStatusWithoutRecommendation{4, 14, 18, 19};

bool hasDiagnostic(U8 cause) {
  switch (cause) {
    case QVL_CAUSE_NUMBER_CHANGED:
    case QVL_CAUSE_ACCESS_INFO_DISCARDED:
    case QVL_CAUSE_MANDATORY_IE_MISSING:
    case QVL_CAUSE_MESSAGE_TYPE_UNKNOWN:
    case QVL_CAUSE_IE_UNKNOWN:
    case QVL_CAUSE_INVALID_IE_CONTENTS:
    case QVL_CAUSE_WRONG_CALL_STATE: return true;
    default: return false;
  }
}

void markAsOwn(const InPcb& interface, IeCause& cause) {
  set(cause.location, ownLocation(interface));
  set(cause.codingStd, QVL_CODING_ITU);
}

Pdu statusPdu(U8 swtch, const IeCause& cause, U8 state, VariantSet withoutRecommendation) {
  Pdu pdu = defaultPdu(Msg::Status, swtch);
  StatusMsg& status = pdu.body.status;
  mfFillElmt(status.cause[0], cause);
  if (withoutRecommendation.has(swtch)) omit(status.cause[0].recommend);
  status.cause[1] = {};
  status.display = {};
  include(status.callState);
  set(status.callState.callState, state);
  set(status.callState.codingStd, QVL_CODING_ITU);
  return pdu;
}

U8 restartStateOf(const InCtldPcb& ctld) {
  return isRunning(ctld, CtldTimer::T316) ? QVL_CALL_STATE_RESTART_REQUEST : QVL_CALL_STATE_RESTART;
}

// The state of the global call reference (Q.931 2.3).
U8 globalState(const InPcb& interface, const InCtldPcb& own) {
  if (own.isRestarting()) return restartStateOf(own);
  for (const InCtldPcb* ctld : interfacesOf(interface)) {
    if (ctld->isRestarting()) return restartStateOf(*ctld);
    if (std::ranges::find(ctld->bChan, kRestartSent, &InBChan::rstMark) != ctld->bChan.end()) {
      return QVL_CALL_STATE_RESTART_REQUEST;
    }
  }
  return QVL_CALL_STATE_NULL;
}

// STATUS ENQUIRY on the call's link, which T322 supervises.
Result askOnLink(Call call, Pdu& enquiry) {
  // T322 now awaits this link's STATUS alone (in an offer, that of the terminal that has answered
  // first): what the others owed to an earlier enquiry answers nothing that is asked now.
  call->cesAsked.reset();
  if (isOpenOffer(call)) call->cesAsked.set(call.link.ces);
  start(call, CallTimer::T322);
  return send(call, enquiry);
}

// STATUS of the call with that cause and state.
Pdu statusOfCall(Call call, IeCause& cause, CallState state) {
  include(cause);
  markAsOwn(call.interface, cause);
  if (call.follows(kStatusDiagnosticGoesByCause)) {
    if (hasDiagnostic(cause.causeVal.val)) {
      cause.dgnVal.pres = QVL_PRESENT;
    } else {
      omit(cause.dgnVal);
    }
  }
  return statusPdu(call.swtch(), cause, raw(state), kStatusWithoutRecommendation);
}

}  // namespace

Result inGenStaMsg(Call call, IeCause& cause, CallState state) {
  Pdu status = statusOfCall(call, cause, state);
  return sendWithCause(call, status, cause);
}

Result inGenStaMsg(Call call, IeCause& cause) { return inGenStaMsg(call, cause, call->state); }

Result sendAskedStatus(Call call, IeCause& cause) {
  Pdu status = statusOfCall(call, cause, call->state);
  return sendAskedWithCause(call, status, cause);
}

Result inGenStaMsg(Call call, U8 cause, CallState state, std::optional<U8> diagnostic) {
  // A copy: STATUS answers one message, while the call's cause is still the one with which it
  // clears, and the RELEASE that follows DISCONNECT at T305 carries it again (Q.931 5.3.3, 5.3.4).
  IeCause aside;
  IeCause sent = causeToTell(call, aside);
  if (diagnostic) setOctet(sent.dgnVal, *diagnostic);
  return inGenStaMsg(call, setCause(sent, cause), state);
}

Result inGenStaMsg(Call call, U8 cause) { return inGenStaMsg(call, cause, call->state); }

Result inGenStaEnq(Call call) {
  Pdu enquiry = emptyPdu(Msg::StatusEnquiry);
  return inGenStaEnq(call, enquiry);
}

Result inGenStaEnq(Call call, Pdu& enquiry) {
  // Each enquiry is repeated once before the call is cleared (Q.931 5.8.10), however an earlier
  // one ended. Its count is its own: T303, T308 or T313 may run beside it, each with its repeat.
  call->enqExpCnt = 0;
  if (isOnlyOffered(call)) {
    if (askTerminals(call, enquiry)) start(call, CallTimer::T322);
    return kOk;
  }
  return askOnLink(call, enquiry);
}

Result repeatStaEnq(Call call) {
  Pdu enquiry = emptyPdu(Msg::StatusEnquiry);
  if (!isOnlyOffered(call)) return askOnLink(call, enquiry);
  if (askTerminalsAgain(call, enquiry)) start(call, CallTimer::T322);
  return kOk;
}

Result inGenStaNoNtc(InCb& link, IeCause& cause, U16 callRef, bool crFlagRcvd) {
  InPcb& interface = *link.interface;
  const InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14454, link.suId, "inGenStaNoNtc() failed, unable to access DLSAP.");
  }
  markAsOwn(interface, cause);
  if (kGlobalStatusWithoutDiagnostic.has(interface.swtch)) omit(cause.dgnVal);

  Pdu status = statusPdu(interface.swtch, cause, globalState(interface, *own),
                         kGlobalStatusWithoutRecommendation);
  const PduHdr header =
      inGenPduHdr(kCallControlProtDisc, !crFlagRcvd, interface.crLen, callRef, status.type());
  return sendWithCause(link, header, status, cause, kMfNoClass);
}

Result inGenStaCfm(InNtc& call, const IeCause& cause) {
  if (isGone(call)) return kOk;
  StaEvnt event = statusEvent(cause, raw(call.state));
  if (call.state != CallState::Null) return confirmStatus(call, event);

  InTSap* sap = call.tsap;
  inRelCalRef(call);
  if (sap != nullptr) InUiIntStaCfm(&sap->pst, sap->suId, call.suInstId, 0, &event);
  return kOk;
}

Result inGenStaCfm(InNtc& call, U8 cause, std::optional<U8> diagnostic) {
  IeCause refusal = call.cause;
  if (diagnostic) setOctet(refusal.dgnVal, *diagnostic);
  return inGenStaCfm(call, setCause(refusal, cause));
}

Result inGenCauseCfm(InNtc& call, U8 cause) {
  return inGenStaCfm(call, setCause(call.cause, cause));
}

}  // namespace qvl
