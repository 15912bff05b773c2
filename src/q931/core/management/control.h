// The actions of a control request on interfaces, data links and channels.
//
// `ctld` is the interface that the request names, and `interface` the D channel that serves it.
// `action` is the request's, and `mode` its `keepCalls`.
#pragma once

#include "q931/core/management/reply.h"

namespace qvl {

Reason inBndEnableSap(InPcb& interface);
Reason inUBndDisDLSAP(InPcb& interface, InCtldPcb& ctld, U8 mode);

Reason inEnblCes(InCtldPcb& ctld, const InPcb& interface, U8 ces);
Reason inDisblCes(InCtldPcb& ctld, InPcb& interface, U8 ces, U8 action);
Reason inDeleteDLSAP(InCtldPcb& ctld, InPcb& interface, U8 ces);

Reason inDisEnbChan(InCtldPcb& ctld, const InPcb& interface, U8 chnl, U8 action);
Reason inDelAddChan(const InCtldPcb& ctld, U8 chnl, U8 action);

Reason inCntrlRstInt(const InPcb& interface, InCtldPcb& ctld, U8 ces);
// `named` is the data link that the request names, if the interface has one.
Reason inCntrlRstChnl(InPcb& interface, InCtldPcb& ctld, InCb* named, U8 chnl);
Reason inCntrlRstAll(S16 sapId, U8 ces);

}  // namespace qvl
