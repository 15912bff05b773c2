// The restarts that this side starts, and the repetition of their RESTART (Q.931 5.5.1).
#include <algorithm>

#include "q931/call/channel/identification.h"
#include "q931/call/channel/selection.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart_steps.h"

namespace qvl {
namespace {

constexpr VariantSet kRestartsAsAllInterfaces{2, 5, 6, 8, 14, 19};
constexpr VariantSet kRepeatsOnRestartingDChannel{6};
constexpr VariantSet kRepeatsWithoutInterfaceId{14};
// Their RESTART for all interfaces names none, so in a group it cannot stand for one member.
constexpr VariantSet kRestartsMemberAsInterface{14};

Result logBadChannels(const IeChnlId& chnlId) {
  return logBadParameter(14434, chnlId.chanType.val,
                         "InUiIntRstReq() failed, invalid channel map.");
}

// The channels of call control's request, unchecked. A slot map selects none.
InChnAllocTbl requestedChannels(const IeChnlId& chnlId) {
  const U8 selection = selectionOf(chnlId);
  if (namesDChannel(chnlId)) return {};
  if (!isPrimaryRate(chnlId)) {
    const bool named = selection == QVL_CHAN_SEL_B1 || selection == QVL_CHAN_SEL_B2;
    return named ? oneChannel(selection) : InChnAllocTbl{};
  }
  if (channelTypeOf(chnlId) != QVL_CHAN_TYPE_B) {
    logBadChannels(chnlId);
    return {};
  }

  const auto numbers = octetsOf(chnlId.chanNmbSlotMap);
  if (selection != QVL_CHAN_SEL_INDICATED || hasSlotMap(chnlId)) return {};
  if (chnlId.chanType.val == QVL_CHAN_TYPE_NATIONAL && numbers.size() > 1) return {};
  InChnAllocTbl list;
  for (const U8 number : numbers) list.add(number);
  return list;
}

Result inRstIntCalls(const InCtldPcb& ctld, const InCb& link) {
  if (ctld.isRestarting() || link.isRestarting()) return kAlreadyRestarting;
  for (InBChan& channel : ctld.bChan) {
    abandonOwnRestart(channel);
    stopEvery(channel, ChannelTimer::T316C);
    channel.rstMark = 0;
    releaseCallOn(channel);
    if (channel.state != InBChanState::Deleted) makeIdle(channel);
    // Our SERVICE for the channel outlasts the restart, its T332 waiting for the restart's end:
    // stopped, it left the SERVICE outstanding for good, and a peer that had the channel out of
    // service kept it so. Even where the peer's restart of the channel settles its status, ours
    // may never be carried out: given up with the link that the host disables, its RESTART never
    // reaches the peer, and the SERVICE is all that tells it.
    if (!channel.srvPend) abandonService(channel);
  }
  return kOk;
}

void superviseFirstRestart(InCtldPcb& ctld) {
  ctld.rstFlg = 1;
  ctld.rstSent = {};
  inStartCtldPcbTmr(CtldTimer::T316, ctld);
}

InCb* activeLinkOf(const InPcb& interface) {
  InCb* link = inGetSigCb(interface);
  if (link == nullptr) inGenAlarm(alarms::kNoSignallingLink, interface.suId);
  return link;
}

// The backup D channel of a group, when its own RESTART of all interfaces is outstanding.
InCb* restartingBackup(const InPcb& interface, const InCtldPcb& ctld) {
  if (!interface.hasBackup() || ctld.ctldId != interface.bkupId) return nullptr;
  const InPcb* backup = findInterface(ctld.ctldId);
  InCb* link = backup != nullptr ? findLink(*backup, 0) : nullptr;
  return link != nullptr && link->isRestarting() ? link : nullptr;
}

// The link on which the RESTART of an interface is repeated, or null. A backup's own RESTART of all
// interfaces is repeated on the backup, whichever D channel is active: only its acknowledgement
// there ends the backup's restart, and it is what makes the backup active once the primary is lost.
// On the active primary it would go as a RESTART of the backup's span, whose acknowledgement would
// end nothing.
InCb* linkForT316(const InPcb& interface, const InCtldPcb& ctld) {
  if (ctld.nfas && !kRepeatsOnRestartingDChannel.has(interface.swtch)) {
    return activeLinkOf(interface);
  }
  InCb* link = inGetCBPtr(interface.suId, 0);
  if (link == nullptr) {
    logFault(ctld.nfas ? 14501 : 14500, interface.suId,
             "inNetT316() failed, unable to access DLSAP.");
    return nullptr;
  }
  if (link->isRestarting()) return link;
  if (!ctld.nfas) return link->isUp() ? link : nullptr;
  InCb* backup = restartingBackup(interface, ctld);
  if (backup != nullptr) return backup;
  return activeLinkOf(interface);
}

// The RESTART is retransmitted (Q.931 5.5.1): the repetitions are the message that began the
// restart, with the elements that call control gave it. Built anew, they named the interface where
// the first did not, or in another class, and a peer could take them for another restart.
RestartMsg repetitionOf(const InCtldPcb& ctld, U8 swtch) {
  // In a group a RESTART of all interfaces without Channel identification names every interface,
  // and stands for this one only while the D channel's own restart is outstanding: elsewhere, as
  // where call control asked for one interface in a variant that restarts it as all interfaces,
  // the span is named, for only an acknowledgement that names it ends its restart.
  const RestartMsg first = keptRestart(ctld);
  const bool namesEveryInterface =
      ctld.nfas && !isPresent(first.chnlId) &&
      first.restartInd.rstClass.val == QVL_RESTART_CLASS_ALL_INTERFACES;
  if (isPresent(first.restartInd) && !namesEveryInterface) return first;
  RestartMsg restart = restartOfClass(interfaceRestartClass(ctld, swtch));
  restart.chnlId = restartedInterfaceChnlId(ctld);
  return restart;
}

// With no D channel to carry the group's signalling the attempt counts all the same, as a RESTART
// unanswered, and the next goes out on the D channel that returns: else the restart would never be
// given up. While the D channel's own RESTART of all interfaces is outstanding, that one stands for
// a member's.
Result repeatInterfaceRestart(InCb* link, InCtldPcb& ctld) {
  ++ctld.rstFlg;
  stopEvery(ctld, CtldTimer::T316);
  inStartCtldPcbTmr(CtldTimer::T316, ctld);
  if (link == nullptr) return kOk;
  RestartMsg restart = ctld.nfas && link->isRestarting()
                           ? restartOfClass(QVL_RESTART_CLASS_ALL_INTERFACES)
                           : repetitionOf(ctld, link->swtch);
  return sendRestart(*link, ctld, restart);
}

// The D channel is not to be trusted any more: its partner, if it has one, takes over. Without one
// the link is out of use until the host acts, though LAPD keeps it, and its calls end as on a link
// that cannot be had: our RESTART left those that hold no channel, and Q.931 takes no message on
// the link meanwhile, so one that no timer ends, such as one that waits for call control, waited
// for good.
Result giveUpDChannel(InCb& link) {
  const InPcb& interface = *link.interface;
  link.state = InCbState::Down;
  if (!interface.hasBackup()) {
    abandonCalls(link);
    return kOk;
  }

  link.bkupState = InDChBkupState::Standby;
  requestRelease(link, ReleaseReason::Disabled);
  InCb* partner = partnerOf(interface);
  if (partner == nullptr) {
    return logFault(14502, interface.partnerId(), "inNetT316() failed, unable to access DLSAP.");
  }
  if (partner->isUp() && partner->bkupState == InDChBkupState::Activating) inActvInt(*partner);
  return kOk;
}

// The link on which the RESTART of a channel is repeated, or null.
InCb* linkForT316C(const InPcb& interface, const InCtldPcb& ctld) {
  if (ctld.nfas) return activeLinkOf(interface);
  InCb* link = inGetCBPtr(interface.suId, 0);
  if (link == nullptr) {
    logFault(14505, interface.suId, "inNetT316C() failed, unable to access DLSAP.");
    return nullptr;
  }
  return link->isUp() ? link : nullptr;
}

// The same for the restart of a channel.
Result repeatChannelRestart(InCb* link, const InCtldPcb& ctld, InBChan& channel) {
  ++channel.rstCnt;
  superviseRestart(channel);
  if (link == nullptr) return kOk;
  RestartMsg restart = restartOfClass(QVL_RESTART_CLASS_CHANNELS);
  restart.chnlId = restartedChannelChnlId(ctld, channel);
  // Only the D channel's own span goes without saying: a member's channel is named with its span.
  if (kRepeatsWithoutInterfaceId.has(link->swtch) && ctld.ctldId == link->suId) {
    nameNoInterface(restart.chnlId);
  }
  return sendRestart(*link, ctld, restart);
}

// The RESTART that named `lead` is given up, with every channel that it went for.
void reportChannelRestartGivenUp(const InCtldPcb& ctld, const InBChan& lead) {
  inGenLmStaInd(alarms::kChannelRestartGivenUp, QVL_Q931_KIND_CHANNEL_RESTART, ctld.ctldId,
                static_cast<U8>(lead.chnl));
}

void giveUpChannels(const InCtldPcb& ctld, const InBChan& lead) {
  reportChannelRestartGivenUp(ctld, lead);
  forEachLedBy(ctld, lead, [](InBChan& channel) {
    abandonOwnRestart(channel);
    if (!channel.dChnl) channel.state = InBChanState::OutOfServiceUnsettled;
  });
}

// Our RESTART of the interface is never to be acknowledged: the interface stays out of service,
// reported with the D channel `suId`.
void markGivenUp(InCtldPcb& ctld, U16 suId) {
  inGenAlarm(alarms::kRestartGivenUp, suId);
  ctld.state = InCtldState::OutOfService;
  ctld.rstFlg = 0;
}

// A standby D channel whose own RESTART of all interfaces went unanswered while the other D channel
// carries the group's signalling. The peer drops a RESTART on its standby then, and one that took
// it would restart the interfaces whose calls run on the other D channel: the restart ends
// unrepeated, and the standby waits, its link reported up, as one that comes up meanwhile.
bool endsUnrepeated(InCb& link, InCtldPcb& ctld) {
  const InPcb& interface = *link.interface;
  if (!ctld.nfas || !link.isRestarting() || link.suId != ctld.ctldId || !interface.hasBackup() ||
      carriesSignalling(&link) || !carriesSignalling(partnerOf(interface))) {
    return false;
  }
  ctld.rstFlg = 0;
  link.state = InCbState::Up;
  reportRestartDone(link);
  return true;
}

}  // namespace

bool isLed(const InCtldPcb& ctld, const InBChan& channel) {
  const InBChan* lead = findChannel(ctld, channel.rstLead);
  return lead != nullptr && lead != &channel && awaitsRestartAck(*lead);
}

U8 interfaceRestartClass(const InCtldPcb& ctld, U8 swtch) {
  if (!kRestartsAsAllInterfaces.has(swtch)) return QVL_RESTART_CLASS_INTERFACE;
  if (ctld.nfas && kRestartsMemberAsInterface.has(swtch)) return QVL_RESTART_CLASS_INTERFACE;
  return QVL_RESTART_CLASS_ALL_INTERFACES;
}

Result inRstReqChnl(InCtldPcb& ctld, InTSap& sap, U8 reqType, RstEvnt& event, InCb& link) {
  const bool exempt = !isPrimaryRate(event.chnlId);
  for (const U8 number : requestedChannels(event.chnlId)) {
    if (InBChan* channel = findChannel(ctld, number)) {
      inRstReqBChan(*channel, link, sap, ctld, reqType, exempt);
    } else {
      logBadChannels(event.chnlId);
    }
  }
  return kOk;
}

Result inRstReqBChan(InBChan& channel, InCb& link, InTSap& sap, InCtldPcb& ctld, U8 reqType,
                     bool exempt) {
  const bool overtaken =
      channel.rstMark == kChannelRestartReceived || ctld.isRestarting() || link.isRestarting();
  if (overtaken && !exempt && isWithheld(channel)) {
    releaseCallOn(channel);
    makeIdle(channel);
    return kOk;
  }
  if (overtaken || awaitsRestartAck(channel)) return kAlreadyRestarting;

  if (reqType == QVL_RESTART_REQ_UNMARK) {
    stopAllTimers(channel);
    makeIdle(channel);
    return kOk;
  }
  releaseCallOn(channel);
  if (reqType == QVL_RESTART_REQ_MARK) channel.state = InBChanState::InUse;
  if (reqType != QVL_RESTART_REQ_SEND) return kOk;

  if (!exempt && restartSettlesService(link) && channel.srvPend) abandonService(channel);
  channel.state = InBChanState::InUse;
  channel.srvSpId = sap.spId;
  channel.srvByMgmt = true;
  channel.rstCnt = 1;
  superviseRestart(channel);
  return kOk;
}

Result inRstReqInt(InCtldPcb& ctld, InCb& link, U8 reqType, RstEvnt& event) {
  // A mark can be taken back; a RESTART that awaits its acknowledgement cannot.
  if (reqType == QVL_RESTART_REQ_UNMARK && ctld.isRestarting() && !link.isRestarting() &&
      !isRunning(ctld, CtldTimer::T316)) {
    ctld.state = InCtldState::InService;
  }
  if (inRstIntCalls(ctld, link) == kAlreadyRestarting) return kAlreadyRestarting;

  if (reqType == QVL_RESTART_REQ_MARK) ctld.state = InCtldState::Restarting;
  if (reqType == QVL_RESTART_REQ_UNMARK) ctld.state = InCtldState::InService;
  if (reqType != QVL_RESTART_REQ_SEND) return kOk;

  event.restartInd.rstClass.val = interfaceRestartClass(ctld, link.swtch);
  ctld.state = InCtldState::Restarting;
  // The layer manager may ask while the link is down or still being established, as just after its
  // enable. The restart waits for the link, as one whose link is lost does, and its first RESTART
  // goes once the link is up: LAPD drops what it is given meanwhile, and the link, taken for one
  // that is up and restarting, took LAPD's confirm of its establishment, and of the release before
  // it, for nothing. Its state no longer told Q.921's, and our restart could end up awaited on a
  // link that was up, where no acknowledgement ends it.
  // In a group the link is a D channel that its last T316 gave up, which LAPD keeps while this
  // layer takes no message on it: the next D channel to be active starts the restart.
  if (!link.isUp()) {
    ctld.rstFlg = 0;
    ctld.onDChannelReturn = InCtldReturn::Restarting;
    return kOk;
  }
  if (!ctld.nfas) link.state = InCbState::Restarting;
  superviseFirstRestart(ctld);
  return kOk;
}

bool restartAwaitsLink(const InCtldPcb& ctld) {
  return ctld.isRestarting() && ctld.onDChannelReturn == InCtldReturn::Restarting;
}

bool channelRestartAwaitsLink(const InCb& link, InCtldPcb& ctld, InBChan& channel) {
  // LAPD drops a RESTART given to it while the link is not up, and T316C, finding no link to repeat
  // it on, gave the channel up at its first expiry, though the peer never had the RESTART.
  if (link.isUp() || !awaitsRestartAck(channel)) return false;
  stopEvery(channel, ChannelTimer::T316C);
  // In a group the D channel is one that its last T316 gave up, which LAPD keeps while this layer
  // takes no message on it: the RESTART went all the same, and its acknowledgement was dropped. The
  // next D channel to be active starts it, as one that an unbind held. A member out of service
  // stays so: marked to return in service, it came back with the D channel against the host's word.
  if (ctld.nfas && ctld.state == InCtldState::InService) {
    ctld.onDChannelReturn = InCtldReturn::InService;
  }
  return true;
}

Result inRstReqAllInt(InCb& link, U8 reqType) {
  const InPcb& interface = *link.interface;
  if (!interface.nfas || link.isRestarting() || interface.rstNoDone) return kFailed;

  for (InCtldPcb* member : interfacesOf(interface)) {
    inRstIntCalls(*member, link);
    if (!member->isRestarting()) continue;
    stopEvery(*member, CtldTimer::T316);
    member->state = InCtldState::InService;
  }
  if (reqType != QVL_RESTART_REQ_SEND) return kOk;

  InCtldPcb* own = findCtld(interface.suId);
  if (own == nullptr) {
    return logBadParameter(14435, interface.suId,
                           "inRstReqAllInt() failed, unable to access sig PCB.");
  }
  link.state = InCbState::Restarting;
  superviseFirstRestart(*own);
  return kOk;
}

void restartChannelsOf(Call call) {
  if (call->ctld == nullptr || call->channels.empty()) return;
  const InCtldPcb& ctld = *call->ctld;
  RestartMsg restart = restartOfClass(QVL_RESTART_CLASS_CHANNELS);
  inInsrtChnlId(call, restart.chnlId);

  inRelChan(call);
  const U8 last = *std::prev(call->channels.end());
  for (const U8 number : call->channels) {
    InBChan* channel = findChannel(ctld, number);
    if (channel == nullptr) continue;
    channel->state = InBChanState::InUse;
    superviseRestart(*channel);
    channel->rstLead = last;
  }
  sendAndIndicateRestart(call.link, ctld, restart);
}

bool restartUnderWay(const InCtldPcb& ctld) {
  if (!ctld.isRestarting()) return false;
  if (isRunning(ctld, CtldTimer::T316) || ctld.onDChannelReturn == InCtldReturn::Restarting ||
      isRunning(ctld, CtldTimer::Pacing)) {
    return true;
  }
  const InPcb* interface = findSignallingInterface(ctld);
  if (interface != nullptr && interface->rstNoDone) return true;
  return std::ranges::any_of(ctld.bChan, [](const InBChan& channel) {
    return (channel.rstMark & kInterfaceRestartReceived) != 0;
  });
}

Result inChkRstState(InCb& link) {
  for (InCtldPcb* ctld : interfacesOf(*link.interface)) {
    if (ctld->isRestarting() && !isRunning(*ctld, CtldTimer::T316)) {
      inGenRstInt(link, *ctld, QVL_RESTART_CLASS_INTERFACE);
    }
    if (ctld->state != InCtldState::InService) continue;
    for (InBChan& channel : ctld->bChan) {
      if (channel.state == InBChanState::OutOfServiceUnsettled &&
          !isRunning(channel, ChannelTimer::T316C)) {
        inGenRstBChan(link, *ctld, channel);
      }
    }
  }
  return kOk;
}

void restartAgain(InCb& link, InCtldPcb& ctld) {
  ctld.state = InCtldState::Restarting;
  ctld.rstFlg = 0;
  repeatInterfaceRestart(&link, ctld);
}

void pauseChannelRestarts(InCtldPcb& ctld) {
  for (InBChan& channel : ctld.bChan) {
    if (awaitsRestartAck(channel)) stopEvery(channel, ChannelTimer::T316C);
  }
}

void restartChannelsAgain(InCb& link, const InCtldPcb& ctld) {
  for (InBChan& channel : ctld.bChan) {
    if (!awaitsRestartAck(channel) || isRunning(channel, ChannelTimer::T316C)) continue;
    if (isLed(ctld, channel)) {
      inStartBChTmr(ChannelTimer::T316C, channel);
      continue;
    }
    channel.rstCnt = 0;
    repeatChannelRestart(&link, ctld, channel);
  }
}

void overtakeChannelRestarts(const InCtldPcb& ctld) {
  // Sent before it, a channel's RESTART was acknowledged while the link's own restart was
  // outstanding, where an acknowledgement of channels is ignored: T316C repeated it until it gave
  // the channel up, out of service, though the peer had restarted it twice.
  for (InBChan& channel : ctld.bChan) {
    if (!awaitsRestartAck(channel)) continue;
    abandonOwnRestart(channel);
    channel.srvByMgmt = false;
    makeIdle(channel);
  }
}

void giveUpInterfaceRestart(InCtldPcb& ctld) {
  const bool awaited =
      isRunning(ctld, CtldTimer::T316) || ctld.onDChannelReturn == InCtldReturn::Restarting;
  if (ctld.isRestarting() && awaited) {
    markGivenUp(ctld, ctld.nfas ? ctld.sigId : ctld.ctldId);
    if (ctld.onDChannelReturn == InCtldReturn::Restarting) {
      ctld.onDChannelReturn = InCtldReturn::Stays;
    }
  }
  stopEvery(ctld, CtldTimer::T316);
}

void giveUpLinkRestart(const InCb& link, InCtldPcb& ctld) {
  if ((link.isRestarting() && isRunning(ctld, CtldTimer::T316)) || restartAwaitsLink(ctld)) {
    inGenAlarm(alarms::kRestartGivenUp, link.suId);
    ctld.rstFlg = 0;
    ctld.onDChannelReturn = InCtldReturn::Stays;
  }
  stopEvery(ctld, CtldTimer::T316);
}

// One that went into another's RESTART is reported with that one, as at the last expiry. An
// acknowledgement that comes after all confirms nothing: the channel may have a call by then.
void giveUpChannelRestart(const InCtldPcb& ctld, InBChan& channel) {
  if (!awaitsRestartAck(channel)) return;
  if (!isLed(ctld, channel)) reportChannelRestartGivenUp(ctld, channel);
  abandonOwnRestart(channel);
  channel.srvByMgmt = false;
}

void giveUpOwnRestarts(InCtldPcb& ctld) {
  giveUpInterfaceRestart(ctld);
  for (InBChan& channel : ctld.bChan) {
    if (awaitsRestartAck(channel) && !isLed(ctld, channel)) giveUpChannels(ctld, channel);
  }
}

// RESTART for an interface was not acknowledged.
Result inNetT316(InCtldPcb& ctld) {
  const InPcb* interface = findSignallingInterface(ctld);
  InCb* link = interface != nullptr ? linkForT316(*interface, ctld) : nullptr;
  if (link == nullptr && (interface == nullptr || !ctld.nfas)) return kFailed;
  if (link != nullptr && endsUnrepeated(*link, ctld)) return kOk;
  if (ctld.rstFlg < interface->rstRetryMax) return repeatInterfaceRestart(link, ctld);

  const bool restartsDChannel = link != nullptr && link->isRestarting();
  markGivenUp(ctld, restartsDChannel ? link->suId : interface->suId);
  // Only the interface whose D channel went unanswered takes that D channel with it; a member of a
  // group without one of its own leaves the group's signalling alone.
  return link != nullptr && link->suId == ctld.ctldId ? giveUpDChannel(*link) : kOk;
}

// RESTART for a channel was not acknowledged.
Result inNetT316C(InBChan& channel) {
  const InCtldPcb* ctld = findCtld(channel.ctldId);
  if (ctld == nullptr) {
    return logFault(14503, channel.ctldId, "inNetT316C() failed, unable to access CntrldPCB.");
  }
  const InPcb* interface = findSignallingInterface(*ctld);
  if (interface == nullptr && ctld->nfas) {
    return logFault(14506, ctld->sigId, "inNetT316c() failed, unable to access DLSAP.");
  }
  if (interface == nullptr) {
    return logFault(14504, ctld->ctldId, "inNetT316C() failed, unable to access DLSAP.");
  }
  // Its timer runs only so that it can carry on alone if the other's restart is overtaken.
  if (isLed(*ctld, channel)) return inStartBChTmr(ChannelTimer::T316C, channel);

  InCb* link = linkForT316C(*interface, *ctld);
  if ((link == nullptr && !ctld->nfas) || channel.rstCnt >= interface->rstRetryMax) {
    giveUpChannels(*ctld, channel);
    return kOk;
  }
  return repeatChannelRestart(link, *ctld, channel);
}

}  // namespace qvl
