// Starting, stopping and expiring the entries of a timer wheel.
#include "common/timer_wheel.h"

#include <algorithm>

namespace qvl {
namespace {

// Each running entry hangs in the doubly linked list of the bucket given by its expiry tick modulo
// the wheel length. A tick walks one bucket and expires the entries whose expiry equals the new
// tick; the others stay for a later turn. The walk keeps its position in the control block, so an
// expiry function can start, stop and restart timers without breaking it.
constexpr CmTimer kFreeEntry{.event = kNoTimerEvent};

bool isFree(const CmTimer& timer) { return timer.event == kNoTimerEvent; }

void schedule(const CmTqArg& arg, CmTimer& timer) {
  timer.expiry = arg.tqCp->curTick + arg.wait;
  // With a wheel of 8 at tick 5, a wait of 13 gives expiry 18 and bucket 2, which is walked at
  // ticks 10 and 18; only the second matches.
  timer.bucket = timer.expiry % arg.tqCp->wheelLen;
  CmTqBucket& bucket = arg.buckets[timer.bucket];
  timer.next = nullptr;
  timer.prev = bucket.last;
  (bucket.last != nullptr ? bucket.last->next : bucket.first) = &timer;
  bucket.last = &timer;
}

void unschedule(CmTqCp& tqCp, CmTqBucket* buckets, const CmTimer& timer) {
  // A walk that would visit this entry next moves on to its successor, as the entry is about to be
  // freed or relinked.
  if (tqCp.nextEntry == &timer) tqCp.nextEntry = timer.next;
  CmTqBucket& bucket = buckets[timer.bucket];
  (timer.prev != nullptr ? timer.prev->next : bucket.first) = timer.next;
  (timer.next != nullptr ? timer.next->prev : bucket.last) = timer.prev;
}

}  // namespace

void cmTqInitTmrs(CmTimer* timers, U8 count) { std::fill_n(timers, count, kFreeEntry); }

void cmTqPlaceTmr(const CmTqArg& arg) {
  CmTimer* const end = arg.timers + arg.max;
  CmTimer* const timer = std::find_if(arg.timers, end, isFree);
  if (timer == end) return;
  timer->event = static_cast<S16>(arg.event);
  timer->cb = arg.cb;
  schedule(arg, *timer);
}

void cmTqRemoveTmr(const CmTqArg& arg) {
  CmTimer& timer = arg.timers[arg.index];
  if (isFree(timer)) return;
  unschedule(*arg.tqCp, arg.buckets, timer);
  timer = kFreeEntry;
}

// The entry moves at once: its new tick may come before the wheel returns to its old bucket.
void cmTqRestartTmr(const CmTqArg& arg) {
  CmTimer& timer = arg.timers[arg.index];
  if (isFree(timer)) return;
  unschedule(*arg.tqCp, arg.buckets, timer);
  schedule(arg, timer);
}

void cmTqProcessTick(CmTqCp& tqCp, CmTqBucket* buckets, CmTqExpiryFn expired) {
  ++tqCp.curTick;
  tqCp.nextEntry = buckets[tqCp.curTick % tqCp.wheelLen].first;
  while (CmTimer* const timer = tqCp.nextEntry) {
    tqCp.nextEntry = timer->next;
    if (timer->expiry != tqCp.curTick) continue;
    // Copied because the entry is cleared before the call, which may start another timer in it.
    const CmTimer due = *timer;
    unschedule(tqCp, buckets, *timer);
    *timer = kFreeEntry;
    expired(due.cb, due.event);
  }
}

}  // namespace qvl
