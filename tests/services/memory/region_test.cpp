// The region table, the default region and static buffers.
#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <future>
#include <semaphore>
#include <string>
#include <tuple>
#include <vector>

#include "platform/thread.h"
#include "services/memory/region_table.h"
#include "services/memory/second_region.h"
#include "services/memory/thread_slots.h"
#include "support/log_capture.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using RegionTest = ServicesTest;

// Drives the region calls against the default region, and against one that is not registered, and
// compares results, free levels and collected errors with exact expectations. Taking the collected
// errors empties the collection, so a list covers the calls since the last one was taken, in the
// order they were made. Some tests start a second thread, because the table's lock and the blocks
// a thread keeps show their effect between threads. A test gives back the buffers it took from the
// default region before it ends.
TEST_F(RegionTest, EveryCallForAnUnregisteredRegionIsReportedWithItsOwnCode) {
  U32 size = 8;
  U8 octet = 0;
  U8* block = &octet;
  S16 level = 0;
  // A braced list is evaluated from left to right, so the codes below follow the calls as written:
  // 34 comes from SDeregRegion, 38 from SAlloc and 55 from SRegInfoShow.
  const std::vector<Result> results{SDeregRegion(kSecondRegion),
                                    SAlloc(kSecondRegion, &size, 0, &block),
                                    SFree(kSecondRegion, block, size),
                                    SChkRegPool(kSecondRegion, 0),
                                    SGetSBuf(kSecondRegion, 0, &block, size),
                                    SPutSBuf(kSecondRegion, 0, block, size),
                                    SChkRes(kSecondRegion, 0, &level),
                                    SRegInfoShow(kSecondRegion, &size)};
  EXPECT_THAT(results, ::testing::Each(kFailed));
  EXPECT_THAT(takeErrorCodes(), ElementsAre(34, 38, 45, 209, 218, 227, 234, 55));

  // A reader's unit that had not been given back would keep this writer waiting.
  EXPECT_EQ(SChkRes(kDefaultRegion, 4, &level), kFailed);
  const SsRegionInfo intruder;
  // Getting as far as "Region ID used" means that the call got past the lock, although all the
  // calls before it had failed.
  EXPECT_EQ(SRegRegion(kDefaultRegion, &intruder), kFailed);
  EXPECT_THAT(takeErrorTexts(), ElementsAre("Invalid pool", "Region ID used"));
  // The refused registration has left the default region in its place.
  EXPECT_EQ(SChkRes(kDefaultRegion, 0, &level), kOk);
}

// A reader that meets a writer waits until it is done, and then reads. While the table is closed,
// every reader is refused with its own code.
TEST_F(RegionTest, AReaderWaitsOutAWriterAndEveryCallReportsAClosedTable) {
  using namespace std::chrono_literals;
  std::promise<void> written;
  std::promise<void> done;
  auto writer = std::async(std::launch::async, [&] {
    const GuardedWrite writing(regionTable.lock);
    written.set_value();
    done.get_future().wait();
  });
  // Until the writer holds the lock, a reader could slip in first and the wait would not be
  // tested.
  written.get_future().wait();
  auto reader = std::async(std::launch::async, [] {
    S16 level = -1;
    return SChkRes(kDefaultRegion, 0, &level);
  });
  // A timeout is the expected outcome: a reader that was ready within 20 ms would have read while
  // the writer still held the lock.
  EXPECT_EQ(reader.wait_for(20ms), std::future_status::timeout);
  // This has to come before both get() calls, since the writer waits for it and the reader waits
  // for the writer.
  done.set_value();
  writer.get();
  EXPECT_EQ(reader.get(), kOk);

  U32 size = 8;
  U8 octet = 0;
  U8* block = &octet;
  S16 level = -1;
  ASSERT_TRUE(regionTable.lock.close());
  const std::vector<Result> results{
      SAlloc(kDefaultRegion, &size, 0, &block), SFree(kDefaultRegion, block, size),
      SChkRegPool(kDefaultRegion, 0),           SGetSBuf(kDefaultRegion, 0, &block, size),
      SPutSBuf(kDefaultRegion, 0, block, size), SChkRes(kDefaultRegion, 0, &level)};
  // The results are already stored, so the table can be opened before they are checked.
  regionTable.lock.open();
  EXPECT_THAT(results, ::testing::Each(kFailed));
  EXPECT_THAT(takeErrorCodes(), ElementsAre(36, 43, 207, 216, 225, 232));
  // A refused call leaves the caller's level as it was.
  EXPECT_EQ(level, -1);
}

