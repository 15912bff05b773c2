// Taking and releasing messages and data buffers.
#include "services/message/message.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/thread.h"
#include "services/memory/poison.h"
#include "services/memory/region_table.h"
#include "services/message/bytes.h"
#include "services/message/chain.h"
#include "services/message/data_buffer.h"
#include "services/message/layout.h"

namespace qvl {
namespace {

// The data area is all that the allocator grants behind the header.
Result takeDataBuffer(const RegionReader& region, U32 room, Buffer** dBuf) {
  U32 size = kHeaderSize + room;
  U8* block = nullptr;
  if (size < room || region.alloc(&size, 0, &block) != kOk) return kNoResources;
  *dBuf = initBlock(block, QVL_BUFFER_DATA, block + kHeaderSize, block + size);
  return kOk;
}

Result freeWithArea(Region region, Buffer* holder, const DataBlk* data) {
  return freeGranted(region, blockStart(holder), kHeaderSize + areaSize(data));
}

// Only a holder of a buffer shares its area, so one that no other buffer has referred to stays so
// while it goes back, without the reference lock.
bool neverShared(const DataBlk* data) {
  return std::atomic_ref(data->shared).load(std::memory_order_acquire) == 0;
}

Result giveBackShared(Region region, Buffer* dBuf) {
  DataBlk* data = dBuf->datap;
  const LockGuard guard(regionTable.entries[region].mBufRefLock);
  if (!guard) return internalError(0, "Could not lock the mBuf Ref Lock");
  Buffer* holder = holderOf(data);
  if (dBuf != holder) SFree(region, blockStart(dBuf), kHeaderSize);
  if (dropReference(data)) freeWithArea(region, holder, data);
  return kOk;
}

Result giveBack(Region region, Buffer* dBuf) {
  DataBlk* data = dBuf->datap;
  return neverShared(data) ? freeWithArea(region, dBuf, data) : giveBackShared(region, dBuf);
}

// Gives back the data buffers of a message of the default region, which the reader reads.
void releaseChain(const RegionReader& reader, Buffer* mBuf) {
  Buffer* rest = std::exchange(mBuf->cont, nullptr);
  while (rest != nullptr) {
    Buffer* dBuf = std::exchange(rest, rest->cont);
    const DataBlk* data = dBuf->datap;
    if (neverShared(data)) {
      reader.free(blockStart(dBuf), kHeaderSize + areaSize(data));
    } else {
      giveBackShared(kDefaultRegion, dBuf);
    }
  }
}

// SGetMsg's work, once its arguments are checked and the default region is read.
Result takeControlBlock(const RegionReader& reader, Region region, Pool pool, Buffer** mBuf) {
  U32 size = kControlBlockSize;
  U8* block = nullptr;
  if (reader.alloc(&size, 0, &block) != kOk) {
    internalError(59, "SGetMsg:Failed in SAlloc");
    return kNoResources;
  }
  Buffer* message =
      initBlock(block, QVL_BUFFER_MESSAGE, block + kHeaderSize, block + kControlBlockSize);
  message->wptr = message->datap->lim;
  new (message->rptr) MsgInfo{.region = region, .pool = pool, .eventType = QVL_MSG_EVENT_DATA};
  *mBuf = message;
  return kOk;
}

// The room of a message's one data buffer for `length` octets: at least its pool's size. None for
// a region or a pool out of range, which SGetMsg then refuses with its report.
std::size_t roomFor(Region region, Pool pool, std::size_t length) {
  if (region >= kMaxRegions || pool >= kMaxPools) return 0;
  return std::max<std::size_t>(length, poolSize(region, pool));
}

// A task's thread keeps the last few messages of the default region that it gave back, each of one
// data buffer that no other refers to, for the next messages that it makes: a thread that frees a
// frame's message and then builds a frame takes no block from the region and gives none back. It
// keeps them in its slot, where the region's figures count their blocks as free, and gives them
// back whenever it goes to its queue's lock, under which it may wait for work (`ssDmndQTake`), or
// when a take of its own finds no memory. The kept blocks are poisoned, as free ones are.
QVL_INITIAL_EXEC_TLS constinit thread_local KeptMessages* kept = nullptr;  // on a task's thread

U8 keptCount(const KeptMessages& messages) {
  return messages.count.load(std::memory_order_relaxed);
}

Buffer* keptMessage(const KeptMessages& messages, std::size_t index) {
  return reinterpret_cast<Buffer*>(
      messages.messages[index].control.load(std::memory_order_relaxed));
}

Buffer* onlyDataBuffer(Buffer* mBuf) {
  Buffer* dBuf = mBuf->cont;
  return dBuf != nullptr && dBuf->cont == nullptr && neverShared(dBuf->datap) ? dBuf : nullptr;
}

void poisonKept(Buffer* mBuf, Buffer* dBuf) {
  poison(dBuf, kHeaderSize + areaSize(dBuf->datap));
  poison(mBuf, kControlBlockSize);
}

// Its control block and its data buffer, as poisonKept left them.
Buffer* unpoisonKept(Buffer* mBuf) {
  unpoison(mBuf, kControlBlockSize);
  Buffer* dBuf = mBuf->cont;
  unpoison(dBuf, kHeaderSize);
  unpoison(dBuf, kHeaderSize + areaSize(dBuf->datap));
  return dBuf;
}

// The latest of the `count` kept messages, of which there is at least one, no longer kept.
Buffer* takeKept(KeptMessages& messages, U8 count) {
  messages.count.store(--count, std::memory_order_relaxed);
  return keptMessage(messages, count);
}

enum class Keeping : U8 { Kept, KeptAlready, NotKept };

// A message given back is kept when the thread keeps messages and has room, the message is of the
// default region and has one data buffer of its own. One that is kept already has been given back.
Keeping keep(Buffer* mBuf) {
  KeptMessages* const messages = kept;
  if (messages == nullptr) return Keeping::NotKept;
  const U8 count = keptCount(*messages);
  for (std::size_t i = count; i > 0; --i) {
    if (keptMessage(*messages, i - 1) == mBuf) return Keeping::KeptAlready;
  }
  if (count == kKeptMessages || msgInfo(mBuf).region != kDefaultRegion) return Keeping::NotKept;
  Buffer* dBuf = onlyDataBuffer(mBuf);
  if (dBuf == nullptr) return Keeping::NotKept;
  poisonKept(mBuf, dBuf);
  KeptMessage& message = messages->messages[count];
  message.control.store(blockStart(mBuf), std::memory_order_relaxed);
  message.data.store(blockStart(dBuf), std::memory_order_relaxed);
  messages->count.store(count + 1, std::memory_order_relaxed);
  return Keeping::Kept;
}

// A message of the default region goes back under one read of the region table, its data buffers
// and its control block together. Inline, as SPutMsg was before messages were kept.
[[gnu::always_inline]] inline Result giveBackWhole(Buffer* mBuf) {
  if (msgInfo(mBuf).region == kDefaultRegion) {
    if (const RegionReader reader(kDefaultRegion, RegionReader::Quietly{}); reader) {
      releaseChain(reader, mBuf);
      return reader.free(blockStart(mBuf), kControlBlockSize) == kFailed ? kFailed : kOk;
    }
  }
  truncate(mBuf, 0);
  const Result result = freeGranted(kDefaultRegion, blockStart(mBuf), kControlBlockSize);
  return result == kFailed ? kFailed : kOk;
}

// The message kept last, made new as takeControlBlock and takeDataBuffer make one, if its data
// buffer has the room. Apart from createWithRoom, which then reads the region table inline.
[[gnu::noinline]] Buffer* reuseKept(KeptMessages& messages, U8 count, Pool pool, std::size_t room) {
  Buffer* const mBuf = takeKept(messages, count);
  Buffer* dBuf = unpoisonKept(mBuf);
  if (areaSize(dBuf->datap) < room) {
    giveBackWhole(mBuf);
    return nullptr;
  }
  U8* const lim = dBuf->datap->lim;
  dBuf = initBlock(dBuf, QVL_BUFFER_DATA, blockStart(dBuf) + kHeaderSize, lim);
  dBuf->rptr = dBuf->wptr = lim;
  U8* const block = blockStart(mBuf);
  Buffer* const message =
      initBlock(block, QVL_BUFFER_MESSAGE, block + kHeaderSize, block + kControlBlockSize);
  message->wptr = message->datap->lim;
  new (message->rptr)
      MsgInfo{.region = kDefaultRegion, .pool = pool, .eventType = QVL_MSG_EVENT_DATA};
  message->cont = msgInfo(message).endptr = dBuf;
  return message;
}

using Missing = Message::Missing;

Message missed(Missing what, Missing* missing) {
  if (missing != nullptr) *missing = what;
  return {};
}

// A message whose one data buffer, of at least room octets, is empty, its room in front for the
// octets prepended at once; nothing but that prepend may meet it. A message of the default region
// takes both blocks under one read of the region table.
Message createWithRoom(Region region, Pool pool, std::size_t room, Missing* missing) {
  if (region != kDefaultRegion || pool >= kMaxPools) {
    Message message = Message::create(region, pool);
    if (!message) return missed(Missing::ControlBlock, missing);
    if (extendFront(message.get(), room) != kOk) return missed(Missing::DataBuffer, missing);
    return message;
  }
  if (KeptMessages* const messages = kept; messages != nullptr) {
    if (const U8 count = keptCount(*messages); count > 0) {
      if (Buffer* reused = reuseKept(*messages, count, pool, room)) return Message(reused);
    }
  }
  const RegionReader reader(kDefaultRegion, 53, 55);
  if (!reader) return missed(Missing::ControlBlock, missing);
  Buffer* mBuf = nullptr;
  if (takeControlBlock(reader, region, pool, &mBuf) != kOk) {
    return missed(Missing::ControlBlock, missing);
  }
  Message message(mBuf);
  Buffer* dBuf = nullptr;
  if (takeDataBuffer(reader, static_cast<U32>(room), &dBuf) != kOk) {
    return missed(Missing::DataBuffer, missing);
  }
  dBuf->rptr = dBuf->wptr = dBuf->datap->lim;
  mBuf->cont = msgInfo(mBuf).endptr = dBuf;  // the whole chain, and empty
  return message;
}

}  // namespace

Message Message::create(Region region, Pool pool) {
  Message message;
  SGetMsg(region, pool, message.out());
  return message;
}

Message Message::create(Region region, Pool pool, std::span<const U8> octets, Missing* missing) {
  if (octets.empty()) {
    Message message = create(region, pool);
    return message ? std::move(message) : missed(Missing::ControlBlock, missing);
  }
  if (octets.size() > kMaxMessageLength) return missed(Missing::DataBuffer, missing);
  Message message = createWithRoom(region, pool, roomFor(region, pool, octets.size()), missing);
  if (message)
    std::memcpy(claimHeadroom(message.get(), octets.size()), octets.data(), octets.size());
  return message;
}

Message Message::copyOf(const Buffer* source, Region region, Pool pool) {
  Message copy;
  SCpyMsgMsg(source, region, pool, copy.out());
  return copy;
}

Message Message::privateCopyOf(const Buffer* source, Region region, Pool pool) {
  const std::size_t length = lengthOf(source);
  if (length == 0) return create(region, pool);
  Message copy = createWithRoom(region, pool, roomFor(region, pool, length), nullptr);
  if (copy) copyOctets(source, {claimHeadroom(copy.get(), length), length});
  return copy;
}

Result SInitMsg(Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(62, "SInitMsg: Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        63, "SInitMsg: Incorrect buffer                                                   type");
  }
  truncate(mBuf, 0);
  msgInfo(mBuf).next = nullptr;
  return kOk;
}

void emptyIntoRoom(Buffer* mBuf) {
  Buffer* first = mBuf->cont;
  if (first == nullptr || isShared(first)) {
    SInitMsg(mBuf);
    return;
  }
  if (first->cont != nullptr) truncate(mBuf, octetsIn(first));  // most messages have no other
  first->rptr = first->wptr = first->datap->lim;
  msgInfo(mBuf).len = 0;
  msgInfo(mBuf).next = nullptr;
}

Result SGetBufRegionPool(const Buffer* mBuf, Region* region, Pool* pool) {
  if (mBuf == nullptr) return badArgument(192, "SGetBufRegionPool : Null Buffer");
  if (region == nullptr && pool == nullptr) {
    return badArgument(193, "SGetBufRegionPool : Null region and pool pointers");
  }
  if (!isMessage(mBuf)) return badArgument(194, "SGetBufRegionPool : Incorrect buffer type");
  if (mBuf->rptr == nullptr) {
    return internalError(195, "SGetBufRegionPool : mBuf's control data is null");
  }
  if (region != nullptr) *region = msgInfo(mBuf).region;
  if (pool != nullptr) *pool = msgInfo(mBuf).pool;
  return kOk;
}

Result SGetDBuf(Region region, Pool pool, Buffer** dBuf) {
  if (dBuf == nullptr) return badArgument(133, "SGetDBuf : Null Buffer");
  if (region >= kMaxRegions) {
    return badArgument(
        134, "SGetDBuf : Invalid region                                                   id");
  }
  if (pool >= kMaxPools) return badArgument(135, "SGetDBuf : Invalid pool id");
  const RegionReader reader(region, 136, 138);
  if (!reader) return kFailed;
  // For a pool without a size, the heap would grant the header and nothing else.
  return takeDataBuffer(reader, std::max<U32>(poolSize(region, pool), 1), dBuf);
}

Result ssGetDBufOfSize(Region region, U32 size, Buffer** dBuf) {
  if (dBuf == nullptr) return badArgument(47, "ssGetDBufOfSize : Null                 Buffer");
  if (region >= kMaxRegions) {
    return badArgument(48, "ssGetDBufOfSize : Invalid                region id");
  }
  if (size == 0) return badArgument(49, "ssGetDBufOfSize : Invalid                 size");
  const RegionReader reader(region, 36, 38);
  return reader ? takeDataBuffer(reader, size, dBuf) : kNoResources;
}

Result SPutDBuf(Region region, Pool pool, Buffer* dBuf) {
  if (region >= kMaxRegions) return badArgument(141, "SPutDBuf:Invalid region");
  if (pool >= kMaxPools) return badArgument(142, "SPutDBuf:Invalid pool");
  if (dBuf == nullptr) return badArgument(143, "SPutDBuf:Null pointer");
  if (!isDataBuffer(dBuf) && !isMessage(dBuf)) {
    return badArgument(144, "SPutDBuf:Incorrect                 buffer type");
  }
  return giveBack(region, dBuf);
}

// A message's own buffers lie in its region and are data buffers: they need no checks.
void releaseBuffer(const Buffer* mBuf, Buffer* dBuf) { giveBack(msgInfo(mBuf).region, dBuf); }

}  // namespace qvl

