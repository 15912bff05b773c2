/*
 * Turns message structures into octets and hands them to LAPD, keeping the interface's counters
 * and last sent cause in step. A message of a call usually gets its header from headerOf, is
 * encoded by inEncMsg, counted, and then traced and given away by inSendMsg. The variants differ
 * in what a refused encoding leads to: a plain failure, a status confirm to call control, or
 * another try without a diagnostic. Encoding also reads the channel options shared in inLayer, so
 * noteChannelType has to run before it.
 */
#include "q931/core/sending.h"

#include <array>
#include <span>

#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/layer.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/statistics.h"

namespace qvl {

// The flag shares the first octet with the call reference and is written over it last, so the top
// bit of the value is lost. With crLen 2, callRef 0x0105 and the flag set, the octets 01 05 become
// 81 05; with crLen 1 only the low octet is kept, and 05 becomes 85.
PduHdr inGenPduHdr(U8 protDisc, bool crFlag, U8 crLen, U16 callRef, U8 msgType) {
  constexpr U8 kFlagBit = 0x80;

  PduHdr header{};
  include(header);
  set(header.protDisc, protDisc);
  set(header.callRefLen, crLen);
  if (crLen == 1) {
    setOctet(header.callRef, static_cast<U8>(callRef));
  } else {
    setOctets(header.callRef, std::array{static_cast<U8>(callRef >> 8), static_cast<U8>(callRef)});
    // A crLen of 0 comes this way too: two octets are written, then the length is cut to 0, which
    // leaves the call reference empty.
    header.callRef.len = crLen;
  }
  U8& first = header.callRef.val[0];
  first = crFlag ? first | kFlagBit : first & ~kFlagBit;
  if (msgType == mfMsgType(Msg::Mim)) set(header.msgTypeEsc, 0);
  set(header.msgType, msgType);
  return header;
}

PduHdr headerOf(Call call, Msg message) {
  return inGenPduHdr(kCallControlProtDisc, call->crFlag, call.interface.crLen, call->callRef,
                     mfMsgType(message));
}

PduHdr globalHeader(const InCb& link, Msg message, bool crFlag, U8 protDisc) {
  return inGenPduHdr(protDisc, crFlag, link.interface->crLen, kGlobalCallRef, mfMsgType(message));
}

// The run has a codec block of its own, so that the link's goes on describing what was received.
Message inEncMsg(const InCb& link, const PduHdr& header, MfMsgStr& body, U32 flags,
                 IeCause* refusal) {
  MfCb codec;
  MfOctets octets;
  if (mfEncHdr(codec, header, octets, link.interface->swtch, flags) != MfErrCode::Ok) {
    mfPrntErr(codec);
    if (refusal != nullptr) inGetErrCause(codec, *refusal);  // a message the variant lacks
    return {};
  }
  // The octets before a failed element are no message: the peer would take them for the whole of
  // one, such as a SETUP without its called number.
  if (mfEncMsg(codec, body, octets, inLayer.chnlOptions) != MfErrCode::Ok) {
    mfPrntErr(codec);
    if (refusal != nullptr) inGetErrCause(codec, *refusal);
    return {};
  }
  Message message = Message::create(link.pst.region, link.pst.pool, octets.view());
  // The refusal stays as the caller passed it, so a caller that passed a blank one can tell a lack
  // of memory from an element the codec refused.
  if (!message) logFault(0, link.suId, "inEncMsg() failed, unable to allocate resource.");
  return message;
}

Result inSendMsg(InCb& link, Message message) {
  if (!message) return kFailed;
  // Traced before the send, because the move below gives the message away.
  inTrcBuf(link, QVL_Q931_TRACE_SENT, message);
  const Result result =
      InLiDatDatReq(&link.pst, link.lnkNmb, kCallControlSapi, link.ces, std::move(message));
  return result == kOk ? kOk : kFailed;
}

Result inEncSendMsg(InCb& link, const PduHdr& header, MfMsgStr& body, U32 flags) {
  return inSendMsg(link, inEncMsg(link, header, body, flags));
}

Result broadcast(InCb& link, Message message) {
  if (!message) return kFailed;
  inTrcBuf(link, QVL_Q931_TRACE_SENT, message);
  return InLiDatUDatReq(&link.pst, link.lnkNmb, kCallControlSapi, kBroadcastCes,
                        std::move(message));
}

// Sending consumes its message, so a second use needs a copy taken beforehand. An empty message
// gives an empty copy.
Message copyFor(const InCb& link, const Message& message) {
  return message ? Message::copyOf(message.get(), link.pst.region, link.pst.pool) : Message();
}

Result inDropData(Message& message) {
  // The owner gives up the buffer before SPutMsg gets it, or its destructor would free it again. A
  // failure is only logged, and an empty message is no error.
  if (message && SPutMsg(message.release()) != kOk) {
    logNoResource(14388, 0, "inDropData() failed, unable to release memory.");
  }
  return kOk;
}

Message encode(Call call, Pdu& pdu, IeCause* refusal) {
  return inEncMsg(call.link, headerOf(call, pdu.index), pdu.body, call->flags, refusal);
}

Result sendUncounted(Call call, Pdu& pdu) {
  return inEncSendMsg(call.link, headerOf(call, pdu.index), pdu.body, call->flags);
}

// Only a message that goes out is counted as sent.
Result send(Call call, Pdu& pdu) {
  Message message = encode(call, pdu);
  if (message) countSent(call.interface, pdu.index);
  return inSendMsg(call.link, std::move(message));
}

Message encodeAsked(Call call, Pdu& pdu) {
  IeCause refusal{};
  Message message = encode(call, pdu, &refusal);
  // Without memory the refusal is still absent, and call control gets no confirm. For a call in
  // the Null state the confirm also releases the call reference, so callers should do no more with
  // the call after a failure.
  if (!message && isPresent(refusal)) inGenStaCfm(call, refusal);
  return message;
}

// Counts before looking at the message, so the caller must have checked that there is one, as
// sendClearing does.
Result sendEncoded(Call call, Msg message, Message encoded) {
  countSent(call.interface, message);
  return inSendMsg(call.link, std::move(encoded));
}

Result sendAsked(Call call, Pdu& pdu) {
  return sendAsked(call, pdu, [] {});
}

Result sendDefault(Call call, Msg message) {
  Pdu pdu = outgoingPdu(message, call.swtch());
  return send(call, pdu);
}

Result sendFrom(Call call, Msg message, MfSource source) {
  Pdu pdu = outgoingPduFrom(message, source, call.swtch());
  return send(call, pdu);
}

namespace {

// The span refers to the elements inside the PDU, so omitting a diagnostic through it changes what
// the next encoding writes. Other messages give an empty span, and thus no second try.
std::span<IeCause> causesOf(Pdu& pdu) {
  if (pdu.index == Msg::Release) return pdu.body.release.cause;
  if (pdu.index == Msg::ReleaseComplete) return pdu.body.releaseComplete.cause;
  return {};
}

// The first diagnostic octet holds the identifier of the refused element; dropping a Cause's
// diagnostic can help only if that element is a Cause.
bool namesCause(const IeCause& refusal) {
  return isPresent(refusal) && isPresent(refusal.dgnVal) && refusal.dgnVal.val[0] == QVL_IE_CAUSE;
}

// If two Causes both have a diagnostic that is refused, the first try fails, the second goes
// without the first diagnostic, and the third without either. A Cause without a diagnostic is
// passed over, as encoding it again would change nothing.
Message encodeClearing(Call call, Pdu& pdu) {
  IeCause refusal{};
  Message message = encode(call, pdu, &refusal);
  for (IeCause& cause : causesOf(pdu)) {
    if (message || !namesCause(refusal)) break;
    if (!isPresent(cause) || !isPresent(cause.dgnVal)) continue;
    omit(cause.dgnVal);
    // Cleared before each new try: if that one fails for want of memory, the old refusal would
    // otherwise cost the next Cause its diagnostic.
    refusal = {};
    message = encode(call, pdu, &refusal);
  }
  return message;
}

}  // namespace

Result sendClearing(Call call, Pdu& pdu) {
  Message encoded = encodeClearing(call, pdu);
  if (!encoded) return kFailed;
  return sendEncoded(call, pdu.index, std::move(encoded));
}

Result send(InCb& link, const PduHdr& header, Pdu& pdu, U32 flags) {
  Message message = inEncMsg(link, header, pdu.body, flags);
  if (message) countSent(*link.interface, pdu.index);
  return inSendMsg(link, std::move(message));
}

namespace {

Result noteCauseIfSent(InPcb& interface, const IeCause& cause, Result sent) {
  if (sent == kOk) noteCauseSent(interface, cause);
  return sent;
}

}  // namespace

Result sendWithCause(Call call, Pdu& pdu, const IeCause& cause) {
  return noteCauseIfSent(call.interface, cause, send(call, pdu));
}

Result sendAskedWithCause(Call call, Pdu& pdu, const IeCause& cause) {
  return noteCauseIfSent(call.interface, cause, sendAsked(call, pdu));
}

// The diagnostic is noted only if it went.
Result sendClearingWithCause(Call call, Pdu& pdu, const IeCause& cause) {
  const Result sent = sendClearing(call, pdu);
  IeCause noted = cause;
  const std::span causes = causesOf(pdu);
  // By now the PDU shows what was encoded, so a missing diagnostic in its first Cause means that
  // the peer did not get one.
  if (!causes.empty() && !isPresent(causes.front().dgnVal)) omit(noted.dgnVal);
  return noteCauseIfSent(call.interface, noted, sent);
}

Result sendWithCause(InCb& link, const PduHdr& header, Pdu& pdu, const IeCause& cause, U32 flags) {
  return noteCauseIfSent(*link.interface, cause, send(link, header, pdu, flags));
}

// The setting outlasts the request and applies to later encodings until the next call here; an
// absent element clears it.
void noteChannelType(const IeChnlId& chnlId) {
  inLayer.chnlOptions.inChnType11 =
      isPresent(chnlId) && hasValue(chnlId.chanType, QVL_CHAN_TYPE_NATIONAL);
}

}  // namespace qvl
