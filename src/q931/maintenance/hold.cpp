#include "q931/maintenance/hold.h"

#include "q931/call/channel/identification.h"
#include "q931/call/channel/negotiation.h"
#include "q931/call/channel/selection.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"

namespace qvl {
namespace {

using enum InHoldState;

constexpr S16 kHold = QVL_CALL_ACTION_HOLD;
constexpr S16 kRetrieve = QVL_CALL_ACTION_RETRIEVE;

// False if no channel can be had; the call's Cause then tells why.
bool selectChannel(Call call, IeChnlId& chnlId) {
  inLayer.inChnSelDir = SelectionDirection::None;
  inSelectBChan(call, nullptr, chnlId);
  call->prefExc = chnlId.prefExc.val == QVL_CHAN_EXCLUSIVE;
  return !selectionFailed(call);
}

// Only an active call has its channel to itself, and so one to give up while it is held: before the
// answer the channel may still change, and once clearing has begun the call has no hold to end.
bool isInHoldState(Call call, InHoldState state) {
  return call->state == CallState::Active && call->holdState == state;
}

// Mandatory information element missing, naming Channel identification, on a copy of the call's
// Cause: the call keeps the cause with which it clears, and the refusal answers one message.
IeCause channelMissing(const InNtc& call) {
  IeCause cause = call.cause;
  set(cause.codingStd, QVL_CODING_ITU);
  return setCause(cause, QVL_CAUSE_MANDATORY_IE_MISSING, QVL_IE_CHANNEL_ID);
}

// ---- Call control's requests and responses ----

// Each request and response below moves the hold on only once its message is written: one that
// the codec refuses leaves the call as it was, and call control hears why.

Result requestHold(Call call) {
  return sendAskedFrom(call, Msg::Hold, call.request<SsHlEvnt>(),
                       [&] { call->holdState = HoldRequested; });
}

Result requestRetrieve(Call call) {
  auto& event = call.request<RmRtEvnt>();
  if (isPresent(event.chnlId) && event.chnlId.infoChanSel.val != QVL_CHAN_SEL_ANY) {
    noteChannelType(event.chnlId);
    if (!selectChannel(call, event.chnlId)) {
      setCause(event.cause[0], QVL_CAUSE_USER_BUSY);
      return tellCallControl(call, InUiIntRmRtCfm, &event, kRetrieve);
    }
  }
  const Result sent =
      sendAskedFrom(call, Msg::Retrieve, event, [&] { call->holdState = RetrieveRequested; });
  // A held call has no channel: the one chosen for a RETRIEVE that never went is free again.
  if (call->holdState == Held) inRelChan(call);
  return sent;
}

// A response with a Cause is a refusal.
Result answerHold(Call call) {
  const auto& event = call.request<SsHlEvnt>();
  if (isPresent(event.cause[0])) {
    return sendAskedFrom(call, Msg::HoldReject, event, [&] { call->holdState = Idle; });
  }
  return sendAskedFrom(call, Msg::HoldAck, event, [&] {
    call->holdState = Held;
    inRelChan(call);
  });
}

Result answerRetrieve(Call call) {
  auto& event = call.request<RmRtEvnt>();
  if (isPresent(event.cause[0])) {
    return sendAskedFrom(call, Msg::RetrieveReject, event, [&] {
      call->holdState = Held;
      inRelChan(call);
    });
  }

  // Without a channel to give, the response is refused, and the retrieve still waits for one.
  if (!call->chnlHeld) return inGenStaCfm(call, channelMissing(call));
  // The channel that the response names is the call's, whether or not the RETRIEVE named one: to a
  // RETRIEVE without one the layer chose a free channel, which the response may change.
  const bool namesChannel = call->retrieveHadChnl || isPresent(event.chnlId);
  if (namesChannel && !inNegotiateBChan(call, event.chnlId, Msg::RmRtRspEvnt)) return kOk;
  // A response that names none leaves the call the channel that the layer took, which the peer
  // must be told: a held call has none to go back to.
  if (!isPresent(event.chnlId)) inInsrtChnlId(call, event.chnlId);
  set(event.chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
  return sendAskedFrom(call, Msg::RetrieveAck, event, [&] { call->holdState = Idle; });
}

// ---- The peer's messages ----

template <typename Event, typename Port>
Result passUp(Call call, Port port, S16 action) {
  auto event = receivedForSap<Event>(call);
  return tellCallControl(call, port, &event, action);
}

// Its cause arose on this side of the interface: in the network serving the user on the network
// side.
Pdu rejection(Call call, Msg message, U8 cause) {
  Pdu pdu = defaultPdu(message, call.swtch());
  IeCause& sent = *pdu.find<IeCause>();
  inSetCause(call.link, sent, cause);
  set(sent.location, ownLocation(call.interface));
  return pdu;
}

Result takeHold(Call call) {
  if (!isInHoldState(call, Idle)) {
    Pdu reject = rejection(call, Msg::HoldReject, QVL_CAUSE_WRONG_CALL_STATE);
    return sendUncounted(call, reject);
  }
  countReceived(call);
  call->holdState = HoldRequested;
  return passUp<SsHlEvnt>(call, InUiIntSsHlInd, kHold);
}

Result takeHoldAnswer(Call call, InHoldState outcome) {
  if (!isInHoldState(call, HoldRequested)) return kOk;
  countReceived(call);
  call->holdState = outcome;
  if (outcome == Held) inRelChan(call);
  return passUp<SsHlEvnt>(call, InUiIntSsHlCfm, kHold);
}

Result takeRetrieve(Call call) {
  if (!isInHoldState(call, Held)) {
    Pdu reject = rejection(call, Msg::RetrieveReject, QVL_CAUSE_WRONG_CALL_STATE);
    return send(call, reject);
  }
  countReceived(call);
  IeChnlId& chnlId = call.message().retrieve.chnlId;
  call->retrieveHadChnl = isPresent(chnlId);
  if (!selectChannel(call, chnlId)) {
    Pdu reject = rejection(call, Msg::RetrieveReject, call->cause.causeVal.val);
    omit(reject.body.retrieveReject.cause[0].recommend);
    return sendUncounted(call, reject);
  }
  call->holdState = RetrieveRequested;
  return passUp<RmRtEvnt>(call, InUiIntRmRtInd, kRetrieve);
}

// Frees the channel that the acknowledgement names, so that it can be taken afresh. On basic rate
// the peer's word holds against an offer that has had no answer, which the network may have given
// to another terminal meanwhile. Any other call keeps its channel, and the retrieve then fails as
// for any channel that the call cannot have.
void vacateNamedChannel(Call call, const IeChnlId& chnlId) {
  const bool basicRate = call->ctld->isBasicRate();
  const std::span<const U8> numbers = octetsOf(chnlId.chanNmbSlotMap);
  if (!basicRate && (numbers.empty() || hasValue(chnlId.nmbMap, QVL_CHAN_BY_MAP))) return;

  const InBChan* channel =
      findChannel(*call->ctld, basicRate ? chnlId.infoChanSel.val : numbers.front());
  if (channel == nullptr || channel->ntc == nullptr) return;
  InNtc& holder = *channel->ntc;
  if (&holder == &call.ntc || (basicRate && holder.state == CallState::CallPresent)) {
    inRelChan(holder);
  }
}

// The peer has been told with STATUS why the call cannot have its channel back. Nothing more will
// answer the retrieve: call control hears that it failed, with that cause, and the call stays held
// without a channel.
Result failRetrieve(Call call, U8 cause) {
  call->holdState = Held;
  inRelChan(call);
  auto event = receivedForSap<RmRtEvnt>(call);
  setCause(event.cause[0], cause);
  return tellCallControl(call, InUiIntRmRtCfm, &event, kRetrieve);
}

Result succeedRetrieve(Call call) {
  call->holdState = Idle;
  return passUp<RmRtEvnt>(call, InUiIntRmRtCfm, kRetrieve);
}

Result takeRetrieveAck(Call call) {
  if (!isInHoldState(call, RetrieveRequested)) return kOk;
  countReceived(call);

  IeChnlId& chnlId = call.message().retrieveAck.chnlId;
  if (!isPresent(chnlId)) {
    if (call->chnlHeld) return succeedRetrieve(call);
    IeCause missing = channelMissing(call);
    inGenStaMsg(call, missing);
    return failRetrieve(call, QVL_CAUSE_MANDATORY_IE_MISSING);
  }
  vacateNamedChannel(call, chnlId);
  if (call->chnlHeld) {
    // A refusal has sent STATUS.
    return inNegotiateBChan(call, chnlId, Msg::RetrieveAck)
               ? succeedRetrieve(call)
               : failRetrieve(call, call->cause.causeVal.val);
  }
  if (selectChannel(call, chnlId)) return succeedRetrieve(call);
  inGenStaMsg(call, call->cause);
  return failRetrieve(call, call->cause.causeVal.val);
}

Result takeRetrieveReject(Call call) {
  if (!isInHoldState(call, RetrieveRequested)) return kOk;
  countReceived(call);
  call->holdState = Held;
  inRelChan(call);
  return passUp<RmRtEvnt>(call, InUiIntRmRtCfm, kRetrieve);
}

}  // namespace

Result inProcHldRtrReq(Call call, S16 action) {
  if (action == kHold && isInHoldState(call, Idle)) return requestHold(call);
  if (action == kRetrieve && isInHoldState(call, Held)) return requestRetrieve(call);
  return inGenStaCfm(call, QVL_CAUSE_PROTOCOL_ERROR);
}

Result inProcHldRtrRsp(Call call, S16 action) {
  if (action == kHold && isInHoldState(call, HoldRequested)) return answerHold(call);
  if (action == kRetrieve && isInHoldState(call, RetrieveRequested)) return answerRetrieve(call);
  return inGenStaCfm(call, QVL_CAUSE_PROTOCOL_ERROR);
}

Result inProcHoldRetrMsg(Call call) {
  if (call->state == CallState::Null) return inGenRelClw(call, QVL_CAUSE_INVALID_CALL_REFERENCE);
  if (call->ctld == nullptr) {
    return logFault(14821, call.link.suId, "inProcHoldRetrMsg() failed, unable to access DLSAP.");
  }

  switch (call.received().index) {
    case Msg::Hold: return takeHold(call);
    case Msg::HoldAck: return takeHoldAnswer(call, Held);
    case Msg::HoldReject: return takeHoldAnswer(call, Idle);
    case Msg::Retrieve: return takeRetrieve(call);
    case Msg::RetrieveAck: return takeRetrieveAck(call);
    case Msg::RetrieveReject: return takeRetrieveReject(call);
    default: return kOk;
  }
}

}  // namespace qvl
