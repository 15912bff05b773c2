// The posted form of the MAC primitives.
#include "interfaces/mac/mac.h"

#include "interfaces/primitive.h"
#include "services/message/message.h"

namespace qvl {
namespace {

constexpr CodecRules kRules{.passesOnHandlerResult = true};

constexpr Primitive<MacBndReq> kBndReq{kRules, MacEvnt::BndReq};
constexpr Primitive<MacUbndReq> kUbndReq{kRules, MacEvnt::UbndReq};
constexpr Primitive<MacDiscReq> kDiscReq{kRules, MacEvnt::DiscReq};
constexpr Primitive<MacRstReq> kRstReq{kRules, MacEvnt::RstReq};
constexpr Primitive<MacDatReq> kDatReq{kRules, MacEvnt::DatReq};
constexpr Primitive<MacStaReq> kStaReq{kRules, MacEvnt::StaReq};
constexpr Primitive<MacBndCfm> kBndCfm{kRules, MacEvnt::BndCfm};
constexpr Primitive<MacConCfm> kConCfm{kRules, MacEvnt::ConCfm};
constexpr Primitive<MacDiscInd> kDiscInd{kRules, MacEvnt::DiscInd};
constexpr Primitive<MacDiscCfm> kDiscCfm{kRules, MacEvnt::DiscCfm};
constexpr Primitive<MacRstInd> kRstInd{kRules, MacEvnt::RstInd};
constexpr Primitive<MacRstCfm> kRstCfm{kRules, MacEvnt::RstCfm};
constexpr Primitive<MacDatInd> kDatInd{kRules, MacEvnt::DatInd};
constexpr Primitive<MacStaInd> kStaInd{kRules, MacEvnt::StaInd};
constexpr Primitive<MacStaCfm> kStaCfm{kRules, MacEvnt::StaCfm};
constexpr Primitive<MacFlcInd> kFlcInd{kRules, MacEvnt::FlcInd};

// These two have an optional part, so they walk their own fields.
constexpr PrimitiveInfo kConReq{kRules, MacEvnt::ConReq};
constexpr PrimitiveInfo kDatCfm{kRules, MacEvnt::DatCfm};

// The one source entity whose connect requests carry their parameters. No task here has it.
constexpr U8 kEntityWithConParm = 22;

void walkConReq(Walker& w, S16& spId, MacConParm* parm) {
  if (parm != nullptr)
    w(parm->conParm5, parm->conParm4, parm->conParm3, parm->conParm2, parm->conParm1);
  w(spId);
}

struct DatCfmFields {
  S16 suId;
  S16 status;
  U16 frmCnt;
  U8 hasFrame;
  static constexpr std::size_t kImageSize =
      detail::kFlatImageSize<decltype(suId), decltype(status), decltype(frmCnt),
                             decltype(hasFrame)>;

