// Configuring an interface: its B channels, and the D channel that it may carry.
#include <algorithm>
#include <utility>

#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/management/configuration.h"
#include "q931/core/management/group.h"
#include "q931/core/management/signalling_interface.h"
#include "q931/core/management/teardown.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

constexpr const char* kNoSuchInterface = "inDLSAPCfgHandler() failed, incorrect pcb.";
constexpr const char* kNoMemory = "inDLSAPCfgHandler() failed, unable to allocate memory.";

bool isInterfaceId(S16 id) { return id >= 0 && id < inLayer.nmbLnks; }

// An interface keeps the channels of its first configuration.
Reason checkChannels(const InDlSapCfg& cfg) {
  const InCtldPcb* known = findCtld(cfg.suId);
  const int first = known != nullptr ? known->firstChnl : cfg.firstChan;
  const int count = known != nullptr ? known->nmbChnl : cfg.nmbChan;
  const bool hasDChannelSlot = carriesDChannel(cfg) && count != kBasicRateChannels;
  if (first + count <= QVL_Q931_MAX_CHANNELS &&
      (!hasDChannelSlot || (cfg.dChanSlot >= first && cfg.dChanSlot < first + count))) {
    return kDone;
  }
  return refuse(QVL_REASON_INVALID_VALUE, 14233, count,
                "inSigPcbCfgHandler() failed, incorrect bearer number configuration");
}

InBChanState stateOf(const InChanCfg& entry) {
  switch (entry.initState) {
    case QVL_Q931_CHAN_INIT_OUT_OF_SERVICE: return InBChanState::OutOfService;
    case QVL_Q931_CHAN_INIT_DELETED: return InBChanState::Deleted;
    default: return InBChanState::Idle;
  }
}

void initChannels(InCtldPcb& ctld, const InDlSapCfg& cfg, const InPcb& interface) {
  U16 number = ctld.firstChnl;
  for (InBChan& channel : ctld.bChan) {
    const InChanCfg& entry = cfg.chanTbl[number];
    channel.ctldId = ctld.ctldId;
    channel.chnl = number++;
    channel.state = stateOf(entry);
    channel.bearProf = entry.profNmb;
    channel.bearChk = entry.chkProf != 0;
    channel.srvSpId = interface.fixSpId;
    channel.srvByMgmt = true;
  }
}

// Keeps the D channel and an E1's timeslot 0 from the calls. A slot that the D channel has left is
// out of service. A restart of ours that awaits its acknowledgement on either is given up: it
// stopped with its T316C, untold, and went again once a D channel of the group was up, naming the
// D channel's timeslot as a B channel.
void inPrcChanCfg(const InDlSapCfg& cfg, InCtldPcb& ctld, bool isNew) {
  InPcb& interface = *findSignallingInterface(ctld);
  if (isNew) initChannels(ctld, cfg, interface);

  const bool hasSlot = carriesDChannel(cfg) && !ctld.isBasicRate();
  // H0 groups are laid out by the slot of whichever D channel is active.
  for (InPcb* dChannel : {&interface, findOwnInterface(ctld.ctldId)}) {
    if (dChannel != nullptr && carriesDChannel(cfg))
      dChannel->dChnlNmb = hasSlot ? cfg.dChanSlot : 0;
  }

  const bool marksSlot = hasSlot && (!isNew || cfg.dChanSlot > kBasicRateChannels);
  for (InBChan& channel : ctld.bChan) {
    const bool reserved = (marksSlot && channel.chnl == cfg.dChanSlot) ||
                          (ctld.nmbChnl == kE1Timeslots && channel.chnl == 0);
    if (reserved == channel.dChnl) continue;
    giveUpChannelRestart(ctld, channel);
    vacate(channel);
    channel.dChnl = reserved;
    channel.state = reserved ? InBChanState::InUse : InBChanState::OutOfService;
  }
}

// The channels that a deleted span took out of service while it stayed for its calls take their
// configured state again, as those of a span configured anew.
void returnIdleChannels(const InDlSapCfg& cfg, InCtldPcb& ctld) {
  for (InBChan& channel : ctld.bChan) {
    if (channel.ntc == nullptr && !channel.dChnl)
      channel.state = stateOf(cfg.chanTbl[channel.chnl]);
  }
}

// A D channel whose RESTART of its own interface, or of all the interfaces of its group, went with
// the configuration is up again: left restarting, it took no call and no restart that the host
// asked for, and nothing ended its restart.
void endLinkRestart(const InCtldPcb& ctld) {
  const InPcb* own = findOwnInterface(ctld.ctldId);
  InCb* link = own != nullptr ? findLink(*own, 0) : nullptr;
  if (link != nullptr && link->isRestarting()) link->state = InCbState::Up;
}

