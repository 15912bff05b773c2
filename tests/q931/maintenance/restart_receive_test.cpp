// The restarts that the peer asks for.
#include <optional>

#include "restart_fixture.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

class PeerRestart : public RestartTest {
 protected:
  Outcome onDChannel(U8 action) {
    return control(QVL_ELMNT_DLSAP, InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT});
  }

  // The peer restarts all interfaces of the span brought up, which call control is told of: their
  // acknowledgement is owed.
  void oweTheRestartOfAllInterfaces() {
    addSpan();
    bringUp();
    receive(restart('7'));
    expectTold(Cc::RstInd, QVL_RESTART_IND_ALL_INTERFACES);
  }
};

std::string status(const char* cause) {
  return std::string("08 02 80 00 7D 08 04 02 80 ") + cause + " 14 01 00";
}

TEST_F(PeerRestart, AnIdleChannelIsAcknowledgedAtOnceAndABusyOneWithItsRelease) {
  addSpan();
  bringUp();
  receive("08 02 00 00 46 18 03 A9 83 85 79 01 80");
  expectSent({"08 02 80 00 4E 18 03 A9 83 85 79 01 80"});
  EXPECT_EQ(expectTold(Cc::RstInd, QVL_RESTART_IND_CHANNEL).chnlId.chanNmbSlotMap.val[0], 5);

  const TestCall call = activeCallOn(5);
  receive(restart('0', chnl(5)));
  EXPECT_EQ(expectIndications({Cc::DiscInd, Cc::RstInd})[0].cause(), 16);
  receive(restart('0', chnl(5)));
  expectSent({});

  call.release();
  expectSent({restartAck('0', chnl(5))});
  expectIndication(Cc::RelInd);
  expectNothingHeld();
  EXPECT_TRUE(takesCalls(5));
}

TEST_F(PeerRestart, ACallThatTheHostIsClearingEndsAtOnce) {
  addSpan();
  bringUp();
  activeCallOn(5).disconnect();
  activeCallOn(6).release();
  for (const U8 channel : {5, 6}) {
    takeSent();
    receive(restart('0', chnl(channel)));
    expectSent({restartAck('0', chnl(channel))});
    expectIndications({Cc::RelInd, Cc::RstInd});
  }
  expectNothingHeld();
}

TEST_F(PeerRestart, ChannelsThatCannotBeRestartedAreRefusedAndTheOthersLeftAlone) {
  addSpan().chanTbl[9].initState = QVL_Q931_CHAN_INIT_DELETED;
  bringUp();
  activeCallOn(5);
  const std::pair<std::string, const char*> cases[] = {
      {"", "E0 18"},
      {"18 04 A9 83 05 A8", "E4 18"},  // 5 and 40
      {"18 04 E9 87 83 85", "E4 18"},  // on another interface
      {"18 03 A9 86 80", "E4 18"},     // H0 group 0
      {"18 03 A9 86 FF", "E4 18"},
      {chnl(9), "D2 09"},
  };
  for (const auto& [chnlId, cause] : cases) {
    SCOPED_TRACE(chnlId);
    receive(restart('0', chnlId));
    expectSent({status(cause)});
    expectIndications({});
  }
}

// Variant 18 has no cause 82 to write, so a deleted channel that the peer restarts is answered as
// the requested channel being unavailable (44). The variant writes no diagnostic.
TEST_F(PeerRestart, Variant18NamesADeletedChannelAsUnavailable) {
  addSpan({.variant = 18, .line = LineType::T1}).chanTbl[9].initState = QVL_Q931_CHAN_INIT_DELETED;
  bringUp();
  receive(restart('0', chnl(9)));
  // STATUS, cause 44 from the public network serving the local user, call state Null
  expectSent({"08 02 80 00 7D 08 02 82 AC 14 01 00"});
  expectIndications({});
}

TEST_F(PeerRestart, AListIsAcknowledgedAsOneAndAGroupChannelByChannel) {
  addSpan();
  bringUp();
  activeCallOn(5);
  receive(restart('0', "18 05 A9 83 05 10 87"));
  expectSent({restartAck('0', "18 05 A9 83 05 10 87")});
  // A channel owes a confirm from its configuration on.
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::RstCfm, Cc::RstCfm, Cc::RstCfm})[0].cause(), 16);
  EXPECT_FALSE(takesCalls(16));

  receive(restart('0', "18 03 A9 86 83"));  // the third H0 group steps over timeslot 16
  Patterns each;
  for (const U8 channel : {13, 14, 15, 17, 18, 19}) each.push_back(restartAck('0', chnl(channel)));
  expectSent(each);
  expectIndications(std::vector(6, Cc::RstInd));
}

