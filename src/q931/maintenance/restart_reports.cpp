// Telling call control of restarts, and of the state of a data link.
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

void nameOneChannel(IeChnlId& chnlId, U8 channel) {
  include(chnlId);
  set(chnlId.codingStd, QVL_CODING_ITU);
  set(chnlId.nmbMap, QVL_CHAN_BY_NUMBER);
  set(chnlId.chanType, QVL_CHAN_TYPE_B);
  setOctet(chnlId.chanNmbSlotMap, channel);
}

}  // namespace

Result inGenRstInd(InCb& link, U8 evtType, U16 value, const RestartMsg& restart) {
  const InPcb& interface = *link.interface;
  forEachListeningSap(interface, [&](InTSap& sap) {
    auto event = eventFrom<RstEvnt>(restart, sap.swtch);
    if (evtType == QVL_RESTART_IND_CHANNEL) nameOneChannel(event.chnlId, static_cast<U8>(value));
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
  link.rstCfmPend = false;
  return kOk;
}

}  // namespace qvl
