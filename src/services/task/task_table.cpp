// The two task tables, and the events that the services queue for a task.
#include "services/task/task_table.h"

#include <type_traits>

#include "services/error_log.h"

namespace qvl {

// Defines the two shared task tables and sets up and closes their locks. Adding and removing a
// task keep three things in step: its slot, its activation counter and the map from entity and
// instance to slot number. The rest builds events that carry a task's own name, and reports a
// closed table.
SystemTaskTable systemTasks;
OvraTaskTable ovraTasks;

// With no destructors to run at process exit, a thread that is still running then finds the tables
// intact.
static_assert(std::is_trivially_destructible_v<SystemTaskTable>);
static_assert(std::is_trivially_destructible_v<OvraTaskTable>);

OvraTaskTable::OvraTaskTable() noexcept {
  // Slot 0 is a real slot, so a map left at zero would name a task for every entity and instance.
  for (auto& instances : map_) instances.fill(kNoTask);
}

// The name must be valid and not yet registered: the map is indexed unchecked, and a second add
// would put the first slot out of reach.
SsOvraTskEntry* OvraTaskTable::add(U8 ent, U8 inst) {
  SsOvraTskEntry* task = entries.take();
  if (task == nullptr) return nullptr;
  *task = {.ent = ent, .inst = inst};
  // The counter belongs to the slot and keeps the value of the task that had it before, so both
  // halves start again from 0.
  Activations& counted = activations_[entries.indexOf(*task)];
  counted.count.store(0, std::memory_order_relaxed);
  counted.resetAt = 0;
  map_[ent][inst] = entries.indexOf(*task);
  return task;
}

void OvraTaskTable::remove(SsOvraTskEntry& task) {
  // Has to come before the entry is cleared, which sets `ent` to QVL_ENT_NONE, one past the end of
  // the map.
  map_[task.ent][task.inst] = kNoTask;
  task = {};
  entries.giveBack(task);
}

void nsInitTsk() {
  for (SsSysTskEntry& entry : systemTasks.entries) SInitLock(&entry.entryLock, kLockMutex);
  ovraTasks.lock.open();
  SInitLock(&systemTasks.lock, kLockMutex);
}

Result closeTaskTables() {
  SDeInitLock(&systemTasks.lock);
  if (ovraTasks.lock.close()) return kOk;
  return nsLogError(ERRCLS_DEBUG, 158, 0, "Could not destroy semaphore");
}

Result systemTableClosed(std::source_location where) {
  return ssLogError(ERRCLS_DEBUG, 0, kFailed, "Could not lock system task table", where);
}

Result ovraTableClosed(S32 errCode, std::source_location where) {
  return ssLogError(ERRCLS_DEBUG, errCode, kFailed, "Could not lock OVRA task table", where);
}

Message makeTaskEvent(U8 eventType, U8 ent, U8 inst) {
  Message event = Message::create(kDefaultRegion, kDefaultPool);
  if (!event) return event;
  MsgInfo& info = msgInfo(event.get());
  info.eventType = eventType;
  const U16 self = SFndProcId();
  info.pst = {.dstProcId = self,
              .srcProcId = self,
              .dstEnt = ent,
              .dstInst = inst,
              .srcEnt = ent,
              .srcInst = inst};
  return event;
}

}  // namespace qvl
