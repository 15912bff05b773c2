// Messages on the global and on the dummy call reference.
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/lookup.h"
#include "q931/core/receive/checks.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"
#include "q931/maintenance/facility.h"
#include "q931/maintenance/global_call_reference.h"

namespace qvl {
namespace {

// These two sets feed isAllowedOnGlobalReference: a variant in the first takes INFORMATION there,
// and one in the second takes FACILITY and Type72.
constexpr VariantSet kHasGlobalInformation{5, 8};
constexpr VariantSet kHasGlobalFacility{6};
constexpr VariantSet kHasNoGlobalFacility{18};
constexpr VariantSet kDropsBadGlobalMessageQuietly{5, 8, 18, 19};  // towards the peer
constexpr VariantSet kAlarmsForUnservedGlobalMessage{5, 6};

constexpr VariantSet kHasDummyInformation{1, 2, 5, 8, 19};
constexpr VariantSet kHasDummyNotify{1, 5, 8};
constexpr VariantSet kAdmitsDummyFacility{1, 4, 5, 6};
constexpr VariantSet kIndicatesDummyFacility{1, 4, 5};
constexpr VariantSet kHasDummyFacilityAck{4};
constexpr VariantSet kHasDummyFacilityReject{4, 6};

// The tests run in order, and the first set that holds the variant decides. SERVICE in variant 5,
// for example, ends at the INFORMATION test with false and never reaches the line that admits
// SERVICE. RESTART is tested before the variant, so it passes whatever the variant is.
bool isAllowedOnGlobalReference(const Reception& rx) {
  if (rx.is(Msg::Restart, Msg::RestartAck)) return true;
  if (rx.follows(kHasGlobalInformation)) return rx.is(Msg::Information);
  if (rx.follows(kHasQsigFacilities)) return rx.is(Msg::Facility) && rx.hasQsigFacility();
  if (rx.is(Msg::Service, Msg::ServiceAck, Msg::Status)) return true;
  if (rx.follows(kInitialisesWithMim)) {
    // MIM and RELEASE COMPLETE pass in any state of the endpoint, INFORMATION only once it is
    // settled. FACILITY ends here too, as these variants never reach the tests below.
    return rx.is(Msg::Mim, Msg::ReleaseComplete) ||
           (rx.is(Msg::Information) && rx.link->isEndpointSettled());
  }
  if (rx.follows(kHasGlobalFacility)) return rx.is(Msg::Facility, Msg::Type72);
  return rx.is(Msg::Facility) && !rx.follows(kHasNoGlobalFacility);
}

// RELEASE COMPLETE is how a network that does not know the procedure answers the SPID: the
// terminal gives the initialisation up, and places the calls that waited for it.
void abandonInitialisation(const Reception& rx) {
  InCb& link = *rx.link;
  // For other variants, or once the endpoint is settled, the message changes nothing, though
  // inPrcGCallRef still reports it as consumed.
  if (!rx.follows(kInitialisesWithMim) || link.isEndpointSettled()) return;
  stopEvery(link, LinkTimer::TSpid);
  // Called for the alarm alone: the result is dropped, as the initialisation still has to be ended
  // below.
  rx.refuse(alarms::kEndpointInitFailed);
  endMimInitialisation(link, InEpState::Unused);
}

// In variant 5 the network's INFORMATION goes on with the terminal's initialisation, and the
// terminal's INFORMATION, its SPID, goes to the network's host, which answers it with the
// Endpoint identifier.
void serveInformation(Reception& rx) {
  InCb& link = *rx.link;
  if (rx.follows(kInitialisesWithInformation)) {
    if (rx.interface.isNetwork()) {
      inGenCnStaInd(link, rx.pdu);
      return;
    }
    // Other interface types, and a user side with dlPerm set, drop the message here. The callers
    // report it as handled all the same.
    if (rx.interface.intfType != InIntfType::User || rx.interface.dlPerm) return;
    // The guard needs a name: a temporary would be destroyed at the end of this line, before
    // inInitEndPoint runs.
    const Receiving receiving(link.gcrMsg, &rx.pdu);
    inInitEndPoint(link, &rx.pdu);
  } else if (!rx.follows(kInitialisesWithMim) || link.isEndpointSettled()) {
    // A MIM variant whose endpoint is not settled drops the INFORMATION instead. That matters on
    // the dummy reference, where inChkDummyMsg does not look at the endpoint.
    inGenCnStaInd(link, rx.pdu);
  }
}

// Serves Type72 on both references, and reads it through the facility body. Variant 6 needs
// facCs6Id09 to be present, or the message is dropped; variant 4, which gets here by the dummy
// reference, has it indicated without that test.
void serveFacilityReject(const Reception& rx) {
  if (rx.follows(kHasGlobalFacility) && !isPresent(rx.pdu.body.facility.facCs6Id09)) return;
  inGenStndFacInd(*rx.link, rx.pdu);
}

// Variants 1, 4 and 5 have any FACILITY indicated. Variant 6 is admitted by inChkDummyMsg but is
// not in that set, so it goes on to the QSIG test and fails unless it has those facilities.
Result serveDummyFacility(const Reception& rx) {
  if (rx.follows(kIndicatesDummyFacility)) {
    inGenStndFacInd(*rx.link, rx.pdu);
    return kOk;
  }
  if (!rx.follows(kHasQsigFacilities)) return kFailed;

  const FacilityMsg& facility = rx.pdu.body.facility;
  // Without a first facility element and both numbers there is nothing to indicate, and the
  // message is dropped with kOk.
  if (isPresent(facility.facility[0]) && isPresent(facility.callingNmb) &&
      isPresent(facility.calledNmb)) {
    inGenQSigFacInd(nullptr, *rx.link, rx.pdu);
  }
  return kOk;
}

// A STATUS is never answered with another STATUS, since two sides doing so could go on answering
// each other without end.
Result refuseUnservedGlobalMessage(const Reception& rx) {
  if (rx.is(Msg::Status) || rx.follows(kAlarmsForUnservedGlobalMessage)) {
    return rx.refuse(alarms::kInvalidMessage);
  }
  IeCause cause = rx.errorCause();
  inGenStaNoNtc(*rx.link, cause, rx.callRef, rx.flag);
  return kFailed;
}

}  // namespace

// The STATUS goes out on the global call reference whatever reference the message carried, unlike
// refuseUnservedGlobalMessage, which gives back the received one.
Result refuseWithGlobalStatus(Reception& rx, U8 cause) {
  IeCause element = rx.cause(cause);
  inGenStaNoNtc(*rx.link, element, kGlobalCallRef, rx.flag);
  return kFailed;
}

// Variants 5, 8, 18 and 19 refuse a bad message with an alarm and send nothing. The others send a
// STATUS, and the MIM ones raise the alarm as well.
Result inChkGCallRef(Reception& rx) {
  if (isAllowedOnGlobalReference(rx)) return kOk;
  if (rx.follows(kDropsBadGlobalMessageQuietly)) return rx.refuse(alarms::kInvalidMessage);
  refuseWithGlobalStatus(rx, QVL_CAUSE_INVALID_CALL_REFERENCE);
  return rx.follows(kInitialisesWithMim) ? rx.refuse(alarms::kInvalidMessage) : kFailed;
}

// kOk leaves the message to the caller, while kConsumed says that a FACILITY has been dealt with
// here. Variant 6 admits only service and restart messages, so its FACILITY is refused before the
// code that passes one on.
Result inChkUGCallRef(Reception& rx) {
  const bool allowed =
      rx.follows(kHasGlobalFacility) ? rx.isServiceOrRestart() : isAllowedOnGlobalReference(rx);
  if (!allowed) {
    return rx.follows(kInitialisesWithMim)
               ? refuseWithGlobalStatus(rx, QVL_CAUSE_INVALID_CALL_REFERENCE)
               : rx.refuse(alarms::kInvalidMessage);
  }
  if (!rx.is(Msg::Facility)) return kOk;

  InTSap* sap = findFixedSap(rx.interface);
  // A FACILITY that finds no fixed SAP, or may not be passed on, is dropped without being counted,
  // and is still consumed.
  if (sap != nullptr && rx.passesFacilityOn()) {
    passFacilityOn(rx, *sap);
    countReceived(rx.interface, Msg::Facility);
  }
  return kConsumed;
}

// inChkGCallRef has admitted the message for the variant.
Result inPrcGCallRef(Reception& rx) {
  switch (rx.pdu.index) {
    case Msg::ReleaseComplete: abandonInitialisation(rx); break;
    case Msg::Information: serveInformation(rx); break;
    case Msg::Facility:
      // In other variants an admitted FACILITY ends here without an indication.
      if (rx.follows(kHasGlobalFacility)) inGenStndFacInd(*rx.link, rx.pdu);
      break;
    case Msg::Type72: serveFacilityReject(rx); break;
    case Msg::Service:
    case Msg::ServiceAck:
    case Msg::Restart:
    case Msg::RestartAck:
    case Msg::Mim: runGlobalProcedure(*rx.link, rx.pdu); break;
    default: return refuseUnservedGlobalMessage(rx);
  }
  return kConsumed;
}

bool inChkDummyMsg(const InPcb& interface, Msg message) {
  const U8 swtch = interface.swtch;
  switch (message) {
    case Msg::Information: return kHasDummyInformation.has(swtch);
    case Msg::Notify: return kHasDummyNotify.has(swtch);
    case Msg::Facility: return kAdmitsDummyFacility.has(swtch) || usesQsigFacilities(interface);
    case Msg::Type6A: return kHasDummyFacilityAck.has(swtch);
    case Msg::Type72: return kHasDummyFacilityReject.has(swtch);
    default: return false;
  }
}

// inChkDummyMsg has admitted the message for the variant.
Result inProcDummyMsg(Reception& rx) {
  // The kOk of most cases says only that the message had a handler, as serveInformation and
  // serveFacilityReject may have dropped it. Only serveDummyFacility can fail for an admitted
  // message.
  switch (rx.pdu.index) {
    case Msg::Information: serveInformation(rx); return kOk;
    case Msg::Notify: inGenCnStaInd(*rx.link, rx.pdu); return kOk;
    case Msg::Facility: return serveDummyFacility(rx);
    case Msg::Type6A: inGenStndFacInd(*rx.link, rx.pdu); return kOk;
    case Msg::Type72: serveFacilityReject(rx); return kOk;
    default: return kFailed;
  }
}

}  // namespace qvl
