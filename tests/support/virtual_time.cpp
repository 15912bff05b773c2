// Time that moves only when it is told to.
#include "support/virtual_time.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/immortal.h"
#include "platform/simulation.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using platform::Instant;

constexpr auto kPatience = 1min;

std::atomic<Instant> currentTime{Instant{1h}};

std::mutex mutex;  // guards everything below
Immortal<std::condition_variable> changed;

int busyThreads = 0;
int pollingThreads = 0;  // those of the busy ones that are inside platform::sleepFor
U64 timesIdle = 0;       // a waiter must not miss a short idle spell between two other callers

// The timer thread is the only one that waits for a time.
platform::Wakeup* sleeper = nullptr;
Instant sleeperDeadline;

thread_local bool isLibraryThread = false;

template <typename Condition>
void await(std::unique_lock<std::mutex>& lock, Condition condition) {
  if (changed->wait_for(lock, kPatience, condition)) return;
  std::fprintf(stderr, "The stack does not go idle: %d threads are busy.\n", busyThreads);
  std::abort();
}

void wakeAt(platform::Wakeup& wakeup, Instant deadline) {
  const std::lock_guard lock(mutex);
  sleeper = &wakeup;
  sleeperDeadline = deadline;
}

void threadBusy() {
  const std::lock_guard lock(mutex);
  ++busyThreads;
}

void threadIdle() {
  std::unique_lock lock(mutex);
  if (--busyThreads == 0) ++timesIdle;
  if (busyThreads > pollingThreads) return;
  lock.unlock();
  changed->notify_all();
}

// Moves the clock to the next deadline, if that is no later than `limit`.
platform::Wakeup* reachDeadline(Instant limit) {
  const std::lock_guard lock(mutex);
  if (sleeper == nullptr || sleeperDeadline > limit) return nullptr;
  currentTime = std::max(currentTime.load(), sleeperDeadline);
  return std::exchange(sleeper, nullptr);
}

constexpr platform::SimulatedTime kVirtualTime{
    .now = [] { return currentTime.load(); },
    .sleep = [](std::chrono::milliseconds) { waitUntilIdle(); },
    .wakeAt = wakeAt,
    .threadBusy = threadBusy,
    .threadIdle = threadIdle,
    .threadStarted = [] { isLibraryThread = true; },
};

}  // namespace

void useVirtualTime() {
  if (platform::simulatedTime == nullptr) platform::simulatedTime = &kVirtualTime;
}

void waitUntilIdle() {
  std::unique_lock lock(mutex);
  if (!isLibraryThread) {
    return await(lock, [seen = timesIdle] { return busyThreads == 0 || timesIdle != seen; });
  }
  // A callback that polls keeps the stack busy, so it waits only for the threads that do not poll.
  ++pollingThreads;
  await(lock, [] { return busyThreads == pollingThreads; });
  --pollingThreads;
}

void advanceTime(std::chrono::milliseconds duration) {
  waitUntilIdle();
  const Instant end = currentTime.load() + duration;
  while (platform::Wakeup* due = reachDeadline(end)) {
    due->signal();
    waitUntilIdle();
  }
  currentTime = end;
}

void jumpTime(std::chrono::milliseconds duration) {
  waitUntilIdle();
  currentTime = currentTime.load() + duration;
  advanceTime(0ms);
}

}  // namespace qvl::test
