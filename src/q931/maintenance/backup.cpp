// The SERVICE exchange that makes a D channel the active one of its group.
#include "q931/maintenance/backup.h"

#include <utility>

#include "q931/core/call_identities.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/lookup.h"
#include "q931/core/management/teardown.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/restart_steps.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

// A variant 6 D channel's first SERVICE names its interface implicitly; its repetitions at T332I
// carry the interface identifier.
constexpr VariantSet kFirstAnnouncesWithoutIdentifier{6};
constexpr VariantSet kRestartsAfterActivation{18};
constexpr VariantSet kReportsChannelsAfterSwitchOver{6};

PduHdr serviceHeader(const InCb& link, Msg message, bool crFlag) {
  const bool national = kUsesNationalDiscriminator.has(link.interface->swtch);
  return globalHeader(link, message, crFlag,
                      national ? kNationalMaintenanceProtDisc : kMaintenanceProtDisc);
}

void sendDChannelService(InCb& link, const InCtldPcb& own, bool withIdentifier) {
  Pdu pdu = emptyPdu(Msg::Service);
  auto& [status, chnlId] = pdu.body.service;
  include(status);
  set(status.newStatus, QVL_CHANGE_STATUS_IN_SERVICE);
  set(status.pref, QVL_CHANGE_PREF_CHANNEL);
  chnlId = interfaceChnlId(own);
  set(chnlId.dChanInd, QVL_CHAN_IS_D_CHANNEL);
  set(chnlId.intType, QVL_INT_TYPE_PRIMARY);
  if (!withIdentifier) {
    set(chnlId.intIdentPres, QVL_INT_ID_IMPLICIT);
    omit(chnlId.intIdent);
  }
  inStartCbTmr(LinkTimer::T332I, link);
  send(link, serviceHeader(link, Msg::Service, false), pdu);
}

Result inGenDChanSrvAck(InCb& link, const ServiceMsg& service) {
  Pdu pdu = pduFrom(Msg::ServiceAck, service, link.interface->swtch);
  return inEncSendMsg(link, serviceHeader(link, Msg::ServiceAck, !link.gcrFlag), pdu.body,
                      kMfNoSide);
}

Result inSendSrvInd(InCb& link, const ServiceMsg& service) {
  const InPcb& interface = *link.interface;
  const bool heard = forEachListeningSap(interface, [&](InTSap& sap) {
    SrvEvnt event = service;
    InUiIntSrvInd(&sap.pst, sap.suId, &event, link.suId, link.ces);
  });
  if (heard) return kOk;
  logFault(14351, interface.fixSpId, "inSendSrvInd() failed, unable to access DLSAP.");
  return inGenAlarm(alarms::kSapUnusable, interface.fixSpId);
}

void confirmService(const InCb& link, const ServiceAckMsg& acknowledgement) {
  if (link.interface->fixTSap) {
    inGenSrvCfmEnvt(link.interface->fixSpId, acknowledgement, link.suId, link.ces);
    return;
  }
  for (S16 spId = 0; spId < inLayer.nmbSaps; ++spId) {
    inGenSrvCfmEnvt(spId, acknowledgement, link.suId, link.ces);
  }
}

void bindAsStandby(InCb& link) {
  requestBind(*link.interface);
  link.bkupState = InDChBkupState::Standby;
}

// It is the network side that establishes a standby link.
bool isOursToEstablish(const InCb& link) {
  return link.bkupState == InDChBkupState::Standby && link.isNetwork();
}

}  // namespace

// A deleted link goes instead of being bound again: LAPD deleted its DLSAP with the unbind of the
// release, and would refuse the bind. One that the host disabled is bound once the end of its
// release has unbound it from LAPD: bound now, it would find its DLSAP still there, and return
// before the host has configured that DLSAP again.
Result inReestablishLnk(InCb& link) {
  if (link.delPend) {
    inUnBndCb(link);
    return kOk;
  }
  if (link.bkupState == InDChBkupState::Releasing) {
    stop(link, LinkTimer::TCon);
    if (link.disabledByHost) {
      link.bindsOnceUnbound = true;
      return kOk;
    }
    bindAsStandby(link);
    if (isOursToEstablish(link)) link.bkupState = InDChBkupState::Establishing;
  }
  return kOk;
}

