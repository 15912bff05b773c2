// A data link goes down, at our request or not.
#include <optional>
#include <utility>

#include "q931/core/door.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/lookup.h"
#include "q931/core/management/teardown.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/backup.h"
#include "q931/maintenance/facility.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

constexpr VariantSet kAlwaysDropsKeptFacility{6};
constexpr VariantSet kStaysDownOnMultipoint{2, 5};
constexpr VariantSet kStaysDownOnBasicRateMultipoint{1, 8, 14};

bool dropsKeptFacility(const InPcb& interface) {
  return kAlwaysDropsKeptFacility.has(interface.swtch) || usesQsigFacilities(interface);
}

bool staysDown(const InPcb& interface, const InCtldPcb& own) {
  return interface.p2mp &&
         (kStaysDownOnMultipoint.has(interface.swtch) ||
          (kStaysDownOnBasicRateMultipoint.has(interface.swtch) && own.isBasicRate()));
}

// A terminal's identifiers end with its TEI, or with a link that is not asked for again.
void forgetEndpoint(InCb& link, BdRelReason reason) {
  const InPcb& interface = *link.interface;
  if (link.tmrCfg[LinkDuration::TSpid].enb == 0) return;
  const bool byMim = kInitialisesWithMim.has(interface.swtch) && interface.mimInit;
  const bool byInformation = kInitialisesWithInformation.has(interface.swtch);
  // The network side of variant 5 leaves the SPID to its host, and keeps no endpoint state.
  const bool keepsState = byMim || (byInformation && !interface.isNetwork());

  if (reason == BdRelReason::TeiDropped && (byMim || byInformation)) {
    if (keepsState) link.epState = InEpState::ToDo;
    inGenAlarm(alarms::kEndpointInitFailed, link.suId);
  }
  if (interface.p2mp && (byMim || (keepsState && !interface.dlPerm))) {
    link.epState = InEpState::ToDo;
  }
}

// The peer's DISC has overtaken the release by which this D channel makes way for its partner.
// LAPD confirms that release all the same, and the confirm unbinds the link as after any
// switch-over. Taken for a standby now, the link would keep LAPD's refusal of the peer's SABME,
// which nothing lifts on the user side.
bool awaitsSwitchOverRelease(const InCb& link) {
  return link.bkupState == InDChBkupState::Releasing && link.releasing;
}

Result refuseWithoutPartner(const InPcb& interface, S32 code, const char* text) {
  logBadParameter(code, interface.partnerId(), text);
  return inGenAlarm(alarms::kNoPartnerLink, interface.partnerId());
}

// The D channel that was to take over is lost too, so the group starts afresh.
void recoverBothDChannels(InCb& link, InCb& partner, bool keepLink) {
  releaseCalls(partner);
  stopEvery(partner, LinkTimer::TCon);
  stopEvery(partner, LinkTimer::ReleaseRetry);
  partner.releasing = false;
  requestBind(*partner.interface);
  partner.bkupState = InDChBkupState::Standby;
  if (keepLink) return;
  establishLink(link);
  establishLink(partner);
}

// The interface of a link that makes way for its partner, lost or released, waits unbound until it
// is bound again as the standby: by this layer once the partner's SERVICE has been exchanged or
// given up, or by the host. A deleted one is unbound from LAPD, as it goes. Any other is unbound
// here alone: LAPD deletes the SAP that it unbinds, and the bind would find none. LAPD keeps the
// link released meanwhile, and refuses the peer's SABME until that bind asks for the link.
void leaveForPartner(InCb& link) {
  if (link.delPend) {
    requestUnbind(*link.interface);
    return;
  }
  link.interface->state = InPcbState::Unbound;
  refusePeerOnceReleased(link);
}

// TCON, where it is enabled, limits the time for which the calls of the lost link wait to be taken
// over.
void switchToPartner(InCb& link, InCb& partner) {
  if (!isRunning(partner, LinkTimer::T332I)) inActvInt(partner);
  if (isGone(link)) return;
  link.bkupState = InDChBkupState::Releasing;
  link.state = InCbState::Down;
  leaveForPartner(link);
  superviseEstablishment(link);
}

// None if the partner's state calls for nothing, and the link is treated as one without a backup.
std::optional<Result> turnToPartner(InCb& link, InCb& partner, bool keepLink) {
  if (findCtld(partner.suId) == nullptr) {
    logFault(14170, partner.suId, "InLiDatDiscInd() failed, unable to access DLSAP.");
    return inGenAlarm(alarms::kNoPartnerLink, partner.suId);
  }
  if (partner.bkupState == InDChBkupState::Releasing && link.bkupState == InDChBkupState::Standby) {
    recoverBothDChannels(link, partner, keepLink);
    return kOk;
  }
  if (partner.isUp() && partner.bkupState == InDChBkupState::Activating) {
    switchToPartner(link, partner);
    return kOk;
  }
  return std::nullopt;
}

Result linkReleased(InCb& link);

