// Moving and clearing the calls of a data link or of an interface.
#include "q931/call/channel/selection.h"
#include "q931/call/offering.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/timers.h"
#include "q931/maintenance/backup.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/restart_steps.h"

namespace qvl {
namespace {

void dropSilently(InNtc& call) {
  inRelChan(call);
  inRelCalRef(call);
}

void release(InNtc& call) {
  if (call.tsap != nullptr && !call.isIn(CallState::Null)) {
    inGenRelInd(call, QVL_CAUSE_TEMPORARY_FAILURE);
  } else {
    dropSilently(call);
  }
}

bool isKept(const InNtc& call, Keep keep) {
  using enum InCallState;
  if (keep == Keep::StableCalls) return call.isIn(CallDelivered, CallReceived, Active);
  return keep == Keep::ActiveCalls && call.isIn(Active);
}

}  // namespace

void inMoveCallRefList(InCb& destination, InCb& source) {
  forEachCall(source, [&](Call call) {
    if (inFindCallRefEnt(destination, call->callRef) != nullptr) {
      release(call);
    } else {
      attachToLink(call, destination);
    }
  });
}

U16 inClrCbCalls(InCb& link, Keep keep) {
  U16 kept = 0;
  forEachCall(link, [&](Call call) {
    setCause(call->cause, QVL_CAUSE_TEMPORARY_FAILURE);
    if (isKept(call, keep)) {
      if (keep == Keep::StableCalls) stopCallTimers(call);
      ++kept;
    } else {
      release(call);
    }
  });
  return kept;
}

void inClrCtldPcbCalls(InCtldPcb& ctld, InCb* owner, InCb* releaseOn) {
  const bool leavesCalls = owner != nullptr && ctld.nfas;
  // On a bus each terminal's calls are its own: another terminal's go on with their channels, and
  // so does what the interface does with a channel that none of the terminal's calls holds.
  const bool oneTerminal = owner != nullptr && !ctld.nfas && owner->interface->p2mp;
  if (oneTerminal) {
    withdrawOffersFrom(*owner, plainCause(QVL_LOCATION_PUBLIC_LOCAL, QVL_CAUSE_TEMPORARY_FAILURE),
                       releaseOn != nullptr);
  }
  const auto isTerminalsOwn = [owner](InNtc& call) {
    const Call terminal(call, *owner);
    return call.cb == owner && (!terminal.isBroadcastOffer() || holdsCall(terminal));
  };
  const auto isCleared = [&](InBChan& channel) {
    return !oneTerminal || (channel.ntc != nullptr && isTerminalsOwn(*channel.ntc));
  };
  // Our RESTART of a channel loses its T316C here, and would leave the channel taken for good,
  // unless its interface waits for the next D channel of the group to be active, which starts it
  // again. Else the restart is given up, and reported so, once for each RESTART: the channels that
  // went into another's go first, while the one that it is repeated for still awaits its
  // acknowledgement, for that one need not be the highest-numbered, as on T1, whose slot map lists
  // the higher channels first.
  const bool heldForGroup = ctld.onDChannelReturn == InCtldReturn::InService;
  const auto giveUpRestart = [&](InBChan& channel) {
    giveUpChannelRestart(ctld, channel);
    makeIdle(channel);
  };
  for (InBChan& channel : ctld.bChan) {
    if (isCleared(channel) && awaitsRestartAck(channel) && !heldForGroup && isLed(ctld, channel)) {
      giveUpRestart(channel);
    }
  }
  for (InBChan& channel : ctld.bChan) {
    if (!isCleared(channel)) continue;
    if (awaitsRestartAck(channel) && !heldForGroup) giveUpRestart(channel);
    // Our SERVICE for the channel stays outstanding: its T332 waits out the D channel's absence
    // and repeats it once the link is back, where nothing else would, and the channel was left
    // unsettled for good.
    stopEvery(channel, ChannelTimer::T316C);
    if (!channel.srvPend) stopEvery(channel, ChannelTimer::T332);
    if (leavesCalls || channel.ntc == nullptr) continue;
    // A call whose SETUP waits for the terminal's initialisation is unknown to the peer: a RELEASE
    // COMPLETE would name a call reference that the peer never had.
    if (releaseOn != nullptr && !hasUnsentSetup(Call(*channel.ntc, *releaseOn))) {
      inGenRelUpClw(Call(*channel.ntc, *releaseOn), QVL_CAUSE_TEMPORARY_FAILURE);
    } else {
      inGenRelInd(*channel.ntc, QVL_CAUSE_TEMPORARY_FAILURE);
    }
  }
}

}  // namespace qvl