namespace {

// Brings the other D channel back as the standby.
Result restorePartner(InCb& partner) {
  if (isOursToEstablish(partner)) establishLink(partner);
  return inReestablishLnk(partner);
}

// The layer manager hears of a missing one as of a link that is down.
InCb* reportedPartner(const InPcb& interface) {
  InCb* partner = partnerOf(interface);
  if (partner == nullptr) {
    inGenLmStaInd(alarms::kLinkDown, QVL_Q931_KIND_INTERFACE, interface.partnerId());
  }
  return partner;
}

// Only its active calls stay, to be taken over.
void standDown(InCb& link, InCtldPcb& own) {
  inClrCbCalls(link, Keep::ActiveCalls);
  forEachSuspendedCall(link, [](InNtc& call) {
    if (call.isIn(CallState::Null)) inRelCalRef(call);
  });
  stopEvery(link, LinkTimer::RestartAck);
  stopEvery(own, CtldTimer::T316);
  link.state = InCbState::Down;
  link.bkupState = InDChBkupState::Releasing;
  requestRelease(link, ReleaseReason::Normal);
}

// A D channel that a take-over given up left with its calls carries them on: a RESTART of all
// interfaces would end them at the peer alone.
void restartIdleGroup(InCb& link, InCtldPcb& own) {
  if (!kRestartsAfterActivation.has(link.interface->swtch) || !link.isNetwork() ||
      link.nmbCr != 0) {
    return;
  }
  inGenRstInt(link, own, QVL_RESTART_CLASS_ALL_INTERFACES);
  link.state = InCbState::Restarting;
}

// A D channel that takes its group over from a deleted one announces again the channels that this
// side withholds, as after a switch-over: the announcements that went on the deleted one may have
// been lost with it, and the peer would offer those channels.
void announceWhereInherited(InCb& link) {
  if (std::exchange(link.inheritsGroup, false) &&
      kReportsChannelsAfterSwitchOver.has(link.interface->swtch)) {
    inGenSrvMsgAll(link);
  }
}

Result switchOverFrom(InCb& partner, InCb& link, InCtldPcb& own, const ServiceMsg& service) {
  InCtldPcb* partnersOwn = findCtld(partner.suId);
  if (partnersOwn == nullptr) {
    return logFault(14357, partner.suId, "inDChanSwtchOver() failed, unable to access DLSAP.");
  }
  const bool partnerWasActive = partner.bkupState == InDChBkupState::Active;
  if (partnerWasActive) standDown(partner, *partnersOwn);
  // The partner's own SERVICE, crossing the peer's, is withdrawn: repeated, it would move the group
  // back to the partner at the peer alone. The partner waits unannounced as the standby.
  if (partner.bkupState == InDChBkupState::Activating) stopEvery(partner, LinkTimer::T332I);
  link.inheritsGroup = false;  // what follows announces the channels in any case

  // The end of our RESTART of all interfaces announces the withheld channels itself.
  const bool wasRestarting = link.isRestarting();
  inGenDChanSrvAck(link, service);
  const bool tookCalls = becomeActive(link, &partner);
  if (!tookCalls) restartIdleGroup(link, own);
  if (kReportsChannelsAfterSwitchOver.has(link.interface->swtch) && !(tookCalls && wasRestarting)) {
    inGenSrvMsgAll(link);
  }

  if (!partnerWasActive || !isRunning(link, LinkTimer::T332I)) reportPeersActivation(link, service);
  return restorePartner(partner);
}

Result completeActivation(InCb& link, InCtldPcb& own, const ServiceAckMsg& acknowledgement) {
  const InPcb& interface = *link.interface;
  InCb* partner = interface.bkupCfg ? reportedPartner(interface) : nullptr;
  if (partner != nullptr) {
    // The peer's SERVICE made the partner active while ours crossed it, and the peer acknowledges
    // ours: it has made this D channel active, and the group moves here from the partner, as by the
    // peer's SERVICE. Left to the partner, each side would carry the group on the D channel that
    // the other holds as its standby, and neither would hear the other's messages.
    if (partner->bkupState == InDChBkupState::Active) {
      InCtldPcb* partnersOwn = findCtld(partner->suId);
      if (partnersOwn == nullptr) {
        return logFault(14362, partner->suId, "inDChanSrvAck() failed, unable to access DLSAP.");
      }
      standDown(*partner, *partnersOwn);
    }
    if (partner->bkupState == InDChBkupState::Releasing) link.inheritsGroup = true;
    if (!becomeActive(link, partner)) restartIdleGroup(link, own);
    // As after the peer's switch-over: the announcements that went on the partner may have been
    // lost with it.
    announceWhereInherited(link);
  } else if (!interface.bkupCfg) {
    becomeActive(link);
    restartIdleGroup(link, own);
    announceWhereInherited(link);
  }
  confirmService(link, acknowledgement);
  return partner != nullptr ? restorePartner(*partner) : kOk;
}

void giveUpActivation(InCb& link) {
  const InPcb& interface = *link.interface;
  link.mimCnt = 0;
  link.state = InCbState::Down;
  link.bkupState = InDChBkupState::Standby;
  reportLinkDown(link);
  requestRelease(link, ReleaseReason::Normal);
  if (!interface.hasBackup()) return;

  InCb* partner = partnerOf(interface);
  if (partner == nullptr) {
    logFault(14517, interface.partnerId(), "InNetT332I() failed, unable to access DLSAP.");
    inGenAlarm(alarms::kNoPartnerLink, interface.partnerId());
    return;
  }
  if (partner->bkupState == InDChBkupState::Releasing) {
    if (!kKeepsCallsAfterFailedSwitchOver.has(interface.swtch)) {
      stop(*partner, LinkTimer::TCon);
      releaseCalls(*partner);
    }
    bindAsStandby(*partner);
  }
  if (isOursToEstablish(*partner)) partner->bkupState = InDChBkupState::Establishing;
}

// Our RESTART of all interfaces went out before the calls that the link takes over were set up, so
// it ends here: else the link would serve none of their messages until its acknowledgement, and a
// repetition at T316 would end them at the peer alone. A late acknowledgement finds nothing to end,
// so what it would have done is done here: the channels that this side withholds are announced,
// for the peer that restarted all interfaces takes them as idle, and the link is reported up. The
// peer may never send one, having dropped the RESTART while the other D channel was active.
void endGroupRestart(InCb& link) {
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) return;
  stopEvery(*own, CtldTimer::T316);
  own->rstFlg = 0;
  link.state = InCbState::Up;
  for (const InCtldPcb* member : interfacesOf(*link.interface)) {
    announceAllWithheld(link, *member, NameInterface::Always);
  }
  if (link.rstCfmPend) return;
  reportLinkUp(link);
  inGenRstCfm(link, QVL_RESTART_CFM_LINK_UP);
}

}  // namespace

