// Endpoint initialisation of a basic-rate terminal: its SPID out, its identifiers back.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// `information` is the network's message, or null when the link has just come up.
Result inInitEndPoint(InCb& link, const Pdu* information);
Result inPrcTSpid(InCb& link);

}  // namespace qvl
