// The integer types and the result code that the whole stack is written in.
#pragma once

#include <cstdint>
#include <type_traits>

namespace qvl {

using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;
using U64 = std::uint64_t;
using S8 = std::int8_t;
using S16 = std::int16_t;
using S32 = std::int32_t;
using S64 = std::int64_t;

using Result = S16;
constexpr Result kOk = 0;
constexpr Result kFailed = 1;
constexpr Result kNothingThere = 2;  // an empty queue or message, an index beyond the end
constexpr Result kNoResources = 4;

// The number that an enumerator stands for.
template <typename Enum>
constexpr std::underlying_type_t<Enum> raw(Enum value) {
  return static_cast<std::underlying_type_t<Enum>>(value);
}

}  // namespace qvl
