// The table of regions: for start-up, and for the services that allocate.
#pragma once

#include <array>
#include <source_location>

#include "services/lock.h"
#include "services/memory/failure.h"
#include "services/memory/region.h"
#include "services/memory/thread_slots.h"

namespace qvl {

enum class PoolType : U8 { None = 0, Dynamic = 1 };

struct SsPoolEntry {
  PoolType type = PoolType::None;
  U32 size = 0;  // of its data buffers
};

struct SsRegionEntry {
  bool used = false;
  SsRegionInfo allocator;
  std::array<SsPoolEntry, kMaxPools> pools;  // fixed after start-up, so read without a lock
  // For the reference counts of shared data areas. On a line of its own, apart from the pools'
  // sizes and the allocator, which every take of a message reads on every thread.
  alignas(kCacheLine) SsLock mBufRefLock;
};

struct RegionTable {
  TableGuard lock{SharedTable::Regions};
  U8 count = 0;  // of registered regions
  std::array<SsRegionEntry, kMaxRegions> entries;
};

extern RegionTable regionTable;

// Start-up: opens the table, empty but for the pools' sizes, and then creates the default region.
Result initRegionTable();
Result nsInitRegions();
// Shut-down: once the reads under way have ended, gives the blocks that threads keep back to their
// buckets and closes the table's locks. The region's memory stays.
Result closeRegionTable();

// SFree without the checks of its arguments, for a block that the region granted, of the size it
// granted or was asked for.
Result freeGranted(Region region, U8* block, U32 size);

inline U32 poolSize(Region region, Pool pool) {
  return regionTable.entries[region].pools[pool].size;
}

// A reader's access to one region, whose number is in range, for a scope. False, after a report
// with the caller's codes, when the table is closed or the region is not registered.
class [[nodiscard]] RegionReader {
 public:
  RegionReader(Region region, S32 closedCode, S32 unregisteredCode,
               std::source_location where = std::source_location::current())
      : reader_(regionTable.lock, GuardedRead::Deferred{}), entry_(regionTable.entries[region]) {
    if (!reader_.enterAtOnce(regionTable.lock) || !entry_.used) [[unlikely]] {
      admitSlowly(region, closedCode, unregisteredCode, where);
    }
  }

  // Reports nothing when it fails: for a caller that then takes the road that reports.
  struct Quietly {};
  RegionReader(Region region, Quietly)
      : reader_(regionTable.lock, GuardedRead::Deferred{}), entry_(regionTable.entries[region]) {
    if (!reader_.enterAtOnce(regionTable.lock) || !entry_.used) [[unlikely]] {
      admitQuietly();
    }
  }

  explicit operator bool() const { return static_cast<bool>(reader_); }

  Result alloc(U32* size, U32 flags, U8** block) const {
    return entry_.allocator.alloc(entry_.allocator.regCb, size, flags, block);
  }
  Result free(U8* block, U32 size) const {
    return entry_.allocator.free(entry_.allocator.regCb, block, size);
  }
  Result ctl(RegionAction action, RegionControl control) const {
    return entry_.allocator.ctl(entry_.allocator.regCb, action, &control);
  }

 private:
  // The roads that wait for a writer or refuse run out of line, so that a read that the table
  // grants at once saves few registers.
  [[gnu::noinline]] void admitSlowly(Region region, S32 closedCode, S32 unregisteredCode,
                                     std::source_location where);
  [[gnu::noinline]] void admitQuietly();

  GuardedRead reader_;
  const SsRegionEntry& entry_;
};

}  // namespace qvl
