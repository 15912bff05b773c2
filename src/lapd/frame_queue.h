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
  void pushBack(Message frame) { SQueueLast(frame.release(), &queue_); }
  // Moves all of the other queue's frames in front of these, in their order.
  void takeInFront(FrameQueue& other) { SCatQueue(&queue_, &other.queue_, JoinOrder::InFront); }
  void clear() { SFlushQueue(&queue_); }

  // Whether a frame passes `test`, from the front.
  template <typename Test>
  bool anyOf(Test test) const {
    const Buffer* frame = queue_.head;
    for (U32 left = queue_.crntSize; left != 0; --left, frame = frame->next) {
      if (test(*frame)) return true;
    }
    return false;
  }

  // These two give an owner of nothing when the queue is empty.
  Message popFront() { return pop(SDequeueFirst); }
  Message popBack() { return pop(SDequeueLast); }

 private:
  Message pop(Result (*dequeue)(Buffer**, Queue*)) {
    Message frame;
    dequeue(frame.out(), &queue_);
    return frame;
  }

  Queue queue_{};
};

}  // namespace qvl::lapd
