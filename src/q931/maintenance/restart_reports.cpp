// Telling call control of restarts, and of the state of a data link.
#include "q931/call/channel/identification.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/maintenance/restart_steps.h"

namespace qvl {
namespace {

// Restart events go up to call control here, one call per listening SAP, with a received message
// converted afresh for each SAP's own variant. A channel's confirm goes instead to the one SAP
// recorded on the channel, and only while its srvByMgmt mark is set.
constexpr VariantSet kConfirmsOwnAcknowledgement{6};

}  // namespace

Result inGenRstInd(InCb& link, U8 evtType, U16 value, const RestartMsg& restart) {
  const InPcb& interface = *link.interface;
  forEachListeningSap(interface, [&](InTSap& sap) {
    auto event = eventFrom<RstEvnt>(restart, sap.swtch);
    // Only a channel indication reads the value, as a channel number that replaces the
    // identification the peer sent.
    if (evtType == QVL_RESTART_IND_CHANNEL) {
      include(event.chnlId);
      nameByNumber(event.chnlId, QVL_CHAN_TYPE_B, static_cast<U8>(value));
    }
    InUiIntRstInd(&sap.pst, sap.suId, &event, interface.suId, link.ces, evtType);
  });
  return kOk;
}

Result inGenRstCfm(InCb& link, U8 evtType) {
  if (!link.dlcOpt) return kOk;
  forEachListeningSap(*link.interface, [&](InTSap& sap) {
    RstEvnt event{};
    InUiIntRstCfm(&sap.pst, sap.suId, &event, link.suId, link.ces, evtType);
  });
  // Cleared even if no SAP was listening, but left alone when dlcOpt is off.
  link.rstCfmPend = false;
  return kOk;
}

void inGenRstAckCfm(InCb& link, const RestartAckMsg& acknowledgement) {
  if (!kConfirmsOwnAcknowledgement.has(link.swtch)) return;
  forEachListeningSap(*link.interface, [&](InTSap& sap) {
    auto event = eventFrom<RstEvnt>(acknowledgement, sap.swtch);
    InUiIntRstCfm(&sap.pst, sap.suId, &event, link.suId, link.ces, QVL_RESTART_CFM_ACTIVATED);
  });
}

void reportRestartDone(InCb& link) {
  reportLinkUp(link);
  inGenRstCfm(link, QVL_RESTART_CFM_LINK_UP);
}

bool confirmChannelRestart(InCb& link, InBChan& channel, const RstEvnt& message) {
  if (!channel.srvByMgmt) return true;
  InTSap* sap = findSap(channel.srvSpId);
  // The mark stays set here, so a later call can still deliver the confirm.
  if (sap == nullptr || !sap->isBound()) return false;

  // One request yields one confirm: a repeated call returns true and sends nothing.
  channel.srvByMgmt = false;
  auto event = eventFrom<RstEvnt>(message, sap->swtch);
  InUiIntRstCfm(&sap->pst, sap->suId, &event, link.suId, link.ces, QVL_RESTART_CFM_CHANNEL);
  return true;
}

}  // namespace qvl
