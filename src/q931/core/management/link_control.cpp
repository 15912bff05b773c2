// Binding and unbinding interfaces, and enabling, disabling and deleting their data links.
#include <algorithm>

#include "q931/core/call_identities.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/door.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/lookup.h"
#include "q931/core/management/control.h"
#include "q931/core/management/teardown.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/backup.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

// Not a reason for the manager: the disabling is complete, and any release asked for.
constexpr Reason kReleaseRequested = 260;

// A deleted D channel that still has calls goes on carrying its group's signalling until the other
// takes it over. Disabled, unbound or switched over, it gives its calls up as an active one does,
// and not as a standby, which would end them towards call control alone and leave the group with
// no D channel.
bool carriesGroupWhileDeleted(const InCb& link) {
  const bool carries = link.isUp() || link.isRestarting();
  if (!link.delPend || link.bkupState != InDChBkupState::Blocked || !carries || !link.hasCalls()) {
    return false;
  }
  const InCb* partner = link.interface->hasBackup() ? partnerOf(*link.interface) : nullptr;
  return partner == nullptr || partner->bkupState != InDChBkupState::Active;
}

bool isActive(const InCb& link) {
  return link.bkupState == InDChBkupState::Active || carriesGroupWhileDeleted(link);
}

// The interface's channel restarts wait, without T316C, for the next D channel of the group to be
// active, which starts them again.
void holdChannelRestarts(InCtldPcb& ctld) {
  ctld.onDChannelReturn = InCtldReturn::InService;
  pauseChannelRestarts(ctld);
}

// Ends what the link was doing in its present state.
void windDown(InCb& link, InCtldPcb& ctld, Keep keep) {
  // An initialisation under way ends with the link, a RESTART of ours unanswered or not: else the
  // terminal would offer no SPID on the next link, and its calls would stay barred.
  stopSpidTimer(link);
  if (link.isRestarting() || restartAwaitsLink(ctld)) giveUpLinkRestart(link, ctld);
  if (link.isUp()) {
    forEachSuspendedCall(link, [](InNtc& call) {
      if (call.state == CallState::Null) inRelCalRef(call);
    });
  }
  // A link whose RESTART awaits its acknowledgement is up too. The restart ended only the calls on
  // its channels: one that holds none, such as a SETUP of ours still waiting for the network's
  // choice, was left on a link that had gone, where neither a request of call control's nor a
  // timer could end it.
  if (link.state != InCbState::Down) inClrCbCalls(link, keep);
}

// The host's disable or switch-over of the active D channel releases it for the other, which is
// made active once the release has ended. A later disable or switch-over finds it done, and one
// that unbinds ends the release, as LAPD does: ending only its supervision, either left its end
// unheard, and the other D channel, never made active, took no call until the peer's SERVICE,
// which some variants never send. A deleted link goes with its release instead. The release is
// known with its supervision or without it: configured without tDiscRetry, a switch-over's release
// was taken for none, and an unbind that followed left it to a confirm that LAPD, deleting the
// DLSAP, never sent, or to one that the peer might never draw.
bool releasesForPartner(const InCb& link) {
  if (link.bkupState == InDChBkupState::Releasing) return link.disabledByHost;
  return link.bkupState == InDChBkupState::Blocked && !link.delPend && link.releasing;
}

// The peer's SERVICE moved the group to the other D channel, which binds this one again as the
// standby while its release goes on.
bool standsDownForPartner(const InCb& link) {
  return link.interface->nfas && link.interface->state == InPcbState::Binding && !link.delPend &&
         link.state == InCbState::Down && link.releasing;
}

// The calls that the peer keeps stay, for the partner to take over once the release is confirmed.
// The span goes out of service with its D channel, and our restart of it is given up, as where a
// link that carries its span's RESTART is disabled: left under T316, it went on on the partner,
// whose acknowledgements found the span out of service, or back in service with the host's enable,
// and ended nothing, until the last T316 gave the span up.
Reason releaseForPartner(InCb& link, InCtldPcb& ctld) {
  stopAllTimers(link);
  releaseCallsThePeerDrops(link);
  giveUpInterfaceRestart(ctld);
  ctld.state = InCtldState::OutOfService;
  link.state = InCbState::Down;
  requestRelease(link, ReleaseReason::Disabled);
  link.disabledByHost = true;
  return kReleaseRequested;
}

