// STATUS, STATUS ENQUIRY and the request for one, on either side (Q.931 5.8.10 and 5.8.11).
#include "q931/call/channel/selection.h"
#include "q931/call/common_handlers.h"
#include "q931/call/compatibility.h"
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

constexpr VariantSet kBlamesStateForStrayStatus{1, 5, 6, 8, 14};
constexpr VariantSet kCallsStrayStatusIncompatible{2, 3, 4};
constexpr VariantSet kBlamesReferenceForStrayStatus{18, 19};

constexpr VariantSet kRefusesEnquiryForUnknownCall{19};
constexpr VariantSet kAnswersEnquiryWithoutRecommendation{4};
constexpr VariantSet kIgnoresEnquiryWhileDisconnecting{18};

U8 peerState(Call call) { return call.message().status.callState.callState.val; }

// The peer knows no such call.
Result endLocally(Call call) {
  inRelChan(call);
  enter(call, CallState::Null);
  indicateRelease(call);
  return inRelCalRef(call);
}

}  // namespace

// STATUS for a call in progress.
Result inNetE21SND(Call call) {
  countReceived(call);
  stopEvery(call, CallTimer::T322);

  const U8 peer = peerState(call);
  if (peer == QVL_CALL_STATE_NULL) return endLocally(call);
  if (peer == raw(call->state)) return kOk;
  if (!call.interface.isNetwork() && inChkPeerState(call.interface, call->state, peer)) return kOk;

  StaEvnt event =
      statusEvent(setCause(call.message().status.cause[0], QVL_CAUSE_WRONG_CALL_STATE), peer);
  return confirmStatus(call, event);
}

// STATUS for an incoming call on the user side.
Result inNetE21S07(Call call) { return inNetE21SND(call); }

// STATUS for a call that does not exist.
Result inNetE21S00(Call call) {
  countReceived(call);
  if (peerState(call) == QVL_CALL_STATE_NULL) return inRelCalRef(call);

  include(call->cause);
  if (call.follows(kBlamesStateForStrayStatus)) {
    setCause(call->cause, QVL_CAUSE_WRONG_CALL_STATE);
  } else if (call.follows(kCallsStrayStatusIncompatible)) {
    setCause(call->cause, QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN);
  } else if (call.follows(kBlamesReferenceForStrayStatus)) {
    setCause(call->cause, QVL_CAUSE_INVALID_CALL_REFERENCE);
  }
  return inGenRelClw(call, call->cause);
}

// STATUS in Release Request: only the Null state saves waiting for RELEASE COMPLETE. Whatever the
// state, it answers an enquiry (Q.931 5.8.10).
Result inNetE21S19(Call call) {
  countReceived(call);
  stopEvery(call, CallTimer::T322);
  if (peerState(call) != QVL_CALL_STATE_NULL) return kOk;
  stopEvery(call, CallTimer::T308);
  return endLocally(call);
}

// STATUS ENQUIRY.
Result inNetE22SND(Call call) {
  countReceived(call);
  const bool unknown = call->state == CallState::Null;
  if (unknown && call.follows(kRefusesEnquiryForUnknownCall)) {
    return inGenRelClw(call, QVL_CAUSE_INVALID_CALL_REFERENCE);
  }
  if (call->state == CallState::DisconnectRequest &&
      call.follows(kIgnoresEnquiryWhileDisconnecting)) {
    return kOk;
  }

  if (call.follows(kAnswersEnquiryWithoutRecommendation)) omit(call->cause.recommend);
  // Cause 30 has no diagnostic (Q.850): one that the call's cause still holds names the fault of an
  // earlier message. The answer is a copy, since the call's cause is still the one with which it
  // clears: the RELEASE that follows DISCONNECT at T305 carries it again (Q.931 5.3.3, 5.3.4).
  IeCause aside;
  IeCause answer = causeToTell(call, aside);
  omit(answer.dgnVal);
  inGenStaMsg(call, setCause(answer, QVL_CAUSE_RESPONSE_TO_STATUS_ENQUIRY));
  return unknown ? inRelCalRef(call) : kOk;
}

// Status request: STATUS ENQUIRY, with the request's Display.
Result inNetE38SND(Call call) {
  if (refusedDuringRestart(call)) return kOk;
  Pdu enquiry = emptyPdu(Msg::StatusEnquiry);
  mfFillElmt(enquiry.body.statusEnquiry.display, call.request<StaEvnt>().display);
  return inGenStaEnq(call, enquiry);
}

}  // namespace qvl
