// Reading and writing the tokens of element records.
#pragma once

#include <algorithm>
#include <concepts>
#include <span>

#include "platform/types.h"
#include "qvl_isdn/causes.h"
#include "qvl_isdn/element_values.h"
#include "qvl_isdn/elements.h"

namespace qvl {

template <typename T>
concept Token = requires(T token) { token.pres, token.val; };
template <typename T>
concept StringToken = Token<T> && requires(T token) { token.len; };
template <typename T>
concept ScalarToken = Token<T> && !StringToken<T>;
template <typename T>
concept Element = requires(T element) { element.eh; };

constexpr bool isPresent(const Token auto& token) { return token.pres != QVL_ABSENT; }
constexpr bool isPresent(const Element auto& element) { return element.eh.pres != QVL_ABSENT; }

// Present, and with that value.
constexpr bool hasValue(const ScalarToken auto& token, unsigned value) {
  return isPresent(token) && token.val == value;
}

// These two change the element's header alone.
constexpr void include(Element auto& element) { element.eh.pres = QVL_PRESENT; }
constexpr void omit(Element auto& element) { element.eh.pres = QVL_ABSENT; }

constexpr void omit(ScalarToken auto& token) { token.pres = QVL_ABSENT; }
constexpr void omit(StringToken auto& token) {
  token.pres = QVL_ABSENT;
  token.len = 0;
}

template <ScalarToken T>
constexpr void set(T& token, unsigned value) {
  token.pres = QVL_PRESENT;
  token.val = static_cast<decltype(token.val)>(value);
}

// Takes as many of the octets as fit.
constexpr void setOctets(StringToken auto& token, std::span<const U8> octets) {
  constexpr std::size_t kLongest = std::min<std::size_t>(sizeof token.val, UINT8_MAX);
  token.pres = QVL_PRESENT;
  token.len = static_cast<U8>(std::min(octets.size(), kLongest));
  std::copy_n(octets.begin(), token.len, token.val);
}

constexpr void setOctet(StringToken auto& token, U8 octet) { setOctets(token, {&octet, 1}); }

// None for an absent token, and never more than it can hold.
constexpr std::span<const U8> octetsOf(const StringToken auto& token) {
  if (!isPresent(token)) return {};
  return {token.val, std::min<std::size_t>(token.len, sizeof token.val)};
}

// "In-band information is now available", from the local network.
constexpr IeProgInd inbandProgress() {
  IeProgInd progress{};
  include(progress);
  set(progress.location, QVL_LOCATION_PUBLIC_LOCAL);
  set(progress.codingStd, QVL_CODING_ITU);
  set(progress.progDesc, QVL_PROGRESS_INBAND_AVAILABLE);
  return progress;
}

constexpr IeSignal signalOf(U8 value) {
  IeSignal signal{};
  include(signal);
  set(signal.sigVal, value);
  return signal;
}

}  // namespace qvl