  template <typename Visit>
  auto apply(Visit visit) {
    return visit(suId, status, frmCnt, hasFrame);
  }
  void operator()(Walker& w) {
    apply([&w](auto&... fields) { w(fields...); });
  }
};

}  // namespace

Result cmPkMacBndReq(Pst* pst, S16 suId, S16 spId) { return kBndReq.post(pst, suId, spId); }
Result cmUnpkMacBndReq(MacBndReq* handler, Pst* pst, Buffer* mBuf) {
  return kBndReq.deliver(handler, pst, mBuf);
}

Result cmPkMacUbndReq(Pst* pst, S16 spId, S16 reason) { return kUbndReq.post(pst, spId, reason); }
Result cmUnpkMacUbndReq(MacUbndReq* handler, Pst* pst, Buffer* mBuf) {
  return kUbndReq.deliver(handler, pst, mBuf);
}

Result cmPkMacDiscReq(Pst* pst, S16 spId, S16 reason) { return kDiscReq.post(pst, spId, reason); }
Result cmUnpkMacDiscReq(MacDiscReq* handler, Pst* pst, Buffer* mBuf) {
  return kDiscReq.deliver(handler, pst, mBuf);
}

Result cmPkMacRstReq(Pst* pst, S16 spId, S16 reason) { return kRstReq.post(pst, spId, reason); }
Result cmUnpkMacRstReq(MacRstReq* handler, Pst* pst, Buffer* mBuf) {
  return kRstReq.deliver(handler, pst, mBuf);
}

Result cmPkMacDatReq(Pst* pst, S16 spId, Buffer* mBuf) { return kDatReq.post(pst, spId, mBuf); }
Result cmUnpkMacDatReq(MacDatReq* handler, Pst* pst, Buffer* mBuf) {
  return kDatReq.deliver(handler, pst, mBuf);
}

Result cmPkMacStaReq(Pst* pst, S16 spId, S16 value) { return kStaReq.post(pst, spId, value); }
Result cmUnpkMacStaReq(MacStaReq* handler, Pst* pst, Buffer* mBuf) {
  return kStaReq.deliver(handler, pst, mBuf);
}

Result cmPkMacBndCfm(Pst* pst, S16 suId, U8 status) { return kBndCfm.post(pst, suId, status); }
Result cmUnpkMacBndCfm(MacBndCfm* handler, Pst* pst, Buffer* mBuf) {
  return kBndCfm.deliver(handler, pst, mBuf);
}

Result cmPkMacConCfm(Pst* pst, S16 suId) { return kConCfm.post(pst, suId); }
Result cmUnpkMacConCfm(MacConCfm* handler, Pst* pst, Buffer* mBuf) {
  return kConCfm.deliver(handler, pst, mBuf);
}

Result cmPkMacDiscInd(Pst* pst, S16 suId, S16 reason) { return kDiscInd.post(pst, suId, reason); }
Result cmUnpkMacDiscInd(MacDiscInd* handler, Pst* pst, Buffer* mBuf) {
  return kDiscInd.deliver(handler, pst, mBuf);
}

Result cmPkMacDiscCfm(Pst* pst, S16 suId, S16 reason) { return kDiscCfm.post(pst, suId, reason); }
Result cmUnpkMacDiscCfm(MacDiscCfm* handler, Pst* pst, Buffer* mBuf) {
  return kDiscCfm.deliver(handler, pst, mBuf);
}

Result cmPkMacRstInd(Pst* pst, S16 suId, S16 reason) { return kRstInd.post(pst, suId, reason); }
Result cmUnpkMacRstInd(MacRstInd* handler, Pst* pst, Buffer* mBuf) {
  return kRstInd.deliver(handler, pst, mBuf);
}

Result cmPkMacRstCfm(Pst* pst, S16 suId, S16 value) { return kRstCfm.post(pst, suId, value); }
Result cmUnpkMacRstCfm(MacRstCfm* handler, Pst* pst, Buffer* mBuf) {
  return kRstCfm.deliver(handler, pst, mBuf);
}

Result cmPkMacDatInd(Pst* pst, S16 suId, Buffer* mBuf) { return kDatInd.post(pst, suId, mBuf); }
Result cmUnpkMacDatInd(MacDatInd* handler, Pst* pst, Buffer* mBuf) {
  return kDatInd.deliver(handler, pst, mBuf);
}

Result cmPkMacStaInd(Pst* pst, S16 suId, S16 status) { return kStaInd.post(pst, suId, status); }
Result cmUnpkMacStaInd(MacStaInd* handler, Pst* pst, Buffer* mBuf) {
  return kStaInd.deliver(handler, pst, mBuf);
}

Result cmPkMacStaCfm(Pst* pst, S16 suId, S16 status) { return kStaCfm.post(pst, suId, status); }
Result cmUnpkMacStaCfm(MacStaCfm* handler, Pst* pst, Buffer* mBuf) {
  return kStaCfm.deliver(handler, pst, mBuf);
}

Result cmPkMacFlcInd(Pst* pst, S16 suId, S16 status) { return kFlcInd.post(pst, suId, status); }
Result cmUnpkMacFlcInd(MacFlcInd* handler, Pst* pst, Buffer* mBuf) {
  return kFlcInd.deliver(handler, pst, mBuf);
}

Result cmPkMacConReq(Pst* pst, S16 spId, MacConParm* parm) {
  MacConParm* const carried = pst->srcEnt == kEntityWithConParm ? parm : nullptr;
  return postInNewMessage(kConReq, *pst, [&](Walker& w) { walkConReq(w, spId, carried); });
}

Result cmUnpkMacConReq(MacConReq* handler, Pst* pst, Buffer* mBuf) {
  S16 spId = 0;
  MacConParm parm{};
  MacConParm* const carried = pst->srcEnt == kEntityWithConParm ? &parm : nullptr;
  const Result result =
      unpackAndFree(kConReq, *pst, mBuf, [&](Walker& w) { walkConReq(w, spId, carried); });
  return result == kOk ? handler(pst, spId, carried) : result;
}

// An empty message carries no frame: the confirm travels in it, and LAPD gets no message.
Result cmPkMacDatCfm(Pst* pst, S16 suId, Buffer* mBuf, S16 status, U16 frmCnt) {
  DatCfmFields fields{suId, status, frmCnt, mBuf != nullptr && messageLength(mBuf) > 0};
  auto image = fields.apply([](auto&... values) { return detail::flatImageOf(values...); });
  return mBuf != nullptr ? postImageInFrontOf(kDatCfm, *pst, mBuf, image, fields)
                         : postImageInNewMessage(kDatCfm, *pst, image, fields);
}

// A confirm of a sent frame carries nothing but its image, in the room of the frame's buffer: it
// is read in place, and the message goes back whole.
Result cmUnpkMacDatCfm(MacDatCfm* handler, Pst* pst, Buffer* mBuf) {
  DatCfmFields fields{};
  if (!fields.apply([mBuf](auto&... values) { return detail::readFlat(mBuf, values...); })) {
    const Result result = unpackFront(kDatCfm, *pst, mBuf, fields);
    if (result != kOk) return result;
  } else if (fields.hasFrame != 0) {
    dropOctets(mBuf, DatCfmFields::kImageSize);
  }
  if (fields.hasFrame == 0) {
    SPutMsg(mBuf);
    mBuf = nullptr;
  }
  return handler(pst, fields.suId, mBuf, fields.status, fields.frmCnt);
}

}  // namespace qvl