Reason disableActiveDChannel(InCb& link, InCtldPcb& ctld, InCb& partner, U8 action) {
  using enum InDChBkupState;
  inClrCtldPcbCalls(ctld, nullptr, &link);

  if (action == QVL_ACTION_DISABLE && link.isUp() && partner.bkupState == Activating) {
    link.bkupState = Releasing;
    return releaseForPartner(link, ctld);
  }
  if (action != QVL_Q931_ACTION_SWITCH_OVER) return kDone;

  // The switch-over moves the group to the other D channel, and so ends the hold of the host's
  // earlier disable of it: held, it was asked for neither here nor at this one's release's end, and
  // the group was left with no D channel, the host hearing only of this one's release.
  if (partner.bkupState == Standby) partner.heldDownByHost = false;
  if (link.isNetwork() && partner.bkupState == Standby) establishLink(partner);
  return link.isUp() && partner.bkupState != Blocked ? releaseForPartner(link, ctld) : kDone;
}

// `link` is null for a member of the group that has no D channel.
Reason inDisBkupDChan(const InPcb& interface, InCtldPcb& ctld, InCb* link, U8 action) {
  if (link == nullptr) {
    // The host's word, which the D channel's return does not undo. It ends the restarts of the
    // interface's channels.
    ctld.onDChannelReturn = InCtldReturn::Stays;
    inClrCtldPcbCalls(ctld, nullptr, inGetSigCb(interface));
    ctld.state = InCtldState::OutOfService;
    return kReleaseRequested;
  }

  const bool wasActive = isActive(*link);
  InCb* partner = nullptr;
  if (!wasActive || interface.hasBackup()) {
    if (const Reason refusal = inGetBkup(interface, partner)) return refusal;
  }
  if (!wasActive && isActive(*partner)) inClrCtldPcbCalls(ctld, nullptr, partner);
  // A deleted partner carries its calls to their end.
  if (!wasActive && partner->bkupState == InDChBkupState::Blocked && !partner->delPend) {
    inClrCbCalls(*partner, Keep::Nothing);
  }

  link->bkupState =
      action == QVL_Q931_ACTION_SWITCH_OVER ? InDChBkupState::Blocked : InDChBkupState::Standby;
  if (!wasActive || partner == nullptr) return kDone;
  return disableActiveDChannel(*link, ctld, *partner, action);
}

void inClearCb(const InPcb& interface, InCtldPcb& ctld, U8 mode) {
  const Keep keep = mode == QVL_Q931_KEEP_STABLE_CALLS ? Keep::StableCalls : Keep::Nothing;
  // Every terminal's calls go, and with them what the interface does with its channels.
  if (!interface.nfas) inClrCtldPcbCalls(ctld, nullptr, nullptr);
  for (int ces = 0; ces < interface.nmbCes; ++ces) {
    InCb* link = nullptr;
    if (InGetCb(ctld, interface, static_cast<U8>(ces), link) != kDone) {
      logBadParameter(14254, ces, "inClearCb() failed, unable to access SAP.");
    }
    if (link == nullptr) continue;

    if (interface.nfas) {
      link->bkupState = InDChBkupState::Standby;
      inClrCtldPcbCalls(ctld, link, nullptr);
    }
    windDown(*link, ctld, keep);
    link->state = InCbState::Down;
  }
}

// Only a backup that is up and waits, and that another processor serves, takes over: the unbind is
// taken as the loss of this processor's Q.921, which would serve the backup too.
bool handsOver(const InCb& active, const InCb& backup) {
  return backup.bkupState == InDChBkupState::Activating &&
         active.pst.dstProcId != backup.pst.dstProcId;
}