Result linkLost(InCb& link, InCtldPcb& own, BdRelReason reason) {
  const InPcb& interface = *link.interface;
  if (dropsKeptFacility(interface)) inDropData(link.pendMsg);

  InCb* partner = nullptr;
  if (interface.hasBackup()) {
    partner = partnerOf(interface);
    if (partner == nullptr) {
      return refuseWithoutPartner(interface, 14167, "InLiDatDiscInd() failed, invalid ces.");
    }
    if (!awaitsSwitchOverRelease(link) && link.bkupState != InDChBkupState::Blocked) {
      link.bkupState = InDChBkupState::Standby;
    }
    stopEvery(link, LinkTimer::T332I);
    if (partner->bkupState == InDChBkupState::Blocked) {
      inGenAlarm(alarms::kBackupUnavailable, partner->suId);
    }
  }

  // Without TCON a link that the peer refuses is given up at once, as TCON would give it up.
  const bool givenUp = link.state == InCbState::Establishing && !hasTCon(link);
  bool keepLink = false;
  const auto settleCalls = interface.isNetwork() ? inNetDatLnkRel : inUsrDatLnkRel;
  if (settleCalls(link, own, reason, keepLink) == kAlreadyReleased) {
    // LAPD's shut-down deletes the connection with its DLSAP, and tells of the loss in place of the
    // confirm of our release under way, which then ends here: nothing else would end it without
    // tDiscRetry, and a deleted link that awaited it stayed for good.
    if (reason == BdRelReason::Shutdown && link.releasing) return linkReleased(link);
    return kOk;
  }
  forgetEndpoint(link, reason);

  // These variants leave a lost bus link down, and report it at once, but not one whose calls
  // outlast the loss: they want it, and it is asked for again as any other (Q.931 5.8.9). Left
  // down, it would keep them for good, on either side; TCON ends them if it is not had.
  const bool leftDown = staysDown(interface, own);
  const bool wanted = link.nmbCr != 0;
  // A link that stays down is not asked for again when TCON runs out, unless it is kept.
  if (!interface.dlPerm && ((leftDown && !wanted) || (reason == BdRelReason::TeiDropped &&
                                                      establishesOnDemand(interface)))) {
    stopEvery(link, LinkTimer::TCon);
  }
  if (leftDown) {
    // Once, until the link is had again: the loss of a link that TCON has reported missing, or
    // whose new TEI is denied, is not news.
    reportLinkUnavailable(link);
    if (!wanted) {
      link.state = InCbState::Down;
      return kOk;
    }
  }
  if (partner != nullptr) {
    if (const std::optional result = turnToPartner(link, *partner, keepLink)) return *result;
  }

  if (reason == BdRelReason::TeiDropped && !interface.dlPerm && establishesOnDemand(interface)) {
    releaseSuspendedCalls(link);
    link.state = InCbState::Down;
  } else if (givenUp) {
    abandonCalls(link);
    reportLinkUnavailable(link);
    link.state = InCbState::Down;
  } else if (!keepLink) {
    establishLink(link);
  } else if (interface.nfas) {
    link.bkupState = InDChBkupState::Establishing;
  }
  return kOk;
}

Result handOverAfterRelease(InCb& link, bool disabledByHost) {
  InPcb& interface = *link.interface;
  // The host's disable keeps the D channel out of use until the host configures its DLSAP again.
  const bool bindsOnceUnbound = std::exchange(link.bindsOnceUnbound, false);
  if (link.bkupState == InDChBkupState::Releasing) {
    if (disabledByHost) {
      requestUnbind(interface);
      // The other D channel took the group over meanwhile, and its bind of this one waited. A
      // deleted one goes with the release instead.
      if (bindsOnceUnbound && !link.delPend) inReestablishLnk(link);
    } else {
      leaveForPartner(link);
    }
  }
  if (link.bkupState == InDChBkupState::Standby && interface.isNetwork()) establishLink(link);

  InCb* partner = partnerOf(interface);
  if (partner == nullptr) {
    return refuseWithoutPartner(interface, 14175, "InLiDatDiscCfm() failed, invalid ces.");
  }
  if (partner->bkupState == InDChBkupState::Blocked) {
    inClrCbCalls(link, Keep::Nothing);
    // A deleted partner carries its calls to their end, and goes with the last of them.
    if (partner->delPend && !partner->hasCalls()) inUnBndCb(*partner);
    inGenAlarm(alarms::kBackupUnavailable, partner->suId);
  } else if (partner->bkupState != InDChBkupState::Active &&
             !isRunning(*partner, LinkTimer::T332I)) {
    inActvInt(*partner);
  }
  return kOk;
}

