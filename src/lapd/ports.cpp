// The coupling tables of LAPD's three interfaces, and the senders that go through them.
#include "lapd/ports.h"

#include "interfaces/lbd/lbd.h"
#include "lapd/report.h"

namespace qvl::lapd {
namespace {

void discard(Buffer* mBuf) { const Message lost(mBuf); }
void discard(auto) {}

// The stack manager only borrows the traced octets.
Result lendTrace(Pst* pst, BdMngmt* trc, Buffer* mBuf) {
  const Message octets(mBuf);
  return SmMiLbdTrcInd(pst, trc, mBuf);
}

// One primitive's row of a table: selector 0 posts it, one selector may call the receiver, and
// every other is a stub that logs and loses it.
template <typename Primitive, U8 kDirectSelector>
struct Row {
  Primitive* posted;
  Primitive* direct;
  Fault stub;

  // Fails only if the primitive could not be posted.
  Result operator()(Pst* pst, auto... arguments) const {
    if (pst->selector == QVL_Q921_SEL_POSTED) return posted(pst, arguments...);
    if (pst->selector == kDirectSelector && direct != nullptr) {
      direct(pst, arguments...);
    } else {
      logFault(stub);
      (discard(arguments), ...);
    }
    return kOk;
  }
};

template <typename Primitive>
using MacRow = Row<Primitive, QVL_Q921_SEL_POSTED>;
template <typename Primitive>
using DatRow = Row<Primitive, QVL_Q921_SEL_LAYER3_DIRECT>;
template <typename Primitive>
using LbdRow = Row<Primitive, QVL_Q921_SEL_MNGMT_DIRECT>;

constexpr struct {
  MacRow<MacBndReq> bndReq{cmPkMacBndReq, nullptr, {4506, "[LAPD] PtLiMacBndReq():\n"}};
  MacRow<MacUbndReq> ubndReq{cmPkMacUbndReq, nullptr, {4507, "[LAPD] PtLiMacUbndReq():\n"}};
  MacRow<MacConReq> conReq{cmPkMacConReq, nullptr, {4508, "[LAPD] PtLiMacConReq():\n"}};
  MacRow<MacDiscReq> discReq{cmPkMacDiscReq, nullptr, {4509, "[LAPD] PtLiMacDiscReq():\n"}};
  MacRow<MacRstReq> rstReq{cmPkMacRstReq, nullptr, {4510, "[LAPD] PtLiMacRstReq():\n"}};
  MacRow<MacDatReq> datReq{cmPkMacDatReq, nullptr, {4511, "[LAPD] PtLiMacDatReq():\n"}};
} LdLiMacPrimTbl;

constexpr struct {
  DatRow<DatBndCfm> bndCfm{cmPkDatBndCfm, InLiDatBndCfm, {4528, "[LAPD] PtUiDatBndCfm():\n"}};
  DatRow<DatStaCfm> staCfm{cmPkDatStaCfm, nullptr, {4537, "[LAPD] PtUiDatStaCfm():\n"}};
  DatRow<DatConInd> conInd{cmPkDatConInd, InLiDatConInd, {4529, "[LAPD] PtUiDatConInd():\n"}};
  DatRow<DatConCfm> conCfm{cmPkDatConCfm, InLiDatConCfm, {4530, "[LAPD] PtUiDatConCfm():\n"}};
  DatRow<DatDatInd> datInd{cmPkDatDatInd, InLiDatDatInd, {4531, "[LAPD] PtUiDatDatInd():\n"}};
  DatRow<DatUDatInd> uDatInd{cmPkDatUDatInd, InLiDatUDatInd, {4532, "[LAPD] PtUiDatUDatInd():\n"}};
  DatRow<DatRstInd> rstInd{cmPkDatRstInd, InLiDatRstInd, {4533, "[LAPD] PtUiDatRstInd():\n"}};
  DatRow<DatDiscInd> discInd{cmPkDatDiscInd, InLiDatDiscInd, {4534, "[LAPD] PtUiDatDiscInd():\n"}};
  DatRow<DatDiscCfm> discCfm{cmPkDatDiscCfm, InLiDatDiscCfm, {4535, "[LAPD] PtUiDatDiscCfm():\n"}};
  DatRow<DatFlcInd> flcInd{cmPkDatFlcInd, InLiDatFlcInd, {4536, "[LAPD] PtUiDatFlcInd():\n"}};
} LdUiDatPrimTbl;

constexpr struct {
  LbdRow<LbdPrimitive> cfgCfm{cmPkLbdCfgCfm, SmMiLbdCfgCfm, kSilent};
  LbdRow<LbdPrimitive> cntrlCfm{cmPkLbdCntrlCfm, SmMiLbdCntrlCfm, kSilent};
  LbdRow<LbdPrimitive> staInd{cmPkLbdStaInd, SmMiLbdStaInd, kSilent};
  LbdRow<LbdPrimitive> staCfm{cmPkLbdStaCfm, SmMiLbdStaCfm, kSilent};
  LbdRow<LbdStsPrimitive> stsCfm{cmPkLbdStsCfm, SmMiLbdStsCfm, kSilent};
  LbdRow<LbdTrcPrimitive> trcInd{cmPkLbdTrcInd, lendTrace, kSilent};
  LbdRow<LbdXidPrimitive> xidInd{cmPkLbdXidInd, SmMiLbdXidInd, kSilent};
  LbdRow<LbdXidPrimitive> xidCfm{cmPkLbdXidCfm, SmMiLbdXidCfm, kSilent};
} LdMiLbdPrimTbl;

}  // namespace

void LdLiMacBndReq(Pst* pst, S16 suId, S16 spId) { LdLiMacPrimTbl.bndReq(pst, suId, spId); }

void LdLiMacUbndReq(Pst* pst, S16 spId, S16 reason) { LdLiMacPrimTbl.ubndReq(pst, spId, reason); }

void LdLiMacConReq(Pst* pst, S16 spId, MacConParm* parm) { LdLiMacPrimTbl.conReq(pst, spId, parm); }

void LdLiMacDiscReq(Pst* pst, S16 spId, S16 reason) { LdLiMacPrimTbl.discReq(pst, spId, reason); }

void LdLiMacRstReq(Pst* pst, S16 spId, S16 reason) { LdLiMacPrimTbl.rstReq(pst, spId, reason); }

Result LdLiMacDatReq(Pst* pst, S16 spId, Message frame) {
  return LdLiMacPrimTbl.datReq(pst, spId, frame.release());
}

void LdUiDatBndCfm(Pst* pst, S16 suId, U8 status) {
  TraceLine(QVL_TRACE_UPPER).print("LdUiDatBndCfm(pst, suId=%d, status=%d)\n", suId, status);
  LdUiDatPrimTbl.bndCfm(pst, suId, status);
}

void LdUiDatStaCfm(Pst* pst, S16 suId, U8 ces, S16 action, U32 status) {
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatStaCfm(pst, suId=%d, ces=%d, action=%d, status=%ld)\n", suId, ces, action,
             static_cast<long>(status));
  LdUiDatPrimTbl.staCfm(pst, suId, ces, action, status);
}

