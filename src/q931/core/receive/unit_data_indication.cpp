// The way of a message that came in a UI frame: above all, a SETUP that the network offers to all
// terminals of a basic-rate interface (Q.931 5.2.1).
#include "q931/call/channel/bearer.h"
#include "q931/call/channel/selection.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/door.h"
#include "q931/core/indications.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/receive/checks.h"
#include "q931/core/report.h"
#include "q931/core/statistics.h"

namespace qvl {
namespace {

constexpr VariantSet kTakesBroadcasts{1, 2, 5, 8, 14};
constexpr VariantSet kIsPrimaryRateOnly{3, 4, 6};
constexpr VariantSet kTakesBroadcastsWithoutCall{14};
constexpr VariantSet kAnswersEveryBadOffer{14};

constexpr NoCallBlock noBlockForBadOffer(S32 code) {
  return {code, "inChkUPduErr() failed, unable to obtain resource", alarms::kNoCallBlock};
}
constexpr NoCallBlock kNoBlockForOffer{14161, "InLiDatUDatInd() failed, unable to obtain resource",
                                       alarms::kNoCallBlock};
constexpr NoCallBlock kNoBlockForRefusal{
    14817, "inGenRelComplete() failed, unable to obtain resource", std::nullopt};

// ---- Which of the interface's two terminals is meant ----

enum class Availability : U8 { Free = 0, Busy = 1, NotAddressed = 3 };

struct TerminalChoice {
  Availability verdict;
  U8 ces = 0;
};

// A terminal holds a USID and TID only once the network has given them. Until then, and on a kept
// link, which offers no SPID, the zeros in their place are another terminal's identifiers, which
// the network may have assigned.
bool holdsIdentifiers(const InCb& terminal) { return terminal.epAssigned; }

// USID 127 and TID 63 name every terminal (Q.932).
bool hasUsid(const InCb& terminal, const IeEndPointId& endpoint) {
  return endpoint.usid.val == QVL_USID_ALL ||
         (holdsIdentifiers(terminal) && endpoint.usid.val == terminal.epId2);
}

bool isAddressed(const InCb& terminal, const IeEndPointId& endpoint) {
  const bool hasTid = endpoint.tid.val == QVL_TID_ALL ||
                      (holdsIdentifiers(terminal) && endpoint.tid.val == terminal.epId1);
  return hasUsid(terminal, endpoint) && hasTid == (endpoint.interp.val == QVL_ENDPOINT_MATCHING);
}

// A terminal alone on its interface answers an offer that names an endpoint only when it names
// the USID, and the TID where it gives one, that the network assigned to this terminal.
bool isForTheTerminal(const InCb& terminal, const IeEndPointId& endpoint) {
  if (!isPresent(endpoint)) return true;
  if (!isPresent(endpoint.usid)) return false;
  if (isPresent(endpoint.tid) && isPresent(endpoint.interp)) return isAddressed(terminal, endpoint);
  return hasUsid(terminal, endpoint);
}

TerminalChoice inGetCesVal(const InPcb& interface, const IeEndPointId& endpoint) {
  using enum Availability;
  const std::array<const InCb*, 2> terminals{findLink(interface, 0), findLink(interface, 1)};
  if (terminals[0] == nullptr || terminals[1] == nullptr) {
    logFault(terminals[0] == nullptr ? 14411 : 14412, 0,
             "inGetCesVal() failed, unable to access control block.");
    return {Busy};
  }
  const bool named = isPresent(endpoint);
  if (named && !isPresent(endpoint.usid)) return {NotAddressed};

  // USID 127, TID 63 or interpreter 1 may name both terminals: a busy one leaves the offer to the
  // other. Where every terminal that it names is busy, the first of them answers user busy, whether
  // the offer names it by its USID alone or with its TID, as where it names none.
  const bool byTid = named && isPresent(endpoint.tid) && isPresent(endpoint.interp);
  const InCb* busy = nullptr;
  for (const InCb* terminal : terminals) {
    const bool meant =
        !named || (byTid ? isAddressed(*terminal, endpoint) : hasUsid(*terminal, endpoint));
    if (!meant) continue;
    if (terminal->nmbCr == 0) return {Free, terminal->ces};
    if (busy == nullptr) busy = terminal;
  }
  if (busy != nullptr) return {Busy, busy->ces};
  return {NotAddressed};
}

// "User busy", unless the SETUP only repeats one that was taken.
void inGenRelComplete(Reception& rx) {
  if (rx.obtainCall(kNoBlockForRefusal) && rx.ntc->state == CallState::Null) {
    answerWithReleaseComplete(rx, rx.cause(QVL_CAUSE_USER_BUSY));
  }
}

// The terminal that has the offer of this reference. The network repeats an offer that nobody has
// answered when T303 runs out (Q.931 5.2.5.1); the other terminal was never offered it, and would
// refuse the channel that the first one's offer holds.
InCb* terminalWithOffer(const Reception& rx) {
  for (const U8 ces : {0, 1}) {
    InCb* terminal = findLink(rx.interface, ces);
    const InCallRefEnt* entry = terminal ? inFindCallRefEnt(*terminal, rx.callRef) : nullptr;
    if (entry != nullptr && entry->ntc->state != CallState::Null) return terminal;
  }
  return nullptr;
}

// A terminal that the Endpoint identifier does not name ignores the offer, on a bus of ours as when
// it is alone: it is not the one that the network chose (Q.931 5.2.5.1), and its "user busy" would
// be the cause with which the network clears a call that nobody here was offered.
Result moveToAddressedTerminal(Reception& rx) {
  if (InCb* terminal = terminalWithOffer(rx)) {
    rx.link = terminal;
    return kOk;
  }
  const auto [verdict, ces] = inGetCesVal(rx.interface, rx.pdu.body.setup.endPointId);
  if (verdict == Availability::NotAddressed) return kConsumed;
  InCb* terminal = findLink(rx.interface, ces);
  if (terminal == nullptr) {
    logFault(14158, ces, "InLiDatUDatIInd() failed, unable to access DLSAP.");
    return rx.refuse(alarms::kInvalidLinkParameter);
  }
  rx.link = terminal;
  if (verdict == Availability::Free) return kOk;

  if (!terminal->isUp()) {
    inChkDatLnk(*terminal, nullptr);
    return kConsumed;
  }
  inGenRelComplete(rx);
  return kFailed;
}

// ---- Refusing the offer ----

// RELEASE COMPLETE with the call's Cause, now or when the link has come up.
void refuseOffer(Reception& rx) {
  inChkDatLnk(*rx.link, rx.ntc);
  if (rx.link->state == InCbState::Establishing) rx.keepCall();
}

// `alarmNamesState` chooses the value of the alarm for a reference that is in use.
Result refuseBadOffer(Reception& rx, const IeCause& cause, S32 code, bool alarmNamesState = false) {
  if (!rx.obtainCall(noBlockForBadOffer(code))) return kFailed;
  if (rx.ntc->state != CallState::Null) {
    return inGenAlarm(alarms::kInvalidCallState,
                      alarmNamesState ? raw(rx.ntc->state) : rx.interface.suId);
  }
  rx.ntc->cause = cause;
  refuseOffer(rx);
  return kConsumed;
}

Result refuseInvalidContents(Reception& rx) {
  if (rx.follows(kAnswersEveryBadOffer)) {
    if (!rx.obtainCall(noBlockForBadOffer(14430))) return kFailed;
    if (rx.ntc->state == CallState::Null) {
      answerWithReleaseComplete(rx, rx.cause(QVL_CAUSE_INVALID_IE_CONTENTS));
    }
  }
  return rx.refuse(alarms::kInvalidBroadcastContents);
}

Result inChkUPduErr(Reception& rx) {
  IeCause error = rx.errorCause();
  switch (error.causeVal.val) {
    case QVL_CAUSE_MANDATORY_IE_MISSING: return refuseBadOffer(rx, error, 14431);
    case QVL_CAUSE_IE_UNKNOWN:
      if (!rx.follows(kAnswersEveryBadOffer) || !needsComprehension(rx.codec)) return kOk;
      return refuseBadOffer(rx, lackUnknownElement(error, rx.codec), 14432, true);
    case QVL_CAUSE_INVALID_IE_CONTENTS: return refuseInvalidContents(rx);
    default: return refuseBadOffer(rx, error, 14433);
  }
}

// ---- Taking it ----

// Makes the call known to the interface's upper SAP, if that can take it.
bool joinFixedSap(const Reception& rx) {
  InTSap* sap = findFixedSap(rx.interface);
  if (sap == nullptr) {
    inGenAlarm(alarms::kSapUnusable, rx.interface.fixSpId);
    return false;
  }
  const std::optional spInstId = inGetSpInstId(*sap);
  if (!spInstId) {
    inGenAlarm(alarms::kNoInstanceId, sap->spId);
    return false;
  }
  joinSap(*rx.ntc, *sap, *spInstId);
  return sap->isBound() && isCompatibleSetup(*sap, rx.pdu.body.setup);
}

// Without a link the call waits: the establish confirm decodes the kept SETUP again.
void present(Reception& rx) {
  const Call call = rx.call();
  call->ctld = &rx.ctld;
  call->setupMsg = std::move(rx.message);
  enter(call, CallState::CallPresent);

  switch (call.link.state) {
    case InCbState::Up: {
      auto event = eventFrom<ConEvnt>(rx.pdu.source(), call->tsap->swtch);
      indicateConnect(call, event);
      break;
    }
    case InCbState::Down: requestLink(call.link); break;
    case InCbState::Establishing: break;
    default:
      logFault(14162, raw(call.link.state),
               "InLiDatUDatInd() failed, incorrect state, dropping data");
      freeCall(call);
  }
}

Result takeOffer(Reception& rx) {
  const Call call = rx.call();
  SetupMsg& setup = rx.pdu.body.setup;
  call->flags = rx.decodeFlags();
  if (!isPresent(setup.chnlId)) {
    if (rx.follows(kAnswersEveryBadOffer)) {
      setCause(call->cause, QVL_CAUSE_NO_CHANNEL_AVAILABLE);
      refuseOffer(rx);
    } else {
      freeCall(call);
    }
    return kOk;
  }
  if (!joinFixedSap(rx)) {
    freeCall(call);
    return kFailed;
  }

  inLayer.inChnSelDir = SelectionDirection::ReceivedSetup;
  inSelectBChan(call, setup.bearCap, setup.chnlId);
  call->prefExc = setup.chnlId.prefExc.val == QVL_CHAN_EXCLUSIVE;
  if (selectionFailed(call)) {
    refuseOffer(rx);
  } else {
    present(rx);
  }
  return kOk;
}

Result receiveSetup(Reception& rx) {
  const MfErrCode bodyResult = rx.decodeBody();
  if (rx.interface.nmbCes > 1) {
    if (const Result result = moveToAddressedTerminal(rx); result != kOk) {
      return okIfConsumed(result);
    }
  } else if (!isForTheTerminal(*rx.link, rx.pdu.body.setup.endPointId)) {
    // Another terminal of the bus is meant; its answer is its own.
    return kOk;
  }
  // A terminal whose link is being deleted takes no part in an offer: the link would be asked for
  // again, or held, for the call.
  if (rx.link->delPend) return kOk;
  if (!rx.interface.p2mp && !rx.link->isUp()) return rx.refuse(alarms::kInvalidLinkState);

  rx.link->gcrFlag = rx.flag;
  if (const Result result = isClean(bodyResult) ? kOk : inChkUPduErr(rx); result != kOk) {
    return result;
  }
  if (isMemoryShort(rx.interface.pst)) {
    inGenLmStaInd(alarms::kLowMemory);
    return kFailed;
  }

  countReceived(rx.interface, Msg::Setup);
  if (!rx.obtainCall(kNoBlockForOffer)) return kFailed;
  if (rx.ntc->state != CallState::Null) {
    return inGenAlarm(alarms::kInvalidCallState, raw(rx.ntc->state));
  }
  return takeOffer(rx);
}

Result checkInterface(const Reception& rx) {
  if (rx.ctld.isPrimaryRate() || rx.ctld.isRestarting()) {
    return inGenAlarm(alarms::kRestartPending, rx.ctld.ctldId);
  }
  if (!rx.follows(kTakesBroadcasts) && !rx.follows(kIsPrimaryRateOnly)) {
    return rx.refuse(alarms::kBroadcastUnsupported);
  }
  const bool takes = rx.follows(kTakesBroadcasts) && !rx.interface.isNetwork();
  return takes ? kOk : rx.refuse(alarms::kInvalidMessage);
}

Result receive(Reception& rx) {
  if (checkInterface(rx) != kOk) return kFailed;
  inTrcBuf(*rx.link, QVL_Q931_TRACE_RECEIVED, rx.message);
  if (rx.octets.size() < headerSize(rx.interface.crLen)) {
    logFault(14157, rx.message.length(), "InLiDatUDatInd() failed, incorrect packet received.");
    return rx.refuse(alarms::kMessageTooShort);
  }
  if (rx.decodeHeader() != MfErrCode::Ok) {
    mfPrntErr(rx.codec);
    return rx.refuse(alarms::kDecodeError);
  }

  // The dummy call reference counts as the global one here.
  if (rx.header.callRefLen.val > rx.interface.crLen || !rx.readCallReference()) {
    rx.refuse(alarms::kInvalidReference);
    return kOk;
  }
  const bool withoutCall = rx.callRef == 0;
  if (withoutCall && !rx.follows(kTakesBroadcastsWithoutCall)) {
    return rx.refuse(alarms::kInvalidReference);
  }
  if (rx.flag || !rx.is(Msg::Setup, Msg::Notify, Msg::Facility)) {
    return rx.refuse(alarms::kInvalidMessage);
  }
  if (withoutCall) return inChkUGCallRef(rx);
  return rx.is(Msg::Setup) ? receiveSetup(rx) : rx.refuse(alarms::kInvalidMessage);
}

Result unitDataIndication(Pst* /*pst*/, S16 suId, U8 ces, Buffer* mBuf) {
  Message message(mBuf);
  traceLine(QVL_TRACE_LOWER, "InLiDatUDatInd(pst, suId=%d, ces=%d, mBuf)\n", suId, ces);

  InCb* link = inGetCBPtr(suId, ces);
  if (link == nullptr) {
    logBadParameter(14154, ces, "InLiDatUDatInd() failed, invalid ces.");
    return inGenAlarm(alarms::kInvalidLinkParameter, suId);
  }
  InCtldPcb* ctld = findCtld(suId);
  if (ctld == nullptr) {
    logBadParameter(14156, suId, "InLiDatUDatInd() failed, invalid suId.");
    return inGenAlarm(alarms::kInvalidSuId, suId);
  }

  Reception rx(*link, *ctld, std::move(message));
  return receive(rx);
}

}  // namespace

Result InLiDatUDatInd(Pst* pst, S16 suId, U8 ces, Buffer* mBuf) {
  return admit(unitDataIndication, pst, suId, ces, mBuf);
}

}  // namespace qvl
