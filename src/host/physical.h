// The physical-layer adaptation, between LAPD's MAC interface and the host's line hardware. Its
// receivers are declared with their interfaces.
#pragma once

#include <array>
#include <atomic>

#include "host/host_lock.h"
#include "host/sender.h"
#include "interfaces/ll1/ll1.h"
#include "interfaces/mac/mac.h"
#include "qvl_isdn/line.h"

namespace qvl {

// One span. Its block is never freed. The host's threads use it under `lock`; so does the task,
// except to read what no other thread writes.
struct L1SpanCb {
  Pst pst{};  // towards LAPD
  bool configured = false;
  bool bound = false;  // LAPD has given `suId`, and `pst` is built
  std::atomic<bool> linkUp{false};
  S16 suId = 0;
  S16 spanId = 0;
  SsLock lock;
  U8 mode = QVL_L1_MODE_REFUSE;
  bool connectPending = false;  // a connect request was refused during this outage
  S32 spanHandle = -1;
};

struct L1Cb {
  U8 ent = 0;
  U8 inst = 0;
  U8 region = 0;
  U8 pool = 0;
  U16 reason = 0;
  bool lmPostSaved = false;
  Pst lmPst{};  // written before the first span exists, and never again
  std::array<std::atomic<L1SpanCb*>, QVL_L1_MAX_SPAN_ID + 1> spanTbl{};
};
extern L1Cb l1Cb;

inline namespace L1UiMacPrimTbl {
inline constexpr auto L1UiMacBndCfm = sender(cmPkMacBndCfm);
inline constexpr auto L1UiMacConCfm = sender(cmPkMacConCfm);
inline constexpr auto L1UiMacDiscInd = sender(cmPkMacDiscInd);
inline constexpr auto L1UiMacDiscCfm = sender(cmPkMacDiscCfm);
inline constexpr auto L1UiMacRstInd = sender(cmPkMacRstInd);
inline constexpr auto L1UiMacRstCfm = sender(cmPkMacRstCfm);
inline constexpr auto L1UiMacDatInd = sender(cmPkMacDatInd);
inline constexpr auto L1UiMacDatCfm = sender(cmPkMacDatCfm);
inline constexpr auto L1UiMacStaInd = sender(cmPkMacStaInd);
inline constexpr auto L1UiMacStaCfm = sender(cmPkMacStaCfm);
inline constexpr auto L1UiMacFlcInd = sender(cmPkMacFlcInd);
}  // namespace L1UiMacPrimTbl

inline namespace L1MiLl1PrimTbl {
inline constexpr auto L1MiLl1CfgCfm = sender(cmPkLl1CfgCfm);
inline constexpr auto L1MiLl1CntrlCfm = sender(cmPkLl1CntrlCfm);
inline constexpr auto L1MiLl1StaInd = sender(cmPkMacStaInd);
}  // namespace L1MiLl1PrimTbl

Result l1ActvInit(U8 ent, U8 inst, U8 region, U8 reason);
Result l1ActvTsk(Pst* pst, Buffer* mBuf);

// Null for a span that the general configuration has not created.
inline L1SpanCb* findSpan(S16 spanId) {
  if (spanId < 0 || spanId > QVL_L1_MAX_SPAN_ID) return nullptr;
  return l1Cb.spanTbl[spanId].load(std::memory_order_acquire);
}

// Sends a primitive that carries no frame, unless LAPD has yet to bind the span. The caller holds
// the span's lock.
template <typename Send, typename... Args>
void tellLapd(L1SpanCb& span, const Send& send, Args... args) {
  if (span.bound) send(&span.pst, span.suId, args...);
}

// Reports to the host, by way of the stack manager.
void l1SendStaInd(S16 spanId, L1StaCode status);

// Asks the host to bring the line up.
void wakeup_link(const L1SpanCb& span);

}  // namespace qvl
