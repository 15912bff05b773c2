// The first-fit heap of a region.
#include "services/memory/manager.h"
#include "services/memory/poison.h"

namespace qvl {
namespace {

// What a free block begins with.
struct FreeBlock {
  U8* next;
  U32 size;
};

static_assert(sizeof(FreeBlock) <= kHeapUnit);

U32 wholeUnits(U32 size) { return (size + kHeapUnit - 1) / kHeapUnit * kHeapUnit; }

// Makes next the successor of a free block or, for null, the first of the list.
void linkBehind(MmHeapCb& heap, U8* before, U8* next) {
  if (before == nullptr) {
    heap.freeList = next;
    return;
  }
  writePoisoned(before, FreeBlock{next, readPoisoned<FreeBlock>(before).size});
}

}  // namespace

void cmMmHeapInit(MmHeapCb& heap, U8* start, U32 size) {
  heap.start = heap.freeList = start;
  heap.size = size;
  heap.available.set(size);
  poison(start, size);
  writePoisoned(start, FreeBlock{nullptr, size});
}

Result cmMmHeapAlloc(MmHeapCb& heap, U32& size, U8*& block) {
  const LockGuard guard(heap.lock);
  if (!guard) return kFailed;
  size = wholeUnits(size);
  if (size >= heap.available.value()) return kNoResources;

  U8* before = nullptr;
  for (U8* candidate = heap.freeList; candidate != nullptr;) {
    const auto found = readPoisoned<FreeBlock>(candidate);
    if (found.size < size) {
      before = candidate;
      candidate = found.next;
      continue;
    }
    // Cut from the end, a block that is not used up keeps its place in the list.
    const U32 left = found.size - size;
    if (left > 0) {
      writePoisoned(candidate, FreeBlock{found.next, left});
    } else {
      linkBehind(heap, before, found.next);
    }
    block = candidate + left;
    unpoison(block, size);
    heap.available.subtract(size);
    return kOk;
  }
  return kNoResources;
}

Result cmMmHeapFree(MmHeapCb& heap, U8* block, U32 size) {
  const LockGuard guard(heap.lock);
  if (!guard) return kFailed;
  size = wholeUnits(size);

  U8* before = nullptr;
  U8* behind = heap.freeList;
  while (behind != nullptr && behind < block) {
    before = behind;
    behind = readPoisoned<FreeBlock>(behind).next;
  }
  if (behind == block) return kFailed;

  poisonFreed(block, size);
  heap.available.add(size);

  FreeBlock freed{behind, size};
  if (block + size == behind) {
    const auto absorbed = readPoisoned<FreeBlock>(behind);
    freed = {absorbed.next, size + absorbed.size};
  }
  const U32 sizeBefore = before != nullptr ? readPoisoned<FreeBlock>(before).size : 0;
  if (before != nullptr && before + sizeBefore == block) {
    writePoisoned(before, FreeBlock{freed.next, sizeBefore + freed.size});
  } else {
    writePoisoned(block, freed);
    linkBehind(heap, before, block);
  }
  return kOk;
}

}  // namespace qvl
