// The peer's RESTART ACKNOWLEDGE: the end of a restart that this side started.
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

constexpr VariantSet kReviewsChannelsAfterRestart{6};
constexpr VariantSet kDeclaresInServiceAfterRestart{3, 4, 6};

const RestartAckMsg& acknowledgementOn(const InCb& link) { return link.gcrMsg->body.restartAck; }

// The layer manager hears of each channel with its own interface, whichever D channel carried the
// acknowledgement and however it named the channel: a member's channel 5 is not the D channel's.
void endChannelRestart(const InCtldPcb& ctld, const InBChan& named) {
  if (!awaitsRestartAck(named)) return;
  forEachLedBy(ctld, named, [&ctld](InBChan& channel) {
    abandonOwnRestart(channel);
    makeIdle(channel);
    inGenLmStaInd(alarms::kChannelUp, QVL_Q931_KIND_CHANNEL, ctld.ctldId,
                  static_cast<U8>(channel.chnl));
  });
}

// The acknowledgement came after the restart was given up.
void reviveChannel(InCb& link, InBChan& channel) {
  if (!restartSettlesService(link) || !isUnsettled(channel)) return;
  makeIdle(channel);
  inGenSrvReq(link, channel, acknowledgementOn(link).chnlId, QVL_CHANGE_STATUS_IN_SERVICE);
}

// Only the last of the channels is confirmed.
Result acknowledgeChannels(InCb& link, const InCtldPcb& ctld, std::span<const U8> numbers) {
  const RestartAckMsg& acknowledgement = acknowledgementOn(link);
  InBChan* channel = nullptr;
  for (const U8 number : numbers) {
    channel = findChannel(ctld, number);
    if (channel == nullptr) return inGenAlarm(alarms::kInvalidChannel, ctld.ctldId);
    if (awaitsRestartAck(*channel)) {
      endChannelRestart(ctld, *channel);
    } else if (isPrimaryRate(acknowledgement.chnlId)) {
      reviveChannel(link, *channel);
    }
  }
  if (channel != nullptr) confirmChannelRestart(link, *channel, acknowledgement);
  return kOk;
}

Result inRstAckChanSt1(const IeChnlId& chnlId, InCb& link, const InCtldPcb& ctld) {
  constexpr const char* kBadSelection = "inRstAckSt1() failed, invalid channel number.";
  if (!isPresent(chnlId)) return inGenAlarm(alarms::kMaintenanceIgnored, link.suId);

  const U8 selection = selectionOf(chnlId);
  if (!isPrimaryRate(chnlId)) {
    if (selection > QVL_CHAN_SEL_ANY) {
      return logFault(14442, QVL_RESTART_CLASS_CHANNELS, kBadSelection);
    }
    if (selection != QVL_CHAN_SEL_B1 && selection != QVL_CHAN_SEL_B2) return kOk;
    return acknowledgeChannels(link, ctld, {&selection, 1});
  }

  if (!isPresent(chnlId.chanType)) return inGenAlarm(alarms::kInvalidChannel, ctld.ctldId);
  if (selection > QVL_CHAN_SEL_ANY) return logFault(14443, selection, kBadSelection);
  if (selection != QVL_CHAN_SEL_INDICATED || isNationalMap(chnlId)) return kOk;

  // Only the restart of a call's channels names an H channel, and nobody is owed a confirm for it.
  if (namesHChannel(chnlId)) {
    for (const U8 number : channelsNamedBy(*link.interface, ctld, chnlId).list) {
      endChannelRestart(ctld, *findChannel(ctld, number));
    }
    return kOk;
  }
  if (channelTypeOf(chnlId) != QVL_CHAN_TYPE_B) return kOk;
  if (!hasSlotMap(chnlId)) {
    return acknowledgeChannels(link, ctld, octetsOf(chnlId.chanNmbSlotMap));
  }
  const NamedChannels named = channelsNamedBy(*link.interface, ctld, chnlId);
  if (!named.isValid()) return inGenAlarm(alarms::kInvalidChannel, ctld.ctldId);
  return acknowledgeChannels(link, ctld, named.list);
}

