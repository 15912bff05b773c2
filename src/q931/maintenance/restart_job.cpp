// Carrying out the peer's restart: clearing its calls, and ending it with the last of them.
#include "q931/call/channel/selection.h"
#include "q931/call/state_set.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart_steps.h"

namespace qvl {
namespace {

using enum InCallState;

// The states in which call control knows the call, and neither side has begun to clear it.
constexpr StateSet kUncleared = StateSet::range(CallInitiated, CallDelivered) +
                                StateSet::range(CallPresent, Active) +
                                StateSet{SuspendRequest, ResumeRequest, OverlapReceiving};
// The states in which call control has nothing more to hear of it.
constexpr StateSet kFinished{InbandDisconnect, CallAbort};

void endSilently(InNtc& call) {
  inRelChan(call);
  inRelCalRef(call);
}

void clearDChannelCall(const InPcb& interface, InNtc& call) {
  accountForRelease(call);
  if (kUncleared.has(call.state) ||
      call.isIn(DisconnectRequest, DisconnectIndication, ReleaseRequest)) {
    inGenRelInd(call, QVL_CAUSE_NORMAL_CLEARING);
    return;
  }
  if (call.state == Null) {
    logFault(14773, raw(call.state), "inRstJob() failed, invalid state.");
  } else if (!kFinished.has(call.state)) {
    logFault(14774, raw(call.state), "inRstJob() failed, unknown state.");
    inGenAlarm(alarms::kInvalidCallState, interface.suId);
  }
  endSilently(call);
}

// The peer gets no acknowledgement for this.
Result runDChannelJob(const InPcb& interface) {
  for (InNtc* call : interface.lnkCalls) {
    if (call != nullptr) clearDChannelCall(interface, *call);
  }
  return kOk;
}

}  // namespace

void endPeersRestartIfClear(InCb* link, InCtldPcb& ctld) {
  // Our own restart of the interface ends with the peer's acknowledgement alone.
  if (link == nullptr || link->state == InCbState::Down || isRunning(ctld, CtldTimer::T316)) return;
  // The job marked the channel of every call that it did not end at once. A call that has taken a
  // channel since, as the peer's answer to our SETUP may give it, is no part of the restart: waited
  // for, its end looked for nothing, and the interface stayed restarting until the peer repeated
  // its RESTART.
  const auto isRestarted = [](const InBChan& channel) { return channel.rstMark != 0; };
  if (std::ranges::any_of(ctld.bChan, isRestarted)) return;

  stopEvery(ctld, CtldTimer::Pacing);
  if (link->interface->rstNoDone) return;
  inGenRstAck(*link, &ctld, RestartAckKind::Interface);
  announceAllWithheld(*link, ctld, NameInterface::UnlessOwn);
}

Result inRstJob(InCb& link, InRstJobKind kind, S16 channel, S16 ctldId) {
  if (kind == InRstJobKind::DChannelCalls) return runDChannelJob(*link.interface);
  if (kind != InRstJobKind::Channel && kind != InRstJobKind::Interface &&
      kind != InRstJobKind::Terminal) {
    return logFault(14775, raw(kind), "inRstJob() failed, unknown channel type.");
  }
  InCtldPcb* ctld = findCtld(ctldId);
  if (ctld == nullptr) return logFault(14772, ctldId, "inRstJob() failed, unable to access DLSAP.");
  if (kind == InRstJobKind::Interface) return runInterfaceJob(link, *ctld);
  if (kind == InRstJobKind::Terminal) return runTerminalJob(link, *ctld);

  InBChan* named = findChannel(*ctld, channel);
  return named != nullptr ? runChannelJob(link, *ctld, *named) : refuseChnlId(link);
}

bool inRstJobCall(InBChan& channel, InRstJobKind kind) {
  const Call call(*channel.ntc);
  const bool paced = kind != InRstJobKind::Channel;
  const bool network = call.interface.isNetwork();
  stopCallTimers(call);
  setCause(call->cause, QVL_CAUSE_NORMAL_CLEARING);

  if (call->tsap == nullptr || call->state == Null || kFinished.has(call->state)) {
    endSilently(call);
    return false;
  }
  // Call control has asked for the clearing already, and waits only for the peer.
  if (call->isIn(ReleaseRequest, network ? DisconnectIndication : DisconnectRequest)) {
    inGenRelInd(call, call->cause);
    return false;
  }

  if (kUncleared.has(call->state)) {
    // A paced call stays active for now, and is met again on each of its channels.
    if (!paced || channel.chnl == *call->channels.begin()) accountForRelease(call);
    if (!paced) inGenDiscInd(call, call->cause);
  } else if (!call->isIn(DisconnectRequest, DisconnectIndication)) {
    logFault(14441, raw(call->state), "inRstJob() failed, unknown ntc state.");
    endSilently(call);
    return false;
  }
  if (kind == InRstJobKind::Terminal) {
    channel.rstMark |= kTerminalTakenOut;
  } else {
    channel.rstMark |= paced ? kInterfaceRestartReceived : kChannelRestartReceived;
  }
  return true;
}

bool releaseRestartedCall(Call call) {
  if (!call->chnlHeld || call->ctld == nullptr) return false;
  InCtldPcb& ctld = *call->ctld;

  U8 marks = 0;
  for (const U8 number : call->channels) {
    const InBChan* channel = findChannel(ctld, number);
    if (channel == nullptr) continue;
    marks |= channel->rstMark;
    if ((channel->rstMark & kChannelRestartReceived) != 0 && !isWithheld(*channel)) {
      inGenRstAck(call.link, &ctld, RestartAckKind::Channel, number);
    }
  }
  if (marks == 0) return false;

  enter(call, Null);
  indicateBareRelease(call);
  inRelChan(call);
  inRelCalRef(call);
  return true;
}

}  // namespace qvl
