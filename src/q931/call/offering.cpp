// A broadcast offer: its slot, the terminals that take part in it, and its end.
#include "q931/call/offering.h"

#include <algorithm>

#include "q931/call/channel/selection.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

using enum CallState;

auto slotOf(auto& interface, U16 callRef) {
  return std::ranges::find_if(interface.bcastNtc, [=](const InNtc* call) {
    return call != nullptr && call->callRef == callRef;
  });
}

// The visitor may dismiss any of them.
void forEachTerminal(InNtc& call, auto visit) {
  for (InCb* link : call.cesCb) {
    if (link != nullptr) visit(Call(call, *link));
  }
}

bool isReleasing(Call call) {
  return takesPart(call) && *cesStateOf(call) == InCesState::Releasing;
}

// The terminal has the call, or has answered it first and waits to be given it.
bool holdsCall(Call call) {
  return &call.link == call->cb &&
         (isSettledOffer(call) || (call->state == ConnectRequest && call->cesConn));
}

void dismissTerminal(Call call) {
  if (!takesPart(call)) return;
  inStopInternalCbTmr(call, call.link);
  call->cesState[call.link.ces] = InCesState::None;
  call->cesCb[call.link.ces] = nullptr;
  --call->nmbResp;
}

Result superviseTerminal(Call call, InCesState state, CesTimer timer) {
  if (!enlistTerminal(call)) return kOk;
  *cesStateOf(call) = state;
  inStartInternalCbTmr(call, call.link, timer);
  return kOk;
}

IeCause networkCause(U8 value) { return plainCause(QVL_LOCATION_PUBLIC_LOCAL, value); }

IeCause storedCauseOr(const InNtc& call, U8 fallback) {
  return networkCause(isPresent(call.cause.causeVal) ? call.cause.causeVal.val : fallback);
}

// Null also when a timer or the loss of a link, and no message, is being served.
const IeCause* receivedCause(const InNtc& call) {
  const IeCause* cause = call.curMsg != nullptr ? call.curMsg->find<IeCause>() : nullptr;
  return cause != nullptr && isPresent(*cause) ? cause : nullptr;
}

void releaseTerminals(InNtc& call, const IeCause& cause) {
  forEachTerminal(call, [&](Call terminal) { inIntRelCes(terminal, cause); });
}

// From here on only T312 and the terminals' own timers run.
void abandonOffer(InNtc& call) {
  stopCallTimers(call);
  enter(call, CallAbort);
  inRelChan(call);
}

}  // namespace

Result inInsBcastNtc(InPcb& interface, InNtc& call) {
  const auto slot = std::ranges::find(interface.bcastNtc, nullptr);
  if (slot == interface.bcastNtc.end()) return kFailed;
  *slot = &call;
  return kOk;
}

InNtc* inFindBcastNtc(const InPcb& interface, U16 callRef) {
  const auto slot = slotOf(interface, callRef);
  return slot != interface.bcastNtc.end() ? *slot : nullptr;
}

Result inRemBcastNtc(InPcb& interface, U16 callRef) {
  const auto slot = slotOf(interface, callRef);
  if (slot == interface.bcastNtc.end()) return kFailed;
  *slot = nullptr;
  return kOk;
}

bool isAnsweredOffer(Call call) {
  return call.isBroadcastOffer() &&
         call->isIn(CallReceived, ConnectRequest, IncomingProceeding, OverlapReceiving);
}

bool isSettledOffer(Call call) {
  return call.isBroadcastOffer() && !isAnsweredOffer(call) && !call->isIn(CallPresent, CallAbort);
}

InCesState* cesStateOf(Call call) {
  return call.link.ces < kMaxOfferedTerminals ? &call->cesState[call.link.ces] : nullptr;
}

bool takesPart(Call call) {
  return call.link.ces < kMaxOfferedTerminals && call->cesCb[call.link.ces] != nullptr;
}

bool enlistTerminal(Call call) {
  if (call.link.ces >= kMaxOfferedTerminals || isGone(call.ntc)) return false;
  if (!takesPart(call)) ++call->nmbResp;
  call->cesCb[call.link.ces] = &call.link;
  return true;
}