// The release that this side asked for is over. A link asked for again since then stays awaited:
// LAPD establishes it now that the release has ended.
Result linkReleased(InCb& link) {
  const bool disabledByHost = std::exchange(link.disabledByHost, false);  // ends with the release
  link.releasing = false;
  if (link.state != InCbState::Establishing) link.state = InCbState::Down;
  inGenLmStaInd(alarms::kLinkReleased, QVL_Q931_KIND_INTERFACE, link.suId);
  if (link.bkupState == InDChBkupState::Blocked) requestUnbind(*link.interface);
  if (link.interface->hasBackup() && handOverAfterRelease(link, disabledByHost) != kOk) {
    return kFailed;
  }

  if (!isGone(link) && link.delPend && !link.hasCalls()) inUnBndCb(link);
  return kOk;
}

// What a primitive logs when it names no data link, or no interface.
struct LookupFaults {
  S32 linkCode;
  const char* linkText;
  S32 interfaceCode;
  const char* interfaceText;
};

// A link that is found has a controlled interface.
InCb* findAddressedLink(S16 suId, U8 ces, const LookupFaults& faults) {
  InCb* link = inGetCBPtr(suId, ces);
  if (link == nullptr) {
    logBadParameter(faults.linkCode, suId, faults.linkText);
    inGenAlarm(alarms::kInvalidLinkParameter, suId);
    return nullptr;
  }
  if (findCtld(suId) == nullptr) {
    logBadParameter(faults.interfaceCode, suId, faults.interfaceText);
    inGenAlarm(alarms::kInvalidSuId, suId);
    return nullptr;
  }
  return link;
}

Result releaseIndicated(S16 suId, U8 ces, S16 reason) {
  traceLine(QVL_TRACE_LOWER, "InLiDatDiscInd(pst, suId=%d, ces=%d, reason=%d)\n", suId, ces,
            reason);
  // Our shut-down leaves LAPD bound to the interfaces that it dropped, and LAPD's own tells of
  // their links: nothing is left here to end.
  if (!inLayer.smCfg) return kOk;
  InCb* link = findAddressedLink(suId, ces,
                                 {14164, "InLiDatDiscInd() failed, invalid ces.", 14166,
                                  "InLiDatDiscInd() failed, invalid suId."});
  return link != nullptr ? linkLost(*link, *findCtld(suId), BdRelReason{reason}) : kFailed;
}

Result releaseConfirmed(S16 suId, U8 ces) {
  traceLine(QVL_TRACE_LOWER, "InLiDatDiscCfm(pst, suId=%d, ces=%d)\n", suId, ces);
  InCb* link = findAddressedLink(suId, ces,
                                 {14172, "InLiDatDiscCfm() failed, invalid ces.", 14174,
                                  "InLiDatDiscCfm() failed, invalid suId."});
  if (link == nullptr) return kFailed;
  // The establishment that the unbind withdrew is over; a request made since then follows it.
  if (std::exchange(link->withdrawn, false)) return kOk;

  link->relRetry = 0;
  // A release under way ends with its confirm, supervised or not. Asking for the link again ends
  // our claim on its release, not the release: LAPD ends that first, and then establishes the link.
  // Any other confirm is unexpected: taken for the end of a release without tDiscRetry, it took a
  // link that LAPD kept up for released.
  if (stopEvery(*link, LinkTimer::ReleaseRetry) || link->releasing ||
      link->state == InCbState::Establishing) {
    return linkReleased(*link);
  }
  inGenAlarm(alarms::kUnexpectedPrimitive, suId);
  return kOk;
}

Result endReleaseIfStillDown(S16 suId, U8 ces) {
  const InPcb* interface = findInterface(suId);
  InCb* link = interface != nullptr ? findLink(*interface, ces) : nullptr;
  if (link == nullptr || isGone(*link) || link->state != InCbState::Down) return kOk;
  return linkReleased(*link);
}

}  // namespace

void endUnheardRelease(const InCb& link) { admit(endReleaseIfStillDown, link.suId, link.ces); }

// LAPD deletes the DLSAP that is unbound, and the connection with it, so a release under way ends
// there: no confirm is to come.
Result unbindDuringRelease(InCb& link) {
  requestUnbind(*link.interface);
  link.relRetry = 0;
  stopEvery(link, LinkTimer::ReleaseRetry);
  return linkReleased(link);
}

// The request is repeated once. After that the link is taken as released. The repetition keeps the
// refusal of a disable's release: LAPD takes the reason of the last request, and would otherwise
// let the terminal establish the disabled link again. It no longer waits for the frames that the
// window held back: a peer that has not opened it by now is not taking them.
Result retryRelease(InCb& link) {
  if (link.relRetry == 0) {
    requestRelease(link, link.peerRefused ? ReleaseReason::DisabledAtOnce : ReleaseReason::Normal);
    link.relRetry = 1;
    return kOk;
  }
  link.relRetry = 0;
  stopEvery(link, LinkTimer::ReleaseRetry);
  return linkReleased(link);
}

Result InLiDatDiscInd(Pst* /*pst*/, S16 suId, U8 ces, S16 reason) {
  return admit(releaseIndicated, suId, ces, reason);
}

Result InLiDatDiscCfm(Pst* /*pst*/, S16 suId, U8 ces) { return admit(releaseConfirmed, suId, ces); }

}  // namespace qvl
