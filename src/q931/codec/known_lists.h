// The token lists of the elements of nearly every call, which the codec walks as the compiler
// knows them: each token a constant, the tests of the flags and hooks that a token lacks drop out.
#pragma once

#include <span>

#include "q931/codec/catalogue/address_tokens.h"
#include "q931/codec/catalogue/bearer_tokens.h"
#include "q931/codec/catalogue/call_tokens.h"
#include "q931/codec/descriptor.h"

namespace qvl {

// Whether `tknLst` is one of them: Bearer capability, Channel identification, Cause or Called
// party number. If it is, `walk.template operator()<list>()` has walked it.
template <typename Walk>
bool walkAsKnownList(std::span<const MfTknDesc> tknLst, Walk&& walk) {
  const auto walkIf = [&]<const auto & known>() {
    if (tknLst.data() != known.data()) return false;
    walk.template operator()<known>();
    return true;
  };
  return walkIf.template operator()<catalogue::kBearCapTokens>() ||
         walkIf.template operator()<catalogue::kChnlIdTokens>() ||
         walkIf.template operator()<catalogue::kCauseTokens>() ||
         walkIf.template operator()<catalogue::kCalledNmbTokens>();
}

}  // namespace qvl
