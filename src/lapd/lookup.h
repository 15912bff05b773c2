// The checked ways from a link number, SAPI, CES or TEI to its control block.
#pragma once

#include <optional>

#include "lapd/blocks.h"
#include "lapd/report.h"

namespace qvl::lapd {

// Each of these gives null, or nothing, where there is no such thing.

bool isLinkNumber(S32 lnkNmb);
BdPhyLnkCb* linkOf(S32 lnkNmb);
std::optional<U8> slotOf(U8 sapi);
BdDlSapCb* bdGetSap(const BdPhyLnkCb& link, U8 sapi);
// CES 127 is the broadcast connection.
BdDlcCb* dlcOfCes(const BdDlSapCb& sap, U8 ces);
// The entry of teiTbl for a TEI. A DLSAP with one connection has one entry for all its TEIs.
BdDlcCb** teiSlot(const BdDlSapCb& sap, U8 tei);
// The connection in that entry, which need not hold the TEI. TEI 127 is the broadcast connection.
BdDlcCb* dlcOfTei(const BdDlSapCb& sap, U8 tei);
// The network side's entry for an automatic TEI.
BdTeiEnt* teiEntry(const BdPhyLnkCb& link, U8 tei);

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