// Whose restart has been acknowledged: that of one interface, or that of the D channel's own link.
enum class Restarted : U8 { Interface = 1, DataLink = 2 };

// `announcing` carries the SERVICE for the channels that this side keeps out of service.
void inRstIntDone(Restarted what, const InCtldPcb& ctld, InCb& link, U8 rstClass,
                  InCb& announcing) {
  if (what == Restarted::DataLink || kReviewsChannelsAfterRestart.has(link.swtch)) {
    for (InBChan& channel : ctld.bChan) {
      if (isWithheld(channel)) {
        announceWithheld(announcing, ctld, channel, NameInterface::Always);
      } else if (rstClass == QVL_RESTART_CLASS_INTERFACE ? channel.state != InBChanState::Deleted
                                                         : isUnsettled(channel)) {
        makeIdle(channel);
      }
    }
  }
  if (what == Restarted::Interface || !link.rstCfmPend) reportRestartDone(link);
}

// Does nothing unless our RESTART for the interface is outstanding.
void endInterfaceRestart(InCb& link, InCtldPcb& ctld, U8 rstClass) {
  if (!ctld.isRestarting() || !stop(ctld, CtldTimer::T316)) return;
  ctld.state = InCtldState::InService;
  ctld.rstFlg = 0;
  inRstIntDone(Restarted::Interface, ctld, link, rstClass, link);
  inMkBChnAvailable(*link.interface, ctld, rstClass);
}

bool answersLinkRestart(const InPcb& interface, const InCtldPcb& own,
                        const RestartAckMsg& acknowledgement) {
  const U8 rstClass = acknowledgement.restartInd.rstClass.val;
  const IeChnlId& chnlId = acknowledgement.chnlId;
  if (interface.nfas) {
    return rstClass == QVL_RESTART_CLASS_ALL_INTERFACES &&
           !(isPresent(chnlId) && isPresent(chnlId.intIdent));
  }
  return rstClass != QVL_RESTART_CLASS_CHANNELS && !namesOtherInterface(own, chnlId);
}

// A member's RESTART goes out on the D channel that carries the signalling, and while neither does,
// on the primary alone, where a RESTART of all interfaces stands for it. One that went out on the
// other D channel, lost since or not, is not answered here: the acknowledgement may answer a
// RESTART of ours that the peer had before the member's, so the member's restart is left to its
// T316, which repeats it on the D channel that carries the signalling, and to the acknowledgement
// there.
bool answersMemberRestarts(const InCb& link) {
  const InPcb& interface = *link.interface;
  if (!interface.hasBackup() || carriesSignalling(&link)) return true;
  return link.suId != interface.bkupId && !carriesSignalling(partnerOf(interface));
}

// The acknowledgement of all interfaces ends the restart of every member of the group, which a
// RESTART of all interfaces stands for while the D channel's own is outstanding: else the member's
// T316 would count the acknowledged RESTART as unanswered, and bar its channels until it gave up.
void endMemberRestarts(const InCb& link, const InCtldPcb& own) {
  if (!answersMemberRestarts(link)) return;
  const InPcb& interface = *link.interface;
  for (InCtldPcb* member : interfacesOf(interface)) {
    if (member == &own || !member->isRestarting() || !stop(*member, CtldTimer::T316)) continue;
    member->rstFlg = 0;
    member->state = InCtldState::InService;
  }
}

void declareInService(InCb& link, const InCtldPcb& own) {
  const InPcb& interface = *link.interface;
  if (!kDeclaresInServiceAfterRestart.has(interface.swtch) || !interface.isNetwork() ||
      interface.nfas || (interface.opts & QVL_Q931_SRVOPT_AFTER_RESTART) == 0) {
    return;
  }
  for (InBChan& channel : own.bChan) {
    if (channel.dChnl) continue;
    channel.srvStat = QVL_CHANGE_STATUS_IN_SERVICE;
    inGenSrvReq(link, channel, serviceChnlId(link, own, channel), channel.srvStat);
  }
}

}  // namespace

