// Operations on whole messages: splitting, joining, sharing, and moving parts between them.
#include "services/memory/failure.h"
#include "services/memory/region_table.h"
#include "services/message/block.h"
#include "services/message/bytes.h"
#include "services/message/chain.h"
#include "services/message/data_buffer.h"

namespace qvl {
namespace {

// A message's data buffers, taken off it.
struct Chain {
  Buffer* first = nullptr;
  Buffer* last = nullptr;
  S16 length = 0;
};

Chain takeChain(Buffer* mBuf) {
  MsgInfo& info = msgInfo(mBuf);
  return {std::exchange(mBuf->cont, nullptr), std::exchange(info.endptr, nullptr),
          std::exchange(info.len, 0)};
}

void appendChain(Buffer* mBuf, const Chain& chain) {
  if (chain.first == nullptr) return;
  MsgInfo& info = msgInfo(mBuf);
  (info.endptr != nullptr ? info.endptr : mBuf)->cont = chain.first;
  info.endptr = chain.last;
  info.len += chain.length;
}

// One data buffer of the region with a copy of all the message's octets; null on failure.
Buffer* gather(const Buffer* mBuf, Region region) {
  Buffer* dBuf = nullptr;
  if (ssGetDBufOfSize(region, messageLength(mBuf), &dBuf) != kOk) return nullptr;
  dBuf->wptr += copyOctets(mBuf, {dBuf->rptr, lengthOf(mBuf)});
  return dBuf;
}

struct Report {
  S32 code;
  const char* text;
};

Result copyMessage(const Buffer* source, Region region, Pool pool, Buffer** result,
                   Report noMessage, Report noDataBuffer) {
  Message copy = Message::create(region, pool);
  if (!copy) return internalError(noMessage.code, noMessage.text);

  if (region == msgInfo(source).region) {
    for (const Buffer* dBuf = source->cont; dBuf != nullptr; dBuf = dBuf->cont) {
      Buffer* duplicate = ssDupB(dBuf);
      if (duplicate == nullptr) return kNoResources;
      linkLast(copy.get(), duplicate);
    }
  } else if (Buffer* dBuf = gather(source, region)) {
    linkLast(copy.get(), dBuf);
  } else {
    internalError(noDataBuffer.code, noDataBuffer.text);
    return kNoResources;
  }
  *result = copy.release();
  return kOk;
}

// Appends as many of count octets of the source as memory allows, and returns how many.
std::size_t appendPart(const Buffer* source, S16 index, std::size_t count, Buffer* destination) {
  std::size_t done = 0;
  visitOctets(source, index, count, [&](std::span<const U8> piece) {
    const std::size_t appended = appendSome(destination, piece);
    done += appended;
    return appended == piece.size();
  });
  return done;
}

}  // namespace

Result SSegMsg(Buffer* mBuf, S16 index, Buffer** tail) {
  if (mBuf == nullptr) return badArgument(97, "SSegMsg : Null Buffer");
  if (tail == nullptr) return badArgument(98, "SSegMsg : Null Buffer");
  if (index < 0) return badArgument(99, "SSegMsg : Invalid index");
  if (!isMessage(mBuf)) {
    return badArgument(
        100, "SSegMsg : Incorrect buffer                                                   type");
  }
  MsgInfo& info = msgInfo(mBuf);
  *tail = nullptr;
  if (index >= info.len) return kNothingThere;
  Message second = Message::create(info.region, info.pool);
  if (!second) return internalError(101, "SSegMsg : SGetMsg failed");

  const Position at = locate(mBuf, index);
  Chain rest{at.dBuf, info.endptr, static_cast<S16>(info.len - index)};
  Buffer* lastKept = at.before;
  if (at.offset > 0) {
    // The cut falls inside a buffer, whose data area the two messages now share.
    rest.first = ssDupB(at.dBuf);
    if (rest.first == nullptr) return kNoResources;
    if (rest.last == at.dBuf) rest.last = rest.first;
    rest.first->rptr += at.offset;
    at.dBuf->wptr = rest.first->rptr;
    lastKept = at.dBuf;
  }
  lastKept->cont = nullptr;
  info.endptr = index > 0 ? lastKept : nullptr;
  info.len = index;
  appendChain(second.get(), rest);
  *tail = second.release();
  return kOk;
}

Result SCatMsg(Buffer* first, Buffer* second, JoinOrder order) {
  if (first == nullptr) return badArgument(148, "SCatMsg : Null Buffer");
  if (second == nullptr) return badArgument(149, "SCatMsg : Null Buffer");
  if (first == second) return badArgument(150, "SCatMsg : mBuf1 == mBuf2");
  if (order != JoinOrder::Behind && order != JoinOrder::InFront) {
    return badArgument(151, "SCatMsg : Invalid Order");
  }
  if (!isMessage(first) || !isMessage(second)) {
    return badArgument(152, "SCatMsg : Incorrect buffer type");
  }
  if (second->cont == nullptr) return kOk;
  if (!canGrowBy(first, lengthOf(second))) {
    badArgument(153, "SCatMsg : Joint length too large");
    return kNoResources;
  }

  // A message's data buffers all come from its own region.
  Message local;
  if (const MsgInfo& info = msgInfo(first); info.region != msgInfo(second).region) {
    local = Message::copyOf(second, info.region, info.pool);
    if (!local) return kFailed;
    SInitMsg(second);
  }
  const Chain behind = order == JoinOrder::InFront ? takeChain(first) : Chain{};
  appendChain(first, takeChain(local ? local.get() : second));
  appendChain(first, behind);
  return kOk;
}

Result SCpyMsgMsg(const Buffer* source, Region region, Pool pool, Buffer** copy) {
  if (source == nullptr) return badArgument(116, "SCpyMsgMsg : Null Buffer");
  if (!isMessage(source)) {
    return badArgument(
        117,
        "SCpyMsgMsg : Incorrect                                                   buffer type");
  }
  if (region >= kMaxRegions) return badArgument(118, "SCpyMsgMsg : Invalid region id");
  if (pool >= kMaxPools) return badArgument(119, "SCpyMsgMsg : Invalid pool id");
  if (!RegionReader(region, 120, 122)) return kFailed;
  return copyMessage(source, region, pool, copy, {124, "SCpyMsgMsg : SGetMsg failed"},
                     {125, "SCpyMsgMsg : ssGetDBufOfSize                 failed"});
}

Result SAddMsgRef(const Buffer* source, Region region, Pool pool, Buffer** copy) {
  if (source == nullptr) return badArgument(126, "SAddMsgRef : Null Buffer");
  if (!isMessage(source)) {
    return badArgument(
        127,
        "SAddMsgRef : Incorrect                                                   buffer type");
  }
  return copyMessage(source, region, pool, copy, {128, "SAddMsgRef : SGetMsg failed"},
                     {129, "SAddMsgRef : ssGetDBufOfSize                 failed"});
}

Result SSwapMsg(Buffer* first, Buffer* second) {
  if (first == nullptr) return badArgument(237, "SSwapMsg : Null Buffer");
  if (second == nullptr) return badArgument(238, "SSwapMsg : Null Buffer");
  if (!isMessage(first)) {
    return badArgument(
        239, "SSwapMsg: Incorrect buffer                                                   type");
  }
  if (!isMessage(second)) {
    return badArgument(
        240, "SSwapMsg: Incorrect buffer                                                   type");
  }
  if (msgInfo(first).region != msgInfo(second).region) {
    return badArgument(241,
                       "SSwapMsg: differnt regions                                                 "
                       "  for messages");
  }
  std::swap(first->next, second->next);
  std::swap(first->prev, second->prev);
  std::swap(first->cont, second->cont);
  std::swap(first->datap->freeRoutine, second->datap->freeRoutine);
  std::swap(first->datap->refCnt, second->datap->refCnt);
  std::swap(msgInfo(first), msgInfo(second));
  return kOk;
}

Result SCompressMsg(Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(196, "SCompressMsg : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        197,
        "SCompressMsg : Incorrect                                                   buffer type");
  }
  if (mBuf->cont == msgInfo(mBuf).endptr) return kOk;
  Buffer* whole = gather(mBuf, msgInfo(mBuf).region);
  if (whole == nullptr) return internalError(198, "SCompressMsg : ssGetDBufOfSize failed");
  truncate(mBuf, 0);
  linkLast(mBuf, whole);
  return kOk;
}

