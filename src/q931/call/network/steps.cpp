// The steps that several of the network side's cells share.
#include "q931/call/network/steps.h"

#include "q931/call/channel/identification.h"
#include "q931/call/channel/negotiation.h"
#include "q931/call/common_handlers.h"
#include "q931/core/report.h"

namespace qvl {

Result logUnservedMessage(Call call, Fault fault) {
  // The place logged is where the caller built the Fault, not this shared line.
  return logFault(fault.code, call.swtch(), fault.text, fault.where);
}

Result logUnservedRequest(Call call, Fault fault) {
  return logBadParameter(fault.code, call.swtch(), fault.text, fault.where);
}

Result refuseUnservedMessage(Call call, Fault fault) {
  // The log's own result is dropped; the caller gets that of the answer below.
  logUnservedMessage(call, fault);
  return inNetMSGINV(call);
}

Result refuseUnservedRequest(Call call, Fault fault) {
  logUnservedRequest(call, fault);
  return inNetEVTINV(call);
}

Result refuseBeforeAnswer(Call call) {
  return refuseUnexpectedMessage(call, CallState::CallPresent);
}

bool takeTerminalAnswer(Call call) {
  // For a call that is not a broadcast offer this stops at the first test: the result is true, and
  // the received Channel identification is not filled in.
  return !call.isBroadcastOffer() ||
         inIntChkCesRsp(call, answeredOrOwnChannel(call), call.received().index) == kOk;
}

IeChnlId& answeredOrOwnChannel(Call call) {
  IeChnlId& chnlId = answeredChannel(call);
  // This works on the received message's own element, so later readers of that message see the
  // channel put in here. The message must be of a type that has the element, as answeredChannel
  // dereferences what it finds.
  if (!isPresent(chnlId)) inInsrtChnlId(call, chnlId);
  return chnlId;
}

}  // namespace qvl
