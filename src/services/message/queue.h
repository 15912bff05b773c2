// Queues of messages, linked through their control blocks. A queue owns its messages and has no
// lock; a message is on one queue at most. A failed add leaves the message with the caller.
#pragma once

#include <utility>

#include "services/message/message.h"

namespace qvl {

// All zeros is an empty queue.
struct Queue {
  Buffer* head;
  Buffer* tail;
  U32 crntSize;
};

Result SInitQueue(Queue* queue);
// Releases every message.
Result SFlushQueue(Queue* queue);
// Moves all of the second queue's messages into the first.
Result SCatQueue(Queue* first, Queue* second, JoinOrder order);
Result SFndLenQueue(const Queue* queue, U32* length);

Result SAddQueue(Buffer* mBuf, Queue* queue, S32 index);
Result SQueueFirst(Buffer* mBuf, Queue* queue);
Result SQueueLast(Buffer* mBuf, Queue* queue);

// These give kNothingThere and a null message when there is none at that place.
Result SExamQueue(Buffer** mBuf, const Queue* queue, S32 index);
Result SRemQueue(Buffer** mBuf, Queue* queue, S32 index);
Result SDequeueFirst(Buffer** mBuf, Queue* queue);
Result SDequeueLast(Buffer** mBuf, Queue* queue);

// SQueueLast for a caller that has the queue and a message, as every post does: a message without
// links that is not the head is on no queue, and goes in here; any other takes SQueueLast's checks
// and reports.
inline Result queueLast(Queue& queue, Buffer* mBuf) {
  if (!isMessage(mBuf) || mBuf->prev != nullptr || queue.head == mBuf) {
    return SQueueLast(mBuf, &queue);
  }
  Buffer* last = queue.tail;
  (last != nullptr ? last->next : queue.head) = mBuf;
  mBuf->prev = last;
  mBuf->next = nullptr;
  queue.tail = mBuf;
  ++queue.crntSize;
  return kOk;
}

// SDequeueFirst of a queue that holds a message.
inline Buffer* dequeueFirst(Queue& queue) {
  Buffer* first = queue.head;
  Buffer* next = std::exchange(first->next, nullptr);
  first->prev = nullptr;
  queue.head = next;
  (next != nullptr ? next->prev : queue.tail) = nullptr;
  --queue.crntSize;
  return first;
}

}  // namespace qvl
