// Deciding which D channel of an NFAS group carries the signalling.
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/management/teardown.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/backup.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

constexpr VariantSet kSoleDChannelIsActiveAtOnce{3, 4, 6, 18};
constexpr VariantSet kDoesNotPreferPrimary{6};
constexpr VariantSet kRestartsBeforeActivating{6};

// With an alarm if it is missing.
InCb* expectedPartner(const InPcb& interface) {
  InCb* partner = partnerOf(interface);
  if (partner == nullptr) inGenAlarm(alarms::kNoPartnerLink, interface.partnerId());
  return partner;
}

// The link is active before a deleted partner goes, which would otherwise hand it the group to be
// activated again.
void activateAtOnce(InCb& link) {
  InCb* partner = link.interface->hasBackup() ? expectedPartner(*link.interface) : nullptr;
  becomeActive(link, partner);
  if (partner != nullptr && partner->delPend) inUnBndCb(*partner);
  inGenRstCfm(link, QVL_RESTART_CFM_ACTIVATED);
}

// The backup is up but not yet active, so it makes way for the primary.
void releaseBackup(InCb& backup) {
  stopEvery(backup, LinkTimer::T332I);
  backup.state = InCbState::Down;
  backup.bkupState = InDChBkupState::Releasing;
  requestRelease(backup, ReleaseReason::Disabled);
  reportLinkDown(backup);
  inGenRstCfm(backup, QVL_RESTART_CFM_BACKUP_RELEASED);
}

void restartBeforeActivating(InCb& link, const InCb& partner) {
  InCtldPcb* own = findCtld(link.suId);
  if (!link.interface->dlOpt || !link.isNetwork() || partner.isRestarting() || own == nullptr) {
    return;
  }
  link.state = InCbState::Restarting;
  sendOpeningRestart(link, *own, QVL_RESTART_CLASS_ALL_INTERFACES);
}

// The peer may establish the backup's link before the primary's, which this side has asked for and
// the peer has already made active. The backup waits: it takes over only if the primary's
// establishment is given up, so that both sides agree on the D channel that carries the signalling.
bool waitsForPrimary(const InCb& backup, const InCb& primary) {
  return backup.suId == backup.interface->bkupId && primary.state == InCbState::Establishing;
}

// The calls that the link holds, or is to take over from the other D channel, stay up across the
// switch (Q.931 Annex F); a RESTART of all interfaces would end them at the peer.
bool hasCallsToKeep(const InCb& link, const InCb& partner) {
  return link.nmbCr != 0 || partner.nmbCr != 0;
}

bool waitsUnannounced(const InCb& link) {
  return link.isUp() && link.bkupState == InDChBkupState::Activating &&
         !isRunning(link, LinkTimer::T332I);
}

void contendWith(InCb& link, InCb& partner) {
  const InPcb& interface = *link.interface;
  if (partner.bkupState == InDChBkupState::Active || holdsGroup(partner)) return;
  const bool prefersPrimary = !kDoesNotPreferPrimary.has(interface.swtch);

  if (partner.isUp()) {
    if (partner.suId != interface.bkupId || !prefersPrimary) {
      // A partner that is up and waits unannounced waited for the D channel that was active, whose
      // unbind left the group with none: it takes the group now. Else neither would ever ask for
      // it.
      if (waitsUnannounced(partner)) inActvInt(partner);
      return;
    }
    // A backup that only waited for the primary stays up as its standby, as if it had come up
    // after it; one whose SERVICE is under way is released.
    if (isRunning(partner, LinkTimer::T332I)) releaseBackup(partner);
  } else if (prefersPrimary && waitsForPrimary(link, partner)) {
    return;
  } else if (kRestartsBeforeActivating.has(interface.swtch) && !hasCallsToKeep(link, partner)) {
    restartBeforeActivating(link, partner);
    return;
  }
  inActvInt(link);
}

}  // namespace

Result inActvInt(InCb& link) {
  const InCtldPcb* own = findCtld(link.suId);
  if (own == nullptr) {
    return logFault(14760, link.suId, "inActvInt() failed, unable to access DLSAP.");
  }
  if (link.state == InCbState::Establishing) return kOk;
  if (link.state == InCbState::Down && link.bkupState == InDChBkupState::Blocked) return kOk;

  // A link whose RESTART of all interfaces awaits its acknowledgement is established all the same:
  // asking for it again would reset it, and send the RESTART again.
  if (!link.isUp() && !link.isRestarting()) {
    establishLink(link);
  } else if (kActivatesWithService.has(link.interface->swtch)) {
    announceDChannel(link, *own);
  } else {
    activateAtOnce(link);
  }
  return kOk;
}

Result inPrcConCfm(InCb& link) {
  const InPcb& interface = *link.interface;
  if (!interface.nfas) return kOk;

  link.state = InCbState::Up;
  if (!interface.bkupCfg && kSoleDChannelIsActiveAtOnce.has(interface.swtch)) {
    becomeActive(link);
    return kOk;
  }
  link.bkupState = InDChBkupState::Activating;
  if (InCb* partner = interface.bkupCfg ? expectedPartner(interface) : nullptr) {
    contendWith(link, *partner);
  } else {
    inActvInt(link);
  }
  return kOk;
}

S16 inGetActvDChan(S16 dChan) {
  const InPcb* interface = findInterface(dChan);
  if (interface == nullptr || !interface->hasBackup()) return dChan;
  const InCb* link = findLink(*interface, 0);
  if (link == nullptr || carriesSignalling(link)) return dChan;

  const InPcb* backup = findInterface(interface->bkupId);
  return backup != nullptr && carriesSignalling(findLink(*backup, 0)) ? interface->bkupId : dChan;
}

}  // namespace qvl
