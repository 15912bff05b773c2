// The confirms and indications of the physical layer.
#include "lapd/lower_interface.h"
#include "interfaces/mac/mac.h"
#include "lapd/connection.h"
#include "lapd/frame_queue.h"
#include "lapd/lifetime.h"
#include "lapd/link.h"
#include "lapd/lookup.h"
#include "lapd/output.h"
#include "lapd/reception.h"
#include "lapd/tei_management.h"
#include "lapd/timers.h"

namespace qvl {

using namespace lapd;

namespace {

// The entities that a dump names for a received frame, and for one that a confirm returns.
constexpr S16 kDumpedMac = 25;
constexpr S16 kDumpedConfirm = 130;

constexpr LinkFaults kBndCfmFaults{
    {4254, "LdLiMacBndCfm(): invalid link number\n", ERRCLS_INT_PAR},
    {4255, "LdLiMacBndCfm(): invalid physical link control block\n", ERRCLS_INT_PAR}};
constexpr LinkFaults kConCfmFaults{
    {4257, "LdLiMacConCfm(): invalid link number\n", ERRCLS_INT_PAR},
    {4258, "LdLiMacConCfm(): invalid physical link control block\n", ERRCLS_INT_PAR},
    {4259, "LdLiMacConCfm(): physical link control block is not bound\n", ERRCLS_INT_PAR}};
constexpr LinkFaults kConIndFaults{
    {4262, "LdLiMacConInd(): invalid link number\n", ERRCLS_INT_PAR},
    {4263, "LdLiMacConInd(): invalid physical link control block\n", ERRCLS_INT_PAR},
    {4264, "LdLiMacConInd(): physical link control block is not bound\n", ERRCLS_INT_PAR}};
constexpr LinkFaults kDiscIndFaults{
    {4265, "LdLiMacDiscInd(): invalid link number\n", ERRCLS_INT_PAR},
    {4266, "LdLiMacDiscInd(): invalid physical link control block\n"},
    {4267, "LdLiMacDiscInd(): physical link control block is not bound\n"}};
constexpr LinkFaults kDatCfmFaults{
    {4273, "LdLiMacDatCfm(): invalid link number\n", ERRCLS_INT_PAR},
    {4274, "LdLiMacDatCfm(): invalid physical link control block\n"},
    {4275, "LdLiMacDatCfm(): physical link control block is not bound\n"}};
constexpr LinkFaults kRstIndFaults{
    {4285, "LdLiMacRstInd(): invalid link number\n", ERRCLS_INT_PAR},
    {4286, "LdLiMacRstInd(): invalid physical link control block\n"},
    {4287, "LdLiMacRstInd(): physical link control block is not bound\n"}};
constexpr LinkFaults kStaCfmFaults{
    {4288, "LdLiMacStaCfm(): invalid link number\n", ERRCLS_INT_PAR},
    {4289, "LdLiMacStaCfm(): invalid physical link control block\n"},
    {4290, "LdLiMacStaCfm(): physical link control block is not bound\n"}};
constexpr LinkFaults kStaIndFaults{
    {4291, "LdLiMacStaInd(): invalid link number\n", ERRCLS_INT_PAR},
    {4292, "LdLiMacStaInd(): invalid physical link control block\n"},
    {4293, "LdLiMacStaInd(): physical link control block is not bound\n"}};
constexpr LinkFaults kFlcIndFaults{
    {4294, "LdLiMacFlcInd(): invalid link number\n", ERRCLS_INT_PAR},
    {4295, "LdLiMacFlcInd(): invalid physical link control block\n"},
    {4296, "LdLiMacFlcInd(): physical link control block is not bound\n"}};

Result checkOnly(S16 suId, const LinkFaults& faults) {
  return findBoundLink(suId, faults) != nullptr ? kOk : kFailed;
}

// False for a line that was up already: its confirm is a repetition, such as a second alarm off
// from the host, and what waits for credit keeps its place.
bool enterMacUp(BdPhyLnkCb& link) {
  link.lineHeard = true;
  link.lineLost = false;
  if (link.macState == BdMacState::Up) return false;
  link.macState = BdMacState::Up;
  bdStopConTmr(link);
  emptyOutputList(link);
  return true;
}

// UI frames that were queued while the line was down go out now.
void resumeUnitData(BdPhyLnkCb& link) {
  forEachSap(link, [](BdDlSapCb& sap) {
    forEachDlcAndBroadcast(sap, [](BdDlcCb& dlc) {
      if (!dlc.uiQ.empty()) bdAddOutLst(dlc);
    });
  });
  bdOutputScan(link);
}

// A strict terminal asks for its TEI as soon as the line is up. One request serves all the DLSAPs
// that have a single connection.
void requestTeiEarly(BdDlcCb& dlc) {
  BdPhyLnkCb& link = *dlc.cb;
  if (!link.isStrict() || link.isNetwork() || !dlc.sap->autoTei) return;
  if (dlc.tei != kNoTei || dlc.state != BdDlcState::TeiUnassigned) return;
  dlc.state = BdDlcState::UnitDataAwaitingTei;
  if (dlc.sap->nmbCes() == 1 && link.lnkTei == kTeiRequested) {
    dlc.ri = link.ri;
    return;
  }
  link.lnkTei = kTeiRequested;
  MBDAssInd(link.lnkNmb, dlc.sap->sapi, dlc.ces);
}

void lineCameUp(BdDlcCb& dlc) {
  if (dlc.sap->isManagement()) return;
  requestTeiEarly(dlc);
  if (dlc.lnkUpAct != LinkUpAction::Establish) return;
  dlc.lnkUpAct = LinkUpAction::Started;
  // The peer's SABM(E) may have come first, or layer 3's reset after it: what is under way goes
  // on, with the frames that it keeps. A request that layer 3 made since, after its release for
  // instance, is carried out as on a line that is up.
  if (dlc.state == BdDlcState::Established) return;
  if (dlc.hasConnection() && !dlc.l3EstReq) return;
  bdLnkDUp(dlc);
}

// What waited for the line goes ahead.
void lineIsUp(BdPhyLnkCb& link) {
  removeForgottenTeis(link);
  forEachDlc(link, lineCameUp);
  resumeUnitData(link);
  askForChecksAgain(link);
}

// A connection that has no TEI yet, of a DLSAP configured since the line came up, asks for it.
void lineIsStillUp(BdDlcCb& dlc) {
  if (!dlc.sap->isManagement()) requestTeiEarly(dlc);
}

// A standard terminal loses its automatic TEI whenever the line goes down; a strict one only when
// the disconnection was asked for. `notUp` is a line that was not up: a connection that waits for
// its TEI waits on, since its identity request waits for the line with the frames that need it.
// So does one that layer 3 asked for since the line was lost, for the calls that outlast the loss:
// the physical layer refuses the first request for the line after an alarm and keeps the others
// until the line is back, so that the connection would end, or wait for the line's return, as
// layer 3's request came before that refusal or after it. Layer 3 limits the wait.
void lineWentDown(BdDlcCb& dlc, L1DiscReason reason, bool notUp) {
  const BdPhyLnkCb& link = *dlc.cb;
  const BdDlSapCb& sap = *dlc.sap;
  const bool terminal = !link.isNetwork();
  const bool awaitsReturn = link.lineLost && dlc.lnkUpAct == LinkUpAction::Establish;
  if (notUp && (dlc.awaitsTei() || awaitsReturn)) return;
  if (terminal && link.isStrict() && reason == L1DiscReason::Requested &&
      (sap.autoTei || sap.nmbCes() != 1)) {
    dlc.lnkUpAct = LinkUpAction::Nothing;
    if (dlc.tei != kNoTei) {
      MBDRemReq(link.lnkNmb, sap.sapi, dlc.tei);
    } else {
      bdStopT202(dlc);
      releaseWithTheLine(dlc, BdDlcState::TeiUnassigned);
    }
  } else if (terminal && !link.isStrict() && sap.autoTei) {
    MBDRemReq(link.lnkNmb, sap.sapi, dlc.tei);
  } else if (dlc.tei == kNoTei) {
    // A strict terminal's identity request has gone with the line: it has no TEI, and asks anew
    // when the line is up again.
    bdStopT202(dlc);
    releaseWithTheLine(dlc, BdDlcState::TeiUnassigned);
  } else {
    releaseWithTheLine(dlc);
  }
}

void releaseSap(BdDlSapCb& sap, L1DiscReason reason, bool notUp) {
  // A request that waits for the line may be shared still.
  if (sap.autoTei && !sap.lnk->isNetwork() && !notUp) sap.lnk->lnkTei = kNoTei;
  if (sap.isManagement()) return;
  forEachDlc(sap, [=](BdDlcCb& dlc) { lineWentDown(dlc, reason, notUp); });
  releaseWithTheLine(*sap.bcDlc);
}

// The receiver turns busy below the lower memory threshold, and ready again above the upper.
void bdUpdFc(BdPhyLnkCb& link) {
  const std::optional<S16> level =
      memoryLevel(link, {bdg.memLowThr, bdg.memHighThr}, {4153, "bdUpdFc(): SChkRes failed\n"});
  if (!level) return;
  if (*level < bdg.memLowThr) link.memBusy = true;
  if (*level > bdg.memHighThr) link.memBusy = false;
}

}  // namespace

Result LdLiMacBndCfm(Pst*, S16 suId, U8 status) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacBndCfm(pst, suId=%d, status=%d)\n", suId, status);
  BdPhyLnkCb* link = findLink(suId, kBndCfmFaults);
  if (link == nullptr) {
    bdNmReport({suId}, isLinkNumber(suId) ? alarms::kBindNoLink : alarms::kBindBadLink);
    return kFailed;
  }
  if (link->state != BdLnkState::BindPending) return kOk;
  if (status != kMacBound) {
    logFault({4256, "LdLiMacBndCfm(): bind request failed\n"});
    bindFailed(*link);
    return kFailed;
  }
  bdStopBndTmr(*link);
  link->state = BdLnkState::Bound;
  if (link->conAtBnd) bdConLnk(*link);
  bdStartAwaitedEstablishments(*link);
  return kOk;
}

