// The one region that start-up creates, and the reports on it. SRegInfoShow is an export and
// declared in qvl_isdn/services.h.
#pragma once

#include <array>

#include "services/memory/region.h"

namespace qvl {

struct RegionUsage {
  struct Bucket {
    U32 size;
    U32 numBlks;
    U32 numAlloc;
  };

  Region region;
  U16 numBkts;
  std::array<Bucket, 16> buckets;
  U32 heapSize;
  U32 heapAlloc;
  U32 available;  // free octets of the buckets and the heap together
  U16 numFragBlk;
};

// Takes no lock, so the figures may be a moment old.
Result SGetRegInfo(Region region, RegionUsage* usage);

}  // namespace qvl
