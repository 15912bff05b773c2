// Examining, taking and giving back channels, and settling glare.
#include "q931/call/channel/allocation.h"

#include "q931/call/channel/bearer.h"
#include "q931/call/channel/selection.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

// Tests B channels for a call, books them and gives them back, and keeps the places of calls that
// use only the D channel. A booking is written on both sides: the channel points to its call, and
// the call lists its channels with their control block, so takeChannels and inRelChan must change
// the two together. inAllocateChan also writes the choice into the channel identification. A
// refusal is stored as the call's cause, and refuse itself returns kOk, so its result does not
// tell of one.
constexpr VariantSet kReportsNoChannelAsUnavailable{6};
constexpr VariantSet kReportsBearerAsUnavailable{8};
constexpr VariantSet kReportsBearerAsUnauthorized{18};
constexpr VariantSet kReclaimsFromOutOfService{6};
constexpr VariantSet kReclaimsFromMaintenance{3, 4, 6};

// A refusal's cause as the call's variant can write it.
U8 writableCause(Call call, U8 cause) {
  return cause == QVL_CAUSE_CHANNEL_DOES_NOT_EXIST ? missingChannelCause(call.swtch()) : cause;
}

// Makes the channel idle only if a received SETUP asks for it, it is in exactly the given state,
// no call has it and the bearer suits. Otherwise nothing changes.
bool reclaimFrom(InBChanState state, const Selection& selection, InBChan& channel) {
  // A channel that went out of service under a call is still that call's.
  if (inLayer.inChnSelDir != SelectionDirection::ReceivedSetup || channel.state != state ||
      channel.ntc != nullptr || !suits(selection, channel)) {
    return false;
  }
  // Idle and not InUse: the booking is left to takeChannels.
  channel.state = InBChanState::Idle;
  // Our SERVICE still goes until the peer answers it: the peer may have taken the channel out of
  // service since its SETUP, and stayed so for good when our SERVICE for its return was lost.
  if (!channel.srvPend) stopEvery(channel, ChannelTimer::T332);
  return true;
}

void leaveDChannel(InNtc& call) {
  // The flag is cleared as it is read, so a second release does nothing and the count cannot drop
  // twice.
  if (!std::exchange(call.dChnlCall, false)) return;
  InPcb* interface = findInterface(call.lnkCallsOf);
  // The place must still hold this very call; otherwise another call would lose its place.
  if (interface == nullptr || interface->lnkCalls[call.lnkCallSlot] != &call) return;
  interface->lnkCalls[call.lnkCallSlot] = nullptr;
  --interface->nmbLnkCalls;
}

void leaveBChannels(InNtc& call) {
  if (!std::exchange(call.chnlHeld, false) || call.ctld == nullptr) return;
  bool restarted = false;
  for (const U8 number : call.channels) {
    InBChan* channel = findChannel(*call.ctld, number);
    // The call's list may be out of date: after glare, takeChannels has pointed the channel to the
    // winner, and the loser's release must leave it alone.
    if (channel == nullptr || channel->ntc != &call) continue;
    // The span of a deleted D channel stays only for the calls that it has, and takes no new one.
    if (channel->state == InBChanState::InUse) {
      // Only a channel in use changes state. One that went out of service under the call stays
      // that way.
      channel->state = call.ctld->delPend ? InBChanState::OutOfService : InBChanState::Idle;
    }
    // Has to be read before the mark is cleared below.
    restarted |= (channel->rstMark & kInterfaceRestartReceived) != 0;
    channel->srvSpId = 0;
    channel->rstMark = 0;
    channel->ntc = nullptr;
  }
  // Waits until the loop has let go of all the call's channels, so that the check finds them
  // released, and runs once however many were marked.
  if (restarted) endPeersRestartIfClear(call.cb, *call.ctld);
}

// The interface of the D channel goes without saying.
void nameInterfaceOfH0Map(Call call, const InCtldPcb& ctld, IeChnlId& chnlId) {
  if (!namesInterface(chnlId)) return;
  const InCtldPcb* own = findCtld(call.interface.suId);
  if (own != nullptr && own->intfId == chnlId.intIdent.val) {
    nameNoInterface(chnlId);
  } else {
    nameInterface(chnlId, ctld.intfId);
  }
}

}  // namespace

// The caller's source location is passed on, so the fault is logged against the caller and not
// this helper.
InCtldPcb* findOwnCtld(Call call, S32 code, const char* text, std::source_location where) {
  InCtldPcb* ctld = findCtld(call.interface.suId);
  if (ctld == nullptr) logFault(code, call.interface.suId, text, where);
  return ctld;
}

Result refuse(Call call, U8 cause) {
  setCause(call->cause, writableCause(call, cause));
  return kOk;
}

