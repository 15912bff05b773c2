// DISCONNECT from the user, and call control's disconnect request (Q.931 5.3.3 to 5.3.5).
#include <cstddef>

#include "q931/call/channel/selection.h"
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

constexpr VariantSet kClearsCallsFromUser{1, 2, 3, 4, 5, 6, 8, 14, 18};
constexpr VariantSet kAnnouncesBusyInband{3, 4};
constexpr VariantSet kReportsProgressBeforeDisconnect{2};

const IeCause& noteDisconnectCause(Call call) {
  const IeCause& cause = call.message().disconnect.cause[0];
  noteCauseReceived(call.interface, cause);
  return cause;
}

Result acceptDisconnect(Call call) {
  countReceived(call);
  awaitReleaseRequest(call);
  return indicateDisconnect(call);
}

bool isBusy(const IeCause& cause) {
  return hasValue(cause.causeVal, QVL_CAUSE_USER_BUSY) ||
         hasValue(cause.causeVal, QVL_CAUSE_NO_CHANNEL_AVAILABLE);
}

Result completeAtOnce(Call call) {
  inRelChan(call);
  Pdu complete = outgoingPduFrom(Msg::ReleaseComplete, call.request<DiscEvnt>(), call.swtch());
  sendClearing(call, complete);
  return inRelCalRef(call);
}

Result disconnect(Call call, MfSource request) {
  if (refusedDuringRestart(call)) return kOk;
  accountForRelease(call);
  stopCallTimers(call);
  countDisconnected(call.interface);

  if (call.isBroadcastOffer() && call->state == CallState::CallPresent) return inIntCallAbort(call);
  if (isAnsweredOffer(call)) return inIntClrAllCes(call);
  return sendDisconnect(call, request);
}

}  // namespace

// DISCONNECT in Call Initiated.
Result inNetE14S01(Call call) {
  noteDisconnectCause(call);
  return acceptDisconnect(call);
}

// DISCONNECT during a call: the user clears it.
Result inNetE14SND(Call call) {
  noteDisconnectCause(call);
  accountForRelease(call);
  // A terminal's DISCONNECT before it has answered an offer does not end the offer for the others.
  return isOpenOffer(call) ? refuseBeforeAnswer(call) : acceptDisconnect(call);
}

// DISCONNECT in Incoming Call Proceeding.
Result inNetE14S09(Call call) {
  const IeCause& cause = noteDisconnectCause(call);
  if (call.isBroadcastOffer()) return refuseBeforeAnswer(call);
  if (call.follows(kReportsProgressBeforeDisconnect)) {
    CnStEvnt progress = ringBackEvent(call, cause);
    indicateStatus(call, progress, Msg::Progress);
  }
  return acceptDisconnect(call);
}

// DISCONNECT that has crossed ours. Call control hears of the release now, and not again at its
// end.
Result inNetE14S12(Call call) {
  answerCrossingDisconnect(call);
  return indicateRelease(call);
}

// DISCONNECT during in-band clearing: the user has heard enough.
Result inNetE14S18(Call call) {
  noteDisconnectCause(call);
  if (call.follows(kAnnouncesBusyInband)) return acceptDisconnect(call);
  return refuseUnservedMessage(call, {14590, "inNetE14S18() failed, invalid message."});
}

// RELEASE in answer to our DISCONNECT.
Result inNetE15S12(Call call) { return completeRelease(call); }

// Disconnect or release request in Null. Both events begin with their Cause.
Result inNetE30S00(Call call) {
  static_assert(offsetof(DiscEvnt, cause) == 0 && offsetof(RelEvnt, cause) == 0);
  return releaseAsAsked(call, call.request<IeCause>());
}

// Disconnect request in Call Initiated: the call is refused, and call control hears no more of it.
Result inNetE30S01(Call call) {
  if (refusedDuringRestart(call)) return kOk;
  if (call.follows(kClearsCallsFromUser)) return completeAtOnce(call);
  return refuseUnservedRequest(call, {14637, "inNetE30S01() failed, invalid event."});
}

// Disconnect request during a call.
Result inNetE30SND(Call call) { return disconnect(call, call.request<DiscEvnt>()); }

// Disconnect request in Outgoing Call Proceeding.
Result inNetE30S03(Call call) {
  if (refusedDuringRestart(call)) return kOk;
  stopCallTimers(call);
  if (!call.follows(kClearsCallsFromUser)) {
    return refuseUnservedRequest(call, {14639, "inNetE30S03() failed, invalid event."});
  }

  const auto& request = call.request<DiscEvnt>();
  if (call.follows(kAnnouncesBusyInband) && isBusy(request.cause[0]) && clearInband(call)) {
    return kOk;
  }
  countDisconnected(call.interface);
  return sendDisconnect(call, request);
}

// Disconnect request after the user's DISCONNECT.
Result inNetE30S11(Call call) {
  if (refusedDuringRestart(call)) return kOk;
  enter(call, CallState::Null);
  auto event = eventFrom<RelEvnt>(call.request<DiscEvnt>(), call.swtch());
  indicateRelease(call, event);
  return completeAtOnce(call);
}

// Release request in Call Present: it is served as a disconnect request.
Result inNetE31S06(Call call) {
  const auto& request = call.request<RelEvnt>();
  stopEvery(call, CallTimer::T303);
  if (isPresent(request.cause[0])) mfFillElmt(call->cause, request.cause[0]);
  return disconnect(call, request);
}

}  // namespace qvl
