// Asking for a cache line ahead of its use. A prefetch never faults, and nothing waits for it, not
// even a locked operation.
#pragma once

namespace qvl::platform {

// For a line that the caller will write: it comes owned, so the write waits for no other
// processor to give up its copy.
inline void prefetchForWrite(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
  // PREFETCHW. A processor that lacks it takes it for a no-op.
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address, 1);
#endif
}

}  // namespace qvl::platform
