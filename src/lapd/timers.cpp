// The periodic tick, which runs down the timers of every link and connection.
#include "lapd/timers.h"

#include <algorithm>
#include <utility>

#include "lapd/connection.h"
#include "lapd/indications.h"
#include "lapd/lifetime.h"
#include "lapd/link.h"
#include "lapd/lookup.h"
#include "lapd/output.h"
#include "lapd/state_machine.h"
#include "lapd/tei_management.h"
#include "services/memory/thread_slots.h"
#include "services/timer/timer.h"

namespace qvl::lapd {
namespace {

// The bind request is not repeated: its confirm only gets more time.
void bdBndTmrExp(BdPhyLnkCb& link) {
  if (link.bndRetry != 0) {
    --link.bndRetry;
    bdStartBndTmr(link);
    return;
  }
  bindFailed(link);
}

// Each tick below is true when its timer ran out and its expiry was carried out.

template <typename Block>
bool tickTimer(Countdown& timer, Block& block, void (*onExpiry)(Block&)) {
  if (!timer.tick()) return false;
  onExpiry(block);
  return true;
}

bool bdBndTick(BdPhyLnkCb& link) { return tickTimer(link.bndTmr, link, bdBndTmrExp); }

bool bdChkConTmr(BdPhyLnkCb& link) {
  if (!link.conTmr.running()) return false;
  if (link.macState != BdMacState::Connecting) {
    logFault({4132, "bdChkConTmr(): MAC SAP not in connecting state\n"}, raw(link.macState));
    return false;
  }
  if (!link.conTmr.tick()) return false;
  bdConLnk(link);
  bdTrc(link, about(link), QVL_Q921_TIMER_CONNECT);
  return true;
}

// A data confirm is lost when there is no memory to post it. Without that credit the link could
// never be established again, so frames that stay unconfirmed are written off. True when they were.
bool recoverLostCredit(BdPhyLnkCb& link) {
  constexpr U32 kLongestWaitForConfirm = 2 * kTicksPerSecond;
  // The tick only reads the block of a link that has nothing at the physical layer.
  if (link.macFrmCnt == 0 && link.macSilence == 0) return false;
  link.macSilence = link.macFrmCnt != 0 ? link.macSilence + bdg.tmrRes : 0;
  if (link.macSilence <= std::max<U32>(kLongestWaitForConfirm, bdg.tmrRes)) return false;
  link.macSilence = 0;
  link.macFailCnt += std::exchange(link.macFrmCnt, 0);
  if (link.macState != BdMacState::Down) bdOutputScan(link);
  bdStartAwaitedEstablishments(link);
  return true;
}

bool expire(BdDlcCb& dlc, Countdown& timer, TimerEvent event, U8 traceCode) {
  if (!timer.tick()) return false;
  bdTrc(*dlc.cb, about(dlc), traceCode);
  runTimerMatrix(dlc, event);
  return true;
}

bool bdCongTick(BdDlcCb& dlc) {
  return expire(dlc, dlc.congTmr, TimerEvent::Congestion, QVL_Q921_TIMER_CONGESTION);
}

bool bdT200Tick(BdDlcCb& dlc) {
  return expire(dlc, dlc.t200Tmr, TimerEvent::T200, QVL_Q921_TIMER_T200);
}

bool bdT203Tick(BdDlcCb& dlc) {
  return expire(dlc, dlc.t203Tmr, TimerEvent::T203, QVL_Q921_TIMER_T203);
}

bool bdT202Tick(BdDlcCb& dlc) { return tickTimer(dlc.t202Tmr, dlc, bdT202Exp); }

bool bdT201Tick(BdPhyLnkCb& link) { return tickTimer(link.t201Tmr, link, bdT201Exp); }

// The blocks of a link, of its DLSAPs, of their tables and of their connections lie apart in the
// region, each found through the one before, and nothing keeps them in the cache from one tick to
// the next. So the walk asks for each a few links ahead, one step further down at each link:
// the loads that would wait one after the other overlap. Only a hint: it changes nothing.
class FetchAhead {
 public:
  static void forLink(S32 lnkNmb) {
    withLink(lnkNmb + 4, [](const BdPhyLnkCb& link) {
      fetch(&link);
      fetch(reinterpret_cast<const U8*>(&link) + kCacheLine);
    });
    withSaps(lnkNmb + 3, [](const BdDlSapCb& sap) { fetch(&sap); });
    withSaps(lnkNmb + 2,
             [](const BdDlSapCb& sap) { fetch(static_cast<const void*>(sap.dlcTbl.data())); });
    withSaps(lnkNmb + 1, [](const BdDlSapCb& sap) {
      for (const BdDlcCb* dlc : sap.dlcTbl) fetch(dlc);
    });
  }

