// Registering regions, and the calls that take memory from them.
#include "services/memory/region.h"

#include "services/memory/poison.h"
#include "services/memory/region_table.h"

namespace qvl {

// Guards one table of regions with one lock: registering and deregistering hold it as writers,
// while calls that take, return or check memory enter through a RegionReader and pass the request
// on to the allocator in the region's entry. A region must be registered before its memory can be
// used. Arguments are checked before the lock is taken, and a reader that was not admitted turns
// the call into kFailed.
RegionTable regionTable;

// Copies the record, so the caller's own need not outlive the call. An ID already in use is
// refused and its entry stays as it was.
Result SRegRegion(Region region, const SsRegionInfo* info) {
  if (region >= kMaxRegions) return badArgument(28, "Invalid region", region);
  if (info == nullptr) return badArgument(29, "Null pointer");
  const GuardedWrite writer(regionTable.lock);
  if (!writer) return internalError(30, "Could not lock region table", kFailed);

  SsRegionEntry& entry = regionTable.entries[region];
  if (entry.used) return badArgument(31, "Region ID used");
  entry.allocator = *info;
  entry.used = true;
  ++regionTable.count;
  return kOk;
}

Result SDeregRegion(Region region) {
  if (region >= kMaxRegions) return badArgument(32, "Invalid region", region);
  const GuardedWrite writer(regionTable.lock);
  if (!writer) return internalError(33, "Could not lock region table", kFailed);

  SsRegionEntry& entry = regionTable.entries[region];
  if (!entry.used) return badArgument(34, "Region not registered", region);
  // Blocks held in caches go back while the entry still has its allocator; once that is cleared
  // below, there is nothing to return them through.
  giveBackCachedBlocks(region);
  entry.allocator = {};
  entry.used = false;
  --regionTable.count;
  return kOk;
}

// Tries once more to enter if the reader is not yet in, and only then reports the table as closed.
// The entry is read only with the lock held, since a writer may change it.
void RegionReader::admitSlowly(Region region, S32 closedCode, S32 unregisteredCode,
                               std::source_location where) {
  if (!reader_) reader_.enterAfterWriter(regionTable.lock);
  if (!reader_) {
    internalError(closedCode, "Could not lock region table", kFailed, where);
  } else if (!entry_.used) {
    // Releasing also leaves the reader empty, which is how the caller learns of the refusal.
    reader_.release();
    badArgument(unregisteredCode, "Region not registered", region, where);
  }
}

void RegionReader::admitQuietly() {
  if (!reader_) reader_.enterAfterWriter(regionTable.lock);
  if (reader_ && !entry_.used) reader_.release();
}

Result SAlloc(Region region, U32* size, U32 flags, U8** block) {
  if (region >= kMaxRegions) return badArgument(35, "Invalid region", region);
  const RegionReader reader(region, 36, 38);
  return reader ? reader.alloc(size, flags, block) : kFailed;
}

Result SFree(Region region, U8* block, U32 size) {
  if (region >= kMaxRegions) return badArgument(40, "Invalid region", region);
  if (size == 0) return badArgument(41, "Invalid size", region);
  if (block == nullptr) return badArgument(42, "Invalid ptr", region);
  return freeGranted(region, block, size);
}

// Does not check its arguments: the caller must pass a region below kMaxRegions, which indexes the
// table, as SFree makes sure.
Result freeGranted(Region region, U8* block, U32 size) {
  const RegionReader reader(region, 43, 45);
  return reader ? reader.free(block, size) : kFailed;
}

Result SGetSMem(Region region, U32 /*size*/, Pool* pool) {
  if (region >= kMaxRegions) return badArgument(203, "Invalid region", region);
  if (pool == nullptr) return badArgument(204, "Null pointer", region);
  *pool = kDefaultPool;
  return kOk;
}

Result SChkRegPool(Region region, Pool pool) {
  if (region >= kMaxRegions) return badArgument(205, "Invalid region", region);
  if (pool >= kMaxPools) return badArgument(206, "Invalid pool", region);
  // The reader lasts only for this expression, so the region may be deregistered once the answer
  // is returned.
  return RegionReader(region, 207, 209) ? kOk : kFailed;
}

namespace {

Result checkResources(Region region, Pool pool, S16* status, const LevelThresholds* thresholds) {
  if (region >= kMaxRegions) return badArgument(229, "Invalid region", region);
  if (pool >= kMaxPools) return badArgument(230, "Invalid pool", region);
  if (status == nullptr) return badArgument(231, "Null pointer");
  const RegionReader reader(region, 232, 234);
  if (!reader) return kFailed;

  // Read under the reader's lock, which stays held through the allocator's answer.
  const SsPoolEntry& entry = regionTable.entries[region].pools[pool];
  if (entry.type != PoolType::Dynamic) return internalError(235, "Invalid pool");
  return reader.ctl(RegionAction::CheckResources,
                    {.size = entry.size, .status = status, .thresholds = thresholds});
}

}  // namespace

Result SChkRes(Region region, Pool pool, S16* status) {
  return checkResources(region, pool, status, nullptr);
}

Result SChkResAgainst(Region region, Pool pool, const LevelThresholds& thresholds, S16* status) {
  return checkResources(region, pool, status, &thresholds);
}

}  // namespace qvl

using namespace qvl;

// The pool is only checked for range; the memory comes from the region's allocator whichever pool
// is named.
Result SGetSBuf(Region region, Pool pool, U8** ptr, U32 size) {
  if (region >= kMaxRegions) return badArgument(211, "Invalid region", region);
  if (pool >= kMaxPools) return badArgument(212, "Invalid pool", pool);
  if (ptr == nullptr) return badArgument(214, "NULL data pointer");
  if (size == 0) return badArgument(215, "Invalid size");
  const RegionReader reader(region, 216, 218);
  if (!reader) return kFailed;

  // The allocator may raise this to what it really gives. A heap request of 20 octets is granted
  // 32, so the last 12 are poisoned below.
  U32 granted = size;
  const Result result = reader.alloc(&granted, 0, ptr);
  // The caller never learns of the excess, so touching it is an overrun.
  if (result == kOk) poison(*ptr + size, granted - size);
  return result;
}

// Takes the size that was asked of SGetSBuf, the only one the caller knows.
Result SPutSBuf(Region region, Pool pool, U8* ptr, U32 size) {
  if (region >= kMaxRegions) return badArgument(220, "Invalid region", region);
  if (pool >= kMaxPools) return badArgument(221, "Invalid pool", pool);
  if (ptr == nullptr) return badArgument(223, "NULL data pointe");
  if (size == 0) return badArgument(224, "Invalid size");
  const RegionReader reader(region, 225, 227);
  if (!reader) return kFailed;
  // The host's mistake is refused as an error, not reported as the allocator's own.
  if (reader.ctl(RegionAction::Release, {.size = size, .block = ptr}) != kOk) {
    return badArgument(222, "Invalid ptr or size", static_cast<S32>(size));
  }
  return kOk;
}
