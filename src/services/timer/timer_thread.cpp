// The timer thread: it waits for the next deadline and queues each expiry for the timer's owner.
#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "services/error_log.h"
#include "services/task/task_table.h"
#include "services/thread.h"
#include "services/timer/timer_table.h"

namespace qvl {
namespace {

using platform::Instant;

constexpr S32 kTimerThreadPriority = 10;
constexpr Instant kNever = Instant::max();

// A late timer thread makes up for its expiries, but not for more than this: after the process has
// been suspended, the owners would be kept busy catching up.
constexpr std::chrono::seconds kMaxCatchUp{1};

struct WaitableTimer {
  const SsTmrEntry* owner = nullptr;  // null while it does not run
  Buffer* message = nullptr;          // sent at every expiry unless it still waits in the queue
  U32 due = 0;                        // the expiries that the waiting message stands for
  Instant deadline = kNever;
  U32 generation = 0;  // tells this timer's messages from those of the entry's earlier users
};

// Guards the timers, the two marks of their messages, and `ending`.
platform::Mutex waitableLock;
std::array<WaitableTimer, kMaxTimers> waitables;
bool ending = false;

SsThread timerThread;
platform::Wakeup timersChanged;

Message makeExpiry(const SsTmrEntry& entry, U32 generation) {
  Message expiry = makeTaskEvent(QVL_MSG_EVENT_TIMER, entry.ent, entry.inst);
  if (!expiry) return expiry;
  MsgInfo& info = msgInfo(expiry.get());
  info.tmrIdx = entry.index;
  info.tmrGeneration = generation;
  info.inQueue = 0;
  info.freeAfter = 0;
  return expiry;
}

// Null when the owner is not attached: its expiries are lost.
const SsOvraTskEntry* attachedOwner(const WaitableTimer& timer) {
  const SsOvraTskEntry* task = ovraTasks.find(timer.owner->ent, timer.owner->inst);
  return task != nullptr && task->systemTask != nullptr ? task : nullptr;
}

// Puts the timer's message in its owner's queue, with the expiries counted on the timer.
void queueExpiries(WaitableTimer& timer, const SsOvraTskEntry& task) {
  MsgInfo& kept = msgInfo(timer.message);
  kept.inQueue = queueForTask(task, timer.message, QVL_PRIORITY_0) == kOk;
  if (kept.inQueue) return;
  nsLogError(ERRCLS_DEBUG, 222, 0, "Could not write to demand queue");
  timer.due = 0;
}

// While the message still waits in the owner's queue, a further expiry is only counted: it takes
// no memory however long the owner is kept busy, and the owner gets a call for each.
void expire(WaitableTimer& timer) {
  const GuardedRead reader(ovraTasks.lock);
  if (!reader) {
    nsLogError(ERRCLS_DEBUG, 221, 0, "Could not lock OVRA task table");
    return;
  }
  const SsOvraTskEntry* task = attachedOwner(timer);
  if (task == nullptr) return;
  ++timer.due;
  if (!msgInfo(timer.message).inQueue) queueExpiries(timer, *task);
}

// Deadlines are absolute, so a late wake-up does not make the timer run slow.
void expireUpTo(WaitableTimer& timer, Instant now) {
  if (timer.deadline > now) return;
  const Instant period = timer.owner->interval * kTick;
  const Instant overdue = now - timer.deadline;
  if (overdue > kMaxCatchUp) timer.deadline += (overdue - kMaxCatchUp) / period * period;
  for (; timer.deadline <= now; timer.deadline += period) expire(timer);
}

void nsTimerHandler(void* /*argument*/) {
  std::unique_lock lock(waitableLock);
  while (!ending) {
    const Instant now = platform::now();
    Instant next = kNever;
    for (WaitableTimer& timer : waitables) {
      expireUpTo(timer, now);
      next = std::min(next, timer.deadline);
    }
    lock.unlock();
    if (next == kNever) {
      timersChanged.wait();
    } else {
      timersChanged.waitUntil(next);
    }
    lock.lock();
  }
}

}  // namespace

Result nsInitTmr() {
  if (sspthreadCreate(&timerThread, nullptr, nsTimerHandler, nullptr) != kOk) {
    return nsLogError(ERRCLS_DEBUG, 253, 0, "could not crerate timer handler thread");
  }
  return sspthreadSetPrio(&timerThread, SchedulingPolicy::Default, &kTimerThreadPriority);
}

void endTimerThread() {
  {
    const std::lock_guard lock(waitableLock);
    ending = true;
  }
  timersChanged.signal();
  timerThread.handle.join();
}

Result nsRegTmr(const SsTmrEntry& entry) {
  {
    const std::lock_guard lock(waitableLock);
    WaitableTimer& timer = waitables[entry.index];
    timer.message = makeExpiry(entry, timer.generation).release();
    if (timer.message == nullptr) return nsLogError(ERRCLS_DEBUG, 226, 0, " SGetMsg failed");
    timer.owner = &entry;
    timer.deadline = platform::now() + entry.interval * kTick;
  }
  timersChanged.signal();
  return kOk;
}

Result nsDeregTmr(const SsTmrEntry& entry) {
  const std::lock_guard lock(waitableLock);
  WaitableTimer& timer = waitables[entry.index];
  if (timer.owner != &entry) return nsLogError(ERRCLS_DEBUG, 237, kMaxTimers, "No timer Found ");
  if (MsgInfo& info = msgInfo(timer.message); info.inQueue) {
    info.freeAfter = 1;
  } else {
    SPutMsg(timer.message);
  }
  timer = {.generation = timer.generation + 1};
  return kOk;
}

Expiries takeExpiries(const Buffer* expiry) {
  const std::lock_guard lock(waitableLock);
  const MsgInfo& info = msgInfo(expiry);
  WaitableTimer& timer = waitables[info.tmrIdx];
  if (timer.generation != info.tmrGeneration) return {};
  return {.due = std::exchange(timer.due, 0), .function = timer.owner->function};
}

TmrFn timerFunctionOf(const Buffer* expiry) {
  const std::lock_guard lock(waitableLock);
  const MsgInfo& info = msgInfo(expiry);
  const WaitableTimer& timer = waitables[info.tmrIdx];
  return timer.generation == info.tmrGeneration ? timer.owner->function : nullptr;
}

// A message without the free-after mark belongs to the timer that runs now.
void finishTimerMessage(Buffer* expiry) {
  const std::lock_guard lock(waitableLock);
  MsgInfo& info = msgInfo(expiry);
  if (info.freeAfter) {
    SPutMsg(expiry);
    return;
  }
  WaitableTimer& timer = waitables[info.tmrIdx];
  info.inQueue = 0;
  if (timer.due == 0) return;
  const GuardedRead reader(ovraTasks.lock);
  const SsOvraTskEntry* task = reader ? attachedOwner(timer) : nullptr;
  if (task == nullptr) {
    timer.due = 0;
    return;
  }
  queueExpiries(timer, *task);
}

void dropTimerMessage(Buffer* expiry) {
  const std::lock_guard lock(waitableLock);
  MsgInfo& info = msgInfo(expiry);
  if (info.freeAfter) {
    SPutMsg(expiry);
    return;
  }
  info.inQueue = 0;
  waitables[info.tmrIdx].due = 0;
}

}  // namespace qvl
