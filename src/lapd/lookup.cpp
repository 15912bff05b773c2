// The checked ways from a link number, SAPI, CES or TEI to its control block.
#include "lapd/lookup.h"

namespace qvl::lapd {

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
