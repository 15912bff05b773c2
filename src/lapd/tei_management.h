// TEI management (Q.921 clause 5.3), as the rest of the layer sees it.
#pragma once

#include "lapd/blocks.h"

namespace qvl::lapd {

// A management message to send, and one received, on SAPI 63 and TEI 127.
Result MBDUDatReq(S16 lnkNmb, Message mBuf);
Result MBDUDatInd(S16 lnkNmb, Message mBuf);

// User side

// The connection needs a TEI.
void MBDAssInd(S16 lnkNmb, U8 sapi, U8 ces);
// It gets one, and goes on with what it was waiting for.
Result MBDAssReq(S16 lnkNmb, U8 sapi, U8 ces, U8 tei);
// It will get none.
Result MBDErrRsp(S16 lnkNmb, U8 sapi, U8 ces);
// Releases the connection that holds the TEI, and takes an automatic one away.
Result MBDRemReq(S16 lnkNmb, U8 sapi, U8 tei);
// Asks the network to check the connection's TEI.
void MBDVrfyReq(S16 lnkNmb, U8 sapi, U8 ces);

// The connection and its link no longer have an automatic TEI.
void forgetTei(BdDlcCb& dlc);
void bdT202Exp(BdDlcCb& dlc);

// Network side

// Starts the check of an automatic TEI, or of all for 127. Does nothing on the user side.
void bdTeiChkProc(BdPhyLnkCb& link, U8 tei);
void bdT201Exp(BdPhyLnkCb& link);
// The line is up again: the passes of the checks that its loss cut short, or that began while it
// was not up, start again with their requests, since requests and answers went with it.
void askForChecksAgain(BdPhyLnkCb& link);
// After a rebind, at the line's return or at the first identity request if that comes first: the
// TEIs that the unbind freed are taken from every terminal.
void removeForgottenTeis(BdPhyLnkCb& link);
// The management DLSAP's queue is about to be dropped, with its link's queues or alone: removes
// that a rebind owes and that still wait there are owed again, to be sent anew. Removes that have
// left are owed no more.
void keepOwedRemoves(BdPhyLnkCb& link);
// One tick of the periodic check of all TEIs. True when the check ran out and was made.
bool bdChkTeiTmr(BdPhyLnkCb& link);

}  // namespace qvl::lapd
