// Locks, counting semaphores and the reader/writer lock of the shared tables.
#include "services/lock.h"

#include "services/error_log.h"

namespace qvl {

Result SInitLock(SsLock* lock, U8 type) {
  if (lock == nullptr) return nsLogError(ERRCLS_INT_PAR, 151, 0, "Null pointer");
  lock->type = type;
  lock->open = type == kLockMutex || type == kLockCriticalSection;
  return lock->open ? kOk : kFailed;
}

Result SLock(SsLock* lock) {
  if (lock == nullptr) return nsLogError(ERRCLS_INT_PAR, 152, 0, "Null pointer");
  return lock->acquire() ? kOk : kFailed;
}

Result SUnlock(SsLock* lock) {
  if (lock == nullptr) return nsLogError(ERRCLS_INT_PAR, 153, 0, "Null pointer");
  const bool open = lock->open;
  if (lock->mutex.heldByThisThread()) lock->mutex.unlock();
  return open ? kOk : kFailed;
}

Result SDeInitLock(SsLock* lock) {
  if (lock == nullptr) return nsLogError(ERRCLS_INT_PAR, 154, 0, "Null pointer");
  return lock->open.exchange(false) ? kOk : kFailed;
}

void SsSemaphore::waitForUnit() {
  const std::lock_guard lock(mutex);
  posted.wait(mutex, [this] { return wakeups > 0; });
  --wakeups;
  // The unit may have been meant for another waiter, so see what every giver so far has written.
  count.fetch_add(0, std::memory_order_acquire);
}

void SsSemaphore::wakeWaiter() {
  const std::lock_guard lock(mutex);
  ++wakeups;
  posted.notifyOne();
}

Result nsSemInit(SsSemaphore* sem, U8 count) {
  if (sem == nullptr) return nsLogError(ERRCLS_INT_PAR, 155, 0, "Null pointer");
  sem->count = count;
  sem->open = true;
  return kOk;
}

Result nsSemDestroy(SsSemaphore* sem) {
  if (sem == nullptr) return nsLogError(ERRCLS_INT_PAR, 157, 0, "Null pointer");
  if (sem->open.exchange(false)) return kOk;
  return nsLogError(ERRCLS_DEBUG, 158, 0, "Could not destroy semaphore");
}

Result nsSemPost(SsSemaphore* sem) {
  if (sem == nullptr) return nsLogError(ERRCLS_INT_PAR, 159, 0, "Null pointer");
  // Even on a closed semaphore: a thread that began to wait before still needs the unit.
  sem->give();
  return sem->open ? kOk : nsLogError(ERRCLS_DEBUG, 160, 0, "Could not post the semaohore ");
}

Result nsSemWait(SsSemaphore* sem) {
  if (sem == nullptr) return nsLogError(ERRCLS_INT_PAR, 161, 0, "Null pointer");
  if (sem->take()) return kOk;
  return nsLogError(ERRCLS_DEBUG, 162, 0, "Could not decrement the semaphore ");
}

TableWriter::TableWriter(TableLock& lock) : lock_(lock), gate_(lock.writerGate) {
  while (taken_ < TableLock::kUnits && lock_.units.take()) ++taken_;
  if (*this) return;
  release();
  ssLogError(ERRCLS_DEBUG, 0, 0, "Could not lock the Semaphore");
}

void TableWriter::release() {
  for (; taken_ > 0; --taken_) lock_.units.give();
  if (gate_) gate_.unlock();
}

}  // namespace qvl