// Like refuse, but with the channel type that was asked for as the diagnostic.
Result refuseInterfaceType(Call call, U8 cause, const IeChnlId& chnlId) {
  setCause(call->cause, writableCause(call, cause), chnlId.chanType.val);
  return kOk;
}

Result inSetBcCause(Call call) {
  if (call.follows(kReportsBearerAsUnavailable)) return refuse(call, QVL_CAUSE_SERVICE_UNAVAILABLE);
  return refuse(call, call.follows(kReportsBearerAsUnauthorized)
                          ? QVL_CAUSE_BEARER_NOT_AUTHORIZED
                          : QVL_CAUSE_INCOMPATIBLE_DESTINATION);
}

Result inSetNoChanCause(Call call) {
  return refuse(call, call.follows(kReportsNoChannelAsUnavailable)
                          ? QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE
                          : QVL_CAUSE_NO_CHANNEL_AVAILABLE);
}

// A channel without bearChk takes any bearer; its profile is not looked at.
bool suits(const Selection& selection, const InBChan& channel) {
  return !channel.bearChk || inChkBearCap(channel.bearProf, selection.bearer, selection.call);
}

bool isFree(const Selection& selection, const InBChan& channel) {
  return isIdle(channel) && suits(selection, channel);
}

bool inReclaimChan(const Selection& selection, InBChan& channel) {
  return selection.call.follows(kReclaimsFromOutOfService) &&
         reclaimFrom(InBChanState::OutOfServiceUnsettled, selection, channel);
}

// Wider than inReclaimChan, as it also takes channels back from maintenance. A call of variant 3
// reclaims a channel in MaintenanceUnsettled but not one in OutOfServiceUnsettled; variant 6
// reclaims both.
bool reclaimBChannelUnit(const Selection& selection, InBChan& channel) {
  return inReclaimChan(selection, channel) ||
         (selection.call.follows(kReclaimsFromMaintenance) &&
          reclaimFrom(InBChanState::MaintenanceUnsettled, selection, channel));
}

// Returns the first channel that stands in the way, or null when all can be had. Reclaiming
// happens on the way and is not undone: if 1 is free, 2 is reclaimed and 3 is busy, the result is
// 3, and 2 stays idle.
InBChan* findObstacle(const Selection& selection, const InCtldPcb& ctld,
                      const InChnAllocTbl& channels, Reclaim* reclaim) {
  for (const U8 number : channels) {
    // The result is not tested, so each number in the list must exist on this control block.
    InBChan& channel = *findChannel(ctld, number);
    if (isFree(selection, channel)) continue;
    if (reclaim == nullptr || !reclaim(selection, channel)) return &channel;
  }
  return nullptr;
}

void takeChannels(InNtc& call, InCtldPcb& ctld, const InChnAllocTbl& channels) {
  if (isGone(call)) return;
  // Must come before the fields below are overwritten, since the release finds the old channels
  // through call.ctld and call.channels.
  inRelChan(call);
  call.ctld = &ctld;
  call.channels = {};
  for (const U8 number : channels) {
    InBChan* channel = findChannel(ctld, number);
    if (channel == nullptr) continue;
    channel->state = InBChanState::InUse;
    channel->ntc = &call;
    call.channels.add(number);
  }
  // Stays false if none of the numbers exists, and a later release then has no B channels to look
  // for.
  call.chnlHeld = !call.channels.empty();
}

// Each half returns at once if its flag is clear, so this may be called for a call that holds
// nothing, or repeatedly.
Result inRelChan(InNtc& call) {
  leaveDChannel(call);
  leaveBChannels(call);
  return kOk;
}

