// A mutex and a condition variable that may be static: unlike std::mutex on Windows, and
// std::condition_variable everywhere, they have no destructor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/clock.h"
#include "platform/immortal.h"

namespace qvl::platform {

class Mutex {
 public:
  void lock() { mutex_->lock(); }
  void unlock() { mutex_->unlock(); }

 private:
  friend class Condition;

  Immortal<std::mutex> mutex_;
};

// The caller of a wait holds the mutex, before and after.
class Condition {
 public:
  void notifyOne() { condition_->notify_one(); }

  template <typename Predicate>
  void wait(Mutex& held, Predicate done) {
    std::unique_lock lock(*held.mutex_, std::adopt_lock);
    condition_->wait(lock, done);
    lock.release();
  }

  // The deadline is on the real clock.
  template <typename Predicate>
  void waitUntil(Mutex& held, Instant deadline, Predicate done) {
    std::unique_lock lock(*held.mutex_, std::adopt_lock);
    condition_->wait_until(lock, std::chrono::steady_clock::time_point{deadline}, done);
    lock.release();
  }

 private:
  Immortal<std::condition_variable> condition_;
};

}  // namespace qvl::platform
