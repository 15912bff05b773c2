// The inbox of a system task: sixteen priorities, filled by any thread and emptied by one.
#pragma once

#include <array>
#include <atomic>

#include "platform/guarded_wakeup.h"
#include "platform/word_lock.h"
#include "services/memory/thread_slots.h"
#include "services/message/queue.h"

namespace qvl {

constexpr U8 kQueuePriorities = 16;  // 0 is served first
constexpr U8 kAllPriorities = 255;

enum class QueueEnd : S16 { Head = 0, Tail = 1 };

// What a post and a take both touch comes first: the lock's line also holds the state, the wake-up
// and the most urgent queue, so a post or a take of that priority moves one line between
// processors where it would otherwise move two.
struct SsDmndQ {
  platform::HolderLock mutex;  // guards everything, the wake-up too
  U16 occupied = 0;            // bit p is set while queue p holds a message
  bool open = false;
  bool stopping = false;
  U8 lastServed = kQueuePriorities - 1;  // while stopping, the least urgent priority still served
  platform::GuardedWakeup filled;
  std::array<Queue, kQueuePriorities> queues{};

  // The reader's own, on a line that posts do not write: what ssDmndQTake moved out of priority 0
  // and has yet to hand out. Its length is kept where the counting functions can read it.
  alignas(kCacheLine) Queue taken{};
  std::atomic<U32> takenLength{0};
};

Result ssInitDmndQ(SsDmndQ* dq);

// Frees the messages that are left, those taken for the reader too. Called by the reader, or while
// there is none.
Result ssDestroyDmndQ(SsDmndQ* dq);

// A message that is refused stays with the caller.
Result ssDmndQPut(SsDmndQ* dq, Buffer* mBuf, U8 priority, QueueEnd order);

// While one is open on a host's thread, a put that finds the queue's thread asleep leaves its
// wake-up to the scope's end, where the thread finds the host's locks given back: the scope is
// opened before the locks of a request and closed after them. The put neither signals nor clears
// the wait, so a put of another thread's meanwhile still wakes the reader at once. A scope ends its
// wake-ups early where the thread is about to run the host's code (HostCodeRuns), which may wait
// for the queue's thread.
class [[nodiscard]] WakeupsAtRelease {
 public:
  // Opens none where `wanted` is false, or where one is open already.
  explicit WakeupsAtRelease(bool wanted);
  WakeupsAtRelease(const WakeupsAtRelease&) = delete;
  WakeupsAtRelease& operator=(const WakeupsAtRelease&) = delete;
  ~WakeupsAtRelease();

 private:
  bool opened_;
};

// Held while the host's code runs, which may wait for any of the library's threads: gives the
// wake-ups left so far and closes the scope until it ends, so that a request which the host's code
// makes meanwhile wakes its threads by its own end, as a request of the host's own does. A no-op
// without an open scope.
class [[nodiscard]] HostCodeRuns {
 public:
  HostCodeRuns();
  HostCodeRuns(const HostCodeRuns&) = delete;
  HostCodeRuns& operator=(const HostCodeRuns&) = delete;
  ~HostCodeRuns();

 private:
  bool reopen_;
};

// Takes a message of the most urgent priority, waiting for one if need be. kNothingThere when the
// queue has been stopped and holds nothing that may still be served.
Result ssDmndQGet(SsDmndQ* dq, Buffer** mBuf, QueueEnd order);

// As ssDmndQGet at the head, for the queue's one reader, where every message is put at the tail:
// when it takes one of priority 0, the others of that priority move with it into `taken`, under the
// same turn of the lock, and are handed out in order without the lock. Nothing overtakes them, as
// no priority is more urgent and no put goes in front, so the order is the one of ssDmndQGet; but
// the reader takes the lock once for all of them, and the puts meanwhile find its line where the
// last put left it.
Result ssDmndQTake(SsDmndQ& dq, Buffer*& mBuf);
// True while ssDmndQTake has messages taken for the reader to hand out, which it does without the
// lock and without waiting. For the reader alone.
inline bool ssDmndQHandsOutAtOnce(const SsDmndQ& dq) { return dq.taken.crntSize != 0; }

// From now on neither ssDmndQGet nor ssDmndQTake waits. Unlike a message that says so, this
// cannot fail.
void ssStopDmndQ(SsDmndQ& dq);
// The same, and they leave alone what waits at priorities less urgent than `lastServed`:
// the effect of a terminate event at the tail of that priority, without its memory.
void ssEndDmndQ(SsDmndQ& dq, U8 lastServed);

// The messages of one priority, or of kAllPriorities; those taken for the reader count as queued at
// priority 0.
Result ssFndLenDmndQ(SsDmndQ* dq, U8 priority, U32* len);

}  // namespace qvl
