// The restarts that this side starts.
#include <numeric>

#include "restart_fixture.h"
#include "support/allocation_faults.h"
#include "support/call_inspection.h"

namespace qvl::test {
namespace {

class OwnRestart : public RestartTest {
 protected:
  // A call whose RELEASE goes unanswered twice; what follows that is left to be looked at.
  void abandonCall(const std::string& chnlId, const char* bearer = "04 02 88 90") {
    clearRecords();
    receiveSetup(1, chnlId, bearer);
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.progress(QVL_MSG_CALL_PROCEEDING);
    call.release();
    takeSent();
    advanceTicks(config.spans[0].interface.t308.val);
    takeSent();
    clearRecords();
    advanceTicks(config.spans[0].interface.t308.val);
  }

  // Over `ticks` more, nothing is repeated, and the peer can place a call on the channel.
  void expectSettled(int ticks, const std::string& chnlId, Where where = Where::current()) {
    advanceTicks(ticks);
    expectSent({}, {}, where);
    EXPECT_TRUE(takesCallsOn(chnlId)) << "at " << where.file_name() << ":" << where.line();
  }

  // The D channel of a T1 span of the variant, disabled and enabled again, asks for its link, which
  // the peer leaves unanswered as yet.
  void enableWhileThePeerIsSilent(S16 variant) {
    addSpan({.variant = variant, .line = LineType::T1});
    bringUp();
    reenableWhileThePeerIsSilent();
  }

  // The data link of the span that is up, disabled and enabled again with the peer silent.
  void reenableWhileThePeerIsSilent() {
    ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                      InCntrl{.action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT}),
              kConfirmed);
    clearRecords();
    peer().mode = Q921Peer::Mode::Silent;
    ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                      InCntrl{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT}),
              kConfirmed);
    expectFrames({"02 01 7F"});  // SABME, unanswered as yet
  }

  void abandonH0Call() {
    abandonCall("18 03 A9 86 81", "04 02 88 93");
    expectSent({restart('0', "18 03 A9 86 81")});
  }
  // H0 channel 1 is timeslots 1 to 6 of the span, each back in service.
  static std::vector<Alarm> h0ChannelsInService() {
    std::vector<Alarm> alarms;
    for (U8 number = 1; number <= 6; ++number) alarms.push_back(channelInService(number));
    return alarms;
  }

  // The peer's RESTART of the class crosses ours of the interface: acknowledged, it ends ours,
  // which is confirmed to the host and never repeated.
  void crossingRestartEndsOurs(char rstClass) {
    receive(restart(rstClass));
    expectSent({restartAck(rstClass)});
    expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
    expectQ931Alarms({kLinkInService});
    advanceTicks(3 * kTicks);
    expectSent({});
    expectIndications({});
    expectQ931Alarms({});
  }
};

// Channels 1 to 23 of a T1 span, the longest list of channel numbers that it has.
IeChnlId everyChannel() {
  IeChnlId id = primaryChannel(0);
  Octets numbers(23);
  std::iota(numbers.begin(), numbers.end(), U8{1});
  setString(id.chanNmbSlotMap, numbers);
  return id;
}

// Our RESTART of an interface is retransmitted at T316 (Q.931 5.5.1) as it first went, call
// control's elements and all, until it has gone the configured three times; the next expiry gives
// the restart up. The repetitions were built anew: they named the interface (18 01 A8) where the
// first did not, and in class 7 where variant 8 opens with class 6; and the RESTART that opens the
// link went a fourth time, its first sending not counted.
struct RepetitionRow {
  const char* name;
  S16 variant;
  bool opensLink;   // else call control asks for the restart, with `chnlId`
  IeChnlId chnlId;  // which variant 8 keeps in its RESTART of all interfaces
  std::string restart;
};
class InterfaceRestartRepetition : public RestartTest,
                                   public ::testing::WithParamInterface<RepetitionRow> {};
INSTANTIATE_TEST_SUITE_P(
    , InterfaceRestartRepetition,
    ::testing::Values(
        RepetitionRow{"RequestWithoutChannelIdentification", 1, false, {}, restart('6')},
        RepetitionRow{"RequestNamingAChannel", 8, false, primaryChannel(5), restart('7', chnl(5))},
        RepetitionRow{"RequestNamingEveryChannel", 8, false, everyChannel(),
                      restart('7',
                              "18 19 A9 83 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 "
                              "11 12 13 14 15 16 97")},
        RepetitionRow{"OpeningOfAllInterfaces", 5, true, {}, restart('7')},
        RepetitionRow{"OpeningOfOneInterface", 8, true, {}, restart('6', "18 01 A8")},
        RepetitionRow{"OpeningAsRepeatedBefore", 1, true, {}, restart('6', "18 01 A8")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(InterfaceRestartRepetition, IsTheFirstRestartAgainUntilGivenUp) {
  const RepetitionRow& row = GetParam();
  addSpan({.variant = row.variant, .line = LineType::T1}).rstOpt = row.opensLink ? 1 : 0;
  if (row.opensLink) {
    configureAll();
    bindLapd();
    bindQ931();
    clearRecords();
    peer().mode = Q921Peer::Mode::Automatic;
    peer().receive(hex("02 01 7F"));  // the SABME that it had let pass
  } else {
    bringUp();
    request(QVL_RESTART_CLASS_INTERFACE, row.chnlId);
  }
  expectSent({row.restart});
  advanceTicks(2 * kTicks);
  expectSent(Patterns(2, row.restart));
  expectQ931Alarms({});
  advanceTicks(kTicks);
  expectSent({});
  expectQ931Alarms({kRetriesExhausted});
}

// The repetitions carry call control's Display whole, at the most that the element holds: 34
// characters, 28 22 and their IA5 octets.
TEST_F(OwnRestart, RepeatsTheLongestDisplayWhole) {
  addSpan();
  bringUp();
  constexpr std::string_view kText = "0123456789ABCDEFGHIJKLMNOPQRSTUVWX";
  static_assert(kText.size() == 34);
  RstEvnt event{};
  event.restartInd = {kPresent, token(QVL_RESTART_CLASS_INTERFACE)};
  event.display.eh = kPresent;
  event.display.dispInfo.pres = QVL_PRESENT;
  event.display.dispInfo.len = kText.size();
  std::ranges::copy(kText, event.display.dispInfo.val);
  qvl_isdn_restart_request(0, &event, 0, 0, QVL_RESTART_REQ_SEND);
  const std::string sent =
      "08 02 00 00 46 28 22 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D "
      "4E 4F 50 51 52 53 54 55 56 57 58 79 01 86";
  expectSent({sent});
  advanceTicks(2 * kTicks);
  expectSent(Patterns(2, sent));
}

TEST_F(OwnRestart, AnAcknowledgedInterfaceOffersAllButTheSignallingTimeslots) {
  addSpan();
  bringUp();
  activeCallOn(5);
  request(QVL_RESTART_CLASS_INTERFACE);
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), 16);
  receive("08 02 80 00 4E 79 01 86");
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});

  for (U8 callRef = 1; callRef <= 30; ++callRef) {
    receiveSetup(callRef, "18 01 A3");
    EXPECT_EQ(expectIndication(Cc::ConInd).as<ConEvnt>().chnlId.chanNmbSlotMap.val[0],
              callRef < 16 ? callRef : callRef + 1);
  }
}

TEST_F(OwnRestart, TheVariantDecidesHowAnInterfaceIsNamed) {
  const std::pair<S16, Patterns> cases[] = {
      {1, {restart('6', chnl(5))}},
      {8, {restart('7', chnl(5))}},
      {14, {restart('7')}},
      {18, {restart('7')}},
      {3, {}},
  };
  for (const auto& [variant, sent] : cases) addSpan({.variant = variant, .line = LineType::T1});
  bringUp();

  S16 span = 0;
  for (const auto& [variant, sent] : cases) {
    SCOPED_TRACE(variant);
    requestRestart(span, QVL_RESTART_CLASS_INTERFACE, primaryChannel(5));
    expectSent(sent, {span++});
  }
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), 111);
}

TEST_F(OwnRestart, AMarkNeedsNoMessageAndCanBeTakenBack) {
  addSpan();
  bringUp();
  for (const U8 rstClass : {QVL_RESTART_CLASS_CHANNELS, QVL_RESTART_CLASS_INTERFACE}) {
    request(rstClass, primaryChannel(5), QVL_RESTART_REQ_MARK);
    expectSent({});
    EXPECT_FALSE(takesCalls(5));
    request(rstClass, primaryChannel(5), QVL_RESTART_REQ_UNMARK);
    expectSent({});
    EXPECT_TRUE(takesCalls(5));
  }
}