// Nothing else brings the members back, and their channels would take no call. The host may have
// put a member in service meanwhile, or taken it out, which ends the restarts of its channels. The
// span of a deleted `from` leaves the group with it, or stays only for the calls on it. A clearing
// that call control asked for while the calls waited for this D channel goes out now.
bool becomeActive(InCb& link, InCb* from) {
  const bool tookCalls = from != nullptr && from->nmbCr != 0;
  if (from != nullptr) inMoveCallRefList(link, *from);
  link.bkupState = InDChBkupState::Active;
  if (tookCalls && link.isRestarting()) endGroupRestart(link);
  forEachCall(link, sendHeldClearing);
  for (InCtldPcb* member : interfacesOf(*link.interface)) {
    const InCtldReturn next = std::exchange(member->onDChannelReturn, InCtldReturn::Stays);
    if (from != nullptr && from->delPend && member->ctldId == from->suId) continue;
    const bool isOut = member->state == InCtldState::OutOfService;
    if (next == InCtldReturn::Restarting && (isOut || member->isRestarting())) {
      restartAgain(link, *member);
    }
    if (next == InCtldReturn::InService && isOut) member->state = InCtldState::InService;
    // A channel's restart asked for while the group had no D channel waits on a member out of
    // service too.
    restartChannelsAgain(link, *member);
  }
  return tookCalls;
}

Result reportPeersActivation(InCb& link, const ServiceMsg& service) {
  const Result result = inSendSrvInd(link, service);
  inGenRstCfm(link, QVL_RESTART_CFM_ACTIVATED);
  return result;
}

// A new announcement takes the place of one still unacknowledged: one T332I waits, and its
// repetitions are counted from the start.
void announceDChannel(InCb& link, const InCtldPcb& own) {
  stopEvery(link, LinkTimer::T332I);
  link.mimCnt = 0;
  sendDChannelService(link, own, !kFirstAnnouncesWithoutIdentifier.has(link.interface->swtch));
}

Result inDChanSwtchOver(InCb& link, const ServiceMsg& service) {
  const InPcb& interface = *link.interface;
  stop(link, LinkTimer::T332I);
  if (!interface.nfas) return kOk;
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14356, link.suId, "inDChanSwtchOver() failed, unable to access DLSAP.");
  }

  if (!interface.bkupCfg) {
    inGenDChanSrvAck(link, service);
    becomeActive(link);
    announceWhereInherited(link);
    return reportPeersActivation(link, service);
  }
  InCb* partner = reportedPartner(interface);
  return partner != nullptr ? switchOverFrom(*partner, link, *own, service) : kFailed;
}

Result inDChanSrvAck(InCb& link, const ServiceAckMsg& acknowledgement) {
  const InPcb& interface = *link.interface;
  InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14361, link.suId, "inDChanSrvAck() failed, unable to access DLSAP.");
  }
  if (!interface.nfas || acknowledgement.chgStatus.newStatus.val != QVL_CHANGE_STATUS_IN_SERVICE) {
    return kOk;
  }

  if (link.bkupState == InDChBkupState::Activating) {
    stopEvery(link, LinkTimer::T332I);
    return completeActivation(link, *own, acknowledgement);
  }
  if (link.bkupState == InDChBkupState::Active) {
    stopEvery(link, LinkTimer::T332I);
    InCb* partner = interface.bkupCfg ? partnerOf(interface) : nullptr;
    if (partner != nullptr && partner->bkupState == InDChBkupState::Releasing) {
      bindAsStandby(*partner);
    }
  }
  return kOk;
}

Result inNetT332I(InCb& link) {
  const InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14514, link.suId, "inNetT332I() failed, unable to access DLSAP.");
  }
  if (link.mimCnt >= link.interface->t332iRetryMax) {
    giveUpActivation(link);
    return kOk;
  }
  ++link.mimCnt;
  if (link.isUp()) {
    sendDChannelService(link, *own, true);
  } else {
    inGenAlarm(alarms::kInvalidLinkState, link.suId);
  }
  return kOk;
}

}  // namespace qvl
