// The chain of data buffers behind a control block.
#include "services/message/chain.h"

#include <cstring>

#include "services/message/data_buffer.h"

namespace qvl {
namespace {

// The room of a buffer at the front lies before its octets, for the headers yet to come.
void linkEmptyFirst(Buffer* mBuf, Buffer* dBuf) {
  // With both pointers at the end of the area the buffer is empty and its whole area counts as
  // headroom; claimHeadroom then moves the read pointer down.
  dBuf->rptr = dBuf->wptr = dBuf->datap->lim;
  linkFirst(mBuf, dBuf);
}

// The pointer stays null unless a buffer is handed over, and the callers judge success by that
// alone.
Buffer* takePoolBuffer(const Buffer* mBuf) {
  Buffer* dBuf = nullptr;
  SGetDBuf(msgInfo(mBuf).region, msgInfo(mBuf).pool, &dBuf);
  return dBuf;
}

Buffer* takeBufferOfSize(const Buffer* mBuf, std::size_t size) {
  Buffer* dBuf = nullptr;
  ssGetDBufOfSize(msgInfo(mBuf).region, static_cast<U32>(size), &dBuf);
  return dBuf;
}

// Links nothing when no buffer was obtained, so a failed extension leaves the chain as it was.
Result extendWith(Buffer* mBuf, Buffer* dBuf, void (*link)(Buffer*, Buffer*)) {
  if (dBuf == nullptr) return kNoResources;
  link(mBuf, dBuf);
  return kOk;
}

}  // namespace

void linkFirst(Buffer* mBuf, Buffer* dBuf) {
  MsgInfo& info = msgInfo(mBuf);
  dBuf->cont = std::exchange(mBuf->cont, dBuf);
  // On an empty chain the new first buffer is the last one as well.
  if (info.endptr == nullptr) info.endptr = dBuf;
  info.len += static_cast<S16>(octetsIn(dBuf));
}

void linkLast(Buffer* mBuf, Buffer* dBuf) {
  MsgInfo& info = msgInfo(mBuf);
  dBuf->cont = nullptr;
  (info.endptr != nullptr ? info.endptr : mBuf)->cont = dBuf;
  info.endptr = dBuf;
  info.len += static_cast<S16>(octetsIn(dBuf));
}

Result extendFront(Buffer* mBuf) { return extendWith(mBuf, takePoolBuffer(mBuf), linkEmptyFirst); }

Result extendFront(Buffer* mBuf, std::size_t room) {
  return extendWith(mBuf, takeBufferOfSize(mBuf, room), linkEmptyFirst);
}

Result extendBack(Buffer* mBuf) { return extendWith(mBuf, takePoolBuffer(mBuf), linkLast); }

Result extendBack(Buffer* mBuf, std::size_t room) {
  return extendWith(mBuf, takeBufferOfSize(mBuf, room), linkLast);
}

Buffer* unlinkFirst(Buffer* mBuf) {
  MsgInfo& info = msgInfo(mBuf);
  Buffer* first = mBuf->cont;
  // Clearing the link of the removed buffer makes it stand alone, so its new holder cannot reach
  // the rest of the message.
  mBuf->cont = std::exchange(first->cont, nullptr);
  if (mBuf->cont == nullptr) info.endptr = nullptr;
  info.len -= static_cast<S16>(octetsIn(first));
  return first;
}

// The length must not exceed the present one. With buffers of 4 and 6 octets, a length of 5 keeps
// one octet of the second; a length of 4 ends in the first and releases the second.
void truncate(Buffer* mBuf, std::size_t length) {
  Buffer* last = nullptr;
  // Length 0 has no last octet to locate; the chain is then cut at the control block.
  if (length > 0) {
    const Position end = locate(mBuf, length - 1);
    last = end.dBuf;
    last->wptr = last->rptr + end.offset + 1;
  }
  Buffer* rest = std::exchange((last != nullptr ? last : mBuf)->cont, nullptr);
  while (rest != nullptr) releaseBuffer(mBuf, std::exchange(rest, rest->cont));
  msgInfo(mBuf).endptr = last;
  msgInfo(mBuf).len = static_cast<S16>(length);
}

Position locate(Buffer* mBuf, std::size_t index) {
  Position at{mBuf, mBuf->cont, index};
  while (at.offset >= octetsIn(at.dBuf)) {
    // All three values are worked out from the old position before it is replaced. Index 5 over
    // buffers of 4 and 6 octets becomes offset 1 in the second, with the first as the block
    // before.
    at = {at.dBuf, at.dBuf->cont, at.offset - octetsIn(at.dBuf)};
  }
  return at;
}

Result makePrivate(Buffer* mBuf, Position& position) {
  Buffer* shared = position.dBuf;
  if (!isShared(shared)) return kOk;
  Buffer* copy = takeBufferOfSize(mBuf, octetsIn(shared));
  if (copy == nullptr) return kNoResources;
  copy->wptr = std::copy(shared->rptr, shared->wptr, copy->rptr);
  // The copy takes over the place in the chain: its link onward, the link that led to the shared
  // buffer and, if need be, the end pointer. The offset still holds, as the octets keep their
  // order from the read pointer on. The old buffer is released last, once nothing more is read
  // from it.
  copy->cont = shared->cont;
  position.before->cont = position.dBuf = copy;
  if (msgInfo(mBuf).endptr == shared) msgInfo(mBuf).endptr = copy;
  releaseBuffer(mBuf, shared);
  return kOk;
}

std::size_t appendSome(Buffer* mBuf, std::span<const U8> octets) {
  std::size_t done = 0;
  // A new buffer is taken only when the last one has no room left, and none for an empty run. What
  // was added before memory ran out stays; undoing it is up to the caller.
  while (done < octets.size() && (tailroom(mBuf) > 0 || extendBack(mBuf) == kOk)) {
    const std::size_t count = std::min(tailroom(mBuf), octets.size() - done);
    std::memcpy(claimTailroom(mBuf, count), octets.data() + done, count);
    done += count;
  }
  return done;
}

}  // namespace qvl