// Our RESTART of the interface, unanswered, is held without T316 until the interface has a D
// channel again, and then starts again with its first RESTART.
void holdInterfaceRestart(InCtldPcb& ctld) {
  if (!ctld.isRestarting() || !isRunning(ctld, CtldTimer::T316)) return;
  stopEvery(ctld, CtldTimer::T316);
  ctld.onDChannelReturn = InCtldReturn::Restarting;
}

// The calls on the span's channels end with its D channel, but our restarts of them go on: each
// starts again on the backup with its first RESTART, after the backup's SERVICE where it announces
// itself, for the peer may never have had the last. The span goes out of service with its D
// channel, so our restart of the whole span waits for that D channel's return.
void inSwtchBkup(InCb& active, InCb& backup, InCtldPcb& ctld) {
  if (ctld.state == InCtldState::InService) holdChannelRestarts(ctld);
  inClrCtldPcbCalls(ctld, nullptr, nullptr);
  inClrCbCalls(active, Keep::ActiveCalls);
  active.bkupState = InDChBkupState::Standby;
  if (kActivatesWithService.has(active.swtch)) inActvInt(backup);
  becomeActive(backup, &active);
  holdInterfaceRestart(ctld);
  active.state = InCbState::Down;
}

// The member goes out of service with the D channel that served it, and keeps what it is to do once
// the next D channel of the group is active. A RESTART of ours that awaits its acknowledgement has
// no link to be repeated on, and T316 (T316C) would give the restart up: the restart starts again
// on that D channel instead, for the peer may never have had the RESTART, and the channels stay
// barred until one is acknowledged (Q.931 5.5.1).
void takeOutWithDChannel(InCtldPcb& member) {
  if (member.state == InCtldState::InService) {
    holdChannelRestarts(member);
  } else {
    holdInterfaceRestart(member);
  }
  member.state = InCtldState::OutOfService;
}

// Takes the D channel out of use; its group goes with it unless the backup carries on.
Reason clearDChannel(InCb& link, InCtldPcb& ctld, U8 mode) {
  const InPcb& interface = *link.interface;
  const bool isAlone =
      !interface.nfas || (interface.suId == interface.primId && !interface.bkupCfg);

  InCb* partner = nullptr;
  if (mode != QVL_Q931_KEEP_STABLE_CALLS && !isAlone) {
    if (const Reason refusal = inGetBkup(interface, partner)) return refusal;
  }
  if (partner != nullptr && !isActive(link)) {
    inClrCtldPcbCalls(ctld, nullptr, nullptr);
    link.bkupState = InDChBkupState::Standby;
    link.state = InCbState::Down;
    return kDone;
  }
  if (partner != nullptr && handsOver(link, *partner)) {
    inSwtchBkup(link, *partner, ctld);
    return kDone;
  }
  // First, so that the clearing holds the restarts of the D channel's own span for the group's
  // return, as the members' are held.
  if (interface.nfas && isActive(link)) {
    for (InCtldPcb* member : interfacesOf(interface)) takeOutWithDChannel(*member);
  }
  inClearCb(interface, ctld, mode);
  return kDone;
}

// A release that this side asked for is under way, supervised or not: without tDiscRetry, a
// deleted link's release was taken for none, and a disable that unbinds, as LAPD deleted the DLSAP,
// left the link to a confirm that never came, and the other D channel never active.
bool releaseGoesOn(const InCb& link) { return link.releasing; }

// Without tDiscRetry nothing but LAPD's confirm ends a release, and LAPD sends none where the host
// has unbound or deleted its DLSAP or link first, which tells Q.931 nothing: a deletion that waited
// for it kept the link for good, which the host could neither enable nor configure again. The last
// link of its interface need not wait: it goes with the interface's unbind, and LAPD, deleting the
// DLSAP, ends the release there. One that others share waits for the confirm that their DLSAP
// brings. Deleted links that wait so are not among the others: each kept the rest waiting, and
// the deleted links of a bus whose DLSAP LAPD had lost stayed for good.
bool awaitsUnsupervisedRelease(const InCb& link) {
  return link.delPend && releaseGoesOn(link) && !hasTDiscRetry(link);
}

