// The stack manager's task, and its receivers of the layers' confirms and reports.
#include "host/stack_manager.h"

#include "host/callbacks.h"
#include "host/transactions.h"
#include "interfaces/mac/mac.h"
#include "services/error_log.h"
#include "services/message/message.h"
#include "services/system.h"

namespace qvl {
namespace {

Result smInActvTsk(Pst* pst, Buffer* mBuf) {
  switch (static_cast<LinEvnt>(pst->event)) {
    case LinEvnt::CfgCfm: return cmUnpkLinCfgCfm(SmMiLinCfgCfm, pst, mBuf);
    case LinEvnt::CntrlCfm: return cmUnpkLinCntrlCfm(SmMiLinCntrlCfm, pst, mBuf);
    case LinEvnt::StaInd: return cmUnpkLinStaInd(SmMiLinStaInd, pst, mBuf);
    case LinEvnt::StaCfm: return cmUnpkLinStaCfm(SmMiLinStaCfm, pst, mBuf);
    case LinEvnt::StsCfm: return cmUnpkLinStsCfm(SmMiLinStsCfm, pst, mBuf);
    case LinEvnt::AcntInd: return cmUnpkLinAcntInd(SmMiLinAcntInd, pst, mBuf);
    case LinEvnt::TrcInd: return cmUnpkLinTrcInd(SmMiLinTrcInd, pst, mBuf);
    default: break;
  }
  SPutMsg(mBuf);
  logError({pst->srcEnt, pst->srcInst, pst->srcProcId}, ERRCLS_DEBUG, 7451, 0,
           "smInActvTsk() failed, invalid event");
  return kFailed;
}

Result smLdActvTsk(Pst* pst, Buffer* mBuf) {
  switch (static_cast<LbdEvnt>(pst->event)) {
    case LbdEvnt::CfgCfm: return cmUnpkLbdCfgCfm(SmMiLbdCfgCfm, pst, mBuf);
    case LbdEvnt::CntrlCfm: return cmUnpkLbdCntrlCfm(SmMiLbdCntrlCfm, pst, mBuf);
    case LbdEvnt::StaInd: return cmUnpkLbdStaInd(SmMiLbdStaInd, pst, mBuf);
    case LbdEvnt::StaCfm: return cmUnpkLbdStaCfm(SmMiLbdStaCfm, pst, mBuf);
    case LbdEvnt::StsCfm: return cmUnpkLbdStsCfm(SmMiLbdStsCfm, pst, mBuf);
    case LbdEvnt::TrcInd: return cmUnpkLbdTrcInd(SmMiLbdTrcInd, pst, mBuf);
    case LbdEvnt::XidInd: return cmUnpkLbdXidInd(SmMiLbdXidInd, pst, mBuf);
    case LbdEvnt::XidCfm: return cmUnpkLbdXidCfm(SmMiLbdXidCfm, pst, mBuf);
    default: break;
  }
  SPutMsg(mBuf);
  logError({QVL_ENT_NONE, QVL_INST_NONE, SFndProcId()}, ERRCLS_DEBUG, 7551, pst->event,
           "[SM] smLdActvTsk(): invalid event\n");
  return kFailed;
}

Result smCcActvTsk(Pst* pst, Buffer* mBuf) {
  switch (static_cast<LccEvnt>(pst->event)) {
    case LccEvnt::CfgCfm: return cmUnpkLccCfgCfm(SmMiLccCfgCfm, pst, mBuf);
    case LccEvnt::CntrlCfm: return cmUnpkLccCntrlCfm(SmMiLccCntrlCfm, pst, mBuf);
    case LccEvnt::StaInd: return cmUnpkLccStaInd(SmMiLccStaInd, pst, mBuf);
    default: break;
  }
  SPutMsg(mBuf);
  return kFailed;
}

Result smL1ActvTsk(Pst* pst, Buffer* mBuf) {
  switch (pst->event) {
    case raw(Ll1Evnt::CfgCfm): return cmUnpkLl1CfgCfm(SmMiLl1CfgCfm, pst, mBuf);
    case raw(Ll1Evnt::CntrlCfm): return cmUnpkLl1CntrlCfm(SmMiLl1CntrlCfm, pst, mBuf);
    case raw(MacEvnt::StaInd): return cmUnpkMacStaInd(SmMiLl1StaInd, pst, mBuf);
    default: break;
  }
  SPutMsg(mBuf);
  return kFailed;
}

// LAPD and Q.931 give a reason worth keeping; the adaptations do not.
Result keepStatusAndReason(const auto& cfm) {
  completeTransaction(cfm.hdr.transId, cfm.cfm);
  return kOk;
}

Result keepStatus(const auto& cfm) {
  completeTransaction(cfm.hdr.transId, cfm.cfm.status);
  return kOk;
}

// The host has no callback for XID, and the receiver owns the information.
Result dropXid(Buffer* mBuf) {
  const Message information(mBuf);
  return kOk;
}

}  // namespace

Result smActvInit(U8 /*ent*/, U8 /*inst*/, U8 /*region*/, U8 /*reason*/) { return kOk; }

// The layers' event codes overlap, so the source comes first.
Result smActvTsk(Pst* pst, Buffer* mBuf) {
  switch (pst->srcEnt) {
    case ENT_LD: smLdActvTsk(pst, mBuf); break;
    case ENT_IN: smInActvTsk(pst, mBuf); break;
    case ENT_CC: smCcActvTsk(pst, mBuf); break;
    case ENT_L1: smL1ActvTsk(pst, mBuf); break;
    default:
      SPutMsg(mBuf);
      logError({pst->dstEnt, pst->dstInst, pst->dstProcId}, ERRCLS_DEBUG, 6501, pst->srcEnt,
               "smActvTsk () Failed");
  }
  SExitTsk();
  return kOk;
}

// Confirms, for the export that waits.

Result SmMiLinCfgCfm(Pst*, InMngmt* cfm) { return keepStatusAndReason(*cfm); }
Result SmMiLinCntrlCfm(Pst*, InMngmt* cfm) { return keepStatusAndReason(*cfm); }
Result SmMiLbdCfgCfm(Pst*, BdMngmt* cfm) { return keepStatusAndReason(*cfm); }
Result SmMiLbdCntrlCfm(Pst*, BdMngmt* cfm) { return keepStatusAndReason(*cfm); }
Result SmMiLccCfgCfm(Pst*, CcMngmt* cfm) { return keepStatus(*cfm); }
Result SmMiLccCntrlCfm(Pst*, CcMngmt* cfm) { return keepStatus(*cfm); }
Result SmMiLl1CfgCfm(Pst*, L1Mngmt* cfm) { return keepStatus(*cfm); }
Result SmMiLl1CntrlCfm(Pst*, L1Mngmt* cfm) { return keepStatus(*cfm); }

// Reports, for the host. A traced message stays with the caller, who frees it.

Result SmMiLinStaInd(Pst*, InMngmt* sta) { return tellHost(hostCallbacks.q931_sta_ind, sta); }
Result SmMiLbdStaInd(Pst*, BdMngmt* sta) { return tellHost(hostCallbacks.q921_sta_ind, sta); }
Result SmMiLccStaInd(Pst*, CcMngmt* sta) { return tellHost(hostCallbacks.cc_sta_ind, sta); }

Result SmMiLl1StaInd(Pst*, S16 spanId, S16 status) {
  return tellHost(hostCallbacks.phy_sta_ind, spanId, status);
}

Result SmMiLinTrcInd(Pst*, InMngmt* trc, Buffer* mBuf) {
  return tellHost(hostCallbacks.q931_trc_ind, trc, mBuf);
}

Result SmMiLbdTrcInd(Pst*, BdMngmt* trc, Buffer* mBuf) {
  return tellHost(hostCallbacks.q921_trc_ind, trc, mBuf);
}

// Reports that no callback takes.

Result SmMiLinStaCfm(Pst*, InMngmt*) { return kOk; }
Result SmMiLinStsCfm(Pst*, S16 /*action*/, InMngmt*) { return kOk; }
Result SmMiLinAcntInd(Pst*, InMngmt*) { return kOk; }
Result SmMiLbdStaCfm(Pst*, BdMngmt*) { return kOk; }
Result SmMiLbdStsCfm(Pst*, S16 /*action*/, BdMngmt*) { return kOk; }
Result SmMiLbdXidInd(Pst*, S16, U8, U8, Buffer* mBuf) { return dropXid(mBuf); }
Result SmMiLbdXidCfm(Pst*, S16, U8, U8, Buffer* mBuf) { return dropXid(mBuf); }

}  // namespace qvl
