// The start-up thread, and the memory hooks that its start record comes from.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace qvl {

// They use the C library's allocator, and log what goes wrong.
struct MemHooks {
  void* context;
  void* (*allocate)(void* context, std::size_t size);
  void* (*allocateZeroed)(void* context, std::size_t count, std::size_t size);
  void* (*reallocate)(void* context, void* block, std::size_t size);
  void (*free)(void* context, void* block);
};
extern const MemHooks qvl_mem_hooks;

struct StartRecord;
using ThreadEntry = Result (*)(StartRecord* record, void* value);

// Runs `entry` on a new thread. There is one such thread at a time.
Result qvl_launch_thread(ThreadEntry entry, void* value);

// Waits for that thread to end, so that it is not left in the code of a library that is unloaded.
void joinLaunchedThread();

}  // namespace qvl
