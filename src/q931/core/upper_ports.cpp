// The ports to call control.
#include "q931/core/coupling.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// Selector 1 does nothing here; a selector beyond the table does the same.
constexpr U8 kIdleSelector = QVL_Q931_SEL_REPORT_DIRECT;

template <typename Primitive>
using ToCallControl = CouplingRow<4, kIdleSelector, Primitive>;

// Call control's rows: posted, nothing, the direct call, nothing.
constexpr struct {
  ToCallControl<IntBndCfm> bndCfm{{cmPkIntBndCfm, nothing, direct<CcLiIntBndCfm>, nothing}};
  ToCallControl<IntConInd> conInd{{cmPkIntConInd, nothing, direct<CcLiIntConInd>, nothing}};
  ToCallControl<IntConCfm> conCfm{{cmPkIntConCfm, nothing, direct<CcLiIntConCfm>, nothing}};
  ToCallControl<IntCnStInd> cnStInd{{cmPkIntCnStInd, nothing, direct<CcLiIntCnStInd>, nothing}};
  ToCallControl<IntDiscInd> discInd{{cmPkIntDiscInd, nothing, direct<CcLiIntDiscInd>, nothing}};
  ToCallControl<IntRelInd> relInd{{cmPkIntRelInd, nothing, direct<CcLiIntRelInd>, nothing}};
  ToCallControl<IntDatInd> datInd{{cmPkIntDatInd, nothing, direct<CcLiIntDatInd>, nothing}};
  ToCallControl<IntSsHlInd> ssHlInd{{cmPkIntSsHlInd, nothing, direct<CcLiIntSsHlInd>, nothing}};
  ToCallControl<IntSsHlCfm> ssHlCfm{{cmPkIntSsHlCfm, nothing, direct<CcLiIntSsHlCfm>, nothing}};
  ToCallControl<IntRmRtInd> rmRtInd{{cmPkIntRmRtInd, nothing, direct<CcLiIntRmRtInd>, nothing}};
  ToCallControl<IntRmRtCfm> rmRtCfm{{cmPkIntRmRtCfm, nothing, direct<CcLiIntRmRtCfm>, nothing}};
  ToCallControl<IntFlcInd> flcInd{{cmPkIntFlcInd, nothing, direct<CcLiIntFlcInd>, nothing}};
  ToCallControl<IntFacInd> facInd{{cmPkIntFacInd, nothing, direct<CcLiIntFacInd>, nothing}};
  ToCallControl<IntStaCfm> staCfm{{cmPkIntStaCfm, nothing, direct<CcLiIntStaCfm>, nothing}};
  ToCallControl<IntSrvInd> srvInd{{cmPkIntSrvInd, nothing, direct<CcLiIntSrvInd>, nothing}};
  ToCallControl<IntSrvCfm> srvCfm{{cmPkIntSrvCfm, nothing, direct<CcLiIntSrvCfm>, nothing}};
  ToCallControl<IntRstCfm> rstCfm{{cmPkIntRstCfm, nothing, direct<CcLiIntRstCfm>, nothing}};
  ToCallControl<IntRstInd> rstInd{{cmPkIntRstInd, nothing, direct<CcLiIntRstInd>, nothing}};
} InUiIntPrimTbl;

}  // namespace

Result InUiIntBndCfm(Pst* pst, S16 suId, U8 status) {
  traceLine(QVL_TRACE_UPPER, "InUiIntBndCfm(pst, suId=%d, status=%d)\n", suId, status);
  return InUiIntPrimTbl.bndCfm(pst, suId, status);
}

Result InUiIntConInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, ConEvnt* conEvnt, S16 dChan,
                     U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntConInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, conEvnt, dChan=%d, ces=%d)\n",
            suId, asLong(suInstId), asLong(spInstId), dChan, ces);
  return InUiIntPrimTbl.conInd(pst, suId, suInstId, spInstId, conEvnt, dChan, ces);
}

Result InUiIntConCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntConCfm(pst, suId=%d, suInstId=%ld, spInstId=%ld, cnStEvnt, dChan=%d, ces=%d)\n",
            suId, asLong(suInstId), asLong(spInstId), dChan, ces);
  return InUiIntPrimTbl.conCfm(pst, suId, suInstId, spInstId, cnStEvnt, dChan, ces);
}

