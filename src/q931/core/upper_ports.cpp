// The ports to call control.
#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// The other selectors do nothing.
template <typename Primitive, typename... Args>
Result toCallControl(Primitive post, Primitive direct, Pst* pst, Args... args) {
  if (pst->selector == QVL_Q931_SEL_POSTED) return post(pst, args...);
  if (pst->selector == QVL_Q931_SEL_CALL_CONTROL_DIRECT) direct(pst, args...);
  return kOk;
}

}  // namespace

Result InUiIntBndCfm(Pst* pst, S16 suId, U8 status) {
  traceLine(QVL_TRACE_UPPER, "InUiIntBndCfm(pst, suId=%d, status=%d)\n", suId, status);
  return toCallControl(cmPkIntBndCfm, CcLiIntBndCfm, pst, suId, status);
}

Result InUiIntConInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, ConEvnt* conEvnt, S16 dChan,
                     U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntConInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, conEvnt, dChan=%d, ces=%d)\n",
            suId, asLong(suInstId), asLong(spInstId), dChan, ces);
  return toCallControl(cmPkIntConInd, CcLiIntConInd, pst, suId, suInstId, spInstId, conEvnt, dChan,
                       ces);
}

Result InUiIntConCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntConCfm(pst, suId=%d, suInstId=%ld, spInstId=%ld, cnStEvnt, dChan=%d, ces=%d)\n",
            suId, asLong(suInstId), asLong(spInstId), dChan, ces);
  return toCallControl(cmPkIntConCfm, CcLiIntConCfm, pst, suId, suInstId, spInstId, cnStEvnt, dChan,
                       ces);
}

Result InUiIntCnStInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntCnStInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, cnStEvnt, evntType=%d, "
            "dChan=%d, ces=%d)\n",
            suId, asLong(suInstId), asLong(spInstId), evntType, dChan, ces);
  return toCallControl(cmPkIntCnStInd, CcLiIntCnStInd, pst, suId, suInstId, spInstId, cnStEvnt,
                       evntType, dChan, ces);
}

Result InUiIntDiscInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntDiscInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, discEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return toCallControl(cmPkIntDiscInd, CcLiIntDiscInd, pst, suId, suInstId, spInstId, discEvnt);
}

Result InUiIntRelInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntRelInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, relEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return toCallControl(cmPkIntRelInd, CcLiIntRelInd, pst, suId, suInstId, spInstId, relEvnt);
}

Result InUiIntDatInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntDatInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, infoEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return toCallControl(cmPkIntDatInd, CcLiIntDatInd, pst, suId, suInstId, spInstId, infoEvnt);
}

Result InUiIntSsHlInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntSsHlInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, ssHlEvnt, action=%d)\n", suId,
            asLong(suInstId), asLong(spInstId), action);
  return toCallControl(cmPkIntSsHlInd, CcLiIntSsHlInd, pst, suId, suInstId, spInstId, ssHlEvnt,
                       action);
}

Result InUiIntSsHlCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntSsHlCfm(pst, suId=%d, suInstId=%ld, spInstId=%ld, ssHlEvnt, action=%d)\n", suId,
            asLong(suInstId), asLong(spInstId), action);
  return toCallControl(cmPkIntSsHlCfm, CcLiIntSsHlCfm, pst, suId, suInstId, spInstId, ssHlEvnt,
                       action);
}

Result InUiIntRmRtInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntRmRtInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, rmRtEvnt, action=%d)\n", suId,
            asLong(suInstId), asLong(spInstId), action);
  return toCallControl(cmPkIntRmRtInd, CcLiIntRmRtInd, pst, suId, suInstId, spInstId, rmRtEvnt,
                       action);
}

Result InUiIntRmRtCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntRmRtCfm(pst, suId=%d, suInstId=%ld, spInstId=%ld, rmRtEvnt, action=%d)\n", suId,
            asLong(suInstId), asLong(spInstId), action);
  return toCallControl(cmPkIntRmRtCfm, CcLiIntRmRtCfm, pst, suId, suInstId, spInstId, rmRtEvnt,
                       action);
}

Result InUiIntFlcInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntFlcInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, staEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return toCallControl(cmPkIntFlcInd, CcLiIntFlcInd, pst, suId, suInstId, spInstId, staEvnt);
}

Result InUiIntFacInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntFacInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, facEvnt, evntType=%d, "
            "dChan=%d, ces=%d)\n",
            suId, asLong(suInstId), asLong(spInstId), evntType, dChan, ces);
  return toCallControl(cmPkIntFacInd, CcLiIntFacInd, pst, suId, suInstId, spInstId, facEvnt,
                       evntType, dChan, ces);
}

Result InUiIntStaCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntStaCfm(pst, suId=%d, suInstId=%ld, spInstId=%ld, staEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return toCallControl(cmPkIntStaCfm, CcLiIntStaCfm, pst, suId, suInstId, spInstId, staEvnt);
}

Result InUiIntSrvInd(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER, "InUiIntSrvInd(pst, suId=%d, srvEvnt, dChan=%d, ces=%d)\n", suId,
            dChan, ces);
  return toCallControl(cmPkIntSrvInd, CcLiIntSrvInd, pst, suId, srvEvnt, dChan, ces);
}

Result InUiIntSrvCfm(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER, "InUiIntSrvCfm(pst, suId=%d, srvEvnt, dChan=%d, ces=%d)\n", suId,
            dChan, ces);
  return toCallControl(cmPkIntSrvCfm, CcLiIntSrvCfm, pst, suId, srvEvnt, dChan, ces);
}

Result InUiIntRstCfm(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType) {
  traceLine(QVL_TRACE_UPPER, "InUiIntRstCfm(pst, suId=%d, rstEvnt, dChan=%d, ces=%d, evtType=%d)\n",
            suId, dChan, ces, evtType);
  return toCallControl(cmPkIntRstCfm, CcLiIntRstCfm, pst, suId, rstEvnt, dChan, ces, evtType);
}

Result InUiIntRstInd(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType) {
  traceLine(QVL_TRACE_UPPER, "InUiIntRstInd(pst, suId=%d, rstEvnt, dChan=%d, ces=%d, evtType=%d)\n",
            suId, dChan, ces, evtType);
  return toCallControl(cmPkIntRstInd, CcLiIntRstInd, pst, suId, rstEvnt, dChan, ces, evtType);
}

}  // namespace qvl
