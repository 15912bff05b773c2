// The steps that the call procedures of both sides are made of.
#pragma once

#include "q931/core/call_block.h"
#include "q931/core/layer.h"
#include "q931/core/sending.h"

namespace qvl {

// ---- Setting up ----

// Takes the channels that a SETUP or a connect request asks for, with its first Bearer capability
// or else its second. False if the call's Cause has the reason why not.
bool selectChannels(Call call, ConEvnt& setup, SelectionDirection direction);
// Remembers whether the selected channel is offered as exclusive.
void noteChannelOffer(Call call, const IeChnlId& chnlId);

// A packet-mode call on the D channel is of the third bearer class...
void noteBearerClass(Call call);
// ...and in one variant only if the SETUP also names one of two network facilities.
void noteBearerClass(Call call, const ConEvnt& setup);

// Turns down a connect request for want of an interface or a link: cause 111, and the call ends.
Result releaseUnserved(InNtc& call);

// The channel of the first answer to SETUP. This and the next two are false if the element was
// refused and the call has been dealt with: the caller stops.
bool negotiateChannel(Call call, IeChnlId& chnlId, Msg answer);
// The channel of a later answer. A wrong one clears the call both ways.
bool checkChannel(Call call, IeChnlId& chnlId);
bool checkChannelIfNamed(Call call, IeChnlId& chnlId);

// Counts the call as connected, and enters the Active state.
void becomeActive(Call call);

// Marks the value of the call's Cause as present, whatever it is.
inline void reviveCauseValue(InNtc& call) { call.cause.causeVal.pres = QVL_PRESENT; }

// ---- Connect responses and connection-status requests ----

// The message that a connection-status request asks for. It may be no message index at all.
inline Msg requestedMessage(const InNtc& call) { return Msg{call.evntType}; }
inline IeChnlId& requestedChannel(Call call) { return call.request<CnStEvnt>().chnlId; }

// False, with an alarm, during a restart. Otherwise the encoder learns the request's channel type.
bool takeUpRequest(Call call);

// A message with the elements of the request, to be encoded (see outgoingPduFrom); the second sends
// and counts it too, or tells call control why the codec refused it.
Pdu requestedPdu(Call call, Msg message);
Result sendRequested(Call call, Msg message);
// The same for a message that moves the call on, as `moveOn` says once it is written (sendAsked).
template <typename MoveOn>
Result sendRequested(Call call, Msg message, MoveOn moveOn) {
  Pdu pdu = requestedPdu(call, message);
  return sendAsked(call, pdu, moveOn);
}

// ---- INFORMATION ----

// Counts the received INFORMATION, and passes it on.
Result indicateInformation(Call call);

// Passes an INFORMATION on an unknown call reference to the interface's fixed SAP, as a new call.
// False if it could not: the peer was then refused, or the missing SAP logged with that code.
bool indicateStrayInformation(Call call, S32 code, const char* text);

// ---- Clearing ----

// Sends DISCONNECT with the elements of an event, and waits for RELEASE under T305.
Result sendDisconnect(Call call, MfSource event);

// PROGRESS with in-band information in place of DISCONNECT, under T306. Call control is told.
// False, with nothing changed, for a call that has no PROGRESS, such as one of the third class: it
// is disconnected instead.
bool clearInband(Call call);

// A progress report that has call control play ring-back tone, with that Cause.
CnStEvnt ringBackEvent(Call call, const IeCause& cause);

// Counts a received DISCONNECT or RELEASE, and notes its cause.
void countClearingMessage(Call call);
// The peer's DISCONNECT ends all supervision: the call waits for call control's release request.
void awaitReleaseRequest(Call call);
// Passes the received DISCONNECT on.
Result indicateDisconnect(Call call);

// A DISCONNECT has crossed ours: counts it, and answers with RELEASE and its cause.
Result answerCrossingDisconnect(Call call);
// RELEASE after a DISCONNECT: counts it, answers it, ends the call and tells call control.
Result completeRelease(Call call);

}  // namespace qvl
