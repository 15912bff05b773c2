// The physical layer's task, its configuration and control, and its reports.
#include <new>

#include "host/physical.h"
#include "services/memory/region.h"
#include "services/system.h"

namespace qvl {

constinit L1Cb l1Cb;

namespace {

void l1SendLmCfm(const Pst* pst, LmCfmKind kind, const L1Mngmt* req, CmStatus outcome) {
  L1Mngmt cfm{};
  cfm.hdr.entId = {l1Cb.ent, l1Cb.inst};
  cfm.hdr.elmId = req->hdr.elmId;
  cfm.hdr.transId = req->hdr.transId;
  cfm.cfm = outcome;

  Pst post = confirmPost(*pst, cfm.hdr.entId, req->hdr.response, req->hdr.response.mem);
  (kind == LmCfmKind::Config ? L1MiLl1CfgCfm : L1MiLl1CntrlCfm)(&post, &cfm);
}

// Reports go to whoever sent the first configuration request.
void saveManagerPost(const Pst& request) {
  if (l1Cb.lmPostSaved) return;
  l1Cb.lmPst = {.dstProcId = request.srcProcId,
                .srcProcId = request.dstProcId,
                .dstEnt = request.srcEnt,
                .dstInst = request.srcInst,
                .srcEnt = request.dstEnt,
                .srcInst = request.dstInst,
                .prior = request.prior,
                .route = request.route,
                .region = request.region,
                .pool = request.pool,
                .selector = QVL_SELECTOR_POSTED};
  l1Cb.lmPostSaved = true;
}

bool createSpan(S16 spanId) {
  U8* block = nullptr;
  if (SGetSBuf(l1Cb.region, l1Cb.pool, &block, sizeof(L1SpanCb)) != kOk) {
    criticalError("L1MiLl1CfgReq", "Failed to allocate memory buffer @ L1MiLl1CfgReq \n");
    return false;
  }
  auto* span = new (block) L1SpanCb{.spanId = spanId};
  initHostLock(span->lock, "L1MiLl1CfgReq");
  l1Cb.spanTbl[spanId].store(span, std::memory_order_release);
  return true;
}

// Spans 0 to nmbSpans, inclusive. Those of an earlier request stay as they are, even beyond this
// one's count: Q.921 may have bound them, and keeps sending on them.
CmStatus configureGeneral(const L1GenCfg& cfg) {
  if (cfg.nmbSpans < 0 || cfg.nmbSpans > QVL_L1_MAX_SPAN_ID) return refusal(QVL_REASON_FAILED);

  for (S16 spanId = 0; spanId <= cfg.nmbSpans; ++spanId) {
    if (findSpan(spanId) == nullptr && !createSpan(spanId)) return refusal(QVL_REASON_FAILED);
  }
  return kAccepted;
}

CmStatus configureSpan(const L1SpanCfg& cfg) {
  L1SpanCb* span = findSpan(cfg.spanId);
  if (span == nullptr) return refusal(QVL_REASON_FAILED);

  const HostLock lock(span->lock, "L1MiLl1CfgReq");
  if (span->configured) return kAccepted;
  span->spanHandle = cfg.spanHandle;
  span->mode = cfg.mode;
  span->configured = true;
  return kAccepted;
}

CmStatus configure(const L1Mngmt& request) {
  switch (request.hdr.elmId.elmnt) {
    case QVL_ELMNT_GENERAL: return configureGeneral(request.body.cfg.gen);
    case QVL_L1_ELMNT_SPAN_CFG: return configureSpan(request.body.cfg.span);
    default: return refusal(QVL_REASON_FAILED);
  }
}

CmStatus control(const L1Mngmt& request) {
  constexpr CmStatus kRefused = refusal(QVL_REASON_NONE);
  if (request.hdr.elmId.elmnt != QVL_L1_ELMNT_SPAN_CNTRL) {
    criticalError("L1MiLl1CntrlReq", "Invalid L1 Cntrl Request\n");
    return kRefused;
  }
  const L1SpanCb* span = findSpan(request.body.cntrl.spanId);
  if (span == nullptr || !span->configured) return kRefused;

  switch (request.body.cntrl.action) {
    case QVL_L1_ACTION_WAKE_UP: wakeup_link(*span); return kAccepted;
    case QVL_ACTION_UNBIND: return kAccepted;
    default: return kRefused;
  }
}

Result dispatch(Pst* pst, Buffer* mBuf) {
  switch (pst->event) {
    case raw(MacEvnt::BndReq): return cmUnpkMacBndReq(L1UiMacBndReq, pst, mBuf);
    case raw(MacEvnt::UbndReq): return cmUnpkMacUbndReq(L1UiMacUbndReq, pst, mBuf);
    case raw(MacEvnt::ConReq): return cmUnpkMacConReq(L1UiMacConReq, pst, mBuf);
    case raw(MacEvnt::DiscReq): return cmUnpkMacDiscReq(L1UiMacDiscReq, pst, mBuf);
    case raw(MacEvnt::DatReq): return cmUnpkMacDatReq(L1UiMacDatReq, pst, mBuf);
    case raw(MacEvnt::RstReq): return cmUnpkMacRstReq(L1UiMacRstReq, pst, mBuf);
    case raw(MacEvnt::StaReq): return cmUnpkMacStaReq(L1UiMacStaReq, pst, mBuf);
    case raw(Ll1Evnt::CfgReq): return cmUnpkLl1CfgReq(L1MiLl1CfgReq, pst, mBuf);
    case raw(Ll1Evnt::CntrlReq): return cmUnpkLl1CntrlReq(L1MiLl1CntrlReq, pst, mBuf);
    default: SPutMsg(mBuf); return kFailed;
  }
}

}  // namespace

Result l1ActvInit(U8 ent, U8 inst, U8 region, U8 reason) {
  l1Cb.ent = ent;
  l1Cb.inst = inst;
  l1Cb.region = region;
  l1Cb.reason = reason;
  l1Cb.lmPostSaved = false;

  if (SGetSMem(region, l1Cb.spanTbl.size() * sizeof(L1SpanCb), &l1Cb.pool) == kOk) return kOk;
  criticalError(__func__, "Failed to get memory pool allocation @ l1ActvInit\n");
  return kFailed;
}

Result l1ActvTsk(Pst* pst, Buffer* mBuf) {
  const Result result = dispatch(pst, mBuf);
  SExitTsk();
  return result;
}

Result L1MiLl1CfgReq(Pst* pst, L1Mngmt* rec) {
  saveManagerPost(*pst);
  const CmStatus outcome = configure(*rec);
  l1SendLmCfm(pst, LmCfmKind::Config, rec, outcome);
  return outcome.status;
}

Result L1MiLl1CntrlReq(Pst* pst, L1Mngmt* rec) {
  l1SendLmCfm(pst, LmCfmKind::Control, rec, control(*rec));
  return kOk;
}

void l1SendStaInd(S16 spanId, L1StaCode status) {
  Pst post = l1Cb.lmPst;  // the packer writes to it, and all spans report on it
  L1MiLl1StaInd(&post, spanId, status);
}

}  // namespace qvl
