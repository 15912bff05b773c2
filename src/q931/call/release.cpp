// RELEASE, RELEASE COMPLETE and the release request, on either side.
#include <algorithm>
#include <array>

#include "q931/call/channel/selection.h"
#include "q931/call/common_handlers.h"
#include "q931/call/matrix_table.h"
#include "q931/call/network/handlers.h"
#include "q931/call/offering.h"
#include "q931/call/user/handlers.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/layer.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

using enum CallState;

constexpr VariantSet kMissesCauseInRelease{1, 3, 4, 6, 14, 18, 19};
constexpr VariantSet kLeavesCrossingReleaseUnanswered{1, 8, 14, 18, 19};

// Counts a RELEASE or RELEASE COMPLETE, and gives its Cause.
IeCause& acceptRelease(Call call) {
  IeCause& cause = *call.received().find<IeCause>();
  countReceived(call);
  noteCauseReceived(call.interface, cause);
  return cause;
}

// Why the decoder dropped the Cause of a RELEASE, if it had one.
U8 causeOfMissingCause(const InCb& link) {
  const MfCauseDgn& error = link.mfCb.err[1].mfCauseDgn;
  return isPresent(error) ? error.causeVal.val : U8{QVL_CAUSE_MANDATORY_IE_MISSING};
}

// Whether the diagnostic of a cause names an information element: the one missing, unrecognised
// or with bad contents (Q.931 5.8.5 to 5.8.7).
bool namesElement(U8 cause) {
  return cause == QVL_CAUSE_MANDATORY_IE_MISSING || cause == QVL_CAUSE_IE_UNKNOWN ||
         cause == QVL_CAUSE_INVALID_IE_CONTENTS;
}

// Sets the Cause with which RELEASE COMPLETE answers a RELEASE. Causes 96, 99 and 100 name an
// element in their diagnostic: the one that the check of the RELEASE found, or the peer found, and
// the RELEASE's own Cause where it lacked one. Any other cause is sent back without a diagnostic,
// since the octet that names an element means something else under it.
void chooseAnswerCause(Call call, const IeCause& received) {
  const bool causeIsDue = call.follows(kMissesCauseInRelease) &&
                          !call->isIn(DisconnectRequest, DisconnectIndication, ReleaseRequest);
  if (!hasCauseValue(received) && !causeIsDue) {
    omit(call->cause);
    return;
  }
  const U8 value = hasCauseValue(received) ? received.causeVal.val : causeOfMissingCause(call.link);
  setCause(call->cause, value);
  omit(call->cause.recommend);
  omit(call->cause.dgnVal);
  if (!namesElement(value)) return;
  if (!hasCauseValue(received)) {
    setOctet(call->cause.dgnVal, QVL_IE_CAUSE);
  } else if (isPresent(received.dgnVal)) {
    call->cause.dgnVal = received.dgnVal;
  }
}

Result withdrawOffer(Call call, const IeCause& cause) {
  if (call->state == CallReceived) stop(call, CallTimer::T301);
  if (call->state == IncomingProceeding) stop(call, CallTimer::T310);
  if (call->state == OverlapReceiving) stop(call, CallTimer::T304);
  if (isPresent(cause)) mfFillElmt(call->cause, cause);
  return inIntClrAllCes(call);
}

}  // namespace

// RELEASE for a call that does not exist.
Result inNetE15S00(Call call) {
  acceptRelease(call);
  return inGenRelClw(call, QVL_CAUSE_INVALID_CALL_REFERENCE);
}

// RELEASE before we have sent one: the peer ends the call.
Result inNetE15SND(Call call) {
  const IeCause& cause = acceptRelease(call);
  accountForRelease(call);

  // One terminal's refusal does not end an offer.
  if (call.isBroadcastOffer() &&
      call->isIn(CallPresent, CallReceived, ConnectRequest, IncomingProceeding, OverlapReceiving)) {
    Pdu complete = outgoingPdu(Msg::ReleaseComplete, call.swtch());
    mfFillElmt(complete.body.releaseComplete.cause[0], cause);
    return sendClearing(call, complete);
  }

  chooseAnswerCause(call, cause);
  enter(call, Null);
  auto event = receivedAs<RelEvnt>(call);
  if (!isPresent(cause)) mfFillElmt(event.cause[0], call->cause);
  indicateRelease(call, event);
  return inGenRelClw(call, call->cause);
}

