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

void bdBndTick(BdPhyLnkCb& link) {
  if (link.bndTmr.tick()) bdBndTmrExp(link);
}

void bdChkConTmr(BdPhyLnkCb& link) {
  if (!link.conTmr.running()) return;
  if (link.macState != BdMacState::Connecting) {
    logFault({4132, "bdChkConTmr(): MAC SAP not in connecting state\n"}, raw(link.macState));
  } else if (link.conTmr.tick()) {
    bdConLnk(link);
    bdTrc(link, about(link), QVL_Q921_TIMER_CONNECT);
  }
}

// A data confirm is lost when there is no memory to post it. Without that credit the link could
// never be established again, so frames that stay unconfirmed are written off.
void recoverLostCredit(BdPhyLnkCb& link) {
  constexpr U32 kLongestWaitForConfirm = 2 * kTicksPerSecond;
  // The tick only reads the block of a link that has nothing at the physical layer.
  if (link.macFrmCnt == 0 && link.macSilence == 0) return;
  link.macSilence = link.macFrmCnt != 0 ? link.macSilence + bdg.tmrRes : 0;
  if (link.macSilence <= std::max<U32>(kLongestWaitForConfirm, bdg.tmrRes)) return;
  link.macSilence = 0;
  link.macFailCnt += std::exchange(link.macFrmCnt, 0);
  if (link.macState != BdMacState::Down) bdOutputScan(link);
  bdStartAwaitedEstablishments(link);
}

void expire(BdDlcCb& dlc, TimerEvent event, U8 traceCode) {
  bdTrc(*dlc.cb, about(dlc), traceCode);
  runTimerMatrix(dlc, event);
}

void bdCongTick(BdDlcCb& dlc) {
  if (dlc.congTmr.tick()) expire(dlc, TimerEvent::Congestion, QVL_Q921_TIMER_CONGESTION);
}

void bdT200Tick(BdDlcCb& dlc) {
  if (dlc.t200Tmr.tick()) expire(dlc, TimerEvent::T200, QVL_Q921_TIMER_T200);
}

void bdT203Tick(BdDlcCb& dlc) {
  if (dlc.t203Tmr.tick()) expire(dlc, TimerEvent::T203, QVL_Q921_TIMER_T203);
}

void bdT202Tick(BdDlcCb& dlc) {
  if (dlc.t202Tmr.tick()) bdT202Exp(dlc);
}

void bdT201Tick(BdPhyLnkCb& link) {
  if (link.t201Tmr.tick()) bdT201Exp(link);
}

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

// One period's walk over the links. It ends early when a memory level cannot be read.
class Tick {
 public:
  Result run() {
    // An expiry may lead to a shut-down, so the table is looked up anew for each link.
    for (S32 lnkNmb = 0; isLinkNumber(lnkNmb) && !failed_; ++lnkNmb) {
      FetchAhead::forLink(lnkNmb);
      if (BdPhyLnkCb* link = linkOf(lnkNmb)) tickLink(*link);
    }
    return failed_ ? kFailed : kOk;
  }

 private:
  // The timers whose expiry sends frames stand still while memory is short.
  bool counts(const Countdown& timer, const BdPhyLnkCb& link, S32 errorCode) {
    if (failed_ || !timer.running()) return false;
    const std::optional<S16> level = memoryLevel(link, {bdg.memHighThr, bdg.memHighThr},
                                                 {errorCode, "daActvTmr(): SChkRes failed\n"});
    failed_ = !level;
    return level && *level > bdg.memHighThr;
  }

  void tickLink(BdPhyLnkCb& link) {
    if (link.state == BdLnkState::BindPending) return bdBndTick(link);
    if (!link.isBound()) return;
    recoverLostCredit(link);
    // A line's loss is when most release indications are owed, and it may last.
    forEachSap(link, [this](BdDlSapCb& sap) {
      forEachDlc(sap, [&](BdDlcCb& dlc) {
        if (!failed_ && !sap.deleted) repeatLostDiscInd(dlc);
      });
    });
    if (link.macState == BdMacState::Down) return;
    bdChkConTmr(link);
    if (counts(link.t201Tmr, link, 4430)) bdT201Tick(link);
    if (link.auditDone) link.auditDone = false;
    forEachSap(link, [&](BdDlSapCb& sap) {
      const bool audited = link.isNetwork() && sap.autoTei && !link.auditDone;
      if (audited && counts(link.auditTmr, link, 4431)) bdChkTeiTmr(link);
      forEachDlc(sap, [&](BdDlcCb& dlc) { tickDlc(sap, dlc); });
    });
  }

  // The DLSAP is the connection's own, read where the walk has it.
  void tickDlc(const BdDlSapCb& sap, BdDlcCb& dlc) {
    const auto goesOn = [&] { return !failed_ && !sap.deleted; };
    if (goesOn()) bdCongTick(dlc);
    if (goesOn() && counts(dlc.t200Tmr, *dlc.cb, 4432)) bdT200Tick(dlc);
    // An identity request or verify waits for a line that is being connected, or is lost on it, as
    // on one that is down: T202 times it from the line's return.
    if (goesOn() && dlc.cb->macState == BdMacState::Up) bdT202Tick(dlc);
    if (goesOn() && counts(dlc.t203Tmr, *dlc.cb, 4433)) bdT203Tick(dlc);
  }

  bool failed_ = false;
};

}  // namespace

Result daActvTmr() {
  const EntryGuard entry;
  return Tick().run();
}

}  // namespace qvl::lapd
