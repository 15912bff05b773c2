// The timer wheel.
#include "common/timer_wheel.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace qvl::test {
namespace {

// Runs a small timer wheel by hand, one tick at a time, and records each expiry with its tick. The
// timers carry the fixture as their callback argument, which leads the static callback back to it.
// A test may set a hook that starts or stops timers from within an expiry.
class TimerWheel : public ::testing::Test {
 protected:
  using Expiries = std::vector<std::pair<U32, int>>;  // tick and event

  TimerWheel() { cmTqInitTmrs(timers.data(), timers.size()); }

  CmTqArg arg(U16 event, U32 wait, U8 index) {
    return {&queue, buckets.data(), timers.data(), this, event, wait, index, U8(timers.size())};
  }
  // The index is not used here: the wheel picks a free entry itself.
  void start(U16 event, U32 wait) { cmTqPlaceTmr(arg(event, wait, 0)); }
  void stop(U8 index) { cmTqRemoveTmr(arg(0, 0, index)); }
  void restart(U8 index, U32 wait) { cmTqRestartTmr(arg(0, wait, index)); }

  Expiries run(int ticks) {
    while (ticks-- > 0) cmTqProcessTick(queue, buckets.data(), expired);
    // Empties the record, so each run reports only its own expiries.
    return std::exchange(expiries, {});
  }

  static void expired(void* cb, S16 event) {
    auto& self = *static_cast<TimerWheel*>(cb);
    self.expiries.emplace_back(self.queue.curTick, event);
    if (self.onExpiry) self.onExpiry(event);
  }

  std::array<CmTqBucket, 16> buckets{};
  CmTqCp queue{.curTick = 20, .wheelLen = 16};
  std::array<CmTimer, 4> timers;
  Expiries expiries;
  std::function<void(S16)> onExpiry;
};

TEST_F(TimerWheel, TimersOfOneBucketExpireOnTheirOwnTicksInTheOrderStarted) {
  // 20 + 21 = 41 and 20 + 5 = 25 both leave 9 modulo 16. The pass at tick 25 must leave the first
  // timer for the next round.
  start(1, 21);
  start(2, 5);
  start(3, 5);
  EXPECT_EQ(run(100), (Expiries{{25, 2}, {25, 3}, {41, 1}}));
}

TEST_F(TimerWheel, TheTickMayWrap) {
  // 7 does not divide 2^32, so the remainder of the tick jumps from 3 to 0 at the wrap. 0xFFFFFFFE
  // + 5 wraps to 3.
  queue = {.curTick = 0xFFFFFFFE, .wheelLen = 7};
  start(1, 1);
  start(2, 5);
  EXPECT_EQ(run(20), (Expiries{{0xFFFFFFFF, 1}, {3, 2}}));
}

TEST_F(TimerWheel, AFullArrayStartsNothingAndAWaitOfZeroNeverEnds) {
  start(1, 0);
  // Event 1 holds one of the four entries for good, so event 5 finds none.
  for (U16 event = 2; event <= 5; ++event) start(event, 1);
  EXPECT_EQ(run(100), (Expiries{{21, 2}, {21, 3}, {21, 4}}));
  EXPECT_EQ(timers[0].event, 1);
}

TEST_F(TimerWheel, StoppingAnyEntryOfABucketTwiceSparesTheOthers) {
  for (U8 stopped = 0; stopped < 3; ++stopped) {
    Expiries expected;
    for (U8 event = 0; event < 3; ++event) {
      start(event, 1);
      if (event != stopped) expected.emplace_back(queue.curTick + 1, event);
    }
    stop(stopped);
    // The entry is free by now, and the bucket's chain must stay as it is.
    stop(stopped);
    start(9, 1);
    expected.emplace_back(queue.curTick + 1, 9);
    EXPECT_EQ(run(20), expected);
  }
}

TEST_F(TimerWheel, AnExpiryMayStopTheNextTimerAndReuseItsOwnEntry) {
  for (U16 event = 1; event <= 4; ++event) start(event, 1);
  onExpiry = [this](S16 event) {
    if (event != 1) return;
    // Entry 0 is free already during its own expiry. Tick 37 falls in the bucket being served, yet
    // must wait a full round.
    start(5, 16);
    stop(1);
    // Takes the entry just stopped. A wait of zero from within an expiry joins the end of the
    // current bucket, and so still expires on tick 21.
    start(6, 0);
  };
  EXPECT_EQ(run(100), (Expiries{{21, 1}, {21, 3}, {21, 4}, {21, 6}, {37, 5}}));
}

TEST_F(TimerWheel, ARestartMovesTheExpiryEitherWay) {
  start(1, 10);
  start(2, 3);
  restart(0, 2);
  restart(1, 30);
  // Entry 2 does not run, and a restart does not start it.
  restart(2, 1);
  EXPECT_EQ(run(100), (Expiries{{22, 1}, {50, 2}}));
}

}  // namespace
}  // namespace qvl::test
