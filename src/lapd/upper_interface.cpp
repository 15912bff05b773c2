// The requests of layer 3.
#include <array>
#include <utility>

#include "interfaces/dat/dat.h"
#include "lapd/connection.h"
#include "lapd/indications.h"
#include "lapd/lifetime.h"
#include "lapd/output.h"
#include "lapd/ports.h"
#include "lapd/request_faults.h"
#include "lapd/send.h"
#include "lapd/state_machine.h"
#include "lapd/tei_management.h"
#include "lapd/timers.h"
#include "services/message/bytes.h"

namespace qvl {

using namespace lapd;

namespace {

// The `status` of the status confirm.
enum class FlowStatus : U32 { Stopped = 0, Flowing = 1, Flushed = 4 };

// The entity that a dump names as the source of a request's message.
constexpr S16 kDumpedLayer3 = 8;

// Bind and status log their service user for a SAPI that does not exist.
BdDlSapCb* findSapOfUser(S16 suId, S16 lnkNmb, U8 sapi, const DlcFaults& faults) {
  const BdPhyLnkCb* link = findLink(lnkNmb, faults.link);
  if (link == nullptr || slotOf(sapi)) return findSap(link, sapi, faults.sap);
  logFault(faults.sap.badSapi, suId);
  return nullptr;
}

BdDlcCb* findDlcForMessage(S16 lnkNmb, U8 sapi, U8 ces, const Message& message,
                           const DlcFaults& faults, const Fault& noMessage) {
  if (message || !isLinkNumber(lnkNmb)) return findDlc(lnkNmb, sapi, ces, faults);
  logFault(noMessage);
  return nullptr;
}

// An establishment asked for while the link's bind is under way waits for the bind's confirm.
// Refused, it would be lost: layer 3 takes no answer for a refusal, and would hold the link down
// until its own timer asks again, though the peer may establish it meanwhile. A release withdraws
// the request that waits, and is confirmed as on a bound link whose connection is released.
// A layer that is shutting down takes neither, as it finds no link once it is down: a directly
// coupled layer 3 asks at once for the link whose release the shut-down tells it of, and the link
// about to be deleted would send a SABME.
BdPhyLnkCb* findLinkBoundOrBinding(S16 lnkNmb, const LinkFaults& faults,
                                   Where where = Where::current()) {
  if (!bdg.genCfgDone) return nullptr;
  BdPhyLnkCb* link = findLink(lnkNmb, faults, where);
  if (link == nullptr || link->isBound() || link->state == BdLnkState::BindPending) return link;
  logFault(faults.notBound, raw(link->state), where);
  return nullptr;
}

void establish(BdDlcCb& dlc) {
  BdPhyLnkCb& link = *dlc.cb;
  if (!link.isBound()) {
    dlc.estAwaits = true;
    return;
  }
  if (dlc.estRep && dlc.state == BdDlcState::Established) {
    // A release that waited for the window is withdrawn with the link kept, and so is a refusal
    // that waited for the link's release.
    if (std::exchange(dlc.relOnceSent, false)) dlc.l3RelReq = false;
    dlc.relReason = 0;
    return bdConCfm(dlc);
  }
  // Q.921 carries out a DL-ESTABLISH-REQUEST made while a release is under way once the release
  // has ended, with the peer's UA or DM or the last T200. What the physical layer holds goes out
  // first too, such as our UA to the peer's DISC. The request waits for both, in either order and
  // however layer 3 is coupled. A release that waited for the re-establishment is under way once
  // T200 has sent our DISC in place of the SABM(E): the peer's answer to the DISC would end the
  // establishment.
  dlc.estAwaits = link.macFrmCnt != 0 || dlc.state == BdDlcState::AwaitingRelease ||
                  (dlc.state == BdDlcState::ReleasePending && dlc.cmdOut == CommandOut::Disc);
  if (dlc.estAwaits) return;
  // A release that still waited, as one asked for while re-establishing, is withdrawn: no confirm
  // is owed for it, and the loss of the connection that follows is indicated.
  dlc.l3RelReq = false;
  dlc.l3EstReq = true;
  dlc.relReason = 0;
  dlc.relOnceSent = false;
  dlc.lnkUpAct = LinkUpAction::Establish;
  establishOnTheLine(dlc);
}

void awaitTei(BdDlcCb& dlc, Message frame) {
  dlc.uiQ.pushBack(std::move(frame));
  if (!dlc.awaitsTei()) dlc.state = BdDlcState::UnitDataAwaitingTei;
  MBDAssInd(dlc.cb->lnkNmb, dlc.sap->sapi, dlc.ces);
}

FlowStatus flush(BdDlcCb& dlc) {
  dropQueues(dlc);
  dlc.flcStop = false;
  bdStopCongTmr(dlc);
  return FlowStatus::Flushed;
}

}  // namespace

void lapd::bdStartAwaitedEstablishments(BdPhyLnkCb& link) {
  if (link.macFrmCnt != 0 || link.macLosing) return;
  forEachDlc(link, [](BdDlcCb& dlc) {
    if (dlc.estAwaits) establish(dlc);
  });
}

void lapd::bdFailAwaitedEstablishments(BdPhyLnkCb& link) {
  forEachDlc(link, [](BdDlcCb& dlc) {
    if (std::exchange(dlc.estAwaits, false)) bdDiscInd(dlc, BdRelReason::Other);
  });
}

Result LdUiDatBndReq(Pst* pst, S16 suId, S16 lnkNmb, U8 sapi) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatBndReq(pst, suId=%d, lnkNmb=%d, sapi=%d)\n", suId, lnkNmb, sapi);
  BdDlSapCb* sap = findSapOfUser(suId, lnkNmb, sapi, kBndReqFaults);
  if (sap == nullptr) return kFailed;
  if (sap->state != BdSapState::Bound) {
    sap->pst.dstProcId = pst->srcProcId;
    sap->pst.dstEnt = pst->srcEnt;
    sap->pst.dstInst = pst->srcInst;
    sap->suId = suId;
    sap->state = BdSapState::Bound;
  }
  LdUiDatBndCfm(&sap->pst, sap->suId, kDatBound);
  return kOk;
}

