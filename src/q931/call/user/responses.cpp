// Call control's connect responses and connection-status requests on the user side (Q.931 5.2).
#include "q931/call/common_handlers.h"
#include "q931/call/user/handlers.h"
#include "q931/call/user/reactions.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kNeverAcknowledgesSetup{3, 4, 6, 18};
constexpr VariantSet kInformsInAnyState{1, 14, 19};
constexpr VariantSet kInformsWhileAlerting{1, 14};
constexpr VariantSet kNotifiesInAnyState{19};
constexpr VariantSet kIndicatesTonesOffAtFirstDigit{5};

// Who sends PROGRESS in which state, and to what effect.
constexpr VariantSet kProgressesInCallPresent{1, 2, 3, 4, 5, 6, 14, 18};
constexpr VariantSet kProgressInCallPresentStartsT302{1, 14};
// Checked both before and during alerting, so a change here affects progressBeforeAlerting and
// progressWhileAlerting alike.
constexpr VariantSet kProgressesAfterFirstAnswer{1, 2, 3, 4, 5, 6, 14, 18, 19};
constexpr VariantSet kProgressCountsAsAlerting{2, 3, 4};
constexpr VariantSet kProgressWhileAlertingStartsT302{1, 14, 18};
constexpr VariantSet kUserProgressesFreelyWhileAlerting{14};

constexpr VariantSet kSendsStatusInActive{1, 8, 14, 19};
constexpr VariantSet kProgressesInActive{19};
constexpr VariantSet kInformsInActive{1, 8, 14};

// `moveOn` holds the state and timer changes that belong to the message. It is handed to
// sendRequested and not run here, so a variant outside `allowed` leaves the call as it was.
template <typename MoveOn>
Result sendIf(Call call, VariantSet allowed, Msg message, MoveOn moveOn) {
  return call.follows(allowed) ? sendRequested(call, message, moveOn) : inNetEVTINV(call);
}

Result sendIf(Call call, VariantSet allowed, Msg message) {
  return sendIf(call, allowed, message, [] {});
}

// False if the call was cleared.
bool takeFirstAnswer(Call call, Msg layout) {
  // A barred terminal is turned away before any channel is negotiated. `layout` tells
  // negotiateChannel which request the channel came in.
  if (!isBarredTerminal(call)) return negotiateChannel(call, requestedChannel(call), layout);
  inGenRelUpClw(call, QVL_CAUSE_INCOMING_CALLS_BARRED);
  return false;
}

// CONNECT ends the supervision of the incoming call, and T313 waits for its acknowledgement.
Result connect(Call call) {
  return sendRequested(call, Msg::Connect, [&] {
    // T313 has to start after this sweep of the call's timers, or the sweep could stop it again.
    stopCallTimers(call);
    start(call, CallTimer::T313);
    enter(call, CallState::ConnectRequest);
  });
}

// No more digits are awaited.
Result answer(Call call, Msg message, CallState state) {
  return sendRequested(call, message, [&] {
    stop(call, CallTimer::T302);
    enter(call, state);
  });
}

Result alert(Call call) { return answer(call, Msg::Alerting, CallState::CallReceived); }

// ALERTING once more while alerting: only a symmetric interface may repeat it.
Result alertAgain(Call call) {
  // mayRepeat only asks; alertRcvd is set in the callback below. It can still be 0 here, for
  // example when PROGRESS brought variant 2, 3 or 4 to Call Received, and then one ALERTING passes
  // on any interface.
  if (!mayRepeat(call, call->alertRcvd)) return inNetEVTINV(call);
  return sendRequested(call, Msg::Alerting, [&] {
    call->alertRcvd = 1;
    stop(call, CallTimer::T302);
  });
}

Result proceed(Call call) {
  // A repeated request sends no second CALL PROCEEDING: it stops T302 and succeeds.
  if (call->state == CallState::IncomingProceeding) {
    stop(call, CallTimer::T302);
    return kOk;
  }
  return answer(call, Msg::CallProceeding, CallState::IncomingProceeding);
}