TEST_F(OwnRestart, AChannelIsConfirmedByTheAcknowledgementOrByThePeersOwnRestart) {
  addSpan();
  bringUp();
  for (const std::string& answer : {restartAck('0', chnl(5)), restart('0', chnl(5))}) {
    request(QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
    expectSent({restart('0', chnl(5))});
    EXPECT_FALSE(takesCalls(5));
    receive(answer);
    expectTold(Cc::RstCfm, QVL_RESTART_CFM_CHANNEL);
    EXPECT_TRUE(takesCalls(5));
    advanceTicks(kTicks);
    expectSent({});
  }
}

// On an interface without a group the RESTART of a channel, repeated at T316C, names the channel as
// the first did, implicitly on the interface of the D channel, whatever identifier the interface is
// configured with. Variants other than 14 and 18 repeated it with that identifier (18 04 E9 83 83
// 85), which names nothing at a peer without a group: it refuses the RESTART with STATUS 100, and
// the restart was given up with the channel kept out of service.
TEST_F(OwnRestart, RepeatsTheRestartOfAChannelWithoutTheInterface) {
  constexpr std::array<S16, 4> kVariants{1, 4, 14, 18};
  for (const S16 variant : kVariants) addSpan({.variant = variant}).intfId = 3;
  bringUp();

  const std::string restartOfChannel = restart('0', "18 03 A9 83 85");  // channel 5
  for (S16 span = 0; span < S16{kVariants.size()}; ++span) {
    SCOPED_TRACE(kVariants[span]);
    requestRestart(span, QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
    expectSent({restartOfChannel}, {span});
    advanceTicks(kTicks);
    expectSent({restartOfChannel}, {span});
    receive(restartAck('0', "18 03 A9 83 85"), {span});
    expectTold(Cc::RstCfm, QVL_RESTART_CFM_CHANNEL);
  }
}

// A RESTART of call control's that cannot be written does not go, and call control hears why in a
// status confirm, before any channel is restarted: a Channel identification that names interface 0
// and lists the channels 1 to 32 would take 35 octets (E9 80 83 and the 32 numbers), one more than
// it may (cause 100, diagnostic 18). No channel waits at T316C for an acknowledgement, nothing is
// counted as sent, and the peer can place a call on channel 5.
TEST_F(OwnRestart, ARestartThatCannotBeWrittenIsRefusedBeforeAnyChannelWaits) {
  addSpan();
  bringUp();
  IeChnlId channels = primaryChannel(0, QVL_CHAN_EXCLUSIVE, 0);
  Octets numbers(32);
  std::iota(numbers.begin(), numbers.end(), U8{1});
  setString(channels.chanNmbSlotMap, numbers);
  request(QVL_RESTART_CLASS_CHANNELS, channels);
  expectRefusal(QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
  expectSent({});
  EXPECT_EQ(interfaceStatistics().rstTx, 0);
  advanceTicks(kTicks);
  expectSent({});
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(5));
}

// A RESTART of indicated channels whose Channel identification the variant refuses, here variant
// 19 for its coding standard 2, would go without it (08 02 00 00 46 79 01 80) and name no channel:
// it is refused as one that cannot be written, invalid information element contents (cause 100)
// naming Channel identification (18), and channel 5 does not wait for an acknowledgement: T316C
// repeats nothing and gives nothing up.
TEST_F(OwnRestart, ARestartOfChannelsIsRefusedWithoutItsChannelIdentification) {
  addSpan({.variant = 19, .line = LineType::T1});
  bringUp();
  IeChnlId channel = primaryChannel(5);
  channel.codingStd = token(2);
  request(QVL_RESTART_CLASS_CHANNELS, channel);
  expectRefusal(QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
  expectSent({});
  EXPECT_EQ(interfaceStatistics().rstTx, 0);
  advanceTicks(4 * kTicks);
  expectSent({});
  expectQ931Alarms({});
}

// Variant 6 restarts a member of a group as all interfaces (79 01 87). A second restart while
// the first awaits its acknowledgement leaves the class as asked, single interface, which variant
// 6's Restart indicator does not have: that RESTART does not go, where it went without its Restart
// indicator (08 02 00 00 46 18 02 E8 81), and call control hears invalid information element
// contents (cause 100) naming the Restart indicator (79). The first restart goes on: T316 repeats
// it, and its acknowledgement puts the member back in service.
TEST_F(OwnRestart, ARestartThatLeavesItsClassAsAskedIsRefusedWhereTheVariantLacksIt) {
  bringUpGroup(6);
  const std::string ofMember = restart('7', "18 02 E8 81");
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(1));
  expectSent({ofMember});
  clearRecords();
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(1));
  expectRefusal(QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_RESTART_INDICATOR);
  expectSent({});
  EXPECT_EQ(interfaceStatistics().rstTx, 1);
  advanceTicks(kTicks);
  expectSent({ofMember});
  receive(restartAck('7', "18 02 E8 81"));
  EXPECT_TRUE(takesCallsOn("18 04 E9 81 83 85"));  // channel 5 of interface 1
}

TEST_F(OwnRestart, ChannelsOutsideTheInterfaceAreNotTouched) {
  addSpan();
  bringUp();
  request(QVL_RESTART_CLASS_CHANNELS, primaryChannel(99));
  expectSent({restart('0', chnl(99))});
  expectErrors({14434});
  receive(restartAck('0', chnl(99)));
  expectQ931Alarms({{2, 4, 13}});
  receive(restartAck('0', "18 03 A9 86 FF"));
  expectIndications({});
}

TEST_F(OwnRestart, WithoutRepetitionsAChannelIsGivenUpAtOnce) {
  addSpan().nmbRstRetry = 0;
  bringUp();
  request(QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
  takeSent();
  advanceTicks(kTicks);
  expectSent({});
  expectQ931Alarms({channelGivenUp(5)});
  EXPECT_FALSE(takesCalls(5));

  receive(restart('0', chnl(5)));
  expectIndications({Cc::SrvInd, Cc::RstInd});
  EXPECT_TRUE(takesCalls(5));
}

TEST_F(OwnRestart, CrossingRestartsOfAnInterfaceEndEachOther) {
  addSpan();
  bringUp();
  for (const char rstClass : {'6', '7'}) {
    request(QVL_RESTART_CLASS_INTERFACE);
    takeSent();
    receive(restart('0', chnl(5)));
    receive(restart(rstClass));
    advanceTicks(kTicks);
    expectSent({restartAck('0', chnl(5)), restartAck(rstClass)});
    expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
    EXPECT_TRUE(takesCalls(5));
  }
}

TEST_F(OwnRestart, TheRestartOfAGroupEndsWithItsAcknowledgementOrThePeersOwn) {
  bringUpGroup(1);
  for (const std::string& answer : {restartAck('7'), restart('7')}) {
    request(QVL_RESTART_CLASS_ALL_INTERFACES);
    takeSent();
    receive(restartAck('6'));
    advanceTicks(kTicks);
    expectSent({restart('7')});
    receive(answer);
    EXPECT_TRUE(takesCalls(5));
    advanceTicks(4 * kTicks);
    expectSent({});
    expectQ931Alarms({});
  }
}

// The member has no D channel of its own: the group's signalling goes on without it.
TEST_F(OwnRestart, AMemberOfAGroupIsGivenUpAlone) {
  bringUpGroup(1);
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(1));
  const std::string restartOfMember = restart('6', "18 02 E8 81");  // interface 1
  expectSent({restartOfMember});
  advanceTicks(2 * kTicks);
  expectSent({restartOfMember, restartOfMember});
  advanceTicks(kTicks);
  expectSent({});
  expectQ931Alarms({kRetriesExhausted});
  EXPECT_TRUE(takesCalls(5));
  EXPECT_FALSE(takesCallsOn("18 04 E9 81 83 85"));  // channel 5 of interface 1
}

// The group's D channel is disabled while a member's RESTART, or that of one of its channels, is
// unanswered. T316 (T316C) goes on, each expiry counting as a RESTART unanswered: the D channel
// that returns carries the next, and one that stays away has the member (the channel) given up
// after the last.
class MemberRestartWithoutDChannel : public OwnRestart {
 protected:
  const std::string restartOfMember = restart('6', "18 02 E8 81");         // interface 1
  const std::string restartOfChannel = restart('0', "18 04 E9 81 83 85");  // its channel 5

  Outcome onDChannel(U8 action) {
    return control(QVL_ELMNT_DLSAP, InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT});
  }

  void restartMemberAndDisable(int expiries) {
    bringUpGroup(1);
    requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(1));
    expectSent({restartOfMember});
    disableFor(expiries);
  }

  void restartChannelAndDisable(int expiries) {
    bringUpGroup(1);
    requestRestart(0, QVL_RESTART_CLASS_CHANNELS, primaryChannel(5, QVL_CHAN_EXCLUSIVE, 1));
    expectSent({restartOfChannel});
    disableFor(expiries);
  }

  // The D channel unbound for `ticks` while `unanswered` waits, and bound again: nothing is sent,
  // raised or told meanwhile, and the returning D channel carries `unanswered` again as a first
  // RESTART, which T316 (T316C) supervises.
  void unbindAndBindAgain(int ticks, const std::string& unanswered) {
    ASSERT_EQ(onDChannel(QVL_ACTION_UNBIND), kConfirmed);
    advanceTicks(ticks);
    expectSent({});
    expectQ931Alarms({});
    expectIndications({});

    ASSERT_EQ(onDChannel(QVL_ACTION_BIND), kConfirmed);
    const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::RstCfm});
    EXPECT_EQ(told[0].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(told[1].type, QVL_RESTART_CFM_LINK_UP);
    expectQ931Alarms({kLinkInService});
    expectSent({unanswered});
    advanceTicks(kTicks);
    expectSent({unanswered});
  }

  // The restart of channel 5 of `interface` (`chnlId`), cut short by an unbind of many T316C,
  // starts again on the returning D channel and is acknowledged: the channel is back in service,
  // and nothing more is sent.
  void restartChannelAcrossAnUnbind(U16 interface, const std::string& chnlId) {
    const std::string restartOfIt = restart('0', chnlId);
    bringUpGroup(1);
    requestRestart(0, QVL_RESTART_CLASS_CHANNELS, primaryChannel(5, QVL_CHAN_EXCLUSIVE, interface));
    expectSent({restartOfIt});
    unbindAndBindAgain(3000, restartOfIt);
    receive(restartAck('0', chnlId));
    expectTold(Cc::RstCfm, QVL_RESTART_CFM_CHANNEL);
    expectQ931Alarms({channelInService(5, static_cast<U8>(interface))});
    expectSettled(4 * kTicks, chnlId);
  }

  void disableFor(int expiries) {
    ASSERT_EQ(onDChannel(QVL_ACTION_DISABLE), kConfirmed);
    advanceTicks(expiries * kTicks);
    expectSent({});
    ASSERT_EQ(onDChannel(QVL_ACTION_ENABLE), kConfirmed);
    const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::RstCfm});
    EXPECT_EQ(told[0].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(told[1].type, QVL_RESTART_CFM_LINK_UP);
  }
};