// With raw channel numbers a channel is one octet, so a list of several cannot go back as it came,
// and went without its Channel identification: each of channels 5, 7 and 9 is acknowledged on its
// own, as the channels of a map are.
TEST_F(PeerRestart, ARawListIsAcknowledgedChannelByChannel) {
  addSpan({.side = Side::Network, .variant = 6, .line = LineType::T1}).rawChanNmb = 1;
  bringUp();
  takeSent();
  receive(restart('0', "18 05 A9 83 05 07 09"));
  Patterns each;
  for (const U8 channel : {5, 7, 9}) {
    each.push_back(restartAck('0', "18 03 A9 83 " + toHex({channel})));
  }
  expectSent(each);
  // Each acknowledgement is confirmed as it goes.
  expectIndications({Cc::RstInd, Cc::RstCfm, Cc::RstInd, Cc::RstCfm, Cc::RstInd, Cc::RstCfm});
  expectErrors({});
}

// The peer restarts an interface whose five active calls are disconnected two a batch. LAPD may
// confirm late, once the RESTART has come, our request for a link that the peer established first,
// or the host may enable the interface: it stays restarting all the same, and its calls go on being
// disconnected a batch at a time. Put back in service, it took the next batch for one that came too
// late, disconnected no call more, and the RESTART went unacknowledged.
enum class Meanwhile : U8 { Nothing, LapdConfirmsTheLinkLate, TheHostEnablesTheInterface };
class CallsOfARestartedInterface : public PeerRestart,
                                   public ::testing::WithParamInterface<Meanwhile> {};
INSTANTIATE_TEST_SUITE_P(, CallsOfARestartedInterface,
                         ::testing::Values(Meanwhile::Nothing, Meanwhile::LapdConfirmsTheLinkLate,
                                           Meanwhile::TheHostEnablesTheInterface),
                         [](const auto& row) {
                           switch (row.param) {
                             case Meanwhile::Nothing: return "OnALinkThatStaysUp";
                             case Meanwhile::LapdConfirmsTheLinkLate:
                               return "ThoughLapdConfirmsTheLinkLate";
                             case Meanwhile::TheHostEnablesTheInterface:
                               return "ThoughTheHostEnablesTheInterface";
                           }
                           return "";
                         });

TEST_P(CallsOfARestartedInterface, AreDisconnectedInBatches) {
  addSpan().rstBatch = 2;
  bringUp();
  std::vector<TestCall> calls;
  for (U8 channel = 1; channel <= 5; ++channel) calls.push_back(activeCallOn(channel));

  receive(restart('6'));
  expectIndications({Cc::DiscInd, Cc::DiscInd, Cc::RstInd});
  if (GetParam() == Meanwhile::LapdConfirmsTheLinkLate) {
    confirmTheLinkLate();
    expectSent({});
    expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
    expectQ931Alarms({kLinkInService});
  }
  if (GetParam() == Meanwhile::TheHostEnablesTheInterface) enableTheInterface();
  advanceTicks(kTicks);
  expectIndications({Cc::DiscInd, Cc::DiscInd});
  advanceTicks(kTicks);
  expectIndications({Cc::DiscInd});
  expectQ931Alarms({});

  for (const TestCall& call : calls) {
    expectSent({});
    call.release();
  }
  expectSent({restartAck('6')});
  advanceTicks(2 * kTicks);
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(1));
}

