// PROGRESS received on the user side (Q.931 5.1.6).
#include "q931/call/common_handlers.h"
#include "q931/call/user/handlers.h"
#include "q931/call/user/reactions.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/report.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

Result indicateProgress(Call call) { return indicateStatus(call, Msg::Progress); }

// Counting sits in the reaction itself because inUsrE04S10 looks up the variant before anything is
// counted. The other PROGRESS handlers count first and use the plain indication.
Result countAndIndicate(Call call) {
  countReceived(call);
  return indicateProgress(call);
}

Result takeAsDelivery(Call call) {
  enter(call, CallState::CallDelivered);
  return indicateProgress(call);
}

// The state moves on along with the timer, so a later ALERTING runs inUsrE00S04 and is no longer
// taken as the first answer.
Result takeAsFirstAnswer(Call call) {
  stop(call, CallTimer::T303);
  return takeAsDelivery(call);
}

Result waitLongerForDigits(Call call) {
  start(call, CallTimer::T304);
  return indicateProgress(call);
}

// With progRcvd at 0 the message passes and sets it to 1; the next one gets the cause confirm,
// unless the interface is symmetric. progressWhileAlerting sets the same field for PROGRESS that
// we send.
Result indicateOrReportRepetition(Call call) {
  if (countRepetition(call, call->progRcvd)) return indicateProgress(call);
  return inGenCauseCfm(call, QVL_CAUSE_SERVICE_UNAVAILABLE);
}

Result reportOwnCause(Call call) { return inGenStaMsg(call, call->cause); }

Result raiseAlarm(Call call) { return inGenAlarm(alarms::kInvalidMessage, call.interface.suId); }

}  // namespace

// PROGRESS in Call Initiated.
Result inUsrE04S01(Call call) {
  // Variant 5 passes the message on but leaves T303 and the state alone, so the next ALERTING or
  // CONNECT is still a first answer.
  static constexpr Reaction kReactions[]{{{2, 3, 4}, takeAsFirstAnswer},
                                         {{5}, indicateProgress},
                                         {{8, 18}, ignoreEvent},
                                         {{1, 6, 14, 19}, inNetMSGINV}};
  countReceived(call);
  return react(
      call, kReactions, *[](Call other) {
        return refuseForVariant(other, 14666, "inUsrE04S01() failed, invalid message.");
      });
}

// PROGRESS in Overlap Sending.
Result inUsrE04S02(Call call) {
  static constexpr Reaction kReactions[]{{{1, 2, 5, 14}, waitLongerForDigits},
                                         {{19}, indicateProgress}};
  countReceived(call);
  return react(call, kReactions, inNetMSGINV);
}

// PROGRESS in Outgoing Call Proceeding: the call has left the ISDN, and ALERTING may never come.
Result inUsrE04S03(Call call) {
  static constexpr Reaction kReactions[]{{{3, 4}, takeAsDelivery},
                                         {{1, 2, 5, 6, 8, 14, 18, 19}, indicateProgress}};
  countReceived(call);
  // T310 stops before the variant is looked up, so it ends even for those that stay in Outgoing
  // Call Proceeding.
  stop(call, CallTimer::T310);
  return react(call, kReactions, raiseAlarm);
}

// PROGRESS in Call Delivered.
Result inUsrE04S04(Call call) {
  static constexpr Reaction kReactions[]{{{2, 3, 4}, indicateOrReportRepetition},
                                         {{5, 6, 14, 18, 19}, indicateProgress},
                                         {{1, 8}, ignoreEvent}};
  countReceived(call);
  return react(
      call, kReactions, *[](Call other) {
        return refuseForVariant(other, 14670, "inUsrE04S04() failed, invalid switch.");
      });
}

// PROGRESS in Active: few variants allow it.
Result inUsrE04S10(Call call) {
  static constexpr Reaction kReactions[]{
      {{2, 19}, countAndIndicate},    {{3, 4}, reportMessageType}, {{5}, clearWithNotice},
      {{1, 6, 14}, reportWrongState}, {{8}, reportOwnCause},       {{18}, clearBothWays}};
  // Comes before the reactions because, for variant 8, reportOwnCause sends call->cause as it
  // stands.
  reviveCauseValue(call);
  return react(
      call, kReactions, *[](Call other) {
        refuseForVariant(other, 14672, "inUsrE04S10() failed, invalid message.");
        // The refusal's own result is dropped: the caller gets kFailed whatever came of it.
        return kFailed;
      });
}

}  // namespace qvl
