// The life of OVRA tasks and system tasks.
#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "services/message/bytes.h"
#include "services/message/layout.h"
#include "services/task/task_statistics.h"
#include "services/task_fixture.h"
#include "support/allocation_faults.h"
#include "support/leak_check.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr U8 kFreeEntries = 19;  // of either table; the management task has the first

bool isRegistered(U8 ent) {
  waitUntilIdle();
  U32 instances = 0;
  return ssCountInstances(ent, instances) == kOk;
}

bool exists(U8 systemTask) {
  waitUntilIdle();
  U32 queued = 0;
  return ssCountQueued(systemTask, queued) == kOk;
}

U8 startTask(U8 ent, U8 prior, ActvFn actvFn) {
  U8 id = 0;
  EXPECT_EQ(SRegOvraTsk(ent, 0, TSK_NORMAL, prior, nullptr, actvFn), kOk);
  EXPECT_EQ(SCreateSysTsk(0, &id), kOk);
  EXPECT_EQ(SAttachOvraTsk(ent, 0, id), kOk);
  return id;
}

TEST_F(TaskTest, RefusesBadArgumentsWithTheirOwnCodes) {
  const ScopedTask alice(kAlice, record);
  const InitFn init = [](U8, U8, U8, U8) { return kOk; };
  U8 out = 0;
  const auto refusal = [](Result result) {
    const std::vector<int> codes = takeErrorCodes();
    return result == kFailed && codes.size() == 1 ? codes[0] : -1;
  };
  EXPECT_EQ(refusal(SRegOvraTsk(255, 0, TSK_NORMAL, 0, nullptr, record)), 385);
  EXPECT_EQ(refusal(SRegOvraTsk(kBob, 9, TSK_NORMAL, 0, nullptr, nullptr)), 386);
  EXPECT_EQ(refusal(SRegOvraTsk(kBob, 0, 3, 0, nullptr, record)), 387);
  EXPECT_EQ(refusal(SRegOvraTsk(kBob, 0, TSK_NORMAL, 4, nullptr, record)), 388);
  EXPECT_EQ(refusal(SRegOvraTsk(kAlice, 0, TSK_NORMAL, 0, nullptr, record)), 395);
  EXPECT_EQ(refusal(SRegOvraInit(kBob, 10, init)), 350);
  EXPECT_EQ(refusal(SRegOvraInit(kAlice, 0, init)), 356);
  EXPECT_EQ(refusal(SRegOvraActv(kBob, 0, TSK_NORMAL, 4, record)), 362);
  EXPECT_EQ(refusal(SRegOvraActv(kAlice, 0, TSK_NORMAL, 0, record)), 369);
  EXPECT_EQ(refusal(SDeregOvraActv(kBob, 0)), 376);
  EXPECT_EQ(refusal(SDeregOvraTsk(kAlice, 10)), 399);
  EXPECT_EQ(refusal(SDeregOvraTsk(kBob, 0)), 412);
  EXPECT_EQ(refusal(SCreateSysTsk(0, nullptr)), 417);
  EXPECT_EQ(refusal(SCreateSysTsk(32, &out)), 418);
  EXPECT_EQ(refusal(SDestroySysTsk(20)), 448);
  EXPECT_EQ(refusal(SDestroySysTsk(19)), 451);
  EXPECT_EQ(refusal(SAttachOvraTsk(kAlice, 0, 20)), 465);
  EXPECT_EQ(refusal(SAttachOvraTsk(kAlice, 0, 19)), 469);
  EXPECT_EQ(refusal(SAttachOvraTsk(kBob, 0, alice.systemTask())), 479);
  EXPECT_EQ(refusal(SDetachOvraTsk(kBob, 0)), 493);
  EXPECT_EQ(refusal(SGetEntInst(&out, nullptr)), 30);
  EXPECT_EQ(refusal(SSetEntInst(255, 0)), 33);

  EXPECT_EQ(SAttachOvraTsk(kAlice, 0, alice.systemTask()), kFailed);
  EXPECT_THAT(takeErrors(), IsEmpty());
}

