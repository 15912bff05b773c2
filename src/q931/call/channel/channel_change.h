// Moving a call to the channel that an answer names.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Leaves the call where it is, moves it if its offer was only preferred, or leaves a cause value in
// its Cause. It fails only for a missing interface.
Result inNegChan(Call call, IeChnlId& chnlId);

}  // namespace qvl
