// The memory manager, on a small region of its own.
#include <gmock/gmock.h>

#include <array>
#include <semaphore>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/thread.h"
#include "services/memory/second_region.h"
#include "support/log_capture.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;

class ManagerTest : public ServicesTest {
 protected:
  using Grant = std::pair<std::ptrdiff_t, U32>;  // the offset in the region, and the size

  Grant take(U32 size) {
    U8* block = nullptr;
    EXPECT_EQ(SAlloc(kSecondRegion, &size, 0, &block), kOk);
    return {block - region.memory.data(), size};
  }

  static Result refusal(U32 size) {
    U8* block = nullptr;
    return SAlloc(kSecondRegion, &size, 0, &block);
  }

  Result give(Grant grant) {
    return SFree(kSecondRegion, region.memory.data() + grant.first, grant.second);
  }

  S16 level(U32 size) {
    S16 status = -1;
    RegionControl control{.size = size, .status = &status};
    EXPECT_EQ(cmMmCtl(&region.cb, RegionAction::CheckResources, &control), kOk);
    return status;
  }

  SecondRegion region;
};

TEST_F(ManagerTest, ServesFromTheSmallestBucketThatFitsAndThenFromTheEndOfTheHeap) {
  ASSERT_EQ(region.init({{64, 2}, {256, 2}}, 640 + 1024), kOk);
  EXPECT_EQ(take(1), Grant(0, 64));
  EXPECT_EQ(take(64), Grant(64, 64));
  EXPECT_EQ(take(65), Grant(128, 256));
  EXPECT_EQ(take(256), Grant(384, 256));
  EXPECT_EQ(take(257), Grant(1664 - 272, 272));
  EXPECT_EQ(take(40), Grant(1664 - 272 - 48, 48)) << "its bucket is empty";

  EXPECT_EQ(give({64, 33}), kOk);
  EXPECT_EQ(take(2), Grant(64, 64));

  EXPECT_EQ(refusal(1024 - 272 - 48), kNoResources) << "all that is left of the heap";
  EXPECT_EQ(refusal(1024), kFailed) << "not below the heap's size";
  EXPECT_EQ(refusal(0), kFailed);
}

TEST_F(ManagerTest, MergesHeapBlocksThatComeBackInAnyOrder) {
  ASSERT_EQ(region.init({}, 1024), kOk);
  std::array order{0, 1, 2, 3};
  do {
    const std::array blocks{take(240), take(240), take(240), take(240)};
    for (const int i : order) ASSERT_EQ(give(blocks[i]), kOk);
    const Grant nearlyAll = take(1008);
    ASSERT_EQ(nearlyAll, Grant(16, 1008));
    ASSERT_EQ(give(nearlyAll), kOk);
  } while (std::ranges::next_permutation(order).found);
}

TEST_F(ManagerTest, TakesTheFirstHoleThatFitsAndRefusesWhatNoHoleHolds) {
  ASSERT_EQ(region.init({}, 1024), kOk);
  const std::array blocks{take(400), take(100), take(400), take(96)};
  give(blocks[0]);
  give(blocks[2]);
  EXPECT_EQ(refusal(416), kNoResources);
  EXPECT_EQ(take(400), blocks[2]);
  EXPECT_EQ(take(400), blocks[0]);
}

TEST_F(ManagerTest, RefusesBlocksThatItCannotTakeBack) {
  ASSERT_EQ(region.init({{64, 2}}, 1152), kOk);
  const std::array blocks{take(64), take(128), take(128)};
  EXPECT_EQ(give({blocks[0].first, 9000}), kFailed) << "no bucket has that size";
  EXPECT_EQ(give({1152, 64}), kFailed) << "outside the region";
  EXPECT_EQ(give(blocks[1]), kOk);
  EXPECT_EQ(give(blocks[1]), kFailed) << "free already";
  EXPECT_EQ(region.cb.heapCb.available.value(), 1024U - 128);
}

