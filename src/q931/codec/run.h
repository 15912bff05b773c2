// The working state of one call of the decoder or the encoder, and the steps that share it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "q931/codec/codec.h"
#include "q931/codec/descriptor.h"

namespace qvl {

// The only way in which the decoder gets at a message. Its position never passes the end.
class MfReader {
 public:
  MfReader() = default;
  MfReader(std::span<const U8> message, std::size_t position) : message_(message) {
    seek(position);
  }

  std::optional<U8> peek(std::size_t ahead = 0) const {
    if (ahead >= left()) return std::nullopt;
    return message_[position_ + ahead];
  }

  std::size_t position() const { return position_; }
  std::span<const U8> rest() const { return message_.subspan(position_); }
  std::size_t left() const { return message_.size() - position_; }
  void seek(std::size_t position) { position_ = std::min(position, message_.size()); }
  void skip(std::size_t count) { seek(position_ + count); }
  void stepBack() { position_ -= position_ > 0 ? 1 : 0; }

 private:
  std::span<const U8> message_;
  std::size_t position_ = 0;
};

// What the tokens of one element tell those after them.
struct MfTknState {
  U16 mfValRing = 0;      // one bit for each kRemembered token, the newest lowest
  U8 mfOctCnt = 0;        // what is left of the last kIsCount value
  bool mfExtBit = true;   // the last octet ended its group
  bool mfSupVal = false;  // the last kProbed token found the octet to be another's
  bool mfSkipBf = false;  // the next RangedBits token is not there
  bool oneOctet = false;  // the Word being written takes a single octet
  bool chanType11 = false;
  bool chanNumbers = false;  // channels are listed by number, not in a map
  bool unwritable = false;   // a token failed as no variant would take it, not for a list's want
  // For kIfCondition, as the element's own octet 3 said through inCondHook: a party of codeset 6
  // that says neither whether it has a value nor that it has none has none.
  bool condition = false;
  std::array<U8, 2> rewritten{};  // room for a string that a hook puts in place of another

  void remember(U32 value) { mfValRing = static_cast<U16>(mfValRing << 1 | (value != 0 ? 1 : 0)); }
  bool remembered(U8 ringIdx) const {
    return ((mfValRing >> (ringIdx & MfTknDesc::kRingIdxBits)) & 1) != 0;
  }

  bool endsAtBit8(const MfTknDesc& token) const {
    return token.is(kEndsAtBit8) && !remembered(token.ringIdx >> 4);
  }
};

// Each element starts from it. A copy of a constant: `tokens = {}` built the state on the stack a
// field at a time and read it back whole, which stalls the processor's store forwarding.
inline constexpr MfTknState kFreshTokens{};

struct MfRun {
  MfCb& cb;
  VariantColumn column{cb.swtch};  // the run's variant, worked out once: cb.swtch does not change

  MfReader in{};
  bool awaitsChnlId = false;
  U8 mfSelVal = MfErr::kNone;  // the last kIsSelector value

  MfOctets* out = nullptr;  // null when decoding
  bool wrtMsg = false;      // false while an event is only checked
  MfChnlOptions options{};

  const MfElmtDesc* elmtDesc = nullptr;
  MfTknState tokens{};

  // A request's check walks on past an optional element that no variant could send as it is
  // filled, as the lenient profile walks on past one that it leaves out, so that a fault after it
  // that ends the walk, such as a mandatory element's, is still found. The first such element's
  // code and error record wait here until the walk ends. The record lies with the check that runs
  // the walk, as every run would clear its 145 octets.
  MfErrCode setAside = MfErrCode::Ok;
  std::optional<MfErr>* setAsideErr = nullptr;

  bool decoding() const { return out == nullptr; }
  bool lenient() const { return (cb.prof->flags & kMfLenient) != 0; }

  // kToUser or kToNetwork: the way that this message travels. 0 for a run without a side.
  U16 direction() const {
    if ((cb.flags & kMfNetworkSide) != 0) return decoding() ? kToNetwork : kToUser;
    if ((cb.flags & kMfUserSide) != 0) return decoding() ? kToUser : kToNetwork;
    return 0;
  }

  // A request's check of the message that it asks for: no element of it is mandatory.
  bool asRequest = false;
  // Whether the walk left out an element that it found present.
  bool leftOut = false;

  bool isMandatory(const MfElmtDesc& desc) const {
    if (desc.kind == MfElmtKind::Header) return true;
    return !asRequest && desc.is(kMandatory, column) && desc.is(direction(), column);
  }

  // Whether an element that fails takes its message with it, rather than being left out. Without a
  // side, as for RESTART, SERVICE and the other messages of the global call reference, no absent
  // element is missed, but one that the variant marks mandatory is still the message's own: a
  // RESTART without its Restart indicator restarts nothing that the peer could name.
  bool mustBeWritten(const MfElmtDesc& desc) const {
    if (asRequest) return false;
    return direction() == 0 ? desc.is(kMandatory, column) : isMandatory(desc);
  }

  MfErrCode callHook(const MfTknDesc& token, U32& value) {
    return token.tknHook != nullptr ? token.tknHook(*this, value) : MfErrCode::Ok;
  }

