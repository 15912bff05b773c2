// Which channels a service request, a SERVICE or its acknowledgement is about.
#include "q931/maintenance/service.h"

#include "q931/call/channel/identification.h"
#include "q931/core/cause.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"
#include "q931/maintenance/backup.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/service_channel.h"

namespace qvl {
namespace {

constexpr VariantSet kChangesChannelStatus{3, 4, 6};
constexpr VariantSet kTakesChannelAcknowledgement{2, 3, 4, 6};
constexpr VariantSet kRefusesServiceForInterface{4};
constexpr VariantSet kTakesServiceDuringRestart{6, 18};

// Of a list of numbers only the first counts.
NamedChannels channelsOf(const InCb& link, const InCtldPcb& ctld, const IeChnlId& chnlId) {
  return hasSlotMap(chnlId) ? channelsNamedBy(*link.interface, ctld, chnlId)
                            : existingChannels(ctld, oneChannel(firstNumberOf(chnlId)));
}

Result refuseForWantOfInterface(InTSap& sap) {
  auto event = defaultEvent<StaEvnt>(sap.swtch);
  setCause(event.cause[0], QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
  InUiIntStaCfm(&sap.pst, sap.suId, 0, 0, &event);
  return kOk;
}

Result refuseChannelOfRequest(const InCtldPcb& ctld, const IeChnlId& chnlId) {
  logFault(14355, chnlId.chanType.val, "inBChanSrvReq() failed, invalid channel number.");
  return inGenAlarm(alarms::kInvalidRequestParameter, ctld.ctldId);
}

// An interface out of service answers a SERVICE for its channels without touching one: by the
// SERVICE's own Channel identification, or, where that cannot go back as it came, channel by
// channel.
Result answerOutOfService(InCb& link, const InCtldPcb& ctld, const ServiceMsg& service) {
  constexpr U8 kOutOfService = QVL_CHANGE_STATUS_OUT_OF_SERVICE;
  if (isEchoable(service.chnlId, link.swtch)) return inGenSrvAck(link, service, kOutOfService);
  const NamedChannels named = channelsOf(link, ctld, service.chnlId);
  if (!named.isValid()) return refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS);
  for (const U8 number : named.list) {
    inGenSrvAck(link, service, kOutOfService, findChannel(ctld, number));
  }
  return kOk;
}

// SERVICE for B channels.
Result inBChanSrvMsg(const ServiceMsg& service, InCtldPcb& own, InCb& link) {
  if (!kChangesChannelStatus.has(link.swtch)) return kFailed;

  const IeChnlId& chnlId = service.chnlId;
  InCtldPcb* ctld = interfaceNamedBy(*link.interface, own, chnlId);
  if (ctld == nullptr)
    return refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
  if (ctld->state != InCtldState::InService) return answerOutOfService(link, *ctld, service);

  if (isNationalMap(chnlId)) return kOk;
  if (channelTypeOf(chnlId) != QVL_CHAN_TYPE_B) {
    if (!namesHChannel(chnlId)) {
      logFault(14359, chnlId.chanType.val, "inBChanSrvMsg() failed, unknown channel number.");
    }
    return refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS);
  }

  const NamedChannels named = channelsOf(link, *ctld, chnlId);
  if (named.cause == QVL_CAUSE_INVALID_IE_CONTENTS && hasSlotMap(chnlId)) {
    return inGenAlarm(alarms::kInvalidChannel, ctld->ctldId);
  }
  if (!named.isValid()) return refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS);

  for (const U8 number : named.list) {
    InBChan& channel = *findChannel(*ctld, number);
    if (!channel.dChnl) {
      inPrcSrvReq(link, channel, service);
    } else if (!hasSlotMap(chnlId)) {
      refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS);
    }
  }
  return kOk;
}

