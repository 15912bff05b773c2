// The posted form of LAPD's management primitives.
#include "interfaces/lbd/lbd.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "interfaces/lbd/config_fields.h"
#include "interfaces/manager_reports.h"
#include "interfaces/primitive.h"
#include "services/error_log.h"

namespace qvl {

// The host shares these records, so their layout is fixed.
static_assert(sizeof(BdMngmt) == 152 && offsetof(BdMngmt, body) == 32);
static_assert(sizeof(BdCntrl) == 24 && sizeof(BdSta) == 40 && sizeof(BdSts) == 116);
static_assert(sizeof(BdStaInd) == 24 && sizeof(BdTrc) == 14);

namespace {

void walkCfgReq(Walker& w, BdMngmt& rec) {
  w(rec.hdr);
  walkConfig(w, rec.hdr.elmId.elmnt, rec.body.cfg);
}

void walkCntrlReq(Walker& w, BdMngmt& rec) {
  BdCntrl& cntrl = rec.body.cntrl;
  w(rec.hdr, cntrl.dt, cntrl.action, cntrl.subAction, cntrl.lnkNmb, cntrl.sapi, cntrl.tei,
    cntrl.intfType, cntrl.trcLen);
  if (cntrl.subAction == QVL_SUBACTION_TRACE_MASK) {
    w(cntrl.trcMask);
  } else if (cntrl.subAction == QVL_SUBACTION_GROUP_BY_PROC) {
    w.setCodes({0, 0});
    w(cntrl.procId);
  }
}

void walkStaReq(Walker& w, BdMngmt& rec) {
  BdSta& sta = rec.body.sta;
  w(rec.hdr, sta.dt, sta.lnkNmb, sta.sapi, sta.tei);
}

// A system id travels as the status fields that share its memory, but without its pointer.
void walkStaCfm(Walker& w, BdMngmt& rec) {
  w(rec.hdr, rec.body.sta.dt);
  const bool systemId = rec.hdr.elmId.elmnt == QVL_ELMNT_SYSTEM_ID;
  auto status = rec.body.sta.status;
  if (systemId) status.sysId.ptNmb = nullptr;

  BdStaInfo& info = status.info;
  w(info.nmbConn, info.nmbSaps, info.txQLen, info.retryCnt, info.txBusy, info.dlcState, info.vr,
    info.vs, info.peerBusy, info.busy, info.txErrCnt, info.outFrms, info.state);
  if (w.packing()) return;

  if (systemId) status.sysId.ptNmb = nullptr;
  rec.body.sta.status = status;
}

void walkStsReq(Walker& w, S16& action, BdMngmt& rec) {
  BdSts& sts = rec.body.sts;
  w(rec.hdr, sts.dt);
  walk(w, sts.dura);
  w(sts.lnkNmb, action);
}

void walkStsCfm(Walker& w, S16& action, BdMngmt& rec) {
  BdSts& sts = rec.body.sts;
  w(rec.hdr, sts.dt, sts.lnkNmb, action);
  walk(w, reversed(sts.cnt));
  w(sts.dura.tenths, sts.dura.secs, sts.dura.mins, sts.dura.hours, sts.dura.days);
}

void walkStaInd(Walker& w, BdMngmt& rec) {
  BdStaInd& usta = rec.body.usta;
  w(rec.hdr, usta.alarm, usta.lnkNmb, reversed(usta.dgn));
}

void walkTrcInd(Walker& w, BdMngmt& rec, Buffer*&) {
  BdTrc& trc = rec.body.trc;
  w(rec.hdr, trc.dt, trc.lnkNmb, trc.sapi, trc.tei, trc.evnt);
}

constexpr CodecRules kRules{.passesOnHandlerResult = true};
constexpr CodecRules kTraceRules{.passesOnHandlerResult = true, .lendsMessage = true};

constexpr PrimitiveInfo kCfgReq{kRules, LbdEvnt::CfgReq, {137, 209}};
constexpr Primitive<LbdPrimitive> kCntrlReq{kRules, LbdEvnt::CntrlReq, {202, 282}, walkCntrlReq};
constexpr Primitive<LbdPrimitive> kStaReq{kRules, LbdEvnt::StaReq, {156, 268}, walkStaReq};
constexpr Primitive<LbdStsPrimitive> kStsReq{kRules, LbdEvnt::StsReq, {191, 273}, walkStsReq};
constexpr Primitive<LbdPrimitive> kCfgCfm{kRules, LbdEvnt::CfgCfm, {77, 304}, walkConfirm};
constexpr Primitive<LbdPrimitive> kCntrlCfm{kRules, LbdEvnt::CntrlCfm, {74, 306}, walkConfirm};
constexpr Primitive<LbdPrimitive> kStaCfm{kRules, LbdEvnt::StaCfm, {23, 308}, walkStaCfm};
constexpr Primitive<LbdStsPrimitive> kStsCfm{kRules, LbdEvnt::StsCfm, {58, 323}, walkStsCfm};
constexpr Primitive<LbdPrimitive> kStaInd{kRules, LbdEvnt::StaInd, {7, 357}, walkStaInd};
constexpr Primitive<LbdTrcPrimitive> kTrcInd{kTraceRules, LbdEvnt::TrcInd, {65, 363}, walkTrcInd};
constexpr Primitive<LbdXidPrimitive> kXidReq{kRules, LbdEvnt::XidReq, {205, 292}};
constexpr Primitive<LbdXidPrimitive> kXidRsp{kRules, LbdEvnt::XidRsp, {208, 295}};
constexpr Primitive<LbdXidPrimitive> kXidInd{kRules, LbdEvnt::XidInd, {68, 298}};
constexpr Primitive<LbdXidPrimitive> kXidCfm{kRules, LbdEvnt::XidCfm, {71, 301}};

// Whether a packer has both its post and its record. Reports it if not.
bool given(const Pst* pst, const BdMngmt* rec, const char* recName, S32 code, const char* packer,
           std::source_location where = std::source_location::current()) {
  if (pst != nullptr && rec != nullptr) return true;
  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(), "[LAPD] %s(): pst=%p, %s=%p\n", packer,
                static_cast<const void*>(pst), recName, static_cast<const void*>(rec));
  logError(pst != nullptr ? senderOf(*pst) : Reporter{}, ERRCLS_DEBUG, code,
           static_cast<S32>(reinterpret_cast<std::uintptr_t>(pst)), text.data(), where);
  return false;
}

// What the stack manager does with an XID report: it frees the information field.
Result dropInformation(Buffer* mBuf) {
  if (mBuf != nullptr) SPutMsg(mBuf);
  return kOk;
}

}  // namespace