TEST_F(ManagerTest, TakesABlockBackOnlyWithASizeThatItWasGivenFor) {
  ASSERT_EQ(region.init({{64, 2}, {128, 2}}, 384 + 1024), kOk);
  const std::array blocks{take(64), take(100), take(200), take(200)};
  const std::vector<Grant> wrong{
      {blocks[0].first, 100},       // the other bucket's size
      {blocks[1].first, 64},        // and the same the other way
      {blocks[0].first + 16, 48},   // inside a block
      {blocks[3].first, 400},       // over the next block of the heap
      {blocks[2].first, 400},       // beyond the heap's end
      {blocks[3].first, 192},       // short of its end
      {blocks[2].first + 16, 192},  // inside a block of the heap
      {384, 64},                    // the free part of the heap
  };
  for (const Grant& grant : wrong) EXPECT_EQ(give(grant), kFailed) << grant.first;
  EXPECT_EQ(region.cb.heapCb.available.value(), 1024U - 2 * 208);
  EXPECT_EQ(cmMmBlocksInUse(region.cb, 0), 1U);

  // A caller's second release is refused, not reported as the sanitizer's.
  for (const Grant& grant : blocks) {
    RegionControl control{.size = grant.second, .block = region.memory.data() + grant.first};
    EXPECT_EQ(cmMmCtl(&region.cb, RegionAction::Release, &control), kOk);
    EXPECT_EQ(cmMmCtl(&region.cb, RegionAction::Release, &control), kFailed) << "free now";
  }
  EXPECT_EQ(region.cb.heapCb.available.value(), 1024U);
  EXPECT_EQ(cmMmBlocksInUse(region.cb, 0), 0U);
}

// Whether a block lies on its bucket's grid is worked out without a division, so every octet of
// each bucket is given back: sizes of an odd number of quanta, and the largest a cell can name.
TEST_F(ManagerTest, TakesBackEveryBlockOfABucketAndNothingBetweenThem) {
  const std::initializer_list<MmBucketCfg> buckets{{48, 4}, {80, 3}, {2032, 2}, {2048, 2}};
  ASSERT_EQ(region.init(buckets, 8592 + 1024, 16), kOk);
  std::ptrdiff_t start = 0;
  for (const MmBucketCfg& bucket : buckets) {
    const std::ptrdiff_t end = start + std::ptrdiff_t{bucket.size} * bucket.numBlks;
    for (std::ptrdiff_t offset = start; offset < end; offset += bucket.size) {
      ASSERT_EQ(take(bucket.size), Grant(offset, bucket.size));
    }
    // One octet beyond the last block is the next bucket's, or the heap's.
    for (std::ptrdiff_t offset = start; offset <= end; ++offset) {
      const bool onGrid = offset < end && (offset - start) % bucket.size == 0;
      ASSERT_EQ(give({offset, bucket.size}), onGrid ? kOk : kFailed)
          << bucket.size << "@" << offset;
    }
    start = end;
  }
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    EXPECT_EQ(cmMmBlocksInUse(region.cb, static_cast<U16>(i)), 0U);
  }
  EXPECT_EQ(region.cb.heapCb.available.value(), 1024U);
}

// A thread of the library keeps two blocks of a bucket of four; its cache, full, hands the older
// one back. While the thread keeps the other two and the bucket's list is empty, that block goes
// out again before the heap, and it is refused as free while it waits.
TEST_F(ManagerTest, ABlockThatAFullCacheGaveBackGoesOutAgainAndIsFreeMeanwhile) {
  ASSERT_EQ(region.init({{64, 4}}, 256 + 1024), kOk);
  struct Keeper {
    static void run(void* self) {
      auto& keeper = *static_cast<Keeper*>(self);
      for (U8* block : keeper.blocks) EXPECT_EQ(SFree(kSecondRegion, block, 64), kOk);
      keeper.keeping.release();
      keeper.done.acquire();
    }
    std::vector<U8*> blocks;
    std::binary_semaphore keeping{0};
    std::binary_semaphore done{0};
  } keeper;
  const std::array taken{take(64), take(64), take(64), take(64)};
  for (const Grant& grant : std::span(taken).first(3)) {
    keeper.blocks.push_back(region.memory.data() + grant.first);
  }
  platform::Thread thread;
  ASSERT_TRUE(thread.start(Keeper::run, &keeper));
  keeper.keeping.acquire();
  EXPECT_EQ(cmMmBlocksInUse(region.cb, 0), 1U);

  EXPECT_EQ(SPutSBuf(kSecondRegion, 0, keeper.blocks[0], 64), kFailed) << "free already";
  EXPECT_EQ(take(64), taken[0]) << "from the batch, not the heap";
  EXPECT_EQ(cmMmBlocksInUse(region.cb, 0), 2U);
  keeper.done.release();
  thread.join();
  EXPECT_EQ(take(64), taken[2]) << "the thread's cache went back to the list";
  EXPECT_EQ(take(64), taken[1]);
  for (const Grant& grant : taken) EXPECT_EQ(give(grant), kOk);
  EXPECT_EQ(cmMmBlocksInUse(region.cb, 0), 0U);
  EXPECT_EQ(region.cb.heapCb.available.value(), 1024U);
  const std::vector<ErrorBlock> errors = takeErrors();
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0].code, 222);
}

