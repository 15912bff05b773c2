// The first-fit heap of a region.
#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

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

constexpr U32 kUnitsOfWord = 64;

U32 wholeUnits(U32 size) { return (size + kHeapUnit - 1) / kHeapUnit * kHeapUnit; }

U32 unitsOf(const MmHeapCb& heap) { return heap.size / kHeapUnit; }

// The blocks that are given out, each by the first of its units.
bool begins(const MmHeapCb& heap, U32 unit) {
  return ((heap.starts[unit / kUnitsOfWord] >> (unit % kUnitsOfWord)) & 1U) != 0;
}

void markBeginning(MmHeapCb& heap, U32 unit, bool given) {
  const U64 bit = U64{1} << (unit % kUnitsOfWord);
  U64& word = heap.starts[unit / kUnitsOfWord];
  word = given ? word | bit : word & ~bit;
}

// Whether a given block begins anywhere from first to last, both included.
bool anyBeginsIn(const MmHeapCb& heap, U32 first, U32 last) {
  for (U32 unit = first; unit <= last;) {
    const U64 word = heap.starts[unit / kUnitsOfWord] >> (unit % kUnitsOfWord);
    const U32 seen = std::min(kUnitsOfWord - unit % kUnitsOfWord, last - unit + 1);
    if ((seen == kUnitsOfWord ? word : word & ((U64{1} << seen) - 1)) != 0) return true;
    unit += seen;
  }
  return false;
}

// Makes next the successor of a free block or, for null, the first of the list.
void linkBehind(MmHeapCb& heap, U8* before, U8* next) {
  if (before == nullptr) {
    heap.freeList = next;
    return;
  }
  writePoisoned(before, FreeBlock{next, readPoisoned<FreeBlock>(before).size});
}

// Under the heap's lock. The band's line is written only when the free octets leave it.
void setAvailable(MmHeapCb& heap, U32 available) {
  heap.available.set(available);
  const U32 atLeast = heap.availableAtLeast.value();
  if (available >= atLeast && available - atLeast <= heap.band) return;
  heap.availableAtLeast.set(available - std::min(available, heap.band / 2));
}

enum class Giving : U8 { Sound, FreeAlready, NotABlock };

// Whether the octets from block on, so many in whole units, are one block that was given out.
// Behind is the first free block after it, or null.
Giving judge(const MmHeapCb& heap, const U8* block, U32 size, const U8* behind) {
  if (block < heap.start || block >= heap.start + heap.size) return Giving::NotABlock;
  const auto offset = static_cast<U32>(block - heap.start);
  if (offset % kHeapUnit != 0 || size > heap.size - offset) return Giving::NotABlock;
  const U32 first = offset / kHeapUnit;
  const U32 end = first + size / kHeapUnit;
  if (!begins(heap, first)) return Giving::FreeAlready;
  if (behind != nullptr && block + size > behind) return Giving::NotABlock;
  if (size > kHeapUnit && anyBeginsIn(heap, first + 1, end - 1)) return Giving::NotABlock;
  // What follows is another given block, a free one, or the end.
  const bool endsABlock = end == unitsOf(heap) || begins(heap, end) ||
                          heap.start + std::size_t{end} * kHeapUnit == behind;
  return endsABlock ? Giving::Sound : Giving::NotABlock;
}

// The first free block at or after the block, and the last one before it.
std::pair<U8*, U8*> neighbours(const MmHeapCb& heap, const U8* block) {
  U8* before = nullptr;
  U8* behind = heap.freeList;
  while (behind != nullptr && behind < block) {
    before = behind;
    behind = readPoisoned<FreeBlock>(behind).next;
  }
  return {before, behind};
}

enum class SecondRelease : U8 { Reported, Refused };

Result takeBack(MmHeapCb& heap, U8* block, U32 size, SecondRelease second) {
  const LockGuard guard(heap.lock);
  if (!guard) return kFailed;
  size = wholeUnits(size);

  const auto [before, behind] = neighbours(heap, block);
  switch (judge(heap, block, size, behind)) {
    case Giving::Sound: break;
    case Giving::FreeAlready:
      // Inside a free block, the sanitizer reports the second release.
      if (second == SecondRelease::Reported && block != behind) reportIfFree(block);
      return kFailed;
    case Giving::NotABlock: return kFailed;
  }

  poison(block, size);
  markBeginning(heap, static_cast<U32>(block - heap.start) / kHeapUnit, false);
  setAvailable(heap, heap.available.value() + size);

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

}  // namespace

Result cmMmHeapInit(MmHeapCb& heap, U8* start, U32 size) {
  heap.starts = new (std::nothrow) U64[(size / kHeapUnit + kUnitsOfWord - 1) / kUnitsOfWord]{};
  if (heap.starts == nullptr) return kFailed;
  heap.start = heap.freeList = start;
  heap.size = size;
  heap.band = size / kBandsOfHeap;
  heap.availableAtLeast.set(0);
  setAvailable(heap, size);
  poison(start, size);
  writePoisoned(start, FreeBlock{nullptr, size});
  return kOk;
}

void cmMmHeapDeInit(MmHeapCb& heap) {
  delete[] heap.starts;
  heap.starts = nullptr;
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
    markBeginning(heap, static_cast<U32>(block - heap.start) / kHeapUnit, true);
    setAvailable(heap, heap.available.value() - size);
    return kOk;
  }
  return kNoResources;
}

Result cmMmHeapFree(MmHeapCb& heap, U8* block, U32 size) {
  return takeBack(heap, block, size, SecondRelease::Reported);
}

Result cmMmHeapRelease(MmHeapCb& heap, U8* block, U32 size) {
  return takeBack(heap, block, size, SecondRelease::Refused);
}

}  // namespace qvl
