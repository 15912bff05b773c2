// Holding the Channel identification of an answer against the channels of its call.
#include "q931/call/channel/identification.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// For variant 4 the contents of the element are not examined at all.
constexpr VariantSet kAcceptsEveryAnswer{4};
constexpr VariantSet kReportsOtherChannelAsUnavailable{6};

// The cause goes into `refusal`, which is the call's own Cause or a separate one, as the caller of
// inValChnlId chooses.
Result reject(IeCause& refusal, U8 cause) {
  setCause(refusal, cause);
  return kFailed;
}

Result acceptIf(IeCause& refusal, bool acceptable) {
  return acceptable ? kOk : reject(refusal, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
}

Result rejectOtherChannel(const InNtc& call, IeCause& refusal) {
  return reject(refusal, kReportsOtherChannelAsUnavailable.has(call.ctld->swtch)
                             ? QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE
                             : QVL_CAUSE_CHANNEL_UNACCEPTABLE);
}

// The size is compared first because std::equal reads as many entries of `list` as `start` has.
// {1, 2, 3} begins with {1, 2} but not with {1, 3}; an empty `start` fits any list.
bool beginsWith(const InChnAllocTbl& list, const InChnAllocTbl& start) {
  return start.size() <= list.size() && std::equal(start.begin(), start.end(), list.begin());
}

// `held` is in ascending order.
Result validateSlotMap(Call call, const InChnAllocTbl& held, IeChnlId& chnlId, IeCause& refusal) {
  InChnAllocTbl mapped;
  IeCause error{};
  inGetChnAllocTbl(mapped, chnlId, error, *call->ctld);
  if (isPresent(error.causeVal)) return reject(refusal, error.causeVal.val);

  include(refusal);
  // The map may name more channels than the call holds, but the held ones must be its lowest. With
  // 3 and 4 held, a map of 3, 4, 5 passes and one of 2, 3, 4 is refused.
  if (!beginsWith(ascending(mapped), held)) return reject(refusal, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  // Clearing comes last, since the map has to be read into `mapped` first.
  if (call->crFlag && call->ctld->nfas) inClrAllChnMap(*call->ctld, chnlId);
  return kOk;
}

Result validatePrimaryRate(Call call, IeChnlId& chnlId, IeCause& refusal) {
  const InCtldPcb& ctld = *call->ctld;
  // The channels of a map, of an H channel or of a call are a set (Q.931 4.5.13).
  const InChnAllocTbl held = ascending(call->channels);
  if (ctld.nfas) {
    // An answer that names no interface is taken to mean the call's own.
    if (namesInterface(chnlId) && chnlId.intIdent.val != ctld.intfId) {
      return rejectOtherChannel(call, refusal);
    }
    if (!call->crFlag) inFillAllChnMap(ctld, chnlId);
  }

  switch (const U8 chanType = channelTypeOf(chnlId)) {
    case QVL_CHAN_TYPE_B:
      // The number is compared with the order of taking, not with the sorted `held`: if channel 5
      // was taken before 3, the answer must say 5.
      if (hasSlotMap(chnlId)) return validateSlotMap(call, held, chnlId, refusal);
      // A number names the channel that the call took first.
      return firstNumberOf(chnlId) == call->channels.chnl[0] ? kOk
                                                             : rejectOtherChannel(call, refusal);
    case QVL_CHAN_TYPE_H0:
      return acceptIf(refusal, held.size() == kH0Channels &&
                                   sameChannels(held, h0ChannelsOf(call.interface, ctld, chnlId)));
    case QVL_CHAN_TYPE_H11:
    case QVL_CHAN_TYPE_H12:
      // The number may be 0 or 1, and the held channels must start with those of group 1. Here
      // `held` is the longer list, the reverse of the slot map's check.
      return acceptIf(refusal, firstNumberOf(chnlId) <= 1 &&
                                   beginsWith(held, channelsOfGroup(call.interface, chanType, 1)));
    default: return reject(refusal, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
}

bool namesUnknownInterface(const InPcb& interface, const IeChnlId& chnlId) {
  return interface.nfas && namesInterface(chnlId) &&
         inSearchIntId(interface, chnlId.intIdent.val) == nullptr;
}

}  // namespace

Result inValChnlId(Call call, IeChnlId& chnlId) { return inValChnlId(call, chnlId, call->cause); }

Result inValChnlId(Call call, IeChnlId& chnlId, IeCause& refusal) {
  // The tests below read through `ctld`, so this one has to come first.
  if (call->ctld == nullptr) {
    logFault(14312, 0, "inValChnlId() failed, unable to access DLSAP.");
    return reject(refusal, QVL_CAUSE_PROTOCOL_ERROR);
  }
  if (kAcceptsEveryAnswer.has(call->ctld->swtch) || !isPresent(chnlId)) return kOk;
  if (namesUnknownInterface(call.interface, chnlId)) {
    // The state changes only if the unknown interface came in a CALL PROCEEDING; the answer is
    // refused either way.
    if (call->evntType == QVL_MSG_CALL_PROCEEDING) enter(call, CallState::ReleaseRequest);
    return reject(refusal, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }

  const U8 named = selectionOf(chnlId);
  // A call on the D channel needs an answer that names the D channel and no B channel. For any
  // other call, naming the D channel is an error, even if its channel was only preferred.
  if (call->dChnlCall) {
    return acceptIf(refusal, namesDChannel(chnlId) && named == QVL_CHAN_SEL_NONE);
  }
  if (namesDChannel(chnlId)) return reject(refusal, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  // Without `prefExc` the answer may name another channel than the call's.
  if (!call->prefExc) return kOk;
  if (call->ctld->isPrimaryRate()) return validatePrimaryRate(call, chnlId, refusal);

  // On basic rate an answer is refused only if it names B1 or B2 while the call holds the other
  // one.
  const bool namesChannel = named == QVL_CHAN_SEL_B1 || named == QVL_CHAN_SEL_B2;
  return acceptIf(refusal, !namesChannel || !call->chnlHeld || named == call->channels.chnl[0]);
}

}  // namespace qvl
