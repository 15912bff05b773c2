// A hash list over its user's records: the entry and the key both lie in the record, so nothing is
// allocated but the bins. A list takes no lock.
#pragma once

#include "platform/types.h"

namespace qvl {

constexpr Result kDuplicateKey = 12;

// How a key is read and turned into a bin. Any other value acts like OctetSum.
enum class HashKeyType : U16 {
  OctetSum = 0,
  Multiplicative = 1,  // a U32; the number of bins must be a power of two
  BinIndex = 2,        // an S16 that is the bin itself
  String = 3,
  U32Value = 4,
  Unsigned = 5,  // an integer of 1, 2 or 4 octets
  TwoWords = 6,  // 8 octets, added as two big-endian words
  Mixed = 7,     // any octets, thoroughly mixed
};

// A place in a bin's ring.
struct CmHashLink {
  CmHashLink* next;
  CmHashLink* prev;
};

// In no list when zeroed.
struct CmHashEnt {
  CmHashLink link;
  const void* key;  // stays unchanged while the record is listed
  U16 keyLen;
  U16 hashVal;  // the bin
};

// Empty, and refusing records, when zeroed.
struct CmHashList {
  CmHashLink* bins;
  U8 region;
  U8 pool;
  U16 nmbBins;
  U16 nmbEnt;
  U16 offset;  // of the CmHashEnt in a record
  bool duplicates;
  HashKeyType keyType;
};

// All of these fail for a null argument, and those with a key for a length of 0 or for a key that
// the key type cannot place.
Result cmHashInit(CmHashList* list, U16 nmbBins, U16 offset, bool duplicates, HashKeyType keyType,
                  U8 region, U8 pool);

// Returns the bins. Records that are still listed are not touched.
Result cmHashDeinit(CmHashList* list);

// kDuplicateKey if the list takes no duplicates and holds the key already.
Result cmHashInsert(CmHashList* list, void* record, const void* key, U16 keyLen);

// Succeeds also for a record that is in no list.
Result cmHashDelete(CmHashList* list, void* record);

// In a list with duplicates `seqNmb` counts the key's records from 0, in the order of insertion.
// kFailed if there is no such record.
Result cmHashFind(const CmHashList* list, const void* key, U16 keyLen, U16 seqNmb, void** record);

// The listed record after `previous`, or the first if that is null; kNothingThere after the last.
// kFailed if `previous` is in no list.
Result cmHashGetNext(const CmHashList* list, void* previous, void** record);

}  // namespace qvl
