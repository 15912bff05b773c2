// The messages of the terminals to which a call was offered by broadcast.
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "q931/call/network/handlers.h"
#include "q931/call/offering.h"
#include "q931/call/verbs.h"
#include "q931/core/call_references.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

using enum CallState;

bool isOneOf(Msg message, std::initializer_list<Msg> messages) {
  return std::ranges::find(messages, message) != messages.end();
}

bool inChkSetupRsp(Msg message) {
  return isOneOf(
      message, {Msg::Alerting, Msg::CallProceeding, Msg::Connect, Msg::ConnectAck, Msg::SetupAck});
}

bool isClearing(Msg message) {
  return isOneOf(message, {Msg::Disconnect, Msg::Release, Msg::ReleaseComplete});
}

// Whether the terminal's state allows the message. One that moves the terminal on stops its timer.
bool inIntCheckMessageCompatible(Call call, Msg message) {
  const auto movesOn = [&](CesTimer timer, std::initializer_list<Msg> answers) {
    if (!isClearing(message) && !isOneOf(message, answers)) return false;
    inStopInternalCbTmrEvnt(call, call.link, timer);
    return true;
  };
  const bool informs = isOneOf(message, {Msg::Information, Msg::Status});

  const InCesState state = *cesStateOf(call);
  switch (state) {
    case InCesState::Alerting:
      return informs || isClearing(message) || isOneOf(message, {Msg::Connect, Msg::Progress});
    case InCesState::Connecting: return informs || isClearing(message);
    case InCesState::Proceeding:
      return informs || movesOn(CesTimer::T310, {Msg::Alerting, Msg::Connect, Msg::Progress});
    case InCesState::Releasing:
      return informs || message == Msg::Disconnect || movesOn(CesTimer::T308, {});
    case InCesState::Overlap:
      return message == Msg::Status || movesOn(CesTimer::T304, {Msg::Alerting, Msg::CallProceeding,
                                                                Msg::Connect, Msg::Progress});
    case InCesState::None: break;
  }
  if (message == Msg::StatusEnquiry) return true;
  logFault(14191, raw(state), "inIntCheckMessageCompatible() failed, invalid cesCallState.\n");
  return false;
}

Result reportWrongState(Call call, S32 code, const char* text) {
  logFault(code, raw(call->state), text);
  return inGenAlarm(alarms::kInvalidCallState, call.link.suId);
}

// The answer moves only the terminal on, since another has got the call that far.
Result acceptLaterAnswer(Call call) {
  countReceived(call);
  return kOk;
}

// Each of these three moves the call on if the terminal is the first to get that far.
Result inIntAlertingInd(Call call) {
  *cesStateOf(call) = InCesState::Alerting;
  if (call->state == IncomingProceeding) return inNetE00S09(call);
  if (call->state == OverlapReceiving) return inNetE00S25(call);
  if (isAnsweredOffer(call)) return acceptLaterAnswer(call);
  return reportWrongState(call, 14198, "inIntAlertingInd() failed, invalid state.");
}

Result inIntConnectInd(Call call) {
  *cesStateOf(call) = InCesState::Connecting;
  if (call->state == CallReceived) return inNetE02S07(call);
  if (call->state == IncomingProceeding) return inNetE02S09(call);
  if (call->state == OverlapReceiving) return inNetE02S25(call);
  if (isAnsweredOffer(call)) return acceptLaterAnswer(call);
  return reportWrongState(call, 14199, "inIntConnectInd() failed, invalid state.");
}

Result inIntCallProcInd(Call call) {
  *cesStateOf(call) = InCesState::Proceeding;
  if (call->state == OverlapReceiving) return inNetE01S25(call);
  if (isAnsweredOffer(call)) return acceptLaterAnswer(call);
  return logFault(14201, raw(call->state), "inIntCallProcInd() failed, invalid state.");
}

Result inIntProgressInd(Call call) {
  countReceived(call);
  if (call->tsap != nullptr) stop(call, CallTimer::T310);
  return indicateStatus(call, Msg::Progress);
}

Result inIntInfoInd(Call call) { return indicateInformation(call); }

