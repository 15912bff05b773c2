// A memory barrier that one thread runs on every running thread of the process, so that the other
// side of a rare handshake needs only a compiler's barrier: Linux's membarrier.
#pragma once

namespace qvl::platform {

// Whether the system gives the fence, which the first call asks for once. Where it does not,
// processFence does nothing.
bool enableProcessFence();

// When this returns, every thread of the process that was running has run a full memory barrier:
// each store that such a thread made before its compiler's barrier is seen by the caller's loads
// after this, or each of that thread's loads after the barrier sees the caller's stores before it.
void processFence();

}  // namespace qvl::platform
