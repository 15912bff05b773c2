// Sets of switch variants. Variants have only numbers, so a rule names the set that follows it.
#pragma once

#include <initializer_list>

#include "platform/types.h"

namespace qvl {

class VariantSet {
 public:
  constexpr VariantSet(std::initializer_list<U8> variants) {
    for (const U8 swtch : variants) members_ |= U32{1} << swtch;
  }

  constexpr bool has(U8 swtch) const { return swtch < kLimit && ((members_ >> swtch) & 1U) != 0; }

 private:
  static constexpr U8 kLimit = 32;
  U32 members_ = 0;
};

// The variants that the catalogues describe, and that configuration accepts.
constexpr VariantSet kKnownVariants{0, 1, 2, 3, 4, 5, 6, 8, 14, 18, 19};

}  // namespace qvl
