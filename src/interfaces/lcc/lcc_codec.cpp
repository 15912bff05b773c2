// The posted form of call control's management primitives.
#include "interfaces/lcc/lcc.h"

#include "interfaces/host_log.h"
#include "interfaces/primitive.h"

namespace qvl {

static_assert(sizeof(CcMngmt) == 56);

namespace {

void walkCfgReq(Walker& w, CcMngmt& rec) {
  w(rec.hdr);
  if (rec.hdr.elmId.elmnt == QVL_ELMNT_GENERAL) {
    CcGenCfg& gen = rec.body.cfg.gen;
    w(gen.genByte);
    walkDestination(w, gen.genPst);
    w(gen.genVal2, gen.genVal1);
  } else if (rec.hdr.elmId.elmnt == QVL_ELMNT_SAP) {
    CcSapCfg& sap = rec.body.cfg.sap;
    w(sap.sapByte2, sap.sapByte1, sap.pst.srcInst, sap.pst.srcEnt, sap.pst.srcProcId);
    walkDestination(w, sap.pst);
    w(sap.spId, sap.suId);
  } else {
    w.refuse();
  }
}

void walkCntrlReq(Walker& w, CcMngmt& rec) {
  CcCntrl& cntrl = rec.body.cntrl;
  w(rec.hdr, cntrl.dt, cntrl.subAction, cntrl.action, cntrl.sapId);
}

void walkStaInd(Walker& w, CcMngmt& rec) {
  w(rec.hdr, rec.body.usta.alarm, reversed(rec.body.usta.parm));
}

constexpr CodecRules kRules{.passesOnHandlerResult = true};

constexpr Primitive<LccPrimitive> kCfgReq{kRules, LccEvnt::CfgReq, {}, walkCfgReq};
constexpr Primitive<LccPrimitive> kCntrlReq{kRules, LccEvnt::CntrlReq, {}, walkCntrlReq};
constexpr Primitive<LccPrimitive> kCfgCfm{kRules, LccEvnt::CfgCfm, {}, walkConfirm};
constexpr Primitive<LccPrimitive> kCntrlCfm{kRules, LccEvnt::CntrlCfm, {}, walkConfirm};
constexpr Primitive<LccPrimitive> kStaInd{kRules, LccEvnt::StaInd, {}, walkStaInd};

// `action` is that of a statistics primitive, or nothing.
template <typename Handler, typename... Action>
Result deliverEmpty(Handler* handler, Pst* pst, Buffer* mBuf, Action... action) {
  SPutMsg(mBuf);
  Zeroed<CcMngmt> rec;
  handler(pst, action..., &rec.value);
  return kOk;
}

void reportUnsupported(const char* unpacker,
                       std::source_location where = std::source_location::current()) {
  criticalError(unpacker, "Unsupported event\n", where);
}

}  // namespace

Result cmPkLccCfgReq(Pst* pst, CcMngmt* rec) { return kCfgReq.post(pst, rec); }
Result cmUnpkLccCfgReq(LccPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCfgReq.deliver(handler, pst, mBuf);
}

Result cmPkLccCntrlReq(Pst* pst, CcMngmt* rec) { return kCntrlReq.post(pst, rec); }
Result cmUnpkLccCntrlReq(LccPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCntrlReq.deliver(handler, pst, mBuf);
}

Result cmPkLccCfgCfm(Pst* pst, CcMngmt* rec) { return kCfgCfm.post(pst, rec); }
Result cmUnpkLccCfgCfm(LccPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCfgCfm.deliver(handler, pst, mBuf);
}

Result cmPkLccCntrlCfm(Pst* pst, CcMngmt* rec) { return kCntrlCfm.post(pst, rec); }
Result cmUnpkLccCntrlCfm(LccPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCntrlCfm.deliver(handler, pst, mBuf);
}

Result cmPkLccStaInd(Pst* pst, CcMngmt* rec) { return kStaInd.post(pst, rec); }
Result cmUnpkLccStaInd(LccPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStaInd.deliver(handler, pst, mBuf);
}

Result cmPkLccStaReq(Pst*, CcMngmt*) { return kOk; }
Result cmPkLccStaCfm(Pst*, CcMngmt*) { return kOk; }
Result cmPkLccStsReq(Pst*, U16, CcMngmt*) { return kOk; }
Result cmPkLccStsCfm(Pst*, U16, CcMngmt*) { return kOk; }
Result cmPkLccTrcInd(Pst*, CcMngmt*) { return kOk; }

Result cmUnpkLccStaReq(LccPrimitive* handler, Pst* pst, Buffer* mBuf) {
  reportUnsupported(__func__);
  return deliverEmpty(handler, pst, mBuf);
}

Result cmUnpkLccStaCfm(LccPrimitive* handler, Pst* pst, Buffer* mBuf) {
  reportUnsupported(__func__);
  return deliverEmpty(handler, pst, mBuf);
}

Result cmUnpkLccStsReq(LccStsPrimitive* handler, Pst* pst, Buffer* mBuf) {
  reportUnsupported(__func__);
  return deliverEmpty(handler, pst, mBuf, U16{0});
}

Result cmUnpkLccStsCfm(LccStsPrimitive* handler, Pst* pst, Buffer* mBuf) {
  reportUnsupported(__func__);
  return deliverEmpty(handler, pst, mBuf, U16{0});
}

Result cmUnpkLccTrcInd(LccPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return deliverEmpty(handler, pst, mBuf);
}

}  // namespace qvl
