// Call control binds to an upper SAP, and unbinds from it.
#include "q931/core/door.h"
#include "q931/core/lookup.h"
#include "q931/core/management/teardown.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"

namespace qvl {
namespace {

Result bindRequest(Pst* pst, S16 suId, S16 spId) {
  traceLine(QVL_TRACE_UPPER, "InUiIntBndReq(pst, suId=%d, spId=%d)\n", suId, spId);
  InTSap* sap = inGetSapPtr(spId);
  if (sap == nullptr) {
    logBadParameter(14020, spId, "InUiIntBndReq() Failed, Invalid spId.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  // The sender's address is stored before the state is looked at. A repeated bind from another
  // instance therefore redirects the confirmation, and whatever is sent with this Pst later, to
  // that instance.
  sap->pst.dstProcId = pst->srcProcId;
  sap->pst.dstEnt = pst->srcEnt;
  sap->pst.dstInst = pst->srcInst;

  switch (sap->state) {
    case InTSapState::Bound: break;  // confirmed again, but the first `suId` stays
    case InTSapState::Configured:
      sap->suId = suId;
      sap->state = InTSapState::Bound;
      break;
    default:
      logBadParameter(14021, spId, "InUiIntBndReq() Failed, invalid or unknown TSAP state.");
      return inGenAlarm(alarms::kInvalidSapState, spId);
  }
  // Carries the `suId` of this request: a SAP bound with 3 and bound again with 7 confirms 7 and
  // keeps 3.
  InUiIntBndCfm(&sap->pst, suId, kIntBound);
  return kOk;
}

// The `reason` is only traced, and has no influence on the unbinding.
Result unbindRequest(Pst* /*pst*/, S16 spId, S16 reason) {
  traceLine(QVL_TRACE_UPPER, "InUiIntUbndReq(pst, spId=%d, reason=%d)\n", spId, reason);
  if (!isSapId(spId)) {
    logFault(14023, spId, "InUiIntUbndReq() failed, invalid parameter.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  // A failure here is logged without an alarm, unlike the bad SAP id above.
  if (inUnBndTSAP(spId) != kOk) return logBadParameter(14024, spId, "InUiIntUbndReq() Failed.");
  return kOk;
}

}  // namespace

Result InUiIntBndReq(Pst* pst, S16 suId, S16 spId) { return admit(bindRequest, pst, suId, spId); }

Result InUiIntUbndReq(Pst* pst, S16 spId, S16 reason) {
  return admit(unbindRequest, pst, spId, reason);
}

}  // namespace qvl
