// The hash list's bins and hash functions.
#include "common/hash_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <optional>
#include <span>

#include "qvl_isdn/services.h"

namespace qvl {
namespace {

using Key = std::span<const U8>;

constexpr U8 kNoRegion = 255;

// This is a view and not a copy, so the octets must stay valid while it is used.
Key keyOf(const void* key, U16 keyLen) { return {static_cast<const U8*>(key), keyLen}; }

// A key of fixed size is read whole, whatever length is given for it.
template <typename Integer>
Integer valueOf(Key key) {
  // Copying the octets avoids a misaligned read, as a key may start at any address. The value has
  // the machine's own octet order, unlike that of bigEndianWord.
  Integer value;
  std::memcpy(&value, key.data(), sizeof value);
  return value;
}

// The octets 97 and 98 with factor 31 give 97 * 31 + 98 = 3105. Long keys wrap modulo 2^32.
U32 polynomial(Key key, U32 factor) {
  return std::accumulate(key.begin(), key.end(), U32{0},
                         [factor](U32 hash, U8 octet) { return hash * factor + octet; });
}

U32 bigEndianWord(const U8* octets) { return polynomial({octets, sizeof(U32)}, 256); }

// The top bits of the product's low 24.
U32 multiplicative(U32 value, U16 nmbBins) {
  constexpr U32 kGoldenRatio24 = 0x9E377A;
  constexpr int kProductBits = 24;
  // The shift is right only for a power of two, which cmHashInit enforces. With 8 bins it is 24 -
  // 3 = 21, so value 1 gives 4. Value 2 gives 9, whose bit above the low 24 of the product is
  // removed by the modulo in binOf, leaving bin 1.
  return (value * kGoldenRatio24) >> (kProductBits - std::countr_zero(nmbBins));
}

// Each of the three words in turn loses the other two and takes in a shifted copy of the last.
void mix(std::array<U32, 3>& words) {
  constexpr std::array kShifts{13, 8, 13, 12, 16, 5, 3, 10, 15};
  for (std::size_t round = 0; round < kShifts.size(); ++round) {
    U32& word = words[round % 3];
    // `last` is the word that the round before changed: round 0 shifts word 2 right by 13 into
    // word 0, then round 1 shifts word 0 left by 8 into word 1.
    const U32 last = words[(round + 2) % 3];
    word -= words[(round + 1) % 3] + last;
    word ^= round % 3 == 1 ? last << kShifts[round] : last >> kShifts[round];
  }
}

// Jenkins' lookup2: blocks of twelve octets are added to three words, low octet first, and mixed.
U32 lookup2(Key key) {
  constexpr U32 kGoldenRatio = 0x9E3779B9;
  constexpr U32 kInitialValue = 0x12345678;
  constexpr std::size_t kBlock = 12;
  constexpr std::size_t kLengthPlace = 8;
  std::array<U32, 3> words{kGoldenRatio, kGoldenRatio, kInitialValue};
  const auto add = [&words](std::size_t place, U32 value) {
    words[place / 4] += value << (8 * (place % 4));
  };
  Key rest = key;
  for (; rest.size() >= kBlock; rest = rest.subspan(kBlock)) {
    for (std::size_t i = 0; i < kBlock; ++i) add(i, rest[i]);
    mix(words);
  }
  // In the last, short block the octets make way for the key's length.
  add(kLengthPlace, key.size());
  // Place 8 is taken by the length, so octets 8 to 10 move up to places 9 to 11. At most 11 octets
  // are left here, which just fills the block.
  for (std::size_t i = 0; i < rest.size(); ++i) add(i < kLengthPlace ? i : i + 1, rest[i]);
  mix(words);
  return words[2];
}

std::optional<U32> hashOf(const CmHashList& list, Key key) {
  switch (list.keyType) {
    case HashKeyType::Multiplicative: return multiplicative(valueOf<U32>(key), list.nmbBins);
    case HashKeyType::BinIndex: {
      // The key is the bin number itself. Without the range check, the modulo in binOf would
      // quietly put 10 into bin 2 of a list with 8 bins.
      const S16 bin = valueOf<S16>(key);
      if (bin < 0 || bin >= list.nmbBins) return std::nullopt;
      return bin;
    }
    case HashKeyType::String: return polynomial(key, 31);
    case HashKeyType::U32Value: return valueOf<U32>(key);
    case HashKeyType::Unsigned:
      if (key.size() == sizeof(U8)) return valueOf<U8>(key);
      if (key.size() == sizeof(U16)) return valueOf<U16>(key);
      if (key.size() == sizeof(U32)) return valueOf<U32>(key);
      return std::nullopt;
    case HashKeyType::TwoWords:
      // Eight octets are read whatever the key's length. Swapping the two words gives the same
      // bin, and findIn then tells the keys apart.
      return bigEndianWord(key.data()) + bigEndianWord(key.data() + sizeof(U32));
    case HashKeyType::Mixed: return lookup2(key);
    case HashKeyType::OctetSum: break;
  }
  return polynomial(key, 1);
}

// Null for a key that the list cannot place.
CmHashLink* binOf(const CmHashList& list, Key key) {
  // This also keeps the modulo below from dividing by zero in a list without bins.
  if (list.nmbBins == 0 || key.empty()) return nullptr;
  const std::optional<U32> hash = hashOf(list, key);
  return hash ? &list.bins[*hash % list.nmbBins] : nullptr;
}

// Taking and releasing the bins must use the same size, since SPutSBuf checks it.
U32 sizeOfBins(U16 nmbBins) { return nmbBins * sizeof(CmHashLink); }

// The entry lies inside the caller's record, `offset` octets from its start, so the list allocates
// nothing per record.
CmHashEnt& entryOf(const CmHashList& list, void* record) {
  return *reinterpret_cast<CmHashEnt*>(static_cast<U8*>(record) + list.offset);
}

void* recordOf(const CmHashList& list, CmHashLink* link) {
  return reinterpret_cast<U8*>(link) - list.offset;
}

// The bin's entry with this key, after `skip` others with it; null if there is none.
CmHashLink* findIn(CmHashLink& bin, Key key, U16 skip) {
  // A bin is a ring whose head is a bare link without a key. Reaching the head again ends the
  // search, and it must never be read as an entry.
  for (CmHashLink* link = bin.next; link != &bin; link = link->next) {
    const auto& entry = *reinterpret_cast<const CmHashEnt*>(link);
    // `skip` counts down only on equal keys: with 1, the first match is passed over and the second
    // is returned.
    if (std::ranges::equal(keyOf(entry.key, entry.keyLen), key) && skip-- == 0) return link;
  }
  return nullptr;
}

}  // namespace

Result cmHashInit(CmHashList* list, U16 nmbBins, U16 offset, bool duplicates, HashKeyType keyType,
                  U8 region, U8 pool) {
  if (list == nullptr) return kFailed;
  *list = {.region = region,
           .pool = pool,
           .offset = offset,
           .duplicates = duplicates,
           .keyType = keyType};
  // Zero is not a power of two, so this key type also refuses a list without bins; other types
  // accept one, in which inserting and finding fail.
  if (keyType == HashKeyType::Multiplicative && !std::has_single_bit(nmbBins)) return kFailed;
  if (nmbBins == 0) return kOk;

  U8* block = nullptr;
  if (SGetSBuf(region, pool, &block, sizeOfBins(nmbBins)) != kOk) return kFailed;
  list->bins = reinterpret_cast<CmHashLink*>(block);
  list->nmbBins = nmbBins;
  // The memory arrives unzeroed. An empty bin points to itself both ways, so linking and unlinking
  // need no null case.
  for (CmHashLink& bin : std::span(list->bins, nmbBins)) bin = {&bin, &bin};
  return kOk;
}

Result cmHashDeinit(CmHashList* list) {
  if (list == nullptr) return kFailed;
  if (list->bins != nullptr) {
    SPutSBuf(list->region, list->pool, reinterpret_cast<U8*>(list->bins),
             sizeOfBins(list->nmbBins));
  }
  *list = {.region = kNoRegion};
  return kOk;
}

// The key's address is stored, not its octets, so the key must stay in place and unchanged while
// the record is in the list.
Result cmHashInsert(CmHashList* list, void* record, const void* key, U16 keyLen) {
  if (list == nullptr || record == nullptr || key == nullptr) return kFailed;
  CmHashLink* const bin = binOf(*list, keyOf(key, keyLen));
  if (bin == nullptr) return kFailed;
  if (!list->duplicates && findIn(*bin, keyOf(key, keyLen), 0) != nullptr) return kDuplicateKey;

  CmHashEnt& entry = entryOf(*list, record);
  entry = {{bin, bin->prev}, key, keyLen, static_cast<U16>(bin - list->bins)};
  // New entries go to the tail, so equal keys are found in order of insertion. The old tail must
  // be linked before `bin->prev` is overwritten, or it would be lost.
  bin->prev->next = &entry.link;
  bin->prev = &entry.link;
  ++list->nmbEnt;
  return kOk;
}

Result cmHashDelete(CmHashList* list, void* record) {
  if (list == nullptr || record == nullptr) return kFailed;
  CmHashEnt& entry = entryOf(*list, record);
  // Null links mean that the record is in no list. Clearing the entry below makes a second delete
  // end here without lowering the count again.
  if (entry.link.next == nullptr || entry.link.prev == nullptr) return kOk;
  entry.link.prev->next = entry.link.next;
  entry.link.next->prev = entry.link.prev;
  entry = {};
  --list->nmbEnt;
  return kOk;
}

Result cmHashFind(const CmHashList* list, const void* key, U16 keyLen, U16 seqNmb, void** record) {
  if (list == nullptr || key == nullptr || record == nullptr) return kFailed;
  CmHashLink* const bin = binOf(*list, keyOf(key, keyLen));
  if (bin == nullptr) return kFailed;
  CmHashLink* const link = findIn(*bin, keyOf(key, keyLen), list->duplicates ? seqNmb : 0);
  if (link == nullptr) return kFailed;
  *record = recordOf(*list, link);
  return kOk;
}

Result cmHashGetNext(const CmHashList* list, void* previous, void** record) {
  if (list == nullptr || record == nullptr) return kFailed;
  const CmHashEnt* after = previous != nullptr ? &entryOf(*list, previous) : nullptr;
  // A deleted record has lost its links and cannot continue the walk, so get the next record
  // before deleting the current one.
  if (after != nullptr && after->link.next == nullptr) return kFailed;

  for (U16 index = after != nullptr ? after->hashVal : 0; index < list->nmbBins; ++index) {
    const CmHashLink& bin = list->bins[index];
    CmHashLink* const next = after != nullptr ? after->link.next : bin.next;
    if (next != &bin) {
      *record = recordOf(*list, next);
      return kOk;
    }
    // Only the bin of `previous` is entered in the middle; later bins start at their head.
    after = nullptr;
  }
  return kNothingThere;
}

}  // namespace qvl
