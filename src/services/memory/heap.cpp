// The first-fit heap of a region.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <utility>

#include "services/memory/manager.h"
#include "services/memory/poison.h"

namespace qvl {
namespace {

// A free block, as the list links it.
struct FreeBlock {
  U8* next;
  U32 size;
};

// What a free block begins with: the next one's offset in the heap, and its own size. It leaves the
// free mark of a block that was given back as it was, which a second give-back racing the first
// exchanges and must find there.
struct FreeHeader {
  U32 next;
  U32 size;
};

constexpr U32 kNoNext = ~U32{0};

static_assert(sizeof(FreeHeader) <= kFreeMarkOffset && kFreeMarkOffset + sizeof(U64) <= kHeapUnit);

constexpr U32 kUnitsOfWord = 64;

FreeBlock readFree(const MmHeapCb& heap, const U8* block) {
  const auto header = readPoisoned<FreeHeader>(block);
  return {header.next == kNoNext ? nullptr : heap.start + header.next, header.size};
}

void writeFree(const MmHeapCb& heap, U8* block, const FreeBlock& free) {
  const U32 next = free.next == nullptr ? kNoNext : static_cast<U32>(free.next - heap.start);
  writePoisoned(block, FreeHeader{next, free.size});
}

U32 unitsOf(const MmHeapCb& heap) { return heap.size / kHeapUnit; }

U32 wordsOf(U32 size) { return (size / kHeapUnit + kUnitsOfWord - 1) / kUnitsOfWord; }

// A thread that gives a block back reads the block's bits without the lock, under which they are
// written: each word is loaded and stored whole.
U64 wordAt(const U64* bits, U32 unit) {
  return std::atomic_ref(const_cast<U64&>(bits[unit / kUnitsOfWord]))
      .load(std::memory_order_relaxed);
}

bool isSet(const U64* bits, U32 unit) {
  return ((wordAt(bits, unit) >> (unit % kUnitsOfWord)) & 1U) != 0;
}

// Under the heap's lock.
void setBit(U64* bits, U32 unit, bool set) {
  const U64 bit = U64{1} << (unit % kUnitsOfWord);
  const U64 word = wordAt(bits, unit);
  std::atomic_ref(bits[unit / kUnitsOfWord])
      .store(set ? word | bit : word & ~bit, std::memory_order_relaxed);
}

// The blocks that are given out, each by the first of its units.
bool begins(const MmHeapCb& heap, U32 unit) { return isSet(heap.starts, unit); }

// A block of so many units, from `first` on, is given out or taken back.
void markGiven(MmHeapCb& heap, U32 first, U32 units, bool given) {
  setBit(heap.starts, first, given);
  setBit(heap.ends, first + units - 1, given);
}

// Whether a given block begins anywhere from first to last, both included.
bool anyBeginsIn(const MmHeapCb& heap, U32 first, U32 last) {
  for (U32 unit = first; unit <= last;) {
    const U64 word = wordAt(heap.starts, unit) >> (unit % kUnitsOfWord);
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
  writeFree(heap, before, {next, readFree(heap, before).size});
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
    behind = readFree(heap, behind).next;
  }
  return {before, behind};
}

enum class SecondRelease : U8 { Reported, Refused };

Result takeBack(MmHeapCb& heap, U8* block, U32 size, SecondRelease second) {
  const LockGuard guard(heap.lock);
  if (!guard) return kFailed;
  size = cmMmHeapGrant(size);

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
  markGiven(heap, static_cast<U32>(block - heap.start) / kHeapUnit, size / kHeapUnit, false);
  setAvailable(heap, heap.available.value() + size);

  FreeBlock freed{behind, size};
  if (block + size == behind) {
    const FreeBlock absorbed = readFree(heap, behind);
    freed = {absorbed.next, size + absorbed.size};
  }
  const U32 sizeBefore = before != nullptr ? readFree(heap, before).size : 0;
  if (before != nullptr && before + sizeBefore == block) {
    writeFree(heap, before, {freed.next, sizeBefore + freed.size});
  } else {
    writeFree(heap, block, freed);
    linkBehind(heap, before, block);
  }
  return kOk;
}

}  // namespace

Result cmMmHeapInit(MmHeapCb& heap, U8* start, U32 size) {
  heap.starts = new (std::nothrow) U64[wordsOf(size)]{};
  heap.ends = new (std::nothrow) U64[wordsOf(size)]{};
  if (heap.starts == nullptr || heap.ends == nullptr) {
    cmMmHeapDeInit(heap);
    return kFailed;
  }
  heap.start = heap.freeList = start;
  heap.size = size;
  heap.band = size / kBandsOfHeap;
  heap.availableAtLeast.set(0);
  setAvailable(heap, size);
  poison(start, size);
  writeFree(heap, start, {nullptr, size});
  return kOk;
}

void cmMmHeapDeInit(MmHeapCb& heap) {
  delete[] heap.starts;
  delete[] heap.ends;
  heap.starts = heap.ends = nullptr;
}

Result cmMmHeapAlloc(MmHeapCb& heap, U32& size, U8*& block) {
  const LockGuard guard(heap.lock);
  if (!guard) return kFailed;
  size = cmMmHeapGrant(size);
  if (size >= heap.available.value()) return kNoResources;

  U8* before = nullptr;
  for (U8* candidate = heap.freeList; candidate != nullptr;) {
    const FreeBlock found = readFree(heap, candidate);
    if (found.size < size) {
      before = candidate;
      candidate = found.next;
      continue;
    }
    // Cut from the end, a block that is not used up keeps its place in the list.
    const U32 left = found.size - size;
    if (left > 0) {
      writeFree(heap, candidate, {found.next, left});
    } else {
      linkBehind(heap, before, found.next);
    }
    block = candidate + left;
    unpoison(block, size);
    markGiven(heap, static_cast<U32>(block - heap.start) / kHeapUnit, size / kHeapUnit, true);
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

// Given blocks do not overlap: so one that begins at the first unit, and none that begins after it
// up to the last, is the one that ends at the last.
bool cmMmHeapGave(const MmHeapCb& heap, const U8* block, U32 size) {
  if (block < heap.start || block >= heap.start + heap.size) return false;
  const auto offset = static_cast<U32>(block - heap.start);
  if (offset % kHeapUnit != 0 || size == 0 || size % kHeapUnit != 0 || size > heap.size - offset) {
    return false;
  }
  const U32 first = offset / kHeapUnit;
  const U32 last = first + size / kHeapUnit - 1;
  return begins(heap, first) && isSet(heap.ends, last) &&
         (last == first || !anyBeginsIn(heap, first + 1, last));
}

U32 cmMmHeapGivenOctets(const MmHeapCb& heap, const U8* block, U32 most) {
  if (block < heap.start || block >= heap.start + heap.size) return 0;
  const auto offset = static_cast<U32>(block - heap.start);
  if (offset % kHeapUnit != 0) return 0;
  const U32 first = offset / kHeapUnit;
  if (!begins(heap, first)) return 0;
  const U32 end = std::min(unitsOf(heap), first + most / kHeapUnit);
  for (U32 unit = first; unit < end; ++unit) {
    if (isSet(heap.ends, unit)) return (unit - first + 1) * kHeapUnit;
  }
  return most;
}

}  // namespace qvl
