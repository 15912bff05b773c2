// The library's copy of the host's callback table.
#pragma once

#include <type_traits>

#include "platform/types.h"
#include "qvl_isdn/callbacks.h"
#include "services/memory/thread_slots.h"
#include "services/task/demand_queue.h"

namespace qvl {

// Lines of its own, so that the physical layer's thread, which reads phy_data_req for every frame,
// finds them where it left them, and no write of another thread's to a neighbour takes them away.
struct alignas(kCacheLine) HostCallbacks : qvl_isdn_callbacks {};

// Written once, before the stack's threads start; from then on no slot is null. Logging goes
// through interfaces/host_log.h.
extern HostCallbacks hostCallbacks;

void adoptCallbacks(const qvl_isdn_callbacks& table);

// The body of a receiver that has nothing to add to its primitive.
template <typename... Args>
Result tellHost(void (*callback)(Args...), std::type_identity_t<Args>... args) {
  const HostCodeRuns host;
  callback(args...);
  return kOk;
}

}  // namespace qvl
