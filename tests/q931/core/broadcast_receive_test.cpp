// A basic-rate terminal takes, or refuses, what the network sends to all terminals.
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr std::string_view kSetupOnB1 = "08 01 05 05 04 03 80 90 A3 18 01 89";

class BroadcastReceiveTest : public HostTest {
 protected:
  InDlSapCfg& addTerminal(S16 variant = 14, S16 terminals = 1) {
    return config
        .addSpan({.side = Side::User,
                  .variant = variant,
                  .line = LineType::BasicRate,
                  .multipoint = true,
                  .terminals = terminals})
        .interface;
  }

  // The terminal's attempts to bring the link up again go unanswered.
  void bringUpWithoutLink() {
    addTerminal().keepLnk = 0;
    bringUp();
    peer().release();
    peer().mode = Q921Peer::Mode::Silent;
    clearRecords();
  }

  void letLinkComeUp() {
    peer().mode = Q921Peer::Mode::Automatic;
    advanceTicks(11);  // T200
  }
};

TEST_F(BroadcastReceiveTest, OffersASetupOnceHoweverOftenItComes) {
  addTerminal();
  bringUp();
  receive(kSetupOnB1, broadcast());
  const TestCall call = callOf(expectIndication(Cc::ConInd));

  receive(kSetupOnB1, broadcast());
  expectQ931Alarms({{3, 5, 266}});
  receive("08 01 06 05 04 03 80 90 A3 18 01 89", broadcast());  // another call, the same channel
  expectSent({"08 01 86 5A 08 02 80 .."});
  expectIndications({});

  call.progress(QVL_MSG_ALERTING);
  expectSent({"08 01 85 01 *"});
}

TEST_F(BroadcastReceiveTest, RefusesWhatIsNoGoodOffer) {
  addTerminal();
  bringUp();
  const struct {
    const char* received;
    Patterns sent;
    std::vector<Alarm> alarms;
  } cases[] = {
      {"08 01 05", {}, {{2, 2, 11}}},
      {"08 01 05 7F", {}, {{1, 257, 6}}},
      {"08 02 00 05 05 04 03 80 90 A3 18 01 89", {}, {{2, 2, 274}}},  // too long a reference
      {"08 01 85 05 04 03 80 90 A3 18 01 89", {}, {{1, 2, 5}}},       // the flag
      {"08 01 00 05 04 03 80 90 A3 18 01 89", {}, {{1, 2, 5}}},       // the global reference
      {"08 01 05 45 08 02 80 90", {}, {{1, 2, 5}}},                   // DISCONNECT
      {"08 01 05 6E 27 01 80", {}, {{1, 2, 5}}},                      // NOTIFY
      {"08 01 05 05 04 03 80 90 A3", {"08 01 85 5A 08 03 80 E0 18"}, {}},
      {"08 01 05 05 04 03 80 90 A3 0F 01 00 18 01 89", {"08 01 85 5A 08 03 80 E0 0F"}, {}},
      // the same, with codeset 6's unknown 01 last: cause 96 still names codeset 0's 0F
      {"08 01 05 05 04 03 80 90 A3 0F 01 00 18 01 89 9E 01 01 00",
       {"08 01 85 5A 08 03 80 E0 0F"},
       {}},
      {"08 01 05 05 04 01 80 18 01 89", {"08 01 85 5A 08 02 80 E4"}, {{1, 257, 5}}},
      {"08 01 05 05 04 00 18 01 89", {"08 01 85 5A 08 02 80 DF"}, {}},
  };
  for (const auto& [received, sent, alarms] : cases) {
    SCOPED_TRACE(received);
    receive(received, broadcast());
    expectSent(sent);
    expectQ931Alarms(alarms);
    expectIndications({});
    expectNothingHeld();
  }
}

TEST_F(BroadcastReceiveTest, OffersASetupWhoseUnknownElementBelow0x10IsNotOfCodeset0) {
  addTerminal();
  bringUp();
  receive(std::string(kSetupOnB1) +
              " 9E"         // non-locking shift to codeset 6, which this variant does not take
              " 0F 01 00",  // so this is codeset 6's unknown 0F, which need not be understood
          broadcast());
  expectSent({});
  expectIndication(Cc::ConInd);
}

TEST_F(BroadcastReceiveTest, LeavesACallAloneWhenABadSetupHasItsReference) {
  addTerminal();
  bringUp();
  receive(kSetupOnB1, broadcast());
  const TestCall call = callOf(expectIndication(Cc::ConInd));

  receive("08 01 05 05 04 00 18 01 89", broadcast());
  expectQ931Alarms({{3, 5, 266}});
  call.progress(QVL_MSG_ALERTING);
  expectSent({"08 01 85 01 *"});
}

