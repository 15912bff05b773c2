// The elements that QSIG carries between a FACILITY message and a facility event, either way.
#pragma once

#include <iterator>

#include "q931/codec/codec.h"
#include "q931/core/elements.h"

namespace qvl {

// The Facility elements, and the Notification indicator that may follow them.
void copyFacilities(auto& to, const auto& from) {
  for (std::size_t i = 0; i < std::size(to.facility); ++i) {
    mfFillElmt(to.facility[i], from.facility[i]);
  }
  if (isPresent(from.notifInd)) mfFillElmt(to.notifInd, from.notifInd);
}

// These address a message that belongs to no call.
void copyPartyNumbers(auto& to, const auto& from) {
  if (isPresent(from.callingNmb)) mfFillElmt(to.callingNmb, from.callingNmb);
  if (isPresent(from.calledNmb)) mfFillElmt(to.calledNmb, from.calledNmb);
}

}  // namespace qvl
