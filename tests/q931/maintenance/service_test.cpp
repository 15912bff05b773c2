// SERVICE and SERVICE ACKNOWLEDGE for B channels.
#include "restart_fixture.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr U8 kIn = QVL_CHANGE_STATUS_IN_SERVICE;
constexpr U8 kMaintenance = QVL_CHANGE_STATUS_MAINTENANCE;
constexpr U8 kOut = QVL_CHANGE_STATUS_OUT_OF_SERVICE;

std::string body(U8 status, U8 channel) {
  return " 01 01 " + toHex({U8(0xC0 | status)}) + " 18 03 A9 83 " + toHex({U8(0x80 | channel)});
}
std::string service(U8 status, U8 channel = 5) { return "03 02 00 00 0F" + body(status, channel); }
std::string acknowledge(U8 status, U8 channel = 5) {
  return "03 02 80 00 07" + body(status, channel);
}

class Service : public HostTest {
 protected:
  void SetUp() override { bringUp({.variant = 4, .line = LineType::T1}); }

  void bringUp(const SpanOptions& options) {
    InDlSapCfg& cfg = config.addSpan(options).interface;
    cfg.t332 = timer(5);
    cfg.nmbSrvRetry = 2;
    cfg.chanTbl[9].initState = QVL_Q931_CHAN_INIT_DELETED;
    HostTest::bringUp();
  }

  static void request(U8 status, const IeChnlId& channel) {
    SrvEvnt event{{kPresent, token(status), token(QVL_CHANGE_PREF_CHANNEL)}, channel};
    qvl_isdn_service_request(0, &event, 0, 0, 0);
  }
  static void request(U8 status, U8 channel = 5) { request(status, primaryChannel(channel)); }

  // The layer manager's enable, disable, deletion or addition of the channel.
  Outcome onChannel(U8 action, U8 channel = 5) {
    return control(
        QVL_Q931_ELMNT_B_CHANNEL,
        InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .chnlNmb = channel});
  }

  // Once the D channel is back, T332 repeats our SERVICE taking the channel out, in the I frame
  // `frame`; the peer acknowledges it, and the link has nothing more to carry but our RR, N(R) = 1.
  void expectTheOutOfServiceRepeatedOnTheLinkBack(const std::string& frame,
                                                  Where where = Where::current()) {
    advanceTicks(5);
    expectFrames({frame + service(kOut)}, 0, where);
    receive(acknowledge(kOut));
    EXPECT_EQ(expectIndication(Cc::SrvCfm, where).as<SrvEvnt>().chgStatus.newStatus.val, kOut);
    advanceTicks(20);
    expectFrames({"00 01 01 02"}, 0, where);  // RR, N(R) = 1, and no more SERVICE
    expectIndications({}, where);
    expectQ931Alarms({{2, 260, 285}}, where);
  }

  void expectTold(Cc kind, U8 status) {
    EXPECT_EQ(expectIndication(kind).as<SrvEvnt>().chgStatus.newStatus.val, status);
  }

  // Whether the peer can place a call on the channel.
  bool takesCalls(U8 channel = 5) {
    receive("08 02 00 70 05 04 02 88 90 18 03 A9 83 " + toHex({U8(0x80 | channel)}) +
            " 70 02 81 31");
    const bool refused = !takeSent().empty();
    if (!refused) receive("08 02 00 70 5A 08 02 80 90");
    clearRecords();
    return !refused;
  }
};

TEST_F(Service, ThePeerTakesABusyChannelOutOfServiceAndTheCallStays) {
  receive("08 02 00 01 05 04 02 88 90 18 03 A9 83 85 70 02 81 31");
  expectIndication(Cc::ConInd);

  receive(service(kOut));
  expectSent({acknowledge(kOut)});
  expectTold(Cc::SrvInd, kOut);

  receive("08 02 00 01 5A 08 02 80 90");
  expectIndication(Cc::RelInd);
  EXPECT_FALSE(takesCalls());

  receive(service(kIn));
  expectSent({acknowledge(kIn)});
  expectTold(Cc::SrvInd, kIn);
  EXPECT_TRUE(takesCalls());
}

