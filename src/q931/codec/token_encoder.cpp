// Encoding the contents of one element, token by token.
#include <utility>

#include "q931/codec/catalogue/call_tokens.h"
#include "q931/codec/known_lists.h"
#include "q931/codec/run.h"
#include "q931/codec/slot.h"

namespace qvl {
namespace {

using enum MfErrCode;

constexpr U32 kTripleOctets = 3;

bool put(MfRun& run, U32 octet) { return run.out->put(static_cast<U8>(octet)); }

// Each octet is written as the last of its group, and opened again when an extension follows.
void mfSetExt(MfOctets& out, bool last) {
  if (out.size() == 0) return;
  const U8 bits = out.view().back() & kLow7Bits;
  out.replace(out.size() - 1, last ? bits | kBit8 : bits);
}

// The element cannot be written as its record says, in any variant.
MfErrCode refuse(MfRun& run) {
  run.tokens.unwritable = true;
  return mfMsgRet(run.cb, InvalidContents);
}

// A value beyond what the token can hold is the record's fault; one missing from the variant's list
// of allowed values is the variant's to refuse, as it refuses an element that it does not carry.
MfErrCode refuseValue(MfRun& run, const MfTknDesc& token, U32 value) {
  const bool inRange = value >= token.minVal && value <= token.maxVal;
  if (token.tknType == MfTknType::ListedBits ||
      (token.tknType == MfTknType::ListedLowFirst && inRange)) {
    return mfMsgRet(run.cb, InvalidContents);
  }
  return refuse(run);
}

// What the tokens passed so far leave to those after them.
struct MfOpenOctet {
  U8 bits = 0;         // put together by the bit fields of the octet being written
  bool given = false;  // one of those bit fields, other than a probed identifier, was present
  bool gap = false;    // a token was left out that a reader cannot tell is missing
  // An octet of the group being written was left out: a reader would take an extension octet of
  // the group that followed for the first one missing (Q.931 4.5.1).
  bool groupEnded = false;
  const MfTknDesc* end = nullptr;  // of the element's list
  // The bit fields before this one, from a field left out on, are left out up to their octet's end,
  // as octetGoesOn found.
  const MfTknDesc* quietEnd = nullptr;
  // A count was written: the octets that it announces, and where in the output they begin.
  bool counting = false;
  U32 count = 0;
  std::size_t countedFrom = 0;
};

MfErrCode encodeBits(MfRun& run, const MfTknDesc& token, U32 value, MfValueChecks checks,
                     MfOpenOctet& open) {
  U8& octet = open.bits;
  MfCb& cb = run.cb;
  if (token.is(kIsMsgType)) {
    if (const MfErrCode error = mfFndMsgEnc(run, static_cast<U8>(value)); error != Ok) return error;
  } else if (!isValidValue(checks, token, value)) {
    return refuseValue(run, token, value);
  }
  octet |= static_cast<U8>(value << token.bitPos);
  if (token.tknHook != nullptr) {
    if (const MfErrCode error = token.tknHook(run, value); error != Ok) return mfMsgRet(cb, error);
  }
  if (token.is(kRemembered)) run.tokens.remember(value);
  if (token.is(kIsSelector)) run.mfSelVal = static_cast<U8>(value);
  // An identifier that a reader probes for says no more than which octet this is: without the
  // fields after it the octet is left out whole.
  if (!token.is(kProbed)) open.given = true;
  if (!token.is(kEndsOctet | kEndsOctetExt)) return Ok;

  open.given = false;
  if (token.bitPos + token.maxLen < kOctetBits) octet |= kBit8;
  return put(run, std::exchange(octet, 0)) ? Ok : mfMsgRet(cb, NoRoom);
}

bool putHighFirst(MfRun& run, U32 value, U32 octets) {
  while (octets-- > 0) {
    if (!put(run, value >> (octets * kOctetBits))) return false;
  }
  return true;
}

bool putLowFirst(MfRun& run, U32 value, U32 octets) {
  for (; octets > 0; --octets, value >>= kOctetBits) {
    if (!put(run, value)) return false;
  }
  return true;
}

bool putGroups(MfRun& run, U32 value) {
  for (U32 done = 1; done < kTripleOctets && value > kLow7Bits; ++done, value >>= kGroupBits) {
    if (!put(run, value & kLow7Bits)) return false;
  }
  return put(run, value | kBit8);
}

bool putDelay(MfRun& run, U32 value) {
  return put(run, value >> (2 * kGroupBits)) && put(run, (value >> kGroupBits) & kLow7Bits) &&
         put(run, value | kBit8);
}

U32 octetsOf(const MfRun& run, const MfTknDesc& token) {
  switch (token.tknType) {
    case MfTknType::Word: return run.tokens.oneOctet ? 1 : 2;
    case MfTknType::Delay: return 3;
    case MfTknType::Long: return 4;
    case MfTknType::Triple: return token.minLen;
    default: return token.maxLen;
  }
}

bool putInteger(MfRun& run, const MfTknDesc& token, U32 value, U32 octets) {
  switch (token.tknType) {
    case MfTknType::LowFirst:
    case MfTknType::ListedLowFirst: return putLowFirst(run, value, octets);
    case MfTknType::Delay: return putDelay(run, value);
    case MfTknType::Triple:
      return token.is(kInGroups) ? putGroups(run, value) : putHighFirst(run, value, octets);
    default: return putHighFirst(run, value, octets);
  }
}

MfErrCode encodeInteger(MfRun& run, const MfTknDesc& token, U32 value, MfValueChecks checks) {
  MfCb& cb = run.cb;
  if (!isValidValue(checks, token, value)) return refuseValue(run, token, value);
  run.tokens.oneOctet = false;
  if (const MfErrCode error = run.callHook(token, value); error != Ok) return mfMsgRet(cb, error);
  const U32 octets = octetsOf(run, token);
  if (!isValidLength(cb, token, octets)) return refuse(run);
  return putInteger(run, token, value, octets) ? Ok : mfMsgRet(cb, NoRoom);
}

MfErrCode encodeString(MfRun& run, const MfTknDesc& token, const U8* record) {
  MfCb& cb = run.cb;
  std::span<const U8> octets = loadString(record, token);
  if (!isValidLength(cb, token, claimedLength(record, token)) || !isValidText(cb, token, octets)) {
    return refuse(run);
  }
  if (token.is(kHookShapes)) {
    const MfErrCode error = run.callHook(token, MfStage::ToBeWritten, octets);
    if (error != Ok) return mfMsgRet(cb, error);
  }
  for (const U8 octet : octets) {
    if (!put(run, octet)) return mfMsgRet(cb, NoRoom);
  }
  if (octets.size() == 1 && run.tokens.endsAtBit8(token)) mfSetExt(*run.out, true);
  if (const MfErrCode error = run.callHook(token, MfStage::Written, octets); error != Ok) {
    return mfMsgRet(cb, error);
  }
  return Ok;
}

// A bit field's slot is a TknU8.
U8 bitsOf(const U8* record, const MfTknDesc& token) {
  return reinterpret_cast<const TknU8*>(record + token.offset)->val;
}

// Whether the tokens before a given token said that it is not there, where a reader passes over it
// and takes its octet for the next token's: a ring entry that is not set, a condition that does
// not hold.
bool toldAbsent(const MfRun& run, const MfTknDesc& token) {
  return (token.is(kIfRemembered) && !run.tokens.remembered(token.ringIdx)) ||
         (token.is(kIfCondition) && !run.tokens.condition);
}

// Whether the tokens before a given token said that it is there, where a reader that finds the
// element ended before it refuses the element: the interface identifier of octet 3.1, which octet
// 3 announces (Q.931 4.5.13).
bool toldPresent(const MfRun& run, const MfTknDesc& token) {
  return token.is(kIfRemembered) && run.tokens.remembered(token.ringIdx);
}

// Whether a reader of the element passes over a token that is not there, where it would take the
// octet that comes next for it: the tokens before it said that it is not there (a ring entry that
// is not set, a condition that does not hold, a group that has ended, a probe that found another's
// octet, a count used up), or its own octet does, to its probe or to a hook that takes the octet
// only when it is meant for it. Any other token, a ranged bit field as much as any, is read
// wherever the element has octets left (Q.931 4.5.1).
bool readerSeesAbsent(const MfRun& run, const MfTknDesc& token) {
  if (token.is(kIfRemembered | kIfCondition)) return toldAbsent(run, token);
  return token.is(kInExtension | kIfProbeHeld | kProbed | kCounted | kIfHookTakes);
}

// Whether a bit field after `token`, up to the one that ends its octet, is present. When none is,
// the fields left out after `token` in the octet need not look again.
bool octetGoesOn(const MfTknDesc* token, const U8* record, MfOpenOctet& open) {
  while (!token->is(kEndsOctet | kEndsOctetExt)) {
    ++token;
    if (token == open.end || token->route != MfTknRoute::Bits) {
      open.quietEnd = token;
      return false;
    }
    if (!token->is(kProbed) && presenceOf(record, *token) != QVL_ABSENT) return true;
  }
  open.quietEnd = token + 1;
  return false;
}

// Whether a field left out must go out all the same, with the variant's default: its octet goes
// out, for a field given before it or after it. A probed identifier so takes the one value that
// says which octet this is.
bool fillsOpenField(const MfTknDesc& token, const U8* record, MfOpenOctet& open) {
  return token.route == MfTknRoute::Bits &&
         (open.given || (&token >= open.quietEnd && octetGoesOn(&token, record, open)));
}

// Whether a count still announces octets: a reader takes the next one for a probed identifier
// that it counts, as for the type and plan of a network identification.
bool countGoesOn(const MfRun& run, const MfOpenOctet& open) {
  return open.counting && run.out->size() - open.countedFrom < open.count;
}

// A token left out without its octet: the group of that octet ends there, and the bits of a
// probed identifier given in it go with it. One that the tokens before it announced cannot be left
// out: its reader takes the octets after it for it, or refuses the element that ends without it.
MfErrCode leaveOut(MfRun& run, const MfTknDesc& token, MfOpenOctet& open) {
  if (toldPresent(run, token)) return refuse(run);
  const bool octetTakenForIt =
      token.is(kProbed) && token.is(kEndsOctet | kEndsOctetExt) && countGoesOn(run, open);
  if (!readerSeesAbsent(run, token) || octetTakenForIt) open.gap = true;
  if (token.route != MfTknRoute::Bits) return Ok;
  open.groupEnded = true;
  if (token.is(kEndsOctet | kEndsOctetExt)) open.bits = 0;
  return Ok;
}

// Whether the token may go out after the octets written before it: an extension octet only
// straight after the octet before it in its group, and any other octet starts a group.
bool continuesGroup(const MfTknDesc& token, MfOpenOctet& open) {
  if (token.is(kInExtension)) return !open.groupEnded;
  open.groupEnded = false;
  return true;
}

// A count announces the octets after its own, up to the end of the counted string that follows.
void openCount(const MfRun& run, const MfTknDesc& token, U32 value, MfOpenOctet& open) {
  const bool octetWritten = token.is(kEndsOctet | kEndsOctetExt);
  open.counting = true;
  open.count = value;
  open.countedFrom = run.out->size() + (octetWritten ? 0 : 1);
}

// The reader takes as many octets for the counted string as the count leaves it, whether the
// string is there or not: a count that differs from the octets written misreads the element.
MfErrCode closeCount(MfRun& run, MfOpenOctet& open) {
  if (!std::exchange(open.counting, false)) return Ok;
  return run.out->size() - open.countedFrom == open.count ? Ok : refuse(run);
}

// Octet 4.1 goes with the multirate rate and only with it: a reader passes over a rate
// multiplier after any other rate, and after that one takes the octet that follows octet 4 for it,
// as for any ranged bit field.
bool passedOverForTheRate(MfTknState& state, const MfTknDesc& token) {
  return token.tknType == MfTknType::RangedBits && std::exchange(state.mfSkipBf, false);
}

// The element must read as its present tokens say (Q.931 4.5.1 reads its octets by their place).
// A field left open in an octet that goes out takes the variant's default, as in the elements that
// call control fills itself, so that the octet and the bits of the other fields are not lost for
// want of it; and no token follows one left out where a reader would take it for the missing one.
// Both roads of a bit field end in the one call of encodeBits, which the compiler then inlines.
MfErrCode writeToken(MfRun& run, const MfTknDesc& token, const U8* record, MfValueChecks checks,
                     MfOpenOctet& open) {
  const U8 pres = presenceOf(record, token);
  if (!isPresentFlag(pres)) return refuse(run);
  // A form of octet 5b that the element's layer 1 protocol does not have is no octet of it: its
  // reader passes over it, and so does the writer, as the connect request drops it. Without a
  // protocol there is no octet 5, and octet 5b is refused as octet 5a is.
  if (token.is(kInV110Form | kInV120Form) && run.mfSelVal != MfErr::kNone &&
      !token.hasOctetFor(run.mfSelVal)) {
    return Ok;
  }
  if (passedOverForTheRate(run.tokens, token)) return pres == QVL_ABSENT ? Ok : refuse(run);
  U32 value = 0;
  if (pres == QVL_ABSENT) {
    if (checks.on && token.is(kRequired)) return refuse(run);
    if (!fillsOpenField(token, record, open)) return leaveOut(run, token, open);
    // The octet of the fields given with it is one that the tokens before say is not there, as
    // octet 3.2 of a basic-rate channel identification: its reader takes it for the next token's.
    if (!token.hasDflt || toldAbsent(run, token)) return refuse(run);
    value = token.dflt[run.column];
  } else {
    if (open.gap || toldAbsent(run, token)) return refuse(run);
    if (token.route != MfTknRoute::Bits) {
      if (!continuesGroup(token, open)) return refuse(run);
      if (token.opensOctet) mfSetExt(*run.out, false);
      if (token.route == MfTknRoute::String) return encodeString(run, token, record);
      return encodeInteger(run, token, loadValue(record, token), checks);
    }
    value = bitsOf(record, token);
  }
  if (!continuesGroup(token, open)) return refuse(run);
  if (token.opensOctet) mfSetExt(*run.out, false);
  const MfErrCode result = encodeBits(run, token, value, checks, open);
  if (result == Ok && token.is(kIsCount)) openCount(run, token, value, open);
  return result;
}

MfErrCode encodeToken(MfRun& run, const MfTknDesc& token, const U8* record, MfValueChecks checks,
                      MfOpenOctet& open) {
  const MfErrCode result = writeToken(run, token, record, checks, open);
  return result == Ok && token.is(kCounted) ? closeCount(run, open) : result;
}

// The first token from which on the record has none present: each after it is QVL_ABSENT.
const MfTknDesc* firstOfAbsentTail(std::span<const MfTknDesc> tknLst, const U8* record) {
  const MfTknDesc* token = tknLst.data() + tknLst.size();
  while (token != tknLst.data() && presenceOf(record, token[-1]) == QVL_ABSENT) --token;
  return token;
}

// Whether the tokens from this one on, all absent, would each be left out without a word: no octet
// is open for their defaults, no count waits for its octets, and none of them is one that must be
// there, whether always or as the tokens before said.
bool leftOutQuietly(const MfRun& run, const MfTknDesc& token, const MfOpenOctet& open) {
  const MfPromises& promises = token.promisedFromHere;
  return !open.given && !open.counting && !promises.required &&
         (promises.rings & run.tokens.mfValRing) == 0;
}

// The walk of one element's tokens, and where it may end: only absent tokens are left that it
// would pass by.
struct MfTokenWalk {
  MfRun& run;
  const U8* record;
  MfValueChecks checks;
  MfOpenOctet open;
  const MfTknDesc* absentTail;

