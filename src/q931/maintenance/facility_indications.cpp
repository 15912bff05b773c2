// Passing a decoded FACILITY, or one of its kin, to call control.
#include "q931/core/indications.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/statistics.h"
#include "q931/maintenance/facility.h"
#include "q931/maintenance/facility_elements.h"

namespace qvl {

// The SAP comes from the call, or is the interface's fixed one where there is no call. Without a
// SAP nobody can be told, so the message ends here with kOk and is not counted as received.
Result inGenQSigFacInd(InNtc* call, InCb& link, const Pdu& pdu) {
  InPcb& interface = *link.interface;
  InTSap* sap = call != nullptr ? call->tsap : findFixedSap(interface);
  if (sap == nullptr) return kOk;

  FacEvnt event{};
  copyFacilities(event, pdu.body.facility);
  include(event.facMode);
  // A held channel outranks the D-channel flag, so a call with both is reported as a B-channel
  // call. With neither flag the mode's value is left unset.
  if (call == nullptr) {
    set(event.facMode.facMode, QVL_FAC_MODE_CALL_INDEPENDENT);
    copyPartyNumbers(event, pdu.body.facility);
  } else if (call->chnlHeld) {
    set(event.facMode.facMode, QVL_FAC_MODE_B_CHANNEL_CALL);
  } else if (call->dChnlCall) {
    set(event.facMode.facMode, QVL_FAC_MODE_D_CHANNEL_CALL);
  }

  countReceived(interface, Msg::Facility);
  if (call != nullptr) {
    return tellCallControl(*call, InUiIntFacInd, &event, QVL_MSG_FACILITY, interface.suId, 0);
  }
  // Without a call both instance ids are 0.
  InUiIntFacInd(&sap->pst, sap->suId, 0, 0, &event, QVL_MSG_FACILITY, interface.suId, 0);
  return kOk;
}

Result inGenStndFacInd(InCb& link, const Pdu& pdu) {
  InTSap* sap = findFixedSap(*link.interface);
  if (sap == nullptr) return kOk;
  // The event is filled by the SAP's variant, and the message type goes along, so that call
  // control can tell a 0x72 from a FACILITY.
  auto event = eventFrom<FacEvnt>(pdu.source(), sap->swtch);
  InUiIntFacInd(&sap->pst, sap->suId, 0, 0, &event, raw(pdu.index), link.suId, link.ces);
  return kOk;
}

}  // namespace qvl
