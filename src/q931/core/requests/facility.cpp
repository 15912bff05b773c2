// The facility request: which procedure serves it, by its call and by the variant.
#include "q931/maintenance/facility.h"

#include "q931/core/calls.h"
#include "q931/core/door.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"

namespace qvl {
namespace {

constexpr VariantSet kSendsPlainFacilityWithoutCall{1, 2, 3, 4, 14};
constexpr VariantSet kSendsNetworkFacilityWithoutCall{6};

struct FacilityRequest {
  Requester from;
  FacEvnt& event;
  U8 evntType;
  S16 dChan;  // as the request gave it, which need not be the active D channel of its group
  U8 ces;
};

Result serveByStandard(const FacilityRequest& request) {
  const Requester& from = request.from;
  inPrcStndFacReq(from.sap.spId, from.suInstId, from.spInstId, request.event, request.evntType,
                  inGetActvDChan(request.dChan), request.ces);
  return kOk;
}

Result serveCall(const FacilityRequest& request) {
  constexpr const char* kInvalidState = "InUiIntFacReq() failed, invalid DLSAP State.";
  const Requester& from = request.from;
  InNtc* call = findCallBySpInstId(from.sap, from.spInstId);
  if (call == nullptr) {
    logBadParameter(14108, raw(from.sap.state), "InUiIntFacReq() failed, Invalid call reference.");
    return refuseUnknownCall(from);
  }
  InCb* link = call->cb;
  if (link == nullptr) {
    logBadParameter(14109, 0, "InUiIntFacReq() Failed, unable to access DLSAP");
    return refuseWithStatus(*call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  if (!link->isUp()) {
    logFault(14110, raw(link->state), kInvalidState);
    return refuseWithStatus(*call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  }
  if (!usesQsigFacilities(*link->interface)) return serveByStandard(request);
  if (inPrcQSigFacReq(call, *link, request.event) == kOk) return kOk;
  return logFault(14112, raw(link->state), kInvalidState);
}

// These two procedures send at once or ask for the link; they wait for nothing that is under way.
Result serveByNetworkProcedure(const FacilityRequest& request, InCb& link, bool qsig) {
  if (!link.isUp() && link.state != InCbState::Down) {
    logFault(qsig ? 14114 : 14116, raw(link.state),
             "InUiIntFacReq() failed, invalid lower control block state.");
    return inGenAlarm(alarms::kInvalidLinkState, link.suId);
  }
  const Result result = qsig ? inPrcQSigFacReq(nullptr, link, request.event)
                             : inGenNtFacReq(nullptr, link, request.event, request.evntType);
  if (result == kOk) return kOk;
  return logBadParameter(qsig ? 14115 : 14117, result,
                         "InUiIntFacReq() failed, unable to process request.");
}

Result serveWithoutCall(const FacilityRequest& request) {
  InCb* link = inGetCBPtr(request.dChan, request.ces);
  if (link == nullptr) {
    logFault(14113, request.dChan, "InUiIntFacReq failed, unable to access control block.");
    return inGenAlarm(alarms::kInvalidRequestParameter, request.from.sap.spId);
  }
  const InPcb& interface = *link->interface;
  if (kSendsPlainFacilityWithoutCall.has(interface.swtch)) {
    return sendPlainFacility(*link, request.event);
  }
  const bool qsig = usesQsigFacilities(interface);
  if (qsig || kSendsNetworkFacilityWithoutCall.has(interface.swtch)) {
    return serveByNetworkProcedure(request, *link, qsig);
  }
  return serveByStandard(request);
}

Result facilityRequest(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt,
                       U8 evntType, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntFacReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, facEvnt, evntType=%d, "
            "dChan=%d, ces=%d)\n",
            spId, asLong(suInstId), asLong(spInstId), evntType, dChan, ces);
  if (!areInRange(spId, inGetActvDChan(dChan), ces) || facEvnt == nullptr || pst == nullptr) {
    logFault(14106, spId, "InUiIntFacReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = inGetSapPtr(spId);
  if (sap == nullptr || !sap->isBound()) {
    logBadParameter(14107, sap == nullptr ? spId : raw(sap->state),
                    "InUiIntFacReq() failed, Invalid or unknown upper SAP state.");
    return inGenAlarm(alarms::kSapUnusable, spId);
  }
  if (hasOverlongData(*facEvnt)) return inGenAlarm(alarms::kInvalidRequestParameter, spId);

  const FacilityRequest request{{*sap, suInstId, spInstId}, *facEvnt, evntType, dChan, ces};
  return spInstId != 0 ? serveCall(request) : serveWithoutCall(request);
}

}  // namespace

Result InUiIntFacReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces) {
  return admit(facilityRequest, pst, spId, suInstId, spInstId, facEvnt, evntType, dChan, ces);
}

}  // namespace qvl
