// FACILITY and REGISTER, as the rest of the layer uses them.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Pass a received FACILITY, or a message of type 0x6A or 0x72, to call control. `call` may be null.
Result inGenQSigFacInd(InNtc* call, InCb& link, const Pdu& pdu);
Result inGenStndFacInd(InCb& link, const Pdu& pdu);

}  // namespace qvl
