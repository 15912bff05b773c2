// Message blocks: making, sharing and releasing one.
#include "services/message/block.h"

#include <algorithm>
#include <limits>

#include "services/memory/region_table.h"
#include "services/message/layout.h"

namespace qvl {
namespace {

// Read afresh on each take and each release: a block does not record which regions its memory came
// from.
std::atomic<Region> regionOfHeaders{kDefaultRegion};
std::atomic<Region> regionOfData{kDefaultRegion};

// One lock serves the reference counts of all data areas, whichever regions the headers and areas
// are in.
SsLock& referenceLock() { return regionTable.entries[kDefaultRegion].mBufRefLock; }

// Null, after a report with the code, when there is no memory.
U8* allocate(Region region, U32 size, S32 code) {
  U8* memory = nullptr;
  // The granted size lands in the local copy and is dropped. The blocks are later freed by the
  // size asked for, which SFree accepts as well.
  const Result result = SAlloc(region, &size, 0, &memory);
  if (result == kOk) return memory;
  resourceError(code, "SAlloc() failed", result);
  return nullptr;
}

void freeHeader(void* header) { SFree(regionOfHeaders, static_cast<U8*>(header), kHeaderSize); }

void freeArea(const DataBlk& data) {
  // The routine is looked at first, so an attached area goes back to its owner and never to a
  // region. A block made without an area has neither and frees nothing.
  if (data.freeRoutine != nullptr) {
    data.freeRoutine->func(data.freeRoutine->arg);
  } else if (data.base != nullptr) {
    SFree(regionOfData, data.base, areaSize(&data));
  }
}

bool addReference(DataBlk& data) {
  const LockGuard guard(referenceLock());
  if (!guard) {
    internalError(335, "Could not lock the mBuf Ref Lock");
    return false;
  }
  const std::atomic_ref count(data.refCnt);
  const U8 references = count.load(std::memory_order_relaxed);
  // At 255 the count would wrap to 0 and the area would look unreferenced, so the 256th reference
  // is refused and nothing changes.
  if (references == std::numeric_limits<U8>::max()) return false;
  count.store(references + 1, std::memory_order_release);
  std::atomic_ref(data.shared).store(1, std::memory_order_release);
  return true;
}

}  // namespace

// To be called while no block is alive, since blocks are released to the regions set at that
// moment.
Result ssSetStrmRegions(Region headerRegion, Region dataRegion) {
  regionOfHeaders = headerRegion;
  regionOfData = dataRegion;
  return kOk;
}

Buffer* ssAllocB(S32 size, U32 /*priority*/) {
  U8* header = allocate(regionOfHeaders, kHeaderSize, 326);
  if (header == nullptr) return nullptr;
  if (size <= 0) return initBlock(header, QVL_BUFFER_DATA, nullptr, nullptr);

  U8* area = allocate(regionOfData, size, 327);
  if (area != nullptr) return initBlock(header, QVL_BUFFER_DATA, area, area + size);
  // The header goes back too, so a failure leaves nothing allocated.
  freeHeader(header);
  return nullptr;
}

// On failure the area stays with the caller and the routine is not run.
Buffer* ssAttachB(U8* area, S32 size, U32 /*priority*/, FreeRoutine* freeRoutine) {
  if (area == nullptr || freeRoutine == nullptr) {
    badArgument(339, "Null pointer");
    return nullptr;
  }
  U8* header = allocate(regionOfHeaders, kHeaderSize, 340);
  if (header == nullptr) return nullptr;
  Buffer* block = initBlock(header, QVL_BUFFER_DATA, area, area + size);
  block->datap->freeRoutine = freeRoutine;
  return block;
}

// Reserves nothing: the block is given back at once, so a later ssAllocB of the same size can
// still fail.
bool ssProbeAllocB(S32 size, U32 priority) {
  Buffer* block = ssAllocB(size, priority);
  if (block == nullptr) return false;
  ssFreeB(block);
  return true;
}

void ssFreeB(Buffer* block) {
  if (block == nullptr) {
    badArgument(341, "Null pointer");
    return;
  }
  DataBlk* data = block->datap;
  if (data == nullptr) return;  // a released holder, kept for its duplicates
  if (std::atomic_ref(data->refCnt).load(std::memory_order_acquire) == 0) {
    internalError(342, "Zero reference count in ssFreeB; logic failure");
    freeHeader(block);
    return;
  }

  LockGuard guard(referenceLock());
  if (!guard) {
    internalError(343, "Could not lock the mBuf Ref Lock");
    return;
  }
  // Marked under the lock: after it, the last duplicate may free the holder at any moment.
  Buffer* holder = holderOf(data);
  // Example: A holds the area and B duplicates it. Freeing A only clears its datap, as the count
  // falls from 2 to 1 and A's header must outlive it. Freeing B then drops the last reference and
  // releases the area, A's header and B's own.
  block->datap = nullptr;
  const bool last = dropReference(data);
  // Released before the freeing below, so that the caller's free routine does not run under the
  // reference lock.
  guard.release();

  if (last) {
    // The area comes first: data lies in the holder's header, which the next step releases.
    freeArea(*data);
    freeHeader(holder);
  }
  if (block != holder) freeHeader(block);
}

Buffer* ssDupB(const Buffer* block) {
  if (block == nullptr) {
    badArgument(333, "Null pointer");
    return nullptr;
  }
  // Only a header is needed. It is taken before the reference, so that a refused reference leaves
  // just this header to give back.
  Buffer* duplicate = ssAllocB(0, 0);
  if (duplicate == nullptr) {
    resourceError(334, "ssAllocB() failed");
    return nullptr;
  }
  if (!addReference(*block->datap)) {
    freeHeader(duplicate);
    return nullptr;
  }
  *duplicate = *block;
  return duplicate;
}

Buffer* ssCopyB(const Buffer* block) {
  if (block == nullptr) {
    badArgument(328, "Null pointer");
    return nullptr;
  }
  Buffer* copy = ssAllocB(static_cast<S32>(areaSize(block->datap)), 0);
  if (copy == nullptr) {
    resourceError(329, "ssAllocB() failed");
    return nullptr;
  }
  // Only the octets from rptr to wptr are copied, so room in front of rptr is not reproduced. They
  // fit, because the new area is as large as the whole old one.
  copy->wptr = std::copy(block->rptr, block->wptr, copy->wptr);
  return copy;
}

}  // namespace qvl
