// Taking and returning control blocks.
#include "lapd/lifetime.h"

#include <algorithm>
#include <utility>

#include "lapd/output.h"
#include "lapd/ports.h"

namespace qvl::lapd {

constinit BdGlobCb bdg;

void EntryGuard::freeDeletedBlocks() {
  while (bdg.deletedSaps != nullptr) {
    freeSap(*std::exchange(bdg.deletedSaps, bdg.deletedSaps->nextDeleted));
  }
  while (bdg.deletedLinks != nullptr) {
    freeLink(*std::exchange(bdg.deletedLinks, bdg.deletedLinks->nextDeleted));
  }
}

BdDlcCb* bdGetDlc(BdDlSapCb& sap, U8 ces, U8 tei) {
  auto* dlc = takeBlock<BdDlcCb>();
  if (dlc == nullptr) {
    logFault({4135, "bdGetDlc(): SGetSBuf failed\n"}, kNoResources);
    return nullptr;
  }
  dlc->cb = sap.lnk;
  dlc->sap = &sap;
  dlc->ces = ces;
  dlc->tei = tei;
  dlc->state = dlc->releasedState();
  return dlc;
}

bool bdAllocTeiLst(BdPhyLnkCb& link) {
  if (link.lowDynTei == kGroupTei) return true;
  link.teiLst = takeTable<BdTeiEnt>(kGroupTei - link.lowDynTei);
  if (link.teiLst.empty()) logFault({4494, "bdAllocTeiLst(): SGetSBuf failed\n"}, kNoResources);
  return !link.teiLst.empty();
}

void freeSap(BdDlSapCb& sap) {
  constexpr const char* kText = "bdDelSap(): SPutSBuf failed\n";
  for (BdDlcCb* dlc : sap.dlcTbl) returnBlock(dlc, {4172, kText});
  returnTable(sap.dlcTbl, {4173, kText});
  returnTable(sap.teiTbl, {4174, kText});
  returnBlock(sap.bcDlc, {4175, kText});
  returnBlock(&sap, {4176, kText});
}

void freeLink(BdPhyLnkCb& link) {
  constexpr const char* kText = "bdDelMsap(): SPutSBuf failed\n";
  returnTable(link.teiLst, {4178, kText});
  returnBlock(&link, {4179, kText});
}

void bdDelSap(BdDlSapCb& sap) {
  if (sap.deleted) return;
  forEachDlcAndBroadcast(sap, [](BdDlcCb& dlc) {
    dropQueues(dlc);
    leaveOutputList(dlc);
  });
  sap.state = BdSapState::Unbound;
  sap.deleted = true;
  sap.lnk->saps[sap.slot] = nullptr;
  sap.nextDeleted = std::exchange(bdg.deletedSaps, &sap);
  bdg.dlcFree += sap.nmbCes();
  // Last, because the alarm that ends a congestion may lead back into the layer.
  for (BdDlcCb* dlc : sap.dlcTbl) checkLowWater(*dlc);
}

Result bdDelMsap(BdPhyLnkCb& link) {
  if (std::ranges::any_of(link.saps, [](const BdDlSapCb* sap) { return sap != nullptr; })) {
    return logFault({4177, "bdDelMsap(): not all Data Link SAPs has been deleted\n"});
  }
  if (link.isBound()) {
    if (link.macState == BdMacState::Up) LdLiMacDiscReq(&link.pst, link.lnkNmb, kNoMacReason);
    LdLiMacUbndReq(&link.pst, link.lnkNmb, kNoMacReason);
  }
  link.state = BdLnkState::Unbound;
  bdg.lnkTbl[link.lnkNmb] = nullptr;
  link.nextDeleted = std::exchange(bdg.deletedLinks, &link);
  return kOk;
}

}  // namespace qvl::lapd
