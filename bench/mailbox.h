// The plainest hand-off between two threads: a queue, a mutex and a condition variable.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace qvl::bench {

// Passes values between threads in the order they were put: `put` appends under the mutex and
// wakes one waiter, while both ways of taking sleep until the queue holds a letter and then remove
// the front one.
template <typename Letter>
class Mailbox {
 public:
  void put(Letter letter) {
    {
      const std::lock_guard lock(mutex_);
      letters_.push_back(letter);
    }
    filled_.notify_one();
  }

  Letter take() {
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [this] { return !letters_.empty(); });
    return pop();
  }

  std::optional<Letter> takeWithin(std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    if (!filled_.wait_for(lock, patience, [this] { return !letters_.empty(); })) return {};
    return pop();
  }

 private:
  // Needs the mutex held and a letter present, as both callers have ensured, since front() of an
  // empty deque is undefined.
  Letter pop() {
    const Letter letter = letters_.front();
    letters_.pop_front();
    return letter;
  }

  std::mutex mutex_;
  std::condition_variable filled_;
  std::deque<Letter> letters_;
};

}  // namespace qvl::bench
