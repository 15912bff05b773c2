// The manager's actions on B channels, and the restarts that it orders.
#include "q931/call/channel/identification.h"
#include "q931/call/channel/selection.h"
#include "q931/codec/catalogue/values.h"
#include "q931/core/lookup.h"
#include "q931/core/management/control.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

// The variants whose codec has SERVICE. Variant 2 has none: a channel that waited for the answer
// to a SERVICE that could not go stayed out of service for good.
constexpr VariantSet kTellsPeerOfChannelStatus{3, 4, 6};

Reason refuseWithoutSignalling(const InCtldPcb& ctld) {
  inGenAlarm(alarms::kNoSignallingLink, ctld.ctldId);
  return QVL_REASON_FAILED;
}

// A channel comes back into service only when the peer has acknowledged that.
void requestStatus(InCb& link, const InCtldPcb& ctld, InBChan& channel, bool enable) {
  using enum InBChanState;
  if (!enable) {
    channel.state = OutOfService;
  } else if (channel.state == OutOfService) {
    channel.state = OutOfServiceUnsettled;
  } else if (channel.state == Maintenance) {
    channel.state = MaintenanceUnsettled;
  }
  stopEvery(channel, ChannelTimer::T332);
  channel.srvByMgmt = true;
  channel.srvStat = enable ? QVL_CHANGE_STATUS_IN_SERVICE : QVL_CHANGE_STATUS_OUT_OF_SERVICE;
  channel.srvPend = true;
  channel.srvCnt = 1;

  IeChnlId chnlId{};
  inPrepSrvChnlId(link, ctld, chnlId);
  setOctet(chnlId.chanNmbSlotMap, static_cast<U8>(channel.chnl));
  inGenSrvReq(link, channel, chnlId, channel.srvStat);
}

void changeStatus(InCb& link, const InPcb& interface, const InCtldPcb& ctld, InBChan& channel,
                  bool enable) {
  if (kTellsPeerOfChannelStatus.has(interface.swtch)) {
    channel.srvSpId = interface.fixSpId;
    requestStatus(link, ctld, channel, enable);
  } else if (!enable) {
    channel.state = InBChanState::OutOfService;
  } else {
    makeIdle(channel);
  }
}

// In a group a RESTART goes on the active D channel, whichever the request names.
InCb* linkForRestart(const InPcb& interface, InCb* named) {
  const bool usable =
      named != nullptr && (!interface.nfas || named->bkupState == InDChBkupState::Active);
  return usable ? named : inGetSigCb(interface);
}

// The interface is named exclusive, as the repetitions at T316, our opening restarts and our
// acknowledgements name it: the RESTART is for what it names alone, and its repetitions repeat it
// (Q.931 5.5.1), so they must name the same.
IeChnlId wholeInterface(const InCtldPcb& ctld) { return restartedInterfaceChnlId(ctld); }

// In a group the channel is named exclusive, as the repetitions at T316C name it.
IeChnlId oneChannel(const InCtldPcb& ctld, U8 chnl) {
  IeChnlId chnlId = wholeInterface(ctld);
  if (!ctld.nfas) set(chnlId.prefExc, QVL_CHAN_PREFERRED);
  set(chnlId.infoChanSel, QVL_CHAN_SEL_INDICATED);
  set(chnlId.intType, QVL_INT_TYPE_PRIMARY);
  nameByNumber(chnlId, QVL_CHAN_TYPE_B, chnl);
  return chnlId;
}

}  // namespace

Reason inDisEnbChan(InCtldPcb& ctld, const InPcb& interface, U8 chnl, U8 action) {
  InCb* link = inGetSigCb(interface);
  if (link == nullptr) return refuseWithoutSignalling(ctld);

  const bool enable = action == QVL_ACTION_ENABLE;
  if (chnl == QVL_Q931_ALL_CHANNELS) {
    for (InBChan& channel : ctld.bChan) {
      if (!channel.dChnl) changeStatus(*link, interface, ctld, channel, enable);
    }
    return kDone;
  }

  InBChan* channel = findChannel(ctld, chnl);
  if (channel == nullptr) {
    return refuse(QVL_Q931_REASON_INVALID_CHANNEL, 14289, chnl,
                  "inDisEnbChan() failed, unable to access BChannel.");
  }
  if (channel->dChnl) return kDone;
  changeStatus(*link, interface, ctld, *channel, enable);
  inGenLmStaInd(enable ? alarms::kChannelEnabled : alarms::kChannelDisabled, QVL_Q931_KIND_CHANNEL,
                ctld.ctldId, chnl);
  return kDone;
}

