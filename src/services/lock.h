// The re-entrant locks of the services.
//
// None of them has a destructor. Destroying one closes it: its storage stays, and whoever comes
// later is refused with kFailed.
#pragma once

#include <atomic>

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

}  // namespace qvl