TEST_F(Service, OurChangeIsInsistedOnUntilThePeerAcknowledgesIt) {
  request(kMaintenance);
  expectSent({service(kMaintenance)});
  receive(acknowledge(kIn));
  expectSent({service(kMaintenance)});
  receive(acknowledge(kMaintenance));
  expectTold(Cc::SrvCfm, kMaintenance);

  receive(service(kIn));  // it is not the peer's to undo
  expectSent({acknowledge(kMaintenance)});
  expectIndication(Cc::SrvInd);
  EXPECT_FALSE(takesCalls());

  request(kIn);
  expectSent({service(kIn)});
  receive(acknowledge(kIn));
  expectTold(Cc::SrvCfm, kIn);
  advanceTicks(20);
  expectSent({});
  EXPECT_TRUE(takesCalls());
}

TEST_F(Service, ACrossingServiceIsTheAnswerToOurs) {
  struct Case {
    U8 ours, peers, outcome;
    Cc told;
  };
  const Case cases[] = {
      {kOut, kOut, kOut, Cc::SrvCfm},         {kOut, kMaintenance, kOut, Cc::SrvCfm},
      {kOut, kIn, kOut, Cc::SrvInd},          {kMaintenance, kIn, kMaintenance, Cc::SrvCfm},
      {kMaintenance, kOut, kOut, Cc::SrvCfm},
  };
  for (U8 channel = 1; const Case& each : cases) {
    SCOPED_TRACE(int{channel});
    request(each.ours, channel);
    receive(service(each.peers, channel));
    expectSent({service(each.ours, channel), acknowledge(each.outcome, channel)});
    expectTold(each.told, each.told == Cc::SrvCfm ? each.outcome : each.peers);
    ++channel;
  }
  advanceTicks(20);
  expectSent({});
}

// With raw channel numbers a channel is one octet, so neither a map of channels 1 and 2 nor a list
// of 5 and 6, of which SERVICE takes the first, can go back as it came, and each acknowledgement
// went without its Channel identification: each names its own channel.
using RawChannelService = HostTest;

TEST_F(RawChannelService, EachAcknowledgementNamesItsChannel) {
  config.addSpan({.side = Side::Network, .variant = 6, .line = LineType::T1}).interface.rawChanNmb =
      1;
  bringUp();
  takeSent();
  receive("03 02 00 00 0F 01 01 C2 18 05 A9 93 00 00 03");  // out of service: the map of 1 and 2
  receive("03 02 00 00 0F 01 01 C2 18 04 A9 83 05 06");     // and the list of 5 and 6
  Patterns each;
  for (const U8 channel : {1, 2, 5}) {
    each.push_back("03 02 80 00 07 01 01 C2 18 03 A9 83 " + toHex({channel}));
  }
  expectSent(each);
  expectIndications(std::vector(3, Cc::SrvInd));
  expectErrors({});
}

// A member of an NFAS group whose RESTART awaits its acknowledgement (08 02 00 00 46 18 02 E8 81 79
// 01 87) is not in service, and answers a SERVICE for its channels (out of service, 01 01 C2) as
// out of service without touching them. With raw channel numbers neither the map of its channels 1
// and 2 (E9 81 93 00 00 03) nor the list of 5 and 6, of which SERVICE takes the first, can go back
// as it came, and no acknowledgement went: each names its own channel on interface 1.
TEST_F(RawChannelService, AnInterfaceOutOfServiceNamesEachChannelItAnswersFor) {
  config.addNfasGroup({.side = Side::Network, .variant = 6}, 2, false);
  for (SpanConfig& span : config.spans) span.interface.rawChanNmb = 1;
  bringUp();
  takeSent();
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(1));
  expectSent({"08 02 00 00 46 18 02 E8 81 79 01 87"});
  receive("03 02 00 00 0F 01 01 C2 18 06 E9 81 93 00 00 03");
  receive("03 02 00 00 0F 01 01 C2 18 05 E9 81 83 05 06");
  Patterns each;
  for (const U8 channel : {1, 2, 5}) {
    each.push_back("03 02 80 00 07 01 01 C2 18 04 E9 81 83 " + toHex({channel}));
  }
  expectSent(each);
  expectIndications({});
  expectErrors({});
}

TEST_F(Service, AnUnansweredServiceIsRepeatedThenGivenUp) {
  request(kOut);
  advanceTicks(14);
  expectSent({service(kOut), service(kOut), service(kOut)});
  expectQ931Alarms({});
  advanceTicks(20);
  expectSent({});
  expectQ931Alarms(
      {{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_RETRIES_EXHAUSTED, QVL_Q931_CAUSE_SERVICE_GIVEN_UP}});
}

