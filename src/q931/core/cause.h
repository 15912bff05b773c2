// Building Cause elements.
#pragma once

#include <string_view>

#include "q931/core/blocks.h"
#include "q931/core/elements.h"

namespace qvl {

// Whether the element is there with a cause value.
inline bool hasCauseValue(const IeCause& cause) {
  return isPresent(cause) && isPresent(cause.causeVal);
}

// Makes the element present with that value. Its other tokens keep what they hold.
inline IeCause& setCause(IeCause& cause, U8 value) {
  include(cause);
  set(cause.causeVal, value);
  return cause;
}

// Likewise, with a diagnostic of one octet.
inline IeCause& setCause(IeCause& cause, U8 value, U8 diagnostic) {
  setOctet(cause.dgnVal, diagnostic);
  return setCause(cause, value);
}

// The diagnostic of cause 102: the timer's number, as "305".
void setTimerDiagnostic(IeCause& cause, std::string_view number);

// Location, value and the ITU coding standard; no recommendation and no diagnostic.
IeCause plainCause(U8 location, U8 value);

// Where a cause arises that this side of the interface generates.
inline U8 ownLocation(const InPcb& interface) {
  return interface.isNetwork() ? QVL_LOCATION_PUBLIC_LOCAL : QVL_LOCATION_USER;
}

// The cause for a channel that does not exist. Variant 18 has no 82 to write and names such a
// channel as the one asked for being unavailable (44), as in its answers to RESTART.
U8 missingChannelCause(U8 variant);

// The variant's defaults with that value and, unless `dgnLen` is 0, a diagnostic.
Result inSetCause(const InCb& link, IeCause& cause, U8 value, U8 dgnLen = 0, U8 dgnOctet = 0);

// The Cause for the error that the codec recorded.
void inGetErrCause(const MfCb& codec, IeCause& cause);

}  // namespace qvl
