// Makes allocations from the default region fail.
#include "support/allocation_faults.h"

#include "services/memory/manager.h"
#include "services/memory/region_table.h"

namespace qvl::test {
namespace {

AllocationFaults* active = nullptr;  // guarded by the region table's lock

}  // namespace

AllocationFaults::AllocationFaults(U32 n, U32 count) : first_(n), count_(count) {
  const GuardedWrite writer(regionTable.lock);
  active = this;
  regionTable.entries[kDefaultRegion].allocator.alloc = allocate;
}

AllocationFaults::~AllocationFaults() {
  const GuardedWrite writer(regionTable.lock);
  regionTable.entries[kDefaultRegion].allocator.alloc = cmMmAlloc;
  active = nullptr;
}

Result AllocationFaults::allocate(void* regCb, U32* size, U32 flags, U8** block) {
  const U32 number = ++active->allocations_;
  if (number >= active->first_ && number - active->first_ < active->count_) return kNoResources;
  return cmMmAlloc(regCb, size, flags, block);
}

}  // namespace qvl::test
