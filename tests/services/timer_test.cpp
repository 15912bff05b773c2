// Periodic timers.
#include "services/timer/timer.h"

#include <atomic>
#include <cctype>
#include <utility>

#include "platform/clock.h"
#include "services/system.h"
#include "services/task/task_table.h"
#include "services/task_fixture.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TimerTest : public TaskTest {
 protected:
  // Notes the mark, in upper case when it runs on Alice's thread.
  template <char kMark>
  static Result tick() {
    note(std::this_thread::get_id() == aliceThread ? std::toupper(kMark) : kMark);
    return kOk;
  }
  static constexpr TmrFn f = tick<'f'>;
  static constexpr TmrFn g = tick<'g'>;

  TimerTest() {
    send(postTo(kAlice, '.'));
    received();
    aliceThread = lastThread;
  }

  static std::string during(std::chrono::milliseconds time) {
    advanceTime(time);
    return received();
  }

  // Starts fn's 10 ms timer on Alice while her thread is held, so that five expiries wait for
  // her, then lets her go.
  static void releaseFiveWaitingExpiries(TmrFn fn) {
    ASSERT_EQ(SRegTmr(kAlice, 0, 1, 100, fn), kOk);
    hold(kAlice);
    advanceTime(50ms);
    gate.open();
  }

  static inline std::thread::id aliceThread;
  ScopedTask alice{kAlice, record};
};

TEST_F(TimerTest, TicksOnTheOwnersThreadWithoutAllocating) {
  ASSERT_EQ(SRegTmr(kAlice, 0, 1, 100, f), kOk);
  const AllocationFaults faults(1);
  EXPECT_EQ(during(9ms), "");
  EXPECT_EQ(during(991ms), std::string(100, 'F'));
  EXPECT_FALSE(faults.struck());

  ASSERT_EQ(SDeregTmr(kAlice, 0, 1, 100, f), kOk);
  EXPECT_EQ(during(1s), "");
}

TEST_F(TimerTest, ATimerIsKnownByItsIntervalInWholeTicks) {
  ASSERT_EQ(SRegTmr(kAlice, 0, 15, 10, f), kOk);
  EXPECT_EQ(SRegTmr(kAlice, 0, 150, 100, f), kFailed);
  ASSERT_EQ(SRegTmr(kAlice, 0, 1, 3, g), kOk);
  EXPECT_THAT(takeErrors(), IsEmpty());

  EXPECT_EQ(during(329ms), "");
  EXPECT_EQ(during(1ms), "G");
  EXPECT_EQ(during(1320ms), "GGGFG");
  EXPECT_EQ(SDeregTmr(kAlice, 0, 150, 100, f), kOk);
  EXPECT_EQ(during(1650ms), "GGGGG");
}

TEST_F(TimerTest, RefusesBadArgumentsAndTheTwentyFirstTimer) {
  for (const auto change : {SRegTmr, SDeregTmr}) {
    EXPECT_EQ(change(kAlice, 10, 1, 100, f), kFailed);
    EXPECT_EQ(change(kAlice, 0, 0, 100, f), kFailed);
    EXPECT_EQ(change(kAlice, 0, 1, 0, f), kFailed);
    EXPECT_EQ(change(kAlice, 0, 1, 101, f), kFailed);
    EXPECT_EQ(change(kAlice, 0, 1, 100, nullptr), kFailed);
    EXPECT_EQ(change(kBob, 0, 1, 100, f), kFailed);
  }
  EXPECT_EQ(SDeregTmr(kAlice, 0, 1, 100, f), kFailed);
  EXPECT_THAT(takeErrorCodes(),
              ElementsAre(529, 530, 531, 531, 532, 536, 544, 545, 546, 546, 547, 551, 555));
  {
    const AllocationFaults noMessage(1);
    EXPECT_EQ(SRegTmr(kAlice, 0, 1, 100, f), kFailed);
    EXPECT_THAT(takeErrorCodes(), ElementsAre(59, 226));  // the message, then the timer
  }
  for (S16 period = 1; period <= 20; ++period) ASSERT_EQ(SRegTmr(kAlice, 0, period, 100, f), kOk);
  EXPECT_EQ(SRegTmr(kAlice, 0, 21, 100, f), kNoResources);
}

// Missed expiries are counted on the timer's one message, so however long the owner is kept busy,
// they take no memory.
TEST_F(TimerTest, ABusyOwnerGetsEveryMissedExpiryWithoutAllocating) {
  ASSERT_EQ(SRegTmr(kAlice, 0, 1, 100, f), kOk);
  hold(kAlice);
  send(postTo(kAlice, 'x', 1));
  const LeakCheck held;
  {
    const AllocationFaults faults(1);
    EXPECT_EQ(during(30s), "");
    EXPECT_FALSE(faults.struck());
  }
  EXPECT_EQ(held.leaked(), 0);
  gate.open();
  EXPECT_EQ(received(), std::string(3000, 'F') + "x");
  EXPECT_EQ(during(20ms), "FF");
}

// Expiries that come while the timer function runs are served as soon as it returns, not at the
// next expiry.
TEST_F(TimerTest, ExpiriesDuringASlowCallFollowItAtOnce) {
  static const TmrFn slow = [] {
    static bool first = true;
    note('s');
    if (std::exchange(first, false)) gate.hold();
    return kOk;
  };
  ASSERT_EQ(SRegTmr(kAlice, 0, 1, 100, slow), kOk);
  EXPECT_EQ(during(10ms), "s");
  advanceTime(45ms);
  gate.open();
  EXPECT_EQ(received(), "ssss");
  EXPECT_EQ(during(5ms), "s");
}