// RESTART ACKNOWLEDGE on a link that is up: for channels, or for one interface of a group.
Result inRstAckSt1(InCb& link) {
  InPcb& interface = *link.interface;
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14015, link.suId, "inRstAckSt1() failed, unable to access DLSAP.");
  }
  const IeChnlId& chnlId = acknowledgementOn(link).chnlId;
  InCtldPcb* ctld = interfaceNamedBy(interface, *own, chnlId);
  if (ctld == nullptr) {
    return inGenAlarm(interface.nfas ? alarms::kUnknownChannel : alarms::kMaintenanceIgnored,
                      interface.suId);
  }
  countReceived(interface, Msg::RestartAck);

  switch (const U8 rstClass = acknowledgementOn(link).restartInd.rstClass.val) {
    case QVL_RESTART_CLASS_CHANNELS: return inRstAckChanSt1(chnlId, link, *ctld);
    case QVL_RESTART_CLASS_INTERFACE: endInterfaceRestart(link, *ctld, rstClass); return kOk;
    case QVL_RESTART_CLASS_ALL_INTERFACES:
      if (!interface.nfas || !isPresent(chnlId) || !isPresent(chnlId.intIdent)) return kOk;
      ctld = inSearchIntId(interface, chnlId.intIdent.val);
      if (ctld == nullptr) return refuseChnlId(link);
      endInterfaceRestart(link, *ctld, rstClass);
      return kOk;
    default: return kOk;
  }
}

// RESTART ACKNOWLEDGE while the link itself is restarting.
Result inRstAckSt2(InCb& link) {
  InPcb& interface = *link.interface;
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14017, link.suId, "inRstAckSt2() failed, unable to access DLSAP.");
  }
  const RestartAckMsg& acknowledgement = acknowledgementOn(link);
  if (!answersLinkRestart(interface, *own, acknowledgement)) return kOk;

  stopEvery(*own, CtldTimer::T316);
  countReceived(interface, Msg::RestartAck);
  own->rstFlg = 0;
  own->state = InCtldState::InService;
  if (interface.nfas) endMemberRestarts(link, *own);
  link.state = InCbState::Up;
  inMkBChnAvailable(interface, *own, acknowledgement.restartInd.rstClass.val);

  // A link that the peer's SERVICE made active meanwhile is not announced again: our SERVICE would
  // ask for nothing, and T332I would give the active D channel up if it went unanswered. Nor is one
  // whose partner carries the signalling: the peer would take our SERVICE as the move of the group
  // here, where this side keeps it on the partner. It waits as the standby, as when it comes up.
  if (restartElectsDChannel(link)) {
    if (link.bkupState != InDChBkupState::Active && !carriesSignalling(partnerOf(interface))) {
      inActvInt(link);
    }
    reportRestartDone(link);
  }
  // The peer has restarted every interface and takes their channels as idle. A standby's SERVICE
  // would go where a peer that leaves its standby alone ignores it: the D channel that carries the
  // group's signalling tells it of the channels kept out of service.
  if (kReviewsChannelsAfterRestart.has(interface.swtch)) {
    InCb* partner = interface.hasBackup() ? partnerOf(interface) : nullptr;
    InCb& announcing = carriesSignalling(partner) ? *partner : link;
    for (const InCtldPcb* ctld : interfacesOf(interface)) {
      inRstIntDone(Restarted::DataLink, *ctld, link, QVL_RESTART_CLASS_INTERFACE, announcing);
    }
  }
  if (!link.rstCfmPend) reportRestartDone(link);
  declareInService(link, *own);
  return kOk;
}

}  // namespace qvl
