// What the management interface reads from the task tables.
#include "services/task/task_statistics.h"

#include "services/task/task_table.h"

namespace qvl {
namespace {

// Answers the counter and queue-length queries from the live task tables. Queries about a system
// task go through one helper, which keeps the system-task table locked while the query runs, so
// the entry cannot be given back meanwhile. Queries about layer tasks look in the OVRA task table
// instead.
template <typename Query>
Result askSystemTask(U32 tskId, Query query) {
  const LockGuard systemTable(systemTasks.lock);
  if (!systemTable) return kFailed;
  SsSysTskEntry* entry = systemTasks.find(tskId);
  return entry != nullptr ? query(*entry) : kNothingThere;
}

template <typename Counters>
Result readCounters(U32 tskId, Counters SsSysTskEntry::* member, bool reset, Counters& counters) {
  return askSystemTask(tskId, [&](SsSysTskEntry& entry) {
    // The thread updates the counters under this lock, so no count is lost between the copy and
    // the reset. The query waits for a running activation to return.
    const LockGuard activation(entry.entryLock);
    counters = entry.*member;
    if (reset) entry.*member = {};
    return kOk;
  });
}

}  // namespace

Result ssReadCounters(U32 tskId, bool reset, DispatchCounters& counters) {
  return readCounters(tskId, &SsSysTskEntry::dispatchCounters, reset, counters);
}

Result ssReadCounters(U32 tskId, bool reset, QueueCounters& counters) {
  return readCounters(tskId, &SsSysTskEntry::queueCounters, reset, counters);
}

Result ssCountQueued(U32 tskId, U32& messages) {
  return askSystemTask(tskId, [&](SsSysTskEntry& entry) {
    return ssFndLenDmndQ(&entry.queue, kAllPriorities, &messages);
  });
}

Result ssCountInstances(U32 ent, U32& instances) {
  const GuardedRead reader(ovraTasks.lock);
  if (!reader) return kFailed;
  instances = 0;
  // An `ent` out of range needs no check here: find gives null for each instance, and the answer
  // is kNothingThere.
  for (U8 inst = 0; inst <= QVL_INST_MAX; ++inst) {
    if (ovraTasks.find(ent, inst) != nullptr) ++instances;
  }
  return instances > 0 ? kOk : kNothingThere;
}

Result ssCountActivations(U32 ent, U32 inst, bool reset, U32& activations) {
  // Writes even when `reset` is false, because activationsOf may move the point that the count
  // starts from.
  const GuardedWrite writer(ovraTasks.lock);
  if (!writer) return kFailed;
  SsOvraTskEntry* task = ovraTasks.find(ent, inst);
  if (task == nullptr) return kNothingThere;
  activations = ovraTasks.activationsOf(*task, reset);
  return kOk;
}

}  // namespace qvl
