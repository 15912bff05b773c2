// A data link comes up, at our request or at the peer's, or fails to.
#include <utility>

#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/door.h"
#include "q931/core/generators.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/facility.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/terminal_management.h"

namespace qvl {
namespace {

constexpr VariantSet kSendsKeptFacilityOnBasicRate{1, 14};
constexpr VariantSet kAlwaysSendsKeptFacility{6};
constexpr VariantSet kOpensWithoutRestart{3};
constexpr VariantSet kOpensWithRestartOfAll{5, 6};
constexpr VariantSet kRestartsGroupAsOne{6};

// The data link that a primitive names, and the controlled interface of its own span.
struct Addressed {
  InCb* link = nullptr;
  InCtldPcb* own = nullptr;
};

// The error code for each block that may be missing.
struct MissingCodes {
  S32 interface;
  S32 own;
  S32 link;
};

Addressed findAddressed(S16 suId, U8 ces, MissingCodes codes, const char* text) {
  const bool hasInterface = findInterface(suId) != nullptr;
  InCtldPcb* own = findCtld(suId);
  if (!hasInterface || own == nullptr) {
    logFault(hasInterface ? codes.own : codes.interface, suId, text);
    inGenAlarm(alarms::kInvalidSuId, suId);
    return {};
  }
  InCb* link = inGetCBPtr(suId, ces);
  if (link == nullptr) {
    logFault(codes.link, suId, text);
    inGenAlarm(alarms::kInvalidLinkParameter, suId);
  }
  return {link, own};
}

void reportUp(InCb& link) {
  if (!link.dlcOpt) return;
  reportLinkUp(link);
  inGenRstCfm(link, QVL_RESTART_CFM_LINK_UP);
  link.rstCfmPend = false;
}

// A link that is restarting is reported when the restart is acknowledged.
void reportUpUnlessRestarting(InCb& link) {
  if (!link.isRestarting()) reportUp(link);
}

// The last step for a link that carries signalling. Call control hears of an NFAS link when it is
// activated.
void reportInUse(InCb& link) {
  const InPcb& interface = *link.interface;
  if (link.isRestarting()) return;
  if (!interface.nfas) {
    reportUp(link);
  } else if (link.dlcOpt && !(interface.dlOpt && isRunning(link, LinkTimer::T332I))) {
    reportLinkUp(link);
    link.rstCfmPend = false;
  }
}

bool sendsKeptFacility(const InPcb& interface, const InCtldPcb& own) {
  if (kSendsKeptFacilityOnBasicRate.has(interface.swtch)) {
    return own.isBasicRate() && interface.facOpt == QVL_Q931_FACILITY_PASS;
  }
  return kAlwaysSendsKeptFacility.has(interface.swtch) || usesQsigFacilities(interface);
}

void takeIntoUse(InCb& link, const InCtldPcb& own) {
  const InPcb& interface = *link.interface;
  stopEvery(link, LinkTimer::TCon);
  link.conRetried = false;
  link.rstCfmPend = false;
  if (link.pendMsg && sendsKeptFacility(interface, own)) inSendMsg(link, std::move(link.pendMsg));

  if (kInitialisesWithInformation.has(interface.swtch) && interface.intfType == InIntfType::User &&
      link.epState == InEpState::ToDo && !interface.dlPerm) {
    inInitEndPoint(link, nullptr);
  }

  link.state = InCbState::Up;
  // The acknowledgement of all interfaces that the peer's RESTART is owed is waited for again on a
  // link that we asked for too, as on one that the peer established: the disable or unbind that
  // held the link down stopped the wait, and the mark alone held back the acknowledgement of every
  // later RESTART of the interface for good.
  if (interface.rstNoDone && !isRunning(link, LinkTimer::RestartAck)) {
    inStartCbTmr(LinkTimer::RestartAck, link);
  }
  inPrcConCfm(link);

  if (kInitialisesWithMim.has(interface.swtch) && link.epState == InEpState::ToDo) {
    link.termRdy = InBriSrvState::InService;
    link.mimCnt = 0;
    if (!link.isNetwork()) inGenMimInitReq(link);
  }
}

// Sends each REGISTER that waited for the link, and hands every other call to `review`.
void reviewCalls(InCb& link, void (*review)(Call)) {
  forEachCall(link, [review](Call call) {
    if (!sendKeptRegister(call)) review(call);
  });
}

void restartInterface(InCb& link, InCtldPcb& own) {
  const U8 swtch = link.interface->swtch;
  if (kOpensWithoutRestart.has(swtch)) {
    restartChannelsAgain(link, own);
    return;
  }
  overtakeChannelRestarts(own);
  link.state = InCbState::Restarting;
  own.state = InCtldState::Restarting;
  sendOpeningRestart(link, own,
                     kOpensWithRestartOfAll.has(swtch) ? QVL_RESTART_CLASS_ALL_INTERFACES
                                                       : QVL_RESTART_CLASS_INTERFACE);
}

Result restartGroup(InCb& link, InCtldPcb& own) {
  const InPcb& interface = *link.interface;
  const bool asOne = kRestartsGroupAsOne.has(interface.swtch);
  if (link.bkupState != InDChBkupState::Active) {
    const bool unsettled = asOne ? link.isRestarting() : isRunning(link, LinkTimer::T332I);
    if (!unsettled) reportUp(link);
    return kOk;
  }

  if (interface.bkupCfg) {
    const InCb* partner = partnerOf(interface);
    if (partner == nullptr) {
      logBadParameter(14151, interface.partnerId(), "InLiDatConCfm() failed, invalid ces.");
      return inGenAlarm(alarms::kNoPartnerLink, interface.partnerId());
    }
    if (partner->nmbCr != 0) return kOk;
  }

  if (asOne) {
    link.state = InCbState::Restarting;
    sendOpeningRestart(link, own, QVL_RESTART_CLASS_ALL_INTERFACES);
  } else if (!kOpensWithoutRestart.has(interface.swtch)) {
    for (InCtldPcb* member : interfacesOf(interface)) {
      if (member->isRestarting()) continue;
      member->state = InCtldState::Restarting;
      sendOpeningRestart(link, *member, QVL_RESTART_CLASS_INTERFACE);
    }
  }
  reportInUse(link);
  return kOk;
}

// Our restart of the interface, which had lost its link or waited for it, starts again with the
// link, under T316.
void resumeRestart(InCb& link, InCtldPcb& own) {
  link.state = InCbState::Restarting;
  restartAgain(link, own);
}

// A link that has calls opens without a RESTART, and so goes on with ours of its interface, if one
// waited for it. Its wait cleared, it was dropped untold, and the interface went into service.
Result openWithRestart(InCb& link, InCtldPcb& own, bool resumesRestart) {
  if (link.nmbCr != 0) {
    if (!own.nfas) restartChannelsAgain(link, own);
    reviewCalls(link, reviewCallInPlaceOfRestart);
    if (resumesRestart) resumeRestart(link, own);
  } else if (own.nfas) {
    return restartGroup(link, own);
  } else {
    restartInterface(link, own);
  }
  reportInUse(link);
  return kOk;
}

// A hand-over to the other D channel held our restart of the span until its own D channel returned:
// it starts again on the D channel that carries the group, whose own RESTART may still await its
// acknowledgement: nothing would make that one active again to start it. Were none active, the next
// to be would start it.
void restartOnCarrier(const InCb& link, InCtldPcb& own) {
  InCb* carrier = link.interface->hasBackup() ? partnerOf(*link.interface) : nullptr;
  if (carrier == nullptr || carrier->bkupState != InDChBkupState::Active ||
      !(carrier->isUp() || carrier->isRestarting())) {
    return;
  }
  own.onDChannelReturn = InCtldReturn::Stays;
  restartAgain(*carrier, own);
}

Result linkEstablished(InCb& link, InCtldPcb& own) {
  const InPcb& interface = *link.interface;
  // Our RESTART of an interface whose link was lost before its acknowledgement starts again with
  // the link, unless the restart option opens the link with a RESTART of the interface, which it
  // does only for a link without calls, and the interface takes no call until it is acknowledged
  // (Q.931 5.5.1). Put back in service, it was reported up as by the acknowledgement, though the
  // peer may never have had the RESTART, and may hold the calls that ended here with it.
  const bool opensWithRestart = interface.isNetwork() && interface.dlOpt;
  const bool resumesRestart =
      !own.nfas &&
      std::exchange(own.onDChannelReturn, InCtldReturn::Stays) == InCtldReturn::Restarting &&
      !(opensWithRestart && link.nmbCr == 0);
  // In a group, the span of a D channel whose unbind cut its restart short is restarted again once
  // the group is active, as any other; one whose RESTART is still repeated, on the other D channel
  // or under a T316 that counts the link's absence, takes no call until it is acknowledged. So
  // does a span alone whose RESTART has gone again already when LAPD confirms our request for a
  // link that the peer established first: put in service, it took the peer's crossing RESTART for
  // a restart to be acknowledged as one with ours, and sent no acknowledgement again.
  if (own.onDChannelReturn == InCtldReturn::Restarting) restartOnCarrier(link, own);
  const bool restarts = own.isRestarting() && isRunning(own, CtldTimer::T316);
  // A confirm for a link that is up already is LAPD's late answer to a request that the peer's
  // establishment overtook, and leaves the interface as it is: so does the peer's restart of it,
  // whose calls are still disconnected a batch at a time. Put in service, the interface took the
  // next batch for one that came too late, and disconnected no call more.
  const bool upAlready = link.isUp() || link.isRestarting();
  if (own.onDChannelReturn != InCtldReturn::Restarting && !restarts && !resumesRestart &&
      !upAlready) {
    own.state = InCtldState::InService;
  }
  if (link.isUp()) reportUp(link);
  if (link.state != InCbState::Establishing) return kOk;

  takeIntoUse(link, own);
  // Our restarts of channels asked for while the link was not up go now, unless the RESTART that
  // opens the link restarts their interface.
  if (opensWithRestart) return openWithRestart(link, own, resumesRestart);
  if (!own.nfas) restartChannelsAgain(link, own);
  if (resumesRestart) resumeRestart(link, own);

  if (interface.isNetwork() || (interface.nfas && link.bkupState != InDChBkupState::Active)) {
    reviewCalls(link, resumeNetworkCall);
    reportUpUnlessRestarting(link);
  } else {
    reviewCalls(link, resumeUserCall);
    reportInUse(link);
  }
  return kOk;
}

// An acknowledgement of all interfaces that is owed is waited for again, whether or not the wait
// still runs: it may have run out while the link was down.
void stopTimersKeepingOwedAcknowledgements(InCb& link) {
  stopTimersKeepingOwedWaits(link, link.interface->rstNoDone);
}

// A link held down that LAPD has established. False if it stays down: a D channel in standby, or
// released for a switch-over, does not carry signalling.
bool reopen(InCb& link) {
  if (link.bkupState == InDChBkupState::Blocked || link.bkupState == InDChBkupState::Releasing) {
    return false;
  }
  link.state = InCbState::Establishing;
  if (link.interface->nfas) link.bkupState = InDChBkupState::Establishing;
  stopTimersKeepingOwedAcknowledgements(link);
  return true;
}

// The layer manager's unbind holds the link down until a bind asks for it again. LAPD's confirm
// that reaches it then answers the request that the unbind withdrew, which LAPD releases next, and
// its indication comes from a peer that LAPD still serves: taken up, the link would stay up here
// once LAPD had released it, and put an interface that nothing serves in service.
// Otherwise the withdrawal is over: LAPD answers our requests in turn, and would have answered it
// first. One still awaited was refused, and its confirm would end a later release unseen.
bool takesLinkUp(InCb& link) {
  if (link.interface->awaitsBind()) return false;
  link.withdrawn = false;
  return true;
}

Result establishConfirmed(S16 suId, U8 ces) {
  traceLine(QVL_TRACE_LOWER, "InLiDatConCfm(pst, suId=%d, ces=%d)\n", suId, ces);
  const auto [link, own] = findAddressed(suId, ces, {14137, 14138, 14139},
                                         "InLiDatConCfm() failed, unable to access control block.");
  if (link == nullptr) return kFailed;
  if (!takesLinkUp(*link)) return kOk;
  // Our request for the link can cross LAPD's release indication, which we take for its answer,
  // and LAPD carries it out afterwards: the link that it confirms is up, as one that the peer
  // establishes, unless we have asked for its release or are deleting it since. A link that stays
  // down leaves its interface as it is, as the peer's establishment of it does: put in service,
  // the span of a D channel that the host disabled took the peer's calls once the other was active.
  if (link->state == InCbState::Down && (link->delPend || link->releasing || !reopen(*link))) {
    return kOk;
  }
  return linkEstablished(*link, *own);
}

Result establishIndicated(S16 suId, U8 ces) {
  traceLine(QVL_TRACE_LOWER, "InLiDatConInd(pst, suId=%d, ces=%d)\n", suId, ces);
  const auto [link, own] = findAddressed(suId, ces, {14142, 14143, 14144},
                                         "InLiDatConInd() failed, unable to access control block.");
  if (link == nullptr) return kFailed;
  if (!takesLinkUp(*link)) return kOk;

  switch (link->state) {
    case InCbState::Establishing: break;
    case InCbState::Restarting: return kOk;
    case InCbState::Up:
      stopTimersKeepingOwedAcknowledgements(*link);
      reportUp(*link);
      forEachCall(*link, reviewCallAfterReset);
      return kOk;
    case InCbState::Down:
      // LAPD told of the peer's establishment before it took our release, which it carries out
      // next, and confirms. Taken up, the link stayed up here once LAPD had released it, the
      // confirm was unexpected, and the link's messages went nowhere.
      if (link->releasing || !reopen(*link)) return kOk;
      break;
  }
  return linkEstablished(*link, *own);
}

// A backup that came up while this primary's link was being established, and waited for it.
bool waitedForThisPrimary(const InCb& primary, const InCb& backup) {
  return primary.suId == primary.interface->primId && backup.isUp() &&
         backup.bkupState == InDChBkupState::Activating && !isRunning(backup, LinkTimer::T332I);
}

// False if the link was released for a switch-over, and so stays down.
bool fallBackOnPartner(InCb& link) {
  InCb* partner = partnerOf(*link.interface);
  if (partner == nullptr) {
    logFault(14498, link.interface->partnerId(), "inNetTCON() failed, unable to access DLSAP.");
  } else if (partner->bkupState == InDChBkupState::Blocked && !partner->delPend) {
    releaseCalls(*partner);  // a deleted partner carries its calls to their end
  }

  if (link.bkupState == InDChBkupState::Releasing) {
    link.state = InCbState::Down;
    return false;
  }
  if (partner != nullptr && partner->state == InCbState::Down &&
      partner->bkupState == InDChBkupState::Standby) {
    inActvInt(*partner);
  } else if (partner != nullptr && waitedForThisPrimary(link, *partner)) {
    inActvInt(*partner);  // the group comes up on its backup
  }
  return true;
}

// The request that LAPD still carries out is withdrawn with the link: LAPD would go on repeating
// its SABME, and take the peer's late answer for a link that is up while this layer holds it down.
void giveUpLink(InCb& link) {
  link.state = InCbState::Down;
  if (link.interface->state == InPcbState::Bound) requestRelease(link, ReleaseReason::Normal);
}

}  // namespace

void stopTimersKeepingOwedWaits(InCb& link, bool owesAcknowledgementOfAll) {
  const bool activating =
      link.bkupState == InDChBkupState::Activating && isRunning(link, LinkTimer::T332I);
  // The terminal's SPID awaits its answer still, and is repeated or given up as before.
  const bool registering = isRunning(link, LinkTimer::TSpid);
  stopAllTimers(link);
  link.releasing = false;
  if (owesAcknowledgementOfAll) inStartCbTmr(LinkTimer::RestartAck, link);
  if (activating) inStartCbTmr(LinkTimer::T332I, link);
  if (registering) inStartCbTmr(LinkTimer::TSpid, link);
}

Result inNetTCON(InCb& link) {
  const InPcb& interface = *link.interface;
  if (findCtld(link.suId) == nullptr) {
    return logFault(14497, link.suId, "inNetTCON() failed, unable to access DLSAP.");
  }
  abandonCalls(link);
  if (interface.hasBackup() && !fallBackOnPartner(link)) return kOk;

  reportLinkUnavailable(link);
  link.conRetried = false;
  if (interface.isNetwork() || interface.dlPerm) {
    requestLink(link);
  } else {
    giveUpLink(link);
  }
  return kOk;
}

Result InLiDatConCfm(Pst* /*pst*/, S16 suId, U8 ces) {
  return admit(establishConfirmed, suId, ces);
}
Result InLiDatConInd(Pst* /*pst*/, S16 suId, U8 ces) {
  return admit(establishIndicated, suId, ces);
}

}  // namespace qvl
