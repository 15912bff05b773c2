// Reading and writing the records of a structure through their descriptors.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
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
