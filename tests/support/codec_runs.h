// Whole runs of the Q.931 codec, for its tests, its fuzzer and its benchmark.
#pragma once

#include <span>
#include <string>

#include "q931/codec/codec.h"
#include "support/token_builders.h"

namespace qvl::test {

// Runs the codec inside a constructor, the header first and the message only if the header passed,
// so that a caller reads the outcome from plain fields. The helpers build input for such runs and
// turn token strings into text for comparison.
constexpr U32 kAsNetwork = kMfNetworkSide | kMfNoClass;
constexpr U32 kAsUser = kMfUserSide | kMfNoClass;

// Look at `result` before `msg`: after a header error the message has not been decoded.
struct Decoded {
  Decoded(std::span<const U8> octets, U8 swtch, U32 flags, bool awaitsChnlId = false,
          const MfProf& prof = mfProf) {
    mfInitCb(cb, prof);
    result = mfDecHdr(cb, octets, hdr, swtch, flags);
    if (result == MfErrCode::Ok) result = mfDecMsg(cb, octets, msg, awaitsChnlId);
  }

  MfSource source() const { return {msg, cb.msgIdx}; }
  const MfCauseDgn& error() const { return cb.err[0].mfCauseDgn; }

  MfCb cb;
  PduHdr hdr;
  MfMsgStr msg;
  MfErrCode result;
};

// `octets` is filled even when a step failed, so it is a whole message only if `result` is Ok.
struct Encoded {
  Encoded(const PduHdr& hdr, MfMsgStr& msg, U8 swtch, U32 flags, MfChnlOptions options = {}) {
    MfOctets out;
    result = mfEncHdr(cb, hdr, out, swtch, flags);
    if (result == MfErrCode::Ok) result = mfEncMsg(cb, msg, out, options);
    octets.assign(out.view().begin(), out.view().end());
  }

  MfCb cb;
  MfErrCode result;
  Octets octets;
};

// Text longer than `val` is cut to its size; `len` counts what was copied, and no terminator is
// added.
template <typename String>
void setText(String& string, std::string_view text) {
  string.pres = QVL_PRESENT;
  string.len = static_cast<U8>(text.copy(reinterpret_cast<char*>(string.val), sizeof string.val));
}

// An absent string reads "absent", which sets it apart from one that is present but empty.
template <typename String>
std::string textOf(const String& string) {
  return string.pres != QVL_ABSENT ? std::string(string.val, string.val + string.len) : "absent";
}

// On the two-octet call reference 1.
inline PduHdr headerOf(MfMsgIdx msgIdx, U8 swtch) {
  return {.eh = {QVL_PRESENT},
          .protDisc = token(mfProtDisc(msgIdx, swtch)),
          .callRefLen = token(2),
          .callRef = {.pres = QVL_PRESENT, .len = 2, .val = {0, 1}},
          .msgType = token(mfMsgType(msgIdx))};
}

// Sending complete, speech in A-law, channel 1 exclusively, from 5555 to 1234.
constexpr std::string_view kTypicalSetup =
    "08 02 00 01 05  A1  04 03 80 90 A3  18 03 A9 83 81  6C 06 21 83 35 35 35 35"
    "  70 05 81 31 32 33 34";

}  // namespace qvl::test
