// A fixed table whose free entries are linked, so that a freed one is reused first.
#pragma once

#include <array>

#include "platform/types.h"

namespace qvl {

// It only hands out places; an entry keeps its contents, and its storage, when it is given back.
template <typename Entry, U8 kSize>
class SlotTable {
 public:
  SlotTable() noexcept {
    for (U8 i = 0; i < kSize; ++i) nextFree_[i] = i + 1;
  }

  // Null when the table is full.
  Entry* take() {
    if (firstFree_ == kSize) return nullptr;
    Entry& entry = entries_[firstFree_];
    firstFree_ = nextFree_[firstFree_];
    return &entry;
  }

  void giveBack(const Entry& entry) {
    nextFree_[indexOf(entry)] = firstFree_;
    firstFree_ = indexOf(entry);
  }

  bool full() const { return firstFree_ == kSize; }
  U8 indexOf(const Entry& entry) const { return static_cast<U8>(&entry - entries_.data()); }

  Entry& operator[](U8 index) { return entries_[index]; }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }

 private:
  std::array<Entry, kSize> entries_{};
  std::array<U8, kSize> nextFree_{};
  U8 firstFree_ = 0;
};

}  // namespace qvl
