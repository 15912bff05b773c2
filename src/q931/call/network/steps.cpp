// The steps that several of the network side's cells share.
#include "q931/call/network/steps.h"

#include "q931/call/channel/identification.h"
#include "q931/call/channel/negotiation.h"
#include "q931/call/common_handlers.h"
#include "q931/core/report.h"

namespace qvl {

Result logUnservedMessage(Call call, Fault fault) {
  return logFault(fault.code, call.swtch(), fault.text, fault.where);
}

Result logUnservedRequest(Call call, Fault fault) {
  return logBadParameter(fault.code, call.swtch(), fault.text, fault.where);
}

Result refuseUnservedMessage(Call call, Fault fault) {
  logUnservedMessage(call, fault);
  return inNetMSGINV(call);
}

Result refuseUnservedRequest(Call call, Fault fault) {
  logUnservedRequest(call, fault);
  return inNetEVTINV(call);
}

// The refusal concerns that terminal alone, so the call keeps its own cause, with which it may end.
Result refuseBeforeAnswer(Call call) {
  const IeCause own = call->cause;
  const Result result = refuseUnexpectedMessage(call, CallState::CallPresent);
  if (!isGone(call.ntc)) call->cause = own;
  return result;
}

bool takeTerminalAnswer(Call call) {
  return !call.isBroadcastOffer() ||
         inIntChkCesRsp(call, answeredOrOwnChannel(call), call.received().index) == kOk;
}

IeChnlId& answeredOrOwnChannel(Call call) {
  IeChnlId& chnlId = answeredChannel(call);
  if (!isPresent(chnlId)) inInsrtChnlId(call, chnlId);
  return chnlId;
}

}  // namespace qvl
