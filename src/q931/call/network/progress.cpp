// PROGRESS from the called user (Q.931 5.2.6).
#include "q931/call/channel/identification.h"
#include "q931/call/network/handlers.h"
#include "q931/call/network/steps.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/report.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

using enum CallState;
using enum CallTimer;

// For these variants PROGRESS does the work of ALERTING: in Call Present or Incoming Call
// Proceeding it moves the call to Call Received.
constexpr VariantSet kTakesProgressAsAlerting{2, 3, 4};
constexpr VariantSet kReportsEveryProgress{5, 6};
constexpr VariantSet kScreensProgressDescription{18};

// The sets for Call Present are tested in turn by inNetE04S06(), and a variant found in none of
// them has the message refused.
constexpr VariantSet kEarlyProgressOnlyStopsT303{1, 14};
constexpr VariantSet kIgnoresEarlyProgress{8};
constexpr VariantSet kEarlyProgressStartsT310{18};
constexpr VariantSet kIgnoresProgressWhileAlerting{1, 8, 14};
constexpr VariantSet kProgressKeepsProceeding{1, 5, 6, 8, 14};
constexpr VariantSet kHasOwnNetworkT310{18};
constexpr VariantSet kTakesProgressInOverlap{1, 14};
constexpr VariantSet kRefusesProgressOfNewTerminal{14};

// Refers into the received message without a copy; further indicators are not examined.
const IeProgInd& firstIndicator(Call call) { return call.message().progress.progInd[0]; }

bool describes(const IeProgInd& indicator, U8 description) {
  return isPresent(indicator) && hasValue(indicator.progDesc, description);
}

bool fitsProceeding(const IeProgInd& indicator) {
  // An absent indicator fits, but one that is present with no description, or with another one,
  // does not.
  return !isPresent(indicator) || describes(indicator, QVL_PROGRESS_NOT_END_TO_END_ISDN) ||
         describes(indicator, QVL_PROGRESS_INBAND_AVAILABLE) ||
         describes(indicator, QVL_PROGRESS_DELAY_AT_DESTINATION);
}

// Until the user has accepted a channel, call control is told the one that was offered.
Result indicateEarlyProgress(Call call) {
  auto event = receivedForSap<CnStEvnt>(call);
  // The state decides, so the caller must enter its new state first: variants 2, 3 and 4 arrive
  // here in Call Received and get no channel inserted, while 5, 6 and 18 are still in Call
  // Present.
  if (call->state == CallPresent && !isPresent(event.chnlId)) inInsrtChnlId(call, event.chnlId);
  return indicateStatus(call, event, Msg::Progress);
}

Result progressOnce(Call call) {
  // The second PROGRESS to get here is answered with a cause and not indicated. The flag is set
  // only below, so one taken in Call Present does not count as the first.
  if (call->progRcvd != 0) return inGenCauseCfm(call, QVL_CAUSE_SERVICE_UNAVAILABLE);
  call->progRcvd = 1;
  stopEvery(call, T303);
  return indicateStatus(call, Msg::Progress);
}

}  // namespace

// PROGRESS in Call Present.
Result inNetE04S06(Call call) {
  countReceived(call);
  // Returns before T303 is touched, so the timer started with the offer runs on.
  if (call.follows(kIgnoresEarlyProgress)) return kOk;
  if (call.follows(kEarlyProgressOnlyStopsT303)) {
    stopEvery(call, T303);
    return kOk;
  }

  if (call.follows(kTakesProgressAsAlerting)) {
    stopEvery(call, T303);
    // When negotiation fails, the call does not enter Call Received here and call control gets no
    // indication, though T303 has already been stopped.
    if (!negotiateChannel(call, answeredChannel(call), Msg::Progress)) return kOk;
    enter(call, CallReceived);
  } else if (call.follows(kEarlyProgressStartsT310)) {
    stopEvery(call, T303);
    start(call, T310);
  } else if (!call.follows(kReportsEveryProgress)) {
    // Variants 5 and 6 pass this test and go on to the indication with state and T303 unchanged.
    return refuseUnservedMessage(call, {14566, "inNetE04S06() failed, invalid message."});
  }
  return indicateEarlyProgress(call);
}

// PROGRESS in Call Received.
Result inNetE04S07(Call call) {
  countReceived(call);
  // Tested ahead of the variant, so a broadcast offer is refused even where PROGRESS would
  // otherwise be ignored.
  if (call.isBroadcastOffer()) return refuseBeforeAnswer(call);
  if (call.follows(kIgnoresProgressWhileAlerting)) return kOk;
  if (call.follows(kTakesProgressAsAlerting)) return progressOnce(call);

  if (call.follows(kScreensProgressDescription)) {
    // A missing indicator is dropped like one with another description.
    if (!describes(firstIndicator(call), QVL_PROGRESS_NOT_END_TO_END_ISDN)) return kOk;
  } else if (!call.follows(kReportsEveryProgress)) {
    return refuseUnservedMessage(call, {14568, "inNetE04S07() failed, invalid message."});
  }
  return indicateStatus(call, Msg::Progress);
}

// PROGRESS in Incoming Call Proceeding.
Result inNetE04S09(Call call) {
  countReceived(call);
  if (call.isBroadcastOffer()) return refuseBeforeAnswer(call);
  if (!checkChannel(call, answeredChannel(call))) return kOk;
  stopEvery(call, T310);

  if (call.follows(kTakesProgressAsAlerting)) {
    enter(call, CallReceived);
  } else if (call.follows(kScreensProgressDescription)) {
    // A misfit is logged and sets the cause, but does not stop the message: the timer is still
    // started and call control still told.
    if (!fitsProceeding(firstIndicator(call))) {
      logBadParameter(14570, call->evntType, "InNetE04S09 failed, Incorrect Event Type issued. \n");
      setCause(call->cause, QVL_CAUSE_PROTOCOL_ERROR);
    }
  } else if (!call.follows(kProgressKeepsProceeding)) {
    return logUnservedMessage(call, {14571, "inNetE04S09() failed, invalid switch."});
  }
  start(call, call.follows(kHasOwnNetworkT310) ? T310Net : T310);
  return indicateStatus(call, Msg::Progress);
}

// PROGRESS in Overlap Receiving.
Result inNetE04S25(Call call) {
  countReceived(call);
  if (!call.follows(kTakesProgressInOverlap)) {
    return refuseUnservedMessage(call, {14573, "inNetE04S25() failed, invalid message."});
  }
  // Variant 1 also takes PROGRESS here, but without this refusal for a broadcast offer.
  if (call.follows(kRefusesProgressOfNewTerminal) && call.isBroadcastOffer()) {
    return refuseBeforeAnswer(call);
  }
  start(call, T304);
  return indicateStatus(call, Msg::Progress);
}

}  // namespace qvl