TEST_F(TaskTest, BothTablesHoldTwentyAndReuseAFreedEntryFirst) {
  U8 id = 0;
  for (U8 i = 1; i <= kFreeEntries; ++i) {
    ASSERT_EQ(SRegOvraTsk(kAlice + i, 9, TSK_NORMAL, 0, nullptr, record), kOk);
    ASSERT_EQ(SCreateSysTsk(i, &id), kOk);
    EXPECT_EQ(id, i);
  }
  EXPECT_EQ(SRegOvraTsk(kAlice, 0, TSK_NORMAL, 0, nullptr, record), kNoResources);
  EXPECT_EQ(SCreateSysTsk(0, &id), kNoResources);

  // With room for the task but none for its thread, nothing of the task is kept.
  ASSERT_EQ(SDeregOvraTsk(kAlice + 1, 9), kOk);
  EXPECT_EQ(SRegOvraActv(kAlice, 0, TSK_NORMAL, 0, record), kNoResources);
  EXPECT_FALSE(isRegistered(kAlice));
  EXPECT_THAT(takeErrorCodes(), ElementsAre(393, 422, 422, 371));

  for (const U8 freed : {3, 7}) {
    ASSERT_EQ(SDestroySysTsk(freed), kOk);
    EXPECT_FALSE(exists(freed));
  }
  ASSERT_EQ(SCreateSysTsk(0, &id), kOk);
  EXPECT_EQ(id, 7);
}

TEST_F(TaskTest, RegistrationInTwoStepsOwnsItsThread) {
  static std::vector<int> initialised;
  ASSERT_EQ(SRegOvraInit(kAlice, 0,
                         [](U8 ent, U8 inst, U8 region, U8 reason) {
                           initialised.insert(initialised.end(), {ent, inst, region, reason});
                           return kOk;
                         }),
            kOk);
  ASSERT_EQ(SRegOvraActv(kAlice, 0, TSK_NORMAL, 0, record), kOk);
  EXPECT_THAT(initialised, ElementsAre(kAlice, 0, 0, 1));
  send(postTo(kAlice, 'A'));
  EXPECT_EQ(received(), "A");

  ASSERT_TRUE(exists(1));
  EXPECT_EQ(SDeregOvraActv(kAlice, 0), kOk);
  EXPECT_FALSE(isRegistered(kAlice));
  EXPECT_FALSE(exists(1));
}

TEST_F(TaskTest, AnAttachedTaskIsDeregisteredByItsOwnThread) {
  const U8 id = startTask(kAlice, 0, record);
  hold(kAlice);
  send(postTo(kAlice, 'A', 0));
  send(postTo(kAlice, 'x', 1));
  EXPECT_EQ(SDeregOvraTsk(kAlice, 0), kOk);
  EXPECT_TRUE(isRegistered(kAlice));

  gate.open();
  EXPECT_EQ(received(), "A") << "the deregistration overtakes the less urgent post";
  EXPECT_FALSE(isRegistered(kAlice));
  SDestroySysTsk(id);
}

// The first message behind the hold deregisters its task, whose activation waits while a task of
// the same name is registered, in the freed entry: with no thread, or on another system task. The
// second message is served in the same turn of the thread, at the same priority, or in the next
// turn, at a less urgent one, where the thread would still know the entry as its last task but for
// the count of departures: either way it is for no task that runs here.
TEST_F(TaskTest, AMessageBehindItsTasksDeregistrationReachesNoNewTaskOfTheName) {
  static Gate reRegistered;
  struct Case {
    U8 prior;
    bool attachedElsewhere;
  };
  for (const Case c :
       {Case{QVL_PRIORITY_0, false}, Case{QVL_PRIORITY_1, false}, Case{QVL_PRIORITY_1, true}}) {
    SCOPED_TRACE(testing::Message() << int{c.prior} << (c.attachedElsewhere ? " elsewhere" : ""));
    const U8 id = startTask(kAlice, 0, [](Pst* pst, Buffer* mBuf) {
      if (pst->event == 'D') {
        EXPECT_EQ(SDeregOvraTsk(kAlice, 0), kOk);
        reRegistered.hold();
      }
      return record(pst, mBuf);
    });
    U8 elsewhere = 0;
    ASSERT_EQ(SCreateSysTsk(0, &elsewhere), kOk);
    hold(kAlice);
    send(postTo(kAlice, 'D'));
    send(postTo(kAlice, 'A', c.prior));

    gate.open();
    EXPECT_FALSE(isRegistered(kAlice));
    ASSERT_EQ(SRegOvraTsk(kAlice, 0, TSK_NORMAL, 0, nullptr, record), kOk);
    if (c.attachedElsewhere) {
      ASSERT_EQ(SAttachOvraTsk(kAlice, 0, elsewhere), kOk);
    }
    reRegistered.open();
    EXPECT_EQ(received(), "D");
    EXPECT_TRUE(isRegistered(kAlice));
    if (c.attachedElsewhere) {
      send(postTo(kAlice, 'B'));
      EXPECT_EQ(received(), "B");
    }
    EXPECT_THAT(takeErrors(), IsEmpty());
    EXPECT_EQ(SDeregOvraTsk(kAlice, 0), kOk);
    SDestroySysTsk(elsewhere);
    SDestroySysTsk(id);
    EXPECT_FALSE(isRegistered(kAlice));
  }
}

