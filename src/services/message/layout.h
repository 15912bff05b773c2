// How a buffer lies in region memory. Private to the message services.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

#include "services/message/message.h"

namespace qvl {

// What every buffer begins with. A duplicate leaves its own DataBlk unused.
struct BlockHeader {
  MsgBlk msg;
  DataBlk data;
};

constexpr U32 kHeaderSize = sizeof(BlockHeader);
constexpr U32 kControlBlockSize = kHeaderSize + sizeof(MsgInfo);

static_assert(kControlBlockSize <= 128, "every message would come from the small 256-octet bucket");
static_assert(kHeaderSize % alignof(MsgInfo) == 0);
static_assert(kHeaderSize == kMsgInfoOffset, "a control block's rptr points at its MsgInfo");

inline U8* blockStart(Buffer* buffer) { return reinterpret_cast<U8*>(buffer); }

// Makes an empty buffer of the memory at block, the only reference to the area from base to lim.
inline Buffer* initBlock(void* block, U8 bufType, U8* base, U8* lim) {
  auto* header = new (block) BlockHeader{
      .msg = {.rptr = base, .wptr = base},
      .data = {.refCnt = 1, .bufType = bufType, .base = base, .lim = lim},
  };
  header->msg.datap = &header->data;
  return &header->msg;
}

// The buffer in whose header the DataBlk lies. It outlives all of its duplicates.
inline Buffer* holderOf(DataBlk* data) {
  return reinterpret_cast<Buffer*>(reinterpret_cast<U8*>(data) - offsetof(BlockHeader, data));
}

inline U32 areaSize(const DataBlk* data) { return static_cast<U32>(data->lim - data->base); }

// Gives up a reference, under the region's mBufRefLock; true when it was the last. Owners read the
// count without that lock, to learn whether they may write.
inline bool dropReference(DataBlk* data) {
  return std::atomic_ref(data->refCnt).fetch_sub(1, std::memory_order_acq_rel) == 1;
}

}  // namespace qvl