bool othersStay(const InCb& link) {
  const InPcb& interface = *link.interface;
  return std::ranges::any_of(interface.cbLst, [&](const InCb* other) {
    return other != nullptr && other != &link && other->ces < interface.nmbCes &&
           !awaitsUnsupervisedRelease(*other);
  });
}

bool releaseEndsWithUnbind(const InCb& link) {
  return releaseGoesOn(link) && !hasTDiscRetry(link) && !othersStay(link);
}

// The link that goes last ends the releases that the others await with the unbind, and each of
// them goes, its entry left empty; the table stays with this link.
void endOthersReleasesWithUnbind(const InCb& link) {
  for (InCb* other : link.interface->cbLst) {
    if (other != nullptr && other != &link && awaitsUnsupervisedRelease(*other)) {
      unbindDuringRelease(*other);
    }
  }
}

// Deletion waits for the link's calls, for a release that is under way, and for the RESTART
// ACKNOWLEDGE that the peer's restart of all interfaces is owed once its wait is over: gone with
// the link, it would never be sent, and the peer would repeat its RESTART unanswered until it gave
// up.
bool deletionWaits(const InCb& link) {
  return link.hasCalls() || (releaseGoesOn(link) && !releaseEndsWithUnbind(link)) ||
         isRunning(link, LinkTimer::RestartAck);
}

// LAPD keeps the connection of a link that goes while others of its interface stay, so the
// terminal would go on sending on it unheard. It is released first, and goes with the confirm. So
// is the connection of a link that is down, unless a disable has released it already: one that
// the peer released, or that was lost, would take the terminal's SABME again, and the release
// makes LAPD refuse it.
// The last link goes at once with its interface and LAPD's unbind, so that the interface can be
// configured again as soon as its deletion is confirmed.
bool releaseFromLapd(InCb& link) {
  if ((link.state == InCbState::Down && link.peerRefused) || !othersStay(link)) return false;
  stopAllTimers(link);
  requestRelease(link, ReleaseReason::Disabled);
  link.state = InCbState::Down;
  link.delPend = true;
  return true;
}

bool releaseBeforeRemoval(InCb& link) {
  return link.interface->state == InPcbState::Bound && releaseFromLapd(link);
}

// The other D channel of the deleted active one, which takes the group over.
void markHeir(const InCb& link) {
  const InPcb* heir = findInterface(link.interface->partnerId());
  InCb* heirsLink = heir != nullptr ? findLink(*heir, 0) : nullptr;
  if (heirsLink != nullptr) heirsLink->inheritsGroup = true;
}

// Where its link alone makes a D channel active, the peer hears that the group moves only when it
// loses this link. Deleted silently, the link would stay the peer's active D channel until its
// T203 poll went unanswered, and meanwhile each side's messages for the group's calls would go
// where the other no longer listens. Released first, as a disable releases it, it hands the group
// to the standby on both sides at once, and goes with the confirm.
bool releaseForTakeOver(InCb& link) {
  const InPcb& interface = *link.interface;
  if (!interface.hasBackup() || interface.state != InPcbState::Bound || !link.isUp() ||
      kActivatesWithService.has(interface.swtch)) {
    return false;
  }
  const InCb* partner = partnerOf(interface);
  if (partner == nullptr || !partner->isUp() || partner->bkupState != InDChBkupState::Activating) {
    return false;
  }
  stopAllTimers(link);
  releaseCallsThePeerDrops(link);
  requestRelease(link, ReleaseReason::Disabled);
  link.state = InCbState::Down;
  link.delPend = true;
  return true;
}

// The interface's own timers go with it when its last link goes: a bind under way stays
// supervised for the links that remain.
Reason removeDeletedLink(InCb& link) {
  if (releaseEndsWithUnbind(link)) {
    link.delPend = true;
    endOthersReleasesWithUnbind(link);
    unbindDuringRelease(link);
    return kDone;
  }
  if (releaseBeforeRemoval(link) || releaseForTakeOver(link)) return kDone;
  if (!othersStay(link)) endOthersReleasesWithUnbind(link);
  return inUnBndCb(link) == kOk ? kDone : Reason{QVL_Q931_REASON_RELEASE_FAILED};
}

