#include "q931/core/call_references.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <utility>

#include "q931/call/offering.h"
#include "q931/core/link_list.h"
#include "q931/core/memory.h"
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

// Below this many calls a link walks its list, which costs less than the index's block.
constexpr U16 kIndexedCalls = 8;

}  // namespace

// A block of the bucket of 256 octets.
struct CallRefChains {
  static constexpr std::size_t kChains = 31;
  static std::size_t chainOf(U16 callRef) { return callRef % kChains; }

  InCallRefEnt* largest = nullptr;  // where a new reference mostly goes, ours or the peer's
  std::array<InCallRefEnt*, kChains> heads{};
};

CallRefIndex::~CallRefIndex() {
  if (chains != nullptr) returnMemory(chains, sizeof(CallRefChains));
}

namespace {

void chain(CallRefChains& index, InCallRefEnt& entry) {
  InCallRefEnt*& head = index.heads[CallRefChains::chainOf(entry.callRef)];
  entry.sameChain = head;
  head = &entry;
}

// With the block to spare, the link's calls are indexed from now on.
void buildIndex(InCb& link) {
  void* memory = takeMemory(sizeof(CallRefChains));
  if (memory == nullptr) return;
  auto* index = new (memory) CallRefChains{};
  for (InCallRefEnt* entry = link.crHead; entry != nullptr; entry = entry->next) {
    chain(*index, *entry);
    index->largest = entry;
  }
  link.crIndex.chains = index;
}

void enterInList(InCb& link, InCallRefEnt& entry) {
  CallRefChains* index = link.crIndex.chains;
  if (index == nullptr) {
    linkAfter(link.crHead, lastBelow(link, entry.callRef), entry);
    if (++link.nmbCr >= kIndexedCalls) buildIndex(link);
    return;
  }
  InCallRefEnt* before = index->largest;
  while (before != nullptr && before->callRef >= entry.callRef) before = before->prev;
  linkAfter(link.crHead, before, entry);
  if (entry.next == nullptr) index->largest = &entry;
  chain(*index, entry);
  ++link.nmbCr;
}

// The index goes with the link's last call.
void leaveList(InCb& link, InCallRefEnt& entry) {
  if (CallRefChains* index = link.crIndex.chains) {
    InCallRefEnt** chained = &index->heads[CallRefChains::chainOf(entry.callRef)];
    while (*chained != &entry) chained = &(*chained)->sameChain;
    *chained = entry.sameChain;
    if (index->largest == &entry) index->largest = entry.prev;
  }
  unlink(link.crHead, entry);
  if (--link.nmbCr == 0 && link.crIndex.chains != nullptr) {
    returnMemory(std::exchange(link.crIndex.chains, nullptr), sizeof(CallRefChains));
  }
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
  enterInList(link, call.callRefEnt);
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
  if (const CallRefChains* index = link.crIndex.chains) {
    // A new reference mostly lies above all in use, and the newest call mostly has the largest: no
    // chain is walked through other calls' blocks to learn that a reference is free, nor the
    // chains' heads read to find the newest call.
    const InCallRefEnt* largest = index->largest;
    if (largest == nullptr || callRef > largest->callRef) return nullptr;
    if (callRef == largest->callRef) return index->largest;
    InCallRefEnt* entry = index->heads[CallRefChains::chainOf(callRef)];
    while (entry != nullptr && entry->callRef != callRef) entry = entry->sameChain;
    return entry;
  }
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
  leaveList(*link, call.callRefEnt);
}

}  // namespace qvl
