// The call exports: each sends one request to Q.931 on the post of a call-control SAP.
#include <type_traits>

#include "host/call_control.h"
#include "qvl_isdn/calls.h"

namespace qvl {

namespace {

constexpr bool isNull(const void* event) { return event == nullptr; }
constexpr bool isNull(S64 /*number*/) { return false; }

// Q.931 gets `spId` as the host gave it, not the one that the SAP was bound with.
template <typename... Args>
U16 request(const char* operation, const IntSender<S16, Args...>& send, U32 spId,
            std::type_identity_t<Args>... args) {
  if ((isNull(args) || ...)) return QVL_ISDN_NOT_SENT;

  const Result result = sendOnSap(spId, operation, [&](Pst* pst, const CcSapCb&) {
    return send(pst, static_cast<S16>(spId), args...);
  });
  return result == kOk ? QVL_ISDN_SENT : QVL_ISDN_NOT_SENT;
}

}  // namespace
}  // namespace qvl

using namespace qvl;

U16 qvl_isdn_con_request(U32 spId, U32 suInstId, ConEvnt* conEvnt, S16 dChan, U8 ces) {
  return request(__func__, CcLiIntConReq, spId, suInstId, conEvnt, dChan, ces);
}

U16 qvl_isdn_con_comp(U32 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan, U8 ces) {
  return request(__func__, CcLiIntSetupComp, spId, suInstId, spInstId, cnStEvnt, dChan, ces);
}

U16 qvl_isdn_con_response(U32 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                          U8 ces) {
  return request(__func__, CcLiIntConRsp, spId, suInstId, spInstId, cnStEvnt, dChan, ces);
}

U16 qvl_isdn_con_status(U32 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, U8 evntType,
                        S16 dChan, U8 ces) {
  return request(__func__, CcLiIntCnStReq, spId, suInstId, spInstId, cnStEvnt, evntType, dChan,
                 ces);
}

U16 qvl_isdn_disc_request(U32 spId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  return request(__func__, CcLiIntDiscReq, spId, suInstId, spInstId, discEvnt);
}

U16 qvl_isdn_release_request(U32 spId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  return request(__func__, CcLiIntRelReq, spId, suInstId, spInstId, relEvnt);
}

U16 qvl_isdn_info_request(U32 spId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt) {
  return request(__func__, CcLiIntDatReq, spId, suInstId, spInstId, infoEvnt);
}

U16 qvl_isdn_suspend_request(U32 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt, U8 action) {
  return request(__func__, CcLiIntSsHlReq, spId, suInstId, spInstId, ssHlEvnt, action);
}

U16 qvl_isdn_suspend_response(U32 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt, U8 action) {
  return request(__func__, CcLiIntSsHlRsp, spId, suInstId, spInstId, ssHlEvnt, action);
}

U16 qvl_isdn_resume_request(U32 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt, U8 action,
                            U8 dChan, U8 ces) {
  return request(__func__, CcLiIntRmRtReq, spId, suInstId, spInstId, rmRtEvnt, action, dChan, ces);
}

U16 qvl_isdn_resume_response(U32 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt, U8 action) {
  return request(__func__, CcLiIntRmRtRsp, spId, suInstId, spInstId, rmRtEvnt, action);
}

U16 qvl_isdn_facility_request(U32 spId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                              S16 dChan, U8 ces) {
  return request(__func__, CcLiIntFacReq, spId, suInstId, spInstId, facEvnt, evntType, dChan, ces);
}

U16 qvl_isdn_status_request(U32 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt, U8 evntType) {
  return request(__func__, CcLiIntStaReq, spId, suInstId, spInstId, staEvnt, evntType);
}

U16 qvl_isdn_service_request(U32 spId, SrvEvnt* srvEvnt, U8 /*unused*/, S16 dChan, U8 ces) {
  return request(__func__, CcLiIntSrvReq, spId, srvEvnt, dChan, ces);
}

U16 qvl_isdn_restart_request(U32 spId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 reqType) {
  return request(__func__, CcLiIntRstReq, spId, rstEvnt, dChan, ces, reqType);
}
