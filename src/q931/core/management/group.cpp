/*
 * Checks and updates the membership of NFAS groups when an interface is configured. Each D
 * channel's block lists the interfaces it controls in `ctldLst`, where kNoInterface marks a free
 * place and `nmbCtld` counts the others. The order of calls matters: checkGroup() and
 * inFindOldInt() change nothing and must run while the old `sigId` still stands, and
 * inPrcCtldPcbCfg() then enters the interface relying on what was checked. It has no way to
 * refuse, and addMember() does nothing when a list is full.
 */
#include "q931/core/management/group.h"

#include <algorithm>

#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/management/teardown.h"

namespace qvl {
namespace {

// Lack of room in a list is refused with this reason too; the code tells the cases apart.
constexpr Reason kMissing = QVL_REASON_INVALID_SAP;

// For kNoInterface this is true whenever a place is free, so callers must rule that id out where
// it matters.
bool hasMember(const InPcb& interface, int id) {
  return std::ranges::find(interface.ctldLst, id) != interface.ctldLst.end();
}

// A list keeps the size that it was taken with, whatever limit is configured later.
Reason checkRoom(std::size_t members, std::size_t limit, std::size_t size, S32 codeWhenFull,
                 int id) {
  // The code tells which bound was hit. With 5 members, a limit of 10 and a list of 4, the list is
  // too small and 14239 becomes 14238; with a limit of 4 it stays 14239.
  if (members <= std::min(limit, size)) return kDone;
  return refuse(kMissing, members > limit ? codeWhenFull : codeWhenFull - 1, id,
                "inPrcCtldPcbCfg failed,Unable to Configure CtldPcb");
}

Reason checkRoomIn(const InPcb& interface, S32 codeWhenFull, int id) {
  // An interface that is already listed takes no new place, so it can be configured again in a
  // full group.
  if (hasMember(interface, id)) return kDone;
  return checkRoom(interface.nmbCtld + 1U, interface.maxCtld, interface.ctldLst.size(),
                   codeWhenFull, id);
}

// The backup lists itself and all members of the primary.
Reason checkRoomInBackup(const InDlSapCfg& cfg, const InPcb& primary, const InPcb* own) {
  const bool hasList = own != nullptr && !own->ctldLst.empty();
  const auto isMissing = [&](int id) {
    return id != kNoInterface && !(hasList && hasMember(*own, id));
  };
  // Counts the union of both lists. If the primary lists 0, 1 and 2 and the backup 1 and 3, then 0
  // and 2 are missing, and with the backup's own two that makes 4.
  std::size_t members = std::ranges::count_if(primary.ctldLst, isMissing);
  if (hasList) members += own->nmbCtld;
  // If the primary lists the interface, the count above has covered it already.
  if (!hasMember(primary, cfg.suId) && isMissing(cfg.suId)) ++members;
  return checkRoom(members, cfg.nmbCtldIntf, hasList ? own->ctldLst.size() : cfg.nmbCtldIntf, 14242,
                   cfg.suId);
}

Reason refuseWithoutPrimary(const InDlSapCfg& cfg) {
  if (findCtld(cfg.suId) != nullptr) {
    return refuse(kMissing, 14224, cfg.primSapId,
                  "inFindOldInt() failed, Unable to Access Signalling Interface");
  }
  if (isBackup(cfg)) {
    return refuse(kMissing, 14226, cfg.primSapId, "inCtldPcbCfgHandler failed, invalid sap id");
  }
  return refuse(kMissing, 14237, cfg.primSapId,
                "inPrcCtldPcbCfg() failed,Unable to Access Signalling Interface");
}

Reason refuseWithoutBackup(int id) {
  return refuse(kMissing, 14240, id, "inPrcCtldPcbCfg() failed,Unable to Access bkup Interface");
}

// The backup that the primary names has carried the group alone since the primary was deleted.
bool hasInherited(const InPcb& backup, const InPcb& primary) {
  return backup.nfas && backup.suId == primary.bkupId && backup.suId == backup.primId &&
         !backup.bkupCfg;
}

// A primary added again after its deletion takes its group back from the backup that inherited
// it, and returns as its standby, as after a switch-over to the backup. Left apart, each carried a
// group of its own: the primary served no member, and took nothing over when the backup's link was
// lost.
void rejoinGroup(InPcb& primary, InPcb& backup) {
  // From here on hasInherited() is false, so configuring the primary once more does not repeat
  // this.
  backup.primId = primary.suId;
  backup.bkupCfg = true;
  // The loop walks the backup's list and adds only to the primary's. The primary enters the
  // backup's list afterwards.
  for (InCtldPcb* member : interfacesOf(backup)) {
    member->sigId = primary.suId;
    addMember(primary, member->ctldId);
  }
  addMember(backup, primary.suId);
}

}  // namespace

InPcb* findOwnInterface(int id) {
  // A block with `suId` 3 that is still listed under 1 is found for 3, but not for 1.
  InPcb* interface = findInterface(id);
  return interface != nullptr && interface->suId == id ? interface : nullptr;
}

void addMember(InPcb& interface, int id) {
  // Takes the first free place, so gaps left by removals are filled and the list has no order.
  const auto place = std::ranges::find(interface.ctldLst, kNoInterface);
  if (hasMember(interface, id) || place == interface.ctldLst.end()) return;
  *place = static_cast<U16>(id);
  ++interface.nmbCtld;
}

void removeMember(InPcb& interface, int id) {
  const auto place = std::ranges::find(interface.ctldLst, id);
  // Without the test for kNoInterface, a free place would match and the count would drop though no
  // member left.
  if (id == kNoInterface || place == interface.ctldLst.end()) return;
  *place = kNoInterface;
  --interface.nmbCtld;
}

FormerDChannels inFindOldInt(const InDlSapCfg& cfg, const InPcb* own) {
  const InCtldPcb* ctld = findCtld(cfg.suId);
  if (ctld == nullptr || !cfg.nfas) return {};

  // An interface outside a group was its own D channel, so its own id is given as the former
  // primary.
  FormerDChannels former{.inOldPrimId = static_cast<U16>(ctld->nfas ? ctld->sigId : ctld->ctldId)};
  const InPcb* primary = findInterface(former.inOldPrimId);
  if (primary == nullptr) return former;
  // A primary's own record does not take the D channel from its backup.
  if (primary == own) {
    if (cfg.bkupPres) former.inOldBkupId = cfg.bkupSapId;
  } else if (primary->bkupCfg) {
    former.inOldBkupId = primary->bkupId;
  }
  return former;
}

bool replacesBackup(const InDlSapCfg& cfg, FormerDChannels former) {
  return isBackup(cfg) && former.inOldBkupId != kNoInterface && former.inOldBkupId != cfg.suId &&
         former.inOldBkupId != cfg.primSapId;
}

Reason checkGroup(const InDlSapCfg& cfg, bool withDChannel, const InPcb* own) {
  if (!cfg.nfas) {
    // Outside a group the interface needs a D channel of its own, either from this record or
    // already there.
    if (withDChannel || findOwnInterface(cfg.suId) != nullptr) return kDone;
    return refuse(kMissing, 14222, cfg.suId,
                  "inPrcChanCfg() failed, Unable to Access Signalling Interface.");
  }
  if (cfg.suId == kNoInterface) return kMissing;
  if (cfg.bkupPres && (cfg.bkupSapId >= inLayer.nmbLnks || cfg.bkupSapId == cfg.primSapId)) {
    return refuseWithoutBackup(cfg.bkupSapId);
  }
  if (isPrimary(cfg) && withDChannel) return kDone;

  const InPcb* primary = findInterface(cfg.primSapId);
  // A block that is itself being configured cannot be the primary that it is to join.
  if (primary == nullptr || primary == own) return refuseWithoutPrimary(cfg);
  if (isPrimary(cfg)) return kDone;
  if (const Reason refusal = checkRoomIn(*primary, 14239, cfg.suId)) return refusal;

  // The interface becomes the backup if there is none, if it is that already, or if its record
  // brings a D channel and displaces the former one. Otherwise it is checked as a plain member,
  // which needs room in the primary and in the existing backup.
  const bool becomesBackup =
      isBackup(cfg) && (!primary->bkupCfg || primary->bkupId == cfg.suId ||
                        (withDChannel && replacesBackup(cfg, inFindOldInt(cfg, own))));
  if (becomesBackup) {
    if (!withDChannel) own = findOwnInterface(cfg.suId);
    if (!withDChannel && own == nullptr) return refuseWithoutBackup(cfg.suId);
    return checkRoomInBackup(cfg, *primary, own);
  }
  if (!primary->bkupCfg) return kDone;
  const InPcb* backup = findInterface(primary->bkupId);
  if (backup == nullptr) return refuseWithoutBackup(primary->bkupId);
  return checkRoomIn(*backup, 14244, cfg.suId);
}

void inPrcCtldPcbCfg(InCtldPcb& ctld, const InDlSapCfg& cfg, FormerDChannels former) {
  const S16 id = ctld.ctldId;
  // The caller has set `sigId` already, and checkGroup() has seen to it that the block exists.
  InPcb& primary = *findInterface(ctld.sigId);
  if (isBackup(cfg) && !primary.bkupCfg) {
    primary.bkupCfg = true;
    primary.bkupId = id;
  }
  InPcb* backup = primary.bkupCfg ? findInterface(primary.bkupId) : nullptr;
  if (backup != nullptr && isPrimary(cfg) && hasInherited(*backup, primary)) {
    rejoinGroup(primary, *backup);
  }

  for (InPcb* other : inLayer.inPcbLst) {
    // Leaves every other group, but passes over a block of its own, which is dropped further down
    // if it is no longer used.
    if (other != nullptr && other != &primary && other != backup && other->suId != id) {
      removeMember(*other, id);
    }
  }
  addMember(primary, id);
  if (backup != nullptr && !isPrimary(cfg)) {
    addMember(*backup, id);
    // A new backup must know the whole group to take it over. If primary 0 lists 0, 1 and 2, and 2
    // becomes the backup, its empty list becomes 2, 0, 1.
    if (backup->suId == id) {
      for (const InCtldPcb* member : interfacesOf(primary)) addMember(*backup, member->ctldId);
    }
  }

  const InPcb* listed = findInterface(id);
  const bool wasDChannel =
      former.inOldPrimId == id || (former.inOldBkupId == id && !primary.bkupCfg);
  // Interface 3, once on its own and now a member under primary 0, loses its block here. A block
  // that now serves as the group's primary or backup is kept.
  if (wasDChannel && listed != &primary && listed != backup) dropDChannel(id);
  // Overrides the in-service state that inCtldPcbCfgHandler() may have set just before.
  if (!primary.dlPerm) ctld.state = InCtldState::OutOfService;
}

void dropDChannel(int id) {
  static constexpr const char* kText = "inPrcCtldPcbCfg() failed, unable to release memory.";
  static constexpr ReleaseFault kLinkFault{14245, kText};
  static constexpr ReleaseFault kInterfaceFault{14247, kText};

  if (InPcb* own = findOwnInterface(id)) {
    requestUnbind(*own);
    removeInterface(*own, kInterfaceFault, kLinkFault);
  } else if (findInterface(id) != nullptr) {
    // The block belongs to another id and lives on there, so only this entry is cleared.
    inLayer.inPcbLst[id] = nullptr;
  }
}

}  // namespace qvl
