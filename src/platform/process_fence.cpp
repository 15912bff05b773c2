// The barrier run on every thread of the process: membarrier's private expedited command.
#include "platform/process_fence.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>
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
  if (!enableProcessFence()) return;
  // The readers count themselves with plain stores only because this barrier runs, so a command
  // that the kernel could not carry out (it may find no memory for its set of processors) is
  // asked for again rather than let the writer read their counts unfenced.
  while (membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0) std::this_thread::yield();
#endif
}

}  // namespace qvl::platform
