// Makes allocations from the default region fail, by standing between the region table and the
// memory manager.
#pragma once

#include <array>
#include <atomic>
#include <optional>

#include "qvl_isdn/post.h"
#include "services/memory/region.h"
#include "services/task/task_table.h"

namespace qvl::test {

// Counts the allocations of all threads, or of one, from 1, for as long as it lives; one may exist
// at a time, and the stack must have started. Where several threads allocate, as they do under
// posted coupling, the order of their allocations among each other changes from run to run, and
// only each thread's own order stays. To make each allocation of a scenario fail once:
//
//   for (const AllocationFaults::Thread thread : AllocationFaults::kEveryThread) {
//     for (U32 n = 1;; ++n) {
//       const AllocationFaults faults(n, 1, thread);
//       runScenario();
//       if (!faults.struck()) break;
//     }
//   }
class AllocationFaults {
 public:
  static constexpr U32 kAllLater = ~U32{0};

  // The thread of a layer task, by its entity; none stands for every thread of no task, such as
  // the host's.
  using Thread = std::optional<U8>;
  static constexpr std::array<Thread, 6> kEveryThread{ENT_SM, ENT_CC, ENT_IN,
                                                      ENT_LD, ENT_L1, std::nullopt};

  // Fails count allocations in a row, beginning with the n-th. A count of 0 only counts them.
  explicit AllocationFaults(U32 n, U32 count = 1);
  // The same, of one thread's allocations alone.
  AllocationFaults(U32 n, U32 count, Thread thread);
  AllocationFaults(const AllocationFaults&) = delete;
  AllocationFaults& operator=(const AllocationFaults&) = delete;
  ~AllocationFaults();

  U32 allocations() const { return allocations_; }
  bool struck() const { return count_ > 0 && allocations_ >= first_; }

 private:
  static Result allocate(void* regCb, U32* size, U32 flags, U8** block);
  void install();

  U32 first_;
  U32 count_;
  bool everyThread_ = true;
  const SsSysTskEntry* thread_ = nullptr;  // its system task, or null for threads of no task
  std::atomic<U32> allocations_{0};
};

}  // namespace qvl::test
