// The posted form of Q.931's management primitives.
#include "interfaces/lin/lin.h"

#include <cstddef>
#include <cstring>

#include "interfaces/lin/config_fields.h"
#include "interfaces/manager_reports.h"
#include "interfaces/primitive.h"
#include "services/error_log.h"

namespace qvl {

// The host shares these records, so their layout is fixed.
static_assert(sizeof(InMngmt) == 1544 && offsetof(InMngmt, body) == 32);
static_assert(sizeof(InCntrl) == 24 && sizeof(InSta) == 32 && sizeof(InSts) == 328);
static_assert(sizeof(InStaInd) == 24 && sizeof(InTrc) == 12 && sizeof(InAcnt) == 56);
static_assert(offsetof(InSts, nmbActvCalls) == offsetof(InSts, alertTx) + sizeof(InCounters));

namespace {

void walkCntrlReq(Walker& w, InMngmt& rec) {
  InCntrl& cntrl = rec.body.cntrl;
  w(rec.hdr, cntrl.dt, cntrl.action, cntrl.subAction, cntrl.sapId, cntrl.ces, cntrl.chnlNmb,
    cntrl.keepCalls, cntrl.trcLen);
  if (cntrl.subAction == QVL_SUBACTION_TRACE_MASK) {
    w.setCodes({311, 332});
    w(cntrl.val.trcMask);
  } else {
    w.setCodes({312, 333});
    w(cntrl.val.procId);
  }
}

void walkStaReq(Walker& w, InMngmt& rec) {
  InSta& sta = rec.body.sta;
  w(rec.hdr, sta.dt, sta.sapId);
  if (rec.hdr.elmId.elmnt == QVL_ELMNT_DLC) {
    w.setCodes({302, 344});
    w(sta.status.dlc.ces);
  } else if (rec.hdr.elmId.elmnt == QVL_Q931_ELMNT_B_CHANNEL) {
    w.setCodes({301, 343});
    w(sta.status.bChan.chnlNmb);
  }
}

void walkStaCfm(Walker& w, InMngmt& rec) {
  w(rec.hdr, rec.cfm, rec.body.sta.dt, rec.body.sta.sapId);
  auto& status = rec.body.sta.status;
  if (rec.hdr.elmId.elmnt == QVL_ELMNT_DLSAP) {
    w.setCodes({14, 533});
    w(status.dlSap.spare, status.dlSap.state);
  } else if (rec.hdr.elmId.elmnt == QVL_ELMNT_DLC) {
    w.setCodes({17, 535});
    w(status.dlc.bkupState, status.dlc.state, status.dlc.ces);
  } else if (rec.hdr.elmId.elmnt == QVL_Q931_ELMNT_B_CHANNEL) {
    w.setCodes({12, 531});
    w(status.bChan.state, status.bChan.chnlNmb);
  }
}

void walkStsReq(Walker& w, S16& action, InMngmt& rec) {
  InSts& sts = rec.body.sts;
  w(rec.hdr, sts.dt, sts.dura, sts.sapId, action);
}

void walkStsCfm(Walker& w, S16& action, InMngmt& rec) {
  InSts& sts = rec.body.sts;
  w(rec.hdr, rec.cfm, sts.dt, action, sts.dura, sts.sapId);
  w(sts.lastDgnRx, sts.lastCauseRx, sts.lastDgnTx, sts.lastCauseTx, sts.nmbActvCalls);
  InCounters counters = countersOf(sts);
  walk(w, Reversed<S32>{counters});
  if (!w.packing()) setCounters(sts, counters);
}

void walkStaInd(Walker& w, InMngmt& rec) {
  InStaInd& usta = rec.body.usta;
  w(rec.hdr);
  w.setCodes({3, 626});
  w(usta.alarm, usta.alarmVal);
  w.setCodes({1, 630});
  w(reversed(usta.dgn));
}

void walkAcntInd(Walker& w, InMngmt& rec) {
  InAcnt& acnt = rec.body.acnt;
  w(rec.hdr, acnt.dt, reversed(acnt.cgPtyNmb), acnt.cgPtyNmbLen, reversed(acnt.cdPtyNmb),
    acnt.cdPtyNmbLen, acnt.callDur);
}

void walkTrcInd(Walker& w, InMngmt& rec, Buffer*&) {
  w(rec.hdr, rec.body.trc.dt, rec.body.trc.sapId, rec.body.trc.evnt);
}

constexpr CodecRules kRules{};
constexpr CodecRules kTraceRules{.lendsMessage = true};

constexpr PrimitiveInfo kCfgReq{kRules, LinEvnt::CfgReq, {300, 345}};
constexpr Primitive<LinPrimitive> kCntrlReq{kRules, LinEvnt::CntrlReq, {322, 323}, walkCntrlReq};
constexpr Primitive<LinPrimitive> kStaReq{kRules, LinEvnt::StaReq, {305, 340}, walkStaReq};
constexpr Primitive<LinStsPrimitive> kStsReq{kRules, LinEvnt::StsReq, {310, 335}, walkStsReq};
constexpr Primitive<LinPrimitive> kCfgCfm{kRules, LinEvnt::CfgCfm, {117, 638}, walkConfirm};
constexpr Primitive<LinPrimitive> kCntrlCfm{kRules, LinEvnt::CntrlCfm, {119, 640}, walkConfirm};
constexpr Primitive<LinPrimitive> kStaCfm{kRules, LinEvnt::StaCfm, {21, 527}, walkStaCfm};
constexpr Primitive<LinStsPrimitive> kStsCfm{kRules, LinEvnt::StsCfm, {108, 538}, walkStsCfm};
constexpr Primitive<LinPrimitive> kStaInd{kRules, LinEvnt::StaInd, {6, 625}, walkStaInd};
constexpr Primitive<LinPrimitive> kAcntInd{kRules, LinEvnt::AcntInd, {115, 631}, walkAcntInd};
constexpr Primitive<LinTrcPrimitive> kTrcInd{kTraceRules, LinEvnt::TrcInd, {10, 642}, walkTrcInd};

}  // namespace

InCounters countersOf(const InSts& sts) {
  InCounters counters;
  std::memcpy(counters.data(), reinterpret_cast<const U8*>(&sts) + offsetof(InSts, alertTx),
              sizeof counters);
  return counters;
}

void setCounters(InSts& sts, const InCounters& counters) {
  std::memcpy(reinterpret_cast<U8*>(&sts) + offsetof(InSts, alertTx), counters.data(),
              sizeof counters);
}

Result cmPkLinCfgReq(Pst* pst, InMngmt* rec) {
  return postInNewMessage(kCfgReq, *pst, [rec](Walker& w) {
    w(rec->hdr);
    if (!walkConfig(w, rec->hdr.elmId.elmnt, rec->body.cfg)) w.refuse();
  });
}

// An unknown element still reaches the layer, as a bare header, so that it can be refused.
Result cmUnpkLinCfgReq(LinPrimitive* handler, Pst* pst, Buffer* mBuf) {
  Zeroed<InMngmt> storage;
  InMngmt& rec = storage.value;
  bool known = false;
  const Result result = unpackAndFree(kCfgReq, *pst, mBuf, [&](Walker& w) {
    w(rec.hdr);
    known = walkConfig(w, rec.hdr.elmId.elmnt, rec.body.cfg);
  });
  if (result != kOk) return result;
  if (!known) {
    logError(senderOf(*pst), ERRCLS_DEBUG, 526, rec.hdr.elmId.elmnt,
             "[Q.930] cmUnpkLinCfgReq(): invalid elmnt\n");
  }
  handler(pst, &rec);
  return kOk;
}

Result cmPkLinCntrlReq(Pst* pst, InMngmt* rec) { return kCntrlReq.post(pst, rec); }
Result cmUnpkLinCntrlReq(LinPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCntrlReq.deliver(handler, pst, mBuf);
}

Result cmPkLinStaReq(Pst* pst, InMngmt* rec) { return kStaReq.post(pst, rec); }
Result cmUnpkLinStaReq(LinPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStaReq.deliver(handler, pst, mBuf);
}

Result cmPkLinStsReq(Pst* pst, S16 action, InMngmt* rec) { return kStsReq.post(pst, action, rec); }
Result cmUnpkLinStsReq(LinStsPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStsReq.deliver(handler, pst, mBuf);
}

Result cmPkLinCfgCfm(Pst* pst, InMngmt* rec) { return kCfgCfm.post(pst, rec); }
Result cmUnpkLinCfgCfm(LinPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCfgCfm.deliver(handler, pst, mBuf);
}

Result cmPkLinCntrlCfm(Pst* pst, InMngmt* rec) { return kCntrlCfm.post(pst, rec); }
Result cmUnpkLinCntrlCfm(LinPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCntrlCfm.deliver(handler, pst, mBuf);
}

Result cmPkLinStaCfm(Pst* pst, InMngmt* rec) { return kStaCfm.post(pst, rec); }
Result cmUnpkLinStaCfm(LinPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStaCfm.deliver(handler, pst, mBuf);
}

Result cmPkLinStsCfm(Pst* pst, S16 action, InMngmt* rec) { return kStsCfm.post(pst, action, rec); }
Result cmUnpkLinStsCfm(LinStsPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStsCfm.deliver(handler, pst, mBuf);
}

Result cmPkLinStaInd(Pst* pst, InMngmt* rec) {
  if (pst != nullptr && nobodyTakes(*pst, managerReports.q931Alarms)) return kOk;
  return kStaInd.post(pst, rec);
}
Result cmUnpkLinStaInd(LinPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStaInd.deliver(handler, pst, mBuf);
}

Result cmPkLinAcntInd(Pst* pst, InMngmt* rec) {
  if (pst != nullptr && nobodyEverTakes(*pst)) return kOk;
  return kAcntInd.post(pst, rec);
}
Result cmUnpkLinAcntInd(LinPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kAcntInd.deliver(handler, pst, mBuf);
}

Result cmPkLinTrcInd(Pst* pst, InMngmt* rec, Buffer* mBuf) {
  if (pst != nullptr && nobodyTakes(*pst, managerReports.q931Traces)) {
    if (mBuf != nullptr) SPutMsg(mBuf);
    return kOk;
  }
  return kTrcInd.post(pst, rec, mBuf);
}
Result cmUnpkLinTrcInd(LinTrcPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kTrcInd.deliver(handler, pst, mBuf);
}

}  // namespace qvl
