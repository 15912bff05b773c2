// Starting, restarting and ending a connection.
#include "lapd/connection.h"

#include <optional>
#include <utility>

#include "lapd/indications.h"
#include "lapd/link.h"
#include "lapd/lookup.h"
#include "lapd/output.h"
#include "lapd/send.h"
#include "lapd/tei_management.h"
#include "lapd/timers.h"

namespace qvl::lapd {
namespace {

using enum BdDlcState;

void sendFirstSabm(BdDlcCb& dlc, BdDlcState awaiting) {
  dlc.rc = 0;
  dlc.pollSent = true;
  dlc.state = awaiting;
  bdSndSabm(dlc, true);
}

void startReestablishment(BdDlcCb& dlc, BdDlcState awaiting) {
  ++dlc.cb->sts[QVL_Q921_CNT_REESTABLISHMENTS];
  bdStopT200(dlc);
  bdStopT203(dlc);
  dlc.tmrRecov = dlc.enqPend = dlc.rejExc = dlc.peerBusy = dlc.pollRetx = false;
  sendFirstSabm(dlc, awaiting);
}

// The frames not yet sent survive, unless some before them may have been lost.
void reestablishAfterError(BdDlcCb& dlc, BdDlcState awaiting) {
  bdDrpHDQueue(dlc);
  if (dlc.vs != dlc.va) bdDrpTxQueue(dlc);
  startReestablishment(dlc, awaiting);
  bdNmReport(about(dlc), alarms::kReestablished);
  checkLowWater(dlc);
}

// On the network side, an automatic TEI that no terminal has been given yet. A SABME to it would
// reach nobody, and cross the SABME of the terminal that is given it next.
bool awaitsItsTerminal(const BdDlcCb& dlc) {
  if (!dlc.cb->isNetwork() || !dlc.sap->autoTei) return false;
  const BdTeiEnt* entry = teiEntry(*dlc.cb, dlc.tei);
  return entry != nullptr && !entry->inUse;
}

void establishReleased(BdDlcCb& dlc) {
  if (dlc.tei == kNoTei) {
    dlc.state = EstablishAwaitingTei;
    MBDAssInd(dlc.cb->lnkNmb, dlc.sap->sapi, dlc.ces);
  } else if (dlc.cb->sabmAllowed && !awaitsItsTerminal(dlc)) {
    startEstablishment(dlc);
  } else {
    dlc.state = TeiAssigned;
  }
}

void reportRelease(BdDlcCb& dlc, const BdAlarm& alarm) {
  if (std::exchange(dlc.estRep, false)) bdNmReport(about(dlc), alarm);
}

// Returns whether layer 3 is to be told.
bool clearConnection(BdDlcCb& dlc, BdDlcState next) {
  dlc.pendCmd.reset();
  dlc.pendRsp.reset();
  bdStopT200(dlc);
  bdStopT203(dlc);
  // A congestion outlives no connection: the next one would be released for it.
  bdStopCongTmr(dlc);
  bdDrpTxQueue(dlc);
  bdDrpHDQueue(dlc);
  // Unit data is no part of the connection. A line that is not up has carried none of it, and its
  // return carries it; a line lost while up has taken it with its own queues.
  if (dlc.cb->macState == BdMacState::Up) bdDrpUiQueue(dlc);
  leaveOutputList(dlc);
  // Nor does an establishment that waited for the line: layer 3 hears that it failed, and the
  // line's return is to start no connection that it was told of as lost.
  dlc.l3EstReq = false;
  dlc.lnkUpAct = LinkUpAction::Nothing;
  if (dlc.state == TeiUnassigned) return false;
  dlc.state = next;
  return true;
}

void tellRelease(BdDlcCb& dlc, BdRelReason reason) {
  if (dlc.l3RelReq) {
    bdDiscCfm(dlc);
  } else if (dlc.ces != kBroadcastCes) {
    bdDiscInd(dlc, reason);
  }
}

bool holdsAssignedTei(const BdDlcCb& dlc) {
  return dlc.cb->isNetwork() && dlc.sap->autoTei && dlc.tei < kGroupTei;
}

// Layer 3 is told with the reason, or not at all.
void disconnect(BdDlcCb& dlc, std::optional<BdRelReason> told, BdDlcState next) {
  reportRelease(dlc, alarms::kReleased);
  const bool tell = clearConnection(dlc, next) && told;
  // The terminal may have gone for good, and its TEI be free.
  if (holdsAssignedTei(dlc)) bdTeiChkProc(*dlc.cb, dlc.tei);
  checkLowWater(dlc);
  if (tell) tellRelease(dlc, *told);
  // A request that waited for the release goes ahead. Layer 3 may have deleted the DLSAP meanwhile,
  // so the link is asked, not the connection.
  bdStartAwaitedEstablishments(*dlc.cb);
}

void resetDlc(BdDlcCb& dlc) {
  dropQueues(dlc);
  leaveOutputList(dlc);
  // A connection of the network side keeps its configured TEI, for the next terminal to be given.
  if (holdsAssignedTei(dlc)) {
    teiEntry(*dlc.cb, dlc.tei)->inUse = false;
  } else if (dlc.sap->autoTei && dlc.ces != kBroadcastCes) {
    forgetTei(dlc);
  }
  const bool stopped = dlc.flcStop;
  static_cast<ConnectionVars&>(dlc) = {};
  dlc.flcStop = stopped;
  dlc.state = dlc.releasedState();
  checkLowWater(dlc);
  dlc.flcStop = false;
}

}  // namespace

void bdRstVars(BdDlcCb& dlc) { static_cast<TransferVars&>(dlc) = {}; }

void startEstablishment(BdDlcCb& dlc) { sendFirstSabm(dlc, AwaitingEstablishment); }

void bdLnkDUp(BdDlcCb& dlc) {
  switch (dlc.state) {
    case TeiUnassigned:
    case TeiAssigned: return establishReleased(dlc);
    case UnitDataAwaitingTei: dlc.state = EstablishAwaitingTei; return;
    case AwaitingRelease:
    case EstablishAwaitingTei: return;
    case AwaitingEstablishment:
      // Q.921: the attempt under way goes on, its SABM(E) repeated on T200 and counted to N200; a
      // new one beside it would never let the establishment be given up.
      bdDrpTxQueue(dlc);
      break;
    case Established:
      bdDrpTxQueue(dlc);
      bdErrSabmRst(dlc);
      break;
    case Reestablishing:
      bdDrpTxQueue(dlc);
      dlc.state = AwaitingEstablishment;
      break;
    case ReleasePending:
      bdDrpTxQueue(dlc);
      dlc.state = AwaitingEstablishment;
      // The SABM(E) of the re-establishment still awaits its UA, unless the line was not up to
      // carry it (layer 3's request waits for the end of the release once T200 has sent our DISC in
      // its place). A second one would be answered too, and a UA on the established link taken for
      // another terminal's: the connection would be released at once and the TEI given up.
      if (dlc.cmdOut != CommandOut::Sabm) bdSndSabm(dlc, true);
      break;
    case FrameReject:
      logFault({4183, "bdLnkDUp(): invalid data link connection state\n"}, raw(dlc.state));
      return;
  }
  checkLowWater(dlc);
}

void establishOnTheLine(BdDlcCb& dlc) {
  BdPhyLnkCb& link = *dlc.cb;
  if (link.macState == BdMacState::Up) return bdLnkDUp(dlc);
  // A SABM(E) sent before the connect confirm would be lost: the confirm sends it. A line that is
  // being connected already is not asked for again.
  dlc.lnkUpAct = LinkUpAction::Establish;
  if (link.macState == BdMacState::Down) bdConLnk(link);
}

void bdErrSabmRst(BdDlcCb& dlc) { reestablishAfterError(dlc, Reestablishing); }

void bdRstDlc(BdDlcCb& dlc) {
  dropQueues(dlc);
  startReestablishment(dlc, Reestablishing);
  checkLowWater(dlc);
}

void bdRxFrmErr(BdDlcCb& dlc) {
  bdNmReport(about(dlc), alarms::kFrameError);
  if (dlc.state == Established) bdErrSabmRst(dlc);
}

void reportRelease(BdDlcCb& dlc) { reportRelease(dlc, alarms::kReleased); }

void bdDisconn(BdDlcCb& dlc, BdRelReason reason, BdDlcState next) { disconnect(dlc, reason, next); }

// A connection that layer 3 has released, or never asked for, ends nothing that it knows of.
void releaseWithTheLine(BdDlcCb& dlc, BdDlcState next) {
  const bool concernsLayer3 = dlc.hasConnection() || dlc.l3EstReq;
  disconnect(dlc, concernsLayer3 ? std::optional{BdRelReason::Other} : std::nullopt, next);
}

void bdTeiRelDlc(BdDlcCb& dlc) {
  reportRelease(dlc, alarms::kReleasedByTeiCheck);
  const bool tell = clearConnection(dlc, TeiAssigned);
  checkLowWater(dlc);
  if (tell) tellRelease(dlc, BdRelReason::TeiDropped);
  bdStartAwaitedEstablishments(*dlc.cb);
}

void bdRstSapDlcs(BdDlSapCb& sap) { forEachDlcAndBroadcast(sap, resetDlc); }

}  // namespace qvl::lapd
