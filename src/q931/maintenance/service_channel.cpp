#include "q931/maintenance/service_channel.h"

#include <algorithm>

#include "q931/call/channel/selection.h"
#include "q931/core/generators.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/restart_steps.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

using enum InBChanState;

constexpr U8 kInService = QVL_CHANGE_STATUS_IN_SERVICE;
constexpr U8 kMaintenance = QVL_CHANGE_STATUS_MAINTENANCE;
constexpr U8 kOutOfService = QVL_CHANGE_STATUS_OUT_OF_SERVICE;

// One channel, and the request or message that names it.
struct Change {
  InCb& link;
  InBChan& channel;
  const SrvEvnt& event;

  U8 status() const { return event.chgStatus.newStatus.val; }
};

// Asks the peer for that status.
void ask(Change change, U8 status) {
  change.channel.srvStat = status;
  change.channel.srvPend = true;
  inGenSrvReq(change.link, change.channel, change.event.chnlId, status);
}

// The same as a new attempt, which has all its repetitions before it.
void askAfresh(Change change, U8 status, InBChanState meanwhile) {
  change.channel.state = meanwhile;
  change.channel.srvCnt = 1;
  ask(change, status);
}

void confirm(Change change) {
  inGenSrvCfmEnvt(static_cast<S16>(change.channel.srvSpId), change.event, change.link.suId,
                  change.link.ces);
}

// ---- Call control's request ----

void requestInService(Change change) {
  InBChan& channel = change.channel;
  switch (channel.state) {
    // Confirmed now, and not again by the answer to a SERVICE of ours still outstanding; the
    // confirm that our restart of the channel owes stays owed.
    case Idle:
    case InUse:
      if (!awaitsRestartAck(channel)) channel.srvByMgmt = false;
      confirm(change);
      break;
    case OutOfService:
    case OutOfServiceUnsettled:
      if (!channel.srvPend) askAfresh(change, kInService, OutOfServiceUnsettled);
      break;
    case Maintenance:
    case MaintenanceUnsettled:
      if (!channel.srvPend) askAfresh(change, kInService, MaintenanceUnsettled);
      break;
    case Deleted: break;
  }
}

void requestMaintenance(Change change) {
  InBChan& channel = change.channel;
  switch (channel.state) {
    case InUse: abandonOwnRestart(channel); [[fallthrough]];
    case Idle:
      channel.state = Maintenance;
      ask(change, kMaintenance);
      break;
    case OutOfService:
      if (!channel.srvPend) askAfresh(change, kMaintenance, OutOfServiceUnsettled);
      break;
    case OutOfServiceUnsettled:
      if (!channel.srvPend) ask(change, kMaintenance);
      break;
    case Maintenance:
    case MaintenanceUnsettled:
      if (channel.srvPend) break;
      channel.state = Maintenance;
      confirm(change);
      break;
    case Deleted: break;
  }
}

void requestOutOfService(Change change) {
  InBChan& channel = change.channel;
  switch (channel.state) {
    case InUse: abandonOwnRestart(channel); [[fallthrough]];
    case Idle: askAfresh(change, kOutOfService, OutOfService); break;
    case OutOfService:
    case OutOfServiceUnsettled:
      if (!channel.srvPend) {
        channel.state = OutOfService;
        confirm(change);
      } else if (channel.srvStat == kInService) {
        askAfresh(change, kOutOfService, OutOfService);
      }
      break;
    case Maintenance:
    case MaintenanceUnsettled:
      if (!channel.srvPend) askAfresh(change, kOutOfService, OutOfService);
      break;
    case Deleted: break;
  }
}

// ---- The peer's SERVICE ----

// How a SERVICE is answered. One that crosses ours is also the answer to ours, so call control gets
// a confirm in place of an indication.
struct Answer {
  U8 status;
  bool confirms;
  bool keepsConfirmOwed = false;
};

// Only a request that is still owed its confirm gets one: where ours was unasked, or its request
// confirmed already, the peer's SERVICE is news to call control.
void answer(Change change, Answer how) {
  const bool confirms = how.confirms && change.channel.srvByMgmt;
  change.channel.srvPend = false;
  if (confirms && !how.keepsConfirmOwed) change.channel.srvByMgmt = false;
  inGenSrvAck(change.link, change.event, how.status, &change.channel);
  if (!confirms) {
    inGenSrvEvnt(change.link, change.event);
    return;
  }
  SrvEvnt outcome = change.event;
  set(outcome.chgStatus.newStatus, how.status);
  confirm({change.link, change.channel, outcome});
}

Answer changeIdle(InBChan& channel, U8 status) {
  if (status != kInService) {
    channel.state = status == kMaintenance ? MaintenanceUnsettled : OutOfServiceUnsettled;
    channel.srvStat = kInService;
  }
  return {status, channel.srvPend, status != kOutOfService};
}