// The peer restarts a member of a group, whose five active calls are disconnected two a batch,
// and the host configures the member again meanwhile: the restart goes on, the calls are
// disconnected a batch at a time still, and RESTART ACKNOWLEDGE follows the last release. Put in
// service by the configuration, the member disconnected no call more, and the RESTART went
// unacknowledged.
TEST_F(PeerRestart, AMemberConfiguredAgainGoesOnClearingTheCallsOfItsRestart) {
  config.addNfasGroup({.variant = 1}, 2, false);
  for (SpanConfig& span : config.spans) shortenTimers(span);
  config.spans[0].interface.rstBatch = 2;
  bringUp();
  std::vector<TestCall> calls;
  for (U8 channel = 1; channel <= 5; ++channel) {
    // SETUP for channel n of interface 1, exclusive
    receiveSetup(channel, "18 04 E9 81 83 " + toHex({U8(0x80 | channel)}));
    calls.push_back(callOf(expectIndication(Cc::ConInd)));
    calls.back().answer();
  }
  takeSent();
  clearRecords();
  const auto expectDisconnected = [&](std::initializer_list<int> which, bool withIndication) {
    const std::vector<Indication> told = indications.take();
    ASSERT_EQ(told.size(), which.size() + (withIndication ? 1 : 0));
    std::size_t at = 0;
    for (const int n : which) {
      SCOPED_TRACE(n);
      EXPECT_EQ(told[at].kind, Cc::DiscInd);
      EXPECT_EQ(told[at].spInstId, calls[n].providerId());
      EXPECT_EQ(told[at++].cause(), QVL_CAUSE_NORMAL_CLEARING);
    }
    if (withIndication) {
      EXPECT_EQ(told[at].kind, Cc::RstInd);
      EXPECT_EQ(told[at].type, QVL_RESTART_IND_INTERFACE);
    }
  };

  receive(restart('6', "18 02 E8 81"));  // RESTART, interface 1
  expectDisconnected({0, 1}, true);
  ASSERT_EQ(submit(configRequest(config.spans[1].interface, QVL_Q931_ELMNT_CONTROLLED_INTERFACE)),
            kConfirmed);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({});

  advanceTicks(kTicks);
  expectDisconnected({2, 3}, false);
  advanceTicks(kTicks);
  expectDisconnected({4}, false);
  expectQ931Alarms({});
  for (const TestCall& call : calls) {
    expectSent({});
    call.release();
    const Indication released = expectIndication(Cc::RelInd);
    EXPECT_EQ(released.spInstId, call.providerId());
    EXPECT_EQ(released.cause(), -1);
  }
  expectSent({restartAck('6', "18 02 E8 81")});
  advanceTicks(2 * kTicks);
  expectIndications({});
  expectQ931Alarms({});
}

TEST_F(PeerRestart, NeitherAMissingChannelNorZeroedSettingsLeaveItUnanswered) {
  InDlSapCfg& cfg = addSpan();
  cfg.rstBatch = 0;
  cfg.chanTbl[9].initState = QVL_Q931_CHAN_INIT_DELETED;
  config.spans[0].dataLinks[0].tRstAck = {};
  bringUp();
  receive(restart('6'));
  expectSent({restartAck('6')});
  expectTold(Cc::RstInd, QVL_RESTART_IND_INTERFACE);

  activeCallOn(5);
  receive(restart('7'));
  expectSent({restartAck('7')});
  expectIndications({Cc::DiscInd, Cc::RstInd, Cc::RelInd});
}

TEST_F(PeerRestart, AllInterfacesAreAcknowledgedAfterTheWait) {
  addSpan();
  bringUp();
  receive("08 02 00 00 46 79 01 87");
  expectTold(Cc::RstInd, QVL_RESTART_IND_ALL_INTERFACES);
  EXPECT_FALSE(takesCalls(5));
  advanceTicks(kTicks);
  expectSent({"08 02 80 00 4E 79 01 87"});

  // The peer's next SETUP is offered to call control as it came: unrestricted digital at 64 kbit/s,
  // channel 5 exclusive, called number 1 (unknown type, ISDN plan).
  receiveSetup(0x71, chnl(5));
  expectSent({});
  const Indication offer = expectIndication(Cc::ConInd);
  EXPECT_EQ(offer.ces, 0);
  const ConEvnt& setup = offer.as<ConEvnt>();
  EXPECT_EQ(setup.bearCap[0].infoXferCap.val, QVL_CAPABILITY_UNRESTRICTED_DIGITAL);
  EXPECT_EQ(setup.bearCap[0].codingStd.val, QVL_CODING_ITU);
  EXPECT_EQ(setup.bearCap[0].infoXferRate.val, QVL_RATE_64K);
  EXPECT_EQ(setup.bearCap[0].xferMode.val, QVL_MODE_CIRCUIT);
  EXPECT_EQ(setup.chnlId.prefExc.val, QVL_CHAN_EXCLUSIVE);
  EXPECT_EQ(stringOf(setup.chnlId.chanNmbSlotMap), Octets{5});
  EXPECT_EQ(setup.calledNmb.typeNmb.val, QVL_NUMBER_UNKNOWN);
  EXPECT_EQ(setup.calledNmb.nmbPlanId.val, QVL_PLAN_ISDN);
  EXPECT_EQ(stringOf(setup.calledNmb.nmbDigits), hex("31"));
  EXPECT_FALSE(setup.callingNmb[0].eh.pres);
}

