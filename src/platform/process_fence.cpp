// The barrier run on every thread of the process: membarrier's private expedited command.
#include "platform/process_fence.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace qvl::platform {
namespace {

#if defined(__linux__)
long membarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }

bool registerForFence() {
  const long commands = membarrier(MEMBARRIER_CMD_QUERY);
  return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
         membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}
#else
bool registerForFence() { return false; }
#endif

}  // namespace

// Every caller, on whatever thread, gets the answer of the one registration.
bool enableProcessFence() {
  static const bool registered = registerForFence();
  return registered;
}

void processFence() {
#if defined(__linux__)
  // Once registered, the command fails only for a process that is not.
  if (enableProcessFence()) membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
#endif
}

}  // namespace qvl::platform
