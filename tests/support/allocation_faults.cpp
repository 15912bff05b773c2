// Makes allocations from the default region fail.
#include "support/allocation_faults.h"

#include "services/memory/manager.h"
#include "services/memory/region_table.h"

namespace qvl::test {
namespace {

// Swaps the default region's allocator for a counting one while an AllocationFaults lives, and
// puts cmMmAlloc back when it ends. Allocations then come to a static function, which finds the
// object through one pointer, counts those of the chosen thread, refuses the ones inside the
// failing window and hands the rest on to cmMmAlloc.
AllocationFaults* active = nullptr;  // guarded by the region table's lock

// Null for a task that has no thread.
const SsSysTskEntry* threadOf(U8 ent) {
  const GuardedRead reader(ovraTasks.lock);
  const SsOvraTskEntry* task = ovraTasks.find(ent, 0);
  return task != nullptr ? task->systemTask : nullptr;
}

}  // namespace

AllocationFaults::AllocationFaults(U32 n, U32 count) : first_(n), count_(count) { install(); }

AllocationFaults::AllocationFaults(U32 n, U32 count, Thread thread)
    : first_(n), count_(count), everyThread_(false) {
  if (thread) thread_ = threadOf(*thread);
  install();
}

void AllocationFaults::install() {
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
  if (!active->everyThread_ && ownSystemTask() != active->thread_) {
    return cmMmAlloc(regCb, size, flags, block);
  }
  const U32 number = ++active->allocations_;
  // Subtracting avoids first_ + count_, which would overflow with kAllLater. With first_ 3 and
  // count_ 2, allocations 3 and 4 fail and 5 goes through.
  if (number >= active->first_ && number - active->first_ < active->count_) return kNoResources;
  return cmMmAlloc(regCb, size, flags, block);
}

}  // namespace qvl::test