// A thread of the library whose bucket is used up is served from the end of the heap, and from the
// bucket again once a block has come back to it.
TEST_F(ManagerTest, AThreadFindingItsBucketUsedUpTakesFromTheHeapUntilABlockComesBack) {
  ASSERT_EQ(region.init({{64, 4}}, 256 + 1024), kOk);
  using Fixture = std::remove_pointer_t<decltype(this)>;
  struct Taker {
    static void run(void* self) {
      auto& taker = *static_cast<Taker*>(self);
      for (Grant& grant : taker.grants) grant = taker.test->take(64);
      taker.tookAll.release();
      taker.oneCameBack.acquire();
      taker.again = taker.test->take(64);
      for (const Grant& grant : taker.grants) EXPECT_EQ(taker.test->give(grant), kOk);
    }
    Fixture* test;
    std::array<Grant, 5> grants{};
    Grant again{};
    std::binary_semaphore tookAll{0};
    std::binary_semaphore oneCameBack{0};
  } taker{.test = this};
  platform::Thread thread;
  ASSERT_TRUE(thread.start(Taker::run, &taker));
  taker.tookAll.acquire();
  EXPECT_THAT(taker.grants, ElementsAre(Grant(0, 64), Grant(64, 64), Grant(128, 64), Grant(192, 64),
                                        Grant(256 + 1024 - 64, 64)));
  EXPECT_EQ(give({64, 64}), kOk);
  taker.oneCameBack.release();
  thread.join();
  EXPECT_EQ(taker.again, Grant(64, 64)) << "from the bucket, not the heap";
  EXPECT_EQ(cmMmBlocksInUse(region.cb, 0), 0U);
  EXPECT_EQ(region.cb.heapCb.available.value(), 1024U);
}

// A thread of the library that the heap serves, as its bucket is used up, keeps a block of that
// bucket's size that it gives back, for its next take of the size: free in the figures, refused
// when given back again by any thread, and the heap's again when the heap has no room without it,
// and when the thread ends. A grant that is not a whole block of the heap is refused as before.
TEST_F(ManagerTest, AThreadKeepsTheHeapBlocksOfItsBucketsSizeThatItGivesBack) {
  ASSERT_EQ(region.init({{256, 1}}, 256 + 1024), kOk);
  const auto available = [&] { return region.cb.heapCb.available.value(); };
  std::binary_semaphore keeping{0};
  std::binary_semaphore checked{0};
  auto script = [&] {
    const Grant inBucket = take(256);
    const Grant kept = take(128);
    const Grant other = take(96);
    ASSERT_EQ(kept, Grant(1152, 128));
    ASSERT_EQ(other, Grant(1056, 96));
    const std::vector<Grant> wrong{
        {1152, 96},   // short of its end
        {1056, 128},  // over the next block
        {1056, 224},  // from the first of one block to the last of the next
        {1168, 96},   // inside a block
        {1152, 256},  // beyond the heap's end
        {256, 64},    // the free part of the heap
    };
    for (const Grant& grant : wrong) EXPECT_EQ(give(grant), kFailed) << grant.first;
    EXPECT_EQ(available(), 1024U - 224);
    EXPECT_EQ(level(9000), 7);

    EXPECT_EQ(give(kept), kOk);
    EXPECT_EQ(available(), 1024U - 224) << "kept by the thread";
    EXPECT_EQ(heapOctetsCached(kSecondRegion), 128U);
    EXPECT_EQ(level(9000), 9) << "and free";
    EXPECT_EQ(SPutSBuf(kSecondRegion, 0, region.memory.data() + kept.first, 128), kFailed)
        << "free already";
    keeping.release();
    checked.acquire();
    EXPECT_EQ(give(other), kOk);
    EXPECT_EQ(available(), 1024U - 128) << "a block of another size goes back to the heap";
    EXPECT_EQ(take(128), kept);
    EXPECT_EQ(available(), 1024U - 128) << "without the heap";

    EXPECT_EQ(give(kept), kOk);
    EXPECT_EQ(take(1008), Grant(272, 1008)) << "the heap had the kept block back";
    EXPECT_EQ(heapOctetsCached(kSecondRegion), 0U);
    EXPECT_EQ(give({272, 1008}), kOk);
    EXPECT_EQ(give(take(128)), kOk);
    EXPECT_EQ(give(inBucket), kOk);
  };
  platform::Thread thread;
  ASSERT_TRUE(thread.start([](void* run) { (*static_cast<decltype(script)*>(run))(); }, &script));
  keeping.acquire();
  EXPECT_EQ(SPutSBuf(kSecondRegion, 0, region.memory.data() + 1152, 128), kFailed)
      << "free already for a thread that keeps no blocks";
  EXPECT_EQ(available(), 1024U - 224);
  checked.release();
  thread.join();
  EXPECT_EQ(available(), 1024U) << "the thread's block went back when it ended";
  EXPECT_EQ(heapOctetsCached(kSecondRegion), 0U);
  EXPECT_EQ(cmMmBlocksInUse(region.cb, 0), 0U);
  const std::vector<ErrorBlock> errors = takeErrors();
  ASSERT_EQ(errors.size(), 2U);
  EXPECT_EQ(errors[0].code, 222);
  EXPECT_EQ(errors[1].code, 222);
}

