// Selecting B channels and H channels on a primary-rate interface.
#include "q931/call/channel/primary_rate.h"

#include "q931/call/channel/selection.h"
#include "q931/core/lookup.h"

namespace qvl {
namespace {

// Chooses the channels of a call on a primary-rate interface. The inSel functions read whether the
// element asks for no channel, any channel or an indicated one, pass NFAS interfaces on to
// inAllocateNFASChn, and otherwise look for an obstacle among the wanted channels. Without an
// obstacle the channels go to inAllocateChan; with one, the code may reclaim the channel, settle
// the glare, take another channel or refuse with a cause. Some paths return kOk without
// allocating, so the result alone does not show that the call has a channel.
constexpr VariantSet kReportsExclusiveBusyAsNoChannel{18};

// The channel that stood in the way decides the cause.
Result refuseFor(Call call, const InBChan& obstacle, U8 busyCause = 0) {
  // An idle channel that is still an obstacle is not held by a call, so it gets the cause of
  // inSetBcCause and busyCause is ignored. A busyCause of 0 leaves the choice to inSetNoChanCause.
  if (isIdle(obstacle)) return inSetBcCause(call);
  return busyCause != 0 ? refuse(call, busyCause) : inSetNoChanCause(call);
}

bool isBarred(const Selection& selection, const InCtldPcb& ctld) {
  // An element that only prefers its channel passes even when the interface is out of service.
  return !isInService(ctld) && isExclusive(selection.chnlId);
}

Result selectMappedUnits(const Selection& selection, InCtldPcb& ctld) {
  const Call call = selection.call;
  const NamedChannels named = channelsNamedBy(call.interface, ctld, selection.chnlId);
  if (!named.isValid()) return refuse(call, named.cause);

  InBChan* obstacle = findObstacle(selection, ctld, named.list, reclaimBChannelUnit);
  if (obstacle == nullptr) return inAllocateChan(call, ctld, named.list, selection.chnlId);
  // Glare is settled for a single channel only; a map of several with one busy channel is refused
  // as a whole.
  if (named.list.size() == 1 && !isIdle(*obstacle) && winsGlare(selection, ctld, *obstacle)) {
    return kOk;
  }
  return refuseFor(call, *obstacle);
}

// A holder that only preferred the channel loses the glare but not its call: the answer to its
// SETUP will name another channel.
bool displacesHolder(const Selection& selection, InBChan& channel) {
  InNtc* holder = channel.ntc;
  // A holder with an exclusive claim keeps the channel. Once this test is passed the holder loses
  // it, so the caller must allocate it at once.
  if (holder == nullptr || holder->prefExc || inChkClrGlare(selection, channel)) return false;
  inRelChan(*holder);
  holder->channels = {};
  return true;
}

Result selectNumberedUnit(const Selection& selection, InCtldPcb& ctld) {
  const Call call = selection.call;
  InBChan* channel = wantedChannel(selection, ctld);
  // wantedChannel has already refused the call, so the cause is there although this returns kOk.
  if (channel == nullptr) return kOk;
  // The order matters: displacesHolder takes the channel away from another call, so it is tried
  // only when the channel is neither free nor reclaimable.
  if (isFree(selection, *channel) || reclaimBChannelUnit(selection, *channel) ||
      displacesHolder(selection, *channel)) {
    return inAllocateChan(call, ctld, oneChannel(static_cast<U8>(channel->chnl)), selection.chnlId);
  }

  const bool exclusive = isExclusive(selection.chnlId);
  // A preferred channel gives way to any free one before glare is considered; an exclusive one
  // never does.
  if (!exclusive && inFindFreeBChan(selection, ctld)) return kOk;
  if (!isIdle(*channel) && winsGlare(selection, ctld, *channel)) return kOk;
  return refuseFor(call, *channel, exclusive ? exclusiveBusyCause(call) : 0);
}

Result selectAnyUnit(const Selection& selection, InCtldPcb& ctld) {
  if (inFindFreeBChan(selection, ctld)) return kOk;
  // With nothing free, the last channel stands for the whole interface in choosing the cause:
  // first channel 1 and 24 channels give 1 + 24 - 1 = 24.
  return refuseFor(selection.call, *findChannel(ctld, ctld.firstChnl + ctld.nmbChnl - 1));
}

// H11 and H12.
Result selectWholeInterface(const Selection& selection, InCtldPcb& own, Reclaim* reclaim) {
  const U8 wanted = selectionOf(selection.chnlId);
  if (wanted == QVL_CHAN_SEL_NONE) return kOk;
  if (wanted != QVL_CHAN_SEL_INDICATED) {
    return refuse(selection.call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  // Goes before the service check because the element may name another member than `own`; the NFAS
  // code checks the member it targets. `reclaim` matters only without NFAS.
  if (selection.call.interface.nfas) return inAllocateNFASChn(selection);
  if (!isInService(own)) return refuse(selection.call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  return selectHChannel(selection, own, {reclaim, 0});
}

}  // namespace

U8 exclusiveBusyCause(Call call) {
  return call.follows(kReportsExclusiveBusyAsNoChannel) ? QVL_CAUSE_NO_CHANNEL_AVAILABLE
                                                        : QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE;
}

InBChan* wantedChannel(const Selection& selection, const InCtldPcb& ctld) {
  InBChan* channel = findChannel(ctld, firstNumberOf(selection.chnlId));
  // A preferred number that does not exist falls back to the first channel: 40 on an interface of
  // channels 1 to 24 gives 1. An exclusive one is refused, so null always means that the cause is
  // set.
  if (channel == nullptr && !isExclusive(selection.chnlId)) {
    channel = findChannel(ctld, ctld.firstChnl);
  }
  if (channel == nullptr) refuse(selection.call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
  return channel;
}

Result selectHChannel(const Selection& selection, InCtldPcb& ctld, HChannelRules rules) {
  const Call call = selection.call;
  IeChnlId& chnlId = selection.chnlId;
  const bool h0 = channelTypeOf(chnlId) == QVL_CHAN_TYPE_H0;
  const NamedChannels named = channelsNamedBy(call.interface, ctld, chnlId);
  if (!named.isValid()) return refuse(call, named.cause);
  // Guards against a slot map that claims to be one H0 channel but marks more than six.
  if (h0 && named.list.size() > kH0Channels) return refuse(call, QVL_CAUSE_INVALID_IE_CONTENTS);

  const InBChan* obstacle = findObstacle(selection, ctld, named.list, rules.reclaim);
  if (obstacle == nullptr) return inAllocateChan(call, ctld, named.list, chnlId);
  if (isExclusive(chnlId)) return refuseFor(call, *obstacle, rules.busyCause);
  // Only a preferred H0 channel given by number moves on to other groups. A slot map asks for
  // particular channels and is refused, as H11 and H12 are.
  return h0 && !hasSlotMap(chnlId) ? selectAnyH0(selection, ctld) : refuseFor(call, *obstacle);
}

Result selectAnyH0(const Selection& selection, InCtldPcb& ctld) {
  const Call call = selection.call;
  const InBChan* obstacle = nullptr;
  for (U8 number = 1; number <= nmbH0Groups(call.interface); ++number) {
    const InChnAllocTbl group = channelsOfGroup(call.interface, QVL_CHAN_TYPE_H0, number);
    // Groups are numbered from channel 1 whatever the interface's first channel, so with first
    // channel 2 group 1 is skipped.
    if (group.chnl[0] < ctld.firstChnl) continue;
    if (!existingChannels(ctld, group).isValid()) {
      return refuse(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
    }
    // No reclaim function is passed, so a group counts only if its channels are available as they
    // stand.
    obstacle = findObstacle(selection, ctld, group, nullptr);
    if (obstacle == nullptr) {
      set(selection.chnlId.nmbMap, QVL_CHAN_BY_NUMBER);
      return inAllocateChan(call, ctld, group, selection.chnlId);
    }
  }
  // The obstacle left over is that of the last group tried. Null means that no group was tried at
  // all, because there are none or all were skipped.
  return obstacle != nullptr ? refuseFor(call, *obstacle)
                             : refuse(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
}

Result inSelBChanUnits(const Selection& selection, InCtldPcb& own) {
  const Call call = selection.call;
  const U8 wanted = selectionOf(selection.chnlId);
  if (wanted == QVL_CHAN_SEL_NONE) return kOk;
  if (wanted != QVL_CHAN_SEL_INDICATED && wanted != QVL_CHAN_SEL_ANY) {
    return refuse(call, QVL_CAUSE_INVALID_IE_CONTENTS);
  }
  if (call.interface.nfas) {
    const Result result = inAllocateNFASChn(selection);
    // Must follow the allocation, which reads the map. NFAS may have put the call on another
    // member, so the full map is compared with that of the interface now held, or of `own` if no
    // channel is held.
    if (!call->crFlag) inClrAllChnMap(call->chnlHeld ? *call->ctld : own, selection.chnlId);
    return result;
  }

  if (isBarred(selection, own)) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  if (wanted == QVL_CHAN_SEL_ANY) return selectAnyUnit(selection, own);
  return hasSlotMap(selection.chnlId) ? selectMappedUnits(selection, own)
                                      : selectNumberedUnit(selection, own);
}

Result inSelH0Chan(const Selection& selection, InCtldPcb& own) {
  const Call call = selection.call;
  const IeChnlId& chnlId = selection.chnlId;
  const U8 wanted = selectionOf(chnlId);
  // Unlike the B, H11 and H12 selections, asking for no channel is refused here.
  if (wanted != QVL_CHAN_SEL_INDICATED && wanted != QVL_CHAN_SEL_ANY) {
    return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  if (call.interface.nfas) return inAllocateNFASChn(selection);
  if (wanted == QVL_CHAN_SEL_ANY) return selectAnyH0(selection, own);

  if (isBarred(selection, own)) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  // Only an element without a map carries a group number to compare. With four groups, number 5 is
  // refused.
  if (!hasSlotMap(chnlId) && firstNumberOf(chnlId) > nmbH0Groups(call.interface)) {
    return refuse(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
  }
  return selectHChannel(selection, own, {inReclaimChan, 0});
}

Result inSelH11Chan(const Selection& selection, InCtldPcb& own) {
  return selectWholeInterface(selection, own, inReclaimChan);
}

Result inSelH12Chan(const Selection& selection, InCtldPcb& own) {
  // Passes no reclaim function, so unlike H11 a busy channel stands in the way at once.
  return selectWholeInterface(selection, own, nullptr);
}

}  // namespace qvl
