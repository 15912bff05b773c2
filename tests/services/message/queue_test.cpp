// Queues of messages.
#include "services/message/queue.h"

#include <gmock/gmock.h>

#include "support/message_octets.h"
#include "support/services_fixture.h"

namespace qvl::test {
namespace {

// Each message is one octet, by which it is known.
class QueueTest : public ServicesTest {
 protected:
  ~QueueTest() override { SFlushQueue(&queue); }

  // The release hands the message to the caller, and a queue that accepts it owns it from then on.
  static Buffer* numbered(U8 number) { return messageOf(Octets{number}).release(); }

  static Queue queueOf(const Octets& numbers) {
    Queue made{};
    for (const U8 number : numbers) SQueueLast(numbered(number), &made);
    return made;
  }

  // Read by index, and checked against the links from the tail.
  Octets numbers() {
    Octets forwards;
    Buffer* mBuf = nullptr;
    // SExamQueue leaves the message in the queue and fails at the first index past the end, which
    // ends the loop.
    for (S32 i = 0; SExamQueue(&mBuf, &queue, i) == kOk; ++i) forwards.push_back(*mBuf->cont->rptr);
    Octets backwards;
    for (mBuf = queue.tail; mBuf != nullptr; mBuf = mBuf->prev) {
      backwards.insert(backwards.begin(), *mBuf->cont->rptr);
    }
    EXPECT_EQ(forwards, backwards);
    return forwards;
  }

  Queue queue{};
};

TEST_F(QueueTest, AddsAndRemovesAtAnyPlace) {
  SQueueLast(numbered(2), &queue);
  SQueueFirst(numbered(1), &queue);
  // Place 2 is the end while two messages are queued. The next call uses the same place and so
  // puts 3 in front of 4.
  SAddQueue(numbered(4), &queue, 2);
  SAddQueue(numbered(3), &queue, 2);
  EXPECT_EQ(numbers(), (Octets{1, 2, 3, 4}));

  Message taken;
  EXPECT_EQ(SRemQueue(taken.out(), &queue, 1), kOk);
  EXPECT_EQ(octetsOf(taken.get()), Octets{2});
  // A removed message can be queued again, so its removal must have undone its links.
  EXPECT_EQ(SQueueLast(taken.release(), &queue), kOk);
  EXPECT_EQ(numbers(), (Octets{1, 3, 4, 2}));
  SDequeueLast(taken.out(), &queue);
  SDequeueFirst(taken.out(), &queue);
  EXPECT_EQ(numbers(), (Octets{3, 4}));
  SDequeueLast(taken.out(), &queue);
  SDequeueLast(taken.out(), &queue);
  EXPECT_EQ(SDequeueLast(taken.out(), &queue), kNothingThere);
  EXPECT_EQ(SDequeueFirst(taken.out(), &queue), kNothingThere);
  EXPECT_EQ(queue.head, nullptr);
}

TEST_F(QueueTest, RefusesAMessageThatItHoldsAndAPlaceBeyondItsEnd) {
  queue = queueOf({1, 2, 3});
  // The head has no predecessor and the tail no successor, so each end and the middle are tried.
  // Three messages with two functions give the six codes 281 below.
  for (Buffer* queued : {queue.head, queue.head->next, queue.tail}) {
    EXPECT_EQ(SQueueLast(queued, &queue), kFailed);
    EXPECT_EQ(queueLast(queue, queued), kFailed);
  }
  // Place 4 lies beyond the three queued. The refused message stays with the temporary Message,
  // which frees it at the end of the statement; hence get and not release.
  EXPECT_EQ(SAddQueue(Message(numbered(4)).get(), &queue, 4), kNothingThere);
  EXPECT_THAT(takeErrorCodes(), ::testing::ElementsAre(281, 281, 281, 281, 281, 281, 282));
  EXPECT_EQ(numbers(), (Octets{1, 2, 3}));
}

// The in-place append and take of the posts keep the links as the general functions do.
TEST_F(QueueTest, AppendsInPlaceAndTakesTheHeadOff) {
  for (const U8 number : {1, 2, 3}) EXPECT_EQ(queueLast(queue, numbered(number)), kOk);
  Buffer* first = dequeueFirst(queue);
  EXPECT_EQ(octetsOf(first), Octets{1});
  // This would be refused as already queued if dequeueFirst left the message marked as belonging
  // to the queue.
  EXPECT_EQ(queueLast(queue, first), kOk);
  EXPECT_EQ(numbers(), (Octets{2, 3, 1}));
  for (const U8 number : {2, 3, 1})
    EXPECT_EQ(octetsOf(Message(dequeueFirst(queue)).get()), Octets{number});
  EXPECT_EQ(queue.head, nullptr);
  EXPECT_EQ(queue.tail, nullptr);
  EXPECT_EQ(queue.crntSize, 0U);
}

TEST_F(QueueTest, JoinsQueuesOfWhichEitherMayBeEmpty) {
  const struct {
    Octets first, second;
    JoinOrder order;
    Octets joined;
  } cases[] = {{{1, 2}, {3, 4}, JoinOrder::Behind, {1, 2, 3, 4}},
               {{1, 2}, {3, 4}, JoinOrder::InFront, {3, 4, 1, 2}},
               {{}, {3, 4}, JoinOrder::Behind, {3, 4}},
               {{}, {3, 4}, JoinOrder::InFront, {3, 4}},
               {{}, {}, JoinOrder::Behind, {}},
               {{1, 2}, {}, JoinOrder::Behind, {1, 2}}};
  for (const auto& c : cases) {
    queue = queueOf(c.first);
    Queue second = queueOf(c.second);
    EXPECT_EQ(SCatQueue(&queue, &second, c.order), kOk);
    EXPECT_EQ(numbers(), c.joined);
    // The second queue must end up empty, as its messages now belong to the first, and flushing
    // that one frees them all.
    EXPECT_EQ(second.crntSize, 0U);
    // The next case assigns a new queue over this one, which would lose any messages still in it.
    SFlushQueue(&queue);
  }
}

}  // namespace
}  // namespace qvl::test
