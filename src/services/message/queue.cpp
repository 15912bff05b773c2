// Queues of messages.
#include "services/message/queue.h"

#include "services/memory/failure.h"

namespace qvl {
namespace {

// The message at index; null from the queue's length on.
Buffer* messageAt(const Queue& queue, U32 index) {
  if (index >= queue.crntSize) return nullptr;
  if (index == queue.crntSize - 1) return queue.tail;
  Buffer* mBuf = queue.head;
  for (; index > 0; --index) mBuf = mBuf->next;
  return mBuf;
}

// Links are cleared on the way out, so one that has none can only be on the queue as its head. That
// spares a new message the walk, which would make a long queue slower the longer it grows.
bool holds(const Queue& queue, const Buffer* mBuf) {
  if (mBuf->prev == nullptr) return queue.head == mBuf;
  for (const Buffer* queued = queue.head; queued != nullptr; queued = queued->next) {
    if (queued == mBuf) return true;
  }
  return false;
}

// Makes neighbours of two messages; null stands for that end of the queue.
void join(Queue& queue, Buffer* front, Buffer* back) {
  (front != nullptr ? front->next : queue.head) = back;
  (back != nullptr ? back->prev : queue.tail) = front;
}

}  // namespace

Result SInitQueue(Queue* queue) {
  if (queue == nullptr) return badArgument(266, "Null Ptr");
  *queue = {};
  return kOk;
}

Result SFlushQueue(Queue* queue) {
  if (queue == nullptr) return badArgument(267, "Null Q Ptr");
  Buffer* mBuf = std::exchange(*queue, {}).head;
  while (mBuf != nullptr) SPutMsg(std::exchange(mBuf, mBuf->next));
  return kOk;
}

Result SCatQueue(Queue* first, Queue* second, JoinOrder order) {
  if (first == nullptr) return badArgument(268, "Null Q1 Ptr");
  if (second == nullptr) return badArgument(269, "Null Q2 Ptr");
  if (order != JoinOrder::Behind && order != JoinOrder::InFront) {
    return badArgument(270, "Invalid queue order");
  }
  if (first == second) return badArgument(271, "Q1 == Q2");

  const Queue front = order == JoinOrder::Behind ? *first : *second;
  const Queue back = order == JoinOrder::Behind ? *second : *first;
  *first = {front.head, back.tail, front.crntSize + back.crntSize};
  join(*first, front.tail, back.head);
  *second = {};
  return kOk;
}

Result SFndLenQueue(const Queue* queue, U32* length) {
  if (queue == nullptr) return badArgument(272, "Null Q Ptr");
  if (length == nullptr) return badArgument(273, "Null Q Len Ptr");
  *length = queue->crntSize;
  return kOk;
}

Result SExamQueue(Buffer** mBuf, const Queue* queue, S32 index) {
  if (mBuf == nullptr) return badArgument(274, "Null Buf Ptr");
  if (index < 0) return badArgument(275, "-ve index ");
  if (queue == nullptr) return badArgument(276, "Null Q Ptr");
  *mBuf = messageAt(*queue, index);
  return *mBuf != nullptr ? kOk : kNothingThere;
}

Result SAddQueue(Buffer* mBuf, Queue* queue, S32 index) {
  if (queue == nullptr) return badArgument(277, "Null Q Ptr");
  if (mBuf == nullptr) return badArgument(278, "Null Buf Ptr");
  if (index < 0) return badArgument(279, "-ve index");
  if (!isMessage(mBuf)) return badArgument(280, "Incorrect buffer type");
  if (holds(*queue, mBuf)) return badArgument(281, "Duplicate queued mBuf");
  if (static_cast<U32>(index) > queue->crntSize) {
    internalError(282, "Invalid index");
    return kNothingThere;
  }

  Buffer* behind = messageAt(*queue, index);
  join(*queue, behind != nullptr ? behind->prev : queue->tail, mBuf);
  join(*queue, mBuf, behind);
  ++queue->crntSize;
  return kOk;
}

Result SRemQueue(Buffer** mBuf, Queue* queue, S32 index) {
  if (mBuf == nullptr) return badArgument(283, "Null Buf Ptr");
  if (queue == nullptr) return badArgument(284, "Null Q Ptr");
  if (index < 0) return badArgument(285, "-ve Index");

  Buffer* taken = *mBuf = messageAt(*queue, index);
  if (taken == nullptr) return kNothingThere;
  join(*queue, std::exchange(taken->prev, nullptr), std::exchange(taken->next, nullptr));
  --queue->crntSize;
  return kOk;
}

Result SQueueFirst(Buffer* mBuf, Queue* queue) { return SAddQueue(mBuf, queue, 0); }

Result SQueueLast(Buffer* mBuf, Queue* queue) {
  if (queue == nullptr) return badArgument(286, "Null Q Ptr");
  if (mBuf == nullptr) return badArgument(287, "Null Buf Ptr");
  return SAddQueue(mBuf, queue, static_cast<S32>(queue->crntSize));
}

Result SDequeueFirst(Buffer** mBuf, Queue* queue) { return SRemQueue(mBuf, queue, 0); }

Result SDequeueLast(Buffer** mBuf, Queue* queue) {
  if (mBuf == nullptr) return badArgument(288, "Null Buf Ptr");
  if (queue == nullptr) return badArgument(289, "Null Q Ptr");
  return SRemQueue(mBuf, queue, queue->crntSize > 0 ? static_cast<S32>(queue->crntSize - 1) : 0);
}

}  // namespace qvl
