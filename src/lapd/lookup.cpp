// The checked ways from a link number, SAPI, CES or TEI to its control block.
#include "lapd/lookup.h"

#include <algorithm>

namespace qvl::lapd {
namespace {

template <typename T>
T* entryAt(std::span<T> table, S32 index) {
  return index >= 0 && index < std::ssize(table) ? &table[index] : nullptr;
}

template <typename T>
T* blockIn(T** entry) {
  return entry != nullptr ? *entry : nullptr;
}

}  // namespace

bool isLinkNumber(S32 lnkNmb) { return entryAt(bdg.lnkTbl, lnkNmb) != nullptr; }

BdPhyLnkCb* linkOf(S32 lnkNmb) { return blockIn(entryAt(bdg.lnkTbl, lnkNmb)); }

std::optional<U8> slotOf(U8 sapi) {
  const auto slot = std::ranges::find(kSapiOfSlot, sapi) - kSapiOfSlot.begin();
  if (slot == std::ssize(kSapiOfSlot)) return std::nullopt;
  return static_cast<U8>(slot);
}

BdDlSapCb* bdGetSap(const BdPhyLnkCb& link, U8 sapi) {
  const std::optional<U8> slot = slotOf(sapi);
  return slot ? link.saps[*slot] : nullptr;
}

BdDlcCb* dlcOfCes(const BdDlSapCb& sap, U8 ces) {
  return ces == QVL_Q921_CES_BROADCAST ? sap.bcDlc : blockIn(entryAt(sap.dlcTbl, ces));
}

BdDlcCb** teiSlot(const BdDlSapCb& sap, U8 tei) {
  const U8 lowest = sap.autoTei ? sap.lnk->lowDynTei : 0;
  if (tei < lowest || tei > kGroupTei) return nullptr;
  return entryAt(sap.teiTbl, sap.nmbCes() == 1 ? 0 : tei - lowest);
}

BdDlcCb* dlcOfTei(const BdDlSapCb& sap, U8 tei) {
  return tei == kGroupTei ? sap.bcDlc : blockIn(teiSlot(sap, tei));
}

BdTeiEnt* teiEntry(const BdPhyLnkCb& link, U8 tei) {
  return entryAt(link.teiLst, tei - link.lowDynTei);
}

BdPhyLnkCb* findLink(S16 lnkNmb, const LinkFaults& faults, Where where) {
  BdPhyLnkCb* link = linkOf(lnkNmb);
  if (link == nullptr) {
    logFault(isLinkNumber(lnkNmb) ? faults.noLink : faults.badNumber, lnkNmb, where);
  }
  return link;
}

BdPhyLnkCb* findBoundLink(S16 lnkNmb, const LinkFaults& faults, Where where) {
  BdPhyLnkCb* link = findLink(lnkNmb, faults, where);
  if (link == nullptr || link->isBound()) return link;
  logFault(faults.notBound, raw(link->state), where);
  return nullptr;
}

BdDlSapCb* findSap(const BdPhyLnkCb* link, U8 sapi, const SapFaults& faults, Where where) {
  if (link == nullptr) return nullptr;
  BdDlSapCb* sap = bdGetSap(*link, sapi);
  if (sap == nullptr) logFault(slotOf(sapi) ? faults.noSap : faults.badSapi, sapi, where);
  return sap;
}

BdDlcCb* findDlc(const BdDlSapCb* sap, U8 ces, const Fault& badCes, Where where) {
  if (sap == nullptr) return nullptr;
  BdDlcCb* dlc = dlcOfCes(*sap, ces);
  if (dlc == nullptr) logFault(badCes, ces, where);
  return dlc;
}

BdDlcCb* findDlc(S16 lnkNmb, U8 sapi, U8 ces, const DlcFaults& faults, Where where) {
  const BdPhyLnkCb* link = findBoundLink(lnkNmb, faults.link, where);
  return findDlc(findSap(link, sapi, faults.sap, where), ces, faults.badCes, where);
}

}  // namespace qvl::lapd
