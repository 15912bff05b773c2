// Call control's connect responses and connection-status requests.
#include "q931/call/channel/identification.h"
#include "q931/call/channel/negotiation.h"
#include "q931/call/common_handlers.h"
#include "q931/call/network/handlers.h"
#include "q931/call/network/steps.h"
#include "q931/call/offering.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/generators.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

using enum CallState;
using enum CallTimer;

// CALL PROCEEDING must be the first answer, and only ALERTING and PROGRESS may follow it.
constexpr VariantSet kAnswersInFixedOrder{18};
constexpr VariantSet kSignalsTones{5};
constexpr VariantSet kConnectsInOverlapSending{1, 2, 5, 14};
constexpr VariantSet kProgressDeliversCall{2, 3, 4};
constexpr VariantSet kProgressKeepsState{1, 5, 6, 14, 18};
constexpr VariantSet kHasNoOverlapSending{3, 4};
constexpr VariantSet kAlertsWithWholeInterface{3, 4, 6};

constexpr VariantSet kInformsDeliveredCall{1, 6, 14, 18};
constexpr VariantSet kAlertsDeliveredCallAgain{5};
constexpr VariantSet kSendsNothingToDeliveredCall{8};
constexpr VariantSet kInformsCalledUser{1, 6, 14};
constexpr VariantSet kNotifiesActiveCall{1, 5, 6, 8, 14};
constexpr VariantSet kInformsActiveCall{1, 8, 14};
constexpr VariantSet kNotifiesDuringSuspension{14};

Result refuseOutOfOrder(Call call, Fault fault) {
  logBadParameter(fault.code, call->evntType, fault.text, fault.where);
  return inGenStaCfm(call, QVL_CAUSE_PROTOCOL_ERROR);
}

// CONNECT: once it is written, `settle` stops what the answer ends, and the call is active.
template <typename Settle>
Result sendConnect(Call call, Settle settle) {
  Pdu connect = requestedPdu(call, Msg::Connect);
  if (call.follows(kSignalsTones)) connect.body.connect.signal = signalOf(QVL_SIGNAL_TONES_OFF);
  return sendAsked(call, connect, [&] {
    settle();
    becomeActive(call);
  });
}

// Where the variant signals tones, a call that can carry them is told of in-band ring-back. The
// Signal element serves the others, and with `alwaysSignal` all.
Result sendAlerting(Call call, bool alwaysSignal) {
  Pdu pdu = requestedPdu(call, Msg::Alerting);
  if (call.follows(kSignalsTones)) {
    AlertingMsg& alerting = pdu.body.alerting;
    if (carriesTones(call)) alerting.progInd[0] = inbandProgress();
    if (alwaysSignal || !carriesTones(call)) alerting.signal = signalOf(QVL_SIGNAL_RING_BACK_TONE);
  }
  return sendAsked(call, pdu, [&] {
    stopEvery(call, T302);
    enter(call, CallDelivered);
  });
}

Result sendCallProceeding(Call call) {
  if (call->state == OutgoingProceeding) {
    stopEvery(call, T302);
    return kOk;
  }
  return sendRequested(call, Msg::CallProceeding, [&] {
    stopEvery(call, T302);
    enter(call, OutgoingProceeding);
  });
}

bool sendsProgress(Call call) {
  return call.follows(kProgressDeliversCall) || call.follows(kProgressKeepsState);
}

Result sendProgress(Call call) {
  return sendRequested(call, Msg::Progress, [&] {
    stopEvery(call, T302);
    if (call.follows(kProgressDeliversCall)) enter(call, CallDelivered);
  });
}

Result sendSetupAck(Call call) {
  constexpr const char* kText = "inNetE29ES01() failed, invalid message.";
  if (call.follows(kDoesNotKnowSetupAck)) return refuseUnservedRequest(call, {14619, kText});
  if (call.follows(kHasNoOverlapSending)) return refuseUnservedRequest(call, {14620, kText});

  Pdu pdu = requestedPdu(call, Msg::SetupAck);
  if (call.follows(kSignalsTones)) pdu.body.setupAck.signal = signalOf(QVL_SIGNAL_DIAL_TONE);
  return sendAsked(call, pdu, [&] {
    enter(call, OverlapSending);
    start(call, T302);
  });
}

