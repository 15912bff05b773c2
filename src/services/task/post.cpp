// Posting a packed primitive to the queue of the task it is for.
#include "services/task/post.h"

#include <array>
#include <utility>

#include "services/error_log.h"
#include "services/system.h"
#include "services/task/task_table.h"

namespace qvl {
namespace {

// Null, after a report, when the post cannot be routed. The caller reads the OVRA task table.
// The names are read once: the processor id's atomic load would make the compiler read them again.
const SsOvraTskEntry* destinationOf(const Pst& pst) {
  const auto [srcEnt, srcInst, dstEnt, dstInst] =
      std::array<U8, 4>{pst.srcEnt, pst.srcInst, pst.dstEnt, pst.dstInst};
  if (!isTaskName(srcEnt, srcInst) || !isTaskName(dstEnt, dstInst)) {
    ssLogError(ERRCLS_INT_PAR, 507, 0, "Invalid source/destination entity/instance");
    return nullptr;
  }
  const bool sourceKnown =
      pst.srcProcId != ownProcessorId() || ovraTasks.find(srcEnt, srcInst) != nullptr;
  const SsOvraTskEntry* task = sourceKnown ? ovraTasks.find(dstEnt, dstInst) : nullptr;
  if (task == nullptr) ssLogError(ERRCLS_DEBUG, 515, 0, "Unknown task");
  return task;
}

}  // namespace

Result SPostTsk(const Pst* pst, Buffer* mBuf) {
  if (mBuf == nullptr) return ssLogError(ERRCLS_INT_PAR, 502, 0, "Invalid message buffer");
  Message message(mBuf);
  if (pst == nullptr) return ssLogError(ERRCLS_INT_PAR, 503, 0, "Null pointer");
  if (pst->route == QVL_ROUTE_NONE) return ssLogError(ERRCLS_INT_PAR, 504, 0, "No route defined");

  // Held to the end, so that the task cannot be detached between the look-up and the append.
  const GuardedRead reader(ovraTasks.lock);
  if (!reader) return ovraTableClosed(505);
  Pst post = *pst;
  const SsOvraTskEntry* task = destinationOf(post);
  if (task != nullptr && task->postCallback != nullptr) {
    if (task->postCallback(&post, message.release()) != kOk) {
      ssLogError(ERRCLS_DEBUG, 513, 0, "call back function failed\n");
      return kOk;
    }
    message.reset(mBuf);
    task = destinationOf(post);
  }
  if (task == nullptr) return kFailed;
  if (task->systemTask == nullptr) {
    return ssLogError(ERRCLS_DEBUG, 524, 0, "Destination OVRA task is not attached");
  }

  msgInfo(mBuf).pst = post;
  const Result result = queueForTask(*task, std::move(message), post.prior);
  if (result == kOk) return kOk;
  return ssLogError(ERRCLS_ADD_RES, 526, result, "Could not write to demand queue");
}

Result SRegCbTsk(U8 ent, U8 inst, PostCallback callback) {
  if (!isTaskName(ent, inst)) {
    return ssLogError(ERRCLS_INT_PAR, 0, 0, "SRegCbTsk() : Invalid entity/instance");
  }
  if (callback == nullptr) return ssLogError(ERRCLS_INT_PAR, 0, 0, " SRegCbTsk() : Null pointer");
  const GuardedWrite writer(ovraTasks.lock);
  if (!writer) {
    return ssLogError(ERRCLS_DEBUG, 0, 0, "SRegCbTsk() : Could not lock OVRA task table");
  }
  SsOvraTskEntry* task = ovraTasks.find(ent, inst);
  if (task == nullptr) return ssLogError(ERRCLS_INT_PAR, 0, 0, "SRegCbTsk() : Unknown task");
  task->postCallback = callback;
  return kOk;
}

}  // namespace qvl