Reason inDelAddChan(const InCtldPcb& ctld, U8 chnl, U8 action) {
  using enum InBChanState;
  if (InBChan* channel = findChannel(ctld, chnl); channel != nullptr && !channel->dChnl) {
    const InBChanState state = channel->state;
    const bool adds = action == QVL_Q931_ACTION_ADD_CHANNEL;
    if (adds ? state == Deleted : state == Idle || state == OutOfService) {
      channel->state = adds ? OutOfService : Deleted;
      // Our SERVICE is not repeated for a channel that we no longer have: its enable asks afresh.
      stopEvery(*channel, ChannelTimer::T332);
      channel->srvPend = false;
      return kDone;
    }
  }
  return refuse(QVL_Q931_REASON_INVALID_CHANNEL, 14291, chnl,
                "inDelAddChan() failed, unable to access BChannel.");
}

Reason inCntrlRstInt(const InPcb& interface, InCtldPcb& ctld, U8 ces) {
  InCb* named = nullptr;
  if (const Reason refusal = InGetCb(ctld, interface, ces, named)) return refusal;
  InCb* link = linkForRestart(interface, named);
  if (link == nullptr) return refuseWithoutSignalling(ctld);

  RestartMsg restart = restartOfClass(QVL_RESTART_CLASS_INTERFACE);
  if (inRstReqInt(ctld, *link, QVL_RESTART_REQ_SEND, restart) == kAlreadyRestarting) {
    return kAlreadyRestarting;
  }
  restart.chnlId = wholeInterface(ctld);
  if (!restartAwaitsLink(ctld)) sendAndIndicateRestart(*link, ctld, restart);
  keepFirstRestart(ctld, restart);
  return kDone;
}

Reason inCntrlRstChnl(InPcb& interface, InCtldPcb& ctld, InCb* named, U8 chnl) {
  InTSap* sap = interface.fixTSap ? findSap(interface.fixSpId) : nullptr;
  if (sap == nullptr) return QVL_REASON_INVALID_SAP;
  InBChan* channel = findChannel(ctld, chnl);
  if (channel == nullptr) return QVL_Q931_REASON_INVALID_CHANNEL;
  InCb* link = linkForRestart(interface, named);
  if (link == nullptr) return refuseWithoutSignalling(ctld);

  const bool exempt = interface.intfType == InIntfType::User;
  if (inRstReqBChan(*channel, *link, *sap, ctld, QVL_RESTART_REQ_SEND, exempt) ==
      kAlreadyRestarting) {
    return kAlreadyRestarting;
  }
  RestartMsg restart = restartOfClass(QVL_RESTART_CLASS_CHANNELS);
  restart.chnlId = oneChannel(ctld, chnl);
  if (channelRestartAwaitsLink(*link, ctld, *channel)) return kDone;
  sendAndIndicateRestart(*link, ctld, restart);
  return kDone;
}

Reason inCntrlRstAll(S16 sapId, U8 ces) {
  InCtldPcb* ctld = nullptr;
  InPcb* interface = nullptr;
  if (const Reason refusal = inGetPcb(sapId, ctld, interface)) return refusal;
  // The RESTART would go without its Restart indicator, and the calls would end here alone.
  if (!catalogue::kRestartClasses[interface->swtch].has(QVL_RESTART_CLASS_ALL_INTERFACES)) {
    return QVL_REASON_INVALID_ACTION;
  }
  InCb* named = nullptr;
  InGetCb(*ctld, *interface, ces, named);
  if (named == nullptr) return QVL_REASON_INVALID_SAP;
  // The group's interfaces are restarted where their calls are: a standby D channel carries none,
  // and the peer drops a RESTART on it.
  InCb* link = linkForRestart(*interface, named);
  if (link == nullptr) return refuseWithoutSignalling(*ctld);

  if (inRstReqAllInt(*link, QVL_RESTART_REQ_SEND) != kOk) return QVL_REASON_FAILED;
  RestartMsg restart = restartOfClass(QVL_RESTART_CLASS_ALL_INTERFACES);
  sendAndIndicateRestart(*link, *ctld, restart);
  return kDone;
}

}  // namespace qvl
