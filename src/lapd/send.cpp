// Building a connection's frames and handing them to the physical layer.
#include "lapd/send.h"

#include "lapd/output.h"
#include "lapd/ports.h"
#include "lapd/statistics.h"
#include "lapd/timers.h"
#include "services/message/bytes.h"

namespace qvl::lapd {
namespace {

Address commandAddress(const BdDlcCb& dlc) { return {dlc.sap->sapi, dlc.cb->cmdCr(), dlc.tei}; }
Address responseAddress(const BdDlcCb& dlc) { return {dlc.sap->sapi, dlc.cb->rspCr(), dlc.tei}; }

// The trace comes last: the host's callback may make a request whose frame has to follow this one.
void transmit(BdDlcCb& dlc, FrameKind kind, Message frame) {
  if (dlc.sap->deleted) return;
  BdPhyLnkCb& link = *dlc.cb;
  countSent(link, kind);
  if (!link.frmTrc) return bdSend(link, std::move(frame));
  Message copy = copyForTrace(frame);
  bdSend(link, std::move(frame));
  bdTrcBuf(link, about(dlc), QVL_Q921_TRACE_SENT, std::move(copy));
}

Message build(BdDlcCb& dlc, const Address& address, HeldFrame what) {
  Message frame = bdInsAdr(*dlc.cb, address, {what.kind, what.pf, dlc.vr}, dlc.sap->modulus);
  if (frame && isSupervisory(what.kind)) dlc.nrSent = dlc.vr;
  return frame;
}

Message bdBldCmd(BdDlcCb& dlc, HeldFrame what) { return build(dlc, commandAddress(dlc), what); }
Message bdBldRsp(BdDlcCb& dlc, HeldFrame what) { return build(dlc, responseAddress(dlc), what); }

Message bdBldRr(BdDlcCb& dlc) {
  Message frame = bdBldRsp(dlc, {FrameKind::Rr, false});
  if (frame) dlc.ackOwed = false;
  return frame;
}

// A later frame replaces the one held back, but inherits its P or F bit.
void holdBack(BdDlcCb& dlc, std::optional<HeldFrame>& held, HeldFrame what) {
  held = {what.kind, what.pf || (held && held->pf)};
  bdAddOutLst(dlc);
}

bool sendHeld(BdDlcCb& dlc, std::optional<HeldFrame>& held, Message (*bld)(BdDlcCb&, HeldFrame)) {
  if (!held) return false;
  const HeldFrame what = *held;
  Message frame = bld(dlc, what);
  if (!frame) return false;
  held.reset();
  transmit(dlc, what.kind, std::move(frame));
  return true;
}

// T200 runs even if the frame cannot be built, so that the command is tried again.
void sendCommand(BdDlcCb& dlc, HeldFrame what) {
  bdStartT200(dlc);
  if (bdNoMacCrdt(*dlc.cb)) return holdBack(dlc, dlc.pendCmd, what);
  if (Message frame = bdBldCmd(dlc, what)) transmit(dlc, what.kind, std::move(frame));
}

// A SABM(E) or DISC that the line was not up to carry awaits no answer.
void noteCommand(BdDlcCb& dlc, CommandOut command) {
  dlc.cmdOut = dlc.cb->macState == BdMacState::Up ? command : CommandOut::Nothing;
}

void sendResponse(BdDlcCb& dlc, HeldFrame what, Credit credit = Credit::Respect) {
  if (credit == Credit::Respect && bdNoMacCrdt(*dlc.cb)) return holdBack(dlc, dlc.pendRsp, what);
  if (Message frame = bdBldRsp(dlc, what)) transmit(dlc, what.kind, std::move(frame));
}

// Writes N(S) = V(S), N(R) = V(R) and P into the control field of an I frame. The header that the
// data request put in front lies in the frame's own first buffer, where the field is written at
// once; elsewhere each octet is replaced on its own, and a failure is reported by the octet.
Result bdBldInfo(const BdDlcCb& dlc, Buffer* frame, bool p) {
  const HeaderOctets header =
      encodeHeader(commandAddress(dlc), {FrameKind::Info, p, dlc.vr, dlc.vs}, dlc.sap->modulus);
  if (overwriteLeading(frame, kAddressLength, header.view().subspan(kAddressLength))) return kOk;
  for (std::size_t index = kAddressLength; index < header.length; ++index) {
    const Result result = SRepMsg(header.octets[index], frame, static_cast<S16>(index));
    if (result == kOk) continue;
    if (header.length == kShortHeaderLength) {
      return logFault({4100, "bdBldInfo(): SReqMsg failed\n"}, result);
    }
    return logFault(index == kAddressLength ? Fault{4101, "bdBldInfo(): SRepMsg failed\n"}
                                            : Fault{4102, "bdBldInfo(): SReqMsg failed\n"},
                    result);
  }
  return kOk;
}

}  // namespace

void bdSend(BdPhyLnkCb& link, Message frame) {
  // A frame that could not be posted gets no confirm. It is as good as lost on the line.
  if (LdLiMacDatReq(&link.pst, link.lnkNmb, std::move(frame)) == kOk) ++link.macFrmCnt;
}

Message bdInsAdr(const BdPhyLnkCb& link, const Address& address, const Control& control,
                 U8 modulus) {
  Message::Missing missing{};
  Message frame = Message::create(link.pst.region, link.pst.pool,
                                  encodeHeader(address, control, modulus).view(), &missing);
  if (frame) return frame;
  if (missing == Message::Missing::ControlBlock) {
    logFault({4103, "bdInsAdr(): SGetMsg failed\n"}, kNoResources);
  } else {
    logFault({address.cr == link.cmdCr() ? 4104 : 4106, "bdInsAdr(): SAddPstMsg failed\n"},
             kNoResources);
  }
  return {};
}

Result addHeader(const BdDlcCb& dlc, FrameKind kind, const Message& info, const Fault& failed) {
  const HeaderOctets header = encodeHeader(commandAddress(dlc), {kind}, dlc.sap->modulus);
  const Result result = prependOctets(info.get(), header.view());
  return result == kOk ? kOk : logFault(failed, result);
}

void bdSndSabm(BdDlcCb& dlc, bool p) {
  noteCommand(dlc, CommandOut::Sabm);
  sendCommand(dlc,
              {dlc.sap->modulus == QVL_Q921_MODULUS_8 ? FrameKind::Sabm : FrameKind::Sabme, p});
}

void bdSndDisc(BdDlcCb& dlc, bool p) {
  noteCommand(dlc, CommandOut::Disc);
  sendCommand(dlc, {FrameKind::Disc, p});
}
void bdSndRrCmd(BdDlcCb& dlc, bool p) { sendCommand(dlc, {FrameKind::Rr, p}); }
void bdSndRnrCmd(BdDlcCb& dlc, bool p) { sendCommand(dlc, {FrameKind::Rnr, p}); }

void bdSndRrRsp(BdDlcCb& dlc, bool f) { sendResponse(dlc, {FrameKind::Rr, f}); }

void bdSndRnrRsp(BdDlcCb& dlc, bool f) { sendResponse(dlc, {FrameKind::Rnr, f}); }
void bdSndRejRsp(BdDlcCb& dlc, bool f) { sendResponse(dlc, {FrameKind::Rej, f}); }
void bdSndDm(BdDlcCb& dlc, bool f) { sendResponse(dlc, {FrameKind::Dm, f}); }
void bdSndUa(BdDlcCb& dlc, bool f, Credit credit) { sendResponse(dlc, {FrameKind::Ua, f}, credit); }

bool sendHeldResponse(BdDlcCb& dlc) { return sendHeld(dlc, dlc.pendRsp, bdBldRsp); }

bool sendHeldCommand(BdDlcCb& dlc) {
  bdStartT200(dlc);
  return sendHeld(dlc, dlc.pendCmd, bdBldCmd);
}

bool sendAcknowledgement(BdDlcCb& dlc) {
  Message frame = bdBldRr(dlc);
  if (!frame) return false;
  transmit(dlc, FrameKind::Rr, std::move(frame));
  return true;
}

bool bdSndInfo(BdDlcCb& dlc, bool p) {
  if (dlc.txQ.empty()) {
    logFault({4077, "bdSndInfo(): invalid frame pointer\n"});
    return false;
  }
  bdStartT200(dlc);  // also after a failure, whose frame T200 then brings up again
  if (bdBldInfo(dlc, dlc.txQ.front(), p) != kOk) return false;
  Message frame = Message::privateCopyOf(dlc.txQ.front(), dlc.cb->pst.region, dlc.cb->pst.pool);
  if (!frame) {
    logFault({4078, "bdSndInfo(): copy of the frame failed\n", ERRCLS_ADD_RES}, kNoResources);
    return false;
  }
  dlc.ackQ.pushBack(dlc.txQ.popFront());
  const U8 next = seqAdd(dlc.vs, 1, dlc.sap->modulus);
  if (dlc.tmrRecov && dlc.vsHigh == dlc.vs) dlc.vsHigh = next;
  dlc.vs = next;
  dlc.nrSent = dlc.vr;
  if (p) dlc.pollRetx = true;
  bdStopT203(dlc);
  transmit(dlc, FrameKind::Info, std::move(frame));
  return true;
}

void bdSndUInfo(BdDlcCb& dlc, Message frame) {
  if (dlc.t203Tmr.running()) {
    bdStopT203(dlc);
    bdStartT203(dlc);
  }
  transmit(dlc, FrameKind::Ui, std::move(frame));
}

}  // namespace qvl::lapd
