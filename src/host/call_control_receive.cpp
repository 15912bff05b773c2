// The call-control task, and its receivers, which hand Q.931's indications and confirms to the
// host.
#include "host/call_control.h"
#include "host/callbacks.h"
#include "services/system.h"

namespace qvl {
namespace {

// A flow-control indication has no unpacker, and is dropped like an unknown event.
Result dispatch(Pst* pst, Buffer* mBuf) {
  switch (pst->event) {
    case raw(IntEvnt::BndCfm): return cmUnpkIntBndCfm(CcLiIntBndCfm, pst, mBuf);
    case raw(IntEvnt::ConInd): return cmUnpkIntConInd(CcLiIntConInd, pst, mBuf);
    case raw(IntEvnt::ConCfm): return cmUnpkIntConCfm(CcLiIntConCfm, pst, mBuf);
    case raw(IntEvnt::CnStInd): return cmUnpkIntCnStInd(CcLiIntCnStInd, pst, mBuf);
    case raw(IntEvnt::DiscInd): return cmUnpkIntDiscInd(CcLiIntDiscInd, pst, mBuf);
    case raw(IntEvnt::RelInd): return cmUnpkIntRelInd(CcLiIntRelInd, pst, mBuf);
    case raw(IntEvnt::DatInd): return cmUnpkIntDatInd(CcLiIntDatInd, pst, mBuf);
    case raw(IntEvnt::SsHlInd): return cmUnpkIntSsHlInd(CcLiIntSsHlInd, pst, mBuf);
    case raw(IntEvnt::SsHlCfm): return cmUnpkIntSsHlCfm(CcLiIntSsHlCfm, pst, mBuf);
    case raw(IntEvnt::RmRtInd): return cmUnpkIntRmRtInd(CcLiIntRmRtInd, pst, mBuf);
    case raw(IntEvnt::RmRtCfm): return cmUnpkIntRmRtCfm(CcLiIntRmRtCfm, pst, mBuf);
    case raw(IntEvnt::FacInd): return cmUnpkIntFacInd(CcLiIntFacInd, pst, mBuf);
    case raw(IntEvnt::StaCfm): return cmUnpkIntStaCfm(CcLiIntStaCfm, pst, mBuf);
    case raw(IntEvnt::SrvInd): return cmUnpkIntSrvInd(CcLiIntSrvInd, pst, mBuf);
    case raw(IntEvnt::SrvCfm): return cmUnpkIntSrvCfm(CcLiIntSrvCfm, pst, mBuf);
    case raw(IntEvnt::RstCfm): return cmUnpkIntRstCfm(CcLiIntRstCfm, pst, mBuf);
    case raw(IntEvnt::RstInd): return cmUnpkIntRstInd(CcLiIntRstInd, pst, mBuf);
    case raw(LccEvnt::CfgReq): return cmUnpkLccCfgReq(CcMiLccCfgReq, pst, mBuf);
    case raw(LccEvnt::CntrlReq): return cmUnpkLccCntrlReq(CcMiLccCntrlReq, pst, mBuf);
    default: return SPutMsg(mBuf);
  }
}

}  // namespace

Result ccActvTsk(Pst* pst, Buffer* mBuf) {
  dispatch(pst, mBuf);
  SExitTsk();
  return kOk;
}

Result CcLiIntBndCfm(Pst*, S16 /*suId*/, U8 /*status*/) { return kOk; }

Result CcLiIntConInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, ConEvnt* conEvnt, S16 dChan,
                     U8 ces) {
  return tellHost(hostCallbacks.cc_con_ind, suId, suInstId, spInstId, conEvnt, dChan, ces);
}

Result CcLiIntConCfm(Pst*, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces) {
  return tellHost(hostCallbacks.cc_con_cfm, suId, suInstId, spInstId, cnStEvnt, dChan, ces);
}

Result CcLiIntCnStInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, U8 evntType,
                      S16 dChan, U8 ces) {
  return tellHost(hostCallbacks.cc_cnst_ind, suId, suInstId, spInstId, cnStEvnt, evntType, dChan,
                  ces);
}

Result CcLiIntDiscInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  return tellHost(hostCallbacks.cc_disc_ind, suId, suInstId, spInstId, discEvnt);
}

Result CcLiIntRelInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  return tellHost(hostCallbacks.cc_rel_ind, suId, suInstId, spInstId, relEvnt);
}

Result CcLiIntDatInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  return tellHost(hostCallbacks.cc_dat_ind, suId, suInstId, spInstId, infoEvnt);
}

Result CcLiIntSsHlInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt, S16 action) {
  return tellHost(hostCallbacks.cc_sshl_ind, suId, suInstId, spInstId, ssHlEvnt, action);
}

Result CcLiIntSsHlCfm(Pst*, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt, S16 action) {
  return tellHost(hostCallbacks.cc_sshl_cfm, suId, suInstId, spInstId, ssHlEvnt, action);
}

Result CcLiIntRmRtInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt, S16 action) {
  return tellHost(hostCallbacks.cc_rmrt_ind, suId, suInstId, spInstId, rmRtEvnt, action);
}

Result CcLiIntRmRtCfm(Pst*, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt, S16 action) {
  return tellHost(hostCallbacks.cc_rmrt_cfm, suId, suInstId, spInstId, rmRtEvnt, action);
}

Result CcLiIntFlcInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  return tellHost(hostCallbacks.cc_flc_ind, suId, suInstId, spInstId, staEvnt);
}

Result CcLiIntFacInd(Pst*, S16 suId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces) {
  return tellHost(hostCallbacks.cc_fac_ind, suId, suInstId, spInstId, facEvnt, evntType, dChan,
                  ces);
}

Result CcLiIntStaCfm(Pst*, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  return tellHost(hostCallbacks.cc_sta_cfm, suId, suInstId, spInstId, staEvnt);
}

Result CcLiIntSrvInd(Pst*, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  return tellHost(hostCallbacks.cc_srv_ind, suId, srvEvnt, dChan, ces);
}

Result CcLiIntSrvCfm(Pst*, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  return tellHost(hostCallbacks.cc_srv_cfm, suId, srvEvnt, dChan, ces);
}

Result CcLiIntRstCfm(Pst*, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType) {
  return tellHost(hostCallbacks.cc_rst_cfm, suId, rstEvnt, dChan, ces, evtType);
}

Result CcLiIntRstInd(Pst*, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType) {
  return tellHost(hostCallbacks.cc_rst_ind, suId, rstEvnt, dChan, ces, evtType);
}

}  // namespace qvl
