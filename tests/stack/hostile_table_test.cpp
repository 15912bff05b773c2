// Every message type in every state that a call can be in, with a host that clears the call inside
// whichever callback comes of it. In the end nothing may be left.
#include "stack/stack_fixture.h"

namespace qvl::test {
namespace {

// Each from its message type on. "CH" is the call's Channel identification, "BC" its bearer.
const Patterns kMessages{
    "01", "01 CH 1E 02 80 88", "02", "02 CH", "03", "03 08 02 80 91 1E 02 80 88", "05",
    "05 BC CH 70 02 81 31", "07", "07 CH", "0D", "0D CH", "0F", "20", "20 7E 02 04 41", "21", "22",
    "24", "25", "26", "28", "2D", "2E CH", "30 08 02 80 9D", "31", "31 CH", "33 CH",
    "37 08 02 80 9D", "45", "45 08 02 80 90", "45 08 02 80 90 1E 02 80 88", "46 CH 79 01 80", "4D",
    "4D 08 02 80 90", "4E CH 79 01 80", "5A", "5A 08 02 80 90", "60 00 02 81 05", "62",
    "62 1C 09 91 A1 06 02 01 01 02 01 03", "64", "6A", "6D", "6E", "6E 27 01 80", "72", "75",
    "79 B0 08 02 80 AB", "7B", "7B A1 70 02 81 35", "7D", "7D 08 02 80 9E 14 01 00",
    "7D 08 02 80 E5 14 01 0A", "7D 08 02 80 9E 14 01 3D", "7F",
    // Answers that name the H0 groups 0 and 127.
    "02 18 03 A9 86 80", "02 18 03 A9 86 FF", "07 18 03 A9 86 80", "07 18 03 A9 86 FF"};

// The way to a state: the peer's messages, and the host's requests by name. "SG" is the Signal
// element, where the variant requires it.
const std::vector<Patterns> kWays{
    {"place"},
    {"place", "0D CH"},
    {"place", "02 CH"},
    {"place", "02 CH", "01 SG"},
    {"place", "02 CH", "07 SG"},
    {"place", "02 CH", "07 SG", "complete", "hold", "28"},
    {"place", "02 CH", "45 08 02 80 90"},
    {"05 BC CH SG 70 02 81 31"},
    {"05 BC CH SG", "acknowledge"},
    {"05 BC CH SG 70 02 81 31", "proceed"},
    {"05 BC CH SG 70 02 81 31", "proceed", "alert"},
    {"05 BC CH SG 70 02 81 31", "proceed", "answer"},
    {"05 BC CH SG 70 02 81 31", "proceed", "answer", "0F", "disconnect"},
    {"05 BC CH SG 70 02 81 31", "proceed", "busy"},
    {"05 BC CH SG 70 02 81 31", "proceed", "release"}};

class HostileTable : public StackTest, public testing::WithParamInterface<std::tuple<S16, Side>> {
 protected:
  struct Victim {
    U8 channel;
    Octets header;  // of the peer's messages
    TestCall call{};
  };

  void SetUp() override {
    const auto [variant, side] = GetParam();
    config.couple(Couplings::allDirect());
    InDlSapCfg& cfg = addSpan(side, variant).interface;
    cfg.t301 = cfg.t302 = cfg.t303 = cfg.t304 = cfg.t305 = cfg.t306 = cfg.t308 = cfg.t310 =
        cfg.t313 = cfg.t322 = timer(1);
    cfg.relMsg = variant % 2;
    bringUp();
    discardErrors();
    frames.keeps = logLines.keeps = q931Alarms.keeps = false;
    messages.hook = [this](const Transmission& sent) { acknowledgeRestart(sent.octets); };
  }

  void acknowledgeRestart(Octets message) {
    const std::size_t type = 2 + message[1];
    if (message[type] != 0x46) return;
    message[2] |= 0x80;
    message[type] = 0x4E;
    receive(message);
  }

  void peerSends(const Victim& victim, std::string text) {
    const auto replace = [&](std::string_view name, const std::string& octets) {
      if (const auto at = text.find(name); at != text.npos) text.replace(at, name.size(), octets);
    };
    replace("BC", usesALaw() ? "04 03 80 90 A3" : "04 03 80 90 A2");
    replace("SG", needsSignal() && config.spans[0].side() == Side::User ? "34 01 01" : "");
    replace("CH", isBasicRate() ? "18 01 " + toHex({U8(0x88 | victim.channel)})
                                : "18 03 A9 83 " + toHex({U8(0x80 | victim.channel)}));
    receive(toHex(victim.header) + ' ' + text);
  }

