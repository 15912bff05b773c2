// Octets written in hexadecimal.
#pragma once

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::test {

using Octets = std::vector<std::uint8_t>;

// hex("08 01 7f"): two digits for each octet, with white space between the octets.
inline Octets hex(std::string_view text) {
  Octets octets;
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    std::size_t digits = 0;
    octets.push_back(static_cast<std::uint8_t>(std::stoul(word, &digits, 16)));
    if (digits != 2 || word.size() != 2) throw std::invalid_argument("not an octet: " + word);
  }
  return octets;
}

}  // namespace qvl::test
