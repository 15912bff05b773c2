// The ways to end a call towards the peer, towards call control, or both.
#include "q931/call/channel/selection.h"
#include "q931/call/offering.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kClearsWithoutDiagnostic{18};
constexpr VariantSet kReleasesWithoutRecommendation{4, 18};
constexpr VariantSet kReleasesBothWaysWithoutRecommendation{4, 18, 19};
constexpr VariantSet kCompletesWithoutRecommendation{4, 14, 18, 19};

void dropDiagnosticWhereUnwanted(Call call, IeCause& cause) {
  if (call.follows(kClearsWithoutDiagnostic)) omit(cause.dgnVal);
}

// T308 falls back on the call's own Cause.
void keepCauseIfNone(InNtc& call, const IeCause& cause) {
  if (!isPresent(call.cause.causeVal)) mfFillElmt(call.cause, cause);
}

void sendRelease(Call call, Pdu& release, const IeCause& cause, VariantSet withoutRecommendation) {
  IeCause& sent = release.body.release.cause[0];
  mfFillElmt(sent, cause);
  if (call.follows(withoutRecommendation)) omit(sent.recommend);

  enter(call, CallState::ReleaseRequest);
  start(call, CallTimer::T308);
  sendClearingWithCause(call, release, cause);
}

void indicateReleaseWithDefaults(Call call, const IeCause& cause) {
  auto event = defaultEvent<RelEvnt>(call.swtch());
  mfFillElmt(event.cause[0], cause);
  indicateRelease(call, event);
}

}  // namespace

bool carriesTones(const InNtc& call) {
  return call.xferCap == QVL_CAPABILITY_SPEECH || call.xferCap == QVL_CAPABILITY_AUDIO_3_1_KHZ ||
         call.xferCap == QVL_CAPABILITY_DIGITAL_WITH_TONES;
}

Result inGenRelLw(Call call, IeCause& cause) {
  if (isGone(call.ntc)) return kOk;
  if (speaksForOneTerminal(call)) return clearTerminalAlone(call, cause, Msg::Release);
  stopCallTimers(call);
  dropDiagnosticWhereUnwanted(call, cause);
  keepCauseIfNone(call, cause);

  Pdu release = emptyPdu(Msg::Release);
  sendRelease(call, release, cause, kReleasesWithoutRecommendation);
  return kOk;
}

Result inGenRelClw(Call call, IeCause& cause) {
  if (isGone(call.ntc)) return kOk;
  set(cause.location, ownLocation(call.interface));
  if (speaksForOneTerminal(call)) return clearTerminalAlone(call, cause, Msg::ReleaseComplete);
  stopCallTimers(call);
  dropDiagnosticWhereUnwanted(call, cause);

  Pdu complete = outgoingPdu(Msg::ReleaseComplete, call.swtch());
  if (isPresent(cause)) {
    IeCause& sent = complete.body.releaseComplete.cause[0];
    mfFillElmt(sent, cause);
    include(sent);
    if (call.follows(kCompletesWithoutRecommendation)) omit(sent.recommend);
  }
  sendClearingWithCause(call, complete, cause);
  if (awaitsRelease(call.ntc)) return inGenRelInd(call.ntc, cause);
  inRelChan(call);
  return inRelCalRef(call);
}

Result releaseAsAsked(Call call, IeCause& cause) {
  call->releaseTold = true;
  return inGenRelClw(call, cause);
}

Result inGenRelUpLw(Call call, IeCause& cause) {
  if (isGone(call.ntc)) return kOk;
  if (speaksForOneTerminal(call)) {
    return call.interface.relOpt ? inGenRelLw(call, cause) : inGenRelClw(call, cause);
  }
  if (call->tsap == nullptr) {
    return call.interface.relOpt ? inGenRelLw(call, call->cause) : inGenRelClw(call, call->cause);
  }

  stopCallTimers(call);
  inGenRelUp(call, cause);
  dropDiagnosticWhereUnwanted(call, cause);
  keepCauseIfNone(call, cause);

  // An offer that no terminal has yet is withdrawn from each terminal that takes part.
  if (isOnlyOffered(call)) {
    call->cause = cause;
    inRelChan(call);
    return inRelCalRef(call);
  }
  if (!call.interface.relOpt) return inGenRelClw(call, cause);
  Pdu release = outgoingPdu(Msg::Release, call.swtch());
  sendRelease(call, release, cause, kReleasesBothWaysWithoutRecommendation);
  return kOk;
}

Result inGenRelUp(Call call, const IeCause& cause) {
  if (call->tsap == nullptr) return kOk;
  indicateReleaseWithDefaults(call, cause);
  call.link.relCfmFlg = true;
  confirmBareStatus(call, QVL_CALL_STATE_RELEASE_PENDING);
  leaveSap(call);
  return kOk;
}

Result inGenRelUpClw(Call call, IeCause& cause) {
  if (isGone(call.ntc)) return kOk;
  if (speaksForOneTerminal(call)) return inGenRelClw(call, cause);
  enter(call, CallState::Null);
  indicateReleaseWithDefaults(call, cause);
  return inGenRelClw(call, cause);
}

Result inGenRelInd(InNtc& call, const IeCause& cause) {
  if (isGone(call)) return kOk;
  enter(call, CallState::Null);
  stopCallTimers(call);

  RelEvnt event{};
  mfFillElmt(event.cause[0], cause);
  indicateRelease(call, event);
  inRelChan(call);
  return inRelCalRef(call);
}

Result inGenDiscInd(Call call, const IeCause& cause) {
  if (isGone(call.ntc) || call->tsap == nullptr) return kOk;
  auto event = defaultEvent<DiscEvnt>(call->tsap->swtch);
  mfFillElmt(event.cause[0], cause);
  enter(call,
        call.link.isNetwork() ? CallState::DisconnectRequest : CallState::DisconnectIndication);
  return indicateDisconnect(call, event);
}

Result inGenPrgMsg(Call call, IeCause& cause) {
  if (!carriesTones(call)) {
    return call->tsap != nullptr ? inGenRelUpLw(call, cause) : inGenRelLw(call, cause);
  }

  Pdu pdu = defaultPdu(Msg::Progress, call.swtch());
  ProgressMsg& progress = pdu.body.progress;
  mfFillElmt(progress.cause[0], cause);
  progress.cause[1] = {};
  progress.progInd[0] = inbandProgress();
  progress.signal = signalOf(QVL_SIGNAL_CONGESTION_TONE);
  return sendWithCause(call, pdu, cause);
}

// A terminal of an offer that is cleared alone gets a Cause of its own.
Result inGenRelLw(Call call, U8 cause) {
  IeCause aside;
  return inGenRelLw(call, setCause(causeToTell(call, aside), cause));
}
Result inGenRelClw(Call call, U8 cause) {
  IeCause aside;
  return inGenRelClw(call, setCause(causeToTell(call, aside), cause));
}
Result inGenRelUpLw(Call call, U8 cause) {
  IeCause aside;
  return inGenRelUpLw(call, setCause(causeToTell(call, aside), cause));
}
Result inGenRelUpClw(Call call, U8 cause) {
  IeCause aside;
  return inGenRelUpClw(call, setCause(causeToTell(call, aside), cause));
}
Result inGenRelInd(InNtc& call, U8 cause) { return inGenRelInd(call, setCause(call.cause, cause)); }

}  // namespace qvl
