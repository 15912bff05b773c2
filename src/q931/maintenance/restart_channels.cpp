// What the restart procedures do to the record of a B channel.
#include "q931/call/channel/selection.h"
#include "q931/core/generators.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart_steps.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

// Updates the restart, service and call state in a B channel's record, for one channel or for each
// one on an interface that qualifies. superviseRestart marks the channel and starts T316C;
// abandonOwnRestart undoes that and clears the count. Withheld channels are announced to the peer
// one by one through inGenSrvReq.
constexpr VariantSet kRestartFreesEveryChannel{18};

void idleEveryChannel(const InCtldPcb& ctld) {
  for (InBChan& channel : ctld.bChan) makeIdle(channel);
}

}  // namespace

void superviseRestart(InBChan& channel) {
  channel.rstMark = kRestartSent;
  channel.rstLead = channel.chnl;
  // A run still going is stopped first, since inGenRstBChan comes here for each RESTART it builds.
  stopEvery(channel, ChannelTimer::T316C);
  inStartBChTmr(ChannelTimer::T316C, channel);
}

void abandonOwnRestart(InBChan& channel) {
  // A channel that awaits no acknowledgement is left as it is, so a mark from the peer's restart
  // survives; a caller that wants it gone clears rstMark itself.
  if (!awaitsRestartAck(channel)) return;
  stopEvery(channel, ChannelTimer::T316C);
  channel.rstMark = 0;
  channel.rstCnt = 0;
}

void abandonService(InBChan& channel) {
  stopEvery(channel, ChannelTimer::T332);
  // The channel's state stays as it was; settleService calls makeIdle after this.
  channel.srvPend = false;
}

void releaseCallOn(InBChan& channel) {
  if (channel.ntc != nullptr) inGenRelInd(*channel.ntc, QVL_CAUSE_NORMAL_CLEARING);
}

void idleUnsettledChannels(const InCtldPcb& ctld) {
  for (InBChan& channel : ctld.bChan) {
    if (isUnsettled(channel)) makeIdle(channel);
  }
}

void inMkBChnAvailable(const InPcb& interface, const InCtldPcb& ctld, U8 rstClass) {
  // Other variants return before the class is looked at, so an invalid rstClass is logged only for
  // variant 18.
  if (!kRestartFreesEveryChannel.has(interface.swtch)) return;
  if (rstClass == QVL_RESTART_CLASS_INTERFACE) {
    idleEveryChannel(ctld);
  } else if (rstClass == QVL_RESTART_CLASS_ALL_INTERFACES) {
    for (const InCtldPcb* member : interfacesOf(interface)) idleEveryChannel(*member);
  } else {
    logFault(14445, rstClass, "inMkBChnAvailable() failed, invalid intType.");
  }
}

void announceWithheld(InCb& link, const InCtldPcb& ctld, InBChan& channel, NameInterface naming) {
  // Without a group the peer has no identifier for the interface, which goes without saying.
  const IeChnlId chnlId = naming == NameInterface::Always && ctld.nfas
                              ? oneChannelId(ctld, channel)
                              : serviceChnlId(link, ctld, channel);
  // A withheld channel in any state but Maintenance is announced as out of service.
  const bool maintained = channel.state == InBChanState::Maintenance;
  inGenSrvReq(link, channel, chnlId,
              maintained ? QVL_CHANGE_STATUS_MAINTENANCE : QVL_CHANGE_STATUS_OUT_OF_SERVICE);
}

void announceAllWithheld(InCb& link, const InCtldPcb& ctld, NameInterface naming) {
  if (!kAnnouncesWithheldChannels.has(link.swtch)) return;
  for (InBChan& channel : ctld.bChan) {
    if (isWithheld(channel)) announceWithheld(link, ctld, channel, naming);
  }
}

}  // namespace qvl
