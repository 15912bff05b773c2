// Starting and stopping the layer's timers, and the periodic tick that runs them down.
#pragma once

#include <optional>
#include <source_location>

#include "lapd/blocks.h"
#include "lapd/report.h"
#include "services/memory/region.h"

namespace qvl::lapd {

// These leave a running timer as it is.
inline void bdStartT200(BdDlcCb& dlc) { dlc.t200Tmr.start(dlc.sap->t200Val); }
inline void bdStartT202(BdDlcCb& dlc) { dlc.t202Tmr.start(dlc.cb->t202Val); }
inline void bdStartT203(BdDlcCb& dlc) { dlc.t203Tmr.start(dlc.sap->t203Val); }
inline void bdStartT201(BdPhyLnkCb& link) { link.t201Tmr.start(link.t201Val); }

// These start it again.
inline void bdStartCongTmr(BdDlcCb& dlc) { dlc.congTmr.restart(dlc.sap->congTmrVal); }
inline void bdStartConTmr(BdPhyLnkCb& link) { link.conTmr.restart(link.conTmrVal); }
inline void bdStartBndTmr(BdPhyLnkCb& link) { link.bndTmr.restart(link.bndTmrVal); }

inline void bdStopT200(BdDlcCb& dlc) { dlc.t200Tmr.stop(); }
inline void bdStopT202(BdDlcCb& dlc) { dlc.t202Tmr.stop(); }
inline void bdStopT203(BdDlcCb& dlc) { dlc.t203Tmr.stop(); }
inline void bdStopT201(BdPhyLnkCb& link) { link.t201Tmr.stop(); }
inline void bdStopCongTmr(BdDlcCb& dlc) { dlc.congTmr.stop(); }
inline void bdStopConTmr(BdPhyLnkCb& link) { link.conTmr.stop(); }
inline void bdStopBndTmr(BdPhyLnkCb& link) {
  link.bndTmr.stop();
  link.bndRetry = 0;
}

// The free tenths of the link's memory, or a level that compares with `thresholds` as they do.
// Nothing, and the fault logged with the caller's line, when they cannot be read. Inline, as each
// received frame reads it.
inline std::optional<S16> memoryLevel(
    const BdPhyLnkCb& link, LevelThresholds thresholds, const Fault& unreadable,
    std::source_location where = std::source_location::current()) {
  S16 level = 0;
  const Result result = SChkResAgainst(link.pst.region, link.pst.pool, thresholds, &level);
  if (result == kOk) return level;
  logFault(unreadable, result, where);
  return std::nullopt;
}

// The layer's timer function.
Result daActvTmr();

}  // namespace qvl::lapd
