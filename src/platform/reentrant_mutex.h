// A mutex that its holder may take again, and that knows its holder.
#pragma once

#include <atomic>

#include "platform/mutex.h"
#include "platform/thread.h"

namespace qvl::platform {

class ReentrantMutex {
 public:
  void lock() {
    const ThreadId self = currentThreadId();
    if (holder_.load(std::memory_order_relaxed) != self) {
      mutex_.lock();
      holder_.store(self, std::memory_order_relaxed);
    }
    ++depth_;
  }

  void unlock() {
    if (--depth_ > 0) return;
    holder_.store(kNobody, std::memory_order_relaxed);
    mutex_.unlock();
  }

  // Only the holder ever stores its own id, so a relaxed load cannot show it to another thread.
  bool heldByThisThread() const {
    return holder_.load(std::memory_order_relaxed) == currentThreadId();
  }

 private:
  static constexpr ThreadId kNobody = 0;

  Mutex mutex_;
  std::atomic<ThreadId> holder_{kNobody};
  unsigned depth_ = 0;
};

}  // namespace qvl::platform
