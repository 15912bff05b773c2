// What becomes of an answer whose Channel identification is good, missing or unacceptable.
#include "q931/call/channel/negotiation.h"

#include <utility>

#include "q931/call/channel/channel_change.h"
#include "q931/call/channel/identification.h"
#include "q931/call/channel/selection.h"
#include "q931/call/offering.h"
#include "q931/call/state_set.h"
#include "q931/core/call_references.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/layer.h"

namespace qvl {
namespace {

constexpr VariantSet kLetsCallControlAnswerAgain{5, 6};
constexpr VariantSet kOnlyReportsUnusableChannel{2};

// To an answer without Channel identification.
enum class Reaction : U8 { Accept, KeepChannel, SendStatus, ConfirmStatus, Clear };

struct Rule {
  VariantSet variants;
  Msg answer;
  StateSet states;
  Reaction reaction;
};

constexpr Msg kAnyAnswer = Msg::None;
constexpr StateSet kAnyState = StateSet::range(CallState::Null, CallState::OverlapReceiving);
constexpr StateSet kInitiated{CallState::CallInitiated};
constexpr StateSet kPresent{CallState::CallPresent};

// The first rule that fits holds. Without one, the answer is accepted as it is.
constexpr Rule kNetworkRules[] = {
    {{3, 4, 6}, Msg::CallProceeding, kAnyState, Reaction::SendStatus},
    {{4}, Msg::Alerting, kPresent, Reaction::SendStatus},
    {{4}, Msg::Connect, kPresent, Reaction::SendStatus},
    {{4}, Msg::Progress, kPresent, Reaction::SendStatus},
    {{5}, Msg::Alerting, kPresent, Reaction::Clear},
    {{5}, Msg::CallProceeding, kPresent, Reaction::Clear},
    {{5}, Msg::Connect, kPresent, Reaction::Clear},
    {{6}, kAnyAnswer, kPresent, Reaction::SendStatus},
    {{18}, Msg::CallProceeding, kAnyState, Reaction::ConfirmStatus},
    {{18}, Msg::Alerting, kPresent, Reaction::ConfirmStatus},
    {{18}, Msg::Connect, kPresent, Reaction::ConfirmStatus},
    {kKnownVariants, kAnyAnswer, kInitiated + kPresent, Reaction::KeepChannel},
};

constexpr Rule kUserRules[] = {
    {{1, 6, 14, 19}, kAnyAnswer, kInitiated, Reaction::SendStatus},
    {{2, 8}, Msg::CallProceeding, kInitiated, Reaction::SendStatus},
    {{2}, Msg::Connect, kInitiated, Reaction::KeepChannel},
    {{3, 4, 18}, Msg::CallProceeding, kAnyState, Reaction::SendStatus},
    {{4}, Msg::Alerting, kInitiated, Reaction::SendStatus},
    {{4}, Msg::Connect, kInitiated, Reaction::SendStatus},
    {{5}, Msg::CallProceeding, kInitiated, Reaction::Clear},
    {{5}, Msg::SetupAck, kAnyState, Reaction::Clear},
    {{2, 3, 4, 5, 6, 18, 19}, kAnyAnswer, kPresent, Reaction::KeepChannel},
    {{0}, kAnyAnswer, kAnyState, Reaction::KeepChannel},
};

Reaction reactionTo(Call call, Msg answer, std::span<const Rule> rules) {
  for (const Rule& rule : rules) {
    if (call.follows(rule.variants) && rule.states.has(call->state) &&
        (rule.answer == answer || rule.answer == kAnyAnswer)) {
      return rule.reaction;
    }
  }
  return Reaction::Accept;
}

void refuseChannel(Call call, Msg answer, IeCause& cause);

// A primary-rate call that has lost its channel to glare, or never had one, has nothing to keep:
// it is given the first free channel, as for an offer of none in particular. False if there is
// none; the call then has the cause.
bool keepChannel(Call call, IeChnlId& chnlId) {
  if (!call->chnlHeld && !call->dChnlCall && call->ctld != nullptr && call->ctld->isPrimaryRate()) {
    IeChnlId chosen{};
    inLayer.inChnSelDir = SelectionDirection::None;
    inSelectBChan(call, nullptr, chosen);
    if (selectionFailed(call)) return false;
  }
  inInsrtChnlId(call, chnlId);
  return true;
}

// The answer has no element. True if it stands, perhaps with the call's own channel written in.
// The answer of a terminal of an offer that does not hold the call is refused for that terminal
// alone.
bool inNegChanFail(Call call, IeChnlId& chnlId, Msg answer) {
  IeCause aside;
  const auto missing = [&]() -> IeCause& {
    return setCause(causeToTell(call, aside), QVL_CAUSE_MANDATORY_IE_MISSING, QVL_IE_CHANNEL_ID);
  };
  switch (call.interface.isNetwork() ? reactionTo(call, answer, kNetworkRules)
                                     : reactionTo(call, answer, kUserRules)) {
    case Reaction::Accept: return true;
    case Reaction::KeepChannel:
      if (keepChannel(call, chnlId)) return true;
      refuseChannel(call, answer, call->cause);
      break;
    case Reaction::SendStatus: inGenStaMsg(call, missing()); break;
    case Reaction::ConfirmStatus: inGenStaCfm(call, missing()); break;
    case Reaction::Clear: inGenRelUpLw(call, missing()); break;
  }
  return false;
}

// The peer's SETUP has had no answer yet.
bool isUnanswered(Call call) {
  if (call.interface.isNetwork()) return call->isIn(CallState::CallInitiated);
  return call.interface.intfType == InIntfType::User && call->isIn(CallState::CallPresent);
}

// The answer contradicts the offer. A call that is being retrieved stays held.
void inNegChanRel(Call call, Msg answer) {
  if (answer == Msg::RetrieveAck) {
    inGenStaMsg(call, call->cause);
    return;
  }
  if (call.interface.isNetwork() && isUnanswered(call) &&
      call.follows(kLetsCallControlAnswerAgain)) {
    inGenStaCfm(call, call->cause);
    return;
  }
  if (answer == Msg::ResumeAck) setCause(call->cause, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  inGenRelUpLw(call, call->cause);
}

// The call cannot have the channel that the answer names.
void refuseChannel(Call call, Msg answer, IeCause& cause) {
  if (answer == Msg::RetrieveAck) {
    inGenStaMsg(call, cause);
  } else if (call.follows(kOnlyReportsUnusableChannel) &&
             (answer == Msg::CallProceeding || answer == Msg::SetupAck)) {
    inGenStaCfm(call, cause);
  } else if (isUnanswered(call)) {
    inGenRelUpClw(call, cause);
  } else {
    inGenRelUpLw(call, cause);
  }
}

// inNegChan clears the call's cause value and leaves its refusal there. For a terminal of an offer
// told alone it works on `refusal` in place of the call's Cause, which stays as it was.
Result negotiateInto(Call call, IeChnlId& chnlId, IeCause& refusal) {
  if (&refusal == &call->cause) return inNegChan(call, chnlId);
  std::swap(call->cause, refusal);
  const Result negotiated = inNegChan(call, chnlId);
  std::swap(call->cause, refusal);
  return negotiated;
}

}  // namespace

Result inIntChkCesRsp(Call call, IeChnlId& chnlId, Msg answer) {
  if (!call.isBroadcastOffer() || isSettledOffer(call)) return kOk;
  IeCause aside;
  IeCause& refusal = causeToTell(call, aside);
  if (inValChnlId(call, chnlId, refusal) != kOk) {
    inIntRelCes(call, refusal);
    return kFailed;
  }
  InCesState* state = cesStateOf(call);
  if (state == nullptr) return kFailed;

  const bool first = *state == InCesState::None;
  const Result unlessAlerted = call->isIn(CallState::CallReceived) ? kFailed : kOk;
  switch (answer) {
    case Msg::Alerting:
      if (first) *state = InCesState::Alerting;
      return unlessAlerted;
    case Msg::CallProceeding:
      if (first) inIntCesProc(call);
      return unlessAlerted;
    case Msg::Connect:
      if (first) *state = InCesState::Connecting;
      attachToLink(call, call.link);
      call->cesConn = true;
      awaitHolderAlone(call);
      return kOk;
    case Msg::SetupAck:
      if (first) inIntCesOvlp(call);
      return kOk;
    default: return kFailed;
  }
}

bool inNegotiateBChan(Call call, IeChnlId& chnlId, Msg answer) {
  if (!isPresent(chnlId)) {
    if (!inNegChanFail(call, chnlId, answer)) return false;
    if (!isPresent(chnlId)) return true;
  }
  if (inIntChkCesRsp(call, chnlId, answer) != kOk) return false;
  if (inValChnlId(call, chnlId) != kOk) {
    inNegChanRel(call, answer);
    return false;
  }
  IeCause aside;
  IeCause& refusal = causeToTell(call, aside);
  if (negotiateInto(call, chnlId, refusal) != kOk) return false;
  if (isPresent(refusal.causeVal)) {
    refuseChannel(call, answer, refusal);
    return false;
  }
  include(call->cause);
  set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
  return true;
}

}  // namespace qvl
