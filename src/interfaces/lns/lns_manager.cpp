// The stack manager's side of the system services' management interface.
#include <array>
#include <cstdio>

#include "interfaces/lns/lns.h"
#include "interfaces/primitive.h"
#include "services/error_log.h"

namespace qvl {
namespace {

// Confirms and indications are unpacked but never posted, so they have no event code.
constexpr LnsEvnt kNeverPosted{};

constexpr PrimitiveInfo kStaReq{{}, LnsEvnt::StaReq, {.pack = 39}};
constexpr PrimitiveInfo kCntrlReq{{}, LnsEvnt::CntrlReq, {.pack = 44}};
constexpr PrimitiveInfo kStsReq{{}, LnsEvnt::StsReq, {.pack = 46}};
constexpr PrimitiveInfo kStaCfm{{}, kNeverPosted, {.unpack = 47}};
constexpr PrimitiveInfo kStsCfm{{}, kNeverPosted, {.unpack = 61}};
constexpr PrimitiveInfo kStaInd{{}, kNeverPosted, {.unpack = 73}};

// Each value is a step of its own, from the code on.
template <typename Value, std::size_t kCount>
void walkLastFirst(Walker& w, U16 code, Value (&values)[kCount]) {
  w.setCodes({.unpack = code});
  walk(w, reversed(values));
}

void refuseElement(Walker& w, const Pst& pst, S32 code, const char* text) {
  if (w.ok()) logError({pst.dstEnt, pst.dstInst, pst.dstProcId}, ERRCLS_DEBUG, code, 0, text);
  w.refuse();
}

void walkStaCfm(Walker& w, const Pst& pst, NsMngmt& rec, PartNumber& text) {
  w(rec.hdr, rec.dt);
  switch (elementOf(rec)) {
    case NsElement::SystemId: return w.step([&] { readSystemId(w, rec.body.sysId, text); });
    case NsElement::DynamicPool: return walkLastFirst(w, 50, rec.body.dynamicPool);
    case NsElement::StaticPool: return walkLastFirst(w, 53, rec.body.staticPool);
    case NsElement::TaskQueue: w.setCodes({.unpack = 57}); return w(rec.body.queued);
    case NsElement::Entity:
      w.setCodes({.unpack = 58});
      return w(rec.body.entity.instances, rec.body.entity.maxInstances);
    default: return refuseElement(w, pst, 60, "[SS] [SM] smUnpkMiLnsStaCfm: Invalid header elmnt");
  }
}

void walkStsCfm(Walker& w, const Pst& pst, S16& action, NsMngmt& rec) {
  w(rec.hdr, rec.dt, action);
  switch (elementOf(rec)) {
    case NsElement::Dispatcher: return walkLastFirst(w, 64, rec.body.dispatcher);
    case NsElement::TaskQueue: return walkLastFirst(w, 69, rec.body.taskQueue);
    case NsElement::Entity: w.setCodes({.unpack = 71}); return w(rec.body.activations);
    default: return refuseElement(w, pst, 72, "[SS] [SM] smUnplMiLnsStsCfm: Invalid header elmnt");
  }
}

// What a handler accepts, and how it reports anything else: a missing record with the code, and a
// wrong one with the next.
struct Expectation {
  U8 msgType;
  S32 code;
  const char* missing;
  const char* wrong;
};

Result accept(const Pst& pst, const NsMngmt* rec, const Expectation& expected) {
  const Reporter who{pst.srcEnt, pst.srcInst, pst.srcProcId};
  if (rec == nullptr) {
    logError(who, ERRCLS_INT_PAR, expected.code, 0, expected.missing);
    return kFailed;
  }
  if (rec->hdr.entId.ent == ENT_NS && rec->hdr.msgType == expected.msgType) return kOk;

  std::array<char, 128> text{};
  std::snprintf(text.data(), text.size(), "%s -               ent=%d, msgType=%d\n", expected.wrong,
                rec->hdr.entId.ent, rec->hdr.msgType);
  logError(who, ERRCLS_INT_PAR, expected.code + 1, 0, text.data());
  return kFailed;
}

}  // namespace

Result smPkMiLnsStaReq(Pst* pst, NsMngmt* rec) {
  return postInNewMessage(kStaReq, *pst, [&](Walker& w) { w(rec->hdr); });
}

Result smPkMiLnsStsReq(Pst* pst, S16 action, NsMngmt* rec) {
  return postInNewMessage(kStsReq, *pst, [&](Walker& w) { w(action, rec->hdr); });
}

Result smPkMiLnsCntrlReq(Pst* pst, NsMngmt* rec) {
  NsControl& control = rec->body.cntrl;
  return postInNewMessage(kCntrlReq, *pst, [&](Walker& w) {
    w(rec->hdr, rec->dt, control.action, control.subAction, control.pst);
  });
}

Result smUnpkMiLnsStaCfm(Pst* pst, Buffer* mBuf) {
  Zeroed<NsMngmt> rec;
  PartNumber text{};
  const Result result =
      unpackAndFree(kStaCfm, *pst, mBuf, [&](Walker& w) { walkStaCfm(w, *pst, rec.value, text); });
  return result == kOk ? SmMiLnsStaCfm(pst, &rec.value) : result;
}

Result smUnplMiLnsStsCfm(Pst* pst, Buffer* mBuf) {
  Zeroed<NsMngmt> rec;
  S16 action = 0;
  const Result result = unpackAndFree(kStsCfm, *pst, mBuf,
                                      [&](Walker& w) { walkStsCfm(w, *pst, action, rec.value); });
  return result == kOk ? SmMiLnsStsCfm(pst, action, &rec.value) : result;
}

Result smUnpkMiLnsStaInd(Pst* pst, Buffer* mBuf) {
  Zeroed<NsMngmt> rec;
  NsAlarm& alarm = rec.value.body.usta;
  const Result result = unpackAndFree(kStaInd, *pst, mBuf, [&](Walker& w) {
    w(rec.value.hdr, rec.value.dt, reversed(alarm.parm), alarm.event);
  });
  return result == kOk ? SmMiLnsStaInd(pst, &rec.value) : result;
}

Result SmMiLnsStaCfm(Pst* pst, NsMngmt* rec) {
  return accept(*pst, rec,
                {QVL_MNGMT_STATUS, 1, "[SM] [SS] SmMiLnsStaCfm(): NULL status confirm\n",
                 "[SS] SmMiLnsStaInd(): Invalid status confirm"});
}

Result SmMiLnsStsCfm(Pst* pst, S16 /*action*/, NsMngmt* rec) {
  return accept(*pst, rec,
                {QVL_MNGMT_STATISTICS, 3, "[SM] [SS] SmMiLnsStsCfm(): NULL statistics cfm\n",
                 "[SS] SmMiLnsStsCfm(): Invalid statistics confirm"});
}

Result SmMiLnsStaInd(Pst* pst, NsMngmt* rec) {
  return accept(*pst, rec,
                {QVL_MNGMT_ALARM, 5, "[SM] [SS] SmMiLnsStaInd(): NULL status ind\n",
                 "[SS] SmMiLnsStaInd(): Invalid status indication"});
}

}  // namespace qvl
