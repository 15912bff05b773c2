// Reading the octets of a message, and taking them off it.
#include <cstring>

#include "services/memory/failure.h"
#include "services/message/bytes.h"
#include "services/message/chain.h"

namespace qvl {
namespace {

// Takes count octets, which it must hold, off the message's first buffer.
void consume(Buffer* mBuf, std::size_t count) {
  // A buffer used up entirely leaves the chain, which must not hold empty ones. unlinkFirst has
  // then already lowered the length, hence the early return.
  if (count == octetsIn(mBuf->cont)) {
    releaseBuffer(mBuf, unlinkFirst(mBuf));
    return;
  }
  // Only the read pointer moves and no octet is written, so a shared buffer needs no private copy
  // here.
  mBuf->cont->rptr += count;
  msgInfo(mBuf).len -= static_cast<S16>(count);
}

// A null destination drops the octets.
Result removeFront(Buffer* mBuf, U8* destination, std::size_t count) {
  // Checked before the first octet goes, so a message that is too short stays whole. It also
  // guarantees that the loop finds a buffer on each pass.
  if (lengthOf(mBuf) < count) return kNothingThere;
  while (count > 0) {
    // With buffers of 3 and 5 octets and a count of 4, the first pass takes 3 and releases that
    // buffer, and the second takes 1 from the next.
    const std::size_t piece = std::min(octetsIn(mBuf->cont), count);
    if (destination != nullptr) destination = std::copy_n(mBuf->cont->rptr, piece, destination);
    consume(mBuf, piece);
    count -= piece;
  }
  return kOk;
}

// Like run, this needs a count that is not negative.
std::span<U8> room(U8* destination, S16 count) {
  return {destination, static_cast<std::size_t>(count)};
}

}  // namespace

std::size_t copyOctets(const Buffer* mBuf, std::span<U8> destination, std::size_t index) {
  // Most messages lie in one data buffer: a frame to send, one received, a private copy.
  if (const Buffer* only = mBuf->cont; only != nullptr && only->cont == nullptr) {
    const std::size_t held = octetsIn(only);
    // The comparison comes before the subtraction because the sizes are unsigned: an index past
    // the end would otherwise wrap to a huge count.
    const std::size_t count = index < held ? std::min(held - index, destination.size()) : 0;
    if (count > 0) std::memcpy(destination.data(), only->rptr + index, count);
    return count;
  }
  std::size_t done = 0;
  // Reached by an empty message, which copies nothing, and by a chain of several buffers. The
  // visit ends at the destination's size or the message's end, whichever comes first, so done may
  // be less than asked for.
  visitOctets(mBuf, index, destination.size(), [&](std::span<const U8> piece) {
    std::memcpy(destination.data() + done, piece.data(), piece.size());
    done += piece.size();
    return true;
  });
  return done;
}

// The slow path of dropOctets: a count that reaches the end of the first buffer or beyond, where
// buffers have to be released, or a message without buffers.
Result dropOctetsAcross(Buffer* mBuf, std::size_t count) {
  return removeFront(mBuf, nullptr, count);
}

Result SRemPreMsg(U8* data, Buffer* mBuf) {
  if (data == nullptr) return badArgument(78, "SRemPreMsg : Null Buffer");
  if (mBuf == nullptr) return badArgument(79, "SRemPreMsg : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        80, "SRemPreMsg : Incorrect                                                   buffer type");
  }
  // Since no buffer on a chain is empty, having a first buffer is enough to know that there is an
  // octet to read.
  if (mBuf->cont == nullptr) return kNothingThere;
  *data = *mBuf->cont->rptr;
  consume(mBuf, 1);
  return kOk;
}

// The octet is read before the message shrinks, because its buffer may be released.
Result SRemPstMsg(U8* data, Buffer* mBuf) {
  if (data == nullptr) return badArgument(81, "SRemPstMsg : Null Buffer");
  if (mBuf == nullptr) return badArgument(82, "SRemPstMsg : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        83, "SRemPstMsg : Incorrect                                                   buffer type");
  }
  MsgInfo& info = msgInfo(mBuf);
  if (info.endptr == nullptr) return kNothingThere;
  *data = info.endptr->wptr[-1];
  // When the last buffer holds just this octet it must go, and the one before it becomes the last.
  // The chain links forwards only, so truncate walks it from the front; otherwise stepping back
  // the write pointer and the length is enough.
  if (octetsIn(info.endptr) == 1) {
    truncate(mBuf, lengthOf(mBuf) - 1);
  } else {
    --info.endptr->wptr;
    --info.len;
  }
  return kOk;
}

Result SRemPreMsgMult(U8* destination, S16 count, Buffer* mBuf) {
  if (count <= 0) {
    return badArgument(
        84, "SRemPreMsgMult:Invalid                                                   count");
  }
  if (mBuf == nullptr) return badArgument(85, "SRemPreMsgMult:Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        86,
        "SRemPreMsgMult : Incorrect                                                   buffer type");
  }
  return removeFront(mBuf, destination, count);
}