void inCtldPcbCfgHandler(const InDlSapCfg& cfg, InCtldPcb& ctld, bool isNew,
                         FormerDChannels former) {
  // The configuration ends our restart of the interface: the host that asked for it hears of its
  // end as at its last expiry. Restarts of its channels go on, and so does the peer's restart of
  // the interface: put in service, the interface took the next batch of its disconnect indications
  // for one that came too late, and the peer's RESTART waited for good for its acknowledgement.
  giveUpInterfaceRestart(ctld);
  if (!restartUnderWay(ctld)) {
    stopAllTimers(ctld);
    ctld.state = InCtldState::InService;
    endLinkRestart(ctld);
  }
  ctld.rstFlg = 0;
  if (std::exchange(ctld.delPend, false)) returnIdleChannels(cfg, ctld);
  ctld.glareOpt = cfg.glareRes != 0;
  ctld.nfas = cfg.nfas != 0;
  ctld.intfId = cfg.intfId;
  ctld.sigId = static_cast<S16>(cfg.primSapId);
  ctld.swtch = findSignallingInterface(ctld)->swtch;
  if (ctld.nfas) inPrcCtldPcbCfg(ctld, cfg, former);
  inPrcChanCfg(cfg, ctld, isNew);
}

// Lists a new controlled interface, with room for its channels.
Reason createCtld(const InDlSapCfg& cfg, S32 code, const char* text) {
  auto* ctld = takeBlock<InCtldPcb>();
  if (ctld == nullptr) return refuseForMemory(code, sizeof(InCtldPcb), text);
  ctld->ctldId = cfg.suId;
  ctld->firstChnl = cfg.firstChan;
  ctld->nmbChnl = cfg.nmbChan;
  inLayer.inCtldPcbLst[cfg.suId] = ctld;
  if (ctld->bChan.take(cfg.nmbChan)) return kDone;

  inFreeCtldPcb(*ctld);
  return refuseForMemory(14225, sizeof(InBChan),
                         "InMiLinCfgReq() failed, unable to allocate memory.");
}

// Every data link of the interface is deleted, and it stays only for their calls or for their
// releases: it goes with the last of them, and a configuration taken meanwhile, in use or not,
// would go with it unannounced.
bool goesWithItsLinks(const InPcb& interface) {
  const auto isLink = [&](const InCb* link) {
    return link != nullptr && link->ces < interface.nmbCes;
  };
  const auto stays = [&](const InCb* link) { return isLink(link) && !link->delPend; };
  // One whose links are yet to be configured stays.
  return std::ranges::any_of(interface.cbLst, isLink) &&
         std::ranges::none_of(interface.cbLst, stays);
}

// A member goes with its group's D channels when neither stays to take the group over: while each
// stays only for its calls, the member's configuration would go with the last of them. A backup
// that is itself deleted takes the group over only to go with it.
bool goesWithItsGroup(const InDlSapCfg& cfg) {
  if (carriesDChannel(cfg)) return false;
  const InPcb* primary = findInterface(cfg.primSapId);
  if (primary == nullptr || !goesWithItsLinks(*primary)) return false;
  const InPcb* backup = primary->bkupCfg ? findInterface(primary->bkupId) : nullptr;
  return backup == nullptr || goesWithItsLinks(*backup);
}

// Configures an interface without touching a D channel's own values. The code and text are those
// for want of memory.
Reason configureControlled(const InDlSapCfg& cfg, S32 code, const char* text) {
  if (goesWithItsGroup(cfg)) {
    return refuse(QVL_REASON_INVALID_SAP, 14213, cfg.suId, kNoSuchInterface);
  }
  if (const Reason refusal = checkGroup(cfg, false, nullptr)) return refusal;
  if (const Reason refusal = checkChannels(cfg)) return refusal;

  const FormerDChannels former = inFindOldInt(cfg, nullptr);
  const bool isNew = findCtld(cfg.suId) == nullptr;
  if (isNew) {
    if (const Reason refusal = createCtld(cfg, code, text)) return refusal;
  }
  inCtldPcbCfgHandler(cfg, *findCtld(cfg.suId), isNew, former);
  return kDone;
}

// Lists a new interface with all the blocks of its D channel.
Reason createInterface(const InDlSapCfg& cfg) {
  if (const Reason refusal = createCtld(cfg, 14211, kNoMemory)) return refusal;
  auto* interface = takeBlock<InPcb>();
  if (interface == nullptr) {
    inFreeCtldPcb(*findCtld(cfg.suId));
    return refuseForMemory(14212, sizeof(InPcb), kNoMemory);
  }
  interface->suId = cfg.suId;
  inLayer.inPcbLst[cfg.suId] = interface;

  const Reason refusal = takeSignallingBlocks(cfg, *interface, true);
  if (refusal != kDone) inFreePcb(*interface);
  return refusal;
}

bool becomesFirstBackup(const InDlSapCfg& cfg, FormerDChannels former) {
  return isBackup(cfg) && former.inOldBkupId == kNoInterface;
}

// In a group the data links go on as they are, unless the D channel takes a new part.
bool keepsLinks(const InDlSapCfg& cfg, const InPcb& interface, FormerDChannels former) {
  return cfg.nfas && interface.nfas && interface.suId == cfg.suId &&
         !(isPrimary(cfg) && former.inOldPrimId != cfg.suId) && !becomesFirstBackup(cfg, former) &&
         !replacesBackup(cfg, former);
}

