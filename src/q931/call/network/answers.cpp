// The called user's answers to our SETUP (Q.931 5.2.5 to 5.2.8).
#include "q931/call/channel/identification.h"
#include "q931/call/common_handlers.h"
#include "q931/call/network/handlers.h"
#include "q931/call/network/steps.h"
#include "q931/call/offering.h"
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

using enum CallState;
using enum CallTimer;

constexpr VariantSet kHasOverlapReceiving{1, 14};
constexpr VariantSet kTracksTerminals{14};
constexpr VariantSet kClearsOnSetupAck{2, 3, 4, 5, 8};

constexpr VariantSet kRefusesSecondAlerting{1};
constexpr VariantSet kAlertsOnceAfterProgress{2, 3, 4};
constexpr VariantSet kIgnoresSecondAlerting{5};
constexpr VariantSet kReportsEveryAlerting{6, 8};

constexpr VariantSet kAcknowledgesWithAlertingOff{5};

bool negotiateAnsweredChannel(Call call) {
  return negotiateChannel(call, answeredChannel(call), call.received().index);
}

// The first answer to our SETUP. One terminal's answer that is refused leaves an offer waiting for
// the others' under T303.
bool takeFirstAnswer(Call call) {
  if (!call.isBroadcastOffer()) stopEvery(call, T303);
  if (!negotiateAnsweredChannel(call)) return false;
  stopEvery(call, T303);
  return true;
}

// An answer after the first. False if it was refused, or is of no concern to the call.
bool takeLaterAnswer(Call call) {
  return call.isBroadcastOffer() ? takeTerminalAnswer(call)
                                 : checkChannelIfNamed(call, answeredChannel(call));
}

// The same for the answer that ends overlap receiving.
bool leaveOverlapReceiving(Call call) {
  if (!takeTerminalAnswer(call)) return false;
  stopEvery(call, T304);
  return checkChannel(call, answeredChannel(call));
}

void stopT310(Call call) {
  stopEvery(call, T310);
  stopEvery(call, T310Net);
}

void awaitAnswer(Call call) {
  enter(call, CallReceived);
  start(call, T301);
}

Result indicateAlertingOfCircuit(Call call) {
  return (call->flags & kMfCircuitMode) != 0 ? indicateStatus(call, Msg::Alerting) : kOk;
}

// ALERTING when PROGRESS may have led to Call Received already.
Result alertOnce(Call call) {
  if (call->alertRcvd != 0) return inGenCauseCfm(call, QVL_CAUSE_SERVICE_UNAVAILABLE);
  call->alertRcvd = 1;
  stopEvery(call, T303);
  stopEvery(call, T310);
  if (!checkChannelIfNamed(call, answeredChannel(call))) return kOk;
  answeredOrOwnChannel(call);
  awaitAnswer(call);
  return indicateAlertingOfCircuit(call);
}

Result proceed(Call call) {
  enter(call, IncomingProceeding);
  start(call, T310);
  return indicateStatus(call, Msg::CallProceeding);
}

Result reportConnect(Call call) {
  confirmConnect(call);
  noteConnectTime(call);
  return kOk;
}

Result activate(Call call, const IeSignal& signal = {}) {
  becomeActive(call);
  if (call.interface.connAckOpt) {
    Pdu acknowledge = defaultPdu(Msg::ConnectAck, call.swtch());
    if (isPresent(signal)) acknowledge.body.connectAck.signal = signal;
    send(call, acknowledge);
  }
  return reportConnect(call);
}

// A broadcast offer becomes active only when call control gives it to a terminal.
Result completeConnect(Call call, const IeSignal& signal = {}) {
  if (!call.isBroadcastOffer()) return activate(call, signal);
  enter(call, ConnectRequest);
  return reportConnect(call);
}

}  // namespace

// ALERTING in Call Present.
Result inNetE00S06(Call call) {
  countReceived(call);
  stopEvery(call, T310);
  if (!takeFirstAnswer(call)) return kOk;
  awaitAnswer(call);
  return indicateAlertingOfCircuit(call);
}

// ALERTING in Call Received.
Result inNetE00S07(Call call) {
  countReceived(call);
  // Another terminal's ALERTING is its first answer.
  if (call.isBroadcastOffer()) {
    takeTerminalAnswer(call);
    return kOk;
  }
  if (call.follows(kRefusesSecondAlerting) || call.follows(kTracksTerminals)) {
    return inNetMSGINV(call);
  }
  if (call.follows(kAlertsOnceAfterProgress)) return alertOnce(call);
  if (call.follows(kIgnoresSecondAlerting)) return kOk;
  if (call.follows(kReportsEveryAlerting)) return indicateAlertingOfCircuit(call);
  return refuseUnservedMessage(call, {14552, "inNetE00S07() failed, invalid message."});
}

// ALERTING in Incoming Call Proceeding.
Result inNetE00S09(Call call) {
  countReceived(call);
  if (!takeLaterAnswer(call)) return kOk;
  stopT310(call);
  awaitAnswer(call);
  return indicateAlertingOfCircuit(call);
}

// ALERTING in Overlap Receiving.
Result inNetE00S25(Call call) {
  countReceived(call);
  if (!call.follows(kHasOverlapReceiving)) {
    return refuseUnservedMessage(call, {14555, "inNetE00S25() failed, invalid message."});
  }
  if (!leaveOverlapReceiving(call)) return kOk;
  awaitAnswer(call);
  return indicateStatus(call, Msg::Alerting);
}

