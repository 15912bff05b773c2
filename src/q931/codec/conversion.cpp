// Filling records and structures: cleared, with a variant's defaults, or from another structure.
#include <array>
#include <bitset>
#include <cstring>
#include <utility>

#include "q931/codec/codec.h"
#include "q931/codec/descriptor.h"
#include "q931/codec/known_lists.h"
#include "q931/codec/slot.h"

namespace qvl {
namespace {

// These write to a record that is all absent.

// A field that the variant's element does not have gets no default: written, it would cost the
// element, and with it a message whose element is mandatory.
void mfFillTkns(const MfElmtDesc& desc, U8* dst, VariantColumn column) {
  *dst = QVL_PRESENT_DEFAULT;
  for (const MfTknDesc& token : desc.tknLst) {
    if (token.hasDflt && token.existsIn(column)) {
      storeValue(dst, token, QVL_PRESENT_DEFAULT, token.dflt[column]);
    }
  }
}

void copyToken(const MfTknDesc& token, U8* dst, const U8* src) {
  const U8 pres = presenceOf(src, token);
  if (pres == QVL_ABSENT) return;
  if (token.route == MfTknRoute::String) {
    storeString(dst, token, pres, loadString(src, token));
  } else if (isPresentFlag(pres) || token.route != MfTknRoute::Bits) {
    storeValue(dst, token, pres, loadValue(src, token));
  }
}

// Over a list that the compiler knows, the tests of each token's route and size drop out.
template <const auto& tknLst>
[[gnu::flatten, gnu::noinline]] void copyKnownTokens(U8* dst, const U8* src) {
  [&]<std::size_t... At>(std::index_sequence<At...>) {
    (copyToken(tknLst[At], dst, src), ...);
  }(std::make_index_sequence<tknLst.size()>{});
}

void mfFillTkns(const MfElmtDesc& desc, U8* dst, const U8* src) {
  *dst = *src;
  const auto copyKnown = [&]<const auto & known>() { copyKnownTokens<known>(dst, src); };
  if (walkAsKnownList(desc.tknLst, copyKnown)) return;
  for (const MfTknDesc& token : desc.tknLst) copyToken(token, dst, src);
}

// The place of `wanted` in a row's list, the first if it has several, or kNoPlace.
U8 placeOf(MfMsgIdx row, MfElmtLst list, const MfElmtDesc& wanted) {
  U8 at = mfFirstPlaces(row)[raw(wanted.elmtIdx)];
  while (at != kNoPlace && !list[at].desc->isSameAs(wanted)) at = list[at].nextOfIndex;
  return at;
}

// Hands out the elements of a structure. Each search starts behind the last find, so repeated
// elements come out in their order, and none comes out twice. It goes round the places of the
// wanted element only, in the order in which a search round the whole list would meet them.
class Supply {
 public:
  Supply(MfSource src, VariantColumn column)
      : row_(src.idx), list_(mfRow(src.idx).elmtLst), str_(src.str), column_(column) {}

  const U8* take(const MfElmtDesc& wanted) {
    const U8 found = takePlace(wanted);
    return found == kNoPlace ? nullptr : recordAt(str_, list_[found]);
  }

  // The same as the place in the source's list, or kNoPlace.
  U8 takePlace(const MfElmtDesc& wanted) {
    U8 found = kNoPlace;
    for (U8 at = placeOf(row_, list_, wanted); at != kNoPlace; at = list_[at].nextOfIndex) {
      const MfElmtDesc& desc = *list_[at].desc;
      if (!desc.isSameAs(wanted) || desc.is(kNotInVariant, column_) || taken_[at]) continue;
      if (found == kNoPlace) found = at;  // the first one, should none lie behind the last find
      if (at >= next_) {
        found = at;
        break;
      }
    }
    if (found == kNoPlace) return kNoPlace;
    taken_[found] = true;
    next_ = found + 1U;
    return found;
  }

 private:
  MfMsgIdx row_;
  MfElmtLst list_;
  const void* str_;
  VariantColumn column_;
  std::size_t next_ = 0;
  std::bitset<kMaxPlaces> taken_;
};

// The structure that a conversion writes to, in which every place is absent. A place is filled at
// most once, from a record that is all absent.
struct Target {
  Target(void* structure, MfMsgIdx idx, MfBlank writes) : str(structure), blank(writes) {
    if (blank == MfBlank::Whole) {
      mfRow(idx).clear(structure);
      return;
    }
    for (const MfPlace& place : mfRow(idx).elmtLst) *recordAt(structure, place) = QVL_ABSENT;
  }

  // One whose places are written only as they are filled, each noted in `filled`.
  Target(void* structure, MfMsgIdx idx, MfPlaceSet& filled)
      : str(structure),
        blank(MfBlank::FlagOnly),
        places(mfRow(idx).elmtLst.data()),
        noted(&filled) {}

  U8* toFill(const MfPlace& place) const {
    U8* record = recordAt(str, place);
    if (blank == MfBlank::FlagOnly) std::memset(record, 0, place.desc->size);
    if (noted != nullptr) noted->add(static_cast<std::size_t>(&place - places));
    return record;
  }

