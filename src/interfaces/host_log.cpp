// Log lines and critical errors for the host.
#include "interfaces/host_log.h"

namespace qvl {

constinit HostLog hostLog{};

void criticalError(const char* operation, const char* text, std::source_location where) {
  logMsg(QVL_LOG_ERROR, "\nCritical error (%s:%d)\n", operation, static_cast<int>(where.line()));
  if (hostLog.critical_error == nullptr) return;
  const HostCodeRuns host;
  hostLog.critical_error(text);
}

}  // namespace qvl
