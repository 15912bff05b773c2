// The user side's outgoing call: the network's answers to our SETUP (Q.931 5.1).
#include "q931/call/common_handlers.h"
#include "q931/call/user/handlers.h"
#include "q931/call/user/reactions.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kNeverAlertsFirst{6, 18};
constexpr VariantSet kRefusesOverlapAlertingUnlogged{18};
constexpr VariantSet kRefusesOverlapConnectUnlogged{8};
constexpr VariantSet kConnectNeedsSignal{5};
constexpr VariantSet kClearsOnSetupAck{3, 4, 8};
constexpr VariantSet kReportsSetupAckAsInvalid{6};

bool takeFirstAnswer(Call call) {
  Pdu& answer = call.received();
  if (!negotiateChannel(call, *answer.find<IeChnlId>(), answer.index)) return false;
  inDropData(call->setupMsg);
  return true;
}

bool takeLaterAnswer(Call call) {
  countReceived(call);
  return checkChannelIfNamed(call, *call.received().find<IeChnlId>());
}

// Enters the state, starts the timer that supervises it, and passes the message on.
Result advance(Call call, CallState state, CallTimer timer) {
  enter(call, state);
  start(call, timer);
  return indicateStatus(call, call.received().index);
}

void stopAnswerTimers(Call call) {
  stopEvery(call, CallTimer::T303);
  stopEvery(call, CallTimer::T310);
}

// Nobody listens to a packet-mode call ringing.
Result indicateAlertingUnlessPacket(Call call) {
  if ((call->flags & (kMfPacketMode | kMfThirdClass)) != 0) return kOk;
  return indicateStatus(call, Msg::Alerting);
}

Result indicateAlertingIfCircuit(Call call) {
  return (call->flags & kMfCircuitMode) != 0 ? indicateStatus(call, Msg::Alerting) : kOk;
}

Result deliver(Call call) {
  enter(call, CallState::CallDelivered);
  start(call, CallTimer::T301);
  return indicateAlertingUnlessPacket(call);
}

Result takeAlertingOrReportRepetition(Call call) {
  if (!countRepetition(call, call->alertRcvd)) {
    return inGenCauseCfm(call, QVL_CAUSE_SERVICE_UNAVAILABLE);
  }
  stopAnswerTimers(call);
  return indicateAlertingUnlessPacket(call);
}

Result takeAlertingOnce(Call call) {
  if (call->alertRcvd != 0) return kOk;
  call->alertRcvd = 1;
  stopAnswerTimers(call);
  if (!checkChannel(call, call.message().alerting.chnlId)) return kOk;
  start(call, CallTimer::T301);
  return indicateAlertingIfCircuit(call);
}

// A primary-rate call that lost its channel to the peer's call has none of its own.
bool holdsNoChannel(Call call) {
  return !call->chnlHeld && !call->dChnlCall && call->ctld != nullptr &&
         call->ctld->isPrimaryRate();
}

