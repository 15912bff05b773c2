// The management information messages of basic-rate terminals in variant 2.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// The cell of the global call reference; the message is the link's `gcrMsg`.
Result inMimGlobal(InCb& link);

Result inGenMimInitReq(InCb& link);
// Rejects a message whose body could not be decoded.
Result rejectUndecodableMim(InCb& link);

// Call control's service request for the D channel.
Result inBriDChanSrvReq(InCb& link, SrvEvnt& event, S16 spId);

}  // namespace qvl
