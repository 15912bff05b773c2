// The RESTART with which the network side opens a data link that has no calls.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Sends it under the T316 of `ctld`, and tells call control. The caller sets the states.
void sendOpeningRestart(InCb& link, InCtldPcb& ctld, U8 rstClass);

}  // namespace qvl