TEST_F(RegionTest, AStaticBufferComesFromTheRegionByItsSizeAlone) {
  // Starts at a value other than the expected 0, so the call has to write it.
  Pool pool = 7;
  EXPECT_EQ(SGetSMem(kDefaultRegion, 15480, &pool), kOk);
  EXPECT_EQ(pool, 0);

  constexpr Pool kPoolWithoutSize = 5;
  // The sizes lie on both sides of the bucket limits: 64 octets are the most for the first bucket,
  // so 65 take a block of 128. 1,601 octets are too many for the largest bucket and come from the
  // heap, rounded up to a multiple of 16: 101 * 16 = 1,616.
  for (const auto& [size, taken] :
       {std::pair{1U, 64}, {65, 128}, {129, 256}, {257, 1600}, {1601, 1616}}) {
    U8* block = nullptr;
    ASSERT_EQ(SGetSBuf(kDefaultRegion, kPoolWithoutSize, &block, size), kOk);
    EXPECT_EQ(memory.leaked(), taken);
    EXPECT_EQ(SPutSBuf(kDefaultRegion, kPoolWithoutSize, block, size), kOk);
  }
}

TEST_F(RegionTest, TheLevelFallsAndTheReportShowsWhatIsTaken) {
  constexpr U32 kHalfTheHeap = 655'360;
  U8* block = nullptr;
  ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &block, kHalfTheHeap), kOk);
  S16 small = 0;
  S16 large = 0;
  EXPECT_EQ(SChkRes(kDefaultRegion, QVL_POOL_256, &small), kOk);
  EXPECT_EQ(small, 5);
  U8* more = nullptr;
  // Brings the heap to 655,360 + 100,000 = 755,360 octets taken of 1,310,720, which leaves a
  // little over four tenths free. Both sizes are multiples of 16, so the report shows the sum
  // without rounding.
  ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &more, 100'000), kOk);
  SChkRes(kDefaultRegion, QVL_POOL_256, &small);
  SChkRes(kDefaultRegion, QVL_POOL_1600, &large);
  EXPECT_EQ(small, 4);
  EXPECT_EQ(large, 5) << "its bucket is the larger";

  LogCapture log;
  U32 available = 0;
  EXPECT_EQ(SRegInfoShow(kDefaultRegion, &available), kOk);
  EXPECT_THAT(log.take(), HasSubstr(" 3                   200           1600         0\n"
                                    "\n---------------\nHeap Memory: region 0\nHeap Size: 1310720\n"
                                    "Heap Allocated: 755360\nHeap Segmented blocks: 0\n"));
  SPutSBuf(kDefaultRegion, 0, block, kHalfTheHeap);
  SPutSBuf(kDefaultRegion, 0, more, 100'000);
}

// A thread of the library keeps a few free blocks of each bucket for itself; they are free all the
// same, in every figure, and go back to their bucket when the thread ends.
TEST_F(RegionTest, TheBlocksThatAThreadKeepsCountAsFree) {
  // The functions are static because the thread is started with a plain function and one pointer
  // for its argument.
  struct Run {
    static void churn(void* kept) {
      for (const U32 size : {64U, 128U, 256U, 1600U}) {
        // All 40 blocks are held at once before the first is given back. Taking and returning them
        // one at a time could use the same block over and over and leave little to keep.
        std::vector<U8*> blocks(40);
        for (U8*& block : blocks) ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &block, size), kOk);
        for (U8* block : blocks) ASSERT_EQ(SPutSBuf(kDefaultRegion, 0, block, size), kOk);
      }
      *static_cast<std::vector<U32>*>(kept) = cached();
    }
    static std::vector<U32> cached() {
      std::vector<U32> blocks(4);
      for (std::size_t bucket = 0; bucket < blocks.size(); ++bucket) {
        blocks[bucket] = blocksCached(kDefaultRegion, bucket);
      }
      return blocks;
    }
    static auto figures() {
      LogCapture log;
      U32 available = 0;
      // This is an EXPECT because a failing ASSERT returns without a value, which a function with
      // a result does not allow.
      EXPECT_EQ(SRegInfoShow(kDefaultRegion, &available), kOk);
      std::vector<S16> levels;
      for (const Pool pool : {QVL_POOL_64, QVL_POOL_128, QVL_POOL_256, QVL_POOL_1600}) {
        S16 level = -1;
        EXPECT_EQ(SChkRes(kDefaultRegion, pool, &level), kOk);
        levels.push_back(level);
      }
      return std::tuple(log.take(), available, levels);
    }
  };
  // The figures are compared for equality later, so work still under way must not move them
  // between the two readings.
  waitUntilIdle();
  const auto before = Run::figures();
  const std::vector<U32> cachedBefore = Run::cached();
  std::vector<U32> cachedThen;
  platform::Thread thread;
  ASSERT_TRUE(thread.start(Run::churn, &cachedThen));
  // The kept blocks go back when the thread ends, so the second reading has to wait for the join,
  // which also makes cachedThen ready to read.
  thread.join();
  EXPECT_EQ(Run::figures(), before);
  // A failed ASSERT in churn returns before the vector is filled. It would then be empty, and the
  // loop below would check nothing.
  ASSERT_EQ(cachedThen.size(), cachedBefore.size());
  for (std::size_t bucket = 0; bucket < cachedThen.size(); ++bucket) {
    EXPECT_GT(cachedThen[bucket], cachedBefore[bucket]) << bucket;
  }
  EXPECT_EQ(Run::cached(), cachedBefore) << "the thread's blocks went back when it ended";
  EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