TEST_F(BroadcastReceiveTest, HoldsOffersAndRefusalsBackUntilTheLinkIsUp) {
  bringUpWithoutLink();
  receive(kSetupOnB1, broadcast());
  for (int repetition = 0; repetition < 3; ++repetition) {
    receive("08 01 06 05 04 03 80 90 A3 18 01 89", broadcast());
  }
  expectIndications({});

  letLinkComeUp();
  expectSent({"08 01 86 5A 08 02 80 .."});
  const auto offers = indications.take([](const auto& told) { return told.kind == Cc::ConInd; });
  ASSERT_EQ(offers.size(), 1U);
  receive("08 01 05 5A 08 02 82 90");  // RELEASE COMPLETE
  expectNothingHeld();
}

// An offer that waits for the link has not been indicated, so it ends unheard by call control when
// the link cannot be had: refused, whether kept or not, or disabled or unbound by the manager. It
// is not indicated once a kept link comes up after all.
enum class Loss : U8 { Refused, RefusedKeptLink, Disabled, Unbound };

class AnOfferThatWaitsForItsLink : public BroadcastReceiveTest,
                                   public ::testing::WithParamInterface<Loss> {};
std::string nameOf(const ::testing::TestParamInfo<Loss>& info) {
  constexpr std::array kNames{"Refused", "RefusedKeptLink", "Disabled", "Unbound"};
  return kNames[raw(info.param)];
}
INSTANTIATE_TEST_SUITE_P(, AnOfferThatWaitsForItsLink,
                         ::testing::Values(Loss::Refused, Loss::RefusedKeptLink, Loss::Disabled,
                                           Loss::Unbound),
                         nameOf);

TEST_P(AnOfferThatWaitsForItsLink, EndsUnheardWhenTheLinkCannotBeHad) {
  const Loss loss = GetParam();
  const bool refused = loss == Loss::Refused || loss == Loss::RefusedKeptLink;
  addTerminal().keepLnk = loss == Loss::RefusedKeptLink ? 1 : 0;
  bringUp();
  peer().release();
  peer().mode = refused ? Q921Peer::Mode::Refusing : Q921Peer::Mode::Silent;
  clearRecords();

  receive(kSetupOnB1, broadcast());
  // SABME, P = 1. The DM that refuses it is not reported: the release has told of the link.
  expectFrames({"00 01 7F"});
  if (!refused) {
    const U8 action = loss == Loss::Disabled ? QVL_ACTION_DISABLE : QVL_ACTION_UNBIND;
    EXPECT_EQ(
        control(QVL_ELMNT_DLSAP, InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT}),
        kConfirmed);
  }
  expectFrames({});
  expectIndications({});
  expectSent({});
  expectNothingHeld();
  if (loss != Loss::RefusedKeptLink) return;

  // The kept link is asked for again when TCON runs out, and comes up.
  peer().mode = Q921Peer::Mode::Automatic;
  advanceTicks(40);
  expectFrames({"00 01 7F"});
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectSent({});
}

TEST_F(BroadcastReceiveTest, GivesEachOfferToAFreeTerminal) {
  addTerminal(14, 2);
  bringUp();
  receive(kSetupOnB1, broadcast());
  EXPECT_EQ(expectIndication(Cc::ConInd).ces, 0);
  receive("08 01 06 05 04 03 80 90 A3 18 01 8A", broadcast());
  EXPECT_EQ(expectIndication(Cc::ConInd).ces, 1);

  receive(kSetupOnB1, broadcast());
  expectSent({});
  receive("08 01 07 05 04 03 80 90 A3 18 01 89", broadcast());
  expectSent({"08 01 87 5A 08 02 80 91"});  // user busy
}

// The network repeats an offer that nobody has answered when T303 runs out (Q.931 5.2.5.1). Only
// terminal 0 was offered it, and it keeps it: terminal 1, though free, takes no part, where it
// would refuse the channel that terminal 0's offer holds (RELEASE COMPLETE, cause 44: 5A 08 02 80
// AC) and end the network's offer with that cause while terminal 0 still rings.
TEST_F(BroadcastReceiveTest, LeavesARepeatedOfferToTheTerminalThatHasIt) {
  addTerminal(14, 2);
  bringUp();
  receive(kSetupOnB1, broadcast());
  const Indication offer = expectIndication(Cc::ConInd);
  EXPECT_EQ(offer.ces, 0);
  const TestCall call = callOf(offer);

  receive(kSetupOnB1, broadcast());
  expectSent({}, Endpoint{0, 0});
  expectSent({}, Endpoint{0, 1});
  expectIndications({});
  expectQ931Alarms({{3, 5, 266}});

  call.progress(QVL_MSG_ALERTING);
  expectSent({"08 01 85 01 *"}, Endpoint{0, 0});
  expectSent({}, Endpoint{0, 1});
}