// Our own decision stands.
Answer changeOutOfService(InBChan& channel, U8 status) {
  if (status == kInService && channel.srvPend) channel.srvByMgmt = false;
  return {kOutOfService, channel.srvPend && status != kInService};
}

// What the peer offers is met by what this side last asked for.
Answer changeUnsettledOutOfService(InBChan& channel, U8 status) {
  if (status == kOutOfService) return {status, channel.srvPend};
  if (status == kMaintenance) {
    channel.state = channel.srvStat == kInService ? MaintenanceUnsettled : Maintenance;
    return {status, channel.srvPend};
  }

  if (channel.srvStat == kInService) {
    makeIdle(channel);
    return {kInService, channel.srvPend};
  }
  const bool maintained = channel.srvPend || channel.srvStat == kMaintenance;
  channel.state = maintained ? Maintenance : OutOfService;
  return {maintained ? kMaintenance : kOutOfService, channel.srvPend};
}

Answer changeMaintenance(InBChan& channel, U8 status) {
  if (status != kOutOfService) {
    return {kMaintenance, channel.srvPend};
  }
  channel.state = OutOfServiceUnsettled;
  if (!channel.srvPend) channel.srvStat = kMaintenance;
  return {status, channel.srvPend};
}

Answer changeUnsettledMaintenance(InBChan& channel, U8 status) {
  if (status == kInService) makeIdle(channel);
  if (status == kOutOfService) {
    channel.state = OutOfServiceUnsettled;
    channel.srvStat = kMaintenance;
  }
  return {status, channel.srvPend};
}

// The call stays, unless it is being cleared for the peer's restart of this very channel.
void changeInUse(Change change) {
  InBChan& channel = change.channel;
  const U8 status = change.status();
  const bool channelRestart = channel.rstMark == kChannelRestartReceived;
  const bool clearing = channelRestart || channel.rstMark == kInterfaceRestartReceived;

  if (status != kInService) {
    abandonOwnRestart(channel);
    channel.state = status == kMaintenance ? MaintenanceUnsettled : OutOfServiceUnsettled;
    channel.srvStat = kInService;
  }
  if (status != kInService || !clearing) {
    inGenSrvAck(change.link, change.event, status, &change.channel);
  }
  if (status == kOutOfService && channelRestart) {
    channel.rstMark = 0;
    if (channel.ntc != nullptr) inGenRelInd(*channel.ntc, QVL_CAUSE_NORMAL_CLEARING);
  }
  inGenSrvEvnt(change.link, change.event);
}

// ---- The peer's SERVICE ACKNOWLEDGE ----

bool agrees(InBChanState state, U8 status) {
  switch (state) {
    case Idle:
    case InUse: return status == kInService;
    case OutOfService:
    case OutOfServiceUnsettled: return status == kOutOfService;
    case Maintenance:
    case MaintenanceUnsettled: return status == kMaintenance;
    case Deleted: break;
  }
  return true;
}

U8 ownStatus(const InBChan& channel) {
  switch (channel.state) {
    case OutOfService: return kOutOfService;
    case Maintenance: return kMaintenance;
    case OutOfServiceUnsettled: return channel.srvStat;
    default: return kInService;
  }
}

// Nothing was asked. If the peer believes another status, it is told ours, and nobody is owed a
// confirm of that.
Result acknowledgedUnasked(Change change) {
  InBChan& channel = change.channel;
  const InPcb& interface = *change.link.interface;
  if (agrees(channel.state, change.status())) return kOk;

  const InterfaceList members = interfacesOf(interface);
  if (std::ranges::find(members, findCtld(channel.ctldId)) == members.end()) {
    return inGenAlarm(alarms::kUnknownChannel, interface.suId);
  }
  channel.srvSpId = interface.fixSpId;
  channel.srvByMgmt = false;
  ask(change, ownStatus(channel));
  return kOk;
}

// A request has one confirm, and a SERVICE that nobody asked for none.
void settle(Change change, InBChanState state, bool confirms) {
  change.channel.state = state;
  change.channel.srvPend = false;
  if (!confirms || !change.channel.srvByMgmt) return;
  change.channel.srvByMgmt = false;
  confirm(change);
}

void acknowledgedInService(Change change) {
  InBChan& channel = change.channel;
  const InBChanState inService = channel.ntc != nullptr ? InUse : Idle;
  switch (channel.state) {
    // A call, or our restart, has returned the channel to service while our SERVICE for its return
    // went unanswered.
    case Idle:
    case InUse: settle(change, channel.state, true); break;
    case OutOfService:
    case Maintenance: ask(change, ownStatus(channel)); break;
    case OutOfServiceUnsettled:
      if (channel.srvStat == kInService) {
        settle(change, inService, true);
      } else {
        inGenSrvReq(change.link, channel, change.event.chnlId, kMaintenance);
      }
      break;
    case MaintenanceUnsettled: settle(change, inService, true); break;
    case Deleted: break;
  }
}

