// Posting: order, routing and refusals.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "services/task/demand_queue.h"
#include "services/task_fixture.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PostTest : public TaskTest {
 protected:
  ScopedTask alice{kAlice, record};
};

TEST_F(PostTest, ServesByTaskPriorityThenPostPriorityThenArrival) {
  ASSERT_EQ(SRegOvraTsk(kBob, 0, TSK_NORMAL, 1, nullptr, record), kOk);
  ASSERT_EQ(SAttachOvraTsk(kBob, 0, alice.systemTask()), kOk);
  hold(kAlice);
  for (const Pst& pst : {postTo(kAlice, 'F', 15), postTo(kBob, 'E', 0), postTo(kAlice, 'A', 3),
                         postTo(kAlice, 'B', 0), postTo(kAlice, 'C', 0), postTo(kAlice, 'D', 1)}) {
    EXPECT_EQ(send(pst), kOk);
  }
  EXPECT_EQ(send(postTo(kBob, 'x', 252)), kFailed) << "252 + 4 must not wrap to priority 0";
  gate.open();

  EXPECT_EQ(received(), "BCDAEF");
  EXPECT_NE(lastThread, std::this_thread::get_id());
  SDeregOvraTsk(kBob, 0);
}

TEST_F(PostTest, CarriesTheWholePostAndNeedsNoSourceOfAnotherProcessor) {
  const Pst sent{7, 8, kAlice, 0, 200, 9, 2, 254, 'A', 1, 3, 2, 0xBEEF};
  ASSERT_EQ(send(sent), kOk);
  EXPECT_EQ(received(), "A");
  EXPECT_EQ(std::memcmp(&lastPost, &sent, sizeof sent), 0);
}

TEST_F(PostTest, RefusesAndFreesWhatCannotBeRouted) {
  ASSERT_EQ(SRegOvraTsk(kBob, 0, TSK_NORMAL, 0, nullptr, record), kOk);
  const struct {
    Pst pst;
    std::vector<int> codes;
  } cases[] = {
      {{.dstEnt = 255, .srcEnt = ENT_NS, .route = 255}, {504}},
      {{.dstEnt = 255, .srcEnt = ENT_NS}, {507}},
      {{.dstEnt = kAlice, .dstInst = 10, .srcEnt = ENT_NS}, {507}},
      {{.srcProcId = 1, .dstEnt = kAlice, .srcEnt = 255}, {507}},
      {{.dstEnt = kAlice, .dstInst = 9, .srcEnt = ENT_NS}, {515}},
      {{.dstEnt = kAlice, .srcEnt = 200}, {515}},
      {{.dstEnt = kBob, .srcEnt = ENT_NS}, {524}},
      {{.dstEnt = kAlice, .srcEnt = ENT_NS, .prior = 16}, {298, 526}},
  };
  for (const auto& [pst, codes] : cases) {
    EXPECT_EQ(send(pst), kFailed);
    EXPECT_EQ(takeErrorCodes(), codes);
  }
  EXPECT_EQ(SPostTsk(&cases[0].pst, nullptr), kFailed);
  EXPECT_EQ(SPostTsk(nullptr, Message::create(0, 0).release()), kFailed);
  EXPECT_THAT(takeErrorCodes(), ElementsAre(502, 503));
  EXPECT_EQ(received(), "");
  SDeregOvraTsk(kBob, 0);
}

TEST_F(PostTest, ACallbackRedirectsOrKeepsThePost) {
  const ScopedTask bob(kBob, record);
  static Message kept;
  ASSERT_EQ(SRegCbTsk(kAlice, 0,
                      [](Pst* pst, Buffer* mBuf) {
                        pst->dstEnt = kBob;
                        if (pst->event == 'W') pst->dstInst = 200;
                        if (pst->event != 'K') return kOk;
                        kept.reset(mBuf);
                        return kFailed;
                      }),
            kOk);

  EXPECT_EQ(send(postTo(kAlice, 'R')), kOk);
  EXPECT_EQ(received(), "R");
  EXPECT_EQ(lastPost.dstEnt, kBob);

  EXPECT_EQ(send(postTo(kAlice, 'W')), kFailed);
  EXPECT_EQ(send(postTo(kAlice, 'K')), kOk);
  EXPECT_THAT(takeErrorTexts(), ElementsAre("Invalid source/destination entity/instance",
                                            "call back function failed\n"));
  EXPECT_EQ(received(), "");
  EXPECT_GT(memory.leaked(), 0);
  kept.reset();
}

