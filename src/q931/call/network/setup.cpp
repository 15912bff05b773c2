// The start of a call on the network side: the user's SETUP, and the connect request.
#include "q931/call/channel/identification.h"
#include "q931/call/common_handlers.h"
#include "q931/call/network/handlers.h"
#include "q931/call/network/steps.h"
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

constexpr VariantSet kTakesCallsFromUser{1, 2, 3, 4, 5, 6, 8, 14, 18};
constexpr VariantSet kRefusesCallWithTone{5};
constexpr VariantSet kMayOfferWithAlertingOff{5, 6};
constexpr VariantSet kOffersWithoutInterfaceIdentifier{2, 5};

// Refuses a SETUP with a clearing message, or with PROGRESS where the variant plays a tone.
Result refuseSetup(Call call, U8 cause, Result (*clear)(Call, IeCause&)) {
  setCause(call->cause, cause);
  return call.follows(kRefusesCallWithTone) ? inGenPrgMsg(call, call->cause)
                                            : clear(call, call->cause);
}

void countDigits(Call call, const SetupMsg& setup) {
  if (isPresent(setup.sndCmplt)) return;
  if (call.interface.keypadOpt) {
    call->nmbDgts = static_cast<U8>(octetsOf(setup.keypad.keypadInfo).size());
  } else if (isPresent(setup.calledNmb)) {
    call->nmbDgts = static_cast<U8>(octetsOf(setup.calledNmb.nmbDigits).size());
  }
}

// The user's own number is passed on unscreened; a missing one is provided by the network.
void screenCallingNumber(IeCallingNmb& number, const DefaultCallingNumber& provided) {
  if (isPresent(number)) {
    if (!isPresent(number.presInd)) set(number.presInd, QVL_PRESENTATION_ALLOWED);
    set(number.screenInd, QVL_SCREENING_USER_NOT_SCREENED);
    return;
  }
  include(number);
  set(number.nmbPlanId, provided.dfltCgPlan);
  set(number.typeNmb, provided.dfltCgType);
  set(number.screenInd, QVL_SCREENING_NETWORK_PROVIDED);
  set(number.presInd, provided.dfltCgPresInd);
  setOctets(number.nmbDigits, std::span(provided.dfltCgDgts).first(provided.dfltCgLen));
}

// The call has its upper SAP: gives it a channel, and offers it to call control.
Result presentToCallControl(Call call, SetupMsg& setup) {
  if (!selectChannels(call, setup, SelectionDirection::ReceivedSetup)) {
    return inGenRelClw(call, call->cause.causeVal.val);
  }
  include(call->cause);
  noteChannelOffer(call, setup.chnlId);
  noteBearerClass(call);

  if (!call.follows(kTakesCallsFromUser)) {
    refuseUnservedMessage(call, {14577, "inNetE05S00() failed, invalid switch configured."});
    return inRelCalRef(call);
  }
  enter(call, CallState::CallInitiated);

  auto event = receivedAs<ConEvnt>(call);
  if (call.interface.cgNmbOpt != 0) screenCallingNumber(event.callingNmb[0], call.interface.dfltCg);
  return indicateConnect(call, event);
}

Message encodeSetup(Call call, const ConEvnt& request, IeCause& refusal) {
  Pdu pdu = pduFrom(Msg::Setup, request, call.swtch());
  SetupMsg& setup = pdu.body.setup;
  if (call.follows(kMayOfferWithAlertingOff) && call.interface.setupSigOpt) {
    setup.signal = signalOf(QVL_SIGNAL_ALERTING_OFF);
  }
  if (call.follows(kOffersWithoutInterfaceIdentifier)) nameNoInterface(setup.chnlId);
  return encode(call, pdu, &refusal);
}

// The call keeps the SETUP for T303, and a copy goes out.
Result sendSetup(Call call, const ConEvnt& request) {
  countSent(call.interface, Msg::Setup);
  Message copy = copyFor(call.link, call->setupMsg);
  if (!copy) {
    logFault(14608, kNoResources, "inNetE27S00() failed, unable to copy message.");
    inGenRelInd(call, QVL_CAUSE_INVALID_IE_CONTENTS);
    return kFailed;
  }

  if (call.isBroadcastOffer()) {
    start(call, CallTimer::T312);
    broadcast(call.link, std::move(copy));
  } else if (call.link.isUp()) {
    inSendMsg(call.link, std::move(copy));
  } else {
    inGenRelInd(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
    return kFailed;
  }
  inSaveCallNmbs(call, request);
  return kOk;
}

}  // namespace

// SETUP in Null: the user starts a call.
Result inNetE05S00(Call call) {
  const InPcb& interface = call.interface;
  SetupMsg& setup = call.message().setup;
  call->crFlag = true;
  countReceived(call);

  if (isMemoryShort(interface.pst)) {
    return refuseSetup(call, QVL_CAUSE_SWITCH_CONGESTION, inGenRelLw);
  }
  countDigits(call, setup);

  InTSap* sap = interface.fixTSap ? inGetSapPtr(interface.fixSpId) : nullptr;
  if (sap == nullptr) return refuseSetup(call, QVL_CAUSE_NO_ROUTE_TO_DESTINATION, inGenRelClw);
  const std::optional spInstId = inGetSpInstId(*sap);
  if (!spInstId) return inGenRelClw(call, QVL_CAUSE_RESOURCE_UNAVAILABLE);
  if (!sap->isBound()) return refuseSetup(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER, inGenRelLw);

  joinSap(call, *sap, *spInstId);
  return presentToCallControl(call, setup);
}

// SETUP in a state that no procedure enters.
Result inNetE05S24(Call call) { return inUnusedStAlarm(call); }

// Connect request in Null: offers a call to the user, or to all terminals.
Result inNetE27S00(Call call) {
  auto& request = call.request<ConEvnt>();
  if (!call.interface.p2mp && call->ctld->state != InCtldState::InService) {
    return releaseUnserved(call);
  }

  noteChannelType(request.chnlId);
  if (!selectChannels(call, request, SelectionDirection::ConnectRequest)) {
    return inGenRelInd(call, call->cause.causeVal.val);
  }
  include(call->cause);
  noteChannelOffer(call, request.chnlId);
  noteBearerClass(call, request);

  // A SETUP whose elements the codec refuses is refused as a request that fails its check: the
  // call, still in Null, ends with its channel.
  IeCause refusal{};
  call->setupMsg = encodeSetup(call, request, refusal);
  if (!call->setupMsg && isPresent(refusal)) return inGenStaCfm(call, refusal);

  enter(call, CallState::CallPresent);
  start(call, CallTimer::T303);
  return sendSetup(call, request);
}

// The network side does not serve suspension. SUSPEND in Active is refused (Q.931 5.6.3), so that
// the terminal need not wait for its T319, and the call goes on; RESUME, and the responses to our
// own requests, which we never make, are dropped.
Result inNetE07S00(Call /*call*/) { return kOk; }

Result inNetE10S10(Call call) {
  Pdu reject = emptyPdu(Msg::SuspendReject);
  IeCause& cause = reject.body.suspendReject.cause[0];
  cause = plainCause(QVL_LOCATION_PUBLIC_LOCAL, QVL_CAUSE_FACILITY_NOT_IMPLEMENTED);
  return send(call, reject);
}

Result inNetE34S15(Call /*call*/) { return kOk; }
Result inNetE36S17(Call /*call*/) { return kOk; }

}  // namespace qvl
