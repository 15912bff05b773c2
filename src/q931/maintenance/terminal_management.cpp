#include "q931/maintenance/terminal_management.h"

#include <algorithm>

#include "q931/call/channel/identification.h"
#include "q931/core/cause.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/service.h"
#include "q931/maintenance/terminal_messages.h"

namespace qvl {
namespace {

using enum InBriSrvState;

bool is(const TknU8& token, auto value) { return hasValue(token, raw(value)); }

// The terminal's service state, as one of the D channel.
SrvEvnt dChannelStatus(const InCb& link, const InCtldPcb& ctld) {
  SrvEvnt event{};
  include(event.chgStatus);
  set(event.chgStatus.newStatus, serviceStatusOf(link));
  set(event.chgStatus.pref, QVL_CHANGE_PREF_CHANNEL);
  include(event.chnlId);
  set(event.chnlId.dChanInd, QVL_CHAN_IS_D_CHANNEL);
  nameInterface(event.chnlId, ctld.intfId);
  return event;
}

Result inGenMimSrvEvnt(InCb& link) {
  const InCtldPcb* ctld = findCtld(link.suId);
  if (ctld == nullptr) {
    return logFault(14346, link.suId, "inGenMimSrvEvnt() failed, unable to access DLSAP.");
  }
  return inGenSrvEvnt(link, dChannelStatus(link, *ctld));
}

Result inGenMimSrvCfmEvnt(InCb& link) {
  const InCtldPcb* ctld = findCtld(link.suId);
  if (ctld == nullptr) {
    return logFault(14347, link.suId, "inGenMimSrvCfmEvnt() failed, unable to access DLSAP.");
  }
  return inGenSrvCfmEnvt(static_cast<S16>(link.srvSpId), dChannelStatus(link, *ctld), link.suId,
                         link.ces);
}

bool inMimCmpId(const InCb& link, const TknStr24& value) {
  return !octetsOf(value).empty() && std::ranges::equal(octetsOf(value), octetsOf(link.spid));
}

// A network that does not initialise terminals tells one that asks.
Result declineInitialisation(InCb& link, const IeCs6Id7A& mim) {
  if (!link.isNetwork() || !is(mim.opClass, MimClass::Management) ||
      !is(mim.operation, MimOperation::Initialise)) {
    return kOk;
  }
  Pdu complete = defaultPdu(Msg::ReleaseComplete, link.swtch);
  IeCause& cause = complete.body.releaseComplete.cause[0];
  cause = plainCause(QVL_LOCATION_PUBLIC_LOCAL, QVL_CAUSE_MESSAGE_TYPE_UNKNOWN);
  return sendWithCause(link, globalHeader(link, Msg::ReleaseComplete, !link.gcrFlag), complete,
                       cause, kMfNoClass);
}

// Each fault is rejected, and the message is served all the same.
void checkForm(InCb& link, const IeCs6Id7A& mim) {
  if (!isPresent(mim.checkOctet) || !isPresent(mim.secondOctet) || !isPresent(mim.opClass) ||
      !isPresent(mim.msgKind) || !isPresent(mim.operation)) {
    inGenMimRej(link, MimRejection::Malformed);
  }
  if (mim.checkOctet.val != kMimCheckOctet) inGenMimRej(link, MimRejection::Malformed);
  if (mim.secondOctet.val != kMimSecondOctet) inGenMimRej(link, MimRejection::BadSecondOctet);
}

Result onReject(InCb& link, const IeCs6Id7A& mim) {
  if (!is(mim.msgKind, MimKind::Reject)) return inGenMimRej(link, MimRejection::Unexpected);
  if (link.isNetwork() || !is(mim.operation, MimRejection::Malformed)) return kOk;

  stopEvery(link, LinkTimer::TSpid);
  if (link.epState != InEpState::SpidSent) return kOk;
  inGenAlarm(alarms::kEndpointInitFailed, link.suId);
  endMimInitialisation(link, InEpState::Unused);
  return kOk;
}

bool isRequestOutstanding(const InCb& link) {
  return link.epState == InEpState::SpidSent && isRunning(link, LinkTimer::TSpid);
}

// A terminal whose own request is outstanding waits for the answer to it, or for TSPID: stopping
// TSPID there would leave it waiting for good, placing no calls, when the network asks because it
// has no identifiers for the SPID offered.
//
// The network answers a SPID it has no identifiers for with a request of its own. While that is
// outstanding, a terminal's repeated offer is answered with the request again, but TSPID and its
// count go on: were each offer to start the request afresh, a terminal that starts again whenever
// the network asks would trade requests with the network for ever.
//
// A deleted link stays for its calls alone: the network assigns its terminal nothing, as it asks
// for nothing there.
Result onInitialise(InCb& link, const IeCs6Id7A& mim) {
  if (link.delPend) return kOk;
  if (!link.isNetwork() && link.epState == InEpState::SpidSent) return kOk;
  const bool repeated = link.isNetwork() && isRequestOutstanding(link);
  if (link.isNetwork() && inMimCmpId(link, mim.paramVal)) {
    stopEvery(link, LinkTimer::TSpid);
    return inGenMimAssign(link);
  }
  if (repeated) return repeatMimInitReq(link);

  stopEvery(link, LinkTimer::TSpid);
  link.mimCnt = 0;
  return inGenMimInitReq(link);
}

// The peer tells the status, or asks for it. Its result that puts the terminal out of service is
// the answer to our own request, which both sides send: an error there only drew a reject back.
Result takeStatus(InCb& link, const IeCs6Id7A& mim, bool inService) {
  if (link.termRdy == OutByRequest && !inService && is(mim.msgKind, MimKind::FinalResult)) {
    return kOk;
  }
  if (is(mim.msgKind, MimKind::FinalResult) || is(mim.msgKind, MimKind::PartialResult)) {
    return inGenMimErr(link, kMimInvalidValue, mim);
  }
  if (link.termRdy == InService && !inService) {
    inRstJob(link, InRstJobKind::Terminal, 0, link.suId);
    link.termRdy = OutByNetwork;
  } else if (link.termRdy == OutByNetwork && inService) {
    link.termRdy = InService;
  }
  inGenMimSrvRes(link);
  return inGenMimSrvEvnt(link);
}

// The peer answers our wish to return to service.
Result endReturn(InCb& link, const IeCs6Id7A& mim, bool inService) {
  if (link.termRdy == ReturningFromRequest && is(mim.msgKind, MimKind::Reject)) {
    link.termRdy = InService;
  } else {
    link.termRdy = inService ? InService : OutByNetwork;
    if (!is(mim.msgKind, MimKind::FinalResult)) inGenMimSrvRes(link);
  }
  return inGenMimSrvCfmEvnt(link);
}

Result onService(InCb& link, const IeCs6Id7A& mim) {
  const std::span<const U8> value = octetsOf(mim.paramVal);
  if (value.empty() ||
      (value[0] != QVL_CHANGE_STATUS_IN_SERVICE && value[0] != QVL_CHANGE_STATUS_OUT_OF_SERVICE)) {
    return inGenMimErr(link, kMimInvalidValue, mim);
  }

  const bool inService = value[0] == QVL_CHANGE_STATUS_IN_SERVICE;
  switch (link.termRdy) {
    case InService:
    case OutByRequest:
    case OutByNetwork: return takeStatus(link, mim, inService);
    case ReturningFromRequest:
    case ReturningFromNetwork: return endReturn(link, mim, inService);
    case Unknown: break;
  }
  return logFault(14350, raw(link.termRdy), "inMimGlobal() failed, incorrect service state.");
}

Result onManagement(InCb& link, const IeCs6Id7A& mim) {
  if (is(mim.operation, MimOperation::Initialise)) return onInitialise(link, mim);
  if (is(mim.operation, MimOperation::Service) && is(mim.paramId, MimParameter::ServiceStatus)) {
    return onService(link, mim);
  }
  return inGenMimRej(link, MimRejection::Unexpected);
}

Result onCallQuery(InCb& link, const IeCs6Id7A& mim) {
  if (!is(mim.operation, MimOperation::ReportCalls)) {
    return inGenMimRej(link, MimRejection::Unexpected);
  }
  return link.isNetwork() ? inGenMimRej(link, MimRejection::Malformed) : inGenMimCRVRes(link);
}

Result takeIdentifiers(InCb& link, std::span<const U8> identifiers) {
  if (identifiers.size() < 2) return inGenMimRej(link, MimRejection::Unexpected);
  stopEvery(link, LinkTimer::TSpid);
  takeEndpointIdentifiers(link, identifiers[0], identifiers[1]);
  inGenMimAckUsid(link);

  const auto interfaceAndCes = static_cast<U8>((link.suId & 0x3F) | link.ces << 6);
  inGenLmStaInd(alarms::kEndpointAssigned, interfaceAndCes, link.epId2, link.epId1);
  endMimInitialisation(link, InEpState::Assigned);
  return kOk;
}

Result onAssignment(InCb& link, const IeCs6Id7A& mim) {
  if (!is(mim.operation, MimOperation::Initialise)) {
    return inGenMimRej(link, MimRejection::Unexpected);
  }
  if (!link.isNetwork()) {
    // A deleted link stays for its calls alone, and its terminal is initialised no more.
    if (!is(mim.paramId, MimParameter::Identifiers) || link.delPend) return kOk;
    return takeIdentifiers(link, octetsOf(mim.paramVal));
  }

  const bool acknowledged = is(mim.msgKind, MimKind::FinalResult);
  link.epState = acknowledged ? InEpState::Assigned : InEpState::ToDo;
  return acknowledged ? kOk : inGenMimErr(link, kMimInvalidValue, mim);
}

}  // namespace

Result inMimGlobal(InCb& link) {
  const IeCs6Id7A& mim = link.gcrMsg->body.mim.cs6Id7A;
  if (!link.interface->mimInit) return declineInitialisation(link, mim);

  checkForm(link, mim);
  switch (MimClass{mim.opClass.val}) {
    case MimClass::Reject: return onReject(link, mim);
    case MimClass::Management: return onManagement(link, mim);
    case MimClass::CallQuery: return onCallQuery(link, mim);
    case MimClass::Assignment: return onAssignment(link, mim);
  }
  return inGenMimRej(link, MimRejection::Malformed);
}

Result inBriDChanSrvReq(InCb& link, SrvEvnt& event, S16 spId) {
  const U8 wanted = event.chgStatus.newStatus.val;
  if (link.termRdy == Unknown) {
    logFault(14338, raw(link.termRdy), "inBriDChanSrvReq() failed, unknown service state.");
    return kOk;
  }

  if (link.termRdy == InService && wanted == QVL_CHANGE_STATUS_OUT_OF_SERVICE) {
    link.termRdy = OutByRequest;
    return inGenMimSrvMsg(link, wanted);
  }
  if (link.termRdy != OutByRequest && link.termRdy != OutByNetwork) return kOk;

  if (wanted == QVL_CHANGE_STATUS_IN_SERVICE) {
    link.termRdy = link.termRdy == OutByRequest ? ReturningFromRequest : ReturningFromNetwork;
    link.srvSpId = spId;
    return inGenMimSrvRes(link);
  }
  if (link.termRdy == OutByRequest) return kOk;
  link.termRdy = OutByRequest;
  return inGenMimSrvRes(link);
}

}  // namespace qvl
