// Sending FACILITY and REGISTER in the variants that have no procedure of their own (Q.932 6.3).
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/maintenance/facility.h"

namespace qvl {
namespace {

// On calls of these variants the host's octets follow the header as they are; the others have the
// event converted and encoded element by element.
constexpr VariantSet kSendsPlainFacilityData{1, 2, 3, 4, 6, 14};

constexpr const char* kNoInterfaceText = "inPrcStndFacReq() Failed, unable to access DLSAP";

// The header, then the octets of `facData`. Neither is checked against the variant's catalogue.
Message encodePlain(const InCb& link, const PduHdr& header, const FacEvnt& event) {
  MfCb codec;
  // Switched off before the header is encoded, so that a message type the variant does not list
  // still gets through.
  codec.chk = false;
  MfOctets octets;
  if (mfEncHdr(codec, header, octets, link.interface->swtch, kMfNoClass) != MfErrCode::Ok) {
    mfPrntErr(codec);
    return {};
  }
  // Without `facData` the message is the header alone. An empty result means that the header could
  // not be encoded or no message could be created.
  if (isPresent(event.facData)) {
    for (const U8 octet : octetsOf(event.facData.data)) octets.put(octet);
  }
  return Message::create(link.pst.region, link.pst.pool, octets.view());
}

bool isOfFacilityFamily(Msg message) {
  return message == Msg::Facility || message == Msg::Type6A || message == Msg::Type72 ||
         message == Msg::Register;
}

// Only a message that goes out is counted as sent.
Result sendOnCall(Call call, const FacEvnt& event, Msg message) {
  if (call.follows(kSendsPlainFacilityData)) {
    Message plain = encodePlain(call.link, headerOf(call, message), event);
    if (plain) countSent(call.interface, message);
    inSendMsg(call.link, std::move(plain));
    return kOk;
  }
  Pdu pdu = pduFrom(message, event, call.swtch());
  IeCause refusal{};
  Message encoded = encode(call, pdu, &refusal);
  if (!encoded) {
    logFault(14836, kFailed, "inPrcStndFacReq() failed, not able to build message.");
    // The host hears why, as of a request that fails its check, and the call goes on.
    if (isPresent(refusal)) inGenStaCfm(call, refusal);
    return kFailed;
  }
  countSent(call.interface, message);
  inSendMsg(call.link, std::move(encoded));
  return kOk;
}

// On a link that is down, a permanent interface gives the call up, while one that is not permanent
// keeps the REGISTER and brings the link up. A restarting link refuses in either case.
Result registerOnLink(Call call, U16 callRef, const FacEvnt& event) {
  InCb& link = call.link;
  if (link.isRestarting() || (!link.isUp() && call.interface.dlPerm)) {
    return inGenRelInd(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  }
  // The reference is entered before the header is built, for the header is made from the call.
  if (inInsCallRefEnt(link, callRef, call) != kOk) {
    return inGenStaCfm(call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  call->evntType = QVL_MSG_REGISTER;
  call->byRegister = true;
  if (link.isUp()) return sendOnCall(call, event, Msg::Register);

  // The REGISTER waits with its call and not in the link's `pendMsg`, where a later message would
  // replace it. It is encoded plainly in every variant. The link is requested only from Down; in
  // another state it just waits.
  call->rxMsg = encodePlain(link, headerOf(call, Msg::Register), event);
  if (link.state == InCbState::Down) requestLink(link);
  return kOk;
}

// The call exists already, so each refusal here is a status confirm on that call with a cause that
// tells the reasons apart. The SAP and the interface must be of the same variant, because the
// event is converted by it.
Result routeRegister(InNtc& call, const FacEvnt& event, S16 dChan) {
  InCb* link = dChan != kNoInterface ? inGetCBPtr(dChan, 0) : nullptr;
  if (link == nullptr) return inGenStaCfm(call, QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  call.ctld = findCtld(link->suId);
  if (call.ctld == nullptr) {
    logBadParameter(14830, link->suId, kNoInterfaceText);
    return inGenStaCfm(call, QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  }
  if (call.tsap->swtch != link->interface->swtch) {
    return inGenStaCfm(call, QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  }
  // Taken last, so that a request refused above uses up no reference.
  const std::optional callRef = inGetCalRef(*link);
  if (!callRef) return inGenStaCfm(call, QVL_CAUSE_USER_BUSY);
  return registerOnLink(Call(call, *link), *callRef, event);
}

// REGISTER opens a call, which stays in the Null state. It never takes the id of another.
Result openWithRegister(Requester from, const FacEvnt& event, S16 dChan) {
  std::optional<U32> spInstId = from.spInstId;
  // An id of 0 asks for a new one. If the host gives 7 and no call of the SAP has it, the call
  // gets 7; if 7 is in use, a fresh id is drawn.
  if (from.spInstId == 0 || findCallBySpInstId(from.sap, from.spInstId) != nullptr) {
    spInstId = inGetSpInstId(from.sap);
  }
  if (!spInstId) return refuseWithoutCall(from.sap, from.suInstId, QVL_CAUSE_RESOURCE_UNAVAILABLE);
  InNtc* call = inGetNtc(from.sap, *spInstId);
  if (call == nullptr) {
    return logFault(14828, static_cast<S32>(*spInstId),
                    "InPrcStndFacReq failed, unable to allocate resource.");
  }
  // The call is entered under its id and given the host's before it is routed, since routing may
  // already answer the host about it.
  inInsInstIdEnt(from.sap, *call);
  setSuInstId(*call, from.suInstId);
  return routeRegister(*call, event, dChan);
}

// The call brings its own data link, so the request's `dChan` plays no part here. A call that is
// not found is refused by the ids in the request.
Result sendOnExistingCall(Requester from, const FacEvnt& event, Msg message) {
  InNtc* call = inFindNtc(from.sap, from.suInstId, from.spInstId);
  if (call == nullptr) {
    logBadParameter(14829, raw(from.sap.state),
                    "inPrcStndFacReq() failed, Invalid call reference.");
    return refuseUnknownCall(from);
  }
  InCtldPcb* ctld = findCtld(call->cb->suId);
  if (ctld == nullptr) {
    logBadParameter(14832, call->cb->suId, kNoInterfaceText);
    return inGenStaCfm(*call, QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  }
  // Filled in only where it is missing: a call that already has an interface keeps it, which on
  // NFAS need not be the one of its D channel.
  if (call->ctld == nullptr) call->ctld = ctld;
  // When the link does not carry the call now, the request ends here with kOk and nothing is sent.
  if (!linkCarries(*call)) return kOk;

  if (isOfFacilityFamily(message)) return sendOnCall(Call(*call), event, message);
  logBadParameter(14835, raw(message), "inPrcStndFacReq() failed, Invalid evntType.");
  return inGenStaCfmNoNtc(from.sap, from.suInstId);
}

}  // namespace

// A length equal to the size of the array still fits; one octet more is too long. Absent data is
// never too long, whatever its length says.
bool hasOverlongData(const FacEvnt& event) {
  const TknStr136& data = event.facData.data;
  return isPresent(event.facData) && isPresent(data) && data.len > sizeof data.val;
}

Result sendPlainFacility(InCb& link, const FacEvnt& event) {
  Message message = encodePlain(link, dummyHeader(Msg::Facility), event);
  countSent(*link.interface, Msg::Facility);
  if (!message) return kOk;

  // A newer FACILITY replaces one still waiting, whatever the link's state: even if this one is
  // sent or dropped at once, the older does not follow it.
  link.pendMsg.reset();
  if (link.isUp()) {
    inSendMsg(link, std::move(message));
  } else if (link.isRestarting()) {
    inDropData(message);
  } else {
    // In a state other than up or restarting the message waits, and only a link that is down is
    // requested, so one already being established is not asked again.
    link.pendMsg = std::move(message);
    if (link.state == InCbState::Down) requestLink(link);
  }
  return kOk;
}

Result inPrcStndFacReq(S16 spId, U32 suInstId, U32 spInstId, const FacEvnt& event, U8 evntType,
                       S16 dChan, U8 ces) {
  // `dChan` may be kNoInterface, because only a REGISTER needs it to find its link.
  if (!isSapId(spId) || (!isInterfaceId(dChan) && dChan != kNoInterface) || !isCes(ces)) {
    logFault(14827, spId, "inPrcStndFacReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = findSap(spId);
  if (sap == nullptr || !sap->isBound()) {
    logBadParameter(14834, sap != nullptr ? raw(sap->state) : 0,
                    "inPrcStndFacReq() failed, Invalid or unknown upper SAP state.");
    return inGenAlarm(alarms::kInvalidSapState, spId);
  }
  const Requester from{*sap, suInstId, spInstId};
  // REGISTER goes its own way before any call is looked up, for it opens a call; every other type
  // needs one that exists.
  if (evntType == QVL_MSG_REGISTER) return openWithRegister(from, event, dChan);
  return sendOnExistingCall(from, event, Msg{evntType});
}

}  // namespace qvl
