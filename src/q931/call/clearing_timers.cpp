// The expiry of the timers that supervise the clearing of a call, or an enquiry about its state.
#include "q931/call/call_timers.h"
#include "q931/call/channel/selection.h"
#include "q931/call/verbs.h"
#include "q931/core/call_identities.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

constexpr VariantSet kReleasesWithFirstCauseOnly{14, 19};
constexpr VariantSet kNamesT305{1, 8};
constexpr VariantSet kCompletesUnansweredRelease{2, 3, 4};
constexpr VariantSet kRestartsChannelsOneByOne{18};
constexpr VariantSet kHasInbandDisconnectState{3, 4};
constexpr VariantSet kHasT307{1, 8, 14};

Result repeatRelease(Call call) {
  call->tmrExpCnt = 1;
  start(call, CallTimer::T308);
  call->cause = plainCause(ownLocation(call.interface), QVL_CAUSE_TIMER_EXPIRY);
  Pdu release = emptyPdu(Msg::Release);
  release.body.release.cause[0] = call->cause;
  return sendUncounted(call, release);
}

void restartEachChannel(Call call) {
  if (!call->chnlHeld || call->ctld == nullptr) return;
  InCtldPcb& ctld = *call->ctld;
  inRelChan(call);  // now, since that would undo the marks of the restart
  for (const U8 number : call->channels) {
    InBChan* channel = findChannel(ctld, number);
    if (channel == nullptr) continue;
    channel->srvByMgmt = false;
    channel->state = InBChanState::InUse;
    inGenRstBChan(call.link, ctld, *channel);
  }
}

// The peer may still be using the channels, so they are restarted (Q.931 5.3.4.3). That is not done
// on a point-to-multipoint interface.
Result giveUpOnRelease(Call call) {
  enter(call, CallState::Null);
  if (call.follows(kRestartsChannelsOneByOne)) {
    restartEachChannel(call);
    return inGenRelInd(call, call->cause);
  }
  if (call.follows(kCompletesUnansweredRelease)) {
    Pdu complete = defaultPdu(Msg::ReleaseComplete, call.swtch());
    mfFillElmt(complete.body.releaseComplete.cause[0], call->cause);
    sendClearing(call, complete);
  }
  indicateBareRelease(call);
  if (call->chnlHeld && !call->dChnlCall && !call.interface.p2mp) restartChannelsOf(call);
  return inRelCalRef(call);
}

// Whatever sent it, an enquiry that goes unanswered is repeated once, and its call then cleared
// (Q.931 5.8.10): staEnqOpt chooses only how a call is checked when its link comes back. Left
// alone, the call of a variant that enquires either way would keep its channel for good once the
// peer has forgotten it.
Result repeatEnquiry(Call call) {
  ++call->enqExpCnt;
  return repeatStaEnq(call);
}

}  // namespace

// T305, on either side: DISCONNECT has no answer, so RELEASE follows it.
Result inNetT305S12(Call call) {
  Pdu pdu = defaultPdu(Msg::Release, call.swtch());
  ReleaseMsg& release = pdu.body.release;
  mfFillElmt(release.cause[0], call->cause);
  include(call->cause);
  reviveCauseValue(call);

  release.cause[1] = {};
  if (!call.follows(kReleasesWithFirstCauseOnly)) {
    call.interface.statistics.lastCauseTx = QVL_CAUSE_TIMER_EXPIRY;
    // This side's own cause, whatever call control's DISCONNECT gave: from its own location, in the
    // ITU coding that gives 102 its meaning, and without the DISCONNECT cause's diagnostic, since
    // cause 102's can only name the timer (Q.850).
    IeCause& own = setCause(call->cause, QVL_CAUSE_TIMER_EXPIRY);
    set(own.location, ownLocation(call.interface));
    set(own.codingStd, QVL_CODING_ITU);
    omit(own.dgnVal);
    mfFillElmt(release.cause[1], own);
    if (call.follows(kNamesT305)) setTimerDiagnostic(release.cause[1], "305");
  }
  enter(call, CallState::ReleaseRequest);
  start(call, CallTimer::T308);
  return sendClearing(call, pdu);
}

// T306 in Disconnect Indication: the user has listened to the tones for long enough.
Result inNetT306S12(Call call) { return inGenRelUpLw(call, call->cause); }

// T306 while clearing in-band: likewise, but call control decides.
Result inNetT306S18(Call call) {
  if (call.follows(kHasInbandDisconnectState)) return inGenCauseCfm(call, QVL_CAUSE_TIMER_EXPIRY);
  return logFault(14527, call.swtch(), "inNetT306S18() failed, timer not defined for this switch.");
}

// T307: a suspended call was not resumed.
Result inNetT307S00(Call call) {
  if (!call.follows(kHasT307)) {
    return logFault(14529, call.swtch(), "inNetT307S00() failed, timer not defined for switch.");
  }
  if (InCallIdEnt* entry = inSearchCallId(call.interface.suId, call->callId).entry) {
    inRemCallId(*entry);
    call->callId.len = 0;
  }
  return inGenRelInd(call, QVL_CAUSE_TIMER_EXPIRY);
}

// T308, on either side: RELEASE has no answer. It is repeated once.
Result inNetT308S19(Call call) {
  return call->tmrExpCnt == 0 ? repeatRelease(call) : giveUpOnRelease(call);
}

// T322 in Null, on either side: STATUS ENQUIRY has no answer. It is repeated once.
Result inNetT322S00(Call call) {
  return call->enqExpCnt > 0 ? inRelCalRef(call) : repeatEnquiry(call);
}

// T322 in any other state: likewise, and then the call is cleared (Q.931 5.8.10).
Result inNetT322S01(Call call) {
  if (call->enqExpCnt == 0) return repeatEnquiry(call);
  // Our RELEASE has no answer either: call control is told, but T308 goes on with its own cause,
  // so that a channel that the peer may still be using is restarted at its second expiry (Q.931
  // 5.3.4.3), and not given to a new call now.
  if (call->state == CallState::ReleaseRequest && isRunning(call, CallTimer::T308)) {
    IeCause cause = call->cause;
    return inGenRelUp(call, setCause(cause, QVL_CAUSE_TEMPORARY_FAILURE));
  }
  return inGenRelUpLw(call, QVL_CAUSE_TEMPORARY_FAILURE);
}
Result inUsrT322S01(Call call) { return inNetT322S01(call); }

}  // namespace qvl
