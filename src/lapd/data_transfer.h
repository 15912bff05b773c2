// Acknowledged information transfer: the cells of the state machine for an established link.
#pragma once

#include "lapd/matrix.h"

namespace qvl::lapd {

// A data request on an established link, and on one that is being re-established.
void bdDataReqDtNx(BdDlcCb& dlc, Input& input);
void bdDataReqxxNx(BdDlcCb& dlc, Input& input);

// A received I or S frame.
void bdFrmDtLn(BdDlcCb& dlc, Input& input);

void t200Established(BdDlcCb& dlc, Input& input);
void t203Established(BdDlcCb& dlc, Input& input);

}  // namespace qvl::lapd