Result askForDigits(Call call) {
  // These variants get a status confirm with a protocol error, where other requests that do not
  // fit go to inNetEVTINV.
  if (call.follows(kNeverAcknowledgesSetup)) return inGenStaCfm(call, QVL_CAUSE_PROTOCOL_ERROR);
  return sendRequested(call, Msg::SetupAck, [&] {
    enter(call, CallState::OverlapReceiving);
    start(call, CallTimer::T302);
  });
}

Result sendDigits(Call call) {
  // A failed send returns before infoEchoed is touched, so for variant 5 the next digits can still
  // bring the tones-off indication.
  if (sendRequested(call, Msg::Information, [&] { start(call, CallTimer::T304); }) != kOk) {
    return kFailed;
  }
  if (!call.follows(kIndicatesTonesOffAtFirstDigit) || call->infoEchoed) return kOk;

  // Set before the indication goes out, so it is given once per call whatever indicateStatus
  // returns.
  call->infoEchoed = true;
  // No message from the network lies behind this indication, so the event is built from defaults
  // and carries just the signal.
  auto event = defaultEvent<CnStEvnt>(call.swtch());
  event.signal = signalOf(QVL_SIGNAL_TONES_OFF);
  return indicateStatus(call, event, Msg::Information);
}

Result progressAsFirstAnswer(Call call) {
  return sendIf(call, kProgressesInCallPresent, Msg::Progress, [&] {
    // Variants 1 and 14 stop T302 and start it afresh, so the wait begins anew; variant 3, for
    // one, leaves it stopped.
    stop(call, CallTimer::T302);
    if (call.follows(kProgressInCallPresentStartsT302)) start(call, CallTimer::T302);
  });
}

