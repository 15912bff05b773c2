// USER INFORMATION, its CONGESTION CONTROL, and NOTIFY, on either side.
#include "q931/call/channel/identification.h"
#include "q931/call/common_handlers.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/ports.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"

namespace qvl {

// USER INFORMATION in a state that does not carry it.
Result inNetE13DSC(Call call) {
  if (call.follows(kHasNoUserSignalling)) return inNetMSGINV(call);
  return inGenStaMsg(call, QVL_CAUSE_ACCESS_INFO_DISCARDED);
}

// USER INFORMATION for an alerting or active call.
Result inNetE13SND(Call call) {
  if (call.follows(kHasNoUserSignalling)) return inNetMSGINV(call);
  countReceived(call);
  auto event = receivedAs<InfoEvnt>(call);
  return tellCallControl(call, InUiIntDatInd, &event);
}

// USER INFORMATION in Call Delivered, on the user side.
Result inNetE13S04(Call call) { return inNetE13SND(call); }

// CONGESTION CONTROL.
Result inNetE18S10(Call call) {
  if (call.follows(kHasNoUserSignalling)) return inNetMSGINV(call);
  countReceived(call);
  auto event = receivedForSap<StaEvnt>(call);
  return tellCallControl(call, InUiIntFlcInd, &event);
}

// NOTIFY. As the first answer to the network's SETUP it tells call control the channel too.
Result inNetE20SND(Call call) {
  countReceived(call);
  if (call->tsap == nullptr) return kOk;
  auto event = receivedForSap<CnStEvnt>(call);
  if (call.interface.isNetwork() && call->state == CallState::CallPresent) {
    inInsrtChnlId(call, event.chnlId);
  }
  return indicateStatus(call, event, Msg::Notify);
}

// Data request: USER INFORMATION.
Result inNetE32S10(Call call) {
  if (refusedDuringRestart(call)) return kOk;
  if (call.follows(kHasNoUserSignalling)) return inNetEVTINV(call);
  return sendFrom(call, Msg::UserInformation, call.request<InfoEvnt>());
}

// Flow-control request: CONGESTION CONTROL.
Result inNetE37S10(Call call) {
  if (refusedDuringRestart(call)) return kOk;
  if (call.follows(kHasNoUserSignalling)) return inNetEVTINV(call);
  return sendFrom(call, Msg::CongestionControl, call.request<StaEvnt>());
}

}  // namespace qvl
