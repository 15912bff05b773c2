// Locks, counting semaphores and the reader/writer lock of the shared tables.
//
// None of them has a destructor. Destroying one closes it: its storage stays, and whoever comes
// later is refused with kFailed.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/mutex.h"
#include "platform/reentrant_mutex.h"
#include "platform/types.h"

namespace qvl {

// Both types are re-entrant, and stay in user space while nobody contends.
constexpr U8 kLockMutex = 1;
constexpr U8 kLockCriticalSection = 3;

struct SsLock {
  bool acquire() {
    mutex.lock();
    if (open.load(std::memory_order_acquire)) return true;
    mutex.unlock();
    return false;
  }

  platform::ReentrantMutex mutex;
  std::atomic<bool> open{false};
  U8 type = 0;
};

Result SInitLock(SsLock* lock, U8 type);
Result SLock(SsLock* lock);
// The holder of a lock that was closed meanwhile still lets go of it.
Result SUnlock(SsLock* lock);
Result SDeInitLock(SsLock* lock);

// Holds an SsLock for a scope. False when the lock is not open.
class [[nodiscard]] LockGuard {
 public:
  explicit LockGuard(SsLock& lock) : lock_(lock.acquire() ? &lock : nullptr) {}
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  ~LockGuard() { release(); }

  explicit operator bool() const { return lock_ != nullptr; }

  void release() {
    if (lock_ != nullptr) lock_->mutex.unlock();
    lock_ = nullptr;
  }

 private:
  SsLock* lock_;
};

// One atomic operation a call while units are left.
struct SsSemaphore {
  bool take() {
    if (!open.load(std::memory_order_acquire)) return false;
    if (count.fetch_sub(1, std::memory_order_acquire) <= 0) waitForUnit();
    return true;
  }

  void give() {
    if (count.fetch_add(1, std::memory_order_release) < 0) wakeWaiter();
  }

  void waitForUnit();
  void wakeWaiter();

  std::atomic<S32> count{0};  // below 0: so many threads wait
  std::atomic<bool> open{false};
  platform::Mutex mutex;
  platform::Condition posted;
  S32 wakeups = 0;  // units posted to waiting threads and not yet collected
};

Result nsSemInit(SsSemaphore* sem, U8 count);
Result nsSemDestroy(SsSemaphore* sem);
Result nsSemPost(SsSemaphore* sem);
Result nsSemWait(SsSemaphore* sem);

// A reader takes one of the 20 units and a writer all of them. Not re-entrant: a thread that reads
// twice can deadlock with a writer that came in between.
struct TableLock {
  static constexpr U8 kUnits = 20;

  Result init() { return nsSemInit(&units, kUnits); }
  Result destroy() { return nsSemDestroy(&units); }

  SsSemaphore units;
  platform::Mutex writerGate;  // two writers would each get some of the units and wait for ever
};

// Reads a table for a scope. False when the lock is not open.
class [[nodiscard]] TableReader {
 public:
  explicit TableReader(TableLock& lock) : lock_(lock.units.take() ? &lock : nullptr) {}
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;
  ~TableReader() { release(); }

  explicit operator bool() const { return lock_ != nullptr; }

  void release() {
    if (lock_ != nullptr) lock_->units.give();
    lock_ = nullptr;
  }

 private:
  TableLock* lock_;
};

// Has a table to itself for a scope. False, after logging "Could not lock the Semaphore", when the
// lock is not open.
class [[nodiscard]] TableWriter {
 public:
  explicit TableWriter(TableLock& lock);
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;
  ~TableWriter() { release(); }

  explicit operator bool() const { return taken_ == TableLock::kUnits; }

  void release();

 private:
  TableLock& lock_;
  std::unique_lock<platform::Mutex> gate_;
  U8 taken_ = 0;
};

}  // namespace qvl
