// The Q.921 frame header: encoding, decoding and checking it.
#include "lapd/frame.h"

#include "qvl_isdn/q921_management.h"

namespace qvl::lapd {
namespace {

using header_bits::isExtended;

constexpr std::size_t kFrmrLength8 = 6;
constexpr std::size_t kFrmrLength128 = 8;

BdFrmErr bdChkFrmLen(const RxFrame& frame, std::size_t length) {
  return frame.frmLen == length ? BdFrmErr::None : BdFrmErr::WrongLength;
}

BdFrmErr checkCommand(const RxFrame& frame, std::size_t length) {
  return frame.rxRsp ? BdFrmErr::Undefined : bdChkFrmLen(frame, length);
}

BdFrmErr checkResponse(const RxFrame& frame, std::size_t length) {
  return frame.rxRsp ? bdChkFrmLen(frame, length) : BdFrmErr::Undefined;
}

// What a checker needs to know of the DLSAP.
struct Limits {
  std::size_t numberedHeader;  // the header length of I and S frames
  std::size_t n201;
};

using Checker = BdFrmErr (*)(const RxFrame&, Limits);

BdFrmErr bdInfoRxd(const RxFrame& frame, Limits limits) {
  if (frame.rxRsp) return BdFrmErr::Undefined;
  return frame.frmLen > limits.numberedHeader + limits.n201 ? BdFrmErr::TooLong : BdFrmErr::None;
}

BdFrmErr bdRrRxd(const RxFrame& frame, Limits limits) {
  return bdChkFrmLen(frame, limits.numberedHeader);
}
constexpr Checker bdRnrRxd = bdRrRxd;
constexpr Checker bdRejRxd = bdRrRxd;

BdFrmErr bdSabmRxd(const RxFrame& frame, Limits) { return checkCommand(frame, kShortHeaderLength); }
constexpr Checker bdDiscRxd = bdSabmRxd;

BdFrmErr bdDmRxd(const RxFrame& frame, Limits) { return checkResponse(frame, kShortHeaderLength); }

BdFrmErr bdUaRxd(const RxFrame& frame, Limits) {
  if (frame.frmLen != kShortHeaderLength) return BdFrmErr::WrongLength;
  return frame.rxRsp ? BdFrmErr::None : BdFrmErr::Undefined;
}

BdFrmErr bdFrmrRxd(const RxFrame& frame, Limits) { return checkResponse(frame, kFrmrLength8); }
BdFrmErr bdVrmr128Rxd(const RxFrame& frame, Limits) { return checkResponse(frame, kFrmrLength128); }

// Here N201 bounds the whole frame, not only its information.
BdFrmErr bdUiRxd(const RxFrame& frame, Limits limits) {
  if (frame.rxRsp) return BdFrmErr::Undefined;
  return frame.frmLen > limits.n201 ? BdFrmErr::WrongLength : BdFrmErr::None;
}

// Taken only on the management address, and only when it is as long as an S frame.
BdFrmErr bdXidRxd(const RxFrame& frame, Limits limits) {
  const bool management =
      frame.address.sapi == QVL_Q921_SAPI_MANAGEMENT && frame.address.tei == QVL_Q921_TEI_BROADCAST;
  return management ? bdChkFrmLen(frame, limits.numberedHeader) : BdFrmErr::WrongLength;
}

BdFrmType supervisoryType(const RxFrame& frame, BdFrmType command, BdFrmType responseF0,
                          BdFrmType responseF1) {
  if (!frame.rxRsp) return command;
  return frame.control.pf ? responseF1 : responseF0;
}

}  // namespace

BdFrmErr checkFrame(const RxFrame& frame, U8 modulus, U16 n201) {
  const Limits limits{headerLength(FrameKind::Info, modulus), n201};
  switch (frame.control.kind) {
    case FrameKind::Info: return bdInfoRxd(frame, limits);
    case FrameKind::Rr: return bdRrRxd(frame, limits);
    case FrameKind::Rnr: return bdRnrRxd(frame, limits);
    case FrameKind::Rej: return bdRejRxd(frame, limits);
    case FrameKind::Ui: return bdUiRxd(frame, limits);
    case FrameKind::Dm: return bdDmRxd(frame, limits);
    case FrameKind::Sabm:
    case FrameKind::Sabme: return bdSabmRxd(frame, limits);
    case FrameKind::Disc: return bdDiscRxd(frame, limits);
    case FrameKind::Ua: return bdUaRxd(frame, limits);
    case FrameKind::Frmr:
      return isExtended(modulus) ? bdVrmr128Rxd(frame, limits) : bdFrmrRxd(frame, limits);
    case FrameKind::Xid: return bdXidRxd(frame, limits);
    default: return BdFrmErr::Undefined;
  }
}

BdFrmType frameType(const RxFrame& frame) {
  using enum BdFrmType;
  const bool pf = frame.control.pf;
  switch (frame.control.kind) {
    case FrameKind::Info: return pf ? InfoP1 : InfoP0;
    case FrameKind::Rr: return supervisoryType(frame, RrCmd, RrRspF0, RrRspF1);
    case FrameKind::Rnr: return supervisoryType(frame, RnrCmd, RnrRspF0, RnrRspF1);
    case FrameKind::Rej: return supervisoryType(frame, RejCmd, RejRspF0, RejRspF1);
    case FrameKind::Sabm:
    case FrameKind::Sabme: return Sabm;
    case FrameKind::Dm: return pf ? DmF1 : DmF0;
    case FrameKind::Disc: return Disc;
    case FrameKind::Ua: return pf ? UaF1 : UaF0;
    case FrameKind::Frmr: return Frmr;
    case FrameKind::Xid: return Xid;
    default: return Ui;
  }
}

}  // namespace qvl::lapd
