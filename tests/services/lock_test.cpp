// Locks, the guard of the shared tables and the stack lock.
#include "services/lock.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstddef>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "platform/scope_exit.h"
#include "services/memory/thread_slots.h"
#include "services/stack_lock.h"
#include "support/error_capture.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

template <typename Action>
auto elsewhere(Action action) {
  return std::async(std::launch::async, action);
}

template <typename T>
bool blocks(const std::future<T>& action) {
  return action.wait_for(20ms) == std::future_status::timeout;
}

TEST(Lock, IsReleasedAsOftenAsItWasTakenAndOnlyByItsHolder) {
  static SsLock lock;
  ASSERT_EQ(SInitLock(&lock, kLockCriticalSection), kOk);
  ASSERT_EQ(SLock(&lock), kOk);
  ASSERT_EQ(SLock(&lock), kOk);
  auto other = elsewhere([] {
    SUnlock(&lock);
    return static_cast<bool>(LockGuard(lock));
  });
  EXPECT_EQ(SUnlock(&lock), kOk);
  EXPECT_TRUE(blocks(other));
  EXPECT_EQ(SUnlock(&lock), kOk);
  EXPECT_TRUE(other.get());
}

// Enough rounds that holders are pre-empted while others sleep on the lock.
TEST(Lock, ThreadsThatContendForItHoldItOneAtATimeAndWakeEachOther) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  static SsLock lock;
  ASSERT_EQ(SInitLock(&lock, kLockMutex), kOk);
  int first = 0;
  int second = 0;
  std::vector<std::jthread> threads(kThreads);
  for (std::jthread& thread : threads) {
    thread = std::jthread([&] {
      for (int round = 0; round < kRounds; ++round) {
        const LockGuard outer(lock);
        const LockGuard inner(lock);
        ASSERT_EQ(first, second);
        second = ++first;
      }
    });
  }
  threads.clear();
  EXPECT_EQ(first, kThreads * kRounds);
  EXPECT_EQ(SDeInitLock(&lock), kOk);
}

// Threads that find it held long enough all sleep on it; each one that takes it wakes the next.
TEST(Lock, WakesEachThreadThatSleepsOnItInTurn) {
  constexpr int kSleepers = 3;
  static SsLock lock;
  ASSERT_EQ(SInitLock(&lock, kLockMutex), kOk);
  std::atomic<int> asking = 0;
  std::atomic<int> served = 0;
  std::vector<std::jthread> threads;
  {
    const LockGuard held(lock);
    for (int sleeper = 0; sleeper < kSleepers; ++sleeper) {
      threads.emplace_back([&] {
        ++asking;
        const LockGuard guard(lock);
        ++served;
      });
    }
    while (asking < kSleepers) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);  // past their spinning, into their sleep
  }
  threads.clear();
  EXPECT_EQ(served, kSleepers);
  EXPECT_EQ(SDeInitLock(&lock), kOk);
}

TEST(Lock, RefusesWhenClosedOrOfAnUnknownType) {
  static SsLock lock;
  EXPECT_EQ(SInitLock(&lock, 2), kFailed);
  for (const auto operation : {SLock, SUnlock, SDeInitLock}) EXPECT_EQ(operation(&lock), kFailed);

  ASSERT_EQ(SInitLock(&lock, kLockMutex), kOk);
  ASSERT_EQ(SLock(&lock), kOk);
  auto waiter = elsewhere([] { return SLock(&lock); });
  EXPECT_TRUE(blocks(waiter));
  EXPECT_EQ(SDeInitLock(&lock), kOk);
  SUnlock(&lock);
  EXPECT_EQ(waiter.get(), kFailed);

  captureErrors();
  EXPECT_EQ(SInitLock(nullptr, kLockMutex), kFailed);
  for (const auto operation : {SLock, SUnlock, SDeInitLock}) EXPECT_EQ(operation(nullptr), kFailed);
  EXPECT_THAT(takeErrorCodes(), ElementsAre(151, 152, 153, 154));
}