TEST_F(MemberRestartWithoutDChannel, GoesOnWhenTheDChannelReturns) {
  restartMemberAndDisable(1);
  // The D channel released, T316 with no D channel, the D channel up
  expectQ931Alarms({{2, 262, 0}, {3, 4, 260}, kLinkInService});
  advanceTicks(kTicks);
  expectSent({restartOfMember});
  receive(restartAck('6', "18 02 E8 81"));
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  EXPECT_TRUE(takesCallsOn("18 04 E9 81 83 85"));  // channel 5 of interface 1
}

TEST_F(MemberRestartWithoutDChannel, IsGivenUpAfterTheLastExpiry) {
  restartMemberAndDisable(3);
  // Three expiries with no D channel, the last of which gives the member up
  expectQ931Alarms(
      {{2, 262, 0}, {3, 4, 260}, {3, 4, 260}, {3, 4, 260}, kRetriesExhausted, kLinkInService});
  advanceTicks(4 * kTicks);
  expectSent({});
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(5));
  EXPECT_FALSE(takesCallsOn("18 04 E9 81 83 85"));
}

TEST_F(MemberRestartWithoutDChannel, ChannelGoesOnWhenTheDChannelReturns) {
  restartChannelAndDisable(1);
  // The D channel released, T316C with no D channel, the D channel up
  expectQ931Alarms({{2, 262, 0}, {3, 4, 260}, kLinkInService});
  advanceTicks(kTicks);
  expectSent({restartOfChannel});
  receive(restartAck('0', "18 04 E9 81 83 85"));
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_CHANNEL);
  expectQ931Alarms({channelInService(5, 1)});
  EXPECT_TRUE(takesCallsOn("18 04 E9 81 83 85"));
}

TEST_F(MemberRestartWithoutDChannel, ChannelIsGivenUpAfterTheLastExpiry) {
  restartChannelAndDisable(3);
  expectQ931Alarms(
      {{2, 262, 0}, {3, 4, 260}, {3, 4, 260}, {3, 4, 260}, channelGivenUp(5, 1), kLinkInService});
  advanceTicks(4 * kTicks);
  expectSent({});
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(5));
  EXPECT_FALSE(takesCallsOn("18 04 E9 81 83 85"));
}

// Our restart of the span that carries the group's D channel goes unanswered, and there is no
// backup: the D channel is given up, and LAPD keeps its link while this layer takes no message on
// it. The layer manager's restart of a member, or of a member's channel, asked for then waits for
// the D channel, and goes once the host's enable has made it active again. It went on the link
// held down, and at each T316 (T316C), while the acknowledgement was dropped, until the member
// (the channel) was given up, out of service. A member that the host has taken out of service
// stays out: marked to come back with the D channel for the sake of its channel's restart, it took
// calls again against the host's word.
struct GivenUpDChannelRow {
  const char* name;
  S16 element;
  U8 chnlNmb;
  char rstClass;
  std::string chnlId;
  U8 confirm;
  Alarm inService;
  bool memberTakenOut = false;  // by the host, before the restart
};
class RestartAskedOfAGivenUpDChannel : public MemberRestartWithoutDChannel,
                                       public ::testing::WithParamInterface<GivenUpDChannelRow> {};
INSTANTIATE_TEST_SUITE_P(
    , RestartAskedOfAGivenUpDChannel,
    ::testing::Values(GivenUpDChannelRow{"Member", QVL_ELMNT_DLSAP, 0, '6', "18 02 E8 81",
                                         QVL_RESTART_CFM_LINK_UP, kLinkInService},
                      GivenUpDChannelRow{"MembersChannel", QVL_Q931_ELMNT_B_CHANNEL, 5, '0',
                                         "18 04 E9 81 83 85", QVL_RESTART_CFM_CHANNEL,
                                         channelInService(5, 1)},
                      GivenUpDChannelRow{"ChannelOfAMemberTakenOut", QVL_Q931_ELMNT_B_CHANNEL, 5,
                                         '0', "18 04 E9 81 83 85", QVL_RESTART_CFM_CHANNEL,
                                         channelInService(5, 1), true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(RestartAskedOfAGivenUpDChannel, GoesOnItsReturn) {
  const GivenUpDChannelRow& row = GetParam();
  bringUpGroup(1);
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(0));
  const std::string ofSpan0 = restart('6', "18 02 E8 80");
  expectSent({ofSpan0});
  advanceTicks(3 * kTicks);
  expectSent({ofSpan0, ofSpan0});
  expectQ931Alarms({kRetriesExhausted});
  clearRecords();
  if (row.memberTakenOut) {
    ASSERT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_DISABLE,
                                               .subAction = QVL_SUBACTION_ELEMENT,
                                               .sapId = 1}),
              kConfirmed);
    expectFrames({});
    expectIndications({});
    expectQ931Alarms({});
  }

  ASSERT_EQ(control(row.element, InCntrl{.action = QVL_Q931_ACTION_RESTART,
                                         .subAction = QVL_SUBACTION_ELEMENT,
                                         .sapId = 1,
                                         .chnlNmb = row.chnlNmb}),
            kConfirmed);
  advanceTicks(4 * kTicks);
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({});

  ASSERT_EQ(onDChannel(QVL_ACTION_ENABLE), kConfirmed);
  const std::vector<Indication> back = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(back[0].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(back[1].type, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  const std::string ours =
      restart(row.rstClass, row.chnlId);  // of interface 1, or of its channel 5
  expectSent({ours});
  advanceTicks(kTicks);
  expectSent({ours});

  receive(restartAck(row.rstClass, row.chnlId));
  expectTold(Cc::RstCfm, row.confirm);
  expectQ931Alarms({row.inService});
  advanceTicks(4 * kTicks);
  expectSent({});
  EXPECT_EQ(takesCallsOn("18 04 E9 81 83 85"), !row.memberTakenOut);
}

// Call control's restarts are refused as on a busy link while the D channel is one that its last
// T316 gave up, which LAPD keeps while this layer takes no message on it: a RESTART of a member's
// channel or of the member went on it all the same, was repeated with each acknowledgement
// dropped, and was given up, the member then out of service.
TEST_F(MemberRestartWithoutDChannel, CallControlsRestartOfAGivenUpDChannelIsRefused) {
  const std::pair<U8, IeChnlId> cases[] = {
      {QVL_RESTART_CLASS_CHANNELS, primaryChannel(5, QVL_CHAN_EXCLUSIVE, 1)},
      {QVL_RESTART_CLASS_INTERFACE, groupMember(1)},
  };
  for (const auto& [rstClass, chnlId] : cases) {
    SCOPED_TRACE(rstClass);
    startAfresh();
    bringUpGroup(1);
    requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(0));
    advanceTicks(3 * kTicks);
    expectQ931Alarms({kRetriesExhausted});
    clearRecords();

    requestRestart(0, rstClass, chnlId);
    advanceTicks(4 * kTicks);
    expectFrames({});
    expectIndications({});
    expectQ931Alarms({{1, 2, 5}});  // the link busy
  }
}

