#include "q931/core/link/endpoint.h"

#include "q931/core/call_references.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/terminal_management.h"

namespace qvl {
namespace {

constexpr U16 kSpidAttempts = 2;

void sendInformation(InCb& link, Pdu& pdu) {
  inEncSendMsg(link, dummyHeader(pdu.index), pdu.body, kMfNoSide);
}

void sendSpid(InCb& link) {
  Pdu pdu = defaultPdu(Msg::Information, link.interface->swtch);
  IeSpid& element = pdu.body.information.spid;
  include(element);
  setOctets(element.spid, std::span(link.spid.val).first(link.spid.len));
  sendInformation(link, pdu);
  inStartCbTmr(LinkTimer::TSpid, link);
}

// Each request, the first or one that the network prompts, is repeated once on TSPID.
void beginInitialisation(InCb& link) {
  link.epState = InEpState::SpidSent;
  link.mimCnt = 0;
  sendSpid(link);
}

bool asksForSpid(const InformationMsg& information) {
  return isPresent(information.infoReq) &&
         hasValue(information.infoReq.infoReqInd, QVL_INFO_REQUEST_PROMPT);
}

bool rejectsSpid(const InformationMsg& information) {
  return isPresent(information.cause[0]) &&
         hasValue(information.cause[0].causeVal, QVL_CAUSE_INVALID_IE_CONTENTS);
}

// The identifiers are the terminal's even when no upper SAP is there to hear of them: the network
// has assigned them, and nothing would ask again.
Result acceptIdentifiers(InCb& link, const Pdu& pdu) {
  const InPcb& interface = *link.interface;
  const IeEndPointId& endpoint = pdu.body.information.endPointId;
  takeEndpointIdentifiers(link, endpoint.usid.val, endpoint.tid.val);
  link.epState = InEpState::Done;

  const bool heard = forEachListeningSap(interface, [&](InTSap& sap) {
    auto event = eventFrom<CnStEvnt>(pdu.source(), sap.swtch);
    InUiIntCnStInd(&sap.pst, sap.suId, 0, 0, &event, QVL_MSG_INFORMATION, interface.suId, link.ces);
  });
  Result result = kOk;
  if (!heard) {
    logFault(14758, interface.fixSpId, "inInitEndPoint() failed, unable to obtain TSAP.");
    result = inGenAlarm(alarms::kSapUnusable, interface.fixSpId);
  }
  forEachCall(link, sendSetupHeldForInitialisation);
  return result;
}

// The terminal is left without identifiers until its next link: the calls that waited end.
Result failInitialisation(InCb& link, InAlarm alarm, U16 value) {
  link.epState = InEpState::ToDo;
  const Result result = inGenAlarm(alarm, value);
  forEachCall(link, endSetupHeldForInitialisation);
  return result;
}

Result takeAnswer(InCb& link, const Pdu& pdu) {
  const InformationMsg& information = pdu.body.information;
  // An INFORMATION that neither asks, nor refuses, nor gives identifiers does not answer the SPID:
  // TSPID goes on waiting for the answer.
  if (!asksForSpid(information) && !rejectsSpid(information) &&
      !isPresent(information.endPointId)) {
    return kOk;
  }
  stop(link, LinkTimer::TSpid);
  if (asksForSpid(information)) {
    beginInitialisation(link);
    return kOk;
  }
  if (!rejectsSpid(information)) return acceptIdentifiers(link, pdu);
  forgetEndpointIdentifiers(link);
  return failInitialisation(link, alarms::kSpidRejected, link.suId);
}

void echoRejection(InCb& link, const InformationMsg& received) {
  Pdu pdu = defaultPdu(Msg::Information, link.interface->swtch);
  mfFillElmt(pdu.body.information.cause[0], received.cause[0]);
  sendInformation(link, pdu);
}

// Counts an expiry of TSPID. True, and the count starts afresh, if it was the last.
bool isLastAttempt(InCb& link) {
  if (++link.mimCnt < kSpidAttempts) return false;
  link.mimCnt = 0;
  return true;
}

}  // namespace

void takeEndpointIdentifiers(InCb& link, U8 usid, U8 tid) {
  link.epId2 = usid;
  link.epId1 = tid;
  link.epAssigned = true;
}

void forgetEndpointIdentifiers(InCb& link) {
  link.epId1 = link.epId2 = 0;
  link.epAssigned = false;
}

Result inInitEndPoint(InCb& link, const Pdu* information) {
  if (findCtld(link.suId) == nullptr) {
    logFault(14757, link.suId, "inInitEndPoint() failed, unable to access DLSAP.");
    return inGenAlarm(alarms::kNoInterface, link.suId);
  }
  // A deleted link stays for its calls alone: neither its return nor the network's prompt starts
  // an initialisation on it.
  if (link.delPend) return kOk;
  const bool byInformation = kInitialisesWithInformation.has(link.interface->swtch);

  switch (link.epState) {
    case InEpState::ToDo:
      if (link.spid.len != 0) beginInitialisation(link);
      break;
    case InEpState::SpidSent:
      if (information != nullptr) return takeAnswer(link, *information);
      sendSpid(link);
      break;
    case InEpState::Done:
      if (information == nullptr || asksForSpid(information->body.information)) {
        beginInitialisation(link);
      } else if (byInformation && rejectsSpid(information->body.information)) {
        echoRejection(link, information->body.information);
      }
      break;
    case InEpState::Unused:
    case InEpState::Assigned: break;
  }
  return kOk;
}

Result inPrcTSpid(InCb& link) {
  const InPcb& interface = *link.interface;
  if (kInitialisesWithMim.has(interface.swtch)) {
    if (isLastAttempt(link)) {
      inGenAlarm(alarms::kEndpointInitFailed, link.suId);
      endMimInitialisation(link, InEpState::Unused);
    } else if (interface.mimInit) {
      inGenMimInitReq(link);
    }
  } else if (kInitialisesWithInformation.has(interface.swtch) && isLastAttempt(link)) {
    failInitialisation(link, alarms::kSpidGivenUp, interface.suId);
  } else {
    sendSpid(link);
  }
  return kOk;
}

void endMimInitialisation(InCb& link, InEpState outcome) {
  link.epState = outcome;
  if (link.isUp()) forEachCall(link, sendSetupHeldForInitialisation);
}

void stopSpidTimer(InCb& link) {
  if (!kRegistersSpid.has(link.swtch)) return;
  if (link.epState == InEpState::SpidSent) link.epState = InEpState::ToDo;
  if (link.epState == InEpState::ToDo) stopEvery(link, LinkTimer::TSpid);
}

}  // namespace qvl