Result progressBeforeAlerting(Call call) {
  if (!call.follows(kProgressesAfterFirstAnswer)) {
    return inGenStaCfm(call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  return sendRequested(call, Msg::Progress, [&] {
    // In Call Received, a later connect response runs inUsrE28S07 and a later ALERTING request
    // runs alertAgain. The other variants stay in their state.
    if (call.follows(kProgressCountsAsAlerting)) enter(call, CallState::CallReceived);
  });
}

Result progressWhileAlerting(Call call) {
  // This path skips the repetition check, leaves progRcvd alone and does not start T302. Variant
  // 14 on another type of interface takes the counted path below.
  if (call.follows(kUserProgressesFreelyWhileAlerting) &&
      call.interface.intfType == InIntfType::User) {
    return sendRequested(call, Msg::Progress);
  }
  if (!mayRepeat(call, call->progRcvd) || !call.follows(kProgressesAfterFirstAnswer)) {
    return inNetEVTINV(call);
  }
  return sendRequested(call, Msg::Progress, [&] {
    // Counted in the callback, not at the check above, so a refused request does not use up the
    // one PROGRESS allowed.
    call->progRcvd = 1;
    if (call.follows(kProgressWhileAlertingStartsT302)) start(call, CallTimer::T302);
  });
}

}  // namespace

// Connect response in Call Present: CONNECT is the first answer.
Result inUsrE28S06(Call call) {
  if (!takeUpRequest(call)) return kOk;
  // Tested before takeFirstAnswer, so that no channel is negotiated for a call that has no bearer.
  if (isSignallingConnection(call)) return inNetEVTINV(call);
  return takeFirstAnswer(call, Msg::ConRspEvnt) ? connect(call) : kOk;
}

// Connect response in Call Received or Incoming Call Proceeding.
Result inUsrE28S07(Call call) {
  if (!takeUpRequest(call)) return kOk;
  return checkChannelIfNamed(call, requestedChannel(call)) ? connect(call) : kOk;
}

// Connect response in Overlap Receiving.
Result inUsrE28S25(Call call) {
  if (!takeUpRequest(call)) return kOk;
  if (!call.follows(kReceivesInOverlap)) return inNetEVTINV(call);
  return checkChannel(call, requestedChannel(call)) ? connect(call) : kOk;
}

// Connection-status request in Call Present: the first answer to SETUP.
Result inUsrE29S06(Call call) {
  // The channel is settled before the message is looked at, so even a request that ends in the
  // default case has been through negotiation.
  if (!takeUpRequest(call) || !takeFirstAnswer(call, Msg::CnStEvnt)) return kOk;
  switch (requestedMessage(call)) {
    case Msg::Alerting: return alert(call);
    case Msg::CallProceeding: return proceed(call);
    case Msg::Progress: return progressAsFirstAnswer(call);
    case Msg::SetupAck: return askForDigits(call);
    default: return inNetEVTINV(call);
  }
}

// Connection-status request in Call Initiated, Incoming Call Proceeding or either overlap state.
Result inUsrE29SND(Call call) {
  // Unlike Call Present, the channel is checked here and not negotiated; a failed check ends the
  // request with kOk before any message is chosen.
  if (!takeUpRequest(call) || !checkChannel(call, requestedChannel(call))) return kOk;
  switch (requestedMessage(call)) {
    case Msg::Alerting: return alert(call);
    case Msg::CallProceeding: return proceed(call);
    case Msg::Progress: return progressBeforeAlerting(call);
    case Msg::Information: return sendDigits(call);
    case Msg::Notify: return sendIf(call, kNotifiesInAnyState, Msg::Notify);
    default: return inNetEVTINV(call);
  }
}

// Connection-status request in Call Received.
Result inUsrE29S07(Call call) {
  if (!takeUpRequest(call)) return kOk;
  switch (requestedMessage(call)) {
    case Msg::Alerting: return alertAgain(call);
    case Msg::Progress: return progressWhileAlerting(call);
    case Msg::Information: return sendIf(call, kInformsWhileAlerting, Msg::Information);
    case Msg::Notify: return sendIf(call, kNotifiesInAnyState, Msg::Notify);
    default: return inNetEVTINV(call);
  }
}

// Connection-status request in Active.
Result inUsrE29S10(Call call) {
  if (!takeUpRequest(call)) return kOk;
  // This gate narrows the cases below to variants 1, 8, 14 and 19, which is why Notify needs no
  // set of its own.
  if (!call.follows(kSendsStatusInActive)) return inNetEVTINV(call);
  switch (requestedMessage(call)) {
    case Msg::Progress:
      // Variant 19 sends PROGRESS. For 1, 8 and 14 the request is dropped but reported as kOk, not
      // as an unexpected event.
      return call.follows(kProgressesInActive) ? sendRequested(call, Msg::Progress) : kOk;
    // Variant 19 passes the gate above but is not in this set, so its INFORMATION goes to
    // inNetEVTINV.
    case Msg::Information: return sendIf(call, kInformsInActive, Msg::Information);
    case Msg::Notify: return sendRequested(call, Msg::Notify);
    default: return inNetEVTINV(call);
  }
}

// Connection-status request in the other states: it changes nothing.
Result inUsrE29S03(Call call) {
  if (!takeUpRequest(call)) return kOk;
  switch (requestedMessage(call)) {
    // Sent without a callback, so neither state nor timers change here. Variant 14 may send
    // INFORMATION but not NOTIFY; variant 19 may send both.
    case Msg::Information: return sendIf(call, kInformsInAnyState, Msg::Information);
    case Msg::Notify: return sendIf(call, kNotifiesInAnyState, Msg::Notify);
    default: return inNetEVTINV(call);
  }
}

// Connection-status request in a state that no call enters.
Result inUsrE29S24(Call call) { return takeUpRequest(call) ? inUnusedStAlarm(call) : kOk; }

}  // namespace qvl
