// The far end of a span. Frame formats: Q.921 clause 3; TEI management: clause 5.3.
#include "support/host/q921_peer.h"

#include <algorithm>

namespace qvl::test {
namespace {

// Plays the opposite end of a data link: keeps a link state per TEI and answers the stack's frames
// by injecting others into the span. Frames from the stack enter at receive(), which sorts them
// into TEI management, unnumbered and numbered ones, while what a test sends goes through act().
// One mutex guards the links and TEI lists on both paths, and received messages go to the journal
// given at construction.
constexpr U8 kSapi = QVL_Q921_SAPI_CALL_CONTROL;

constexpr U8 kRr = 0x01;
constexpr U8 kRej = 0x09;
constexpr U8 kUi = 0x03;
constexpr U8 kDm = 0x0F;
constexpr U8 kSabm = 0x2F;
constexpr U8 kDisc = 0x43;
constexpr U8 kUa = 0x63;
constexpr U8 kSabme = 0x6F;
constexpr U8 kPollFinal = 0x10;  // in a control field of one octet

constexpr U8 kTeiEntity = 0x0F;
constexpr U8 kIdentityRequest = 1;
constexpr U8 kIdentityAssigned = 2;
constexpr U8 kCheckRequest = 4;
constexpr U8 kCheckResponse = 5;
constexpr U8 kIdentityRemove = 6;

}  // namespace

void injectFrame(S16 span, std::span<const U8> octets, U32 flags) {
  qvl_l1_frame frame{.len = static_cast<U32>(octets.size()), .flags = flags};
  std::copy_n(octets.begin(), std::min(octets.size(), sizeof frame.data), frame.data);
  qvl_isdn_data_ind(span, &frame);
}

// Needs at least three octets; at() throws if the second control octet of an extended frame is
// lacking.
struct Q921Peer::Frame {
  // A set C/R bit means a command from the network but a response from the user. From the network,
  // 02 03 is a command on SAPI 0, TEI 1.
  Frame(const Octets& octets, unsigned modulus, bool fromNetwork)
      : sapi(octets[0] >> 2),
        tei(octets[1] >> 1),
        command(((octets[0] & 2) != 0) == fromNetwork),
        numbered((octets[2] & 3) != 3) {
    const bool extended = numbered && modulus == QVL_Q921_MODULUS_128;
    // For modulus 8, 0x51 splits into control 1 (RR), N(R) 2 and a set P/F bit.
    control = extended ? octets[2] : octets[2] & (numbered ? 0x0F : ~kPollFinal);
    nr = extended ? octets.at(3) >> 1 : octets[2] >> 5;
    pollFinal = extended ? octets.at(3) & 1 : octets[2] & kPollFinal;
    information.assign(octets.begin() + (extended ? 4 : 3), octets.end());
  }

