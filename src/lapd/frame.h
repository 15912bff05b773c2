// The Q.921 frame header: encoding, decoding and checking it. Everything here is a pure function.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "platform/types.h"
#include "qvl_isdn/q921_config.h"

namespace qvl::lapd {

constexpr std::size_t kAddressLength = 2;
constexpr std::size_t kShortHeaderLength = 3;  // U frames, and I and S frames modulo 8
constexpr std::size_t kLongHeaderLength = 4;   // I and S frames modulo 128

struct Address {
  U8 sapi = 0;
  bool cr = false;
  U8 tei = 0;
};

// The values are the first control octet without sequence numbers and P/F (Q.921 table 5).
enum class FrameKind : U8 {
  Info = 0x00,
  Rr = 0x01,
  Rnr = 0x05,
  Rej = 0x09,
  Ui = 0x03,
  Dm = 0x0F,
  Sabm = 0x2F,
  Disc = 0x43,
  Ua = 0x63,
  Sabme = 0x6F,
  Frmr = 0x87,
  Xid = 0xAF,
  Undefined = 0xFF,
};

constexpr bool isSupervisory(FrameKind kind) {
  return kind == FrameKind::Rr || kind == FrameKind::Rnr || kind == FrameKind::Rej;
}

struct Control {
  FrameKind kind = FrameKind::Undefined;
  bool pf = false;
  U8 nr = 0;  // I and S frames
  U8 ns = 0;  // I frames
};

struct HeaderOctets {
  std::array<U8, kLongHeaderLength> octets{};
  std::size_t length = 0;

  std::span<const U8> view() const { return {octets.data(), length}; }
};

// Every frame that is sent or received passes these, so they are inline.
namespace header_bits {

constexpr U8 kExtensionBit = 0x01;
constexpr U8 kCommandResponseBit = 0x02;
constexpr U8 kNotInfoBit = 0x01;
constexpr U8 kUnnumberedBits = 0x03;
constexpr U8 kShortPollBit = 0x10;  // in a control field of one octet
constexpr U8 kLongPollBit = 0x01;   // in the second octet of two
constexpr int kShortNrShift = 5;
constexpr U8 kShortKindBits = 0x0F;

constexpr bool isExtended(U8 modulus) { return modulus == QVL_Q921_MODULUS_128; }

constexpr FrameKind unnumberedKind(U8 code, U8 modulus) {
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

constexpr FrameKind supervisoryKind(U8 code) {
  return isSupervisory(FrameKind{code}) ? FrameKind{code} : FrameKind::Undefined;
}

}  // namespace header_bits

constexpr std::size_t headerLength(FrameKind kind, U8 modulus) {
  const bool numbered = kind == FrameKind::Info || isSupervisory(kind);
  return numbered && header_bits::isExtended(modulus) ? kLongHeaderLength : kShortHeaderLength;
}

// The second address octet. The last action indicator of a TEI management message is coded alike.
constexpr U8 teiOctet(U8 tei) { return static_cast<U8>(tei << 1 | 1); }

constexpr HeaderOctets encodeHeader(Address address, Control control, U8 modulus) {
  using namespace header_bits;
  HeaderOctets header{.length = headerLength(control.kind, modulus)};
  auto& [sapi, tei, first, second] = header.octets;
  sapi = static_cast<U8>(address.sapi << 2 | (address.cr ? kCommandResponseBit : 0));
  tei = teiOctet(address.tei);
  first = control.kind == FrameKind::Info ? static_cast<U8>(control.ns << 1) : raw(control.kind);
  if (header.length == kLongHeaderLength) {
    second = static_cast<U8>(control.nr << 1 | (control.pf ? kLongPollBit : 0));
    return header;
  }
  if (control.pf) first |= kShortPollBit;
  if ((first & kUnnumberedBits) != kUnnumberedBits) first |= control.nr << kShortNrShift;
  return header;
}

// Nothing when the extension bits are not those of a two-octet address.
constexpr std::optional<Address> decodeAddress(U8 first, U8 second) {
  using namespace header_bits;
  if ((first & kExtensionBit) != 0 || (second & kExtensionBit) == 0) return std::nullopt;
  return Address{static_cast<U8>(first >> 2), (first & kCommandResponseBit) != 0,
                 static_cast<U8>(second >> 1)};
}

// `second` is read only where the control field has two octets. A frame that the modulus does not
// have is Undefined: SABM modulo 128, SABME modulo 8.
constexpr Control decodeControl(U8 first, U8 second, U8 modulus) {
  using namespace header_bits;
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

// The header of a received frame.
struct RxFrame {
  Address address;
  Control control;
  bool rxRsp = false;      // a response, not a command
  std::size_t frmLen = 0;  // of the whole frame
};

// The values are the W, X, Y and Z bits of an FRMR.
enum class BdFrmErr : U8 { None = 0, Undefined = 1, WrongLength = 3, TooLong = 4, BadNr = 8 };

// Whether the frame's direction and length are those of its kind.
BdFrmErr checkFrame(const RxFrame& frame, U8 modulus, U16 n201);

// Received-frame events. Those from InfoP0 to RejRspF1 are the rows of the data-transfer matrix.
enum class BdFrmType : U8 {
  Sabm = 0,
  UaF0 = 2,
  UaF1,
  Disc,
  DmF0,
  DmF1,
  Frmr,
  InfoP0,
  InfoP1,
  RrCmd,
  RrRspF0,
  RrRspF1,
  RnrCmd,
  RnrRspF0,
  RnrRspF1,
  RejCmd,
  RejRspF0,
  RejRspF1,
  Xid = 20,
  Ui,
};

// The event of a frame that has passed checkFrame.
BdFrmType frameType(const RxFrame& frame);

// How many steps lead from one sequence number to another.
constexpr U8 seqDistance(U8 from, U8 to, U8 modulus) { return (to - from) & (modulus - 1); }
constexpr U8 seqAdd(U8 number, int steps, U8 modulus) { return (number + steps) & (modulus - 1); }

// True when x lies outside [lo, hi].
constexpr bool bdChkSeq(U8 x, U8 lo, U8 hi, U8 modulus) {
  return seqDistance(lo, x, modulus) > seqDistance(lo, hi, modulus);
}

}  // namespace qvl::lapd
