// Encoding messages and sending them to the peer.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

constexpr U8 kCallControlSapi = 0;
constexpr U16 kGlobalCallRef = 0;
constexpr U8 kDummyCallRefLen = 0;

PduHdr inGenPduHdr(U8 protDisc, bool crFlag, U8 crLen, U16 callRef, U8 msgType);

// The header of a message of the call.
PduHdr headerOf(Call call, Msg message);
// The header of a message on the global call reference.
PduHdr globalHeader(const InCb& link, Msg message, bool crFlag = false,
                    U8 protDisc = kCallControlProtDisc);
// The header of a message on the dummy call reference.
inline PduHdr dummyHeader(Msg message) {
  return inGenPduHdr(kCallControlProtDisc, false, kDummyCallRefLen, 0, mfMsgType(message));
}

// The encoded message; none without memory, if the variant does not have the message, or if an
// element fails, when `refusal` is given the codec's cause (a missing mandatory element, or a
// message type that the variant lacks, say).
// `flags` are MfCbFlag bits.
Message inEncMsg(const InCb& link, const PduHdr& header, MfMsgStr& body, U32 flags,
                 IeCause* refusal = nullptr);
// Traces the message and gives it to LAPD. Fails, and sends nothing, for an owner of no message.
Result inSendMsg(InCb& link, Message message);
// Both in one; fails if nothing went out. None of these three counts the message.
Result inEncSendMsg(InCb& link, const PduHdr& header, MfMsgStr& body, U32 flags);

// Traces the message and sends it unacknowledged to all terminals.
Result broadcast(InCb& link, Message message);
// A second message with the same octets, from the link's pool; none without memory.
Message copyFor(const InCb& link, const Message& message);

Result inDropData(Message& message);

// A message of the call, encoded to be kept; none as from inEncMsg.
Message encode(Call call, Pdu& pdu, IeCause* refusal = nullptr);
// The same for a message that call control asked for: when the codec refuses one of its elements,
// call control gets a status confirm that names the element, and there is none.
Message encodeAsked(Call call, Pdu& pdu);

// Counts an encoded message of the call, and gives it to LAPD.
Result sendEncoded(Call call, Msg message, Message encoded);
// Send a message of the call, and count it. One that cannot be encoded is neither sent nor counted.
Result send(Call call, Pdu& pdu);
// The same for a message that call control asked for: one whose elements the codec refuses is
// answered with a status confirm that names the element, as a request that fails its check is.
Result sendAsked(Call call, Pdu& pdu);
// ...and for one that moves the call on: `moveOn` gives the call its new state and timers once the
// message is written, before it goes. So one that the codec refuses changes nothing, and the status
// confirm tells the state that the call is still in.
template <typename MoveOn>
Result sendAsked(Call call, Pdu& pdu, MoveOn moveOn) {
  Message encoded = encodeAsked(call, pdu);
  if (!encoded) return kFailed;
  moveOn();
  return sendEncoded(call, pdu.index, std::move(encoded));
}
Result sendDefault(Call call, Msg message);
Result sendFrom(Call call, Msg message, MfSource source);  // with the elements of an event
// The same for a message that call control asked for, which moves the call on as sendAsked.
template <typename MoveOn>
Result sendAskedFrom(Call call, Msg message, MfSource source, MoveOn moveOn) {
  Pdu pdu = outgoingPduFrom(message, source, call.swtch());
  return sendAsked(call, pdu, moveOn);
}
Result sendUncounted(Call call, Pdu& pdu);

// Sends a RELEASE or RELEASE COMPLETE, and counts it. The call clears whatever its elements hold,
// so the peer must have the message, or it would keep the call: a Cause that the codec cannot write
// whole, as a DISCONNECT's whose diagnostic is longer than these messages allow, goes without its
// diagnostic. The first Cause, which call control or the peer gave, is the first to lose it.
Result sendClearing(Call call, Pdu& pdu);

// Sends a message with that header, as one that belongs to no call, and counts it if it goes.
Result send(InCb& link, const PduHdr& header, Pdu& pdu, U32 flags = kMfNoSide);

// These send a message that carries `cause`, and note the cause as the last one sent only if the
// message went: one that the codec refuses, or that finds no memory, told the peer nothing.
Result sendWithCause(Call call, Pdu& pdu, const IeCause& cause);
Result sendAskedWithCause(Call call, Pdu& pdu, const IeCause& cause);     // as sendAsked
Result sendClearingWithCause(Call call, Pdu& pdu, const IeCause& cause);  // as sendClearing
Result sendWithCause(InCb& link, const PduHdr& header, Pdu& pdu, const IeCause& cause,
                     U32 flags = kMfNoSide);

// Tells the encoder whether the request in work names a channel of the national type 11.
void noteChannelType(const IeChnlId& chnlId);

}  // namespace qvl