// The peer has given up waiting and repeats its RESTART, for all interfaces or for this one. The
// wait begins again, and one acknowledgement of all interfaces answers both.
TEST_F(PeerRestart, AllInterfacesAreAcknowledgedOnceThoughThePeerRepeatsItsRestart) {
  addSpan();
  bringUp();
  for (const char repeated : {'7', '6'}) {
    SCOPED_TRACE(repeated);
    receive(restart('7'));
    advanceTicks(kTicks - 2);
    receive(restart(repeated));
    advanceTicks(kTicks - 1);
    expectSent({});
    advanceTicks(1);
    expectSent({"08 02 80 00 4E 79 01 87"});  // RESTART ACKNOWLEDGE, all interfaces
    advanceTicks(2 * kTicks);
    expectSent({});
    clearRecords();
  }
  EXPECT_TRUE(takesCalls(5));
}

// The host takes the D channel down and back, by a disable or an unbind, while the acknowledgement
// of the peer's RESTART of all interfaces is owed. The link that returns waits for it again and
// sends it; the peer's next RESTART of the interface is acknowledged at once. The link that we
// asked for again waited for nothing, and its mark held back the acknowledgement of every RESTART
// of the interface that followed, while the peer repeated them for good.
struct HostTakesDown {
  const char* name;
  U8 down;
  U8 up;
  std::vector<Alarm> atDown;
};
class AllInterfacesAcrossTheHostsControl : public PeerRestart,
                                           public ::testing::WithParamInterface<HostTakesDown> {};
INSTANTIATE_TEST_SUITE_P(, AllInterfacesAcrossTheHostsControl,
                         ::testing::Values(
                             HostTakesDown{
                                 "Disabled", QVL_ACTION_DISABLE, QVL_ACTION_ENABLE, {{2, 262, 0}}},
                             HostTakesDown{"Unbound", QVL_ACTION_UNBIND, QVL_ACTION_BIND, {}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(AllInterfacesAcrossTheHostsControl, AreAcknowledgedOnceTheDChannelReturns) {
  oweTheRestartOfAllInterfaces();
  advanceTicks(kTicks - 1);
  ASSERT_EQ(onDChannel(GetParam().down), kConfirmed);
  expectQ931Alarms(GetParam().atDown);  // the link released, where the disable releases it
  advanceTicks(2 * kTicks);
  expectSent({});
  ASSERT_EQ(onDChannel(GetParam().up), kConfirmed);
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  advanceTicks(kTicks - 1);
  expectSent({});
  advanceTicks(1);
  expectSent({"08 02 80 00 4E 79 01 87"});  // RESTART ACKNOWLEDGE, all interfaces

  receive(restart('6'));
  expectSent({"08 02 80 00 4E 79 01 86"});  // RESTART ACKNOWLEDGE, this interface
  expectTold(Cc::RstInd, QVL_RESTART_IND_INTERFACE);
  EXPECT_TRUE(takesCalls(5));
}

// The host asks for our restart of the interface while the acknowledgement of the peer's RESTART of
// all interfaces is owed again, on the link that an unbind and a bind brought back. The
// acknowledgement of all interfaces leaves ours outstanding, and the peer's RESTART of the
// interface that crosses ours completes it: taken for an interface at rest, it was acknowledged and
// told as the peer's restart, and the link stayed restarting for good, with T316 stopped.
TEST_F(PeerRestart, OursAskedForWhileAllInterfacesAreOwedOutlastsTheirAcknowledgement) {
  oweTheRestartOfAllInterfaces();
  ASSERT_EQ(onDChannel(QVL_ACTION_UNBIND), kConfirmed);
  ASSERT_EQ(onDChannel(QVL_ACTION_BIND), kConfirmed);
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkInService});
  advanceTicks(2);
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, {}, QVL_RESTART_REQ_SEND);
  expectSent({"08 02 00 00 46 79 01 86"});  // RESTART, this interface
  advanceTicks(kTicks - 2);
  expectSent({"08 02 80 00 4E 79 01 87"});  // RESTART ACKNOWLEDGE, all interfaces
  expectIndications({});

  receive(restart('6'));
  expectSent({"08 02 80 00 4E 79 01 86"});  // RESTART ACKNOWLEDGE, this interface
  expectTold(Cc::RstCfm, QVL_RESTART_CFM_LINK_UP);
  expectIndications({});
  advanceTicks(2 * kTicks);
  expectSent({});
  EXPECT_TRUE(takesCalls(5));
}