// The peer may acknowledge our RESTART of a member's channel with a slot map in place of the
// channel number. Either way the layer manager hears of the member's channel 5 back in service,
// where the map had it named as channel 5 of the D channel's own span.
TEST_F(OwnRestart, AMembersChannelIsReportedWithTheMemberHoweverTheAcknowledgementNamesIt) {
  const std::string restartOfChannel = restart('0', "18 04 E9 81 83 85");  // channel 5 of span 1
  const std::vector<std::pair<std::string, std::string>> cases{
      {"channel number", "18 04 E9 81 83 85"},
      {"slot map", "18 06 E9 81 93 00 00 10"},  // interface 1, B-channel units, map: bit 5
  };
  for (const auto& [form, chnlId] : cases) {
    SCOPED_TRACE(form);
    startAfresh();
    bringUpGroup(1);
    requestRestart(0, QVL_RESTART_CLASS_CHANNELS, primaryChannel(5, QVL_CHAN_EXCLUSIVE, 1));
    expectSent({restartOfChannel});
    expectIndications({});

    receive(restartAck('0', chnlId));
    const RstEvnt confirmed = expectTold(Cc::RstCfm, QVL_RESTART_CFM_CHANNEL);
    EXPECT_EQ(confirmed.chnlId.intIdent.val, 1U);
    expectQ931Alarms({channelInService(5, 1)});
    expectSent({});
    EXPECT_TRUE(takesCallsOn("18 04 E9 81 83 85"));
  }
}

// The D channel is unbound instead, for less than a T316 or for many, and bound again. The unbind
// takes the interfaces of the group out of service, but a restart is not given up with no D channel
// to repeat it on: it starts again on the D channel that returns, as its first RESTART, and the
// interface is back in service once that is acknowledged. A member stayed out of service for good,
// its RESTART either repeated while out of service or given up with no D channel; the D channel's
// own span came back in service unrestarted.
struct CutShort {
  U16 interface;
  int ticksUnbound;
};
std::ostream& operator<<(std::ostream& out, const CutShort& row) {
  return out << "interface " << row.interface << ", " << row.ticksUnbound << " ticks unbound";
}
class UnboundDuringARestart : public MemberRestartWithoutDChannel,
                              public ::testing::WithParamInterface<CutShort> {};
INSTANTIATE_TEST_SUITE_P(, UnboundDuringARestart,
                         ::testing::Values(CutShort{1, 1}, CutShort{1, 3000}, CutShort{0, 1}));

TEST_P(UnboundDuringARestart, StartsItAgainOnTheReturningDChannel) {
  const auto [interface, ticksUnbound] = GetParam();
  const std::string named = "18 02 E8 8" + std::to_string(interface);
  bringUpGroup(1);
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(interface));
  expectSent({restart('6', named)});
  unbindAndBindAgain(ticksUnbound, restart('6', named));
  receive(restartAck('6', named));
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  advanceTicks(4 * kTicks);
  expectSent({});
  // channel 5 of the interface
  EXPECT_TRUE(takesCallsOn("18 04 E9 8" + std::to_string(interface) + " 83 85"));
}

// The same for the restart of a member's channel, unbound for many T316C: it is held with no D
// channel, and starts again on the returning one. It was counted unanswered at each expiry, with
// an alarm for the missing D channel, and the channel given up after the last, for good.
TEST_F(MemberRestartWithoutDChannel, ChannelStartsAgainOnTheReturningDChannelAfterAnUnbind) {
  restartChannelAcrossAnUnbind(1, "18 04 E9 81 83 85");
}

// The same for a channel of the D channel's own span (interface 0). Its RESTART was dropped with
// the unbind, unanswered and with nothing told to call control, and the channel was taken as idle.
TEST_F(MemberRestartWithoutDChannel, OwnSpansChannelStartsAgainOnTheReturningDChannel) {
  restartChannelAcrossAnUnbind(0, "18 04 E9 80 83 85");
}

// The D channel is unbound while the RESTART that it carries for its own interface, or for all the
// interfaces of its group, awaits its acknowledgement, and bound again. With no link for T316 to
// repeat it on, the restart is given up at the unbind, and the layer manager hears so, as at its
// last T316; the bind opens the link with no RESTART, and the interface takes calls. The restart
// ended untold with the unbind.
struct OwnLinkRestartRow {
  const char* name;
  bool group;
  U8 rstClass;
  std::string restart;
  std::vector<U8> confirmsAtBind;
};
class OwnLinkRestartAcrossAnUnbind : public MemberRestartWithoutDChannel,
                                     public ::testing::WithParamInterface<OwnLinkRestartRow> {};
