// Handing data buffers into and out of a message, and working on their octets in place.
#include "services/message/data_buffer.h"

#include <cstdint>
#include <cstring>

#include "services/memory/failure.h"
#include "services/message/chain.h"

namespace qvl {
namespace {

// An empty buffer stays with the caller.
Result handIn(Buffer* mBuf, Buffer* dBuf, void (*link)(Buffer*, Buffer*)) {
  if (!canGrowBy(mBuf, octetsIn(dBuf))) return kNoResources;
  // Still kOk for an empty buffer, although it is not linked, because chains hold no empty ones.
  if (octetsIn(dBuf) > 0) link(mBuf, dBuf);
  return kOk;
}

// Moves the octets down to an aligned address or, failing that, up to one that leaves at least
// margin octets behind them.
Result align(Buffer* dBuf, U32 alignment, std::ptrdiff_t margin) {
  // For a read pointer at address 1003 and an alignment of 4 the excess is 3: the octets move down
  // by 3 if that much room lies before them, otherwise up by 1.
  const auto excess =
      static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(dBuf->rptr) % alignment);
  if (excess == 0) return kOk;
  // Moving the octets would change them for the other holders. A shared buffer that is already
  // aligned has passed above.
  if (isShared(dBuf)) return kFailed;

  std::ptrdiff_t shift = -excess;
  if (dBuf->rptr - dBuf->datap->base < excess) {
    shift = alignment - excess;
    if (dBuf->datap->lim - dBuf->wptr < shift + margin) return kFailed;
  }
  // The old and new places usually overlap, which memmove allows and memcpy does not.
  std::memmove(dBuf->rptr + shift, dBuf->rptr, octetsIn(dBuf));
  dBuf->rptr += shift;
  dBuf->wptr += shift;
  return kOk;
}

}  // namespace

// The length counts from the buffer's read pointer and replaces whatever end it had, so a caller
// that has written into the area can set the number of octets and link the buffer in one step.
Result SUpdMsg(Buffer* mBuf, Buffer* dBuf, S16 length) {
  if (mBuf == nullptr) return badArgument(159, "SUpdMsg : Null Buffer");
  if (dBuf == nullptr) return badArgument(160, "SUpdMsg : Null Buffer");
  if (length < 0) return badArgument(161, "SUpdMsg : Invalid length");
  if (!isMessage(mBuf) || !isDataBuffer(dBuf)) {
    return badArgument(
        162, "SUpdMsg : Incorrect buffer                                                   type");
  }
  // Bounds the length by the end of the area, so the write pointer set below stays inside it.
  if (length > dBuf->datap->lim - dBuf->rptr) {
    return internalError(163, "SUpdMsg:Offset out of bounds");
  }
  dBuf->wptr = dBuf->rptr + length;
  // A refusal for length leaves the buffer with the caller, its write pointer already moved.
  return handIn(mBuf, dBuf, linkLast);
}

Result SAddDBufPst(Buffer* mBuf, Buffer* dBuf) {
  if (mBuf == nullptr || dBuf == nullptr) return badArgument(164, "SAddDBufPst : Null Buffer");
  if (!isMessage(mBuf) || !isDataBuffer(dBuf)) {
    return badArgument(
        165,
        "SAddDBufPst : Incorrect                                                   buffer type");
  }
  // After kOk the message holds the buffer, unless it was empty; after a failure the caller still
  // does.
  return handIn(mBuf, dBuf, linkLast);
}

Result SAddDBufPre(Buffer* mBuf, Buffer* dBuf) {
  if (mBuf == nullptr || dBuf == nullptr) return badArgument(166, "SAddDBufPre : Null Buffer");
  if (!isMessage(mBuf) || !isDataBuffer(dBuf)) {
    return badArgument(
        167,
        "SAddDBufPre : Incorrect                                                   buffer type");
  }
  return handIn(mBuf, dBuf, linkFirst);
}

// The buffer leaves with its octets, which no longer count in the message's length, and passes to
// the caller. An empty message sets *dBuf to null.
Result SRemDBufPre(Buffer* mBuf, Buffer** dBuf) {
  if (dBuf == nullptr) return badArgument(168, "SRemDBufPre : Null Buffer");
  if (mBuf == nullptr) return badArgument(169, "SRemDBufPre : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        170,
        "SRemDBufPre : Incorrect                                                   buffer type");
  }
  *dBuf = mBuf->cont != nullptr ? unlinkFirst(mBuf) : nullptr;
  return *dBuf != nullptr ? kOk : kNothingThere;
}

Result SRemDBufPst(Buffer* mBuf, Buffer** dBuf) {
  if (dBuf == nullptr) return badArgument(171, "SRemDBufPst : Null Buffer");
  if (mBuf == nullptr) return badArgument(172, "SRemDBufPst : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        173,
        "SRemDBufPst : Incorrect                                                   buffer type");
  }
  MsgInfo& info = msgInfo(mBuf);
  *dBuf = info.endptr;
  if (*dBuf == nullptr) return kNothingThere;

  // The chain has no backward links, so locating the last octet serves to find the block before
  // the last buffer. The length is at least 1 here, because a last buffer exists and is not empty.
  Buffer* before = locate(mBuf, lengthOf(mBuf) - 1).before;
  before->cont = nullptr;
  // If the block before is the control block, the buffer was the only one and the message is now
  // empty.
  info.endptr = before != mBuf ? before : nullptr;
  info.len -= static_cast<S16>(octetsIn(*dBuf));
  return kOk;
}

