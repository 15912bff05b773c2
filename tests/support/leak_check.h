// Compares the region's free memory with a baseline.
#pragma once

#include "platform/types.h"

namespace qvl::test {

U32 freeRegionOctets();

// Takes its baseline when it is made. The stack must be idle then, and at each question.
class LeakCheck {
 public:
  // The octets taken since the baseline and not given back.
  S64 leaked() const { return S64{baseline_} - freeRegionOctets(); }

  // For memory that is meant to stay, such as a configured link.
  void rebase() { baseline_ = freeRegionOctets(); }
  // So many more octets are meant to stay from now on; fewer, for a negative count.
  void keep(S64 octets) { baseline_ = static_cast<U32>(baseline_ - octets); }

 private:
  U32 baseline_ = freeRegionOctets();
};

}  // namespace qvl::test
