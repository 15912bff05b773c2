// The posted form of the call-control primitives: their arguments, in the order of the call.
#include "interfaces/int/int.h"

#include "interfaces/int/event_packing.h"
#include "interfaces/primitive.h"

namespace qvl {
namespace {

// The one primitive whose arguments lie in reverse.
void walkStaReq(Walker& w, S16& spId, U32& suInstId, U32& spInstId, StaEvnt& staEvnt,
                U8& evntType) {
  w(evntType, staEvnt, spInstId, suInstId, spId);
}

constexpr CodecRules kRules{};
// The host's requests are refused, whatever their coupling, when Q.931 could not send an element
// of theirs whole.
constexpr CodecRules kRequestRules{.boundsStrings = true};

constexpr Primitive<IntBndReq> kBndReq{kRules, IntEvnt::BndReq, {2, 326}};
constexpr Primitive<IntUbndReq> kUbndReq{kRules, IntEvnt::UbndReq, {4, 328}};
constexpr Primitive<IntConReq> kConReq{kRequestRules, IntEvnt::ConReq, {11, 332}};
constexpr Primitive<IntConRsp> kConRsp{kRequestRules, IntEvnt::ConRsp, {17, 337}};
constexpr Primitive<IntCnStReq> kCnStReq{kRequestRules, IntEvnt::CnStReq, {24, 343}};
constexpr Primitive<IntSetupComp> kSetupComp{kRequestRules, IntEvnt::SetupComp, {30, 350}};
constexpr Primitive<IntDiscReq> kDiscReq{kRequestRules, IntEvnt::DiscReq, {34, 356}};
constexpr Primitive<IntRelReq> kRelReq{kRequestRules, IntEvnt::RelReq, {38, 360}};
constexpr Primitive<IntDatReq> kDatReq{kRequestRules, IntEvnt::DatReq, {42, 391}};
constexpr Primitive<IntSsHlReq> kSsHlReq{kRequestRules, IntEvnt::SsHlReq, {47, 364}};
constexpr Primitive<IntSsHlRsp> kSsHlRsp{kRequestRules, IntEvnt::SsHlRsp, {52, 369}};
constexpr Primitive<IntRmRtReq> kRmRtReq{kRequestRules, IntEvnt::RmRtReq, {59, 374}};
constexpr Primitive<IntRmRtRsp> kRmRtRsp{kRequestRules, IntEvnt::RmRtRsp, {64, 381}};
constexpr Primitive<IntFlcReq> kFlcReq{kRequestRules, IntEvnt::FlcReq, {68, 395}};
constexpr Primitive<IntFacReq> kFacReq{kRequestRules, IntEvnt::FacReq, {75, 400}};
constexpr Primitive<IntStaReq> kStaReq{kRequestRules, IntEvnt::StaReq, {80, 386}, walkStaReq};
constexpr Primitive<IntSrvReq> kSrvReq{kRequestRules, IntEvnt::SrvReq, {84, 407}};
constexpr Primitive<IntRstReq> kRstReq{kRequestRules, IntEvnt::RstReq, {89, 411}};
constexpr Primitive<IntBndCfm> kBndCfm{kRules, IntEvnt::BndCfm, {6, 330}};
constexpr Primitive<IntConInd> kConInd{kRules, IntEvnt::ConInd, {170, 491}};
constexpr Primitive<IntConCfm> kConCfm{kRules, IntEvnt::ConCfm, {176, 497}};
constexpr Primitive<IntCnStInd> kCnStInd{kRules, IntEvnt::CnStInd, {183, 503}};
constexpr Primitive<IntDiscInd> kDiscInd{kRules, IntEvnt::DiscInd, {187, 510}};
constexpr Primitive<IntRelInd> kRelInd{kRules, IntEvnt::RelInd, {191, 514}};
constexpr Primitive<IntDatInd> kDatInd{kRules, IntEvnt::DatInd, {195, 518}};
constexpr Primitive<IntSsHlInd> kSsHlInd{kRules, IntEvnt::SsHlInd, {200, 526}};
constexpr Primitive<IntSsHlCfm> kSsHlCfm{kRules, IntEvnt::SsHlCfm, {205, 531}};
constexpr Primitive<IntRmRtInd> kRmRtInd{kRules, IntEvnt::RmRtInd, {210, 536}};
constexpr Primitive<IntRmRtCfm> kRmRtCfm{kRules, IntEvnt::RmRtCfm, {215, 541}};
constexpr Primitive<IntFlcInd> kFlcInd{kRules, IntEvnt::FlcInd, {219}};
constexpr Primitive<IntFacInd> kFacInd{kRules, IntEvnt::FacInd, {226, 546}};
constexpr Primitive<IntStaCfm> kStaCfm{kRules, IntEvnt::StaCfm, {230, 522}};
constexpr Primitive<IntSrvInd> kSrvInd{kRules, IntEvnt::SrvInd, {234, 553}};
constexpr Primitive<IntSrvCfm> kSrvCfm{kRules, IntEvnt::SrvCfm, {238, 557}};
constexpr Primitive<IntRstCfm> kRstCfm{kRules, IntEvnt::RstCfm, {243, 561}};
constexpr Primitive<IntRstInd> kRstInd{kRules, IntEvnt::RstInd, {248, 566}};

}  // namespace

Result cmPkIntBndReq(Pst* pst, S16 suId, S16 spId) { return kBndReq.post(pst, suId, spId); }
Result cmUnpkIntBndReq(IntBndReq* handler, Pst* pst, Buffer* mBuf) {
  return kBndReq.deliver(handler, pst, mBuf);
}

Result cmPkIntUbndReq(Pst* pst, S16 spId, S16 reason) { return kUbndReq.post(pst, spId, reason); }
Result cmUnpkIntUbndReq(IntUbndReq* handler, Pst* pst, Buffer* mBuf) {
  return kUbndReq.deliver(handler, pst, mBuf);
}

Result cmPkIntConReq(Pst* pst, S16 spId, U32 suInstId, ConEvnt* conEvnt, S16 dChan, U8 ces) {
  return kConReq.post(pst, spId, suInstId, conEvnt, dChan, ces);
}
Result cmUnpkIntConReq(IntConReq* handler, Pst* pst, Buffer* mBuf) {
  return kConReq.deliver(handler, pst, mBuf);
}

Result cmPkIntConRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces) {
  return kConRsp.post(pst, spId, suInstId, spInstId, cnStEvnt, dChan, ces);
}
Result cmUnpkIntConRsp(IntConRsp* handler, Pst* pst, Buffer* mBuf) {
  return kConRsp.deliver(handler, pst, mBuf);
}

