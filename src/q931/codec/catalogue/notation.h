// The notation that the catalogues are written in.
//
// Tokens and places are given by member, so their offsets and sizes are the compiler's. A list
// that leaves a member out, or has two in the wrong order, does not compile.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "q931/codec/descriptor.h"
#include "qvl_isdn/element_values.h"
#include "qvl_isdn/tokens.h"

namespace qvl::catalogue {

using enum MfTknType;
using enum MfElmtKind;

// Never defined: reaching it stops the compiler at the faulty entry.
void catalogueIsWrong(const char* why);

template <typename Owner>
union Overlay {
  Owner owner;
  U8 octets[sizeof(Owner)];
};

template <typename Owner>
inline constexpr Overlay<Owner> kOverlay{};

// offsetof for a pointer to a member. Every slot and record is a multiple of ElmtHdr in size.
template <typename Owner, typename Member>
constexpr U16 offsetOf(Member Owner::* member) {
  const void* address = &(kOverlay<Owner>.owner.*member);
  U16 offset = 0;
  while (address != &kOverlay<Owner>.octets[offset]) offset += sizeof(ElmtHdr);
  return offset;
}

template <typename Item>
inline constexpr std::size_t kCountOf = 1;
template <typename Item, std::size_t Count>
inline constexpr std::size_t kCountOf<std::array<Item, Count>> = Count;

// One array from single items and arrays of them.
template <typename Item, typename... Parts>
constexpr auto joined(const Parts&... parts) {
  std::array<Item, (kCountOf<Parts> + ...)> all{};
  std::size_t next = 0;
  const auto add = [&](const auto& part) {
    if constexpr (std::is_convertible_v<decltype(part), Item>) {
      all[next++] = part;
    } else {
      for (const Item& item : part) all[next++] = item;
    }
  };
  (add(parts), ...);
  return all;
}

// ---- Tokens ----

using Values = ByVariant<MfValLst>;

constexpr Values usually(const MfValLst& values) { return values; }
inline constexpr Values kNoValues{};

// A token's default is 0 unless it is given another; strings have none.
struct Token : MfTknDesc {
  template <typename Change>
  constexpr Token changed(Change change) const {
    Token token = *this;
    change(token);
    return token;
  }

  constexpr Token with(U32 flags) const {
    return changed([&](Token& token) { token.tknFlags |= flags; });
  }
  constexpr Token with(U32 flags, MfTknHook hook) const {
    return with(flags).changed([&](Token& token) { token.tknHook = hook; });
  }
  constexpr Token with(U32 flags, MfStringHook hook) const {
    return with(flags).changed([&](Token& token) { token.stringHook = hook; });
  }
  constexpr Token with(MfTknHook hook) const { return with(0, hook); }

