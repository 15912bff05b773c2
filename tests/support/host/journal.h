// What the library's threads report, kept in order until the test takes it.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/scope_exit.h"
#include "support/virtual_time.h"

namespace qvl::test {

inline thread_local int hookDepth = 0;

// Waits until the stack is idle, unless called from a hook: there it never would be.
inline void settle() {
  if (hookDepth == 0) waitUntilIdle();
}

template <typename Function, typename... Args>
auto runHook(const Function& hook, Args&&... args) {
  ++hookDepth;
  const ScopeExit leave([] { --hookDepth; });
  return hook(std::forward<Args>(args)...);
}

template <typename Entry>
class Journal {
 public:
  // Runs inside the callback, on the library's thread. Set it while the stack is idle.
  std::function<void(const Entry&)> hook;
  // False keeps nothing, for long runs; the hook still runs.
  bool keeps = true;

  void add(const Entry& entry) {
    if (keeps) {
      const std::lock_guard lock(mutex_);
      entries_.push_back(entry);
    }
    if (hook) runHook(hook, entry);
  }

  // All entries since the last take, once the stack is idle.
  std::vector<Entry> take() {
    return take([](const Entry&) { return true; });
  }

  // Those that are wanted; the others stay.
  template <typename Predicate>
  std::vector<Entry> take(Predicate wanted) {
    settle();
    const std::lock_guard lock(mutex_);
    std::vector<Entry> taken;
    std::erase_if(entries_, [&](const Entry& entry) {
      if (!wanted(entry)) return false;
      taken.push_back(entry);
      return true;
    });
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace qvl::test
