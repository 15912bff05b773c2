// The way of a message that came in an I frame, from LAPD to the procedure that serves it.
#include "q931/call/matrix.h"
#include "q931/call/offering.h"
#include "q931/core/call_identities.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/door.h"
#include "q931/core/generators.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/receive/checks.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/maintenance/facility.h"
#include "q931/maintenance/hold.h"

namespace qvl {
namespace {

constexpr VariantSet kHasDummyReference{1, 2, 5, 6, 8, 14, 18, 19};
constexpr VariantSet kRestartsWhileActivating{6};
constexpr VariantSet kChecksChannelOfFirstAnswer{19};
constexpr VariantSet kChecksNotifications{19};

Result checkLinkState(const Reception& rx) {
  const InCbState state = rx.link->state;
  if (state == InCbState::Establishing) {
    logBadParameter(14149, raw(state), "InLiDatDatInd() failed, invalid cb->state.");
  } else if (state == InCbState::Down) {
    logFault(14150, raw(state), "InLiDatDatInd() failed, control block state down.");
  } else {
    return kOk;
  }
  return rx.refuse(alarms::kInvalidLinkState);
}

bool isTooShort(const Reception& rx) {
  constexpr std::size_t kLengthOctet = 1;
  const std::span<const U8> octets = rx.octets.view();
  if (octets.size() <= kLengthOctet) return true;
  if (rx.ctld.isPrimaryRate()) return octets.size() < headerSize(octets[kLengthOctet]);
  return rx.ctld.isBasicRate() && octets.size() < headerSize(QVL_Q931_CALL_REF_BASIC_RATE);
}

// A D channel that does not carry its group's signalling takes only what makes it do so. One whose
// deletion waits for its calls still carries theirs.
Result checkStandbyChannel(const Reception& rx) {
  const InPcb& interface = rx.interface;
  if (!interface.nfas || rx.link->bkupState == InDChBkupState::Active || rx.link->delPend) {
    return kOk;
  }

  const bool restarts = rx.follows(kRestartsWhileActivating);
  const bool wanted = restarts ? rx.isServiceOrRestart() : rx.is(Msg::Service, Msg::ServiceAck);
  if (rx.link->bkupState != InDChBkupState::Activating || !wanted) {
    return rx.refuse(alarms::kInvalidMessage);
  }
  if (!restarts || !interface.bkupCfg) return kOk;

  const InCb* partner = inGetCBPtr(interface.partnerId(), 0);
  if (partner == nullptr) {
    logBadParameter(14151, interface.partnerId(), "InLiDatDatInd() failed, invalid ces.");
    return inGenAlarm(alarms::kNoPartnerLink, interface.partnerId());
  }
  return rx.is(Msg::Restart) && partner->bkupState == InDChBkupState::Active ? kConsumed : kOk;
}

// Only the side that chose a reference can open a call with it, and only a terminal resumes one.
bool opensCallWrongly(const Reception& rx) {
  return (rx.flag && rx.is(Msg::Setup, Msg::Resume)) ||
         (rx.is(Msg::Resume) && !rx.interface.isNetwork());
}

Result checkReference(Reception& rx) {
  if (rx.kind == ReferenceKind::Ordinary) return inChkNonGCallRef(rx);
  if (rx.kind == ReferenceKind::Global) return inChkGCallRef(rx);
  return inChkDummyMsg(rx.interface, rx.pdu.index) ? kOk : rx.refuse(alarms::kMessageIgnored);
}

Result checkBody(Reception& rx) {
  const bool awaitsChnlId = rx.follows(kChecksChannelOfFirstAnswer) && rx.ntc != nullptr &&
                            rx.ntc->state == CallState::CallInitiated &&
                            rx.is(Msg::Alerting, Msg::CallProceeding, Msg::Connect);
  if (!isClean(rx.decodeBody(awaitsChnlId))) return inChkPduErr(rx);
  return rx.kind == ReferenceKind::Ordinary ? reportToleratedError(rx) : kOk;
}

void rejectResume(const Reception& rx, U8 cause) {
  InStatistics& statistics = rx.interface.statistics;
  statistics.lastCauseTx =
      rx.link->nmbCallId != 0 ? QVL_CAUSE_CALL_IDENTITY_UNKNOWN : QVL_CAUSE_NO_CALL_SUSPENDED;
  statistics.lastDgnTx = 0;

  Pdu reject = defaultPdu(Msg::ResumeReject, rx.interface.swtch);
  IeCause& sent = reject.body.resumeReject.cause[0];
  sent = rx.cause(cause);
  // Like this side's other answers, it says that the cause arose in the network serving the user.
  set(sent.location, ownLocation(rx.interface));
  send(*rx.link, headerOf(rx.call(), Msg::ResumeReject), reject);
}

// The suspended call takes the place of the block that was made for the RESUME's reference.
Result takeUpSuspendedCall(Reception& rx) {
  const IeCallId& named = rx.pdu.body.resume.callId;
  const TknStr24& identity = isPresent(named) ? named.callId : rx.interface.dfltCallId;
  const auto [entry, cause] = inSearchCallId(rx.interface.suId, identity);
  if (entry == nullptr) {
    rejectResume(rx, cause);
    inRelCalRef(*rx.ntc);
    return kConsumed;
  }

  InNtc& suspended = *entry->ntc;
  suspended.crFlag = rx.ntc->crFlag;
  if (rx.ntc != &suspended) inRelCalRef(*rx.ntc);
  rx.continueWith(suspended);
  if (inInsCallRefEnt(*rx.link, rx.callRef, suspended) != kOk) {
    inGenStaCfm(suspended, suspended.cause);
    return kFailed;
  }
  inInsCallId(*rx.link, identity, suspended);
  return kOk;
}

// True if nothing is left of the message.
bool refuseEmptyNotification(Reception& rx) {
  if (!rx.follows(kChecksNotifications) || !inChkNotifInd(rx.pdu)) return false;
  answerWithStatus(rx, rx.cause(QVL_CAUSE_INVALID_IE_CONTENTS));
  return rx.is(Msg::Notify);
}

// A link being deleted takes no new call, or its deletion could wait for good. The peer hears what
// the calls that the link's removal ends hear, and call control hears nothing.
bool opensCallOnGoingLink(const Reception& rx) {
  return rx.link->delPend && rx.is(Msg::Setup) && rx.ntc->state == CallState::Null;
}

Result serveCall(Reception& rx) {
  if (rx.link->isRestarting() || rx.ctld.isRestarting()) {
    return inGenAlarm(alarms::kRestartPending, rx.ctld.ctldId);
  }
  if (opensCallOnGoingLink(rx)) {
    return answerWithReleaseComplete(rx, rx.cause(QVL_CAUSE_TEMPORARY_FAILURE));
  }
  // On the reference of a call in progress, RESUME is just a message out of place.
  if (rx.is(Msg::Resume) && rx.ntc->state == CallState::Null) {
    if (const Result result = takeUpSuspendedCall(rx); result != kOk) {
      return okIfConsumed(result);
    }
  }

  const Call call = rx.call();
  const Receiving receiving(call->curMsg, &rx.pdu);
  const Hearing hearing(call->curLink, &call.link);
  if (rx.is(Msg::Facility) && usesQsigFacilities(rx.interface)) {
    if (isPresent(rx.pdu.body.facility.facility[0])) inGenQSigFacInd(rx.ntc, call.link, rx.pdu);
    return kOk;
  }
  // Only the terminal that has an offered call may hold it or take it back.
  if (rx.isHoldOrRetrieve() && !comesFromLatecomer(call)) {
    inProcHoldRetrMsg(call);
    return kOk;
  }

  if (call->ctld == nullptr) call->ctld = &rx.ctld;
  if (refuseEmptyNotification(rx)) return kOk;
  if (routeTerminalMessage(call)) return kOk;
  inPrcLiMsg(call.link, call);
  return kOk;
}

// For a message with a good header.
Result serve(Reception& rx) {
  if (opensCallWrongly(rx)) return rx.refuse(alarms::kInvalidMessage);
  if (const Result result = checkReference(rx); result != kOk) return result;
  if (rx.is(Msg::Register) || (rx.passesFacilityOn() && rx.isBetween(Msg::Facility, Msg::Type72))) {
    return inChkFacRegMsg(rx);
  }
  if (const Result result = checkBody(rx); result != kOk) {
    if (rx.kind == ReferenceKind::Ordinary && rx.ntc != nullptr) {
      countRefusedAnswer(rx.call(), rx.pdu.index);
    }
    return result;
  }

  if (rx.kind == ReferenceKind::Ordinary) return serveCall(rx);
  return rx.kind == ReferenceKind::Global ? inPrcGCallRef(rx) : inProcDummyMsg(rx);
}

Result receive(Reception& rx) {
  inTrcBuf(*rx.link, QVL_Q931_TRACE_RECEIVED, rx.message);
  if (checkLinkState(rx) != kOk) return kFailed;
  if (isTooShort(rx)) return rx.refuse(alarms::kInvalidReference);

  const MfErrCode headerResult = rx.decodeHeader();
  if (rx.header.callRefLen.val > rx.interface.crLen) return rx.refuse(alarms::kInvalidReference);
  if (const Result result = checkStandbyChannel(rx); result != kOk) {
    return okIfConsumed(result);
  }
  if (!rx.readCallReference() ||
      (rx.kind == ReferenceKind::Dummy && !rx.follows(kHasDummyReference))) {
    return rx.refuse(alarms::kInvalidReference);
  }

  rx.link->gcrFlag = rx.flag;
  if (rx.flag && rx.interface.offersByBroadcast()) {
    rx.ntc = inFindBcastNtc(rx.interface, rx.callRef);
  }
  return headerResult == MfErrCode::Ok ? serve(rx) : inPduHdrErr(rx);
}

Result dataIndication(Pst* /*pst*/, S16 suId, U8 ces, Buffer* mBuf) {
  Message message(mBuf);
  if (isTraced(QVL_TRACE_LOWER)) {
    traceLine(QVL_TRACE_LOWER, "InLiDatDatInd(pst, suId=%d, ces=%d, mBuf)\n", suId, ces);
  }
  if (!inLayer.smCfg) {
    return logFault(14843, 0, "InLiDatDatInd() failed, No stack manager configured");
  }

  const InPcb* interface = findInterface(suId);
  InCtldPcb* ctld = findCtld(suId);
  if (interface == nullptr || ctld == nullptr) {
    logBadParameter(interface == nullptr ? 14146 : 14147, suId,
                    "InLiDatDatInd() failed, invalid suId.");
    return inGenAlarm(alarms::kInvalidSuId, suId);
  }
  InCb* link = inGetCBPtr(suId, ces);
  if (link == nullptr) {
    logBadParameter(14148, ces, "InLiDatDatInd() failed, invalid ces.");
    return inGenAlarm(alarms::kInvalidLinkParameter, suId);
  }

  Reception rx(*link, *ctld, std::move(message));
  return receive(rx);
}

}  // namespace

Result InLiDatDatInd(Pst* pst, S16 suId, U8 ces, Buffer* mBuf) {
  return admit(dataIndication, pst, suId, ces, mBuf);
}

}  // namespace qvl