// A repetition that falls due while the D channel is down goes once it is back: nothing else
// repeats the SERVICE, and the channel was left unsettled for good.
TEST_F(Service, ARepetitionDueWhileTheLinkIsDownGoesWhenItIsBack) {
  const std::string frame = "02 01 .. .. ";  // I frame, SAPI 0, TEI 0
  peer().mode = Q921Peer::Mode::Automatic;
  request(kOut);
  expectFrames({frame + service(kOut)});
  setAlarm(true);
  advanceTicks(5);  // T332, with no link to repeat it on
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({{3, 5, 261}});

  setAlarm(false);
  expectFrames({"02 01 7F"});  // SABME, P = 1, answered by UA
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectTheOutOfServiceRepeatedOnTheLinkBack(frame);
}

TEST_F(Service, AMapNamesEachOfItsChannelsButNeverTheDChannel) {
  const std::string map = " 18 05 A9 93 80 00 03";  // 24, 1 and 2
  receive("03 02 00 00 0F 01 01 C2" + map);
  expectSent({"03 02 80 00 07 01 01 C2" + map, "03 02 80 00 07 01 01 C2" + map});
  expectIndications({Cc::SrvInd, Cc::SrvInd});
  EXPECT_FALSE(takesCalls(2));

  // An unasked acknowledgement that is wrong about two idle channels: each gets its own timer.
  receive("03 02 80 00 07 01 01 C2 18 05 A9 93 00 00 0C");
  expectSent({"03 02 00 00 0F 01 01 C0 18 05 *", "03 02 00 00 0F 01 01 C0 18 05 *"});
  advanceTicks(5);
  expectSent({service(kIn, 3), service(kIn, 4)});
}

// An acknowledgement for a whole T1 interface: the D channel's slot in its map is passed over.
TEST_F(Service, AMapOfTheWholeInterfacePassesOverTheDChannel) {
  const std::string map = " 18 05 A9 93 FF FF 7F";  // channels 24 to 9 and 7 to 1
  receive("03 02 80 00 07 01 01 C2" + map);         // unasked, out of service
  // Each named channel but 24 (the D channel) and 9 (deleted) asserts that it is in service.
  expectSent(Patterns(21, "03 02 00 00 0F 01 01 C0" + map));
  expectIndications({});
  expectQ931Alarms({});

  Patterns again;  // T332, for each channel on its own, in the order of the map
  for (const U8 first : {17, 10, 1}) {
    for (U8 channel = first; channel != first + 7; ++channel)
      again.push_back(service(kIn, channel));
  }
  advanceTicks(5);
  expectSent(again);
  receive("03 02 80 00 07 01 01 C0" + map);
  advanceTicks(20);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({});
  EXPECT_TRUE(takesCalls(23));
}

TEST_F(Service, WhatNamesNoUsableChannelIsRefusedAndChangesNothing) {
  const std::string invalid = "08 02 80 00 7D 08 02 82 E4 14 01 00";
  const std::pair<std::string, Patterns> cases[] = {
      {"03 02 00 00 0F 01 01 82 18 03 A9 83 85", {invalid}},  // for the interface
      {service(kOut, 24), {invalid}},
      {service(kOut, 99), {invalid}},
      {service(kOut, 9), {"08 02 80 00 7D 08 03 82 D2 09 14 01 00"}},
      {"03 02 00 00 0F 01 01 C2 18 04 E9 87 83 85", {"08 02 80 00 7D 08 03 82 E4 18 14 01 00"}},
      {acknowledge(kOut, 24), {}},
      {acknowledge(kOut, 99), {}},
  };
  for (const auto& [message, answer] : cases) {
    SCOPED_TRACE(message);
    receive(message);
    expectSent(answer);
  }
  request(kOut, 24);
  request(kOut, 99);
  expectSent({});
  expectIndications({});
  expectErrors({14355});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_INVALID_PARAMETER},
       {QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UPPER_PRIMITIVE, QVL_Q931_CAUSE_INVALID_PARAMETER}});
  EXPECT_TRUE(takesCalls());
  EXPECT_FALSE(takesCalls(24));
}

