// The slots of the threads that use the regions, and the guard of the region table.
#include "services/memory/thread_slots.h"

#include <algorithm>
#include <span>
#include <thread>

#include "services/error_log.h"
#include "services/memory/manager.h"
#include "services/memory/region_table.h"

namespace qvl {

ThreadSlot spareSlot;
std::atomic<U32> slotsTaken{0};
QVL_INITIAL_EXEC_TLS constinit thread_local ThreadReads threadReads;

namespace {

std::array<ThreadSlot, kThreadSlots> slots;
std::atomic<U32> highWater{0};  // slots that a thread has ever owned, which come first

// Null when every slot is taken.
ThreadSlot* findFree() {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    bool expected = false;
    if (!slots[i].taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
      continue;
    }
    slotsTaken.fetch_add(1, std::memory_order_relaxed);
    // Every operation on highWater is seq_cst, and this load comes before the thread's first read
    // count. So a writer that this thread, reading, does not see has read highWater later in their
    // one total order, and walks this slot, whether this thread raised highWater or found it so.
    U32 high = highWater.load(std::memory_order_seq_cst);
    while (high <= i && !highWater.compare_exchange_weak(high, static_cast<U32>(i + 1),
                                                         std::memory_order_seq_cst)) {
    }
    return &slots[i];
  }
  return nullptr;
}

}  // namespace

std::span<ThreadSlot> slotsEverOwned() {
  return std::span(slots).first(highWater.load(std::memory_order_seq_cst));
}

U32 blocksCached(Region region, std::size_t bucketIndex) {
  if (bucketIndex >= kCachedBuckets) return 0;
  U32 blocks = 0;
  for (const ThreadSlot& slot : slotsEverOwned()) {
    blocks += slot.caches[region][bucketIndex].count.load(std::memory_order_relaxed);
  }
  return blocks;
}

U32 heapOctetsCached(Region region) {
  U32 octets = 0;
  for (const ThreadSlot& slot : slotsEverOwned()) {
    octets += slot.heapCaches[region].octets.load(std::memory_order_relaxed);
  }
  return octets;
}

// A thread of the library gives the blocks of its caches back to their buckets and heaps when it
// ends, and its slot to the next thread. Nothing here has a destructor, so the library can be
// unloaded while the host's threads go on.
void takeThreadSlot() {
  if (threadReads.own == nullptr) threadReads.own = findFree();
}

void giveBackThreadSlot() {
  ThreadSlot* own = threadReads.own;
  if (own == nullptr) return;
  if (const GuardedRead read(regionTable.lock); read) {
    for (auto& caches : own->caches) std::ranges::for_each(caches, cmMmGiveBack);
    std::ranges::for_each(own->heapCaches, cmMmGiveBackToHeap);
  }
  own->taken.store(false, std::memory_order_release);
  slotsTaken.fetch_sub(1, std::memory_order_relaxed);
  threadReads.own = nullptr;
}

bool GuardedRead::waitForWriter(TableGuard& guard, std::atomic<U32>& reads) {
  // Either the writer sees this count, or this reader sees the writer.
  while ((guard.state.load(std::memory_order_seq_cst) & TableGuard::kWriting) != 0) {
    reads.fetch_sub(1, std::memory_order_release);
    guard.writerGate.lock();
    guard.writerGate.unlock();
    reads.fetch_add(1, std::memory_order_seq_cst);
  }
  if (guard.isOpen()) return true;
  reads.fetch_sub(1, std::memory_order_release);
  return false;
}

void GuardedRead::enterAfterWriter(TableGuard& guard) {
  // The thread read nothing of the table before, so this is its outermost read.
  if (!waitForWriter(guard, threadReads.slot().reads[table_])) return;
  threadReads.depth[table_] = 1;
  reading_ = true;
}

GuardedWrite::GuardedWrite(TableGuard& guard) : guard_(guard) {
  guard.writerGate.lock();
  guard.state.fetch_or(TableGuard::kWriting, std::memory_order_seq_cst);
  const auto waitFor = [table = indexOf(guard.table)](const ThreadSlot& slot) {
    while (slot.reads[table].load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  };
  std::ranges::for_each(slotsEverOwned(), waitFor);
  waitFor(spareSlot);
  open_ = guard.isOpen();
  if (!open_) ssLogError(ERRCLS_DEBUG, 0, 0, "Could not lock the Semaphore");
}

GuardedWrite::~GuardedWrite() {
  guard_.state.fetch_and(static_cast<U8>(~TableGuard::kWriting), std::memory_order_seq_cst);
  guard_.writerGate.unlock();
}

void giveBackCachedBlocks(Region region) {
  for (ThreadSlot& slot : slotsEverOwned()) {
    std::ranges::for_each(slot.caches[region], cmMmGiveBack);
    cmMmGiveBackToHeap(slot.heapCaches[region]);
  }
}

}  // namespace qvl