Result InUiIntCnStInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntCnStInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, cnStEvnt, evntType=%d, "
            "dChan=%d, ces=%d)\n",
            suId, asLong(suInstId), asLong(spInstId), evntType, dChan, ces);
  return InUiIntPrimTbl.cnStInd(pst, suId, suInstId, spInstId, cnStEvnt, evntType, dChan, ces);
}

Result InUiIntDiscInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntDiscInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, discEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return InUiIntPrimTbl.discInd(pst, suId, suInstId, spInstId, discEvnt);
}

Result InUiIntRelInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntRelInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, relEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return InUiIntPrimTbl.relInd(pst, suId, suInstId, spInstId, relEvnt);
}

Result InUiIntDatInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntDatInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, infoEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return InUiIntPrimTbl.datInd(pst, suId, suInstId, spInstId, infoEvnt);
}

Result InUiIntSsHlInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntSsHlInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, ssHlEvnt, action=%d)\n", suId,
            asLong(suInstId), asLong(spInstId), action);
  return InUiIntPrimTbl.ssHlInd(pst, suId, suInstId, spInstId, ssHlEvnt, action);
}

Result InUiIntSsHlCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntSsHlCfm(pst, suId=%d, suInstId=%ld, spInstId=%ld, ssHlEvnt, action=%d)\n", suId,
            asLong(suInstId), asLong(spInstId), action);
  return InUiIntPrimTbl.ssHlCfm(pst, suId, suInstId, spInstId, ssHlEvnt, action);
}

Result InUiIntRmRtInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntRmRtInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, rmRtEvnt, action=%d)\n", suId,
            asLong(suInstId), asLong(spInstId), action);
  return InUiIntPrimTbl.rmRtInd(pst, suId, suInstId, spInstId, rmRtEvnt, action);
}

Result InUiIntRmRtCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntRmRtCfm(pst, suId=%d, suInstId=%ld, spInstId=%ld, rmRtEvnt, action=%d)\n", suId,
            asLong(suInstId), asLong(spInstId), action);
  return InUiIntPrimTbl.rmRtCfm(pst, suId, suInstId, spInstId, rmRtEvnt, action);
}

Result InUiIntFlcInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntFlcInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, staEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return InUiIntPrimTbl.flcInd(pst, suId, suInstId, spInstId, staEvnt);
}

Result InUiIntFacInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntFacInd(pst, suId=%d, suInstId=%ld, spInstId=%ld, facEvnt, evntType=%d, "
            "dChan=%d, ces=%d)\n",
            suId, asLong(suInstId), asLong(spInstId), evntType, dChan, ces);
  return InUiIntPrimTbl.facInd(pst, suId, suInstId, spInstId, facEvnt, evntType, dChan, ces);
}

Result InUiIntStaCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntStaCfm(pst, suId=%d, suInstId=%ld, spInstId=%ld, staEvnt)\n",
            suId, asLong(suInstId), asLong(spInstId));
  return InUiIntPrimTbl.staCfm(pst, suId, suInstId, spInstId, staEvnt);
}

Result InUiIntSrvInd(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER, "InUiIntSrvInd(pst, suId=%d, srvEvnt, dChan=%d, ces=%d)\n", suId,
            dChan, ces);
  return InUiIntPrimTbl.srvInd(pst, suId, srvEvnt, dChan, ces);
}

Result InUiIntSrvCfm(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER, "InUiIntSrvCfm(pst, suId=%d, srvEvnt, dChan=%d, ces=%d)\n", suId,
            dChan, ces);
  return InUiIntPrimTbl.srvCfm(pst, suId, srvEvnt, dChan, ces);
}

Result InUiIntRstCfm(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType) {
  traceLine(QVL_TRACE_UPPER, "InUiIntRstCfm(pst, suId=%d, rstEvnt, dChan=%d, ces=%d, evtType=%d)\n",
            suId, dChan, ces, evtType);
  return InUiIntPrimTbl.rstCfm(pst, suId, rstEvnt, dChan, ces, evtType);
}

Result InUiIntRstInd(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType) {
  traceLine(QVL_TRACE_UPPER, "InUiIntRstInd(pst, suId=%d, rstEvnt, dChan=%d, ces=%d, evtType=%d)\n",
            suId, dChan, ces, evtType);
  return InUiIntPrimTbl.rstInd(pst, suId, rstEvnt, dChan, ces, evtType);
}

}  // namespace qvl
