// A terminal unplugged from a basic-rate bus while it has a call, or rings for one: the network
// finds it silent, checks its TEI (Q.921 5.3.5) and frees it, and only then, or with the loss of
// its data link, lets its call go. The other terminals are not touched.
#include <string>

#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr Endpoint kFirst{0, 0}, kSecond{0, 1};

// The frames of TEI 64, the first terminal's, from the network: those addressed to it, and the
// TEI-management frames that name it (their action indicator, 64 << 1 | 1, is 81).
std::vector<std::string> framesOfTei64(const std::vector<Octets>& frames) {
  std::vector<std::string> kept;
  for (const Octets& frame : frames) {
    if (frame.size() < 3) continue;
    const bool management = frame[0] == 0xFE && frame[1] == 0xFF;
    if ((management && frame.back() == 0x81) || (!management && frame[1] == 0x81)) {
      kept.push_back(toHex(frame));
    }
  }
  return kept;
}

// The network side of a bus of three terminals with TEIs 64, 65 and 66, each on the CES of its
// order and established. T203 is 10 seconds, T200 and T201 one, N200 3; a tick is 100 ms.
class UnpluggedTerminal : public HostTest, public ::testing::WithParamInterface<S16> {
 protected:
  void SetUp() override {
    config
        .addSpan({.side = Side::Network,
                  .variant = GetParam(),
                  .line = LineType::BasicRate,
                  .multipoint = true,
                  .terminals = 3,
                  .autoTei = true})
        .interface.staEnq = enquires;
    config.spans[0].interface.rstOpt = restarts;
    configureAll();
    peer().mode = Q921Peer::Mode::Automatic;
    bindLapd();
    bindQ931();
    for (const U8 ces : {0, 1, 2}) {
      peer().requestTei();
      peer().establish(teiOf({0, ces}));
      // RESTART of the interface (79 01 86), acknowledged
      if (restarts) receive("08 01 80 4E 79 01 86", {0, ces});
    }
    clearRecords();
  }

  bool variant5() const { return GetParam() == 5; }

  bool enquires = false;  // the interface's staEnq
  bool restarts = false;  // and its rstOpt: each link that comes up without calls is restarted

  // Variant 5's network alerts and connects with a Signal: tones off (34 01 3F).
  CnStEvnt withSignal() const {
    CnStEvnt event{};
    if (variant5()) event.signal = {kPresent, token(QVL_SIGNAL_TONES_OFF)};
    return event;
  }
  std::string signal() const { return variant5() ? " 34 01 3F" : ""; }

  // From the unplugging to the TEI's release: at 10 s T203 polls the link (RR, P = 1, N(R) 1),
  // three times more at T200; from 14 s the link is established again (SABME, P = 1), four times
  // in all; at 18 s that is given up and the TEI checked (identity check request, Ri 0), and once
  // more a T201 later; at 20 s the TEI, unanswered twice, is freed without an identity remove.
  // A link that Q.931 asks for again meanwhile is sent SABME with each check.
  std::vector<std::string> silenceUntilFreed(bool askedAgain) const {
    constexpr const char* kPoll = "02 81 01 03";
    constexpr const char* kSabme = "02 81 7F";
    constexpr const char* kCheck = "FE FF 03 0F 00 00 04 81";
    std::vector<std::string> silence{kPoll, kPoll, kPoll, kPoll, kSabme, kSabme, kSabme, kSabme};
    for (int check = 0; check < 2; ++check) {
      silence.emplace_back(kCheck);
      if (askedAgain) silence.emplace_back(kSabme);
    }
    return silence;
  }
};

INSTANTIATE_TEST_SUITE_P(Variants, UnpluggedTerminal, ::testing::Values(14, 5),
                         [](const auto& row) { return "Variant" + std::to_string(row.param); });