using namespace qvl;

Result SGetMsg(Region region, Pool pool, Buffer** mBuf) {
  if (mBuf == nullptr) return badArgument(50, "SGetMsg : Null Buffer");
  if (region >= kMaxRegions) {
    return badArgument(
        51, "SGetMsg : Invalid region                                                   id");
  }
  if (pool >= kMaxPools) return badArgument(52, "SGetMsg : Invalid pool id");

  // Control blocks come from the default region, whichever holds the message's data.
  if (region != kDefaultRegion && !RegionReader(region, 53, 55)) return kFailed;
  const RegionReader reader(kDefaultRegion, 53, 55);
  if (!reader) return kFailed;
  return takeControlBlock(reader, region, pool, mBuf);
}

Result SPutMsg(Buffer* mBuf) {
  if (mBuf == nullptr) return badArgument(60, "SPutMsg: Null Buffer");
  if (!isMessage(mBuf)) {
    return badArgument(
        61, "SPutMsg: Incorrect buffer                                                   type");
  }
  switch (keep(mBuf)) {
    case Keeping::Kept: return kOk;
    case Keeping::KeptAlready: return kFailed;  // given back already, as a free block is
    case Keeping::NotKept: break;
  }
  return giveBackWhole(mBuf);
}

namespace qvl {

// Only a thread with a slot of its own, which the figures read.
void keepGivenBackMessages() {
  if (threadReads.own == nullptr) return;
  kept = &threadReads.own->keptMessages;
}

// All under one read of the region table.
void giveBackKeptMessages() {
  KeptMessages* const messages = kept;
  if (messages == nullptr || keptCount(*messages) == 0) return;
  const RegionReader reader(kDefaultRegion, RegionReader::Quietly{});
  for (U8 count = keptCount(*messages); count > 0; --count) {
    Buffer* const mBuf = takeKept(*messages, count);
    unpoisonKept(mBuf);
    if (!reader) {
      giveBackWhole(mBuf);
      continue;
    }
    releaseChain(reader, mBuf);
    reader.free(blockStart(mBuf), kControlBlockSize);
  }
}

void stopKeepingMessages() {
  giveBackKeptMessages();
  kept = nullptr;
}

}  // namespace qvl
