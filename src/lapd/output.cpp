// Output scheduling: the MAC credit, the order of a connection's frames, and whose turn it is.
#include "lapd/output.h"

#include <algorithm>
#include <array>

#include "lapd/frame.h"
#include "lapd/indications.h"
#include "lapd/link.h"
#include "lapd/send.h"
#include "lapd/state_machine.h"
#include "lapd/tei_management.h"
#include "lapd/timers.h"
#include "services/message/bytes.h"

namespace qvl::lapd {
namespace {

bool hasUnitData(const BdDlcCb& dlc) { return !dlc.uiQ.empty() && dlc.tei != kNoTei; }

bool hasOutput(const BdDlcCb& dlc) {
  return dlc.pendRsp || dlc.pendCmd || hasUnitData(dlc) || !dlc.txQ.empty() || dlc.ackOwed;
}

void sendNextUnitData(BdDlcCb& dlc) {
  Message frame = dlc.uiQ.popFront();
  if (!dlc.uiQ.empty()) bdAddOutLst(dlc);
  bdSndUInfo(dlc, std::move(frame));
}

bool sendOwedAcknowledgement(BdDlcCb& dlc) {
  if (dlc.state == BdDlcState::Established && dlc.vr != dlc.nrSent) return sendAcknowledgement(dlc);
  dlc.ackOwed = false;  // another frame has carried it
  return false;
}

}  // namespace

void bdAddOutLst(BdDlcCb& dlc) {
  if (dlc.inOutLst || dlc.sap->deleted) return;
  BdPhyLnkCb& link = *dlc.cb;
  dlc.inOutLst = true;
  dlc.outPrev = link.outTail;
  (link.outTail != nullptr ? link.outTail->outNext : link.outHead) = &dlc;
  link.outTail = &dlc;
  ++link.outCnt;
}

void leaveOutputList(BdDlcCb& dlc) {
  if (!dlc.inOutLst) return;
  BdPhyLnkCb& link = *dlc.cb;
  (dlc.outPrev != nullptr ? dlc.outPrev->outNext : link.outHead) = dlc.outNext;
  (dlc.outNext != nullptr ? dlc.outNext->outPrev : link.outTail) = dlc.outPrev;
  dlc.outNext = dlc.outPrev = nullptr;
  dlc.inOutLst = false;
  --link.outCnt;
}

void emptyOutputList(BdPhyLnkCb& link) {
  while (link.outHead != nullptr) leaveOutputList(*link.outHead);
}

bool windowOpen(const BdDlcCb& dlc) {
  return seqDistance(dlc.va, dlc.vs, dlc.sap->modulus) < dlc.sap->kWin;
}

bool bdIFrmOk(const BdDlcCb& dlc) {
  if (dlc.state != BdDlcState::Established || dlc.peerBusy || !windowOpen(dlc)) return false;
  return !dlc.tmrRecov || !dlc.pollRetx;
}

bool sendNextInfo(BdDlcCb& dlc, bool p) {
  if (dlc.txQ.size() > 1) bdAddOutLst(dlc);
  return bdSndInfo(dlc, p);
}

void sendUnitData(BdDlcCb& dlc, Message frame) {
  BdPhyLnkCb& link = *dlc.cb;
  if (link.macState == BdMacState::Down) {
    dlc.uiQ.pushBack(std::move(frame));
    // Bound without conAtBnd, a link has heard nothing of a line that may well be up, and nothing
    // else would ask for it: the frame asks, as an establishment does. A line reported lost is
    // reported again when it returns, and the frame goes then.
    if (!link.lineHeard) bdConLnk(link);
    return;
  }
  // A line that a link has asked for, having heard nothing of it since the bind, is not known to be
  // up before its confirm, and one being woken drops what it is given: the frame waits with those
  // before it, for the confirm.
  if (link.macState == BdMacState::Connecting && !link.lineHeard) {
    return dlc.uiQ.pushBack(std::move(frame));
  }
  if (dlc.uiQ.empty() && !bdNoMacCrdt(link)) return bdSndUInfo(dlc, std::move(frame));
  dlc.uiQ.pushBack(std::move(frame));
  bdAddOutLst(dlc);
  // With nothing at the physical layer, no confirm will come to start the scan.
  if (link.macFrmCnt == 0) bdOutputScan(link);
}

void withdrawUnitData(BdDlcCb& dlc, std::span<const U8> leading) {
  if (leading.empty() || leading.size() > kMaxWithdrawnLeading) return;
  std::array<U8, kMaxWithdrawnLeading> octets{};
  const std::span<U8> read(octets.data(), leading.size());
  for (U32 left = dlc.uiQ.size(); left != 0; --left) {
    Message frame = dlc.uiQ.popFront();
    const bool withdrawn = copyOctets(frame.get(), read, kShortHeaderLength) == leading.size() &&
                           std::ranges::equal(read, leading);
    if (!withdrawn) dlc.uiQ.pushBack(std::move(frame));
  }
}

bool bdChkOut(BdDlcCb& dlc) {
  if (bdNoMacCrdt(*dlc.cb)) {
    if (hasOutput(dlc)) bdAddOutLst(dlc);
    return false;
  }
  if (dlc.pendRsp) return sendHeldResponse(dlc);
  if (dlc.pendCmd) return sendHeldCommand(dlc);
  if (hasUnitData(dlc)) {
    sendNextUnitData(dlc);
    return true;
  }
  if (!dlc.txQ.empty() && bdIFrmOk(dlc)) return sendNextInfo(dlc, dlc.tmrRecov);
  return dlc.ackOwed && sendOwedAcknowledgement(dlc);
}

void bdOutputScan(BdPhyLnkCb& link) {
  // A connection that cannot send, for its window or for memory, stays in the list without holding
  // up the others. The scan ends when all that are left have had such a turn in a row.
  U32 blocked = 0;
  while (blocked < link.outCnt && !bdNoMacCrdt(link)) {
    BdDlcCb& dlc = *link.outHead;
    leaveOutputList(dlc);
    const bool sent = bdChkOut(dlc);
    releaseOnceSent(dlc);
    if (hasOutput(dlc)) bdAddOutLst(dlc);
    if (sent) {
      blocked = 0;
    } else if (dlc.inOutLst) {
      ++blocked;
    }
  }
}

void bdDrpUiQueue(BdDlcCb& dlc) {
  if (dlc.sap->isManagement() && dlc.ces == kBroadcastCes) keepOwedRemoves(*dlc.cb);
  dlc.uiQ.clear();
}

void dropQueues(BdDlcCb& dlc) {
  bdDrpTxQueue(dlc);
  bdDrpHDQueue(dlc);
  bdDrpUiQueue(dlc);
}

void checkHighWater(BdDlcCb& dlc) {
  if (dlc.flcStop || dlc.txCnt() < dlc.cb->highWater) return;
  dlc.flcStop = true;
  bdStartCongTmr(dlc);
  bdNmReport(about(dlc), alarms::kHighWater);
  bdFlcInd(dlc, DatFlcAction::Stop);
}

void checkLowWater(BdDlcCb& dlc) {
  if (!dlc.flcStop || dlc.txCnt() >= dlc.cb->lowWater) return;
  dlc.flcStop = false;
  bdStopCongTmr(dlc);
  bdNmReport(about(dlc), alarms::kLowWater);
  bdFlcInd(dlc, DatFlcAction::Start);
}

}  // namespace qvl::lapd
