// Makes allocations from the default region fail, by standing between the region table and the
// memory manager.
#pragma once

#include <atomic>

#include "services/memory/region.h"

namespace qvl::test {

// Counts the allocations of all threads, from 1, for as long as it lives; one may exist at a time,
// and the stack must have started. To make each allocation of a scenario fail once:
//
//   for (U32 n = 1;; ++n) {
//     const AllocationFaults faults(n);
//     runScenario();
//     if (!faults.struck()) break;
//   }
class AllocationFaults {
 public:
  static constexpr U32 kAllLater = ~U32{0};

  // Fails count allocations in a row, beginning with the n-th. A count of 0 only counts them.
  explicit AllocationFaults(U32 n, U32 count = 1);
  AllocationFaults(const AllocationFaults&) = delete;
  AllocationFaults& operator=(const AllocationFaults&) = delete;
  ~AllocationFaults();

  U32 allocations() const { return allocations_; }
  bool struck() const { return count_ > 0 && allocations_ >= first_; }

 private:
  static Result allocate(void* regCb, U32* size, U32 flags, U8** block);

  U32 first_;
  U32 count_;
  std::atomic<U32> allocations_{0};
};

}  // namespace qvl::test