Result cmPkIntCnStReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces) {
  return kCnStReq.post(pst, spId, suInstId, spInstId, cnStEvnt, evntType, dChan, ces);
}
Result cmUnpkIntCnStReq(IntCnStReq* handler, Pst* pst, Buffer* mBuf) {
  return kCnStReq.deliver(handler, pst, mBuf);
}

Result cmPkIntSetupComp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                        S16 dChan, U8 ces) {
  return kSetupComp.post(pst, spId, suInstId, spInstId, cnStEvnt, dChan, ces);
}
Result cmUnpkIntSetupComp(IntSetupComp* handler, Pst* pst, Buffer* mBuf) {
  return kSetupComp.deliver(handler, pst, mBuf);
}

Result cmPkIntDiscReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  return kDiscReq.post(pst, spId, suInstId, spInstId, discEvnt);
}
Result cmUnpkIntDiscReq(IntDiscReq* handler, Pst* pst, Buffer* mBuf) {
  return kDiscReq.deliver(handler, pst, mBuf);
}

Result cmPkIntRelReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  return kRelReq.post(pst, spId, suInstId, spInstId, relEvnt);
}
Result cmUnpkIntRelReq(IntRelReq* handler, Pst* pst, Buffer* mBuf) {
  return kRelReq.deliver(handler, pst, mBuf);
}