Result LdUiDatUbndReq(Pst*, S16 lnkNmb, U8 sapi, S16 reason) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatUbndReq(pst, lnkNmb=%d, sapi=%d, reason=%d)\n", lnkNmb, sapi, reason);
  BdDlSapCb* sap = findSap(findLink(lnkNmb, kUbndReqFaults.link), sapi, kUbndReqFaults.sap);
  if (sap == nullptr) return kFailed;
  if (sap->state != BdSapState::Bound) {
    bdNmReport(about(*sap), alarms::kSapNotBound);
    return kFailed;
  }
  bdDelSap(*sap);
  return kOk;
}

Result LdUiDatConReq(Pst*, S16 lnkNmb, U8 sapi, U8 ces) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatConReq(pst, lnkNmb=%d, sapi=%d, ces=%d)\n", lnkNmb, sapi, ces);
  const BdDlSapCb* sap =
      findSap(findLinkBoundOrBinding(lnkNmb, kConReqFaults.link), sapi, kConReqFaults.sap);
  if (sap != nullptr && sap->state != BdSapState::Bound) {
    return logFault({4207, "LdUiDatConReq(): Data link SAP not bound\n", ERRCLS_INT_PAR},
                    raw(sap->state));
  }
  // The broadcast connection carries unit data only.
  if (sap != nullptr && ces == kBroadcastCes) return logFault(kConReqFaults.badCes, ces);
  BdDlcCb* dlc = findDlc(sap, ces, kConReqFaults.badCes);
  if (dlc == nullptr) return kFailed;
  establish(*dlc);
  return kOk;
}

Result LdUiDatDiscReq(Pst*, S16 lnkNmb, U8 sapi, U8 ces, S16 reason) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatDiscReq(pst, lnkNmb=%d, sapi=%d, ces=%d, reason=%d)\n", lnkNmb, sapi, ces,
             reason);
  BdDlcCb* dlc = findDlc(
      findSap(findLinkBoundOrBinding(lnkNmb, kDiscReqFaults.link), sapi, kDiscReqFaults.sap), ces,
      kDiscReqFaults.badCes);
  if (dlc == nullptr) return kFailed;
  // The connection stays as it is, and its release, whenever it comes, is indicated as any other.
  if (reason == raw(DatRelReqReason::RefuseOnceReleased)) {
    dlc->relReason = kReleaseAndRefuse;
    return kOk;
  }
  dlc->l3RelReq = true;
  dlc->l3EstReq = false;
  // Nor is an establishment asked for before carried out when the line comes up.
  dlc->estAwaits = false;
  dlc->lnkUpAct = LinkUpAction::Nothing;
  const bool onceSent = reason == raw(DatRelReqReason::RefuseOnceSent);
  dlc->relReason = onceSent ? kReleaseAndRefuse : reason;
  dlc->relOnceSent = onceSent && holdsFramesBack(*dlc);
  if (!dlc->relOnceSent) runUpMatrix(*dlc, UpEvent::Release);
  return kOk;
}

Result LdUiDatDatReq(Pst*, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf) {
  const EntryGuard entry;
  Message message(mBuf);
  if (TraceLine(QVL_TRACE_UPPER)
          .print("LdUiDatDatReq(pst, lnkNmb=%d, sapi=%d, ces=%d, mBuf)\n", lnkNmb, sapi, ces)) {
    SDumpMsg(mBuf, kDumpedLayer3, ENT_LD);
  }
  BdDlcCb* dlc = findDlcForMessage(lnkNmb, sapi, ces, message, kDatReqFaults,
                                   {4210, "LdUiDatDatReq(): Null pointer to mBuf passed\n"});
  if (dlc == nullptr) return kFailed;
  runUpMatrix(*dlc, UpEvent::Data, std::move(message));
  return kOk;
}

