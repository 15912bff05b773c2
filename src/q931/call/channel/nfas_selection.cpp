// Selecting channels among the interfaces that one D channel controls (Q.931 Annex F).
#include "q931/call/channel/primary_rate.h"
#include "q931/core/lookup.h"

namespace qvl {
namespace {

// The interface that the element names, by default that of the D channel. Null for an unknown one.
InCtldPcb* targetOf(const Selection& selection, InCtldPcb& own) {
  if (!namesInterface(selection.chnlId)) return &own;
  return inSearchIntId(selection.call.interface, selection.chnlId.intIdent.val);
}

// Takes the first free channel of the members that are in service, and returns its interface.
const InCtldPcb* takeFromAnyMember(const Selection& selection) {
  for (InCtldPcb* member : interfacesOf(selection.call.interface)) {
    if (isInService(*member) && inFindFreeBChan(selection, *member)) return member;
  }
  return nullptr;
}

Result allocateAnyUnit(const Selection& selection) {
  const InCtldPcb* member = takeFromAnyMember(selection);
  if (member == nullptr) return refuse(selection.call, QVL_CAUSE_NO_CHANNEL_AVAILABLE);
  nameInterface(selection.chnlId, member->intfId);
  return kOk;
}

Result allocateMappedUnits(const Selection& selection, InCtldPcb& target) {
  const Call call = selection.call;
  const NamedChannels named = channelsNamedBy(call.interface, target, selection.chnlId);
  if (!named.isValid()) return refuse(call, named.cause);
  if (!isInService(target)) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);

  InBChan* obstacle = findObstacle(selection, target, named.list, inReclaimChan);
  if (obstacle == nullptr) return inAllocateChan(call, target, named.list, selection.chnlId);
  if (isIdle(*obstacle)) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  if (named.list.size() == 1 && winsGlare(selection, target, *obstacle)) return kOk;
  return refuse(call, QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);
}

Result allocateNumberedUnit(const Selection& selection, InCtldPcb& target) {
  const Call call = selection.call;
  IeChnlId& chnlId = selection.chnlId;
  const bool exclusive = isExclusive(chnlId);
  InBChan* channel = wantedChannel(selection, target);
  if (channel == nullptr) return kOk;
  if (exclusive && !isInService(target)) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  // A channel preferred on a member that is not in service, as one that the peer is restarting, is
  // taken on another member instead. Taken on that one, it held up the end of the peer's restart,
  // which waits for the member's channels to be free and looked no more once that call had ended.
  const bool usable = isInService(target);
  if (usable && (isFree(selection, *channel) || inReclaimChan(selection, *channel))) {
    return inAllocateChan(call, target, oneChannel(static_cast<U8>(channel->chnl)), chnlId);
  }

  if (const InCtldPcb* member = exclusive ? nullptr : takeFromAnyMember(selection)) {
    if (member != &target) nameInterface(chnlId, member->intfId);
    return kOk;
  }
  if (!usable) return inSetNoChanCause(call);
  if (isIdle(*channel)) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  if (winsGlare(selection, target, *channel)) return kOk;
  return exclusive ? refuse(call, QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE) : inSetNoChanCause(call);
}

// H11 and H12.
Result allocateWholeInterface(const Selection& selection, InCtldPcb* target, U8 busyCause) {
  const Call call = selection.call;
  if (target == nullptr) {
    return refuse(call, isExclusive(selection.chnlId) ? QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE
                                                      : QVL_CAUSE_NO_CHANNEL_AVAILABLE);
  }
  if (!isInService(*target)) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  return selectHChannel(selection, *target, {inReclaimChan, busyCause});
}

// In these four the element asks for the channel that it indicates, or in the first two for any.

Result inAllocBChanUnits(const Selection& selection, InCtldPcb* target) {
  const IeChnlId& chnlId = selection.chnlId;
  if (selectionOf(chnlId) == QVL_CHAN_SEL_ANY) return allocateAnyUnit(selection);
  if (target == nullptr) return refuse(selection.call, QVL_CAUSE_NO_CHANNEL_AVAILABLE);
  if (namesInterface(chnlId) && isExclusive(chnlId) && !isInService(*target)) {
    return refuse(selection.call, QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);
  }
  return hasSlotMap(chnlId) ? allocateMappedUnits(selection, *target)
                            : allocateNumberedUnit(selection, *target);
}

Result inAllocH0Units(const Selection& selection, InCtldPcb* target) {
  const Call call = selection.call;
  if (selectionOf(selection.chnlId) == QVL_CHAN_SEL_ANY) {
    return target != nullptr ? selectAnyH0(selection, *target)
                             : refuse(call, QVL_CAUSE_NO_CHANNEL_AVAILABLE);
  }
  if (target == nullptr || !isInService(*target)) {
    return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  return selectHChannel(selection, *target, {inReclaimChan, exclusiveBusyCause(call)});
}

Result inAllocH11Units(const Selection& selection, InCtldPcb* target) {
  return allocateWholeInterface(selection, target, exclusiveBusyCause(selection.call));
}

Result inAllocH12Units(const Selection& selection, InCtldPcb* target) {
  return allocateWholeInterface(selection, target, QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);
}

}  // namespace

Result inAllocateNFASChn(const Selection& selection) {
  InCtldPcb* own = findOwnCtld(selection.call, 14322,
                               "inAllocateNFASChn() failed, unable to access signalling DLSAP.");
  if (own == nullptr) return kFailed;

  InCtldPcb* target = targetOf(selection, *own);
  switch (channelTypeOf(selection.chnlId)) {
    case QVL_CHAN_TYPE_B: return inAllocBChanUnits(selection, target);
    case QVL_CHAN_TYPE_H0: return inAllocH0Units(selection, target);
    case QVL_CHAN_TYPE_H11: return inAllocH11Units(selection, target);
    case QVL_CHAN_TYPE_H12: return inAllocH12Units(selection, target);
    default: return kOk;
  }
}

}  // namespace qvl
