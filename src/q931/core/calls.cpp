#include "q931/core/calls.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "q931/call/channel/selection.h"
#include "q931/call/offering.h"
#include "q931/core/call_identities.h"
#include "q931/core/call_references.h"
#include "q931/core/cause.h"
#include "q931/core/layer.h"
#include "q931/core/management/teardown.h"
#include "q931/core/report.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

// Calls chained through one of their pairs of neighbours. A call that is removed still points to
// its successor, so that a walk can go on from it.
template <CallNeighbours InNtc::* Place>
struct CallChain {
  void add(InNtc& call) {
    call.*Place = {nullptr, first};
    if (first != nullptr) (first->*Place).prev = &call;
    first = &call;
  }

  void remove(InNtc& call) {
    const auto [prev, next] = call.*Place;
    (prev != nullptr ? (prev->*Place).next : first) = next;
    if (next != nullptr) (next->*Place).prev = prev;
  }

  InNtc* first = nullptr;
};

constinit CallChain<&InNtc::inLayerList> allCalls;

// The calls that are in their SAP's hash list and have a `suInstId`, in bins by it. A new call goes
// first in its bin, and each place holds the id of the call it leads to, so that adding a call,
// taking away the newest and looking in a bin of one call for an id it does not hold touch no other
// call's block.
struct SuInstIdBin {
  void add(InNtc& call) {
    call.inSuInstIdBin = first;
    first = {.call = &call, .suInstId = call.suInstId, .callIsLast = first.call == nullptr};
  }

  void remove(InNtc& call) {
    SuInstIdLink* place = &first;
    while (place->call != &call) place = &place->call->inSuInstIdBin;
    *place = call.inSuInstIdBin;
  }

  InNtc* find(const InTSap& sap, U32 suInstId) const {
    for (const SuInstIdLink* place = &first; place->call != nullptr;
         place = &place->call->inSuInstIdBin) {
      if (place->suInstId == suInstId && place->call->tsap == &sap) return place->call;
      if (place->callIsLast) break;
    }
    return nullptr;
  }

  SuInstIdLink first;
};

constexpr unsigned kSuInstIdBinBits = 10;
constinit std::array<SuInstIdBin, 1U << kSuInstIdBinBits> suInstIdBins;

auto& binOf(U32 suInstId) {
  constexpr U32 kGoldenRatio = 0x9E3779B9;  // spreads ids that differ in any of their bits
  return suInstIdBins[suInstId * kGoldenRatio >> (32 - kSuInstIdBinBits)];
}

bool isInSuInstIdBin(const InNtc& call) { return call.inHash && call.suInstId != 0; }

void leaveHashList(InNtc& call) {
  if (isInSuInstIdBin(call)) binOf(call.suInstId).remove(call);
  if (call.inHash) cmHashDelete(&call.tsap->instHl, &call);
  call.inHash = false;
}

InNtc* takeCall(U32 id, U8 swtch) {
  auto* call = takeBlock<InNtc>();
  if (call == nullptr) {
    logFault(14371, static_cast<S32>(id), "inGetNtc() failed, unable to allocate resource.");
    return nullptr;
  }
  mfFillElmt(call->cause, MfMode::Defaults, swtch);
  omit(call->cause.recommend);
  omit(call->cause.dgnVal);
  allCalls.add(*call);
  return call;
}

bool isOverlap(CallState state) {
  return state == CallState::OverlapSending || state == CallState::OverlapReceiving;
}

// Stops every slot that holds one of the timers, in one pass over the call's slots.
void stopEach(InNtc& call, std::initializer_list<CallTimer> timers) {
  for (std::size_t slot = 0; slot < call.tmr.slots.size(); ++slot) {
    const S16 event = call.tmr.slots[slot].event;
    if (event == kNoTimerEvent) continue;
    if (std::ranges::any_of(timers, [=](CallTimer timer) { return raw(timer) == event; })) {
      inStopNtcTmr(call, static_cast<U8>(slot));
    }
  }
}

// T302 waits for digits and T304 for what follows ours: outside overlap neither has a purpose.
void stopOverlapTimers(InNtc& call) { stopEach(call, {CallTimer::T302, CallTimer::T304}); }

// They include the overlap timers.
void stopSetupTimers(InNtc& call) {
  using enum CallTimer;
  stopEach(call, {T301, T302, T303, T304, T310, T310Net});
}

}  // namespace

InNtc* inGetNtc(InTSap& sap, U32 spInstId) {
  InNtc* call = takeCall(spInstId, sap.swtch);
  if (call == nullptr) return nullptr;
  call->tsap = &sap;
  call->spInstId = spInstId;
  return call;
}

