// The re-entrant locks of the services.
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

}  // namespace qvl
