// The posted form of the physical layer's management primitives.
#include "interfaces/ll1/ll1.h"

#include "interfaces/primitive.h"

namespace qvl {

static_assert(sizeof(L1Mngmt) == 56);

namespace {

void walkCfgReq(Walker& w, L1Mngmt& rec) {
  w(rec.hdr);
  if (rec.hdr.elmId.elmnt == QVL_ELMNT_GENERAL) {
    L1GenCfg& gen = rec.body.cfg.gen;
    walkDestination(w, gen.genPst);
    w(gen.genVal3, gen.genVal2, gen.nmbSpans);
  } else if (rec.hdr.elmId.elmnt == QVL_L1_ELMNT_SPAN_CFG) {
    L1SpanCfg& span = rec.body.cfg.span;
    w(span.mode, span.spanHandle, span.spanId);
  } else {
    w.refuse();
  }
}

void walkCntrlReq(Walker& w, L1Mngmt& rec) {
  w(rec.hdr);
  if (rec.hdr.elmId.elmnt != QVL_L1_ELMNT_SPAN_CNTRL) w.refuse();
  w(rec.body.cntrl.spanId, rec.body.cntrl.subAction, rec.body.cntrl.action);
}

constexpr CodecRules kRules{.passesOnHandlerResult = true};

constexpr Primitive<Ll1Primitive> kCfgReq{kRules, Ll1Evnt::CfgReq, {}, walkCfgReq};
constexpr Primitive<Ll1Primitive> kCntrlReq{kRules, Ll1Evnt::CntrlReq, {}, walkCntrlReq};
constexpr Primitive<Ll1Primitive> kCfgCfm{kRules, Ll1Evnt::CfgCfm, {}, walkConfirm};
constexpr Primitive<Ll1Primitive> kCntrlCfm{kRules, Ll1Evnt::CntrlCfm, {}, walkConfirm};

}  // namespace

Result cmPkLl1CfgReq(Pst* pst, L1Mngmt* rec) { return kCfgReq.post(pst, rec); }
Result cmUnpkLl1CfgReq(Ll1Primitive* handler, Pst* pst, Buffer* mBuf) {
  return kCfgReq.deliver(handler, pst, mBuf);
}

Result cmPkLl1CntrlReq(Pst* pst, L1Mngmt* rec) { return kCntrlReq.post(pst, rec); }
Result cmUnpkLl1CntrlReq(Ll1Primitive* handler, Pst* pst, Buffer* mBuf) {
  return kCntrlReq.deliver(handler, pst, mBuf);
}

Result cmPkLl1CfgCfm(Pst* pst, L1Mngmt* rec) { return kCfgCfm.post(pst, rec); }
Result cmUnpkLl1CfgCfm(Ll1Primitive* handler, Pst* pst, Buffer* mBuf) {
  return kCfgCfm.deliver(handler, pst, mBuf);
}

Result cmPkLl1CntrlCfm(Pst* pst, L1Mngmt* rec) { return kCntrlCfm.post(pst, rec); }
Result cmUnpkLl1CntrlCfm(Ll1Primitive* handler, Pst* pst, Buffer* mBuf) {
  return kCntrlCfm.deliver(handler, pst, mBuf);
}

}  // namespace qvl
