// The table of periodic timers.
#include "services/timer/timer.h"

#include "services/error_log.h"
#include "services/lock.h"
#include "services/slot_table.h"
#include "services/task/task_table.h"
#include "services/timer/timer_table.h"

namespace qvl {
namespace {

// Keeps the periodic timers in a fixed table under one lock. Registering and deregistering share a
// front end that checks the arguments, confirms that the task exists, turns the period into ticks
// and then runs the actual change with the table locked. Each change is passed on to nsRegTmr or
// nsDeregTmr, and the slot follows their result. initTimerTable must run before any of this.
SsLock tableLock;
SlotTable<SsTmrEntry, kMaxTimers> timers;

// SRegTmr and SDeregTmr make the same checks, and number them alike from their own first code.
struct ErrorCodes {
  // Registration passes 529, so a bad period logs 530 and an unknown task 536; deregistration
  // passes 544 and logs 545 and 551.
  S32 name;
  S32 period = name + 1;
  S32 units = name + 2;
  S32 function = name + 3;
  S32 taskTable = name + 5;
  S32 task = name + 7;
  S32 timerTable = name + 9;
};

template <typename Change>
Result changeTimer(ErrorCodes codes, U8 ent, U8 inst, S16 period, S16 units, TmrFn fn,
                   Change change) {
  if (!isTaskName(ent, inst)) {
    return ssLogError(ERRCLS_INT_PAR, codes.name, 0, "Invalid entity/instance");
  }
  if (period <= 0) return ssLogError(ERRCLS_INT_PAR, codes.period, 0, "Invalid period");
  if (units <= 0 || units > kTicksPerSecond) {
    return ssLogError(ERRCLS_INT_PAR, codes.units, 0, "Invalid period units");
  }
  if (fn == nullptr) return ssLogError(ERRCLS_INT_PAR, codes.function, 0, "Null pointer");
  {
    // This lock is given back before the timer table is taken, since the lock order puts the timer
    // tables first.
    const GuardedRead reader(ovraTasks.lock);
    if (!reader) return ovraTableClosed(codes.taskTable);
    if (ovraTasks.find(ent, inst) == nullptr) {
      return ssLogError(ERRCLS_INT_PAR, codes.task, 0, "Unknown task");
    }
  }
  const LockGuard table(tableLock);
  if (!table) {
    return ssLogError(ERRCLS_DEBUG, codes.timerTable, kFailed, "Could not lock timer table");
  }
  // `units` is how many periods make a second: period 5 with units 10 is half a second of ticks.
  // As units never exceeds kTicksPerSecond, the interval is at least 1.
  return change(SsTmrEntry{
      .ent = ent, .inst = inst, .interval = period * kTicksPerSecond / units, .function = fn});
}

// Timers are matched by interval, not by the numbers given: period 1 with units 1 and period 10
// with units 10 are the same timer.
SsTmrEntry* findTimer(const SsTmrEntry& wanted) {
  for (SsTmrEntry& entry : timers) {
    if (entry.ent == wanted.ent && entry.inst == wanted.inst && entry.function == wanted.function &&
        entry.interval == wanted.interval) {
      return &entry;
    }
  }
  return nullptr;
}

void freeEntry(SsTmrEntry& entry) {
  entry = {};
  timers.giveBack(entry);
}

Result addTimer(const SsTmrEntry& wanted) {
  // Tested before the search for a duplicate, so a full table answers kNoResources even for a
  // timer that it already holds. It also means that take cannot fail below.
  if (timers.full()) {
    ssLogError(ERRCLS_DEBUG, 540, 0, "Too many timers");
    return kNoResources;
  }
  if (findTimer(wanted) != nullptr) return kFailed;
  SsTmrEntry& entry = *timers.take();
  entry = wanted;
  // Must follow the copy, which overwrites the whole entry, index included.
  entry.index = timers.indexOf(entry);
  const Result result = nsRegTmr(entry);
  if (result != kOk) freeEntry(entry);
  return result;
}

Result removeTimer(SsTmrEntry& entry) {
  const Result result = nsDeregTmr(entry);
  // On failure the slot stays taken, so the timer can still be found and its removal tried again.
  if (result == kOk) freeEntry(entry);
  return result;
}

}  // namespace

void initTimerTable() { SInitLock(&tableLock, kLockMutex); }

void closeTimerTable() { SDeInitLock(&tableLock); }

Result SRegTmr(U8 ent, U8 inst, S16 period, S16 units, TmrFn fn) {
  return changeTimer({529}, ent, inst, period, units, fn, addTimer);
}

Result SDeregTmr(U8 ent, U8 inst, S16 period, S16 units, TmrFn fn) {
  return changeTimer({544}, ent, inst, period, units, fn, [](const SsTmrEntry& wanted) {
    SsTmrEntry* entry = findTimer(wanted);
    if (entry == nullptr) return ssLogError(ERRCLS_DEBUG, 555, 0, "Could not locate timer");
    return removeTimer(*entry);
  });
}

// Stops at the first failure: timers already removed stay removed, and the others remain. By the
// lock order, the caller must not hold the OVRA task table.
Result removeTimersOf(U8 ent, U8 inst) {
  const LockGuard table(tableLock);
  if (!table) return kFailed;
  for (SsTmrEntry& entry : timers) {
    if (entry.ent == ent && entry.inst == inst && removeTimer(entry) != kOk) return kFailed;
  }
  return kOk;
}

}  // namespace qvl