Result SRemPstMsgMult(U8* destination, S16 count, Buffer* mBuf) {
  if (count <= 0) {
    return badArgument(
        87, "SRemPstMsgMult:Invalid                                                   count");
  }
  if (mBuf == nullptr) return badArgument(88, "SRemPstMsgMult:Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        89,
        "SRemPstMsgMult : Incorrect                                                   buffer type");
  }
  // Keeps the unsigned subtraction below from wrapping.
  if (messageLength(mBuf) < count) return kNothingThere;

  // Taking 3 octets off a message of 10 keeps 7: octets 7, 8 and 9 are copied and then reversed to
  // 9, 8, 7.
  const std::size_t kept = lengthOf(mBuf) - count;
  if (destination != nullptr) {
    // The copy has to precede truncate, which gives the buffers back.
    copyOctets(mBuf, room(destination, count), kept);
    std::reverse(destination, destination + count);
  }
  truncate(mBuf, kept);
  return kOk;
}

Result SFndLenMsg(const Buffer* mBuf, S16* length) {
  if (mBuf == nullptr) return badArgument(94, "SFndLenMsg : Null Buffer");
  if (length == nullptr) return badArgument(95, "SFndLenMsg : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        96, "SFndLenMsg : Incorrect                                                   buffer type");
  }
  *length = messageLength(mBuf);
  return kOk;
}

Result SExamMsg(U8* data, const Buffer* mBuf, S16 index) {
  if (data == nullptr) return badArgument(90, "SExamMsg : Null Buffer");
  if (mBuf == nullptr) return badArgument(91, "SExamMsg : Null Buffer");
  if (index < 0) return badArgument(92, "SExamMsg : Invalid Index");
  if (!isMessage(mBuf)) {
    return badArgument(
        93, "SExamMsg : Incorrect buffer                                                   type");
  }
  if (index >= messageLength(mBuf)) return kNothingThere;
  // The index was found to be below the length, so the visit is made and *data is set. Returning
  // false ends the walk after that one octet.
  visitOctets(mBuf, index, 1, [data](std::span<const U8> piece) {
    *data = piece.front();
    return false;
  });
  return kOk;
}

// Shares the error numbers 90 to 93 with SExamMsg.
Result SGetDataFrmMsg(const Buffer* mBuf, U8* destination, S16 index, S16 count) {
  if (destination == nullptr) return badArgument(90, "SGetDataFrmMsg: Null Buffer");
  if (mBuf == nullptr) return badArgument(91, "SGetDataFrmMsg: Null Buffer");
  if (index < 0) return badArgument(92, "SGetDataFrmMsg: Invalid Index");
  if (!isMessage(mBuf)) {
    return badArgument(
        93,
        "SGetDataFrmMsg: Incorrect buffer                                                   type");
  }
  // The sum is an int, so 32000 and 1000 make 33000 and are refused instead of wrapping. An empty
  // message is refused even for a count of 0.
  if (index + count > messageLength(mBuf) || mBuf->cont == nullptr) return kNothingThere;
  // A count of zero or less copies nothing and still gives kOk; cast to a size, a negative one
  // would be huge.
  if (count > 0) copyOctets(mBuf, room(destination, count), index);
  return kOk;
}

// Copies everything asked for or nothing, so *copied ends up as count or 0. Refused arguments
// leave it untouched.
Result SCpyMsgFix(const Buffer* mBuf, S16 index, S16 count, U8* destination, S16* copied) {
  if (mBuf == nullptr) return badArgument(110, "SCpyMsgFix : Null Buffer");
  if (destination == nullptr) return badArgument(111, "SCpyMsgFix : Null Buffer");
  if (count <= 0) return badArgument(112, "SCpyMsgFix : Invalid Index");
  if (index < 0) return badArgument(113, "SCpyMsgFix : Invalid Index");
  if (copied == nullptr) return badArgument(114, "SCpyMsgFix : Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        115,
        "SCpyMsgFix : Incorrect                                                   buffer type");
  }
  if (index + count > messageLength(mBuf)) {
    *copied = 0;
    return kNothingThere;
  }
  *copied = count;
  copyOctets(mBuf, room(destination, count), index);
  return kOk;
}

Result SJoinMsgHead(Buffer* mBuf) {
  constexpr std::size_t kHeadLength = 2;
  // Two octets or more also mean that there is a first buffer, which the next line reads.
  if (!isMessage(mBuf) || lengthOf(mBuf) < kHeadLength) return kFailed;
  // The chain is rearranged only when the first octet is alone in its buffer, as with buffers of 1
  // and 5 octets, and the caller then gets the result of SCompressMsg.
  return octetsIn(mBuf->cont) >= kHeadLength ? kOk : SCompressMsg(mBuf);
}

}  // namespace qvl
