// FACILITY and REGISTER, as the rest of the layer uses them.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

constexpr VariantSet kHasQsigFacilities{19};

// Whether the interface has the private-network facility procedures.
inline bool usesQsigFacilities(const InPcb& interface) {
  return kHasQsigFacilities.has(interface.swtch) && interface.facOpt == QVL_Q931_FACILITY_QSIG;
}

// Call control's request, by the procedure of the variant. `call` may be null, and `evntType` is a
// QVL_MSG_*. Without a call the message has the dummy call reference and may wait for the link.
Result inPrcQSigFacReq(InNtc* call, InCb& link, FacEvnt& event);
Result inGenNtFacReq(InNtc* call, InCb& link, FacEvnt& event, U8 evntType);
// A message of the call `spInstId`, or a REGISTER that opens a new one.
Result inPrcStndFacReq(S16 spId, U32 suInstId, U32 spInstId, const FacEvnt& event, U8 evntType,
                       S16 dChan, U8 ces);
// A FACILITY without a call, made of the octets of `facData`.
Result sendPlainFacility(InCb& link, const FacEvnt& event);

// Whether `facData` claims more octets than it can hold.
bool hasOverlongData(const FacEvnt& event);

// Pass a received FACILITY, or a message of type 0x6A or 0x72, to call control. `call` may be null.
Result inGenQSigFacInd(InNtc* call, InCb& link, const Pdu& pdu);
Result inGenStndFacInd(InCb& link, const Pdu& pdu);

}  // namespace qvl