Result LdLiMacConCfm(Pst*, S16 suId) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacConCfm(pst, suId=%d)\n", suId);
  BdPhyLnkCb* link = findBoundLink(suId, kConCfmFaults);
  if (link == nullptr) return kFailed;
  // No connection is established again on a line that was up.
  if (!enterMacUp(*link)) {
    forEachDlc(*link, lineIsStillUp);
    return kOk;
  }
  lineIsUp(*link);
  return kOk;
}

Result LdLiMacConInd(Pst*, S16 suId) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacConInd(pst, suId=%d)\n", suId);
  BdPhyLnkCb* link = findBoundLink(suId, kConIndFaults);
  if (link == nullptr) return kFailed;
  enterMacUp(*link);
  return kOk;
}

Result LdLiMacDiscInd(Pst*, S16 suId, S16 reason) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacDiscInd(pst, suId=%d, reason=%d)\n", suId, reason);
  // A link's deletion, and so the layer's shut-down, asks the physical layer to disconnect the
  // line, whose answer comes when the link has gone: it is no fault.
  if (reason == raw(L1DiscReason::Requested) && (!isLinkNumber(suId) || linkOf(suId) == nullptr)) {
    return kOk;
  }
  BdPhyLnkCb* link = findBoundLink(suId, kDiscIndFaults);
  if (link == nullptr) return kFailed;
  bdStopConTmr(*link);
  // TEI checks wait for the line, which takes their requests and answers: its return asks again.
  bdStopT201(*link);
  link->lineHeard = true;
  // A connection asked for and refused, a line lost before its confirm, or one whose loss is
  // reported again, was not up: nothing that waits for the line has gone on it, and its return
  // carries it.
  const bool wasUp = std::exchange(link->macState, BdMacState::Down) == BdMacState::Up;
  if (wasUp) bdDrpLnkQueues(*link);
  // What waited for a release goes ahead once the line has released every connection, as a
  // request made then would.
  link->macLosing = true;
  forEachSap(*link, [=](BdDlSapCb& sap) { releaseSap(sap, L1DiscReason{reason}, !wasUp); });
  link->macLosing = false;
  link->lineLost = wasUp;
  // The line is asked for once, also where layer 3 has asked for a connection meanwhile.
  if (link->conAtBnd && link->isBound() && link->macState == BdMacState::Down) bdConLnk(*link);
  emptyOutputList(*link);
  bdStartAwaitedEstablishments(*link);
  return kOk;
}

