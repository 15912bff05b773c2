// Creating and destroying system tasks, and attaching OVRA tasks to them.
#include <optional>
#include <utility>

#include "services/error_log.h"
#include "services/task/task_table.h"
#include "services/thread.h"

namespace qvl {
namespace {

// The thread first serves what waits at this queue priority and at the more urgent ones.
constexpr U8 kTerminatePriority = 10;

Result nsCreateSysTsk(SsSysTskEntry& entry, S32 priority) {
  if (!entry.thread.start(nsSysTskThread, &entry)) return kFailed;
  entry.thread.setPriority(threadPriorityOf(priority));
  return kOk;
}

// The thread ends as at a terminate event at the tail of that priority. Unlike such a message this
// needs no memory: a host frees the library when memory has run out as much as at any other time.
void nsDestroySysTsk(SsSysTskEntry& entry) { ssEndDmndQ(entry.queue, kTerminatePriority); }

// A permanent task gets its first tick; from then on its thread passes the message round.
Result nsAttachOvraTsk(const SsOvraTskEntry& task) {
  if (task.type != TSK_PERMANENT) return kOk;
  Message tick = makeTaskEvent(QVL_MSG_EVENT_TICK, task.ent, task.inst);
  if (!tick) return nsLogError(ERRCLS_DEBUG, 176, 0, "SGetMsg() failed");
  msgInfo(tick.get()).pst.prior = QVL_PRIORITY_3;
  if (queueForTask(task, std::move(tick), QVL_PRIORITY_3) == kOk) return kOk;
  return nsLogError(ERRCLS_DEBUG, 177, 0, "Could not write to demand queue");
}

// The caller holds the entry lock of the task's system task.
void nsDetachOvraTsk(SsOvraTskEntry& task) {
  ++task.systemTask->departures;
  task.systemTask = nullptr;
}

// Waits for the running activation. The caller holds the system-task table.
Result beginTermination(SsSysTskEntry& entry) {
  const LockGuard activation(entry.entryLock);
  const GuardedWrite writer(ovraTasks.lock);
  if (!writer) return ovraTableClosed();
  for (SsOvraTskEntry& task : ovraTasks.entries) {
    if (task.systemTask == &entry) nsDetachOvraTsk(task);
  }
  entry.terminating = true;
  return kOk;
}

// A task's own thread holds its entry lock while the task runs, and the system-task table comes
// before that lock: so it detaches the task under the task table alone, which nothing else
// attached to the entry can change meanwhile. Nothing when the caller is on no system task's
// thread, or the task is attached to another's.
std::optional<Result> detachOnOwnThread(U8 ent, U8 inst) {
  SsSysTskEntry* own = ownSystemTask();
  if (own == nullptr) return std::nullopt;
  const GuardedWrite writer(ovraTasks.lock);
  if (!writer) return ovraTableClosed();
  SsOvraTskEntry* task = ovraTasks.find(ent, inst);
  if (task == nullptr) return ssLogError(ERRCLS_INT_PAR, 493, 0, "Unknown task");
  if (task->systemTask == nullptr) return kOk;
  if (task->systemTask != own) return std::nullopt;
  nsDetachOvraTsk(*task);
  return kOk;
}

}  // namespace

Result SCreateSysTsk(S32 prior, U8* tskId) {
  if (tskId == nullptr) return ssLogError(ERRCLS_INT_PAR, 417, 0, "Null pointer");
  if (prior < 0 || prior > kLowestSysTskPriority) {
    return ssLogError(ERRCLS_INT_PAR, 418, 0, "Invalid system task priority");
  }
  const LockGuard systemTable(systemTasks.lock);
  if (!systemTable) return systemTableClosed();
  SsSysTskEntry* entry = systemTasks.entries.take();
  if (entry == nullptr) {
    ssLogError(ERRCLS_ADD_RES, 422, 0, "Too many system tasks");
    return kNoResources;
  }

  ssInitDmndQ(&entry->queue);
  if (const Result result = nsCreateSysTsk(*entry, prior); result != kOk) {
    ssDestroyDmndQ(&entry->queue);
    systemTasks.entries.giveBack(*entry);
    return ssLogError(ERRCLS_DEBUG, 428, result, "Could not create system task");
  }
  entry->used = true;
  *tskId = systemTasks.entries.indexOf(*entry);
  return kOk;
}

Result SDestroySysTsk(U8 tskId) {
  if (tskId >= kMaxSystemTasks) return ssLogError(ERRCLS_INT_PAR, 448, tskId, "Invalid task ID");
  const LockGuard systemTable(systemTasks.lock);
  if (!systemTable) return systemTableClosed();
  SsSysTskEntry* entry = systemTasks.find(tskId);
  if (entry == nullptr) return ssLogError(ERRCLS_INT_PAR, 451, 0, "Invalid system task ID");
  if (entry->terminating) return ssLogError(ERRCLS_INT_PAR, 453, 0, "Invalid system task ID");

  if (beginTermination(*entry) != kOk) return kFailed;
  nsDestroySysTsk(*entry);
  return kOk;
}

void endSystemTasks() {
  if (const LockGuard systemTable{systemTasks.lock}) {
    for (SsSysTskEntry& entry : systemTasks.entries) {
      // A destroyed task's thread keeps the limit of its destroy, and discards what lies beyond.
      if (!entry.used || entry.terminating) continue;
      beginTermination(entry);
      ssStopDmndQ(entry.queue);  // needs no memory, so the join below cannot hang for want of it
    }
  }
  for (SsSysTskEntry& entry : systemTasks.entries) entry.thread.join();
}

Result SAttachOvraTsk(U8 ent, U8 inst, U8 tskId) {
  if (!isTaskName(ent, inst)) return ssLogError(ERRCLS_INT_PAR, 464, 0, "Invalid entity/instance");
  if (tskId >= kMaxSystemTasks) {
    return ssLogError(ERRCLS_INT_PAR, 465, tskId, "Invalid system task ID");
  }
  const LockGuard systemTable(systemTasks.lock);
  if (!systemTable) return systemTableClosed();
  SsSysTskEntry* entry = systemTasks.find(tskId);
  if (entry == nullptr) return ssLogError(ERRCLS_INT_PAR, 469, 0, "Unknown system task ID");
  if (entry->terminating) return kFailed;

  const LockGuard activation(entry->entryLock);
  const GuardedWrite writer(ovraTasks.lock);
  if (!writer) return ovraTableClosed();
  SsOvraTskEntry* task = ovraTasks.find(ent, inst);
  if (task == nullptr) return ssLogError(ERRCLS_INT_PAR, 479, 0, "Unknown task");
  if (task->systemTask != nullptr) return kFailed;

  // A system task can carry all the tasks there are, so it is never full.
  task->systemTask = entry;
  if (nsAttachOvraTsk(*task) == kOk) return kOk;
  nsDetachOvraTsk(*task);
  return kFailed;
}

Result SDetachOvraTsk(U8 ent, U8 inst) {
  if (!isTaskName(ent, inst)) return ssLogError(ERRCLS_INT_PAR, 487, 0, "Invalid entity/instance");
  if (const std::optional<Result> result = detachOnOwnThread(ent, inst)) return *result;
  const LockGuard systemTable(systemTasks.lock);
  if (!systemTable) return systemTableClosed();

  GuardedRead reader(ovraTasks.lock);
  if (!reader) return ovraTableClosed();
  SsOvraTskEntry* task = ovraTasks.find(ent, inst);
  if (task == nullptr) return ssLogError(ERRCLS_INT_PAR, 493, 0, "Unknown task");
  SsSysTskEntry* entry = task->systemTask;
  if (entry == nullptr) return kOk;
  reader.release();

  // The task may be deregistered meanwhile, but nobody can take over its entry.
  const LockGuard activation(entry->entryLock);
  const GuardedWrite writer(ovraTasks.lock);
  if (!writer) return ovraTableClosed();
  if (task->systemTask == entry) nsDetachOvraTsk(*task);
  return kOk;
}

}  // namespace qvl
