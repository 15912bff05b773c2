// The slots of the threads of the library. Taking and giving back memory, posting and taking a
// message write only the calling thread's slot, and the blocks themselves: no cache line that other
// threads write.
//
// A slot counts its thread's reads of the region table and of the task table, which a writer waits
// on, and keeps a few free blocks of each of the first buckets of each region, in front of the
// bucket, and a few of the heap's blocks of one size that a bucket serves, which the heap gave out
// while the bucket was used up; a task's thread also keeps there the last few messages that it gave
// back. The host's threads, and the library's beyond the slots, share a spare one, which counts
// their reads and keeps no blocks.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <span>

#include "platform/mutex.h"
#include "platform/thread.h"
#include "services/memory/region.h"

namespace qvl {

struct MmBucketCb;
struct MmHeapCb;

// Octets of a cache line: what two threads that write apart must not share.
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kThreadSlots = 64;
constexpr std::size_t kCachedBuckets = 4;
constexpr U16 kMaxCachedBlocks = 32;
constexpr U16 kMaxCachedHeapBlocks = 4;
constexpr std::size_t kKeptMessages = 4;
// Of the data buffer of a message that a thread keeps, the figures count at most so many octets as
// free, so that what the kept messages add to them is bounded. Only a data buffer from the heap is
// larger; LAPD's frames fill none.
constexpr U32 kMaxKeptDataOctets = 2048;

// Free blocks, poisoned and marked free, that only the slot's thread takes while it reads.
struct BlockCache {
  MmBucketCb* bucket = nullptr;  // whose blocks these are, when there are any
  std::atomic<U16> count{0};     // written by the owner alone; the reports read it
  std::array<U8*, kMaxCachedBlocks> blocks{};
};

// Free blocks of the heap, all of one size, that the slot's thread took from the heap for a size
// that a bucket serves and gave back: poisoned and marked free, and still given out as the heap
// sees them, they serve the thread's next takes of that size without the heap's lock or its list.
struct HeapBlockCache {
  MmHeapCb* heap = nullptr;    // whose blocks these are, when there are any
  U32 size = 0;                // octets of each block, a whole number of the heap's units
  std::atomic<U32> octets{0};  // of all its blocks: written by the owner alone; the reports read it
  U16 count = 0;
  std::array<U8*, kMaxCachedHeapBlocks> blocks{};
};

// The messages of the default region that the slot's thread gave back and keeps whole, each of one
// data buffer, to make its next messages of (`services/message/message.cpp`), by their blocks.
// Written by the thread alone: the figures read it, and count the kept blocks as free, and a take
// of the thread's that finds no memory gives them back to the region.
struct KeptMessage {
  std::atomic<U8*> control{nullptr};
  std::atomic<U8*> data{nullptr};
};

struct KeptMessages {
  std::atomic<U8> count{0};
  std::array<KeptMessage, kKeptMessages> messages;
};

// The tables whose readers count themselves in their threads' slots.
enum class SharedTable : U8 { Regions, Tasks };
constexpr std::size_t kSharedTables = 2;

constexpr std::size_t indexOf(SharedTable table) { return static_cast<std::size_t>(table); }

struct alignas(kCacheLine) ThreadSlot {
  // Of the thread, or of all threads that share the spare slot: one count for each table.
  std::array<std::atomic<U32>, kSharedTables> reads{};
  std::atomic<bool> taken{false};
  std::array<std::array<BlockCache, kCachedBuckets>, kMaxRegions> caches;
  std::array<HeapBlockCache, kMaxRegions> heapCaches;
  KeptMessages keptMessages;
};

// A shared table's guard: a reader counts itself in its own slot, and a writer shuts the door and
// waits until every count is 0. A thread may read again while it reads.
struct TableGuard {
  static constexpr U8 kOpen = 1;
  static constexpr U8 kWriting = 2;  // a writer has the table, or waits for its readers

  bool isOpen() const { return (state.load(std::memory_order_acquire) & kOpen) != 0; }
  void open() { state.fetch_or(kOpen, std::memory_order_release); }
  // True when it was open.
  bool close() {
    return (state.fetch_and(static_cast<U8>(~kOpen), std::memory_order_acq_rel) & kOpen) != 0;
  }

  const SharedTable table;
  // One word, so that a reader learns in one load that the table is open and no writer waits.
  std::atomic<U8> state{0};
  platform::Mutex writerGate;  // held by the writer; readers that meet it wait here
};

extern ThreadSlot spareSlot;

// The calling thread's part: its own slot on a thread of the library, null on the host's threads
// and on the library's beyond the slots, which share the spare one.
struct ThreadReads {
  ThreadSlot* own = nullptr;
  std::array<U32, kSharedTables> depth{};  // of the thread's reads under way, for each table