// Outside a group, a RESTART of all interfaces restarts the one interface in most variants: told as
// an interface's restart and acknowledged at once, with class 7, or 6 in variant 14. Variants 0, 1
// and 3 tell it as all interfaces' and acknowledge it tRstAck later. Variant 4's Restart indicator
// has no class 7: STATUS, cause 100 from the public network serving the local user.
TEST_F(PeerRestart, OutsideAGroupARestartOfAllIsAcknowledgedAsTheVariantHasIt) {
  struct Case {
    S16 variant;
    Patterns atOnce;
    std::vector<Cc> told;
    U8 type;
    Patterns later;
  };
  const std::string ofAll = "08 02 80 00 4E 79 01 87";
  const Case cases[] = {
      {2, {ofAll}, {Cc::RstInd}, QVL_RESTART_IND_INTERFACE, {}},
      {5, {ofAll}, {Cc::RstInd}, QVL_RESTART_IND_INTERFACE, {}},
      {6, {ofAll}, {Cc::RstInd, Cc::RstCfm}, QVL_RESTART_IND_INTERFACE, {}},
      {8, {ofAll}, {Cc::RstInd}, QVL_RESTART_IND_INTERFACE, {}},
      {14, {"08 02 80 00 4E 79 01 86"}, {Cc::RstInd}, QVL_RESTART_IND_INTERFACE, {}},
      {18, {ofAll}, {Cc::RstInd}, QVL_RESTART_IND_INTERFACE, {}},
      {19, {ofAll}, {Cc::RstInd}, QVL_RESTART_IND_INTERFACE, {}},
      {0, {}, {Cc::RstInd}, QVL_RESTART_IND_ALL_INTERFACES, {ofAll}},
      {3, {}, {Cc::RstInd}, QVL_RESTART_IND_ALL_INTERFACES, {ofAll}},
      {4, {"08 02 80 00 7D 08 02 82 E4 14 01 00"}, {}, 0, {}},
  };
  for (const Case& each : cases) addSpan({.variant = each.variant, .line = LineType::T1});
  bringUp();
  takeSent();
  clearRecords();
  S16 span = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.variant);
    receive(restart('7'), {span});
    expectSent(each.atOnce, {span});
    const std::vector<Indication> told = expectIndications(each.told);
    if (!told.empty()) {
      EXPECT_EQ(told[0].type, each.type);
    }
    advanceTicks(kTicks);
    expectSent(each.later, {span});
    ++span;
  }
}

// The peer's RESTART of all interfaces crosses ours of the interface, which variants 2 and 14 write
// with class 7 and 0 and 1 with class 6: it is acknowledged at once, with class 7, or 6 in variant
// 14, and completes ours, with no restart indication and nothing more at tRstAck.
TEST_F(PeerRestart, OutsideAGroupARestartOfAllThatCrossesOursCompletesIt) {
  const std::pair<S16, char> cases[] = {{0, '7'}, {1, '7'}, {2, '7'}, {14, '6'}};
  for (const auto& [variant, ack] : cases) addSpan({.variant = variant, .line = LineType::T1});
  bringUp();
  takeSent();
  clearRecords();
  S16 span = 0;
  for (const auto& [variant, ack] : cases) {
    SCOPED_TRACE(variant);
    requestRestart(span, QVL_RESTART_CLASS_INTERFACE, {}, QVL_RESTART_REQ_SEND);
    expectSent({restart(variant <= 1 ? '6' : '7')}, {span});
    receive(restart('7'), {span});
    expectSent({restartAck(ack)}, {span});
    EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
    advanceTicks(kTicks);
    expectSent({}, {span});
    expectIndications({});
    ++span;
  }
}

TEST_F(PeerRestart, BasicRateIsAcknowledgedAtOnceAndAgainWithTheLastRelease) {
  addSpan({.variant = 1, .line = LineType::BasicRate});
  bringUp();
  receive("08 01 01 05 04 02 88 90 18 01 89 70 02 81 31");
  const TestCall call = callOf(expectIndication(Cc::ConInd));
  receive("08 01 00 46 79 01 86");
  expectSent({"08 01 80 4E 79 01 86"});
  call.release();
  expectSent({"08 01 80 4E 79 01 86"});

  receive("08 01 00 46 18 01 8A 79 01 80");
  expectSent({"08 01 80 4E 18 01 8A 79 01 80"});
}

