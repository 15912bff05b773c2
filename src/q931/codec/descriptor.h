// The descriptors: all that the engine knows about messages, elements and tokens.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "platform/types.h"
#include "q931/codec/codec.h"
#include "q931/codec/variant.h"
#include "qvl_isdn/element_values.h"

namespace qvl {

// Where a variant's values stand in every ByVariant: a variant that is not known reads as variant
// 0. Worked out once, it serves a whole run.
struct VariantColumn {
  constexpr explicit VariantColumn(U8 swtch) : at(kKnownVariants.has(swtch) ? swtch : 0) {}
  U8 at;
};

// One value for each variant.
template <typename Value>
class ByVariant {
 public:
  constexpr ByVariant(const Value& usual = {}) { values_.fill(usual); }

  constexpr ByVariant in(VariantSet variants, const Value& value) const {
    ByVariant changed = *this;
    for (U8 swtch = 0; swtch < kNmbVariants; ++swtch) {
      if (variants.has(swtch)) changed.values_[swtch] = value;
    }
    return changed;
  }

  constexpr const Value& operator[](U8 swtch) const { return (*this)[VariantColumn(swtch)]; }
  constexpr const Value& operator[](VariantColumn column) const { return values_[column.at]; }

  // Whether the value of any variant, known or not, passes `test`.
  template <typename Test>
  constexpr bool any(Test test) const {
    for (const Value& value : values_) {
      if (test(value)) return true;
    }
    return false;
  }

 private:
  static constexpr U8 kNmbVariants = 20;
  std::array<Value, kNmbVariants> values_{};
};

// The values that a token may have.
class MfValLst {
 public:
  constexpr MfValLst() = default;
  constexpr MfValLst(std::initializer_list<U8> values) {
    for (const U8 value : values) words_[value / kWordBits] |= U64{1} << (value % kWordBits);
  }

  constexpr bool has(U32 value) const {
    return value / kWordBits < words_.size() &&
           ((words_[value / kWordBits] >> (value % kWordBits)) & 1U) != 0;
  }
  constexpr bool empty() const {
    for (const U64 word : words_) {
      if (word != 0) return false;
    }
    return true;
  }

