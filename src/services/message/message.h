// Messages: taking, owning, sharing, splitting and joining them. SGetMsg and SPutMsg are exports
// and declared in qvl_isdn/services.h. A message is worked on by one thread, its owner's.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <utility>

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/services.h"
#include "services/memory/region.h"

namespace qvl {

constexpr S16 kMaxMessageLength = QVL_MAX_MESSAGE_LENGTH;

// Where the second of two messages, or queues, goes when they are joined.
enum class JoinOrder : S16 { Behind = 0, InFront = 1 };

inline bool isMessage(const Buffer* buffer) {
  return buffer != nullptr && buffer->datap->bufType == QVL_BUFFER_MESSAGE;
}

// A control block's MsgInfo lies right behind its header, where its rptr points. Found from the
// block's address, it is read together with the header's line, not after it: a message that
// another thread wrote costs one wait for its lines where it would cost two.
constexpr std::size_t kMsgInfoOffset = sizeof(MsgBlk) + sizeof(DataBlk);

// These three do not check their argument: it must be a message.
inline MsgInfo& msgInfo(Buffer* mBuf) {
  return *reinterpret_cast<MsgInfo*>(reinterpret_cast<U8*>(mBuf) + kMsgInfoOffset);
}
inline const MsgInfo& msgInfo(const Buffer* mBuf) {
  return *reinterpret_cast<const MsgInfo*>(reinterpret_cast<const U8*>(mBuf) + kMsgInfoOffset);
}
inline S16 messageLength(const Buffer* mBuf) { return msgInfo(mBuf).len; }

// A data area with a second reference is never written to.
inline bool isShared(const Buffer* dBuf) {
  return std::atomic_ref(dBuf->datap->refCnt).load(std::memory_order_acquire) > 1;
}

// The owner of one message, or of none; releases it unless it has been handed on.
class Message {
 public:
  Message() = default;
  explicit Message(Buffer* mBuf) : mBuf_(mBuf) {}
  Message(Message&& other) noexcept : mBuf_(other.release()) {}
  Message& operator=(Message&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Message() { reset(); }

  // What a message created with its octets failed to get: its control block, or the data buffer
  // for its octets. For callers that report the two apart.
  enum class Missing : U8 { ControlBlock, DataBuffer };

  // Each of these three gives an owner of nothing when it fails.
  static Message create(Region region, Pool pool);
  // The octets lie in one data buffer, with its spare room in front of them for headers. On
  // failure, missing (when not null) tells what was not had.
  static Message create(Region region, Pool pool, std::span<const U8> octets,
                        Missing* missing = nullptr);
  // A second message with the same octets, sharing the data areas (SCpyMsgMsg).
  static Message copyOf(const Buffer* source, Region region, Pool pool);
  // A second message with a copy of the octets in one data buffer of its own, as create() lays
  // them out. For a copy that is sent on at once: its headers go into the spare room, and neither
  // message takes the reference lock.
  static Message privateCopyOf(const Buffer* source, Region region, Pool pool);

  explicit operator bool() const { return mBuf_ != nullptr; }
  Buffer* get() const { return mBuf_; }
  S16 length() const { return mBuf_ != nullptr ? messageLength(mBuf_) : S16{0}; }

  [[nodiscard]] Buffer* release() { return std::exchange(mBuf_, nullptr); }
  void reset(Buffer* mBuf = nullptr) {
    if (Buffer* old = std::exchange(mBuf_, mBuf)) SPutMsg(old);
  }
  // For a call that hands out a message: SDequeueFirst(message.out(), &queue).
  Buffer** out() {
    reset();
    return &mBuf_;
  }

 private:
  Buffer* mBuf_ = nullptr;
};

// A task's thread keeps the last few messages that it gave back, each of one data buffer, for the
// next that it makes, once it has called keepGivenBackMessages; it gives them back before it may
// wait (giveBackKeptMessages), and for good with stopKeepingMessages. Other threads, and a task's
// thread without a slot of its own, keep none. The region counts the kept blocks as free, and a
// take of the thread's that finds no memory has them back.
void keepGivenBackMessages();
void giveBackKeptMessages();
void stopKeepingMessages();

// Releases the message's octets; its region, pool and post stay.
Result SInitMsg(Buffer* mBuf);
// Empties the message as SInitMsg does, but keeps its first data buffer, unless that is shared, as
// room for the octets prepended next: a reply that travels back in the message takes no new
// buffer. Until that prepend, the empty buffer is the message's whole chain, the one time a chain
// holds an empty buffer; nothing but a prepend or the message's release may meet it.
void emptyIntoRoom(Buffer* mBuf);
// Either output may be null.
Result SGetBufRegionPool(const Buffer* mBuf, Region* region, Pool* pool);

// Moves the octets from index on into a new message; kNothingThere when there are none.
Result SSegMsg(Buffer* mBuf, S16 index, Buffer** tail);
// Moves the second message's octets into the first. The second stays allocated, and empty.
Result SCatMsg(Buffer* first, Buffer* second, JoinOrder order);
// A new message with the source's octets. Within a region they are shared, not copied.
Result SCpyMsgMsg(const Buffer* source, Region region, Pool pool, Buffer** copy);
Result SAddMsgRef(const Buffer* source, Region region, Pool pool, Buffer** copy);
// Exchanges everything two messages hold. Neither may be on a queue.
Result SSwapMsg(Buffer* first, Buffer* second);
// Gathers the octets into one data buffer.
Result SCompressMsg(Buffer* mBuf);

// Appends up to count octets of the source, from index on, to the destination.
Result SCpyPartMsg(const Buffer* source, S16 index, S16 count, Buffer* destination);
// Overwrites the destination, from index on, with the source, whose length must be count.
Result SRepPartMsg(const Buffer* source, S16 index, S16 count, Buffer* destination);
// Moves the source's first index octets, which must not be all, to the destination's end.
Result SMovPartMsg(Buffer* source, S16 index, Buffer* destination);

// Writes the message, which may be null, in hexadecimal to the log output.
Result SDumpMsg(const Buffer* mBuf, S16 fromEntity, S16 toEntity);

}  // namespace qvl
