// Which channels a new call gets, and with which cause it is refused.
#include "channel_fixture.h"
#include "q931/core/timers.h"

namespace qvl::test {
namespace {

using ::testing::HasSubstr;
using ChannelSelectionTest = ChannelTest;

constexpr std::string_view kSpeech = "04 03 80 90 A3";

TEST_F(ChannelSelectionTest, AnE1CarriesThirtyCalls) {
  bringUp();
  for (const int number : channelRange(17, 31, channelRange(1, 15))) {
    ASSERT_EQ(offer(""), "A1 83 " + toHex({static_cast<U8>(0x80 | number)}));
  }
  expectOutcomes({{"", "cause 34"}, {"A3", "cause 34"}});

  receive("08 02 00 05 5A 08 02 80 90");
  EXPECT_EQ(offer("AB"), "A9 83 85");
}

TEST_F(ChannelSelectionTest, ByNumberAndByMapOnE1) {
  config.addSpan({.variant = 1}).interface.glareRes = 1;
  bringUp();
  expectOutcomes({
      {"A9 83 85", "A9 83 85"},
      {"A9 83 85", "cause 44"},
      {"A1 83 85", "A1 83 81"},
      {"A9 83 90", "cause 44"},  // the D channel is busy, and has no holder
      {"A9 83 A0", "cause 82"},
      {"A1 83 A0", "A1 83 82"},
      {"89", "cause 82"},  // basic rate
      {"AA 83 83", "cause 100"},
      {"A9 93 80 00 01 08", "A9 93 80 00 01 08"},
      {"A9 93 02 10 08", "cause 34"},  // 3 is taken, so 12 and 17 stay free
      {"A9 93 00 00 00 00", "cause 100"},
      {"A9 93 02 00 00 00 00", "cause 100"},
      {"A3 93 40 00", "A1 83 84"},  // "any" does not read the map
  });
  EXPECT_EQ(held(), (Channels{1, 2, 3, 4, 5, 8, 31}));
}

TEST_F(ChannelSelectionTest, OnlySomeVariantsLeaveThePrimaryRateChannelToUs) {
  const struct {
    S16 variant;
    const char* outcome;
  } cases[] = {{5, "cause 6"}, {8, "A1 83 81"}, {3, "A1 83 81"}};
  for (const auto& [variant, outcome] : cases) {
    bringUpAnew({.variant = variant, .line = LineType::T1});
    EXPECT_EQ(offer("A3"), outcome) << variant;
  }
}

TEST_F(ChannelSelectionTest, HChannelsStepOverTimeslot16) {
  const struct {
    LineType line;
    Offer offer;
    Channels channels;
  } cases[] = {
      {LineType::E1, {"A9 86 83", "A9 86 83"}, {13, 14, 15, 17, 18, 19}},
      {LineType::E1, {"A9 96 10", "A9 96 10"}, channelRange(26, 31)},
      {LineType::E1, {"A9 88 81", "A9 88 81"}, channelRange(17, 25, channelRange(1, 15))},
      {LineType::E1, {"A9 99 01", "A9 99 01"}, channelRange(17, 31, channelRange(1, 15))},
      {LineType::T1, {"A9 86 83", "A9 86 83"}, channelRange(13, 18)},
      {LineType::T1, {"A9 93 40 01 01", "A9 93 40 01 01"}, {1, 9, 23}},
  };
  for (const auto& [line, offer, channels] : cases) {
    bringUpAnew({.variant = 1, .line = line});
    expectOutcomes({offer});
    EXPECT_EQ(held(), channels) << offer.element;
    receive(header(lastOffered, false) + " 5A 08 02 80 90");
    EXPECT_EQ(held(), Channels{}) << offer.element;
  }
}

TEST_F(ChannelSelectionTest, HChannelsThatCannotBeHad) {
  bringUp({.variant = 1, .line = LineType::T1});
  expectOutcomes({
      {"A9 86 80", "cause 82"},
      {"A9 86 85", "cause 82"},
      {"A9 96 10", "cause 100"},
      {"A9 96 03", "cause 100"},  // two groups
      {"A9 88 82", "cause 82"},
      {"A9 89 81", "cause 82"},
      {"A9 88 81", "cause 34"},  // channel 24 is the D channel
      {"A9 83 88", "A9 83 88"},
      {"A9 86 82", "cause 34"},
      {"A1 96 02", "cause 34"},  // only a number is replaced by another
      {"A1 86 82", "A1 86 81"},
      {"A3 86 81", "A1 86 83"},
      {"A1 86 82", "cause 34"},
  });

  // Only with timeslot 16 left out does the last channel lie outside.
  startAfresh();
  config.addSpan({.variant = 1}).interface.nmbChan = 31;
  bringUp();
  expectOutcomes({{"A9 86 85", "cause 82"}, {"A9 89 81", "cause 82"}});

  // An interface that does not begin with channel 1 has no H11 channel, nor the first H0 group.
  startAfresh();
  InDlSapCfg& interface = config.addSpan({.variant = 1}).interface;
  interface.firstChan = 2;
  interface.nmbChan = 30;
  bringUp();
  expectOutcomes({{"A9 88 81", "cause 82"},
                  {"A9 86 81", "cause 82"},
                  {"A1 86 81", "cause 82"},
                  {"A3 86 81", "A1 86 82"}});
}

TEST_F(ChannelSelectionTest, BasicRate) {
  bringUp({.variant = 1, .line = LineType::BasicRate});
  expectOutcomes({
      {"88", "88"},
      {"A9 83 81", "83"},  // a primary-rate element leaves the choice open
      {"8B", "81"},
      {"89", "cause 44"},
      {"81", "82"},
      {"82", "cause 34"},
      {"", "cause 34"},
  });

  startAfresh();
  config.addSpan({.side = Side::User, .variant = 1, .line = LineType::BasicRate})
      .interface.firstChan = 0;
  bringUp();
  expectOutcomes({{"8B", "cause 100"}, {"A9 83 81", "cause 100"}, {"8A", "cause 82"}});
}

TEST_F(ChannelSelectionTest, TheCausesOfTheVariants) {
  const struct {
    S16 variant;
    const char* busy;
    const char* unsuitable;
  } cases[] = {
      {6, "cause 44", "cause 88"}, {8, "cause 44", "cause 63"}, {18, "cause 34", "cause 57"}};
  for (const auto& [variant, busy, unsuitable] : cases) {
    SCOPED_TRACE(variant);
    startAfresh();
    // There is no profile 7, so nothing fits it.
    config.addSpan({.variant = variant, .line = LineType::T1}).interface.chanTbl[2] = {7, 1};
    bringUp();
    expectOutcomes({{"A9 83 81", "A9 83 81"}, {"A9 83 81", busy}, {"A9 83 82", unsuitable}});
  }
  EXPECT_EQ(offer("A9 83 83", "04 03 80 90 A2"), "A9 83 83");
  EXPECT_EQ(offer("A9 83 84", "04 02 80 90"), "cause 88");        // speech without its coding law
  EXPECT_EQ(offer("A9 83 84", "04 04 88 C0 C6 E6"), "A9 83 84");  // X.25
  EXPECT_EQ(offer("A9 83 85", "04 03 88 C0 C6"), "cause 88");     // without its packet layer
}

TEST_F(ChannelSelectionTest, ChannelsCarryOnlyTheServiceOfTheirProfile) {
  config.bearerProfiles = {{.profNmb = 0, .infoXferCap = {1, QVL_CAPABILITY_SPEECH}},
                           {.profNmb = 1, .infoXferRate = {1, QVL_RATE_64K}}};
  InDlSapCfg& interface = config.addSpan({.variant = 1}).interface;
  interface.chanTbl[1] = {0, 1};
  interface.chanTbl[2] = {1, 1};
  bringUp();

  EXPECT_EQ(offer("A9 83 81"), "cause 88");
  EXPECT_EQ(offer("A9 83 82", "04 02 88 93"), "cause 88");  // 384 kbit/s
  EXPECT_EQ(offer("A1 83 81"), "A1 83 82");
  EXPECT_EQ(offer("A9 83 81", kSpeech), "A9 83 81");
}

TEST_F(ChannelSelectionTest, AnIncompatibleSetupIsDropped) {
  config.bearerProfiles = {{.infoXferRate = {1, QVL_RATE_64K},
                            .xferMode = {1, QVL_MODE_CIRCUIT},
                            .usrL2Prot = {1, QVL_L2_X25_LINK},
                            .hlCharId = {1, 0x01}}};
  config.addSpan({.side = Side::User, .variant = 1}).upperSap.chkCompat = 1;
  bringUp();

  const char* const fax = "7D 02 91 84";
  for (const char* other : {"7C 02 88 93", "7C 02 88 C0", "7C 03 88 90 C2", fax}) {
    EXPECT_EQ(offer("A9 83 81", kData, "", other), "dropped") << other;
  }
  EXPECT_EQ(offer("A9 83 81", kData, "", "7C 03 88 90 C6 7D 02 91 81"), "A9 83 81");
  EXPECT_EQ(offer("A9 83 82", kData, "1E 02 82 83", fax), "A9 83 82");  // not from the ISDN
}

TEST_F(ChannelSelectionTest, TheChannelOfAnUnansweredReleaseWaitsForItsRestart) {
  constexpr int kT308 = 20;
  config.addSpan({.variant = 18, .line = LineType::T1}).interface.t308 = timer(kT308);
  bringUp();
  ASSERT_EQ(offer("A9 83 85"), "A9 83 85");
  callOf(offered).progress(QVL_MSG_CALL_PROCEEDING);
  callOf(offered).release();
  advanceTicks(kT308);
  takeSent();
  advanceTicks(kT308);
  expectSent({"08 02 00 00 46 18 03 A9 83 85 79 01 80"});  // RESTART, channel 5
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), 102);

