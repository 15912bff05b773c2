// Offers and answers that differ only in their Channel identification.
#pragma once

#include "q931/core/call_block.h"
#include "q931/core/lookup.h"
#include "services/stack_lock.h"
#include "support/host_fixture.h"

namespace qvl::test {

using Channels = std::vector<int>;

inline Channels channelRange(int first, int last, Channels before = {}) {
  for (int number = first; number <= last; ++number) before.push_back(number);
  return before;
}

class ChannelTest : public HostTest {
 protected:
  static constexpr std::string_view kData = "04 02 88 90";  // a bearer that every variant has

  struct Offer {
    std::string element;  // the contents of the Channel identification; empty for none
    std::string outcome;
  };

  void bringUpAnew(const SpanOptions& options) {
    startAfresh();
    bringUp(options);
  }

  // The contents of the element as Q.931 codes them, with a short interface identifier.
  static std::string contentsOf(const IeChnlId& id) {
    const auto octet = [](int bits) { return static_cast<U8>(0x80 | bits); };
    Octets octets{octet(id.intIdentPres.val << 6 | id.intType.val << 5 | id.prefExc.val << 3 |
                        id.dChanInd.val << 2 | id.infoChanSel.val)};
    if (id.intIdent.pres != 0) octets.push_back(octet(id.intIdent.val));
    if (id.chanType.pres != 0) octets.push_back(octet(id.nmbMap.val << 4 | id.chanType.val));
    for (const U8 value : stringOf(id.chanNmbSlotMap)) {
      octets.push_back(id.nmbMap.val == QVL_CHAN_BY_MAP ? value : octet(value));
    }
    return toHex(octets);
  }

  static std::string element(std::string_view contents) {
    if (contents.empty()) return "";
    return " 18 " + toHex({static_cast<U8>(hex(contents).size())}) + " " + std::string(contents);
  }

  std::string header(int reference, bool flag) {
    const auto octet = [](int value) { return toHex({static_cast<U8>(value)}); };
    const int flagBit = flag ? 0x80 : 0;
    return config.spans[0].interface.callRefLen == 1
               ? "08 01 " + octet(flagBit | reference)
               : "08 02 " + octet(flagBit) + " " + octet(reference);
  }

  // The peer's SETUP. Returns the element that call control is given, "cause N" for a RELEASE
  // COMPLETE, or "dropped".
  std::string offer(std::string_view contents, std::string_view bearer = kData,
                    std::string_view progress = "", std::string_view compatibility = "") {
    receive(header(++lastOffered, false) + " 05 " + std::string(bearer) + element(contents) + " " +
            std::string(progress) + " 70 05 A1 31 32 33 34 " + std::string(compatibility));
    for (const Indication& indication : indications.take()) {
      if (indication.kind != Cc::ConInd) continue;
      offered = indication;
      return contentsOf(indication.as<ConEvnt>().chnlId);
    }
    for (const Octets& message : takeSent()) {
      const std::size_t type = 2 + message[1];
      if (message[type] == 0x5A) return "cause " + std::to_string(message.at(type + 4) & 0x7F);
    }
    return "dropped";
  }

  // Each call that is accepted stays.
  void expectOutcomes(const std::vector<Offer>& offers) {
    for (const auto& [contents, outcome] : offers) EXPECT_EQ(offer(contents), outcome) << contents;
  }

  // Our SETUP, whose octets are returned.
  std::string place(const IeChnlId& channel) {
    ConEvnt setup = speechCall(channel);
    setup.sndCmplt = {};
    setup.calledNmb.typeNmb = token(QVL_NUMBER_NATIONAL);
    setup.bearCap[0].infoXferCap = token(QVL_CAPABILITY_UNRESTRICTED_DIGITAL);
    setup.bearCap[0].l1Ident = setup.bearCap[0].usrL1Prot = {};
    // Variant 5's network offers a call with a Signal.
    const SpanConfig& span = config.spans.at(0);
    if (span.interface.swtch == QVL_Q931_VARIANT_5 && span.side() == Side::Network) {
      setup.signal = {kPresent, token(QVL_SIGNAL_ALERTING_0)};
    }
    placeCall(setup);
    const std::vector<Octets> sent = takeSent();
    if (sent.empty()) return "";
    lastPlaced = sent.back()[1 + sent.back()[1]];
    return toHex(sent.back());
  }

  // The peer's message of that type for the last call that was placed.
  void answer(std::string_view type, std::string_view contents) {
    receive(header(lastPlaced, true) + " " + std::string(type) + element(contents));
  }

  // The channels that belong to a call.
  Channels held(int interface = 0) {
    settle();
    const StackLock lock;
    Channels numbers;
    for (const InBChan& channel : findCtld(interface)->bChan) {
      EXPECT_EQ(channel.state == InBChanState::InUse, channel.ntc != nullptr || channel.dChnl);
      if (channel.ntc != nullptr) numbers.push_back(channel.chnl);
    }
    return numbers;
  }

  int lastOffered = 0;
  int lastPlaced = 0;
  Indication offered{};
};

}  // namespace qvl::test
