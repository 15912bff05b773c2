// The memory manager: serves one region from buckets of equal blocks and, for what is larger or
// finds its bucket empty, from a first-fit heap.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

#include "services/lock.h"
#include "services/memory/region.h"
#include "services/memory/thread_slots.h"

namespace qvl {

constexpr std::size_t kMaxBuckets = 30;
constexpr std::size_t kSizeMapCells = 128;
constexpr U16 kNoBucket = 255;
constexpr U32 kHeapUnit = 16;
// Where a block that is free, a bucket's or the heap's, carries the word of its free mark. The
// heap's link of a free block lies before it.
constexpr std::size_t kFreeMarkOffset = 8;

// MmRegionCfg::flags
constexpr U8 kRegionHasPhysicalAddress = 1;
constexpr U8 kRegionMarked = 2;  // passed on in SsRegionInfo::flags

struct MmBucketCfg {
  U32 size;
  U32 numBlks;
};

struct MmRegionCfg {
  U32 size;
  U8* vAddr;
  U8 lockType;
  U8 flags;
  U8* pAddr;
  U32 bktQnSize;  // a power of two, of which every block size is a multiple
  U16 numBkts;
  std::array<MmBucketCfg, kMaxBuckets> bkt;  // in ascending order of size
};

// A count that changes under a lock, and that the reports read without it.
class Gauge {
 public:
  U32 value() const { return value_.load(std::memory_order_relaxed); }
  void set(U32 value) { value_.store(value, std::memory_order_relaxed); }
  void add(U32 amount) { set(value() + amount); }
  void subtract(U32 amount) { set(value() - amount); }

 private:
  std::atomic<U32> value_{0};
};

// Cell k serves the requests of more than k and at most k + 1 quanta. Every take and give-back
// reads the cells, which change only while the region is set up.
struct MmMapCell {
  U16 bktIdx = kNoBucket;
};

// What the requests of one cell met, counted under its bucket's lock.
struct MmMapCount {
  U16 numReq = 0;
  U16 numFailure = 0;  // requests that found the bucket empty
};

// The older half of a full cache of so many blocks, rounded up: what the cache gives back to its
// bucket at once, and so what a refill takes, that one batch fills it.
constexpr U16 olderHalf(U16 cachedBlocks) {
  return static_cast<U16>(cachedBlocks - cachedBlocks / 2);
}

// Threads that use different buckets must not contend for one cache line, and what every take and
// give-back reads lies apart from what the bucket's lock guards.
struct alignas(kCacheLine) MmBucketCb {
  U8* first = nullptr;  // of its blocks, which lie one after another
  U32 size = 0;
  U32 numBlks = 0;
  // 2^64 / size, rounded up: an offset of 32 bits is a multiple of the size exactly when
  // offset * reciprocal <= reciprocal - 1, modulo 2^64. So a block given back costs no division.
  U64 reciprocal = 0;
  U16 cachedBlocks = 0;  // at most in each thread's cache

  alignas(kCacheLine) U8* freeList = nullptr;
  Gauge numAlloc;  // of the blocks off the list and the batch: with those in the threads' caches
  SsLock lock;
  // Free blocks that a full cache gave back, which the next refill takes before the list's: by
  // their addresses, without reading the link in each block that the giving thread wrote last.
  U16 batched = 0;
  std::array<U8*, olderHalf(kMaxCachedBlocks)> batch{};
};

// The level checks of every thread read the heap's free octets, which each of its allocations and
// releases changes. So they read a band that holds the figure, on a line of its own, and the figure
// itself only when the band could change their answer.
constexpr U32 kBandsOfHeap = 64;  // the band is this part of the heap, a small part of a tenth

struct MmHeapCb {
  U8* start = nullptr;
  U32 size = 0;  // 0 when the region has no heap
  U32 band = 0;
  // The free octets lie from here to `band` above it. It moves, to put them in the band's middle,
  // only when they leave it.
  Gauge availableAtLeast;

  alignas(kCacheLine) U8* freeList = nullptr;  // in ascending order of address
  // A bit for each unit, set where a block that is given out begins, and where one ends. Read
  // without the lock only of a block that a thread gives back, whose bits no other thread changes.
  U64* starts = nullptr;
  U64* ends = nullptr;
  Gauge available;
  U16 numFragBlk = 0;  // reported, never counted
  SsLock lock;
};

struct MmRegionCb {
  Region region = 0;
  SsRegionInfo regInfo;
  U8 flags = 0;
  U8* pAddr = nullptr;
  U32 bktSize = 0;  // the buckets' blocks take up the first so many octets of the region
  U16 bktQnPwr = 0;
  U32 bktMaxBlkSize = 0;
  U16 numBkts = 0;
  // The most octets that one thread keeps beyond its caches of a bucket: its heap blocks, and the
  // blocks of its kept messages.
  U32 keptAtMostPerSlot = 0;
  std::array<MmMapCell, kSizeMapCells> mapTbl;
  alignas(kCacheLine) std::array<MmMapCount, kSizeMapCells> mapCounts;
  std::array<MmBucketCb, kMaxBuckets> bktTbl;
  MmHeapCb heapCb;
};

// Of the bucket's blocks, those that their users hold; the blocks in the threads' caches and kept
// messages are free. The figure may be a moment old.
U32 cmMmBlocksInUse(const MmRegionCb& cb, U16 bucketIndex);
// The heap's octets that the threads keep, in their caches and their kept messages, which are free.
// The figure may be a moment old.
U32 cmMmHeapOctetsKept(const MmRegionCb& cb);

// Hands the blocks of a thread's cache back to their bucket.
void cmMmGiveBack(BlockCache& cache);
// Hands the blocks of a thread's cache of heap blocks back to their heap.
void cmMmGiveBackToHeap(HeapBlockCache& cache);

// Sets the region up in a fresh control block, and registers it.
Result cmMmRegInit(Region region, MmRegionCb* regCb, const MmRegionCfg* cfg);
Result cmMmRegDeInit(MmRegionCb* regCb);

// The functions of SsRegionInfo; regCb is an MmRegionCb.
Result cmMmAlloc(void* regCb, U32* size, U32 flags, U8** block);
// Refuses a block that is free already, and one that was not given out for that size.
Result cmMmFree(void* regCb, U8* block, U32 size);
Result cmMmCtl(void* regCb, RegionAction action, RegionControl* control);

// The octets that the heap gives out for a request of so many: a whole number of its units.
constexpr U32 cmMmHeapGrant(U32 size) { return (size + kHeapUnit - 1) / kHeapUnit * kHeapUnit; }

// Makes the heap one free block.
Result cmMmHeapInit(MmHeapCb& heap, U8* start, U32 size);
void cmMmHeapDeInit(MmHeapCb& heap);
Result cmMmHeapAlloc(MmHeapCb& heap, U32& size, U8*& block);
// Refuses, and changes nothing, unless the block is one that the heap gave out for that size.
Result cmMmHeapFree(MmHeapCb& heap, U8* block, U32 size);
// As cmMmHeapFree, but a block that is free already is refused without the sanitizer's report.
Result cmMmHeapRelease(MmHeapCb& heap, U8* block, U32 size);
// Whether the block is given out, for so many octets in whole units, without the heap's lock. For
// the block's holder: what it reads of another's block may be a moment old.
bool cmMmHeapGave(const MmHeapCb& heap, const U8* block, U32 size);
// The octets of the block that the heap gave out from `block` on, or `most` when it is larger; 0
// when none begins there. Without the lock, as cmMmHeapGave reads.
U32 cmMmHeapGivenOctets(const MmHeapCb& heap, const U8* block, U32 most);

}  // namespace qvl