Result LdLiMacDiscCfm(Pst*, S16 suId, S16 /*reason*/) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacDiscCfm(pst, suId=%d)\n", suId);
  if (isLinkNumber(suId)) return kOk;
  return logFault({4268, "LdLiMacDiscCfm(): invalid link number\n", ERRCLS_INT_PAR}, suId);
}

namespace lapd {

Result frameReceived(Pst*, S16 suId, Buffer* mBuf) {
  Message frame(mBuf);
  if (TraceLine(QVL_TRACE_LOWER).print("LdLiMacDatInd(pst, suId=%d, mBuf)\n", suId)) {
    SDumpMsg(mBuf, kDumpedMac, ENT_LD);
  }
  if (!isLinkNumber(suId)) {
    return logFault({4271, "LdLiMacDatInd(): invalid link number\n", ERRCLS_INT_PAR}, suId);
  }
  if (!frame)
    return logFault({4272, "LdLiMacDatInd(): null pointer to mBuf passed\n", ERRCLS_INT_PAR});
  BdPhyLnkCb* link = linkOf(suId);
  if (link == nullptr || !link->isBound()) return kOk;
  // Bound without conAtBnd, a link hears nothing of a line that is up until it asks for it. The
  // peer's frame shows the line up: on a line taken as down, no timer of the connection that the
  // frame may start would run.
  if (!link->lineHeard && link->macState == BdMacState::Down && enterMacUp(*link)) {
    lineIsUp(*link);
  }
  bdUpdFc(*link);
  bdPrcFrm(*link, std::move(frame));
  return kOk;
}

Result frameConfirmed(Pst*, S16 suId, Buffer* mBuf, S16 status, U16 frmCnt) {
  const Message returned(mBuf);
  if (TraceLine(QVL_TRACE_LOWER)
          .print("LdLiMacDatCfm(pst, suId=%d, mBuf, status=%d)\n", suId, status) &&
      returned) {
    SDumpMsg(mBuf, ENT_LD, kDumpedConfirm);
  }
  BdPhyLnkCb* link = findBoundLink(suId, kDatCfmFaults);
  if (link == nullptr) return kFailed;
  if (frmCnt == 0) return kOk;
  link->macSilence = 0;
  if (status != raw(L1MacStaCode::Sent)) link->macFailCnt += frmCnt;
  if (frmCnt > link->macFrmCnt) {
    link->macFrmCnt = 0;
    logFault({4276, "LdLiMacDatCfm(): Abnormal number of messages in LdLiMacDatCfm. \n"}, frmCnt);
    // No frame is outstanding now: an establishment that waited for them goes ahead all the same.
    bdStartAwaitedEstablishments(*link);
    return kFailed;
  }
  link->macFrmCnt -= frmCnt;
  if (link->macState != BdMacState::Down) bdOutputScan(*link);
  bdStartAwaitedEstablishments(*link);
  return kOk;
}

}  // namespace lapd

