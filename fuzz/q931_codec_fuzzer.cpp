// Decodes a message for every variant and side, converts it to its event and back, and encodes it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "support/codec_runs.h"

namespace qvl::test {
namespace {

// Runs each input through the codec as both sides of the known variants from 0 to 19. receive
// decodes the octets and, once a message descriptor is found, passes the result to the passThrough
// instance that eventOf picks, which converts the message to an event and back and encodes that.
// The message as decoded is then encoded directly as well. A check that fails ends in abort, which
// libFuzzer records as a crash.
constexpr U8 kGarbage = 0xA5;

void require(bool holds) {
  if (!holds) std::abort();
}

// Relies on the order of MfErrCode: both ends and whatever lies between them count as causes.
bool isCause(U8 value) {
  return value >= raw(MfErrCode::InvalidMessage) && value <= raw(MfErrCode::InvalidContents);
}

// What was decoded never makes the encoder fail internally, and the peer knows what it sends.
void encodeAndRead(MfMsgStr& msg, MfMsgIdx msgIdx, U8 swtch, U32 sender, U32 receiver,
                   MfChnlOptions options) {
  const Encoded out(headerOf(msgIdx, swtch), msg, swtch, sender, options);
  require(out.result == MfErrCode::Ok || isCause(raw(out.result)));
  // This runs even when the encoder returned a cause, so the octets must still hold a header that
  // names the same message.
  require(Decoded(out.octets, swtch, receiver).cb.msgIdx == msgIdx);
}

// A message built only to be encoded, over memory that holds anything, goes out as one cleared
// whole does.
void encodeAsCleared(MfMsgStr& cleared, MfMsgIdx msgIdx, MfSource source, U8 swtch, U32 sender) {
  MfMsgStr flagged;
  std::memset(&flagged, kGarbage, sizeof flagged);
  mfCnvMsg(flagged, msgIdx, source, swtch, MfBlank::FlagOnly);
  const Encoded expected(headerOf(msgIdx, swtch), cleared, swtch, sender);
  const Encoded out(headerOf(msgIdx, swtch), flagged, swtch, sender);
  require(out.result == expected.result && out.octets == expected.octets);
}

template <typename Evnt>
void passThrough(const Decoded& in, U32 sender, U32 receiver) {
  const U8 swtch = in.cb.swtch;
  Evnt evnt;
  mfCnvEvnt(evnt, in.source(), swtch);
  MfCb cb;
  // The check has a control block of its own, and its result stops nothing: the event is converted
  // back whatever it finds.
  mfChkEvnt(cb, evnt, swtch, sender);
  MfMsgStr msg;
  mfCnvMsg(msg, in.cb.msgIdx, evnt, swtch);
  encodeAsCleared(msg, in.cb.msgIdx, evnt, swtch, sender);
  encodeAndRead(msg, in.cb.msgIdx, swtch, sender, receiver, {});
}

using PassThrough = void (*)(const Decoded&, U32, U32);

PassThrough eventOf(MfMsgIdx msgIdx) {
  using enum MfMsgIdx;
  switch (msgIdx) {
    case Setup: return passThrough<::ConEvnt>;
    case Disconnect: return passThrough<::DiscEvnt>;
    case Release:
    case ReleaseComplete: return passThrough<::RelEvnt>;
    case UserInformation: return passThrough<::InfoEvnt>;
    case Suspend:
    case SuspendAck:
    case SuspendReject:
    case Hold:
    case HoldAck:
    case HoldReject: return passThrough<::SsHlEvnt>;
    case Resume:
    case ResumeAck:
    case ResumeReject:
    case Retrieve:
    case RetrieveAck:
    case RetrieveReject: return passThrough<::RmRtEvnt>;
    case Status:
    case CongestionControl: return passThrough<::StaEvnt>;
    case Service:
    case ServiceAck: return passThrough<::SrvEvnt>;
    case Restart:
    case RestartAck: return passThrough<::RstEvnt>;
    case Facility:
    case Type6A:
    case Type72: return passThrough<::FacEvnt>;
    default: return passThrough<::CnStEvnt>;
  }
}

void receive(std::span<const U8> octets, U8 swtch, U32 receiver, U32 sender) {
  // The parity of the length switches the options, so both settings are reached without spending
  // an input octet: 5 octets turn them on, 4 leave them off.
  const bool odd = octets.size() % 2 != 0;
  Decoded in(octets, swtch, receiver, odd);
  require(isClean(in.result) || isCause(in.error().causeVal.val));
  require(isClean(in.result) || in.result == MfErrCode::Recovered || isCause(raw(in.result)));
  // Without a descriptor there is no message index to choose an event by.
  if (in.cb.msgDesc == nullptr) return;

  eventOf(in.cb.msgIdx)(in, sender, receiver);
  encodeAndRead(in.msg, in.cb.msgIdx, swtch, sender, receiver, {odd, odd});
}

}  // namespace
}  // namespace qvl::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qvl::test;
  for (qvl::U8 swtch = 0; swtch <= 19; ++swtch) {
    if (!qvl::kKnownVariants.has(swtch)) continue;
    receive({data, size}, swtch, kAsNetwork, kAsUser);
    receive({data, size}, swtch, kAsUser, kAsNetwork);
  }
  return 0;
}