// Encoded once, and a copy sent to each terminal that takes part in the offer; counted once, as
// one message, when it can be encoded at all. `moveOn` as for sendAsked.
template <typename MoveOn>
Result sendToEachTerminal(Call call, Msg message, MoveOn moveOn) {
  Pdu pdu = requestedPdu(call, message);
  const Message encoded = encodeAsked(call, pdu);
  if (!encoded) return kFailed;
  moveOn();
  countSent(call.interface, message);
  sendToTerminals(call, encoded);
  return kOk;
}

// While a broadcast call is on offer, each terminal that has answered gets the message.
template <typename MoveOn>
Result sendInformation(Call call, MoveOn moveOn) {
  if (!isAnsweredOffer(call)) return sendRequested(call, Msg::Information, moveOn);
  return sendToEachTerminal(call, Msg::Information, moveOn);
}

// So does a NOTIFY, while no terminal holds the call: until then the call's own data link is only
// where the offer went out from.
Result notifyOrRefuse(Call call) {
  if (requestedMessage(call) != Msg::Notify) return inNetEVTINV(call);
  if (!isAnsweredOffer(call) || holdsCall(call)) return sendRequested(call, Msg::Notify);
  return sendToEachTerminal(call, Msg::Notify, [] {});
}

// A map of all 24 channels goes back to the caller as it came: as the interface identifier alone.
void nameWholeInterface(Call call) {
  const InCtldPcb* ctld = call->ctld;
  if (ctld == nullptr || !kAlertsWithWholeInterface.has(ctld->swtch) || !ctld->nfas) return;

  constexpr std::array<U8, 3> kAllChannels{0xFF, 0xFF, 0xFF};
  IeChnlId& chnlId = requestedChannel(call);
  if (call->crFlag && isPresent(chnlId.intIdent) && hasValue(chnlId.nmbMap, QVL_CHAN_BY_MAP) &&
      std::ranges::equal(octetsOf(chnlId.chanNmbSlotMap), kAllChannels)) {
    omit(chnlId.chanType);
    omit(chnlId.nmbMap);
    omit(chnlId.codingStd);
    omit(chnlId.chanNmbSlotMap);
  }
}

Result informDeliveredCall(Call call) {
  switch (requestedMessage(call)) {
    case Msg::Progress: return sendRequested(call, Msg::Progress);
    case Msg::Information:
      if (!call.follows(kAnswersInFixedOrder)) return sendRequested(call, Msg::Information);
      return refuseOutOfOrder(call, {14622, "InNetE29S04 failed, Incorrect Event Type issued. \n"});
    default: return notifyOrRefuse(call);
  }
}

