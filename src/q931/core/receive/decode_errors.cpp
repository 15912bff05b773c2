// What becomes of a message in which the decoder found an error (Q.931 5.8.4 to 5.8.7).
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/receive/checks.h"
#include "q931/maintenance/terminal_management.h"

namespace qvl {
namespace {

constexpr VariantSet kUnknownTypeWithoutDiagnostic{18};
constexpr VariantSet kDropsUnknownGlobalMessage{6, 18};
constexpr VariantSet kRejectsBadManagementMessage{2};
constexpr VariantSet kDropsBadGlobalMessage{6};
constexpr VariantSet kClearsOnBadElement{5};
constexpr VariantSet kLacksInvalidMessageCause{18};
constexpr VariantSet kNetworkLeavesBadElementToHost{18};
constexpr VariantSet kNetworkReportsNextState{18};
constexpr VariantSet kIgnoresUnknownElements{2, 3, 4, 5, 6};
constexpr VariantSet kRequiresComprehension{14, 19};
constexpr VariantSet kRequiresComprehensionInSetup{14};
constexpr VariantSet kReportsToleratedErrors{6, 18};
constexpr VariantSet kNeedsChannelOfFirstAnswer{6};

constexpr NoCallBlock kNoBlockForUnknownMessage{
    14423, "inPduHdrErr() failed, unable to obtain resource", alarms::kNoCallBlock};

// Raises the alarm, and is done with the message.
Result drop(const Reception& rx) {
  rx.refuse(alarms::kInvalidMessage);
  return kOk;
}

Result answerUnknownMessage(Reception& rx) {
  if (!rx.obtainCall(kNoBlockForUnknownMessage)) return kFailed;
  if (rx.ntc->state == CallState::Null) {
    return answerWithReleaseComplete(
        rx, plainCause(QVL_LOCATION_PUBLIC_LOCAL, QVL_CAUSE_INVALID_CALL_REFERENCE));
  }
  IeCause cause = rx.causeNamingMessage(QVL_CAUSE_MESSAGE_TYPE_UNKNOWN);
  if (rx.follows(kUnknownTypeWithoutDiagnostic)) omit(cause.dgnVal);
  answerWithStatus(rx, cause);
  return kOk;
}

// The STATUS tells the state that the message is about to bring, and is sent only if there is one.
void reportWithNextState(const Reception& rx, IeCause& error) {
  if (const std::optional state = inMsgCallState(rx.pdu.index, rx.ntc->state)) {
    inGenStaMsg(rx.call(), error, *state);
  }
}

bool isBadElement(const IeCause& error) {
  const U8 value = error.causeVal.val;
  return value == QVL_CAUSE_INVALID_MESSAGE || value == QVL_CAUSE_MANDATORY_IE_MISSING ||
         value == QVL_CAUSE_INVALID_IE_CONTENTS;
}

bool isUnknownElement(const IeCause& error) { return error.causeVal.val == QVL_CAUSE_IE_UNKNOWN; }

Result checkErrorWithoutCall(Reception& rx, const IeCause& error) {
  if (rx.is(Msg::Mim) && rx.follows(kRejectsBadManagementMessage)) {
    rx.refuse(alarms::kDecodeError);
    rejectUndecodableMim(*rx.link);
    return kFailed;
  }
  if (rx.follows(kDropsBadGlobalMessage)) return rx.refuse(alarms::kDecodeError);
  if (isBadElement(error)) return refuseWithGlobalStatus(rx, QVL_CAUSE_INVALID_IE_CONTENTS);
  return isUnknownElement(error) ? kOk : rx.refuse(alarms::kDecodeError);
}

void adjustToVariant(const Reception& rx, IeCause& error) {
  if (rx.follows(kLacksInvalidMessageCause) && error.causeVal.val == QVL_CAUSE_INVALID_MESSAGE) {
    setCause(error, QVL_CAUSE_INVALID_IE_CONTENTS);
  }
}

// A message that does not clear the call.
Result refuseBadElement(const Reception& rx, IeCause& error) {
  if (rx.follows(kClearsOnBadElement)) {
    inGenRelUpLw(rx.call(), error);
    return kFailed;
  }
  if (!rx.follows(kNetworkLeavesBadElementToHost)) return answerWithStatus(rx, error);

  omit(error.dgnVal);
  if (!rx.interface.isNetwork()) return answerWithStatus(rx, error);
  inGenStaCfm(*rx.ntc, error);
  return kFailed;
}

// Clearing goes on whatever is wrong with its message, but for the error's cause.
Result checkBadElement(Reception& rx, IeCause& error) {
  if (!rx.is(Msg::Release)) adjustToVariant(rx, error);
  switch (rx.pdu.index) {
    case Msg::Setup:
      set(error.codingStd, QVL_CODING_ITU);
      omit(error.recommend);
      return answerWithReleaseComplete(rx, error);
    case Msg::Disconnect:
      omit(error.recommend);
      rx.pdu.body.disconnect.cause[0] = error;
      return kOk;
    case Msg::Release: rx.pdu.body.release.cause[0] = error; return kOk;
    case Msg::ReleaseComplete: return kOk;
    default: return refuseBadElement(rx, error);
  }
}

Result checkUnknownElement(Reception& rx, IeCause& error) {
  if (rx.follows(kIgnoresUnknownElements) || rx.is(Msg::ReleaseComplete)) return kOk;
  if (rx.follows(kNetworkReportsNextState)) {
    if (rx.is(Msg::Disconnect)) setCause(rx.pdu.body.disconnect.cause[0], error.causeVal.val);
    if (rx.interface.isNetwork()) reportWithNextState(rx, error);
    return kOk;
  }

  const bool vital = rx.follows(kRequiresComprehension) && needsComprehension(rx.codec);
  if (rx.is(Msg::Setup)) {
    if (!vital || !rx.follows(kRequiresComprehensionInSetup)) return kOk;
    return answerWithReleaseComplete(
        rx, lackUnknownElement(rx.cause(QVL_CAUSE_MANDATORY_IE_MISSING), rx.codec));
  }
  if (rx.is(Msg::Disconnect, Msg::Release)) {
    *rx.pdu.find<IeCause>() = vital ? lackUnknownElement(error, rx.codec) : error;
    return kOk;
  }
  if (vital) {
    return answerWithStatus(rx,
                            lackUnknownElement(rx.cause(QVL_CAUSE_MANDATORY_IE_MISSING), rx.codec));
  }
  if (!rx.follows(kRequiresComprehension)) answerWithStatus(rx, error);
  return kOk;
}

IeNotifInd* notificationOf(Pdu& pdu) {
  switch (pdu.index) {
    case Msg::Alerting:
    case Msg::Connect:
    case Msg::Progress:
    case Msg::Setup:
    case Msg::Disconnect:
    case Msg::Notify:
    case Msg::Facility: return pdu.find<IeNotifInd>();
    default: return nullptr;
  }
}

// The network's SETUP has had no answer, and this one must name the call's channel.
bool isFirstAnswerNamingChannel(const Reception& rx) {
  return rx.follows(kNeedsChannelOfFirstAnswer) && rx.interface.isNetwork() && rx.ntc != nullptr &&
         rx.ntc->state == CallState::CallPresent &&
         rx.is(Msg::Alerting, Msg::CallProceeding, Msg::Connect);
}

// The answer lacks the element that it must carry, as the decoder could not read it: a mandatory
// element with bad contents, whose fault decides over any other in the message, and for which one
// STATUS naming it is the whole reaction (Q.931 5.8.6.2). Other elements' errors, which may have
// taken the decoder's record since, are not reported.
bool lostChannelOfFirstAnswer(const Reception& rx) {
  return isFirstAnswerNamingChannel(rx) && rx.codec.dropped.test(QVL_IE_CHANNEL_ID);
}

// The answer carries no Channel identification at all. Its procedure refuses it with one STATUS
// for the missing element, which decides over any other element's fault (Q.931 5.8.6.1).
bool lacksChannelOfFirstAnswer(Reception& rx) {
  const IeChnlId* channel = rx.pdu.find<IeChnlId>();
  return isFirstAnswerNamingChannel(rx) && channel != nullptr && !isPresent(*channel);
}

Result refuseLostChannel(const Reception& rx) {
  IeCause cause = rx.cause(QVL_CAUSE_INVALID_IE_CONTENTS);
  setOctet(cause.dgnVal, QVL_IE_CHANNEL_ID);
  return answerWithStatus(rx, cause);
}

}  // namespace

Result inPduHdrErr(Reception& rx) {
  mfPrntErr(rx.codec);
  const PduHdr& header = rx.header;
  if (!isPresent(header.protDisc) || !isPresent(header.callRefLen) || !isPresent(header.callRef)) {
    return rx.refuse(alarms::kInvalidReference);
  }
  if (isPresent(header.msgType) && raw(rx.pdu.index) < kNmbMsg) return drop(rx);
  if (rx.kind == ReferenceKind::Ordinary) return answerUnknownMessage(rx);
  if (rx.follows(kDropsUnknownGlobalMessage)) return drop(rx);
  return refuseWithGlobalStatus(rx, QVL_CAUSE_INVALID_CALL_REFERENCE);
}

Result inChkPduErr(Reception& rx) {
  mfPrntErr(rx.codec);
  IeCause error = rx.errorCause();
  if (rx.kind != ReferenceKind::Ordinary) return checkErrorWithoutCall(rx, error);
  if (isBadElement(error)) return checkBadElement(rx, error);
  if (isUnknownElement(error)) {
    return lostChannelOfFirstAnswer(rx) ? refuseLostChannel(rx) : checkUnknownElement(rx, error);
  }
  return rx.refuse(alarms::kDecodeError);
}

Result reportToleratedError(Reception& rx) {
  if (lostChannelOfFirstAnswer(rx)) return refuseLostChannel(rx);
  if (lacksChannelOfFirstAnswer(rx)) return kOk;
  if (!rx.follows(kReportsToleratedErrors) || !isPresent(rx.codec.err[0].mfCauseDgn) ||
      rx.is(Msg::ReleaseComplete)) {
    return kOk;
  }
  IeCause error = rx.errorCause();
  if (rx.follows(kNetworkReportsNextState) && rx.interface.isNetwork()) {
    reportWithNextState(rx, error);
    return kOk;
  }
  answerWithStatus(rx, error);
  return kOk;
}

bool needsComprehension(const MfCb& codec) { return codec.vitalUnknown != MfErr::kNone; }

IeCause lackUnknownElement(IeCause cause, const MfCb& codec) {
  return setCause(cause, QVL_CAUSE_MANDATORY_IE_MISSING, codec.vitalUnknown);
}

std::optional<CallState> inMsgCallState(Msg message, CallState state) {
  switch (message) {
    case Msg::Alerting: return CallState::CallReceived;
    case Msg::CallProceeding: return CallState::IncomingProceeding;
    case Msg::Connect: return CallState::ConnectRequest;
    case Msg::Setup: return CallState::CallInitiated;
    case Msg::Progress: return state;
    default: return std::nullopt;
  }
}

bool inChkNotifInd(Pdu& pdu) {
  IeNotifInd* notification = notificationOf(pdu);
  if (notification == nullptr || !isPresent(*notification) ||
      !hasValue(notification->notifDesc, QVL_NOTIFY_ASN1_COMPONENT) ||
      isPresent(notification->notifInfo)) {
    return false;
  }
  omit(*notification);
  return true;
}

}  // namespace qvl