// CALL PROCEEDING in Call Present.
Result inNetE01S06(Call call) {
  countReceived(call);
  return takeFirstAnswer(call) ? proceed(call) : kOk;
}

// CALL PROCEEDING when the call is that far already: only a further terminal may send it.
Result inNetE01S07(Call call) {
  if (!call.isBroadcastOffer()) return inNetMSGINV(call);
  countReceived(call);
  takeTerminalAnswer(call);
  return kOk;
}

// CALL PROCEEDING in Overlap Receiving: the number is complete.
Result inNetE01S25(Call call) {
  countReceived(call);
  if (!call.follows(kHasOverlapReceiving)) {
    return refuseUnservedMessage(call, {14558, "inNetE01S25() failed, message not valid."});
  }
  return leaveOverlapReceiving(call) ? proceed(call) : kOk;
}

// CONNECT in Call Present: the user answers at once.
Result inNetE02S06(Call call) {
  countReceived(call);
  for (const CallTimer timer : {T301, T310}) stopEvery(call, timer);
  if (!takeFirstAnswer(call)) return kOk;
  if (!call.follows(kAcknowledgesWithAlertingOff)) return completeConnect(call);
  return completeConnect(call, signalOf(QVL_SIGNAL_ALERTING_OFF));
}

// CONNECT in Call Received.
Result inNetE02S07(Call call) {
  countReceived(call);
  if (!takeLaterAnswer(call)) return kOk;
  stopEvery(call, T301);
  return completeConnect(call);
}

// CONNECT in Incoming Call Proceeding.
Result inNetE02S09(Call call) {
  countReceived(call);
  if (!takeLaterAnswer(call)) return kOk;
  stopT310(call);
  return completeConnect(call);
}

// CONNECT in Overlap Receiving.
Result inNetE02S25(Call call) {
  countReceived(call);
  if (!call.follows(kHasOverlapReceiving)) {
    logUnservedMessage(call, {14563, "inNetE02S25() failed, invalid message."});
    return kOk;
  }
  return leaveOverlapReceiving(call) ? completeConnect(call) : kOk;
}

// CONNECT ACKNOWLEDGE in Connect Request.
Result inNetE03S08(Call /*call*/) { return kOk; }

// SETUP ACKNOWLEDGE in Call Present: the user needs more digits.
Result inNetE06S06(Call call) {
  if (call.follows(kClearsOnSetupAck)) return inGenRelUpLw(call, QVL_CAUSE_INVALID_MESSAGE);
  if (call.follows(kDoesNotKnowSetupAck)) return inGenStaMsg(call, QVL_CAUSE_MESSAGE_TYPE_UNKNOWN);
  if (!call.follows(kHasOverlapReceiving)) {
    return logUnservedMessage(call, {14580, "inNetE06S06() failed, unknown switch."});
  }

  countReceived(call);
  if (!takeFirstAnswer(call)) return kOk;
  if (call.isBroadcastOffer()) inIntCesOvlp(call);
  start(call, T304);
  enter(call, OverlapReceiving);
  return indicateStatus(call, Msg::SetupAck);
}

// SETUP ACKNOWLEDGE after another answer: only a further terminal's counts.
Result inNetE06S07(Call call) {
  if (!call.isBroadcastOffer()) return kOk;
  countReceived(call);
  IeCause aside;
  IeCause& refusal = causeToTell(call, aside);
  if (inValChnlId(call, answeredOrOwnChannel(call), refusal) != kOk) {
    return inIntRelCes(call, refusal);
  }
  return inIntCesOvlp(call);
}

// A terminal's first answer in Connect Request: another has connected first, so this one is not
// selected (Q.931 5.2.9), as one that answers after the call was given. The answer is counted as
// that one's is.
Result inNetENDS08(Call call) {
  if (!call.isBroadcastOffer()) return inNetMSGINV(call);
  countReceived(call);
  return releaseTerminal(call, nonSelectedCause(call.interface));
}

// A terminal's first message in Call Abort: the offer has been given up. A terminal that clears
// before it has answered is released as one that answers now (Q.931 5.3.3), and its RELEASE is
// completed before its part ends, as any RELEASE of a call reference we know (Q.931 5.3.4). Each
// is counted, as what a terminal sends after the award is.
Result inCallAbortAllStates(Call call) {
  if (!call.interface.p2mp || !call.follows(kTracksTerminals)) {
    return logFault(14596, call.interface.p2mp ? 1 : 0,
                    "inCallAbortAllStates() failed, incorrect configuration.");
  }
  countReceived(call);
  const Msg message = call.received().index;
  switch (message) {
    case Msg::Alerting:
    case Msg::CallProceeding:
    case Msg::Connect:
    case Msg::SetupAck:
    case Msg::Disconnect: return releaseTerminal(call, QVL_CAUSE_TIMER_EXPIRY);
    case Msg::Release: inIntGenReleaseComplete(call); return inIntReleaseCmpltInd(call);
    case Msg::ReleaseComplete: return kOk;
    default:
      logFault(14597, raw(message), "inCallAbortAllStates() failed, incorrect event. ");
      return kOk;
  }
}

}  // namespace qvl