INSTANTIATE_TEST_SUITE_P(, OwnLinkRestartAcrossAnUnbind,
                         ::testing::Values(OwnLinkRestartRow{"OfTheInterface",
                                                             false,
                                                             QVL_RESTART_CLASS_INTERFACE,
                                                             restart('6'),
                                                             {QVL_RESTART_CFM_LINK_UP}},
                                           OwnLinkRestartRow{"OfAllTheGroupsInterfaces",
                                                             true,
                                                             QVL_RESTART_CLASS_ALL_INTERFACES,
                                                             restart('7'),
                                                             {QVL_RESTART_CFM_ACTIVATED,
                                                              QVL_RESTART_CFM_LINK_UP}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(OwnLinkRestartAcrossAnUnbind, IsGivenUp) {
  const OwnLinkRestartRow& row = GetParam();
  if (row.group) {
    bringUpGroup(1);
  } else {
    addSpan();
    bringUp();
  }
  request(row.rstClass);
  expectSent({row.restart});
  ASSERT_EQ(onDChannel(QVL_ACTION_UNBIND), kConfirmed);
  expectQ931Alarms({kRetriesExhausted});
  expectIndications({});
  advanceTicks(4 * kTicks);
  expectSent({});
  expectQ931Alarms({});

  ASSERT_EQ(onDChannel(QVL_ACTION_BIND), kConfirmed);
  const std::vector<Indication> told =
      expectIndications(std::vector<Cc>(row.confirmsAtBind.size(), Cc::RstCfm));
  for (size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i].type, row.confirmsAtBind[i]);
  expectQ931Alarms({kLinkInService});
  expectSent({});
  advanceTicks(4 * kTicks);
  expectSent({});
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(5));
}

// Without a group the D channel is unbound while our RESTART of channel 5 awaits its
// acknowledgement: the restart is given up, and the layer manager hears so as at its last T316C.
// An acknowledgement that the peer sends after the bind confirms nothing: the channel was taken as
// idle at the unbind. The restart ended untold, and that acknowledgement gave call control the
// confirm of a restart that had been dropped.
TEST_F(MemberRestartWithoutDChannel, ChannelRestartOfASpanAloneIsGivenUpByAnUnbind) {
  addSpan();
  bringUp();
  request(QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
  expectSent({restart('0', chnl(5))});  // channel 5, indicated channels
  ASSERT_EQ(onDChannel(QVL_ACTION_UNBIND), kConfirmed);
  expectQ931Alarms({channelGivenUp(5)});
  expectIndications({});

  ASSERT_EQ(onDChannel(QVL_ACTION_BIND), kConfirmed);
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  expectSent({});
  receive(restartAck('0', chnl(5)));
  expectIndications({});
  expectQ931Alarms({});
  expectSent({});
  EXPECT_TRUE(takesCalls(5));
}

// In a group, call control asks for a RESTART of the D channel's own interface without Channel
// identification. Where it goes as a RESTART of one interface, it is repeated as it went; where
// the variant makes it one of all interfaces, as variant 8 does, the repetitions name the span
// (interface 0), for an acknowledgement of all interfaces that names none would end no restart of
// one member. The acknowledgement of the repetition ends the restart. A RESTART of one interface
// without Channel identification was repeated naming the span, unlike the first.
struct GroupRepetitionRow {
  const char* name;
  S16 variant;
  std::string first;
  std::string repeated;
  std::string acknowledgement;  // the peer's, of the repetition
};
class OwnSpanRestartInAGroup : public RestartTest,
                               public ::testing::WithParamInterface<GroupRepetitionRow> {};
INSTANTIATE_TEST_SUITE_P(, OwnSpanRestartInAGroup,
                         ::testing::Values(GroupRepetitionRow{"AsOneInterface", 1, restart('6'),
                                                              restart('6'), restartAck('6')},
                                           GroupRepetitionRow{"AsAllInterfaces", 8, restart('7'),
                                                              restart('7', "18 02 E8 80"),
                                                              restartAck('7', "18 02 E8 80")}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(OwnSpanRestartInAGroup, IsRepeatedUntilAcknowledged) {
  const GroupRepetitionRow& row = GetParam();
  bringUpGroup(row.variant);
  request(QVL_RESTART_CLASS_INTERFACE);
  expectSent({row.first});
  advanceTicks(kTicks);
  expectSent({row.repeated});
  receive(row.acknowledgement);
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  advanceTicks(4 * kTicks);
  expectSent({});
  expectQ931Alarms({});
}

// Variant 14 leaves the Channel identification out of a RESTART for all interfaces, so a member of
// a group is restarted with class 6 and named, and is back in service once it is acknowledged.
TEST_F(OwnRestart, Variant14RestartsAMemberOfAGroupByName) {
  bringUpGroup(14, 3);
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(2));
  const std::string restartOfMember = restart('6', "18 02 E8 82");  // interface 2
  expectSent({restartOfMember});
  advanceTicks(kTicks);
  expectSent({restartOfMember});

  receive(restartAck('6', "18 02 E8 82"));
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  advanceTicks(4 * kTicks);
  expectSent({});
  expectQ931Alarms({});
  EXPECT_TRUE(takesCallsOn("18 04 E9 82 83 85"));  // channel 5 of interface 2
  EXPECT_TRUE(takesCalls(5));
}

// The layer manager's restarts of a member of a group and of a channel of it name the member in
// the first RESTART as in its repetitions: exclusive (E8 82, no channel; E9 82 83 85, channel 5),
// and variant 18's interface with channel selection 1 (E9 82), in every variant with NFAS. The
// first went out preferred (E0 82, E1 82 83 85) where the repetitions were exclusive, and variant
// 14 repeated the channel's without the interface identifier (A9 83 85), which names channel 5 of
// the D channel's own span.
struct ManagersMemberRestart {
  S16 variant;
  std::string ofInterface;
};
class ManagersMemberRestartTest : public RestartTest,
                                  public ::testing::WithParamInterface<ManagersMemberRestart> {
 protected:
  void expectRepeated(const InCntrl& request, S16 element, const std::string& restart) {
    bringUpGroup(GetParam().variant, 3);
    clearRecords();
    ASSERT_EQ(control(element, request), kConfirmed);
    expectSent({restart});
    expectTold(Cc::RstInd, QVL_RESTART_IND_SENT);
    advanceTicks(kTicks);
    expectSent({restart});
    advanceTicks(kTicks);
    expectSent({restart});
    expectIndications({});
  }
};
INSTANTIATE_TEST_SUITE_P(, ManagersMemberRestartTest,
                         ::testing::Values(ManagersMemberRestart{1, restart('6', "18 02 E8 82")},
                                           ManagersMemberRestart{4, restart('6', "18 02 E8 82")},
                                           ManagersMemberRestart{6, restart('7', "18 02 E8 82")},
                                           ManagersMemberRestart{14, restart('6', "18 02 E8 82")},
                                           ManagersMemberRestart{18, restart('6', "18 02 E9 82")}),
                         [](const auto& row) {
                           return "Variant" + std::to_string(row.param.variant);
                         });

TEST_P(ManagersMemberRestartTest, NamesTheMemberAlikeInEveryRestart) {
  const InCntrl request{
      .action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT, .sapId = 2};
  expectRepeated(request, QVL_ELMNT_DLSAP, GetParam().ofInterface);
}

TEST_P(ManagersMemberRestartTest, NamesTheMembersChannelAlikeInEveryRestart) {
  const InCntrl request{.action = QVL_Q931_ACTION_RESTART,
                        .subAction = QVL_SUBACTION_ELEMENT,
                        .sapId = 2,
                        .chnlNmb = 5};
  expectRepeated(request, QVL_Q931_ELMNT_B_CHANNEL, restart('0', "18 04 E9 82 83 85"));
}

// The layer manager's restart of an interface without a group names it alike in its first RESTART
// and in its repetitions: exclusive and implicitly, as the interface of the D channel (A8), where
// the identifier that the interface is configured with would name nothing at the peer. The first
// went out preferred (A0) and the repetitions with that identifier (E8 83), which a peer that
// knows no interface 3 refuses with STATUS, until the restart was given up.
class ManagersInterfaceRestartTest : public RestartTest,
                                     public ::testing::WithParamInterface<S16> {};
INSTANTIATE_TEST_SUITE_P(, ManagersInterfaceRestartTest, ::testing::Values(1, 4, 6),
                         [](const auto& row) { return "Variant" + std::to_string(row.param); });

TEST_P(ManagersInterfaceRestartTest, NamesTheInterfaceAlikeInEveryRestart) {
  const S16 variant = GetParam();
  const std::string restartOfInterface = restart(variant == 6 ? '7' : '6', "18 01 A8");
  addSpan({.variant = variant, .line = LineType::T1}).intfId = 3;
  bringUp();
  clearRecords();
  const InCntrl request{
      .action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT, .sapId = 0};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, request), kConfirmed);
  expectSent({restartOfInterface});
  expectTold(Cc::RstInd, QVL_RESTART_IND_SENT);
  advanceTicks(kTicks);
  expectSent({restartOfInterface});
  advanceTicks(kTicks);
  expectSent({restartOfInterface});
  receive(restartAck(variant == 6 ? '7' : '6'));
  // Variant 6 reports the interface restarted and the link up apart
  for (const Indication& done : expectIndications(std::vector(variant == 6 ? 2 : 1, Cc::RstCfm))) {
    EXPECT_EQ(done.type, QVL_RESTART_CFM_LINK_UP);
  }
  advanceTicks(4 * kTicks);
  expectSent({});
  expectIndications({});
  EXPECT_TRUE(takesCalls(5));
}

TEST_F(OwnRestart, Variant6DeclaresItsChannelsInServiceAfterwards) {
  addSpan(kVariant6).srvOpt = QVL_Q931_SRVOPT_AFTER_RESTART;
  bringUp();
  request(QVL_RESTART_CLASS_INTERFACE);
  expectSent({restart('7')});
  receive(restartAck('7'));
  expectQ931Alarms({kLinkInService, kLinkInService});
  expectSent(Patterns(23, "03 02 00 00 0F 01 01 C0 18 03 A9 83 .."));
}

// Variant 6 announces a channel kept out of service once the peer has acknowledged the RESTART with
// which the network opens its link. Without a group the channel is named implicitly, on the
// interface of the D channel, whatever identifier the interface is configured with. It was named
// with that identifier (18 04 E9 83 83 87), which names nothing at a peer without a group: the peer
// refused the SERVICE with STATUS 100, and took the channel, which it had restarted, as idle.
TEST_F(OwnRestart, Variant6AnnouncesAChannelOutOfServiceWithoutTheInterface) {
  InDlSapCfg& span = addSpan(kVariant6);
  span.intfId = 3;
  span.rstOpt = 1;
  span.chanTbl[7].initState = QVL_Q931_CHAN_INIT_OUT_OF_SERVICE;
  bringUp();
  receive(restartAck('7'));
  expectSent({"03 02 00 00 0F 01 01 C2 18 03 A9 83 87"});  // SERVICE, out of service, channel 7
  // The interface restarted and the link up
  for (const Indication& done : expectIndications({Cc::RstCfm, Cc::RstCfm})) {
    EXPECT_EQ(done.type, QVL_RESTART_CFM_LINK_UP);
  }
  expectQ931Alarms({kLinkInService, kLinkInService});
  receive("03 02 80 00 07 01 01 C2 18 03 A9 83 87");
  expectSent({});
  expectIndications({});
  EXPECT_FALSE(takesCalls(7));
  EXPECT_TRUE(takesCalls(6));
}

TEST_F(OwnRestart, Variant18KeepsAnAbandonedChannelUntilItIsAcknowledged) {
  addSpan({.variant = 18, .line = LineType::T1});
  bringUp();
  abandonCall(chnl(5));
  expectSent({restart('0', "18 03 A9 83 85")});
  EXPECT_FALSE(takesCalls(5));
  receive(restartAck('0', chnl(5)));
  expectSettled(4 * kTicks, chnl(5));
}

// A T1 slot map lists its channels from the highest octet down, so the RESTART of an abandoned
// call's channels 1 and 9 is repeated for channel 1, the last listed, and not the highest. An
// unbind that cuts it short reports it given up once, as at its last T316C, where channel 9, looked
// at after channel 1 had been given up, was reported again.
TEST_F(OwnRestart, AnAbandonedCallsRestartCutShortIsGivenUpOnce) {
  addSpan({.variant = 1, .line = LineType::T1});
  bringUp();
  // channels 9 and 1 by slot map, exclusive (A9 93 00 01 01); 2 x 64 kbit/s unrestricted digital
  abandonCall("18 05 A9 93 00 01 01", "04 03 88 18 82");
  expectSent({restart('0', "18 05 A9 93 00 01 01")});
  clearRecords();
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  expectQ931Alarms({channelGivenUp(1)});
  expectIndications({});
  expectSent({});

  // Both channels were taken as idle.
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  EXPECT_TRUE(takesCalls(1));
  EXPECT_TRUE(takesCalls(9));
}

TEST_F(OwnRestart, AllChannelsOfAnAbandonedCallAreSettledTogether) {
  addSpan();
  bringUp();
  abandonH0Call();
  EXPECT_FALSE(takesCalls(1));
  receive(restartAck('0', "18 03 A9 86 81"));
  expectQ931Alarms(h0ChannelsInService());

  abandonH0Call();
  advanceTicks(kTicks);
  expectSent({restart('0', "18 03 A9 83 86")});
  receive(restartAck('0', chnl(6)));
  expectQ931Alarms(h0ChannelsInService());

  abandonH0Call();
  advanceTicks(8 * kTicks);
  expectQ931Alarms({channelGivenUp(6)});
  takeSent();
  clearRecords();
  receive(restart('0', chnl(1)));
  expectIndications({Cc::SrvInd, Cc::RstInd});
}

TEST_F(OwnRestart, TheOtherChannelsCarryOnWhenTheRepeatedOneIsOvertaken) {
  addSpan();
  bringUp();
  abandonH0Call();
  receive(restart('0', chnl(6)));
  takeSent();
  advanceTicks(kTicks);
  expectSent(Patterns(5, restart('0', "18 03 A9 83 ..")));
}

TEST_F(OwnRestart, AChannelIsGivenUpWhenTheLinkIsDown) {
  addSpan();
  bringUp();
  request(QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
  takeSent();
  setAlarm(true);
  clearRecords();
  advanceTicks(kTicks);
  expectQ931Alarms({channelGivenUp(5)});
}

// The RESTART for the channel of a call abandoned at its second T308 is told to call control as
// sent only once it has gone, whichever of the layer's allocations fails: one that found no memory
// goes at T316C, and the peer's acknowledgement ends the restart (channel in service).
TEST_F(OwnRestart, TheRestartOfAnAbandonedCallIsToldOnlyOnceSent) {
  addSpan();
  bringUp();
  const int t308 = config.spans[0].interface.t308.val;
  const std::string restartOfChannel = restart('0', "18 03 A9 83 85");  // channel 5
  int unsent = 0;
  for (U32 n = 1;; ++n) {
    SCOPED_TRACE(n);
    receiveSetup(1, chnl(5));
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.progress(QVL_MSG_CALL_PROCEEDING);
    call.release();
    advanceTicks(t308);
    takeSent();
    clearRecords();
    bool struck = false;
    {
      const AllocationFaults faults(n, 1, ENT_IN);
      advanceTicks(t308);
      struck = faults.struck();
    }
    const auto sent = takeSent();
    const auto told = indications.take([](const Indication& i) { return i.kind == Cc::RstInd; });
    ASSERT_LE(told.size(), sent.size());
    for (const Indication& each : told) EXPECT_EQ(each.type, QVL_RESTART_IND_SENT);
    if (sent.empty()) {
      ++unsent;
      advanceTicks(kTicks);
      expectSent({restartOfChannel});
    } else {
      EXPECT_EQ(toHex(sent[0]), restartOfChannel);
    }
    receive(restartAck('0', chnl(5)));
    expectQ931Alarms({channelInService(5)});
    clearRecords();
    if (!struck) break;
  }
  EXPECT_GT(unsent, 0);
}

// The peer releases the link while our RESTART of the interface awaits its acknowledgement, and
// the link comes straight back: the restart starts again there with its first RESTART, as call
// control asked for it, without Channel identification, and the interface takes no call until it
// ends, acknowledged or given up. Put back in service with the link, the interface was reported up
// to the host as if the peer had acknowledged, and the RESTART was never repeated.
struct CutShortRow {
  Side side;
  bool acknowledged;
};
class RestartCutShortByTheLink : public OwnRestart,
                                 public ::testing::WithParamInterface<CutShortRow> {};
INSTANTIATE_TEST_SUITE_P(, RestartCutShortByTheLink,
                         ::testing::Values(CutShortRow{Side::Network, true},
                                           CutShortRow{Side::User, false}),
                         [](const auto& row) {
                           return row.param.acknowledged ? "AcknowledgedByTheUser"
                                                         : "UnansweredByTheNetwork";
                         });

TEST_P(RestartCutShortByTheLink, StartsAgainWhenTheLinkReturns) {
  const bool byNetwork = GetParam().side == Side::Network;
  addSpan({.side = GetParam().side, .variant = 1});
  bringUp();
  request(QVL_RESTART_CLASS_INTERFACE);
  expectSent({"08 02 00 00 46 79 01 86"});  // RESTART, single interface
  clearRecords();

  peer().release();
  // RESTART again, single interface
  const std::string again = "08 02 00 00 46 79 01 86";
  // UA to the peer's DISC, our SABME, which the peer answers, and the RESTART in I frame 0: C/R is
  // 1 in the network's commands and the user's responses
  if (byNetwork) {
    expectFrames({"00 01 73", "02 01 7F", "02 01 00 00 " + again});
  } else {
    expectFrames({"02 01 73", "00 01 7F", "00 01 00 00 " + again});
  }
  expectSent({again});
  expectIndications({});
  expectQ931Alarms({});
  EXPECT_FALSE(takesCalls(3));

  if (GetParam().acknowledged) {
    receive("08 02 80 00 4E 79 01 86");  // RESTART ACKNOWLEDGE
    expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
    expectQ931Alarms({kLinkInService});
    EXPECT_TRUE(takesCalls(3));
  } else {
    advanceTicks(3 * kTicks);
    expectSent(Patterns(2, again));
    expectIndications({});
    expectQ931Alarms({kRetriesExhausted});
  }
}

// The peer releases the link while our RESTART of the interface awaits its acknowledgement, and
// establishes it again at once; our request for the link, made when it was lost, reaches LAPD after
// that, and LAPD confirms it at once. The confirm comes when the RESTART has gone again, and leaves
// the restart under way: the peer's RESTART that crosses it ends both, as on a link that was never
// lost. Put back in service by the confirm, the interface took the crossing RESTART for the peer's
// own restart: variant 18, which restarts the interface as all interfaces, waited to acknowledge it
// as one with ours, and acknowledged no RESTART again; variant 1 acknowledged it, but the link
// stayed restarting, never reported up, with nothing left to end it.
struct ResumedRow {
  Side side;
  S16 variant;
  char rstClass;  // of both RESTARTs
};
class RestartResumedWithTheLink : public OwnRestart,
                                  public ::testing::WithParamInterface<ResumedRow> {};
INSTANTIATE_TEST_SUITE_P(, RestartResumedWithTheLink,
                         ::testing::Values(ResumedRow{Side::Network, 18, '7'},
                                           ResumedRow{Side::User, 18, '7'},
                                           ResumedRow{Side::User, 1, '6'}),
                         [](const auto& row) {
                           return std::string(row.param.side == Side::Network ? "Network"
                                                                              : "User") +
                                  "Variant" + std::to_string(row.param.variant);
                         });

TEST_P(RestartResumedWithTheLink, IsEndedByACrossingRestartThoughLapdConfirmsTheLinkLate) {
  const auto [side, variant, rstClass] = GetParam();
  addSpan({.side = side, .variant = variant, .line = LineType::T1});
  bringUp();
  const std::string ours = restart(rstClass);
  request(QVL_RESTART_CLASS_INTERFACE);
  expectSent({ours});
  clearRecords();

  peer().release();
  // UA to the peer's DISC, our SABME, and the RESTART again in I frame 0
  if (side == Side::Network) {
    expectFrames({"00 01 73", "02 01 7F", "02 01 00 00 " + ours});
  } else {
    expectFrames({"02 01 73", "00 01 7F", "00 01 00 00 " + ours});
  }
  expectSent({ours});
  confirmTheLinkLate();
  expectSent({});
  expectIndications({});
  expectQ931Alarms({});

  crossingRestartEndsOurs(rstClass);

  receive(restart(rstClass));
  expectSent({restartAck(rstClass)});
  expectTold(Cc::RstInd, QVL_RESTART_IND_INTERFACE);
  EXPECT_TRUE(takesCalls(3));
}

// The host enables the interface while our RESTART of it awaits its acknowledgement: the restart
// stays under way, and the peer's RESTART that crosses it ends both, as on an interface that the
// host left alone. Put in service by the enable, the interface took a RESTART of all interfaces for
// one that crossed none of ours, acknowledged it only tRstAck later and repeated ours at T316; and
// it carried out a RESTART of the interface, but left the link restarting, with nothing to end that
// restart, never reported up.
class EnabledDuringOurRestart : public OwnRestart, public ::testing::WithParamInterface<char> {};
INSTANTIATE_TEST_SUITE_P(, EnabledDuringOurRestart, ::testing::Values('6', '7'),
                         [](const auto& row) { return std::string("Class") + row.param; });

TEST_P(EnabledDuringOurRestart, TheCrossingRestartEndsBoth) {
  const char rstClass = GetParam();
  addSpan({.side = Side::User, .variant = 1, .line = LineType::T1});
  config.spans[0].dataLinks[0].tRstAck = timer(2);
  bringUp();
  request(QVL_RESTART_CLASS_INTERFACE);
  expectSent({restart('6')});
  clearRecords();
  enableTheInterface();

  crossingRestartEndsOurs(rstClass);

  receive(restart('6'));
  expectSent({restartAck('6')});
  expectTold(Cc::RstInd, QVL_RESTART_IND_INTERFACE);
  EXPECT_TRUE(takesCalls(3));
}

// Without T316 our RESTART of the interface awaits its acknowledgement for as long as it takes, and
// a peer's RESTART of all interfaces crosses no restart of ours under T316: it is carried out as on
// a link that is up, and acknowledged tRstAck later, each time. Taken for a crossing, it marked the
// interface for an acknowledgement of all interfaces that nothing sent, and no RESTART of the peer
// was acknowledged again.
TEST_F(OwnRestart, WithoutT316APeersRestartOfAllIsStillAcknowledged) {
  addSpan({.side = Side::User, .variant = 1, .line = LineType::T1}).t316 = {};
  config.spans[0].dataLinks[0].tRstAck = timer(2);
  bringUp();
  request(QVL_RESTART_CLASS_INTERFACE);
  expectSent({restart('6')});
  clearRecords();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    receive(restart('7'));
    expectSent({});
    expectTold(Cc::RstInd, QVL_RESTART_IND_ALL_INTERFACES);
    advanceTicks(2);
    expectSent({restartAck('7')});
    expectIndications({});
  }
  receive(restartAck('6'));
  expectSent({});
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  EXPECT_TRUE(takesCalls(3));
}

// The host configures the interface again while our RESTART of it awaits its acknowledgement: the
// restart is given up, as at its last T316, and the link that carried it takes calls and restarts
// again. Left restarting, the link refused the host's next restart, and the interface took no call
// of the peer's, for good.
TEST_F(OwnRestart, ConfiguredAgainTheInterfaceGivesUpOursAndTakesCallsAgain) {
  addSpan({.side = Side::User, .variant = 1, .line = LineType::T1});
  bringUp();
  request(QVL_RESTART_CLASS_INTERFACE);
  expectSent({restart('6')});
  clearRecords();
  ASSERT_EQ(submit(configRequest(config.spans[0].interface, QVL_Q931_ELMNT_CONTROLLED_INTERFACE)),
            kConfirmed);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({kRetriesExhausted});
  advanceTicks(3 * kTicks);
  expectSent({});  // ours is not repeated
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(3));

  request(QVL_RESTART_CLASS_INTERFACE);
  expectSent({restart('6')});
  expectQ931Alarms({});
  receive(restartAck('6'));
  expectSent({});
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  EXPECT_TRUE(takesCalls(3));
}