// Sets the cursor that SGetNxtDBuf advances and SChkNxtDBuf tests. Taking buffers off the message
// does not move it, so a walk has to be started again after that.
Result SInitNxtDBuf(Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(174, "SInitNxtDBuf : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        175,
        "SInitNxtDBuf : Incorrect                                                   buffer type");
  }
  msgInfo(mBuf).next = mBuf->cont;
  return kOk;
}

Result SGetNxtDBuf(Buffer* mBuf, Buffer** dBuf) {
  if (mBuf == nullptr) return badArgument(176, "SGetNxtDBuf : Null Buffer");
  if (dBuf == nullptr) return badArgument(177, "SGetNxtDBuf : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        178,
        "SGetNxtDBuf : Incorrect                                                   buffer type");
  }
  *dBuf = msgInfo(mBuf).next;
  // At the end of the chain the cursor stays null, and further calls give the same result until
  // SInitNxtDBuf is called.
  if (*dBuf == nullptr) return kNothingThere;
  // Steps on by the link of the buffer handed out, which stays on the message; the caller only
  // gets to look at it.
  msgInfo(mBuf).next = (*dBuf)->cont;
  return kOk;
}

Result SChkNxtDBuf(const Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(179, "SChkNxtDBuf : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        180,
        "SChkNxtDBuf : Incorrect                                                   buffer type");
  }
  return msgInfo(mBuf).next != nullptr ? kOk : kNothingThere;
}

// Offers the free area behind the octets for writing in place, leaving pad octets unused. The
// write pointer does not move, so what is written there counts only once the buffer's end is set,
// as SUpdMsg does.
Result SGetDataRx(Buffer* dBuf, S16 pad, U8** data, S16* length) {
  if (dBuf == nullptr) return badArgument(181, "SGetDataRx : Null Buffer");
  if (length == nullptr || pad < 0) return badArgument(182, "SGetDataRx : Null Buffer");
  if (data == nullptr) return badArgument(183, "SGetDataRx : Null Buffer");
  if (!isDataBuffer(dBuf)) {
    return badArgument(
        184,
        "SGetDataRx : Incorrect                                                   buffer type");
  }
  // The caller is going to write, which other holders of the area would see.
  if (isShared(dBuf)) {
    return internalError(
        185, "SGetDataRx : Reference                                                 count > 1");
  }

  // With 100 octets free and a pad of 8, the room is 92 and *data points 8 past the write pointer.
  // The length is capped at kMaxMessageLength. If the pad uses up all the room, *data is null and
  // *length is zero or negative.
  const std::ptrdiff_t room = dBuf->datap->lim - dBuf->wptr - pad;
  *length = static_cast<S16>(std::min<std::ptrdiff_t>(room, kMaxMessageLength));
  *data = room > 0 ? dBuf->wptr + pad : nullptr;
  return room > 0 ? kOk : internalError(186, "SGetDataRx:No data available");
}

Result SGetDataTx(Buffer* dBuf, U8** data, S16* length) {
  // Tested first so that *data can be cleared before the other checks; it is then null after each
  // later failure.
  if (data == nullptr) return badArgument(187, "SGetDataTx : Null Buffer");
  *data = nullptr;
  if (dBuf == nullptr) return badArgument(188, "SGetDataTx : Null Buffer");
  if (length == nullptr) return badArgument(189, "SGetDataTx : Null Buffer");
  if (!isDataBuffer(dBuf)) {
    return badArgument(
        190,
        "SGetDataTx : Incorrect                                                   buffer type");
  }
  *length = static_cast<S16>(octetsIn(dBuf));
  // An empty buffer leaves *length at 0 and *data null.
  if (*length == 0) return internalError(191, "SGetDataTx : Buffer empty");
  *data = dBuf->rptr;
  return kOk;
}

Result SAlignDBufEven(Buffer* dBuf) {
  if (dBuf == nullptr) return badArgument(199, "SAlignDBufEven : Null                 Buffer");
  if (!isDataBuffer(dBuf)) {
    return badArgument(
        200,
        "SAlignDBufEven : Incorrect                                                   buffer type");
  }
  // An odd address moves by one octet, down if there is room before the octets, else up, and then
  // the last free octet may be used.
  return align(dBuf, 2, 0);
}

Result SAlignDBuf(Buffer* dBuf, U32 alignment) {
  if (dBuf == nullptr) return badArgument(201, "SAlignDBuf: Null                 Buffer");
  if (!isDataBuffer(dBuf)) {
    return badArgument(
        202, "SAlignDBuf: Incorrect                                                   buffer type");
  }
  // Zero is refused here because align divides by it. The margin of 1 asks for a free octet behind
  // the octets after a move up: a shift of 1 needs 2 free, while a move down needs none.
  return alignment > 0 ? align(dBuf, alignment, 1) : kFailed;
}

}  // namespace qvl
