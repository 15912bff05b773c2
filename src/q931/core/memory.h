// The layer's blocks and tables, all taken from its region.
//
// A block that is freed while a procedure runs is only retired: it leaves every table at once, but
// its memory goes back when the procedure ends. So no step has to fear that an earlier one pulled
// a block from under it; it asks `isGone` where that matters.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "platform/types.h"

namespace qvl {

void* takeMemory(std::size_t size);  // null when the region has no room
bool returnMemory(void* memory, std::size_t size);

// What is logged if the region does not take a block back.
struct ReleaseFault {
  S32 code;
  const char* text;
};

// The member `retirement` of every kind of block.
struct Retirement {
  Retirement* next = nullptr;
  void* block = nullptr;  // set once it is retired
  bool (*dispose)(void* block) = nullptr;
  const ReleaseFault* fault = nullptr;
};

template <typename Block>
bool isGone(const Block& block) {
  return block.retirement.block != nullptr;
}

// A new block with its initial values, or null.
template <typename Block>
Block* takeBlock() {
  void* memory = takeMemory(sizeof(Block));
  return memory != nullptr ? new (memory) Block{} : nullptr;
}

void enlistRetired(Retirement& retirement);

// The block is in no table or list any more, and its timers are stopped. `fault` is a constant.
template <typename Block>
void retire(Block& block, const ReleaseFault& fault) {
  if (isGone(block)) return;
  block.retirement.block = &block;
  block.retirement.fault = &fault;
  block.retirement.dispose = [](void* retired) {
    std::destroy_at(static_cast<Block*>(retired));
    return returnMemory(retired, sizeof(Block));
  };
  enlistRetired(block.retirement);
}

// The layer's door calls this after each procedure.
void returnRetiredBlocks();

// A table of entries with their initial values. It is empty when there is no room for it.
template <typename Entry>
std::span<Entry> takeTable(std::size_t count) {
  if (count == 0) return {};
  auto* entries = static_cast<Entry*>(takeMemory(sizeof(std::array<Entry, 1>) * count));
  if (entries == nullptr) return {};
  std::uninitialized_value_construct_n(entries, count);
  return {entries, count};
}

template <typename Entry>
bool returnTable(std::span<Entry>& table) {
  const std::span<Entry> entries = std::exchange(table, {});
  return entries.empty() || returnMemory(static_cast<void*>(entries.data()), entries.size_bytes());
}

// A table that belongs to a block, and goes back with it.
template <typename Entry>
class OwnedTable {
 public:
  OwnedTable() = default;
  OwnedTable(const OwnedTable&) = delete;
  OwnedTable& operator=(const OwnedTable&) = delete;
  ~OwnedTable() { clear(); }

  // Replaces the entries by `count` new ones. False, and no change, when there is no room.
  bool take(std::size_t count) {
    const std::span<Entry> fresh = takeTable<Entry>(count);
    if (fresh.size() != count) return false;
    clear();
    entries_ = fresh;
    return true;
  }
  void clear() { returnTable(entries_); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  Entry& operator[](std::size_t index) const { return entries_[index]; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::span<Entry> entries_;
};

}  // namespace qvl