// SERVICE ACKNOWLEDGE for B channels.
Result inBChanSrvAck(const ServiceAckMsg& acknowledgement, InCb& link, InCtldPcb& ctld) {
  if (!kTakesChannelAcknowledgement.has(link.swtch)) return kFailed;

  const IeChnlId& chnlId = acknowledgement.chnlId;
  if (namesHChannel(chnlId)) return kOk;
  if (isNationalMap(chnlId)) return refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS);
  if (channelTypeOf(chnlId) != QVL_CHAN_TYPE_B) {
    logFault(14363, chnlId.chanType.val, "inBChanSrvAck() failed, unknown channel number.");
    return kOk;
  }

  const NamedChannels named = channelsOf(link, ctld, chnlId);
  if (!named.isValid()) return inGenAlarm(alarms::kInvalidChannel, ctld.ctldId);
  for (const U8 number : named.list) {
    InBChan& channel = *findChannel(ctld, number);
    if (!channel.dChnl) inPrcSrvAck(link, channel, acknowledgement);
  }
  return kOk;
}

// SERVICE for the D channel: only "in service" means anything, and only in an NFAS group.
Result serveDChannel(InCb& link, const ServiceMsg& service) {
  if (!link.interface->nfas || service.chgStatus.newStatus.val != QVL_CHANGE_STATUS_IN_SERVICE) {
    return kOk;
  }
  switch (link.bkupState) {
    case InDChBkupState::Active: return inGenSrvAck(link, service, QVL_CHANGE_STATUS_IN_SERVICE);
    case InDChBkupState::Activating: return inDChanSwtchOver(link, service);
    default: return kOk;
  }
}

Result ignoreWithAlarm(const InCb& link) {
  inGenAlarm(alarms::kMaintenanceIgnored, link.suId);
  return kOk;
}

}  // namespace

Result inBChanSrvReq(InCb& link, InTSap& sap, SrvEvnt& event) {
  InCtldPcb* ctld = findCtld(link.suId);
  if (ctld == nullptr) {
    logBadParameter(14353, link.suId, "inBChanSrvReq() failed, unable to access sig PCB.");
    return refuseForWantOfInterface(sap);
  }
  if (!kChangesChannelStatus.has(link.swtch)) return kFailed;

  const IeChnlId& chnlId = event.chnlId;
  if (link.interface->nfas && namesInterface(chnlId)) {
    ctld = inSearchIntId(*link.interface, chnlId.intIdent.val);
  }
  if (ctld == nullptr) {
    logBadParameter(14354, chnlId.intIdent.val,
                    "inBChanSrvReq() failed, unable to access explicit PCB.");
    return refuseForWantOfInterface(sap);
  }
  if (!ctld->isPrimaryRate()) return kOk;
  if (channelTypeOf(chnlId) != QVL_CHAN_TYPE_B) return refuseChannelOfRequest(*ctld, chnlId);
  if (selectionOf(chnlId) != QVL_CHAN_SEL_INDICATED) return kOk;

  const NamedChannels named = channelsOf(link, *ctld, chnlId);
  if (named.cause == QVL_CAUSE_INVALID_IE_CONTENTS && hasSlotMap(chnlId)) {
    return inGenAlarm(alarms::kInvalidChannel, ctld->ctldId);
  }
  if (!named.isValid()) return refuseChannelOfRequest(*ctld, chnlId);
  for (const U8 number : named.list) {
    inPrcSrvEvnt(link, sap.spId, *findChannel(*ctld, number), event);
  }
  return kOk;
}

// SERVICE on a link that is up.
Result inSrvReqSt1(InCb& link) {
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14002, link.suId, "inSrvReqSt1() failed, unable to access DLSAP.");
  }
  countReceived(*link.interface, Msg::Service);

  const ServiceMsg& service = link.gcrMsg->body.service;
  if (kRefusesServiceForInterface.has(link.swtch) &&
      service.chgStatus.pref.val == QVL_CHANGE_PREF_INTERFACE) {
    return refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS);
  }
  noteChannelType(service.chnlId);
  if (namesDChannel(service.chnlId)) return serveDChannel(link, service);
  if (selectionOf(service.chnlId) != QVL_CHAN_SEL_INDICATED) return ignoreWithAlarm(link);
  inBChanSrvMsg(service, *own, link);
  return kOk;
}

