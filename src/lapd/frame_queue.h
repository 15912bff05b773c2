// A queue that frames enter and leave only with their owner.
#pragma once

#include "services/message/queue.h"

namespace qvl::lapd {

// Every operation but clear takes constant time, and none can fail.
class FrameQueue {
 public:
  FrameQueue() = default;
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;
  ~FrameQueue() { clear(); }

  bool empty() const { return queue_.crntSize == 0; }
  U32 size() const { return queue_.crntSize; }
  Buffer* front() const { return queue_.head; }

  void pushFront(Message frame) { SQueueFirst(frame.release(), &queue_); }
  // A frame its owner held is on no other queue, so it goes in by the links in place; one linked
  // already still meets SQueueLast's checks.
  void pushBack(Message frame) { queueLast(queue_, frame.release()); }
  // Moves all of the other queue's frames in front of these, in their order.
  void takeInFront(FrameQueue& other) { SCatQueue(&queue_, &other.queue_, JoinOrder::InFront); }
  void clear() { SFlushQueue(&queue_); }

  // The frames taken from the front since the queue was made. Where frames leave only so, one
  // queued at the back when this stood at n has left once it stands at n + size().
  U32 taken() const { return taken_; }

  // These two give an owner of nothing when the queue is empty.
  Message popFront() {
    if (empty()) return {};
    ++taken_;
    return Message(dequeueFirst(queue_));
  }
  Message popBack() { return pop(SDequeueLast); }

 private:
  Message pop(Result (*dequeue)(Buffer**, Queue*)) {
    Message frame;
    dequeue(frame.out(), &queue_);
    return frame;
  }

  Queue queue_{};
  U32 taken_ = 0;
};

}  // namespace qvl::lapd