TEST(TableGuard, AdmitsReadersOrOneWriterAndLetsAReaderReadAgain) {
  static TableGuard table{SharedTable::Tasks};
  table.open();
  std::optional<GuardedRead> reading(std::in_place, table);
  ASSERT_TRUE(*reading);
  EXPECT_TRUE(elsewhere([] { return static_cast<bool>(GuardedRead(table)); }).get());

  auto writer = elsewhere([] { return static_cast<bool>(GuardedWrite(table)); });
  EXPECT_TRUE(blocks(writer));
  {
    // A reader that reads again is not held up by the writer that waits for it.
    const GuardedRead again(table);
    EXPECT_TRUE(again);
  }
  EXPECT_TRUE(blocks(writer));
  reading.reset();
  EXPECT_TRUE(writer.get());

  // Another table's readers neither wait for this one's writer nor hold it up.
  static TableGuard regions{SharedTable::Regions};
  regions.open();
  const GuardedRead readingRegions(regions);
  std::promise<void> written;
  std::promise<void> release;
  auto holder = elsewhere([&] {
    const GuardedWrite writing(table);
    written.set_value();
    release.get_future().wait();
    return static_cast<bool>(writing);
  });
  written.get_future().wait();
  auto reader = elsewhere([] { return static_cast<bool>(GuardedRead(table)); });
  EXPECT_TRUE(blocks(reader));
  EXPECT_TRUE(elsewhere([] { return static_cast<bool>(GuardedRead(regions)); }).get());
  release.set_value();
  EXPECT_TRUE(holder.get());
  EXPECT_TRUE(reader.get());

  captureErrors();
  table.close();
  EXPECT_FALSE(GuardedRead(table));
  EXPECT_FALSE(GuardedWrite(table));
  EXPECT_THAT(takeErrorTexts(), ElementsAre("Could not lock the Semaphore"));
}

// Half of the threads count their reads in slots of their own, as the library's threads do, and the
// others in the shared one, as the host's do.
TEST(TableGuard, ConcurrentWritersNeitherStarveEachOtherNorShowHalfAChange) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  static TableGuard table{SharedTable::Tasks};
  table.open();
  int first = 0;
  int second = 0;
  std::vector<std::jthread> threads(kThreads);
  for (std::size_t i = 0; i < threads.size(); ++i) {
    threads[i] = std::jthread([&, ownSlot = i % 2 == 0] {
      if (ownSlot) takeThreadSlot();
      const ScopeExit slotGoes([ownSlot] {
        if (ownSlot) giveBackThreadSlot();
      });
      for (int round = 0; round < kRounds; ++round) {
        if (const GuardedWrite writer{table}) second = ++first;
        const GuardedRead reader(table);
        ASSERT_EQ(first, second);
      }
    });
  }
  threads.clear();
  EXPECT_EQ(first, kThreads * kRounds);
}

TEST(StackLock, IsReentrantAndKnowsItsHolder) {
  std::future<void> other;
  {
    const StackLock outer;
    {
      const StackLock inner;
    }
    EXPECT_TRUE(StackLock::heldByThisThread());
    EXPECT_FALSE(elsewhere(StackLock::heldByThisThread).get());
    other = elsewhere([] { const StackLock lock; });
    EXPECT_TRUE(blocks(other));
  }
  EXPECT_FALSE(StackLock::heldByThisThread());
}

// LAPD and Q.931 coupled by posts both ways run side by side; once a direct coupling is configured,
// each keeps the other out.
TEST(StackLock, SeparatesTheLayersUntilACouplingCallsAcross) {
  struct Case {
    Layer held;
    Layer entered;
    bool shared;
    bool waits;
  };
  for (const Case& c :
       {Case{Layer::Lapd, Layer::Q931, false, false}, Case{Layer::Q931, Layer::Lapd, false, false},
        Case{Layer::Lapd, Layer::Both, false, true}, Case{Layer::Q931, Layer::Both, false, true},
        Case{Layer::Q931, Layer::Q931, false, true}, Case{Layer::Lapd, Layer::Q931, true, true},
        Case{Layer::Q931, Layer::Lapd, true, true}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.held) << " then "
                                    << static_cast<int>(c.entered) << (c.shared ? ", shared" : ""));
    StackLock::separateLayers();
    if (c.shared) StackLock::shareBetweenLayers();
    std::future<void> other;
    {
      const StackLock held(c.held);
      EXPECT_TRUE(StackLock::heldByThisThread());
      other = elsewhere([&] { const StackLock entered(c.entered); });
      EXPECT_EQ(blocks(other), c.waits);
    }
  }
  StackLock::separateLayers();
}

// It had begun to wait for Q.931's own lock; it leaves with the stack lock, which LAPD then waits
// for.
TEST(StackLock, AnEntryToQ931ThatWaitedWhileTheLayersCameToShareTakesTheStackLock) {
  StackLock::separateLayers();
  std::promise<void> inside;
  std::promise<void> leave;
  std::future<void> entry;
  {
    const StackLock running(Layer::Q931);
    entry = elsewhere([&, left = leave.get_future().share()] {
      const StackLock entered(Layer::Q931);
      inside.set_value();
      left.wait();
    });
    ASSERT_TRUE(blocks(entry));
    StackLock::shareBetweenLayers();
  }
  inside.get_future().wait();
  auto lapd = elsewhere([] { const StackLock entered(Layer::Lapd); });
  EXPECT_TRUE(blocks(lapd));
  leave.set_value();
  lapd.wait();
  StackLock::separateLayers();
}

}  // namespace
}  // namespace qvl::test
