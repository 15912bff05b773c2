// Whether a message on an ordinary call reference fits its call (Q.931 5.8.3, 5.8.4).
#include "q931/call/compatibility.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/receive/checks.h"

namespace qvl {
namespace {

constexpr VariantSet kAnswersMaintenanceOnCall{4};
constexpr VariantSet kAnswersRestartOnCall{18};
constexpr VariantSet kDropsMaintenanceOnCall{0, 3, 8, 18, 19};

// The other variants leave it all to the matrices.
constexpr VariantSet kClearsOnMisplacedMessage{6};
constexpr VariantSet kReportsMisplacedMessage{1, 8, 14, 18, 19};
constexpr VariantSet kHasSignallingConnections{14, 19};
constexpr VariantSet kReportsWithoutMessageType{18};

constexpr NoCallBlock kNoBlockForMaintenance{
    14426, "inChkNonGCallRef() failed, unable to obtain resource", alarms::kNoCallBlockForMessage};
constexpr NoCallBlock kNoBlockForRestart{0, nullptr, alarms::kNoCallBlockForMessage};
constexpr NoCallBlock kNoBlockForCall{14427, "InLiDatDatInd() failed, unable to obtain resource",
                                      alarms::kNoCallBlockForMessage};

// Whether the peer has heard of the reference's call: a call that it offered, or whose SETUP
// went out.
bool isKnownToPeer(const Reception& rx) {
  const InCallRefEnt* known = inFindCallRefEnt(*rx.link, rx.callRef);
  if (known == nullptr || known->ntc->isIn(CallState::Null)) return false;
  return !hasUnsentSetup({*known->ntc, *rx.link});
}

// A terminal without identifiers takes no new call, nor does the network take one from it. One
// whose initialisation starts again, or was given up, still has the calls that stand: their
// clearing, and every other message of theirs, is theirs to take.
bool isEndpointReady(const Reception& rx) {
  if (rx.follows(kInitialisesWithMim)) {
    if (rx.isBetween(Msg::Service, Msg::Mim)) return false;
    return !rx.link->awaitsEndpoint() || isKnownToPeer(rx);
  }
  // The network side of variant 5 leaves the SPID to its host and takes its terminals' calls.
  if (!rx.follows(kInitialisesWithInformation) || rx.interface.isNetwork()) return true;
  return rx.link->epState == InEpState::Done || isKnownToPeer(rx);
}

Result refuseUnknownReference(const Reception& rx) {
  return answerWithReleaseComplete(rx, rx.cause(QVL_CAUSE_INVALID_CALL_REFERENCE));
}

Result answerMaintenance(Reception& rx, const NoCallBlock& failure, U8 cause) {
  if (!rx.obtainCall(failure)) return kFailed;
  if (rx.ntc->state == CallState::Null) return refuseUnknownReference(rx);
  return answerWithStatus(rx, rx.cause(cause));
}

// SERVICE, RESTART and their acknowledgements belong on the global call reference.
Result checkMaintenanceMessage(Reception& rx) {
  if (!rx.isServiceOrRestart()) return kOk;
  if (rx.follows(kAnswersMaintenanceOnCall)) {
    return answerMaintenance(rx, kNoBlockForMaintenance, QVL_CAUSE_INVALID_CALL_REFERENCE);
  }
  if (rx.follows(kAnswersRestartOnCall) && rx.is(Msg::Restart, Msg::RestartAck)) {
    return answerMaintenance(rx, kNoBlockForRestart, QVL_CAUSE_MESSAGE_TYPE_UNKNOWN);
  }
  return rx.follows(kDropsMaintenanceOnCall) ? rx.refuse(alarms::kInvalidMessage) : kOk;
}

Result checkMessageInNullState(const Reception& rx) {
  const bool strict = rx.follows(kClearsOnMisplacedMessage);
  if (rx.is(Msg::Setup, Msg::Status) || (!strict && rx.is(Msg::Resume, Msg::StatusEnquiry))) {
    return kOk;
  }
  if (rx.is(Msg::ReleaseComplete)) {
    // Call control knows of a connection that REGISTER opened: the matrix tells it of the end.
    if (awaitsRelease(*rx.ntc)) return kOk;
    inRelCalRef(*rx.ntc);
    return kConsumed;
  }
  refuseUnknownReference(rx);
  return strict ? kFailed : kConsumed;
}

Result reportWrongState(const Reception& rx) {
  return answerWithStatus(rx, rx.causeNamingMessage(QVL_CAUSE_WRONG_CALL_STATE));
}

// A connection without a B channel has no overlap, no alerting, no tones and no DISCONNECT.
bool isForeignToSignallingConnection(const Reception& rx) {
  return rx.follows(kHasSignallingConnections) && rx.hasQsigFacility() && rx.ntc->dChnlCall &&
         rx.is(Msg::Disconnect, Msg::SetupAck, Msg::Alerting, Msg::Progress);
}

Result clearOnMisplacedMessage(const Reception& rx) {
  if (rx.ntc->state == CallState::ReleaseRequest) return rx.refuse(alarms::kMessageIgnored);
  IeCause cause = rx.causeNamingMessage(QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN);
  inGenRelUpLw(rx.call(), cause);
  return kFailed;
}

// The hold messages (Q.932) run beside the call states, in every variant, on an active call.
bool isHoldOfActiveCall(const Reception& rx) {
  return rx.ntc->state == CallState::Active && rx.isHoldOrRetrieve();
}

Result reportMisplacedMessage(const Reception& rx) {
  if (rx.ntc->state == CallState::Active && rx.is(Msg::UserInformation, Msg::Information)) {
    return kOk;
  }
  if (!rx.follows(kReportsWithoutMessageType)) return reportWrongState(rx);

  const IeCause cause = rx.cause(QVL_CAUSE_WRONG_CALL_STATE);
  if (rx.interface.isNetwork() && rx.ntc->state == CallState::CallInitiated) {
    answerWithReleaseComplete(rx, cause);
  } else {
    answerWithStatus(rx, cause);
  }
  return kConsumed;
}

Result checkMessageOfLiveCall(const Reception& rx) {
  if (isForeignToSignallingConnection(rx)) return reportWrongState(rx);
  if (inChkMsgComp(rx.call(), rx.pdu.index) || isHoldOfActiveCall(rx)) return kOk;

  switch (rx.pdu.index) {
    case Msg::Setup: rx.refuse(alarms::kMessageIgnored); return kConsumed;
    case Msg::Release: return answerWithReleaseComplete(rx, rx.cause(QVL_CAUSE_NORMAL_UNSPECIFIED));
    case Msg::ReleaseComplete: return kOk;
    default:
      return rx.follows(kClearsOnMisplacedMessage) ? clearOnMisplacedMessage(rx)
                                                   : reportMisplacedMessage(rx);
  }
}

}  // namespace

Result inChkNonGCallRef(Reception& rx) {
  if (!isEndpointReady(rx)) return rx.refuse(alarms::kEndpointNotReady);
  if (checkMaintenanceMessage(rx) != kOk || !rx.obtainCall(kNoBlockForCall)) return kFailed;
  if (!rx.follows(kClearsOnMisplacedMessage) && !rx.follows(kReportsMisplacedMessage)) return kOk;
  return rx.ntc->state == CallState::Null ? checkMessageInNullState(rx)
                                          : checkMessageOfLiveCall(rx);
}

}  // namespace qvl
