// Holding the Channel identification of an answer against the channels of its call.
#include "q931/call/channel/identification.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

constexpr VariantSet kAcceptsEveryAnswer{4};
constexpr VariantSet kReportsOtherChannelAsUnavailable{6};

Result reject(InNtc& call, U8 cause) {
  setCause(call.cause, cause);
  return kFailed;
}

Result acceptIf(InNtc& call, bool acceptable) {
  return acceptable ? kOk : reject(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
}

Result rejectOtherChannel(InNtc& call) {
  return reject(call, kReportsOtherChannelAsUnavailable.has(call.ctld->swtch)
                          ? QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE
                          : QVL_CAUSE_CHANNEL_UNACCEPTABLE);
}

bool beginsWith(const InChnAllocTbl& list, const InChnAllocTbl& start) {
  return start.size() <= list.size() && std::equal(start.begin(), start.end(), list.begin());
}

Result validateSlotMap(Call call, IeChnlId& chnlId) {
  InChnAllocTbl mapped;
  IeCause error{};
  inGetChnAllocTbl(mapped, chnlId, error, *call->ctld);
  if (isPresent(error.causeVal)) return reject(call, error.causeVal.val);

  include(call->cause);
  if (!beginsWith(mapped, call->channels)) return reject(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  if (call->crFlag && call->ctld->nfas) inClrAllChnMap(*call->ctld, chnlId);
  return kOk;
}

Result validatePrimaryRate(Call call, IeChnlId& chnlId) {
  const InCtldPcb& ctld = *call->ctld;
  const InChnAllocTbl& held = call->channels;
  if (ctld.nfas) {
    if (namesInterface(chnlId) && chnlId.intIdent.val != ctld.intfId) {
      return rejectOtherChannel(call);
    }
    if (!call->crFlag) inFillAllChnMap(ctld, chnlId);
  }

  switch (const U8 chanType = channelTypeOf(chnlId)) {
    case QVL_CHAN_TYPE_B:
      if (hasSlotMap(chnlId)) return validateSlotMap(call, chnlId);
      return firstNumberOf(chnlId) == held.chnl[0] ? kOk : rejectOtherChannel(call);
    case QVL_CHAN_TYPE_H0:
      return acceptIf(call, held.size() == kH0Channels &&
                                sameChannels(held, h0ChannelsOf(call.interface, ctld, chnlId)));
    case QVL_CHAN_TYPE_H11:
    case QVL_CHAN_TYPE_H12:
      return acceptIf(call, firstNumberOf(chnlId) <= 1 &&
                                beginsWith(held, channelsOfGroup(call.interface, chanType, 1)));
    default: return reject(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
}

bool namesUnknownInterface(const InPcb& interface, const IeChnlId& chnlId) {
  return interface.nfas && namesInterface(chnlId) &&
         inSearchIntId(interface, chnlId.intIdent.val) == nullptr;
}

}  // namespace

Result inValChnlId(Call call, IeChnlId& chnlId) {
  if (call->ctld == nullptr) {
    logFault(14312, 0, "inValChnlId() failed, unable to access DLSAP.");
    return reject(call, QVL_CAUSE_PROTOCOL_ERROR);
  }
  if (kAcceptsEveryAnswer.has(call->ctld->swtch) || !isPresent(chnlId)) return kOk;
  if (namesUnknownInterface(call.interface, chnlId)) {
    if (call->evntType == QVL_MSG_CALL_PROCEEDING) enter(call, CallState::ReleaseRequest);
    return reject(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }

  const U8 named = selectionOf(chnlId);
  if (call->dChnlCall) return acceptIf(call, namesDChannel(chnlId) && named == QVL_CHAN_SEL_NONE);
  if (namesDChannel(chnlId)) return reject(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  if (!call->prefExc) return kOk;
  if (call->ctld->isPrimaryRate()) return validatePrimaryRate(call, chnlId);

  const bool namesChannel = named == QVL_CHAN_SEL_B1 || named == QVL_CHAN_SEL_B2;
  return acceptIf(call, !namesChannel || !call->chnlHeld || named == call->channels.chnl[0]);
}

}  // namespace qvl