// Two threads that give one heap block back at once may both read, without the heap's lock, that
// it is given out. The second must then find the first one's free mark, though the heap has taken
// the block back meanwhile and made it the head of a free block. Here the block's bits are set
// again as the second thread read them.
TEST_F(ManagerTest, ASecondGiveBackThatStillSeesTheHeapBlockGivenFindsItFree) {
  ASSERT_EQ(region.init({{64, 1}}, 64 + 1024), kOk);
  const Grant inBucket = take(64);
  const std::array blocks{take(64), take(64), take(64)};
  ASSERT_EQ(blocks[1], Grant(960, 64));
  const auto release = [&](const Grant& grant) {
    RegionControl control{.size = grant.second, .block = region.memory.data() + grant.first};
    return cmMmCtl(&region.cb, RegionAction::Release, &control);
  };
  const auto markGiven = [&](bool given) {
    const auto set = [&](U64& word, U32 unit) {
      word = given ? word | U64{1} << unit : word & ~(U64{1} << unit);
    };
    const U32 first = (960 - 64) / kHeapUnit;  // of the heap's first word of bits
    set(region.cb.heapCb.starts[0], first);
    set(region.cb.heapCb.ends[0], first + 64 / kHeapUnit - 1);
  };
  EXPECT_EQ(release(blocks[1]), kOk);
  markGiven(true);
  EXPECT_EQ(release(blocks[1]), kFailed) << "free already";
  markGiven(false);
  EXPECT_EQ(region.cb.heapCb.available.value(), 1024U - 2 * 64);

  EXPECT_EQ(give(blocks[2]), kOk);
  EXPECT_EQ(take(944), Grant(80, 944)) << "one free block before the last";
  EXPECT_EQ(give({80, 944}), kOk);
  EXPECT_EQ(give(blocks[0]), kOk);
  EXPECT_EQ(take(1008), Grant(80, 1008)) << "and one of the whole heap";
  EXPECT_EQ(give({80, 1008}), kOk);
  EXPECT_EQ(give(inBucket), kOk);
  EXPECT_EQ(region.cb.heapCb.available.value(), 1024U);
}

TEST_F(ManagerTest, TheLevelCountsOneBucketTogetherWithTheHeap) {
  ASSERT_EQ(region.init({{64, 5}, {128, 5}}, 960 + 320), kOk);
  EXPECT_EQ(level(64), 10);
  take(64);
  EXPECT_EQ(level(64), 9);
  EXPECT_EQ(level(128), 10);
  take(160);
  EXPECT_EQ(level(64), 6);
  EXPECT_EQ(level(128), 8);
  EXPECT_EQ(level(9000), 5) << "the heap alone";
}

