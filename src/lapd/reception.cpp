// Receiving a frame: finding its connection, checking it and handing it on.
#include "lapd/reception.h"

#include <algorithm>

#include "lapd/connection.h"
#include "lapd/indications.h"
#include "lapd/lookup.h"
#include "lapd/output.h"
#include "lapd/ports.h"
#include "lapd/send.h"
#include "lapd/state_machine.h"
#include "lapd/statistics.h"
#include "lapd/tei_management.h"
#include "services/message/bytes.h"

namespace qvl::lapd {
namespace {

// The first octets of a frame, and zeros where it is shorter.
struct Head {
  explicit Head(const Message& frame) {
    std::array<U8, kLongHeaderLength> octets{};
    // A received frame lies in one buffer: its header is read there.
    if (const std::span<const U8> front = leadingOctets(frame.get());
        front.size() >= octets.size()) {
      std::copy_n(front.begin(), octets.size(), octets.begin());
    } else {
      copyOctets(frame.get(), octets);
    }
    adr1 = octets[0];
    adr2 = octets[1];
    ctl1 = octets[2];
    ctl2 = octets[3];
  }

  U8 adr1, adr2, ctl1, ctl2;
};

bool isManagementBroadcast(const BdDlcCb& dlc) {
  return dlc.sap->isManagement() && dlc.ces == kBroadcastCes;
}

// Network side: a frame for a TEI that no connection serves.
void bdNoDlcRxd(BdPhyLnkCb& link, const RxFrame& rx, const Head& head) {
  if (rx.frmLen != kShortHeaderLength) return;
  const Control control = decodeControl(head.ctl1, head.ctl2, QVL_Q921_MODULUS_128);
  if (rx.rxRsp && control.kind == FrameKind::Ua) {
    countReceived(link, control.kind);
    return bdTeiChkProc(link, rx.address.tei);
  }
  if (rx.rxRsp || (control.kind != FrameKind::Sabme && control.kind != FrameKind::Disc)) return;
  countReceived(link, control.kind);
  if (bdNoMacCrdt(link)) return;
  const Address address{rx.address.sapi, link.rspCr(), rx.address.tei};
  if (Message dm = bdInsAdr(link, address, {FrameKind::Dm, control.pf}, QVL_Q921_MODULUS_128)) {
    countSent(link, FrameKind::Dm);
    bdSend(link, std::move(dm));
  }
}

// Decodes the address into rx. Null when the frame is for no connection, and has been dealt with.
BdDlcCb* ldValAdr(BdPhyLnkCb& link, const Head& head, RxFrame& rx) {
  const std::optional<Address> address = decodeAddress(head.adr1, head.adr2);
  if (!address) return nullptr;
  rx.address = *address;
  rx.rxRsp = address->cr == link.cmdCr();  // the peer's responses have the bit of our commands
  const BdDlSapCb* sap = bdGetSap(link, address->sapi);
  if (sap == nullptr) return nullptr;
  const BdTeiEnt* entry = sap->autoTei ? teiEntry(link, address->tei) : nullptr;
  if (entry != nullptr && !entry->inUse) return nullptr;
  BdDlcCb* dlc = dlcOfTei(*sap, address->tei);
  if (dlc == nullptr || sap->state != BdSapState::Bound) {
    if (link.isNetwork()) bdNoDlcRxd(link, rx, head);
    return nullptr;
  }
  return dlc->tei == address->tei ? dlc : nullptr;
}

void bdBadCtlRxd(BdDlcCb& dlc, const RxFrame& rx) {
  countReceived(*dlc.cb, FrameKind::Undefined);
  if (dlc.state == BdDlcState::Established) return bdErrSabmRst(dlc);
  if (dlc.state == BdDlcState::TeiAssigned && !rx.rxRsp && rx.control.pf) return;
  bdRxFrmErr(dlc);
}

// Decodes the control field into rx. False when the frame is in error, and has been dealt with.
bool ldValCntrl(BdDlcCb& dlc, const Head& head, RxFrame& rx) {
  const BdDlSapCb& sap = *dlc.sap;
  rx.control = decodeControl(head.ctl1, head.ctl2, sap.modulus);
  const FrameKind kind = rx.control.kind;
  const std::size_t length = headerLength(kind, sap.modulus);
  if (kind == FrameKind::Info && rx.frmLen < length) return false;
  if (kind == FrameKind::Undefined ||
      (isSupervisory(kind) && length == kLongHeaderLength && rx.frmLen != kLongHeaderLength)) {
    bdBadCtlRxd(dlc, rx);
    return false;
  }
  if (checkFrame(rx, sap.modulus, sap.n201Max) != BdFrmErr::None) {
    if (kind != FrameKind::Ui || !isManagementBroadcast(dlc)) bdRxFrmErr(dlc);
    return false;
  }
  countReceived(*dlc.cb, kind);
  return true;
}

void bdLmUDatInd(const BdDlcCb& dlc, Message info) {
  const Result result = MBDUDatInd(dlc.cb->lnkNmb, std::move(info));
  if (result != kOk) logFault({4126, "bdLmUDatInd(): MBDUDatInd failed\n"}, result);
}

void bdUiDlvr(BdDlcCb& dlc, Message info) {
  if (info.length() == 0) return;
  if (isManagementBroadcast(dlc)) return bdLmUDatInd(dlc, std::move(info));
  bdUDatInd(dlc, std::move(info));
}

void bdLlmFrm(BdDlcCb& dlc, const RxFrame& rx, Message info) {
  if (rx.control.kind == FrameKind::Ui) return bdUiDlvr(dlc, std::move(info));
  if (rx.control.kind == FrameKind::Xid) {
    const auto report = rx.rxRsp ? BdMiLbdXidCfm : BdMiLbdXidInd;
    return report(&bdg.lmPst, dlc.cb->lnkNmb, dlc.sap->sapi, dlc.tei, std::move(info));
  }
  // The broadcast connection has no multiple-frame operation, and no TEI to lose.
  if (dlc.ces == kBroadcastCes) return;
  if (rx.control.kind == FrameKind::Frmr) copyOctets(info.get(), dlc.frmrRxInfo);
  runFrameMatrix(dlc, rx, std::move(info));
}

}  // namespace

void bdPrcFrm(BdPhyLnkCb& link, Message frame) {
  RxFrame rx{.frmLen = static_cast<std::size_t>(frame.length())};
  if (rx.frmLen == 0) return;
  if (link.frmTrc) bdTrcBuf(link, about(link), QVL_Q921_TRACE_RECEIVED, copyForTrace(frame));
  if (rx.frmLen < kShortHeaderLength) return;
  const Head head(frame);
  BdDlcCb* dlc = ldValAdr(link, head, rx);
  if (dlc == nullptr || !ldValCntrl(*dlc, head, rx)) return;
  const std::size_t header = headerLength(rx.control.kind, dlc->sap->modulus);
  // A frame with nothing behind its header hands on no message, and goes back whole: dropping the
  // header would give back its emptied buffer first, alone. An XID's empty information reaches
  // management as it came.
  if (rx.frmLen == header && rx.control.kind != FrameKind::Xid) {
    frame.reset();
  } else {
    dropOctets(frame.get(), header);
  }
  bdLlmFrm(*dlc, rx, std::move(frame));
}

}  // namespace qvl::lapd
