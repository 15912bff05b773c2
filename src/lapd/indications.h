// The indications and confirms that a connection gives to layer 3, if one is bound to its DLSAP.
//
// A directly coupled layer 3 may answer any of them with a request before it returns. So a
// procedure first brings the connection to its new state and sends its frames, and tells last.
#pragma once

#include "interfaces/dat/dat.h"
#include "lapd/blocks.h"

namespace qvl::lapd {

void bdConCfm(BdDlcCb& dlc);
void bdConInd(BdDlcCb& dlc);
void bdRstInd(BdDlcCb& dlc, DatRstReason reason);
void bdDatInd(BdDlcCb& dlc, Message info);
void bdUDatInd(BdDlcCb& dlc, Message info);
void bdFlcInd(BdDlcCb& dlc, DatFlcAction action);
void bdDiscCfm(BdDlcCb& dlc);
void bdDiscInd(BdDlcCb& dlc, BdRelReason reason);

// Layer 3 has no timer that would find out about a release, and would keep sending into the void.
// So one that could not be posted is tried again at each tick, while the connection stays released.
// True when one was owed.
bool repeatLostDiscInd(BdDlcCb& dlc);

}  // namespace qvl::lapd