// The terminal is answered first, for what follows may end the call. One that we are releasing
// already only finishes its own clearing.
Result clearTerminal(Call call) {
  const Msg message = call.received().index;
  const bool begins =
      std::exchange(*cesStateOf(call), InCesState::Releasing) != InCesState::Releasing;
  countClearingMessage(call);

  if (message == Msg::Disconnect && begins) {
    const IeCause& received = call.message().disconnect.cause[0];
    inIntGenRelease(call, plainCause(received.location.val, received.causeVal.val));
  }
  if (message == Msg::Release) inIntGenReleaseComplete(call);

  if (begins) inIntCesCleared(call);
  return message == Msg::Disconnect ? kOk : inIntReleaseCmpltInd(call);
}

// STATUS that says the terminal has no call.
bool reportsNull(Call call, Msg message) {
  return message == Msg::Status &&
         call.message().status.callState.callState.val == QVL_CALL_STATE_NULL;
}

// STATUS from a terminal that does not hold the call, or that reports the Null state. One that
// reports it has cleared its call reference (Q.931 5.8.11): it has left the offer, as one that
// completes does, also while we release it, and a call that it has answered first ends.
Result takeTerminalStatus(Call call) {
  countReceived(call);
  if (!reportsNull(call, Msg::Status)) return kOk;
  if (takesPart(call)) return inIntReleaseCmpltInd(call);
  refuseOffer(call);
  return kOk;
}

// STATUS ENQUIRY from a terminal: it is told the call's state (Q.931 5.8.10). The answer concerns
// the one that asked alone, also the one that has answered first with CONNECT and awaits call
// control, so the call keeps the cause with which the offer may end.
Result answerEnquiry(Call call) {
  countReceived(call);
  IeCause cause = plainCause(QVL_LOCATION_PUBLIC_LOCAL, QVL_CAUSE_RESPONSE_TO_STATUS_ENQUIRY);
  return inGenStaMsg(call, cause);
}

// A message of a terminal that has a state in the offer.
Result inIntProcessState(Call call, Msg message) {
  // A terminal that we are releasing is heard no more, except as it clears, asks or reports its
  // state.
  if (*cesStateOf(call) == InCesState::Releasing && !isClearing(message) &&
      message != Msg::StatusEnquiry && message != Msg::Status) {
    return kOk;
  }
  if (!inIntCheckMessageCompatible(call, message)) {
    if (message == Msg::StatusEnquiry) return answerEnquiry(call);
    IeCause cause = plainCause(QVL_LOCATION_PUBLIC_LOCAL, QVL_CAUSE_WRONG_CALL_STATE);
    return inGenStaMsg(call, cause);
  }
  if (isClearing(message)) return clearTerminal(call);

  switch (message) {
    case Msg::Alerting: return inIntAlertingInd(call);
    case Msg::CallProceeding: return inIntCallProcInd(call);
    case Msg::Connect: return inIntConnectInd(call);
    case Msg::Progress: return inIntProgressInd(call);
    case Msg::Information: return inIntInfoInd(call);
    case Msg::Status: return takeTerminalStatus(call);
    default:
      return logFault(14192, raw(message),
                      "inIntProcessState() failed, incorrect event received.\n");
  }
}

// A terminal that has left the offer has cleared its call reference, so what it sends now is a
// message for a call that does not exist (Q.931 5.8.3.2). It is answered on its own link alone, and
// the terminal is not counted again.
Result answerForNoCall(Call call, Msg message) {
  countReceived(call);
  if (message == Msg::ReleaseComplete) return kOk;
  if (message == Msg::StatusEnquiry) {
    IeCause cause = plainCause(QVL_LOCATION_PUBLIC_LOCAL, QVL_CAUSE_RESPONSE_TO_STATUS_ENQUIRY);
    return inGenStaMsg(call, cause, Null);
  }
  if (reportsNull(call, message)) return kOk;

  Pdu complete = emptyPdu(Msg::ReleaseComplete);
  complete.body.releaseComplete.cause[0] = plainCause(
      QVL_LOCATION_PUBLIC_LOCAL,
      message == Msg::Status ? QVL_CAUSE_WRONG_CALL_STATE : QVL_CAUSE_INVALID_CALL_REFERENCE);
  return send(call, complete);
}