InNtc* inGetNtc(InCb& link, U16 callRef) {
  if (callRef == 0) {
    logFault(14370, 0, "inGetNtc() failed, global call reference.");
    return nullptr;
  }
  if (InCallRefEnt* known = inFindCallRefEnt(link, callRef)) return known->ntc;

  InNtc* call = takeCall(callRef, link.interface->swtch);
  if (call == nullptr) return nullptr;
  inInsCallRefEnt(link, callRef, *call);
  call->flags = link.isNetwork() ? kMfNetworkSide : kMfUserSide;
  set(call->cause.location, ownLocation(*link.interface));
  return call;
}

void enter(InNtc& call, CallState state) {
  if (isGone(call) || state == call.state) return;
  if (call.state == CallState::Active) countNoLongerActive(call);
  call.state = state;
  if (state != CallState::Active) {
    if (!isOverlap(state)) stopOverlapTimers(call);
    return;
  }
  countActive(call);
  stopSetupTimers(call);
}

std::optional<U32> inGetSpInstId(InTSap& sap) {
  U32 candidate = ++sap.lastSpInstId;
  for (U32 tries = 0; tries < inLayer.nmbCalls; ++tries, ++candidate) {
    if (candidate > inLayer.nmbCalls || candidate == 0) candidate = 1;
    if (findCallBySpInstId(sap, candidate) == nullptr) return sap.lastSpInstId = candidate;
  }
  return std::nullopt;
}

void joinSap(InNtc& call, InTSap& sap, U32 spInstId) {
  if (isGone(call)) return;
  leaveHashList(call);
  call.tsap = &sap;
  call.spInstId = spInstId;
  call.inHash = cmHashInsert(&sap.instHl, &call, &call.spInstId, sizeof call.spInstId) == kOk;
  if (isInSuInstIdBin(call)) binOf(call.suInstId).add(call);
}

void inInsInstIdEnt(InTSap& sap, InNtc& call) { joinSap(call, sap, call.spInstId); }

void leaveSap(InNtc& call) {
  leaveHashList(call);
  call.tsap = nullptr;
}

void setSuInstId(InNtc& call, U32 suInstId) {
  if (isInSuInstIdBin(call)) binOf(call.suInstId).remove(call);
  call.suInstId = suInstId;
  if (isInSuInstIdBin(call)) binOf(call.suInstId).add(call);
}

InNtc* findCallBySpInstId(const InTSap& sap, U32 spInstId) {
  void* call = nullptr;
  if (cmHashFind(&sap.instHl, &spInstId, sizeof spInstId, 0, &call) != kOk) return nullptr;
  return static_cast<InNtc*>(call);
}

InNtc* findCallBySuInstId(const InTSap& sap, U32 suInstId) {
  return binOf(suInstId).find(sap, suInstId);
}

InNtc* inFindNtc(InTSap& sap, U32 suInstId, U32 spInstId) {
  InNtc* call = findCallBySpInstId(sap, spInstId);
  if (call == nullptr || call->cb == nullptr) return nullptr;
  adoptSuInstId(*call, suInstId);
  return call;
}

InNtc* inSelectNtc(InTSap& sap, U32 suInstId, StaEvnt& answer) {
  if (InNtc* known = findCallBySuInstId(sap, suInstId)) return known;

  const std::optional spInstId = inGetSpInstId(sap);
  if (!spInstId) {
    inGenAlarm(alarms::kInvalidRequestParameter, sap.spId);
    return nullptr;
  }
  InNtc* call = inGetNtc(sap, *spInstId);
  if (call == nullptr) {
    inGenAlarm(alarms::kNoCallBlock, sap.spId);
    logFault(14413, static_cast<S32>(*spInstId),
             "inSelectNtc() failed, unable to allocate resource.");
    --sap.lastSpInstId;
    setCause(answer.cause[0], QVL_CAUSE_RESOURCE_UNAVAILABLE);
    return nullptr;
  }
  setSuInstId(*call, suInstId);
  inInsInstIdEnt(sap, *call);
  return call;
}

Result inRelCalRef(InNtc& call) {
  if (!isGone(call) && !offerOutlivesCall(call)) freeCall(call);
  return kOk;
}

void inClnNtc(InNtc& call) {
  stopAllTimers(call);
  call.tmrExpCnt = 0;
  forgetTerminals(call);
  call.rxMsg.reset();
  call.setupMsg.reset();
  if (call.callIdEnt.link != nullptr) inRemCallId(call.callIdEnt);
  enter(call, CallState::Null);
}

void freeCall(InNtc& call) {
  static constexpr ReleaseFault kFault{14449, "inRelCalRef() failed, unable to release memory."};
  if (isGone(call)) return;

  InCb* link = call.cb;
  const InCtldPcb* span = call.ctld;
  inClnNtc(call);
  inRelChan(call);
  if (call.bcast && call.cb != nullptr) endBroadcast(call);
  leaveHashList(call);
  dropCallReference(call);
  allCalls.remove(call);
  retire(call, kFault);
  if (link != nullptr) deleteWhenDue(*link);
  if (span != nullptr) deleteSpanWhenDue(*span);
}

InNtc* firstCallOfLayer() { return allCalls.first; }

}  // namespace qvl