void LdUiDatConInd(Pst* pst, S16 suId, U8 ces) {
  TraceLine(QVL_TRACE_UPPER).print("LdUiDatConInd(pst, suId=%d, ces=%d)\n", suId, ces);
  LdUiDatPrimTbl.conInd(pst, suId, ces);
}

void LdUiDatConCfm(Pst* pst, S16 suId, U8 ces) {
  TraceLine(QVL_TRACE_UPPER).print("LdUiDatConCfm(pst, suId=%d, ces=%d)\n", suId, ces);
  LdUiDatPrimTbl.conCfm(pst, suId, ces);
}

void LdUiDatDatInd(Pst* pst, S16 suId, U8 ces, Message info) {
  TraceLine(QVL_TRACE_UPPER).print("LdUiDatDatInd(pst, suId=%d, ces=%d, mBuf)\n", suId, ces);
  LdUiDatPrimTbl.datInd(pst, suId, ces, info.release());
}

void LdUiDatUDatInd(Pst* pst, S16 suId, U8 ces, Message info) {
  TraceLine(QVL_TRACE_UPPER).print("LdUiDatUDatInd(pst, suId=%d, ces=%d, mBuf)\n", suId, ces);
  LdUiDatPrimTbl.uDatInd(pst, suId, ces, info.release());
}