// A call on the channels of the D channel's own span, or a suspended one, goes with the span, so
// until they end the group's signalling stays where it is.
bool callsCanMove(InCb& link) {
  if (link.nmbCallId != 0) return false;
  const InCtldPcb* own = findCtld(link.suId);
  bool movable = true;
  forEachCall(link, [&](Call call) { movable = movable && call->ctld != own; });
  return movable;
}

// The deleted active D channel gives the group to the other: by its release where a link alone
// makes a D channel active, else by the other's SERVICE.
void handOverGroup(InCb& link) {
  if (!releaseForTakeOver(link)) takeOverGroup(findInterface(link.interface->partnerId()));
}

// Runs once the procedure that freed the last call of the deleted D channel's own span is over.
// The group's other calls follow its signalling to the other D channel then: left on the deleted
// one until they had all ended, they kept the group from taking any new call meanwhile.
Result handOverIfDue(S16 suId, U8 ces) {
  const InPcb* interface = findInterface(suId);
  InCb* link = interface != nullptr ? findLink(*interface, ces) : nullptr;
  if (link == nullptr || isGone(*link) || link->interface->state != InPcbState::Bound) return kOk;
  if (carriesGroupWhileDeleted(*link) && callsCanMove(*link)) handOverGroup(*link);
  return kOk;
}

// An unbind that keeps the stable calls leaves them on the D channel that carried the group, to go
// on once it is bound again; a standby carries none.
bool keptGroupThroughUnbind(const InCb& link) {
  return link.interface->state == InPcbState::Unbound && link.nmbCr != 0;
}

// The peer loses an unbound link only when its T203 poll goes unanswered, and then ends the calls
// that its side does not keep through a lost link. They end here too, as the others follow the
// group. Unbound, the D channel carries the signalling of no call, those on its own span's channels
// among them: they follow the group too, and the span stays for them.
void handOverKeptCalls(InCb& link) {
  InPcb* heir = findInterface(link.interface->partnerId());
  if (link.nmbCallId != 0 || !canTakeOverGroup(heir)) return;
  releaseCallsThePeerDrops(link);
  takeOverGroup(heir);
}

// The group's calls follow its signalling to the other D channel (Q.931 Annex F): one that is up
// and waits for its activation takes them over, now or once this link's release is confirmed, and
// the deleted one goes once it has none. Otherwise the group's new calls would find no D channel
// until the last of them ended, and the calls that an unbind kept would stand at the peer for good
// once call control had ended them here, with nothing to tell the peer of it.
Reason deleteLink(InCb& link) {
  const bool keptGroup = link.interface->hasBackup() && keptGroupThroughUnbind(link);
  const bool carriedGroup = (link.interface->hasBackup() && isActive(link)) || keptGroup;
  if (link.interface->nfas) link.bkupState = InDChBkupState::Blocked;
  if (carriedGroup) markHeir(link);
  // Nothing more goes out on the link, nor is offered to call control from it, for a call that the
  // peer has not heard of from this terminal, nor does the deletion wait for it.
  forEachCall(link, endUnsentSetup);
  if (!deletionWaits(link)) return removeDeletedLink(link);
  link.delPend = true;
  stopSpidTimer(link);  // a link that is to go is not initialised again
  // Once the peer releases it, as it does when it moves the group to the other D channel, the link
  // stays down: LAPD would otherwise take the peer's SABME again, which reaches it ahead of the
  // unbind, and leave the peer an established link with nothing behind it.
  if (link.interface->nfas) refusePeerOnceReleased(link);
  if (!carriedGroup || link.nmbCr == 0) return kDone;
  if (keptGroup) {
    handOverKeptCalls(link);
  } else if (callsCanMove(link)) {
    handOverGroup(link);
  }
  return kDone;
}

// Runs once the procedure that freed the last call is over, so that nothing of it still uses the
// link.
Result deleteIfStillDue(S16 suId, U8 ces) {
  const InPcb* interface = findInterface(suId);
  InCb* link = interface != nullptr ? findLink(*interface, ces) : nullptr;
  if (link != nullptr && !isGone(*link) && link->delPend && !deletionWaits(*link)) {
    removeDeletedLink(*link);
  }
  return kOk;
}

}  // namespace