  EXPECT_EQ(offer("A9 83 85"), "cause 34");
  receive("08 02 80 00 4E 18 03 A9 83 85 79 01 80");
  EXPECT_EQ(offer("A9 83 85"), "A9 83 85");
}

TEST_F(ChannelSelectionTest, AnAbsentBearerCapabilityIsBuiltFromTheProfile) {
  const struct {
    const char* what;
    InBearCfg profile;
    std::string bearer;
  } cases[] = {
      // Only what the profile gives: unrestricted digital at 64 kbit/s, circuit mode, then octets
      // 6 and 7 with their layer identifiers (X.25 link and packet layers).
      {"layers 2 and 3",
       {.infoXferCap = {1, QVL_CAPABILITY_UNRESTRICTED_DIGITAL},
        .infoXferRate = {1, QVL_RATE_64K},
        .rateMult = {0, 2},
        .interRate = {0, 1},
        .parity = {0, 3},
        .nmbDataBits = {0, 3},
        .nmbStopBits = {0, 1},
        .usrL2Prot = {1, QVL_L2_X25_LINK},
        .usrL3Prot = {1, QVL_L3_X25_PACKET}},
       "04 04 88 90 C6 E6"},
      // A profile has no layer 1 protocol for octet 5, which octets 5a to 5d follow, and a rate
      // multiplier belongs only to the multirate rate: octets 3 and 4 alone.
      {"octets that only follow others",
       {.infoXferCap = {1, QVL_CAPABILITY_UNRESTRICTED_DIGITAL},
        .infoXferRate = {1, QVL_RATE_64K},
        .rateMult = {1, 2},
        .syncAsync = {1, QVL_ASYNCHRONOUS},
        .parity = {1, 0},
        .nmbDataBits = {1, 3},
        .nmbStopBits = {1, 1}},
       "04 02 88 90"},
  };
  for (const auto& built : cases) {
    SCOPED_TRACE(built.what);
    startAfresh();
    config.bearerProfiles = {built.profile};
    config.addSpan({.side = Side::User, .variant = 1}).interface.chanTbl[1] = {0, 1};
    bringUp();
    ConEvnt setup = speechCall(primaryChannel(1));
    setup.bearCap[0] = {};
    placeCall(setup);
    expectSent({"08 02 00 01 05 A1 " + built.bearer + " 18 03 A9 83 81 70 05 81 31 32 33 34"});
  }
}

