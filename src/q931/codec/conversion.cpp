// Filling records and structures: cleared, with a variant's defaults, or from another structure.
#include <array>
#include <bitset>
#include <cstring>

#include "q931/codec/codec.h"
#include "q931/codec/descriptor.h"
#include "q931/codec/slot.h"

namespace qvl {
namespace {

// These write to a record that is all absent.

void mfFillTkns(const MfElmtDesc& desc, U8* dst, U8 swtch) {
  *dst = QVL_PRESENT_DEFAULT;
  for (const MfTknDesc& token : desc.tknLst) {
    if (token.hasDflt) storeValue(dst, token, QVL_PRESENT_DEFAULT, token.dflt[swtch]);
  }
}

void mfFillTkns(const MfElmtDesc& desc, U8* dst, const U8* src) {
  *dst = *src;
  for (const MfTknDesc& token : desc.tknLst) {
    const U8 pres = presenceOf(src, token);
    if (pres == QVL_ABSENT) continue;
    if (stringLimit(token.tknType) != 0) {
      storeString(dst, token, pres, loadString(src, token));
    } else if (isPresentFlag(pres) || !isBitField(token.tknType)) {
      storeValue(dst, token, pres, loadValue(src, token));
    }
  }
}

// Hands out the elements of a structure. Each search starts behind the last find, so repeated
// elements come out in their order, and none comes out twice.
class Supply {
 public:
  Supply(MfSource src, U8 swtch) : list_(mfRow(src.idx).elmtLst), str_(src.str), swtch_(swtch) {}

  const U8* take(const MfElmtDesc& wanted) {
    std::size_t at = next_;
    for (std::size_t tried = 0; tried < list_.size(); ++tried, ++at) {
      if (at == list_.size()) at = 0;
      const MfElmtDesc& desc = *list_[at].desc;
      if (!desc.isSameAs(wanted) || desc.is(kNotInVariant, swtch_) || taken_[at]) continue;
      taken_[at] = true;
      next_ = at + 1;
      return recordAt(str_, list_[at]);
    }
    return nullptr;
  }

 private:
  MfElmtLst list_;
  const void* str_;
  U8 swtch_;
  std::size_t next_ = 0;
  std::bitset<kMaxPlaces> taken_;
};

// These write to a structure that is all absent.

void mfCnvElmts(void* dst, MfMsgIdx dstIdx, MfMode mode, U8 swtch) {
  if (mode == MfMode::Clear) return;
  for (const MfPlace& place : mfRow(dstIdx).elmtLst) {
    if (place.desc->is(kMandatory, swtch)) mfFillTkns(*place.desc, recordAt(dst, place), swtch);
  }
}

void mfCnvElmts(void* dst, MfMsgIdx dstIdx, MfSource src, U8 swtch) {
  Supply supply(src, swtch);
  for (const MfPlace& place : mfRow(dstIdx).elmtLst) {
    if (place.desc->is(kNotInVariant, swtch)) continue;
    const U8* record = supply.take(*place.desc);
    if (record != nullptr && *record != QVL_ABSENT) {
      mfFillTkns(*place.desc, recordAt(dst, place), record);
    }
  }
}

void* cleared(MfMsgStr& msg) { return std::memset(&msg, 0, sizeof msg); }

void* cleared(MfEvnt evnt) {
  const MfPlace& last = mfRow(evnt.idx).elmtLst.back();
  return std::memset(evnt.str, 0, last.offset + last.desc->size);
}

}  // namespace

void mfCnvMsg(MfMsgStr& dst, MfMsgIdx dstIdx, MfMode mode, U8 swtch) {
  mfCnvElmts(cleared(dst), dstIdx, mode, swtch);
}

void mfCnvMsg(MfMsgStr& dst, MfMsgIdx dstIdx, MfSource src, U8 swtch) {
  mfCnvElmts(cleared(dst), dstIdx, src, swtch);
}

void mfCnvEvnt(MfEvnt dst, MfMode mode, U8 swtch) {
  mfCnvElmts(cleared(dst), dst.idx, mode, swtch);
}

void mfCnvEvnt(MfEvnt dst, MfSource src, U8 swtch) {
  mfCnvElmts(cleared(dst), dst.idx, src, swtch);
}

void mfFillElmt(const MfElmtDesc& desc, void* dst, MfMode mode, U8 swtch) {
  std::memset(dst, 0, desc.size);
  if (mode == MfMode::Defaults) mfFillTkns(desc, static_cast<U8*>(dst), swtch);
}

void mfFillElmt(const MfElmtDesc& desc, void* dst, const void* src) {
  alignas(TknU32) std::array<U8, kMaxRecordSize> copy{};
  mfFillTkns(desc, copy.data(), static_cast<const U8*>(src));
  std::memcpy(dst, copy.data(), desc.size);
}

void* mfFindElmt(const MfElmtDesc& desc, MfMsgStr& msg, MfMsgIdx msgIdx) {
  for (const MfPlace& place : mfRow(msgIdx).elmtLst) {
    if (place.desc->isSameAs(desc)) return recordAt(&msg, place);
  }
  return nullptr;
}

}  // namespace qvl
