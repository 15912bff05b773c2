// The timer table and the timer thread, as the system services share them.
#pragma once

#include "qvl_isdn/services.h"
#include "services/timer/timer.h"

namespace qvl {

constexpr U8 kMaxTimers = 20;

// Under the timer-table lock. It does not change between nsRegTmr and nsDeregTmr.
struct SsTmrEntry {
  U8 index = 0;
  U8 ent = QVL_ENT_NONE;
  U8 inst = QVL_INST_NONE;
  S32 interval = 0;          // in ticks
  TmrFn function = nullptr;  // null while the entry is free
};

void initTimerTable();
void closeTimerTable();
Result removeTimersOf(U8 ent, U8 inst);

Result nsInitTmr();
void endTimerThread();

// Start and stop the expiries of an entry.
Result nsRegTmr(const SsTmrEntry& entry);
Result nsDeregTmr(const SsTmrEntry& entry);

// For the owner's thread, which calls the timer function once for each expiry that it takes, and
// reads the function again before each further call, since a call may stop the timer. The function
// is null, and there are no expiries, when the timer that sent the message is gone. Finishing
// frees the message, or hands it back to its timer: at once to the owner's queue again when
// further expiries have come meanwhile. Dropping loses the expiries that have not been taken.
struct Expiries {
  U32 due = 0;
  TmrFn function = nullptr;
};
// Both under one take of the timers' lock.
Expiries takeExpiries(const Buffer* expiry);
TmrFn timerFunctionOf(const Buffer* expiry);
void finishTimerMessage(Buffer* expiry);
void dropTimerMessage(Buffer* expiry);

}  // namespace qvl
