// The peer's RESTART: what it names, and whether it has crossed ours (Q.931 5.5.2).
#include "q931/call/channel/identification.h"
#include "q931/call/channel/selection.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart_steps.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

constexpr VariantSet kRefusesDChannelRestart{18};
constexpr VariantSet kDelaysAcknowledgementOfAll{0, 1, 3, 4};
constexpr VariantSet kAcknowledgesCrossingAsAll{0, 1, 3, 4, 18};

Result refuseForWantOfChnlId(InCb& link) {
  return refuseMaintenance(link, QVL_CAUSE_MANDATORY_IE_MISSING, QVL_IE_CHANNEL_ID);
}

Result restartInterface(InCb& link, const InCtldPcb& ctld) {
  return inRstJob(link, InRstJobKind::Interface, 0, ctld.ctldId);
}

// Each channel gets an acknowledgement and an indication of its own.
Result restartOneByOne(InCb& link, const InCtldPcb& ctld, const NamedChannels& named) {
  if (!named.isValid()) return refuseChnlId(link);
  for (const U8 number : named.list) inRstJob(link, InRstJobKind::Channel, number, ctld.ctldId);
  return kOk;
}

// A list of numbers is cleared at once, and acknowledged as it came.
Result inRstMultiChan(InCb& link, const InCtldPcb& ctld, const InChnAllocTbl& numbers) {
  if (link.isRestarting()) return kOk;
  if (ctld.isRestarting()) return inRstAck4Col(link, &ctld);

  for (const U8 number : numbers) {
    InBChan& channel = *findChannel(ctld, number);
    abandonOwnRestart(channel);
    channel.rstMark = 0;
    releaseCallOn(channel);
    makeIdle(channel);

    RstEvnt event = receivedRestart(link);
    event.chnlId = oneChannelId(ctld, channel);
    confirmChannelRestart(link, channel, event);
  }
  return sendEcho(link, echoOfRestart(link));
}

Result restartBasicRateChannel(InCb& link, const InCtldPcb& ctld, const IeChnlId& chnlId) {
  // The peer is told of its mistake, and has its way all the same.
  if (ctld.isPrimaryRate()) refuseForWantOfChnlId(link);

  switch (const U8 selection = selectionOf(chnlId)) {
    case QVL_CHAN_SEL_B1:
    case QVL_CHAN_SEL_B2:
      return restartOneByOne(link, ctld, existingChannels(ctld, oneChannel(selection)));
    case QVL_CHAN_SEL_NONE:
    case QVL_CHAN_SEL_ANY: return kOk;
    default: return logFault(14436, selection, "inRstReqSt1() failed, invalid channel number.");
  }
}

Result restartPrimaryRateChannels(InCb& link, const InCtldPcb& ctld, const IeChnlId& chnlId) {
  const InPcb& interface = *link.interface;
  const U8 type = channelTypeOf(chnlId);
  if (selectionOf(chnlId) != QVL_CHAN_SEL_INDICATED || isNationalMap(chnlId)) return kOk;
  if (type == QVL_CHAN_TYPE_H11) {
    return restartOneByOne(link, ctld, existingChannels(ctld, channelsOfGroup(interface, type, 1)));
  }
  if (type != QVL_CHAN_TYPE_B && type != QVL_CHAN_TYPE_H0) return kOk;

  const NamedChannels named = channelsNamedBy(interface, ctld, chnlId);
  if (hasSlotMap(chnlId) && named.cause == QVL_CAUSE_INVALID_IE_CONTENTS) {
    return inGenAlarm(alarms::kInvalidChannel, ctld.ctldId);
  }
  // A list that cannot go back as it came is acknowledged channel by channel, as a map is.
  if (type == QVL_CHAN_TYPE_B && !hasSlotMap(chnlId) && named.list.size() > 1 &&
      isEchoable(chnlId, link.swtch)) {
    return inRstMultiChan(link, ctld, named.list);
  }
  return restartOneByOne(link, ctld, named);
}