// A caller that only compares the level with two thresholds may be spared the count of the blocks
// that the threads keep; the level it gets compares with both as the exact one does. While a thread
// keeps blocks of the 256-octet bucket, the heap is taken a little at a time, so the level falls
// through every step, and the cached blocks carry the uncounted figure over some of them.
TEST_F(RegionTest, ALevelForThresholdsComparesWithThemAsTheExactOne) {
  // Fills the thread's own store with 256-octet blocks and then stays alive, because returning
  // from run would end the thread and send the blocks back.
  struct Keeper {
    static void run(void* self) {
      auto& keeper = *static_cast<Keeper*>(self);
      std::vector<U8*> blocks(40);
      for (U8*& block : blocks) ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &block, 256), kOk);
      for (U8* block : blocks) ASSERT_EQ(SPutSBuf(kDefaultRegion, 0, block, 256), kOk);
      keeper.keeping.release();
      keeper.done.acquire();
    }
    // Both start at 0, so each acquire waits for the release on the other side.
    std::binary_semaphore keeping{0};
    std::binary_semaphore done{0};
  } keeper;
  platform::Thread thread;
  ASSERT_TRUE(thread.start(Keeper::run, &keeper));
  keeper.keeping.acquire();
  // Index 2 is the 256-octet bucket. Without cached blocks there, the counted and uncounted
  // figures could not differ.
  ASSERT_GT(blocksCached(kDefaultRegion, 2), 0U);

  // With {5, 5} an exact level of 5 allows no other answer, since both comparisons must be false.
  // For an exact 4, a lower level would do as well.
  const LevelThresholds cases[] = {{1, 2}, {5, 5}, {3, 8}, {0, 10}};
  int spared = 0;
  std::vector<U8*> taken;
  // 2,048 octets are more than the largest bucket serves, so the heap alone shrinks, by 2,048 of
  // its 1,310,720 octets a step, until a request fails.
  for (U8* block = nullptr; SGetSBuf(kDefaultRegion, 0, &block, 2048) == kOk;) {
    taken.push_back(block);
    S16 exact = -1;
    ASSERT_EQ(SChkRes(kDefaultRegion, QVL_POOL_256, &exact), kOk);
    for (const LevelThresholds& each : cases) {
      S16 level = -1;
      ASSERT_EQ(SChkResAgainst(kDefaultRegion, QVL_POOL_256, each, &level), kOk);
      ASSERT_EQ(level < each.below, exact < each.below) << each.below << ' ' << taken.size();
      ASSERT_EQ(level > each.above, exact > each.above) << each.above << ' ' << taken.size();
      // A level that differs from the exact one and still compares alike shows that the count was
      // spared.
      if (level != exact) ++spared;
    }
  }
  EXPECT_GT(spared, 0) << "no step was carried over by the cached blocks";
  for (U8* block : taken) SPutSBuf(kDefaultRegion, 0, block, 2048);
  // The join would wait for ever if the thread were not let go first.
  keeper.done.release();
  thread.join();
  // The request that ended the loop failed without an error report: running out of memory is not
  // reported as misuse.
  EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