// The first terminal's call (SETUP: speech, B1 exclusive), answered by the network's host (CONNECT,
// B1 exclusive), stands when the terminal is unplugged. Variant 14 keeps an active call through
// the loss of its link, reported at 18 s, and asks for the link again; the call ends with cause 41
// (temporary failure) once the TEI is freed, at 20 s. Variant 5 ends it with the link. A terminal
// plugged in later is given TEI 64 (identity assigned, Ri 4) and comes to CES 0, where its SETUP
// with call reference 1 is a new call: nothing of the old one is left there.
TEST_P(UnpluggedTerminal, LosesItsCallWithItsLinkOrItsTei) {
  receive("08 01 01 05 04 03 80 90 A3 18 01 89", kFirst);
  const TestCall call = callOf(expectIndication(Cc::ConInd));
  call.answer(withSignal());
  expectSent({"08 01 81 07 18 01 89" + signal()}, kFirst);
  clearRecords();

  peer().unplug(teiOf(kFirst));
  advanceTicks(180);
  std::vector<Indication> told =
      expectIndications(variant5() ? std::vector{Cc::RelInd, Cc::RstCfm} : std::vector{Cc::RstCfm});
  const Indication& down = told.back();
  EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(down.ces, 0);
  if (!variant5()) {
    advanceTicks(20);
    told = expectIndications({Cc::RelInd});
  }
  EXPECT_EQ(told.front().suInstId, call.suInstId);
  EXPECT_EQ(told.front().cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  advanceTicks(20);
  EXPECT_EQ(framesOfTei64(takeFrames()), silenceUntilFreed(!variant5()));
  expectIndications({});
  for (const Endpoint other : {kSecond, Endpoint{0, 2}}) expectSent({}, other);

  peer().requestTei();
  peer().establish(teiOf(kFirst));
  // Identity assigned, Ri 4, TEI 64; UA (F = 1)
  EXPECT_EQ(framesOfTei64(takeFrames()),
            (std::vector<std::string>{"FE FF 03 0F 00 04 02 81", "00 81 73"}));
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  receive("08 01 01 05 04 03 80 90 A3 18 01 89", kFirst);
  EXPECT_EQ(expectIndication(Cc::ConInd).ces, 0);
  expectSent({}, kFirst);
}

// The network's host offers a call to all terminals (SETUP in a UI frame: speech, B1 exclusive, to
// 1234). The first two terminals alert, with B1 (ALERTING, 18 01 89); the host hears the first.
// The first is unplugged: when its link is given up, at 18 s, it leaves the offer, which goes on
// with the second. The second then answers (CONNECT), and the host gives it the call (CONNECT
// ACKNOWLEDGE); the first, whose TEI is freed at 20 s, is sent nothing more.
TEST_P(UnpluggedTerminal, LeavesTheOfferThatItRangForToTheOthers) {
  ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
  if (variant5()) setup.signal = {kPresent, token(QVL_SIGNAL_TONES_OFF)};
  TestCall call = placeCall(setup, broadcast());
  expectSent({variant5() ? "08 01 01 05 04 03 80 90 A3 18 01 89 34 01 3F 70 05 81 31 32 33 34"
                         : "08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"},
             broadcast());
  for (const Endpoint terminal : {kFirst, kSecond}) receive("08 01 81 01 18 01 89", terminal);
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, 0);
  takeFrames();

  peer().unplug(teiOf(kFirst));
  advanceTicks(180);
  const Indication down = expectIndication(Cc::RstCfm);
  EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(down.ces, 0);
  advanceTicks(40);
  EXPECT_EQ(framesOfTei64(takeFrames()), silenceUntilFreed(false));
  expectIndications({});

  receive("08 01 81 07", kSecond);
  const Indication answered = expectIndication(Cc::ConCfm);
  EXPECT_EQ(answered.ces, 1);
  call.ces = kSecond.ces;
  call.complete();
  expectSent({"08 01 01 0F"}, kSecond);
  expectIndications({});
  EXPECT_EQ(framesOfTei64(takeFrames()), std::vector<std::string>{});
}

// Variant 14 alone keeps the call through the loss of the link.
class ReplugsSoon : public UnpluggedTerminal {
 protected:
  // The first terminal's active call (as above) stands when it is unplugged; it comes back at 2 s,
  // before T203 would miss it, and asks for a TEI. None is free: the network denies it and checks
  // them all, frees TEI 64 at 5 s, which loses the link, and keeps the call; the terminal asks
  // again, is given TEI 64 and establishes the link.
  TestCall replugDuringCall() {
    receive("08 01 01 05 04 03 80 90 A3 18 01 89", kFirst);
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.answer();
    expectSent({"08 01 81 07 18 01 89"}, kFirst);
    clearRecords();

    peer().unplug(teiOf(kFirst));
    advanceTicks(20);
    peer().requestTei();
    advanceTicks(30);
    EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_DOWN);
    expectSent({}, kFirst);