// The manager's disable and its enable before the peer has answered the first: the late
// acknowledgement of the disable (twice, for it was repeated) answers that alone, and the channel
// waits for the answer to its enable. It was settled out of service at the first, and the peer,
// which had put the channel back in service, was never told.
TEST_F(Service, TheLateAcknowledgementOfADisableDoesNotAnswerTheEnable) {
  ASSERT_EQ(onChannel(QVL_ACTION_DISABLE), kConfirmed);
  advanceTicks(5);  // T332
  ASSERT_EQ(onChannel(QVL_ACTION_ENABLE), kConfirmed);
  expectSent({service(kOut), service(kOut), service(kIn)});
  receive(acknowledge(kOut));
  receive(acknowledge(kOut));
  expectSent({});
  expectIndications({});
  EXPECT_FALSE(takesCalls());

  receive(acknowledge(kIn));
  expectTold(Cc::SrvCfm, kIn);
  EXPECT_TRUE(takesCalls());
  advanceTicks(20);
  expectSent({});
  expectIndications({});
}

// A peer that holds the channel out of service answers our enable so, and that answer cannot be
// told from a late one to the disable: the enable is repeated until its repetitions are spent.
TEST_F(Service, AnEnableThatThePeerRefusesAfterADisableIsGivenUp) {
  ASSERT_EQ(onChannel(QVL_ACTION_DISABLE), kConfirmed);
  ASSERT_EQ(onChannel(QVL_ACTION_ENABLE), kConfirmed);
  expectSent({service(kOut), service(kIn)});
  for (int repetition = 0; repetition < 2; ++repetition) {
    receive(acknowledge(kOut));
    advanceTicks(5);  // T332
    expectSent({service(kIn)});
  }
  receive(acknowledge(kOut));
  expectQ931Alarms({{2, 266, 286}, {2, 265, 286}});
  advanceTicks(5);
  expectSent({});
  expectIndications({});
  expectQ931Alarms(
      {{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_RETRIES_EXHAUSTED, QVL_Q931_CAUSE_SERVICE_GIVEN_UP}});
  EXPECT_FALSE(takesCalls());
}

// The peer's SETUP reclaims a channel whose return to service awaits the peer's answer: our SERVICE
// goes on until it is answered, where the SETUP stopped it, and a peer that had taken the channel
// out of service meanwhile, and lost the SERVICE, kept it so for good. The answer settles the
// channel, which stayed waiting for it, and so took an unasked acknowledgement out of service as
// the answer, where it asserts that the channel is in service.
TEST_F(Service, OurServiceGoesOnForAChannelThatACallReclaims) {
  request(kMaintenance);
  receive(acknowledge(kMaintenance));
  expectTold(Cc::SrvCfm, kMaintenance);
  ASSERT_EQ(onChannel(QVL_ACTION_ENABLE), kConfirmed);
  expectSent({service(kMaintenance), service(kIn)});

  receive("08 02 00 01 05 04 02 88 90 18 03 A9 83 85 70 02 81 31");  // SETUP on channel 5
  expectIndication(Cc::ConInd);
  advanceTicks(5);  // T332
  expectSent({service(kIn)});
  receive(acknowledge(kIn));
  expectTold(Cc::SrvCfm, kIn);

  receive("08 02 00 01 5A 08 02 80 90");  // RELEASE COMPLETE
  expectIndication(Cc::RelInd);
  receive(acknowledge(kOut));
  expectSent({service(kIn)});
  receive(acknowledge(kIn));
  advanceTicks(20);
  expectSent({});
  expectIndications({});
  EXPECT_TRUE(takesCalls());
}

// An acknowledgement that nobody asked for, wrong about a busy channel and an idle one, is answered
// with our status; the answers to that confirm nothing to call control, which asked for nothing.
TEST_F(Service, TheAnswerToOurUnaskedServiceConfirmsNothing) {
  receive("08 02 00 01 05 04 02 88 90 18 03 A9 83 85 70 02 81 31");  // SETUP on channel 5
  expectIndication(Cc::ConInd);
  for (const U8 channel : {5, 6}) {
    receive(acknowledge(kOut, channel));
    expectSent({service(kIn, channel)});
    receive(acknowledge(kIn, channel));
  }
  advanceTicks(20);
  expectSent({});
  expectIndications({});
}

