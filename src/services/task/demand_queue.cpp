// The inbox of a system task.
#include "services/task/demand_queue.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <utility>

#include "platform/prefetch.h"
#include "platform/thread.h"
#include "services/error_log.h"
#include "services/memory/thread_slots.h"
#include "services/message/message.h"

namespace qvl {
namespace {

#if defined(__linux__)
static_assert(offsetof(SsDmndQ, queues) + sizeof(Queue) <= kCacheLine,
              "the lock's line holds the state, the wake-up and the most urgent queue");
#endif

// The queues whose wake-ups wait for the end of this thread's WakeupsAtRelease. A queue whose
// reader was seen asleep is noted once; beyond the room, a put wakes its reader at once.
struct LateWakeups {
  bool open = false;
  U8 count = 0;
  std::array<SsDmndQ*, 4> queues{};

  // Under the queue's lock. True when the wake-up is left to the scope's end.
  bool take(SsDmndQ& dq) {
    if (!open) return false;
    const auto noted = queues.begin() + count;
    if (std::find(queues.begin(), noted, &dq) != noted) return true;
    if (count == queues.size()) return false;
    queues[count++] = &dq;
    return true;
  }

  // Signals each noted queue as its put would have, had it found no scope open. A queue lives in
  // its system task's entry, which stays when the task goes, so a put that was let in leaves it
  // there.
  void giveAll() {
    while (count != 0) {
      SsDmndQ& dq = *queues[--count];
      bool wake = false;
      {
        const std::lock_guard lock(dq.mutex);
        wake = dq.filled.signal();
      }
      if (wake) dq.filled.notify();
    }
  }
};
QVL_INITIAL_EXEC_TLS constinit thread_local LateWakeups lateWakeups;

bool isEnd(QueueEnd order) { return order == QueueEnd::Head || order == QueueEnd::Tail; }

// The bits of `occupied` that ssDmndQGet may take from.
U16 servedPriorities(const SsDmndQ& dq) {
  return static_cast<U16>((1U << (dq.lastServed + 1)) - 1);
}

// With the lock held: waits until a message may be served. kNothingThere when the queue has been
// stopped and holds none.
Result awaitServed(SsDmndQ& dq) {
  while ((dq.occupied & servedPriorities(dq)) == 0) {
    if (!dq.open) return ssLogError(ERRCLS_DEBUG, 306, kFailed, "Failed to get semaphore");
    if (dq.stopping) return kNothingThere;
    dq.filled.wait(dq.mutex);
  }
  return kOk;
}

// Asks for a message's control block ahead of its turn: its header and its MsgInfo, which the
// thread that posted it wrote last, and which its reader writes too.
void prefetchControlBlock(const Buffer* mBuf) {
  platform::prefetchForWrite(mBuf);
  platform::prefetchForWrite(&msgInfo(mBuf));
}

// Asks for the header of the first data buffer of a message that is handed out, which its reader
// reads before its octets, while the thread sets out to serve it. Once the queue's lock is given
// back: the message's own line may have yet to come.
void prefetchFirstBuffer(const Buffer* mBuf) {
  const auto* dBuf = reinterpret_cast<const U8*>(mBuf->cont);
  if (dBuf == nullptr) return;
  platform::prefetchForWrite(dBuf);
  platform::prefetchForWrite(dBuf + kCacheLine);
}

// Hands out the first of the messages taken for the reader. Unlike dequeueFirst it leaves the
// next one's line alone, which the thread that posted it wrote last: a write to it would hold up
// the reader's next locked operation until the line came. That message's prev names this one until
// its own turn, and nothing reads it meanwhile. Its lines are asked for instead, and come while
// this one is served.
Buffer* handOutTaken(Queue& taken) {
  Buffer* first = taken.head;
  taken.head = std::exchange(first->next, nullptr);
  first->prev = nullptr;
  if (taken.head != nullptr) {
    prefetchControlBlock(taken.head);
  } else {
    taken.tail = nullptr;
  }
  --taken.crntSize;
  return first;
}

}  // namespace

Result ssInitDmndQ(SsDmndQ* dq) {
  if (dq == nullptr) return ssLogError(ERRCLS_INT_PAR, 290, 0, "NULL DQ Pointer");
  const std::lock_guard lock(dq->mutex);
  dq->queues = {};
  dq->taken = {};
  dq->takenLength.store(0, std::memory_order_relaxed);
  dq->occupied = 0;
  dq->stopping = false;
  dq->lastServed = kQueuePriorities - 1;
  dq->open = true;
  return kOk;
}

Result ssDestroyDmndQ(SsDmndQ* dq) {
  if (dq == nullptr) return ssLogError(ERRCLS_INT_PAR, 293, 0, "NULL DQ Pointer");
  const std::lock_guard lock(dq->mutex);
  if (!dq->open) return ssLogError(ERRCLS_DEBUG, 294, kFailed, "Failed to destroy lock");
  dq->open = false;
  dq->occupied = 0;
  for (Queue& queue : dq->queues) SFlushQueue(&queue);
  SFlushQueue(&dq->taken);
  dq->takenLength.store(0, std::memory_order_relaxed);
  return kOk;
}

// Kept out of line even where the whole library is optimised as one: a profile counts a call's
// hand-offs from thread to thread by its calls.
[[gnu::noinline]] Result ssDmndQPut(SsDmndQ* dq, Buffer* mBuf, U8 priority, QueueEnd order) {
  if (dq == nullptr) return ssLogError(ERRCLS_INT_PAR, 296, 0, "NULL DQ Pointer");
  if (mBuf == nullptr) return ssLogError(ERRCLS_INT_PAR, 297, 0, "NULL mBuf Pointer");
  if (priority >= kQueuePriorities) return ssLogError(ERRCLS_INT_PAR, 298, 0, "invalid priority ");
  if (!isEnd(order)) return ssLogError(ERRCLS_INT_PAR, 299, 0, "invalid order ");
  bool wake = false;
  {
    const std::lock_guard lock(dq->mutex);
    if (!dq->open) return ssLogError(ERRCLS_DEBUG, 300, kFailed, "Failed to get lock");
    Queue& queue = dq->queues[priority];
    if ((order == QueueEnd::Tail ? queueLast(queue, mBuf) : SQueueFirst(mBuf, &queue)) != kOk) {
      return kFailed;
    }
    dq->occupied |= 1U << priority;
    if (dq->filled.awaited() && lateWakeups.take(*dq)) return kOk;
    wake = dq->filled.signal();
  }
  if (wake) dq->filled.notify();
  return kOk;
}

WakeupsAtRelease::WakeupsAtRelease(bool wanted) : opened_(wanted && !lateWakeups.open) {
  if (opened_) lateWakeups.open = true;
}

WakeupsAtRelease::~WakeupsAtRelease() {
  if (!opened_) return;
  lateWakeups.giveAll();
  lateWakeups.open = false;
}

HostCodeRuns::HostCodeRuns() : reopen_(lateWakeups.open) {
  if (!reopen_) return;
  lateWakeups.giveAll();
  lateWakeups.open = false;
}

HostCodeRuns::~HostCodeRuns() {
  if (reopen_) lateWakeups.open = true;
}

Result ssDmndQGet(SsDmndQ* dq, Buffer** mBuf, QueueEnd order) {
  if (dq == nullptr) return ssLogError(ERRCLS_INT_PAR, 303, 0, "NULL DQ Pointer");
  if (mBuf == nullptr) return ssLogError(ERRCLS_INT_PAR, 304, 0, "NULL mBuf Pointer");
  if (!isEnd(order)) return ssLogError(ERRCLS_INT_PAR, 305, 0, "invalid order ");
  *mBuf = nullptr;

  std::unique_lock lock(dq->mutex);
  if (const Result waited = awaitServed(*dq); waited != kOk) return waited;
  const int priority = std::countr_zero(dq->occupied);
  Queue& queue = dq->queues[priority];
  if (queue.crntSize == 1) dq->occupied &= ~(1U << priority);
  return order == QueueEnd::Head ? SDequeueFirst(mBuf, &queue) : SDequeueLast(mBuf, &queue);
}

Result ssDmndQTake(SsDmndQ& dq, Buffer*& mBuf) {
  mBuf = nullptr;
  if (dq.taken.crntSize == 0) {
    giveBackKeptMessages();  // before the lock, under which the thread may wait
    const std::lock_guard lock(dq.mutex);
    if (const Result waited = awaitServed(dq); waited != kOk) return waited;
    const int priority = std::countr_zero(dq.occupied);
    Queue& queue = dq.queues[priority];
    if (queue.crntSize == 1) dq.occupied &= ~(1U << priority);
    if (priority != 0 || queue.crntSize == 1) {
      mBuf = dequeueFirst(queue);
    } else {
      dq.taken = std::exchange(queue, {});
      dq.occupied &= ~1U;
      // Counted before the lock goes, so that a count taken under it misses none of them.
      dq.takenLength.store(dq.taken.crntSize - 1, std::memory_order_relaxed);
    }
  } else {
    // The message handed out now counts as taken, as it does under ssDmndQGet's lock.
    dq.takenLength.store(dq.taken.crntSize - 1, std::memory_order_relaxed);
  }
  if (mBuf == nullptr) mBuf = handOutTaken(dq.taken);
  prefetchFirstBuffer(mBuf);
  return kOk;
}

void ssStopDmndQ(SsDmndQ& dq) { ssEndDmndQ(dq, kQueuePriorities - 1); }

void ssEndDmndQ(SsDmndQ& dq, U8 lastServed) {
  bool wake = false;
  {
    const std::lock_guard lock(dq.mutex);
    dq.stopping = true;
    dq.lastServed = std::min<U8>(lastServed, kQueuePriorities - 1);
    wake = dq.filled.signal();
  }
  if (wake) dq.filled.notify();
}

Result ssFndLenDmndQ(SsDmndQ* dq, U8 priority, U32* len) {
  if (dq == nullptr || len == nullptr) return ssLogError(ERRCLS_INT_PAR, 310, 0, "NULL Pointer");
  *len = 0;
  const bool all = priority == kAllPriorities;
  const std::lock_guard lock(dq->mutex);
  if (!dq->open) return ssLogError(ERRCLS_DEBUG, all ? 313 : 311, kFailed, "Failed to get lock");
  const U32 taken = dq->takenLength.load(std::memory_order_relaxed);
  if (all) {
    for (const Queue& queue : dq->queues) *len += queue.crntSize;
    *len += taken;
    return kOk;
  }
  if (priority >= kQueuePriorities) return kFailed;
  *len = dq->queues[priority].crntSize + (priority == 0 ? taken : 0);
  return kOk;
}

}  // namespace qvl