// The same for a task that its own activation detaches: the entry lock keeps the task attached
// against other threads only. Its thread takes no system-task table for the detach, whose lock
// comes before the entry's, so ThreadSanitizer sees the locks in their order. The message behind
// is served in the same turn of the thread, at the same priority, or in the next turn, at a less
// urgent one: the thread keeps its last task from turn to turn only while no task has left.
TEST_F(TaskTest, AMessageBehindItsTasksOwnDetachIsFreedUnserved) {
  for (const U8 prior : {QVL_PRIORITY_0, QVL_PRIORITY_1}) {
    SCOPED_TRACE(int{prior});
    const U8 id = startTask(kAlice, 0, [](Pst* pst, Buffer* mBuf) {
      if (pst->event == 'D') {
        EXPECT_EQ(SDetachOvraTsk(kAlice, 0), kOk);
      }
      return record(pst, mBuf);
    });
    hold(kAlice);
    send(postTo(kAlice, 'D'));
    send(postTo(kAlice, 'A', prior));

    gate.open();
    EXPECT_EQ(received(), "D");
    EXPECT_TRUE(isRegistered(kAlice));
    EXPECT_THAT(takeErrors(), IsEmpty());
    EXPECT_EQ(SDeregOvraTsk(kAlice, 0), kOk);
    SDestroySysTsk(id);
  }
}

// The burst behind the hold is served in one turn, which does not read the task table: the hold's
// message went to the same task. Each activation is counted once by whoever reads and resets the
// count meanwhile.
TEST_F(TaskTest, TheActivationsOfOneTurnAreCountedOnceWhileTheCountIsReadAndReset) {
  constexpr U32 kBurst = 300;
  constexpr U32 kActivations = kBurst + 1;  // and the hold's
  const ScopedTask alice(kAlice, record);
  hold(kAlice);
  for (U32 i = 0; i < kBurst; ++i) ASSERT_EQ(send(postTo(kAlice, 'A')), kOk);

  U32 counted = 0;
  const auto readAndReset = [&] {
    U32 activations = 0;
    ASSERT_EQ(ssCountActivations(kAlice, 0, true, activations), kOk);
    counted += activations;
  };
  gate.open();
  for (int i = 0; i < 100'000 && counted < kActivations; ++i) readAndReset();
  EXPECT_EQ(received(), std::string(kBurst, 'A'));
  readAndReset();
  EXPECT_EQ(counted, kActivations);
}

TEST_F(TaskTest, AQueuedDeregistrationSurvivesTheEndOfItsSystemTask) {
  // Priority 3 puts the deregistration beyond what a destroyed system task still serves.
  const U8 id = startTask(kAlice, 3, record);
  hold(kAlice);
  send(postTo(kAlice, 'x', 3));
  ASSERT_EQ(SDeregOvraTsk(kAlice, 0), kOk);
  auto destroyed = std::async(std::launch::async, SDestroySysTsk, id);
  EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds{20}), std::future_status::timeout)
      << "it must wait for the running activation";

  gate.open();
  EXPECT_EQ(destroyed.get(), kOk);
  EXPECT_EQ(received(), "");
  EXPECT_FALSE(isRegistered(kAlice));
  EXPECT_FALSE(exists(id));
}

TEST_F(TaskTest, AStaleDeregistrationSparesANewTaskOfTheSameName) {
  static Gate betweenRequests;
  const ScopedTask bob(kBob, [](Pst* /*pst*/, Buffer* mBuf) {
    betweenRequests.hold();
    return SPutMsg(mBuf);
  });
  ASSERT_EQ(SRegOvraTsk(kAlice, 0, TSK_NORMAL, 0, nullptr, record), kOk);
  ASSERT_EQ(SAttachOvraTsk(kAlice, 0, bob.systemTask()), kOk);
  hold(kAlice);
  ASSERT_EQ(SDeregOvraTsk(kAlice, 0), kOk);
  send(postTo(kBob, 'B'));
  ASSERT_EQ(SDeregOvraTsk(kAlice, 0), kOk);

  gate.open();
  EXPECT_FALSE(isRegistered(kAlice));
  EXPECT_EQ(SRegOvraTsk(kAlice, 0, TSK_NORMAL, 0, nullptr, record), kOk);
  betweenRequests.open();
  EXPECT_TRUE(isRegistered(kAlice));
  SDeregOvraTsk(kAlice, 0);
}

