// Threads, and the wake-ups on which they wait for work.
#include "platform/thread.h"

#include <atomic>
#include <exception>
#include <utility>

#include "platform/guarded_wakeup.h"
#include "platform/simulation.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace qvl::platform {
namespace {

#ifdef _WIN32

ThreadId currentKernelId() { return GetCurrentThreadId(); }

void setKernelPriority(ThreadId thread, ThreadPriority priority) {
  constexpr int kLevels[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,
                             THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                             THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST};
  const HANDLE handle = OpenThread(THREAD_SET_INFORMATION, FALSE, thread);
  if (handle == nullptr) return;
  SetThreadPriority(handle, kLevels[raw(priority)]);
  CloseHandle(handle);
}

#else

ThreadId currentKernelId() { return gettid(); }

// Linux keeps a nice value for each thread. The steps are relative to the process's own.
void setKernelPriority(ThreadId thread, ThreadPriority priority) {
  constexpr int kNiceSteps[] = {19, 2, 1, 0, -1, -2};
  setpriority(PRIO_PROCESS, thread,
              getpriority(PRIO_PROCESS, getpid()) + kNiceSteps[raw(priority)]);
}

#endif

std::atomic<void (*)()> threadStarted{nullptr};
std::atomic<void (*)()> threadEnding{nullptr};

void noteBusy() {
  if (simulatedTime != nullptr) simulatedTime->threadBusy();
}

void noteIdle() {
  if (simulatedTime != nullptr) simulatedTime->threadIdle();
}

}  // namespace

QVL_INITIAL_EXEC_TLS constinit thread_local ThreadId ownThreadId = 0;

#ifdef _WIN32
ThreadId learnThreadId() { return ownThreadId = GetCurrentThreadId(); }
#else
ThreadId learnThreadId() { return ownThreadId = pthread_self(); }
#endif

void setThreadHooks(ThreadHooks hooks) {
  threadStarted.store(hooks.started, std::memory_order_release);
  threadEnding.store(hooks.ending, std::memory_order_release);
}

bool Thread::start(Body body, void* argument) {
  join();
  if (thread_->joinable()) return false;
  priority_.reset();
  noteBusy();
  try {
    *thread_ = std::thread(&Thread::run, this, body, argument);
  } catch (const std::exception&) {
    noteIdle();
    return false;
  }
  return true;
}

void Thread::run(Body body, void* argument) {
  if (simulatedTime != nullptr) simulatedTime->threadStarted();
  setKernelId(currentKernelId());
  if (auto* started = threadStarted.load(std::memory_order_acquire)) started();
  body(argument);
  if (auto* ending = threadEnding.load(std::memory_order_acquire)) ending();
  setKernelId(kNotRunning);
  noteIdle();
}

// The priority is applied by whichever comes second: the request for it, or the thread's start.
void Thread::setKernelId(ThreadId id) {
  const std::lock_guard lock(mutex_);
  kernelId_ = id;
  applyPriority();
}

void Thread::setPriority(ThreadPriority priority) {
  const std::lock_guard lock(mutex_);
  priority_ = priority;
  applyPriority();
}

void Thread::applyPriority() {
  if (kernelId_ != kNotRunning && priority_) setKernelPriority(kernelId_, *priority_);
}

void Thread::join() {
  if (thread_->joinable() && thread_->get_id() != std::this_thread::get_id()) thread_->join();
}

void Wakeup::signal() {
  std::unique_lock lock(mutex_);
  signalled_ = true;
  if (!std::exchange(waiting_, false)) return;
  noteBusy();
  lock.unlock();
  condition_.notifyOne();
}

void Wakeup::wait() {
  const std::lock_guard lock(mutex_);
  if (!signalled_) {
    waiting_ = true;
    noteIdle();
    condition_.wait(mutex_, [this] { return signalled_; });
  }
  signalled_ = false;
}

void Wakeup::waitUntil(Instant deadline) {
  if (simulatedTime != nullptr) {
    simulatedTime->wakeAt(*this, deadline);
    return wait();
  }
  const std::lock_guard lock(mutex_);
  waiting_ = true;
  condition_.waitUntil(mutex_, deadline, [this] { return signalled_; });
  waiting_ = false;
  signalled_ = false;
}

bool GuardedWakeup::signalWaiter() {
  waiting_ = false;
  noteBusy();
#if defined(__linux__)
  // Only holders of the lock write the count, so it needs no locked add.
  signals_.store(signals_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
#endif
  return true;
}

#if defined(__linux__)
// The kernel's own wait and wake. The standard library's wait on an atomic spins and yields first,
// which costs an idle thread processor time at every wait.
void GuardedWakeup::notify() { wakeOneOnWord(signals_); }

// A signal after the count was read changes it, so the wait cannot sleep through it.
void GuardedWakeup::wait(HolderLock& held) {
  waiting_ = true;
  noteIdle();
  while (waiting_) {
    const std::uint32_t seen = signals_.load(std::memory_order_relaxed);
    held.unlock();
    sleepOnWord(signals_, seen);
    held.lock();
  }
}
#else
void GuardedWakeup::notify() { condition_.notifyOne(); }

void GuardedWakeup::wait(HolderLock& held) {
  waiting_ = true;
  noteIdle();
  condition_.wait(held, [this] { return !waiting_; });
}
#endif

}  // namespace qvl::platform