Result inRstReqChanSt1(const RestartMsg& restart, InCb& link, InCtldPcb& own) {
  const IeChnlId& chnlId = restart.chnlId;
  if (!isPresent(chnlId)) return refuseForWantOfChnlId(link);
  const InCtldPcb* ctld = interfaceNamedBy(*link.interface, own, chnlId);
  if (ctld == nullptr) return refuseChnlId(link);

  if (namesDChannel(chnlId)) {
    if (kRefusesDChannelRestart.has(link.swtch)) {
      return refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS);
    }
    return inRstJob(link, InRstJobKind::DChannelCalls, 0, ctld->ctldId);
  }
  return isPrimaryRate(chnlId) ? restartPrimaryRateChannels(link, *ctld, chnlId)
                               : restartBasicRateChannel(link, *ctld, chnlId);
}

// The peer has chosen this D channel, so a RESTART of ours on the other one is in vain.
Result inRstBkup(const InPcb& interface) {
  if (!interface.isNetwork()) return kOk;
  const S16 partnerId = interface.partnerId();
  InCb* partner = partnerOf(interface);
  if (partner == nullptr) return logFault(14437, partnerId, "inRstReqSt1() failed, invalid suId");
  InCtldPcb* ctld = findCtld(partnerId);
  if (ctld == nullptr) {
    return logFault(14439, partnerId, "inRstBkup() failed, unable to access DLSAP.");
  }
  if (!partner->isRestarting() || partner->bkupState != InDChBkupState::Activating) {
    return kOk;
  }

  stopEvery(*ctld, CtldTimer::T316);
  partner->bkupState = InDChBkupState::Releasing;
  partner->state = InCbState::Down;
  requestRelease(*partner, ReleaseReason::Disabled);
  reportLinkDown(*partner);
  return inGenRstCfm(*partner, QVL_RESTART_CFM_BACKUP_RELEASED);
}

// Call control has until the timer expires to clear its calls. A wait that runs already, for the
// same RESTART repeated, begins again: one acknowledgement answers both.
Result delayAcknowledgement(InCb& link, const RestartMsg& restart) {
  inGenRstInd(link, QVL_RESTART_IND_ALL_INTERFACES, 0, restart);
  stopEvery(link, LinkTimer::RestartAck);
  inStartCbTmr(LinkTimer::RestartAck, link);
  return isRunning(link, LinkTimer::RestartAck) ? kOk : inCbTmrRstAck(link);
}

Result restartGroup(InCb& link, const RestartMsg& restart) {
  InPcb& interface = *link.interface;
  for (std::size_t position = 0; position < interface.ctldLst.size(); ++position) {
    if (interface.ctldLst[position] == kNoInterface) continue;
    InCtldPcb* member = findCtld(interface.ctldLst[position]);
    if (member == nullptr) {
      return logFault(14440, static_cast<S32>(position),
                      "inRstReqSt1() failed, D channel not configured.");
    }
    if (member->isRestarting()) stopEvery(*member, CtldTimer::T316);
    interface.rstNoDone = true;
    restartInterface(link, *member);
  }
  return delayAcknowledgement(link, restart);
}

Result inRstReqAllSt1(const RestartMsg& restart, InCb& link, const InCtldPcb& own) {
  InPcb& interface = *link.interface;
  if (!interface.nfas) {
    if (!kDelaysAcknowledgementOfAll.has(interface.swtch)) return restartInterface(link, own);
    interface.rstNoDone = true;
    restartInterface(link, own);
    return delayAcknowledgement(link, restart);
  }

  if (restartElectsDChannel(link) && inRstBkup(interface) != kOk) return kFailed;
  if (!isPresent(restart.chnlId)) return restartGroup(link, restart);
  if (!isPresent(restart.chnlId.intIdent)) return kOk;
  const InCtldPcb* named = inSearchIntId(interface, restart.chnlId.intIdent.val);
  return named != nullptr ? restartInterface(link, *named) : refuseChnlId(link);
}

