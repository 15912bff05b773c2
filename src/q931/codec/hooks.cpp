// The rules that single messages, elements and tokens add to the engine.
#include "q931/codec/hooks.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "q931/codec/run.h"
#include "qvl_isdn/element_values.h"

namespace qvl {
namespace {

using enum MfErrCode;

constexpr VariantSet kGuessesCallRefLength{19};
constexpr VariantSet kTiesProgressToMessage{18};
constexpr VariantSet kNotesBadOptionalsOfSetup{18};
constexpr VariantSet kReportsBadChannelAndNotification{19};
constexpr VariantSet kReportsBadLengths{6};

template <typename Value>
constexpr bool isOneOf(Value value, std::initializer_list<Value> values) {
  return std::ranges::find(values, value) != values.end();
}

constexpr MfErrCode validIf(bool valid) { return valid ? Ok : InvalidContents; }

void learnBearerClass(MfCb& cb, MfCbFlag bearerClass) {
  cb.flags = (cb.flags & ~U32{kMfNoClass}) | bearerClass;
}

// The first of these classes that the call has, or 0.
U32 firstClassOf(const MfCb& cb, std::initializer_list<U32> classes) {
  for (const U32 bearerClass : classes) {
    if ((cb.flags & bearerClass) != 0) return bearerClass;
  }
  return 0;
}

U16 elementClassOf(const MfCb& cb) {
  if ((cb.flags & kMfCircuitMode) != 0) return kCircuit;
  if ((cb.flags & kMfPacketMode) != 0) return kPacket;
  return (cb.flags & kMfThirdClass) != 0 ? kThirdClass : 0;
}

// Channel type 11 has channel numbers of 8 bits, which take two octets from 128 on.
void joinChannelNumber(MfTknState& state, std::span<const U8>& octets) {
  if (!state.chanType11 || octets.size() < 2) return;
  state.rewritten[0] = static_cast<U8>(octets[0] << 7 | (octets[1] & kLow7Bits));
  octets = std::span(state.rewritten).first(1);
}

void splitChannelNumber(MfTknState& state, std::span<const U8>& octets) {
  if (octets.empty() || (octets[0] & kBit8) == 0) return;
  state.rewritten = {1, octets[0]};
  octets = state.rewritten;
}

// A raw channel number is one octet: a list of any other length cannot go out as the variant
// writes it, and fails a request's check as it fails the message.
MfErrCode closeChannelList(MfRun& run, std::span<const U8> octets) {
  const bool isRaw = writesRawChannelNumber(run.options, run.cb.swtch);
  if (!isRaw && !run.tokens.chanNumbers) return Ok;
  if (isRaw ? octets.size() != 1 : octets.empty()) {
    run.tokens.unwritable = true;
    return InvalidContents;
  }
  run.out->replace(run.out->size() - 1, isRaw ? octets.back() : octets.back() | kBit8);
  return Ok;
}

void noteCause(MfErr& err, MfErrCode cause, std::optional<U8> diagnostic) {
  MfCauseDgn& record = err.mfCauseDgn;
  record.eh.pres = QVL_PRESENT;
  record.causeVal = {.pres = QVL_PRESENT, .val = raw(cause)};
  record.dgnVal = {};
  if (diagnostic) record.dgnVal = {.pres = QVL_PRESENT, .len = 1, .val = {*diagnostic}};
}

bool isCauseOfRelease(const MfCb& cb, U8 elmtId) {
  return elmtId == QVL_IE_CAUSE && cb.msgIdx == MfMsgIdx::Release;
}

bool mustReportInVariant19(MfRun& run, U8 elmtId) {
  using enum MfMsgIdx;
  if (elmtId == QVL_IE_NOTIFICATION) {
    return isOneOf(run.cb.msgIdx, {Alerting, Connect, Progress, Setup, Disconnect, Facility});
  }
  return elmtId == QVL_IE_CHANNEL_ID &&
         isOneOf(run.cb.msgIdx, {Alerting, CallProceeding, Connect}) &&
         std::exchange(run.awaitsChnlId, false);
}

}  // namespace

MfErrCode inChkMsgElmt(const MfRun& run) {
  if (!run.cb.chk) return Ok;
  const U16 flags = run.elmtDesc->elmtFlags[run.column];
  const U16 needed = elementClassOf(run.cb) | run.direction();
  return validIf((flags & kNotInVariant) == 0 && (flags & needed) == needed);
}

MfErrCode inHdrPdHook(MfRun& run, U32& value) {
  run.cb.protDisc = static_cast<U8>(value);
  return Ok;
}

// Some peers send the global call reference with length 0 and two value octets all the same.
MfErrCode inCrLenHook(MfRun& run, U32& value) {
  if (!run.decoding() || value != 0 || !kGuessesCallRefLength.has(run.cb.swtch)) return Ok;
  constexpr U32 kGuessedLength = 2;
  const std::optional<U8> msgType = run.in.peek(kGuessedLength + 1);
  // A message too short for two value octets and a type has none: its length is 0, as sent.
  if (msgType && isOneOf(*msgType, {mfMsgType(MfMsgIdx::Restart), mfMsgType(MfMsgIdx::RestartAck),
                                    mfMsgType(MfMsgIdx::Status)})) {
    value = kGuessedLength;
  }
  return Ok;
}

// An octet that is no escape is the message type, and has to be read again.
MfErrCode inEscHook(MfRun& run, U32& value) {
  if (run.decoding() && value != 0) run.in.stepBack();
  return Ok;
}

bool inTakesBearerClass(const MfRun& run, const MfMsgDesc& row) {
  const MfCb& cb = run.cb;
  if (!cb.chk) return true;
  const U32 bearerClass = run.decoding()
                              ? firstClassOf(cb, {kMfCircuitMode, kMfPacketMode, kMfThirdClass})
                              : firstClassOf(cb, {kMfCircuitMode, kMfThirdClass, kMfPacketMode});
  return (row.msgFlags[run.column] & bearerClass) == bearerClass;
}

MfErrCode inMsgTypeHook(MfRun& run, U32& /*value*/) {
  return inTakesBearerClass(run, *run.cb.msgDesc) ? Ok : InvalidMessage;
}

MfErrCode inExtSkipHook(MfRun& run, U32& /*value*/) {
  while (run.decoding() && run.cb.elmtLen > 1 && (run.in.peek().value_or(kBit8) & kBit8) == 0) {
    run.in.skip(1);
    --run.cb.elmtLen;
  }
  run.tokens.mfExtBit = true;
  return Ok;
}

MfErrCode inXferModeHook(MfRun& run, U32& value) {
  if (value != QVL_MODE_CIRCUIT && value != QVL_MODE_PACKET) return InvalidContents;
  learnBearerClass(run.cb, value == QVL_MODE_CIRCUIT ? kMfCircuitMode : kMfPacketMode);
  return Ok;
}

MfErrCode inClass3Hook(MfRun& run, U32& value) {
  if (value == 0) learnBearerClass(run.cb, kMfThirdClass);
  return Ok;
}

// Only a multirate bearer has the rate multiplier, octet 4.1.
MfErrCode inRateSkipHook(MfRun& run, U32& value) {
  if (value != QVL_RATE_MULTIRATE) run.tokens.mfSkipBf = true;
  return Ok;
}

MfErrCode inIsLayer1(MfRun& /*run*/, U32& value) { return validIf(value == QVL_LAYER_1_IDENT); }
MfErrCode inIsLayer2(MfRun& /*run*/, U32& value) { return validIf(value == QVL_LAYER_2_IDENT); }
MfErrCode inIsLayer3(MfRun& /*run*/, U32& value) { return validIf(value == QVL_LAYER_3_IDENT); }

MfErrCode inIntIdHook(MfRun& run, U32& value) {
  if (run.decoding()) {
    value = (run.in.peek().value_or(0) & kBit8) != 0 ? 1 : 2;
    return Ok;
  }
  if (!run.wrtMsg) return Ok;

  run.tokens.oneOctet = value < kLow7Bits && !run.options.inChnType11;
  // Bit 7 of the first octet is sent inverted, though it is not received so.
  constexpr U32 kBit7 = 0x40;
  const U32 high = run.tokens.oneOctet ? 0 : ((value >> 7) & kLow7Bits) ^ kBit7;
  value = high << 8 | (value & kLow7Bits) | kBit8;
  return Ok;
}

MfErrCode inChnlTypeHook(MfRun& run, U32& value) {
  run.tokens.chanType11 = value == QVL_CHAN_TYPE_NATIONAL;
  return Ok;
}

MfErrCode inNmbMapHook(MfRun& run, U32& value) {
  run.tokens.chanNumbers = value == QVL_CHAN_BY_NUMBER;
  return Ok;
}

MfErrCode inSlotMapHook(MfRun& run, MfStage stage, std::span<const U8>& octets) {
  switch (stage) {
    case MfStage::Read: joinChannelNumber(run.tokens, octets); break;
    case MfStage::ToBeWritten:
      if (run.wrtMsg && run.options.inChnType11) splitChannelNumber(run.tokens, octets);
      break;
    case MfStage::Written: return closeChannelList(run, octets);
  }
  return Ok;
}

MfErrCode inOctCntZero(MfRun& run, U32& /*value*/) {
  return validIf(!run.decoding() || run.tokens.mfOctCnt != 0);
}

// The length of the network identification includes the octet with its type and plan.
MfErrCode inOctCntDec(MfRun& run, U32& value) {
  const MfErrCode answer = inOctCntZero(run, value);
  if (run.decoding() && answer == Ok) --run.tokens.mfOctCnt;
  return answer;
}

MfErrCode inCondHook(MfRun& run, U32& value) {
  constexpr U32 kWithValue = 1;
  constexpr U32 kWithoutValue = 2;
  if (value == kWithValue || value == kWithoutValue) run.tokens.condition = value == kWithValue;
  return Ok;
}

MfErrCode inPrgDscHook(MfRun& run, U32& value) {
  if (!kTiesProgressToMessage.has(run.cb.swtch)) return Ok;
  // An event that is only checked has no message.
  switch (run.cb.msgIdx) {
    case MfMsgIdx::Alerting: return validIf(value == QVL_PROGRESS_INBAND_AVAILABLE);
    case MfMsgIdx::Connect: return validIf(value == QVL_PROGRESS_DESTINATION_NOT_ISDN);
    case MfMsgIdx::Progress:
      return validIf(
          isOneOf<U32>(value, {QVL_PROGRESS_NOT_END_TO_END_ISDN, QVL_PROGRESS_INBAND_AVAILABLE,
                               QVL_PROGRESS_DELAY_AT_DESTINATION}));
    case MfMsgIdx::Setup:
      return validIf(
          isOneOf<U32>(value, {QVL_PROGRESS_NOT_END_TO_END_ISDN, QVL_PROGRESS_ORIGIN_NOT_ISDN}));
    default: return Ok;
  }
}

MfErrCode inOptIeErr(MfRun& run, U8 elmtId, std::size_t length) {
  MfCb& cb = run.cb;
  if (isCauseOfRelease(cb, elmtId)) noteCause(cb.err[1], InvalidContents, elmtId);
  if (kNotesBadOptionalsOfSetup.has(cb.swtch) && cb.msgIdx == MfMsgIdx::Setup) {
    noteCause(currentErr(cb), InvalidContents, elmtId);
  }
  if (kReportsBadChannelAndNotification.has(cb.swtch) && mustReportInVariant19(run, elmtId)) {
    noteCause(cb.err[1], InvalidContents, std::nullopt);
    return Recovered;
  }
  return kReportsBadLengths.has(cb.swtch) && !run.elmtDesc->fits(length) ? Recovered : Ok;
}

void inEmptyIeChk(MfCb& cb, U8 elmtId) {
  if (isCauseOfRelease(cb, elmtId)) noteCause(cb.err[1], InvalidMessage, elmtId);
}

bool inChkNonMandIe(U8 elmtId) {
  return !isOneOf<U8>(elmtId, {QVL_IE_SEGMENTED_MESSAGE, QVL_IE_BEARER_CAPABILITY, QVL_IE_CAUSE});
}

}  // namespace qvl
