// The chain of data buffers behind a control block. Private to the message services, which check
// their arguments before they come here. No buffer on a chain is ever empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "services/message/message.h"

namespace qvl {

inline bool isDataBuffer(const Buffer* buffer) { return buffer->datap->bufType == QVL_BUFFER_DATA; }

inline std::size_t octetsIn(const Buffer* dBuf) {
  return static_cast<std::size_t>(dBuf->wptr - dBuf->rptr);
}

inline std::size_t lengthOf(const Buffer* mBuf) {
  return static_cast<std::size_t>(messageLength(mBuf));
}

inline bool canGrowBy(const Buffer* mBuf, std::size_t count) {
  return count <= kMaxMessageLength - lengthOf(mBuf);
}

// The octets that can be written in front of the message, and behind it, without a new buffer.
inline std::size_t headroom(const Buffer* mBuf) {
  const Buffer* first = mBuf->cont;
  if (first == nullptr || isShared(first)) return 0;
  return static_cast<std::size_t>(first->rptr - first->datap->base);
}

inline std::size_t tailroom(const Buffer* mBuf) {
  const Buffer* last = msgInfo(mBuf).endptr;
  if (last == nullptr || isShared(last)) return 0;
  return static_cast<std::size_t>(last->datap->lim - last->wptr);
}

// Make count octets of that room part of the message and return them, to be filled.
inline U8* claimHeadroom(Buffer* mBuf, std::size_t count) {
  msgInfo(mBuf).len += static_cast<S16>(count);
  return mBuf->cont->rptr -= count;
}

inline U8* claimTailroom(Buffer* mBuf, std::size_t count) {
  MsgInfo& info = msgInfo(mBuf);
  info.len += static_cast<S16>(count);
  return std::exchange(info.endptr->wptr, info.endptr->wptr + count);
}

// Link a buffer and count its octets.
void linkFirst(Buffer* mBuf, Buffer* dBuf);
void linkLast(Buffer* mBuf, Buffer* dBuf);

// Link an empty buffer, of the pool's size or with at least the given room, whose room the caller
// claims at once.
Result extendFront(Buffer* mBuf);
Result extendFront(Buffer* mBuf, std::size_t room);
Result extendBack(Buffer* mBuf);
Result extendBack(Buffer* mBuf, std::size_t room);

// Takes the first buffer, which must exist, off the chain.
Buffer* unlinkFirst(Buffer* mBuf);
// Gives a buffer back to the message's region.
void releaseBuffer(const Buffer* mBuf, Buffer* dBuf);
// Releases every octet from length on.
void truncate(Buffer* mBuf, std::size_t length);

// Where an octet lies. The block before the first data buffer is the control block.
struct Position {
  Buffer* before;
  Buffer* dBuf;
  std::size_t offset;
};

// The index must be below the message's length.
Position locate(Buffer* mBuf, std::size_t index);

// Replaces a shared buffer with a private copy, so that its octets can be overwritten.
Result makePrivate(Buffer* mBuf, Position& position);

// Calls visit(std::span<const U8>) for each piece of the count octets from index on, for as long as
// it returns true and the message lasts.
template <typename Visit>
void visitOctets(const Buffer* mBuf, std::size_t index, std::size_t count, Visit visit) {
  for (const Buffer* dBuf = mBuf->cont; dBuf != nullptr && count > 0; dBuf = dBuf->cont) {
    const std::size_t held = octetsIn(dBuf);
    if (index >= held) {
      index -= held;
      continue;
    }
    const std::span<const U8> piece(dBuf->rptr + index, std::min(held - index, count));
    if (!visit(piece)) return;
    count -= piece.size();
    index = 0;
  }
}

// Appends as many of the octets as memory allows, and returns how many.
std::size_t appendSome(Buffer* mBuf, std::span<const U8> octets);

}  // namespace qvl
