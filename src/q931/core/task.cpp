// The layer's task: hands each posted primitive to its unpacker and entry point.
#include "interfaces/dat/dat.h"
#include "interfaces/int/int.h"
#include "interfaces/lin/lin.h"
#include "q931/core/report.h"
#include "services/stack_lock.h"
#include "services/system.h"

namespace qvl {
namespace {

// Entities that are served like LAPD, the stack manager and call control, though this library
// registers none of them.
constexpr U8 kOtherDataLinkA = 6;
constexpr U8 kOtherDataLinkB = 150;
constexpr U8 kOtherManager = 101;
constexpr U8 kOtherUserA = 16;
constexpr U8 kOtherUserB = 19;

// Each of these is true if it handed the message on.

bool fromLapd(Pst* pst, Buffer* mBuf) {
  switch (DatEvnt{pst->event}) {
    case DatEvnt::ConCfm: cmUnpkDatConCfm(InLiDatConCfm, pst, mBuf); return true;
    case DatEvnt::ConInd: cmUnpkDatConInd(InLiDatConInd, pst, mBuf); return true;
    case DatEvnt::DiscInd: cmUnpkDatDiscInd(InLiDatDiscInd, pst, mBuf); return true;
    case DatEvnt::DiscCfm: cmUnpkDatDiscCfm(InLiDatDiscCfm, pst, mBuf); return true;
    case DatEvnt::DatInd: cmUnpkDatDatInd(InLiDatDatInd, pst, mBuf); return true;
    case DatEvnt::UDatInd: cmUnpkDatUDatInd(InLiDatUDatInd, pst, mBuf); return true;
    case DatEvnt::DatCfm: cmUnpkDatDatCfm(InLiDatDatCfm, pst, mBuf); return true;
    case DatEvnt::FlcInd: cmUnpkDatFlcInd(InLiDatFlcInd, pst, mBuf); return true;
    case DatEvnt::RstInd: cmUnpkDatRstInd(InLiDatRstInd, pst, mBuf); return true;
    case DatEvnt::BndCfm: cmUnpkDatBndCfm(InLiDatBndCfm, pst, mBuf); return true;
    default:
      logFault(14841, pst->event, "[Q.930] inActvTskNew(): invalid event from layer 2\n");
      return false;
  }
}

bool fromManager(Pst* pst, Buffer* mBuf) {
  switch (LinEvnt{pst->event}) {
    case LinEvnt::CfgReq: cmUnpkLinCfgReq(InMiLinCfgReq, pst, mBuf); return true;
    case LinEvnt::StaReq: cmUnpkLinStaReq(InMiLinStaReq, pst, mBuf); return true;
    case LinEvnt::StsReq: cmUnpkLinStsReq(InMiLinStsReq, pst, mBuf); return true;
    case LinEvnt::CntrlReq: cmUnpkLinCntrlReq(InMiLinCntrlReq, pst, mBuf); return true;
    default:
      logFault(14839, pst->event, "[Q.930] inActvTskNew(): invalid event from layer manager\n");
      return false;
  }
}

bool fromUser(Pst* pst, Buffer* mBuf) {
  switch (IntEvnt{pst->event}) {
    case IntEvnt::BndReq: cmUnpkIntBndReq(InUiIntBndReq, pst, mBuf); return true;
    case IntEvnt::UbndReq: cmUnpkIntUbndReq(InUiIntUbndReq, pst, mBuf); return true;
    case IntEvnt::ConReq: cmUnpkIntConReq(InUiIntConReq, pst, mBuf); return true;
    case IntEvnt::ConRsp: cmUnpkIntConRsp(InUiIntConRsp, pst, mBuf); return true;
    case IntEvnt::CnStReq: cmUnpkIntCnStReq(InUiIntCnStReq, pst, mBuf); return true;
    case IntEvnt::SetupComp: cmUnpkIntSetupComp(InUiIntSetupComp, pst, mBuf); return true;
    case IntEvnt::DiscReq: cmUnpkIntDiscReq(InUiIntDiscReq, pst, mBuf); return true;
    case IntEvnt::RelReq: cmUnpkIntRelReq(InUiIntRelReq, pst, mBuf); return true;
    case IntEvnt::DatReq: cmUnpkIntDatReq(InUiIntDatReq, pst, mBuf); return true;
    case IntEvnt::SsHlReq: cmUnpkIntSsHlReq(InUiIntSsHlReq, pst, mBuf); return true;
    case IntEvnt::SsHlRsp: cmUnpkIntSsHlRsp(InUiIntSsHlRsp, pst, mBuf); return true;
    case IntEvnt::RmRtReq: cmUnpkIntRmRtReq(InUiIntRmRtReq, pst, mBuf); return true;
    case IntEvnt::RmRtRsp: cmUnpkIntRmRtRsp(InUiIntRmRtRsp, pst, mBuf); return true;
    case IntEvnt::FlcReq: cmUnpkIntFlcReq(InUiIntFlcReq, pst, mBuf); return true;
    case IntEvnt::FacReq: cmUnpkIntFacReq(InUiIntFacReq, pst, mBuf); return true;
    case IntEvnt::StaReq: cmUnpkIntStaReq(InUiIntStaReq, pst, mBuf); return true;
    case IntEvnt::SrvReq: cmUnpkIntSrvReq(InUiIntSrvReq, pst, mBuf); return true;
    case IntEvnt::RstReq: cmUnpkIntRstReq(InUiIntRstReq, pst, mBuf); return true;
    // A bind confirm is this layer's own: passed on with the post it came with, it would come back
    // here for ever. So it is refused like any other stranger.
    default:
      logFault(14840, pst->event, "[Q.930] inActvTskNew(): invalid event from Q.930 user\n");
      return false;
  }
}

bool dispatch(Pst* pst, Buffer* mBuf) {
  switch (pst->srcEnt) {
    case ENT_LD:
    case kOtherDataLinkA:
    case kOtherDataLinkB: return fromLapd(pst, mBuf);
    case ENT_SM:
    case kOtherManager: return fromManager(pst, mBuf);
    case ENT_CC:
    case kOtherUserA:
    case kOtherUserB: return fromUser(pst, mBuf);
    default:
      logFault(14842, pst->srcEnt, "[Q.930] inActvTskNew(): invalid source entity\n");
      return false;
  }
}

}  // namespace

Result inActvTskNew(Pst* pst, Buffer* mBuf) {
  const StackLock lock(Layer::Q931);
  if (dispatch(pst, mBuf)) return SExitTsk();
  SPutMsg(mBuf);
  return kFailed;
}

}  // namespace qvl