// A block given back with a size that another bucket serves would go into that bucket's list, and
// one given back twice would be handed out twice.
TEST_F(RegionTest, AStaticBufferGivenBackWithAnotherSizeOrASecondTimeIsRefused) {
  U8* small = nullptr;
  U8* large = nullptr;
  ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &small, 100), kOk);   // a block of 128 octets
  ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &large, 2000), kOk);  // 2,000 octets of the heap
  std::array<U8, 64> notOfTheRegion{};
  // In turn: sizes of a larger and a smaller bucket, an address inside the block, a size for the
  // heap, memory outside the region, then a heap buffer given back as too long, as a bucket's
  // block, and from its middle. The last one ends where the buffer ends, as 16 + 1,984 = 2,000, so
  // its start alone gives it away.
  for (const auto& [block, size] : {std::pair{small, 1000U},
                                    {small, 64},
                                    {small + 64, 64},
                                    {small, 2000},
                                    {notOfTheRegion.data(), 64},
                                    {large, 4000},
                                    {large, 1000},
                                    {large + 16, 1984}}) {
    EXPECT_EQ(SPutSBuf(kDefaultRegion, 0, block, size), kFailed) << size;
  }
  EXPECT_EQ(memory.leaked(), 128 + 2000) << "nothing was given back";
  U8* thousand = nullptr;
  ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &thousand, 1000), kOk);
  EXPECT_NE(thousand, small) << "its 1,000 octets would overwrite the next block";
  EXPECT_EQ(SPutSBuf(kDefaultRegion, 0, thousand, 1000), kOk);
  // The size need not be the one asked for: 120 octets belong to the same 128-octet bucket as 100,
  // so the block is taken back.
  for (const auto& [block, size] : {std::pair{small, 120U}, {large, 2000}}) {
    EXPECT_EQ(SPutSBuf(kDefaultRegion, 0, block, size), kOk);
    EXPECT_EQ(SPutSBuf(kDefaultRegion, 0, block, size), kFailed) << "free already";
  }
  const std::vector<ErrorBlock> errors = takeErrors();
  // Eight refusals from the first loop and two second returns from the loop above.
  ASSERT_EQ(errors.size(), 10U);
  for (const ErrorBlock& error : errors) {
    EXPECT_EQ(error.errorClass, "ERRCLS_INT_PAR");
    EXPECT_EQ(error.code, 222);
    EXPECT_EQ(error.text, "Invalid ptr or size");
  }
  // The error carries the refused size, here that of the first pair.
  EXPECT_EQ(errors[0].value, 1000);

  U8* first = nullptr;
  U8* second = nullptr;
  ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &first, 100), kOk);
  ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &second, 100), kOk);
  // Had the second return been accepted, the same block would stand in the list twice and both
  // requests could get it.
  EXPECT_NE(first, second);

  // The arguments are looked at before the block, in this order.
  const std::vector<Result> misused{
      SPutSBuf(kMaxRegions, kMaxPools, nullptr, 0), SPutSBuf(kDefaultRegion, kMaxPools, nullptr, 0),
      SPutSBuf(kDefaultRegion, 0, nullptr, 0), SPutSBuf(kDefaultRegion, 0, first, 0)};
  EXPECT_THAT(misused, ::testing::Each(kFailed));
  std::vector<std::tuple<int, std::string, int>> refusals;
  for (const ErrorBlock& error : takeErrors()) {
    EXPECT_EQ(error.errorClass, "ERRCLS_INT_PAR");
    refusals.emplace_back(error.code, error.text, error.value);
  }
  // Each call corrects one more argument than the one before, so the code tells which check came
  // first. The first call has four bad arguments and reports just the region, and the value is the
  // argument refused.
  EXPECT_THAT(refusals, ElementsAre(std::tuple(220, "Invalid region", kMaxRegions),
                                    std::tuple(221, "Invalid pool", kMaxPools),
                                    std::tuple(223, "NULL data pointe", 0),
                                    std::tuple(224, "Invalid size", 0)));
  SPutSBuf(kDefaultRegion, 0, first, 100);
  SPutSBuf(kDefaultRegion, 0, second, 100);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
TEST_F(RegionTest, TheSanitizerSeesMisuseInsideTheRegion) {
  // This style runs the test program anew for each death check, instead of going on in a fork of a
  // process that may have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both sizes leave room behind the buffer that still belongs to its block: 40 octets sit in a
  // block of 64, and 2,001 are rounded up to 2,016. The first octet past the request must be
  // caught even there.
  for (const U32 size : {40U, 2001U}) {
    U8* block = nullptr;
    ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &block, size), kOk);
    block[size - 1] = 1;
    // The statement runs in a child process, so the write does not touch this process's region.
    EXPECT_DEATH(block[size] = 1, "AddressSanitizer");
    SPutSBuf(kDefaultRegion, 0, block, size);
    EXPECT_DEATH(block[20] = 1, "use-after-poison");
    EXPECT_EQ(SPutSBuf(kDefaultRegion, 0, block, size), kFailed) << "the host is refused";
    EXPECT_DEATH(block[20] = 1, "use-after-poison");
    EXPECT_DEATH(SFree(kDefaultRegion, block, size), "use-after-poison") << "the stack is not";
  }
}
#endif
#endif

}  // namespace
}  // namespace qvl::test