TEST_F(PeerRestart, BasicRateDisconnectsBothCallsWhateverTheBatchSize) {
  addSpan({.variant = 1, .line = LineType::BasicRate}).rstBatch = 1;
  bringUp();
  receive("08 01 01 05 04 02 88 90 18 01 89 70 02 81 31");
  receive("08 01 02 05 04 02 88 90 18 01 8A 70 02 81 31");
  clearRecords();
  receive("08 01 00 46 79 01 86");
  expectIndications({Cc::DiscInd, Cc::DiscInd, Cc::RstInd});
}

TEST_F(PeerRestart, Variant6AnswersForAWithheldChannelWithService) {
  addSpan(kVariant6);
  bringUp();
  control(QVL_Q931_ELMNT_B_CHANNEL,
          InCntrl{.action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .chnlNmb = 5});
  receive("03 02 80 00 07 01 01 C2 " + chnl(5));
  takeSent();
  clearRecords();

  receive(restart('0', chnl(5)));
  expectSent({"03 02 00 00 0F 01 01 C2 18 03 A9 83 85"});
  expectTold(Cc::RstInd, QVL_RESTART_IND_CHANNEL);

  receive(restart('7'));
  expectSent({restartAck('7'), "03 02 00 00 0F 01 01 C2 18 03 A9 83 85"});
  EXPECT_EQ(expectIndications({Cc::RstInd, Cc::RstCfm})[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_FALSE(takesCalls(5));
}

// A channel that is out of service, with the change not settled, is put back in service by the
// peer's restart of it: call control hears of it with SERVICE, naming a member's channel with the
// member, and the layer manager, which heard of the change, hears nothing more. In variant 6 the
// SERVICE that asked for the change is dropped.
TEST_F(PeerRestart, AnUnsettledChannelIsReturnedToServiceForCallControl) {
  struct Case {
    const char* name;
    SpanOptions span;
    std::optional<U16> member;  // the channel is one of this member of a group
    bool enable;                // unsettled by an enable, rather than by our restart given up
    std::vector<Cc> told;
  };
  const Case cases[] = {
      {"variant 1", {.variant = 1}, {}, false, {Cc::SrvInd, Cc::RstInd}},
      {"variant 1, a member", {.variant = 1}, 1, false, {Cc::SrvInd, Cc::RstInd}},
      {"variant 6", kVariant6, {}, true, {Cc::SrvInd, Cc::RstInd, Cc::RstCfm}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    startAfresh();
    if (each.member) {
      config.addNfasGroup(each.span, 2, false);
    } else {
      config.addSpan(each.span);
    }
    for (SpanConfig& span : config.spans) {
      shortenTimers(span).t332 = timer(kTicks);
      span.interface.nmbRstRetry = 0;  // our restart is given up at its first expiry
    }
    bringUp();
    // 18 03 A9 83 85, or 18 04 E9 81 83 85 in member 1: channel 5, exclusive
    const std::string chnlId = each.member ? "18 04 E9 81 83 85" : chnl(5);
    if (each.enable) {
      for (const U8 action : {QVL_ACTION_DISABLE, QVL_ACTION_ENABLE}) {
        control(QVL_Q931_ELMNT_B_CHANNEL,
                InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .chnlNmb = 5});
        if (action == QVL_ACTION_DISABLE) {
          receive("03 02 80 00 07 01 01 C2 " + chnlId);  // SERVICE ACKNOWLEDGE, out of service
        }
      }
      // SERVICE out of service, then in service, which goes unanswered
      expectSent({"03 02 00 00 0F 01 01 C2 " + chnlId, "03 02 00 00 0F 01 01 C0 " + chnlId});
    } else {
      requestRestart(0, QVL_RESTART_CLASS_CHANNELS,
                     primaryChannel(5, QVL_CHAN_EXCLUSIVE, each.member));
      expectSent({restart('0', chnlId)});
      advanceTicks(kTicks);
      expectQ931Alarms({channelGivenUp(5, each.member.value_or(0))});
    }
    clearRecords();

    receive(restart('0', chnlId));
    expectSent({restartAck('0', chnlId)});
    const std::vector<Indication> told = expectIndications(each.told);
    const SrvEvnt& service = told[0].as<SrvEvnt>();
    EXPECT_EQ(service.chgStatus.newStatus.val, QVL_CHANGE_STATUS_IN_SERVICE);
    EXPECT_EQ(service.chgStatus.pref.val, QVL_CHANGE_PREF_CHANNEL);
    const IeChnlId& named = service.chnlId;
    EXPECT_EQ(named.infoChanSel.val, QVL_CHAN_SEL_INDICATED);
    EXPECT_EQ(named.prefExc.val, QVL_CHAN_PREFERRED);
    EXPECT_EQ(named.intType.val, QVL_INT_TYPE_PRIMARY);
    EXPECT_EQ(named.intIdentPres.val, each.member ? QVL_INT_ID_EXPLICIT : QVL_INT_ID_IMPLICIT);
    if (each.member) {
      EXPECT_EQ(named.intIdent.val, *each.member);
    }
    EXPECT_EQ(named.chanType.val, QVL_CHAN_TYPE_B);
    EXPECT_EQ(named.nmbMap.val, QVL_CHAN_BY_NUMBER);
    EXPECT_EQ(toHex(Octets(named.chanNmbSlotMap.val,
                           named.chanNmbSlotMap.val + named.chanNmbSlotMap.len)),
              "05");
    EXPECT_EQ(told[1].type, QVL_RESTART_IND_CHANNEL);
    if (told.size() > 2) {
      EXPECT_EQ(told[2].type, QVL_RESTART_CFM_ACTIVATED);
    }
    expectQ931Alarms({});

    advanceTicks(4 * kTicks);
    expectSent({});
    EXPECT_TRUE(takesCallsOn(chnlId));
  }
}

TEST_F(PeerRestart, AGroupIsRestartedByMemberOrAsAWhole) {
  bringUpGroup(1);
  receive(restart('6', "18 02 E8 81"));
  expectSent({restartAck('6', "18 02 E8 81")});
  expectTold(Cc::RstInd, QVL_RESTART_IND_INTERFACE);

  receiveSetup(1, "18 04 E9 81 83 85");
  expectIndication(Cc::ConInd);
  receive(restart('7'));
  expectIndications({Cc::DiscInd, Cc::RstInd});
  advanceTicks(kTicks);
  expectSent({restartAck('7')});
  expectIndication(Cc::RelInd);
  expectNothingHeld();
}

// The host's call that prefers a channel of a member that the peer is restarting goes on another
// member, and the restart ends with the release of the last call that it cleared. Taken on the
// restarting member, the channel held up the end of the restart, which nothing looked at again once
// that call had ended: the member stayed restarting for good.
TEST_F(PeerRestart, ACallPlacedMeanwhileTakesNoChannelOfTheRestartingMember) {
  bringUpGroup(4, 3);
  receiveSetup(5, "18 04 E9 81 83 85");  // channel 5 of interface 1
  const TestCall restarted = callOf(expectIndication(Cc::ConInd));
  restarted.answer();
  takeSent();
  clearRecords();
  receive(restart('6', "18 02 E8 81"));  // RESTART, interface 1
  EXPECT_EQ(expectIndications({Cc::DiscInd, Cc::RstInd})[0].cause(), 16);
  expectSent({});

  placeCall(speechCall(primaryChannel(7, QVL_CHAN_PREFERRED, 1)));
  // SETUP, call reference 1, speech (04 03 80 90 A3), preferred channel 1 of interface 0
  // (18 04 E1 80 83 81), called number 1234
  expectSent({"08 02 00 01 05 04 03 80 90 A3 18 04 E1 80 83 81 70 05 81 31 32 33 34"});
  expectIndications({});

  restarted.release();
  expectSent({restartAck('6', "18 02 E8 81")});
  expectIndication(Cc::RelInd);
  EXPECT_TRUE(takesCallsOn("18 04 E9 81 83 87"));
}

// A call that the peer's restart of a member cleared may end by another road than call control's
// release request: the peer's RELEASE crosses our DISCONNECT-indication, and its end ends the
// restart all the same. The end was looked for only with call control's release, and the member
// stayed restarting, refusing every call, until the peer repeated its RESTART.
TEST_F(PeerRestart, ARestartedCallThatThePeerReleasesEndsTheRestartOfTheMember) {
  bringUpGroup(4, 3);
  receiveSetup(5, "18 04 E9 81 83 85");  // channel 5 of interface 1
  callOf(expectIndication(Cc::ConInd)).answer();
  takeSent();
  clearRecords();
  receive(restart('6', "18 02 E8 81"));  // RESTART, interface 1
  EXPECT_EQ(expectIndications({Cc::DiscInd, Cc::RstInd})[0].cause(), 16);
  expectSent({});

  receive("08 02 00 05 4D 08 02 80 90");  // RELEASE, cause 16 from the user
  // RELEASE COMPLETE with the restart's cause 16 (08 02 82 90); RESTART ACKNOWLEDGE, interface 1
  expectSent({"08 02 80 05 5A 08 02 82 90", restartAck('6', "18 02 E8 81")});
  expectIndication(Cc::RelInd);
  EXPECT_TRUE(takesCallsOn("18 04 E9 81 83 87"));
  expectErrors({});
}

// The peer answers our call, placed before its restart of a member, with a channel of that member:
// the call takes it, and keeps it once the restart has ended with the release of the call that it
// cleared. The restart waited for every call on the member, this one too, and ended only when the
// peer repeated its RESTART.
TEST_F(PeerRestart, ACallThatTheAnswerPutsOnTheRestartingMemberDoesNotHoldUpItsEnd) {
  bringUpGroup(4, 3);
  receiveSetup(5, "18 04 E9 81 83 85");  // channel 5 of interface 1
  const TestCall restarted = callOf(expectIndication(Cc::ConInd));
  restarted.answer();
  placeCall(speechCall(primaryChannel(1, QVL_CHAN_PREFERRED, 0)));
  takeSent();
  clearRecords();
  receive(restart('6', "18 02 E8 81"));  // RESTART, interface 1
  EXPECT_EQ(expectIndications({Cc::DiscInd, Cc::RstInd})[0].cause(), 16);

  receive("08 02 80 01 02 18 04 E9 81 83 89");  // CALL PROCEEDING, channel 9 of interface 1
  expectIndication(Cc::CnStInd);
  restarted.release();
  expectSent({restartAck('6', "18 02 E8 81")});
  expectIndication(Cc::RelInd);
  receiveSetup(6, "18 04 E9 81 83 89");
  // RELEASE COMPLETE, requested channel not available (44): channel 9 is our call's
  expectSent({"08 02 80 06 5A 08 02 82 AC"});
  EXPECT_TRUE(takesCallsOn("18 04 E9 81 83 87"));
  expectErrors({});
}

// The acknowledgement names the member that the peer restarted, in every variant.
TEST_F(PeerRestart, TheRestartOfAMemberIsAcknowledgedWithItsName) {
  for (const S16 variant : {1, 4, 14}) {
    SCOPED_TRACE(variant);
    config.addNfasGroup({.variant = variant}, 3, false);
  }
  for (SpanConfig& span : config.spans) shortenTimers(span);
  bringUp();
  for (const S16 primary : {0, 3, 6}) {
    receive(restart('6', "18 02 E8 82"), {primary});  // RESTART, interface 2
    expectSent({restartAck('6', "18 02 E8 82")}, {primary});
    expectTold(Cc::RstInd, QVL_RESTART_IND_INTERFACE);
  }
}

// Variant 6 confirms each RESTART ACKNOWLEDGE that it sends to call control (restart confirm,
// activated). Whichever of the layer's allocations fails while it answers the peer's RESTART, the
// confirm comes only with the acknowledgement: one that found no memory was confirmed all the same,
// and the peer's next RESTART is what has it sent.
TEST_F(PeerRestart, OnlyAnAcknowledgementThatGoesIsConfirmed) {
  addSpan(kVariant6);
  bringUp();
  struct Case {
    const char* name;
    std::string restart;
    std::string acknowledgement;
  };
  const Case cases[] = {
      {"an idle channel", restart('0', chnl(5)), restartAck('0', chnl(5))},
      {"the interface", restart('7'), "08 02 80 00 4E 79 01 87"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    int unanswered = 0;
    for (U32 n = 1;; ++n) {
      SCOPED_TRACE(n);
      const AllocationFaults faults(n, 1, ENT_IN);
      receive(each.restart);
      const auto sent = takeSent();
      const auto confirms =
          indications.take([](const Indication& i) { return i.kind == Cc::RstCfm; });
      clearRecords();
      // The confirm may find no memory of its own.
      ASSERT_LE(confirms.size(), sent.size());
      if (sent.empty()) ++unanswered;
      for (const Octets& message : sent) EXPECT_EQ(toHex(message), each.acknowledgement);
      for (const Indication& confirm : confirms) {
        EXPECT_EQ(confirm.type, QVL_RESTART_CFM_ACTIVATED);
      }
      if (!faults.struck()) {
        // The RESTART repeated once more, with memory for all
        EXPECT_EQ(sent.size(), 1U);
        EXPECT_EQ(confirms.size(), 1U);
        break;
      }
    }
    EXPECT_GT(unanswered, 0);
  }
}

}  // namespace
}  // namespace qvl::test