Result cmPkIntDatReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  return kDatReq.post(pst, spId, suInstId, spInstId, infoEvnt);
}
Result cmUnpkIntDatReq(IntDatReq* handler, Pst* pst, Buffer* mBuf) {
  return kDatReq.deliver(handler, pst, mBuf);
}

Result cmPkIntSsHlReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  return kSsHlReq.post(pst, spId, suInstId, spInstId, ssHlEvnt, action);
}
Result cmUnpkIntSsHlReq(IntSsHlReq* handler, Pst* pst, Buffer* mBuf) {
  return kSsHlReq.deliver(handler, pst, mBuf);
}

Result cmPkIntSsHlRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  return kSsHlRsp.post(pst, spId, suInstId, spInstId, ssHlEvnt, action);
}
Result cmUnpkIntSsHlRsp(IntSsHlRsp* handler, Pst* pst, Buffer* mBuf) {
  return kSsHlRsp.deliver(handler, pst, mBuf);
}

Result cmPkIntRmRtReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action, S16 dChan, U8 ces) {
  return kRmRtReq.post(pst, spId, suInstId, spInstId, rmRtEvnt, action, dChan, ces);
}
Result cmUnpkIntRmRtReq(IntRmRtReq* handler, Pst* pst, Buffer* mBuf) {
  return kRmRtReq.deliver(handler, pst, mBuf);
}

Result cmPkIntRmRtRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  return kRmRtRsp.post(pst, spId, suInstId, spInstId, rmRtEvnt, action);
}
Result cmUnpkIntRmRtRsp(IntRmRtRsp* handler, Pst* pst, Buffer* mBuf) {
  return kRmRtRsp.deliver(handler, pst, mBuf);
}

Result cmPkIntFlcReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  return kFlcReq.post(pst, spId, suInstId, spInstId, staEvnt);
}
Result cmUnpkIntFlcReq(IntFlcReq* handler, Pst* pst, Buffer* mBuf) {
  return kFlcReq.deliver(handler, pst, mBuf);
}

Result cmPkIntFacReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces) {
  return kFacReq.post(pst, spId, suInstId, spInstId, facEvnt, evntType, dChan, ces);
}
Result cmUnpkIntFacReq(IntFacReq* handler, Pst* pst, Buffer* mBuf) {
  return kFacReq.deliver(handler, pst, mBuf);
}

Result cmPkIntStaReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt,
                     U8 evntType) {
  return kStaReq.post(pst, spId, suInstId, spInstId, staEvnt, evntType);
}
Result cmUnpkIntStaReq(IntStaReq* handler, Pst* pst, Buffer* mBuf) {
  return kStaReq.deliver(handler, pst, mBuf);
}

Result cmPkIntSrvReq(Pst* pst, S16 spId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  return kSrvReq.post(pst, spId, srvEvnt, dChan, ces);
}
Result cmUnpkIntSrvReq(IntSrvReq* handler, Pst* pst, Buffer* mBuf) {
  return kSrvReq.deliver(handler, pst, mBuf);
}

Result cmPkIntRstReq(Pst* pst, S16 spId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 reqType) {
  return kRstReq.post(pst, spId, rstEvnt, dChan, ces, reqType);
}
Result cmUnpkIntRstReq(IntRstReq* handler, Pst* pst, Buffer* mBuf) {
  return kRstReq.deliver(handler, pst, mBuf);
}

Result cmPkIntBndCfm(Pst* pst, S16 suId, U8 status) { return kBndCfm.post(pst, suId, status); }
Result cmUnpkIntBndCfm(IntBndCfm* handler, Pst* pst, Buffer* mBuf) {
  return kBndCfm.deliver(handler, pst, mBuf);
}

Result cmPkIntConInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, ConEvnt* conEvnt, S16 dChan,
                     U8 ces) {
  return kConInd.post(pst, suId, suInstId, spInstId, conEvnt, dChan, ces);
}
Result cmUnpkIntConInd(IntConInd* handler, Pst* pst, Buffer* mBuf) {
  return kConInd.deliver(handler, pst, mBuf);
}

