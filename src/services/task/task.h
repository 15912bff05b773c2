// Layer tasks (OVRA tasks) and the system tasks, each a thread with a queue, that carry them.
//
// SGetEntInst and SSetEntInst are exports: see qvl_isdn/services.h.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/services.h"

namespace qvl {

// Runs once, on the registering thread, with the task tables locked: it must not post, register a
// timer, change a task or take the stack lock.
using InitFn = Result (*)(U8 ent, U8 inst, U8 region, U8 reason);

// Runs on the task's thread, and owns `mBuf`. `pst` is a copy that lives for the call.
using ActvFn = Result (*)(Pst* pst, Buffer* mBuf);

constexpr S16 TSK_NORMAL = 1;     // activated when a message arrives
constexpr S16 TSK_PERMANENT = 2;  // also activated over and over with a null message

// `prior` is 0 (most urgent) to 3. kNoResources when 20 tasks are registered.
Result SRegOvraTsk(U8 ent, U8 inst, S16 type, U8 prior, InitFn initFn, ActvFn actvFn);

// Stops the task's timers at once. An attached task is gone when its own thread gets to it.
Result SDeregOvraTsk(U8 ent, U8 inst);

// `prior` is 0 (the highest thread priority) to 31. kNoResources when 20 system tasks exist.
Result SCreateSysTsk(S32 prior, U8* tskId);

// Detaches its tasks and tells the thread to end; does not wait for it.
Result SDestroySysTsk(U8 tskId);

Result SAttachOvraTsk(U8 ent, U8 inst, U8 tskId);

// Waits for the running activation, unless it is called from the task's own. Messages still queued
// for the task are freed.
Result SDetachOvraTsk(U8 ent, U8 inst);

// Registration in two steps. SRegOvraActv gives the task a system task of its own, and
// SDeregOvraActv takes both away.
Result SRegOvraInit(U8 ent, U8 inst, InitFn initFn);
Result SRegOvraActv(U8 ent, U8 inst, S16 type, U8 prior, ActvFn actvFn);
Result SDeregOvraActv(U8 ent, U8 inst);

}  // namespace qvl
