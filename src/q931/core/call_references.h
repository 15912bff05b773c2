// The calls of a data link, by their call references.
#pragma once

#include <optional>

#include "q931/core/call_block.h"

namespace qvl {

// A reference, with its flag bit, that no call of the link and no broadcast offer has. It is not
// yet entered in the list.
std::optional<U16> inGetCalRef(InCb& link);
// The same for an offer to all terminals, whose reference must be free on each of their links.
std::optional<U16> referenceForOffer(InCb& link);

// Puts the call on the link under that reference, in place of any it had. Fails, logs and changes
// nothing if another call has it there.
Result inInsCallRefEnt(InCb& link, U16 callRef, InNtc& call);

// Makes `link` the call's data link, and takes its reference along if that is in a list.
Result attachToLink(InNtc& call, InCb& link);

InCallRefEnt* inFindCallRefEnt(const InCb& link, U16 callRef);
InCallRefEnt* inGetNthCallRefEnt(const InCb& link, U16 position);

Result inRemCallRef(InCb& link, U16 callRef);
// Takes the call's reference off the list that it is in, if any.
void dropCallReference(InNtc& call);

// The first entry whose reference is not below `callRef`.
InCallRefEnt* firstCallRefFrom(const InCb& link, U32 callRef);

// Visits each call of the link once, by ascending reference. The visitor may free or move any.
template <typename Visit>
void forEachCall(InCb& link, Visit visit) {
  for (InCallRefEnt* entry = link.crHead; entry != nullptr;) {
    InCallRefEnt* next = entry->next;
    const U16 visited = entry->callRef;
    visit(Call(*entry->ntc, link));
    entry = next == nullptr || next->link == &link ? next : firstCallRefFrom(link, visited + 1U);
  }
}

}  // namespace qvl
