// The requests for one call.
#include "support/host/test_host.h"

namespace qvl::test {
namespace {

// Each request passes its export call as the argument, so the export has already run when this
// waits for the stack to go idle. Whatever the request sets off is over before the caller sees the
// result.
U16 settled(U16 result) {
  settle();
  return result;
}

}  // namespace

// The wait comes first because the id may arrive in a callback that is still under way. A call
// from newCall() holds 0 here and so looks its id up by `suInstId`. For the requests below that
// quote this id, it is also the wait before the export.
U32 TestCall::providerId() const {
  settle();
  return spInstId != 0 ? spInstId : host->learnedCallId(suInstId);
}

U16 TestCall::setup(ConEvnt event) const {
  // Setup quotes no provider id, so nothing else would wait before the export.
  settle();
  return settled(qvl_isdn_con_request(sap, suInstId, &event, dChan, ces));
}

U16 TestCall::disconnect(U8 cause) const { return disconnect(withCause<DiscEvnt>(cause)); }
U16 TestCall::release(U8 cause) const { return release(withCause<RelEvnt>(cause)); }

// `event` is taken by value since the export wants a pointer that is not const; the caller's own
// object is not the one handed over.
U16 TestCall::progress(U8 message, CnStEvnt event) const {
  return settled(qvl_isdn_con_status(sap, suInstId, providerId(), &event, message, dChan, ces));
}

U16 TestCall::answer(CnStEvnt event) const {
  return settled(qvl_isdn_con_response(sap, suInstId, providerId(), &event, dChan, ces));
}

U16 TestCall::complete(CnStEvnt event) const {
  return settled(qvl_isdn_con_comp(sap, suInstId, providerId(), &event, dChan, ces));
}

U16 TestCall::disconnect(DiscEvnt event) const {
  return settled(qvl_isdn_disc_request(sap, suInstId, providerId(), &event));
}

U16 TestCall::release(RelEvnt event) const {
  return settled(qvl_isdn_release_request(sap, suInstId, providerId(), &event));
}

U16 TestCall::information(InfoEvnt event) const {
  return settled(qvl_isdn_info_request(sap, suInstId, providerId(), &event));
}

U16 TestCall::suspend(U8 action, SsHlEvnt event) const {
  return settled(qvl_isdn_suspend_request(sap, suInstId, providerId(), &event, action));
}

U16 TestCall::suspendResponse(U8 action, SsHlEvnt event) const {
  return settled(qvl_isdn_suspend_response(sap, suInstId, providerId(), &event, action));
}

U16 TestCall::resume(U8 action, RmRtEvnt event) const {
  return settled(qvl_isdn_resume_request(sap, suInstId, providerId(), &event, action, dChan, ces));
}

U16 TestCall::resumeResponse(U8 action, RmRtEvnt event) const {
  return settled(qvl_isdn_resume_response(sap, suInstId, providerId(), &event, action));
}

U16 TestCall::facility(U8 message, FacEvnt event) const {
  return settled(
      qvl_isdn_facility_request(sap, suInstId, providerId(), &event, message, dChan, ces));
}

U16 TestCall::status(U8 message, StaEvnt event) const {
  return settled(qvl_isdn_status_request(sap, suInstId, providerId(), &event, message));
}

}  // namespace qvl::test
