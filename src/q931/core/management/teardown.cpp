#include "q931/core/management/teardown.h"

#include <algorithm>

#include "q931/call/offering.h"
#include "q931/call/state_set.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/door.h"
#include "q931/core/generators.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/lookup.h"
#include "q931/core/management/group.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"
#include "services/memory/region.h"

namespace qvl {
namespace {

constexpr const char* kShutDownFault = "inShutDown() failed, unable to release memory.";
constexpr ReleaseFault kLinkFault{14401, "inUnBndCb() failed, unable to release memory."};
constexpr const char* kFreePcbText = "inFreePcb() failed, unable to release memory.";
constexpr ReleaseFault kInterfaceFault{14406, kFreePcbText};
constexpr ReleaseFault kCtldFault{14407, kFreePcbText};

// The block goes even if it is a broadcast offer that terminals are still clearing.
void abandon(InNtc& call) {
  if (call.state != CallState::Null) inGenRelInd(call, QVL_CAUSE_TEMPORARY_FAILURE);
  freeCall(call);
}

bool isCarriedBy(const InNtc& call, const InCb& link) {
  return call.cb == &link || call.callRefEnt.link == &link || call.callIdEnt.link == &link;
}

void removeLink(InCb& link, const ReleaseFault& fault) {
  vacate(link);
  link.interface->cbLst[link.ces] = nullptr;
  retire(link, fault);
}

void removeCtld(InCtldPcb& ctld, const ReleaseFault& fault) {
  forEachCallOfLayer([&](InNtc& call) {
    if (call.ctld == &ctld) abandon(call);
  });
  for (InBChan& channel : ctld.bChan) vacate(channel);
  stopAllTimers(ctld);

  const S16 id = ctld.ctldId;
  for (InPcb* interface : inLayer.inPcbLst) {
    if (interface != nullptr) removeMember(*interface, id);
  }
  if (findOwnInterface(id) == nullptr) inLayer.inPcbLst[id] = nullptr;
  inLayer.inCtldPcbLst[id] = nullptr;
  retire(ctld, fault);
}

bool hasLinks(const InPcb& interface) {
  return std::ranges::any_of(interface.cbLst, [&](const InCb* link) {
    return link != nullptr && link->ces < interface.nmbCes;
  });
}

// The members go to the backup, which becomes the primary, with what their timers still owe them.
// A RESTART of ours that awaits its acknowledgement goes on under its T316, which repeats it on the
// backup once that carries the signalling: stopped here, the restart never ended, and the member's
// channels stayed barred for good (Q.931 5.5.1). The peer's restart of a member goes on telling
// call control of its calls' end a batch at a time: stopped, it told the first batch alone, and the
// others' calls stayed with the host while the peer waited for its acknowledgement. Without a
// backup the members go with the D channel.
InPcb* handOverGroup(const InPcb& primary) {
  InPcb* heir = primary.bkupCfg ? findInterface(primary.bkupId) : nullptr;
  for (InCtldPcb* member : interfacesOf(primary)) {
    if (heir != nullptr) {
      member->sigId = primary.bkupId;
      continue;
    }
    giveUpOwnRestarts(*member);
    stopAllTimers(*member);
    if (findOwnInterface(member->ctldId) == nullptr) inFreeCtldPcb(*member);
  }
  if (heir == nullptr) return nullptr;
  heir->bkupCfg = false;
  heir->primId = heir->suId;
  return heir;
}

// The D channel that is left to the group, if any.
InPcb* leaveGroup(const InPcb& interface) {
  if (interface.suId == interface.primId) return handOverGroup(interface);
  InPcb* primary = findInterface(interface.primId);
  if (primary == nullptr || primary->bkupId != interface.suId) return nullptr;
  primary->bkupCfg = false;
  return primary;
}

// Takes a call from an upper SAP that is being unbound.
Result releaseForUnbind(InNtc& call) {
  accountForRelease(call);
  if (call.cb != nullptr && !kLiveStates.has(call.state)) {
    return inGenAlarm(alarms::kInvalidCallState, call.cb->suId);
  }
  leaveSap(call);
  setCause(call.cause, QVL_CAUSE_NORMAL_CLEARING);
  // A call whose SETUP waits for the link or for the terminal's initialisation is unknown to the
  // peer: a RELEASE would name a call reference that the peer never had.
  if (call.cb == nullptr || call.state == CallState::Null || hasUnsentSetup(Call(call))) {
    return inRelCalRef(call);
  }
  if (call.state == CallState::ReleaseRequest) return kOk;

  set(call.cause.location, QVL_LOCATION_PUBLIC_LOCAL);
  set(call.cause.codingStd, QVL_CODING_ITU);
  // An offer that no terminal has yet is withdrawn from each terminal that takes part.
  const Call ending(call);
  if (isOpenOffer(ending)) return inIntClrAllCes(ending);
  return inGenRelLw(ending, call.cause);
}

// The terminal is lost to the offer with its link, as when that link fails.
void leaveOffer(Call leaving) {
  keepCauseOfEnd(leaving, QVL_CAUSE_TEMPORARY_FAILURE);
  inIntReleaseCmpltInd(leaving);
}

// An offer that no terminal has yet is only sent from its data link. It goes on from another link
// of the interface, without this terminal. False if there is none.
bool handOverOffer(InNtc& call, InCb& link) {
  if (!passOfferOn(call, link)) return false;
  const Call leaving(call, link);
  if (takesPart(leaving)) leaveOffer(leaving);
  return true;
}

bool hasCallsOn(const InCtldPcb& span) {
  bool found = false;
  forEachCallOfLayer([&](const InNtc& call) { found = found || call.ctld == &span; });
  return found;
}

// A span whose calls outlive what it was deleted with stays for them, takes no new call, and goes
// with the last of them: the peer still has those calls, and would be left with calls that we had
// ended.
bool keepForItsCalls(InCtldPcb& span) {
  if (!hasCallsOn(span)) return false;
  // Ours end here. The peer's goes on telling call control of the calls' end a batch at a time:
  // stopped, it told the first batch alone, and its acknowledgement waited for good for the calls
  // that call control never heard of.
  giveUpOwnRestarts(span);
  for (InBChan& channel : span.bChan) {
    if (channel.ntc == nullptr && !channel.dChnl) channel.state = InBChanState::OutOfService;
  }
  span.delPend = true;
  return true;
}

// A D channel's going changes nothing for the B channels of its span, and the calls on them are
// kept across the switch-over to the other D channel (Q.931 Annex F), as a member that the other D
// channel serves.
bool leaveSpanToItsCalls(InPcb& interface, InPcb& remaining) {
  InCtldPcb* span = findCtld(interface.suId);
  if (span == nullptr || !keepForItsCalls(*span)) return false;
  span->sigId = remaining.suId;
  addMember(remaining, span->ctldId);
  removeInterface(interface, kInterfaceFault, kLinkFault);
  return true;
}

Result deleteSpanIfStillDue(S16 id) {
  InCtldPcb* span = findCtld(id);
  if (span != nullptr && span->delPend && !hasCallsOn(*span)) inFreeCtldPcb(*span);
  return kOk;
}

void returnLayerTable(auto& table, S32 code) {
  if (!returnTable(table)) logNoResource(code, kFailed, kShutDownFault);
}

}  // namespace

bool canTakeOverGroup(const InPcb* remaining) {
  const InCb* link = remaining != nullptr ? findLink(*remaining, 0) : nullptr;
  return link != nullptr && link->isUp() && link->bkupState == InDChBkupState::Activating &&
         !isRunning(*link, LinkTimer::T332I);
}

void takeOverGroup(InPcb* remaining) {
  if (canTakeOverGroup(remaining)) inActvInt(*findLink(*remaining, 0));
}

void vacate(InBChan& channel) {
  if (channel.ntc != nullptr) abandon(*channel.ntc);
  stopAllTimers(channel);
}

void vacate(InCb& link) {
  forEachCallOfLayer([&](InNtc& call) {
    if (handOverOffer(call, link)) return;
    if (isCarriedBy(call, link)) {
      abandon(call);
    } else if (std::ranges::count(call.cesCb, &link) != 0) {
      leaveOffer(Call(call, link));  // the offer goes on without the terminal
    }
  });
  for (InIntCbTmr& record : link.intTmr) {
    stopAllTimers(record);
    record.ntc = nullptr;
  }
  stopAllTimers(link);
  link.releasing = false;
  link.pendMsg.reset();
}

namespace {

void vacateInterface(InPcb& interface, bool sparesReleases) {
  for (InCb* link : interface.cbLst) {
    if (link != nullptr && !(sparesReleases && goesWithItsRelease(*link))) vacate(*link);
  }
  // After a switch-over these may be on the other D channel's link.
  for (InNtc* call : interface.lnkCalls) {
    if (call != nullptr) abandon(*call);
  }
  stopAllTimers(interface);
}

}  // namespace

void vacate(InPcb& interface) { vacateInterface(interface, false); }

void vacateForConfiguration(InPcb& interface) { vacateInterface(interface, true); }

void removeSap(InTSap& sap) {
  static constexpr ReleaseFault kFault{14287, "inDeleteTSAP() failed, unable to release memory."};
  forEachCallOfLayer([&](InNtc& call) {
    if (call.tsap == &sap) leaveSap(call);
  });
  if (sap.instHl.bins != nullptr) cmHashDeinit(&sap.instHl);
  inLayer.inTSapLst[sap.spId] = nullptr;
  retire(sap, kFault);
}

void removeInterface(InPcb& interface, const ReleaseFault& fault, const ReleaseFault& linkFault) {
  vacate(interface);
  for (InCb* link : interface.cbLst) {
    if (link != nullptr) removeLink(*link, linkFault);
  }
  std::ranges::replace(inLayer.inPcbLst, &interface, nullptr);
  retire(interface, fault);
}

Result inFreePcb(InPcb& interface) {
  InCtldPcb* ctld = findCtld(interface.suId);
  if (ctld == nullptr) {
    return logFault(14404, interface.suId, "inFreePcb() failed, unable to access DLSAP.");
  }
  giveUpOwnRestarts(*ctld);
  removeCtld(*ctld, kCtldFault);
  removeInterface(interface, kInterfaceFault, kLinkFault);
  return kOk;
}

Result inFreeCtldPcb(InCtldPcb& ctld) {
  static constexpr ReleaseFault kFault{14410, "inFreeCtldPcb() failed, unable to release memory."};
  giveUpOwnRestarts(ctld);
  removeCtld(ctld, kFault);
  return kOk;
}

Result inUnBndCb(InCb& link) {
  if (isGone(link)) return kOk;
  InPcb& interface = *link.interface;
  if (findCtld(interface.suId) == nullptr) {
    logFault(14400, interface.suId, "inUnBndCb() failed, unable to access lower SAP.");
    return kOk;
  }
  removeLink(link, kLinkFault);
  if (hasLinks(interface)) return kOk;

  requestUnbind(interface);
  if (!interface.nfas) return inFreePcb(interface);
  InPcb* remaining = leaveGroup(interface);
  // The calls on the span may run through the other D channel: those that waited for this one's
  // deletion now do, and a standby's never did otherwise.
  const bool spanStays = remaining != nullptr && leaveSpanToItsCalls(interface, *remaining);
  const Result freed = spanStays ? kOk : inFreePcb(interface);
  takeOverGroup(remaining);
  return freed;
}

Result deleteMember(InCtldPcb& member) {
  if (keepForItsCalls(member)) return kOk;
  return inFreeCtldPcb(member);
}

void deleteSpanWhenDue(const InCtldPcb& span) {
  if (span.delPend && !hasCallsOn(span)) admit(deleteSpanIfStillDue, span.ctldId);
}

Result inUnBndTSAP(S16 spId) {
  InTSap* sap = inGetSapPtr(spId);
  if (sap == nullptr)
    return logBadParameter(14415, spId, "inUnBndTSAP() failed, invalid parameter.");

  for (void* call = nullptr; cmHashGetNext(&sap->instHl, nullptr, &call) == kOk;) {
    if (releaseForUnbind(*static_cast<InNtc*>(call)) != kOk) return kFailed;
  }
  sap->state = InTSapState::Configured;
  return kOk;
}

void returnLayerTables() {
  returnTable(inLayer.inTSapLst);
  returnLayerTable(inLayer.inBearProfLst, 14301);
  returnLayerTable(inLayer.inCtldPcbLst, 14302);
  returnLayerTable(inLayer.inPcbLst, 14303);
}

Result inShutDown() {
  static constexpr ReleaseFault kShutDownLink{14295, kShutDownFault};
  static constexpr ReleaseFault kShutDownInterface{14298, kShutDownFault};
  static constexpr ReleaseFault kShutDownCtld{14300, kShutDownFault};

  forEachCallOfLayer(freeCall);
  for (InTSap* sap : inLayer.inTSapLst) {
    if (sap != nullptr) removeSap(*sap);
  }
  for (InPcb* interface : inLayer.inPcbLst) {
    if (interface != nullptr) removeInterface(*interface, kShutDownInterface, kShutDownLink);
  }
  for (InCtldPcb* ctld : inLayer.inCtldPcbLst) {
    if (ctld != nullptr) removeCtld(*ctld, kShutDownCtld);
  }
  if (inLayer.smCfg) endTicks();

  returnRetiredBlocks();  // while their pool is still known
  returnLayerTables();
  SChkRegPool(inLayer.region, inLayer.pool);
  return inInitLayerCb(inLayer.ent, inLayer.inst, inLayer.region, inLayer.reason);
}

}  // namespace qvl