Result cmPkIntConCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces) {
  return kConCfm.post(pst, suId, suInstId, spInstId, cnStEvnt, dChan, ces);
}
Result cmUnpkIntConCfm(IntConCfm* handler, Pst* pst, Buffer* mBuf) {
  return kConCfm.deliver(handler, pst, mBuf);
}

Result cmPkIntCnStInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces) {
  return kCnStInd.post(pst, suId, suInstId, spInstId, cnStEvnt, evntType, dChan, ces);
}
Result cmUnpkIntCnStInd(IntCnStInd* handler, Pst* pst, Buffer* mBuf) {
  return kCnStInd.deliver(handler, pst, mBuf);
}

Result cmPkIntDiscInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  return kDiscInd.post(pst, suId, suInstId, spInstId, discEvnt);
}
Result cmUnpkIntDiscInd(IntDiscInd* handler, Pst* pst, Buffer* mBuf) {
  return kDiscInd.deliver(handler, pst, mBuf);
}

Result cmPkIntRelInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  return kRelInd.post(pst, suId, suInstId, spInstId, relEvnt);
}
Result cmUnpkIntRelInd(IntRelInd* handler, Pst* pst, Buffer* mBuf) {
  return kRelInd.deliver(handler, pst, mBuf);
}

Result cmPkIntDatInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  return kDatInd.post(pst, suId, suInstId, spInstId, infoEvnt);
}
Result cmUnpkIntDatInd(IntDatInd* handler, Pst* pst, Buffer* mBuf) {
  return kDatInd.deliver(handler, pst, mBuf);
}

Result cmPkIntSsHlInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  return kSsHlInd.post(pst, suId, suInstId, spInstId, ssHlEvnt, action);
}
Result cmUnpkIntSsHlInd(IntSsHlInd* handler, Pst* pst, Buffer* mBuf) {
  return kSsHlInd.deliver(handler, pst, mBuf);
}

Result cmPkIntSsHlCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action) {
  return kSsHlCfm.post(pst, suId, suInstId, spInstId, ssHlEvnt, action);
}
Result cmUnpkIntSsHlCfm(IntSsHlCfm* handler, Pst* pst, Buffer* mBuf) {
  return kSsHlCfm.deliver(handler, pst, mBuf);
}

Result cmPkIntRmRtInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  return kRmRtInd.post(pst, suId, suInstId, spInstId, rmRtEvnt, action);
}
Result cmUnpkIntRmRtInd(IntRmRtInd* handler, Pst* pst, Buffer* mBuf) {
  return kRmRtInd.deliver(handler, pst, mBuf);
}

Result cmPkIntRmRtCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action) {
  return kRmRtCfm.post(pst, suId, suInstId, spInstId, rmRtEvnt, action);
}
Result cmUnpkIntRmRtCfm(IntRmRtCfm* handler, Pst* pst, Buffer* mBuf) {
  return kRmRtCfm.deliver(handler, pst, mBuf);
}

Result cmPkIntFlcInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  return kFlcInd.post(pst, suId, suInstId, spInstId, staEvnt);
}

Result cmPkIntFacInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces) {
  return kFacInd.post(pst, suId, suInstId, spInstId, facEvnt, evntType, dChan, ces);
}
Result cmUnpkIntFacInd(IntFacInd* handler, Pst* pst, Buffer* mBuf) {
  return kFacInd.deliver(handler, pst, mBuf);
}

Result cmPkIntStaCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  return kStaCfm.post(pst, suId, suInstId, spInstId, staEvnt);
}
Result cmUnpkIntStaCfm(IntStaCfm* handler, Pst* pst, Buffer* mBuf) {
  return kStaCfm.deliver(handler, pst, mBuf);
}

Result cmPkIntSrvInd(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  return kSrvInd.post(pst, suId, srvEvnt, dChan, ces);
}
Result cmUnpkIntSrvInd(IntSrvInd* handler, Pst* pst, Buffer* mBuf) {
  return kSrvInd.deliver(handler, pst, mBuf);
}

