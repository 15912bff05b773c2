/*
 * Fills one RESTART in place and passes that same body, after adjustment, to both the peer and the
 * indication for call control.
 */
#include "q931/core/link/link_restart.h"

#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"

namespace qvl {

void sendOpeningRestart(InCb& link, InCtldPcb& ctld, U8 rstClass) {
  Pdu pdu = emptyPdu(Msg::Restart);
  RestartMsg& restart = pdu.body.restart;
  include(restart.restartInd);
  set(restart.restartInd.rstClass, rstClass);
  // With the class for all interfaces, the channel identification reaches the adjustment as
  // emptyPdu left it.
  if (rstClass == QVL_RESTART_CLASS_INTERFACE) restart.chnlId = interfaceChnlId(ctld);
  inAdjRstChnlId(*link.interface, ctld, restart.restartInd, restart.chnlId);

  inStartCtldPcbTmr(CtldTimer::T316, ctld);
  send(link, globalHeader(link, Msg::Restart), pdu);
  inGenRstInd(link, QVL_RESTART_IND_SENT, 0, restart);
}

}  // namespace qvl