  MfErrCode step(const MfTknDesc& token) { return encodeToken(run, token, record, checks, open); }
  bool restIsIdle(const MfTknDesc& token) const {
    return &token >= absentTail && leftOutQuietly(run, token, open);
  }
};

// Each call into the walk of a known list, apart, so that the usual walk does not pay for its
// frame.
template <const auto& tknLst>
[[gnu::flatten, gnu::noinline]] MfErrCode walkKnownTokens(MfTokenWalk& walk) {
  return eachKnownToken<tknLst>(
      walk.run, [&](const MfTknDesc& token) { return walk.step(token); },
      [&](const MfTknDesc& token) { return walk.restIsIdle(token); });
}

}  // namespace

// The checks are looked up once for the element, and the octet that its bit fields put together
// is kept out of memory. Most elements leave their last octets out, so the walk ends where only
// absent tokens are left that it would pass by.
MfErrCode mfEncTkns(MfRun& run, std::span<const MfTknDesc> tknLst, const U8* record, U8 firstBits) {
  run.tokens = kFreshTokens;
  run.mfSelVal = MfErr::kNone;  // no element's protocol chooses the form of another's octet 5b
  // A single-octet element goes out whole: its value takes the variant's default when it is open.
  MfTokenWalk walk{.run = run,
                   .record = record,
                   .checks = MfValueChecks(run),
                   .open = {.bits = firstBits,
                            .given = firstBits != 0,
                            .end = tknLst.data() + tknLst.size(),
                            .quietEnd = tknLst.data()},
                   .absentTail = firstOfAbsentTail(tknLst, record)};
  MfErrCode result = MfErrCode::Ok;
  const auto walkKnown = [&]<const auto & known>() { result = walkKnownTokens<known>(walk); };
  if (walkAsKnownList(tknLst, walkKnown)) return result;
  return eachToken(
      run, tknLst, [&](const MfTknDesc& token) { return walk.step(token); },
      [&](const MfTknDesc& token) { return walk.restIsIdle(token); });
}

[[gnu::flatten]] MfErrCode mfEncHdrTkns(MfRun& run, const U8* record) {
  run.tokens = kFreshTokens;
  const MfValueChecks checks(run);
  MfOpenOctet open{.end = catalogue::kPduHdrTokens.data() + catalogue::kPduHdrTokens.size(),
                   .quietEnd = catalogue::kPduHdrTokens.data()};
  return eachKnownToken<catalogue::kPduHdrTokens>(
      run, [&](const MfTknDesc& token) { return encodeToken(run, token, record, checks, open); });
}

}  // namespace qvl
