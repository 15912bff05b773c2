// A physical link's dealings with the physical layer: binding, connecting and resetting.
#include "lapd/link.h"

#include <algorithm>

#include "lapd/connection.h"
#include "lapd/output.h"
#include "lapd/ports.h"
#include "lapd/report.h"
#include "lapd/tei_management.h"
#include "lapd/timers.h"

namespace qvl::lapd {
namespace {

constexpr S16 kManagementSuId = 127;
constexpr MacConParm kConnectParameters{6, 4, 5, 1, 256};

}  // namespace

void bindLink(BdPhyLnkCb& link) {
  if (link.isBound()) return;
  link.state = BdLnkState::BindPending;
  link.macFrmCnt = 0;  // management can send a frame on an unbound link
  link.bndRetry = link.bndRetries;
  bdStartBndTmr(link);
  LdLiMacBndReq(&link.pst, link.lnkNmb, link.lnkNmb);
}

void bindFailed(BdPhyLnkCb& link) {
  bdStopBndTmr(link);
  link.state = BdLnkState::Unbound;
  bdNmReport(about(link), alarms::kBindFailed);
  bdFailAwaitedEstablishments(link);
}

void unbindLink(BdPhyLnkCb& link) {
  // A bind under way is withdrawn, with the establishments that wait for it: the physical layer's
  // late confirm finds the link unbound, and binds nothing.
  if (!link.isBound() && link.state != BdLnkState::BindPending) return;
  bdStopBndTmr(link);
  link.state = BdLnkState::Unbound;
  link.macFrmCnt = 0;  // an unbound link takes no data confirm, so this credit would never return
  // Nor does it hear of its line: bound again, it asks for the line before it sends on it.
  link.macState = BdMacState::Down;
  link.lineHeard = false;
  bdStopConTmr(link);
  LdLiMacUbndReq(&link.pst, link.lnkNmb, kNoMacReason);
  // The removes of an earlier unbind that have not left are owed still, whatever this one frees.
  keepOwedRemoves(link);
  link.teisForgotten = link.teisForgotten || std::ranges::any_of(link.teiLst, &BdTeiEnt::inUse);
  forEachSap(link, bdRstSapDlcs);
}

void bdBndMngtSap(BdDlSapCb& sap) {
  bindLink(*sap.lnk);
  sap.pst.dstProcId = kNoProcessor;
  sap.pst.dstEnt = 0;
  sap.pst.dstInst = 0;
  sap.suId = kManagementSuId;
  sap.state = BdSapState::Bound;
}

void bdConLnk(BdPhyLnkCb& link) {
  link.macState = BdMacState::Connecting;
  bdStartConTmr(link);
  MacConParm parameters = kConnectParameters;
  LdLiMacConReq(&link.pst, link.lnkNmb, &parameters);
}

void resetMac(BdPhyLnkCb& link) { LdLiMacRstReq(&link.pst, link.lnkNmb, kNoMacReason); }

void bdDrpLnkQueues(BdPhyLnkCb& link) {
  forEachSap(link, [](BdDlSapCb& sap) {
    forEachDlcAndBroadcast(sap, [](BdDlcCb& dlc) {
      dropQueues(dlc);
      checkLowWater(dlc);
    });
  });
}

}  // namespace qvl::lapd
