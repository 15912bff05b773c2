// The library's copy of the host's callback table.
#pragma once

#include <type_traits>

#include "platform/types.h"
#include "qvl_isdn/callbacks.h"

namespace qvl {

// Written once, before the stack's threads start; from then on no slot is null. Logging goes
// through interfaces/host_log.h.
extern qvl_isdn_callbacks hostCallbacks;

void adoptCallbacks(const qvl_isdn_callbacks& table);

// The body of a receiver that has nothing to add to its primitive.
template <typename... Args>
Result tellHost(void (*callback)(Args...), std::type_identity_t<Args>... args) {
  callback(args...);
  return kOk;
}

}  // namespace qvl
