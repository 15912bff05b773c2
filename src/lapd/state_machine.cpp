// The state machine of a data-link connection (Q.921 clauses 5.5 and 5.7): its cells and matrices.
#include "lapd/state_machine.h"

#include <algorithm>

#include "lapd/connection.h"
#include "lapd/data_transfer.h"
#include "lapd/indications.h"
#include "lapd/link.h"
#include "lapd/matrix.h"
#include "lapd/output.h"
#include "lapd/send.h"
#include "lapd/tei_management.h"
#include "lapd/timers.h"

namespace qvl::lapd {
namespace {

using enum BdDlcState;

// Verbs

void startRelease(BdDlcCb& dlc, bool p) {
  bdStopT200(dlc);
  dlc.rc = 0;
  dlc.state = AwaitingRelease;
  dlc.pollSent = p;
  bdSndDisc(dlc, p);
}

void enterEstablished(BdDlcCb& dlc) {
  bdStopT200(dlc);
  bdStopT203(dlc);
  bdStartT203(dlc);
  bdRstVars(dlc);
  bdDrpHDQueue(dlc);
  dlc.state = Established;
}

void sayIfBusy(BdDlcCb& dlc) {
  if (ownReceiverBusy(dlc)) bdSndRnrRsp(dlc, false);
}

void completeEstablishment(BdDlcCb& dlc, const BdAlarm& alarm) {
  enterEstablished(dlc);
  dlc.estRep = true;
  sayIfBusy(dlc);
  bdNmReport(about(dlc), alarm);
  if (dlc.l3EstReq) {
    bdConCfm(dlc);
  } else {
    bdConInd(dlc);
  }
}

void indicateReset(BdDlcCb& dlc, DatRstReason reason) {
  // Layer 3 has let go of a connection whose release waits for the window, and hears only of the
  // release's end: told that the link is up, it would take the disabled link back into use.
  const bool told = !dlc.relOnceSent;
  if (told) bdRstInd(dlc, reason);
  checkLowWater(dlc);
  if (told) bdConInd(dlc);
}

// User side: an unexpected UA shows that another terminal has our TEI.
void giveUpTei(BdDlcCb& dlc, const BdAlarm& fixedTeiAlarm) {
  if (dlc.sap->autoTei) {
    forgetTei(dlc);
  } else {
    bdNmReport(about(dlc), fixedTeiAlarm);
  }
  bdDisconn(dlc, BdRelReason::TeiDropped, TeiUnassigned);
}

bool answersOurCommand(const BdDlcCb& dlc, const Input& input) {
  return input.rx.control.pf == dlc.pollSent;
}

// True when the UA completes our SABM(E) or DISC. One with F = 0 for P = 1 casts doubt on the TEI.
bool acceptUa(BdDlcCb& dlc, const Input& input) {
  if (answersOurCommand(dlc, input)) return true;
  if (!dlc.pollSent) return false;
  if (!dlc.cb->isNetwork() && dlc.cb->isStrict()) {
    giveUpTei(dlc, alarms::kTeiRemoved);
  } else {
    bdTeiChkProc(*dlc.cb, dlc.tei);
  }
  return false;
}

bool usesAutomaticTei(const BdDlcCb& dlc) { return !dlc.cb->isNetwork() && dlc.sap->autoTei; }

// Repeats SABM(E) or DISC. After N200 times it raises the alarm instead, and returns false.
bool repeatCommand(BdDlcCb& dlc, void (*send)(BdDlcCb&, bool)) {
  if (dlc.rc >= dlc.sap->n200Max) {
    bdNmReport(about(dlc), alarms::kN200Reached);
    return false;
  }
  ++dlc.rc;
  dlc.pollSent = true;
  send(dlc, true);
  return true;
}

void repeatOrGiveUp(BdDlcCb& dlc, void (*send)(BdDlcCb&, bool)) {
  if (repeatCommand(dlc, send)) return;
  const bool dropsTei = usesAutomaticTei(dlc) && dlc.cb->isStrict();
  if (dropsTei) forgetTei(dlc);
  bdDisconn(dlc, dropsTei ? BdRelReason::TeiDropped : BdRelReason::Other);
}

// Cells of any matrix

void ignore(BdDlcCb&, Input&) {}

// The event cannot happen in this state.
void bdLlmSwErr(BdDlcCb& dlc, Input& input) {
  printLog(
      "\nbdg.llmInp  %d, bdg.llmSt  %d,\n bdg.cb->lnkNmb  %d, bdg.sap->sapi  %d, bdg.dlc->ces  "
      "%d\n",
      input.llmInp, raw(dlc.state), dlc.cb->lnkNmb, dlc.sap->sapi, dlc.ces);
  logFault({4121, "bdLlmSwErr() called\n"});
}

void release(BdDlcCb& dlc, Input&) { bdDisconn(dlc, BdRelReason::Other); }

void reestablish(BdDlcCb& dlc, Input&) { bdErrSabmRst(dlc); }

// Requests from layer 3

void resetOnRequest(BdDlcCb& dlc, Input&) { bdRstDlc(dlc); }

void confirmRelease(BdDlcCb& dlc, Input&) { bdDiscCfm(dlc); }

void releaseWithoutTei(BdDlcCb& dlc, Input&) {
  dlc.lnkUpAct = LinkUpAction::Nothing;
  bdDiscCfm(dlc);
}

void releaseAwaitingTei(BdDlcCb& dlc, Input& input) {
  bdStopT202(dlc);
  release(dlc, input);
}

void releaseEstablished(BdDlcCb& dlc, Input&) {
  bdStopT203(dlc);
  bdDrpTxQueue(dlc);
  startRelease(dlc, true);
  checkLowWater(dlc);
}

void deferRelease(BdDlcCb& dlc, Input&) { dlc.state = ReleasePending; }

// Received SABM(E) and DISC

void answerUa(BdDlcCb& dlc, Input& input) { bdSndUa(dlc, input.rx.control.pf); }

void answerDm(BdDlcCb& dlc, Input& input) { bdSndDm(dlc, input.rx.control.pf); }

void answerDmAndRelease(BdDlcCb& dlc, Input& input) {
  answerDm(dlc, input);
  release(dlc, input);
}

// This UA does not wait for credit: the release would discard it.
void acknowledgeDisc(BdDlcCb& dlc, Input& input) {
  bdSndUa(dlc, input.rx.control.pf, Credit::Override);
}

// DISC while a release waits for the re-establishment. Once T200 has sent our DISC in place of the
// SABM(E), the two DISCs have crossed and Q.921 5.5.1.3 answers UA, as while any DISC of ours
// awaits its answer: released at once, the link would take the peer's UA to our DISC for another
// terminal's.
void discReleasePending(BdDlcCb& dlc, Input& input) {
  if (dlc.cmdOut == CommandOut::Disc) return acknowledgeDisc(dlc, input);
  answerDmAndRelease(dlc, input);
}

void discEstablished(BdDlcCb& dlc, Input& input) {
  acknowledgeDisc(dlc, input);
  release(dlc, input);
}

// A strict terminal whose fixed TEI was taken away keeps silent.
void commandWithoutTei(BdDlcCb& dlc, Input& input) {
  if (!dlc.cb->isNetwork() && dlc.cb->isStrict() && !dlc.sap->autoTei) return;
  answerDmAndRelease(dlc, input);
}

// SABM(E) on a released link: the peer establishes it.
void sabmReleased(BdDlcCb& dlc, Input& input) {
  if (refusesPeer(dlc)) return answerDm(dlc, input);
  answerUa(dlc, input);
  completeEstablishment(dlc, alarms::kEstablishedByPeer);
  if (dlc.state == Established) sayIfBusy(dlc);
}

// SABM(E) while a release waits for the re-establishment. Once T200 has sent our DISC in place of
// the SABM(E), the commands differ and Q.921 5.5.1.3 answers DM, as while any DISC of ours awaits
// its answer: the peer that our DISC releases would take a UA for another terminal's.
void sabmReleasePending(BdDlcCb& dlc, Input& input) {
  if (dlc.cmdOut == CommandOut::Disc) return answerDm(dlc, input);
  answerUa(dlc, input);
}

// SABM(E) on an established link: the peer re-establishes it.
void bdSabmDtLn(BdDlcCb& dlc, Input& input) {
  answerUa(dlc, input);
  enterEstablished(dlc);
  if (dlc.cb->isVeryStrict()) bdDrpTxQueue(dlc);
  sayIfBusy(dlc);
  bdChkOut(dlc);
  indicateReset(dlc, DatRstReason::Peer);
}

// Received UA

void uaEstablishing(BdDlcCb& dlc, Input& input) {
  if (!acceptUa(dlc, input)) return;
  completeEstablishment(dlc, dlc.pollSent ? alarms::kEstablishedF1 : alarms::kEstablishedF0);
}

// UA while we re-establish, with either F bit.
void bdUaF1RlleLn(BdDlcCb& dlc, Input& input) {
  if (!acceptUa(dlc, input)) return;
  enterEstablished(dlc);
  bdChkOut(dlc);
  sayIfBusy(dlc);
  indicateReset(dlc, DatRstReason::Own);
}

void uaReleasing(BdDlcCb& dlc, Input& input) {
  if (acceptUa(dlc, input)) release(dlc, input);
}

// Once T200 has sent our DISC in place of the SABM(E), the UA may answer either, and the DISC's own
// answer, when it is still to come, ends the release. A second DISC would draw one more answer,
// which would meet the next establishment and end it.
void uaReleasePending(BdDlcCb& dlc, Input& input) {
  if (!acceptUa(dlc, input)) return;
  if (dlc.cmdOut != CommandOut::Disc) return startRelease(dlc, dlc.pollSent);
  // T200 goes on timing our DISC. The peer has answered, so its repetitions are counted anew, as
  // from the DISC of any release: else a last DISC answered with this UA would end the release as
  // if N200 had passed unanswered, and a strict terminal would give up its TEI.
  dlc.state = AwaitingRelease;
  dlc.rc = 0;
}

void uaEstablished(BdDlcCb& dlc, Input&) {
  if (dlc.cb->isNetwork()) return bdTeiChkProc(*dlc.cb, dlc.tei);
  giveUpTei(dlc, alarms::kTeiRemoved);
}

void uaReleased(BdDlcCb& dlc, Input&) {
  if (dlc.cb->isNetwork()) return bdTeiChkProc(*dlc.cb, dlc.tei);
  if (dlc.sap->autoTei || dlc.state != TeiUnassigned) giveUpTei(dlc, alarms::kUnsolicitedUa);
}

// Received DM

void dmAwaitingAnswer(BdDlcCb& dlc, Input& input) {
  if (answersOurCommand(dlc, input)) release(dlc, input);
}

void dmF0Established(BdDlcCb& dlc, Input&) {
  if (!dlc.cb->isVeryStrict() || dlc.tmrRecov) bdErrSabmRst(dlc);
}

void dmF1Established(BdDlcCb& dlc, Input&) {
  if (dlc.tmrRecov || dlc.enqPend) bdErrSabmRst(dlc);
}

// The peer asks us to establish the link.
void dmF0Released(BdDlcCb& dlc, Input&) { startEstablishment(dlc); }

// Expiries

void congestionLasted(BdDlcCb& dlc, Input&) { bdDisconn(dlc, BdRelReason::Congestion); }

void t200Establishing(BdDlcCb& dlc, Input& input) {
  if (repeatCommand(dlc, bdSndSabm)) return;
  if (usesAutomaticTei(dlc)) forgetTei(dlc);
  release(dlc, input);
}

void t200Releasing(BdDlcCb& dlc, Input&) { repeatOrGiveUp(dlc, bdSndDisc); }

// T200 while re-establishing.
void bdT200RlleTo(BdDlcCb& dlc, Input&) {
  resetMac(*dlc.cb);
  repeatOrGiveUp(dlc, bdSndSabm);
}

// T200 while re-establishing, with a release pending.
void bdT200RlldTo(BdDlcCb& dlc, Input&) {
  resetMac(*dlc.cb);
  repeatOrGiveUp(dlc, bdSndDisc);
}

// The matrices

constexpr std::array BdLlmUpMtrx{
    // DL-DATA request
    row(ignore, {{Established, bdDataReqDtNx}, {Reestablishing, bdDataReqxxNx}}),
    // reset request
    row(ignore, {{Established, resetOnRequest}}),
    // DL-RELEASE request
    row(ignore, {{TeiUnassigned, releaseWithoutTei},
                 {AwaitingEstablishment, release},
                 {Established, releaseEstablished},
                 {EstablishAwaitingTei, releaseAwaitingTei},
                 {Reestablishing, deferRelease},
                 {TeiAssigned, confirmRelease},
                 {UnitDataAwaitingTei, releaseAwaitingTei}}),
};

// No frame can be addressed to a connection whose establishment waits for a TEI.
constexpr MatrixRow frameRow(std::initializer_list<std::pair<BdDlcState, Cell>> cells) {
  MatrixRow cellsByState = row(ignore, cells);
  cellsByState[raw(EstablishAwaitingTei)] = bdLlmSwErr;
  return cellsByState;
}

// A SABM(E) that crosses ours, while we establish or re-establish, is answered and changes nothing.
// Q.921 5.5.1.3: each side enters the state that its own command asked for when the UA to it
// arrives. Entered at the peer's SABM(E), that UA would meet an established link and be taken for
// another terminal's.
constexpr MatrixRow kSabmRow = frameRow({{TeiUnassigned, commandWithoutTei},
                                         {AwaitingEstablishment, answerUa},
                                         {Established, bdSabmDtLn},
                                         {AwaitingRelease, answerDm},
                                         {Reestablishing, answerUa},
                                         {ReleasePending, sabmReleasePending},
                                         {TeiAssigned, sabmReleased}});

constexpr MatrixRow kUaRow = frameRow({{TeiUnassigned, uaReleased},
                                       {AwaitingEstablishment, uaEstablishing},
                                       {Established, uaEstablished},
                                       {AwaitingRelease, uaReleasing},
                                       {Reestablishing, bdUaF1RlleLn},
                                       {ReleasePending, uaReleasePending},
                                       {TeiAssigned, uaReleased}});

constexpr MatrixRow dmRow(Cell established, Cell released) {
  return frameRow({{AwaitingEstablishment, dmAwaitingAnswer},
                   {Established, established},
                   {AwaitingRelease, dmAwaitingAnswer},
                   {Reestablishing, dmAwaitingAnswer},
                   {ReleasePending, dmAwaitingAnswer},
                   {TeiAssigned, released}});
}

// By BdFrmType, with every I and S frame in the last row.
constexpr std::array BdLlmFrmMtrx{
    kSabmRow,
    kSabmRow,  // no frame has this type
    kUaRow,    // F = 0
    kUaRow,    // F = 1
    // DISC. Released, Q.921 answers it with DM alone (TEI-assigned state): layer 3 has no
    // connection to lose, the network no cause to check the TEI, and unit data waiting for credit
    // still goes.
    frameRow({{TeiUnassigned, commandWithoutTei},
              {AwaitingEstablishment, answerDmAndRelease},
              {Established, discEstablished},
              {AwaitingRelease, acknowledgeDisc},
              {Reestablishing, answerDmAndRelease},
              {ReleasePending, discReleasePending},
              {TeiAssigned, answerDm}}),
    dmRow(dmF0Established, dmF0Released),    // F = 0
    dmRow(dmF1Established, ignore),          // F = 1
    frameRow({{Established, reestablish}}),  // FRMR
    frameRow({{Established, bdFrmDtLn}}),    // I, RR, RNR, REJ
};

constexpr std::array BdLlmTmrMtrx{
    // congestion timer
    row(bdLlmSwErr, {{Established, congestionLasted},
                     {AwaitingRelease, congestionLasted},
                     {Reestablishing, congestionLasted},
                     {ReleasePending, congestionLasted}}),
    // T200
    row(bdLlmSwErr, {{AwaitingEstablishment, t200Establishing},
                     {Established, t200Established},
                     {AwaitingRelease, t200Releasing},
                     {Reestablishing, bdT200RlleTo},
                     {ReleasePending, bdT200RlldTo}}),
    // T203
    row(bdLlmSwErr, {{Established, t203Established}}),
};

void run(std::span<const MatrixRow> matrix, BdDlcCb& dlc, Input input) {
  matrix[input.llmInp][raw(dlc.state)](dlc, input);
  releaseOnceSent(dlc);
}

}  // namespace

void runUpMatrix(BdDlcCb& dlc, UpEvent event, Message mBuf) {
  run(BdLlmUpMtrx, dlc, {.mBuf = std::move(mBuf), .llmInp = raw(event)});
}

void runFrameMatrix(BdDlcCb& dlc, const RxFrame& frame, Message info) {
  const BdFrmType event = std::min(frameType(frame), BdFrmType::InfoP0);
  run(BdLlmFrmMtrx, dlc, {.mBuf = std::move(info), .rx = frame, .llmInp = raw(event)});
}

void runTimerMatrix(BdDlcCb& dlc, TimerEvent event) {
  run(BdLlmTmrMtrx, dlc, {.llmInp = raw(event)});
}

void releaseOnceSent(BdDlcCb& dlc) {
  if (!dlc.relOnceSent || holdsFramesBack(dlc)) return;
  dlc.relOnceSent = false;
  if (dlc.state == Established || dlc.state == Reestablishing) runUpMatrix(dlc, UpEvent::Release);
}

}  // namespace qvl::lapd
