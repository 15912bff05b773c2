#include "q931/core/call_identities.h"

#include <algorithm>

#include "q931/core/link_list.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

std::span<const U8> identityOctets(const TknStr24& identity) {
  return {identity.val, std::min<std::size_t>(identity.len, sizeof identity.val)};
}

int compare(const InCallIdEnt& entry, const TknStr24& identity) {
  return inCmpCallId(identityOctets(entry.ntc->callId), identityOctets(identity));
}

void insertAfter(InCb& link, InCallIdEnt* before, InCallIdEnt& entry) {
  entry.link = &link;
  linkAfter(link.callIdHead, before, entry);
  ++link.nmbCallId;
}

}  // namespace

int inCmpCallId(std::span<const U8> first, std::span<const U8> second) {
  if (first.size() != second.size()) {
    return static_cast<int>(first.size()) - static_cast<int>(second.size());
  }
  const auto [ours, theirs] = std::ranges::mismatch(first, second);
  return ours == first.end() ? 0 : *ours - *theirs;
}

CallIdSearch inSearchCallId(S16 suId, const TknStr24& identity) {
  const InPcb* interface = findInterface(suId);
  if (interface == nullptr) return {nullptr, QVL_CAUSE_DESTINATION_OUT_OF_ORDER};

  U8 cause = QVL_CAUSE_NO_CALL_SUSPENDED;
  for (const InCb* link : interface->cbLst) {
    if (link == nullptr) continue;
    for (InCallIdEnt* entry = link->callIdHead; entry != nullptr; entry = entry->next) {
      if (compare(*entry, identity) == 0) return {entry, QVL_CAUSE_CALL_IDENTITY_IN_USE};
      cause = QVL_CAUSE_CALL_IDENTITY_UNKNOWN;
    }
  }
  return {nullptr, cause};
}

void inInsCallId(InCb& link, const TknStr24& identity, InNtc& call) {
  if (isGone(call) || isGone(link)) return;
  if (call.callIdEnt.link != nullptr) inRemCallId(call.callIdEnt);
  call.callId = identity;
  call.callId.pres = QVL_PRESENT;
  call.callIdEnt.ntc = &call;

  InCallIdEnt* last = nullptr;
  for (InCallIdEnt* entry = link.callIdHead; entry != nullptr; entry = entry->next) {
    const int order = compare(*entry, identity);
    if (order > 0) inInsCallIdBefore(link, *entry, call.callIdEnt);
    if (order >= 0) return;
    last = entry;
  }
  insertAfter(link, last, call.callIdEnt);
}

void inInsCallIdBefore(InCb& link, InCallIdEnt& existing, InCallIdEnt& entry) {
  insertAfter(link, existing.prev, entry);
}

Result inRemCallId(InCallIdEnt& entry) {
  InCb* link = entry.link;
  if (link == nullptr) return logFault(14769, 0, "inRemCallId() failed, call id not found in tbl.");
  unlink(link->callIdHead, entry);
  --link->nmbCallId;
  return kOk;
}

InCallIdEnt* inGetCalEntry(const InCb& link, U16 position) {
  if (position > link.nmbCallId) {
    logFault(14368, position, "inGetCalEntry() failed, invalid index value.");
  }
  return entryAt(link.callIdHead, position);
}

}  // namespace qvl
