// The suspended calls of a data link, by their call identities.
#pragma once

#include <span>

#include "q931/core/call_block.h"

namespace qvl {

// Orders identities by length, then by their octets; 0 for equal ones.
int inCmpCallId(std::span<const U8> first, std::span<const U8> second);

struct CallIdSearch {
  InCallIdEnt* entry;  // or null
  U8 cause;            // what a SUSPEND or RESUME with that identity is refused with
};

// Searches all data links of the interface. An identity's present flag plays no part.
CallIdSearch inSearchCallId(S16 suId, const TknStr24& identity);

// Gives the call that identity and lists it on the link, unless another call has it there.
void inInsCallId(InCb& link, const TknStr24& identity, InNtc& call);
void inInsCallIdBefore(InCb& link, InCallIdEnt& existing, InCallIdEnt& entry);
Result inRemCallId(InCallIdEnt& entry);

InCallIdEnt* inGetCalEntry(const InCb& link, U16 position);

// Visits each suspended call of the link. The visitor may free the one that it is given.
template <typename Visit>
void forEachSuspendedCall(InCb& link, Visit visit) {
  for (InCallIdEnt* entry = link.callIdHead; entry != nullptr;) {
    InCallIdEnt* next = entry->next;
    visit(*entry->ntc);
    entry = next;
  }
}

}  // namespace qvl
