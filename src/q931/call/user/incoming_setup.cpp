// The user side's incoming call: the network's SETUP and CONNECT ACKNOWLEDGE (Q.931 5.2).
#include "q931/call/channel/bearer.h"
#include "q931/call/channel/selection.h"
#include "q931/call/common_handlers.h"
#include "q931/call/user/handlers.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kSetupNeedsCalledNumber{4, 18};
constexpr VariantSet kTakesIncomingCalls{1, 2, 3, 4, 5, 6, 8, 14, 18, 19};
constexpr VariantSet kConnectsWithoutChannel{19};
constexpr VariantSet kLeavesConnectAckUnconfirmed{19};
constexpr VariantSet kRefusesSecondConnectAck{1, 14};

// False if the call was refused.
bool takeChannels(Call call, SetupMsg& setup) {
  if (!selectChannels(call, setup, SelectionDirection::ReceivedSetup)) {
    inGenRelClw(call, call->cause);
    return false;
  }
  include(call->cause);
  noteChannelOffer(call, setup.chnlId);
  noteBearerClass(call, setup);
  return true;
}

// RELEASE COMPLETE for a call that has nowhere to go.
Result refuseUnrouted(Call call) { return inGenRelClw(call, QVL_CAUSE_NO_ROUTE_TO_DESTINATION); }

// No upper SAP will hear of the call: it stays in Overlap Receiving until T302 clears it. One that
// cannot be acknowledged, in a variant without SETUP ACKNOWLEDGE or of a bearer class that the
// variant's acknowledgement does not serve, has nowhere to go and is refused at once: unanswered,
// the network would wait for its own timer and this side for T302.
Result acknowledgeWithoutSap(Call call, SetupMsg& setup) {
  if (!mfHasMsg(Msg::SetupAck, call.swtch())) return refuseUnrouted(call);
  if (!takeChannels(call, setup)) return kOk;
  set(setup.chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
  call->prefExc = true;

  Pdu acknowledgement = pduFrom(Msg::SetupAck, call.received().source(), call.swtch());
  Message encoded = encode(call, acknowledgement);
  if (!encoded) return refuseUnrouted(call);
  enter(call, CallState::OverlapReceiving);
  start(call, CallTimer::T302);
  return inSendMsg(call.link, std::move(encoded));
}

Result offerToFixedSap(Call call, SetupMsg& setup) {
  InTSap* sap = inGetSapPtr(call.interface.fixSpId);
  const std::optional spInstId = sap != nullptr ? inGetSpInstId(*sap) : std::nullopt;
  if (!spInstId) return inGenRelClw(call, QVL_CAUSE_RESOURCE_UNAVAILABLE);
  if (!isCompatibleSetup(*sap, setup)) return inRelCalRef(call);  // another terminal may take it
  if (!sap->isBound()) return inGenRelClw(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);

  joinSap(call, *sap, *spInstId);
  if (!takeChannels(call, setup)) return kOk;
  if (!call.follows(kTakesIncomingCalls)) {
    logFault(14675, call.swtch(), "inUsrE0500() failed, unknown switch.");
    inGenRelClw(call, QVL_CAUSE_PROTOCOL_ERROR);
    return kFailed;
  }
  enter(call, CallState::CallPresent);
  return indicateConnect(call);
}

// A call that was offered without a channel gets it with the acknowledgement, or is cleared.
bool takeAwardedChannel(Call call, IeChnlId& chnlId) {
  if (!isPresent(chnlId)) {
    inGenRelUpClw(call, QVL_CAUSE_MANDATORY_IE_MISSING);
    return false;
  }
  inLayer.inChnSelDir = SelectionDirection::ReceivedSetup;
  inSelectBChan(call, nullptr, chnlId);
  if (!selectionFailed(call)) return true;
  inGenRelUpLw(call, QVL_CAUSE_NO_CHANNEL_AVAILABLE);
  return false;
}

}  // namespace

// SETUP in Null: an incoming call.
Result inUsrE05S00(Call call) {
  SetupMsg& setup = call.message().setup;
  if (call.follows(kSetupNeedsCalledNumber) && !isPresent(setup.calledNmb)) {
    return inGenRelClw(call, QVL_CAUSE_MANDATORY_IE_MISSING);
  }
  countReceived(call);
  if (isMemoryShort(call.interface.pst)) return inGenRelClw(call, QVL_CAUSE_SWITCH_CONGESTION);
  if (!isPresent(setup.chnlId)) {
    return inGenRelClw(call,
                       setCause(call->cause, QVL_CAUSE_MANDATORY_IE_MISSING, QVL_IE_CHANNEL_ID));
  }
  return call.interface.fixTSap ? offerToFixedSap(call, setup) : acknowledgeWithoutSap(call, setup);
}

// SETUP on a call reference that is in use: ignored (Q.931 5.8.3.2).
Result inUsrE05S01(Call call) { return inIgnEvntAlarm(call); }
Result inUsrE05S10(Call call) { return inIgnEvntAlarm(call); }
Result inUsrE05S11(Call call) { return inIgnEvntAlarm(call); }
Result inUsrE05S24(Call /*call*/) { return kOk; }

// CONNECT ACKNOWLEDGE in Connect Request: the call is ours.
Result inUsrE03S08(Call call) {
  countReceived(call);
  stop(call, CallTimer::T313);
  const bool needsChannel = !call->chnlHeld && !call.follows(kConnectsWithoutChannel);
  if (needsChannel && !takeAwardedChannel(call, call.message().connectAck.chnlId)) return kOk;

  becomeActive(call);
  return call.follows(kLeavesConnectAckUnconfirmed) ? kOk : confirmConnect(call);
}

// CONNECT ACKNOWLEDGE in Active.
Result inUsrE03S10(Call call) {
  return call.follows(kRefusesSecondConnectAck) ? inNetMSGINV(call) : kOk;
}

}  // namespace qvl