// Our unasked SERVICE for idle channel 5 is still out when call control asks for it in service,
// which is confirmed at once; the acknowledgement that follows confirmed it a second time. On
// channel 6 the peer's own SERVICE crosses ours, and call control, which asked for nothing, hears
// of it as the peer's change: it had a confirm of a request that it never made.
TEST_F(Service, ARequestHasOneConfirmAndOurUnaskedServiceNone) {
  receive(acknowledge(kOut, 5));
  expectSent({service(kIn, 5)});
  request(kIn, 5);
  expectTold(Cc::SrvCfm, kIn);
  receive(acknowledge(kIn, 5));

  receive(acknowledge(kOut, 6));
  expectSent({service(kIn, 6)});
  receive(service(kIn, 6));
  expectSent({acknowledge(kIn, 6)});
  expectTold(Cc::SrvInd, kIn);
  advanceTicks(20);
  expectSent({});
  expectIndications({});
}

// Call control asks for in service of channel 5 while its restart of the channel is out: that is
// confirmed at once, and the acknowledgement of the RESTART still confirms the restart, which the
// confirm of the request had taken as owed no more.
TEST_F(Service, ARequestInServiceLeavesTheRestartOfTheChannelItsConfirm) {
  requestRestart(0, QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
  expectSent({restart('0', chnl(5))});
  request(kIn, 5);
  expectTold(Cc::SrvCfm, kIn);
  receive(restartAck('0', chnl(5)));
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_CHANNEL);
  expectSent({});
  EXPECT_TRUE(takesCalls());
}

// An unbind of the interface stops the calls' timers, and stopped T332 too: the disable's SERVICE
// was never repeated, and the channel was left unsettled for good.
TEST_F(Service, OurServiceOutlastsAnUnbindOfTheInterface) {
  peer().mode = Q921Peer::Mode::Automatic;
  ASSERT_EQ(onChannel(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"02 01 00 00 " + service(kOut)});  // I frame, SAPI 0, TEI 0, N(S) = 0, N(R) = 0
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  advanceTicks(5);  // T332, with no link to repeat it on
  expectFrames({});
  expectQ931Alarms({{2, 266, 286}, {3, 5, 261}});

  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectFrames({});
  expectTheOutOfServiceRepeatedOnTheLinkBack("02 01 02 00 ");  // N(S) = 1
}

// A deleted channel is not provisioned: the SERVICE of its disable is not repeated for it, and its
// addition and enable ask the peer afresh, the disable's acknowledgement still answering the
// disable alone.
TEST_F(Service, TheDeletionOfAChannelEndsItsService) {
  ASSERT_EQ(onChannel(QVL_ACTION_DISABLE), kConfirmed);
  ASSERT_EQ(onChannel(QVL_Q931_ACTION_DELETE_CHANNEL), kConfirmed);
  advanceTicks(20);
  expectSent({service(kOut)});

  ASSERT_EQ(onChannel(QVL_Q931_ACTION_ADD_CHANNEL), kConfirmed);
  ASSERT_EQ(onChannel(QVL_ACTION_ENABLE), kConfirmed);
  expectSent({service(kIn)});
  receive(acknowledge(kOut));
  expectSent({});
  expectIndications({});
  receive(acknowledge(kIn));
  expectTold(Cc::SrvCfm, kIn);
  EXPECT_TRUE(takesCalls());
  advanceTicks(20);
  expectSent({});
}

// Our restart of the interface, where it does not settle our SERVICE, leaves the SERVICE of the
// enable going at its T332, which waits for the restart's end: stopped, it left the SERVICE
// outstanding for good, and a peer that had lost it kept the channel out of service. The restart
// has made the channel idle meanwhile, and the enable has its confirm all the same.
TEST_F(Service, OurServiceOutlastsOurRestartOfTheInterface) {
  ASSERT_EQ(onChannel(QVL_ACTION_DISABLE), kConfirmed);
  receive(acknowledge(kOut));
  expectTold(Cc::SrvCfm, kOut);
  ASSERT_EQ(onChannel(QVL_ACTION_ENABLE), kConfirmed);
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE);
  expectSent({service(kOut), service(kIn), "08 02 00 00 46 79 01 86"});  // RESTART, one interface
  advanceTicks(5);  // T332, while the link restarts
  expectSent({});
  receive("08 02 80 00 4E 79 01 86");  // RESTART ACKNOWLEDGE
  expectIndication(Cc::RstCfm);
  advanceTicks(5);
  expectSent({service(kIn)});
  receive(acknowledge(kIn));
  expectTold(Cc::SrvCfm, kIn);
  advanceTicks(20);
  expectSent({});
  expectIndications({});
}