// Both sides restart the whole group: the peer's RESTART does for the acknowledgement of ours.
Result crossInGroup(InCb& link, InCtldPcb& own) {
  const InPcb& interface = *link.interface;
  stopEvery(own, CtldTimer::T316);
  own.rstFlg = 0;
  inGenRstAck(link, &own, RestartAckKind::AllInterfaces);
  link.state = InCbState::Up;
  inMkBChnAvailable(interface, own, QVL_RESTART_CLASS_ALL_INTERFACES);
  if (restartElectsDChannel(link)) {
    inActvInt(link);
    reportRestartDone(link);
  }

  if (!kAnnouncesWithheldChannels.has(interface.swtch)) return kOk;
  for (const InCtldPcb* member : interfacesOf(interface)) {
    if (!interface.bkupCfg) announceAllWithheld(link, *member, NameInterface::Always);
    idleUnsettledChannels(*member);
  }
  return kOk;
}

}  // namespace

// RESTART on a link that is up.
Result inRstReqSt1(InCb& link) {
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14010, link.suId, "inRstReqSt1() failed, unable to access DLSAP.");
  }
  // A RESTART that the peer repeats meanwhile does not cancel the acknowledgement of all
  // interfaces that is owed; the wait begins again, as for a repeated RESTART of all of them.
  stopTimersKeepingOwedWaits(link,
                             link.interface->rstNoDone && isRunning(link, LinkTimer::RestartAck));
  countReceived(*link.interface, Msg::Restart);

  const RestartMsg& restart = receivedRestart(link);
  switch (restart.restartInd.rstClass.val) {
    case QVL_RESTART_CLASS_CHANNELS: return inRstReqChanSt1(restart, link, *own);
    case QVL_RESTART_CLASS_INTERFACE: {
      const InCtldPcb* named = interfaceNamedBy(*link.interface, *own, restart.chnlId);
      return named != nullptr ? restartInterface(link, *named) : refuseChnlId(link);
    }
    case QVL_RESTART_CLASS_ALL_INTERFACES: return inRstReqAllSt1(restart, link, *own);
    default: return kOk;
  }
}

// RESTART while ours is outstanding.
Result inRstReqSt2(InCb& link) {
  InPcb& interface = *link.interface;
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14012, link.suId, "inRstReqSt2() failed, unable to access DLSAP.");
  }
  countReceived(interface, Msg::Restart);

  const RestartMsg& restart = receivedRestart(link);
  switch (restart.restartInd.rstClass.val) {
    case QVL_RESTART_CLASS_CHANNELS: return inRstAck4Col(link, nullptr);
    case QVL_RESTART_CLASS_INTERFACE:
      if (interface.nfas) return inRstAck4Col(link, nullptr);
      if (namesOtherInterface(*own, restart.chnlId)) return kOk;
      restartInterface(link, *own);
      stopEvery(*own, CtldTimer::T316);
      return kOk;
    case QVL_RESTART_CLASS_ALL_INTERFACES:
      if (interface.nfas) return crossInGroup(link, *own);
      if (namesOtherInterface(*own, restart.chnlId)) return kOk;
      // Only a RESTART that crosses ours is acknowledged with it, at once. One that finds the
      // interface not restarting under T316, as where T316 is off, is carried out as on a link
      // that is up: marked for an acknowledgement of all interfaces that nothing would send, the
      // interface acknowledged no RESTART of the peer again.
      if (!own->isRestarting() || !isRunning(*own, CtldTimer::T316)) {
        return inRstReqAllSt1(restart, link, *own);
      }
      if (kAcknowledgesCrossingAsAll.has(interface.swtch)) interface.rstNoDone = true;
      return restartInterface(link, *own);
    default: return kOk;
  }
}

}  // namespace qvl
