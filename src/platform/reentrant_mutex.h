// A mutex that its holder may take again, and that knows its holder.
#pragma once

#include <atomic>

#include "platform/thread.h"
#include "platform/word_lock.h"

namespace qvl::platform {

class ReentrantMutex {
 public:
  void lock() {
    const ThreadId self = currentThreadId();
    if (holder_.load(std::memory_order_relaxed) != self) {
      lock_.lock();
      holder_.store(self, std::memory_order_relaxed);
    }
    ++depth_;
  }

  void unlock() {
    if (--depth_ > 0) return;
    holder_.store(kNobody, std::memory_order_relaxed);
    lock_.unlock();
  }

  // Only the holder ever stores its own id, so a relaxed load cannot show it to another thread.
  bool heldByThisThread() const {
    return holder_.load(std::memory_order_relaxed) == currentThreadId();
  }

 private:
  static constexpr ThreadId kNobody = 0;

  HolderLock lock_;
  std::atomic<ThreadId> holder_{kNobody};
  unsigned depth_ = 0;
};

}  // namespace qvl::platform
