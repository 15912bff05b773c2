#include "q931/core/receive/reception.h"

#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"

namespace qvl {
namespace {

constexpr U16 kShortFlag = 0x80;
constexpr U16 kLongFlag = 0x8000;

}  // namespace

// `header` and `pdu` are left as they are: the decoder writes every octet of the header and of the
// message's own structure, which is all that is read of them.
Reception::Reception(InCb& dataLink, InCtldPcb& channels, Message received)
    : link(&dataLink),
      interface(*dataLink.interface),
      ctld(channels),
      codec(dataLink.mfCb),
      message(std::move(received)),
      octets(message.get()) {}

// A block that is still in the Null state has no timer, and unless call control has heard of it
// nobody would ever clear it. A peer could fill the region with such blocks.
Reception::~Reception() {
  if (ownsCall_ && ntc->state == CallState::Null && !ntc->announced) freeCall(*ntc);
  inDropData(message);
}

MfErrCode Reception::decodeHeader() {
  const MfErrCode result = mfDecHdr(codec, octets.view(), header, interface.swtch, decodeFlags());
  pdu.index = codec.msgIdx;
  return result;
}

MfErrCode Reception::decodeBody(bool awaitsChnlId) {
  return mfDecMsg(codec, octets.view(), pdu.body, awaitsChnlId);
}

bool Reception::readCallReference() {
  const U16 flagBit = interface.crLen == QVL_Q931_CALL_REF_PRIMARY_RATE ? kLongFlag : kShortFlag;
  const U8 first = header.callRef.val[0];
  flag = (first & kShortFlag) != 0;

  switch (header.callRefLen.val) {
    case kDummyCallRefLen: kind = ReferenceKind::Dummy; return true;
    case QVL_Q931_CALL_REF_BASIC_RATE: callRef = (first & kLow7Bits) | (flag ? flagBit : 0); break;
    case QVL_Q931_CALL_REF_PRIMARY_RATE: callRef = first << 8 | header.callRef.val[1]; break;
    default: return false;
  }
  if ((callRef & ~flagBit) == kGlobalCallRef) kind = ReferenceKind::Global;
  return true;
}

bool Reception::obtainCall(const NoCallBlock& failure, std::source_location where) {
  if (ntc != nullptr) return true;
  if (const InCallRefEnt* known = inFindCallRefEnt(*link, callRef)) {
    ntc = known->ntc;
    return true;
  }

  ntc = inGetNtc(*link, callRef);
  if (ntc == nullptr) {
    if (failure.text != nullptr) logFault(failure.code, callRef, failure.text, where);
    if (failure.alarm) refuse(*failure.alarm);
    return false;
  }
  ntc->crFlag = !flag;
  ownsCall_ = true;
  return true;
}

void Reception::continueWith(InNtc& existing) {
  ntc = &existing;
  ownsCall_ = false;
}

Result Reception::refuse(InAlarm alarm) const { return inGenAlarm(alarm, interface.suId); }

IeCause Reception::cause(U8 value) const {
  IeCause element;
  inSetCause(*link, element, value);
  return element;
}

IeCause Reception::causeNamingMessage(U8 value) const {
  IeCause element = cause(value);
  setOctet(element.dgnVal, codec.msgType);
  return element;
}

IeCause Reception::errorCause() const {
  IeCause element;
  inGetErrCause(codec, element);
  return element;
}

Result answerWithStatus(const Reception& rx, IeCause cause) {
  inGenStaMsg(rx.call(), cause);
  return kFailed;
}

Result answerWithReleaseComplete(const Reception& rx, IeCause cause) {
  if (rx.ntc->state == CallState::Null) {
    inGenRelClw(rx.call(), cause);
  } else {
    inGenRelUpClw(rx.call(), cause);
  }
  return kFailed;
}

}  // namespace qvl
