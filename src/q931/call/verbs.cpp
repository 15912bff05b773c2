// The steps that the call procedures of both sides are made of.
#include "q931/call/verbs.h"

#include "q931/call/channel/identification.h"
#include "q931/call/channel/negotiation.h"
#include "q931/call/channel/selection.h"
#include "q931/call/common_handlers.h"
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

constexpr VariantSet kOffersAlwaysExclusively{6};
constexpr VariantSet kThirdClassNeedsNetworkFacility{4};
constexpr std::array<U8, 2> kThirdClassFacilityCodes{1, 6};

bool asksForThirdClass(const IeNetFacExt& facility) {
  return isPresent(facility) && std::ranges::any_of(kThirdClassFacilityCodes, [&](U8 code) {
           return hasValue(facility.facCode, code);
         });
}

IeCause& receivedCause(Call call) { return *call.received().find<IeCause>(); }

}  // namespace

bool selectChannels(Call call, ConEvnt& setup, SelectionDirection direction) {
  inLayer.inChnSelDir = direction;
  inSelectBChan(call, &setup.bearCap[0], setup.chnlId);
  if (selectionFailed(call) && isPresent(setup.bearCap[1])) {
    inSelectBChan(call, &setup.bearCap[1], setup.chnlId);
  }
  return !selectionFailed(call);
}

void noteChannelOffer(Call call, const IeChnlId& chnlId) {
  call->prefExc = call.follows(kOffersAlwaysExclusively) || isExclusive(chnlId);
}

// A packet-mode call on the D channel, and of no other class, is of the third class where the
// variant knows that class at all. Where it does not, its messages could not be written for it:
// the call could be neither answered nor cleared.
void noteBearerClass(Call call) {
  constexpr U32 kBearerClasses = kMfCircuitMode | kMfPacketMode | kMfThirdClass;
  if ((call->flags & kBearerClasses) == kMfPacketMode && call->dChnlCall &&
      mfHasMsgFor(Msg::Setup, call.swtch(), kMfThirdClass)) {
    call->flags |= kMfThirdClass;
  }
}

void noteBearerClass(Call call, const ConEvnt& setup) {
  if (!call.follows(kThirdClassNeedsNetworkFacility) || asksForThirdClass(setup.netFacExt[0])) {
    noteBearerClass(call);
  }
}

Result releaseUnserved(InNtc& call) {
  omit(call.cause.recommend);
  return inGenRelInd(call, QVL_CAUSE_PROTOCOL_ERROR);
}

bool negotiateChannel(Call call, IeChnlId& chnlId, Msg answer) {
  if (!inNegotiateBChan(call, chnlId, answer)) return false;
  if (isExclusive(chnlId)) call->prefExc = true;
  return true;
}

bool checkChannel(Call call, IeChnlId& chnlId) {
  if (inValChnlId(call, chnlId) == kOk) return true;
  inGenRelUpLw(call, call->cause);
  return false;
}

bool checkChannelIfNamed(Call call, IeChnlId& chnlId) {
  return !isPresent(chnlId) || checkChannel(call, chnlId);
}

void becomeActive(Call call) {
  countConnected(call.interface);
  enter(call, CallState::Active);
}

bool takeUpRequest(Call call) {
  if (refusedDuringRestart(call)) return false;
  noteChannelType(requestedChannel(call));
  return true;
}

Pdu requestedPdu(Call call, Msg message) {
  return outgoingPduFrom(message, call.request<CnStEvnt>(), call.swtch());
}

Result sendRequested(Call call, Msg message) {
  return sendRequested(call, message, [] {});
}

Result indicateInformation(Call call) {
  countReceived(call);
  return indicateStatus(call, Msg::Information);
}

bool indicateStrayInformation(Call call, S32 code, const char* text) {
  const InPcb& interface = call.interface;
  InTSap* sap = interface.fixTSap ? findSap(interface.fixSpId) : nullptr;
  if (interface.fixTSap && sap == nullptr) {
    logFault(code, interface.fixSpId, text);
    inGenAlarm(alarms::kSapUnusable, interface.fixSpId);
    return false;
  }

  const std::optional spInstId = sap != nullptr ? inGetSpInstId(*sap) : std::nullopt;
  if (!spInstId) {
    inGenRelClw(call, QVL_CAUSE_RESOURCE_UNAVAILABLE);
    return false;
  }
  joinSap(call, *sap, *spInstId);
  indicateInformation(call);
  return true;
}

Result sendDisconnect(Call call, MfSource event) {
  Pdu disconnect = outgoingPduFrom(Msg::Disconnect, event, call.swtch());
  Message encoded = encode(call, disconnect);
  // A call that has no DISCONNECT, as a packet-mode call on the D channel has none, is cleared
  // with RELEASE (Q.931 6.4), and with the cause that call control gave.
  if (!encoded) return inGenRelLw(call, call->cause);
  enter(call,
        call.link.isNetwork() ? CallState::DisconnectIndication : CallState::DisconnectRequest);
  start(call, CallTimer::T305);
  return sendEncoded(call, Msg::Disconnect, std::move(encoded));
}

bool clearInband(Call call) {
  Pdu progress = defaultPdu(Msg::Progress, call.swtch());
  IeProgInd& indicator = progress.body.progress.progInd[0];
  include(indicator);
  set(indicator.progDesc, QVL_PROGRESS_INBAND_AVAILABLE);
  Message encoded = encode(call, progress);
  if (!encoded) return false;

  start(call, CallTimer::T306);
  enter(call, CallState::InbandDisconnect);
  sendEncoded(call, Msg::Progress, std::move(encoded));
  auto event = eventFrom<CnStEvnt>(progress.source(), call.swtch());
  indicateStatus(call, event, Msg::Progress);
  return true;
}

CnStEvnt ringBackEvent(Call call, const IeCause& cause) {
  auto event = defaultEvent<CnStEvnt>(call.swtch());
  mfFillElmt(event.cause[0], cause);
  event.cause[1] = {};
  event.signal = signalOf(QVL_SIGNAL_RING_BACK_TONE);
  event.progInd[0] = inbandProgress();
  return event;
}

void countClearingMessage(Call call) {
  countReceived(call);
  noteCauseReceived(call.interface, receivedCause(call));
}

void awaitReleaseRequest(Call call) {
  stopCallTimers(call);
  enter(call,
        call.link.isNetwork() ? CallState::DisconnectRequest : CallState::DisconnectIndication);
  countDisconnected(call.interface);
}

Result indicateDisconnect(Call call) {
  auto event = receivedForSap<DiscEvnt>(call);
  return indicateDisconnect(call, event);
}

// Sending RELEASE, or RELEASE COMPLETE, stops T305 and T306 with all other timers.
Result answerCrossingDisconnect(Call call) {
  countClearingMessage(call);
  return inGenRelLw(call, receivedCause(call));
}

Result completeRelease(Call call) {
  countClearingMessage(call);
  auto event = receivedAs<RelEvnt>(call);
  // An offer that outlives its call has no upper SAP afterwards, so it is indicated first.
  const bool offer = call.isBroadcastOffer();
  if (offer) indicateRelease(call, event);
  inGenRelClw(call, receivedCause(call));
  return offer ? kOk : indicateRelease(call, event);
}

}  // namespace qvl
