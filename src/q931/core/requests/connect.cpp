// The connect request: a new outgoing call gets its block, its data link and its reference.
#include "q931/call/offering.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/door.h"
#include "q931/core/indications.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"
#include "q931/maintenance/terminal_management.h"

namespace qvl {
namespace {

// Unless the SETUP selects a transit network.
constexpr VariantSet kSendsEnBlocOnly{3, 4, 6, 8, 18};
constexpr VariantSet kNetworkOffersEnBlocOnly{2};
constexpr VariantSet kCallsInitialisedTerminalsOnly{2};

// A block in the SAP's hash list. Without one the request has been refused.
InNtc* openCall(InTSap& sap, U32 suInstId) {
  constexpr const char* kText = "InUiIntConReq() Failed. Resource Unavailable  ";
  const std::optional spInstId = inGetSpInstId(sap);
  if (!spInstId) {
    logFault(14028, sap.spId, kText);
  } else if (InNtc* call = inGetNtc(sap, *spInstId)) {
    inInsInstIdEnt(sap, *call);
    setSuInstId(*call, suInstId);
    return call;
  } else {
    logFault(14029, raw(sap.state), kText);
    --sap.lastSpInstId;
  }
  refuseWithoutCall(sap, suInstId, QVL_CAUSE_RESOURCE_UNAVAILABLE);
  return nullptr;
}

// Counts the called digits into the call. True if more of them are to follow.
bool startsOverlap(InNtc& call, const ConEvnt& setup) {
  if (isPresent(setup.sndCmplt)) return false;
  const InTSap& sap = *call.tsap;
  if (sap.keypadDgts && isPresent(setup.keypad)) {
    call.nmbDgts = static_cast<U8>(octetsOf(setup.keypad.keypadInfo).size());
  } else if (isPresent(setup.calledNmb)) {
    call.nmbDgts = static_cast<U8>(octetsOf(setup.calledNmb.nmbDigits).size());
  } else {
    return true;
  }
  return call.nmbDgts < sap.minDgts;
}

void omitAll(auto&... tokens) { (omit(tokens), ...); }

// Octet 5b has one form for V.110 and another for V.120.
void dropOtherRateAdaption(IeBearCap& bearer) {
  if (!isPresent(bearer)) return;
  if (hasValue(bearer.usrL1Prot, QVL_L1_PROTOCOL_V110)) {
    omitAll(bearer.inbandNeg, bearer.asgnrAsgne, bearer.lliNeg, bearer.opMode, bearer.mfeSupport,
            bearer.rateAdaptHdr);
  } else if (hasValue(bearer.usrL1Prot, QVL_L1_PROTOCOL_V120)) {
    omitAll(bearer.flcRx, bearer.flcTx, bearer.nicRx, bearer.nicTx, bearer.interRate);
  }
}

void supplyCallingNumber(IeCallingNmb& number, const DefaultCallingNumber& fallback) {
  if (isPresent(number) || !fallback.dfltCgPres) return;
  const std::size_t length = std::min<std::size_t>(fallback.dfltCgLen, fallback.dfltCgDgts.size());
  include(number);
  set(number.nmbPlanId, fallback.dfltCgPlan);
  set(number.typeNmb, fallback.dfltCgType);
  set(number.screenInd, QVL_SCREENING_NETWORK_PROVIDED);
  set(number.presInd, fallback.dfltCgPresInd);
  setOctets(number.nmbDigits, std::span(fallback.dfltCgDgts).first(length));
}

Result refuseIncompleteNumber(InNtc& call, S16 dChan, U8 ces) {
  if (inGetCBPtr(dChan, ces) != nullptr) {
    return refuseWithStatus(call, QVL_CAUSE_INVALID_NUMBER_FORMAT);
  }
  inRelCalRef(call);
  return logBadParameter(14030, ces, "InUiIntConReq() failed, Invalid Ces parameter passed.");
}

// The data link that the request names. Without one it has been refused.
InCb* linkFor(InNtc& call, S16 dChan, U8 ces) {
  if (!isInterfaceId(dChan) || (!isCes(ces) && ces != kBroadcastCes)) {
    logBadParameter(14031, dChan, "InUiIntConReq() failed, incorrect dChan parameter.");
    refuseWithStatus(call, QVL_CAUSE_PROTOCOL_ERROR);
    return nullptr;
  }
  if (findInterface(dChan) == nullptr) {
    logBadParameter(14032, dChan, "InUiIntConReq() Invalid D Channel parameter passed.");
  } else if (InCb* link = inGetCBPtr(dChan, ces); link == nullptr) {
    logBadParameter(14033, ces, "InUiIntConReq() Invalid Ces parameter passed.");
  } else if (!link->interface->nfas || link->bkupState == InDChBkupState::Active) {
    return link;
  }
  refuseWithStatus(call, QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  return nullptr;
}

// The reference of such a call is in no data link's list: any terminal may answer with it.
Result offerToAllTerminals(Call call, U16 callRef, ConEvnt& setup) {
  if (!call.interface.offersByBroadcast()) {
    logBadParameter(14034, kBroadcastCes, "InUiIntConReq() failed, incorrect ces value.");
    return refuseWithStatus(call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  attachToLink(call, call.link);
  call->callRef = callRef;
  if (const Result result = inInsBcastNtc(call.interface, call); result != kOk) {
    logBadParameter(14035, result, "InUiIntConReq() failed, unable to insert hash entry.");
    return refuseWithStatus(call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  call->bcast = true;
  return pass(call, Request::Connect, setup);
}

// Refuses the call unless the terminal may take part in one.
Result checkTerminal(Call call) {
  if (!call.follows(kCallsInitialisedTerminalsOnly)) return kOk;
  if (call.link.termRdy != InBriSrvState::InService) {
    return refuseWithStatus(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  }
  if (!call.link.isNetwork() || !call.link.awaitsEndpoint()) return kOk;
  refuseWithStatus(call, QVL_CAUSE_INCOMING_CALLS_BARRED);
  // Each request starts the terminal's attempts afresh, as every other start of its initialisation.
  call.link.mimCnt = 0;
  inGenMimInitReq(call.link);
  return kFailed;
}

Result placeOnLink(Call call, U16 callRef, ConEvnt& setup) {
  // A link being deleted takes no new call: it is refused as on a link that is down for good.
  if (call.link.delPend) return refuseWithRelease(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  switch (call.link.state) {
    case InCbState::Establishing:
    case InCbState::Down: break;  // the user side waits for the link, the network side gives up
    case InCbState::Up:
      if (checkTerminal(call) != kOk) return kFailed;
      break;
    case InCbState::Restarting: return refuseWithStatus(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
    default:
      logFault(14036, raw(call.link.state), "InUiIntConReq() failed, unknown lower SAP state.");
      inGenAlarm(alarms::kInvalidLinkState, call.link.suId);
      return refuseWithStatus(call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  if (inInsCallRefEnt(call.link, callRef, call) != kOk) {
    return refuseWithStatus(call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  return pass(call, Request::Connect, setup);
}

Result placeCall(Call call, ConEvnt& setup, bool toAllTerminals) {
  call->ctld = findCtld(call.interface.suId);
  if (call->ctld == nullptr) return refuseWithStatus(call, QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  call->flags |= call.link.isNetwork() ? kMfNetworkSide : kMfUserSide;
  set(call->cause.location, ownLocation(call.interface));

  const std::optional callRef =
      toAllTerminals ? referenceForOffer(call.link) : inGetCalRef(call.link);
  if (!callRef) return refuseWithStatus(call, QVL_CAUSE_USER_BUSY);
  if (call->tsap->swtch != call.swtch()) {
    return refuseWithStatus(call, QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  }
  supplyCallingNumber(setup.callingNmb[0], call->tsap->dfltCg);
  supplyCallingNumber(setup.callingNmb[0], call.interface.dfltCg);
  return toAllTerminals ? offerToAllTerminals(call, *callRef, setup)
                        : placeOnLink(call, *callRef, setup);
}

Result routeCall(InNtc& call, ConEvnt& setup, S16 dChan, U8 ces) {
  const InTSap& sap = *call.tsap;
  if (sap.busy || isMemoryShort(sap.pst)) {
    inGenLmStaInd(alarms::kLowMemory);
    return refuseWithStatus(call, QVL_CAUSE_SWITCH_CONGESTION);
  }
  const bool overlap = startsOverlap(call, setup);
  for (IeBearCap& bearer : setup.bearCap) dropOtherRateAdaption(bearer);
  if (overlap && kSendsEnBlocOnly.has(sap.swtch) && !isPresent(setup.transitNetSel)) {
    return refuseIncompleteNumber(call, dChan, ces);
  }

  InCb* link = linkFor(call, dChan, ces);
  if (link == nullptr) return kFailed;
  if (overlap && link->isNetwork() && kNetworkOffersEnBlocOnly.has(link->interface->swtch)) {
    return refuseWithStatus(call, QVL_CAUSE_INVALID_NUMBER_FORMAT);
  }
  return placeCall(Call(call, *link), setup, ces == kBroadcastCes);
}

bool asksForAnyBasicChannel(const IeChnlId& channel) {
  return isPresent(channel.intType) && channel.intType.val == QVL_INT_TYPE_BASIC &&
         isPresent(channel.infoChanSel) && channel.infoChanSel.val == QVL_CHAN_SEL_ANY;
}

// Tries the event out. The check leaves out an optional element that the variant cannot carry as
// it stands, but a SETUP without Channel identification asks for any channel (Q.931 3.1.14): a call
// whose channel type or form of channel list the variant does not have, as type 5, which Q.931
// 4.5.13 reserves, an H0 channel in variant 18 or a slot map in variant 14, would go on another
// channel than the one asked for. Such a request is refused for that element instead. A basic-rate
// element that asks for any channel asks for no more than a SETUP without it, and is left out where
// the variant has no basic-rate form, as in variants 4, 6 and 19.
MfErrCode checkSetup(const InTSap& sap, ConEvnt& setup, IeCause& error) {
  const IeChnlId& channel = setup.chnlId;
  const bool namesChannel = isPresent(channel) && !asksForAnyBasicChannel(channel);
  const MfErrCode result = checkEvent(sap, setup, kMfNoClass, error);
  if (!isClean(result) || !namesChannel || isPresent(channel)) return result;
  error = {};
  mfFillElmt(error, MfMode::Defaults, sap.swtch);
  setCause(error, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
  return MfErrCode::InvalidContents;
}

Result connectRequest(Pst* /*pst*/, S16 spId, U32 suInstId, ConEvnt* conEvnt, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntConReq(pst, spId=%d, suInstId1=%ld, conEvnt, dChan=%d, ces=%d)\n", spId,
            asLong(suInstId), dChan, ces);
  dChan = inGetActvDChan(dChan);
  InTSap* sap = inGetSapPtr(spId);
  if (sap == nullptr || !sap->isBound()) {
    logBadParameter(14026, spId, "InUiIntConReq() Failed.  Invalid upper SAP state.");
    return inGenAlarm(alarms::kInvalidSapState, spId);
  }
  if (conEvnt == nullptr) return inGenAlarm(alarms::kInvalidSpId, spId);

  if (IeCause error; !isClean(checkSetup(*sap, *conEvnt, error))) {
    logFault(14027, raw(sap->state), "InUiIntConReq() Failed.  ");
    StaEvnt answer = statusWithoutCall(*sap);
    answer.cause[0] = error;
    return refuseWithoutCall(*sap, suInstId, answer);
  }
  InNtc* call = openCall(*sap, suInstId);
  return call != nullptr ? routeCall(*call, *conEvnt, dChan, ces) : kFailed;
}

}  // namespace

Result InUiIntConReq(Pst* pst, S16 spId, U32 suInstId, ConEvnt* conEvnt, S16 dChan, U8 ces) {
  return admit(connectRequest, pst, spId, suInstId, conEvnt, dChan, ces);
}

}  // namespace qvl