// The layer manager restarts the interface just after enabling it, before LAPD has the link up:
// the restart waits for the link, and its first RESTART goes as soon as the link is up. Handed to
// LAPD while it established the link, the RESTART was dropped, and the link, taken for one that was
// up and restarting, took LAPD's confirms for nothing: its state no longer told Q.921's, and in the
// variants that restart the interface as all interfaces our restart could end up awaited on a link
// that was up, repeated at T316 until given up, each acknowledgement of it ignored.
struct EnabledRow {
  S16 variant;
  char rstClass;
};
class RestartAskedWhileTheLinkComes : public OwnRestart,
                                      public ::testing::WithParamInterface<EnabledRow> {};
INSTANTIATE_TEST_SUITE_P(, RestartAskedWhileTheLinkComes,
                         ::testing::Values(EnabledRow{1, '6'}, EnabledRow{6, '7'}),
                         [](const auto& row) {
                           return "Variant" + std::to_string(row.param.variant);
                         });

TEST_P(RestartAskedWhileTheLinkComes, GoesOnceTheLinkIsUp) {
  const auto [variant, rstClass] = GetParam();
  enableWhileThePeerIsSilent(variant);
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  expectFrames({});
  expectIndications({});

  peer().mode = Q921Peer::Mode::Automatic;
  peer().receive(hex("02 01 7F"));  // the SABME, which it answers with UA
  // RESTART of the interface, implicitly named (18 01 A8), in I frame 0
  const std::string ours = restart(rstClass, "18 01 A8");
  expectFrames({"02 01 00 00 " + ours});
  expectIndications({});
  expectQ931Alarms({});
  EXPECT_FALSE(takesCalls(3));

  receive(restartAck(rstClass));
  // Variant 6 reports the interface restarted and the link up apart
  for (const Indication& done : expectIndications(std::vector(variant == 6 ? 2 : 1, Cc::RstCfm))) {
    EXPECT_EQ(done.type, QVL_RESTART_CFM_LINK_UP);
  }
  expectQ931Alarms(std::vector(variant == 6 ? 2 : 1, kLinkInService));
  expectSettled(3 * kTicks, chnl(3));
}

