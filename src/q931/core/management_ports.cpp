// The ports to the layer manager.
#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// A confirm is never lost to its selector: any but the direct one posts.
template <typename Primitive, typename... Args>
Result toManager(Primitive post, Primitive direct, Pst* pst, Args... args) {
  (pst->selector == QVL_Q931_SEL_REPORT_DIRECT ? direct : post)(pst, args...);
  return kOk;
}

}  // namespace

Result InMiLinCfgCfm(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinCfgCfm(pst, cfgCfm)\n");
  return toManager(cmPkLinCfgCfm, SmMiLinCfgCfm, pst, rec);
}

Result InMiLinCntrlCfm(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinCntrlCfm(pst, cntrlCfm)\n");
  return toManager(cmPkLinCntrlCfm, SmMiLinCntrlCfm, pst, rec);
}

Result InMiLinStaInd(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinStaInd(pst, sta)\n");
  return toManager(cmPkLinStaInd, SmMiLinStaInd, pst, rec);
}

Result InMiLinStaCfm(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinStaCfm(pst, sta)\n");
  return toManager(cmPkLinStaCfm, SmMiLinStaCfm, pst, rec);
}

Result InMiLinStsCfm(Pst* pst, S16 action, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinStsCfm(pst, sts)\n");
  return toManager(cmPkLinStsCfm, SmMiLinStsCfm, pst, action, rec);
}

Result InMiLinAcntInd(Pst* pst, InMngmt* rec) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinAcntInd(pst, acnt)\n");
  return toManager(cmPkLinAcntInd, SmMiLinAcntInd, pst, rec);
}

Result InMiLinTrcInd(Pst* pst, InMngmt* rec, Message message) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinTrcInd(pst, trc)\n");
  if (pst->selector == QVL_Q931_SEL_REPORT_DIRECT) {
    SmMiLinTrcInd(pst, rec, message.get());
  } else {
    cmPkLinTrcInd(pst, rec, message.release());
  }
  return kOk;
}

}  // namespace qvl