Result inIntCesOvlp(Call call) {
  return superviseTerminal(call, InCesState::Overlap, CesTimer::T304);
}

Result inIntCesProc(Call call) {
  return superviseTerminal(call, InCesState::Proceeding, CesTimer::T310);
}

Result inIntGenRelease(Call call, const IeCause& cause) {
  Pdu release = emptyPdu(Msg::Release);
  IeCause& sent = release.body.release.cause[0];
  include(sent);
  set(sent.location, cause.location.val);
  set(sent.codingStd, cause.codingStd.val);
  set(sent.causeVal, cause.causeVal.val);

  superviseTerminal(call, InCesState::Releasing, CesTimer::T308);
  return send(call, release);
}

Result inIntRelCes(Call call, const IeCause& cause) {
  return isReleasing(call) ? kOk : inIntGenRelease(call, cause);
}

Result releaseTerminal(Call call, U8 cause) { return inIntRelCes(call, networkCause(cause)); }

Result inIntCesCleared(Call call) {
  if (const IeCause* cause = receivedCause(call)) mfFillElmt(call->cause, *cause);
  if (holdsCall(call) || call->state == CallPresent) return inIntClrAllCes(call);
  if (isAnsweredOffer(call) && call->nmbResp == 0 && !call->ofrTmr) return inIntBcastTmrExp(call);
  return kOk;
}

Result inIntReleaseCmpltInd(Call call) {
  dismissTerminal(call);
  if (!holdsCall(call) && (call->nmbResp > 0 || isSettledOffer(call))) return kOk;

  call->ofrTmr = false;
  if (const IeCause* cause = receivedCause(call)) return inGenRelInd(call, *cause);
  if (!isPresent(call->cause.causeVal)) {
    return inGenRelInd(call, networkCause(QVL_CAUSE_NORMAL_CLEARING));
  }
  include(call->cause);
  return inGenRelInd(call, call->cause);
}

void awardCall(Call call) {
  dismissTerminal(call);
  releaseTerminals(call, networkCause(QVL_CAUSE_NON_SELECTED_USER));
}

void sendToTerminals(InNtc& call, const Message& message) {
  forEachTerminal(call, [&](Call terminal) {
    if (!isReleasing(terminal)) inCpySendMsg(terminal.link, message);
  });
}

Result inCpySendMsg(InCb& link, const Message& message) {
  inSendMsg(link, copyFor(link, message));
  return kOk;
}

// While T312 runs more terminals may answer, so call control hears of the end only later.
Result inIntClrAllCes(Call call) {
  const IeCause cause = storedCauseOr(call, QVL_CAUSE_NON_SELECTED_USER);
  releaseTerminals(call, cause);
  return call->ofrTmr ? inIntCallAbort(call) : inGenRelInd(call, cause);
}

Result inIntCallAbort(Call call) {
  abandonOffer(call);
  releaseTerminals(call, networkCause(QVL_CAUSE_TIMER_EXPIRY));

  // Call Abort takes no request, so with T312 configured off nothing else could end the call.
  return isRunning(call, CallTimer::T312) ? kOk : inIntBcastTmrExp(call);
}

// T312: no more terminals are expected to answer.
Result inIntBcastTmrExp(Call call) {
  call->ofrTmr = false;
  if (call->nmbResp > 0 || isSettledOffer(call)) return kOk;

  IeCause cause = storedCauseOr(call, QVL_CAUSE_TIMER_EXPIRY);
  setTimerDiagnostic(cause, "312");
  return inGenRelInd(call, cause);
}

bool offerOutlivesCall(InNtc& call) {
  if (call.nmbResp == 0) return false;

  // Whoever ends a call has dealt with the peer on its data link, but knows of no other.
  if (!isReleasing(Call(call))) dismissTerminal(Call(call));
  if (call.nmbResp == 0) return false;

  releaseTerminals(call, storedCauseOr(call, QVL_CAUSE_NON_SELECTED_USER));
  abandonOffer(call);
  leaveSap(call);
  return true;
}

void forgetTerminals(InNtc& call) { forEachTerminal(call, dismissTerminal); }

}  // namespace qvl