// Becoming active stops whichever timer supervised the set-up. A call whose channel the peer's
// call took, and whose answers named no other, has nothing to connect.
Result completeConnection(Call call) {
  if (holdsNoChannel(call)) {
    // Cause 6 has no diagnostic: drop one that an earlier refusal left in the call's cause.
    omit(call->cause.dgnVal);
    return inGenRelUpLw(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  becomeActive(call);
  noteConnectTime(call);
  if (call.interface.connAckOpt) sendDefault(call, Msg::ConnectAck);
  return confirmConnect(call);
}

}  // namespace

// ALERTING in Call Initiated: the first answer.
Result inUsrE00S01(Call call) {
  if (call.follows(kNeverAlertsFirst)) return inNetMSGINV(call);
  countReceived(call);
  stopAnswerTimers(call);
  return takeFirstAnswer(call) ? deliver(call) : kOk;
}

// ALERTING in Overlap Sending: the number is complete, and the far end rings.
Result inUsrE00S02(Call call) {
  countReceived(call);
  if (call.follows(kRefusesOverlapAlertingUnlogged)) return inNetMSGINV(call);
  if (!call.follows(kSendsInOverlap)) {
    return refuseForVariant(call, 14649, "inUsrE00S02() failed, invalid message.");
  }
  stop(call, CallTimer::T304);
  return advance(call, CallState::CallDelivered, CallTimer::T301);
}

// ALERTING in Outgoing Call Proceeding: the far end rings.
Result inUsrE00S03(Call call) {
  if (!takeLaterAnswer(call)) return kOk;
  stop(call, CallTimer::T310);
  return deliver(call);
}

// ALERTING in Call Delivered: it rings already, or PROGRESS brought the call here.
Result inUsrE00S04(Call call) {
  static constexpr Reaction kReactions[]{{{2, 3, 4}, takeAlertingOrReportRepetition},
                                         {{5, 6}, takeAlertingOnce},
                                         {{8}, indicateAlertingIfCircuit},
                                         {{1, 14, 18, 19}, inNetMSGINV}};
  countReceived(call);
  return react(
      call, kReactions, *[](Call other) {
        return refuseForVariant(other, 14652, "inUsrE00S04() failed, invalid message.");
      });
}

// Any message of the set-up in Disconnect Indication: it comes too late.
Result inUsrE00S12(Call call) {
  static constexpr Reaction kReactions[]{{{2, 3, 4}, reportMessageType},
                                         {{1, 6, 8, 14, 19}, reportWrongState},
                                         {{5}, clearTowardsPeer},
                                         {{18}, clearBothWays}};
  reviveCauseValue(call);
  return react(
      call, kReactions, *[](Call other) {
        return refuseForVariant(other, 14654, "inUsrE00S12() failed, invalid message.");
      });
}

// CALL PROCEEDING in Call Initiated: the first answer.
Result inUsrE01S01(Call call) {
  countReceived(call);
  stop(call, CallTimer::T303);
  if (!takeFirstAnswer(call)) return kOk;
  return advance(call, CallState::OutgoingProceeding, CallTimer::T310);
}

// CALL PROCEEDING in Overlap Sending: the number is complete.
Result inUsrE01S02(Call call) {
  countReceived(call);
  if (!call.follows(kSendsInOverlap)) {
    return refuseForVariant(call, 14657, "inUsrE01S02() failed, invalid message.");
  }
  stop(call, CallTimer::T304);
  return advance(call, CallState::OutgoingProceeding, CallTimer::T310);
}

// CONNECT in Call Initiated: the far end answered at once.
Result inUsrE02S01(Call call) {
  if (isSignallingConnection(call)) return inNetMSGINV(call);
  countReceived(call);
  stopEvery(call, CallTimer::T301);
  stopAnswerTimers(call);
  if (!takeFirstAnswer(call)) return kOk;
  if (call->inHash) return completeConnection(call);

  // Call control has lost the call: there is nobody to acknowledge it for.
  becomeActive(call);
  noteConnectTime(call);
  return kFailed;
}

// CONNECT in Overlap Sending: the far end answered.
Result inUsrE02S02(Call call) {
  countReceived(call);
  if (call.follows(kSendsInOverlap)) return completeConnection(call);
  if (call.follows(kRefusesOverlapConnectUnlogged)) return inNetMSGINV(call);
  return refuseForVariant(call, 14660, "inUsrE02S02() failed, invalid message.");
}

// CONNECT in Outgoing Call Proceeding: the far end answered without ringing.
Result inUsrE02S03(Call call) { return takeLaterAnswer(call) ? completeConnection(call) : kOk; }

// CONNECT in Call Delivered: the far end answered.
Result inUsrE02S04(Call call) {
  if (!takeLaterAnswer(call)) return kOk;
  stop(call, CallTimer::T301);
  if (call.follows(kConnectNeedsSignal) && !isPresent(call.message().connect.signal)) {
    return inGenStaMsg(call, QVL_CAUSE_MANDATORY_IE_MISSING);
  }
  return completeConnection(call);
}

// SETUP ACKNOWLEDGE in Call Initiated: the network wants more digits.
Result inUsrE06S01(Call call) {
  if (call.follows(kClearsOnSetupAck)) return inGenRelUpLw(call, QVL_CAUSE_INVALID_MESSAGE);
  countReceived(call);
  stop(call, CallTimer::T303);
  if (call.follows(kReportsSetupAckAsInvalid)) return inGenStaMsg(call, QVL_CAUSE_INVALID_MESSAGE);
  if (!takeFirstAnswer(call)) return kOk;
  return advance(call, CallState::OverlapSending, CallTimer::T304);
}

}  // namespace qvl