TEST_F(PostTest, ADemandQueueWorksAtBothEndsAndFreesWhatIsLeft) {
  static SsDmndQ queue;
  ASSERT_EQ(ssInitDmndQ(&queue), kOk);
  const auto put = [](U8 priority, QueueEnd end) {
    Buffer* mBuf = Message::create(0, 0).release();
    EXPECT_EQ(ssDmndQPut(&queue, mBuf, priority, end), kOk);
    return mBuf;
  };
  const auto get = [](QueueEnd end) {
    Message message;
    EXPECT_EQ(ssDmndQGet(&queue, message.out(), end), kOk);
    return message;
  };
  put(15, QueueEnd::Tail);
  const Buffer* eighth = put(8, QueueEnd::Tail);
  const Buffer* middle = put(0, QueueEnd::Tail);
  const Buffer* last = put(0, QueueEnd::Tail);
  const Buffer* first = put(0, QueueEnd::Head);

  U32 length = 0;
  EXPECT_EQ(ssFndLenDmndQ(&queue, kAllPriorities, &length), kOk);
  EXPECT_EQ(length, 5U);
  EXPECT_EQ(ssFndLenDmndQ(&queue, 0, &length), kOk);
  EXPECT_EQ(length, 3U);

  EXPECT_EQ(get(QueueEnd::Tail).get(), last);
  EXPECT_EQ(get(QueueEnd::Head).get(), first);
  EXPECT_EQ(get(QueueEnd::Head).get(), middle);
  EXPECT_EQ(get(QueueEnd::Head).get(), eighth);
  EXPECT_EQ(ssDestroyDmndQ(&queue), kOk);
  EXPECT_THAT(takeErrors(), IsEmpty());
}

// The task's thread takes the whole of priority 0 at once: what it has taken still comes before
// every later post, still counts as queued, and is served after a stop and freed by the end.
TEST_F(PostTest, TheReaderTakesPriorityZeroWholeAndServesItInTheOrderOfGet) {
  static SsDmndQ queue;
  ASSERT_EQ(ssInitDmndQ(&queue), kOk);
  const auto put = [](U8 priority) {
    Buffer* mBuf = Message::create(0, 0).release();
    EXPECT_EQ(ssDmndQPut(&queue, mBuf, priority, QueueEnd::Tail), kOk);
    return mBuf;
  };
  const auto take = [] {
    Buffer* mBuf = nullptr;
    EXPECT_EQ(ssDmndQTake(queue, mBuf), kOk);
    return Message(mBuf);
  };
  const auto queued = [](U8 priority) {
    U32 length = 0;
    EXPECT_EQ(ssFndLenDmndQ(&queue, priority, &length), kOk);
    return length;
  };
  const Buffer* third = put(3);
  const Buffer* first = put(0);
  const Buffer* second = put(0);
  EXPECT_EQ(take().get(), first);
  const Buffer* later = put(0);
  const Buffer* one = put(1);
  EXPECT_EQ(queued(kAllPriorities), 4U);
  EXPECT_EQ(queued(0), 2U);
  EXPECT_EQ(take().get(), second);
  EXPECT_EQ(take().get(), later);
  EXPECT_EQ(take().get(), one);
  EXPECT_EQ(take().get(), third);

  const Buffer* a = put(0);
  const Buffer* b = put(0);
  put(0);
  EXPECT_EQ(take().get(), a);
  ssStopDmndQ(queue);
  EXPECT_EQ(take().get(), b);
  EXPECT_EQ(queued(0), 1U);
  EXPECT_EQ(ssDestroyDmndQ(&queue), kOk);
  Buffer* none = nullptr;
  EXPECT_EQ(ssDmndQTake(queue, none), kFailed);
  EXPECT_EQ(none, nullptr);
  EXPECT_THAT(takeErrorTexts(), ElementsAre("Failed to get semaphore"));
}