  U8 sapi;
  U8 tei;
  bool command;
  bool numbered;  // an I or S frame
  U8 control;     // without N(R) and P/F
  unsigned nr;
  bool pollFinal;
  Octets information;
};

Q921Peer::Q921Peer(const SpanConfig& config, Journal<Transmission>& messages)
    : span_(config.span.spanId),
      isNetwork_(config.side() == Side::User),
      modulus_(config.lapdSap.modulus),
      messages_(messages) {}

// The lock covers the action alone: while settle() waits, the stack's answers may come in through
// receive(), which needs the same mutex.
template <typename Action>
void Q921Peer::act(Action action) {
  settle();
  {
    const std::lock_guard lock(mutex_);
    action();
  }
  settle();
}

void Q921Peer::establish(U8 tei) {
  act([&] {
    links_[tei] = {.awaitsEstablishment = true};
    sendControl(tei, true, modulus_ == QVL_Q921_MODULUS_8 ? kSabm : kSabme, true);
  });
}

void Q921Peer::release(U8 tei) {
  act([&] {
    links_[tei] = {};
    sendControl(tei, true, kDisc, true);
  });
}

void Q921Peer::drop(U8 tei) {
  // Set before the DISC goes out, so that the stack's answer to it is ignored too.
  mode = Mode::Silent;
  release(tei);
}

void Q921Peer::requestTei() {
  act([&] { sendTeiMessage(kIdentityRequest, 0, nextRi_++, QVL_Q921_TEI_BROADCAST); });
}

void Q921Peer::sendInformation(U8 tei, const Octets& message) {
  act([&] {
    Link& link = links_[tei];
    // N(S) follows the messages still waiting: with va 6, three of them and modulus 8 it is (6 +
    // 3) % 8 = 1. Neither a window nor the state of the link holds the frame back.
    const unsigned ns = (link.va + link.unacknowledged.size()) % modulus_;
    link.unacknowledged.push_back(message);
    sendNumbered(tei, true, ns << 1, false, message);
  });
}

void Q921Peer::sendUnnumbered(U8 tei, const Octets& message) {
  act([&] { send(kSapi, tei, true, {kUi}, message); });
}

bool Q921Peer::isEstablished(U8 tei) {
  settle();
  const std::lock_guard lock(mutex_);
  return links_[tei].established;
}

void Q921Peer::send(U8 sapi, U8 tei, bool command, Octets control,
                    const Octets& information) const {
  // A command from the network on SAPI 0 to TEI 0 begins 02 01, one from the user 00 01.
  Octets frame{static_cast<U8>(sapi << 2 | (command == isNetwork_) << 1),
               static_cast<U8>(tei << 1 | 1)};
  frame.insert(frame.end(), control.begin(), control.end());
  frame.insert(frame.end(), information.begin(), information.end());
  injectFrame(span_, frame);
}

void Q921Peer::sendControl(U8 tei, bool command, U8 control, bool pollFinal) const {
  send(kSapi, tei, command, {static_cast<U8>(control | (pollFinal ? kPollFinal : 0))});
}

// `low` is what the control field has besides N(R) and P/F.
void Q921Peer::sendNumbered(U8 tei, bool command, unsigned low, bool pollFinal,
                            const Octets& information) {
  // Any numbered frame thus also acknowledges what has been received. With modulus 8, an RR with
  // N(R) 3 and the final bit is 0x71.
  const unsigned nr = links_[tei].vr;
  const Octets control = modulus_ == QVL_Q921_MODULUS_8
                             ? Octets{static_cast<U8>(nr << 5 | pollFinal << 4 | low)}
                             : Octets{static_cast<U8>(low), static_cast<U8>(nr << 1 | pollFinal)};
  send(kSapi, tei, command, control, information);
}

void Q921Peer::sendTeiMessage(U8 type, U8 riHigh, U8 riLow, U8 tei) const {
  send(QVL_Q921_SAPI_MANAGEMENT, QVL_Q921_TEI_BROADCAST, true, {kUi},
       {kTeiEntity, riHigh, riLow, type, static_cast<U8>(tei << 1 | 1)});
}

// The TEI's frames are ignored from here on, and identity checks get no answer for it, until an
// assignment brings it back.
void Q921Peer::unplug(U8 tei) {
  const std::lock_guard lock(mutex_);
  std::erase(ownTeis_, tei);
  unplugged_.push_back(tei);
  links_.erase(tei);
}

void Q921Peer::receive(const Octets& octets) {
  if (mode == Mode::Silent) return;

  const std::lock_guard lock(mutex_);
  const Frame frame(octets, modulus_, !isNetwork_);
  // Comes before the unplugged test, because an assignment handled here can put an unplugged TEI
  // back in use.
  if (frame.sapi == QVL_Q921_SAPI_MANAGEMENT) return onTeiMessage(frame.information);
  if (std::ranges::find(unplugged_, frame.tei) != unplugged_.end()) return;
  if (frame.sapi != kSapi) return;
  frame.numbered ? onNumbered(frame) : onUnnumbered(frame);
}

void Q921Peer::onUnnumbered(const Frame& frame) {
  Link& link = links_[frame.tei];
  switch (frame.control) {
    case kUi: messages_.add({span_, frame.information, frame.tei, true}); break;
    case kSabm:
    case kSabme:
      link = {.established = mode == Mode::Automatic};
      sendControl(frame.tei, false, link.established ? kUa : kDm, frame.pollFinal);
      break;
    case kDisc:
      // Answered before the reset, which would lose whether the link was up and so turn each UA
      // into a DM.
      sendControl(frame.tei, false, link.established ? kUa : kDm, frame.pollFinal);
      link = {};
      break;
    case kUa:
      // A UA also answers the DISC from release(), and then the link must stay down.
      if (link.awaitsEstablishment) link = {.established = true};
      break;
    case kDm: link = {}; break;
  }
}

void Q921Peer::onNumbered(const Frame& frame) {
  Link& link = links_[frame.tei];
  const bool polled = frame.command && frame.pollFinal;
  if (!link.established) {
    if (polled) sendControl(frame.tei, false, kDm, true);
    return;
  }
  // With va 6 and modulus 8, N(R) 1 acknowledges 6, 7 and 0. The test for empty ends the loop if
  // N(R) lies beyond what was sent.
  for (; link.va != frame.nr && !link.unacknowledged.empty(); link.va = (link.va + 1) % modulus_) {
    link.unacknowledged.pop_front();
  }

  const bool isInformation = (frame.control & 1) == 0;
  const bool inSequence = isInformation && frame.control >> 1 == static_cast<int>(link.vr);
  if (inSequence) link.vr = (link.vr + 1) % modulus_;
  // Sent after vr has moved, so that it acknowledges the frame just taken. A frame out of sequence
  // gets an RR with the old vr and is not delivered.
  if (isInformation || polled) sendNumbered(frame.tei, false, kRr, polled);
  if (inSequence) messages_.add({span_, frame.information, frame.tei});

  if (frame.control != kRej) return;
  // N(R) has already removed what arrived, so resending starts at the first message the stack
  // lacks. They stay queued until acknowledged.
  for (unsigned ns = link.va; const Octets& message : link.unacknowledged) {
    sendNumbered(frame.tei, true, (ns++ % modulus_) << 1, false, message);
  }
}

void Q921Peer::onTeiMessage(std::span<const U8> message) {
  if (message.size() < 5) return;
  const U8 tei = message[4] >> 1;
  const auto isMeant = [tei](U8 own) { return tei == own || tei == QVL_Q921_TEI_BROADCAST; };

  switch (message[3]) {
    case kIdentityRequest:
      // Returns the request's reference number, by which the asker knows its answer, and assigns
      // the next TEI whatever value was asked for.
      sendTeiMessage(kIdentityAssigned, message[1], message[2], nextTei_++);
      break;
    case kIdentityAssigned:
      std::erase(unplugged_, tei);
      ownTeis_.push_back(tei);
      break;
    case kIdentityRemove: std::erase_if(ownTeis_, isMeant); break;
    case kCheckRequest:
      for (const U8 own : ownTeis_) {
        if (isMeant(own)) sendTeiMessage(kCheckResponse, 0, nextRi_++, own);
      }
      break;
  }
}

}  // namespace qvl::test
