// Registering and deregistering OVRA tasks.
#include <utility>

#include "services/error_log.h"
#include "services/task/task_table.h"
#include "services/thread.h"
#include "services/timer/timer_table.h"

namespace qvl {
namespace {

// Enters OVRA tasks in the task table, gives them an activation function and takes them out again.
// SRegOvraActv also creates a system task for the OVRA task and attaches it; SDeregOvraActv
// detaches it and destroys a system task left empty. A task that another thread's system task
// serves is not removed by the caller: SDeregOvraTsk queues an event for it.
constexpr U8 kReasonPowerUp = 1;
constexpr S32 kPermanentSysTskPriority = 21;

// The four reports have consecutive codes.
Result checkTask(S32 firstCode, U8 ent, U8 inst, S16 type, U8 prior, ActvFn actvFn) {
  // SRegOvraTsk passes 385, so a bad name reports 385, a null function 386, a bad type 387 and a
  // bad priority 388.
  if (!isTaskName(ent, inst)) {
    return ssLogError(ERRCLS_INT_PAR, firstCode, 0, "Invalid entity/instance");
  }
  if (actvFn == nullptr) return ssLogError(ERRCLS_INT_PAR, firstCode + 1, 0, "Null pointer");
  if (type != TSK_NORMAL && type != TSK_PERMANENT) {
    return ssLogError(ERRCLS_INT_PAR, firstCode + 2, 0, "Invalid task type");
  }
  if (prior > kLeastUrgentTaskPriority) {
    return ssLogError(ERRCLS_INT_PAR, firstCode + 3, 0, "Invalid task priority");
  }
  return kOk;
}

Result tooManyTasks(S32 errCls, S32 errCode) {
  ssLogError(errCls, errCode, 0, "Too many tasks");
  return kNoResources;
}

// Runs the change with both tables locked, the system-task table first. SAttachOvraTsk takes them
// in the same order; the reverse here could deadlock with it.
template <typename Change>
Result withBothTables(Change change) {
  const LockGuard systemTable(systemTasks.lock);
  if (!systemTable) return systemTableClosed();
  const GuardedWrite writer(ovraTasks.lock);
  if (!writer) return ovraTableClosed();
  return change();
}

struct RefusalCodes {
  S32 errCls;
  S32 tableFull;
  S32 taken;
};

Result registerTask(const SsOvraTskEntry& task, InitFn initFn, RefusalCodes codes) {
  return withBothTables([&] {
    // Checked first, since the result of add is dereferenced below without a test.
    if (ovraTasks.entries.full()) return tooManyTasks(codes.errCls, codes.tableFull);
    if (ovraTasks.find(task.ent, task.inst) != nullptr) {
      return ssLogError(codes.errCls, codes.taken, 0, "Entity and instance already registered");
    }
    *ovraTasks.add(task.ent, task.inst) = task;
    // Runs with both locks still held, and after the task has been entered in the table.
    if (initFn != nullptr) initFn(task.ent, task.inst, kDefaultRegion, kReasonPowerUp);
    return kOk;
  });
}

// Completes an entry that SRegOvraInit left without an activation function, or adds a new one. A
// task that already has one is refused with 369.
Result setActivation(U8 ent, U8 inst, S16 type, U8 prior, ActvFn actvFn) {
  return withBothTables([&] {
    SsOvraTskEntry* task = ovraTasks.find(ent, inst);
    if (task == nullptr) task = ovraTasks.add(ent, inst);
    if (task == nullptr) return tooManyTasks(ERRCLS_INT_PAR, 367);
    if (task->actvFn != nullptr) {
      return ssLogError(ERRCLS_INT_PAR, 369, 0, "ActvTask already registered");
    }
    task->type = type;
    task->priority = type == TSK_PERMANENT ? kLeastUrgentTaskPriority : prior;
    task->actvFn = actvFn;
    return kOk;
  });
}

// When the attachment fails, the new system task is destroyed again; the OVRA task's entry is left
// for the caller to remove.
Result giveOwnSystemTask(U8 ent, U8 inst, S32 priority) {
  U8 id = 0;
  Result result = SCreateSysTsk(priority, &id);
  if (result != kOk) {
    ssLogError(ERRCLS_DEBUG, 371, result, "Could not create system task");
    return result;
  }
  result = SAttachOvraTsk(ent, inst, id);
  if (result != kOk) {
    ssLogError(ERRCLS_DEBUG, 372, result, "Could not attach OVRA task to system task");
    SDestroySysTsk(id);
  }
  return result;
}

bool carriesNoTask(const SsSysTskEntry& systemTask) {
  const GuardedRead reader(ovraTasks.lock);
  for (const SsOvraTskEntry& task : ovraTasks.entries) {
    if (task.systemTask == &systemTask) return false;
  }
  return true;
}

}  // namespace

Result SRegOvraTsk(U8 ent, U8 inst, S16 type, U8 prior, InitFn initFn, ActvFn actvFn) {
  if (checkTask(385, ent, inst, type, prior, actvFn) != kOk) return kFailed;
  return registerTask({.ent = ent, .inst = inst, .type = type, .priority = prior, .actvFn = actvFn},
                      initFn, {ERRCLS_DEBUG, 393, 395});
}

Result SRegOvraInit(U8 ent, U8 inst, InitFn initFn) {
  if (!isTaskName(ent, inst)) return ssLogError(ERRCLS_INT_PAR, 350, 0, "Invalid entity/instance");
  if (initFn == nullptr) return ssLogError(ERRCLS_INT_PAR, 351, 0, "Null pointer");
  return registerTask({.ent = ent, .inst = inst}, initFn, {ERRCLS_INT_PAR, 354, 356});
}

Result SRegOvraActv(U8 ent, U8 inst, S16 type, U8 prior, ActvFn actvFn) {
  if (checkTask(359, ent, inst, type, prior, actvFn) != kOk) return kFailed;
  Result result = setActivation(ent, inst, type, prior, actvFn);
  // Nothing is undone here: the refusal may concern a task that was registered before, whose entry
  // must stay.
  if (result != kOk) return result;
  result = giveOwnSystemTask(
      ent, inst, type == TSK_PERMANENT ? kPermanentSysTskPriority : kDefaultSysTskPriority);
  if (result != kOk) SDeregOvraTsk(ent, inst);
  return result;
}

// This needs only the OVRA task table, which comes after the entry lock: so a task's own thread
// can finish while another thread, holding the system-task table, waits for that entry.
void nsDeregOvraTsk(SsOvraTskEntry& task) {
  if (task.systemTask != nullptr) {
    ++task.systemTask->departures;
    task.systemTask->currentEnt = QVL_ENT_NONE;
    task.systemTask->currentInst = QVL_INST_NONE;
  }
  ovraTasks.remove(task);
}

Result SDeregOvraTsk(U8 ent, U8 inst) {
  if (!isTaskName(ent, inst)) return ssLogError(ERRCLS_INT_PAR, 399, 0, "Invalid entity/instance");
  if (removeTimersOf(ent, inst) != kOk) {
    return ssLogError(ERRCLS_DEBUG, 403, 0, "Could not deregister task's timer(s)");
  }
  const GuardedWrite writer(ovraTasks.lock);
  if (!writer) return ovraTableClosed();
  SsOvraTskEntry* task = ovraTasks.find(ent, inst);
  if (task == nullptr) return ssLogError(ERRCLS_INT_PAR, 412, 0, "Unknown task");
  // Removed at once when no other thread serves the task: it is unattached, or the caller is on
  // its system task's own thread.
  if (task->systemTask == nullptr || task->systemTask == ownSystemTask()) {
    nsDeregOvraTsk(*task);
    return kOk;
  }

  Message event = makeTaskEvent(QVL_MSG_EVENT_DEREGISTER, ent, inst);
  if (!event) return kFailed;
  // The write lock is still held, so the task cannot be detached between the look-up and the
  // append. On success the event is only queued, and the entry is still in the table.
  if (queueForTask(*task, std::move(event), QVL_PRIORITY_0) != kOk) {
    return ssLogError(ERRCLS_INT_PAR, 416, 0, "Could not write to demand queue");
  }
  task->deregistering = true;
  return kOk;
}

Result SDeregOvraActv(U8 ent, U8 inst) {
  if (!isTaskName(ent, inst)) return ssLogError(ERRCLS_INT_PAR, 373, 0, "Invalid entity/instance");
  // Held to the end, so that no other thread can attach a task between the check for an empty
  // system task and its destruction. SDetachOvraTsk and SDestroySysTsk may take it again on this
  // thread.
  const LockGuard systemTable(systemTasks.lock);
  if (!systemTable) return systemTableClosed();

  GuardedRead reader(ovraTasks.lock);
  if (!reader) return ovraTableClosed();
  const SsOvraTskEntry* task = ovraTasks.find(ent, inst);
  if (task == nullptr) return ssLogError(ERRCLS_INT_PAR, 376, 0, "Unknown task");
  // Noted now, because the detach clears the pointer in the entry.
  const SsSysTskEntry* systemTask = task->systemTask;
  // Given back first, as SDetachOvraTsk and SDeregOvraTsk take this lock for writing.
  reader.release();

  // Detached first, the task is gone at once, and its system task is seen to be empty.
  if (SDetachOvraTsk(ent, inst) != kOk || SDeregOvraTsk(ent, inst) != kOk) return kFailed;
  // A system task that still carries other OVRA tasks is left running.
  if (systemTask == nullptr || !carriesNoTask(*systemTask)) return kOk;
  if (SDestroySysTsk(systemTasks.entries.indexOf(*systemTask)) == kOk) return kOk;
  return ssLogError(ERRCLS_DEBUG, 383, 0, "Could not destroy system task");
}

}  // namespace qvl