// The terminal will not get the call. One beyond those that an offer can follow has no T308 to
// watch a RELEASE, so it is told with RELEASE COMPLETE.
void turnAwayNonSelected(Call call) {
  clearTerminalAlone(call, plainCause(QVL_LOCATION_PUBLIC_LOCAL, nonSelectedCause(call.interface)),
                     Msg::Release);
}

// Nothing that another terminal sends may touch a call that has found its own. While T312 runs the
// call is still offered to the terminals that have not answered, so whatever one of them sends,
// but for what says that it has cleared, makes it a user not selected, released at once (Q.931
// 5.2.9): a DISCONNECT that went unanswered would hold the terminal until its T305. A RELEASE
// concerns a call reference that we still know, so it is completed as any other (Q.931 5.3.4).
// Once T312 has run out the offer is over for them, and each is answered as one that has left it.
void turnAwayLatecomer(Call call, Msg message) {
  if (!call->ofrTmr) {
    refuseOffer(call);
    answerForNoCall(call, message);
    return;
  }
  countReceived(call);
  if (message == Msg::Release) inIntGenReleaseComplete(call);
  if (message == Msg::Release || message == Msg::ReleaseComplete || reportsNull(call, message)) {
    refuseOffer(call);
  } else {
    turnAwayNonSelected(call);
  }
}

// A terminal's first message goes through the matrix, whose cells know of one peer only.
void takeFirstMessage(Call call) {
  inPrcLiMsg(call.link, call);
  if (isGone(call.ntc)) return;

  // No timer would end the part of a terminal that was counted after the offer was given up.
  if (call->state == CallAbort && takesPart(call)) releaseTerminal(call, QVL_CAUSE_TIMER_EXPIRY);
  // If the message has made the call clear, that goes on with this terminal.
  if (isSettledOffer(call)) attachToLink(call, call.link);
}

}  // namespace

Result inIntGenReleaseComplete(Call call) {
  Pdu complete = emptyPdu(Msg::ReleaseComplete);
  return send(call, complete);
}

void countRefusedAnswer(Call call, Msg answer) {
  if (!call.isBroadcastOffer() || isGone(call.ntc) || !isOpenOffer(call) || hasLeft(call)) return;
  if (inChkSetupRsp(answer)) enlistTerminal(call);
}

bool routeTerminalMessage(Call call) {
  if (!call.isBroadcastOffer()) return false;
  const Msg message = call.received().index;
  if (hasLeft(call) && !holdsCall(call)) {
    answerForNoCall(call, message);
    return true;
  }
  if (message == Msg::Status && isOpenOffer(call)) {
    // Our STATUS ENQUIRY asked the terminals that took part and were not being released, and its
    // T322 guards the answer of each: it stops when the last of them has answered. Once one has
    // answered first with CONNECT, only its own answer is awaited.
    if (answersEnquiry(call)) stopEvery(call, CallTimer::T322);
    if (!holdsCall(call) || reportsNull(call, message)) {
      takeTerminalStatus(call);
      return true;
    }
    // The one that has answered first with CONNECT speaks for the call, so the state that it
    // reports is held against the call's own (Q.931 5.8.11).
    return false;
  }

  if (takesPart(call) && *cesStateOf(call) != InCesState::None) {
    inIntProcessState(call, message);
  } else if (takesPart(call) && isClearing(message)) {
    clearTerminal(call);  // its answer was not accepted: it is counted, but has no state
  } else if (isSettledOffer(call)) {
    if (&call.link == call->cb) return false;
    turnAwayLatecomer(call, message);
  } else if (message == Msg::StatusEnquiry) {
    answerEnquiry(call);  // from a terminal that takes no part in the offer
  } else if (!inChkSetupRsp(message) || enlistTerminal(call)) {
    takeFirstMessage(call);
    if (message == Msg::Release || message == Msg::ReleaseComplete) refuseOffer(call);
    takeUpOffer(call);
  } else {
    turnAwayNonSelected(call);  // its answer would ring on unheard
  }
  return true;
}

}  // namespace qvl