// The task's deregistration waits behind its own activation, which then detaches it; the host
// attaches it to another system task before the first one's thread gets to the deregistration,
// which the new system task's thread then finishes.
TEST_F(TaskTest, ADeregistrationFollowsItsTaskToAnotherSystemTask) {
  static Gate reattached;
  const U8 first = startTask(kAlice, 0, [](Pst* pst, Buffer* mBuf) {
    gate.hold();
    EXPECT_EQ(SDetachOvraTsk(kAlice, 0), kOk);
    reattached.hold();
    return record(pst, mBuf);
  });
  U8 second = 0;
  ASSERT_EQ(SCreateSysTsk(0, &second), kOk);
  send(postTo(kAlice, 'M'));
  waitUntilIdle();
  ASSERT_EQ(SDeregOvraTsk(kAlice, 0), kOk);
  gate.open();
  waitUntilIdle();
  ASSERT_EQ(SAttachOvraTsk(kAlice, 0, second), kOk);

  reattached.open();
  EXPECT_EQ(received(), "M");
  EXPECT_FALSE(isRegistered(kAlice));
  EXPECT_THAT(takeErrors(), IsEmpty());
  ASSERT_EQ(SDestroySysTsk(second), kOk);
  ASSERT_EQ(SDestroySysTsk(first), kOk);
}

TEST_F(TaskTest, ChurnLeavesNothingBehind) {
  for (int round = 0; round < 1000; ++round) {
    const U8 id = startTask(kAlice, round % 4, record);
    ASSERT_EQ(id, 1);
    ASSERT_EQ(send(postTo(kAlice, 'A', round % 3)), kOk);
    ASSERT_EQ(SDeregOvraTsk(kAlice, 0), kOk);
    if (round % 5 == 0) SDetachOvraTsk(kAlice, 0);  // the task may be gone already
    ASSERT_EQ(SDestroySysTsk(id), kOk);
    ASSERT_FALSE(isRegistered(kAlice)) << "round " << round;
  }
}

TEST_F(TaskTest, APermanentTaskRunsUntilItIsDetached) {
  static std::atomic<int> ticks;
  ASSERT_EQ(SRegOvraTsk(kAlice, 0, TSK_PERMANENT, 0, nullptr,
                        [](Pst* pst, Buffer* mBuf) {
                          if (mBuf != nullptr) return record(pst, mBuf);
                          if (++ticks == 100) send(postTo(kAlice, 'A', 2));
                          return kOk;
                        }),
            kOk);
  U8 id = 0;
  ASSERT_EQ(SCreateSysTsk(21, &id), kOk);
  {
    const AllocationFaults noFirstTick(1);
    EXPECT_EQ(SAttachOvraTsk(kAlice, 0, id), kFailed);
  }
  ASSERT_EQ(SAttachOvraTsk(kAlice, 0, id), kOk);
  while (ticks <= 100) std::this_thread::yield();
  ASSERT_EQ(SDetachOvraTsk(kAlice, 0), kOk);
  EXPECT_EQ(received(), "A");

  DispatchCounters counters{};
  ASSERT_EQ(ssReadCounters(id, /*reset=*/false, counters), kOk);
  EXPECT_EQ(counters.permanentActivations, static_cast<U32>(ticks));
  EXPECT_EQ(counters.dataActivations, 1U);
}

TEST_F(TaskTest, AnActivationKnowsItsEntityEvenWhileItIsBeingDetached) {
  static std::vector<int> seen;
  const ScopedTask alice(kAlice, [](Pst* pst, Buffer* mBuf) {
    record(pst, mBuf);
    U8 ent = 0;
    U8 inst = 0;
    seen = {SGetEntInst(&ent, &inst), ent, inst, SSetEntInst(7, 9),
            SGetEntInst(&ent, &inst), ent, inst};
    return kOk;
  });
  hold(kAlice);
  auto detached = std::async(std::launch::async, SDetachOvraTsk, kAlice, 0);
  EXPECT_EQ(detached.wait_for(std::chrono::milliseconds{20}), std::future_status::timeout);
  gate.open();
  EXPECT_EQ(detached.get(), kOk);
  EXPECT_THAT(seen, ElementsAre(kOk, kAlice, 0, kOk, kOk, 7, 9));

  U8 ent = 0;
  U8 inst = 0;
  EXPECT_EQ(SSetEntInst(7, 9), kFailed);
  EXPECT_EQ(SGetEntInst(&ent, &inst), kFailed);
  EXPECT_EQ(ent, 255);
  EXPECT_EQ(inst, 255);
}