  void* str;
  MfBlank blank;
  const MfPlace* places = nullptr;
  MfPlaceSet* noted = nullptr;
};

// These fill the places of a target. The variant's column is worked out once for all the places.

void mfCnvElmts(Target dst, MfMsgIdx dstIdx, MfMode mode, VariantColumn column) {
  if (mode == MfMode::Clear) return;
  for (const MfPlace& place : mfRow(dstIdx).elmtLst) {
    if (!place.mayBeMandatory || !place.desc->is(kMandatory, column)) continue;
    mfFillTkns(*place.desc, dst.toFill(place), column);
  }
}

// Between two structures of one layout each place takes its own: a search would find no other.
void mfCopyElmts(Target dst, MfElmtLst list, const void* src, VariantColumn column) {
  eachPlaceInUse(list, src, false, [&](const MfPlace& place, std::size_t /*at*/) {
    if (!place.desc->is(kNotInVariant, column)) {
      mfFillTkns(*place.desc, dst.toFill(place), recordAt(src, place));
    }
    return true;
  });
}

// Each place of the target takes, in its order, the next of its element that the source supplies.
void mfSupplyElmts(Target dst, MfElmtLst list, MfSource src, VariantColumn column) {
  Supply supply(src, column);
  for (const MfPlace& place : list) {
    if (place.desc->is(kNotInVariant, column)) continue;
    const U8* record = supply.take(*place.desc);
    if (record != nullptr && *record != QVL_ABSENT) {
      mfFillTkns(*place.desc, dst.toFill(place), record);
    }
  }
}

// An element that has one place in each structure can go nowhere else, so only the places present
// are looked at. Where an element present has several places in either, the order decides.
void mfCnvElmts(Target dst, MfMsgIdx dstIdx, MfSource src, VariantColumn column) {
  const MfElmtLst to = mfRow(dstIdx).elmtLst;
  const MfElmtLst from = mfRow(src.idx).elmtLst;
  if (to.data() == from.data()) return mfCopyElmts(dst, to, src.str, column);
  struct Move {
    U8 from;
    U8 to;
  };
  std::array<Move, kMaxPlaces> moves;
  std::size_t count = 0;
  const bool eachAlone =
      eachPlaceInUse(from, src.str, false, [&](const MfPlace& place, std::size_t at) {
        if (!place.isAlone) return false;
        const U8 target = placeOf(dstIdx, to, *place.desc);
        if (target == kNoPlace) return true;
        if (!to[target].isAlone) return false;
        if (place.desc->is(kNotInVariant, column) || to[target].desc->is(kNotInVariant, column)) {
          return true;
        }
        moves[count++] = {static_cast<U8>(at), target};
        return true;
      });
  if (!eachAlone) return mfSupplyElmts(dst, to, src, column);
  for (const Move& move : std::span(moves).first(count)) {
    const MfPlace& target = to[move.to];
    mfFillTkns(*target.desc, dst.toFill(target), recordAt(src.str, from[move.from]));
  }
}

}  // namespace

// As mfSupplyElmts takes them, which the shorter ways of mfCnvElmts take too.
MfPlaceMap mfPlacesTaken(MfMsgIdx dstIdx, MfSource src, U8 swtch) {
  const VariantColumn column(swtch);
  const MfElmtLst to = mfRow(dstIdx).elmtLst;
  MfPlaceMap taken;
  taken.fill(kNoPlace);
  Supply supply(src, column);
  for (std::size_t at = 0; at < to.size(); ++at) {
    if (!to[at].desc->is(kNotInVariant, column)) taken[at] = supply.takePlace(*to[at].desc);
  }
  return taken;
}

void mfCnvMsg(MfMsgStr& dst, MfMsgIdx dstIdx, MfMode mode, U8 swtch, MfBlank blank) {
  mfCnvElmts(Target(&dst, dstIdx, blank), dstIdx, mode, VariantColumn(swtch));
}

void mfCnvMsg(MfMsgStr& dst, MfMsgIdx dstIdx, MfSource src, U8 swtch, MfBlank blank) {
  mfCnvElmts(Target(&dst, dstIdx, blank), dstIdx, src, VariantColumn(swtch));
}

MfPlaceSet mfCnvPlaces(MfMsgStr& dst, MfMsgIdx dstIdx, MfSource src, U8 swtch) {
  MfPlaceSet filled;
  mfCnvElmts(Target(&dst, dstIdx, filled), dstIdx, src, VariantColumn(swtch));
  return filled;
}

// An event goes to a reader who may look at any octet of it.
void mfCnvEvnt(MfEvnt dst, MfMode mode, U8 swtch) {
  mfCnvElmts(Target(dst.str, dst.idx, MfBlank::Whole), dst.idx, mode, VariantColumn(swtch));
}

void mfCnvEvnt(MfEvnt dst, MfSource src, U8 swtch) {
  mfCnvElmts(Target(dst.str, dst.idx, MfBlank::Whole), dst.idx, src, VariantColumn(swtch));
}

void mfFillElmt(const MfElmtDesc& desc, void* dst, MfMode mode, U8 swtch) {
  std::memset(dst, 0, desc.size);
  if (mode == MfMode::Defaults) mfFillTkns(desc, static_cast<U8*>(dst), VariantColumn(swtch));
}

// A record filled from itself is built aside.
void mfFillElmt(const MfElmtDesc& desc, void* dst, const void* src) {
  if (dst != src) {
    std::memset(dst, 0, desc.size);
    mfFillTkns(desc, static_cast<U8*>(dst), static_cast<const U8*>(src));
    return;
  }
  alignas(TknU32) std::array<U8, kMaxRecordSize> copy;
  std::memset(copy.data(), 0, desc.size);
  mfFillTkns(desc, copy.data(), static_cast<const U8*>(src));
  std::memcpy(dst, copy.data(), desc.size);
}

void* mfFindElmt(const MfElmtDesc& desc, MfMsgStr& msg, MfMsgIdx msgIdx) {
  const MfElmtLst list = mfRow(msgIdx).elmtLst;
  const U8 at = placeOf(msgIdx, list, desc);
  return at != kNoPlace ? recordAt(&msg, list[at]) : nullptr;
}

}  // namespace qvl