Result LdLiMacDatInd(Pst* pst, S16 suId, Buffer* mBuf) {
  const EntryGuard entry;
  return frameReceived(pst, suId, mBuf);
}

Result LdLiMacDatCfm(Pst* pst, S16 suId, Buffer* mBuf, S16 status, U16 frmCnt) {
  const EntryGuard entry;
  return frameConfirmed(pst, suId, mBuf, status, frmCnt);
}

Result LdLiMacRstInd(Pst*, S16 suId, S16 reason) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacRstInd(pst, suId=%d, reason=%d)\n", suId, reason);
  return checkOnly(suId, kRstIndFaults);
}

Result LdLiMacStaCfm(Pst*, S16 suId, S16 status) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacStaCfm(pst, suId=%d, status=%d)\n", suId, status);
  return checkOnly(suId, kStaCfmFaults);
}

Result LdLiMacStaInd(Pst*, S16 suId, S16 status) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacStaInd(pst, suId=%d, status=%d)\n", suId, status);
  return checkOnly(suId, kStaIndFaults);
}

Result LdLiMacFlcInd(Pst*, S16 suId, S16 status) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_LOWER).print("LdLiMacFlcInd(pst, suId=%d, status=%d)\n", suId, status);
  return checkOnly(suId, kFlcIndFaults);
}

}  // namespace qvl
