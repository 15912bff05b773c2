// The Q.921 frame header: encoding, decoding and checking it.
#include "lapd/frame.h"

#include "qvl_isdn/q921_management.h"

namespace qvl::lapd {
namespace {

constexpr U8 kExtensionBit = 0x01;
constexpr U8 kCommandResponseBit = 0x02;
constexpr U8 kNotInfoBit = 0x01;
constexpr U8 kUnnumberedBits = 0x03;
constexpr U8 kShortPollBit = 0x10;  // in a control field of one octet
constexpr U8 kLongPollBit = 0x01;   // in the second octet of two
constexpr int kShortNrShift = 5;
constexpr U8 kShortKindBits = 0x0F;
constexpr std::size_t kFrmrLength8 = 6;
constexpr std::size_t kFrmrLength128 = 8;

bool isExtended(U8 modulus) { return modulus == QVL_Q921_MODULUS_128; }

FrameKind unnumberedKind(U8 code, U8 modulus) {
  switch (const FrameKind kind{code}) {
    case FrameKind::Sabm: return isExtended(modulus) ? FrameKind::Undefined : kind;
    case FrameKind::Sabme: return isExtended(modulus) ? kind : FrameKind::Undefined;
    case FrameKind::Ui:
    case FrameKind::Dm:
    case FrameKind::Disc:
    case FrameKind::Ua:
    case FrameKind::Frmr:
    case FrameKind::Xid: return kind;
    default: return FrameKind::Undefined;
  }
}

FrameKind supervisoryKind(U8 code) {
  return isSupervisory(FrameKind{code}) ? FrameKind{code} : FrameKind::Undefined;
}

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

std::size_t headerLength(FrameKind kind, U8 modulus) {
  const bool numbered = kind == FrameKind::Info || isSupervisory(kind);
  return numbered && isExtended(modulus) ? kLongHeaderLength : kShortHeaderLength;
}

HeaderOctets encodeHeader(Address address, Control control, U8 modulus) {
  HeaderOctets header{.length = headerLength(control.kind, modulus)};
  auto& [sapi, tei, first, second] = header.octets;
  sapi = address.sapi << 2 | (address.cr ? kCommandResponseBit : 0);
  tei = teiOctet(address.tei);
  first = control.kind == FrameKind::Info ? control.ns << 1 : raw(control.kind);
  if (header.length == kLongHeaderLength) {
    second = control.nr << 1 | (control.pf ? kLongPollBit : 0);
    return header;
  }
  if (control.pf) first |= kShortPollBit;
  if ((first & kUnnumberedBits) != kUnnumberedBits) first |= control.nr << kShortNrShift;
  return header;
}

std::optional<Address> decodeAddress(U8 first, U8 second) {
  if ((first & kExtensionBit) != 0 || (second & kExtensionBit) == 0) return std::nullopt;
  return Address{static_cast<U8>(first >> 2), (first & kCommandResponseBit) != 0,
                 static_cast<U8>(second >> 1)};
}

Control decodeControl(U8 first, U8 second, U8 modulus) {
  Control control{.pf = (first & kShortPollBit) != 0};
  if ((first & kUnnumberedBits) == kUnnumberedBits) {
    control.kind = unnumberedKind(first & ~kShortPollBit, modulus);
    return control;
  }
  if (isExtended(modulus)) {
    control.pf = (second & kLongPollBit) != 0;
    control.nr = second >> 1;
  } else {
    control.nr = first >> kShortNrShift;
    first &= kShortKindBits;
  }
  if ((first & kNotInfoBit) != 0) {
    control.kind = supervisoryKind(first);
  } else {
    control.kind = FrameKind::Info;
    control.ns = first >> 1;
  }
  return control;
}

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
