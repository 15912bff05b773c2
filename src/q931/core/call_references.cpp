#include "q931/core/call_references.h"

#include <algorithm>

#include "q931/call/offering.h"
#include "q931/core/link_list.h"
#include "q931/core/report.h"
#include "q931/core/statistics.h"

namespace qvl {
namespace {

// The last entry whose reference is below `callRef`.
InCallRefEnt* lastBelow(const InCb& link, U32 callRef) {
  InCallRefEnt* last = nullptr;
  for (InCallRefEnt* entry = link.crHead; entry != nullptr && entry->callRef < callRef;
       entry = entry->next) {
    last = entry;
  }
  return last;
}

// An active call is counted on the interface of its link.
void changeLink(InNtc& call, InCb& link) {
  const bool active = call.state == CallState::Active;
  if (active) countNoLongerActive(call);
  call.cb = &link;
  if (active) countActive(call);
}

template <typename Test>
std::optional<U16> nextReference(InCb& link, Test isTaken) {
  const U16 flag = link.interface->crLen == QVL_Q931_CALL_REF_PRIMARY_RATE ? 0x8000 : 0x80;
  const U16 largest = flag - 1;

  U16 value = link.crCnt = (link.crCnt + 1) & largest;
  for (U16 tries = 0; tries < largest; ++tries, value = (value + 1) & largest) {
    if (value == 0) value = 1;
    const U16 callRef = flag | value;
    if (!isTaken(callRef) && inFindBcastNtc(*link.interface, callRef) == nullptr) {
      link.crCnt = value;
      return callRef;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<U16> inGetCalRef(InCb& link) {
  return nextReference(link,
                       [&](U16 callRef) { return inFindCallRefEnt(link, callRef) != nullptr; });
}

std::optional<U16> referenceForOffer(InCb& link) {
  return nextReference(link, [&](U16 callRef) {
    return std::ranges::any_of(link.interface->cbLst, [callRef](const InCb* terminal) {
      return terminal != nullptr && inFindCallRefEnt(*terminal, callRef) != nullptr;
    });
  });
}

Result inInsCallRefEnt(InCb& link, U16 callRef, InNtc& call) {
  if (isGone(call) || isGone(link)) return kFailed;
  const InCallRefEnt* holder = inFindCallRefEnt(link, callRef);
  if (holder != nullptr && holder->ntc != &call) {
    return logFault(14375, callRef, "inInsCallRefEnt() failed, Invalid call reference passed.");
  }

  dropCallReference(call);
  call.callRefEnt = {.link = &link, .ntc = &call, .callRef = callRef};
  linkAfter(link.crHead, lastBelow(link, callRef), call.callRefEnt);
  ++link.nmbCr;
  call.callRef = callRef;
  changeLink(call, link);
  return kOk;
}

Result attachToLink(InNtc& call, InCb& link) {
  if (call.callRefEnt.link != nullptr && call.callRefEnt.link != &link) {
    return inInsCallRefEnt(link, call.callRef, call);
  }
  changeLink(call, link);
  return kOk;
}

InCallRefEnt* firstCallRefFrom(const InCb& link, U32 callRef) {
  const InCallRefEnt* before = lastBelow(link, callRef);
  return before != nullptr ? before->next : link.crHead;
}

InCallRefEnt* inFindCallRefEnt(const InCb& link, U16 callRef) {
  InCallRefEnt* entry = firstCallRefFrom(link, callRef);
  return entry != nullptr && entry->callRef == callRef ? entry : nullptr;
}

InCallRefEnt* inGetNthCallRefEnt(const InCb& link, U16 position) {
  return entryAt(link.crHead, position);
}

Result inRemCallRef(InCb& link, U16 callRef) {
  if (link.nmbCr == 0) return kOk;
  const InCallRefEnt* entry = inFindCallRefEnt(link, callRef);
  if (entry == nullptr) {
    return logFault(14377, callRef, "inRemCallRef() failed, unable to access call table entry.");
  }
  dropCallReference(*entry->ntc);
  return kOk;
}

void dropCallReference(InNtc& call) {
  InCb* link = call.callRefEnt.link;
  if (link == nullptr) return;
  unlink(link->crHead, call.callRefEnt);
  --link->nmbCr;
}

}  // namespace qvl