  void place(Victim& victim) {
    ConEvnt setup = callOn(victim.channel);
    setup.sndCmplt = {};
    takeSent();
    victim.call = placeCall(setup);
    for (const Octets& sent : takeSent()) {
      std::copy_n(sent.begin(), victim.header.size(), victim.header.begin());
      victim.header[2] |= 0x80;
    }
  }

  void take(Victim& victim, const std::string& step) {
    const TestCall& call = victim.call;
    const auto named = withChannel<CnStEvnt>(channel(victim.channel));
    if (step == "place")
      place(victim);
    else if (step == "acknowledge")
      call.progress(QVL_MSG_SETUP_ACK, named);
    else if (step == "proceed")
      call.progress(QVL_MSG_CALL_PROCEEDING, named);
    else if (step == "alert")
      call.progress(QVL_MSG_ALERTING, ringing());
    else if (step == "answer")
      call.answer(ringing());
    else if (step == "complete")
      call.complete();
    else if (step == "hold")
      call.suspend(QVL_CALL_ACTION_HOLD);
    else if (step == "disconnect")
      call.disconnect();
    else if (step == "busy")
      call.disconnect(QVL_CAUSE_USER_BUSY);
    else if (step == "release")
      call.release();
    else
      peerSends(victim, step);
  }

  Victim callBy(const Patterns& way, U8 number) {
    Victim victim{number, isBasicRate() ? Octets{8, 1, number} : Octets{8, 2, 0, number},
                  newCall()};
    indications.hook = [&](const Indication& heard) {
      if (heard.kind == Cc::ConInd) victim.call = callOf(heard);
    };
    for (const std::string& step : way) take(victim, step);
    indications.hook = nullptr;
    return victim;
  }

  // One call for each message, all at once, so that their timers run out together.
  void attack(const Patterns& way, std::span<const std::string> hostile) {
    std::vector<Victim> victims;
    for (U8 number = 1; number <= hostile.size(); ++number) victims.push_back(callBy(way, number));
    statesSeen_.merge(callStates());

    for (std::size_t index = 0; index < hostile.size(); ++index) {
      indications.hook = [this, first = true](const Indication& heard) mutable {
        if (!std::exchange(first, false) && heard.kind != Cc::ConInd) return;
        if (++clearings_ % 2 == 0) callOf(heard).disconnect();
        callOf(heard).release();
      };
      peerSends(victims[index], hostile[index]);
      ASSERT_TRUE(channelsHaveOneHolder()) << hostile[index];
    }
    indications.hook = nullptr;
    for (const Victim& victim : victims) victim.call.release();
    within(10, [] { return bool{isVacant()}; });
    ASSERT_TRUE(isVacant()) << "after one of " << testing::PrintToString(hostile);
  }

  std::set<int> statesSeen_;
  unsigned clearings_ = 0;
};

TEST_P(HostileTable, LeavesNoCallAndNoBusyChannel) {
  indications.keeps = false;
  const std::size_t atOnce = isBasicRate() ? 2 : 15;
  for (const Patterns& way : kWays) {
    SCOPED_TRACE(testing::PrintToString(way));
    for (std::span rest(kMessages); !rest.empty();) {
      const std::size_t count = std::min(atOnce, rest.size());
      ASSERT_NO_FATAL_FAILURE(attack(way, rest.first(count)));
      rest = rest.subspan(count);
    }
  }
  expectNothingHeld();
  EXPECT_THAT(statesSeen_, testing::IsSupersetOf({1, 3, 4, 6, 7, 9, 10, 11, 12, 19}));
}

using testing::Combine, testing::Values;
INSTANTIATE_TEST_SUITE_P(, HostileTable,
                         Combine(Values(1, 2, 3, 4, 5, 6, 8, 14, 18),
                                 Values(Side::User, Side::Network)));
INSTANTIATE_TEST_SUITE_P(Private, HostileTable, Combine(Values(19), Values(Side::User)));

}  // namespace
}  // namespace qvl::test
