// The peer's restart of a whole interface, whose calls are cleared a batch at a time.
#include "q931/call/channel/selection.h"
#include "q931/core/generators.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/management/teardown.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart_steps.h"

namespace qvl {
namespace {

// The acknowledgement waits for the disconnect indications, but not for the release requests.
constexpr VariantSet kAcknowledgesOnceIndicated{6};

constexpr U8 kWholeBatch = 0;  // a batch without limit

// Whether call control has yet to hear that the channel's call is over.
bool needsDisconnect(const InBChan& channel) {
  const InNtc* call = channel.ntc;
  return channel.rstMark != 0 && call != nullptr && call->tsap != nullptr &&
         !call->isIn(CallState::DisconnectRequest, CallState::DisconnectIndication);
}

struct Batch {
  int indicated = 0;
  bool full = false;
  bool reachedEnd = true;
};

// A batch size of 0 sets no limit. Nor has basic rate one: it is back in service at once, and no
// second batch would follow.
Batch disconnectBatch(const InCtldPcb& ctld, U8 size) {
  Batch batch;
  for (const InBChan& channel : ctld.bChan) {
    if (batch.full) {
      batch.reachedEnd = false;
      break;
    }
    if (!needsDisconnect(channel)) continue;
    inGenDiscInd(Call(*channel.ntc), channel.ntc->cause);
    batch.full = ++batch.indicated == size && !ctld.isBasicRate();
  }
  return batch;
}

// The peer's RESTART has crossed ours, and does for its acknowledgement.
Result crossOwnRestart(InCb& link, InCtldPcb& ctld) {
  const InPcb& interface = *link.interface;
  stopEvery(ctld, CtldTimer::T316);
  for (InBChan& channel : ctld.bChan) {
    if (channel.state == InBChanState::Deleted) continue;
    abandonOwnRestart(channel);
    channel.rstMark = 0;
    if (!isWithheld(channel)) makeIdle(channel);
  }

  if (!interface.rstNoDone) {
    ctld.rstFlg = 0;
    inGenRstAck(link, &ctld, RestartAckKind::Interface);
  }
  if (!interface.nfas) {
    link.state = InCbState::Up;
    ctld.state = InCtldState::InService;
    if (interface.rstNoDone) inGenRstAck(link, &ctld, RestartAckKind::AllInterfaces);
    announceAllWithheld(link, ctld, NameInterface::UnlessOwn);
  }
  reportRestartDone(link);
  return kOk;
}

// The restart of the interface takes the place of whatever was under way for the channel, but for
// our SERVICE: one that went before the RESTART reached us may reach the peer after its restart,
// and so outlast it there, and it goes on at its T332 until the peer answers it. Abandoned, it left
// the peer with the channel out of service for good.
void overtakeProcedures(InBChan& channel) {
  if (awaitsRestartAck(channel)) {
    abandonOwnRestart(channel);
    makeIdle(channel);
  }
  if (channel.rstMark == kChannelRestartReceived) channel.rstMark = kInterfaceRestartReceived;
}

// Returns the number of channels whose calls wait for call control.
int clearChannels(const InCtldPcb& ctld) {
  int waiting = 0;
  idleUnsettledChannels(ctld);
  // The job looks for the restart's end itself, once it has met every call: a call that it ends
  // meanwhile leaves no mark that would have the end looked for before.
  for (InBChan& channel : ctld.bChan) {
    channel.rstMark = static_cast<U8>(channel.rstMark & ~kInterfaceRestartReceived);
  }
  for (InBChan& channel : ctld.bChan) {
    if (channel.ntc != nullptr) {
      if (inRstJobCall(channel, InRstJobKind::Interface)) ++waiting;
    } else if (channel.state == InBChanState::Idle) {
      channel.rstMark = 0;
    }
  }
  return waiting;
}

// Basic rate is back in service at once.
void acknowledgeAtOnce(InCb& link, InCtldPcb& ctld) {
  inGenRstAck(link, &ctld, RestartAckKind::Interface);
}

}  // namespace

Result runInterfaceJob(InCb& link, InCtldPcb& ctld) {
  const InPcb& interface = *link.interface;
  if (!ctld.isRestarting()) {
    std::ranges::for_each(ctld.bChan, overtakeProcedures);
  } else if (isRunning(ctld, CtldTimer::T316)) {
    return crossOwnRestart(link, ctld);
  }
  ctld.state = InCtldState::Restarting;
  if (ctld.isBasicRate()) acknowledgeAtOnce(link, ctld);

  const int waiting = clearChannels(ctld);
  const Batch batch = disconnectBatch(ctld, interface.discBatch);
  if (batch.full && waiting > batch.indicated && !isRunning(ctld, CtldTimer::Pacing)) {
    inStartCtldPcbTmr(CtldTimer::Pacing, ctld);
  }
  if (interface.rstNoDone) return kOk;
  inGenRstInd(link, QVL_RESTART_IND_INTERFACE, 0, receivedRestart(link));

  const bool done = kAcknowledgesOnceIndicated.has(interface.swtch)
                        ? batch.reachedEnd && waiting == batch.indicated
                        : waiting == 0;
  if (done && ctld.isRestarting()) {
    inGenRstAck(link, &ctld, RestartAckKind::Interface);
    announceAllWithheld(link, ctld, NameInterface::UnlessOwn);
  }
  return kOk;
}

// The link's terminal has gone out of service, taken out by the network or at its own request, by a
// management information message, which is no RESTART: that terminal's calls end as in a restart
// of the interface, while the other terminals of the bus keep theirs, nothing is acknowledged, and
// a restart of ours goes on. Nor is the interface restarting, so no pacing timer would tell the
// calls of a second batch: call control hears of them all at once.
Result runTerminalJob(InCb& link, InCtldPcb& ctld) {
  for (InBChan& channel : ctld.bChan) {
    if (channel.ntc != nullptr && channel.ntc->cb == &link) {
      inRstJobCall(channel, InRstJobKind::Terminal);
    }
  }
  disconnectBatch(ctld, kWholeBatch);
  if (!link.interface->rstNoDone) {
    inGenRstInd(link, QVL_RESTART_IND_INTERFACE, 0, receivedRestart(link));
  }
  return kOk;
}

// Time for the next batch.
Result inCtldPcbTmrDisc(InCtldPcb& ctld) {
  if (ctld.state == InCtldState::InService) return inGenAlarm(alarms::kRestartPending, ctld.ctldId);
  const InPcb* interface = findSignallingInterface(ctld);
  if (interface == nullptr) return kFailed;
  if (disconnectBatch(ctld, interface->discBatch).indicated == 0) return kOk;
  return inStartCtldPcbTmr(CtldTimer::Pacing, ctld);
}

// The time for clearing the calls of all interfaces is up.
Result inCbTmrRstAck(InCb& link) {
  // A deletion of the link that waited for the acknowledgement goes once the expiry is over.
  deleteWhenDue(link);
  if (link.state == InCbState::Down) return inGenAlarm(alarms::kInvalidLinkState, link.suId);

  const InterfaceList members = interfacesOf(*link.interface);
  for (InCtldPcb* member : members) {
    // Our own RESTART of the interface, asked for once the wait had begun again on a link that the
    // host took down and back, goes on under T316 until its acknowledgement. Put in service, the
    // interface left its link restarting, and the peer's RESTART that crossed ours then went as one
    // on an interface at rest, whose end stopped T316: the link stayed restarting for good.
    if (!member->isRestarting() || !isRunning(*member, CtldTimer::T316)) {
      member->state = InCtldState::InService;
    }
    std::ranges::for_each(member->bChan, releaseCallOn);
  }
  inGenRstAck(link, nullptr, RestartAckKind::AllInterfaces);

  if (restartElectsDChannel(link)) return inActvInt(link);
  if (!link.interface->nfas) return kOk;
  for (const InCtldPcb* member : members) {
    announceAllWithheld(link, *member, NameInterface::UnlessOwn);
  }
  return kOk;
}

}  // namespace qvl