// Both terminals keep their links, so they offer no SPID and hold no USID or terminal identifier:
// USID 0 is another terminal's. An offer that names neither is left on both links to the terminal
// it names, as a lone terminal leaves it: no answer at all, for "user busy" would be the cause with
// which the network clears it.
TEST_F(BroadcastReceiveTest, FollowsTheEndpointIdentifier) {
  addTerminal(5, 2);
  bringUp();
  const std::string setup = "08 01 05 05 04 03 80 90 A2 18 01 89 34 01 40 3B 02";

  receive(setup + "07 80", broadcast());  // USID 7, terminal 0
  receive(setup + "00 C1", broadcast());  // USID 0, all but terminal 65
  for (const Endpoint terminal : {Endpoint{0, 0}, Endpoint{0, 1}}) expectSent({}, terminal);
  expectIndications({});
  receive(setup + "FF C1", broadcast());  // every USID, all but terminal 65
  EXPECT_EQ(expectIndication(Cc::ConInd).ces, 0);
  expectQ931Alarms({});
}

// Terminal 0, given USID 5 and TID 1, is busy with a call that named nobody. An offer that names
// it is answered user busy on its link (RELEASE COMPLETE, user busy, recommendation Q.931: 5A 08
// 03 00 80 91), whether it names the terminal by its USID alone or with its TID too; one that names
// another USID stays unanswered on both links. Every USID (127) names both terminals: terminal 1
// takes such an offer, and once it is busy too terminal 0 answers the next.
TEST_F(BroadcastReceiveTest, ABusyTerminalThatAnOfferNamesAnswersBusy) {
  SpanConfig& span = config.addSpan({.side = Side::User,
                                     .variant = 5,
                                     .line = LineType::BasicRate,
                                     .multipoint = true,
                                     .terminals = 2});
  span.interface.mimOpt = 1;
  span.interface.keepLnk = 0;
  setString(span.dataLinks[0].spid, std::string_view("1234"));
  bringUp();
  takeSent();
  receive("08 00 7B 3B 02 85 81");  // INFORMATION, dummy reference: USID 5, TID 1
  expectIndications({Cc::CnStInd});
  // SETUP: speech, B1 exclusive, Signal
  const std::string setup = " 05 04 03 80 90 A2 18 01 89 34 01 40";
  receive("08 01 01" + setup, broadcast());
  EXPECT_EQ(expectIndication(Cc::ConInd).ces, 0);

  const struct {
    const char* reference;
    const char* endpoint;
    Patterns busy;
  } cases[] = {
      {"02", " 3B 01 85", {"08 01 82 5A 08 03 00 80 91"}},     // USID 5 alone
      {"03", " 3B 02 85 81", {"08 01 83 5A 08 03 00 80 91"}},  // USID 5, TID 1
      {"04", " 3B 01 86", {}},                                 // USID 6
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.endpoint);
    receive(std::string("08 01 ") + each.reference + setup + each.endpoint, broadcast());
    expectSent(each.busy, Endpoint{0, 0});
    expectSent({}, Endpoint{0, 1});
    expectIndications({});
  }

  // The same SETUP on B2 (18 01 8A)
  const std::string onB2 = " 05 04 03 80 90 A2 18 01 8A 34 01 40 3B 01 FF";
  receive("08 01 05" + onB2, broadcast());
  EXPECT_EQ(expectIndication(Cc::ConInd).ces, 1);
  receive("08 01 06" + onB2, broadcast());
  expectSent({"08 01 86 5A 08 03 00 80 91"}, Endpoint{0, 0});
  expectSent({}, Endpoint{0, 1});
  expectIndications({});
  expectQ931Alarms({});
}

TEST_F(BroadcastReceiveTest, PassesOnFacilityWithoutACall) {
  addTerminal().qsigFac = QVL_Q931_FACILITY_PASS;
  bringUp();
  receive("08 00 62 1C 01 91", broadcast());
  const Indication told = expectIndication(Cc::FacInd);
  const TknStr136& data = told.as<FacEvnt>().facData.data;
  EXPECT_EQ(Octets(data.val, data.val + data.len), hex("1C 01 91"));
}

}  // namespace
}  // namespace qvl::test