void acknowledgedMaintenance(Change change) {
  InBChan& channel = change.channel;
  switch (channel.state) {
    case Idle:
    case MaintenanceUnsettled: settle(change, MaintenanceUnsettled, true); break;
    case InUse:
    case OutOfService: ask(change, ownStatus(channel)); break;
    case OutOfServiceUnsettled:
      settle(change, channel.srvStat == kMaintenance ? Maintenance : MaintenanceUnsettled, true);
      break;
    case Maintenance: settle(change, Maintenance, true); break;
    case Deleted: break;
  }
}

void acknowledgedOutOfService(Change change) {
  switch (change.channel.state) {
    case Idle: settle(change, OutOfServiceUnsettled, false); break;
    case InUse: ask(change, kInService); break;
    case OutOfService: settle(change, OutOfService, true); break;
    case OutOfServiceUnsettled:
    case Maintenance:
    case MaintenanceUnsettled: settle(change, OutOfServiceUnsettled, true); break;
    case Deleted: break;
  }
}

// Out of service, where ours asks for the channel back, may answer a SERVICE of ours that ours
// replaced (the host's disable, or one of its repetitions, which a link may hold back for long), or
// come from a span of the peer's that is not in service, which answers so without looking at the
// channel and returns unannounced. Taken as the answer to ours, it left the channel out of service
// for good, and a peer that had it back in service was never told. So, while a repetition is due,
// ours goes again at its T332 until the peer agrees or the repetitions are spent; at once, it would
// go back and forth with a peer that holds the channel out of service.
bool leavesOursUnanswered(const InBChan& channel, U8 status) {
  return channel.srvPend && channel.srvStat == kInService && status == kOutOfService &&
         isRunning(channel, ChannelTimer::T332);
}

}  // namespace

Result inPrcSrvEvnt(InCb& link, S16 spId, InBChan& channel, const SrvEvnt& request) {
  const InCtldPcb* ctld = findCtld(channel.ctldId);
  if (ctld == nullptr) {
    return logFault(14798, channel.ctldId, "inPrcSrvEvnt() failed, unable to access DLSAP.");
  }
  channel.srvSpId = spId;
  channel.srvByMgmt = true;

  const Change change{link, channel, request};
  const U8 status = change.status();
  if (status > kOutOfService) {
    return logFault(14799, status, "inPrcSrvEvnt() failed, invalid channel status value.");
  }
  if (channel.dChnl && status != kInService) return kFailed;

  if (status == kInService) {
    requestInService(change);
  } else if (status == kMaintenance) {
    requestMaintenance(change);
  } else if (!link.isRestarting() && !ctld->isRestarting()) {
    requestOutOfService(change);
  } else {
    // The end of the restart tells the peer.
    channel.srvStat = kOutOfService;
    channel.state = OutOfService;
  }
  return kOk;
}

Result inPrcSrvReq(InCb& link, InBChan& channel, const ServiceMsg& service) {
  if (channel.state == Deleted) {
    return refuseMaintenance(link, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST, static_cast<U8>(channel.chnl));
  }
  if (channel.srvPend) stop(channel, ChannelTimer::T332);

  const Change change{link, channel, service};
  const U8 status = change.status();
  if (status > kOutOfService) {
    return logFault(14796, status, "inPrcSrvReq() failed, invalid channel status.");
  }

  switch (channel.state) {
    case Idle: answer(change, changeIdle(channel, status)); break;
    case InUse: changeInUse(change); break;
    case OutOfService: answer(change, changeOutOfService(channel, status)); break;
    case OutOfServiceUnsettled: answer(change, changeUnsettledOutOfService(channel, status)); break;
    case Maintenance: answer(change, changeMaintenance(channel, status)); break;
    case MaintenanceUnsettled: answer(change, changeUnsettledMaintenance(channel, status)); break;
    case Deleted: break;
  }
  return kOk;
}

Result inPrcSrvAck(InCb& link, InBChan& channel, const ServiceAckMsg& acknowledgement) {
  const Change change{link, channel, acknowledgement};
  const U8 status = change.status();
  if (leavesOursUnanswered(channel, status)) return kOk;
  stopEvery(channel, ChannelTimer::T332);

  if (status > kOutOfService) {
    logFault(14802, status, "inPrcSrvAck() failed, invalid channel status value.");
    return kOk;
  }
  if (!channel.srvPend) return acknowledgedUnasked(change);

  if (status == kInService) {
    acknowledgedInService(change);
  } else if (status == kMaintenance) {
    acknowledgedMaintenance(change);
  } else {
    acknowledgedOutOfService(change);
  }
  return kOk;
}

}  // namespace qvl