 private:
  static constexpr U32 kWordBits = 64;
  std::array<U64, 4> words_{};
};

enum class MfTknType : U8 {
  LowFirst = 1,        // 2 to 4 octets, low octet first, within a range
  ListedLowFirst = 2,  // the same, and from a list
  RangedBits = 3,      // some bits of an octet, within a range
  ListedBits = 4,      // some bits of an octet, from a list
  Word = 5,            // 1 or 2 octets
  Delay = 7,           // 2 + 7 + 7 bits in three octets
  Long = 8,            // 4 octets
  Octets132 = 10,      // strings, with the most octets that they may have
  Ia5Text132 = 11,
  Triple = 12,  // up to 3 octets
  Octets255 = 14,
  Octets22 = 15,
  Ia5Text22 = 16,
  Octets32 = 17,
};

constexpr bool isBitField(MfTknType type) {
  return type == MfTknType::RangedBits || type == MfTknType::ListedBits;
}

constexpr bool isIa5(MfTknType type) {
  return type == MfTknType::Ia5Text132 || type == MfTknType::Ia5Text22;
}

// 0 for a token that is no string.
constexpr std::size_t stringLimit(MfTknType type) {
  switch (type) {
    case MfTknType::Octets132:
    case MfTknType::Ia5Text132: return 132;
    case MfTknType::Octets255: return 255;
    case MfTknType::Octets22:
    case MfTknType::Ia5Text22: return 22;
    case MfTknType::Octets32: return 32;
    default: return 0;
  }
}

enum MfTknFlag : U32 {
  kEndsOctet = 0x1,
  kEndsOctetExt = 0x2,   // ...and bit 8 says whether an extension octet follows
  kRemembered = 0x4,     // whether it is non-zero goes onto the value ring
  kInExtension = 0x8,    // lies in an extension octet
  kIfRemembered = 0x10,  // exists only if ring entry `ringIdx` is set
  kTakesRest = 0x20,     // as long as what is left of the element
  kIsCount = 0x40,       // counts the octets of the kCounted tokens after it
  kCounted = 0x80,
  kRequired = 0x400,
  kEndsAtBit8 = 0x800,  // a string, unless the ring entry in the high nibble of `ringIdx` is set
  kIsMsgType = 0x1000,
  kIfHookTakes = 0x2000,    // read, and given back unless its hook takes the octet for it
  kIsSelector = 0x4000,     // chooses between the two forms of octet 5b...
  kInV110Form = 0x8000,     // ...this one
  kInV120Form = 0x10000,    // ...and this one
  kProbed = 0x20000,        // its hook says first whether the octet is meant for it...
  kIfProbeHeld = 0x40000,   // ...and for these
  kHookShapes = 0x80000,    // its hook sets its form: a Word of 7-bit octets, a rewritten string
  kInGroups = 0x400000,     // a Triple of 7-bit groups, the low one first, ended by bit 8
  kIfCondition = 0x800000,  // a Triple that exists only while inCondHook says so
};

struct MfRun;

// A hook answers Ok to accept. It may change the value.
using MfTknHook = MfErrCode (*)(MfRun& run, U32& value);

enum class MfStage : U8 { Read, ToBeWritten, Written };
using MfStringHook = MfErrCode (*)(MfRun& run, MfStage stage, std::span<const U8>& octets);

// The way of the codec through a present token.
enum class MfTknRoute : U8 { Integer, Bits, String };

// What the tokens from one to the end of its list may say must be there, in the decoder's terms.
// Once an element's octets have run out the decoder's state stands still, so this tells at once
// whether a token left is missed.
struct MfPromises {
  bool required = false;     // a kRequired token
  bool inExtension = false;  // one in an extension octet, promised unless the last octet ended it
  bool counted = false;      // a kCounted one, promised while the count is not used up
  U16 rings = 0;             // kIfRemembered ones, promised while their ring entry is set

  constexpr bool operator==(const MfPromises&) const = default;
};

struct MfTknDesc {
  MfTknType tknType{};
  U8 bitPos = 0;
  U8 ringIdx = 0;
  bool hasDflt = true;
  U16 offset = 0;  // of its slot in the record
  U16 slotSize = 0;
  U16 valueSize = 0;  // of the slot's `val`
  U16 minLen = 0;     // in octets; for a bit field both are its width
  U16 maxLen = 0;
  // Worked out from the type and the flags when the token list compiles, so that the codec looks
  // at one field for each:
  MfTknRoute route = MfTknRoute::Integer;
  bool opensOctet = false;      // bit 8 of the octet before it is cleared: an extension follows
  bool mayBeLeftOut = false;    // the tokens before it may say that it is not there
  bool mayBePromised = false;   // the tokens before it may say that it must be there
  MfPromises promisedFromHere;  // by this token and those after it
  U32 mask = 0;                 // cuts a received value, unless 0
  U32 minVal = 0;
  U32 maxVal = 0;
  U32 tknFlags = 0;
  ByVariant<U8> dflt;
  const ByVariant<MfValLst>* valLst = nullptr;
  MfTknHook tknHook = nullptr;
  MfStringHook stringHook = nullptr;

  constexpr bool is(U32 flags) const { return (tknFlags & flags) != 0; }

  // Whether the variant's element has the field at all: one that allows no value in it has not.
  constexpr bool existsIn(VariantColumn column) const {
    return valLst == nullptr || !(*valLst)[column].empty();
  }

  // Whether the token's octet is in an element whose layer 1 protocol is `layer1`: only the rate
  // adaptions that define octet 5b have it (Q.931 4.5.5), V.110 (with I.460 and X.30) in one form
  // and V.120 in the other, and a rate adaption that is not ITU-T's in a form of its own, whose
  // octet is read in the V.110 form's place. With any other protocol octet 5c follows octet 5a.
  constexpr bool hasOctetFor(U8 layer1) const {
    if (is(kInV110Form)) {
      return layer1 == QVL_L1_PROTOCOL_V110 || layer1 == QVL_L1_PROTOCOL_NON_ITU_ADAPTION;
    }
    return !is(kInV120Form) || layer1 == QVL_L1_PROTOCOL_V120;
  }