Result cmPkLbdCfgReq(Pst* pst, BdMngmt* rec) {
  if (!given(pst, rec, "cfg", 78, __func__)) return kFailed;
  if (!isLbdConfigElement(rec->hdr.elmId.elmnt)) {
    logError(senderOf(*pst), ERRCLS_DEBUG, 136, rec->hdr.elmId.elmnt,
             "[LAPD] cmPkLbdCfgReq(): invalid elmnt\n");
    return kFailed;
  }
  return postInNewMessage(kCfgReq, *pst, [rec](Walker& w) { walkCfgReq(w, *rec); });
}

// An unknown element still reaches the layer, as a bare header, so that it can be refused.
Result cmUnpkLbdCfgReq(LbdPrimitive* handler, Pst* pst, Buffer* mBuf) {
  Zeroed<BdMngmt> storage;
  BdMngmt& rec = storage.value;
  const Result result = unpackAndFree(kCfgReq, *pst, mBuf, [&](Walker& w) { walkCfgReq(w, rec); });
  if (result != kOk) return result;
  if (!isLbdConfigElement(rec.hdr.elmId.elmnt)) {
    logError(senderOf(*pst), ERRCLS_DEBUG, 267, rec.hdr.elmId.elmnt,
             "[LAPD] cmUnpkLbdCfgReq(): invalid elmnt\n");
  }
  return handler(pst, &rec);
}

Result cmPkLbdCntrlReq(Pst* pst, BdMngmt* rec) {
  return given(pst, rec, "cntrl", 192, __func__) ? kCntrlReq.post(pst, rec) : kFailed;
}
Result cmUnpkLbdCntrlReq(LbdPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCntrlReq.deliver(handler, pst, mBuf);
}

