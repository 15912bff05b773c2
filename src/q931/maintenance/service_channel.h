// The service status of one B channel: what a request, a SERVICE and its acknowledgement do to it.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

Result inPrcSrvEvnt(InCb& link, S16 spId, InBChan& channel, const SrvEvnt& request);
Result inPrcSrvReq(InCb& link, InBChan& channel, const ServiceMsg& service);
Result inPrcSrvAck(InCb& link, InBChan& channel, const ServiceAckMsg& acknowledgement);

}  // namespace qvl