    peer().requestTei();
    peer().establish(teiOf(kFirst));
    EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
    return call;
  }

  // The terminal ended the call while away longer than its own TCON. The network tells it the
  // call's state (STATUS: cause 31, normal unspecified; Active), which it does not hold: RELEASE
  // COMPLETE, cause 101 (message not compatible with call state), and the call ends with it. B1 is
  // free: the second terminal's SETUP for it is offered.
  void endsTheCallThatTheTerminalEnded() {
    const TestCall call = replugDuringCall();
    expectSent({"08 01 81 7D 08 02 82 9F 14 01 0A"}, kFirst);

    receive("08 01 01 5A 08 02 80 E5", kFirst);
    const Indication released = expectIndication(Cc::RelInd);
    EXPECT_EQ(released.suInstId, call.suInstId);
    EXPECT_EQ(released.cause(), QVL_CAUSE_WRONG_CALL_STATE);
    expectSent({}, kFirst);

    receive("08 01 02 05 04 03 80 90 A3 18 01 89", kSecond);
    EXPECT_EQ(expectIndication(Cc::ConInd).ces, 1);
    expectSent({}, kSecond);
  }
};

class ReplugsSoonAndRestarts : public ReplugsSoon {
 protected:
  ReplugsSoonAndRestarts() { restarts = true; }
};

class ReplugsSoonAndIsAsked : public ReplugsSoon {
 protected:
  ReplugsSoonAndIsAsked() { enquires = true; }
};

INSTANTIATE_TEST_SUITE_P(Variants, ReplugsSoon, ::testing::Values(14),
                         [](const auto& row) { return "Variant" + std::to_string(row.param); });
INSTANTIATE_TEST_SUITE_P(Variants, ReplugsSoonAndRestarts, ::testing::Values(14),
                         [](const auto& row) { return "Variant" + std::to_string(row.param); });
INSTANTIATE_TEST_SUITE_P(Variants, ReplugsSoonAndIsAsked, ::testing::Values(14),
                         [](const auto& row) { return "Variant" + std::to_string(row.param); });

TEST_P(ReplugsSoon, IsToldOfTheCallThatItEndedWhileAway) { endsTheCallThatTheTerminalEnded(); }

// The same where the restart option is on: the link that comes up with a call is not restarted.
TEST_P(ReplugsSoonAndRestarts, IsToldOfTheCallThatItEndedWhileAway) {
  endsTheCallThatTheTerminalEnded();
}

// The terminal kept the call. With staEnq the network asks after it (STATUS ENQUIRY), and the
// terminal answers Active (STATUS: cause 30, response to STATUS ENQUIRY): the call goes on, and
// the host's DISCONNECT (cause 16, normal clearing, at the user as the host gives it) goes out on
// its reference.
TEST_P(ReplugsSoonAndIsAsked, KeepsTheCallThatTheTerminalKept) {
  const TestCall call = replugDuringCall();
  expectSent({"08 01 81 75"}, kFirst);
  receive("08 01 01 7D 08 02 80 9E 14 01 0A", kFirst);
  expectIndications({});
  expectSent({}, kFirst);

  call.disconnect();
  expectSent({"08 01 81 45 08 02 80 90"}, kFirst);
  expectIndications({});
}

// The terminal ended the call while away, and answers the enquiry with the Null state (STATUS:
// cause 30, response to STATUS ENQUIRY; call state 0): the call ends here too, with the
// terminal's cause, and nothing more goes to the terminal.
TEST_P(ReplugsSoonAndIsAsked, EndsTheCallThatTheTerminalEnded) {
  const TestCall call = replugDuringCall();
  expectSent({"08 01 81 75"}, kFirst);
  receive("08 01 01 7D 08 02 80 9E 14 01 00", kFirst);
  const Indication released = expectIndication(Cc::RelInd);
  EXPECT_EQ(released.suInstId, call.suInstId);
  EXPECT_EQ(released.cause(), QVL_CAUSE_RESPONSE_TO_STATUS_ENQUIRY);
  expectSent({}, kFirst);
}

}  // namespace
}  // namespace qvl::test
