// Region 1, which start-up leaves free, for tests that need a region to themselves.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>

#include "services/memory/manager.h"

namespace qvl::test {

// Sets up region 1 on memory held inside the object and removes it again on destruction.
constexpr Region kSecondRegion = 1;

class SecondRegion {
 public:
  // The body runs before the members are destroyed, so the memory and control block are still
  // there while the region is removed.
  ~SecondRegion() {
    if (registered_) cmMmRegDeInit(&cb);
  }

  Result init(std::initializer_list<MmBucketCfg> buckets, U32 size, U32 quantum = 64) {
    cfg.size = size;
    cfg.bktQnSize = quantum;
    cfg.numBkts = static_cast<U16>(buckets.size());
    std::ranges::copy(buckets, cfg.bkt.begin());
    const Result result = cmMmRegInit(kSecondRegion, &cb, &cfg);
    // A refused registration leaves nothing for the destructor to undo.
    registered_ = result == kOk;
    return result;
  }

  alignas(64) std::array<U8, 16384> memory{};
  MmRegionCfg cfg{.vAddr = memory.data(), .lockType = kLockMutex};
  MmRegionCb cb;

 private:
  bool registered_ = false;
};

}  // namespace qvl::test
