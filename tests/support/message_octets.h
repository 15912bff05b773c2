// Octets written in hexadecimal, and messages made from and turned into octets.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "services/message/bytes.h"

namespace qvl::test {

using Octets = std::vector<U8>;

// Pairs of digits; blanks between the pairs are skipped.
inline Octets hex(std::string_view text) {
  Octets octets;
  for (std::size_t at = text.find_first_not_of(' '); at < text.size();
       at = text.find_first_not_of(' ', at + 2)) {
    octets.push_back(std::stoi(std::string(text.substr(at, 2)), nullptr, 16));
  }
  return octets;
}

inline Message messageOf(std::span<const U8> octets) {
  Message message = Message::create(kDefaultRegion, QVL_POOL_128);
  if (!message || appendOctets(message.get(), octets) != kOk) std::abort();
  return message;
}

inline Octets octetsOf(const Buffer* mBuf) {
  Octets octets(messageLength(mBuf));
  copyOctets(mBuf, octets);
  return octets;
}

}  // namespace qvl::test