  // Exists only if that kRemembered token, counted back from 0 for the last, was not 0.
  constexpr Token ifRemembered(U8 back) const {
    return with(kIfRemembered).changed([&](Token& token) { token.ringIdx = back; });
  }
  constexpr Token maskedBy(U32 bits) const {
    return changed([&](Token& token) { token.mask = bits; });
  }
  constexpr Token byDefault(U8 value) const {
    return changed([&](Token& token) { token.dflt = value; });
  }
  constexpr Token byDefaultIn(VariantSet variants, U8 value) const {
    return changed([&](Token& token) { token.dflt = dflt.in(variants, value); });
  }
  constexpr Token withoutDefault() const {
    return changed([](Token& token) { token.hasDflt = false; });
  }
};

struct Limits {
  U32 least;
  U32 most;
};

constexpr Limits range(U32 least, U32 most) { return {least, most}; }
constexpr Limits octets(U32 least, U32 most) { return {least, most}; }

// Bits are numbered 1 to 8, as in Q.931.
struct Bits {
  U8 low;
  U8 high;
};

constexpr Bits bits(U8 low, U8 high) { return {low, high}; }
constexpr Bits bit(U8 number) { return {number, number}; }

template <typename Record, typename Slot>
constexpr Token integer(Slot Record::* member, MfTknType type, Limits length, Limits values) {
  return {{.tknType = type,
           .offset = offsetOf(member),
           .slotSize = sizeof(Slot),
           .valueSize = sizeof(Slot::val),
           .minLen = static_cast<U16>(length.least),
           .maxLen = static_cast<U16>(length.most),
           .minVal = values.least,
           .maxVal = values.most}};
}

template <typename Record, typename Slot>
constexpr Token string(Slot Record::* member, MfTknType type, Limits length) {
  if (stringLimit(type) > sizeof(Slot::val)) catalogueIsWrong("the slot is too small");
  return integer(member, type, length, {}).withoutDefault();
}

template <typename Record>
constexpr Token field(TknU8 Record::* member, Bits place, Limits values) {
  const U32 width = place.high - place.low + 1U;
  Token token = integer(member, MfTknType::RangedBits, {width, width}, values);
  token.bitPos = place.low - 1;
  return token.maskedBy((1U << width) - 1);
}

template <typename Record>
constexpr Token field(TknU8 Record::* member, Bits place, const Values& values) {
  Token token = field(member, place, Limits{});
  token.tknType = MfTknType::ListedBits;
  token.valLst = &values;
  return token;
}

template <typename... Parts>
constexpr auto tokens(const Parts&... parts) {
  auto list = joined<MfTknDesc>(parts...);
  for (MfTknDesc& token : list) {
    token.route = token.routeOf();
    token.opensOctet = token.opensOctetOf();
    token.mayBeLeftOut = token.mayBeLeftOutOf();
    token.mayBePromised = token.mayBePromisedOf();
  }
  notePromises(list);
  return list;
}

// ---- Elements ----

// An element is in no variant until it is said to be.
template <typename Record>
struct Element : MfElmtDesc {
  constexpr Element length(U16 least, U16 most) const {
    Element element = *this;
    element.minLen = least;
    element.maxLen = most;
    return element;
  }
  constexpr Element usually(U16 flags) const { return with(flags); }
  constexpr Element in(VariantSet variants, U16 flags) const {
    return with(elmtFlags.in(variants, flags));
  }
  constexpr Element notIn(VariantSet variants) const { return in(variants, kNotInVariant); }