TEST_F(TimerTest, AWaitingExpiryDoesNotCallTheEntrysNextUser) {
  const ScopedTask bob(kBob, record);
  ASSERT_EQ(SRegTmr(kAlice, 0, 1, 100, f), kOk);
  hold(kAlice);
  advanceTime(50ms);
  ASSERT_EQ(SDeregTmr(kAlice, 0, 1, 100, f), kOk);
  ASSERT_EQ(SRegTmr(kBob, 0, 1, 100, g), kOk);
  gate.open();
  EXPECT_EQ(during(30ms), "ggg");
}

TEST_F(TimerTest, ATimerFunctionMayRemoveItsOwnTimer) {
  static const TmrFn once = [] {
    note('o');
    return SDeregTmr(kAlice, 0, 1, 100, once);
  };
  ASSERT_EQ(SRegTmr(kAlice, 0, 1, 100, once), kOk);
  EXPECT_EQ(during(50ms), "o");

  // With five expiries waiting, the first call's removal leaves the other four uncalled.
  ASSERT_NO_FATAL_FAILURE(releaseFiveWaitingExpiries(once));
  EXPECT_EQ(received(), "o");
  EXPECT_EQ(during(50ms), "");
  EXPECT_THAT(takeErrorCodes(), IsEmpty());
}

// A restart from within the call starts the timer afresh: the expiries that waited for its earlier
// run are not called.
TEST_F(TimerTest, ATimerFunctionMayRestartItsOwnTimer) {
  static const TmrFn again = [] {
    note('a');
    if (SDeregTmr(kAlice, 0, 1, 100, again) != kOk) return kFailed;
    return SRegTmr(kAlice, 0, 1, 100, again);
  };
  ASSERT_NO_FATAL_FAILURE(releaseFiveWaitingExpiries(again));
  EXPECT_EQ(received(), "a");
  EXPECT_EQ(during(9ms), "");
  EXPECT_EQ(during(1ms), "a");
  EXPECT_THAT(takeErrorCodes(), IsEmpty());
}

TEST_F(TimerTest, ALiveTimerOutlastsItsOwnersThread) {
  U8 id = 0;
  ASSERT_EQ(SRegOvraTsk(kBob, 0, TSK_NORMAL, 3, nullptr, record), kOk);
  ASSERT_EQ(SCreateSysTsk(0, &id), kOk);
  ASSERT_EQ(SAttachOvraTsk(kBob, 0, id), kOk);
  ASSERT_EQ(SRegTmr(kBob, 0, 1, 100, g), kOk);
  hold(kBob);
  advanceTime(30ms);
  // SDestroySysTsk would wait for the activation and then race with the thread; this is its effect.
  ssEndDmndQ(systemTasks.entries[id].queue, 0);
  {
    const GuardedWrite writer(ovraTasks.lock);
    ovraTasks.find(kBob, 0)->systemTask = nullptr;
  }
  gate.open();
  EXPECT_EQ(during(30ms), "") << "the expiries of a detached task are lost";

  ASSERT_EQ(SAttachOvraTsk(kBob, 0, alice.systemTask()), kOk);
  const AllocationFaults faults(1);
  EXPECT_EQ(during(30ms), "GGG");
  EXPECT_FALSE(faults.struck()) << "the timer has its own message back";
  ASSERT_EQ(SDetachOvraTsk(kBob, 0), kOk);
  SDeregOvraTsk(kBob, 0);
}

TEST_F(TimerTest, ASuspendedProcessMakesUpForOneSecondAtMost) {
  ASSERT_EQ(SRegTmr(kAlice, 0, 1, 100, f), kOk);
  jumpTime(300ms);
  EXPECT_EQ(received().size(), 30U);
  jumpTime(1h);
  EXPECT_EQ(received().size(), 101U);
  EXPECT_EQ(during(10ms), "F");
}

// On the real clock, where removal races with the expiry and with the owner's thread.
TEST(RealTimer, KeepsPaceAndCanBeRemovedAtAnyMoment) {
  static std::atomic<int> calls;
  const TmrFn count = []() -> Result { return ++calls, kOk; };
  startServices();
  const LeakCheck memory;
  const platform::Instant start = platform::now();
  ASSERT_EQ(SRegTmr(ENT_NS, 0, 1, 100, count), kOk);
  while (calls < 10) platform::sleepFor(1ms);
  EXPECT_GE(platform::now() - start, 100ms);

  for (int round = 0; round < 30; ++round) {
    ASSERT_EQ(SDeregTmr(ENT_NS, 0, 1, 100, count), kOk);
    ASSERT_EQ(SRegTmr(ENT_NS, 0, 1, 100, count), kOk);
    std::this_thread::sleep_for(9850us + round * 10us);
  }
  ASSERT_EQ(SDeregTmr(ENT_NS, 0, 1, 100, count), kOk);
  ASSERT_EQ(SDeInit(), kOk);
  EXPECT_EQ(memory.leaked(), 0);
}

}  // namespace
}  // namespace qvl::test