// A task's thread makes its next message of the one that it gave back last, taking nothing from
// the region, while the region refuses it everything else; it gives what it kept back before it
// waits, so the region is whole once the stack is idle.
TEST_F(TaskTest, AThreadMakesItsNextMessageOfTheOneItGaveBack) {
  static Buffer* given = nullptr;
  static Buffer* made = nullptr;
  static bool secondMade = true;
  static std::vector<U8> octets;
  const ScopedTask alice(kAlice, [](Pst*, Buffer* mBuf) {
    given = mBuf;
    SPutMsg(mBuf);
    Message message = Message::create(kDefaultRegion, kDefaultPool, std::array<U8, 2>{0x08, 0x02});
    made = message.get();
    octets.assign(2, 0);
    if (message) copyOctets(message.get(), octets);
    secondMade =
        static_cast<bool>(Message::create(kDefaultRegion, kDefaultPool, std::array<U8, 1>{1}));
    return kOk;
  });
  const AllocationFaults nothingFromTheRegion(1, AllocationFaults::kAllLater, kAlice);
  ASSERT_EQ(send(postTo(kAlice, 'A'), std::array<U8, 4>{0x02, 0x01, 0x01, 0x03}), kOk);
  waitUntilIdle();

  EXPECT_EQ(made, given);
  EXPECT_THAT(octets, ElementsAre(0x08, 0x02));
  EXPECT_FALSE(secondMade);
  EXPECT_EQ(nothingFromTheRegion.allocations(), 1U);
  EXPECT_EQ(memory.leaked(), 0);
}

// What a task's thread keeps of the messages that it gave back is free in the region's figures
// while it works, as it is once it has given it back.
TEST_F(TaskTest, TheRegionCountsTheMessagesThatAThreadKeepsAsFree) {
  static U32 freeWhileKept = 0;
  static Buffer* given = nullptr;
  static Buffer* made = nullptr;
  const ScopedTask alice(kAlice, [](Pst*, Buffer* mBuf) {
    given = mBuf;
    SPutMsg(mBuf);
    freeWhileKept = freeRegionOctets();
    Message message = Message::create(kDefaultRegion, kDefaultPool, std::array<U8, 1>{0x08});
    made = message.get();
    return kOk;
  });
  const U32 freeBefore = freeRegionOctets();
  ASSERT_EQ(send(postTo(kAlice, 'A'), std::array<U8, 2>{0x02, 0x01}), kOk);
  waitUntilIdle();

  EXPECT_EQ(made, given);  // it was kept
  EXPECT_EQ(freeWhileKept, freeBefore);
}

// A take of a task's thread that finds the bucket and the heap used up has the message that the
// thread keeps back, which the figures count as free, and is served with its block; the next take
// fails, with nothing kept.
TEST_F(TaskTest, ATakeThatFindsNoMemoryHasBackTheMessageThatTheThreadKeeps) {
  struct Taken {
    U8* block;
    U32 size;
  };
  static std::vector<Taken> taken;
  static Buffer* given = nullptr;
  static Result lastTake = kOk;
  const ScopedTask alice(kAlice, [](Pst*, Buffer* mBuf) {
    given = mBuf;
    SPutMsg(mBuf);
    const auto take = [](U32 size) {
      U8* block = nullptr;
      lastTake = SGetSBuf(kDefaultRegion, kDefaultPool, &block, size);
      if (lastTake == kOk) taken.push_back({block, size});
      return lastTake == kOk;
    };
    taken.reserve(4096);
    for (U32 size = U32{1} << 20; size > 1600; size /= 2) {
      while (take(size)) {
      }
    }
    while (take(kControlBlockSize)) {  // its bucket, and then what the heap has left
    }
    return kOk;
  });
  ASSERT_EQ(send(postTo(kAlice, 'A'), std::array<U8, 2>{0x02, 0x01}), kOk);
  waitUntilIdle();

  EXPECT_EQ(lastTake, kNoResources);
  EXPECT_EQ(std::ranges::count(taken, blockStart(given), &Taken::block), 1);
  for (const Taken& block : taken) SPutSBuf(kDefaultRegion, kDefaultPool, block.block, block.size);
  taken.clear();
}

}  // namespace
}  // namespace qvl::test
