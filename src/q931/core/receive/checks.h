// The checks between the decoder and the procedures (Q.931 5.8). Each answers the peer as it must,
// and gives kOk, kFailed or kConsumed.
#pragma once

#include <optional>

#include "q931/core/receive/reception.h"

namespace qvl {

// ---- A header or a body that could not be decoded ----

Result inPduHdrErr(Reception& rx);
Result inChkPduErr(Reception& rx);
// STATUS for an error that the decoder recorded in a message that it let pass. kFailed if the
// message is not to be acted on: an element dropped was one that it must carry.
Result reportToleratedError(Reception& rx);
// Whether the decoder met an unknown element that must be understood (Q.931 5.8.7.1).
bool needsComprehension(const MfCb& codec);
// `cause` as 96 for the first such element, which it names as a missing one is named (Q.931
// 5.8.6.1; Q.850 gives the element's identifier as the diagnostic of cause 96). Its other tokens
// stay.
IeCause lackUnknownElement(IeCause cause, const MfCb& codec);

// The state to which the message takes a network-side call that is in `state`; none for a message
// that is no part of setting a call up.
std::optional<CallState> inMsgCallState(Msg message, CallState state);

// Removes a Notification indicator that announces a component and lacks it. True if it did.
bool inChkNotifInd(Pdu& pdu);

// ---- A message of a call ----

// Finds or makes the call, and checks the message against its state.
Result inChkNonGCallRef(Reception& rx);

// ---- A message of no call ----

// Whether the variant has the message on the global, or on the dummy call reference.
Result inChkGCallRef(Reception& rx);
Result inChkUGCallRef(Reception& rx);  // for a broadcast message
bool inChkDummyMsg(const InPcb& interface, Msg message);

// Serve the decoded message.
Result inPrcGCallRef(Reception& rx);
Result inProcDummyMsg(Reception& rx);

// STATUS on the global call reference. Returns kFailed.
Result refuseWithGlobalStatus(Reception& rx, U8 cause);

// ---- Either ----

// Passes REGISTER, or a FACILITY that the layer does not decode, to call control.
Result inChkFacRegMsg(Reception& rx);
// Such a FACILITY without a call.
void passFacilityOn(const Reception& rx, InTSap& sap);

}  // namespace qvl