  ThreadSlot& slot() const { return own != nullptr ? *own : spareSlot; }
};

extern std::atomic<U32> slotsTaken;  // by a thread now
QVL_INITIAL_EXEC_TLS extern constinit thread_local ThreadReads threadReads;

// For the threads of the library, at their start and their end.
void takeThreadSlot();
void giveBackThreadSlot();

// The calling thread's cache for a bucket, while the thread reads the region table; null on a
// thread that shares the spare slot, or does not read.
inline BlockCache* cacheOf(Region region, std::size_t bucketIndex) {
  const ThreadReads& me = threadReads;
  if (me.depth[indexOf(SharedTable::Regions)] == 0 || me.own == nullptr ||
      bucketIndex >= kCachedBuckets)
    return nullptr;
  return &me.own->caches[region][bucketIndex];
}

// The calling thread's cache of heap blocks, on the same terms as its caches of a bucket's.
inline HeapBlockCache* heapCacheOf(Region region) {
  const ThreadReads& me = threadReads;
  if (me.depth[indexOf(SharedTable::Regions)] == 0 || me.own == nullptr) return nullptr;
  return &me.own->heapCaches[region];
}

// The blocks that all threads keep of one bucket. The figure may be a moment old.
U32 blocksCached(Region region, std::size_t bucketIndex);
// The octets of the heap's blocks that all threads keep. The figure may be a moment old.
U32 heapOctetsCached(Region region);
// The slots that a thread has ever owned, whose caches may hold blocks.
std::span<ThreadSlot> slotsEverOwned();
// At most this many slots' caches hold blocks.
inline U32 slotsInUse() { return slotsTaken.load(std::memory_order_relaxed); }

// Reads the table for a scope. False when the guard is not open.
class [[nodiscard]] GuardedRead {
 public:
  explicit GuardedRead(TableGuard& guard) : table_(indexOf(guard.table)) {
    if (!enterAtOnce(guard)) enterAfterWriter(guard);
  }
  // Not yet reading: for an owner that enters with enterAtOnce, and keeps the road that waits out
  // of line.
  struct Deferred {};
  GuardedRead(TableGuard& guard, Deferred) : table_(indexOf(guard.table)) {}
  GuardedRead(const GuardedRead&) = delete;
  GuardedRead& operator=(const GuardedRead&) = delete;
  ~GuardedRead() { release(); }

  explicit operator bool() const { return reading_; }

  // Reads when the thread reads already, or no writer has the table or waits for it. Otherwise
  // false, with the thread's count taken: enterAfterWriter then waits.
  bool enterAtOnce(TableGuard& guard) {
    U32& depth = threadReads.depth[table_];
    const U32 outer = depth;  // read once: the fence below makes the compiler read it again
    if (outer == 0) {
      threadReads.slot().reads[table_].fetch_add(1, std::memory_order_seq_cst);
      if (guard.state.load(std::memory_order_seq_cst) != TableGuard::kOpen) return false;
    }
    depth = outer + 1;
    reading_ = true;
    return true;
  }
  // After enterAtOnce failed: reads once the writer is done, unless the guard is then closed.
  void enterAfterWriter(TableGuard& guard);

  void release() {
    if (!reading_) return;
    reading_ = false;
    ThreadReads& me = threadReads;
    if (--me.depth[table_] != 0) return;
    // Only the owner writes its own slot's count, so a plain store, which holds up neither this
    // thread's earlier stores nor its later loads, gives the count back. The spare slot's threads
    // share theirs.
    if (me.own == nullptr) {
      spareSlot.reads[table_].fetch_sub(1, std::memory_order_release);
      return;
    }
    std::atomic<U32>& reads = me.own->reads[table_];
    reads.store(reads.load(std::memory_order_relaxed) - 1, std::memory_order_release);
  }

 private:
  // With the thread's count taken: false, the count given back, when the guard is not open.
  static bool waitForWriter(TableGuard& guard, std::atomic<U32>& reads);

  std::size_t table_;
  bool reading_ = false;
};

// Has the table to itself for a scope, while no thread reads it. False when the guard is not
// open. A thread that reads must not write.
class [[nodiscard]] GuardedWrite {
 public:
  explicit GuardedWrite(TableGuard& guard);
  GuardedWrite(const GuardedWrite&) = delete;
  GuardedWrite& operator=(const GuardedWrite&) = delete;
  ~GuardedWrite();

  explicit operator bool() const { return open_; }

 private:
  TableGuard& guard_;
  bool open_;
};

// For a writer: hands the blocks that threads keep for the region back to its buckets and heap.
void giveBackCachedBlocks(Region region);

}  // namespace qvl