Result cmPkIntSrvCfm(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  return kSrvCfm.post(pst, suId, srvEvnt, dChan, ces);
}
Result cmUnpkIntSrvCfm(IntSrvCfm* handler, Pst* pst, Buffer* mBuf) {
  return kSrvCfm.deliver(handler, pst, mBuf);
}

Result cmPkIntRstCfm(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType) {
  return kRstCfm.post(pst, suId, rstEvnt, dChan, ces, evtType);
}
Result cmUnpkIntRstCfm(IntRstCfm* handler, Pst* pst, Buffer* mBuf) {
  return kRstCfm.deliver(handler, pst, mBuf);
}

Result cmPkIntRstInd(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType) {
  return kRstInd.post(pst, suId, rstEvnt, dChan, ces, evtType);
}
Result cmUnpkIntRstInd(IntRstInd* handler, Pst* pst, Buffer* mBuf) {
  return kRstInd.deliver(handler, pst, mBuf);
}

// ---- Checks of the requests that Q.931 is given directly ----

Result cmChkIntConReq(const Pst* pst, S16 spId, U32 suInstId, ConEvnt* conEvnt, S16 dChan, U8 ces) {
  return kConReq.check(pst, spId, suInstId, conEvnt, dChan, ces);
}

Result cmChkIntConRsp(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      S16 dChan, U8 ces) {
  return kConRsp.check(pst, spId, suInstId, spInstId, cnStEvnt, dChan, ces);
}

Result cmChkIntCnStReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                       U8 evntType, S16 dChan, U8 ces) {
  return kCnStReq.check(pst, spId, suInstId, spInstId, cnStEvnt, evntType, dChan, ces);
}

Result cmChkIntSetupComp(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                         S16 dChan, U8 ces) {
  return kSetupComp.check(pst, spId, suInstId, spInstId, cnStEvnt, dChan, ces);
}

Result cmChkIntDiscReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  return kDiscReq.check(pst, spId, suInstId, spInstId, discEvnt);
}

Result cmChkIntRelReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  return kRelReq.check(pst, spId, suInstId, spInstId, relEvnt);
}

Result cmChkIntDatReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  return kDatReq.check(pst, spId, suInstId, spInstId, infoEvnt);
}

Result cmChkIntSsHlReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                       S16 action) {
  return kSsHlReq.check(pst, spId, suInstId, spInstId, ssHlEvnt, action);
}

Result cmChkIntSsHlRsp(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                       S16 action) {
  return kSsHlRsp.check(pst, spId, suInstId, spInstId, ssHlEvnt, action);
}

Result cmChkIntRmRtReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                       S16 action, S16 dChan, U8 ces) {
  return kRmRtReq.check(pst, spId, suInstId, spInstId, rmRtEvnt, action, dChan, ces);
}

Result cmChkIntRmRtRsp(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                       S16 action) {
  return kRmRtRsp.check(pst, spId, suInstId, spInstId, rmRtEvnt, action);
}

Result cmChkIntFlcReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt) {
  return kFlcReq.check(pst, spId, suInstId, spInstId, staEvnt);
}

Result cmChkIntFacReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt,
                      U8 evntType, S16 dChan, U8 ces) {
  return kFacReq.check(pst, spId, suInstId, spInstId, facEvnt, evntType, dChan, ces);
}

Result cmChkIntStaReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt,
                      U8 evntType) {
  return kStaReq.check(pst, spId, suInstId, spInstId, staEvnt, evntType);
}

Result cmChkIntSrvReq(const Pst* pst, S16 spId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  return kSrvReq.check(pst, spId, srvEvnt, dChan, ces);
}

Result cmChkIntRstReq(const Pst* pst, S16 spId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 reqType) {
  return kRstReq.check(pst, spId, rstEvnt, dChan, ces, reqType);
}

}  // namespace qvl