Result inAllocateChan(Call call, InCtldPcb& ctld, const InChnAllocTbl& channels, IeChnlId& chnlId) {
  const U8 first = channels.chnl[0];
  if (!ctld.isPrimaryRate()) {
    // On a basic rate interface the selection field itself carries the channel number, 1 for B1
    // and 2 for B2, so no further octet is written.
    takeChannels(call, ctld, channels);
    set(chnlId.infoChanSel, first);
    // Several terminals may answer a broadcast offer, so the channel is not left open to
    // negotiation.
    if (call.isBroadcastOffer()) set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
    return kOk;
  }

  set(chnlId.infoChanSel, QVL_CHAN_SEL_INDICATED);
  switch (channelTypeOf(chnlId)) {
    case QVL_CHAN_TYPE_B:
      // A slot map that is already there names the channels, and stays as it is.
      if (!hasSlotMap(chnlId)) setOctet(chnlId.chanNmbSlotMap, first);
      break;
    case QVL_CHAN_TYPE_H0:
      if (hasSlotMap(chnlId)) {
        nameInterfaceOfH0Map(call, ctld, chnlId);
      } else {
        setOctet(chnlId.chanNmbSlotMap, h0GroupAt(first));
      }
      break;
    case QVL_CHAN_TYPE_H11:
    case QVL_CHAN_TYPE_H12: break;
    default:
      // An unknown type fails before takeChannels, so the call keeps whatever channels it had.
      setCause(call->cause, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
      return kFailed;
  }
  takeChannels(call, ctld, channels);
  return kOk;
}

// Takes the first free channel in the order of the table, and books it at once. False means that
// none was free and nothing has changed.
bool inFindFreeBChan(const Selection& selection, InCtldPcb& ctld) {
  for (const InBChan& channel : ctld.bChan) {
    if (!isFree(selection, channel)) continue;
    set(selection.chnlId.nmbMap, QVL_CHAN_BY_NUMBER);
    inAllocateChan(selection.call, ctld, oneChannel(static_cast<U8>(channel.chnl)),
                   selection.chnlId);
    return true;
  }
  return false;
}

// When two SETUPs for one channel cross, the call from the network wins (Q.931 5.7).
bool inChkClrGlare(const Selection& selection, const InBChan& channel) {
  const Call call = selection.call;
  const InCtldPcb* own =
      findOwnCtld(call, 14317, "inChkClrGlare() failed, unable to access DLSAP.");
  // True means that the new call does not displace the holder.
  if (own == nullptr || !suits(selection, channel) || !own->glareOpt) return true;

  const InNtc* holder = channel.ntc;
  // Only a holder that is still in CallInitiated can lose its channel; a call that has got further
  // keeps it.
  if (holder == nullptr || !holder->isIn(CallState::CallInitiated) ||
      channel.state != InBChanState::InUse) {
    return true;
  }
  // On the network side the new call wins only with its crFlag clear against a holder whose flag
  // is set.
  if (call.interface.isNetwork()) return call->crFlag || !holder->crFlag;
  // On the user side it is the reverse: the new call needs crFlag set and the holder's clear.
  // Equal flags leave the channel with the holder on either side.
  return call.interface.intfType != InIntfType::User || !call->crFlag || holder->crFlag;
}

Result inTakeChanGlare(const Selection& selection, InCtldPcb& ctld, InBChan& channel) {
  const Call call = selection.call;
  // The new call's cause serves only to build the loser's release. It is omitted again on the next
  // line, or the winner would carry a cause for a refusal that it never had.
  inGenRelUpClw(Call(*channel.ntc), setCause(call->cause, QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE));
  omit(call->cause.causeVal);
  return inAllocateChan(call, ctld, oneChannel(static_cast<U8>(channel.chnl)), selection.chnlId);
}

// More than a test: on true the holder has been released and the channel booked for the new call.
bool winsGlare(const Selection& selection, InCtldPcb& ctld, InBChan& channel) {
  if (inChkClrGlare(selection, channel)) return false;
  inTakeChanGlare(selection, ctld, channel);
  return true;
}

// True means that the request is settled, whether with a place or with a refusal in the call's
// cause. On false the caller still has to find a channel.
bool inAssignDChan(Call call, const IeChnlId& chnlId) {
  // The diagnostic of a refusal.
  constexpr U8 kDChannelIndicated = QVL_CHAN_IS_D_CHANNEL;

  if (!namesDChannel(chnlId)) return false;
  InPcb& interface = call.interface;
  auto& places = interface.lnkCalls;
  const bool full = interface.nmbLnkCalls >= places.size();
  // A D channel that is merely preferred is no reason to refuse when all places are taken.
  if (full && !isExclusive(chnlId)) return false;
  // Refused here are an exclusive request with no place left, and one that names the D channel and
  // selects a B channel as well.
  if (full || selectionOf(chnlId) != QVL_CHAN_SEL_NONE) {
    setCause(call->cause, QVL_CAUSE_CHANNEL_UNACCEPTABLE, kDChannelIndicated);
    return true;
  }

  // Gives up what the call held before, so that it never has two places or a B channel beside its
  // place.
  inRelChan(call);
  const auto slot = static_cast<U8>(std::ranges::find(places, nullptr) - places.begin());
  // The count said that there was room, so this is reached only when count and places disagree.
  if (slot == places.size()) {
    logFault(14329, slot, "inAssignDChan() failed, number of D Channel connections exceeded.");
    refuse(call, QVL_CAUSE_CHANNEL_UNACCEPTABLE);
    return true;
  }
  places[slot] = &call.ntc;
  ++interface.nmbLnkCalls;
  // These three fields are what leaveDChannel needs to find the place again and to check it.
  call->dChnlCall = true;
  call->lnkCallsOf = interface.suId;
  call->lnkCallSlot = slot;
  return true;
}

}  // namespace qvl