// The peer releases the link while a call is active, and our request for it goes unanswered: the
// layer manager's restart of the interface ends the call at once, refuses a second request as one
// under way, and sends its RESTART once the link is up.
TEST_F(OwnRestart, RestartAwaitingTheLinkEndsTheCallsAtOnce) {
  addSpan({.variant = 1, .line = LineType::T1});
  bringUp();
  activeCallOn(5);
  peer().mode = Q921Peer::Mode::Silent;
  peer().release();
  expectFrames({"00 01 73", "02 01 7F"});  // UA to the peer's DISC, our SABME, unanswered
  clearRecords();
  const InCntrl restartIt{.action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, restartIt), kConfirmed);
  expectFrames({});
  expectIndications({Cc::RelInd});
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, restartIt), refused(QVL_REASON_INVALID_ELEMENT));
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({});

  peer().mode = Q921Peer::Mode::Automatic;
  peer().receive(hex("02 01 7F"));  // the SABME, which it answers with UA
  // RESTART of the interface, implicitly named (18 01 A8), single interface, in I frame 0
  expectFrames({"02 01 00 00 08 02 00 00 46 18 01 A8 79 01 86"});
  expectIndications({});
  receive("08 02 80 00 4E 18 01 A8 79 01 86");  // RESTART ACKNOWLEDGE
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  EXPECT_TRUE(takesCalls(5));
}