 private:
  constexpr Element with(const ByVariant<U16>& flags) const {
    Element element = *this;
    element.elmtFlags = flags;
    return element;
  }
};

constexpr U16 inCodeset(U8 codeset, U8 id) {
  return static_cast<U16>(codeset << kCodesetShift | id);
}

// A single-octet element is given by its octet, and has length 1.
template <typename Record>
constexpr Element<Record> element(MfElmtKind kind, U16 id, IeElmtIdx index,
                                  std::span<const MfTknDesc> tknLst = {}) {
  static_assert(sizeof(Record) <= kMaxRecordSize);
  std::size_t end = sizeof(ElmtHdr);
  MfPromises after;
  for (auto token = tknLst.rbegin(); token != tknLst.rend(); ++token) {
    after = token->promisedWith(after);
    if (token->promisedFromHere != after) catalogueIsWrong("a token list is not made by tokens()");
  }
  for (const MfTknDesc& token : tknLst) {
    if (token.offset != end) catalogueIsWrong("a token is missing or out of order");
    if (token.route != token.routeOf() || token.opensOctet != token.opensOctetOf() ||
        token.mayBeLeftOut != token.mayBeLeftOutOf() ||
        token.mayBePromised != token.mayBePromisedOf()) {
      catalogueIsWrong("a token list is not made by tokens()");
    }
    if (token.route == MfTknRoute::Bits && token.valueSize != sizeof(U8)) {
      catalogueIsWrong("a bit field's slot is a TknU8");
    }
    end += token.slotSize;
  }
  if (end != sizeof(Record)) catalogueIsWrong("the last token is missing");
  return {{.kind = kind,
           .elmtIdx = index,
           .elmtId = static_cast<U16>(id & ~U16{kBit8}),
           .minLen = 1,
           .maxLen = 1,
           .size = sizeof(Record),
           .tknLst = tknLst}};
}

template <typename Record>
constexpr Element<Record> element(U16 id, IeElmtIdx index, std::span<const MfTknDesc> tknLst) {
  return element<Record>(MfElmtKind::Variable, id, index, tknLst);
}

// ---- Element lists ----

template <typename Structure, typename Record>
constexpr MfPlace place(Record Structure::* member, const Element<Record>& element) {
  return {&element, offsetOf(member)};
}

// The places of an element that may be repeated.
template <typename Structure, typename Record, std::size_t Count>
constexpr auto place(Record (Structure::*member)[Count], const Element<Record>& first,
                     const Element<Record>& further) {
  std::array<MfPlace, Count> places{};
  for (std::size_t at = 0; at < Count; ++at) {
    places[at] = {at == 0 ? &first : &further,
                  static_cast<U16>(offsetOf(member) + at * sizeof(Record))};
  }
  return places;
}

template <typename Structure, typename Record, std::size_t Count>
constexpr auto place(Record (Structure::*member)[Count], const Element<Record>& each) {
  return place(member, each, each);
}

// The places of a structure, and the clearing of one.
template <typename Structure, std::size_t Count>
struct Layout : std::array<MfPlace, Count> {
  static void clear(void* structure) { std::memset(structure, 0, sizeof(Structure)); }
};

// Chains the places of each element index, in the order of the list.
template <std::size_t Count>
constexpr void indexPlaces(std::array<MfPlace, Count>& places) {
  MfFirstPlaces first = kNoPlaces;
  for (std::size_t at = Count; at-- > 0;) {
    places[at].nextOfIndex =
        std::exchange(first[raw(places[at].desc->elmtIdx)], static_cast<U8>(at));
    for (std::size_t other = 0; other < Count; ++other) {
      if (other != at && places[other].desc->isSameAs(*places[at].desc)) {
        places[at].isAlone = false;
      }
    }
  }
}

// Tells the first place of each block whether any place of the block may be mandatory.
template <std::size_t Count>
constexpr void markBlocks(std::array<MfPlace, Count>& places) {
  for (std::size_t first = 0; first < Count; first += kPlaceBlock) {
    bool mayBeMandatory = false;
    for (std::size_t at = first; at < std::min(first + kPlaceBlock, Count); ++at) {
      mayBeMandatory = mayBeMandatory || places[at].mayBeMandatory;
    }
    places[first].blockMayBeMandatory = mayBeMandatory;
  }
}

// Tells each place how far on the next one stands that the decoder counts as mandatory in some run.
// A terminal must be given the channel of a SETUP, whether the variant asks for it or not.
template <std::size_t Count>
constexpr void markMandatory(std::array<MfPlace, Count>& places) {
  U8 ahead = 0;
  for (std::size_t at = Count; at-- > 0;) {
    const bool counted = places[at].mayBeMandatory || places[at].desc->elmtId == QVL_IE_CHANNEL_ID;
    ahead = counted ? 0 : static_cast<U8>(ahead + 1);
    places[at].toMandatory = ahead;
  }
}

template <typename Structure, typename... Parts>
constexpr auto layout(const Parts&... parts) {
  auto places = joined<MfPlace>(parts...);
  static_assert((kCountOf<Parts> + ...) <= kMaxPlaces);
  std::size_t end = 0;
  for (const MfPlace& entry : places) {
    if (entry.offset != end) catalogueIsWrong("a member is missing or out of order");
    end += entry.desc->size;
  }
  if (end != sizeof(Structure)) catalogueIsWrong("the last member is missing");
  indexPlaces(places);
  markBlocks(places);
  markMandatory(places);
  return Layout<Structure, (kCountOf<Parts> + ...)>{places};
}

// A row of the message or the event table, which clears its structure as the layout's type.
template <typename Structure, std::size_t Count>
constexpr MfMsgDesc row(MfMsgIdx msgIdx, U8 msgType, const Layout<Structure, Count>& places,
                        const ByVariant<U8>& msgFlags = {},
                        const ByVariant<U8>& protDisc = {kCallControlProtDisc}) {
  return {.msgIdx = msgIdx,
          .msgType = msgType,
          .elmtLst = places,
          .msgFlags = msgFlags,
          .protDisc = protDisc,
          .clear = &Layout<Structure, Count>::clear};
}

}  // namespace qvl::catalogue
