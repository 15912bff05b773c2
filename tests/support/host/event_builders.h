// The information elements and events that most tests need.
#pragma once

#include <optional>
#include <string_view>

#include "qvl_isdn/qvl_isdn.h"
#include "support/token_builders.h"

namespace qvl::test {

// 04 03 80 90 A3, or A2 at the end for mu-law.
inline IeBearCap speechBearer(U8 law = QVL_L1_PROTOCOL_G711_ALAW) {
  return {.eh = kPresent,
          .infoXferCap = token(QVL_CAPABILITY_SPEECH),
          .codingStd = token(QVL_CODING_ITU),
          .infoXferRate = token(QVL_RATE_64K),
          .xferMode = token(QVL_MODE_CIRCUIT),
          .l1Ident = token(QVL_LAYER_1_IDENT),
          .usrL1Prot = token(law)};
}

// B1 or B2, or another QVL_CHAN_SEL_...: 18 01 89 for B1, exclusive.
inline IeChnlId basicChannel(U8 selection, U8 prefExc = QVL_CHAN_EXCLUSIVE) {
  return {.eh = kPresent,
          .infoChanSel = token(selection),
          .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
          .prefExc = token(prefExc),
          .intType = token(QVL_INT_TYPE_BASIC),
          .intIdentPres = token(QVL_INT_ID_IMPLICIT)};
}

// 18 03 A9 83 81 for channel 1, exclusive, without the id of an NFAS interface.
inline IeChnlId primaryChannel(U8 number, U8 prefExc = QVL_CHAN_EXCLUSIVE,
                               std::optional<U16> interfaceId = {}) {
  IeChnlId id = basicChannel(QVL_CHAN_SEL_INDICATED, prefExc);
  id.intType = token(QVL_INT_TYPE_PRIMARY);
  if (interfaceId) {
    id.intIdentPres = token(QVL_INT_ID_EXPLICIT);
    id.intIdent = {.pres = QVL_PRESENT, .val = *interfaceId};
  }
  id.chanType = token(QVL_CHAN_TYPE_B);
  id.nmbMap = token(QVL_CHAN_BY_NUMBER);
  id.codingStd = token(QVL_CODING_ITU);
  setString(id.chanNmbSlotMap, Octets{number});
  return id;
}

// 70 05 81 31 32 33 34 for "1234".
inline IeCalledNmb calledNumber(std::string_view digits) {
  IeCalledNmb number{kPresent, token(QVL_PLAN_ISDN), token(QVL_NUMBER_UNKNOWN)};
  setString(number.nmbDigits, digits);
  return number;
}

// 08 02 80 90 for normal clearing.
inline IeCause causeElement(U8 value, U8 location = QVL_LOCATION_USER) {
  return {.eh = kPresent,
          .location = token(location),
          .codingStd = token(QVL_CODING_ITU),
          .causeVal = token(value)};
}

// Any event that has causes, with one: withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING).
template <typename Event>
Event withCause(U8 value, U8 location = QVL_LOCATION_USER) {
  Event event{};
  event.cause[0] = causeElement(value, location);
  return event;
}

// Any event that has a Channel identification: withChannel<CnStEvnt>(primaryChannel(1)).
template <typename Event>
Event withChannel(const IeChnlId& channel) {
  Event event{};
  event.chnlId = channel;
  return event;
}

// A speech call with Sending complete: A1, the bearer, the channel and the number.
inline ConEvnt speechCall(const IeChnlId& channel = primaryChannel(1),
                          std::string_view digits = "1234") {
  auto setup = withChannel<ConEvnt>(channel);
  setup.sndCmplt.eh = kPresent;
  setup.bearCap[0] = speechBearer();
  setup.calledNmb = calledNumber(digits);
  return setup;
}

}  // namespace qvl::test