// RELEASE or RELEASE COMPLETE in Release Request: our RELEASE is answered. Where a crossing
// RELEASE is answered, its cause goes back as any RELEASE's does: a diagnostic such as the timer
// of cause 102 is the peer's, not ours.
Result inNetE15S19(Call call) {
  const IeCause& cause = acceptRelease(call);
  const bool answers =
      call.received().index == Msg::Release && !call.follows(kLeavesCrossingReleaseUnanswered);
  if (answers) chooseAnswerCause(call, cause);
  stop(call, CallTimer::T308);
  call->tmrExpCnt = 0;
  inRelChan(call);
  enter(call, Null);
  indicateBareRelease(call);
  if (call.link.relCfmFlg) confirmBareStatus(call, QVL_CALL_STATE_RELEASE_DONE);
  return answers ? inGenRelClw(call, call->cause) : inRelCalRef(call);
}

// RELEASE COMPLETE in Null: it ends a connection that REGISTER opened, and nothing else.
Result inNetE16S00(Call call) {
  acceptRelease(call);
  if (awaitsRelease(call.ntc)) indicateRelease(call);
  return inRelCalRef(call);
}

// RELEASE COMPLETE that answers no RELEASE: the peer refuses or drops the call.
Result inNetE16SND(Call call) {
  const IeCause& cause = acceptRelease(call);
  accountForRelease(call);

  // A terminal refuses the offer with its first answer, before another has rung or after. Once one
  // has connected, the call is that terminal's to keep or to end.
  if (call.isBroadcastOffer() && call->state == ConnectRequest) return kOk;
  if (call.isBroadcastOffer() &&
      call->isIn(CallPresent, CallReceived, IncomingProceeding, OverlapReceiving)) {
    rankRefusal(call, cause);
    return kOk;
  }

  stopCallTimers(call);
  enter(call, Null);
  inRelChan(call);
  indicateRelease(call);
  return inRelCalRef(call);
}

bool awaitsOurAnswer(Call call) {
  return call->state == (call.interface.isNetwork() ? CallInitiated : CallPresent);
}

bool clearsWithReleaseComplete(Call call, Request request) {
  // In Null, where the peer's SETUP has had no answer yet, and for a disconnect request on the
  // network side once the user has sent DISCONNECT. The release request's cell of the other states
  // asks, as it does itself.
  constexpr std::array<Handler*, 5> kEndWithReleaseComplete{inNetE30S00, inUsrE30S00, inNetE30S01,
                                                            inUsrE30S06, inNetE30S11};
  Handler* const cell = &matrixOf(call.link).cell(request, call->state);
  if (cell == &inNetE31SND) return awaitsOurAnswer(call);
  return std::ranges::find(kEndWithReleaseComplete, cell) != kEndWithReleaseComplete.end();
}

// Release request.
Result inNetE31SND(Call call) {
  auto& request = call.request<RelEvnt>();
  accountForRelease(call);
  if (isAnsweredOffer(call)) return withdrawOffer(call, request.cause[0]);
  if (releaseRestartedCall(call)) return kOk;

  if (awaitsOurAnswer(call)) return inGenRelClw(call, request.cause[0]);

  stopCallTimers(call);
  enter(call, ReleaseRequest);
  start(call, CallTimer::T308);
  inLayer.chnlOptions.inChnType11 = false;
  Pdu release = outgoingPduFrom(Msg::Release, request, call.swtch());
  omit(release.body.release.cause[0].recommend);
  return sendClearing(call, release);
}

}  // namespace qvl
