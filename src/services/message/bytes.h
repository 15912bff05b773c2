// Adding, removing, reading and replacing the octets of a message.
//
// An add gives kNoResources when memory runs out or the message would pass kMaxMessageLength. A
// removal or a read beyond the end gives kNothingThere and changes nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "services/message/message.h"

namespace qvl {

// Runs of octets, in their natural order. These five do not check that mBuf is a message, log
// nothing and accept an empty run; one that fails leaves the message as it was.
Result prependOctets(Buffer* mBuf, std::span<const U8> octets);
Result appendOctets(Buffer* mBuf, std::span<const U8> octets);
// Copies the octets from index on, as many as there are and as fit, and returns how many.
std::size_t copyOctets(const Buffer* mBuf, std::span<U8> destination, std::size_t index = 0);
// Removes count octets from the front.
Result dropOctetsAcross(Buffer* mBuf, std::size_t count);
inline Result dropOctets(Buffer* mBuf, std::size_t count) {
  // Most drops take a header off a first buffer that keeps octets behind it: no buffer goes back.
  Buffer* first = mBuf->cont;
  if (first != nullptr && count < static_cast<std::size_t>(first->wptr - first->rptr)) {
    first->rptr += count;
    msgInfo(mBuf).len -= static_cast<S16>(count);
    return kOk;
  }
  return dropOctetsAcross(mBuf, count);
}
// The octets of the first data buffer, which may be only some of the message's, to read in place.
inline std::span<const U8> leadingOctets(const Buffer* mBuf) {
  if (mBuf->cont == nullptr) return {};
  return {mBuf->cont->rptr, mBuf->cont->wptr};
}
// Overwrites the octets from index on with the run, in place, when the first data buffer holds
// them all and its area is the message's own; false, and nothing written, otherwise.
inline bool overwriteLeading(Buffer* mBuf, std::size_t index, std::span<const U8> octets) {
  Buffer* first = mBuf->cont;
  if (first == nullptr || isShared(first) ||
      index + octets.size() > static_cast<std::size_t>(first->wptr - first->rptr)) {
    return false;
  }
  std::copy(octets.begin(), octets.end(), first->rptr + index);
  return true;
}

Result SAddPreMsg(U8 data, Buffer* mBuf);
Result SAddPstMsg(U8 data, Buffer* mBuf);
// Reverses: the source's last octet becomes the message's first.
Result SAddPreMsgMult(const U8* source, S16 count, Buffer* mBuf);
Result SAddPstMsgMult(const U8* source, S16 count, Buffer* mBuf);
// Prepends in order. Out of memory, the octets that fitted into the first data buffer stay.
Result SPkMsgMult(const U8* source, S16 count, Buffer* mBuf);
// Appends count zeros.
Result SPadPstMsg(S16 count, Buffer* mBuf);

Result SRemPreMsg(U8* data, Buffer* mBuf);
Result SRemPstMsg(U8* data, Buffer* mBuf);
// A null destination drops the octets.
Result SRemPreMsgMult(U8* destination, S16 count, Buffer* mBuf);
// Reverses: the message's last octet becomes the destination's first.
Result SRemPstMsgMult(U8* destination, S16 count, Buffer* mBuf);

Result SFndLenMsg(const Buffer* mBuf, S16* length);
Result SExamMsg(U8* data, const Buffer* mBuf, S16 index);
Result SGetDataFrmMsg(const Buffer* mBuf, U8* destination, S16 index, S16 count);
Result SCpyMsgFix(const Buffer* mBuf, S16 index, S16 count, U8* destination, S16* copied);

Result SRepMsg(U8 data, Buffer* mBuf, S16 index);
// Inserts count octets at index, in their order.
Result SCpyFixMsg(const U8* source, Buffer* mBuf, S16 index, S16 count, S16* copied);
// Makes the first two octets lie in the first data buffer.
Result SJoinMsgHead(Buffer* mBuf);

}  // namespace qvl
