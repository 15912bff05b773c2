// Sending FACILITY by the procedures of private networks (QSIG) and by those of variant 6.
#include "q931/core/link/data_link.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/maintenance/facility.h"
#include "q931/maintenance/facility_elements.h"

namespace qvl {
namespace {

// What a message is encoded with: the reference and the flags of its call, or the dummy reference.
struct Envelope {
  // Header and flags both hang on whether there is a call, so they are chosen together here: a
  // null call gives the dummy reference with circuit-mode flags, and neither can be paired with
  // the other's.
  Envelope(InNtc* call, InCb& link, Msg message)
      : header(call != nullptr ? headerOf(Call(*call, link), message) : dummyHeader(message)),
        flags(call != nullptr ? call->flags : U32{kMfCircuitMode}) {}

  PduHdr header;
  U32 flags;
};

Result refuseParameter(const InCb& link) {
  return inGenAlarm(alarms::kInvalidRequestParameter, link.interface->fixSpId);
}

// A message that has to wait for the link takes the place of any earlier one.
Result sendOrKeep(InCb& link, Message message) {
  // Three cases: a link that is up sends at once, one that is down keeps the message and is asked
  // to come up, and one in another state, such as restarting, raises an alarm and the message is
  // lost.
  if (link.isUp()) {
    inSendMsg(link, std::move(message));
    return kOk;
  }
  if (link.state != InCbState::Down) return inGenAlarm(alarms::kInvalidLinkState, link.suId);
  // Kept before the link is requested, so that the message is already in place whatever the
  // request sets off.
  link.pendMsg = std::move(message);
  requestLink(link);
  return kOk;
}

// Without the elements of codeset 6.
Message inGenFacMessage(const InCb& link, const Envelope& envelope, const FacEvnt& event) {
  // The mode is not copied into the message: it only steers the checks. Party numbers go out just
  // for a call-independent request, for the caller has omitted them from the others.
  Pdu pdu = emptyPdu(Msg::Facility);
  FacilityMsg& facility = pdu.body.facility;
  copyFacilities(facility, event);
  copyPartyNumbers(facility, event);

  Message message = inEncMsg(link, envelope.header, pdu.body, envelope.flags);
  if (!message) logFault(14826, kFailed, "inGenFacMessage() failed, not able to build message.");
  return message;
}

// A null call fails both call modes, so the state is read only where there is a call. The
// call-independent mode looks at no call and needs both party numbers, which address the message
// in place of a reference.
bool isModeAllowed(const InNtc* call, const FacEvnt& event) {
  using enum CallState;
  switch (event.facMode.facMode.val) {
    case QVL_FAC_MODE_B_CHANNEL_CALL:
      return call != nullptr && !call->isIn(Null, CallInitiated, CallPresent, ReleaseRequest);
    case QVL_FAC_MODE_CALL_INDEPENDENT:
      return isPresent(event.callingNmb) && isPresent(event.calledNmb);
    case QVL_FAC_MODE_D_CHANNEL_CALL: return call != nullptr && call->isIn(Active);
    default: return false;
  }
}

}  // namespace

// The checks run from the elements to the mode and then to the call's state, and nothing is
// encoded or counted until all have passed. The event is changed on the way: a request that
// belongs to a call loses its party numbers.
Result inPrcQSigFacReq(InNtc* call, InCb& link, FacEvnt& event) {
  if (!isPresent(event.facility[0])) {
    logBadParameter(14822, QVL_ABSENT, "inPrcQSigFacReq() failed, mandatory element not present.");
    return refuseParameter(link);
  }
  if (!isPresent(event.facMode)) {
    logBadParameter(14823, QVL_ABSENT, "inPrcQSigFacReq() failed, invalid parameter passed.");
    return refuseParameter(link);
  }
  // The mode decides whether the call matters, not the `call` argument: a call-independent request
  // may come with one.
  const bool independent = event.facMode.facMode.val == QVL_FAC_MODE_CALL_INDEPENDENT;
  if (!independent) {
    if (call == nullptr) return inGenAlarm(alarms::kInvalidRequestParameter, 0);
    omit(event.callingNmb);
    omit(event.calledNmb);
  }
  if (!isModeAllowed(call, event)) {
    logFault(14825, call != nullptr ? raw(call->state) : 0,
             "inPrcQSigFacReq() failed, invalid call state");
    return inGenAlarm(alarms::kInvalidCallState, link.suId);
  }

  // A call-independent request drops the call here, so that it carries the dummy reference even if
  // the host named a call.
  Message message =
      inGenFacMessage(link, {independent ? nullptr : call, link, Msg::Facility}, event);
  if (!message) {
    return logFault(14824, kFailed, "inPrcQSigFacReq() failed, unable to build message.");
  }
  countSent(*link.interface, Msg::Facility);
  return sendOrKeep(link, std::move(message));
}

Result inGenNtFacReq(InNtc* call, InCb& link, FacEvnt& event, U8 evntType) {
  const Msg kind{evntType};
  if (kind != Msg::Facility && kind != Msg::Type72) return refuseParameter(link);
  Pdu pdu = pduFrom(kind, event, link.interface->swtch);
  // Looked for in the built message and not in the event, since it is the conversion for the
  // variant that fills this element.
  if (kind == Msg::Type72 && !isPresent(pdu.body.facility.facCs6Id09)) {
    logFault(14837, evntType, "inGenNtFacReq() failed, Mandatory Element Missing");
    return refuseParameter(link);
  }

  const Envelope envelope(call, link, kind);
  Message message = inEncMsg(link, envelope.header, pdu.body, envelope.flags);
  if (!message) {
    return logFault(14838, kFailed, "inGenNtFacReq() failed, not able to build message.");
  }
  return sendOrKeep(link, std::move(message));
}

}  // namespace qvl
