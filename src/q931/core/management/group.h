// NFAS groups: which interfaces a D channel controls, and which carry the D channels.
//
// A signalling interface belongs to the id in its `suId`. When a D channel moves to another span,
// the block stays listed under its former id too, for the members that still name that one.
#pragma once

#include "q931/core/management/reply.h"

namespace qvl {

// The signalling interface that belongs to this id, and is not merely listed under it.
InPcb* findOwnInterface(int id);

// Adding needs room, which `checkGroup` sees to; a member is listed once.
void addMember(InPcb& interface, int id);
void removeMember(InPcb& interface, int id);

constexpr bool isPrimary(const InDlSapCfg& cfg) { return cfg.nfas && cfg.suId == cfg.primSapId; }
constexpr bool isBackup(const InDlSapCfg& cfg) {
  return cfg.nfas && cfg.bkupPres && cfg.suId == cfg.bkupSapId;
}
constexpr bool carriesDChannel(const InDlSapCfg& cfg) {
  return !cfg.nfas || isPrimary(cfg) || isBackup(cfg);
}

// The D channels that served an interface before it is configured again.
struct FormerDChannels {
  U16 inOldPrimId = kNoInterface;
  U16 inOldBkupId = kNoInterface;
};

// `own` is the signalling interface that the record is applied to, if it is to an existing one.
FormerDChannels inFindOldInt(const InDlSapCfg& cfg, const InPcb* own);

// Whether the interface becomes the backup in the place of another.
bool replacesBackup(const InDlSapCfg& cfg, FormerDChannels former);

// Whether the interface's D channels exist and have room for it. `withDChannel`: the record
// configures a signalling interface too, which is `own` unless it is new.
Reason checkGroup(const InDlSapCfg& cfg, bool withDChannel, const InPcb* own);

// Enters the interface in its group, and gives up a D channel that it no longer carries.
void inPrcCtldPcbCfg(InCtldPcb& ctld, const InDlSapCfg& cfg, FormerDChannels former);

// The id has no signalling interface any more. One that belonged to it is unbound and removed.
void dropDChannel(int id);

}  // namespace qvl
