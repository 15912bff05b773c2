// Taking and returning control blocks, and the guard that keeps them alive while the layer runs.
#pragma once

#include <memory>
#include <span>

#include "lapd/blocks.h"
#include "lapd/report.h"
#include "services/stack_lock.h"

namespace qvl::lapd {

// Every entry point holds one. An indication, alarm or trace that is delivered by a direct call may
// enter the layer again and delete the very blocks that its sender is working on. They leave the
// tables at once, but their memory is returned only when the outermost entry ends.
class [[nodiscard]] EntryGuard {
 public:
  EntryGuard() { ++bdg.entryDepth; }
  EntryGuard(const EntryGuard&) = delete;
  EntryGuard& operator=(const EntryGuard&) = delete;
  // Inline, as each frame and each confirm passes it, and seldom finds a block to return.
  ~EntryGuard() {
    if (--bdg.entryDepth == 0 && (bdg.deletedSaps != nullptr || bdg.deletedLinks != nullptr)) {
      freeDeletedBlocks();
    }
  }

 private:
  static void freeDeletedBlocks();

  StackLock lock_{Layer::Lapd};
};

// `count` initialised objects from the layer's memory; empty when there is none.
template <typename T>
std::span<T> takeTable(std::size_t count) {
  U8* memory = nullptr;
  // NOLINTNEXTLINE(bugprone-sizeof-expression): some of the tables do hold pointers
  const auto size = static_cast<U32>(count * sizeof(T));
  if (count == 0 || SGetSBuf(bdg.region, bdg.pool, &memory, size) != kOk) return {};
  auto* table = reinterpret_cast<T*>(memory);
  std::uninitialized_value_construct_n(table, count);
  return {table, count};
}

template <typename T>
T* takeBlock() {
  return takeTable<T>(1).data();
}

template <typename T>
void returnTable(std::span<T> table, const Fault& failed) {
  if (table.empty()) return;
  std::destroy(table.begin(), table.end());
  auto* memory = reinterpret_cast<U8*>(table.data());
  const Result result = SPutSBuf(bdg.region, bdg.pool, memory, table.size_bytes());
  if (result != kOk) logFault(failed, result);
}

template <typename T>
void returnBlock(T* block, const Fault& failed) {
  if (block != nullptr) returnTable(std::span(block, 1), failed);
}

// A new connection of the DLSAP, in none of its tables yet; null when memory has run out.
BdDlcCb* bdGetDlc(BdDlSapCb& sap, U8 ces, U8 tei);

// False when memory has run out.
bool bdAllocTeiLst(BdPhyLnkCb& link);

// These two free at once, with all that it holds, a block that no table names. It may be half made.
void freeSap(BdDlSapCb& sap);
void freeLink(BdPhyLnkCb& link);

// Deletes the DLSAP with its connections and their frames. Layer 3 is not told.
void bdDelSap(BdDlSapCb& sap);

// Deletes the link; refused while it has a DLSAP.
Result bdDelMsap(BdPhyLnkCb& link);

}  // namespace qvl::lapd
