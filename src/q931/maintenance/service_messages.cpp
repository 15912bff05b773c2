// Sending SERVICE and its acknowledgement, repeating SERVICE, and telling call control.
#include "q931/call/channel/identification.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

// The variants whose codec has SERVICE: elsewhere its encoding fails, and T332 would only repeat
// that.
constexpr VariantSet kSendsService{3, 4, 6};
constexpr VariantSet kAcknowledgesService{2, 3, 4, 5, 6, 18};

// True, with an alarm, if the element names an interface that the NFAS group does not have.
bool namesStranger(const InPcb& interface, const IeChnlId& chnlId) {
  if (!interface.nfas || !isPresent(chnlId.intIdent)) return false;
  if (inSearchIntId(interface, chnlId.intIdent.val) != nullptr) return false;
  inGenAlarm(alarms::kUnknownChannel, interface.suId);
  return true;
}

// The link on which SERVICE for a channel of the interface is repeated. Reports why there is none.
InCb* linkForRepetition(const InCtldPcb& ctld) {
  constexpr const char* kText = "inNetT332() failed, unable to access DLSAP.";
  const InPcb* interface = findSignallingInterface(ctld);
  if (interface == nullptr) {
    logFault(ctld.nfas ? 14512 : 14510, ctld.nfas ? ctld.sigId : ctld.ctldId, kText);
    return nullptr;
  }
  if (ctld.nfas) {
    InCb* active = inGetSigCb(*interface);
    if (active == nullptr) inGenAlarm(alarms::kNoSignallingLink, interface->suId);
    return active;
  }

  InCb* link = inGetCBPtr(interface->suId, 0);
  if (link == nullptr) {
    logFault(14511, interface->suId, kText);
    return nullptr;
  }
  if (link->isUp()) return link;
  inGenAlarm(alarms::kInvalidLinkState, link->suId);
  return nullptr;
}

}  // namespace

IeChnlId serviceChnlId(const InCb& link, const InCtldPcb& ctld, const InBChan& channel) {
  IeChnlId chnlId{};
  inFillChnlId(ctld.intfId, chnlId, ctld.isPrimaryRate(), static_cast<U8>(channel.chnl));
  set(chnlId.intType, QVL_INT_TYPE_PRIMARY);
  if (ctld.ctldId == link.suId) {
    nameNoInterface(chnlId);
  } else {
    nameInterface(chnlId, ctld.intfId);
  }
  return chnlId;
}

Result inGenSrvReq(InCb& link, InBChan& channel, const IeChnlId& chnlId, U8 status) {
  if (findCtld(link.suId) == nullptr) {
    return logFault(14792, link.suId, "inGenSrvReq() failed, unable to access DLSAP.");
  }
  if (!kSendsService.has(link.swtch) || namesStranger(*link.interface, chnlId)) return kOk;

  Pdu pdu = defaultPdu(Msg::Service, link.swtch);
  ServiceMsg& service = pdu.body.service;
  mfFillElmt(service.chnlId, chnlId);
  include(service.chgStatus);
  set(service.chgStatus.newStatus, status);
  set(service.chgStatus.pref, QVL_CHANGE_PREF_CHANNEL);

  stopEvery(channel, ChannelTimer::T332);
  inStartBChTmr(ChannelTimer::T332, channel);
  return send(link, globalHeader(link, Msg::Service, false, kMaintenanceProtDisc), pdu);
}

PduHdr serviceAckHeader(const InCb& link) {
  const bool national = kUsesNationalDiscriminator.has(link.swtch);
  return globalHeader(link, Msg::ServiceAck, !link.gcrFlag,
                      national ? kNationalMaintenanceProtDisc : kMaintenanceProtDisc);
}

Pdu acknowledgementOf(const InCb& link, const ServiceMsg& service, U8 status,
                      const InBChan* channel) {
  Pdu pdu = pduFrom(Msg::ServiceAck, service, link.swtch);
  set(pdu.body.serviceAck.chgStatus.newStatus, status);
  IeChnlId& chnlId = pdu.body.serviceAck.chnlId;
  if (channel != nullptr && !isEchoable(chnlId, link.swtch)) {
    nameByNumber(chnlId, QVL_CHAN_TYPE_B, static_cast<U8>(channel->chnl));
  }
  return pdu;
}

