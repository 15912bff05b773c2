// Start-up and shut-down of the system services, and their small services.
//
// SFndProcId, SSetProcId and SGetDateTime are exports: see qvl_isdn/services.h.
#pragma once

#include <atomic>

#include "platform/types.h"
#include "qvl_isdn/services.h"

namespace qvl {

namespace detail {
extern std::atomic<U16> ownProcId;
}  // namespace detail

// SFndProcId's value, read in place: a call of the export goes through the symbol table.
inline U16 ownProcessorId() { return detail::ownProcId.load(std::memory_order_relaxed); }

// Reads the options (-o log file, -s processor id) and runs SInit. Always 0.
S32 nsMain(S32 argc, char** argv);

// Builds the region, the tables, the timer thread and the management task, then calls tst. Once in
// a process.
Result SInit();

// The last step of SInit, supplied by the program: the host layer starts the five layer tasks.
Result tst();

// Ends the timer thread and every system task that is left, joins their threads and closes the
// tables. The caller holds no lock. The region's memory stays.
Result SDeInit();

// Monotonic time in units of 100 ms; wraps after 0x7fffffff.
Result SGetSysTime(U32* time);

// Seeds the random numbers from a source that differs between processes and starts. SInit calls
// it once; whoever seeds them afterwards, as a fuzzer does for a repeatable run, has the last word.
void seedRandom();
void seedRandom(U32 seed);

// The next random number. One sequence serves every thread of the process.
Result SRandom(U16* value);

// The hook that every activation function calls just before it returns.
inline Result SExitTsk() { return kOk; }

// The low 32 bits of the milliseconds since 1970 (UTC).
Result SGetEpochMs(U32* ms);

// The time since `refSecs`, which counts seconds from 1970 (UTC).
Result SGetElapsedSecs(U32 refSecs, U32* secs, U32* usecs);

// Sets the machine's clock; `dt` is UTC.
Result SSetSysDateTime(const DateTime* dt);

[[noreturn]] void nsExitProcess();

}  // namespace qvl
