// Configuration and control of the call-control adaptation.
#include "host/call_control.h"

namespace qvl {

CcCb ccCb;

namespace {

void ccSendLmCfm(const Pst* pst, LmCfmKind kind, const CcMngmt* req, CmStatus outcome) {
  CcMngmt cfm{};
  cfm.hdr.entId = {ccCb.ent, ccCb.inst};
  cfm.hdr.elmId.elmnt = req->hdr.elmId.elmnt;
  cfm.hdr.transId = req->hdr.transId;
  cfm.cfm = outcome;

  Pst post = confirmPost(*pst, cfm.hdr.entId, req->hdr.response, {pst->region, pst->pool});
  (kind == LmCfmKind::Config ? CcMiLccCfgCfm : CcMiLccCntrlCfm)(&post, &cfm);
}

CmStatus configureGeneral(const CcGenCfg& cfg) {
  if (ccCb.genCfgDone) return kAccepted;

  initHostLock(ccCb.ccMutex, "CcMiLccCfgReq");
  ccCb.sap = {};
  ccCb.genByte = cfg.genByte;
  ccCb.genCfgDone = true;  // last, since it lets the host's threads in
  return kAccepted;
}

// A SAP before the general configuration is refused: that configuration would wipe it unseen.
CmStatus configureSap(const CcSapCfg& cfg) {
  CcSapCb* sap = findSap(cfg.suId);
  if (!ccCb.genCfgDone || sap == nullptr || cfg.pst.selector > kIntSelectorDirect) {
    return refusal(QVL_REASON_FAILED);
  }

  const LockGuard lock(ccCb.ccMutex);
  *sap = {.spId = cfg.spId,
          .suId = cfg.suId,
          .pst = cfg.pst,
          .sapByte1 = cfg.sapByte1,
          .sapByte2 = cfg.sapByte2,
          .configured = true,
          .bound = false};
  return kAccepted;
}

CmStatus configure(const CcMngmt& request) {
  switch (request.hdr.elmId.elmnt) {
    case QVL_ELMNT_GENERAL: return configureGeneral(request.body.cfg.gen);
    case QVL_ELMNT_SAP: return configureSap(request.body.cfg.sap);
    default: return refusal(QVL_REASON_FAILED);
  }
}

// Q.931's bind confirm is neither awaited nor reported.
Result bindSap(U8 sapId) {
  return sendOnSap(sapId, "CcMiLccCntrlReq", [](Pst* pst, CcSapCb& sap) {
    sap.bound = true;
    CcLiIntBndReq(pst, sap.suId, sap.spId);
    return kOk;
  });
}

Result control(S16 element, const CcCntrl& cntrl) {
  if (element == QVL_ELMNT_GENERAL && cntrl.subAction == QVL_SUBACTION_ALARMS &&
      (cntrl.action == QVL_ACTION_ENABLE || cntrl.action == QVL_ACTION_DISABLE)) {
    ccCb.ustaEnabled = cntrl.action == QVL_ACTION_ENABLE;
    return kOk;
  }
  if (element == QVL_ELMNT_SAP && cntrl.subAction == QVL_SUBACTION_ELEMENT &&
      cntrl.action == QVL_ACTION_BIND) {
    return bindSap(cntrl.sapId);
  }
  return kFailed;
}

}  // namespace

Result ccActvInit(U8 ent, U8 inst, U8 region, U8 reason) {
  ccCb.ent = ent;
  ccCb.inst = inst;
  ccCb.region = region;
  ccCb.reason = reason;
  ccCb.genCfgDone = false;
  ccCb.ustaEnabled = false;
  return kOk;
}

Result CcMiLccCfgReq(Pst* pst, CcMngmt* rec) {
  const CmStatus outcome = configure(*rec);
  ccSendLmCfm(pst, LmCfmKind::Config, rec, outcome);
  return outcome.status;
}

Result CcMiLccCntrlReq(Pst* pst, CcMngmt* rec) {
  const bool done = control(rec->hdr.elmId.elmnt, rec->body.cntrl) == kOk;
  ccSendLmCfm(pst, LmCfmKind::Control, rec,
              done ? kAccepted : refusal(QVL_REASON_INVALID_SUBACTION));
  return kOk;
}

}  // namespace qvl
