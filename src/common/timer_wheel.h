// Timer queues: wheels of timer entries that are embedded in their owner's control blocks.
// A queue takes no lock and allocates nothing.
#pragma once

#include "platform/types.h"

namespace qvl {

constexpr S16 kNoTimerEvent = -1;

// A block has an array of these, one for each timer that it may run at the same time. The array is
// given to cmTqInitTmrs before its first use, and its timers are stopped before the block goes.
struct CmTimer {
  S16 event;  // the owner's name for the timer; kNoTimerEvent while the entry is free
  U16 bucket;
  U32 expiry;
  void* cb;
  CmTimer* next;
  CmTimer* prev;
};

// Empty when zeroed.
struct CmTqBucket {
  CmTimer* first;
  CmTimer* last;
};

// The owner sets `wheelLen` to the length of its bucket array, and zeroes the rest.
struct CmTqCp {
  U32 curTick;
  U32 wheelLen;
  CmTimer* nextEntry;  // what the walk under way visits next
};

struct CmTqArg {
  CmTqCp* tqCp;
  CmTqBucket* buckets;
  CmTimer* timers;  // the block's array
  void* cb;         // start: handed back on expiry
  U16 event;        // start: likewise
  U32 wait;         // start, restart: ticks until expiry; may be longer than the wheel
  U8 index;         // stop, restart: the entry of `timers`
  U8 max;           // start: the length of `timers`
};

// The entry is already free when this is called. It may start and stop any timer, but must not
// process a tick of the same queue.
using CmTqExpiryFn = void (*)(void* cb, S16 event);

void cmTqInitTmrs(CmTimer* timers, U8 count);

// Starts a timer in the first free entry, and nothing if there is none. A wait of 0 names a tick
// that has been processed, so outside an expiry function that timer never expires.
void cmTqPlaceTmr(const CmTqArg& arg);

// Both leave a free entry alone.
void cmTqRemoveTmr(const CmTqArg& arg);
void cmTqRestartTmr(const CmTqArg& arg);

// Advances the queue by one tick; timers that are due expire in the order they were started.
void cmTqProcessTick(CmTqCp& tqCp, CmTqBucket* buckets, CmTqExpiryFn expired);

}  // namespace qvl