TEST_F(ChannelSelectionTest, TheDChannelCarriesSixteenCalls) {
  bringUp({.variant = 1, .line = LineType::BasicRate});
  EXPECT_EQ(offer("8D"), "cause 6");
  for (int call = 0; call < 16; ++call) ASSERT_EQ(offer("8C"), "8C");
  expectOutcomes({{"8C", "cause 6"}, {"85", "85"}});
  EXPECT_EQ(held(), Channels{1});

  receive("08 01 05 5A 08 02 80 90");
  expectOutcomes({{"8C", "8C"}, {"8C", "cause 6"}});
}

TEST_F(ChannelSelectionTest, ASetupReclaimsAChannelThatAwaitsItsServiceAcknowledge) {
  const struct {
    S16 variant;
    InBChanState state;
    bool reclaimed;
  } cases[] = {{6, InBChanState::OutOfServiceUnsettled, true},
               {4, InBChanState::OutOfServiceUnsettled, false},
               {4, InBChanState::MaintenanceUnsettled, true},
               {1, InBChanState::MaintenanceUnsettled, false}};
  for (const auto& [variant, state, reclaimed] : cases) {
    SCOPED_TRACE(variant);
    startAfresh();
    config.addSpan({.variant = variant, .line = LineType::T1}).interface.t332 = timer(50);
    bringUp();
    ASSERT_EQ(offer("A9 83 86"), "A9 83 86");
    InBChan& channel = *findChannel(*findCtld(0), 5);
    {
      const StackLock lock;
      channel.state = findChannel(*findCtld(0), 6)->state = state;
      inStartBChTmr(ChannelTimer::T332, channel);
    }
    EXPECT_EQ(offer("A9 83 85"), reclaimed ? "A9 83 85" : "cause 44");
    EXPECT_EQ(isRunning(channel, ChannelTimer::T332), !reclaimed);
    EXPECT_EQ(offer("A9 83 86"), "cause 44");  // it still has its call
  }
}

