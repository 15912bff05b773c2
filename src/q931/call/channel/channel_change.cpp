#include "q931/call/channel/channel_change.h"

#include "q931/call/channel/allocation.h"
#include "q931/call/channel/selection.h"
#include "q931/core/lookup.h"

namespace qvl {
namespace {

Result acceptIf(Call call, bool acceptable) {
  return acceptable ? kOk : refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
}

bool holdsChannelsOn(const InNtc& call, const InCtldPcb& ctld) {
  return call.chnlHeld && call.ctld == &ctld;
}

// Null if the call may not go to the interface that the element names.
InCtldPcb* targetOf(Call call, const IeChnlId& chnlId, InCtldPcb& own) {
  if (!call.interface.nfas || !namesInterface(chnlId)) return &own;
  if (call->ctld != nullptr && call->ctld->intfId == chnlId.intIdent.val) return call->ctld;
  return call->prefExc ? nullptr : inSearchIntId(call.interface, chnlId.intIdent.val);
}

// The channels before the first that is busy. They all exist.
InChnAllocTbl leadingIdle(const InCtldPcb& ctld, const InChnAllocTbl& channels) {
  InChnAllocTbl idle;
  for (const U8 number : channels) {
    if (!isIdle(*findChannel(ctld, number))) break;
    idle.add(number);
  }
  return idle;
}

bool agreeSomewhere(const InChnAllocTbl& first, const InChnAllocTbl& second) {
  const auto [place, other] = std::ranges::mismatch(first, second, std::not_equal_to{});
  return place != first.end() && other != second.end();
}

// A map names a set of channels, and a number the channel that the call took first.
bool agreeWith(const InNtc& call, const InChnAllocTbl& named, bool byMap) {
  if (!byMap) return agreeSomewhere(call.channels, named);
  return agreeSomewhere(ascending(call.channels), ascending(named));
}

Result negotiateUnits(Call call, IeChnlId& chnlId, InCtldPcb& target) {
  const bool byMap = hasSlotMap(chnlId);
  const NamedChannels named = byMap ? channelsNamedBy(call.interface, target, chnlId)
                                    : existingChannels(target, oneChannel(firstNumberOf(chnlId)));
  if (!named.isValid()) return refuse(call, named.cause);
  if (selectionOf(chnlId) != QVL_CHAN_SEL_INDICATED) {
    return refuse(call, QVL_CAUSE_INVALID_IE_CONTENTS);
  }
  if (call->crFlag && target.nfas) inClrAllChnMap(target, chnlId);
  if (holdsChannelsOn(call, target) && agreeWith(call, named.list, byMap)) return kOk;
  if (call->prefExc) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);

