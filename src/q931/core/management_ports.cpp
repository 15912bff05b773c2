// The ports to the layer manager.
#include "q931/core/coupling.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// The stack manager only borrows the traced message.
Result lendTrace(Pst* pst, InMngmt* rec, Buffer* mBuf) {
  const Message traced(mBuf);
  return SmMiLinTrcInd(pst, rec, mBuf);
}

// A confirm is never lost to its selector: one without a slot is posted.
template <typename Primitive>
using ToManager = CouplingRow<3, QVL_Q931_SEL_POSTED, Primitive>;

// The stack manager's rows: posted, called, and an empty third column.
constexpr struct {
  ToManager<LinPrimitive> cfgCfm{{cmPkLinCfgCfm, SmMiLinCfgCfm, kEmpty}};
  ToManager<LinPrimitive> cntrlCfm{{cmPkLinCntrlCfm, SmMiLinCntrlCfm, kEmpty}};
  ToManager<LinPrimitive> staInd{{cmPkLinStaInd, SmMiLinStaInd, kEmpty}};
  ToManager<LinPrimitive> staCfm{{cmPkLinStaCfm, SmMiLinStaCfm, kEmpty}};
  ToManager<LinStsPrimitive> stsCfm{{cmPkLinStsCfm, SmMiLinStsCfm, kEmpty}};
  ToManager<LinPrimitive> acntInd{{cmPkLinAcntInd, SmMiLinAcntInd, kEmpty}};
  ToManager<LinTrcPrimitive> trcInd{{cmPkLinTrcInd, lendTrace, kEmpty}};
} InMiLinPrimTbl;

}  // namespace

Result InMiLinCfgCfm(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinCfgCfm(pst, cfgCfm)\n");
  InMiLinPrimTbl.cfgCfm(pst, rec);
  return kOk;
}

Result InMiLinCntrlCfm(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinCntrlCfm(pst, cntrlCfm)\n");
  InMiLinPrimTbl.cntrlCfm(pst, rec);
  return kOk;
}

Result InMiLinStaInd(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinStaInd(pst, sta)\n");
  InMiLinPrimTbl.staInd(pst, rec);
  return kOk;
}

Result InMiLinStaCfm(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinStaCfm(pst, sta)\n");
  InMiLinPrimTbl.staCfm(pst, rec);
  return kOk;
}

Result InMiLinStsCfm(Pst* pst, S16 action, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinStsCfm(pst, sts)\n");
  InMiLinPrimTbl.stsCfm(pst, action, rec);
  return kOk;
}

Result InMiLinAcntInd(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinAcntInd(pst, acnt)\n");
  InMiLinPrimTbl.acntInd(pst, rec);
  return kOk;
}

Result InMiLinTrcInd(Pst* pst, InMngmt* rec, Message message) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinTrcInd(pst, trc)\n");
  InMiLinPrimTbl.trcInd(pst, rec, message.release());
  return kOk;
}

}  // namespace qvl
