// Senders: the rows of the coupling tables, through which a primitive leaves an adaptation.
//
// A table is an inline namespace with one sender for each primitive. The sender is called like the
// primitive itself, and the post's selector chooses among its slots.
#pragma once

#include <array>
#include <cstddef>

#include "platform/types.h"
#include "qvl_isdn/management.h"
#include "qvl_isdn/services.h"

namespace qvl {

template <std::size_t Width, typename... Args>
struct Sender {
  std::array<Result (*)(Pst*, Args...), Width> slots;

  constexpr bool hasSelector(U8 selector) const { return selector < Width; }

  // Fails only for a selector beyond the row; the slot's own result is not passed on.
  Result operator()(Pst* pst, Args... args) const {
    if (!hasSelector(pst->selector)) {
      (drop(args), ...);
      return kFailed;
    }
    slots[pst->selector](pst, args...);
    return kOk;
  }

  // The slot's own result, for a caller that can tell a packer's failure from a layer's answer.
  Result resultOf(Pst* pst, Args... args) const {
    if (!hasSelector(pst->selector)) return (*this)(pst, args...);
    return slots[pst->selector](pst, args...);
  }

 private:
  static void drop(Buffer* mBuf) {
    if (mBuf != nullptr) SPutMsg(mBuf);
  }
  static void drop(const auto&) {}
};

// The slots, from selector 0 on.
template <typename... Args, typename... Others>
constexpr Sender<1 + sizeof...(Others), Args...> sender(Result (*first)(Pst*, Args...),
                                                        Others... others) {
  return {{first, others...}};
}

// Which request a management confirm answers.
enum class LmCfmKind : U8 { Config = 1, Control = 2 };

// The post of a confirm: from `self` to the source of the request, as the request's header asks.
inline Pst confirmPost(const Pst& request, EntityId self, const MngmtResponse& response,
                       MemoryId memory) {
  return {.dstProcId = request.srcProcId,
          .srcProcId = SFndProcId(),
          .dstEnt = request.srcEnt,
          .dstInst = request.srcInst,
          .srcEnt = self.ent,
          .srcInst = self.inst,
          .prior = response.prior,
          .route = response.route,
          .region = memory.region,
          .pool = memory.pool,
          .selector = response.selector};
}

constexpr CmStatus kAccepted{QVL_STATUS_OK, QVL_REASON_NONE};
constexpr CmStatus refusal(U16 reason) { return {QVL_STATUS_REFUSED, reason}; }

}  // namespace qvl