  inRelChan(call);
  takeChannels(call, target, leadingIdle(target, named.list));
  return acceptIf(call, call->channels.size() == named.list.size());
}

// The call gives up what it holds, and gets all of the channels or none. They all exist.
Result moveToGroup(Call call, IeChnlId& chnlId, InCtldPcb& target, const InChnAllocTbl& group) {
  inRelChan(call);
  if (leadingIdle(target, group).size() != group.size()) {
    return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  return inAllocateChan(call, target, group, chnlId);
}

// The call ends up with exactly the channels of the H channel, or is refused. A call with none of
// its channels here takes them; one with others here may move only from a preferred offer of as
// many channels.
Result negotiateGroup(Call call, IeChnlId& chnlId, InCtldPcb& target, const InChnAllocTbl& group) {
  if (!holdsChannelsOn(call, target)) return moveToGroup(call, chnlId, target, group);
  if (sameChannels(call->channels, group)) return kOk;
  if (call->prefExc || call->channels.size() != group.size()) {
    return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  return moveToGroup(call, chnlId, target, group);
}

Result negotiateH0(Call call, IeChnlId& chnlId, InCtldPcb& target) {
  const InChnAllocTbl group = h0ChannelsOf(call.interface, target, chnlId);
  if (!existingChannels(target, group).isValid()) {
    return refuse(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
  }
  if (selectionOf(chnlId) != QVL_CHAN_SEL_INDICATED) {
    return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  return negotiateGroup(call, chnlId, target, group);
}

Result negotiateH11(Call call, IeChnlId& chnlId, InCtldPcb& target) {
  if (selectionOf(chnlId) != QVL_CHAN_SEL_INDICATED) return kOk;
  const InChnAllocTbl group = channelsOfGroup(call.interface, QVL_CHAN_TYPE_H11, 1);
  if (!existingChannels(target, group).isValid()) {
    return refuse(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
  }
  return negotiateGroup(call, chnlId, target, group);
}

Result negotiatePrimaryRate(Call call, IeChnlId& chnlId, InCtldPcb& own) {
  InCtldPcb* target = targetOf(call, chnlId, own);
  if (target == nullptr) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  // The answer to the peer's exclusive offer of a whole interface lost its map in inValChnlId.
  if (target->nfas && (!call->crFlag || call->prefExc)) inFillAllChnMap(*target, chnlId);

  const bool indicated = selectionOf(chnlId) == QVL_CHAN_SEL_INDICATED;
  const bool reachable = call.interface.nfas || call->ctld == target;
  switch (channelTypeOf(chnlId)) {
    case QVL_CHAN_TYPE_B: return negotiateUnits(call, chnlId, *target);
    case QVL_CHAN_TYPE_H0: return negotiateH0(call, chnlId, *target);
    case QVL_CHAN_TYPE_H11: return negotiateH11(call, chnlId, *target);
    case QVL_CHAN_TYPE_H12: return acceptIf(call, !indicated || (call->chnlHeld && reachable));
    default: return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
}

// Takes B1 or B2, or leaves a cause.
Result inNegTakeChan(Call call, IeChnlId& chnlId, InCtldPcb& own, U8 number) {
  const InBChan* channel = findChannel(own, number);
  if (channel == nullptr) return refuse(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
  if (!isIdle(*channel)) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  takeChannels(call, own, oneChannel(number));
  set(chnlId.infoChanSel, number);
  return kOk;
}

// True if the call has let go of its channel, and is to take that one.
bool inNegBriChan(Call call, U8 number) {
  if (call->chnlHeld && call->channels.chnl[0] == number) return false;
  if (call->prefExc) {
    refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
    return false;
  }
  inRelChan(call);
  return true;
}

Result negotiateAnyBasicRateChannel(Call call, IeChnlId& chnlId, InCtldPcb& own) {
  if (isExclusive(chnlId)) return refuse(call, QVL_CAUSE_INVALID_IE_CONTENTS);
  if (call->chnlHeld) return kOk;
  inNegTakeChan(call, chnlId, own, QVL_CHAN_SEL_B1);
  if (!selectionFailed(call)) return kOk;
  omit(call->cause.causeVal);
  return inNegTakeChan(call, chnlId, own, QVL_CHAN_SEL_B2);
}

Result negotiateBasicRate(Call call, IeChnlId& chnlId, InCtldPcb& own) {
  switch (const U8 named = selectionOf(chnlId)) {
    case QVL_CHAN_SEL_NONE: return kOk;
    case QVL_CHAN_SEL_B1:
    case QVL_CHAN_SEL_B2:
      return inNegBriChan(call, named) ? inNegTakeChan(call, chnlId, own, named) : kOk;
    case QVL_CHAN_SEL_ANY: return negotiateAnyBasicRateChannel(call, chnlId, own);
    default: return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
}

}  // namespace

Result inNegChan(Call call, IeChnlId& chnlId) {
  omit(call->cause.causeVal);
  if (!isPresent(chnlId)) return kOk;
  InCtldPcb* own = findOwnCtld(call, 14327, "inNegChan() failed, unable to access DLSAP.");
  if (own == nullptr) return kFailed;
  if (call->dChnlCall) {
    if (namesDChannel(chnlId)) return kOk;
    inRelChan(call);
  }

  if (isPrimaryRate(chnlId)) {
    return own->isPrimaryRate() ? negotiatePrimaryRate(call, chnlId, *own)
                                : refuse(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
  }
  return own->isPrimaryRate() ? refuseInterfaceType(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST, chnlId)
                              : negotiateBasicRate(call, chnlId, *own);
}

}  // namespace qvl
