// The memory manager: setting a region up, and its buckets.
#include "services/memory/manager.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

#include "services/error_log.h"
#include "services/memory/poison.h"

namespace qvl {
namespace {

constexpr U32 kAvailabilitySteps = 10;
// A cache holds at most one in so many of its bucket's blocks: the threads of the library that keep
// blocks are a few, and the fewer refills the better, since each takes the bucket's lock from the
// thread that gave blocks back last. So the bucket of 500 that LAPD's frames come from keeps 15 in
// each cache.
constexpr U32 kCachingThreads = kThreadSlots / 2;

// Whether a second release of a block is reported to the sanitizer, or only refused.
enum class SecondFree : U8 { Reported, Refused };

// What a free block of a bucket begins with. The mark, which depends on the block's address, tells
// a block that is free from one whose user gives it back twice; a block that is given out has 0
// there until its user writes.
struct FreeLink {
  U8* next;
  std::uintptr_t mark;
};

static_assert(offsetof(FreeLink, mark) == kFreeMarkOffset);

constexpr std::uintptr_t kMarkFactor = 0x9E37'79B9'7F4A'7C15;

std::uintptr_t freeMark(const U8* block) {
  return reinterpret_cast<std::uintptr_t>(block) * kMarkFactor | 1U;
}

std::uintptr_t* markOf(U8* block) {
  return reinterpret_cast<std::uintptr_t*>(block + offsetof(FreeLink, mark));
}

// Marks the block free; false, leaving it as it was, when it was free already.
bool claimFree(U8* block) {
  std::uintptr_t* mark = markOf(block);
  unpoison(mark, sizeof *mark);
  if (std::atomic_ref(*mark).exchange(freeMark(block), std::memory_order_relaxed) !=
      freeMark(block)) {
    return true;
  }
  poison(mark, sizeof *mark);
  return false;
}

// Leaves what the sanitizer knows of the block as it was.
bool isMarkedFree(const U8* block) {
  const U8* mark = block + offsetof(FreeLink, mark);
  const std::size_t touchableOctets = touchable(mark, sizeof(std::uintptr_t));
  unpoison(mark, sizeof(std::uintptr_t));
  std::uintptr_t value = 0;
  std::memcpy(&value, mark, sizeof value);
  poison(mark, sizeof value);
  unpoison(mark, touchableOctets);
  return value == freeMark(block);
}

// Whether the bucket gave the block out, or could have. Its blocks lie within the region, whose
// size has 32 bits, so an offset among them has 32 bits too.
bool isBlockOf(const MmBucketCb& bucket, const U8* block) {
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(bucket.first);
  return offset < std::uintptr_t{bucket.numBlks} * bucket.size &&
         U64{offset} * bucket.reciprocal <= bucket.reciprocal - 1;
}

// A free block's link is written in place, as a whole word.
bool holdsFreeLinks(const MmRegionCfg& cfg) {
  return cfg.numBkts == 0 || (cfg.bktQnSize >= sizeof(FreeLink) &&
                              reinterpret_cast<std::uintptr_t>(cfg.vAddr) % alignof(FreeLink) == 0);
}

bool bucketsAreSound(const MmRegionCfg& cfg) {
  const unsigned long quantum = cfg.bktQnSize;
  if (cfg.numBkts > 0 && !std::has_single_bit(quantum)) {
    SPrint("\n cmMmRegInit() failed, check if BktQuantum size might not be power of 2 \n");
    return false;
  }
  U64 total = 0;
  U64 smallestNext = quantum;
  for (int i = 0; i < cfg.numBkts; ++i) {
    const unsigned long size = cfg.bkt[i].size;
    total += U64{size} * cfg.bkt[i].numBlks;
    if (size % quantum != 0) {
      printLog(
          "\n cmMmRegInit() failed, Bkt:%d size:%lu not multiple of quantum size:%lu\t\t\t "
          "\t\t\t\t\n",
          i, size, quantum);
      return false;
    }
    if (size < smallestNext) {
      SPrint(
          "\n cmMmRegInit() failed, Two consecutive buckets are not separated by quantum size \n");
      return false;
    }
    if (size / quantum > kSizeMapCells) {
      printLog(
          "\n cmMmRegInit() failed, check maxBucketSize/BktQuantumSize(%lu)\t\t\t\t\n"
          "\tshould be less than CMM_MAX_MAP_ENT:%d \n",
          quantum, int{kSizeMapCells});
      return false;
    }
    if (total > cfg.size) {
      SPrint(
          "\n cmMmRegInit() failed, Size of the memory region is less than the required size \n");
      return false;
    }
    smallestNext = U64{size} + quantum;
  }
  return true;
}

// The block is marked free.
void push(MmBucketCb& bucket, U8* block) {
  poison(block, bucket.size);
  writePoisoned(block, FreeLink{bucket.freeList, freeMark(block)});
  bucket.freeList = block;
}

// The next free block, still poisoned and marked free, from the batch before the list. Null when
// there is none.
U8* unlink(MmBucketCb& bucket) {
  if (bucket.batched > 0) return bucket.batch[--bucket.batched];
  U8* block = bucket.freeList;
  if (block != nullptr) bucket.freeList = readPoisoned<FreeLink>(block).next;
  return block;
}

// Null when the bucket has no block left.
U8* pop(MmBucketCb& bucket) {
  U8* block = unlink(bucket);
  if (block == nullptr) return nullptr;
  unpoison(block, bucket.size);
  *markOf(block) = 0;
  return block;
}

// Links a block that is poisoned and marked free.
void link(MmBucketCb& bucket, U8* block) {
  writePoisoned(block, FreeLink{bucket.freeList, freeMark(block)});
  bucket.freeList = block;
}

// Takes up to the older half of a full cache's worth of free blocks: the batch's, and then the
// list's, the first of those on top.
U16 refill(MmBucketCb& bucket, MmMapCount& counts, BlockCache& cache) {
  const LockGuard guard(bucket.lock);
  if (!guard) return 0;
  ++counts.numReq;
  const U16 wanted = olderHalf(bucket.cachedBlocks);
  const U16 batched = std::min(wanted, bucket.batched);
  bucket.batched -= batched;
  std::copy_n(bucket.batch.begin() + bucket.batched, batched, cache.blocks.begin());
  U16 count = batched;
  for (; count < wanted && bucket.freeList != nullptr; ++count) {
    cache.blocks[count] = bucket.freeList;
    bucket.freeList = readPoisoned<FreeLink>(bucket.freeList).next;
  }
  if (count == 0) {
    ++counts.numFailure;
    return 0;
  }
  std::reverse(cache.blocks.begin() + batched, cache.blocks.begin() + count);
  bucket.numAlloc.add(count);
  cache.count.store(count, std::memory_order_relaxed);
  return count;
}

// Takes the latest of the cache's `count` blocks, of which it has at least one.
U8* takeCached(MmBucketCb& bucket, BlockCache& cache, U16 count) {
  U8* block = cache.blocks[--count];
  cache.count.store(count, std::memory_order_relaxed);
  unpoison(block, bucket.size);
  *markOf(block) = 0;
  return block;
}

// The cache has room for the block.
void keep(MmBucketCb& bucket, BlockCache& cache, U8* block, U16 count) {
  poison(block, bucket.size);
  cache.blocks[count] = block;
  cache.count.store(count + 1, std::memory_order_relaxed);
}

// A full cache gives its older half back to the bucket, and then keeps the block.
[[gnu::noinline]] Result keepInFullCache(MmBucketCb& bucket, BlockCache& cache, U8* block,
                                         U16 count) {
  {
    const LockGuard guard(bucket.lock);
    if (!guard) return kFailed;
    const U16 given = olderHalf(count);
    const std::span older(cache.blocks.data(), given);
    if (std::size_t{bucket.batched} + given <= bucket.batch.size()) {
      std::ranges::copy(older, bucket.batch.begin() + bucket.batched);
      bucket.batched += given;
    } else {
      for (U8* freed : older) link(bucket, freed);
    }
    bucket.numAlloc.subtract(given);
    std::copy(cache.blocks.begin() + given, cache.blocks.begin() + count, cache.blocks.begin());
    count -= given;
  }
  keep(bucket, cache, block, count);
  return kOk;
}

// Fails only when the cache is full and the bucket closed.
Result keepCached(MmBucketCb& bucket, BlockCache& cache, U8* block) {
  cache.bucket = &bucket;
  const U16 count = cache.count.load(std::memory_order_relaxed);
  if (count >= bucket.cachedBlocks) return keepInFullCache(bucket, cache, block, count);
  keep(bucket, cache, block, count);
  return kOk;
}

// A heap block goes out unmarked: it may hold the mark of a block that a thread kept there before.
Result heapAlloc(MmRegionCb& cb, U32& size, U8*& block) {
  if (size >= cb.heapCb.size) return kFailed;
  const Result result = cmMmHeapAlloc(cb.heapCb, size, block);
  if (result == kOk) *markOf(block) = 0;
  return result;
}

// A block of a message that a thread keeps: the bucket that it belongs to, if any, and its octets,
// for a block of the heap at most `most`. No octets for a block outside the region.
struct KeptBlock {
  const MmBucketCb* bucket = nullptr;
  U32 octets = 0;
};

KeptBlock keptBlock(const MmRegionCb& cb, const U8* block, U32 most) {
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(cb.regInfo.start);
  if (block == nullptr || offset >= cb.regInfo.size) return {};
  if (offset >= cb.bktSize) return {nullptr, cmMmHeapGivenOctets(cb.heapCb, block, most)};
  for (const MmBucketCb& bucket : std::span(cb.bktTbl).first(cb.numBkts)) {
    if (isBlockOf(bucket, block)) return {&bucket, bucket.size};
  }
  return {};
}

// A take that finds no memory has back, first, what its thread keeps: the blocks of its kept
// messages, and its heap blocks. False when it keeps none.
[[gnu::noinline]] bool giveBackOwnKept(MmRegionCb& cb, HeapBlockCache& heapCache) {
  bool gave = false;
  if (cb.region == kDefaultRegion && threadReads.own != nullptr) {
    KeptMessages& kept = threadReads.own->keptMessages;
    for (U8 count = kept.count.load(std::memory_order_relaxed); count > 0; --count) {
      const KeptMessage& message = kept.messages[count - 1];
      kept.count.store(count - 1, std::memory_order_relaxed);
      for (U8* block : {message.data.load(std::memory_order_relaxed),
                        message.control.load(std::memory_order_relaxed)}) {
        const KeptBlock place = keptBlock(cb, block, cb.heapCb.size);
        if (place.octets > 0) cmMmFree(&cb, block, place.octets);
      }
      gave = true;
    }
  }
  if (heapCache.count > 0) {
    cmMmGiveBackToHeap(heapCache);
    gave = true;
  }
  return gave;
}

// A size that no bucket serves, or whose bucket has no block left: a block of that size that the
// thread keeps, before the heap. When the heap has no room, the take starts again with what the
// thread kept given back, so it fails only while the thread keeps nothing.
Result fromHeap(MmRegionCb& cb, U32& size, U8*& block) {
  HeapBlockCache* cache = heapCacheOf(cb.region);
  if (cache == nullptr) return heapAlloc(cb, size, block);
  if (cache->count > 0 && cache->size == cmMmHeapGrant(size)) {
    block = cache->blocks[--cache->count];
    cache->octets.store(U32{cache->count} * cache->size, std::memory_order_relaxed);
    size = cache->size;
    unpoison(block, size);
    *markOf(block) = 0;
    return kOk;
  }
  const Result result = heapAlloc(cb, size, block);
  if (result != kNoResources || !giveBackOwnKept(cb, *cache)) return result;
  // The size is rounded to the heap's units now, which leaves it in its cell.
  return cmMmAlloc(&cb, &size, 0, &block);
}

// A thread of the library keeps a block that the heap gave out for a size that a bucket serves,
// while its cache has room and holds blocks of that size or none; the heap takes back the others.
// A block that a thread keeps is free already, whichever thread gives it back.
Result giveToHeap(MmRegionCb& cb, U8* block, U32 size, SecondFree second) {
  MmHeapCb& heap = cb.heapCb;
  const U32 granted = cmMmHeapGrant(size);
  if (granted <= cb.bktMaxBlkSize && cmMmHeapGave(heap, block, granted)) {
    if (!claimFree(block)) {
      if (second == SecondFree::Reported) reportIfFree(block);
      return kFailed;
    }
    HeapBlockCache* cache = heapCacheOf(cb.region);
    if (cache != nullptr && cache->count < kMaxCachedHeapBlocks &&
        (cache->count == 0 || cache->size == granted)) {
      poison(block, granted);
      cache->heap = &heap;
      cache->size = granted;
      cache->blocks[cache->count++] = block;
      cache->octets.store(U32{cache->count} * granted, std::memory_order_relaxed);
      return kOk;
    }
  }
  return second == SecondFree::Reported ? cmMmHeapFree(heap, block, size)
                                        : cmMmHeapRelease(heap, block, size);
}

// What the thread's cache cannot serve, the cell's bucket serves under its lock: a refill of the
// cache, or a block for a thread without one. Then the heap, when the bucket has no block left.
// Out of line, as is each road that takes a bucket's lock, so that a take or give-back that the
// cache serves saves and restores few registers.
[[gnu::noinline]] Result takeFromBucket(MmRegionCb& cb, const MmMapCell& cell, BlockCache* cache,
                                        U32& size, U8*& block) {
  MmBucketCb& bucket = cb.bktTbl[cell.bktIdx];
  MmMapCount& counts = cb.mapCounts[static_cast<std::size_t>(&cell - cb.mapTbl.data())];
  if (cache != nullptr) {
    cache->bucket = &bucket;
    // A bucket used up, every block given out or in a cache, has nothing to refill with: the heap
    // serves the block without the bucket's lock. A block that comes back serves a later take.
    if (bucket.numAlloc.value() >= bucket.numBlks) return fromHeap(cb, size, block);
    const U16 count = refill(bucket, counts, *cache);
    if (count == 0) return fromHeap(cb, size, block);
    block = takeCached(bucket, *cache, count);
    size = bucket.size;
    return kOk;
  }
  const LockGuard guard(bucket.lock);
  if (!guard) return kFailed;
  ++counts.numReq;
  if (U8* taken = pop(bucket)) {
    block = taken;
    size = bucket.size;
    bucket.numAlloc.add(1);
    return kOk;
  }
  ++counts.numFailure;
  return fromHeap(cb, size, block);
}

// A thread without a cache gives a block that is marked free back under the bucket's lock.
[[gnu::noinline]] Result giveLocked(MmBucketCb& bucket, U8* block) {
  const LockGuard guard(bucket.lock);
  if (!guard) return kFailed;
  push(bucket, block);
  bucket.numAlloc.subtract(1);
  return kOk;
}

Result addBucket(MmRegionCb& cb, const MmBucketCfg& cfg, U8 lockType) {
  MmBucketCb& bucket = cb.bktTbl[cb.numBkts];
  if (SInitLock(&bucket.lock, lockType) != kOk) return kFailed;
  bucket.first = cb.regInfo.start + cb.bktSize;
  bucket.size = cfg.size;
  bucket.numBlks = cfg.numBlks;
  bucket.reciprocal = std::numeric_limits<U64>::max() / cfg.size + 1;
  // So that the caches of the threads that keep blocks hold a small part of the bucket.
  bucket.cachedBlocks =
      static_cast<U16>(std::clamp<U32>(cfg.numBlks / kCachingThreads, 2, kMaxCachedBlocks));
  for (std::size_t i = cfg.numBlks; i > 0; --i) push(bucket, bucket.first + (i - 1) * cfg.size);
  for (U32 cell = cb.bktMaxBlkSize >> cb.bktQnPwr; cell < cfg.size >> cb.bktQnPwr; ++cell) {
    cb.mapTbl[cell].bktIdx = cb.numBkts;
  }
  cb.bktMaxBlkSize = cfg.size;
  cb.bktSize += cfg.size * cfg.numBlks;
  ++cb.numBkts;
  return kOk;
}

// The heap takes what the buckets leave, from an even address on.
Result addHeap(MmRegionCb& cb, U8 lockType) {
  const U32 offset =
      cb.bktSize + reinterpret_cast<std::uintptr_t>(cb.regInfo.start + cb.bktSize) % 2;
  if (U64{offset} + kHeapUnit > cb.regInfo.size) return kOk;
  if (SInitLock(&cb.heapCb.lock, lockType) != kOk) return kFailed;
  return cmMmHeapInit(cb.heapCb, cb.regInfo.start + offset,
                      (cb.regInfo.size - offset) / kHeapUnit * kHeapUnit);
}

Result build(MmRegionCb& cb, const MmRegionCfg& cfg) {
  for (const MmBucketCfg& bucket : std::span(cfg.bkt).first(cfg.numBkts)) {
    if (addBucket(cb, bucket, cfg.lockType) != kOk) return kFailed;
  }
  if (addHeap(cb, cfg.lockType) != kOk) return kFailed;
  cb.keptAtMostPerSlot = std::min(cb.heapCb.size, U32{kMaxCachedHeapBlocks} * cb.bktMaxBlkSize);
  // Each block of a kept message counts as a bucket's block or at most kMaxKeptDataOctets.
  if (cb.region == kDefaultRegion) {
    cb.keptAtMostPerSlot += U32{kKeptMessages} * 2 * std::max(cb.bktMaxBlkSize, kMaxKeptDataOctets);
  }
  return kOk;
}

// Afterwards the region's memory is its provider's again.
void dismantle(MmRegionCb& cb) {
  for (U16 i = cb.numBkts; i > 0; --i) SDeInitLock(&cb.bktTbl[i - 1].lock);
  if (cb.heapCb.size > 0) SDeInitLock(&cb.heapCb.lock);
  cmMmHeapDeInit(cb.heapCb);
  unpoison(cb.regInfo.start, cb.regInfo.size);
}

// The cell of the smallest bucket whose blocks hold the size, which is not 0; null if none does.
MmMapCell* cellFor(MmRegionCb& cb, U32 size) {
  return size <= cb.bktMaxBlkSize ? &cb.mapTbl[(size - 1) >> cb.bktQnPwr] : nullptr;
}

enum class Place : U8 { Bucket, Heap, Nowhere };

// Where a block given back with that size came from: for a bucket, one of its blocks that the
// size's cell names.
Place placeOf(MmRegionCb& cb, const U8* block, U32 size) {
  // An address below the region wraps round to a huge offset.
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(cb.regInfo.start);
  if (offset >= cb.regInfo.size) return Place::Nowhere;
  if (offset >= cb.bktSize) return Place::Heap;
  const MmMapCell* cell = cellFor(cb, size);
  return cell != nullptr && isBlockOf(cb.bktTbl[cell->bktIdx], block) ? Place::Bucket
                                                                      : Place::Nowhere;
}

// Of the blocks of the threads' kept messages, those of the bucket, and the heap's octets.
struct KeptBlocks {
  U32 bucketBlocks = 0;
  U32 heapOctets = 0;
};

KeptBlocks keptIn(const MmRegionCb& cb, const MmBucketCb* bucket) {
  KeptBlocks blocks;
  if (cb.region != kDefaultRegion) return blocks;
  for (const ThreadSlot& slot : slotsEverOwned()) {
    const KeptMessages& kept = slot.keptMessages;
    const std::size_t held =
        std::min<std::size_t>(kept.count.load(std::memory_order_relaxed), kKeptMessages);
    for (const KeptMessage& message : std::span(kept.messages).first(held)) {
      for (const U8* block : {message.control.load(std::memory_order_relaxed),
                              message.data.load(std::memory_order_relaxed)}) {
        const KeptBlock place = keptBlock(cb, block, kMaxKeptDataOctets);
        if (place.bucket == nullptr) {
          blocks.heapOctets += place.octets;
        } else if (place.bucket == bucket) {
          ++blocks.bucketBlocks;
        }
      }
    }
  }
  return blocks;
}

// Whether every level from `least` to `most` gives the caller the same answer: the same figure or,
// for thresholds, the same comparison with both.
bool answersAlike(const LevelThresholds* thresholds, U32 least, U32 most) {
  if (least == most) return true;
  if (thresholds == nullptr) return false;
  const auto below = [&](U32 level) { return std::cmp_less(level, thresholds->below); };
  const auto above = [&](U32 level) { return std::cmp_greater(level, thresholds->above); };
  return below(least) == below(most) && above(least) == above(most);
}

// What is free in the bucket counts with the heap's free octets, which are read in their band
// first, and the blocks that the threads keep, in their caches and kept messages, count as free:
// the heap's figure is read, and then every thread's slot, only when what they could add might
// change the answer.
S16 tenthsFree(MmRegionCb& cb, U32 size, const LevelThresholds* thresholds) {
  const MmHeapCb& heap = cb.heapCb;
  U32 free = 0;
  U32 total = heap.size;
  const MmMapCell* cell = cellFor(cb, size);
  U32 cachedPerSlot = cb.keptAtMostPerSlot;
  if (cell != nullptr) {
    const MmBucketCb& bucket = cb.bktTbl[cell->bktIdx];
    free = (bucket.numBlks - std::min(bucket.numAlloc.value(), bucket.numBlks)) * bucket.size;
    total += bucket.numBlks * bucket.size;
    if (cell->bktIdx < kCachedBuckets) cachedPerSlot += U32{bucket.cachedBlocks} * bucket.size;
  }
  if (total < kAvailabilitySteps) return 0;
  const U32 step = total / kAvailabilitySteps;
  const auto level = [&](U32 octets) { return std::min(octets, total) / step; };
  const U32 cachedAtMost = slotsInUse() * cachedPerSlot;

  const U32 atLeast = free + heap.availableAtLeast.value();
  U32 least = level(atLeast);
  if (!answersAlike(thresholds, least, level(atLeast + heap.band + cachedAtMost))) {
    free += heap.available.value();
    least = level(free);
    if (!answersAlike(thresholds, least, level(free + cachedAtMost))) {
      const MmBucketCb* bucket = cell != nullptr ? &cb.bktTbl[cell->bktIdx] : nullptr;
      const KeptBlocks kept = keptIn(cb, bucket);
      free += heapOctetsCached(cb.region) + kept.heapOctets;
      if (bucket != nullptr) {
        free += (blocksCached(cb.region, cell->bktIdx) + kept.bucketBlocks) * bucket->size;
      }
      least = level(free);
    }
  }
  return static_cast<S16>(least);
}

// As cmMmFree, with a heap block judged once.
Result release(MmRegionCb& cb, U8* block, U32 size) {
  switch (placeOf(cb, block, size)) {
    case Place::Heap: return giveToHeap(cb, block, size, SecondFree::Refused);
    case Place::Nowhere: return kFailed;
    case Place::Bucket: break;
  }
  return isMarkedFree(block) ? kFailed : cmMmFree(&cb, block, size);
}

}  // namespace

Result cmMmRegInit(Region region, MmRegionCb* regCb, const MmRegionCfg* cfg) {
  if (regCb == nullptr || cfg == nullptr || cfg->size == 0 || cfg->vAddr == nullptr ||
      cfg->numBkts > kMaxBuckets || !holdsFreeLinks(*cfg) || !bucketsAreSound(*cfg)) {
    return kFailed;
  }
  regCb->region = region;
  regCb->regInfo = {.regCb = regCb,
                    .flags = U32{cfg->flags} & kRegionMarked,
                    .start = cfg->vAddr,
                    .size = cfg->size,
                    .alloc = cmMmAlloc,
                    .free = cmMmFree,
                    .ctl = cmMmCtl};
  regCb->flags = cfg->flags;
  if ((cfg->flags & kRegionHasPhysicalAddress) != 0) regCb->pAddr = cfg->pAddr;
  regCb->bktQnPwr = static_cast<U16>(std::countr_zero(cfg->bktQnSize));

  if (build(*regCb, *cfg) == kOk && SRegRegion(region, &regCb->regInfo) == kOk) return kOk;
  dismantle(*regCb);
  return kFailed;
}

Result cmMmRegDeInit(MmRegionCb* regCb) {
  if (regCb == nullptr) return kFailed;
  SDeregRegion(regCb->region);
  dismantle(*regCb);
  return kOk;
}

Result cmMmAlloc(void* regCb, U32* size, U32 /*flags*/, U8** block) {
  if (regCb == nullptr || size == nullptr || block == nullptr || *size == 0) return kFailed;
  auto& cb = *static_cast<MmRegionCb*>(regCb);

  const MmMapCell* cell = cellFor(cb, *size);
  if (cell == nullptr) return fromHeap(cb, *size, *block);
  BlockCache* cache = cacheOf(cb.region, cell->bktIdx);
  const U16 count = cache != nullptr ? cache->count.load(std::memory_order_relaxed) : 0;
  if (count == 0) return takeFromBucket(cb, *cell, cache, *size, *block);
  MmBucketCb& bucket = cb.bktTbl[cell->bktIdx];
  cache->bucket = &bucket;
  *block = takeCached(bucket, *cache, count);
  *size = bucket.size;
  return kOk;
}

Result cmMmFree(void* regCb, U8* block, U32 size) {
  if (regCb == nullptr || block == nullptr || size == 0) return kFailed;
  auto& cb = *static_cast<MmRegionCb*>(regCb);

  switch (placeOf(cb, block, size)) {
    case Place::Heap: return giveToHeap(cb, block, size, SecondFree::Reported);
    case Place::Nowhere: return kFailed;
    case Place::Bucket: break;
  }
  const U16 bucketIndex = cellFor(cb, size)->bktIdx;
  MmBucketCb& bucket = cb.bktTbl[bucketIndex];
  if (!claimFree(block)) {
    reportIfFree(block);
    return kFailed;
  }
  if (BlockCache* cache = cacheOf(cb.region, bucketIndex)) {
    return keepCached(bucket, *cache, block);
  }
  return giveLocked(bucket, block);
}

U32 cmMmBlocksInUse(const MmRegionCb& cb, U16 bucketIndex) {
  const MmBucketCb& bucket = cb.bktTbl[bucketIndex];
  const U32 off = bucket.numAlloc.value();
  const U32 kept = blocksCached(cb.region, bucketIndex) + keptIn(cb, &bucket).bucketBlocks;
  return off > kept ? off - kept : 0;
}

U32 cmMmHeapOctetsKept(const MmRegionCb& cb) {
  return heapOctetsCached(cb.region) + keptIn(cb, nullptr).heapOctets;
}

void cmMmGiveBack(BlockCache& cache) {
  const U16 count = cache.count.load(std::memory_order_relaxed);
  if (count > 0 && cache.bucket != nullptr) {
    MmBucketCb& bucket = *cache.bucket;
    const LockGuard guard(bucket.lock);
    std::for_each(cache.blocks.begin(), cache.blocks.begin() + count,
                  [&](U8* block) { link(bucket, block); });
    bucket.numAlloc.subtract(count);
  }
  cache.count.store(0, std::memory_order_relaxed);
  cache.bucket = nullptr;
}

void cmMmGiveBackToHeap(HeapBlockCache& cache) {
  while (cache.count > 0) {
    U8* block = cache.blocks[--cache.count];
    cache.octets.store(U32{cache.count} * cache.size, std::memory_order_relaxed);
    cmMmHeapRelease(*cache.heap, block, cache.size);
  }
  cache.heap = nullptr;
}

Result cmMmCtl(void* regCb, RegionAction action, RegionControl* control) {
  if (regCb == nullptr || control == nullptr) return kFailed;
  auto& cb = *static_cast<MmRegionCb*>(regCb);

  switch (action) {
    case RegionAction::ToPhysical:
      if (control->vAddr == nullptr || control->pAddr == nullptr || cb.pAddr == nullptr) break;
      *control->pAddr = cb.pAddr + (control->vAddr - cb.regInfo.start);
      return kOk;
    case RegionAction::CheckResources:
      if (control->size == 0 || control->status == nullptr) break;
      *control->status = tenthsFree(cb, control->size, control->thresholds);
      return kOk;
    case RegionAction::Release:
      if (control->block == nullptr || control->size == 0) break;
      return release(cb, control->block, control->size);
  }
  return kFailed;
}

}  // namespace qvl
