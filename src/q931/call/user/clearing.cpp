// Clearing a call on the user side, from either end (Q.931 5.3).
#include "q931/call/common_handlers.h"
#include "q931/call/user/handlers.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/report.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kRefusesCallsByDisconnectRequest{1, 14};
constexpr VariantSet kClearsInbandUnlessBusy{3, 4};
constexpr VariantSet kDisconnectsWhileProceeding{1, 2, 3, 4, 5, 6, 8, 14, 18, 19};

// The variants without overlap sending, each with the code under which it logs a request there.
struct OverlapRefusal {
  VariantSet variants;
  S32 code;
};
constexpr OverlapRefusal kOverlapRefusals[]{{{3, 4}, 14728}, {{18}, 14729}, {{8}, 14730}};

// False, with an alarm, during a restart.
bool takeUpDisconnectRequest(Call call) {
  if (refusedDuringRestart(call)) return false;
  stopCallTimers(call);
  countDisconnected(call.interface);
  return true;
}

Result releaseAfterStopping(Call call, CallTimer timer) {
  stop(call, timer);
  return inNetE31SND(call);
}

}  // namespace

// DISCONNECT in an ordinary state: the network clears.
Result inUsrE14SND(Call call) {
  IeCause& cause = call.message().disconnect.cause[0];
  countClearingMessage(call);
  accountForRelease(call);
  call->cause = cause;
  include(call->cause);
  omit(call->cause.dgnVal);
  if (call->state == CallState::DisconnectIndication) return kOk;

  awaitReleaseRequest(call);
  return call->tsap != nullptr ? indicateDisconnect(call) : inGenRelLw(call, cause);
}

// DISCONNECT for an incoming call that is not yet active: the caller gave up.
Result inUsrE14S06(Call call) {
  countClearingMessage(call);
  awaitReleaseRequest(call);
  return indicateDisconnect(call);
}
Result inUsrE14S09(Call call) { return inUsrE14S06(call); }

// DISCONNECT in Disconnect Request: both ends clear at once (Q.931 5.3.5).
Result inUsrE14S11(Call call) { return answerCrossingDisconnect(call); }

// RELEASE in Disconnect Request or Disconnect Indication.
Result inUsrE15S11(Call call) { return completeRelease(call); }

// RELEASE COMPLETE and STATUS while disconnecting: as in the ordinary states.
Result inUsrE16S11(Call call) { return inNetE16SND(call); }
Result inUsrE21S11(Call call) { return inNetE21SND(call); }

// Disconnect request in an ordinary state.
Result inUsrE30SND(Call call) {
  if (refusedDuringRestart(call) || call->state == CallState::DisconnectRequest) return kOk;
  accountForRelease(call);
  stopCallTimers(call);
  countDisconnected(call.interface);
  return sendDisconnect(call, call.request<DiscEvnt>());
}

// Disconnect request in Call Present: the call is refused, or with "no route" left to others.
Result inUsrE30S06(Call call) {
  if (!takeUpDisconnectRequest(call)) return kOk;
  if (!call.follows(kRefusesCallsByDisconnectRequest)) return inNetEVTINV(call);

  const IeCause& cause = call.request<DiscEvnt>().cause[0];
  if (!hasCauseValue(cause)) {
    return inGenRelClw(call, QVL_CAUSE_NORMAL_CLEARING);
  }
  if (cause.causeVal.val == QVL_CAUSE_NO_ROUTE_TO_DESTINATION) return inRelCalRef(call);
  return inGenRelClw(call, cause.causeVal.val);
}

// Disconnect request in Incoming Call Proceeding.
Result inUsrE30S09(Call call) {
  if (!takeUpDisconnectRequest(call)) return kOk;
  const DiscEvnt& request = call.request<DiscEvnt>();
  if (call.follows(kClearsInbandUnlessBusy) &&
      !hasValue(request.cause[0].causeVal, QVL_CAUSE_USER_BUSY) && clearInband(call)) {
    return kOk;
  }
  if (!call.follows(kDisconnectsWhileProceeding)) return inNetEVTINV(call);
  return sendDisconnect(call, request);
}

// Disconnect or release request in Null. The events of both begin with their Cause.
Result inUsrE30S00(Call call) { return releaseAsAsked(call, call.request<IeCause>()); }

// Release request in Call Initiated.
Result inUsrE31S01(Call call) { return releaseAfterStopping(call, CallTimer::T303); }

// Release request in Overlap Sending.
Result inUsrE31S02(Call call) {
  for (const auto& [variants, code] : kOverlapRefusals) {
    if (!call.follows(variants)) continue;
    logFault(code, call.link.suId, "inUsrE31S02() failed, invalid message.");
    return inNetEVTINV(call);
  }
  return releaseAfterStopping(call, CallTimer::T304);
}

// Release request in Outgoing Call Proceeding.
Result inUsrE31S03(Call call) { return releaseAfterStopping(call, CallTimer::T310); }

}  // namespace qvl
