// Starting, restarting and ending a connection: the procedures that several events lead to.
#pragma once

#include "interfaces/dat/dat.h"
#include "lapd/blocks.h"

namespace qvl::lapd {

// Layer 3 released the connection with this reason: its link is disabled or deleted, and the peer
// may not establish it until layer 3 asks for it again.
constexpr S16 kReleaseAndRefuse = raw(DatRelReqReason::Refuse);

inline bool refusesPeer(const BdDlcCb& dlc) { return dlc.relReason == kReleaseAndRefuse; }

// I frames wait in the queue of an established connection for the window to open. A release that
// layer 3 asks for once they are sent waits while they do.
inline bool holdsFramesBack(const BdDlcCb& dlc) {
  return dlc.state == BdDlcState::Established && !dlc.txQ.empty();
}

void bdRstVars(BdDlcCb& dlc);

// Sends the first SABM(E) of a released connection.
void startEstablishment(BdDlcCb& dlc);
// Establishes the connection from whatever state it is in, asking for a TEI if it has none.
void bdLnkDUp(BdDlcCb& dlc);
// The same once the line is up. Until then the connection waits for the connect confirm, and a
// line that is down is asked for.
void establishOnTheLine(BdDlcCb& dlc);

// Carries out what layer 3 asked for while frames of the link were at the physical layer, or while
// its connection was being released, once the frames are all confirmed and the release has ended.
// Where the line went down meanwhile, that is once its loss has released every connection; the
// connection then waits for the line. Those asked for while the link's bind was under way are
// started once it is bound; if the bind fails, they fail with it, and layer 3 is told as of an
// establishment that waited for a line that the physical layer refused.
void bdStartAwaitedEstablishments(BdPhyLnkCb& link);
void bdFailAwaitedEstablishments(BdPhyLnkCb& link);

// Re-establish it after an error, and on request.
void bdErrSabmRst(BdDlcCb& dlc);
void bdRstDlc(BdDlcCb& dlc);
// A received frame is in error.
void bdRxFrmErr(BdDlcCb& dlc);

// The alarm of a release, given only for a connection whose establishment was reported.
void reportRelease(BdDlcCb& dlc);
// Releases the connection without a frame, leaves it in `next` and tells layer 3. One that was in
// TeiUnassigned stays there, and tells nothing.
void bdDisconn(BdDlcCb& dlc, BdRelReason reason, BdDlcState next = BdDlcState::TeiAssigned);
// The same for a connection whose TEI the network's check has freed.
void bdTeiRelDlc(BdDlcCb& dlc);
// The same for a connection that the line's loss releases, but layer 3 is told only where it has a
// connection or has asked for one.
void releaseWithTheLine(BdDlcCb& dlc, BdDlcState next = BdDlcState::TeiAssigned);

// Puts the DLSAP's connections back as they were configured. No release is indicated.
void bdRstSapDlcs(BdDlSapCb& sap);

}  // namespace qvl::lapd