Result alertDeliveredCallAgain(Call call) {
  if (inValChnlId(call, requestedChannel(call)) != kOk) {
    return inGenStaCfm(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  if (requestedMessage(call) == Msg::Alerting) return sendRequested(call, Msg::Alerting);
  if (requestedMessage(call) != Msg::Progress) return inNetEVTINV(call);

  Pdu pdu = requestedPdu(call, Msg::Progress);
  IeProgInd& indicator = pdu.body.progress.progInd[0] = inbandProgress();
  set(indicator.progDesc, QVL_PROGRESS_NOT_END_TO_END_ISDN);
  return sendAsked(call, pdu, [&] { stopEvery(call, T302); });
}

}  // namespace

// Connect response in Call Initiated: CONNECT is the first answer.
Result inNetE28S01(Call call) {
  if (call.follows(kAnswersInFixedOrder)) {
    return refuseOutOfOrder(call, {14611, "InNetE28S01 failed, Incorrect Event Type issued. \n"});
  }
  if (!takeUpRequest(call)) return kOk;
  if (!inNegotiateBChan(call, requestedChannel(call), Msg::ConRspEvnt)) return kOk;
  return sendConnect(call, [&] { stopCallTimers(call); });
}

// Connect response in Overlap Sending.
Result inNetE28S02(Call call) {
  if (!takeUpRequest(call)) return kOk;
  if (!call.follows(kConnectsInOverlapSending)) {
    return refuseUnservedRequest(call, {14614, "inNetE28S02() failed, invalid event."});
  }
  IeChnlId& chnlId = requestedChannel(call);
  if (isPresent(chnlId)) {
    if (inValChnlId(call, chnlId) != kOk) return inGenRelUpLw(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
    set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
  }
  return sendConnect(call, [&] { stopEvery(call, T302); });
}

// Connect response in Outgoing Call Proceeding or Call Delivered.
Result inNetE28S03(Call call) {
  if (!takeUpRequest(call)) return kOk;
  if (!checkChannel(call, requestedChannel(call))) return kOk;
  return sendConnect(call, [&] { stopCallTimers(call); });
}

// Connection-status request in Call Initiated: the first answer, which settles the channel.
Result inNetE29S01(Call call) {
  const Msg message = requestedMessage(call);
  if (call.follows(kAnswersInFixedOrder) && message != Msg::CallProceeding) {
    return refuseOutOfOrder(call, {14617, "InNetE29S01 failed, Incorrect Event Type issued. \n"});
  }
  if (!takeUpRequest(call)) return kOk;
  if (!negotiateChannel(call, requestedChannel(call), Msg::CnStEvnt)) return kOk;

  switch (message) {
    case Msg::Alerting: return sendAlerting(call, /*alwaysSignal=*/false);
    case Msg::CallProceeding: return sendCallProceeding(call);
    case Msg::Progress:
      if (sendsProgress(call)) return sendProgress(call);
      return refuseUnservedRequest(call, {14618, "inNetE29S01() failed, invalid event."});
    case Msg::SetupAck: return sendSetupAck(call);
    default: return inNetEVTINV(call);
  }
}

// Connection-status request while a call in either direction is in overlap, or proceeding.
Result inNetE29SND(Call call) {
  if (!takeUpRequest(call) || !checkChannel(call, requestedChannel(call))) return kOk;
  const Msg message = requestedMessage(call);
  if (call.follows(kAnswersInFixedOrder) && message != Msg::Alerting && message != Msg::Progress) {
    return refuseOutOfOrder(call, {14628, "InNetE29SND failed, Incorrect Event Type issued. \n"});
  }

  switch (message) {
    case Msg::Alerting: nameWholeInterface(call); return sendAlerting(call, /*alwaysSignal=*/true);
    case Msg::CallProceeding: return sendCallProceeding(call);
    case Msg::Progress:
      if (sendsProgress(call)) return sendProgress(call);
      return logUnservedRequest(call, {14629, "inNetE29SND() failed, invalid event."});
    case Msg::Information: return sendInformation(call, [&] { start(call, T304); });
    default: return notifyOrRefuse(call);
  }
}

// Connection-status request in Call Delivered.
Result inNetE29S04(Call call) {
  if (!takeUpRequest(call)) return kOk;
  reviveCauseValue(call);

  if (call.follows(kInformsDeliveredCall)) return informDeliveredCall(call);
  if (call.follows(kProgressDeliversCall)) {
    if (requestedMessage(call) == Msg::Progress) return sendRequested(call, Msg::Progress);
    return inGenStaCfm(call, QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN);
  }
  if (call.follows(kAlertsDeliveredCallAgain)) return alertDeliveredCallAgain(call);
  if (call.follows(kSendsNothingToDeliveredCall)) {
    return inGenStaCfm(call, QVL_CAUSE_WRONG_CALL_STATE);
  }
  logUnservedRequest(call, {14624, "inNetE29S04() failed, invalid event."});
  return inGenStaCfm(call, call->cause);
}

// Connection-status request while the user is being alerted, has answered, or is disconnecting.
Result inNetE29S07(Call call) {
  if (!takeUpRequest(call)) return kOk;
  if (!call.follows(kInformsCalledUser)) {
    logUnservedRequest(call, {14626, "inNetE29S07() failed, invalid event."});
    return inIgnEvntAlarm(call);
  }
  if (requestedMessage(call) == Msg::Information) return sendInformation(call, [] {});
  return notifyOrRefuse(call);
}

// Connection-status request in Active. During a restart it is dropped without an alarm.
Result inNetE29S10(Call call) {
  if (call->ctld != nullptr && call->ctld->isRestarting()) return kOk;
  noteChannelType(requestedChannel(call));
  if (!call.follows(kNotifiesActiveCall)) {
    logFault(14632, call.swtch(), "inNetE29S10() failed, invalid event.");
    return inNetEVTINV(call);
  }
  if (requestedMessage(call) == Msg::Information && call.follows(kInformsActiveCall)) {
    return sendRequested(call, Msg::Information);
  }
  return notifyOrRefuse(call);
}

// Connection-status request in Suspend Request.
Result inNetE29S15(Call call) {
  if (refusedDuringRestart(call)) return kOk;
  if (call.follows(kNotifiesDuringSuspension)) return notifyOrRefuse(call);
  logUnservedRequest(call, {14634, "inNetE29S15() failed, invalid event."});
  inIgnEvntAlarm(call);
  return kFailed;
}

}  // namespace qvl
