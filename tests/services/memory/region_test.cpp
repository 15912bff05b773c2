// The region table, the default region and static buffers.
#include <gmock/gmock.h>

#include <vector>

#include "services/memory/second_region.h"
#include "support/log_capture.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using RegionTest = ServicesTest;

TEST_F(RegionTest, EveryCallForAnUnregisteredRegionIsReportedWithItsOwnCode) {
  U32 size = 8;
  U8 octet = 0;
  U8* block = &octet;
  S16 level = 0;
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
  EXPECT_EQ(SRegRegion(kDefaultRegion, &intruder), kFailed);
  EXPECT_THAT(takeErrorTexts(), ElementsAre("Invalid pool", "Region ID used"));
  EXPECT_EQ(SChkRes(kDefaultRegion, 0, &level), kOk);
}

TEST_F(RegionTest, AStaticBufferComesFromTheRegionByItsSizeAlone) {
  Pool pool = 7;
  EXPECT_EQ(SGetSMem(kDefaultRegion, 15480, &pool), kOk);
  EXPECT_EQ(pool, 0);

  constexpr Pool kPoolWithoutSize = 5;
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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
TEST_F(RegionTest, TheSanitizerSeesMisuseInsideTheRegion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const U32 size : {40U, 2001U}) {
    U8* block = nullptr;
    ASSERT_EQ(SGetSBuf(kDefaultRegion, 0, &block, size), kOk);
    block[size - 1] = 1;
    EXPECT_DEATH(block[size] = 1, "AddressSanitizer");
    SPutSBuf(kDefaultRegion, 0, block, size);
    EXPECT_DEATH(block[20] = 1, "use-after-poison");
    EXPECT_DEATH(SPutSBuf(kDefaultRegion, 0, block, size), "use-after-poison");
  }
}
#endif
#endif

}  // namespace
}  // namespace qvl::test
