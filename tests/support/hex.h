// Octets written in hexadecimal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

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

}  // namespace qvl::test