Result LdUiDatUDatReq(Pst*, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf) {
  const EntryGuard entry;
  Message message(mBuf);
  if (TraceLine(QVL_TRACE_UPPER)
          .print("LdUiDatUDatReq(pst, lnkNmb=%d, sapi=%d, ces=%d, mBuf)\n", lnkNmb, sapi, ces)) {
    SDumpMsg(mBuf, kDumpedLayer3, ENT_LD);
  }
  BdDlcCb* dlc =
      findDlcForMessage(lnkNmb, sapi, ces, message, kUDatReqFaults,
                        {4217, "LdUiDatUDatReq(): Null pointer to mBuf passed\n", ERRCLS_INT_PAR});
  if (dlc == nullptr ||
      addHeader(*dlc, FrameKind::Ui, message,
                {4225, "LdUiDatUDatReq(): SAddPreMsg failed\n", ERRCLS_INT_PAR}) != kOk) {
    return kFailed;
  }
  if (dlc->tei == kNoTei) {
    awaitTei(*dlc, std::move(message));
  } else {
    sendUnitData(*dlc, std::move(message));
  }
  return kOk;
}

// Q.921 gives unit data no age: a frame that waits for the line goes out whenever the line returns.
// Layer 3 withdraws what would go too late, such as the SETUP of a call that has ended meanwhile.
// What the request names need not exist any more: then nothing waits there.
Result LdUiDatUDatWdrReq(Pst*, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf) {
  const EntryGuard entry;
  const Message leading(mBuf);
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatUDatWdrReq(pst, lnkNmb=%d, sapi=%d, ces=%d, mBuf)\n", lnkNmb, sapi, ces);
  const BdPhyLnkCb* link = linkOf(lnkNmb);
  const BdDlSapCb* sap = link != nullptr ? bdGetSap(*link, sapi) : nullptr;
  // TEI management counts the frames that leave its queue; layer 3 has none there.
  BdDlcCb* dlc = sap != nullptr && !sap->isManagement() ? dlcOfCes(*sap, ces) : nullptr;
  if (dlc == nullptr || !leading) return kOk;
  std::array<U8, kMaxWithdrawnLeading> octets{};
  const std::size_t length = copyOctets(leading.get(), octets);
  if (std::cmp_equal(length, leading.length())) {
    withdrawUnitData(*dlc, std::span(octets.data(), length));
  }
  return kOk;
}

Result LdUiDatRstReq(Pst*, S16 lnkNmb, U8 sapi, U8 ces, S16 reason) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatRstReq(pst, lnkNmb=%d, sapi=%d, ces=%d, reason=%d)\n", lnkNmb, sapi, ces,
             reason);
  BdDlcCb* dlc = findDlc(lnkNmb, sapi, ces, kRstReqFaults);
  if (dlc == nullptr) return kFailed;
  runUpMatrix(*dlc, UpEvent::Reset);
  return kOk;
}

Result LdUiDatFlcReq(Pst*, S16 lnkNmb, U8 sapi, U8 ces, S16 action) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatFlcReq(pst, lnkNmb=%d, sapi=%d, ces=%d, action=%d)\n", lnkNmb, sapi, ces,
             action);
  BdDlcCb* dlc = findDlc(lnkNmb, sapi, ces, kFlcReqFaults);
  if (dlc == nullptr) return kFailed;
  switch (DatFlcAction{action}) {
    case DatFlcAction::Stop: dlc->ownBusy = true; return kOk;
    case DatFlcAction::Start:
      dlc->ownBusy = false;
      if (dlc->state == BdDlcState::Established) bdSndRrRsp(*dlc, false);
      return kOk;
  }
  return logFault({4253, "LdUiDatFlcReq(): Invalid action\n"}, action);
}

Result LdUiDatStaReq(Pst*, S16 suId, S16 lnkNmb, U8 sapi, U8 ces, S16 action) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_UPPER)
      .print("LdUiDatStaReq(pst, suId=%d, lnkNmb=%d, sapi=%d, ces=%d, action=%d)\n", suId, lnkNmb,
             sapi, ces, action);
  BdDlcCb* dlc =
      findDlc(findSapOfUser(suId, lnkNmb, sapi, kStaReqFaults), ces, kStaReqFaults.badCes);
  if (dlc == nullptr) return kFailed;
  FlowStatus status = dlc->flcStop ? FlowStatus::Stopped : FlowStatus::Flowing;
  if (action == raw(DatStaAction::Flush)) {
    status = flush(*dlc);
  } else if (action != raw(DatStaAction::ReportFlow)) {
    return logFault({4190, "LdUiDatStaReq(): Invalid action\n"}, action);
  }
  LdUiDatStaCfm(&dlc->sap->pst, dlc->sap->suId, dlc->ces, action, raw(status));
  return kOk;
}

}  // namespace qvl