TEST_F(ChannelSelectionTest, OnGlareTheCallFromTheNetworkWins) {
  config.addSpan({.side = Side::User}).interface.glareRes = 1;
  bringUp();
  place(primaryChannel(5));
  receive("08 02 00 07 05 04 03 80 90 A3 18 03 A9 83 85");
  expectSent({"08 02 00 01 5A 08 02 80 AC"});
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::ConInd})[0].cause(), 44);
  EXPECT_EQ(held(), Channels{5});

  // Our own call never displaces the network's, and an answered call is safe.
  EXPECT_EQ(place(primaryChannel(5)), "");
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), 44);
  place(primaryChannel(6));
  answer("02", "A9 83 86");
  EXPECT_EQ(offer("A9 83 86"), "cause 44");

  startAfresh();
  config.addSpan({.variant = 1, .line = LineType::BasicRate}).interface.glareRes = 1;
  bringUp();
  offer("89");
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({header(lastOffered, true) + " 5A 08 02 82 AC", "08 01 01 05 *"});

  bringUpAnew({.side = Side::User});  // without the option
  place(primaryChannel(5));
  EXPECT_EQ(offer("A9 83 85"), "cause 44");
}

TEST_F(ChannelSelectionTest, ACallThatOnlyPreferredTheChannelLosesItButLives) {
  config.addSpan({.side = Side::User}).interface.glareRes = 1;
  bringUp();
  place(primaryChannel(5, QVL_CHAN_PREFERRED));
  EXPECT_EQ(offer("A9 83 85"), "A9 83 85");
  expectSent({});

  answer("02", "A9 83 87");
  EXPECT_EQ(held(), (Channels{5, 7}));
  answer("5A", "");
  EXPECT_EQ(held(), Channels{5});
}

class NfasSelectionTest : public ChannelTest {
 protected:
  void bringUpGroup(Side side, S16 variant = 1, bool rawNumbers = false) {
    config.addNfasGroup({.side = side, .variant = variant}, 3, false);
    config.spans[1].interface.dChanSlot = config.spans[2].interface.dChanSlot = 0;
    for (SpanConfig& span : config.spans) span.interface.rawChanNmb = rawNumbers ? 1 : 0;
    bringUp();
  }
};

TEST_F(NfasSelectionTest, TheElementNamesTheInterface) {
  bringUpGroup(Side::Network);
  expectOutcomes({
      {"E9 81 83 85", "E9 81 83 85"},
      {"E9 81 83 85", "cause 44"},
      {"E9 81 83 99", "cause 82"},
      {"E9 81 93 00 00 30", "cause 44"},
      {"E9 81 86 81", "cause 44"},
      {"E1 81 86 81", "E1 81 86 82"},
      {"E9 81 88 81", "cause 44"},
      {"E1 81 88 81", "cause 34"},
      {"E9 82 88 81", "E9 82 88 81"},
      {"E1 81 83 85", "E1 80 83 81"},
      // There is no interface 9.
      {"E9 89 83 85", "cause 34"},
      {"E9 89 86 81", "cause 6"},
      {"E9 89 88 81", "cause 44"},
      {"E1 89 89 81", "cause 34"},
  });
  EXPECT_EQ(held(0), Channels{1});
  EXPECT_EQ(held(1), channelRange(7, 12, {5}));
  EXPECT_EQ(held(2), channelRange(1, 24));
}