  MfErrCode callHook(const MfTknDesc& token, MfStage stage, std::span<const U8>& octets) {
    return token.stringHook != nullptr ? token.stringHook(*this, stage, octets) : MfErrCode::Ok;
  }
};

// The error record that is written next.
inline MfErr& currentErr(MfCb& cb) { return cb.err[cb.errCnt == 0 ? 0 : 1]; }

// Runs `step` on each token in turn, up to one from which on `restIsIdle` says that the steps
// would all answer Ok and change nothing, and leaves the error record naming the one that failed,
// or the count of all. Nothing in the library reads the count while the tokens are at work (a
// profile's error function would find the count left by the element before), so it is written
// once.
template <typename Step, typename RestIsIdle>
MfErrCode eachToken(MfRun& run, std::span<const MfTknDesc> tknLst, Step step,
                    RestIsIdle restIsIdle) {
  U8& tknIdx = currentErr(run.cb).tknIdx;
  U8 done = 0;
  for (const MfTknDesc& token : tknLst) {
    if (restIsIdle(token)) break;
    if (const MfErrCode error = step(token); error != MfErrCode::Ok) {
      tknIdx = done;
      return error;
    }
    ++done;
  }
  tknIdx = static_cast<U8>(tknLst.size());
  return MfErrCode::Ok;
}

template <typename Step>
MfErrCode eachToken(MfRun& run, std::span<const MfTknDesc> tknLst, Step step) {
  return eachToken(run, tknLst, step, [](const MfTknDesc& /*token*/) { return false; });
}

// The same over a list that the compiler knows, each token a constant, so that the tests of flags
// that a token does not have drop out where `step` and `restIsIdle` are inlined. The count is
// written once, as above: a store through the record would oblige the compiler to read again all
// that it might alias.
template <const auto& tknLst, typename Step, typename RestIsIdle>
MfErrCode eachKnownToken(MfRun& run, Step step, RestIsIdle restIsIdle) {
  U8& tknIdx = currentErr(run.cb).tknIdx;
  U8 done = 0;
  MfErrCode error = MfErrCode::Ok;
  const auto next = [&](const MfTknDesc& token) {
    if (restIsIdle(token)) return false;
    error = step(token);
    if (error != MfErrCode::Ok) return false;
    ++done;
    return true;
  };
  [&]<std::size_t... At>(std::index_sequence<At...>) {
    (next(tknLst[At]) && ...);
  }(std::make_index_sequence<tknLst.size()>{});
  tknIdx = error == MfErrCode::Ok ? static_cast<U8>(tknLst.size()) : done;
  return error;
}

template <const auto& tknLst, typename Step>
MfErrCode eachKnownToken(MfRun& run, Step step) {
  return eachKnownToken<tknLst>(run, step, [](const MfTknDesc& /*token*/) { return false; });
}

// Makes the element the one that an error is blamed on.
inline void noteElement(MfCb& cb, const MfElmtDesc& desc, U16 elmtId) {
  currentErr(cb).elmtId = elmtId;
  currentErr(cb).elmtIdx = raw(desc.elmtIdx);
}

// After a bad optional element: its record stays until the next error overwrites it.
inline void forgiveError(MfCb& cb) {
  cb.errCnt = 0;
  cb.mfReported = false;
}

void beginRun(MfCb& cb, U8 swtch, U32 flags);

// Choose the message row for a type and cb.protDisc. The decoder looks past a row that the variant
// lacks; the encoder does not.
MfErrCode mfFndMsgDec(const MfRun& run, U8 msgType);
MfErrCode mfFndMsgEnc(const MfRun& run, U8 msgType);
// The row that mfFndMsgDec would choose with that protocol discriminator, or null. Writes nothing.
const MfMsgDesc* mfRowForDec(const MfRun& run, U8 protDisc, U8 msgType);

// The checks that decoding and encoding share, made for every token. They record nothing.
inline MfErrCode mfChkVal(U32 value, const MfTknDesc& token, VariantColumn column) {
  const bool listed = token.valLst != nullptr && (*token.valLst)[column].has(value);
  return listed ? MfErrCode::Ok : MfErrCode::InvalidContents;
}

// Whether a run checks its values, and against which variant's lists: the same for each token.
struct MfValueChecks {
  explicit MfValueChecks(const MfRun& run) : on(run.cb.chk), column(run.column) {}
  bool on;
  VariantColumn column;
};

// Made for each token written or read, so it is built into each token's step.
[[gnu::always_inline]] inline bool isValidValue(MfValueChecks checks, const MfTknDesc& token,
                                                U32 value) {
  if (!checks.on) return true;
  if (token.tknType == MfTknType::ListedBits) {
    return mfChkVal(value, token, checks.column) == MfErrCode::Ok;
  }
  if (value < token.minVal || value > token.maxVal) return false;
  return token.tknType != MfTknType::ListedLowFirst ||
         mfChkVal(value, token, checks.column) == MfErrCode::Ok;
}

inline bool isValidLength(const MfCb& cb, const MfTknDesc& token, std::size_t length) {
  if (!cb.chk) return true;
  const std::size_t limit = stringLimit(token.tknType);
  return length >= token.minLen && length <= token.maxLen && (limit == 0 || length <= limit);
}

inline bool isValidText(const MfCb& cb, const MfTknDesc& token, std::span<const U8> octets) {
  if (!cb.chk || !isIa5(token.tknType)) return true;
  return std::ranges::none_of(octets, [](U8 octet) { return (octet & kBit8) != 0; });
}

// The structure must be all absent before it is decoded into.
MfErrCode mfDecElmts(MfRun& run, MfElmtLst list, void* structure);
MfErrCode mfEncElmts(MfRun& run, MfElmtLst list, void* structure);

// The contents of one element. Decoding takes up to cb.elmtLen octets and counts that down.
// Encoding starts with `firstBits` in the first octet. The message header has its own pair.
MfErrCode mfDecTkns(MfRun& run, std::span<const MfTknDesc> tknLst, U8* record);
MfErrCode mfDecHdrTkns(MfRun& run, U8* record);
MfErrCode mfEncTkns(MfRun& run, std::span<const MfTknDesc> tknLst, const U8* record, U8 firstBits);
MfErrCode mfEncHdrTkns(MfRun& run, const U8* record);

}  // namespace qvl
