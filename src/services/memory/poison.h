// Tells AddressSanitizer which parts of a region are free. To it a region is one allocation, in
// which it would see neither a use after free nor an overrun. In other builds this costs nothing.
#pragma once

#include <cstddef>
#include <cstring>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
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

// Touches the block first, so that the sanitizer reports one that is freed twice.
inline void poisonFreed(void* block, std::size_t size) {
  *static_cast<unsigned char*>(block) = 0;
  poison(block, size);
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
