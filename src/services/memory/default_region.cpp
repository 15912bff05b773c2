// The one region that start-up creates, and the report on it.
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "platform/thread.h"
#include "services/memory/manager.h"
#include "services/memory/region_table.h"

namespace qvl {
namespace {

constexpr U32 kQuantum = 64;
constexpr U32 kHeapSize = 1'310'720;
// Pools 0 to 3 have the sizes of these buckets.
constexpr std::array<MmBucketCfg, 4> kBuckets{{{64, 5000}, {128, 2000}, {256, 500}, {1600, 200}}};

constexpr U32 kRegionSize = [] {
  U32 size = kHeapSize;
  for (const MmBucketCfg& bucket : kBuckets) size += bucket.size * bucket.numBlks;
  return size;
}();
static_assert(kRegionSize == 2'334'720);

// Aligned to the quantum, no two blocks of a bucket share a cache line.
struct alignas(kQuantum) RegionMemory {
  std::array<U8, kRegionSize> octets;
};

// Set once, and kept to the end of the process. A host may ask for a report at any time.
std::atomic<const MmRegionCb*> defaultRegion{nullptr};

// Writes the figures to the log output and returns the free octets. It takes no lock, so they may
// be a moment old.
U32 report(const MmRegionCb& cb) {
  using Long = unsigned long;
  constexpr const char* kRule = "====================================================\n";
  // The heap's blocks that threads keep are free.
  const U32 heapAvailable =
      std::min(cb.heapCb.size, cmMmHeapOctetsKept(cb) + cb.heapCb.available.value());
  U32 available = heapAvailable;

  printLog("\n\nBucket Memory: region %d\n", cb.region);
  SPrint(kRule);
  SPrint("Bucket  Number of Blks configured  Size  Allocated\n");
  SPrint(kRule);
  for (int i = 0; i < cb.numBkts; ++i) {
    const MmBucketCb& bucket = cb.bktTbl[i];
    const U32 inUse = cmMmBlocksInUse(cb, static_cast<U16>(i));
    printLog("%2d              %8lu          %5lu  %8lu\n", i, Long{bucket.numBlks},
             Long{bucket.size}, Long{inUse});
    available += (bucket.numBlks - inUse) * bucket.size;
  }
  SPrint("\n---------------\n");
  printLog("Heap Memory: region %d\n", cb.region);
  printLog("Heap Size: %lu\n", Long{cb.heapCb.size});
  printLog("Heap Allocated: %lu\n", Long{cb.heapCb.size - heapAvailable});
  printLog("Heap Segmented blocks: %d\n", cb.heapCb.numFragBlk);
  return available;
}

}  // namespace

Result initRegionTable() {
  for (SsRegionEntry& entry : regionTable.entries) SInitLock(&entry.mBufRefLock, kLockMutex);
  for (std::size_t pool = 0; pool < kBuckets.size(); ++pool) {
    regionTable.entries[kDefaultRegion].pools[pool] = {PoolType::Dynamic, kBuckets[pool].size};
  }
  platform::setThreadHooks({.started = takeThreadSlot, .ending = giveBackThreadSlot});
  regionTable.lock.open();
  return kOk;
}

Result closeRegionTable() {
  Result result = kFailed;
  if (!regionTable.lock.isOpen()) {
    nsLogError(ERRCLS_DEBUG, 158, 0, "Could not destroy semaphore");
  } else if (const GuardedWrite writer(regionTable.lock); writer) {
    for (Region region = 0; region < kMaxRegions; ++region) giveBackCachedBlocks(region);
    regionTable.lock.close();
    result = kOk;
  }
  for (SsRegionEntry& entry : regionTable.entries) SDeInitLock(&entry.mBufRefLock);
  return result;
}

Result nsInitRegions() {
  std::unique_ptr<MmRegionCb> cb(new (std::nothrow) MmRegionCb);
  if (!cb) return nsLogError(ERRCLS_DEBUG, 7, 0, "Could not Allocate memory for Cb structure");
  auto* memory = new (std::nothrow) RegionMemory;
  if (memory == nullptr) {
    return nsLogError(ERRCLS_DEBUG, 9, kDefaultRegion, "Could not allocate Memory for region");
  }

  MmRegionCfg cfg{.size = kRegionSize,
                  .vAddr = memory->octets.data(),
                  .lockType = kLockMutex,
                  .bktQnSize = kQuantum,
                  .numBkts = kBuckets.size()};
  std::ranges::copy(kBuckets, cfg.bkt.begin());
  if (cmMmRegInit(kDefaultRegion, cb.get(), &cfg) != kOk) {
    delete memory;
    return nsLogError(ERRCLS_DEBUG, 13, 0, "Could not Init CMM ");
  }
  defaultRegion.store(cb.release(), std::memory_order_release);
  return kOk;
}

}  // namespace qvl

using namespace qvl;

Result SRegInfoShow(Region region, U32* availmem) {
  const MmRegionCb* cb = defaultRegion.load(std::memory_order_acquire);
  if (region != kDefaultRegion || cb == nullptr) {
    return nsLogError(ERRCLS_INT_PAR, 55, 0, "Invalid Region");
  }
  if (availmem == nullptr) return kFailed;
  *availmem = report(*cb);
  return kOk;
}