Result cmPkLbdStaReq(Pst* pst, BdMngmt* rec) {
  return given(pst, rec, "sta", 138, __func__) ? kStaReq.post(pst, rec) : kFailed;
}
Result cmUnpkLbdStaReq(LbdPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStaReq.deliver(handler, pst, mBuf);
}

Result cmPkLbdStsReq(Pst* pst, S16 action, BdMngmt* rec) {
  return given(pst, rec, "sts", 157, __func__) ? kStsReq.post(pst, action, rec) : kFailed;
}
Result cmUnpkLbdStsReq(LbdStsPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStsReq.deliver(handler, pst, mBuf);
}

Result cmPkLbdCfgCfm(Pst* pst, BdMngmt* rec) {
  return given(pst, rec, "cfm", 75, __func__) ? kCfgCfm.post(pst, rec) : kFailed;
}
Result cmUnpkLbdCfgCfm(LbdPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCfgCfm.deliver(handler, pst, mBuf);
}

Result cmPkLbdCntrlCfm(Pst* pst, BdMngmt* rec) {
  return given(pst, rec, "cfm", 72, __func__) ? kCntrlCfm.post(pst, rec) : kFailed;
}
Result cmUnpkLbdCntrlCfm(LbdPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kCntrlCfm.deliver(handler, pst, mBuf);
}

Result cmPkLbdStaCfm(Pst* pst, BdMngmt* rec) {
  return given(pst, rec, "sta", 8, __func__) ? kStaCfm.post(pst, rec) : kFailed;
}
Result cmUnpkLbdStaCfm(LbdPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStaCfm.deliver(handler, pst, mBuf);
}

Result cmPkLbdStsCfm(Pst* pst, S16 action, BdMngmt* rec) {
  return given(pst, rec, "sts", 24, __func__) ? kStsCfm.post(pst, action, rec) : kFailed;
}
Result cmUnpkLbdStsCfm(LbdStsPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStsCfm.deliver(handler, pst, mBuf);
}

Result cmPkLbdStaInd(Pst* pst, BdMngmt* rec) {
  if (!given(pst, rec, "ta", 1, __func__)) return kFailed;
  return nobodyTakes(*pst, managerReports.q921Alarms) ? kOk : kStaInd.post(pst, rec);
}
Result cmUnpkLbdStaInd(LbdPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kStaInd.deliver(handler, pst, mBuf);
}

Result cmPkLbdTrcInd(Pst* pst, BdMngmt* rec, Buffer* mBuf) {
  const bool sound = given(pst, rec, "trc", 59, __func__);
  if (sound && !nobodyTakes(*pst, managerReports.q921Traces)) return kTrcInd.post(pst, rec, mBuf);
  if (mBuf != nullptr) SPutMsg(mBuf);
  return sound ? kOk : kFailed;
}
Result cmUnpkLbdTrcInd(LbdTrcPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kTrcInd.deliver(handler, pst, mBuf);
}

Result cmPkLbdXidReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf) {
  return kXidReq.post(pst, lnkNmb, sapi, tei, mBuf);
}
Result cmUnpkLbdXidReq(LbdXidPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kXidReq.deliver(handler, pst, mBuf);
}

Result cmPkLbdXidRsp(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf) {
  return kXidRsp.post(pst, lnkNmb, sapi, tei, mBuf);
}
Result cmUnpkLbdXidRsp(LbdXidPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kXidRsp.deliver(handler, pst, mBuf);
}

Result cmPkLbdXidInd(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf) {
  if (pst != nullptr && nobodyEverTakes(*pst)) return dropInformation(mBuf);
  return kXidInd.post(pst, lnkNmb, sapi, tei, mBuf);
}
Result cmUnpkLbdXidInd(LbdXidPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kXidInd.deliver(handler, pst, mBuf);
}

Result cmPkLbdXidCfm(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf) {
  if (pst != nullptr && nobodyEverTakes(*pst)) return dropInformation(mBuf);
  return kXidCfm.post(pst, lnkNmb, sapi, tei, mBuf);
}
Result cmUnpkLbdXidCfm(LbdXidPrimitive* handler, Pst* pst, Buffer* mBuf) {
  return kXidCfm.deliver(handler, pst, mBuf);
}

}  // namespace qvl
