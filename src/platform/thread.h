// Threads, and the wake-up on which they wait for work.
#pragma once

#include <cstdint>
#include <optional>
#include <thread>

#include "platform/clock.h"
#include "platform/immortal.h"
#include "platform/mutex.h"

namespace qvl::platform {

enum class ThreadPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest };

// A thread's own storage that the library reaches at every turn of a lock or memory call: without
// a call into the dynamic loader where the format allows.
#ifdef __ELF__
#define QVL_INITIAL_EXEC_TLS [[gnu::tls_model("initial-exec")]]
#else
#define QVL_INITIAL_EXEC_TLS
#endif

// Tells the running threads apart; never 0.
using ThreadId = std::uintptr_t;

// The calling thread's id, once it has been asked; 0 before.
QVL_INITIAL_EXEC_TLS extern constinit thread_local ThreadId ownThreadId;
ThreadId learnThreadId();

// Inline, and from the thread's own storage, since every turn of a re-entrant lock asks it.
inline ThreadId currentThreadId() {
  const ThreadId id = ownThreadId;
  return id != 0 ? id : learnThreadId();
}

// What the layers above want done on each thread of the library, at its start and once its body
// has returned. Set before the first thread starts.
struct ThreadHooks {
  void (*started)() = nullptr;
  void (*ending)() = nullptr;
};
void setThreadHooks(ThreadHooks hooks);

// Every thread of the library is one of these. It has no destructor: its owner joins it.
class Thread {
 public:
  using Body = void (*)(void* argument);

  // Joins the thread that this object started before, if any. False when no thread can be had.
  bool start(Body body, void* argument);

  // Best effort: an unprivileged process may be refused, and must work all the same.
  void setPriority(ThreadPriority priority);

  // Waits for the thread to end. Does nothing without a thread, or on the thread itself.
  void join();

 private:
  static constexpr ThreadId kNotRunning = 0;

  void run(Body body, void* argument);
  void setKernelId(ThreadId id);
  void applyPriority();

  Immortal<std::thread> thread_;
  Mutex mutex_;  // guards the two fields below
  ThreadId kernelId_ = kNotRunning;
  std::optional<ThreadPriority> priority_;
};

// Lets one Thread wait until there is work. A signal that comes before the wait is kept.
class Wakeup {
 public:
  void signal();
  void wait();
  // May return early; the caller looks at the clock.
  void waitUntil(Instant deadline);

 private:
  Mutex mutex_;
  Condition condition_;
  bool signalled_ = false;
  bool waiting_ = false;
};

}  // namespace qvl::platform
