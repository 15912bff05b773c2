// INFORMATION, USER INFORMATION and CONGESTION CONTROL received on the user side.
#include "q931/call/common_handlers.h"
#include "q931/call/user/handlers.h"
#include "q931/call/user/reactions.h"
#include "q931/call/verbs.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {

// INFORMATION on a call reference without a call: passed on, and the reference released.
Result inUsrE19S00(Call call) {
  if (indicateStrayInformation(call, 14702, "inUsrE19S00() failed, unable to access DLSAP.")) {
    return inGenRelClw(call, QVL_CAUSE_INVALID_CALL_REFERENCE);
  }
  countReceived(call);
  return kFailed;
}

// INFORMATION in Overlap Sending.
Result inUsrE19S02(Call call) {
  static constexpr Reaction kReactions[]{{{1, 2, 14}, indicateInformation},
                                         {{3, 4}, reportMessageType},
                                         {{5}, clearWithNotice},
                                         {{6, 8, 19}, inNetMSGINV}};
  return react(call, kReactions, inNetEVTINV);
}

// INFORMATION in Outgoing Call Proceeding, Call Delivered or Disconnect Request.
Result inUsrE19S03(Call call) {
  static constexpr Reaction kReactions[]{{{1, 2, 14}, indicateInformation},
                                         {{3, 4}, reportMessageType},
                                         {{5}, clearTowardsPeer},
                                         {{6, 8, 18, 19}, inNetMSGINV}};
  reviveCauseValue(call);
  return react(call, kReactions, inNetEVTINV);
}

// INFORMATION in the states of an incoming call, in Suspend Request or in Disconnect Indication.
Result inUsrE19S07(Call call) {
  static constexpr Reaction kReactions[]{
      {{1, 14}, indicateInformation}, {{2, 3, 4, 5, 6, 8, 18}, inNetMSGINV}, {{19}, ignoreEvent}};
  reviveCauseValue(call);
  return react(call, kReactions, inNetEVTINV);
}
Result inUsrE19S09(Call call) { return inUsrE19S07(call); }
Result inUsrE19S12(Call call) { return inUsrE19S07(call); }

// INFORMATION in Active.
Result inUsrE19S10(Call call) {
  static constexpr Reaction kReactions[]{{{1, 2, 8, 14}, indicateInformation},
                                         {{3, 4}, reportMessageType},
                                         {{5}, clearTowardsPeer},
                                         {{6, 18}, inNetMSGINV},
                                         {{19}, ignoreEvent}};
  return react(call, kReactions, inNetEVTINV);
}

// INFORMATION in Release Request.
Result inUsrE19S19(Call call) {
  reviveCauseValue(call);
  return inIgnEvntAlarm(call);
}

// INFORMATION in Overlap Receiving: more digits. T302 goes on for a call without an upper SAP too,
// as nothing else on this side would ever end that.
Result inUsrE19S25(Call call) {
  countReceived(call);
  if (!call.follows(kReceivesInOverlap)) return inNetMSGINV(call);
  start(call, CallTimer::T302);
  return indicateStatus(call, Msg::Information);
}

// USER INFORMATION in Disconnect Indication or Release Request: discarded.
Result inUsrE13S12(Call call) { return inNetE13DSC(call); }
Result inUsrE13S19(Call call) { return inNetE13DSC(call); }

// CONGESTION CONTROL in Call Delivered or Call Received: as in Active.
Result inUsrE18S04(Call call) { return inNetE18S10(call); }

}  // namespace qvl
