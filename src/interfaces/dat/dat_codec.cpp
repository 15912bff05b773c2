// The posted form of the DAT primitives: their arguments, in the order of the call.
#include "interfaces/dat/dat.h"

#include "interfaces/primitive.h"

namespace qvl {
namespace {

constexpr CodecRules kRules{.passesOnAllocationResult = true};

constexpr Primitive<DatBndReq> kBndReq{kRules, DatEvnt::BndReq, {3, 69}};
constexpr Primitive<DatUbndReq> kUbndReq{kRules, DatEvnt::UbndReq, {6, 72}};
constexpr Primitive<DatConReq> kConReq{kRules, DatEvnt::ConReq, {9, 75}};
constexpr Primitive<DatDiscReq> kDiscReq{kRules, DatEvnt::DiscReq, {24, 92}};
constexpr Primitive<DatDatReq> kDatReq{kRules, DatEvnt::DatReq, {27, 80}};
constexpr Primitive<DatUDatReq> kUDatReq{kRules, DatEvnt::UDatReq, {34, 83}};
constexpr Primitive<DatUDatWdrReq> kUDatWdrReq{kRules, DatEvnt::UDatWdrReq, {121, 122}};
constexpr Primitive<DatFlcReq> kFlcReq{kRules, DatEvnt::FlcReq, {31, 96}};
constexpr Primitive<DatRstReq> kRstReq{kRules, DatEvnt::RstReq, {38, 88}};
constexpr Primitive<DatStaReq> kStaReq{kRules, DatEvnt::StaReq, {14, 60}};
constexpr Primitive<DatBndCfm> kBndCfm{kRules, DatEvnt::BndCfm, {59, 117}};
constexpr Primitive<DatConCfm> kConCfm{kRules, DatEvnt::ConCfm, {40, 100}};
constexpr Primitive<DatConInd> kConInd{kRules, DatEvnt::ConInd, {20, 78}};
constexpr Primitive<DatDiscInd> kDiscInd{kRules, DatEvnt::DiscInd, {52, 109}};
constexpr Primitive<DatDiscCfm> kDiscCfm{kRules, DatEvnt::DiscCfm, {54, 112}};
constexpr Primitive<DatDatInd> kDatInd{kRules, DatEvnt::DatInd, {42, 102}};
constexpr Primitive<DatUDatInd> kUDatInd{kRules, DatEvnt::UDatInd, {44, 104}};
constexpr Primitive<DatDatCfm> kDatCfm{kRules, DatEvnt::DatCfm, {46, 86}};
constexpr Primitive<DatFlcInd> kFlcInd{kRules, DatEvnt::FlcInd, {57, 114}};
constexpr Primitive<DatRstInd> kRstInd{kRules, DatEvnt::RstInd, {49, 106}};
constexpr Primitive<DatStaCfm> kStaCfm{kRules, DatEvnt::StaCfm, {18, 65}};

}  // namespace

Result cmPkDatBndReq(Pst* pst, S16 suId, S16 lnkNmb, U8 sapi) {
  return kBndReq.post(pst, suId, lnkNmb, sapi);
}
Result cmUnpkDatBndReq(DatBndReq* handler, Pst* pst, Buffer* mBuf) {
  return kBndReq.deliver(handler, pst, mBuf);
}

Result cmPkDatUbndReq(Pst* pst, S16 lnkNmb, U8 sapi, S16 reason) {
  return kUbndReq.post(pst, lnkNmb, sapi, reason);
}
Result cmUnpkDatUbndReq(DatUbndReq* handler, Pst* pst, Buffer* mBuf) {
  return kUbndReq.deliver(handler, pst, mBuf);
}

Result cmPkDatConReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces) {
  return kConReq.post(pst, lnkNmb, sapi, ces);
}
Result cmUnpkDatConReq(DatConReq* handler, Pst* pst, Buffer* mBuf) {
  return kConReq.deliver(handler, pst, mBuf);
}

Result cmPkDatDiscReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 reason) {
  return kDiscReq.post(pst, lnkNmb, sapi, ces, reason);
}
Result cmUnpkDatDiscReq(DatDiscReq* handler, Pst* pst, Buffer* mBuf) {
  return kDiscReq.deliver(handler, pst, mBuf);
}

Result cmPkDatDatReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf) {
  return kDatReq.post(pst, lnkNmb, sapi, ces, mBuf);
}
Result cmUnpkDatDatReq(DatDatReq* handler, Pst* pst, Buffer* mBuf) {
  return kDatReq.deliver(handler, pst, mBuf);
}

Result cmPkDatUDatReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf) {
  return kUDatReq.post(pst, lnkNmb, sapi, ces, mBuf);
}
Result cmUnpkDatUDatReq(DatUDatReq* handler, Pst* pst, Buffer* mBuf) {
  return kUDatReq.deliver(handler, pst, mBuf);
}

Result cmPkDatUDatWdrReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf) {
  return kUDatWdrReq.post(pst, lnkNmb, sapi, ces, mBuf);
}
Result cmUnpkDatUDatWdrReq(DatUDatWdrReq* handler, Pst* pst, Buffer* mBuf) {
  return kUDatWdrReq.deliver(handler, pst, mBuf);
}

Result cmPkDatFlcReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 action) {
  return kFlcReq.post(pst, lnkNmb, sapi, ces, action);
}
Result cmUnpkDatFlcReq(DatFlcReq* handler, Pst* pst, Buffer* mBuf) {
  return kFlcReq.deliver(handler, pst, mBuf);
}

Result cmPkDatRstReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 reason) {
  return kRstReq.post(pst, lnkNmb, sapi, ces, reason);
}
Result cmUnpkDatRstReq(DatRstReq* handler, Pst* pst, Buffer* mBuf) {
  return kRstReq.deliver(handler, pst, mBuf);
}

Result cmPkDatStaReq(Pst* pst, S16 suId, S16 lnkNmb, U8 sapi, U8 ces, S16 action) {
  return kStaReq.post(pst, suId, lnkNmb, sapi, ces, action);
}
Result cmUnpkDatStaReq(DatStaReq* handler, Pst* pst, Buffer* mBuf) {
  return kStaReq.deliver(handler, pst, mBuf);
}

Result cmPkDatBndCfm(Pst* pst, S16 suId, U8 status) { return kBndCfm.post(pst, suId, status); }
Result cmUnpkDatBndCfm(DatBndCfm* handler, Pst* pst, Buffer* mBuf) {
  return kBndCfm.deliver(handler, pst, mBuf);
}

Result cmPkDatConCfm(Pst* pst, S16 suId, U8 ces) { return kConCfm.post(pst, suId, ces); }
Result cmUnpkDatConCfm(DatConCfm* handler, Pst* pst, Buffer* mBuf) {
  return kConCfm.deliver(handler, pst, mBuf);
}

Result cmPkDatConInd(Pst* pst, S16 suId, U8 ces) { return kConInd.post(pst, suId, ces); }
Result cmUnpkDatConInd(DatConInd* handler, Pst* pst, Buffer* mBuf) {
  return kConInd.deliver(handler, pst, mBuf);
}

Result cmPkDatDiscInd(Pst* pst, S16 suId, U8 ces, S16 reason) {
  return kDiscInd.post(pst, suId, ces, reason);
}
Result cmUnpkDatDiscInd(DatDiscInd* handler, Pst* pst, Buffer* mBuf) {
  return kDiscInd.deliver(handler, pst, mBuf);
}

Result cmPkDatDiscCfm(Pst* pst, S16 suId, U8 ces) { return kDiscCfm.post(pst, suId, ces); }
Result cmUnpkDatDiscCfm(DatDiscCfm* handler, Pst* pst, Buffer* mBuf) {
  return kDiscCfm.deliver(handler, pst, mBuf);
}

Result cmPkDatDatInd(Pst* pst, S16 suId, U8 ces, Buffer* mBuf) {
  return kDatInd.post(pst, suId, ces, mBuf);
}
Result cmUnpkDatDatInd(DatDatInd* handler, Pst* pst, Buffer* mBuf) {
  return kDatInd.deliver(handler, pst, mBuf);
}

Result cmPkDatUDatInd(Pst* pst, S16 suId, U8 ces, Buffer* mBuf) {
  return kUDatInd.post(pst, suId, ces, mBuf);
}
Result cmUnpkDatUDatInd(DatUDatInd* handler, Pst* pst, Buffer* mBuf) {
  return kUDatInd.deliver(handler, pst, mBuf);
}

Result cmPkDatDatCfm(Pst* pst, S16 suId, U8 ces, Buffer* mBuf) {
  return kDatCfm.post(pst, suId, ces, mBuf);
}
Result cmUnpkDatDatCfm(DatDatCfm* handler, Pst* pst, Buffer* mBuf) {
  return kDatCfm.deliver(handler, pst, mBuf);
}

Result cmPkDatFlcInd(Pst* pst, S16 suId, U8 ces, S16 action) {
  return kFlcInd.post(pst, suId, ces, action);
}
Result cmUnpkDatFlcInd(DatFlcInd* handler, Pst* pst, Buffer* mBuf) {
  return kFlcInd.deliver(handler, pst, mBuf);
}

Result cmPkDatRstInd(Pst* pst, S16 suId, U8 ces, S16 reason) {
  return kRstInd.post(pst, suId, ces, reason);
}
Result cmUnpkDatRstInd(DatRstInd* handler, Pst* pst, Buffer* mBuf) {
  return kRstInd.deliver(handler, pst, mBuf);
}

Result cmPkDatStaCfm(Pst* pst, S16 suId, U8 ces, S16 action, U32 status) {
  return kStaCfm.post(pst, suId, ces, action, status);
}
Result cmUnpkDatStaCfm(DatStaCfm* handler, Pst* pst, Buffer* mBuf) {
  return kStaCfm.deliver(handler, pst, mBuf);
}

}  // namespace qvl
