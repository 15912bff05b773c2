// Decoding the contents of one element, token by token.
#include <array>
#include <optional>
#include <utility>

#include "q931/codec/catalogue/call_tokens.h"
#include "q931/codec/hooks.h"
#include "q931/codec/known_lists.h"
#include "q931/codec/run.h"
#include "q931/codec/slot.h"
#include "qvl_isdn/element_values.h"

namespace qvl {
namespace {

using enum MfErrCode;

constexpr VariantSet kNotificationIsOneOctet{19};

// Takes an octet of the element. There is none when the message is shorter than the element claims.
std::optional<U8> take(MfRun& run) {
  const std::optional<U8> octet = run.in.peek();
  if (!octet || run.cb.elmtLen == 0) return std::nullopt;
  run.in.skip(1);
  --run.cb.elmtLen;
  return octet;
}

// Whether the tokens before this one promised it, so that the element must not end here.
bool isPromised(const MfTknState& state, const MfTknDesc& token) {
  if (token.is(kRequired)) return true;
  if (token.is(kIfRemembered)) return state.remembered(token.ringIdx);
  if (token.is(kInExtension)) return !state.mfExtBit;
  return token.is(kCounted) && state.mfOctCnt != 0;
}

// Whether any token from this one on is promised, when the element has no octet left for them.
bool isAnyPromised(const MfTknState& state, const MfTknDesc& token) {
  const MfPromises& promises = token.promisedFromHere;
  return promises.required || (promises.rings & state.mfValRing) != 0 ||
         (promises.inExtension && !state.mfExtBit) || (promises.counted && state.mfOctCnt != 0);
}

// Whether the tokens before this one leave room for it.
bool isExpected(MfRun& run, const MfTknDesc& token) {
  MfTknState& state = run.tokens;
  if (token.tknType == MfTknType::RangedBits && state.mfSkipBf) {
    state.mfSkipBf = false;
    return false;
  }
  if (token.is(kIfRemembered) ? !state.remembered(token.ringIdx)
                              : token.is(kInExtension) && state.mfExtBit) {
    return false;
  }
  if (token.is(kCounted) && isBitField(token.tknType) && state.mfOctCnt == 0) return false;
  if (!token.hasOctetFor(run.mfSelVal)) return false;
  if (token.is(kIfCondition) && !run.tokens.condition) return false;
  return !(token.is(kIfProbeHeld) && state.mfSupVal);
}

U32 masked(const MfTknDesc& token, U32 value) {
  return token.mask != 0 ? value & token.mask : value;
}

void keep(MfRun& run, const MfTknDesc& token, U8* record, U32 value, U8 lastOctet) {
  if (token.is(kEndsOctetExt)) run.tokens.mfExtBit = (lastOctet & kBit8) != 0;
  if (token.is(kRemembered)) run.tokens.remember(value);
  if (token.is(kIsCount)) run.tokens.mfOctCnt = static_cast<U8>(value);
  if (token.is(kIsSelector)) run.mfSelVal = static_cast<U8>(value);
  storeValue(record, token, QVL_PRESENT, value);
}

MfErrCode decodeBits(MfRun& run, const MfTknDesc& token, U8* record, U8 octet) {
  MfCb& cb = run.cb;
  U32 value = masked(token, octet >> token.bitPos);
  if (token.is(kProbed)) {
    run.tokens.mfSupVal = run.callHook(token, value) != Ok;
    if (run.tokens.mfSupVal) return Ok;
  }

  if (token.is(kIsMsgType)) {
    if (const MfErrCode error = mfFndMsgDec(run, octet); error != Ok) return error;
  } else if (!isValidValue(MfValueChecks(run), token, value)) {
    return mfMsgRet(cb, InvalidContents);
  }
  if (!token.is(kProbed)) {
    if (const MfErrCode error = run.callHook(token, value); error != Ok) return mfMsgRet(cb, error);
  }

  if (token.is(kEndsOctet | kEndsOctetExt)) {
    // The hook may have moved on to an octet that is not there.
    if (!take(run)) return mfMsgRet(cb, InvalidMessage);
    if (token.is(kCounted)) --run.tokens.mfOctCnt;
  }
  keep(run, token, record, value, octet);

  if (kNotificationIsOneOctet.has(cb.swtch) && run.elmtDesc->elmtId == QVL_IE_NOTIFICATION &&
      (octet & kBit8) == 0) {
    mfSetErr(cb, QVL_IE_NOTIFICATION, InvalidContents);
    return InvalidContents;
  }
  return Ok;
}

// How an integer lies in its octets.
struct IntegerForm {
  U32 octets;
  U32 bitsPerOctet = kOctetBits;
  bool lowFirst = false;
};

IntegerForm formOf(const MfRun& run, const MfTknDesc& token) {
  const auto octets = [&](U32 usual) { return token.is(kTakesRest) ? run.cb.elmtLen : usual; };
  switch (token.tknType) {
    case MfTknType::Word: return {octets(2), token.is(kHookShapes) ? kGroupBits : kOctetBits};
    case MfTknType::Delay: return {octets(3), kGroupBits};
    case MfTknType::Long: return {octets(4)};
    case MfTknType::Triple:
      return token.is(kInGroups) ? IntegerForm{3, kGroupBits, true} : IntegerForm{3};
    default: return {token.maxLen, kOctetBits, true};
  }
}

MfErrCode decodeInteger(MfRun& run, const MfTknDesc& token, U8* record) {
  MfCb& cb = run.cb;
  IntegerForm form = formOf(run, token);
  if (token.is(kHookShapes)) {
    if (const MfErrCode error = run.callHook(token, form.octets); error != Ok) {
      return mfMsgRet(cb, error);
    }
  }

  const bool inGroups = token.tknType == MfTknType::Triple && token.is(kInGroups);
  U32 value = 0;
  U8 last = 0;
  for (U32 done = 0; done < form.octets && cb.elmtLen > 0; ++done) {
    const std::optional<U8> octet = take(run);
    if (!octet) return mfMsgRet(cb, InvalidMessage);
    last = *octet;
    const U32 bits = last & ((1U << form.bitsPerOctet) - 1);
    value = form.lowFirst ? value | bits << (done * form.bitsPerOctet)
                          : value << form.bitsPerOctet | bits;
    if (inGroups && (last & kBit8) != 0) break;
  }
  if (inGroups && (last & kBit8) == 0) return mfMsgRet(cb, InvalidMessage);

  value = masked(token, token.tknType == MfTknType::Delay ? static_cast<U16>(value) : value);
  if (!isValidLength(cb, token, form.octets) || !isValidValue(MfValueChecks(run), token, value)) {
    return mfMsgRet(cb, InvalidContents);
  }
  if (!token.is(kHookShapes)) {
    if (const MfErrCode error = run.callHook(token, value); error != Ok) return mfMsgRet(cb, error);
  }
  keep(run, token, record, value, last);
  return Ok;
}

MfErrCode decodeString(MfRun& run, const MfTknDesc& token, U8* record) {
  MfCb& cb = run.cb;
  MfTknState& state = run.tokens;
  std::array<U8, stringLimit(MfTknType::Octets255)> copy;
  std::size_t length = std::min<std::size_t>(cb.elmtLen, copy.size());
  if (token.is(kCounted)) {
    length = std::exchange(state.mfOctCnt, 0);
    if (length == 0) return Ok;
  }
  if (length > cb.elmtLen || !isValidLength(cb, token, length)) {
    return mfMsgRet(cb, InvalidContents);
  }

  const bool endsAtBit8 = state.endsAtBit8(token);
  std::size_t copied = 0;
  for (state.mfExtBit = false; copied < length && !state.mfExtBit; ++copied) {
    const std::optional<U8> octet = take(run);
    if (!octet) return mfMsgRet(cb, InvalidMessage);
    state.mfExtBit = endsAtBit8 && (*octet & kBit8) != 0;
    copy[copied] = endsAtBit8 ? *octet & kLow7Bits : *octet;
  }

  std::span<const U8> octets(copy.data(), copied);
  if (!isValidText(cb, token, octets)) return mfMsgRet(cb, InvalidContents);
  if (const MfErrCode error = run.callHook(token, MfStage::Read, octets); error != Ok) {
    return mfMsgRet(cb, error);
  }
  storeString(record, token, QVL_PRESENT, octets);
  return Ok;
}

MfErrCode decodeToken(MfRun& run, const MfTknDesc& token, U8* record) {
  if (run.cb.elmtLen == 0) {
    const bool promised = token.mayBePromised && isPromised(run.tokens, token);
    return run.cb.chk && promised ? mfMsgRet(run.cb, InvalidContents) : Ok;
  }
  if (token.mayBeLeftOut && !isExpected(run, token)) return Ok;

  const std::optional<U8> octet = run.in.peek();
  if (!octet) return mfMsgRet(run.cb, InvalidMessage);
  switch (token.route) {
    case MfTknRoute::Bits: return decodeBits(run, token, record, *octet);
    case MfTknRoute::String: return decodeString(run, token, record);
    case MfTknRoute::Integer: break;
  }
  return decodeInteger(run, token, record);
}

// The header's tokens, in their order.
constexpr const MfTknDesc& kProtDisc = catalogue::kPduHdrTokens[0];
constexpr const MfTknDesc& kCallRefLen = catalogue::kPduHdrTokens[1];
constexpr const MfTknDesc& kCallRef = catalogue::kPduHdrTokens[2];
constexpr const MfTknDesc& kMsgTypeEsc = catalogue::kPduHdrTokens[3];
constexpr const MfTknDesc& kMsgType = catalogue::kPduHdrTokens[4];

// What the usual header's road takes for granted of them: each value fills its octet, the counted
// call reference is plain octets, and the hooks are the four that the road follows.
static_assert(catalogue::kPduHdrTokens.size() == 5);
static_assert(kProtDisc.route == MfTknRoute::Bits && kProtDisc.tknFlags == kEndsOctet &&
              kProtDisc.tknHook == inHdrPdHook);
static_assert(kCallRefLen.route == MfTknRoute::Bits &&
              kCallRefLen.tknFlags == (kIsCount | kEndsOctet) &&
              kCallRefLen.tknHook == inCrLenHook);
static_assert(kCallRef.route == MfTknRoute::String && kCallRef.tknFlags == kCounted &&
              kCallRef.stringHook == nullptr && !isIa5(kCallRef.tknType));
static_assert(kMsgTypeEsc.route == MfTknRoute::Bits &&
              kMsgTypeEsc.tknFlags == (kIfHookTakes | kEndsOctet) &&
              kMsgTypeEsc.tknHook == inEscHook);
static_assert(kMsgType.route == MfTknRoute::Bits &&
              kMsgType.tknFlags == (kIsMsgType | kEndsOctet) && kMsgType.tknHook == inMsgTypeHook);

constexpr bool fillsItsOctet(const MfTknDesc& token) {
  return token.bitPos == 0 && token.minLen == kOctetBits && token.maxLen == kOctetBits;
}
static_assert(fillsItsOctet(kProtDisc) && fillsItsOctet(kCallRefLen) &&
              fillsItsOctet(kMsgTypeEsc) && fillsItsOctet(kMsgType));

// The header as nearly every message has it, read without the token walk: a protocol
// discriminator and a call reference length that are good, a call reference of at most two
// octets, and a message type of the variant that is no escape. Each step is the walk's own, so the
// header, the run and the error record come out as the walk leaves them. Any other header writes
// nothing here and is left to the walk, which reports what is wrong with it.
bool decodeUsualHeader(MfRun& run, U8* record) {
  MfCb& cb = run.cb;
  MfReader& in = run.in;
  const std::size_t start = in.position();
  const std::span<const U8> octets = in.rest();
  if (octets.size() < 3) return false;
  const MfValueChecks checks(run);
  const U32 protDisc = masked(kProtDisc, octets[0]);
  U32 length = masked(kCallRefLen, octets[1]);
  if (!isValidValue(checks, kProtDisc, protDisc) || !isValidValue(checks, kCallRefLen, length)) {
    return false;
  }
  // The length's hook reads on from the length octet.
  in.seek(start + 1);
  const bool lengthTaken = inCrLenHook(run, length) == Ok;
  in.seek(start);
  const auto count = static_cast<U8>(length);
  // The length, its octets, the escape and the type, each counted against the header's room.
  const std::size_t taken = 4U + count;
  if (!lengthTaken || count > kCallRef.maxLen || cb.elmtLen < taken || octets.size() < taken - 1) {
    return false;
  }
  if (count != 0 && !isValidLength(cb, kCallRef, count)) return false;
  const U8 type = octets[2U + count];
  const U32 escape = masked(kMsgTypeEsc, type);
  if (escape == 0 || !isValidValue(checks, kMsgTypeEsc, escape)) return false;
  const MfMsgDesc* row = mfRowForDec(run, static_cast<U8>(protDisc), type);
  if (row == nullptr || !inTakesBearerClass(run, *row)) return false;

  U32 value = protDisc;
  inHdrPdHook(run, value);
  storeValue(record, kProtDisc, QVL_PRESENT, protDisc);
  storeValue(record, kCallRefLen, QVL_PRESENT, length);
  if (count != 0) storeString(record, kCallRef, QVL_PRESENT, octets.subspan(2, count));
  storeValue(record, kMsgTypeEsc, QVL_PRESENT, escape);
  cb.msgType = type;
  cb.msgIdx = row->msgIdx;
  cb.msgDesc = row;
  storeValue(record, kMsgType, QVL_PRESENT, masked(kMsgType, type));
  in.seek(start + taken - 1);
  cb.elmtLen = static_cast<U16>(cb.elmtLen - taken);
  currentErr(cb).tknIdx = static_cast<U8>(catalogue::kPduHdrTokens.size());
  return true;
}

// Kept apart, so that the usual header does not pay for the walk's frame.
[[gnu::flatten, gnu::noinline]] MfErrCode walkHeaderTokens(MfRun& run, U8* record) {
  run.tokens = kFreshTokens;
  return eachKnownToken<catalogue::kPduHdrTokens>(
      run, [&](const MfTknDesc& token) { return decodeToken(run, token, record); });
}

// Once the element's octets have run out, the tokens left are visited only when one of them is
// missed, to find the first.
bool restIsIdle(const MfRun& run, const MfTknDesc& token) {
  return run.cb.elmtLen == 0 && !(run.cb.chk && isAnyPromised(run.tokens, token));
}

// Each call into the walk of a known list, apart, so that the usual walk does not pay for its
// frame.
template <const auto& tknLst>
[[gnu::flatten, gnu::noinline]] MfErrCode readKnownTokens(MfRun& run, U8* record) {
  return eachKnownToken<tknLst>(
      run, [&](const MfTknDesc& token) { return decodeToken(run, token, record); },
      [&](const MfTknDesc& token) { return restIsIdle(run, token); });
}

}  // namespace

MfErrCode mfDecTkns(MfRun& run, std::span<const MfTknDesc> tknLst, U8* record) {
  run.tokens = kFreshTokens;
  MfErrCode result = Ok;
  const auto readKnown = [&]<const auto & known>() {
    result = readKnownTokens<known>(run, record);
  };
  if (walkAsKnownList(tknLst, readKnown)) return result;
  return eachToken(
      run, tknLst, [&](const MfTknDesc& token) { return decodeToken(run, token, record); },
      [&](const MfTknDesc& token) { return restIsIdle(run, token); });
}

MfErrCode mfDecHdrTkns(MfRun& run, U8* record) {
  return decodeUsualHeader(run, record) ? Ok : walkHeaderTokens(run, record);
}

}  // namespace qvl