  constexpr MfTknRoute routeOf() const {
    if (stringLimit(tknType) != 0) return MfTknRoute::String;
    return isBitField(tknType) ? MfTknRoute::Bits : MfTknRoute::Integer;
  }
  // A token in an extension octet opens the octet before it, unless it depends on the ring; a
  // string only when it takes the rest of the element.
  constexpr bool opensOctetOf() const {
    return is(kInExtension) && !is(kIfRemembered) &&
           (routeOf() != MfTknRoute::String || is(kTakesRest));
  }
  // What the decoder's tests of the tokens before can say of this one. A ranged bit field may be
  // the one that a hook has said is not there.
  constexpr bool mayBeLeftOutOf() const {
    return tknType == MfTknType::RangedBits || (is(kCounted) && isBitField(tknType)) ||
           is(kIfRemembered | kInExtension | kInV110Form | kInV120Form | kIfCondition |
              kIfProbeHeld);
  }
  constexpr bool mayBePromisedOf() const {
    return is(kRequired | kIfRemembered | kInExtension | kCounted);
  }
  // Adds this token to what the tokens after it promise. The tests are the decoder's, in its order.
  constexpr MfPromises promisedWith(MfPromises after) const {
    if (is(kRequired)) {
      after.required = true;
    } else if (is(kIfRemembered)) {
      after.rings |= static_cast<U16>(1U << (ringIdx & kRingIdxBits));
    } else if (is(kInExtension)) {
      after.inExtension = true;
    } else if (is(kCounted)) {
      after.counted = true;
    }
    return after;
  }

  static constexpr U8 kRingIdxBits = 0x0F;
};

// What a list promises from each of its tokens on, worked out from its end.
constexpr void notePromises(std::span<MfTknDesc> tknLst) {
  MfPromises after;
  for (auto token = tknLst.rbegin(); token != tknLst.rend(); ++token) {
    after = token->promisedWith(after);
    token->promisedFromHere = after;
  }
}

enum class MfElmtKind : U8 {
  WithValue = 1,  // a single octet, with a value in its low bits
  Bare = 2,       // a single octet without one
  Variable = 3,   // identifier, length, contents
  Header = 4,
  Rest = 5,  // all that follows a locking shift, as one string
};

enum MfElmtFlag : U16 {
  kNonLocking = 0x1,
  kNotInVariant = 0x4,
  kMandatory = 0x8,
  kToUser = 0x40,
  kToNetwork = 0x80,
  kCircuit = 0x100,  // the bearer classes that it is allowed for
  kPacket = 0x200,
  kThirdClass = 0x400,

  kNeverAllowed = 0,  // recognised, and then refused
  kBothWays = kToUser | kToNetwork,
  kAnyClass = kCircuit | kPacket | kThirdClass,
};

// What an element is the same as in another structure, whatever its place and limits there.
enum class IeElmtIdx : U8 {};

constexpr int kCodesetShift = 8;  // where an `elmtId` has its codeset

struct MfElmtDesc {
  MfElmtKind kind{};
  IeElmtIdx elmtIdx{};
  U16 elmtId = 0;  // a single-octet element: the octet without bit 8 and without its value
  U16 minLen = 0;  // of the contents
  U16 maxLen = 0;
  U16 size = 0;  // of the record
  ByVariant<U16> elmtFlags{kNotInVariant};
  std::span<const MfTknDesc> tknLst;

  constexpr bool is(U16 flags, U8 swtch) const { return (elmtFlags[swtch] & flags) != 0; }
  constexpr bool is(U16 flags, VariantColumn column) const {
    return (elmtFlags[column] & flags) != 0;
  }

  // False when no run, whatever its variant and side, can need the element.
  constexpr bool mayBeMandatory() const {
    return kind == MfElmtKind::Header ||
           elmtFlags.any([](U16 flags) { return (flags & kMandatory) != 0; });
  }
  constexpr bool fits(std::size_t length) const { return length >= minLen && length <= maxLen; }

