// REGISTER, and the FACILITY messages that call control decodes itself.
#include "q931/core/calls.h"
#include "q931/core/indications.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/receive/checks.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// It has as many of the octets after the header as fit; for REGISTER, none.
FacEvnt rawEvent(const Reception& rx) {
  FacEvnt event{};
  if (rx.is(Msg::Register)) return event;
  include(event.facData);
  setOctets(event.facData.data, rx.octets.view().subspan(rx.codec.octIdx));
  return event;
}

// Through an unbound SAP nobody would hear of the call, and so nobody would release it.
bool joinFixedSap(Call call) {
  InTSap* sap = findFixedSap(call.interface);
  if (sap == nullptr || !sap->isBound()) return false;
  const std::optional spInstId = inGetSpInstId(*sap);
  if (spInstId) joinSap(call, *sap, *spInstId);
  return spInstId.has_value();
}

void indicateWithoutCall(const Reception& rx) {
  if (InTSap* sap = findFixedSap(rx.interface)) {
    passFacilityOn(rx, *sap);
  } else if (rx.interface.fixTSap) {
    inGenAlarm(alarms::kSapUnusable, rx.interface.fixSpId);
  } else {
    rx.refuse(alarms::kInvalidMessage);
  }
}

}  // namespace

void passFacilityOn(const Reception& rx, InTSap& sap) {
  FacEvnt event = rawEvent(rx);
  InUiIntFacInd(&sap.pst, sap.suId, 0, 0, &event, raw(rx.pdu.index), rx.interface.suId,
                rx.link->ces);
}

Result inChkFacRegMsg(Reception& rx) {
  if (rx.ntc == nullptr) {
    indicateWithoutCall(rx);
    return kConsumed;
  }

  if (rx.ntc->state == CallState::Null) {
    if (!rx.is(Msg::Register)) {
      return answerWithReleaseComplete(rx, rx.cause(QVL_CAUSE_INVALID_CALL_REFERENCE));
    }
    if (!joinFixedSap(rx.call())) {
      return answerWithReleaseComplete(rx, rx.cause(QVL_CAUSE_RESOURCE_UNAVAILABLE));
    }
    rx.ntc->byRegister = true;
  }
  if (rx.ntc->tsap == nullptr) {
    rx.refuse(alarms::kInvalidMessage);
    return kConsumed;
  }
  FacEvnt event = rawEvent(rx);
  tellCallControl(*rx.ntc, InUiIntFacInd, &event, raw(rx.pdu.index), rx.interface.suId,
                  rx.link->ces);
  return kConsumed;
}

}  // namespace qvl
