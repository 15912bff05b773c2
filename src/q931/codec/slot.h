// Reading and writing the records of a structure through their descriptors.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

#include "q931/codec/descriptor.h"
#include "qvl_isdn/tokens.h"

namespace qvl {

// A record, and each of its slots, begins with its present flag.
static_assert(offsetof(ElmtHdr, pres) == 0 && offsetof(TknStr256, pres) == 0);

inline U8* recordAt(void* structure, const MfPlace& place) {
  return static_cast<U8*>(structure) + place.offset;
}

inline const U8* recordAt(const void* structure, const MfPlace& place) {
  return static_cast<const U8*>(structure) + place.offset;
}

constexpr bool isPresentFlag(U8 pres) { return pres <= QVL_PRESENT_DEFAULT; }

inline U8 presenceOf(const U8* record, const MfTknDesc& token) { return record[token.offset]; }

inline U32 loadValue(const U8* record, const MfTknDesc& token) {
  const U8* slot = record + token.offset;
  switch (token.valueSize) {
    case sizeof(U8): return reinterpret_cast<const TknU8*>(slot)->val;
    case sizeof(U16): return reinterpret_cast<const TknU16*>(slot)->val;
    default: return reinterpret_cast<const TknU32*>(slot)->val;
  }
}

inline void storeValue(U8* record, const MfTknDesc& token, U8 pres, U32 value) {
  U8* slot = record + token.offset;
  *slot = pres;
  switch (token.valueSize) {
    case sizeof(U8): reinterpret_cast<TknU8*>(slot)->val = static_cast<U8>(value); break;
    case sizeof(U16): reinterpret_cast<TknU16*>(slot)->val = static_cast<U16>(value); break;
    default: reinterpret_cast<TknU32*>(slot)->val = value;
  }
}

// Calls `visit(place, at)` on each place of `list` in turn whose record is not absent, and with
// `mandatoryToo` on each that may be mandatory as well; stops when it answers false. Most places
// of a structure are absent, so they are passed by a block at a time.
template <typename Visit>
bool eachPlaceInUse(MfElmtLst list, const void* structure, bool mandatoryToo, Visit visit) {
  const U8* records = static_cast<const U8*>(structure);
  const auto look = [&](std::size_t at) {
    const MfPlace& place = list[at];
    const bool inUse =
        records[place.offset] != QVL_ABSENT || (mandatoryToo && place.mayBeMandatory);
    return !inUse || visit(place, at);
  };
  const std::size_t blocksEnd = list.size() - list.size() % kPlaceBlock;
  std::size_t at = 0;
  for (; at < blocksEnd; at += kPlaceBlock) {
    // A block that may hold a mandatory place is looked at place by place in any case.
    if (!(mandatoryToo && list[at].blockMayBeMandatory)) {
      U8 presence = QVL_ABSENT;
      for (std::size_t in = at; in < at + kPlaceBlock; ++in) presence |= records[list[in].offset];
      if (presence == QVL_ABSENT) continue;
    }
    for (std::size_t in = at; in < at + kPlaceBlock; ++in) {
      if (!look(in)) return false;
    }
  }
  for (; at < list.size(); ++at) {
    if (!look(at)) return false;
  }
  return true;
}

// For each place of the row `dstIdx`, the place of the source's row whose record a conversion
// from `src` takes for it, present or absent (mfCnvMsg, mfCnvEvnt), or kNoPlace.
using MfPlaceMap = std::array<U8, kMaxPlaces>;
MfPlaceMap mfPlacesTaken(MfMsgIdx dstIdx, MfSource src, U8 swtch);

// The places of a row that a conversion filled.
class MfPlaceSet {
 public:
  void add(std::size_t at) { words_[at / kWordBits] |= U64{1} << (at % kWordBits); }

  // Calls `visit(at)` on each place in the set, in the row's order, until it answers false.
  template <typename Visit>
  bool each(Visit visit) const {
    for (std::size_t word = 0; word < words_.size(); ++word) {
      for (U64 left = words_[word]; left != 0; left &= left - 1) {
        if (!visit((word * kWordBits) + static_cast<std::size_t>(std::countr_zero(left)))) {
          return false;
        }
      }
    }
    return true;
  }

 private:
  static constexpr std::size_t kWordBits = std::numeric_limits<U64>::digits;
  std::array<U64, (kMaxPlaces + kWordBits - 1) / kWordBits> words_{};
};
// mfCnvMsg, writing only the places that it fills, each whole as with MfBlank::FlagOnly, and
// saying which: the others keep what the memory held, present flag too, and only a walk of the
// places filled may read the message.
MfPlaceSet mfCnvPlaces(MfMsgStr& dst, MfMsgIdx dstIdx, MfSource src, U8 swtch);

// The length that a string slot claims, which may be more than it can hold.
inline std::size_t claimedLength(const U8* record, const MfTknDesc& token) {
  return record[token.offset + offsetof(TknStr256, len)];
}

inline std::span<const U8> loadString(const U8* record, const MfTknDesc& token) {
  return {record + token.offset + offsetof(TknStr256, val),
          std::min<std::size_t>(claimedLength(record, token), token.valueSize)};
}

inline void storeString(U8* record, const MfTknDesc& token, U8 pres, std::span<const U8> octets) {
  U8* slot = record + token.offset;
  const std::size_t length = std::min<std::size_t>(octets.size(), token.valueSize);
  *slot = pres;
  slot[offsetof(TknStr256, len)] = static_cast<U8>(length);
  std::copy_n(octets.begin(), length, slot + offsetof(TknStr256, val));
}

}  // namespace qvl