TEST_F(NfasSelectionTest, AFullInterfaceOverflowsToTheNext) {
  bringUpGroup(Side::Network);
  expectOutcomes(
      {{"A9 93 7F FF FF", "A9 93 7F FF FF"}, {"A3", "E1 81 83 81"}, {"A1 83 85", "E1 81 83 82"}});
  callOf(offered).progress(QVL_MSG_CALL_PROCEEDING);
  expectSent({"08 02 80 03 02 18 04 E9 81 83 82"});
}

// The peer's SETUP names interface 2 alone (E9 82): call control hears of the map of its 24
// channels (E9 82 93 FF FF FF), which the call holds in the map's order, 17-24, 9-16, 1-8. An
// answer that names them so goes back with the interface identifier alone (18 02 E9 82); one
// without the element names the H11 channel that they are (E9 82 88 81, or 88 01 with raw channel
// numbers, which write the number octet as it is), where its check wanted channels 1-24 in that
// order and refused the call with cause 6.
TEST_F(NfasSelectionTest, AWholeInterfaceGoesToCallControlAsAMap) {
  constexpr U8 kConnect = 0xFF;  // not a connection-status message: the connect response
  const struct {
    S16 variant;
    bool rawNumbers;
    U8 answer;
    bool echo;
    const char* sent;
  } cases[] = {
      {1, false, QVL_MSG_CALL_PROCEEDING, true, "02 18 02 E9 82"},
      {6, false, QVL_MSG_CALL_PROCEEDING, true, "02 18 02 E9 82"},
      {6, true, QVL_MSG_CALL_PROCEEDING, true, "02 18 02 E9 82"},
      {6, true, QVL_MSG_ALERTING, true, "01 18 02 E9 82"},
      {6, true, kConnect, true, "07 18 02 E9 82"},
      {1, false, QVL_MSG_CALL_PROCEEDING, false, "02 18 04 E9 82 88 81"},
      {6, false, QVL_MSG_CALL_PROCEEDING, false, "02 18 04 E9 82 88 81"},
      {6, true, QVL_MSG_CALL_PROCEEDING, false, "02 18 04 E9 82 88 01"},
      {6, true, QVL_MSG_ALERTING, false, "01 18 04 E9 82 88 01"},
      {6, false, kConnect, false, "07 18 04 E9 82 88 81"},
      {6, true, kConnect, false, "07 18 04 E9 82 88 01"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << each.variant << ", " << each.sent
                                    << (each.rawNumbers ? " with raw numbers" : ""));
    startAfresh();
    bringUpGroup(Side::Network, each.variant, each.rawNumbers);
    EXPECT_EQ(offer("E9 82"), "E9 82 93 FF FF FF");
    const CnStEvnt answer =
        each.echo ? withChannel<CnStEvnt>(offered.as<ConEvnt>().chnlId) : CnStEvnt{};
    if (each.answer == kConnect) {
      callOf(offered).answer(answer);
    } else {
      callOf(offered).progress(each.answer, answer);
    }
    expectSent({header(lastOffered, true) + " " + each.sent});
    expectIndications({});
    EXPECT_EQ(held(2), channelRange(1, 24));
  }
}

TEST_F(NfasSelectionTest, AnAnswerMovesAPreferredCallToAnotherInterface) {
  bringUpGroup(Side::User);
  EXPECT_THAT(place(primaryChannel(5, QVL_CHAN_PREFERRED, 1)), HasSubstr("18 04 E1 81 83 85"));
  answer("02", "E9 82 83 85");
  expectIndication(Cc::CnStInd);
  EXPECT_EQ(held(1), Channels{});
  EXPECT_EQ(held(2), Channels{5});

  place(primaryChannel(6, QVL_CHAN_EXCLUSIVE, 1));
  answer("02", "E9 82 83 86");
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::StaCfm})[0].cause(), 6);
}

