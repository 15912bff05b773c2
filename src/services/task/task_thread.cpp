// The thread of a system task: it serves the messages of its queue, one at a time.
#include <thread>
#include <utility>

#include "services/error_log.h"
#include "services/task/task_table.h"
#include "services/timer/timer_table.h"

namespace qvl {
namespace {

thread_local SsSysTskEntry* threadEntry = nullptr;

// The caller holds the OVRA task table.
SsOvraTskEntry* taskAttachedHere(const SsSysTskEntry& self, const Pst& pst) {
  SsOvraTskEntry* task = ovraTasks.find(pst.dstEnt, pst.dstInst);
  return task != nullptr && task->systemTask == &self ? task : nullptr;
}

// The task that the last data message went to. It stays attached, and so registered, until a task
// leaves this system task, which the system task's count of departures shows: attaching and
// detaching take the entry lock, and a task that is attached here is removed from the table only on
// this thread. So the thread, which reads the count under its entry lock, may keep the task from
// one turn of the lock to the next: what it reads of the entry is written only while the task is
// not attached here.
struct ServedTask {
  SsOvraTskEntry* task = nullptr;
  U32 departures = 0;

  // Null unless it is the post's destination. The entry of a task that has left is not read: it
  // may be another's by now.
  SsOvraTskEntry* taskOf(const SsSysTskEntry& self, const Pst& pst) const {
    if (task == nullptr || departures != self.departures) return nullptr;
    return task->ent == pst.dstEnt && task->inst == pst.dstInst ? task : nullptr;
  }
};

ActvFn activationOf(SsSysTskEntry& self, const MsgInfo& info, SsOvraTskEntry& task) {
  self.currentEnt = info.pst.dstEnt;
  self.currentInst = info.pst.dstInst;
  ovraTasks.countActivation(task);
  return task.actvFn;
}

// Makes the destination the current task and gives it; null when the message is not to be
// delivered. The entry lock keeps the task attached until the activation has returned.
SsOvraTskEntry* taskToActivate(SsSysTskEntry& self, const MsgInfo& info) {
  self.currentEnt = info.pst.dstEnt;
  self.currentInst = info.pst.dstInst;
  const GuardedRead reader(ovraTasks.lock);
  SsOvraTskEntry* task = reader ? taskAttachedHere(self, info.pst) : nullptr;
  if (task == nullptr || task->actvFn == nullptr) return nullptr;
  if (info.eventType == QVL_MSG_EVENT_TICK && task->type != TSK_PERMANENT) return nullptr;
  return task;
}

// A data message's task is noted in `served`, and is not looked up again while it stays here.
void serveData(SsSysTskEntry& self, Message message, ServedTask& served) {
  const MsgInfo& info = msgInfo(message.get());
  SsOvraTskEntry* task = served.taskOf(self, info.pst);
  if (task == nullptr) {
    task = taskToActivate(self, info);
    served = {.task = task, .departures = self.departures};
    if (task == nullptr) return;
  }
  const ActvFn activate = activationOf(self, info, *task);
  ++self.dispatchCounters.dataActivations;
  Pst pst = msgInfo(message.get()).pst;
  activate(&pst, message.release());
}

void serveTick(SsSysTskEntry& self, Message tick) {
  const MsgInfo& info = msgInfo(tick.get());
  SsOvraTskEntry* task = taskToActivate(self, info);
  if (task == nullptr) return;
  const ActvFn activate = activationOf(self, info, *task);
  ++self.dispatchCounters.permanentActivations;
  Pst pst = info.pst;
  activate(&pst, nullptr);

  const GuardedRead reader(ovraTasks.lock);
  const SsOvraTskEntry* still = reader ? taskAttachedHere(self, info.pst) : nullptr;
  if (still != nullptr) queueForTask(*still, std::move(tick), info.pst.prior);
}

void serveTimer(SsSysTskEntry& self, Buffer* expiry) {
  Expiries taken = takeExpiries(expiry);
  for (; taken.due > 0 && taken.function != nullptr; --taken.due) {
    ++self.dispatchCounters.timerCalls;
    taken.function();
    if (taken.due > 1) taken.function = timerFunctionOf(expiry);
  }
  finishTimerMessage(expiry);
}

// The caller was told that the task is deregistered, so that holds even if it has been detached
// since, or attached to another system task, whose own thread is then the one to finish it. It does
// not hold for a new task of the same name.
void serveDeregistration(const SsSysTskEntry& self, Message request) {
  const Pst& pst = msgInfo(request.get()).pst;
  const GuardedWrite writer(ovraTasks.lock);
  SsOvraTskEntry* task = writer ? ovraTasks.find(pst.dstEnt, pst.dstInst) : nullptr;
  if (task == nullptr || !task->deregistering) return;
  if (task->systemTask == &self || task->systemTask == nullptr) return nsDeregOvraTsk(*task);
  queueForTask(*task, std::move(request), QVL_PRIORITY_0);
}

// The caller holds the entry lock.
void serve(SsSysTskEntry& self, Buffer* mBuf, ServedTask& served) {
  ++self.dispatchCounters.takes;
  ++self.queueCounters.messagesTaken;
  const U8 eventType = msgInfo(mBuf).eventType;
  if (eventType == QVL_MSG_EVENT_DATA) return serveData(self, Message(mBuf), served);
  served = {};
  switch (eventType) {
    case QVL_MSG_EVENT_TIMER: return serveTimer(self, mBuf);
    case QVL_MSG_EVENT_TICK: return serveTick(self, Message(mBuf));
    case QVL_MSG_EVENT_DEREGISTER: return serveDeregistration(self, Message(mBuf));
    default: SPutMsg(mBuf);
  }
}

// Disposes of a message that the thread, once it ends, no longer serves.
void discard(const SsSysTskEntry& self, Buffer* mBuf) {
  switch (msgInfo(mBuf).eventType) {
    case QVL_MSG_EVENT_TIMER: return dropTimerMessage(mBuf);
    case QVL_MSG_EVENT_DEREGISTER: return serveDeregistration(self, Message(mBuf));
    default: SPutMsg(mBuf);
  }
}

Buffer* nextMessage(SsSysTskEntry& self) {
  Buffer* mBuf = nullptr;
  ssDmndQTake(self.queue, mBuf);
  return mBuf;
}

void endSystemTask(SsSysTskEntry& self) {
  stopKeepingMessages();
  ssStopDmndQ(self.queue);
  while (Buffer* mBuf = nextMessage(self)) discard(self, mBuf);

  const LockGuard systemTable(systemTasks.lock);
  ssDestroyDmndQ(&self.queue);
  self.used = false;
  self.terminating = false;
  self.currentEnt = QVL_ENT_NONE;
  self.currentInst = QVL_INST_NONE;
  self.dispatchCounters = {};
  self.queueCounters = {};
  systemTasks.entries.giveBack(self);
}

}  // namespace

// The messages that the queue hands out without its lock or a wait, those that one take moved out
// of priority 0, are served under one turn of the entry lock: nothing can wait on it between them
// that could not wait as long for one activation, and the thread gives it back before it may wait.
void nsSysTskThread(void* entry) {
  SsSysTskEntry& self = *static_cast<SsSysTskEntry*>(entry);
  threadEntry = &self;
  keepGivenBackMessages();
  ServedTask served;
  while (Buffer* mBuf = nextMessage(self)) {
    LockGuard activation(self.entryLock);
    for (;;) {
      const U8 eventType = msgInfo(mBuf).eventType;
      serve(self, mBuf, served);
      if (eventType == QVL_MSG_EVENT_TICK) {
        activation.release();
        std::this_thread::yield();
        break;
      }
      if (!ssDmndQHandsOutAtOnce(self.queue)) break;
      mBuf = nextMessage(self);
    }
  }
  endSystemTask(self);
}

SsSysTskEntry* ownSystemTask() { return threadEntry; }

}  // namespace qvl

using namespace qvl;

// These two take no lock, so a callback may call them while another thread detaches its task.

int16_t SGetEntInst(uint8_t* ent, uint8_t* inst) {
  if (ent == nullptr) return nsLogError(ERRCLS_INT_PAR, 29, 0, "Null entity pointer");
  if (inst == nullptr) return nsLogError(ERRCLS_INT_PAR, 30, 0, "Null instance pointer");
  *ent = QVL_ENT_NONE;
  *inst = QVL_INST_NONE;
  if (threadEntry == nullptr) return kFailed;
  *ent = threadEntry->currentEnt;
  *inst = threadEntry->currentInst;
  return kOk;
}

int16_t SSetEntInst(uint8_t ent, uint8_t inst) {
  if (!isTaskName(ent, inst)) return nsLogError(ERRCLS_INT_PAR, 33, 0, "Invalid entity/instance");
  if (threadEntry == nullptr) return kFailed;
  threadEntry->currentEnt = ent;
  threadEntry->currentInst = inst;
  return kOk;
}