bool goesWithItsRelease(const InCb& link) { return link.delPend && releaseGoesOn(link); }

bool holdsGroup(InCb& link) {
  const bool carries = link.isUp() || link.isRestarting();
  return link.delPend && carries && !callsCanMove(link);
}

void deleteWhenDue(const InCb& link) {
  if (!link.delPend || isGone(link)) return;
  if (!deletionWaits(link)) {
    admit(deleteIfStillDue, link.suId, link.ces);
  } else if (carriesGroupWhileDeleted(link)) {
    admit(handOverIfDue, link.suId, link.ces);
  }
}

// The unbind of the interface left LAPD bound to it, so the link is released as the unbind would
// have released it had the call ended there.
void letDeletedLinkGo(InCb& link) {
  if (!releaseFromLapd(link)) deleteWhenDue(link);
}

// A bind that still waits for its confirm is asked for again at once, under a supervision of its
// own: the host binds once LAPD has its SAP, which it may not have had when the waiting bind, or
// its last repetition, reached LAPD. A bound interface stays as it is.
Reason inBndEnableSap(InPcb& interface) {
  if (interface.state == InPcbState::Bound) return kDone;
  // The host's bind brings back the D channel that its disable or switch-over held down.
  for (InCb* link : interface.cbLst) {
    if (link != nullptr) link->heldDownByHost = false;
  }
  if (interface.state == InPcbState::Binding) {
    interface.bndRetry = 0;
    requestBind(interface);
    return kDone;
  }
  if (findCtld(interface.suId) == nullptr) {
    return refuse(QVL_REASON_INVALID_SAP, 14281, interface.suId,
                  "inBndEnableSap() failed, unable to access SAP.");
  }
  requestBind(interface);
  return kDone;
}

// LAPD is not told: it would delete its SAP, and the interface could not be bound again.
Reason inUBndDisDLSAP(InPcb& interface, InCtldPcb& ctld, U8 mode) {
  if (interface.state == InPcbState::Unbound) return kDone;
  if (ctld.ctldId != interface.suId) return QVL_REASON_INVALID_ACTION;
  InCb* first = nullptr;
  if (const Reason refusal = InGetCb(ctld, interface, 0, first)) return refusal;
  if (releasesForPartner(*first)) {
    unbindDuringRelease(*first);
  } else if (standsDownForPartner(*first)) {
    // The bind as the standby that the other's take-over asked for is withdrawn, and LAPD is left
    // to end the release, whose confirm nothing awaits: LAPD refuses the peer's SABME once it has,
    // which would bring the unbound D channel up again as the standby.
    first->withdrawn = true;
    refusePeerOnceReleased(*first);
  }
  // A link that LAPD still establishes is withdrawn: LAPD would go on with its SABME for an
  // interface that nothing serves, and a peer that answered would be left an established link
  // with nothing behind it. Nothing awaits its confirm, and a bind that follows asks for the link
  // afresh.
  for (InCb* link : interface.cbLst) {
    if (link != nullptr && link->state == InCbState::Establishing && !goesWithItsRelease(*link)) {
      withdrawLinkRequest(*link);
    }
  }
  if (const Reason refusal = clearDChannel(*first, ctld, mode)) return refusal;
  // A deleted link whose last call the unbind ended is released while LAPD is still ours, as it
  // would be had its calls ended first: left to go once the interface is unbound, it would leave
  // its connection up, and the terminal's messages for its calls would go unheard for good.
  for (InCb* link : interface.cbLst) {
    if (link != nullptr && link->delPend && !link->hasCalls() && !goesWithItsRelease(*link)) {
      releaseBeforeRemoval(*link);
    }
  }

  ctld.state = InCtldState::OutOfService;
  interface.state = InPcbState::Unbound;
  interface.unboundByControl = true;
  for (InCb* link : interface.cbLst) {
    if (link == nullptr || goesWithItsRelease(*link)) continue;
    stopAllTimers(*link);
    link->releasing = false;  // LAPD deletes the DLSAP, and the connection with it
  }
  stopAllTimers(interface);
  stopAllTimers(ctld);
  return kDone;
}

