// The rows of the layer's coupling tables. A row holds one slot for each selector of a post, from 0
// on: selector 0 packs the primitive and posts it, one selector calls the receiving layer, and the
// others do nothing. A table is a constant structure with one named row for each primitive.
#pragma once

#include <array>
#include <cstddef>

#include "platform/types.h"
#include "qvl_isdn/services.h"

namespace qvl {

template <typename... Args>
using Slot = Result (*)(Pst*, Args...);

// A cell that the table leaves without an entry.
inline constexpr std::nullptr_t kEmpty = nullptr;

template <std::size_t kWidth, U8 kStray, typename Primitive>
struct CouplingRow;

// A post whose selector has no slot in the row (beyond its width, or on an empty cell, which the
// configuration never gives) takes the slot of `kStray`.
template <std::size_t kWidth, U8 kStray, typename... Args>
struct CouplingRow<kWidth, kStray, Result(Pst*, Args...)> {
  static_assert(kStray < kWidth);

  std::array<Slot<Args...>, kWidth> slots;

  constexpr Slot<Args...> slotFor(U8 selector) const {
    if (selector < kWidth && slots[selector] != nullptr) return slots[selector];
    return slots[kStray];
  }

  // The slot's result: the posting's under selector 0, kOk for every other slot.
  Result operator()(Pst* pst, Args... args) const { return slotFor(pst->selector)(pst, args...); }
};

// A slot that hands the primitive to the receiving layer, whose failures it does not report.
template <auto kReceiver, typename... Args>
Result direct(Pst* pst, Args... args) {
  kReceiver(pst, args...);
  return kOk;
}

namespace coupling {
inline void drop(Buffer* mBuf) {
  if (mBuf != nullptr) SPutMsg(mBuf);
}
inline void drop(const auto&) {}
}  // namespace coupling

// A slot that loses the primitive, and frees the message it carries.
template <typename... Args>
Result nothing(Pst*, Args... args) {
  (coupling::drop(args), ...);
  return kOk;
}

}  // namespace qvl
