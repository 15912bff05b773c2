// Acknowledged information transfer (Q.921 clause 5.6): the window, acknowledgement and recovery.
//
// An established link is in one of three substates, which end the cells' names: S0 normal, S1 an
// enquiry (RR or RNR with P = 1) is outstanding, S2 timer recovery by resending the last I frame.
#include "lapd/data_transfer.h"

#include <algorithm>
#include <utility>

#include "lapd/connection.h"
#include "lapd/indications.h"
#include "lapd/link.h"
#include "lapd/output.h"
#include "lapd/send.h"
#include "lapd/timers.h"

namespace qvl::lapd {
namespace {

enum class BdDtmSubState : U8 { Normal, Enquiry, TimerRecovery };

// The rows: first the I and S frames in the order of BdFrmType, then these.
enum class BdDtmInp : U8 { T200 = 11, T200AtN200, T203 };

// Frames from layer 3

bool prepareInfo(const BdDlcCb& dlc, const Message& info, const Fault& tooLong,
                 const Fault& noHeader) {
  if (info.length() <= dlc.sap->n201Max) {
    return addHeader(dlc, FrameKind::Info, info, noHeader) == kOk;
  }
  logFault(tooLong, info.length());
  return false;
}

void bdChnInfo(BdDlcCb& dlc, Message frame) {
  dlc.txQ.pushBack(std::move(frame));
  checkHighWater(dlc);
}

// Acknowledgement

bool allAcknowledged(const BdDlcCb& dlc) { return dlc.va == dlc.vs; }

// Releases the frames before a valid N(R), which becomes V(A).
void bdDrpAckdFrms(BdDlcCb& dlc, U8 nr) {
  const U32 acknowledged = seqDistance(dlc.va, nr, dlc.sap->modulus);
  const U32 outstanding = seqDistance(dlc.va, dlc.vs, dlc.sap->modulus);
  // Counted from the end, since a flush by layer 3 may have taken the first ones already.
  const U32 stillOutstanding = outstanding - std::min(acknowledged, outstanding);
  while (dlc.ackQ.size() > stillOutstanding) dlc.ackQ.popFront();
  if (acknowledged > outstanding) {
    // The peer has frames that timer recovery took back to send again.
    for (U32 frame = outstanding; frame < acknowledged; ++frame) dlc.txQ.popFront();
    dlc.vs = nr;
  }
  dlc.va = nr;
}

// The same, with T200 left to time what is still outstanding.
void bdUpdAck(BdDlcCb& dlc, U8 nr) {
  if (nr == dlc.va) {
    if (allAcknowledged(dlc) && !dlc.peerBusy) bdStopT200(dlc);
    return;
  }
  bdDrpAckdFrms(dlc, nr);
  bdStopT200(dlc);
  if (!allAcknowledged(dlc)) bdStartT200(dlc);
}

// Takes back every unacknowledged frame, to send it again.
void bdKillHdq(BdDlcCb& dlc) {
  dlc.txQ.takeInFront(dlc.ackQ);
  dlc.vs = dlc.va;
}

void retransmit(BdDlcCb& dlc) {
  bdKillHdq(dlc);
  if (dlc.txQ.empty() || !windowOpen(dlc)) return;
  if (bdNoMacCrdt(*dlc.cb)) return bdAddOutLst(dlc);
  sendNextInfo(dlc, false);
}

void superviseIfIdle(BdDlcCb& dlc) {
  if (!dlc.t200Tmr.running()) bdStartT203(dlc);
}

void answerPoll(BdDlcCb& dlc) {
  if (ownReceiverBusy(dlc)) return bdSndRnrRsp(dlc, true);
  bdSndRrRsp(dlc, true);
}

// True when N(R) is invalid; the link is then being re-established.
bool rejectsFrame(BdDlcCb& dlc, const Input& input) {
  if (input.frmErr == BdFrmErr::None) return false;
  bdRxFrmErr(dlc);
  return true;
}

// Received I frames

// Advances V(R) for a frame in sequence, or discards the frame; answers whatever cannot wait.
// True when the frame is in sequence.
bool takeInSequence(BdDlcCb& dlc, Input& input) {
  const bool p = input.rx.control.pf;
  if (input.rx.control.ns == dlc.vr) {
    dlc.vr = seqAdd(dlc.vr, 1, dlc.sap->modulus);
    dlc.rejExc = false;
    if (p) answerPoll(dlc);
    return true;
  }
  input.mBuf.reset();
  if (ownReceiverBusy(dlc)) {
    bdSndRnrRsp(dlc, p);
  } else if (!std::exchange(dlc.rejExc, true)) {
    bdSndRejRsp(dlc, p);
  } else if (p) {
    bdSndRrRsp(dlc, true);
  }
  return false;
}

// The output check settles it, if possible with the N(R) of an I frame.
void oweAcknowledgement(BdDlcCb& dlc) {
  dlc.ackOwed = true;
  bdAddOutLst(dlc);
}

void acknowledgeUnlessItCanWait(BdDlcCb& dlc, U8 ns) {
  if (ownReceiverBusy(dlc)) return bdSndRnrRsp(dlc, false);
  const bool peerWindowFull = ns == seqAdd(dlc.nrSent, dlc.sap->kWin - 1, dlc.sap->modulus);
  if (peerWindowFull) return bdSndRrRsp(dlc, false);
  oweAcknowledgement(dlc);
}

void acknowledgeAtOnce(BdDlcCb& dlc) {
  if (ownReceiverBusy(dlc)) return bdSndRnrRsp(dlc, false);
  if (bdNoMacCrdt(*dlc.cb)) return oweAcknowledgement(dlc);
  sendAcknowledgement(dlc);
}

void deliver(BdDlcCb& dlc, Input& input) {
  checkLowWater(dlc);
  // A connection whose release waits for the window gives layer 3 no message: Q.921 discards the
  // I frames that come once a release is asked for.
  if (input.mBuf.length() != 0 && !dlc.relOnceSent) bdDatInd(dlc, std::move(input.mBuf));
}

void bdInfoP0S0(BdDlcCb& dlc, Input& input) {
  const Control& frame = input.rx.control;
  const bool inSequence = takeInSequence(dlc, input);
  if (rejectsFrame(dlc, input)) return;
  bdUpdAck(dlc, frame.nr);
  if (inSequence && !frame.pf) acknowledgeUnlessItCanWait(dlc, frame.ns);
  bdChkOut(dlc);
  if (!frame.pf) superviseIfIdle(dlc);
  deliver(dlc, input);
}
constexpr Cell bdInfoP1S0 = bdInfoP0S0;

// During an enquiry an I frame acknowledges nothing.
void bdInfoP0S1(BdDlcCb& dlc, Input& input) {
  const bool inSequence = takeInSequence(dlc, input);
  if (rejectsFrame(dlc, input)) return;
  if (inSequence && !input.rx.control.pf) acknowledgeAtOnce(dlc);
  deliver(dlc, input);
}
constexpr Cell bdInfoP1S1 = bdInfoP0S1;

// In timer recovery it acknowledges everything or nothing.
void bdInfoP0S2(BdDlcCb& dlc, Input& input) {
  if (input.rx.control.nr == dlc.vs) bdDrpAckdFrms(dlc, dlc.vs);
  bdInfoP0S1(dlc, input);
}
constexpr Cell bdInfoP1S2 = bdInfoP0S2;

// Received S frames

// A cell for S frames: it answers a poll, checks N(R) and notes whether the peer is busy, and then
// goes on with `proceed`.
template <void (*proceed)(BdDlcCb&, U8 nr)>
void supervisory(BdDlcCb& dlc, Input& input) {
  const Control& frame = input.rx.control;
  if (!input.rx.rxRsp && frame.pf) answerPoll(dlc);
  if (rejectsFrame(dlc, input)) return;
  dlc.peerBusy = frame.kind == FrameKind::Rnr;
  proceed(dlc, frame.nr);
  checkLowWater(dlc);
}

// The same, after which T203 supervises the link unless T200 does.
template <void (*proceed)(BdDlcCb&, U8 nr)>
void thenSupervise(BdDlcCb& dlc, U8 nr) {
  proceed(dlc, nr);
  superviseIfIdle(dlc);
}

void sendOn(BdDlcCb& dlc, U8 nr) {
  bdUpdAck(dlc, nr);
  bdChkOut(dlc);
}

void sendAgain(BdDlcCb& dlc, U8 nr) {
  bdUpdAck(dlc, nr);
  retransmit(dlc);
}

// T200 brings the next enquiry of a busy peer.
void awaitPeer(BdDlcCb& dlc, U8 nr) {
  bdUpdAck(dlc, nr);
  bdStartT200(dlc);
}

void awaitPeerAfresh(BdDlcCb& dlc, U8 nr) {
  bdStopT200(dlc);
  awaitPeer(dlc, nr);
}

template <void (*proceed)(BdDlcCb&, U8 nr)>
void endEnquiry(BdDlcCb& dlc, U8 nr) {
  dlc.enqPend = false;
  dlc.rc = 0;
  thenSupervise<proceed>(dlc, nr);
}

void sendOnOrAgain(BdDlcCb& dlc, U8 nr) {
  if (dlc.cb->isStrict()) return sendAgain(dlc, nr);
  sendOn(dlc, nr);
}

// On a strict link, a REJ that leaves frames outstanding turns the enquiry into timer recovery.
void rejDuringEnquiry(BdDlcCb& dlc, U8 nr) {
  bdDrpAckdFrms(dlc, nr);
  if (!dlc.cb->isStrict() || allAcknowledged(dlc)) return;
  dlc.enqPend = false;
  dlc.tmrRecov = true;
  dlc.vsHigh = dlc.vs;
}

// On a strict link, a frame that acknowledges the rest turns timer recovery into an enquiry.
void ackDuringRecovery(BdDlcCb& dlc, U8 nr) {
  if (nr == dlc.va) return;
  bdDrpAckdFrms(dlc, nr);
  if (!dlc.cb->isStrict() || !allAcknowledged(dlc)) return;
  dlc.tmrRecov = false;
  dlc.enqPend = true;
}

void rnrDuringRecovery(BdDlcCb& dlc, U8 nr) {
  if (dlc.cb->isStrict()) return ackDuringRecovery(dlc, nr);
  awaitPeer(dlc, nr);
}

// The answer to our poll: transmission goes on from its N(R).
void endRecovery(BdDlcCb& dlc, U8 nr) {
  dlc.tmrRecov = dlc.pollRetx = false;
  dlc.rc = 0;
  bdDrpAckdFrms(dlc, nr);
  bdKillHdq(dlc);
  bdStopT200(dlc);
  if (dlc.peerBusy) return bdStartT200(dlc);
  if (!dlc.txQ.empty() && bdIFrmOk(dlc)) bdAddOutLst(dlc);
  if (dlc.cb->macFrmCnt == 0) bdChkOut(dlc);
  superviseIfIdle(dlc);
}

constexpr Cell rrS0 = supervisory<thenSupervise<sendOn>>;
constexpr Cell rrRspF0S0 = supervisory<sendOn>;
constexpr Cell rnrCmdS0 = supervisory<awaitPeerAfresh>;
constexpr Cell rnrRsp = supervisory<awaitPeer>;
constexpr Cell bdRejCmdS0 = supervisory<thenSupervise<sendAgain>>;
constexpr Cell bdRejRspF0S0 = supervisory<sendAgain>;
constexpr Cell bdRejRspF1S0 = bdRejCmdS0;

constexpr Cell ackS1 = supervisory<bdDrpAckdFrms>;
constexpr Cell rejS1 = supervisory<rejDuringEnquiry>;
constexpr Cell bdRrRspF1S1 = supervisory<endEnquiry<sendOnOrAgain>>;
constexpr Cell rnrRspF1S1 = supervisory<endEnquiry<awaitPeer>>;
constexpr Cell bdRejRspF1S1 = supervisory<endEnquiry<sendAgain>>;

constexpr Cell ackS2 = supervisory<ackDuringRecovery>;
constexpr Cell rnrRspF0S2 = supervisory<rnrDuringRecovery>;
constexpr Cell bdRrRspF1S2 = supervisory<endRecovery>;

// Expiries

void sendPoll(BdDlcCb& dlc) {
  if (ownReceiverBusy(dlc)) return bdSndRnrCmd(dlc, true);
  bdSndRrCmd(dlc, true);
}

void startEnquiry(BdDlcCb& dlc, U16 rc) {
  dlc.enqPend = true;
  dlc.rc = rc;
  sendPoll(dlc);
}

// Polls with the last I frame where there is one to resend, and otherwise with RR or RNR.
void pollInRecovery(BdDlcCb& dlc) {
  bdStopT203(dlc);
  ++dlc.rc;
  if (dlc.peerBusy || dlc.ackQ.empty()) return sendPoll(dlc);
  dlc.vs = seqAdd(dlc.vs, -1, dlc.sap->modulus);
  dlc.txQ.pushFront(dlc.ackQ.popBack());
  dlc.pollRetx = false;
  bdStartT200(dlc);
  if (bdNoMacCrdt(*dlc.cb)) return bdAddOutLst(dlc);
  bdSndInfo(dlc, true);
}

void bdT200S0(BdDlcCb& dlc, Input&) {
  bdStopT203(dlc);
  if (dlc.peerBusy || allAcknowledged(dlc)) return startEnquiry(dlc, dlc.peerBusy ? 1 : 0);
  dlc.tmrRecov = true;
  dlc.vsHigh = dlc.vs;
  pollInRecovery(dlc);
}

void bdT200S1(BdDlcCb& dlc, Input&) {
  bdStopT203(dlc);
  ++dlc.rc;
  resetMac(*dlc.cb);
  sendPoll(dlc);
}

void bdT200S2(BdDlcCb& dlc, Input&) { pollInRecovery(dlc); }

void bdT200N2S1(BdDlcCb& dlc, Input&) {
  resetMac(*dlc.cb);
  bdErrSabmRst(dlc);
}

void t200N2S2(BdDlcCb& dlc, Input&) { bdErrSabmRst(dlc); }

void t203S0(BdDlcCb& dlc, Input&) { startEnquiry(dlc, 0); }

void bdDtmSwErr(BdDlcCb&, Input&) { logFault({4122, "bdDtmSwErr() called\n"}); }

// By input and substate.
constexpr std::array<std::array<Cell, 3>, raw(BdDtmInp::T203) + 1> BdDtmMtrx{{
    {bdInfoP0S0, bdInfoP0S1, bdInfoP0S2},       // I, P = 0
    {bdInfoP1S0, bdInfoP1S1, bdInfoP1S2},       // I, P = 1
    {rrS0, ackS1, ackS2},                       // RR command
    {rrRspF0S0, ackS1, ackS2},                  // RR response, F = 0
    {rrS0, bdRrRspF1S1, bdRrRspF1S2},           // RR response, F = 1
    {rnrCmdS0, ackS1, ackS2},                   // RNR command
    {rnrRsp, rnrRsp, rnrRspF0S2},               // RNR response, F = 0
    {rnrRsp, rnrRspF1S1, bdRrRspF1S2},          // RNR response, F = 1
    {bdRejCmdS0, rejS1, ackS2},                 // REJ command
    {bdRejRspF0S0, rejS1, ackS2},               // REJ response, F = 0
    {bdRejRspF1S0, bdRejRspF1S1, bdRrRspF1S2},  // REJ response, F = 1
    {bdT200S0, bdT200S1, bdT200S2},             // T200
    {bdDtmSwErr, bdT200N2S1, t200N2S2},         // T200, for the N200th time
    {t203S0, bdDtmSwErr, bdDtmSwErr},           // T203
}};

BdDtmSubState subState(const BdDlcCb& dlc) {
  if (dlc.tmrRecov) return BdDtmSubState::TimerRecovery;
  return dlc.enqPend ? BdDtmSubState::Enquiry : BdDtmSubState::Normal;
}

void bdDataXferMtrx(BdDlcCb& dlc, U8 dtmInp, Input& input) {
  if (dlc.tmrRecov && dlc.enqPend) {
    logFault({4030, "bdDataXferMtrx(): invalid entry point to Data Transfer Matrix\n"});
    return;
  }
  BdDtmMtrx[dtmInp][raw(subState(dlc))](dlc, input);
}

}  // namespace

void bdDataReqDtNx(BdDlcCb& dlc, Input& input) {
  constexpr Fault kTooLong{
      4014, "bdDataReqDtNx(): layer 3 packet length longer than configured N201 value\n"};
  constexpr Fault kNoHeader{4015, "bdDataReqDtNx(): SAddPreMsg failed adding control field\n"};
  if (!prepareInfo(dlc, input.mBuf, kTooLong, kNoHeader)) return;
  const bool mayGoNow = !bdNoMacCrdt(*dlc.cb) && dlc.txQ.empty() &&
                        subState(dlc) == BdDtmSubState::Normal && bdIFrmOk(dlc);
  if (mayGoNow) {
    dlc.txQ.pushBack(std::move(input.mBuf));
    bdSndInfo(dlc, false);
  } else {
    bdAddOutLst(dlc);
    bdChnInfo(dlc, std::move(input.mBuf));
  }
}

void bdDataReqxxNx(BdDlcCb& dlc, Input& input) {
  constexpr Fault kTooLong{
      4021, "bdDataReqxxNx(): layer 3 packet length longer than configured N201 value\n"};
  constexpr Fault kNoHeader{4022, "bdDataReqxxNx(): SAddPreMsg failed\n"};
  if (prepareInfo(dlc, input.mBuf, kTooLong, kNoHeader)) bdChnInfo(dlc, std::move(input.mBuf));
}

void bdFrmDtLn(BdDlcCb& dlc, Input& input) {
  bdStopT203(dlc);
  if (subState(dlc) == BdDtmSubState::Normal) bdStartT203(dlc);
  const U8 highest = dlc.tmrRecov ? dlc.vsHigh : dlc.vs;
  if (bdChkSeq(input.rx.control.nr, dlc.va, highest, dlc.sap->modulus)) {
    input.frmErr = BdFrmErr::BadNr;
  }
  bdDataXferMtrx(dlc, raw(frameType(input.rx)) - raw(BdFrmType::InfoP0), input);
}

void t200Established(BdDlcCb& dlc, Input& input) {
  const bool exhausted = dlc.rc >= dlc.sap->n200Max;
  if (exhausted) bdNmReport(about(dlc), alarms::kN200Reached);
  if (dlc.state != BdDlcState::Established) return;  // the host has acted on the alarm
  bdDataXferMtrx(dlc, raw(exhausted ? BdDtmInp::T200AtN200 : BdDtmInp::T200), input);
}

void t203Established(BdDlcCb& dlc, Input& input) {
  bdDataXferMtrx(dlc, raw(BdDtmInp::T203), input);
}

}  // namespace qvl::lapd
