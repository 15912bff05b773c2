// Tokens made from and turned into plain values.
#pragma once

#include <algorithm>

#include "qvl_isdn/tokens.h"
#include "support/hex.h"

namespace qvl::test {

constexpr ElmtHdr kPresent{QVL_PRESENT};

constexpr TknU8 token(U8 value) { return {QVL_PRESENT, value}; }

// A string token from Octets or a std::string_view: setString(ie.nmbDigits, hex("31 32")).
template <typename Token, typename Range>
void setString(Token& string, const Range& octets) {
  string.pres = QVL_PRESENT;
  string.len = static_cast<U8>(std::min(octets.size(), sizeof string.val));
  std::copy_n(octets.begin(), string.len, string.val);
}

template <typename Token>
Octets stringOf(const Token& string) {
  return string.pres ? Octets(string.val, string.val + string.len) : Octets{};
}

}  // namespace qvl::test