void LdUiDatRstInd(Pst* pst, S16 suId, U8 ces, S16 reason) {
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatRstInd(pst, suId=%d, ces=%d, reason=%d)\n", suId, ces, reason);
  LdUiDatPrimTbl.rstInd(pst, suId, ces, reason);
}

Result LdUiDatDiscInd(Pst* pst, S16 suId, U8 ces, S16 reason) {
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatDiscInd(pst, suId=%d, ces=%d, reason=%d)\n", suId, ces, reason);
  return LdUiDatPrimTbl.discInd(pst, suId, ces, reason);
}

void LdUiDatDiscCfm(Pst* pst, S16 suId, U8 ces) {
  TraceLine(QVL_TRACE_UPPER).print("LdUiDatDiscCfm(pst, suId=%d, ces=%d)\n", suId, ces);
  LdUiDatPrimTbl.discCfm(pst, suId, ces);
}

void LdUiDatFlcInd(Pst* pst, S16 suId, U8 ces, S16 action) {
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatFlcInd(pst, suId=%d, ces=%d, action=%d)\n", suId, ces, action);
  LdUiDatPrimTbl.flcInd(pst, suId, ces, action);
}

void BdMiLbdCfgCfm(Pst* pst, BdMngmt* cfm) {
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdCfgCfm(pst, cfm)\n");
  LdMiLbdPrimTbl.cfgCfm(pst, cfm);
}

void BdMiLbdCntrlCfm(Pst* pst, BdMngmt* cfm) {
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdCntrlCfm(pst, cfm)\n");
  LdMiLbdPrimTbl.cntrlCfm(pst, cfm);
}

void BdMiLbdStaInd(Pst* pst, BdMngmt* usta) {
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdStaInd(pst, sta)\n");
  LdMiLbdPrimTbl.staInd(pst, usta);
}

void BdMiLbdStaCfm(Pst* pst, BdMngmt* sta) {
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdStaCfm(pst, sta)\n");
  LdMiLbdPrimTbl.staCfm(pst, sta);
}

void BdMiLbdStsCfm(Pst* pst, S16 action, BdMngmt* sts) {
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdStsCfm(pst, sts)\n");
  LdMiLbdPrimTbl.stsCfm(pst, action, sts);
}

void BdMiLbdTrcInd(Pst* pst, BdMngmt* trc, Message octets) {
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdTrcInd(pst, trc, mBuf)\n");
  LdMiLbdPrimTbl.trcInd(pst, trc, octets.release());
}

void BdMiLbdXidInd(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Message info) {
  TraceLine(QVL_TRACE_MANAGEMENT)
      .print("BdMiLbdXidInd(pst, lnkNmb=%d, sapi=%d, tei=%d, mBuf)\n", lnkNmb, sapi, tei);
  SDumpMsg(info.get(), ENT_LD, ENT_SM);
  LdMiLbdPrimTbl.xidInd(pst, lnkNmb, sapi, tei, info.release());
}

void BdMiLbdXidCfm(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Message info) {
  TraceLine(QVL_TRACE_MANAGEMENT)
      .print("BdMiLbdXidCfm(pst, lnkNmb=%d, sapi=%d, tei=%d, mBuf)\n", lnkNmb, sapi, tei);
  SDumpMsg(info.get(), ENT_LD, ENT_SM);
  LdMiLbdPrimTbl.xidCfm(pst, lnkNmb, sapi, tei, info.release());
}

}  // namespace qvl::lapd