Reason inEnblCes(InCtldPcb& ctld, const InPcb& interface, U8 ces) {
  InCb* link = nullptr;
  if (const Reason refusal = InGetCb(ctld, interface, ces, link)) return refusal;

  // A restart under way keeps the interface out of use until it ends (Q.931 5.5): put in service,
  // the interface took the peer's RESTART that crosses ours for one of its own, and left the link
  // restarting for good, or stopped clearing the calls of the peer's restart, whose
  // acknowledgement then waited for good.
  if (!restartUnderWay(ctld)) ctld.state = InCtldState::InService;
  if (link != nullptr) link->heldDownByHost = false;
  if (link == nullptr || link->state != InCbState::Down || goesWithItsRelease(*link)) return kDone;
  // LAPD answers the peer's SABM(E) with DM from the disable's release until we ask for the link,
  // so a point-to-point terminal asks now, as at its bind and after a loss of its link, and begins
  // its initialisation on it as there. One on a bus leaves it to its next call, unless it keeps
  // its link.
  if (!interface.dlPerm && establishesOnDemand(interface)) return kDone;
  stopEvery(*link, LinkTimer::ReleaseRetry);
  establishLink(*link);
  return kDone;
}

Reason inDisblCes(InCtldPcb& ctld, InPcb& interface, U8 ces, U8 action) {
  InCb* link = nullptr;
  if (const Reason refusal = InGetCb(ctld, interface, ces, link)) return refusal;
  // Only an NFAS D channel is unbound or switched over by its disabling: the unbind of a bus
  // would take every terminal's link with it.
  if (!interface.nfas && action != QVL_ACTION_DISABLE) return QVL_REASON_INVALID_ACTION;
  if (link != nullptr && (goesWithItsRelease(*link) || releasesForPartner(*link))) {
    if (action == QVL_Q931_ACTION_DISABLE_UNBIND) unbindDuringRelease(*link);
    return kDone;
  }

  if (interface.nfas) {
    const Reason outcome = inDisBkupDChan(interface, ctld, link, action);
    if (outcome != kDone) return outcome == kReleaseRequested ? kDone : outcome;
  } else {
    inClrCtldPcbCalls(ctld, link, link);
  }

  const bool unbinds = action == QVL_Q931_ACTION_DISABLE_UNBIND;
  // A D channel that stands down for the other, whose take-over by SERVICE has asked to bind it
  // again as the standby, is still being released: the disable makes that release its own, so that
  // LAPD refuses the peer's SABME once it has ended, as after the release of a link that is up.
  const bool releasing = link->releasing;
  stopAllTimers(*link);
  windDown(*link, ctld, Keep::Nothing);
  if ((link->state != InCbState::Down || releasing) && !unbinds) {
    requestRelease(*link, ReleaseReason::Disabled);
  }
  link->state = InCbState::Down;
  // The host's word holds: else the end of the release, the confirm of a bind that was under way,
  // or the loss of the other D channel would ask for the link again.
  if (interface.nfas) link->heldDownByHost = true;
  if (!unbinds) return kDone;
  if (releasing) {
    unbindDuringRelease(*link);
  } else {
    requestUnbind(interface);
  }
  return kDone;
}

Reason inDeleteDLSAP(InCtldPcb& ctld, InPcb& interface, U8 ces) {
  InCb* link = nullptr;
  if (const Reason refusal = InGetCb(ctld, interface, ces, link)) return refusal;
  if (link != nullptr) return deleteLink(*link);

  if (interface.bkupCfg && findInterface(interface.partnerId()) == nullptr) {
    return refuse(QVL_REASON_INVALID_SAP, 14280, interface.partnerId(),
                  "inDeleteDLSAP() failed, unable to access DLSAP");
  }
  deleteMember(ctld);
  return kDone;
}

}  // namespace qvl
