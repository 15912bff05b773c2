// The C run-time's memory and string functions, for octets.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/types.h"

namespace qvl {

inline U8* cmMemCopy(U8* target, const U8* source, std::size_t length) {
  return static_cast<U8*>(std::memcpy(target, source, length));
}

inline int cmMemCmp(const U8* first, const U8* second, std::size_t length) {
  return std::memcmp(first, second, length);
}

inline U8* cmMemFill(U8* target, U8 value, std::size_t length) {
  return static_cast<U8*>(std::memset(target, value, length));
}

inline int cmStrCmp(const char* first, const char* second) { return std::strcmp(first, second); }

inline int cmStrnCmp(const char* first, const char* second, S16 length) {
  return length > 0 ? std::strncmp(first, second, length) : 0;
}

inline std::size_t cmStrLen(const char* text) { return std::strlen(text); }

}  // namespace qvl
