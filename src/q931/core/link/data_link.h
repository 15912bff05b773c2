// Bringing data links up and down, and reporting it.
#pragma once

#include "interfaces/dat/dat.h"
#include "q931/core/call_block.h"

namespace qvl {

// A D channel of a group becomes active by an exchange of SERVICE.
constexpr VariantSet kActivatesWithService{4, 6, 18};
// A take-over that T332I gives up leaves the calls of the D channel that was lost for its return.
constexpr VariantSet kKeepsCallsAfterFailedSwitchOver{18};

// The `reason` of a release request. A link that we disable, delete or give up is refused to the
// peer until we ask for it again, and what LAPD's window still holds back on it, such as the
// clearing of its calls, goes out before its DISC: the peer would keep the calls whose clearing
// LAPD discarded. The repetition at tDiscRetry discards it: a peer that has not opened the window
// by then is not taking it.
enum class ReleaseReason : S16 {
  Normal = raw(DatRelReqReason::Normal),
  Disabled = raw(DatRelReqReason::RefuseOnceSent),
  DisabledAtOnce = raw(DatRelReqReason::Refuse),
};

// A terminal on a shared line asks for its link only when it has something to send.
inline bool establishesOnDemand(const InPcb& interface) {
  return !interface.isNetwork() && interface.p2mp;
}

// Asks LAPD for the link, under TCON; on an interface that is not bound, once the bind is
// confirmed. The caller sets `bkupState`.
void requestLink(InCb& link);
// Starts TCON, but for a link whose calls wait for it already: the run under way limits their wait.
void superviseEstablishment(InCb& link);
// The same, and an NFAS link takes the role of one that is being established. One that the host
// holds down is not asked for.
void establishLink(InCb& link);
// Asks LAPD to release the link, under the release retry timer. The caller sets the link's states.
void requestRelease(InCb& link, ReleaseReason reason);
// Asks LAPD to give up establishing the link, unsupervised: nothing awaits its confirm.
void withdrawLinkRequest(InCb& link);
// LAPD leaves the link up for the calls that it still carries, and refuses the peer's SABM(E) once
// the link has been released, until the link is asked for again.
void refusePeerOnceReleased(InCb& link);

// Each sets the interface's state and sends the request; a bind is supervised. LAPD deletes the
// DLSAP that is unbound, so an interface is unbound from it once until it is bound again; an
// unbind that could not be posted does not count.
void requestBind(InPcb& interface);
void requestUnbind(InPcb& interface);

// Unbinds the interface of a link that is being released, and ends the release as its confirm
// would.
Result unbindDuringRelease(InCb& link);
// A release that LAPD never got, and that nothing asks for again, ends as the last expiry of its
// supervision would: once the running procedure is over, and has set the link's states.
void endUnheardRelease(const InCb& link);

// Tell the layer manager, whatever `dlcOpt` says.
void reportLinkUp(const InCb& link);
void reportLinkDown(const InCb& link);
// The link could not be had: the layer manager and call control hear of it once, until it is had.
void reportLinkUnavailable(InCb& link);

// Without TCON a link that cannot be had is not asked for again.
inline bool hasTCon(const InCb& link) { return link.tmrCfg[LinkDuration::TCon].val != 0; }
// Without tDiscRetry a release that was asked for goes unsupervised: nothing repeats it, nor ends
// it but LAPD's confirm.
inline bool hasTDiscRetry(const InCb& link) {
  return link.tmrCfg[LinkDuration::ReleaseRetry].val != 0;
}

// The data link of the group's other D channel. Null, and logged, if that is not configured.
InCb* partnerOf(const InPcb& interface);

// The link, if there is one, is the D channel that carries its group's signalling.
inline bool carriesSignalling(const InCb* link) {
  return link != nullptr && link->bkupState == InDChBkupState::Active;
}

// Refuses a broadcast SETUP: with RELEASE COMPLETE and the call's Cause if the link is up, else
// when it has come up.
Result inChkDatLnk(InCb& link, InNtc* call);

// Stops every timer of the link, then starts again what is still owed and that nothing else would
// ask for: the wait before the acknowledgement of all interfaces, when the caller owes it, and
// T332I while our SERVICE for the D channel is unacknowledged, for the SERVICE or its
// acknowledgement may have been lost.
void stopTimersKeepingOwedWaits(InCb& link, bool owesAcknowledgementOfAll);

// Puts the interface of an established link into use, or asks for the link again.
Result inActvInt(InCb& link);

// Gives a link of an NFAS group that has just come up its role.
Result inPrcConCfm(InCb& link);

// The backup's id in place of `dChan` while the backup carries the signalling.
S16 inGetActvDChan(S16 dChan);

// Expiries.
Result inNetTCON(InCb& link);
Result retryRelease(InCb& link);
Result inPcbTmrBndRetry(InPcb& interface);

}  // namespace qvl
