// A message in its decoded form, received or about to be sent.
#pragma once

#include "q931/codec/codec.h"

namespace qvl {

using Msg = MfMsgIdx;

struct Pdu {
  Msg index;
  MfMsgStr body;

  U8 type() const { return mfMsgType(index); }
  MfSource source() const { return {body, index}; }

  // The message's first place for that element, present or not; null if it has none.
  template <typename Record>
  Record* find() {
    return mfFindElmt<Record>(body, index);
  }
};

// Every element absent.
inline Pdu emptyPdu(Msg index) { return {index, {}}; }

// The mandatory elements, with the variant's default values.
inline Pdu defaultPdu(Msg index, U8 swtch, MfBlank blank = MfBlank::Whole) {
  Pdu pdu;
  pdu.index = index;
  mfCnvMsg(pdu.body, index, MfMode::Defaults, swtch, blank);
  return pdu;
}

// The elements that it has in common with an event or with another message.
inline Pdu pduFrom(Msg index, MfSource source, U8 swtch, MfBlank blank = MfBlank::Whole) {
  Pdu pdu;
  pdu.index = index;
  mfCnvMsg(pdu.body, index, source, swtch, blank);
  return pdu;
}

// The same two for a message that goes to the encoder and nowhere else. Only the present flag of an
// element left absent is written, which is all that the encoder reads of it: fill an element whole
// (mfFillElmt, or a record assigned) before it is made present, never a token at a time.
inline Pdu outgoingPdu(Msg index, U8 swtch) { return defaultPdu(index, swtch, MfBlank::FlagOnly); }

inline Pdu outgoingPduFrom(Msg index, MfSource source, U8 swtch) {
  return pduFrom(index, source, swtch, MfBlank::FlagOnly);
}

// The same two for events. (`Event{}` has every element absent.)
template <typename Event>
Event defaultEvent(U8 swtch) {
  Event event;
  mfCnvEvnt(event, MfMode::Defaults, swtch);
  return event;
}

template <typename Event>
Event eventFrom(MfSource source, U8 swtch) {
  Event event;
  mfCnvEvnt(event, source, swtch);
  return event;
}

}  // namespace qvl