// The heap's free octets are first read in a band that moves as they fall and rise, so the checks
// on a step, and the heap's last octets, are those that show whether the band is read soundly.
// A size that no bucket serves counts the heap alone, with no cached blocks to blur it.
TEST_F(ManagerTest, TheLevelIsExactWhereverTheHeapsFreeOctetsLie) {
  constexpr U32 kBucketOctets = 10 * 64;
  constexpr U32 kHeapOctets = 15360;  // in a band of 240
  constexpr U32 kTaken = 80;          // from the heap, as no bucket holds it
  ASSERT_EQ(region.init({{64, 10}}, kBucketOctets + kHeapOctets), kOk);
  const auto exact = [&](U32 size) {
    const U32 counted = size == kTaken ? 0 : kBucketOctets;
    return static_cast<S16>((region.cb.heapCb.available.value() + counted) /
                            ((kHeapOctets + counted) / 10));
  };
  int step = 0;
  const auto checkLevels = [&] {
    ++step;
    for (const U32 size : {U32{64}, kTaken}) {
      ASSERT_EQ(level(size), exact(size)) << "step " << step << ", size " << size;
      for (const LevelThresholds thresholds : {LevelThresholds{3, 3}, {2, 7}, {9, 10}, {0, 0}}) {
        S16 status = -1;
        RegionControl control{.size = size, .status = &status, .thresholds = &thresholds};
        ASSERT_EQ(cmMmCtl(&region.cb, RegionAction::CheckResources, &control), kOk);
        ASSERT_EQ(status < thresholds.below, exact(size) < thresholds.below) << "step " << step;
        ASSERT_EQ(status > thresholds.above, exact(size) > thresholds.above) << "step " << step;
      }
    }
  };

  std::vector<U8*> held;
  checkLevels();
  for (U32 size = kTaken; SAlloc(kSecondRegion, &size, 0, &held.emplace_back()) == kOk;) {
    checkLevels();
  }
  held.pop_back();
  EXPECT_EQ(exact(kTaken), 0) << "the heap gave all but its last block";
  // Every other block, then the rest, so that the heap's free blocks are merged on both sides.
  for (std::size_t i = 0; i < held.size(); i += 2) {
    ASSERT_EQ(SFree(kSecondRegion, held[i], kTaken), kOk);
    checkLevels();
  }
  for (std::size_t i = 1; i < held.size(); i += 2) {
    ASSERT_EQ(SFree(kSecondRegion, held[i], kTaken), kOk);
    checkLevels();
  }
  EXPECT_EQ(region.cb.heapCb.available.value(), kHeapOctets);
  EXPECT_EQ(level(kTaken), 10);
}

TEST_F(ManagerTest, TranslatesToAPhysicalAddressOnlyWhenItHasOne) {
  std::array<U8, 64> physical{};
  region.cfg.flags = kRegionHasPhysicalAddress;
  region.cfg.pAddr = physical.data();
  ASSERT_EQ(region.init({{64, 1}}, 64), kOk);
  U8* translated = nullptr;
  RegionControl control{.vAddr = &region.memory[5], .pAddr = &translated};
  EXPECT_EQ(cmMmCtl(&region.cb, RegionAction::ToPhysical, &control), kOk);
  EXPECT_EQ(translated, &physical[5]);
  EXPECT_EQ(level(65), 0) << "there is no heap";

  MmRegionCb without;
  EXPECT_EQ(cmMmCtl(&without, RegionAction::ToPhysical, &control), kFailed);
}

TEST_F(ManagerTest, ExplainsABadConfigurationAndLeavesTheRegionUnregistered) {
  LogCapture log;
  const auto expectRefused = [&](std::initializer_list<MmBucketCfg> buckets, U32 quantum,
                                 const char* text) {
    EXPECT_EQ(region.init(buckets, 1024, quantum), kFailed);
    EXPECT_THAT(log.take(), ::testing::HasSubstr(text));
  };
  expectRefused({{48, 1}}, 48, "might not be power of 2");
  expectRefused({{64, 1}, {96, 1}}, 64, "Bkt:1 size:96 not multiple of quantum size:64");
  expectRefused({{128, 1}, {128, 1}}, 64, "not separated by quantum size");
  expectRefused({{129 * 64, 0}}, 64, "CMM_MAX_MAP_ENT:128");
  expectRefused({{64, 17}}, 64, "less than the required size");
  expectRefused({{64, 1U << 26}}, 64, "less than the required size");
  EXPECT_EQ(SChkRegPool(kSecondRegion, 0), kFailed);
  EXPECT_EQ(region.init({{128 * 64, 1}}, 128 * 64), kOk);
}

}  // namespace
}  // namespace qvl::test
