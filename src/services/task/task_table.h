// The two task tables, as the task and timer services share them.
//
// Lock order: the system-task table, a system task's entry, the timer tables, the OVRA task table,
// a demand queue.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <source_location>

#include "platform/thread.h"
#include "services/lock.h"
#include "services/memory/thread_slots.h"
#include "services/message/message.h"
#include "services/slot_table.h"
#include "services/task/demand_queue.h"
#include "services/task/post.h"
#include "services/task/task.h"
#include "services/task/task_statistics.h"

namespace qvl {

constexpr U8 kMaxOvraTasks = 20;
constexpr U8 kMaxSystemTasks = 20;
constexpr U8 kLeastUrgentTaskPriority = 3;

struct SsSysTskEntry {
  // Under the system-task table lock.
  bool used = false;
  bool terminating = false;
  platform::Thread thread;

  alignas(kCacheLine) SsDmndQ queue;  // its lock, state and most urgent queue on one line

  // Held by the thread while it serves a message; guards the counters. Apart from the queue, which
  // posts write.
  alignas(kCacheLine) SsLock entryLock;
  DispatchCounters dispatchCounters{};
  QueueCounters queueCounters{};
  // How many tasks have left this system task, detached or removed while attached. Whoever detaches
  // a task holds the entry lock of the system task that it leaves, so the thread reads the count
  // without the task table.
  U32 departures = 0;

  // The task that runs, or last ran. Only the entry's own thread touches these.
  U8 currentEnt = QVL_ENT_NONE;
  U8 currentInst = QVL_INST_NONE;
};

struct SsOvraTskEntry {
  U8 ent = QVL_ENT_NONE;
  U8 inst = QVL_INST_NONE;
  S16 type = 0;
  U8 priority = 0;
  bool deregistering = false;  // its thread has been asked to finish that
  ActvFn actvFn = nullptr;
  PostCallback postCallback = nullptr;
  SsSysTskEntry* systemTask = nullptr;  // null while it is not attached
};

struct SystemTaskTable {
  SsLock lock;
  SlotTable<SsSysTskEntry, kMaxSystemTasks> entries;

  // Null unless a system task of that id exists.
  SsSysTskEntry* find(U32 id) {
    return id < kMaxSystemTasks && entries[id].used ? &entries[id] : nullptr;
  }
};

constexpr bool isTaskName(U32 ent, U32 inst) { return ent < QVL_ENT_NONE && inst <= QVL_INST_MAX; }

class OvraTaskTable {
 public:
  OvraTaskTable() noexcept;

  // Null unless the task is registered.
  SsOvraTskEntry* find(U32 ent, U32 inst) {
    if (!isTaskName(ent, inst) || map_[ent][inst] == kNoTask) return nullptr;
    return &entries[map_[ent][inst]];
  }

  // Null when the table is full.
  SsOvraTskEntry* add(U8 ent, U8 inst);
  void remove(SsOvraTskEntry& task);

  // Counted by the task's thread alone, on a line that posts do not read. It takes no lock: a
  // message that follows another for the same task, while no task has left its system task, does
  // not read the table, so a reader of the count may see it a little late, and a reset moves where
  // it counts from.
  void countActivation(const SsOvraTskEntry& task) {
    std::atomic<U32>& count = activations_[entries.indexOf(task)].count;
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }

  // The activations since the last reset. The caller writes the table.
  U32 activationsOf(const SsOvraTskEntry& task, bool reset) {
    Activations& counted = activations_[entries.indexOf(task)];
    const U32 count = counted.count.load(std::memory_order_relaxed);
    const U32 since = count - counted.resetAt;
    if (reset) counted.resetAt = count;
    return since;
  }

  TableGuard lock{SharedTable::Tasks};
  SlotTable<SsOvraTskEntry, kMaxOvraTasks> entries;

 private:
  static constexpr U8 kNoTask = 255;

  struct alignas(kCacheLine) Activations {
    std::atomic<U32> count{0};
    U32 resetAt = 0;  // under the table's writer
  };

  std::array<Activations, kMaxOvraTasks> activations_{};

  std::array<std::array<U8, QVL_INST_MAX + 1>, QVL_ENT_NONE> map_;
};

extern SystemTaskTable systemTasks;
extern OvraTaskTable ovraTasks;

void nsInitTsk();
Result closeTaskTables();

// Ends every system task and joins the threads, but for the calling one.
void endSystemTasks();

// The reports of a table that has been closed. They return kFailed.
Result systemTableClosed(std::source_location where = std::source_location::current());
Result ovraTableClosed(S32 errCode = 0,
                       std::source_location where = std::source_location::current());

// A message that is not a primitive; empty when there is no memory. `eventType` is a
// QVL_MSG_EVENT_ value.
Message makeTaskEvent(U8 eventType, U8 ent, U8 inst);

// Appends a message to the queue of the attached `task`, at `prior` within the task's band of
// four. The caller holds the OVRA task table, and keeps a message that is refused. Inline, as
// every post ends here.
inline Result queueForTask(const SsOvraTskEntry& task, Buffer* mBuf, U8 prior) {
  constexpr int kBandWidth = QVL_PRIORITY_3 + 1;
  // A wild post priority must be refused, not wrap round to an urgent one.
  const U8 priority = std::min<int>(prior + kBandWidth * task.priority, kQueuePriorities);
  return ssDmndQPut(&task.systemTask->queue, mBuf, priority, QueueEnd::Tail);
}
// The same; a message that is refused is freed.
inline Result queueForTask(const SsOvraTskEntry& task, Message message, U8 prior) {
  Buffer* mBuf = message.release();
  const Result result = queueForTask(task, mBuf, prior);
  if (result != kOk) SPutMsg(mBuf);
  return result;
}

// Finishes a deregistration. The caller writes the OVRA task table, and runs on the task's own
// thread if it has one.
void nsDeregOvraTsk(SsOvraTskEntry& task);

// The thread of a system task; the argument is its entry.
void nsSysTskThread(void* entry);

// The system task whose thread is calling; null on any other thread.
SsSysTskEntry* ownSystemTask();

}  // namespace qvl
