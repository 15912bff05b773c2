// The hash list.
#include "common/hash_list.h"

#include <cstddef>

#include "support/message_octets.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

// Exercises the hash list with records that embed their list entry and point to a key kept
// elsewhere. A test calls init, which also gives up the list set up before, and then inserts,
// finds and walks through the fixture's helpers. The full walk also holds the list's own count
// against the records it met.
struct Record {
  Octets* key;
  CmHashEnt entry;
};

class HashList : public ServicesTest {
 protected:
  // Runs after the test's own records are gone, so the deinit must not follow links into them.
  ~HashList() override { cmHashDeinit(&list); }

  Result init(HashKeyType type, U16 bins, bool duplicates = false) {
    // Lets a test call init repeatedly. The first call meets the zeroed `list`, which the deinit
    // has to accept.
    cmHashDeinit(&list);
    return cmHashInit(&list, bins, offsetof(Record, entry), duplicates, type, 0, 0);
  }
  Result insert(Record& record) {
    return cmHashInsert(&list, &record, record.key->data(), record.key->size());
  }
  // `seqNmb` counts from 0 among records with equal keys. Any failure comes back as null.
  void* find(const Octets& key, U16 seqNmb = 0) {
    void* found = nullptr;
    return cmHashFind(&list, key.data(), key.size(), seqNmb, &found) == kOk ? found : nullptr;
  }
  std::vector<void*> all() {
    std::vector<void*> records;
    void* record = nullptr;
    while (cmHashGetNext(&list, record, &record) == kOk) records.push_back(record);
    // The failed call must have left `record` on the last record: a null would start the walk
    // again and give kOk here.
    EXPECT_EQ(cmHashGetNext(&list, record, &record), kNothingThere);
    EXPECT_EQ(list.nmbEnt, records.size());
    return records;
  }

  CmHashList list{};
};

TEST_F(HashList, EachKeyTypeChoosesItsBinOrRefusesTheKey) {
  constexpr int kRefused = -1;
  using enum HashKeyType;
  // Number keys lie low octet first: 88 13 00 00 is 5000, which leaves 904 modulo 1024. For the
  // string, 31 * 0x61 + 0x62 = 3105 leaves 33; the octet sum is 0x61 + 0x62 = 195, also for the
  // unknown type 99.
  const struct {
    HashKeyType type;
    U16 bins;
    const char* key;
    int bin;
  } cases[] = {
      {U32Value, 1024, "88 13 00 00", 904},
      {U32Value, 1000, "C4 09 00 00", 500},
      {U32Value, 0, "01 00 00 00", kRefused},
      {String, 1024, "61 62", 33},
      {OctetSum, 1024, "61 62", 195},
      {HashKeyType{99}, 1024, "61 62", 195},
      {TwoWords, 4, "00 00 00 01 00 00 00 02", 3},
      {Multiplicative, 256, "02 00 00 00", 0x3C},  // of the product 0x13C6EF4
      {BinIndex, 8, "07 00", 7},
      {BinIndex, 8, "08 00", kRefused},
      {BinIndex, 8, "FF FF", kRefused},
      {Unsigned, 1000, "FF", 255},
      {Unsigned, 1000, "FF FF", 535},
      {Unsigned, 1000, "FF FF FF FF", 295},
      {Unsigned, 1000, "FF FF FF", kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(init(c.type, c.bins), kOk);
    Octets key = hex(c.key);
    Record record{&key};
    // A refusal comes from the insertion, since init accepts even 0 bins.
    EXPECT_EQ(insert(record) == kOk ? record.entry.hashVal : kRefused, c.bin);
    EXPECT_EQ(find(key), c.bin == kRefused ? nullptr : &record);
  }
}

TEST_F(HashList, KeysThatDifferOnlyInLengthAreToldApart) {
  std::vector<Octets> keys;
  // All octets are zero, so every octet sum is 0 and all 30 keys share a bin, where only the
  // length separates them.
  for (int size = 1; size <= 30; ++size) keys.emplace_back(size, 0);
  for (const HashKeyType type : {HashKeyType::OctetSum, HashKeyType::Mixed}) {
    ASSERT_EQ(init(type, 13), kOk);
    std::vector<Record> records;
    // All records are in place before the first insertion, because a growing vector would move
    // entries that are already linked.
    for (Octets& key : keys) records.push_back({&key});
    for (Record& record : records) EXPECT_EQ(insert(record), kOk);
    for (Record& record : records) EXPECT_EQ(find(*record.key), &record);
  }
}

TEST_F(HashList, EqualKeysAreRefusedOrFoundInTheOrderOfInsertion) {
  Octets key = hex("05");
  Record records[] = {{&key}, {&key}, {&key}};
  ASSERT_EQ(init(HashKeyType::String, 4), kOk);
  EXPECT_EQ(insert(records[0]), kOk);
  EXPECT_EQ(insert(records[1]), kDuplicateKey);
  // Without duplicates the sequence number is ignored.
  EXPECT_EQ(find(key, 7), &records[0]);
  EXPECT_EQ(all().size(), 1U);

  ASSERT_EQ(init(HashKeyType::String, 4, true), kOk);
  for (Record& record : records) EXPECT_EQ(insert(record), kOk);
  for (U16 i = 0; i < 3; ++i) EXPECT_EQ(find(key, i), &records[i]);
  EXPECT_EQ(find(key, 3), nullptr);
}

TEST_F(HashList, AWalkGoesBinByBinAndSkipsWhatWasDeleted) {
  ASSERT_EQ(init(HashKeyType::Unsigned, 8), kOk);
  EXPECT_TRUE(all().empty());
  Octets keys[] = {{7}, {9}, {1}, {17}};
  Record r[] = {{&keys[0]}, {&keys[1]}, {&keys[2]}, {&keys[3]}};
  for (Record& record : r) insert(record);
  // Modulo 8, the keys 9, 1 and 17 share bin 1 and keep their order of insertion; 7 comes last in
  // bin 7.
  EXPECT_EQ(all(), (std::vector<void*>{&r[1], &r[2], &r[3], &r[0]}));

  // Deleting r[2] a second time also gives kOk and must not lower the count again, which all()
  // checks.
  for (Record* record : {&r[2], &r[2], &r[0]}) EXPECT_EQ(cmHashDelete(&list, record), kOk);
  EXPECT_EQ(all(), (std::vector<void*>{&r[1], &r[3]}));
  EXPECT_EQ(find(keys[2]), nullptr);
  void* next = nullptr;
  // A walk cannot go on from a deleted record, and says so with another code than at its end.
  EXPECT_EQ(cmHashGetNext(&list, &r[2], &next), kFailed);
}

TEST_F(HashList, AListThatCouldNotBeMadeTakesNothing) {
  Octets key = hex("01 00 00 00");
  Record record{&key};
  EXPECT_EQ(init(HashKeyType::Multiplicative, 1000), kFailed);
  EXPECT_EQ(insert(record), kFailed);
  constexpr U8 kUnregisteredRegion = 1;
  // Called directly, as init always passes region 0.
  EXPECT_EQ(cmHashInit(&list, 8, 0, false, HashKeyType::String, kUnregisteredRegion, 0), kFailed);
  EXPECT_EQ(insert(record), kFailed);
}

}  // namespace
}  // namespace qvl::test