// The host disables the interface while its restart waits for the link: the restart is given up
// at once, as at its last T316, and the link that comes back with the next enable carries no
// RESTART of it. Kept, it went with that link, unasked for, and was repeated at T316 and given up
// there, the link then taken out of use while LAPD kept it.
TEST_F(OwnRestart, RestartAwaitingTheLinkIsGivenUpByTheDisable) {
  addSpan({.variant = 1, .line = LineType::T1});
  bringUp();
  const InCntrl disable{.action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT};
  const InCntrl enable{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  clearRecords();
  peer().mode = Q921Peer::Mode::Silent;
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, enable), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, unanswered
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({kRetriesExhausted, {2, 262, 0}});  // the restart given up, the link out of use

  peer().mode = Q921Peer::Mode::Automatic;
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, enable), kConfirmed);
  expectFrames({"02 01 7F"});                       // SABME, answered with UA
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);  // the link up, as after any enable
  expectQ931Alarms({kLinkInService});
  advanceTicks(3 * kTicks);
  expectFrames({});
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(3));
}

// Our restart of the span that carries the group's D channel goes unanswered, and there is no
// backup: the D channel is given up, and the other member's active call ends with it, the peer
// told nothing, as Q.931 takes the link for down while LAPD keeps it. The peer's messages for the
// call are dropped until the host enables the D channel again; from then on they meet the answer
// to a call that we do not have.
TEST_F(OwnRestart, AGroupsDChannelGivenUpEndsTheOtherMembersCalls) {
  bringUpGroup(1);
  receiveSetup(1, "18 04 E9 81 83 85");  // channel 5 of interface 1
  const TestCall call = callOf(expectIndication(Cc::ConInd));
  call.answer();
  takeSent();
  clearRecords();
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(0));
  const std::string ours = restart('6', "18 02 E8 80");  // interface 0
  expectSent({ours});
  advanceTicks(3 * kTicks);
  expectSent({ours, ours});
  expectQ931Alarms({kRetriesExhausted});
  const Indication told = expectIndication(Cc::RelInd);

  EXPECT_EQ(told.cause(), 41);
  receive("08 02 00 01 45 08 02 80 90");  // the peer's DISCONNECT, dropped on a link taken for down
  expectSent({});
  expectIndications({});
  expectQ931Alarms({{3, 5, 261}});
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  expectSent({});
  const std::vector<Indication> back = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(back[0].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(back[1].type, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  // Its DISCONNECT again meets RELEASE COMPLETE, cause 81 (invalid call reference), which ends the
  // call at the peer too
  receive("08 02 00 01 45 08 02 80 90");
  expectSent({"08 02 80 01 5A 08 03 02 80 D1"});
  expectIndications({});
  expectQ931Alarms({});
}

// The layer manager's restart of a channel asked for while the link comes waits for the link as
// the interface's does, and its first RESTART goes under T316C once the link is up. It went into
// the void, and its first T316C, finding no link to repeat it on, gave the channel up.
TEST_F(OwnRestart, ChannelRestartAskedWhileTheLinkComesGoesOnceTheLinkIsUp) {
  enableWhileThePeerIsSilent(1);
  ASSERT_EQ(control(QVL_Q931_ELMNT_B_CHANNEL, InCntrl{.action = QVL_Q931_ACTION_RESTART,
                                                      .subAction = QVL_SUBACTION_ELEMENT,
                                                      .chnlNmb = 5}),
            kConfirmed);
  advanceTicks(2 * kTicks);
  expectFrames({"02 01 7F"});  // the SABME again, at T200
  expectIndications({});
  expectQ931Alarms({});

  peer().mode = Q921Peer::Mode::Automatic;
  peer().receive(hex("02 01 7F"));  // the SABME, which it answers with UA
  // RESTART of channel 5 in I frame 0, named exclusive (A9) in B-channel units (83) as T316C has it
  const std::string ours = restart('0', "18 03 A9 83 85");
  expectFrames({"02 01 00 00 " + ours});
  expectSent({ours});
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  advanceTicks(kTicks);
  expectSent({ours});

  receive(restartAck('0', "18 03 A9 83 85"));
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_CHANNEL);
  expectQ931Alarms({channelInService(5)});
  expectSettled(3 * kTicks, chnl(5));
}

// On a network side that opens each link with a RESTART of its interface, our restart of channel 5
// that waits for the link, asked for while the link comes or cut short by its loss, goes into that
// RESTART: the link carries it alone, and its acknowledgement ends both. The channel's RESTART went
// first; acknowledged while the link's restart was outstanding, where an acknowledgement of
// channels is ignored, it was repeated at T316C until the channel was given up, and a SETUP for it
// met RELEASE COMPLETE 44.
class ChannelRestartOnAnOpeningLink : public OwnRestart,
                                      public ::testing::WithParamInterface<bool> {
 protected:
  const InCntrl restartChannel5{
      .action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT, .chnlNmb = 5};
  // RESTART of the interface, implicitly named (18 01 A8), single interface
  const std::string opening = restart('6', "18 01 A8");
};
INSTANTIATE_TEST_SUITE_P(, ChannelRestartOnAnOpeningLink, ::testing::Bool(), [](const auto& row) {
  return row.param ? "CutShortByTheLink" : "AskedWhileTheLinkComes";
});

TEST_P(ChannelRestartOnAnOpeningLink, GoesWithTheInterfacesRestart) {
  addSpan({.variant = 1, .line = LineType::T1}).rstOpt = 1;
  bringUp();
  receive(restartAck('6', "18 01 A8"));
  clearRecords();
  if (GetParam()) {
    ASSERT_EQ(control(QVL_Q931_ELMNT_B_CHANNEL, restartChannel5), kConfirmed);
    const std::string ofChannel5 = restart('0', "18 03 A1 83 85");  // preferred, as first sent
    expectSent({ofChannel5});
    expectTold(Cc::RstInd, QVL_RESTART_IND_SENT);
    peer().mode = Q921Peer::Mode::Silent;
    peer().release();
    // RESTART in I frame 1, UA to the peer's DISC, our SABME, unanswered
    expectFrames({"02 01 02 02 " + ofChannel5, "00 01 73", "02 01 7F"});
  } else {
    ASSERT_NO_FATAL_FAILURE(reenableWhileThePeerIsSilent());
    ASSERT_EQ(control(QVL_Q931_ELMNT_B_CHANNEL, restartChannel5), kConfirmed);
  }
  expectFrames({});
  expectIndications({});
  clearRecords();

  peer().mode = Q921Peer::Mode::Automatic;
  peer().receive(hex("02 01 7F"));           // the SABME, which it answers with UA
  expectFrames({"02 01 00 00 " + opening});  // in I frame 0, alone
  expectTold(Cc::RstInd, QVL_RESTART_IND_SENT);
  expectQ931Alarms({});
  EXPECT_FALSE(takesCalls(5));

  receive(restartAck('6', "18 01 A8"));
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  advanceTicks(4 * kTicks);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(5));
}

// On a network side that opens each link with a RESTART of its interface, a packet call on the
// D channel outlasts the loss of the link and the layer manager's restart of the interface, which
// waits for the link. A link with calls opens without a RESTART, so ours goes, under T316, and the
// interface takes no call until it is acknowledged. Its wait cleared, it never went, and the
// interface was in service at once, the link reported up as by its acknowledgement.
TEST_F(OwnRestart, RestartAwaitingALinkThatOpensWithCallsGoesOnceTheLinkIsUp) {
  addSpan({.variant = 1, .line = LineType::T1}).rstOpt = 1;
  bringUp();
  receive(restartAck('6', "18 01 A8"));
  clearRecords();
  receiveSetup(1, "18 01 AC", "04 02 88 C0");  // exclusive D channel, packet mode
  callOf(expectIndication(Cc::ConInd)).answer();
  expectSent({"08 02 80 01 07 18 01 8C"});  // CONNECT on the D channel
  peer().mode = Q921Peer::Mode::Silent;
  peer().release();
  // RR for the SETUP, CONNECT in I frame 1, UA to the peer's DISC, our SABME, unanswered
  expectFrames({"00 01 01 04", "02 01 02 04 08 02 80 01 07 18 01 8C", "00 01 73", "02 01 7F"});
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({});

  peer().mode = Q921Peer::Mode::Automatic;
  peer().receive(hex("02 01 7F"));  // the SABME, which it answers with UA
  // RESTART of the interface, implicitly named (18 01 A8), single interface, in I frame 0
  const std::string ours = restart('6', "18 01 A8");
  expectFrames({"02 01 00 00 " + ours});
  expectSent({ours});
  expectIndications({});
  expectQ931Alarms({});
  advanceTicks(kTicks);
  expectSent({ours});
  EXPECT_FALSE(takesCalls(5));

  receive(restartAck('6', "18 01 A8"));
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  advanceTicks(3 * kTicks);
  expectSent({});
  expectIndications({});
  EXPECT_TRUE(takesCalls(5));
}

}  // namespace
}  // namespace qvl::test