// The former backup's link is unbound before its block, which `successor` may be, gets another.
void dismissBackup(const InDlSapCfg& cfg, InPcb& successor, U16 formerId) {
  if (findInterface(formerId) == &successor) {
    requestUnbind(successor);
    inLayer.inPcbLst[formerId] = nullptr;
  } else {
    dropDChannel(formerId);
  }
  findInterface(cfg.primSapId)->bkupId = cfg.suId;
}

// `known` is null for a new interface.
Reason inSigPcbCfgHandler(const InDlSapCfg& cfg, InPcb* known) {
  if (const Reason refusal = checkSignallingValues(cfg, known)) return refusal;
  if (const Reason refusal = checkGroup(cfg, true, known)) return refusal;
  if (const Reason refusal = checkChannels(cfg)) return refusal;

  const bool isNew = known == nullptr;
  const FormerDChannels former = inFindOldInt(cfg, known);
  const Reason refusal = isNew ? createInterface(cfg)
                               : takeSignallingBlocks(cfg, *known, becomesFirstBackup(cfg, former));
  if (refusal != kDone) return refusal;

  InPcb& interface = isNew ? *findInterface(cfg.suId) : *known;
  const bool keepLinks = !isNew && keepsLinks(cfg, interface, former);
  if (!keepLinks) vacateForConfiguration(interface);
  stopAllTimers(interface);
  inLayer.inPcbLst[cfg.suId] = &interface;
  if (replacesBackup(cfg, former)) dismissBackup(cfg, interface, former.inOldBkupId);

  inInitPcb(interface, cfg, isNew);
  inPrcSigPcbCfg(interface, keepLinks);
  inCtldPcbCfgHandler(cfg, *findCtld(cfg.suId), isNew, former);
  return kDone;
}

// A member that is to carry one of its group's D channels takes over that D channel's block.
InPcb* findInheritedInterface(const InDlSapCfg& cfg, const InCtldPcb& ctld) {
  InPcb* primary = findInterface(ctld.sigId);
  if (primary == nullptr || isPrimary(cfg)) return primary;
  if (!isBackup(cfg)) return nullptr;
  InPcb* backup = findInterface(primary->bkupId);
  const bool isFree =
      backup != nullptr && backup != primary && backup->nfas && backup->suId != backup->primId;
  return isFree ? backup : nullptr;
}

Reason reconfigure(const InDlSapCfg& cfg, InCtldPcb& ctld) {
  const bool inUse = ctld.state != InCtldState::OutOfService;
  InPcb* interface = findOwnInterface(cfg.suId);
  if (interface == nullptr && !ctld.nfas) {
    return refuse(QVL_REASON_INVALID_SAP, 14214, cfg.suId, kNoSuchInterface);
  }
  if (interface != nullptr && goesWithItsLinks(*interface)) {
    return refuse(QVL_REASON_INVALID_SAP, 14213, cfg.suId, kNoSuchInterface);
  }
  // The span of a deleted D channel stays only for the calls on it, under the D channel that
  // carries the group, and goes with the last of them: taken now, the D channel's configuration
  // would be applied to that other D channel's block, or go with the span.
  if (interface == nullptr && ctld.delPend && carriesDChannel(cfg)) {
    return refuse(QVL_REASON_INVALID_SAP, 14213, cfg.suId, kNoSuchInterface);
  }
  if (interface == nullptr) interface = findInheritedInterface(cfg, ctld);
  if (interface != nullptr) {
    return inUse ? inPartialRecfgDLSAP(*interface, ctld, cfg) : inSigPcbCfgHandler(cfg, interface);
  }

  // What is still listed under this id has gone to another span, and stays there.
  InPcb* moved = findInterface(cfg.suId);
  if (moved == nullptr || carriesDChannel(cfg)) {
    return refuse(QVL_REASON_INVALID_SAP, 14213, cfg.suId, kNoSuchInterface);
  }
  return inUse ? inPartialRecfgDLSAP(*moved, ctld, cfg)
               : configureControlled(cfg, 14211, kNoMemory);
}

}  // namespace

Reason inDLSAPCfgHandler(const InDlSapCfg& cfg) {
  if (!isInterfaceId(cfg.suId)) {
    return refuse(QVL_REASON_INVALID_SAP, 14845, cfg.suId, kNoSuchInterface);
  }
  if (InCtldPcb* known = findCtld(cfg.suId)) return reconfigure(cfg, *known);
  return carriesDChannel(cfg) ? inSigPcbCfgHandler(cfg, nullptr)
                              : configureControlled(cfg, 14211, kNoMemory);
}

Reason inCtldSapCfgHandler(const InDlSapCfg& cfg) {
  if (!isInterfaceId(cfg.suId)) return QVL_REASON_INVALID_SAP;
  const InCtldPcb* known = findCtld(cfg.suId);
  // A member that was deleted and stays only for its calls is configured anew: else it would go
  // with its last call, and the host's configuration with it.
  const bool stays = known != nullptr && known->state == InCtldState::InService &&
                     !known->delPend && !goesWithItsGroup(cfg);
  if (stays) return kDone;
  return configureControlled(cfg, 14215,
                             "inCtldSapCfgHandler() failed, unable to allocate memory.");
}

}  // namespace qvl