// Our H11 call on interface 2 holds channels 1-24 in order; the network's answer names them by the
// interface alone, which stands for the map of all of its channels, or by that map, which lists
// channels 17-24 first. Either names the call's channels, which the check wanted in the map's order
// and cleared the call with cause 6.
TEST_F(NfasSelectionTest, AnAnswerNamesAWholeInterfaceAsASet) {
  IeChnlId h11 = primaryChannel(1, QVL_CHAN_EXCLUSIVE, 2);
  h11.chanType = token(QVL_CHAN_TYPE_H11);
  for (const char* proceeding : {"E9 82", "E9 82 93 FF FF FF"}) {
    SCOPED_TRACE(proceeding);
    startAfresh();
    bringUpGroup(Side::User);
    // SETUP: unrestricted digital, Channel identification interface 2, exclusive, H11; 1234
    EXPECT_EQ(place(h11), "08 02 00 01 05 04 02 88 90 18 04 E9 82 88 81 70 05 A1 31 32 33 34");
    answer("02", proceeding);
    expectSent({});
    EXPECT_EQ(contentsOf(expectIndication(Cc::CnStInd).as<CnStEvnt>().chnlId), "E9 82 93 FF FF FF");
    EXPECT_EQ(held(2), channelRange(1, 24));
  }
}

// An H0 group on another interface: the call takes it there, and leaves its channel here.
TEST_F(NfasSelectionTest, AnH0AnswerMovesAPreferredCallToItsGroup) {
  bringUpGroup(Side::User);
  ASSERT_NE(place(primaryChannel(5, QVL_CHAN_PREFERRED, 1)), "");
  answer("02", "E9 82 86 81");  // interface 2, exclusive, H0 group 1
  expectIndication(Cc::CnStInd);
  EXPECT_EQ(held(1), Channels{});
  EXPECT_EQ(held(2), channelRange(1, 6));
}

// Variant 18 has no cause 82 to write: a channel that does not exist is refused as the requested
// channel being unavailable (44), as the variant answers a RESTART for a deleted one.
TEST_F(ChannelSelectionTest, Variant18RefusesAMissingChannelAsUnavailable) {
  bringUp({.variant = 18, .line = LineType::T1});
  receive("08 02 00 01 05 04 02 88 90 18 03 A9 83 99 70 05 A1 31 32 33 34");  // channel 25
  // RELEASE COMPLETE, cause 44 from the public network serving the local user
  expectSent({"08 02 80 01 5A 08 02 82 AC"});
  expectIndications({});
  expectOutcomes({{"89", "cause 44"},          // a basic-rate channel
                  {"A9 83 85", "A9 83 85"}});  // and a channel that exists is taken

  bringUpAnew({.side = Side::User, .variant = 18, .line = LineType::T1});
  ASSERT_NE(place(primaryChannel(5, QVL_CHAN_PREFERRED)), "");
  answer("02", "A9 83 A0");  // CALL PROCEEDING, channel 32
  // RELEASE COMPLETE, cause 44 from the user
  expectSent({"08 02 00 01 5A 08 02 80 AC"});
  // Call control hears the release with cause 44, then, as for every call that the library clears
  // itself, a status confirm for the same ids that reports it alone: no Cause, call state 32.
  const auto told = expectIndications({Cc::RelInd, Cc::StaCfm});
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);
  EXPECT_EQ(told[1].cause(), -1);
  EXPECT_EQ(told[1].as<StaEvnt>().callState.callState.val, QVL_CALL_STATE_RELEASE_PENDING);
  EXPECT_EQ(told[1].suInstId, told[0].suInstId);
  EXPECT_EQ(told[1].spInstId, told[0].spInstId);
  EXPECT_EQ(held(), Channels{});  // the call is gone, and its channel with it
}

// Variant 18's Channel identification has B channels by number alone: an offer of an H channel or
// of a map is refused for its contents (100), whether or not the interface has what it names.
TEST_F(ChannelSelectionTest, Variant18KnowsNoHChannelsNorMaps) {
  bringUp({.variant = 18, .line = LineType::T1});
  receive("08 02 00 01 05 04 02 88 90 18 03 A9 86 81 70 05 A1 31 32 33 34");  // H0 group 1
  // RELEASE COMPLETE, cause 100 from the public network serving the local user
  expectSent({"08 02 80 01 5A 08 02 82 E4"});
  expectIndications({});
  expectOutcomes({{"A9 86 85", "cause 100"},  // a fifth H0 group, which T1 lacks
                  {"A9 88 81", "cause 100"},  // H11
                  {"A9 88 82", "cause 100"},  // a second H11 channel
                  {"A9 93 01", "cause 100"},  // channel 1 in a map
                  {"A9 83 81", "A9 83 81"}});
}

}  // namespace
}  // namespace qvl::test