// A reader thread that takes `count` messages from a demand queue, one at a time: `put` gives the
// queue one, `asleep` says whether the reader waits on it, and `served` counts what it has taken.
class QueueReader {
 public:
  QueueReader(SsDmndQ& queue, int count)
      : queue_(queue), thread_([this, count] {
          for (int i = 0; i < count; ++i) {
            Message message;
            EXPECT_EQ(ssDmndQGet(&queue_, message.out(), QueueEnd::Head), kOk);
            ++served;
          }
        }) {}

  void put() {
    EXPECT_EQ(ssDmndQPut(&queue_, Message::create(0, 0).release(), 0, QueueEnd::Tail), kOk);
  }
  bool asleep() {
    const std::lock_guard lock(queue_.mutex);
    return queue_.filled.awaited();
  }
  void join() { thread_.join(); }

  std::atomic<int> served = 0;

 private:
  SsDmndQ& queue_;
  std::thread thread_;
};

// A host's request leaves the wake-up of a reader that sleeps to its scope's end, or to the
// moment it runs the host's code: the reader is not even signalled meanwhile, so a post of any
// other thread's still wakes it at once.
TEST_F(PostTest, AWakeUpLeftToARequestsEndHoldsUpNoOtherThreadsPost) {
  static SsDmndQ queue;
  ASSERT_EQ(ssInitDmndQ(&queue), kOk);
  QueueReader reader(queue, 4);
  const auto servedAfterSleep = [&](int count) {
    while (reader.served < count) std::this_thread::yield();
    while (!reader.asleep()) std::this_thread::yield();
  };

  servedAfterSleep(0);
  {
    const WakeupsAtRelease wakeups(true);
    reader.put();
    EXPECT_TRUE(reader.asleep());
    std::thread([&reader] { reader.put(); }).join();
    servedAfterSleep(2);

    reader.put();
    EXPECT_TRUE(reader.asleep());
    {
      const WakeupsAtRelease inner(true);  // opens nothing: the outer scope goes on
    }
    EXPECT_TRUE(reader.asleep());
    {
      const HostCodeRuns host;
      servedAfterSleep(3);
    }

    reader.put();
    EXPECT_TRUE(reader.asleep());
  }
  reader.join();
  EXPECT_EQ(reader.served, 4);
  EXPECT_EQ(ssDestroyDmndQ(&queue), kOk);
}

// The host's code, called back within its request, may wait for a thread that the request posted
// to, and for one that a request of its own posts to: a callback that makes a request and waits for
// its frame on the line. Neither wake-up may wait for the outer request's end, which comes only
// once the host's code returns.
TEST_F(PostTest, TheHostsCodeWithinARequestFindsEveryWakeUpGivenThatItCouldWaitFor) {
  static SsDmndQ queue;
  ASSERT_EQ(ssInitDmndQ(&queue), kOk);
  QueueReader reader(queue, 3);
  // The host's code waits so, but gives up after a while, so that a wake-up held for good fails
  // the test instead of hanging it.
  const auto servedInTime = [&](int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reader.served < count || !reader.asleep()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  };

  ASSERT_TRUE(servedInTime(0));
  {
    const WakeupsAtRelease request(true);
    reader.put();
    {
      const HostCodeRuns host;
      EXPECT_TRUE(servedInTime(1)) << "the request's own post";
      {
        const WakeupsAtRelease callbacksRequest(true);
        reader.put();
        EXPECT_TRUE(reader.asleep()) << "left to the end of the callback's request";
      }
      EXPECT_TRUE(servedInTime(2)) << "the callback's request";
    }
    reader.put();
    EXPECT_TRUE(reader.asleep()) << "the outer request leaves its wake-ups to its end again";
  }
  reader.join();
  EXPECT_EQ(reader.served, 3);
  EXPECT_EQ(ssDestroyDmndQ(&queue), kOk);
}

}  // namespace
}  // namespace qvl::test
