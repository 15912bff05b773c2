// Log lines and critical errors for the host, through its log_msg and critical_error callbacks.
#pragma once

#include <source_location>

#include "qvl_isdn/log.h"
#include "services/task/demand_queue.h"

namespace qvl {

// Either callback may be null. Set once, before the stack's threads start.
struct HostLog {
  void (*log_msg)(int level, const char* fmt, ...);
  void (*critical_error)(const char* text);
};
extern HostLog hostLog;

// The host does the formatting, so `fmt` and its arguments go to it as they are.
template <typename... Args>
void logMsg(qvl_log_level level, const char* fmt, Args... args) {
  if (hostLog.log_msg == nullptr) return;
  const HostCodeRuns host;
  hostLog.log_msg(level, fmt, args...);
}

// Logs which operation failed and where, then tells the host `text`. The operation goes on.
void criticalError(const char* operation, const char* text,
                   std::source_location where = std::source_location::current());

}  // namespace qvl
