// What packing and unpacking a primitive do with its message, and how they report a failure.
#include "interfaces/primitive.h"

#include "services/error_log.h"
#include "services/message/bytes.h"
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

Result newMessage(const PrimitiveInfo& info, const Pst& pst, Buffer** mBuf) {
  const Result result = SGetMsg(pst.region, pst.pool, mBuf);
  if (result == kOk || info.rules.passesOnAllocationResult) return result;
  return kFailed;
}

// Posts the message that has been packed, or reports why it was not.
Result post(const PrimitiveInfo& info, Pst& pst, Buffer* mBuf, WalkOutcome outcome) {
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

}  // namespace

Result postInNewMessage(const PrimitiveInfo& info, Pst& pst, FieldList fields) {
  Buffer* mBuf = nullptr;
  const Result result = newMessage(info, pst, &mBuf);
  return result == kOk ? postInFrontOf(info, pst, mBuf, fields) : result;
}

Result postInFrontOf(const PrimitiveInfo& info, Pst& pst, Buffer* mBuf, FieldList fields) {
  return post(info, pst, mBuf, packFields(fields, mBuf, info.codes, info.rules.boundsStrings));
}

Result checkFields(const PrimitiveInfo& info, const Pst& pst, FieldList fields) {
  Walker w(Walker::Direction::Check, {}, info.codes);
  fields(w);
  if (w.ok()) return kOk;
  if (!w.refused()) {
    logError(senderOf(pst), ERRCLS_ADD_RES, w.failedCode(), w.result(), "Packing failure",
             info.where);
  }
  return w.result();
}

Result postImageInNewMessage(const PrimitiveInfo& info, Pst& pst, std::span<U8> image,
                             FieldList fields) {
  Buffer* mBuf = nullptr;
  const Result result = newMessage(info, pst, &mBuf);
  return result == kOk ? postImageInFrontOf(info, pst, mBuf, image, fields) : result;
}

Result postImageInFrontOf(const PrimitiveInfo& info, Pst& pst, Buffer* mBuf, std::span<U8> image,
                          FieldList fields) {
  return post(info, pst, mBuf, prependImage(fields, image, mBuf, info.codes));
}

std::span<const U8> flatFront(Buffer* mBuf, std::size_t size) {
  if (!isMessage(mBuf)) return {};
  const std::span<const U8> front = leadingOctets(mBuf);
  return front.size() >= size ? front.first(size) : std::span<const U8>{};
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
