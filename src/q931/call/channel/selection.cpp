// Choosing the channels of a new call (Q.931 5.1.2, 5.2.3), and the choice on basic rate.
#include "q931/call/channel/selection.h"

#include "q931/call/channel/bearer.h"
#include "q931/call/channel/primary_rate.h"
#include "q931/core/lookup.h"

namespace qvl {
namespace {

// Variant 18 alone has its bearer capability checked before a primary-rate channel is selected.
constexpr VariantSet kScreensBearerServices{18};
// On primary rate, an element that asks for any channel is refused with "channel unacceptable" for
// a variant outside this set.
constexpr VariantSet kAcceptsAnyPrimaryRateChannel{1, 3, 4, 8, 14, 18};

// A new or resumed call from the user to the network, whose element may be replaced by the default.
bool leavesChoiceToNetwork(Call call) {
  // The direction is read from the layer-wide `inLayer`, not from the call, so it has to suit this
  // call by the time inSelectBChan runs.
  const InIntfType side = call.interface.intfType;
  const SelectionDirection direction = inLayer.inChnSelDir;
  return call->isIn(CallState::Null, CallState::ResumeRequest) &&
         ((side == InIntfType::Network && direction == SelectionDirection::ReceivedSetup) ||
          (side == InIntfType::User && direction == SelectionDirection::ConnectRequest));
}

// Tries `number` first, and the other B channel only if the element is not exclusive. With B1
// preferred but taken, a free B2 is allocated; with B1 exclusive, B2 is not looked at and the call
// is refused unless it wins the glare.
Result inAllocateBriChan(const Selection& selection, InCtldPcb& own, U8 number) {
  const Call call = selection.call;
  IeChnlId& chnlId = selection.chnlId;
  const bool exclusive = isExclusive(chnlId);
  // A preferred channel, or a point-to-multipoint interface, passes this test and is judged by the
  // state of the channel itself.
  if (exclusive && own.state == InCtldState::OutOfService && !call.interface.p2mp) {
    return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  InBChan* channel = findChannel(own, number);
  if (channel == nullptr) return refuse(call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST);
  if (isFree(selection, *channel)) return inAllocateChan(call, own, oneChannel(number), chnlId);

  if (!exclusive) {
    const U8 otherNumber = number == QVL_CHAN_SEL_B1 ? QVL_CHAN_SEL_B2 : QVL_CHAN_SEL_B1;
    const InBChan* other = findChannel(own, otherNumber);
    if (other != nullptr && isFree(selection, *other)) {
      return inAllocateChan(call, own, oneChannel(otherNumber), chnlId);
    }
    // A request for any channel ends here, ahead of the glare test below, which is about one
    // wanted channel. The cause tells a channel that is idle but does not suit the call from one
    // that is busy.
    if (selectionOf(chnlId) == QVL_CHAN_SEL_ANY) {
      return other != nullptr && isIdle(*other) ? refuse(call, QVL_CAUSE_INCOMPATIBLE_DESTINATION)
                                                : inSetNoChanCause(call);
    }
  }
  // An idle channel that got this far failed isFree for another reason than being busy, so it must
  // be sorted out before the glare and busy cases.
  if (isIdle(*channel)) return refuse(call, QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  if (winsGlare(selection, own, *channel)) return kOk;
  return exclusive ? refuse(call, QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE) : inSetNoChanCause(call);
}

Result selectAnyBasicRateChannel(const Selection& selection, InCtldPcb& own) {
  const Call call = selection.call;
  if (!isInService(own) && call.interface.dlPerm) {
    return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
  // "Any channel" and "exclusive" contradict each other. Where the choice is the network's, the
  // default replaces the element, and it must do so before inAllocateBriChan reads the preference
  // again.
  if (isExclusive(selection.chnlId)) {
    if (!leavesChoiceToNetwork(call)) return refuse(call, QVL_CAUSE_INVALID_IE_CONTENTS);
    inDfltChnlId(call, selection.chnlId, own);
  }
  return inAllocateBriChan(selection, own, QVL_CHAN_SEL_B1);
}

Result selectByBasicRateElement(const Selection& selection, InCtldPcb& own) {
  if (own.isPrimaryRate()) {
    return refuseInterfaceType(selection.call, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST, selection.chnlId);
  }
  switch (const U8 wanted = selectionOf(selection.chnlId)) {
    // The element asks for no B channel, so this succeeds without taking one.
    case QVL_CHAN_SEL_NONE: return kOk;
    case QVL_CHAN_SEL_B1:
    case QVL_CHAN_SEL_B2: return inAllocateBriChan(selection, own, wanted);
    case QVL_CHAN_SEL_ANY: return selectAnyBasicRateChannel(selection, own);
    default: return refuse(selection.call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
}

Result selectByPrimaryRateElement(const Selection& selection, InCtldPcb& own) {
  const Call call = selection.call;
  IeChnlId& chnlId = selection.chnlId;
  if (own.isBasicRate()) {
    if (!leavesChoiceToNetwork(call)) {
      return refuseInterfaceType(call, QVL_CAUSE_INVALID_IE_CONTENTS, chnlId);
    }
    inDfltChnlId(call, chnlId, own);
    return kOk;
  }
  // Basic rate has been dealt with above; this refuses an interface that is neither basic nor
  // primary rate.
  if (!own.isPrimaryRate()) return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  if (call.follows(kScreensBearerServices) && !inChkSelBearCap(selection.bearer)) {
    return refuse(call, QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  }

  if (selectionOf(chnlId) == QVL_CHAN_SEL_ANY) {
    if (!call.follows(kAcceptsAnyPrimaryRateChannel)) {
      return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
    }
    set(chnlId.codingStd, QVL_CODING_ITU);
    // An element without a channel type is made to name a B channel, starting from the interface's
    // first, so that the switch below has a type to go by. A type that is present is kept.
    if (!isPresent(chnlId.chanType)) nameByNumber(chnlId, QVL_CHAN_TYPE_B, own.firstChnl);
  }
  switch (channelTypeOf(chnlId)) {
    case QVL_CHAN_TYPE_B: return inSelBChanUnits(selection, own);
    case QVL_CHAN_TYPE_H0: return inSelH0Chan(selection, own);
    case QVL_CHAN_TYPE_H11: return inSelH11Chan(selection, own);
    case QVL_CHAN_TYPE_H12: return inSelH12Chan(selection, own);
    default: return refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  }
}

}  // namespace

Result inSelectBChan(Call call, IeBearCap* bearer, IeChnlId& chnlId) {
  InCtldPcb* own = findOwnCtld(call, 14324, "inSelectBChan() failed, unable to access DLSAP.");
  if (own == nullptr) return kFailed;
  // selectionFailed() takes a cause that is present for a refusal, so one left from earlier must
  // go before the selection starts.
  omit(call->cause.causeVal);
  if (!call->chnlHeld) call->channels = {};

  if (!isPresent(chnlId)) inDfltChnlId(call, chnlId, *own);
  // An element that names no interface, or one that the search does not find, has its map filled
  // from the call's own interface.
  if (call->crFlag && own->nfas) {
    const InCtldPcb* named =
        namesInterface(chnlId) ? inSearchIntId(call.interface, chnlId.intIdent.val) : nullptr;
    inFillAllChnMap(named != nullptr ? *named : *own, chnlId);
  }
  if (bearer != nullptr) {
    // Whatever is not packet mode counts as circuit mode. Without a bearer capability neither flag
    // is set here.
    call->flags |= hasValue(bearer->xferMode, QVL_MODE_PACKET) ? kMfPacketMode : kMfCircuitMode;
  }
  // A call placed on the D channel is complete at this point and must not go on to take a B
  // channel.
  if (inAssignDChan(call, chnlId)) return kOk;

  const Selection selection{call, chnlId, bearer};
  return isPrimaryRate(chnlId) ? selectByPrimaryRateElement(selection, *own)
                               : selectByBasicRateElement(selection, *own);
}

}  // namespace qvl
