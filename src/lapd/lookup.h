// The checked ways from a link number, SAPI, CES or TEI to its control block.
#pragma once

#include <algorithm>
#include <optional>
#include <span>

#include "lapd/blocks.h"
#include "lapd/report.h"

namespace qvl::lapd {

namespace tables {

template <typename T>
T* entryAt(std::span<T> table, S32 index) {
  return index >= 0 && index < std::ssize(table) ? &table[index] : nullptr;
}

template <typename T>
T* blockIn(T** entry) {
  return entry != nullptr ? *entry : nullptr;
}

}  // namespace tables

// Each of these gives null, or nothing, where there is no such thing. Every frame takes them, so
// they are inline.

inline bool isLinkNumber(S32 lnkNmb) { return tables::entryAt(bdg.lnkTbl, lnkNmb) != nullptr; }

inline BdPhyLnkCb* linkOf(S32 lnkNmb) {
  return tables::blockIn(tables::entryAt(bdg.lnkTbl, lnkNmb));
}

inline std::optional<U8> slotOf(U8 sapi) {
  const auto slot = std::ranges::find(kSapiOfSlot, sapi) - kSapiOfSlot.begin();
  if (slot == std::ssize(kSapiOfSlot)) return std::nullopt;
  return static_cast<U8>(slot);
}

inline BdDlSapCb* bdGetSap(const BdPhyLnkCb& link, U8 sapi) {
  const std::optional<U8> slot = slotOf(sapi);
  return slot ? link.saps[*slot] : nullptr;
}

// CES 127 is the broadcast connection.
inline BdDlcCb* dlcOfCes(const BdDlSapCb& sap, U8 ces) {
  return ces == QVL_Q921_CES_BROADCAST ? sap.bcDlc
                                       : tables::blockIn(tables::entryAt(sap.dlcTbl, ces));
}

// The entry of teiTbl for a TEI. A DLSAP with one connection has one entry for all its TEIs.
inline BdDlcCb** teiSlot(const BdDlSapCb& sap, U8 tei) {
  const U8 lowest = sap.autoTei ? sap.lnk->lowDynTei : 0;
  if (tei < lowest || tei > kGroupTei) return nullptr;
  return tables::entryAt(sap.teiTbl, sap.nmbCes() == 1 ? 0 : tei - lowest);
}

// The connection in that entry, which need not hold the TEI. TEI 127 is the broadcast connection.
inline BdDlcCb* dlcOfTei(const BdDlSapCb& sap, U8 tei) {
  return tei == kGroupTei ? sap.bcDlc : tables::blockIn(teiSlot(sap, tei));
}

// The network side's entry for an automatic TEI.
inline BdTeiEnt* teiEntry(const BdPhyLnkCb& link, U8 tei) {
  return tables::entryAt(link.teiLst, tei - link.lowDynTei);
}

// The same for the primitives, each of which has its own texts for what it cannot find.

struct LinkFaults {
  Fault badNumber;
  Fault noLink;
  Fault notBound;  // only for findBoundLink
};

struct SapFaults {
  Fault badSapi;
  Fault noSap;
};

struct DlcFaults {
  LinkFaults link;
  SapFaults sap;
  Fault badCes;
};

using Where = std::source_location;

BdPhyLnkCb* findLink(S16 lnkNmb, const LinkFaults& faults, Where where = Where::current());
BdPhyLnkCb* findBoundLink(S16 lnkNmb, const LinkFaults& faults, Where where = Where::current());
// These two pass on the failure of the step before: they give null for null.
BdDlSapCb* findSap(const BdPhyLnkCb* link, U8 sapi, const SapFaults& faults,
                   Where where = Where::current());
BdDlcCb* findDlc(const BdDlSapCb* sap, U8 ces, const Fault& badCes, Where where = Where::current());
// A connection of a bound link.
BdDlcCb* findDlc(S16 lnkNmb, U8 sapi, U8 ces, const DlcFaults& faults,
                 Where where = Where::current());

}  // namespace qvl::lapd