Result inGenSrvAck(InCb& link, const ServiceMsg& service, U8 status, const InBChan* channel) {
  if (findCtld(link.suId) == nullptr) {
    return logFault(14794, link.suId, "inGenSrvAck() failed, unable to access DLSAP.");
  }
  if (!kAcknowledgesService.has(link.swtch) || namesStranger(*link.interface, service.chnlId)) {
    return kOk;
  }
  Pdu acknowledgement = acknowledgementOf(link, service, status, channel);
  return send(link, serviceAckHeader(link), acknowledgement);
}

Result refuseMaintenance(InCb& link, U8 cause, std::optional<U8> diagnostic) {
  IeCause element;
  inSetCause(link, element, cause, diagnostic ? 1 : 0, diagnostic.value_or(0));
  inGenStaNoNtc(link, element, kGlobalCallRef, link.gcrFlag);
  return kOk;
}

void inGenSrvMsgAll(InCb& link) {
  const InPcb& interface = *link.interface;
  if (!interface.nfas && findCtld(interface.suId) == nullptr) {
    logFault(14809, interface.suId, "inGenSrvMsgAll() failed, unable to access DLSAP.");
  }
  for (const InCtldPcb* ctld : interfacesOf(interface)) {
    for (InBChan& channel : ctld->bChan) {
      const bool maintained = channel.state == InBChanState::Maintenance;
      if (!maintained && channel.state != InBChanState::OutOfService) continue;

      IeChnlId chnlId{};
      inInsrtChnlId(*ctld, chnlId, static_cast<U8>(channel.chnl));
      if (!interface.nfas) nameNoInterface(chnlId);
      inGenSrvReq(link, channel, chnlId,
                  maintained ? QVL_CHANGE_STATUS_MAINTENANCE : QVL_CHANGE_STATUS_OUT_OF_SERVICE);
    }
  }
}

Result inGenSrvEvnt(InCb& link, const SrvEvnt& event) {
  const InPcb& interface = *link.interface;
  if (findCtld(link.suId) == nullptr) {
    return logFault(14806, link.suId, "inGenSrvEvnt() failed, unable to access DLSAP.");
  }
  const bool heard = forEachListeningSap(interface, [&](InTSap& sap) {
    SrvEvnt copy = interface.fixTSap ? event : eventFrom<SrvEvnt>(event, sap.swtch);
    InUiIntSrvInd(&sap.pst, sap.suId, &copy, link.suId, link.ces);
  });
  if (heard) return kOk;
  return logFault(14807, interface.fixSpId, "inGenSrvEvnt() failed, unable to access TSAP.");
}

Result inGenSrvCfmEnvt(S16 spId, const SrvEvnt& event, S16 dChan, U8 ces) {
  InTSap* sap = findSap(spId);
  if (sap == nullptr) {
    logFault(14808, spId, "inGenSrvCfmEnvt() failed, unable to access TSAP.");
    return inGenAlarm(alarms::kSapUnusable, spId);
  }
  auto confirm = eventFrom<SrvEvnt>(event, sap->swtch);
  InUiIntSrvCfm(&sap->pst, sap->suId, &confirm, dChan, ces);
  return kOk;
}

// SERVICE for a B channel was not acknowledged.
Result inNetT332(InBChan& channel) {
  const InCtldPcb* ctld = findCtld(channel.ctldId);
  if (ctld == nullptr) {
    return logFault(14509, channel.ctldId, "inNetT332() failed, unable to access CntrldPCB.");
  }
  InCb* link = linkForRepetition(*ctld);
  if (link == nullptr) {
    // Nothing else repeats the SERVICE: it falls due again, to go once the D channel is back,
    // or the channel would be left unsettled for good. A SERVICE that could not go is no retry.
    if (channel.srvPend && findSignallingInterface(*ctld) != nullptr) {
      inStartBChTmr(ChannelTimer::T332, channel);
    }
    return kFailed;
  }

  const InPcb& interface = *findSignallingInterface(*ctld);
  if (channel.srvCnt > interface.srvRetryMax) {
    inGenAlarm(alarms::kServiceGivenUp, interface.suId);
    channel.srvPend = false;
    return kOk;
  }
  if (!channel.srvPend) return kOk;
  ++channel.srvCnt;
  return inGenSrvReq(*link, channel, serviceChnlId(*link, *ctld, channel), channel.srvStat);
}

}  // namespace qvl
