/*
 * Turns the numbers that arrive with requests into pointers to configured blocks, all reached
 * through the tables of the shared inLayer. Every table read passes one range check, so an id out
 * of range and an empty entry both come back as null. The quiet finders rest directly on that
 * check; the functions after them add a log entry, a reason code, or the choice between the two D
 * channels of a group. That choice goes by the links' bkupState, so its answer can change from one
 * call to the next.
 */
#include "q931/core/lookup.h"

#include <utility>

#include "interfaces/dat/dat.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// Both halves are needed: cmp_less compares true values, so -1 is less than any size and only the
// first test keeps it out.
bool isIndexOf(const auto& table, int index) {
  return index >= 0 && std::cmp_less(index, table.size());
}

auto* entryOf(const auto& table, int index) {
  return isIndexOf(table, index) ? table[index] : nullptr;
}

}  // namespace

InTSap* findSap(int spId) { return entryOf(inLayer.inTSapLst, spId); }
InPcb* findInterface(int id) { return entryOf(inLayer.inPcbLst, id); }
InCtldPcb* findCtld(int id) { return entryOf(inLayer.inCtldPcbLst, id); }

InCb* findLink(const InPcb& interface, int ces) {
  // A negative ces passes this comparison and is stopped in entryOf.
  return ces < interface.nmbCes ? entryOf(interface.cbLst, ces) : nullptr;
}

InBChan* findChannel(const InCtldPcb& ctld, int number) {
  // Numbers count from firstChnl: if that is 1, channel 1 has index 0, and channel 0 gives -1 and
  // so null.
  const int index = number - ctld.firstChnl;
  return isIndexOf(ctld.bChan, index) ? &ctld.bChan[index] : nullptr;
}

// This table holds the profiles themselves, not pointers, so a number in range gives a profile
// even if none was ever configured there.
InBearProf* findBearerProfile(int number) {
  return isIndexOf(inLayer.inBearProfLst, number) ? &inLayer.inBearProfLst[number] : nullptr;
}

InTSap* inGetSapPtr(S16 spId) {
  InTSap* sap = findSap(spId);
  if (sap == nullptr) {
    // 14390 stands for an id outside the table, 14391 for one inside it whose entry is empty.
    logFault(isIndexOf(inLayer.inTSapLst, spId) ? 14391 : 14390, spId,
             "inGetSapPtr() failed, invalid suid.");
  }
  return sap;
}

InCb* inGetCBPtr(S16 suId, U8 ces) {
  if (ces == kBroadcastCes) ces = 0;
  const InPcb* interface = findInterface(suId);
  if (interface == nullptr) {
    logFault(isIndexOf(inLayer.inPcbLst, suId) ? 14393 : 14392, suId,
             "inGetCBPtr() failed, invalid suid.");
    return nullptr;
  }
  if (ces >= interface->nmbCes) {
    logFault(14394, ces, "inGetCBPtr() failed, invalid ces value.");
    return nullptr;
  }
  InCb* link = findLink(*interface, ces);
  if (link == nullptr) logFault(14395, ces, "inGetCBPtr() failed, invalid suid.");
  return link;
}

InPcb* findSignallingInterface(const InCtldPcb& ctld) {
  return findInterface(ctld.nfas ? ctld.sigId : ctld.ctldId);
}

U16 inGetPcb(S16 id, InCtldPcb*& ctld, InPcb*& interface) {
  interface = nullptr;
  ctld = findCtld(id);
  if (ctld == nullptr) {
    logBadParameter(14250, id, "inGetPcb() failed,unable to access DLSAP.");
    return QVL_REASON_INVALID_SAP;
  }
  interface = findSignallingInterface(*ctld);
  // The lookup above leads to the primary. A request that names the backup D channel itself must
  // reach that interface instead: with bkupId 3, id 3 ends at interface 3.
  if (ctld->nfas && interface != nullptr && interface->bkupCfg && interface->bkupId == id) {
    interface = findInterface(id);
  }
  if (interface == nullptr) {
    logBadParameter(14251, id, "InGetPcb() failed, unable to access DLSAP.");
    return QVL_REASON_INVALID_SAP;
  }
  return QVL_REASON_NONE;
}

U16 InGetCb(const InCtldPcb& ctld, const InPcb& interface, U8 ces, InCb*& link) {
  link = nullptr;
  // A caller has to test `link` as well as the reason, since success can come with null here.
  if (interface.nfas && interface.suId != ctld.ctldId) return QVL_REASON_NONE;
  link = findLink(interface, ces);
  if (link != nullptr) return QVL_REASON_NONE;
  logBadParameter(14252, ces, "InGetCb() failed, unable to access SAP.");
  return QVL_REASON_INVALID_SAP;
}

U16 inGetBkup(const InPcb& interface, InCb*& link) {
  link = nullptr;
  if (!interface.hasBackup()) return QVL_REASON_INVALID_SAP;
  link = inGetCBPtr(interface.partnerId(), 0);
  if (link != nullptr) return QVL_REASON_NONE;
  logBadParameter(14253, interface.partnerId(), "inGetBkup() failed, invalid ces.");
  return QVL_REASON_INVALID_SAP;
}

InCb* inGetSigCb(const InPcb& interface) {
  InCb* link = inGetCBPtr(interface.suId, 0);
  if (link == nullptr) {
    logFault(14379, interface.suId, "inGetSigCb() failed, unable to access control block.");
    return nullptr;
  }
  // The interface's own link goes first, and the partner is tried only with a backup configured. A
  // sole link that is not Active therefore gives null too.
  if (link->bkupState == InDChBkupState::Active) return link;
  if (!interface.bkupCfg) return nullptr;

  const S16 partnerId = interface.partnerId();
  if (findInterface(partnerId) == nullptr) {
    logFault(14380, partnerId, "inGetSigCb() failed, unable to access DLSAP.");
    return nullptr;
  }
  InCb* partner = inGetCBPtr(partnerId, 0);
  if (partner == nullptr) {
    logFault(14381, partnerId, "inGetSigCb() failed, unable to access control block.");
    return nullptr;
  }
  return partner->bkupState == InDChBkupState::Active ? partner : nullptr;
}

InterfaceList::InterfaceList(const InPcb& interface) {
  if (!interface.nfas) {
    add(interface.suId);
    return;
  }
  for (const U16 id : interface.ctldLst) {
    if (id != kNoInterface) add(id);
  }
}

void InterfaceList::add(int id) {
  InCtldPcb* ctld = findCtld(id);
  // Ids without a configured block are skipped, so size_ can be smaller than the group. The array
  // is not initialised beyond size_.
  if (ctld != nullptr && size_ < members_.size()) members_[size_++] = ctld;
}

}  // namespace qvl
