// What packing and unpacking a primitive do with its message, and how they report a failure.
#include "interfaces/primitive.h"

#include "services/error_log.h"
#include "services/message/message.h"
#include "services/task/post.h"

namespace qvl {
namespace {

Result unpack(const PrimitiveInfo& info, const Pst& pst, Buffer* mBuf, FieldList fields,
              std::size_t limit) {
  const WalkOutcome outcome = unpackFields(fields, mBuf, info.codes, limit);
  if (outcome.result == kOk) return kOk;
  if (mBuf != nullptr) SPutMsg(mBuf);
  if (!outcome.refused) {
    logError({pst.dstEnt, pst.dstInst, pst.dstProcId}, ERRCLS_DEBUG, outcome.code, outcome.result,
             "Unpacking failure", info.where);
  }
  return outcome.result;
}

}  // namespace

Result postInNewMessage(const PrimitiveInfo& info, Pst& pst, FieldList fields) {
  Buffer* mBuf = nullptr;
  const Result result = SGetMsg(pst.region, pst.pool, &mBuf);
  if (result != kOk) return info.rules.passesOnAllocationResult ? result : kFailed;
  return postInFrontOf(info, pst, mBuf, fields);
}

Result postInFrontOf(const PrimitiveInfo& info, Pst& pst, Buffer* mBuf, FieldList fields) {
  const WalkOutcome outcome = packFields(fields, mBuf, info.codes);
  if (outcome.result == kOk) {
    pst.event = info.event;
    return SPostTsk(&pst, mBuf);
  }
  if (mBuf != nullptr) SPutMsg(mBuf);
  if (!outcome.refused) {
    logError(senderOf(pst), ERRCLS_ADD_RES, outcome.code, outcome.result, "Packing failure",
             info.where);
  }
  return outcome.result;
}

Result unpackAndFree(const PrimitiveInfo& info, const Pst& pst, Buffer* mBuf, FieldList fields) {
  const Result result = unpack(info, pst, mBuf, fields, kMaxPackedSize);
  if (result == kOk) SPutMsg(mBuf);
  return result;
}

Result unpackFront(const PrimitiveInfo& info, const Pst& pst, Buffer* mBuf, FieldList fields) {
  return unpack(info, pst, mBuf, fields, kMaxPrimitiveHeader);
}

}  // namespace qvl