// The peer's RESTART of the interface reaches us after our disable and our enable of a channel
// have gone: the disable's SERVICE may reach the peer after its restart, which takes the channel
// out of service, and with the peer's acknowledgement of it lost, our enable's, abandoned for the
// restart, was never repeated.
TEST_F(Service, OurServiceOutlastsThePeersRestartOfTheInterface) {
  ASSERT_EQ(onChannel(QVL_ACTION_DISABLE), kConfirmed);
  ASSERT_EQ(onChannel(QVL_ACTION_ENABLE), kConfirmed);
  receive("08 02 00 00 46 79 01 86");                                    // RESTART, one interface
  expectSent({service(kOut), service(kIn), "08 02 80 00 4E 79 01 86"});  // RESTART ACKNOWLEDGE
  expectIndication(Cc::RstInd);
  advanceTicks(5);  // T332
  expectSent({service(kIn)});
  receive(acknowledge(kIn));
  expectTold(Cc::SrvCfm, kIn);
  advanceTicks(20);
  expectSent({});
  expectIndications({});
  EXPECT_TRUE(takesCalls());
}

// The network side of variant 6, where the peer's restart of an interface settles the status of
// its channels.
class NetworkService : public Service {
 protected:
  void SetUp() override { bringUp({.side = Side::Network, .variant = 6, .line = LineType::T1}); }
};

// Our restart of the interface would settle the channel with the peer, which returns the channels
// that it restarts to service; given up with the link that the host disables, it never reaches the
// peer, and the SERVICE of the enable goes again once the link is back. The restart stopped it, and
// a peer that had the channel out of service kept it so for good.
TEST_F(NetworkService, OurServiceOutlastsOurRestartThatTheHostGivesUp) {
  const std::string frame = "02 01 .. .. ";  // I frame, SAPI 0, TEI 0
  peer().mode = Q921Peer::Mode::Automatic;
  ASSERT_EQ(onChannel(QVL_ACTION_DISABLE), kConfirmed);
  ASSERT_EQ(onChannel(QVL_ACTION_ENABLE), kConfirmed);
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE);
  // RESTART, all interfaces, as variant 6 restarts an interface without a group
  expectFrames({frame + service(kOut), frame + service(kIn), frame + "08 02 00 00 46 79 01 87"});
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  expectFrames({"02 01 53"});  // DISC, P = 1, answered by UA
  ASSERT_EQ(control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, P = 1, answered by UA
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  advanceTicks(5);                                // T332
  expectFrames({"02 01 00 00 " + service(kIn)});  // N(S) = 0, N(R) = 0
  receive(acknowledge(kIn));
  expectTold(Cc::SrvCfm, kIn);
  advanceTicks(20);
  expectFrames({"00 01 01 02"});  // RR, N(R) = 1, and no more SERVICE
  expectIndications({});
  // disabled, enabled, the restart given up, the link down and up again
  expectQ931Alarms({{2, 266, 286}, {2, 265, 286}, {3, 10, 10}, {2, 262, 0}, {2, 260, 285}});
}

// Variant 2 has no SERVICE for B channels, and the host's disable and enable of one change it at
// once. Taken through the SERVICE procedure, the enable waited for an acknowledgement of a SERVICE
// that never went, and the channel stayed out of service for good.
class Variant2Service : public Service {
 protected:
  void SetUp() override { bringUp({.variant = 2, .line = LineType::T1}); }
};

TEST_F(Variant2Service, TheHostsDisableAndEnableOfAChannelTakeEffectAtOnce) {
  ASSERT_EQ(onChannel(QVL_ACTION_DISABLE), kConfirmed);
  expectSent({});
  expectQ931Alarms({{2, 266, 286}});  // disabled
  EXPECT_FALSE(takesCalls());
  ASSERT_EQ(onChannel(QVL_ACTION_ENABLE), kConfirmed);
  expectSent({});
  expectQ931Alarms({{2, 265, 286}});  // enabled
  EXPECT_TRUE(takesCalls());
  advanceTicks(20);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({});
}

}  // namespace
}  // namespace qvl::test