// SERVICE while our RESTART is outstanding: the peer makes this D channel the active one.
Result inSrvReqSt2(InCb& link) {
  InPcb& interface = *link.interface;
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14005, link.suId, "inSrvReqSt2() failed, unable to access DLSAP.");
  }
  countReceived(interface, Msg::Service);
  if (!kTakesServiceDuringRestart.has(link.swtch)) return ignoreWithAlarm(link);

  const ServiceMsg& service = link.gcrMsg->body.service;
  if (!namesDChannel(service.chnlId) || !interface.bkupCfg) return kOk;
  // The peer moves the group here from the other D channel, which stands down and whose calls come
  // along, as where the SERVICE finds this link up and waiting. Our RESTART ends if calls come
  // along; else it goes on under T316.
  const InCb* partner = partnerOf(interface);
  if (link.bkupState != InDChBkupState::Active && partner != nullptr &&
      partner->bkupState == InDChBkupState::Active) {
    return inDChanSwtchOver(link, service);
  }
  // The peer's SERVICE settles ours, which a link announcing itself while it restarts may have
  // under way, as where the SERVICE finds the link up and waiting.
  stopEvery(link, LinkTimer::T332I);
  // The RESTART of the restart-on-activation option takes the place of the one outstanding. Without
  // it, that one stays under T316, which repeats it: else the link would wait for its
  // acknowledgement for good, and take no call.
  const bool restartsAgain = interface.dlOpt && interface.isNetwork();
  if (restartsAgain) stopEvery(*own, CtldTimer::T316);
  const bool wasActive = link.bkupState == InDChBkupState::Active;

  Pdu acknowledgement = acknowledgementOf(link, service, service.chgStatus.newStatus.val);
  inEncSendMsg(link, serviceAckHeader(link), acknowledgement.body, kMfNoSide);
  becomeActive(link);
  if (restartsAgain) sendOpeningRestart(link, *own, QVL_RESTART_CLASS_ALL_INTERFACES);
  // Call control hears of the switch as where the SERVICE finds the link up and waiting.
  return wasActive ? kOk : reportPeersActivation(link, service);
}

// SERVICE ACKNOWLEDGE on a link that is up.
Result inSrvAckSt1(InCb& link) {
  InPcb& interface = *link.interface;
  InCtldPcb* ctld = findCtld(link.suId);
  if (ctld == nullptr) {
    return logFault(14007, link.suId, "inSrvAckSt1() failed, unable to access DLSAP.");
  }
  countReceived(interface, Msg::ServiceAck);

  const ServiceAckMsg& acknowledgement = link.gcrMsg->body.serviceAck;
  if (namesOtherInterface(*ctld, acknowledgement.chnlId)) {
    if (!interface.nfas) return ignoreWithAlarm(link);
    ctld = inSearchIntId(interface, acknowledgement.chnlId.intIdent.val);
    if (ctld == nullptr) return inGenAlarm(alarms::kUnknownChannel, interface.suId);
  }
  if (namesDChannel(acknowledgement.chnlId)) return inDChanSrvAck(link, acknowledgement);
  return inBChanSrvAck(acknowledgement, link, *ctld);
}

// SERVICE ACKNOWLEDGE while our RESTART is outstanding. A link announces its D channel while it
// restarts all interfaces, and the peer may answer the SERVICE before the RESTART; B channels wait
// for the restart's end.
Result inSrvAckSt2(InCb& link) {
  if (!namesDChannel(link.gcrMsg->body.serviceAck.chnlId)) return kOk;
  return inSrvAckSt1(link);
}

}  // namespace qvl