 private:
  static void fetch(const void* address) { __builtin_prefetch(address); }

  template <typename Visit>
  static void withLink(S32 lnkNmb, Visit visit) {
    if (!isLinkNumber(lnkNmb)) return;
    if (const BdPhyLnkCb* link = linkOf(lnkNmb)) visit(*link);
  }

  template <typename Visit>
  static void withSaps(S32 lnkNmb, Visit visit) {
    withLink(lnkNmb, [&](const BdPhyLnkCb& link) {
      for (const BdDlSapCb* sap : link.saps) {
        if (sap != nullptr) visit(*sap);
      }
    });
  }
};

// One period's walk over the links. A link's walk ends early when its memory level cannot be read,
// and the later links are still walked: one link's failed read is no reason to stop the timers of
// the others.
//
// The walk takes and gives back memory only where something runs out or is owed, so the level that
// it read holds for its next decisions on the same region and pool until then: a quiet line is
// walked with one read, not one for each link's T203. Other threads may change the level at any
// moment, between two reads as before one.
class Tick {
 public:
  Result run() {
    // An expiry may lead to a shut-down, so the table is looked up anew for each link.
    for (S32 lnkNmb = 0; isLinkNumber(lnkNmb); ++lnkNmb) {
      FetchAhead::forLink(lnkNmb);
      failed_ = false;
      if (BdPhyLnkCb* link = linkOf(lnkNmb)) tickLink(*link);
      anyFailed_ = anyFailed_ || failed_;
    }
    return anyFailed_ ? kFailed : kOk;
  }

 private:
  // The timers whose expiry sends frames stand still while memory is short.
  bool counts(const Countdown& timer, const BdPhyLnkCb& link, S32 errorCode) {
    if (failed_ || !timer.running()) return false;
    if (known_ && known_->region == link.pst.region && known_->pool == link.pst.pool) {
      return known_->plenty;
    }
    const std::optional<S16> level = memoryLevel(link, {bdg.memHighThr, bdg.memHighThr},
                                                 {errorCode, "daActvTmr(): SChkRes failed\n"});
    failed_ = !level;
    if (!level) return false;
    known_ = {.region = link.pst.region, .pool = link.pst.pool, .plenty = *level > bdg.memHighThr};
    return known_->plenty;
  }

  // After an expiry, or anything else that may have taken or given back memory.
  void acted(bool didSomething) {
    if (didSomething) known_.reset();
  }

  void tickLink(BdPhyLnkCb& link) {
    if (link.state == BdLnkState::BindPending) return acted(bdBndTick(link));
    if (!link.isBound()) return;
    acted(recoverLostCredit(link));
    // A line's loss is when most release indications are owed, and it may last.
    forEachSap(link, [this](BdDlSapCb& sap) {
      forEachDlc(sap, [&](BdDlcCb& dlc) {
        if (!failed_ && !sap.deleted) acted(repeatLostDiscInd(dlc));
      });
    });
    if (link.macState == BdMacState::Down) return;
    acted(bdChkConTmr(link));
    if (counts(link.t201Tmr, link, 4430)) acted(bdT201Tick(link));
    if (link.auditDone) link.auditDone = false;
    forEachSap(link, [&](BdDlSapCb& sap) {
      const bool audited = link.isNetwork() && sap.autoTei && !link.auditDone;
      if (audited && counts(link.auditTmr, link, 4431)) acted(bdChkTeiTmr(link));
      forEachDlc(sap, [&](BdDlcCb& dlc) { tickDlc(sap, dlc); });
    });
  }

  // The DLSAP is the connection's own, read where the walk has it.
  void tickDlc(const BdDlSapCb& sap, BdDlcCb& dlc) {
    const auto goesOn = [&] { return !failed_ && !sap.deleted; };
    if (goesOn()) acted(bdCongTick(dlc));
    if (goesOn() && counts(dlc.t200Tmr, *dlc.cb, 4432)) acted(bdT200Tick(dlc));
    // An identity request or verify waits for a line that is being connected, or is lost on it, as
    // on one that is down: T202 times it from the line's return.
    if (goesOn() && dlc.cb->macState == BdMacState::Up) acted(bdT202Tick(dlc));
    if (goesOn() && counts(dlc.t203Tmr, *dlc.cb, 4433)) acted(bdT203Tick(dlc));
  }

  // The level last read, and whether it was above the upper threshold.
  struct KnownLevel {
    Region region;
    Pool pool;
    bool plenty;
  };

  bool failed_ = false;  // for the link walked
  bool anyFailed_ = false;
  std::optional<KnownLevel> known_;
};

}  // namespace

Result daActvTmr() {
  const EntryGuard entry;
  return Tick().run();
}

}  // namespace qvl::lapd
