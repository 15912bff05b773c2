// Tells AddressSanitizer which parts of a region are free. To it a region is one allocation, in
// which it would see neither a use after free nor an overrun. In other builds this costs nothing.
#pragma once

#include <cstddef>
#include <cstring>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QVL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVL_ADDRESS_SANITIZER 1
#endif
#endif

namespace qvl {

inline void poison([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t size) {
#ifdef ASAN_POISON_MEMORY_REGION
  ASAN_POISON_MEMORY_REGION(start, size);
#endif
}

inline void unpoison([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t size) {
#ifdef ASAN_UNPOISON_MEMORY_REGION
  ASAN_UNPOISON_MEMORY_REGION(start, size);
#endif
}

// How many of the octets from start on, up to size, may be touched.
inline std::size_t touchable([[maybe_unused]] const void* start, std::size_t size) {
#ifdef QVL_ADDRESS_SANITIZER
  for (std::size_t i = 0; i < size; ++i) {
    if (__asan_address_is_poisoned(static_cast<const char*>(start) + i) != 0) return i;
  }
#endif
  return size;
}

// Touches a block that the allocator holds free, so that the sanitizer reports the one who freed
// it twice. An allocator that refuses such a release calls this only for its own callers.
inline void reportIfFree([[maybe_unused]] const void* block) {
#ifdef QVL_ADDRESS_SANITIZER
  if (__asan_address_is_poisoned(block) != 0) {
    [[maybe_unused]] const unsigned char touched =
        *static_cast<const volatile unsigned char*>(block);
  }
#endif
}

// The allocator's own way to the record at the start of a free block.
template <typename Record>
Record readPoisoned(const void* block) {
  Record record;
  unpoison(block, sizeof record);
  std::memcpy(&record, block, sizeof record);
  poison(block, sizeof record);
  return record;
}

template <typename Record>
void writePoisoned(void* block, const Record& record) {
  unpoison(block, sizeof record);
  std::memcpy(block, &record, sizeof record);
  poison(block, sizeof record);
}

}  // namespace qvl
