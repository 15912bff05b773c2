#include "q931/core/link/data_link.h"

#include "q931/core/generators.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart.h"

namespace qvl {

void requestLink(InCb& link) {
  // A link to be deleted is wanted only for its calls. Without one it goes once the procedure
  // that freed the last has ended.
  if (link.delPend && !link.hasCalls()) {
    link.state = InCbState::Down;
    return;
  }
  link.state = InCbState::Establishing;
  // The supervision of a release that we asked for ends with the request for the link: it would
  // send the release again to the link being established, and at last take that link for released.
  // So does a disable's claim on the release: a link had again is no longer the one disabled, and a
  // later release of it, for its partner, keeps its DLSAP. The release is no longer ours to
  // wait for.
  link.relRetry = 0;
  link.peerRefused = false;
  link.disabledByHost = link.releasing = false;
  stopEvery(link, LinkTimer::ReleaseRetry);
  superviseEstablishment(link);
  // LAPD takes the request only on a bound SAP. Until then the link waits, and the bind confirm
  // makes the request.
  if (link.interface->state != InPcbState::Bound) return;
  InLiDatConReq(&link.pst, link.lnkNmb, kCallControlSapi, link.ces);
}

// A D channel of a group that is lost with its calls is asked for again, and lost again, each time
// that the other's take-over is given up: begun again each time, TCON would never run out, and the
// calls, with a clearing that waits for the link, would stay for good.
void superviseEstablishment(InCb& link) {
  if (link.hasCalls() && isRunning(link, LinkTimer::TCon)) return;
  inStartCbTmr(LinkTimer::TCon, link);
}

void establishLink(InCb& link) {
  if (link.heldDownByHost) return;
  if (link.interface->nfas) link.bkupState = InDChBkupState::Establishing;
  requestLink(link);
}

void requestRelease(InCb& link, ReleaseReason reason) {
  link.relRetry = 0;
  link.peerRefused = reason != ReleaseReason::Normal;
  link.releasing = true;
  inStartCbTmr(LinkTimer::ReleaseRetry, link);
  const Result posted =
      InLiDatDiscReq(&link.pst, link.lnkNmb, kCallControlSapi, link.ces, raw(reason));
  // A request that could not be posted is not answered, and without its supervision nothing asks
  // for it again.
  if (posted != kOk && !isRunning(link, LinkTimer::ReleaseRetry)) endUnheardRelease(link);
}

void withdrawLinkRequest(InCb& link) {
  link.withdrawn = true;  // before the request, whose confirm may come within it
  const Result posted = InLiDatDiscReq(&link.pst, link.lnkNmb, kCallControlSapi, link.ces,
                                       raw(ReleaseReason::Normal));
  if (posted != kOk) link.withdrawn = false;
}

void refusePeerOnceReleased(InCb& link) {
  if (link.interface->unboundFromLapd) return;
  InLiDatDiscReq(&link.pst, link.lnkNmb, kCallControlSapi, link.ces,
                 raw(DatRelReqReason::RefuseOnceReleased));
}

void requestBind(InPcb& interface) {
  interface.state = InPcbState::Binding;
  interface.unboundFromLapd = false;
  inStartPcbTmr(PcbTimer::Bind, interface);
  InLiDatBndReq(&interface.pst, interface.suId, interface.lnkNmb, kCallControlSapi);
}

// A bind under way is withdrawn, not given up: its confirm, if it comes, finds the interface
// unbound, and its supervision would report a bind that failed.
void requestUnbind(InPcb& interface) {
  interface.state = InPcbState::Unbound;
  stopEvery(interface, PcbTimer::Bind);
  if (interface.unboundFromLapd) return;
  interface.unboundFromLapd = InLiDatUbndReq(&interface.pst, interface.lnkNmb, kCallControlSapi,
                                             raw(ReleaseReason::Normal)) == kOk;
}

void reportLinkUp(const InCb& link) {
  inGenLmStaInd(alarms::kLinkUp, QVL_Q931_KIND_INTERFACE, link.suId);
}

void reportLinkDown(const InCb& link) {
  inGenLmStaInd(alarms::kLinkDown, QVL_Q931_KIND_INTERFACE, link.suId);
}

void reportLinkUnavailable(InCb& link) {
  // The host has already given up a link that it deleted.
  if (link.rstCfmPend || link.delPend) return;
  reportLinkDown(link);
  inGenRstCfm(link, QVL_RESTART_CFM_LINK_DOWN);
  link.rstCfmPend = true;
}

InCb* partnerOf(const InPcb& interface) { return inGetCBPtr(interface.partnerId(), 0); }

Result inChkDatLnk(InCb& link, InNtc* call) {
  switch (link.state) {
    case InCbState::Establishing: return kOk;
    case InCbState::Up: return call != nullptr ? inGenRelClw(Call(*call), call->cause) : kOk;
    case InCbState::Down: requestLink(link); return kOk;
    default: return logFault(14367, raw(link.state), "inChkDatLnk() failed, invalid state.");
  }
}

}  // namespace qvl