  // An index may have several record types (Facility has four), which do not convert.
  constexpr bool isSameAs(const MfElmtDesc& other) const {
    return elmtIdx == other.elmtIdx && tknLst.data() == other.tknLst.data();
  }
};

constexpr std::size_t kMaxRecordSize = 384;

constexpr std::size_t kMaxPlaces = 128;
constexpr U8 kNoPlace = 255;
static_assert(kMaxPlaces < kNoPlace);

// An entry of an element list: an element, and where the structure has its record.
struct MfPlace {
  constexpr MfPlace() = default;
  constexpr MfPlace(const MfElmtDesc* element, U16 at)
      : desc(element), offset(at), mayBeMandatory(element->mayBeMandatory()) {}

  const MfElmtDesc* desc = nullptr;
  U16 offset = 0;
  bool mayBeMandatory = false;  // the element's, kept here so that an absent place is passed by
                                // without a look at its descriptor
  // Worked out when the list compiles:
  U8 nextOfIndex = kNoPlace;        // the next place of the list with the same element index
  bool isAlone = true;              // no other place of the list has the same element
  bool blockMayBeMandatory = true;  // at the first place of each kPlaceBlock: any of them may be
  U8 toMandatory = 0;  // how far on the next place stands that a run may count as mandatory (one
                       // whose element may be, or Channel identification), or the end of the list
};

// A list's places are looked at in blocks of this many, so that a block whose places are all absent
// and none of them may be mandatory is passed by with one test.
constexpr std::size_t kPlaceBlock = 8;

using MfElmtLst = std::span<const MfPlace>;

// The first place of each element index in a list, or kNoPlace.
using MfFirstPlaces = std::array<U8, 1U << (8 * sizeof(IeElmtIdx))>;

inline constexpr MfFirstPlaces kNoPlaces = [] {
  MfFirstPlaces none{};
  none.fill(kNoPlace);
  return none;
}();

// The bearer classes have the bits that they have in MfCbFlag.
enum MfMsgFlag : U8 {
  kNoSuchMessage = 0x1,
  kCircuitCalls = kMfCircuitMode,
  kPacketCalls = kMfPacketMode,
  kThirdClassCalls = kMfThirdClass,

  kAllCalls = kCircuitCalls | kPacketCalls | kThirdClassCalls,
};

// Clears every octet of a row's own structure, and nothing of a larger union around it.
using MfClearFn = void (*)(void* structure);

inline void mfClearNothing(void*) {}  // for a row without elements

struct MfMsgDesc {
  MfMsgIdx msgIdx = MfMsgIdx::None;
  U8 msgType = 0;
  MfElmtLst elmtLst;
  ByVariant<U8> msgFlags;
  ByVariant<U8> protDisc{kCallControlProtDisc};
  MfClearFn clear = mfClearNothing;  // its structure's size is the compiler's, so it is inlined
};

extern const MfElmtLst mfHdrElmtLst;
extern const std::array<MfMsgDesc, kNmbMsg> mfMsgTbl;
extern const std::array<MfMsgDesc, kNmbEvnt> mfEvntTbl;

// The rows of the message table that have each message type, chained in the order of the table,
// so that a lookup meets only those.
struct MfRowsOfType {
  static constexpr U8 kNone = 255;
  std::array<U8, 1U << 8> first;  // by message type
  std::array<U8, kNmbMsg> next;   // by row
};
extern const MfRowsOfType mfRowsOfType;

inline constexpr MfMsgDesc kNoRow{};

// The row of either table. An index beyond both gives a row without elements. Inline: each
// conversion and each event check asks for two or three rows.
inline const MfMsgDesc& mfRow(MfMsgIdx idx) {
  if (raw(idx) < kNmbMsg) return mfMsgTbl[raw(idx)];
  if (raw(idx) < kNmbMsg + kNmbEvnt) return mfEvntTbl[raw(idx) - kNmbMsg];
  return kNoRow;
}

// Where the element list of that row has the first place of each element index.
const MfFirstPlaces& mfFirstPlaces(MfMsgIdx idx);

}  // namespace qvl
