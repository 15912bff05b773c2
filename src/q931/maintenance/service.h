// Putting B channels in and out of service, as the rest of the layer uses it.
#pragma once

#include <optional>

#include "q931/core/call_block.h"

namespace qvl {

// Variants whose SERVICE messages have the national protocol discriminator.
constexpr VariantSet kUsesNationalDiscriminator{18};

// The cells of the global call reference; the message is the link's `gcrMsg`.
Result inSrvReqSt1(InCb& link);
Result inSrvReqSt2(InCb& link);
Result inSrvAckSt1(InCb& link);
Result inSrvAckSt2(InCb& link);

// Call control's request for B channels.
Result inBChanSrvReq(InCb& link, InTSap& sap, SrvEvnt& event);

// Sends SERVICE with that element and QVL_CHANGE_STATUS_*, under the T332 of `channel`.
Result inGenSrvReq(InCb& link, InBChan& channel, const IeChnlId& chnlId, U8 status);
// An element that names the channel, and its interface unless that is the link's own.
IeChnlId serviceChnlId(const InCb& link, const InCtldPcb& ctld, const InBChan& channel);
// Answers the SERVICE, with that status in place of its own.
// The acknowledgement of a SERVICE answers for `channel`, where it names one, by the SERVICE's own
// Channel identification; where that cannot go back as it came, by one that names `channel` alone.
Result inGenSrvAck(InCb& link, const ServiceMsg& service, U8 status,
                   const InBChan* channel = nullptr);
// The two parts of that: the body, and the header with the variant's discriminator.
Pdu acknowledgementOf(const InCb& link, const ServiceMsg& service, U8 status,
                      const InBChan* channel = nullptr);
PduHdr serviceAckHeader(const InCb& link);
// Refuses the message in `gcrMsg` with STATUS.
Result refuseMaintenance(InCb& link, U8 cause, std::optional<U8> diagnostic = {});

// Tells the peer of the channels of the group that are not in service.
void inGenSrvMsgAll(InCb& link);

// The service indication and the service confirm.
Result inGenSrvEvnt(InCb& link, const SrvEvnt& event);
Result inGenSrvCfmEnvt(S16 spId, const SrvEvnt& event, S16 dChan, U8 ces);

Result inNetT332(InBChan& channel);

}  // namespace qvl
