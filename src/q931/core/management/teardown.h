// Taking blocks down, each kind in one place.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Removes the data link and, if it was the last, its signalling interface.
Result inUnBndCb(InCb& link);

// Clears the SAP's calls towards the peer, and leaves it configured.
Result inUnBndTSAP(S16 spId);

}  // namespace qvl
