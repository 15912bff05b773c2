// One message from the peer on its way through the layer, and what the steps of that way share.
#pragma once

#include <optional>
#include <source_location>

#include "q931/core/alarms.h"
#include "q931/core/call_block.h"

namespace qvl {

// A check gives kOk to let the message go on, kFailed when it has refused it, or this when it has
// done all that the message asks.
constexpr Result kConsumed = 5;

// For the steps after which LAPD is told of plain success.
constexpr Result okIfConsumed(Result result) { return result == kConsumed ? kOk : result; }

// With the protocol discriminator, the reference's length and the message type.
constexpr std::size_t headerSize(U8 callRefLen) { return callRefLen + std::size_t{3}; }

enum class ReferenceKind : U8 { Ordinary, Global, Dummy };

// What is logged and raised, if anything, when no call block can be had.
struct NoCallBlock {
  S32 code;
  const char* text;
  std::optional<InAlarm> alarm;
};

// It owns the message, and the call block that the message made: however the way ends, neither is
// left behind.
class Reception {
 public:
  Reception(InCb& dataLink, InCtldPcb& channels, Message received);
  Reception(const Reception&) = delete;
  Reception& operator=(const Reception&) = delete;
  ~Reception();

  // The first sets `header` and `pdu.index`, the second `pdu.body`.
  MfErrCode decodeHeader();
  MfErrCode decodeBody(bool awaitsChnlId = false);

  // Sets `kind`, `callRef` and `flag` from the header. False for a length that has no meaning.
  bool readCallReference();

  // Makes sure that `ntc` is the call of the reference, a new one if the link has none.
  bool obtainCall(const NoCallBlock& failure,
                  std::source_location where = std::source_location::current());
  // The message goes on with this call, which existed before it.
  void continueWith(InNtc& existing);
  // The call stays in the Null state until its link is up.
  void keepCall() { ownsCall_ = false; }

  Call call() const { return {*ntc, *link}; }
  bool follows(VariantSet rule) const { return rule.has(interface.swtch); }
  bool is(std::same_as<Msg> auto... messages) const { return ((pdu.index == messages) || ...); }
  bool isBetween(Msg first, Msg last) const { return pdu.index >= first && pdu.index <= last; }
  bool isServiceOrRestart() const { return isBetween(Msg::Service, Msg::RestartAck); }
  bool isHoldOrRetrieve() const { return isBetween(Msg::Hold, Msg::RetrieveReject); }
  bool hasQsigFacility() const { return interface.facOpt == QVL_Q931_FACILITY_QSIG; }
  bool passesFacilityOn() const { return interface.facOpt == QVL_Q931_FACILITY_PASS; }

  // The MfCbFlag bits that decoding starts from.
  U32 decodeFlags() const {
    return (interface.isNetwork() ? kMfNetworkSide : kMfUserSide) | kMfNoClass;
  }

  // Raises the alarm for the interface, and returns kFailed.
  Result refuse(InAlarm alarm) const;

  // The variant's default Cause with that value; the same with the message type as diagnostic; the
  // Cause of the decoder's error.
  IeCause cause(U8 value) const;
  IeCause causeNamingMessage(U8 value) const;
  IeCause errorCause() const;

  InCb* link;  // never null; a broadcast SETUP moves to the terminal that it is meant for
  InPcb& interface;
  InCtldPcb& ctld;
  MfCb& codec;
  Message message;
  const MfOctets octets;

  PduHdr header;
  ReferenceKind kind = ReferenceKind::Ordinary;
  U16 callRef = 0;  // with its flag bit, as the link's list holds it
  bool flag = false;
  InNtc* ntc = nullptr;
  Pdu pdu;

 private:
  bool ownsCall_ = false;
};

// Answers for the message's call. Each returns kFailed, so that a refusal can return it.
Result answerWithStatus(const Reception& rx, IeCause cause);
// A call in progress is not ended without call control hearing of it.
Result answerWithReleaseComplete(const Reception& rx, IeCause cause);

}  // namespace qvl
