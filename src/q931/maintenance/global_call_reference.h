// Which procedure serves a maintenance message in which state of its data link.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Runs the cell of SERVICE, RESTART, their acknowledgements or a management information message,
// with `pdu` as the link's `gcrMsg`.
void runGlobalProcedure(InCb& link, Pdu& pdu);

}  // namespace qvl
