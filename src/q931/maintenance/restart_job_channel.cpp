// The peer's restart of one B channel.
#include "q931/call/channel/identification.h"
#include "q931/call/channel/selection.h"
#include "q931/core/cause.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart_steps.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

using enum InBChanState;

// A number of the national channel type that needs more than seven bits takes two octets.
constexpr U8 kFirstLongNumber = 128;

// The RESTART may have named many channels; its acknowledgement names this one.
void narrowToChannel(RestartAckMsg& acknowledgement, U8 number) {
  IeChnlId& chnlId = acknowledgement.chnlId;
  const bool national = hasValue(chnlId.chanType, QVL_CHAN_TYPE_NATIONAL);
  nameByNumber(chnlId, national ? QVL_CHAN_TYPE_NATIONAL : QVL_CHAN_TYPE_B, number);
  if (national && number >= kFirstLongNumber) {
    const std::array octets{static_cast<U8>(number / 2), static_cast<U8>(number % 2)};
    setOctets(chnlId.chanNmbSlotMap, octets);
  }
  set(acknowledgement.restartInd.rstClass, QVL_RESTART_CLASS_CHANNELS);
}

// The peer's RESTART has crossed ours, and does for its acknowledgement.
Result crossOwnRestart(InCb& link, InBChan& channel) {
  const auto number = static_cast<U8>(channel.chnl);
  RestartAckMsg acknowledgement = echoOfRestart(link);
  narrowToChannel(acknowledgement, number);
  sendEcho(link, acknowledgement);
  abandonOwnRestart(channel);
  makeIdle(channel);

  RstEvnt event = receivedRestart(link);
  nameByNumber(event.chnlId, QVL_CHAN_TYPE_B, number);
  if (confirmChannelRestart(link, channel, event)) return kOk;
  return inGenAlarm(alarms::kSapUnusable, channel.srvSpId);
}

void returnToService(InCb& link, const InCtldPcb& ctld, InBChan& channel) {
  makeIdle(channel);

  SrvEvnt event{};
  include(event.chgStatus);
  set(event.chgStatus.newStatus, QVL_CHANGE_STATUS_IN_SERVICE);
  set(event.chgStatus.pref, QVL_CHANGE_PREF_CHANNEL);
  inFillChnlId(ctld.intfId, event.chnlId, true, static_cast<U8>(channel.chnl));
  set(event.chnlId.prefExc, QVL_CHAN_PREFERRED);
  if (!link.interface->nfas) nameNoInterface(event.chnlId);
  inGenSrvEvnt(link, event);
}

// This and the next are for a channel without a call. True if the acknowledgement is due.
bool settleService(InCb& link, const InCtldPcb& ctld, InBChan& channel) {
  if (channel.srvPend) {
    abandonService(channel);
    makeIdle(channel);
  }
  if (isWithheld(channel)) announceWithheld(link, ctld, channel, NameInterface::UnlessOwn);
  return channel.state == Idle;
}

bool freeChannel(const InCb& link, InBChan& channel) {
  if (channel.state == InUse) makeIdle(channel);
  if (!link.isNetwork()) channel.rstMark = 0;
  return true;
}

Result finish(InCb& link, const InCtldPcb& ctld, U8 number, bool acknowledges) {
  RestartAckMsg acknowledgement = echoOfRestart(link);
  if (ctld.isPrimaryRate()) narrowToChannel(acknowledgement, number);
  const bool sent = acknowledges && sendEcho(link, acknowledgement) == kOk;
  inGenRstInd(link, QVL_RESTART_IND_CHANNEL, number, receivedRestart(link));
  if (sent) inGenRstAckCfm(link, acknowledgement);
  return kOk;
}

}  // namespace

Result runChannelJob(InCb& link, InCtldPcb& ctld, InBChan& channel) {
  const auto number = static_cast<U8>(channel.chnl);
  if (channel.state == Deleted) {
    return refuseMaintenance(link, missingChannelCause(link.swtch), number);
  }
  if (link.isRestarting()) return kOk;
  if (ctld.isRestarting()) return inRstAck4Col(link, &ctld);
  if (awaitsRestartAck(channel)) return crossOwnRestart(link, channel);
  if (channel.rstMark == kChannelRestartReceived) return kOk;

  if (isUnsettled(channel)) returnToService(link, ctld, channel);
  if (channel.ntc != nullptr) {
    return finish(link, ctld, number, !inRstJobCall(channel, InRstJobKind::Channel));
  }
  if (!restartSettlesService(link) || channel.dChnl) {
    return finish(link, ctld, number, freeChannel(link, channel));
  }

  // We are taking the channel out of service: the peer hears that again, and nothing else.
  if (channel.srvPend && channel.srvStat != QVL_CHANGE_STATUS_IN_SERVICE) {
    announceWithheld(link, ctld, channel, NameInterface::Always);
    return kOk;
  }
  return finish(link, ctld, number, settleService(link, ctld, channel));
}

}  // namespace qvl
