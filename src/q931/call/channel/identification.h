// Between the Channel identification element and lists of channels.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// The channels of the element's slot map. A bad map leaves a cause value in `cause`.
Result inGetChnAllocTbl(InChnAllocTbl& list, const IeChnlId& chnlId, IeCause& cause,
                        const InCtldPcb& ctld);
Result inFillSlotMap(const InChnAllocTbl& list, IeChnlId& chnlId, const InCtldPcb& ctld);

// The channels of group `number` (from 1) of an H0, H11 or H12 `chanType`.
InChnAllocTbl channelsOfGroup(const InPcb& interface, U8 chanType, U8 number);

// An element that names one channel, exclusively.
void inFillChnlId(U16 intIdent, IeChnlId& chnlId, bool primary, U8 channel);
// The same for a channel of a controlled interface.
Result inInsrtChnlId(const InCtldPcb& ctld, IeChnlId& chnlId, U8 channel);
// An element that names the channels of the call.
Result inInsrtChnlId(Call call, IeChnlId& chnlId);
// An element for SERVICE; the caller writes the channel's number.
void inPrepSrvChnlId(const InCb& link, const InCtldPcb& ctld, IeChnlId& chnlId);

// kOk if an answer's element agrees with the call's channels; otherwise the call has the cause.
Result inValChnlId(Call call, IeChnlId& chnlId);

// Between an NFAS element that names a whole interface, and the map of all its channels.
void inFillAllChnMap(const InCtldPcb& ctld, IeChnlId& chnlId);
void inClrAllChnMap(const InCtldPcb& ctld, IeChnlId& chnlId);

// The member of the D channel's group with that interface identifier, or null.
InCtldPcb* inSearchIntId(const InPcb& interface, U16 intIdent);

}  // namespace qvl
