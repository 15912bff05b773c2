// The cells for messages and requests that a call's state does not expect.
#include "q931/call/common_handlers.h"
#include "q931/call/offering.h"
#include "q931/core/cause.h"
#include "q931/core/elements.h"
#include "q931/core/generators.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

constexpr VariantSet kCompletesUnknownCallAtOnce{3, 4, 18, 19};
constexpr VariantSet kClearsUnknownCallByOption{1, 2, 5, 6, 8, 14};

constexpr VariantSet kCallsUnexpectedMessageIncompatible{1, 14, 19};
constexpr VariantSet kNamesUnexpectedMessage{2, 3, 4};
constexpr VariantSet kClearsOnUnexpectedMessage{5};
constexpr VariantSet kNetworkClearsOnUnexpectedMessage{2};
constexpr VariantSet kBlamesStateForUnexpectedMessage{6, 8, 18};
constexpr VariantSet kAnswersMessageDuringClearing{6};
constexpr VariantSet kClearsOnSecondSetup{6};

constexpr VariantSet kBlamesStateForInvalidRequest{1, 5, 6, 8, 14, 18, 19};
constexpr VariantSet kCallsInvalidRequestIncompatible{2, 3, 4};

IeCause& blameReceivedMessage(Call call, IeCause& aside) {
  return setCause(causeToTell(call, aside), QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN,
                  call.link.mfCb.msgType);
}

}  // namespace

// A message for a call that does not exist (Q.931 5.8.3.2).
Result inNetINVS00(Call call) {
  if (call.follows(kCompletesUnknownCallAtOnce)) {
    return inGenRelClw(call, QVL_CAUSE_INVALID_CALL_REFERENCE);
  }
  if (call.follows(kClearsUnknownCallByOption)) {
    setCause(call->cause, QVL_CAUSE_INVALID_CALL_REFERENCE);
  }
  return call.interface.relOpt ? inGenRelLw(call, call->cause) : inGenRelClw(call, call->cause);
}

// RESUME REJECT or SUSPEND ACKNOWLEDGE for a call that does not exist.
Result inUsrINVS00(Call call) { return inNetINVS00(call); }

// A message that does not fit the call's state (Q.931 5.8.4).
Result inNetMSGINV(Call call) { return refuseUnexpectedMessage(call, call->state); }

Result refuseUnexpectedMessage(Call call, CallState reported) {
  if (call.follows(kClearsOnUnexpectedMessage) ||
      (call.follows(kNetworkClearsOnUnexpectedMessage) && call.interface.isNetwork())) {
    return call.interface.relOpt ? inGenRelUpLw(call, QVL_CAUSE_WRONG_CALL_STATE)
                                 : inGenRelUpClw(call, QVL_CAUSE_WRONG_CALL_STATE);
  }

  if (call.follows(kCallsUnexpectedMessageIncompatible)) {
    return inGenStaMsg(call, QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN, reported);
  }
  if (call.follows(kNamesUnexpectedMessage)) {
    return inGenStaMsg(call, QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN, reported,
                       call.link.mfCb.msgType);
  }
  // Elsewhere the STATUS repeats the call's own cause; where the call has none, a STATUS cannot
  // go without one, and the state is blamed.
  U8 cause = call->cause.causeVal.val;
  if (call.follows(kBlamesStateForUnexpectedMessage) || !isPresent(call->cause.causeVal)) {
    cause = QVL_CAUSE_WRONG_CALL_STATE;
  }
  return inGenStaMsg(call, cause, reported);
}

// A message that may just have crossed ours.
Result inUsrMSGINV(Call call) {
  if (!call.follows(kAnswersMessageDuringClearing)) return kOk;
  return inGenStaMsg(call, QVL_CAUSE_WRONG_CALL_STATE);
}

// SETUP with the reference of a call in progress.
Result inNetVioErr(Call call) {
  if (!call.follows(kClearsOnSecondSetup)) return kOk;
  IeCause aside;
  return inGenRelUpLw(call, blameReceivedMessage(call, aside));
}

// An event that the state ignores.
Result inIgnEvntAlarm(Call call) {
  inGenAlarm(alarms::kEventIgnored, call.link.suId);
  return kOk;
}

// Any event in a state that no procedure enters.
Result inUnusedStAlarm(Call call) { return inIgnEvntAlarm(call); }

// A request that the call's state does not allow, refused on a copy of the call's cause. The
// other variants give the call's own cause value, and the state's fault when the call has none.
Result inNetEVTINV(Call call) {
  if (call.follows(kBlamesStateForInvalidRequest)) {
    return inGenStaCfm(call, QVL_CAUSE_WRONG_CALL_STATE);
  }
  if (call.follows(kCallsInvalidRequestIncompatible)) {
    return inGenStaCfm(call, QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN);
  }
  const IeCause& own = call->cause;
  if (!hasCauseValue(own)) {
    return inGenStaCfm(call, QVL_CAUSE_WRONG_CALL_STATE);
  }
  return inGenStaCfm(call, own.causeVal.val);
}

// A request for a call in Null: the status confirm ends the call.
Result inNetINES00(Call call) { return inNetEVTINV(call); }

bool refusedDuringRestart(Call call) {
  if (call->ctld == nullptr || !call->ctld->isRestarting()) return false;
  inGenAlarm(alarms::kRestartPending, call->ctld->ctldId);
  return true;
}

}  // namespace qvl