Result SCpyPartMsg(const Buffer* source, S16 index, S16 count, Buffer* destination) {
  if (source == nullptr) return badArgument(0, "SCpyPartMsg : Null src Buffer");
  if (!isMessage(source)) {
    return badArgument(0,
                       "SCpyPartMsg : Incorrect                                                   "
                       "src buffer type");
  }
  if (destination == nullptr) return badArgument(0, "SCpyPartMsg : Null dst Buffer");
  if (!isMessage(destination)) {
    return badArgument(0,
                       "SCpyPartMsg : Incorrect                                                   "
                       "dst buffer type");
  }
  if (index < 0 || index >= messageLength(source)) {
    return badArgument(
        0, "SCpyPartMsg : Incorrect                                                   idx value ");
  }

  const std::size_t wanted = std::clamp<int>(count, 0, messageLength(source) - index);
  if (!canGrowBy(destination, wanted)) return kNoResources;
  if (appendPart(source, index, wanted, destination) == wanted) return kOk;
  internalError(125, "SCpyPartMsg : SGetDBuf                 failed");
  return kNoResources;
}

Result SRepPartMsg(const Buffer* source, S16 index, S16 count, Buffer* destination) {
  if (destination == nullptr) return badArgument(0, "SRepPartMsg : Null dstBuf");
  if (!isMessage(destination)) {
    return badArgument(0,
                       "SRepPartMsg : Incorrect                                                   "
                       "dstBuf buffer type");
  }
  if (source == nullptr) return badArgument(0, "SRepPartMsg : Null Src Buffer ");
  if (!isMessage(source)) {
    return badArgument(0,
                       "SRepPartMsg : Incorrect                                                   "
                       "sBuf buffer type");
  }
  if (index < 0 || index + count > messageLength(destination) || count < messageLength(source)) {
    return badArgument(
        0, "SRepPartMsg : Incorrect                                                   cnt value ");
  }

  std::size_t done = 0;
  while (done < lengthOf(source)) {
    Position at = locate(destination, index + done);
    if (makePrivate(destination, at) != kOk) break;
    done += copyOctets(source, {at.dBuf->rptr + at.offset, at.dBuf->wptr}, done);
  }
  if (done == static_cast<std::size_t>(count)) return kOk;
  return badArgument(0,
                     "SRepPartMsg : unable to replace                                              "
                     "      some bytes ");
}

Result SMovPartMsg(Buffer* source, S16 index, Buffer* destination) {
  if (source == nullptr || destination == nullptr) {
    return badArgument(97, "SMovPartMsg : Null Buffer (src or Dst)");
  }
  if (index < 0) return badArgument(99, "SMovPartMsg : Invalid index");
  if (!isMessage(source) || !isMessage(destination)) {
    return badArgument(
        100,
        "SMovPartMsg : Incorrect buffer                                                   type");
  }
  if (index >= messageLength(source)) return kNothingThere;
  if (!canGrowBy(destination, index)) return kNoResources;

  const std::size_t moved = appendPart(source, 0, index, destination);
  dropOctets(source, moved);
  if (moved == static_cast<std::size_t>(index)) return kOk;
  internalError(125, "SMovPartMsg : SGetDBuf failed");
  return kNoResources;
}

}  // namespace qvl
