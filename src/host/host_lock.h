// The locks of the host interface. A failure is a critical error, and the operation goes on.
#pragma once

#include <source_location>

#include "interfaces/host_log.h"
#include "services/lock.h"

namespace qvl {

inline void initHostLock(SsLock& lock, const char* operation,
                         std::source_location where = std::source_location::current()) {
  if (SInitLock(&lock, kLockMutex) != kOk) {
    criticalError(operation, "Failed to init mutex\n", where);
  }
}

// Holds a lock for a scope, on behalf of the named operation.
class [[nodiscard]] HostLock {
 public:
  HostLock(SsLock& lock, const char* operation,
           std::source_location where = std::source_location::current())
      : lock_(lock), operation_(operation), where_(where) {
    if (SLock(&lock_) != kOk) criticalError(operation_, "Failed to get mutex\n", where_);
  }
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;
  ~HostLock() {
    if (SUnlock(&lock_) != kOk) criticalError(operation_, "Failed to release mutex\n", where_);
  }

 private:
  SsLock& lock_;
  const char* operation_;
  std::source_location where_;
};

}  // namespace qvl
