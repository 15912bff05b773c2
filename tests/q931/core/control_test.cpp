// The manager's control, status and statistics requests to Q.931.
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "management_fixture.h"
#include "q931/core/layer.h"
#include "q931/core/lookup.h"
#include "services/stack_lock.h"
#include "support/allocation_faults.h"
#include "support/log_capture.h"

namespace qvl::test {
namespace {

using ControlTest = ManagementTest;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr S16 kSap = QVL_ELMNT_SAP;
constexpr S16 kInterface = QVL_ELMNT_DLSAP;
constexpr S16 kChannel = QVL_Q931_ELMNT_B_CHANNEL;
constexpr S16 kAll = QVL_Q931_ELMNT_ALL_SAPS;
constexpr U8 kRestart = QVL_Q931_ACTION_RESTART;
constexpr U8 kGroup = QVL_SUBACTION_GROUP_BY_PROC;
constexpr Alarm kLinkReleased{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED,
                              QVL_Q931_CAUSE_NONE};
constexpr Alarm kRestartGivenUp{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_RETRIES_EXHAUSTED,
                                QVL_Q931_CAUSE_RESTART_GIVEN_UP};
constexpr Alarm kChannelRestartGivenUp{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN,
                                       QVL_Q931_CAUSE_RESTART_GIVEN_UP};

TEST_F(ControlTest, RefusesWhatMakesNoSense) {
  struct Case {
    S16 element;
    InCntrl request;
    int reason;
    std::vector<int> errors;
  };
  const Case cases[] = {
      {99, {}, 5, {14188}},
      {QVL_ELMNT_GENERAL, {.action = 1, .subAction = 1}, 9, {14262}},
      {QVL_ELMNT_GENERAL, {.action = 7, .subAction = 5}, 1, {}},
      {kSap, {.action = 21, .subAction = 1}, 9, {14261}},
      {kSap, {.action = 7, .subAction = 2}, 10, {14260}},
      {kSap, {.action = 7, .subAction = 1, .sapId = -1}, 13, {14390, 14287}},
      {kInterface, {.action = 1, .subAction = 1, .sapId = 2}, 12, {14250}},
      {kInterface, {.action = 1, .subAction = 4, .ces = 1}, 12, {14252}},
      {kInterface, {.action = 58, .subAction = 1}, 9, {}},  // only in a group
      {kInterface, {.action = 56, .subAction = 1}, 9, {14257}},
      {kInterface, {.action = 1, .subAction = 2}, 10, {14258}},
      {kChannel, {.action = 1, .subAction = 1, .chnlNmb = 32}, 258, {14289}},
      {kChannel, {.action = 57, .subAction = 1, .chnlNmb = 32}, 258, {14291}},
      {kChannel, {.action = 57, .subAction = 1, .chnlNmb = 16}, 258, {14291}},
      {kChannel, {.action = 56, .subAction = 1, .chnlNmb = 1}, 258, {14291}},
      {kChannel, {.action = 61, .subAction = 1, .chnlNmb = 32}, 258, {}},
      {kChannel, {.action = 7, .subAction = 1}, 9, {14265}},
      {QVL_Q931_ELMNT_SAP_GROUP, {.action = 21, .subAction = 6}, 9, {14271}},
      {QVL_Q931_ELMNT_DLSAP_GROUP, {.action = 21, .subAction = 1}, 10, {14267}},
      {kAll, {.action = 61, .subAction = 1}, 1, {}},  // only in a group
      {kAll, {.action = 61, .subAction = 6}, 9, {14274}},
  };
  bringUp();
  for (const Case& each : cases) {
    SCOPED_TRACE(&each - cases);
    EXPECT_EQ(control(each.element, each.request), refused(each.reason));
    expectErrors(each.errors);
  }
  expectSent({});
}

// A status or statistics record is no control request. Read as one, a status request for interface
// 258 (02 01 where the action and the subaction are) disabled data link 0, and so did a statistics
// request whose duration is 2 days and 1 hour. Each is refused as an unknown element is, and the
// data link stays up.
TEST_F(ControlTest, RefusesARecordThatIsNoControlRequest) {
  bringUp();
  InMngmt status = controlRequest(kInterface, InCntrl{});
  status.hdr.msgType = QVL_MNGMT_STATUS;
  status.body.sta = {.sapId = 0x0102};
  InMngmt statistics = controlRequest(kInterface, InCntrl{});
  statistics.hdr.msgType = QVL_MNGMT_STATISTICS;
  statistics.body.sts = {.dura = {.days = QVL_ACTION_DISABLE, .hours = QVL_SUBACTION_ELEMENT}};
  for (InMngmt* record : {&status, &statistics}) {
    SCOPED_TRACE(static_cast<int>(record->hdr.msgType));
    settle();
    Pst post = q931Post();
    EXPECT_EQ(qvl_isdn_q931_cntrl(&post, record), QVL_STATUS_REFUSED);
    settle();
    expectErrors({14188});
    EXPECT_EQ(linkState(0), QVL_Q931_LINK_UP);
  }
  expectSent({});
}

TEST_F(ControlTest, SwitchesTracesAndAlarms) {
  bringUp();
  LogCapture log;
  const auto mask = [&](U8 action, U32 bits) {
    act(QVL_ELMNT_GENERAL, action, 0,
        {.subAction = QVL_SUBACTION_TRACE_MASK, .val = {.trcMask = bits}});
  };
  mask(QVL_ACTION_ENABLE, QVL_TRACE_UPPER | QVL_TRACE_LOWER);
  mask(QVL_ACTION_DISABLE, QVL_TRACE_UPPER);
  onInterface(QVL_ACTION_ENABLE, 0, {.subAction = QVL_SUBACTION_TRACE, .trcLen = 5});
  act(QVL_ELMNT_GENERAL, QVL_ACTION_DISABLE, 0, {.subAction = QVL_SUBACTION_ALARMS});

  placeCall();
  onChannel(QVL_ACTION_DISABLE, 2);
  EXPECT_THAT(log.take(), AllOf(HasSubstr("InLiDatDatReq("), Not(HasSubstr("InUiIntConReq("))));
  const auto traces = q931Traces.take();
  ASSERT_EQ(traces.size(), 1U);
  EXPECT_EQ(toHex(traces[0].octets), "08 02 00 01 05");
  expectQ931Alarms({});
}

// Each message sent and each one received leaves its line under the lower interface's bit, and
// the call-control primitives around them under the upper's; under neither, no line is written.
TEST_F(ControlTest, TracesEachMessageOfItsMask) {
  const std::regex trace(R"(\[Q931 0xa:0\] q931/core/(\S+):\d+ ([^\n]*))");
  const std::string request = "lower_ports.cpp InLiDatDatReq(pst, lnkNmb=0, sapi=0, ces=0, mBuf)";
  const std::string indication =
      "receive/data_indication.cpp InLiDatDatInd(pst, suId=0, ces=0, mBuf)";
  const auto connectRequest = [](int n) {
    return "requests/connect.cpp InUiIntConReq(pst, spId=0, suInstId1=" + std::to_string(n) +
           ", conEvnt, dChan=0, ces=0)";
  };
  const auto connectConfirm = [](int n) {
    return "upper_ports.cpp InUiIntConCfm(pst, suId=0, suInstId=" + std::to_string(n) +
           ", spInstId=" + std::to_string(n) + ", cnStEvnt, dChan=0, ces=0)";
  };
  struct Case {
    U32 mask;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {QVL_TRACE_LOWER, {request, indication, request}},
      {QVL_TRACE_UPPER, {connectRequest(2), connectConfirm(2)}},
      {QVL_TRACE_UPPER | QVL_TRACE_LOWER,
       {connectRequest(3), request, indication, request, connectConfirm(3)}},
      {QVL_TRACE_MANAGEMENT, {}},
  };
  bringUp();
  LogCapture log;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.mask);
    const auto n = static_cast<U8>(&each - cases + 1);
    act(QVL_ELMNT_GENERAL, QVL_ACTION_DISABLE, 0,
        {.subAction = QVL_SUBACTION_TRACE_MASK, .val = {.trcMask = ~U32{0}}});
    act(QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, 0,
        {.subAction = QVL_SUBACTION_TRACE_MASK, .val = {.trcMask = each.mask}});
    log.take();
    const TestCall call = placeCall(speechCall(primaryChannel(n)));
    receive(Octets{0x08, 0x02, 0x80, n, 0x07});  // CONNECT
    expectIndication(Cc::ConCfm);
    const std::string digit = std::to_string(n);
    const std::string header = "08 02 00 0" + digit;
    std::string setup = header;  // SETUP on channel n
    setup.append(" 05 A1 04 03 80 90 A3 18 03 A9 83 8")
        .append(digit)
        .append(" 70 05 81 31 32 33 34");
    expectSent({setup, header + " 0F"});  // CONNECT ACKNOWLEDGE
    std::vector<std::string> lines;
    const std::string text = log.take();
    for (std::sregex_iterator at(text.begin(), text.end(), trace), end; at != end; ++at) {
      lines.push_back((*at)[1].str() + ' ' + (*at)[2].str());
    }
    EXPECT_EQ(lines, each.lines);
    call.disconnect();
    takeSent();
  }
}

TEST_F(ControlTest, AccountsForAnAnsweredCallOnlyWhenAskedTo) {
  bringUp();
  LogCapture log;
  act(QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, 0,
      {.subAction = QVL_SUBACTION_TRACE_MASK, .val = {.trcMask = QVL_TRACE_MANAGEMENT}});
  const auto isAccountedFor = [&](U8 n) {
    connect(primaryChannel(n), n).disconnect();
    takeSent();
    return log.take().find("InMiLinAcntInd(") != std::string::npos;
  };
  EXPECT_FALSE(isAccountedFor(1));
  act(QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, 0, {.subAction = QVL_Q931_SUBACTION_ACCOUNTING});
  EXPECT_TRUE(isAccountedFor(2));
}

TEST_F(ControlTest, AShutDownForgetsTheSwitchesAndEveryTable) {
  bringUp();
  act(QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, 0,
      {.subAction = QVL_SUBACTION_TRACE_MASK, .val = {.trcMask = QVL_TRACE_LOWER}});
  act(QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, 0, {.subAction = QVL_Q931_SUBACTION_ACCOUNTING});
  act(QVL_ELMNT_GENERAL, QVL_ACTION_DISABLE, 0, {.subAction = QVL_SUBACTION_ALARMS});
  placeCall();
  takeSent();

  EXPECT_EQ(act(QVL_ELMNT_GENERAL, QVL_ACTION_SHUTDOWN), kConfirmed);
  EXPECT_EQ(inLayer.trcMask, 0U);
  EXPECT_FALSE(inLayer.acntOn);
  EXPECT_TRUE(inLayer.ustaOn);
  EXPECT_FALSE(inLayer.smCfg);
  EXPECT_TRUE(inLayer.inTSapLst.empty());
  EXPECT_TRUE(inLayer.inPcbLst.empty());
  EXPECT_TRUE(inLayer.inCtldPcbLst.empty());
  EXPECT_TRUE(inLayer.inBearProfLst.empty());
  EXPECT_EQ(inLayer.ent, ENT_IN);
}

// Q.931's shut-down leaves the links established and LAPD bound to the interfaces, as its
// reconfiguration wants; LAPD's shut-down then tells of each link's release, which finds nothing to
// end and is taken in silence. Each logged "invalid suid" (14392), "invalid ces" (14164) and "No
// stack manager configured" (14844).
TEST_F(ControlTest, Q921sShutDownAfterOursLeavesNothingToReport) {
  config.addSpan();
  config.addSpan();
  bringUp();
  ASSERT_TRUE(peer(1).isEstablished());
  EXPECT_EQ(act(QVL_ELMNT_GENERAL, QVL_ACTION_SHUTDOWN), kConfirmed);
  EXPECT_EQ(control(QVL_ELMNT_GENERAL, BdCntrl{.action = QVL_ACTION_SHUTDOWN}), kConfirmed);
  expectErrors({});
  expectIndications({});
  expectQ931Alarms({});
  for (const S16 span : {0, 1}) expectFrames({}, span);
}

// Q.921's shut-down under a running Q.931, in each coupling, with a DLSAP that Q.931 never bound on
// the second link. Q.931 hears of the first link's release alone and reports it, and nothing goes
// on the wire. The release of the DLSAP never bound was posted to no task (error 507), or called
// into Q.931 for interface 0; and Q.931, called directly, asked for the first link again within the
// shut-down, which sent a SABME on it and then met the peer's UA and the line's confirm of the
// SABME on a deleted link (errors 4271 and 4273).
class Q921ShutDownUnderQ931 : public ControlTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Q921ShutDownUnderQ931, TellsQ931OfTheLinksThatItBoundAndSendsNothing) {
  if (GetParam()) config.couple({.lapdToQ931 = true, .q931ToLapd = true});
  config.addSpan();
  config.addSpan();
  bringUp();
  for (const U8 action : {QVL_ACTION_UNBIND, QVL_ACTION_DELETE}) {
    const BdCntrl cntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .lnkNmb = 1};
    EXPECT_EQ(control(QVL_ELMNT_DLSAP, cntrl), kConfirmed);
  }
  EXPECT_EQ(configure(config.spans[1].lapdSap), kConfirmed);
  clearRecords();
  EXPECT_EQ(control(QVL_ELMNT_GENERAL, BdCntrl{.action = QVL_ACTION_SHUTDOWN}), kConfirmed);
  advanceTicks(100);
  for (const S16 span : {0, 1}) expectFrames({}, span);
  expectQ931Alarms({{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN, QVL_Q931_CAUSE_INTERFACE}});
  const Indication down = expectIndication(Cc::RstCfm);
  EXPECT_EQ(down.suId, 0);
  EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
  expectIndications({});
  expectErrors({});
}

// LAPD configured and bound again takes Q.931's requests again: Q.931's interface, unbound and
// bound anew, asks for its link at once, LAPD sends SABME (SAPI 0, C/R 1, TEI 0, P = 1) and the
// peer's UA brings the interface up.
TEST_P(Q921ShutDownUnderQ931, ANewConfigurationOfLapdBringsTheLinkBack) {
  if (GetParam()) config.couple({.lapdToQ931 = true, .q931ToLapd = true});
  bringUp();
  EXPECT_EQ(control(QVL_ELMNT_GENERAL, BdCntrl{.action = QVL_ACTION_SHUTDOWN}), kConfirmed);
  advanceTicks(100);
  configureLapd();
  bindLapd();
  for (const U8 action : {QVL_ACTION_UNBIND, QVL_ACTION_BIND}) {
    const InCntrl cntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = 0};
    if (action == QVL_ACTION_BIND) clearRecords();
    EXPECT_EQ(control(QVL_ELMNT_DLSAP, cntrl), kConfirmed);
  }
  advanceTicks(1);
  expectFrames({"02 01 7F"}, 0);
  EXPECT_TRUE(peer(0).isEstablished());
  expectQ931Alarms({{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE}});
  const Indication up = expectIndication(Cc::RstCfm);
  EXPECT_EQ(up.suId, 0);
  EXPECT_EQ(up.type, QVL_RESTART_CFM_LINK_UP);
  expectIndications({});
  expectErrors({});
}

INSTANTIATE_TEST_SUITE_P(PostedAndDirect, Q921ShutDownUnderQ931, ::testing::Bool());

TEST_F(ControlTest, DisablingALinkClearsItsCallsAndEnablingBringsItBack) {
  bringUp();
  const TestCall call = connect();
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE), kConfirmed);
  expectReleased(call);
  EXPECT_FALSE(peer().isEstablished());
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_DOWN);

  EXPECT_EQ(onInterface(QVL_ACTION_ENABLE), kConfirmed);
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_UP);
  expectNothingHeld();
}

TEST_F(ControlTest, AChannelWhoseRestartADisablingCutsShortIsIdleAgain) {
  bringUp();
  requestRestart(0, QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
  expectSent({"08 02 00 00 46 18 03 A9 83 85 79 01 80"});  // RESTART of channel 5, unanswered
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_ENABLE), kConfirmed);
  EXPECT_EQ(channelState(5), QVL_Q931_CHAN_IDLE);
  clearRecords();

  // SETUP: speech, channel 5 exclusive, called number 1.
  receive("08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 85 70 02 81 31");
  expectIndication(Cc::ConInd);
  expectSent({});
  EXPECT_EQ(channelState(5), QVL_Q931_CHAN_IN_USE);
}

// On a bus, disabling one terminal's link clears that terminal's calls and no other's.
TEST_F(ControlTest, DisablingOneTerminalsLinkClearsOnlyItsCalls) {
  bringUp({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  receive("08 01 01 05 04 02 88 90 18 01 89 70 02 81 31", {0, 0});  // SETUP on B1
  const TestCall first = callOf(expectIndication(Cc::ConInd));
  receive("08 01 02 05 04 02 88 90 18 01 8A 70 02 81 31", {0, 1});  // SETUP on B2
  const TestCall second = callOf(expectIndication(Cc::ConInd));
  first.answer();
  second.answer();
  takeSent({0, 0});
  takeSent({0, 1});
  clearRecords();

  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 0, {.ces = 1}), kConfirmed);
  expectSent({}, {0, 0});
  expectSent({"08 01 82 5A 08 02 82 A9"}, {0, 1});  // RELEASE COMPLETE, temporary failure
  expectReleased(second);
  expectIndications({});
  EXPECT_EQ(linkState(0, 1), QVL_Q931_LINK_DOWN);
  EXPECT_EQ(linkState(0, 0), QVL_Q931_LINK_UP);
  EXPECT_EQ(channelState(1), QVL_Q931_CHAN_IN_USE);
  EXPECT_EQ(channelState(2), QVL_Q931_CHAN_IDLE);

  first.disconnect();
  expectSent({"08 01 81 45 08 02 80 90"}, {0, 0});  // DISCONNECT, normal clearing
}

// On a bus, what the interface does with a channel that no call of the terminal holds goes on when
// the terminal's link is disabled: our RESTART of B2, sent on A's link, is repeated at T316C.
TEST_F(ControlTest, DisablingOneTerminalsLinkLeavesTheOtherChannelsAlone) {
  InDlSapCfg& bus =
      config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2}).interface;
  bus.t316c = timer(5);
  bus.nmbRstRetry = 3;
  bringUp();
  const std::string restartOfB2 =
      "08 01 00 46 18 01 8A 79 01 80";  // RESTART, B2, indicated channel
  requestRestart(0, QVL_RESTART_CLASS_CHANNELS, basicChannel(QVL_CHAN_SEL_B2));
  expectSent({restartOfB2}, {0, 0});
  expectSent({}, {0, 1});
  clearRecords();

  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 0, {.ces = 1}), kConfirmed);
  expectSent({}, {0, 0});
  expectSent({}, {0, 1});
  advanceTicks(6);
  expectSent({restartOfB2}, {0, 0});
  receive("08 01 80 4E 18 01 8A 79 01 80", {0, 0});  // RESTART ACKNOWLEDGE
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_CHANNEL);
  EXPECT_EQ(channelState(2), QVL_Q931_CHAN_IDLE);
}

TEST_F(ControlTest, UnbindingAnInterfaceTellsNeitherLapdNorThePeer) {
  bringUp();
  const TestCall call = connect();
  EXPECT_EQ(act(QVL_Q931_ELMNT_DLSAP_GROUP, QVL_ACTION_UNBIND, 0, {.subAction = kGroup}),
            kConfirmed);
  expectReleased(call);
  expectSent({});
  expectQ931Alarms({{2, 7, 0}});  // the second interface is not configured
  EXPECT_TRUE(peer().isEstablished());
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_OUT_OF_SERVICE);
  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND), kConfirmed);
}

TEST_F(ControlTest, UnbindingASapReleasesItsCallsTowardsThePeer) {
  bringUp();
  connect();
  EXPECT_EQ(act(kSap, QVL_ACTION_DELETE), kConfirmed);
  expectSent({"08 02 00 01 4D 08 02 82 90"});  // RELEASE
  receive("08 02 80 01 5A");                   // RELEASE COMPLETE
  expectIndications({});
  EXPECT_EQ(channelState(1), QVL_Q931_CHAN_IDLE);
  EXPECT_EQ(act(kSap, QVL_ACTION_UNBIND), refused(QVL_REASON_INVALID_VALUE));
}

TEST_F(ControlTest, EnablingFreesNoChannelThatIsTaken) {
  bringUp();
  connect();
  for (const U8 action : {QVL_ACTION_DISABLE, QVL_ACTION_ENABLE}) {
    EXPECT_EQ(onChannel(action, QVL_Q931_ALL_CHANNELS), kConfirmed);
    EXPECT_EQ(onChannel(action, 16), kConfirmed);
    EXPECT_EQ(onChannel(action, 2), kConfirmed);
  }
  for (const U16 taken : {0, 1, 16}) EXPECT_EQ(channelState(taken), QVL_Q931_CHAN_IN_USE) << taken;
  EXPECT_EQ(channelState(3), QVL_Q931_CHAN_IDLE);
  expectQ931Alarms({{2, 266, 286}, {2, 265, 286}});

  EXPECT_EQ(onChannel(QVL_Q931_ACTION_DELETE_CHANNEL, 2), kConfirmed);
  EXPECT_EQ(channelState(2), QVL_Q931_CHAN_DELETED);
  EXPECT_EQ(onChannel(QVL_Q931_ACTION_ADD_CHANNEL, 2), kConfirmed);
  EXPECT_EQ(channelState(2), QVL_Q931_CHAN_OUT_OF_SERVICE);
}

// A channel that a call holds is deleted only once it is out of service; the call goes on to its
// end, and the channel, deleted, takes no call of either side until it is added and enabled again.
TEST_F(ControlTest, AChannelDeletedUnderACallTakesNoCallUntilAddedAndEnabled) {
  bringUp();
  const TestCall call = connect();
  EXPECT_EQ(onChannel(QVL_Q931_ACTION_DELETE_CHANNEL, 1), refused(QVL_Q931_REASON_INVALID_CHANNEL));
  expectErrors({14291});
  EXPECT_EQ(onChannel(QVL_ACTION_DISABLE, 1), kConfirmed);
  EXPECT_EQ(onChannel(QVL_Q931_ACTION_DELETE_CHANNEL, 1), kConfirmed);
  expectSent({});
  expectIndications({});

  call.disconnect();
  expectSent({"08 02 00 01 45 08 02 80 90"});  // DISCONNECT, normal clearing
  receive("08 02 80 01 4D");                   // RELEASE
  expectSent({"08 02 00 01 5A"});              // RELEASE COMPLETE
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  EXPECT_EQ(channelState(1), QVL_Q931_CHAN_DELETED);

  const auto refusesCalls = [&] {
    const TestCall ours = placeCall(speechCall(primaryChannel(1)));
    const Indication released = expectIndication(Cc::RelInd);
    EXPECT_EQ(released.suInstId, ours.suInstId);
    EXPECT_EQ(released.cause(), QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);
    expectSent({});
    // SETUP, reference 5: speech, channel 1 exclusive, called number 1
    receive("08 02 00 05 05 04 03 80 90 A3 18 03 A9 83 81 70 02 81 31");
    expectSent({"08 02 80 05 5A 08 02 82 AC"});  // RELEASE COMPLETE, channel unavailable
    expectIndications({});
  };
  refusesCalls();
  EXPECT_EQ(onChannel(QVL_Q931_ACTION_ADD_CHANNEL, 1), kConfirmed);
  EXPECT_EQ(channelState(1), QVL_Q931_CHAN_OUT_OF_SERVICE);
  refusesCalls();
  q931Alarms.take();
  EXPECT_EQ(onChannel(QVL_ACTION_ENABLE, 1), kConfirmed);
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_CHANNEL_ENABLED, QVL_Q931_CAUSE_CHANNEL}});
  EXPECT_EQ(channelState(1), QVL_Q931_CHAN_IDLE);
  expectSent({});
}

TEST_F(ControlTest, SomeVariantsTellThePeerOfAChannelsStatus) {
  bringUp({.variant = QVL_Q931_VARIANT_4, .line = LineType::T1});
  onChannel(QVL_ACTION_DISABLE, 5);
  onChannel(QVL_ACTION_ENABLE, 5);
  expectSent({"03 02 00 00 0F 01 01 C2 18 03 A9 83 85",    // SERVICE, out of service
              "03 02 00 00 0F 01 01 C0 18 03 A9 83 85"});  // and in service
  EXPECT_EQ(channelState(5), QVL_Q931_CHAN_OUT_OF_SERVICE_UNSETTLED);

  q931Alarms.take();
  onChannel(QVL_ACTION_ENABLE, QVL_Q931_ALL_CHANNELS);
  EXPECT_EQ(takeSent().size(), 23U);
  expectQ931Alarms({});
}

TEST_F(ControlTest, RestartsAChannelAndAnInterfaceOnceAtATime) {
  bringUp({.variant = QVL_Q931_VARIANT_1});
  const Outcome busy = refused(QVL_REASON_INVALID_ELEMENT);
  EXPECT_EQ(onChannel(kRestart, 7), kConfirmed);
  EXPECT_EQ(onChannel(kRestart, 7), busy);
  EXPECT_EQ(onInterface(kRestart), kConfirmed);
  EXPECT_EQ(onInterface(kRestart), busy);
  expectSent({"08 02 00 00 46 18 03 A1 83 87 79 01 80", "08 02 00 00 46 18 01 A8 79 01 86"});
  for (const Indication& told : expectIndications({Cc::RstInd, Cc::RstInd})) {
    EXPECT_EQ(told.type, QVL_RESTART_IND_SENT);
  }
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_RESTARTING);
}

// The host's enable puts in service an interface that no restart holds: one that call control only
// marked as restarting, and one whose RESTART was given up at its last T316, whose link Q.931 took
// for down meanwhile.
TEST_F(ControlTest, EnablingPutsInServiceAnInterfaceThatNoRestartHolds) {
  SpanConfig& span = config.addSpan({.variant = QVL_Q931_VARIANT_1});
  span.interface.t316 = timer(5);
  span.interface.nmbRstRetry = 1;
  bringUp();
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, {}, QVL_RESTART_REQ_MARK);
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_RESTARTING);
  EXPECT_EQ(onInterface(QVL_ACTION_ENABLE), kConfirmed);
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_IN_SERVICE);
  expectSent({});
  expectIndications({});

  EXPECT_EQ(onInterface(kRestart), kConfirmed);
  expectSent({"08 02 00 00 46 18 01 A8 79 01 86"});  // RESTART, the interface
  EXPECT_EQ(expectIndication(Cc::RstInd).type, QVL_RESTART_IND_SENT);
  advanceTicks(5);  // T316, the last
  expectQ931Alarms({kRestartGivenUp});
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_OUT_OF_SERVICE);
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_DOWN);
  EXPECT_EQ(onInterface(QVL_ACTION_ENABLE), kConfirmed);
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_IN_SERVICE);
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_UP);
  expectSent({});
}

// A RESTART that finds no memory for its message does not go, and call control hears of none sent:
// the interface waits at T316, which sends it (RESTART, the interface of the D channel), and its
// acknowledgement ends the restart (restart confirm, link up).
TEST_F(ControlTest, ARestartThatDoesNotGoIsNotToldAsSent) {
  config.addSpan({.variant = QVL_Q931_VARIANT_1}).interface.nmbRstRetry = 2;
  bringUp();
  {
    const AllocationFaults faults(1, 1, ENT_IN);
    EXPECT_EQ(onInterface(kRestart), kConfirmed);
    EXPECT_TRUE(faults.struck());
  }
  expectSent({});
  expectIndications({});
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_RESTARTING);

  advanceTicks(config.spans[0].interface.t316.val);
  expectSent({"08 02 00 00 46 18 01 A8 79 01 86"});
  expectIndications({});
  receive("08 02 80 00 4E 18 01 A8 79 01 86");  // RESTART ACKNOWLEDGE
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_IN_SERVICE);
}

// A call that holds no channel outlives our RESTART of its interface, which ends the calls on its
// channels. Unbinding or disabling the data link while the RESTART awaits its acknowledgement ends
// it towards call control, as for a link that is up: it was left on the link, and neither call
// control, whose requests were refused for it, nor any timer could end it. An unbind that keeps the
// stable calls ends it so too, for it is clearing.
struct LinkEndDuringRestart {
  const char* name;
  U8 action;
  std::vector<Alarm> alarms;
  U8 keepCalls = QVL_Q931_CLEAR_CALLS;
};
class CallWithoutChannelDuringRestart : public ControlTest,
                                        public ::testing::WithParamInterface<LinkEndDuringRestart> {
};
INSTANTIATE_TEST_SUITE_P(
    , CallWithoutChannelDuringRestart,
    ::testing::Values(LinkEndDuringRestart{"Unbind", QVL_ACTION_UNBIND, {kRestartGivenUp}},
                      LinkEndDuringRestart{"UnbindKeepingStableCalls",
                                           QVL_ACTION_UNBIND,
                                           {kRestartGivenUp},
                                           QVL_Q931_KEEP_STABLE_CALLS},
                      LinkEndDuringRestart{
                          "Disable", QVL_ACTION_DISABLE, {kRestartGivenUp, kLinkReleased}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_P(CallWithoutChannelDuringRestart, EndsWithTheLinksCalls) {
  bringUp({.side = Side::User, .variant = QVL_Q931_VARIANT_4, .line = LineType::BasicRate});
  // A primary-rate channel, which a basic-rate SETUP cannot carry, so the network is left to
  // choose.
  ConEvnt setup = speechCall(primaryChannel(1));
  setup.sndCmplt = {};
  const TestCall call = placeCall(setup);
  expectSent({"08 01 01 05 04 03 80 90 A3 70 05 81 31 32 33 34"});  // SETUP, no channel
  receive("08 01 81 45 08 02 80 90");                               // DISCONNECT, normal clearing
  EXPECT_EQ(expectIndication(Cc::DiscInd).cause(), QVL_CAUSE_NORMAL_CLEARING);

  EXPECT_EQ(onInterface(kRestart), kConfirmed);
  expectSent({"08 01 00 46 79 01 86"});  // RESTART, the interface
  EXPECT_EQ(expectIndication(Cc::RstInd).type, QVL_RESTART_IND_SENT);

  EXPECT_EQ(onInterface(GetParam().action, 0, {.keepCalls = GetParam().keepCalls}), kConfirmed);
  const Indication released = expectIndication(Cc::RelInd);
  EXPECT_EQ(released.suInstId, call.suInstId);
  EXPECT_EQ(released.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectQ931Alarms(GetParam().alarms);  // the restart is given up
  expectSent({});
  expectNothingHeld();
}

// A call that holds no channel outlives our RESTART of its interface, and the last T316 takes the
// data link down in Q.931 alone, LAPD keeping it: the call ends with the link towards call control,
// as on a link that LAPD lost, with "temporary failure", and the peer hears nothing. Left on the
// link, it waited for good in a state that no timer ends: the network's call offered to call
// control, which had yet to answer, or the terminal's call that the network disconnected. Its
// clearing was refused once the host unbound the interface, and reached the peer only when the
// host bound the interface again.
class CallLeftByAGivenUpRestart : public ControlTest, public ::testing::WithParamInterface<Side> {};
INSTANTIATE_TEST_SUITE_P(, CallLeftByAGivenUpRestart, ::testing::Values(Side::Network, Side::User),
                         [](const auto& row) {
                           return row.param == Side::Network ? "Network" : "User";
                         });

TEST_P(CallLeftByAGivenUpRestart, EndsWithTheLink) {
  const bool network = GetParam() == Side::Network;
  SpanConfig& span =
      config.addSpan({.side = GetParam(),
                      .variant = network ? S16{QVL_Q931_VARIANT_14} : S16{QVL_Q931_VARIANT_4},
                      .line = LineType::BasicRate});
  span.interface.t316 = timer(5);
  span.interface.nmbRstRetry = 1;
  bringUp();
  std::optional<TestCall> call;
  if (network) {
    // SETUP, reference 5: 1536 kbit/s, which a basic-rate channel cannot carry; channel 1 of a
    // primary-rate interface, exclusive; called number 1234. No channel is taken for it.
    receive("08 01 05 05 04 02 88 95 18 03 A9 83 81 70 05 81 31 32 33 34");
    call = callOf(expectIndication(Cc::ConInd));
    expectSent({});
  } else {
    ConEvnt setup = speechCall(primaryChannel(1));  // so the network is left to choose
    setup.sndCmplt = {};
    call = placeCall(setup);
    expectSent({"08 01 01 05 04 03 80 90 A3 70 05 81 31 32 33 34"});  // SETUP, no channel
    receive("08 01 81 45 08 02 80 90");                               // DISCONNECT, normal clearing
    EXPECT_EQ(expectIndication(Cc::DiscInd).cause(), QVL_CAUSE_NORMAL_CLEARING);
  }

  EXPECT_EQ(onInterface(kRestart), kConfirmed);
  // RESTART, all interfaces on the network side, the interface on the terminal's
  expectSent({network ? "08 01 00 46 79 01 87" : "08 01 00 46 79 01 86"});
  EXPECT_EQ(expectIndication(Cc::RstInd).type, QVL_RESTART_IND_SENT);
  advanceTicks(5);  // T316, the last
  const Indication released = expectIndication(Cc::RelInd);
  EXPECT_NE(released.spInstId, 0U);
  EXPECT_EQ(released.spInstId, call->providerId());
  EXPECT_EQ(released.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectQ931Alarms({kRestartGivenUp});
  expectSent({});
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_DOWN);
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_OUT_OF_SERVICE);
  expectNothingHeld();

  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_UP);
  expectSent({});
  expectIndications({});
}

// The same call, when LAPD loses the data link during the RESTART, ends as on a link that was up:
// variant 14's user side releases a call that is not active. Left on the link, it was told in a
// STATUS and its SETUP sent again while the RESTART went again, and call control heard of its end
// only when T303 had run out twice.
TEST_F(ControlTest, ACallWithoutChannelEndsWithTheLinkLostDuringOurRestart) {
  bringUp({.side = Side::User, .line = LineType::BasicRate});
  const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_NONE)));
  // SETUP: sending complete, speech, no channel (exclusive), called number 1234
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 88 70 05 81 31 32 33 34"});
  EXPECT_EQ(onInterface(kRestart), kConfirmed);
  expectSent({"08 01 00 46 79 01 87"});  // RESTART, all interfaces
  EXPECT_EQ(expectIndication(Cc::RstInd).type, QVL_RESTART_IND_SENT);

  peer().release();
  ASSERT_TRUE(peer().isEstablished());
  const Indication released = expectIndication(Cc::RelInd);
  EXPECT_EQ(released.suInstId, call.suInstId);
  EXPECT_EQ(released.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectSent({"08 01 00 46 79 01 87"});  // the RESTART again, on the link that is back
  advanceTicks(100);                     // T303 twice, and more
  expectSent({});
  expectIndications({});
}

TEST_F(ControlTest, ReportsStatusAndStatistics) {
  bringUp();
  const TestCall call = connect();
  EXPECT_EQ(status(QVL_ELMNT_SYSTEM_ID, {}).body.sta.status.sysId.mRev, 11);
  EXPECT_EQ(status(kSap, {}).cfm.reason, QVL_REASON_INVALID_ELEMENT);
  EXPECT_EQ(status(QVL_ELMNT_DLC, {.sapId = -1}).cfm.reason, QVL_REASON_INVALID_SAP);
  EXPECT_EQ(status(kChannel, {.status = {.bChan = {.chnlNmb = 32}}}).cfm.reason,
            QVL_Q931_REASON_INVALID_CHANNEL);
  EXPECT_EQ(statistics(QVL_STATISTICS_KEEP, 0, kSap).cfm.reason, QVL_REASON_INVALID_ELEMENT);
  EXPECT_EQ(statistics(QVL_STATISTICS_KEEP, 1).cfm.reason, QVL_REASON_INVALID_SAP);

  // The counters start again from a clearing; the number of active calls is a gauge, and stays.
  struct Read {
    S16 action;
    int counted;
  };
  for (const Read read :
       {Read{QVL_STATISTICS_KEEP, 1}, {QVL_STATISTICS_CLEAR, 1}, {QVL_STATISTICS_KEEP, 0}}) {
    const InSts counted = statistics(read.action).body.sts;
    EXPECT_EQ(counted.setupTx, read.counted);
    EXPECT_EQ(counted.connRx, read.counted);
    EXPECT_EQ(counted.nmbActvCalls, 1);
  }
  call.disconnect();
  const InSts counted = statistics(QVL_STATISTICS_KEEP).body.sts;
  EXPECT_EQ(counted.setupTx, 0);
  EXPECT_EQ(counted.discTx, 1);
  EXPECT_EQ(counted.nmbActvCalls, 0);
}

// The network side refuses the terminal's SUSPEND with SUSPEND REJECT, requested facility not
// implemented (21 08 02 82 C5), but the statistics keep no count of suspension: both stay 0, and
// the cause is not taken for the last one sent, as the other messages go on being counted.
TEST_F(ControlTest, CountsNoSuspension) {
  bringUp();
  connect();
  statistics(QVL_STATISTICS_CLEAR);
  receive(Octets{0x08, 0x02, 0x80, 0x01, 0x25});  // SUSPEND
  expectSent({"08 02 00 01 21 08 02 82 C5"});
  EXPECT_EQ(statistics(QVL_STATISTICS_KEEP).body.sts.lastCauseTx, 0);
  receive(Octets{0x08, 0x02, 0x80, 0x01, 0x75});  // STATUS ENQUIRY
  expectSent({"08 02 00 01 7D 08 02 82 9E 14 01 0A"});
  const InSts counted = statistics(QVL_STATISTICS_KEEP).body.sts;
  EXPECT_EQ(counted.suspRx, 0);
  EXPECT_EQ(counted.suspRejTx, 0);
  EXPECT_EQ(counted.statEnqRx, 1);
  EXPECT_EQ(counted.statusTx, 1);
  EXPECT_EQ(counted.lastCauseTx, QVL_CAUSE_RESPONSE_TO_STATUS_ENQUIRY);
}

// A STATUS that finds no memory for its message does not go, and neither gives the last cause sent
// nor counts as sent; the one that answers the next STATUS ENQUIRY does both: response to STATUS
// ENQUIRY (9E), Active (0A).
TEST_F(ControlTest, OnlyAStatusThatGoesGivesTheLastCauseSent) {
  bringUp();
  const TestCall call = connect();
  statistics(QVL_STATISTICS_CLEAR);
  {
    const AllocationFaults faults(1, 1, ENT_IN);
    receive(Octets{0x08, 0x02, 0x80, 0x01, 0x75});  // STATUS ENQUIRY
    EXPECT_TRUE(faults.struck());
  }
  expectSent({});
  InSts counted = statistics(QVL_STATISTICS_KEEP).body.sts;
  EXPECT_EQ(counted.statEnqRx, 1);
  EXPECT_EQ(counted.statusTx, 0);
  EXPECT_EQ(counted.lastCauseTx, 0);

  receive(Octets{0x08, 0x02, 0x80, 0x01, 0x75});
  expectSent({"08 02 00 01 7D 08 02 82 9E 14 01 0A"});
  counted = statistics(QVL_STATISTICS_KEEP).body.sts;
  EXPECT_EQ(counted.statusTx, 1);
  EXPECT_EQ(counted.lastCauseTx, QVL_CAUSE_RESPONSE_TO_STATUS_ENQUIRY);
  call.disconnect();
}

// The user's DISCONNECT crosses ours with a diagnostic of eight octets, which a DISCONNECT may
// carry and our RELEASE may not: the RELEASE carries its cause without it (4D 08 02 80 91), so the
// last diagnostic sent stays none, while the last one received is the user's first octet.
TEST_F(ControlTest, ADiagnosticLeftOutIsNotTheLastSent) {
  bringUp();
  const TestCall call = connect();
  call.disconnect();
  expectSent({"08 02 00 01 45 08 02 80 90"});
  statistics(QVL_STATISTICS_CLEAR);

  receive("08 02 80 01 45 08 0A 80 91 01 02 03 04 05 06 07 08");  // DISCONNECT, user busy
  expectSent({"08 02 00 01 4D 08 02 80 91"});
  EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_USER_BUSY);
  const InSts counted = statistics(QVL_STATISTICS_KEEP).body.sts;
  EXPECT_EQ(counted.lastCauseTx, QVL_CAUSE_USER_BUSY);
  EXPECT_EQ(counted.lastDgnTx, 0);
  EXPECT_EQ(counted.lastDgnRx, 0x01);
  receive("08 02 80 01 5A");  // RELEASE COMPLETE
  expectIndications({});
}

// Of the resumption the statistics count only the RESUME and RESUME REJECT that we send, and of
// the call-independent messages only those we send: what the terminal sends of them leaves its
// counter at 0, and our answer is counted. The active call is ours, call reference 1; the others
// are the terminal's and new to us.
TEST_F(ControlTest, CountsNoneOfSomeMessagesReceived) {
  using Counter = S32 InSts::*;
  struct Case {
    const char* message;
    Octets received;
    std::string answer;
    Counter stays;
    Counter counts;
  };
  const Case cases[] = {
      // RESUME REJECT, no call suspended (85), from the public network serving the local user,
      // with recommendation Q.931.
      {"RESUME",
       {0x08, 0x02, 0x00, 0x05, 0x26},
       "08 02 80 05 22 08 03 02 80 D5",
       &InSts::resumeRx,
       &InSts::resumeRejTx},
      // STATUS, message not compatible with the call state (101) naming the message, Active.
      {"RESUME ACKNOWLEDGE",
       {0x08, 0x02, 0x80, 0x01, 0x2E},
       "08 02 00 01 7D 08 03 82 E5 2E 14 01 0A",
       &InSts::resumeAckRx,
       &InSts::statusTx},
      {"RESUME REJECT",
       {0x08, 0x02, 0x80, 0x01, 0x22, 0x08, 0x02, 0x80, 0xD5},
       "08 02 00 01 7D 08 03 82 E5 22 14 01 0A",
       &InSts::resumeRejRx,
       &InSts::statusTx},
      // RELEASE COMPLETE, invalid call reference value (81).
      {"type 0x6A",
       {0x08, 0x02, 0x00, 0x07, 0x6A},
       "08 02 80 07 5A 08 02 82 D1",
       &InSts::msg6ARx,
       &InSts::relCmpltTx},
      {"type 0x72",
       {0x08, 0x02, 0x00, 0x07, 0x72},
       "08 02 80 07 5A 08 02 82 D1",
       &InSts::msg72Rx,
       &InSts::relCmpltTx},
      {"REGISTER",
       {0x08, 0x02, 0x00, 0x07, 0x64},
       "08 02 80 07 5A 08 02 82 D1",
       &InSts::regRx,
       &InSts::relCmpltTx},
  };
  bringUp();
  connect();
  for (const Case& each : cases) {
    SCOPED_TRACE(each.message);
    statistics(QVL_STATISTICS_CLEAR);
    receive(each.received);
    expectSent({each.answer});
    const InSts counted = statistics(QVL_STATISTICS_KEEP).body.sts;
    EXPECT_EQ(counted.*each.stays, 0);
    EXPECT_EQ(counted.*each.counts, 1);
  }
}

// Span 0 carries the active D channel and span 1 any backup; 2 and 3 are members.
class GroupControlTest : public ManagementTest {
 protected:
  void bringUpGroup(bool withBackup) {
    config.addNfasGroup({.variant = QVL_Q931_VARIANT_1}, 4, withBackup);
    bringUp();
    ASSERT_EQ(backupState(0), QVL_Q931_BACKUP_ACTIVE);
  }
  TestCall connectOn(U16 member, U8 n = 1) {
    return connect(primaryChannel(1, QVL_CHAN_EXCLUSIVE, member), n);
  }
  // The backup carries the signalling after a switch-over, and the primary, bound and enabled
  // again, is up and waits as its standby.
  void switchToTheBackup() {
    EXPECT_EQ(onInterface(QVL_Q931_ACTION_SWITCH_OVER), kConfirmed);
    settle();  // the release is confirmed, and LAPD unbound
    ASSERT_EQ(configure(config.spans[0].lapdSap), kConfirmed);
    EXPECT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);
    EXPECT_EQ(onInterface(QVL_ACTION_ENABLE), kConfirmed);
    settle();
    ASSERT_EQ(backupState(0), QVL_Q931_BACKUP_ACTIVATING);
    ASSERT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVE);
    takeFrames(0);
    takeFrames(1);
    clearRecords();
  }
  // The peer clears our call of that reference (1 to 9) on the D channel of `span` (DISCONNECT,
  // normal clearing), call control releases it (RELEASE, normal clearing), and the peer completes
  // the release. What call control is told of that is the test's to check.
  void peerClearsTheCall(const TestCall& call, Endpoint span = {}, int reference = 1) {
    const std::string ours = "08 02 00 0" + std::to_string(reference);
    const std::string peers = "08 02 80 0" + std::to_string(reference);
    receive(peers + " 45 08 02 80 90", span);  // DISCONNECT, normal clearing
    EXPECT_EQ(expectIndication(Cc::DiscInd).suInstId, call.suInstId);
    call.release();
    expectSent({ours + " 4D 08 02 80 90"}, span);  // RELEASE, normal clearing
    receive(peers + " 5A", span);                  // RELEASE COMPLETE
  }
  // The peer clears the last call of the deleted backup, and the group goes to the primary: the
  // call ends, the primary is activated, and the backup's interface goes.
  void clearTheBackupsLastCall(const TestCall& call) {
    peerClearsTheCall(call, {1});
    const std::vector<Indication> told = expectIndications({Cc::RelInd, Cc::RstCfm});
    EXPECT_EQ(told[0].suInstId, call.suInstId);
    EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(told[1].dChan, 0);
    EXPECT_EQ(interfaceState(1), kMissing);
  }
  // An answered call of ours on that channel, through the backup.
  TestCall connectThroughTheBackup(const IeChnlId& channel) {
    const TestCall call = placeCall(speechCall(channel), {1});
    EXPECT_EQ(takeSent({1}).size(), 1U);
    receive("08 02 80 01 07", {1});  // CONNECT
    expectIndication(Cc::ConCfm);
    takeSent({1});
    takeFrames(1);
    return call;
  }
  struct BackupsCalls {
    TestCall own;     // on the backup's own span
    TestCall member;  // on span 2 of the group
  };
  // The group runs on the backup, which carries an answered call of ours of each kind.
  BackupsCalls callsOfBothKindsThroughTheBackup() {
    bringUpGroup(true);
    switchToTheBackup();
    TestCall own = connectThroughTheBackup(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 1));
    TestCall member = placeCall(speechCall(primaryChannel(2, QVL_CHAN_EXCLUSIVE, 2)), {1});
    EXPECT_EQ(takeSent({1}).size(), 1U);
    receive("08 02 80 02 07", {1});  // CONNECT
    expectIndication(Cc::ConCfm);
    takeSent({1});
    return {own, member};
  }
};

TEST_F(GroupControlTest, EachInterfaceOfAGroupFindsTheDChannelThatServesIt) {
  bringUpGroup(true);
  const StackLock lock;
  InCtldPcb* ctld = nullptr;
  InPcb* interface = nullptr;
  InCb* link = nullptr;
  ASSERT_EQ(inGetPcb(2, ctld, interface), QVL_REASON_NONE);
  EXPECT_EQ(interface, findInterface(0));
  EXPECT_EQ(InGetCb(*ctld, *interface, 0, link), QVL_REASON_NONE);
  EXPECT_EQ(link, nullptr);
  ASSERT_EQ(inGetPcb(1, ctld, interface), QVL_REASON_NONE);
  EXPECT_EQ(interface, findInterface(1));
  EXPECT_EQ(InGetCb(*ctld, *interface, 0, link), QVL_REASON_NONE);
  EXPECT_EQ(link, inGetCBPtr(1, 0));
  EXPECT_EQ(inGetBkup(*interface, link), QVL_REASON_NONE);
  EXPECT_EQ(link, inGetCBPtr(0, 0));
  EXPECT_EQ(inGetBkup(*findInterface(0), link), QVL_REASON_NONE);
  EXPECT_EQ(link, inGetCBPtr(1, 0));
  EXPECT_EQ(inGetPcb(4, ctld, interface), QVL_REASON_INVALID_SAP);
  expectErrors({14250});
}

TEST_F(GroupControlTest, AGroupWithoutBackupHasNoPartnerToFind) {
  bringUpGroup(false);
  const StackLock lock;
  InCb* link = inGetCBPtr(0, 0);
  EXPECT_EQ(inGetBkup(*findInterface(0), link), QVL_REASON_INVALID_SAP);
  EXPECT_EQ(link, nullptr);
  expectErrors({});
}

TEST_F(GroupControlTest, ASwitchOverKeepsTheCallsOfTheOtherSpans) {
  bringUpGroup(true);
  const TestCall own = connectOn(0);
  const TestCall other = connectOn(2, 2);
  EXPECT_EQ(onInterface(QVL_Q931_ACTION_SWITCH_OVER), kConfirmed);
  expectReleased(own);
  EXPECT_EQ(backupState(0), QVL_Q931_BACKUP_BLOCKED);
  EXPECT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVE);

  takeSent({1});
  other.disconnect();
  expectSent({"08 02 00 02 45 *"}, {1});
}

TEST_F(GroupControlTest, DisablingAMemberClearsItsCallsOnTheDChannel) {
  bringUpGroup(false);
  const TestCall call = connectOn(2);
  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND, 2), refused(QVL_REASON_INVALID_ACTION));
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 2), kConfirmed);
  expectReleased(call);
  expectSent({"08 02 00 01 5A 08 02 82 A9"});  // RELEASE COMPLETE
  EXPECT_EQ(interfaceState(2), QVL_Q931_INTF_OUT_OF_SERVICE);
}

TEST_F(GroupControlTest, ADeletedMemberKeepsItsCallsToTheirEndAndHidesNoOther) {
  bringUpGroup(false);
  const TestCall call = connectOn(2);
  const TestCall last = connectOn(3, 2);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 2), kConfirmed);
  expectIndications({});
  expectSent({});
  receive(Octets{0x08, 0x02, 0x80, 0x01, 0x5A, 0x08, 0x02, 0x82, 0x90});  // RELEASE COMPLETE
  expectReleased(call, QVL_CAUSE_NORMAL_CLEARING);

  EXPECT_EQ(act(kAll, kRestart), kConfirmed);
  expectReleased(last, QVL_CAUSE_NORMAL_CLEARING);
  expectSent({"08 02 00 00 46 79 01 87"});
}

// Configured again while it stays for its last call, the member is taken back: it outlives that
// call, and its idle channels take calls again.
TEST_F(GroupControlTest, ADeletedMemberConfiguredAgainBeforeItsLastCallEndsStays) {
  bringUpGroup(false);
  const TestCall call = connectOn(2);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 2), kConfirmed);
  EXPECT_EQ(configureMember(config.spans[2].interface), kConfirmed);
  receive(Octets{0x08, 0x02, 0x80, 0x01, 0x5A, 0x08, 0x02, 0x82, 0x90});  // RELEASE COMPLETE
  expectReleased(call, QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(interfaceState(2), QVL_Q931_INTF_IN_SERVICE);
  EXPECT_EQ(channelState(1, 2), QVL_Q931_CHAN_IDLE);
  EXPECT_EQ(channelState(5, 2), QVL_Q931_CHAN_IDLE);

  receive("08 02 00 05 05 04 03 80 90 A2 18 04 E9 82 83 85");  // SETUP, channel 5 of interface 2
  expectIndications({Cc::ConInd});
  expectSent({});
  EXPECT_EQ(channelState(5, 2), QVL_Q931_CHAN_IN_USE);
}

TEST_F(GroupControlTest, StableCallsSurviveAnUnbindButNotANewRole) {
  bringUpGroup(false);
  const TestCall call = connectOn(3);
  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND, 0, {.keepCalls = QVL_Q931_KEEP_STABLE_CALLS}),
            kConfirmed);
  expectIndications({});
  EXPECT_EQ(interfaceState(3), QVL_Q931_INTF_OUT_OF_SERVICE);

  InDlSapCfg alone = config.spans[0].interface;
  alone.nfas = 0;
  EXPECT_EQ(configure(alone), kConfirmed);
  expectReleased(call);
  EXPECT_EQ(channelState(1, 3), QVL_Q931_CHAN_IDLE);
}

// An unbind that keeps the stable calls ends the others towards call control, with temporary
// failure, and sends nothing: it freed them unheard, and call control kept a call that the layer
// had forgotten, whose channel another call could take meanwhile.
TEST_F(GroupControlTest, AnUnbindKeepingStableCallsEndsTheOthersTowardsCallControl) {
  bringUpGroup(false);
  connectOn(3);
  const TestCall proceeding = placeCall(speechCall(primaryChannel(2, QVL_CHAN_EXCLUSIVE, 3)));
  // SETUP, our reference 2: sending complete, speech, A-law; channel 2 of interface 3, exclusive;
  // called number 1234
  expectSent({"08 02 00 02 05 A1 04 03 80 90 A3 18 04 E9 83 83 82 70 05 81 31 32 33 34"});
  receive("08 02 80 02 02");  // CALL PROCEEDING
  expectIndications({Cc::CnStInd});

  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND, 0, {.keepCalls = QVL_Q931_KEEP_STABLE_CALLS}),
            kConfirmed);
  const std::vector<Indication> told = expectIndications({Cc::RelInd});
  EXPECT_EQ(told[0].suInstId, proceeding.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectSent({});
  EXPECT_EQ(channelState(2, 3), QVL_Q931_CHAN_IDLE);
  EXPECT_EQ(channelState(1, 3), QVL_Q931_CHAN_IN_USE);
}

TEST_F(GroupControlTest, TheBackupInheritsTheGroupOfADeletedPrimary) {
  bringUpGroup(true);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0), kConfirmed);
  EXPECT_EQ(interfaceState(0), kMissing);
  EXPECT_EQ(interfaceState(3), QVL_Q931_INTF_IN_SERVICE);

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 1), kConfirmed);
  EXPECT_EQ(channelState(1, 3), kMissing);
}

// The primary, deleted and added again in its first role, returns as the standby of the backup that
// inherited its group, and takes the group over when the backup's link is lost. It was left a group
// of its own: it took nothing over, and the member's calls found no D channel.
TEST_F(GroupControlTest, ADeletedPrimaryAddedAgainReturnsAsTheStandbyOfItsHeir) {
  bringUpGroup(true);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0), kConfirmed);
  ASSERT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVE);
  ASSERT_EQ(configure(config.spans[0].lapdSap), kConfirmed);
  ASSERT_EQ(configure(config.spans[0].interface), kConfirmed);
  for (const InDlcCfg& link : config.spans[0].dataLinks) ASSERT_EQ(configure(link), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);
  EXPECT_EQ(backupState(0), QVL_Q931_BACKUP_ACTIVATING);
  takeFrames(0);
  takeFrames(1);
  clearRecords();

  peer(1).drop();
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, 0);
  placeCall(speechCall(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 2)));
  // SETUP on the primary: sending complete, speech (G.711 mu-law), channel 1 of interface 2
  // exclusive, called number 1234
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 04 E9 82 83 81 70 05 81 31 32 33 34"}, {0});
  expectSent({}, {1});
  expectIndications({});
  expectQ931Alarms({});
}

// The standby primary, deleted while a call on its span runs through the backup, goes at once and
// leaves its span to the call. Its configuration is refused until the call ends, as a standby
// backup's is: it was confirmed, applied to nothing, and gone with the span. Added again then, it
// returns as the standby.
TEST_F(GroupControlTest, ADeletedStandbyPrimaryIsAddedAgainOnlyOnceItsSpanHasGone) {
  bringUpGroup(true);
  switchToTheBackup();
  const TestCall call = connectThroughTheBackup(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 0));
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0), kConfirmed);
  ASSERT_EQ(configure(config.spans[0].lapdSap), kConfirmed);
  EXPECT_EQ(configure(config.spans[0].interface), refused(QVL_REASON_INVALID_SAP));

  peerClearsTheCall(call, {1});
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  EXPECT_EQ(interfaceState(0), kMissing);
  ASSERT_EQ(configure(config.spans[0].interface), kConfirmed);
  for (const InDlcCfg& link : config.spans[0].dataLinks) ASSERT_EQ(configure(link), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);
  EXPECT_EQ(backupState(0), QVL_Q931_BACKUP_ACTIVATING);
  EXPECT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVE);
  EXPECT_EQ(channelState(1, 0), QVL_Q931_CHAN_IDLE);
}

// The active D channel deleted at once, its link up: the backup, whose link is up and waits for
// its activation, inherits the group and is activated, as when the primary's link is lost, where it
// waited for good and the group's calls found no D channel. The primary's link is released first,
// so that the peer moves the group too.
TEST_F(GroupControlTest, TheBackupOfADeletedActivePrimaryTakesOver) {
  bringUpGroup(true);
  ASSERT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVATING);
  takeFrames(0);
  takeFrames(1);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0), kConfirmed);
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, 1);
  expectFrames({"02 01 53"}, 0);  // DISC
  expectFrames({}, 1);
  EXPECT_EQ(interfaceState(0), kMissing);
  EXPECT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVE);

  placeCall(speechCall(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 2)), {1});
  // SETUP: sending complete, speech, channel 1 of interface 2 exclusive, called number 1234
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 04 E9 82 83 81 70 05 81 31 32 33 34"}, {1});
}

// Deleting the active backup releases its link, which moves the group on the peer's side too, and
// leaves the group to the primary, which is activated once the release is confirmed and carries
// the group's calls.
TEST_F(GroupControlTest, ThePrimaryOfADeletedActiveBackupTakesOver) {
  bringUpGroup(true);
  switchToTheBackup();

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 1), kConfirmed);
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, 0);
  expectQ931Alarms({kLinkReleased});
  expectFrames({}, 0);
  expectFrames({"02 01 53"}, 1);  // DISC; the peer's UA confirms the release
  EXPECT_EQ(interfaceState(1), kMissing);
  EXPECT_EQ(backupState(0), QVL_Q931_BACKUP_ACTIVE);

  placeCall(speechCall(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 2)));
  // SETUP: sending complete, speech, channel 1 of interface 2 exclusive, called number 1234
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 04 E9 82 83 81 70 05 81 31 32 33 34"});
}

// The active backup, deleted while a call of the group runs on it, hands the group to the primary
// that waits as its standby: the backup's link is released, the primary is activated once that is
// confirmed and carries the call to its end, and the backup goes. The group's new calls were
// refused (cause 3, or 27 through the backup) until the last of the backup's calls had ended.
TEST_F(GroupControlTest, TheCallsOfADeletedActiveBackupFollowTheGroupToThePrimary) {
  bringUpGroup(true);
  switchToTheBackup();
  const TestCall call = connectThroughTheBackup(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 2));

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 1), kConfirmed);
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, 0);
  EXPECT_EQ(interfaceState(1), kMissing);
  expectFrames({"02 01 53"}, 1);  // DISC

  placeCall(speechCall(primaryChannel(2, QVL_CHAN_EXCLUSIVE, 2)));
  // SETUP: sending complete, speech, channel 2 of interface 2 exclusive, called number 1234, on
  // the next reference: the call kept its own
  expectSent({"08 02 00 02 05 A1 04 03 80 90 A3 18 04 E9 82 83 82 70 05 81 31 32 33 34"});

  peerClearsTheCall(call);
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  expectQ931Alarms({kLinkReleased});
}

// A call on a channel of the deleted backup's own span goes with that span, so the group stays with
// the backup until the call ends, and then goes to the primary, once the backup's link is
// released.
TEST_F(GroupControlTest, ACallOnItsOwnSpanKeepsTheGroupOnADeletedActiveBackup) {
  bringUpGroup(true);
  switchToTheBackup();
  const TestCall call = connectThroughTheBackup(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 1));

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 1), kConfirmed);
  expectIndications({});
  EXPECT_EQ(backupState(0), QVL_Q931_BACKUP_ACTIVATING);

  clearTheBackupsLastCall(call);
  expectQ931Alarms({kLinkReleased});
}

// The primary's link comes back while the deleted active backup still has a call on its own
// span's channels: the group stays with the backup until that call ends, and then goes to the
// primary. The primary took the group at once, and the call went with the backup's span (RelInd
// 41, and nothing to the peer).
TEST_F(GroupControlTest,
       ACallOnItsOwnSpanKeepsTheGroupOnADeletedActiveBackupWhenThePrimaryReturns) {
  bringUpGroup(true);
  EXPECT_EQ(onInterface(QVL_Q931_ACTION_SWITCH_OVER), kConfirmed);
  settle();  // the release is confirmed, and LAPD unbound
  ASSERT_EQ(configure(config.spans[0].lapdSap), kConfirmed);
  takeFrames(0);
  clearRecords();
  const TestCall call = connectThroughTheBackup(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 1));
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 1), kConfirmed);

  EXPECT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_ENABLE), kConfirmed);
  settle();
  const Indication up = expectIndication(Cc::RstCfm);
  EXPECT_EQ(up.type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(up.dChan, 0);
  EXPECT_EQ(backupState(0), QVL_Q931_BACKUP_ACTIVATING);

  clearTheBackupsLastCall(call);
}

// Both D channels' links are lost while the deleted active backup has a call on its own span and
// one on another span of the group. The primary's link comes back first and takes the group at
// once, and both calls go on through it; the backup's span stays until the call on it ends. The
// primary waited for the backup, which could no longer carry the calls, and both ended when the
// backup's TCON ran out (RelInd 41, and nothing to the peer); then the call on the backup's span
// still ended with that span.
TEST_F(GroupControlTest, ADeletedActiveBackupWhoseLinkIsLostLeavesTheGroupToTheReturningPrimary) {
  const auto [own, member] = callsOfBothKindsThroughTheBackup();
  takeFrames(1);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 1), kConfirmed);
  clearRecords();

  peer(0).drop();
  peer(1).drop();
  settle();
  expectFrames({"00 01 73", "02 01 7F"}, 0);  // UA for the DISC, SABME
  expectFrames({"00 01 73", "02 01 7F"}, 1);
  expectQ931Alarms({{3, 5, 263}});  // the other D channel is not to be established

  peer(0).mode = Q921Peer::Mode::Automatic;
  advanceTicks(12);  // T200: the SABMEs are repeated, and the primary's is answered
  expectFrames({"02 01 7F"}, 0);
  expectFrames({"02 01 7F"}, 1);
  const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[0].dChan, 0);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(told[1].dChan, 0);
  expectQ931Alarms({{2, 260, 285}});  // the primary is up

  peerClearsTheCall(own);
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, own.suInstId);
  EXPECT_EQ(interfaceState(1), kMissing);
  receive("08 02 80 02 45 08 02 80 90");  // DISCONNECT, normal clearing
  EXPECT_EQ(expectIndication(Cc::DiscInd).suInstId, member.suInstId);
  member.release();
  expectSent({"08 02 00 02 4D 08 02 80 90"});  // RELEASE, normal clearing
  receive("08 02 80 02 5A");                   // RELEASE COMPLETE
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, member.suInstId);
  expectQ931Alarms({});
}

// The active primary, deleted while a held call of the group runs on it, leaves the group to the
// backup, which is activated once the primary's link is released and carries the held call to its
// end.
TEST_F(GroupControlTest, AHeldCallOfADeletedActivePrimaryFollowsTheGroupToTheBackup) {
  bringUpGroup(true);
  const TestCall call = connectOn(2);
  call.suspend(QVL_CALL_ACTION_HOLD);
  expectSent({"08 02 00 01 24"});  // HOLD
  receive("08 02 80 01 28");       // HOLD ACKNOWLEDGE
  expectIndication(Cc::SsHlCfm);
  takeFrames(0);
  takeFrames(1);

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0), kConfirmed);
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, 1);
  EXPECT_EQ(interfaceState(0), kMissing);

  peerClearsTheCall(call, {1});
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  expectQ931Alarms({kLinkReleased});
}

// A terminal's call that waits with its Call identity on the active D channel cannot follow the
// group, for the other D channel would not know that identity. Deleted, the D channel keeps the
// group, and the call with the reference beside it, while that call remains: the resumption that
// the interface's restart refused stays call control's to release. Were the group to go at once,
// that call would be freed unheard, and call control's release of it refused with cause 81.
TEST_F(GroupControlTest, ACallThatWaitsWithItsIdentityKeepsTheGroupOnADeletedActivePrimary) {
  config.addNfasGroup({.side = Side::User, .variant = QVL_Q931_VARIANT_1}, 4, true);
  bringUp();
  ASSERT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVATING);
  requestRestart(0, QVL_RESTART_CLASS_ALL_INTERFACES);
  expectSent({"08 02 00 00 46 79 01 87"});  // RESTART, all interfaces
  const TestCall waiting = newCall();
  waiting.resume(QVL_CALL_ACTION_RESUME);
  const Indication refusal = expectIndication(Cc::RmRtCfm);
  EXPECT_EQ(refusal.suInstId, waiting.suInstId);
  EXPECT_EQ(refusal.cause(), QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  receive("08 02 80 00 4E 79 01 87");  // RESTART ACKNOWLEDGE, all interfaces
  const TestCall call = placeCall(speechCall(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 2)));
  // SETUP: sending complete, speech, channel 1 of interface 2 exclusive, called number 1234
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 04 E9 82 83 81 70 05 81 31 32 33 34"});
  receive("08 02 80 01 02 18 04 E9 82 83 81");  // CALL PROCEEDING, the same channel
  receive("08 02 80 01 07");                    // CONNECT
  expectSent({"08 02 00 01 0F"});               // CONNECT ACKNOWLEDGE
  expectIndications({Cc::RstCfm, Cc::CnStInd, Cc::ConCfm});
  clearRecords();

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0), kConfirmed);
  expectIndications({});
  EXPECT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVATING);

  peerClearsTheCall(call);
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  EXPECT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVATING);
  EXPECT_NE(interfaceState(0), kMissing);
  expectQ931Alarms({});
}

// A call of ours runs on each span of the group: the primary's, the backup's and the member's, all
// through the primary. The primary, the backup or the member is deleted, before or after the unbind
// of its D channel (the primary's, for the member). Each call is told of its end once, by the
// unbind (cause 41) or by its own clearing, the peer hears nothing of the controls, the channels of
// the spans that stay are idle again and a deleted span goes with its last call.
struct DeletionWithUnbind {
  const char* name;
  S16 deleted;
  bool deletesFirst;
  Outcome unbind;
  std::vector<int> endedByUnbind;  // the spans whose calls the unbind ends
  bool backupTakesOver;            // the backup is made active once the primary has gone
};
const DeletionWithUnbind kDeletionsWithUnbind[]{
    {"PrimaryAfterUnbind", 0, false, kConfirmed, {0, 1, 2}, true},
    {"PrimaryBeforeUnbind", 0, true, kConfirmed, {0, 1, 2}, true},
    // The standby's unbind ends the call on its span towards call control alone.
    {"BackupAfterUnbind", 1, false, kConfirmed, {1}, false},
    // The deleted standby goes at once and leaves its span to the call, which the primary serves:
    // the span has no D channel of its own to unbind.
    {"BackupBeforeUnbind", 1, true, refused(QVL_REASON_INVALID_ACTION), {}, false},
    {"MemberAfterUnbind", 2, false, kConfirmed, {0, 1, 2}, false},
    {"MemberBeforeUnbind", 2, true, kConfirmed, {0, 1, 2}, false},
};

class DeletionWithUnbindTest : public GroupControlTest,
                               public ::testing::WithParamInterface<DeletionWithUnbind> {};
INSTANTIATE_TEST_SUITE_P(, DeletionWithUnbindTest, ::testing::ValuesIn(kDeletionsWithUnbind),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(DeletionWithUnbindTest, TellsEachCallOnceAndGivesTheChannelsBack) {
  const DeletionWithUnbind& road = GetParam();
  bringUpGroup(true);
  std::vector<TestCall> calls;
  calls.reserve(3);
  for (U8 span = 0; span < 3; ++span) calls.push_back(connectOn(span, span + 1));
  takeFrames(0);
  takeFrames(1);
  clearRecords();

  const S16 unbound = road.deleted == 2 ? S16{0} : road.deleted;
  const auto deletion = [&] {
    EXPECT_EQ(onInterface(QVL_ACTION_DELETE, road.deleted), kConfirmed);
  };
  if (road.deletesFirst) deletion();
  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND, unbound), road.unbind);
  if (!road.deletesFirst) deletion();
  std::vector<Cc> told(road.endedByUnbind.size(), Cc::RelInd);
  if (road.backupTakesOver) told.push_back(Cc::RstCfm);
  const std::vector<Indication> heard = expectIndications(told);
  for (std::size_t n = 0; n < road.endedByUnbind.size(); ++n) {
    EXPECT_EQ(heard[n].suInstId, calls[road.endedByUnbind[n]].suInstId);
    EXPECT_EQ(heard[n].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  }
  if (road.backupTakesOver) {
    EXPECT_EQ(heard.back().type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(heard.back().dChan, 1);
  }
  for (const S16 span : {0, 1}) expectSent({}, {span});

  for (int span = 0; span < 3; ++span) {
    if (std::ranges::count(road.endedByUnbind, span) != 0) continue;
    SCOPED_TRACE(span);
    peerClearsTheCall(calls[span], {}, span + 1);
    EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, calls[span].suInstId);
  }
  for (const S16 span : {0, 1, 2}) {
    SCOPED_TRACE(span);
    const bool gone = span == road.deleted;
    EXPECT_EQ(channelState(1, span), gone ? kMissing : QVL_Q931_CHAN_IDLE);
  }
  expectIndications({});
}

// The deleted active backup goes on carrying the group while it has a call on its own span and one
// on another span, and the host then takes it out of use. It gives its calls up as an active D
// channel does: disabled or switched over, it clears the call on its own span towards the peer
// (RELEASE COMPLETE, temporary failure) and leaves the other to the primary; unbound, it ends both.
// Each time the primary takes the group. It was taken for a standby: disabled or switched over it
// ended both calls towards call control alone (RelInd 41), and unbound it kept the other call on
// its lost link, and the group had no D channel until that call ended.
struct TakenOutOfUse {
  const char* name;
  U8 action;
  Patterns frames;   // on the backup's span
  bool memberStays;  // the call on the other span follows the group
  std::vector<Alarm> alarms;
};
const TakenOutOfUse kTakenOutOfUse[]{
    // I, N(S) 4 N(R) 2: RELEASE COMPLETE, temporary failure, location 2; DISC, P=1, TEI 0
    {"Disabled",
     QVL_ACTION_DISABLE,
     {"02 01 08 04 08 02 00 01 5A 08 02 82 A9", "02 01 53"},
     true,
     {kLinkReleased}},
    {"SwitchedOver",
     QVL_Q931_ACTION_SWITCH_OVER,
     {"02 01 08 04 08 02 00 01 5A 08 02 82 A9", "02 01 53"},
     true,
     {kLinkReleased}},
    {"Unbound", QVL_ACTION_UNBIND, {}, false, {}},
};

class DeletedCarrierTest : public GroupControlTest,
                           public ::testing::WithParamInterface<TakenOutOfUse> {};
INSTANTIATE_TEST_SUITE_P(, DeletedCarrierTest, ::testing::ValuesIn(kTakenOutOfUse),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(DeletedCarrierTest, GivesItsCallsUpAsAnActiveDChannelDoes) {
  const TakenOutOfUse& road = GetParam();
  const auto [own, member] = callsOfBothKindsThroughTheBackup();
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 1), kConfirmed);
  takeFrames(1);
  clearRecords();

  EXPECT_EQ(onInterface(road.action, 1), kConfirmed);
  expectFrames(road.frames, 1);
  const std::vector<Indication> told =
      road.memberStays ? expectIndications({Cc::RelInd, Cc::RstCfm})
                       : expectIndications({Cc::RelInd, Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(told[0].suInstId, own.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  if (!road.memberStays) {
    EXPECT_EQ(told[1].suInstId, member.suInstId);
  }
  EXPECT_EQ(told.back().type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told.back().dChan, 0);
  EXPECT_EQ(interfaceState(1), kMissing);
  expectQ931Alarms(road.alarms);
  expectSent({}, {0});
  if (!road.memberStays) return;

  member.disconnect();
  expectSent({"08 02 00 02 45 08 02 80 90"});  // DISCONNECT, normal clearing
  receive("08 02 80 02 4D");                   // RELEASE
  expectSent({"08 02 00 02 5A"});              // RELEASE COMPLETE
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, member.suInstId);
  expectQ931Alarms({});
}

// The D channel's interface is unbound and bound again. The unbind takes the members out of service
// with it, and the link's return brings them back, so that a call goes out on a member's channel
// as before; a member that the host disabled meanwhile stays out. Only the D channel's own
// interface came back, and the members took no call again.
TEST_F(GroupControlTest, MembersReturnToServiceWithTheirDChannel) {
  bringUpGroup(false);
  clearRecords();
  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND), kConfirmed);
  EXPECT_EQ(interfaceState(2), QVL_Q931_INTF_OUT_OF_SERVICE);
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 3), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);
  settle();
  expectFrames({}, 0);  // LAPD's link was never released
  const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(told[1].dChan, 0);
  expectQ931Alarms({{2, 260, 285}});  // the D channel is up
  EXPECT_EQ(interfaceState(1), QVL_Q931_INTF_IN_SERVICE);
  EXPECT_EQ(interfaceState(2), QVL_Q931_INTF_IN_SERVICE);
  EXPECT_EQ(interfaceState(3), QVL_Q931_INTF_OUT_OF_SERVICE);

  placeCall(speechCall(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 2)));
  // SETUP: sending complete, speech, channel 1 of interface 2 exclusive, called number 1234
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 04 E9 82 83 81 70 05 81 31 32 33 34"});
  expectIndications({});
}

// The unbind of a disabled D channel finds no memory to be posted in, so LAPD keeps its DLSAP with
// the established link. Deleting the D channel then unbinds it, where Q.931 took the interface for
// unbound from LAPD and sent nothing, and LAPD went on answering the peer on the deleted channel.
TEST_F(GroupControlTest, AnUnbindThatWasNeverPostedIsSentWithTheDeletion) {
  config.couple({.management = true});  // so that the control's one allocation is the unbind's post
  bringUpGroup(false);
  takeFrames(0);
  {
    const AllocationFaults faults(1);
    EXPECT_EQ(onInterface(QVL_Q931_ACTION_DISABLE_UNBIND), kConfirmed);
    settle();
    EXPECT_EQ(faults.allocations(), 1U);
  }
  expectErrors({59});  // no memory for the post
  expectFrames({}, 0);

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  EXPECT_EQ(interfaceState(0), kMissing);
  receiveFrame("00 01 53", 0);  // DISC, P=1, TEI 0: LAPD has no DLSAP left to answer it
  expectFrames({}, 0);
  expectQ931Alarms({});
  expectErrors({14250});  // the status request that finds no interface
}

// The D channel of a group, deleted while it has a call, goes on carrying that call until it ends:
// the peer's DISCONNECT reaches call control, and the link goes with the call. It was refused as a
// message on a D channel out of use (alarm 1/2/5), so that only the host could end the call.
TEST_F(GroupControlTest, ADeletedDChannelCarriesItsCallsToTheirEnd) {
  bringUpGroup(false);
  const TestCall call = connectOn(2);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  clearRecords();

  receive("08 02 80 01 45 08 02 80 90");  // DISCONNECT, normal clearing
  const Indication disconnected = expectIndication(Cc::DiscInd);
  EXPECT_EQ(disconnected.suInstId, call.suInstId);
  expectQ931Alarms({});
  call.release();
  expectSent({"08 02 00 01 4D 08 02 80 90"});  // RELEASE, normal clearing, as call control has it
  receive("08 02 80 01 5A");                   // RELEASE COMPLETE
  expectIndications({Cc::RelInd});             // which confirms the release
  EXPECT_EQ(interfaceState(0), kMissing);
}

// The active primary is deleted while a call of the group runs on it and the backup's link is
// being established again, so the call stays with the primary. Whether the backup's link cannot be
// had or the backup is disabled, the primary carries the call to its end and goes with it. The call
// was ended towards call control (RelInd 41) with nothing said to the peer.
class DeletedDChannelTest : public GroupControlTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(LostAndDisabledBackup, DeletedDChannelTest, ::testing::Bool());

TEST_P(DeletedDChannelTest, KeepsItsCallsWhateverBecomesOfTheOther) {
  const bool disablesTheBackup = GetParam();
  bringUpGroup(true);
  peer(1).drop();
  settle();
  ASSERT_EQ(backupState(1), QVL_Q931_BACKUP_ESTABLISHING);
  const TestCall call = connectOn(2);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0), kConfirmed);
  clearRecords();

  if (disablesTheBackup) {
    EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 1), kConfirmed);
    expectIndications({});
    // The backup's release confirmed, and the other D channel not to be established.
    expectQ931Alarms({kLinkReleased, {3, 5, 263}});
  } else {
    advanceTicks(20);  // TCON: the backup's establishment is given up
    const Indication down = expectIndication(Cc::RstCfm);
    EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
    EXPECT_EQ(down.dChan, 1);
    expectQ931Alarms({{2, 261, 285}});  // the backup is down
  }

  peerClearsTheCall(call);
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  EXPECT_EQ(interfaceState(0), kMissing);
  expectQ931Alarms({});
}

// The deleted D channel is still its peer's for the calls that it carries: a RESTART of every
// interface there ends them, is acknowledged, and lets the deletion end.
TEST_F(GroupControlTest, ARestartOnADeletedDChannelEndsItsCallsAndTheDeletion) {
  bringUpGroup(false);
  const TestCall call = connectOn(2);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  clearRecords();

  receive("08 02 00 00 46 79 01 87");       // RESTART, all interfaces
  expectSent({"08 02 80 00 4E 79 01 87"});  // RESTART ACKNOWLEDGE, all interfaces
  const std::vector<Indication> told = expectIndications({Cc::DiscInd, Cc::RstInd, Cc::RelInd});
  EXPECT_EQ(told[0].suInstId, call.suInstId);
  EXPECT_EQ(told[1].type, QVL_RESTART_IND_ALL_INTERFACES);
  EXPECT_EQ(told[2].suInstId, call.suInstId);
  EXPECT_EQ(interfaceState(0), kMissing);
  expectQ931Alarms({});
}

// Q.931's requests to LAPD are traced, so that the unbinds, which LAPD answers with nothing, can
// be counted.
class GroupDeletionTest : public GroupControlTest {
 protected:
  void traceRequestsToLapd() {
    act(QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, 0,
        {.subAction = QVL_SUBACTION_TRACE_MASK, .val = {.trcMask = QVL_TRACE_LOWER}});
  }
  int unbinds() {
    const std::string lines = log.take();
    int count = 0;
    for (std::size_t at = lines.find(kUnbind); at != std::string::npos;
         at = lines.find(kUnbind, at + 1)) {
      ++count;
    }
    return count;
  }

  static constexpr const char* kUnbind = "InLiDatUbndReq(";
  LogCapture log;
};

// The active D channel, disabled in favour of the backup, is deleted while its release waits for
// the peer, then disabled and unbound: LAPD is unbound once, at once, which ends the release, and
// the backup takes over. The confirm said done while the unbind, and the backup's turn, waited for
// the release's end, where LAPD was unbound twice.
TEST_F(GroupDeletionTest, DisablingAndUnbindingADChannelThatWaitsForItsReleaseEndsTheRelease) {
  bringUpGroup(true);
  traceRequestsToLapd();
  peer(0).mode = Q921Peer::Mode::Silent;
  takeFrames(0);
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"02 01 53"}, 0);  // DISC, P=1, TEI 0
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  expectIndications({});
  log.take();

  EXPECT_EQ(onInterface(QVL_Q931_ACTION_DISABLE_UNBIND), kConfirmed);
  EXPECT_EQ(unbinds(), 1);
  expectQ931Alarms({kLinkReleased});
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, 1);
  EXPECT_EQ(interfaceState(0), kMissing);
  EXPECT_EQ(backupState(1), QVL_Q931_BACKUP_ACTIVE);

  receiveFrame("02 01 73", 0);  // UA, F=1: LAPD has no DLSAP for it
  expectFrames({}, 0);
  expectQ931Alarms({});
  expectIndications({});
  EXPECT_EQ(unbinds(), 0);
  placeCall(speechCall(primaryChannel(1, QVL_CHAN_EXCLUSIVE, 2)), {1});
  // SETUP: sending complete, speech, channel 1 of interface 2 exclusive, called number 1234
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 04 E9 82 83 81 70 05 81 31 32 33 34"}, {1});
}

// A D channel switched over to the backup is released and unbound; deleting it does not unbind it
// again.
TEST_F(GroupDeletionTest, ADChannelSwitchedOverIsUnboundOnceWhenItIsDeleted) {
  bringUpGroup(true);
  traceRequestsToLapd();
  log.take();
  EXPECT_EQ(onInterface(QVL_Q931_ACTION_SWITCH_OVER), kConfirmed);
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(unbinds(), 1);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  EXPECT_EQ(unbinds(), 0);
  EXPECT_EQ(interfaceState(0), kMissing);
}

class TeardownTest : public ManagementTest {
 protected:
  // A terminal's link, which a call brought up, is disabled and deleted while the network is
  // silent: the deletion waits for the release.
  void deleteTerminalsLinkWhileItsReleaseWaits() {
    bringUp({.side = Side::User, .line = LineType::BasicRate, .multipoint = true});
    placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));  // which brings the link up
    takeFrames();
    peer().mode = Q921Peer::Mode::Silent;
    EXPECT_EQ(onInterface(QVL_ACTION_DISABLE), kConfirmed);
    expectFrames({
        "00 01 02 00 08 01 01 5A 08 02 80 A9",  // I, N(S) 1: RELEASE COMPLETE, temporary failure
        "00 01 53",                             // DISC, P=1, TEI 0
    });
    EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
    clearRecords();
  }

  // The host clears the last call of a deleted link, and the link and its interface go with it.
  void clearTheLastCall(const TestCall& call) {
    call.disconnect();
    expectSent({"08 02 00 01 45 08 02 80 90"});  // DISCONNECT, normal clearing
    receive("08 02 80 01 4D 08 02 80 90");       // RELEASE, normal clearing
    expectSent({"08 02 00 01 5A 08 02 82 90"});  // RELEASE COMPLETE, normal clearing
    expectReleased(call, QVL_CAUSE_NORMAL_CLEARING);
    EXPECT_EQ(interfaceState(0), kMissing);
  }
  // A variant 5 bus of automatic TEIs for three terminals, of which A (TEI 64, CES 0) and B (TEI
  // 65, CES 1) are up, and the third's link is reported down, as no terminal has taken it. The
  // terminals are silent from then on.
  void bringUpBusOfThree() {
    constexpr int kTCon = 20;
    config.addSpan({.variant = 5,
                    .line = LineType::BasicRate,
                    .multipoint = true,
                    .terminals = 3,
                    .autoTei = true});
    configureAll();
    peer().mode = Q921Peer::Mode::Automatic;
    bindLapd();
    bindQ931();
    for (const U8 tei : {64, 65}) {
      peer().requestTei();
      peer().establish(tei);
    }
    advanceTicks(kTCon);
    finishBringUp();
    peer().mode = Q921Peer::Mode::Silent;
    clearRecords();
  }
};

TEST_F(TeardownTest, DeletionWaitsForTheCallsOfALink) {
  bringUp();
  connect();
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_UP);
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE), kConfirmed);
  EXPECT_EQ(interfaceState(0), kMissing);
}

// The link stays for its last call, and goes with it, its interface too: LAPD is unbound, and no
// DISC goes out.
TEST_F(TeardownTest, ADeletedLinkGoesWithItsLastCall) {
  bringUp();
  const TestCall call = connect();
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  call.disconnect();
  expectSent({"08 02 00 01 45 08 02 80 90"});  // DISCONNECT, normal clearing
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_UP);
  takeFrames();

  receive("08 02 80 01 4D 08 02 80 90");  // RELEASE, normal clearing
  expectFrames({
      "00 01 01 04",                             // RR, N(R) 2
      "02 01 06 04 08 02 00 01 5A 08 02 82 90",  // I, N(S) 3: RELEASE COMPLETE, normal clearing
  });
  expectReleased(call, QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(linkState(0), kMissing);
  EXPECT_EQ(interfaceState(0), kMissing);
  expectErrors({14181, 14250});
}

// Deleting the last link of an interface that is up takes the interface with it at once, so that
// the host can configure it again as soon as the deletion is confirmed. Where the link waited for
// a release of its own, the interface configured again went with that release's confirm.
TEST_F(TeardownTest, TheLastLinkGoesAtOnceSoThatItsInterfaceCanBeAddedAgain) {
  bringUp();
  peer().mode = Q921Peer::Mode::Silent;
  takeFrames();
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  expectFrames({});  // LAPD is unbound, and deletes its DLSAP without a word to the peer
  EXPECT_EQ(linkState(0), kMissing);
  EXPECT_EQ(interfaceState(0), kMissing);

  EXPECT_EQ(configure(config.spans[0].interface), kConfirmed);
  receiveFrame("02 01 73");  // UA, F=1, TEI 0: the peer's answer to no DISC of ours
  advanceTicks(30);
  expectFrames({});
  expectQ931Alarms({});
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_IN_SERVICE);
  expectErrors({14181, 14250});  // the status requests that find no link, and no interface
}

// A call that the host places on a link it has deleted ends at once with "destination out of
// order", as on a link that is down: the link takes no new call. Here the terminal's link waits for
// its release, which the call asked LAPD to follow with an establishment, so that the link stayed.
TEST_F(TeardownTest, ALinkThatWaitsForItsReleaseTakesNoNewCall) {
  deleteTerminalsLinkWhileItsReleaseWaits();

  const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectReleased(call, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  expectIndications({});
  receiveFrame("00 01 73");  // UA, F=1
  expectFrames({});
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(linkState(0), kMissing);
  EXPECT_EQ(interfaceState(0), kMissing);
}

// The same where the deletion waits for a call: the new call's SETUP went out, and held the link.
TEST_F(TeardownTest, ALinkThatWaitsForItsCallsTakesNoNewCall) {
  bringUp();
  const TestCall first = connect();
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);

  const TestCall second = placeCall(speechCall(primaryChannel(2)));
  expectReleased(second, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  expectIndications({});
  expectSent({});
  EXPECT_EQ(channelState(2), QVL_Q931_CHAN_IDLE);

  clearTheLastCall(first);
}

// The user's SETUP on a link whose deletion waits for its calls is refused with RELEASE COMPLETE,
// temporary failure, as the calls that the link's removal takes are: call control hears nothing of
// it, and the link still goes with its last call. Where it was offered, the new call held the link.
TEST_F(TeardownTest, ALinkThatWaitsForItsCallsTakesNoCallFromThePeer) {
  bringUp();
  const TestCall first = connect();
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);

  // SETUP, reference 5: speech, channel 2 exclusive, called number 1234
  receive("08 02 00 05 05 04 03 80 90 A3 18 03 A9 83 82 70 05 81 31 32 33 34");
  expectSent({"08 02 80 05 5A 08 02 82 A9"});  // RELEASE COMPLETE, temporary failure
  expectIndications({});
  EXPECT_EQ(channelState(2), QVL_Q931_CHAN_IDLE);
  // RESUME, reference 6, of a call that the network never suspended: it holds nothing either.
  receive("08 02 00 06 26");
  expectSent({"08 02 80 06 22 08 03 02 80 D5"});  // RESUME REJECT, no call suspended
  expectIndications({});

  clearTheLastCall(first);
}

// The user side refuses the network's SETUP on such a link in the same way, the cause saying
// that it arose with the user; here the link waits for a call still being set up.
TEST_F(TeardownTest, AUserLinkThatWaitsForItsCallsTakesNoCallFromTheNetwork) {
  bringUp({.side = Side::User});
  placeCall(speechCall(primaryChannel(1)));
  receive("08 02 80 01 02 18 03 A9 83 81");  // CALL PROCEEDING, channel 1 exclusive
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  clearRecords();

  // SETUP, reference 5: speech, channel 2 exclusive
  receive("08 02 00 05 05 04 03 80 90 A3 18 03 A9 83 82");
  expectSent({"08 02 80 05 5A 08 02 80 A9"});  // RELEASE COMPLETE, temporary failure, user
  expectIndications({});
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_UP);

  receive("08 02 80 01 5A 08 02 82 90");  // RELEASE COMPLETE, normal clearing, network
  expectIndications({Cc::RelInd});
  EXPECT_EQ(interfaceState(0), kMissing);
}

// A terminal whose link is deleted while its release waits for the network takes no part in a
// broadcast offer: the SETUP draws nothing, where it asked LAPD for the link again and the link
// stayed for the call.
TEST_F(TeardownTest, ATerminalWhoseLinkWaitsForItsReleaseTakesNoOffer) {
  deleteTerminalsLinkWhileItsReleaseWaits();

  // UI, broadcast: SETUP, reference 5: speech, B2 exclusive
  receiveFrame("02 FF 03 08 01 05 05 04 03 80 90 A3 18 01 8A");
  expectFrames({});
  expectIndications({});
  receiveFrame("00 01 73");  // UA, F=1
  expectFrames({});
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(linkState(0), kMissing);
  EXPECT_EQ(interfaceState(0), kMissing);
}

// With tDiscRetry off, a terminal's link whose DISC request finds no memory to be posted in goes
// at once, as its supervision would have given it up, where it waited for good for a confirm that
// could not come, though the host was told that it was deleted.
TEST_F(TeardownTest, ABusLinkWhoseUnsupervisedReleaseIsNeverPostedGoesAtOnce) {
  config.couple({.management = true});  // so that the deletion's one allocation is the DISC's post
  config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2})
      .dataLinks[1]
      .tDiscRetry = {};
  bringUp();
  takeFrames();
  {
    const AllocationFaults faults(1);
    EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
    settle();
    EXPECT_EQ(faults.allocations(), 1U);
  }
  expectFrames({});
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(linkState(0, 1), kMissing);
  EXPECT_EQ(linkState(0, 0), QVL_Q931_LINK_UP);
  expectErrors({59, 14182});  // no memory for the post; the status request finds no link
}

// A bus of automatic TEIs for three terminals, of which A (TEI 64) and B (TEI 65) are up: B's link
// is disabled and deleted, and B, unplugged once it has answered our DISC, leaves unanswered both
// check requests that the release sends for its TEI, which is then free. The next identity request
// is given TEI 66, whose link takes the terminal's SABME and SETUP, where it was given TEI 65
// again, and each SABME on it was answered with DM (00 83 1F) for as long as the terminal kept it.
TEST_F(TeardownTest, TheTeiOfADeletedBusLinkIsNotGivenAgain) {
  constexpr int kT201 = 10;
  bringUpBusOfThree();

  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 0, {.ces = 1}), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
  expectFrames({"02 83 53"});  // DISC, P=1, TEI 65
  expectIndications({});
  receiveFrame("02 83 73");                   // UA, F=1, TEI 65
  expectFrames({"FE FF 03 0F 00 00 04 83"});  // identity check request, TEI 65
  expectIndications({});
  advanceTicks(kT201);
  expectFrames({"FE FF 03 0F 00 00 04 83"});  // unanswered: asked again
  advanceTicks(kT201);
  expectFrames({});  // unanswered again: the TEI is free, and no remove goes out
  expectIndications({});

  receiveFrame("FC FF 03 0F 12 34 01 FF");    // identity request, Ri 1234
  expectFrames({"FE FF 03 0F 12 34 02 85"});  // identity assigned, TEI 66
  receiveFrame("00 85 7F");                   // SABME, P=1, TEI 66
  expectFrames({"00 85 73"});                 // UA, F=1
  // I, N(S) 0: SETUP, reference 1: speech, B1 preferred, called number 1
  receiveFrame("00 85 00 00 08 01 01 05 04 03 80 90 A2 18 01 81 70 02 81 31");
  expectFrames({"00 85 01 02"});  // RR, N(R) 1
  const std::vector<Indication> heard = expectIndications({Cc::RstCfm, Cc::ConInd});
  EXPECT_EQ(heard[0].type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(heard[0].ces, 2);
  EXPECT_EQ(heard[1].ces, 2);
  expectErrors({});
}

// On the bus of three, B releases its link and answers the check of its TEI, which it keeps, and
// the host deletes the link, which is down, without a disable. The deletion refuses B's SABME as a
// disable does, and its SETUP goes unheard, where LAPD kept the connection open to the terminal:
// its SABME was answered with UA and its SETUP acknowledged, and reached a data link that Q.931 no
// longer had.
TEST_F(TeardownTest, ALostBusLinkThatIsDeletedRefusesItsTerminal) {
  constexpr int kT201 = 10;
  bringUpBusOfThree();

  receiveFrame("00 83 53");                               // DISC, P=1, TEI 65
  expectFrames({"00 83 73", "FE FF 03 0F 00 00 04 83"});  // UA, F=1; identity check request
  const std::vector<Indication> heard = expectIndications({Cc::RstCfm});
  EXPECT_EQ(heard[0].type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(heard[0].ces, 1);
  receiveFrame("FC FF 03 0F 56 78 05 83");  // identity check response, Ri 5678, TEI 65
  advanceTicks(kT201);
  expectFrames({});
  expectQ931Alarms({{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN, QVL_Q931_CAUSE_INTERFACE}});

  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({kLinkReleased});
  receiveFrame("00 83 7F");    // SABME, P=1, TEI 65
  expectFrames({"00 83 1F"});  // DM, F=1
  // I, N(S) 0: SETUP, reference 1: speech, B1 preferred, called number 1
  receiveFrame("00 83 00 00 08 01 01 05 04 03 80 90 A2 18 01 81 70 02 81 31");
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({});
  expectErrors({});
}

// B's link is disabled while B, which keeps its TEI, answers nothing on it: the DISC goes out with
// N200 repetitions, which the disable's release supervision asks for again at tDiscRetry, and at
// the last of them LAPD gives the connection up. B then asks for its link again, and its SABME is
// answered with DM, as after any disable; where the repeated release request lost the refusal, the
// SABME was answered with UA and call control was told of the disabled link coming up.
TEST_F(TeardownTest, TheRepeatedReleaseOfADisabledLinkStillRefusesItsTerminal) {
  constexpr int kT200 = 10;
  constexpr int kN200 = 3;
  bringUpBusOfThree();

  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 0, {.ces = 1}), kConfirmed);
  expectFrames({"02 83 53"});  // DISC, P=1, TEI 65
  for (int repeat = 0; repeat < kN200; ++repeat) {
    advanceTicks(kT200);
    expectFrames({"02 83 53"});
  }
  advanceTicks(kT200);
  expectFrames({"FE FF 03 0F 00 00 04 83"});  // identity check request, TEI 65
  expectIndications({});
  // The supervision takes the link as released at its second expiry, in the same tick as LAPD's
  // confirm, which then finds no release under way.
  expectQ931Alarms(
      {kLinkReleased,
       {QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE, QVL_Q931_CAUSE_INVALID_MESSAGE}});
  expectLapdAlarms({{QVL_CATEGORY_PROTOCOL, QVL_Q921_EVENT_NO_RESPONSE, QVL_Q921_CAUSE_N200},
                    {QVL_CATEGORY_PROTOCOL, QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED}});
  receiveFrame("FC FF 03 0F 56 78 05 83");  // identity check response, Ri 5678, TEI 65

  receiveFrame("00 83 7F");    // SABME, P=1, TEI 65
  expectFrames({"00 83 1F"});  // DM, F=1
  expectIndications({});
  expectQ931Alarms({});
  expectLapdAlarms({});
  expectErrors({});
}

// B holds two calls when its link is disabled, and LAPD's window k is 1. Each RELEASE COMPLETE
// goes out as the terminal's RR opens the window, and only then the DISC, where LAPD discarded the
// second with its queue at the release request, and B kept that call until its own timer ended it.
TEST_F(TeardownTest, ADisabledBusLinkSendsEveryClearingMessageBeforeItsDisc) {
  bringUpBusOfThree();
  // I, N(S) 0 and 1: SETUP, references 1 and 2: speech, B1 and B2 preferred, called number 1
  receiveFrame("00 83 00 00 08 01 01 05 04 03 80 90 A2 18 01 81 70 02 81 31");
  expectFrames({"00 83 01 02"});  // RR, N(R) 1
  receiveFrame("00 83 02 00 08 01 02 05 04 03 80 90 A2 18 01 82 70 02 81 31");
  expectFrames({"00 83 01 04"});  // RR, N(R) 2
  const std::vector<Indication> offered = expectIndications({Cc::ConInd, Cc::ConInd});

  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 0, {.ces = 1}), kConfirmed);
  // I, N(S) 0, N(R) 2: RELEASE COMPLETE, reference 1 from the terminal, temporary failure
  expectFrames({"02 83 00 04 08 01 81 5A 08 02 82 A9"});
  const std::vector<Indication> cleared = expectIndications({Cc::RelInd, Cc::RelInd});
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(cleared[call].suInstId, offered[call].suInstId);
    EXPECT_EQ(cleared[call].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  }
  receiveFrame("02 83 01 02");  // RR response, N(R) 1
  expectFrames({
      "02 83 02 04 08 01 82 5A 08 02 82 A9",  // I, N(S) 1: RELEASE COMPLETE, reference 2
      "02 83 53",                             // DISC, P=1
  });
  receiveFrame("02 83 01 04");  // RR response, N(R) 2
  expectFrames({});
  receiveFrame("02 83 73");                   // UA, F=1
  expectFrames({"FE FF 03 0F 00 00 04 83"});  // identity check request, TEI 65
  expectIndications({});
  expectQ931Alarms({kLinkReleased});
  expectErrors({});
}

// The same while B, which has not yet acknowledged the first RELEASE COMPLETE, sends a SETUP and
// then re-establishes its link. Neither reaches call control, and the second RELEASE COMPLETE and
// the DISC follow the UA. Where the reset was indicated, the host was told that the disabled link
// had come up, Q.931 took it back into use and kept it up after its release, and B's SETUP raised
// an alarm for a link that was down.
TEST_F(TeardownTest, ADisabledBusLinkWaitingForItsWindowTellsCallControlNothing) {
  bringUpBusOfThree();
  // I, N(S) 0 and 1: SETUP, references 1 and 2: speech, B1 and B2 preferred, called number 1
  receiveFrame("00 83 00 00 08 01 01 05 04 03 80 90 A2 18 01 81 70 02 81 31");
  receiveFrame("00 83 02 00 08 01 02 05 04 03 80 90 A2 18 01 82 70 02 81 31");
  expectFrames({"00 83 01 02", "00 83 01 04"});  // RR, N(R) 1 and 2
  expectIndications({Cc::ConInd, Cc::ConInd});
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 0, {.ces = 1}), kConfirmed);
  // I, N(S) 0, N(R) 2: RELEASE COMPLETE, reference 1 from the terminal, temporary failure
  expectFrames({"02 83 00 04 08 01 81 5A 08 02 82 A9"});
  expectIndications({Cc::RelInd, Cc::RelInd});

  // I, N(S) 2, N(R) 0: SETUP, reference 3, as the first two
  receiveFrame("00 83 04 00 08 01 03 05 04 03 80 90 A2 18 01 81 70 02 81 31");
  expectFrames({"00 83 01 06"});  // RR, N(R) 3
  receiveFrame("00 83 7F");       // SABME, P=1
  expectFrames({
      "00 83 73",                             // UA, F=1
      "02 83 00 00 08 01 82 5A 08 02 82 A9",  // I, N(S) 0: RELEASE COMPLETE, reference 2
      "02 83 53",                             // DISC, P=1
  });
  expectIndications({});
  expectQ931Alarms({});
  receiveFrame("02 83 73");                   // UA, F=1
  expectFrames({"FE FF 03 0F 00 00 04 83"});  // identity check request, TEI 65
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(linkState(0, 1), QVL_Q931_LINK_DOWN);
  receiveFrame("00 83 7F");    // SABME, P=1
  expectFrames({"00 83 1F"});  // DM, F=1
  expectIndications({});
  expectQ931Alarms({});
  expectErrors({});
}

// A terminal's link deleted while its interface's bind waits for LAPD leaves that bind to its
// supervision, which still repeats it at each tBnd and gives it up at the third.
TEST_F(TeardownTest, ABusLinkDeletedDuringTheBindLeavesItsRepetitions) {
  constexpr Alarm kBindFailed{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_BIND_FAILED,
                              QVL_Q931_CAUSE_NONE};
  SpanConfig& span =
      config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  span.interface.spId = 1;  // a SAP that LAPD does not have
  configureAll();
  bindLapd();
  clearRecords();
  ASSERT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
  EXPECT_EQ(linkState(0, 1), kMissing);
  expectErrors({4191, 14182});  // LAPD refuses the bind; the status request finds no link

  advanceTicks(59);
  expectErrors({4191, 4191});  // the bind again at 20 and 40
  expectQ931Alarms({});
  advanceTicks(1);
  expectQ931Alarms({kBindFailed});
}

// The host disables a link, deletes it, which then waits for the release, and enables or disables
// it: the link still goes with the release's confirm, where either stopped the release's
// supervision, so that the confirm was taken as unexpected (alarm 2/2/5) and the link stayed for
// good.
class ControlDuringDeletionTest : public ManagementTest,
                                  public ::testing::WithParamInterface<U8> {};
INSTANTIATE_TEST_SUITE_P(EnableAndDisable, ControlDuringDeletionTest,
                         ::testing::Values(QVL_ACTION_ENABLE, QVL_ACTION_DISABLE));

TEST_P(ControlDuringDeletionTest, LeavesTheLinkToGoWithItsRelease) {
  bringUp();
  peer().mode = Q921Peer::Mode::Silent;
  takeFrames();
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"02 01 53"});  // DISC, P=1, TEI 0
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  EXPECT_EQ(onInterface(GetParam()), kConfirmed);
  expectFrames({});
  EXPECT_EQ(linkState(0), QVL_Q931_LINK_DOWN);

  receiveFrame("02 01 73");  // UA, F=1
  expectFrames({});
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(linkState(0), kMissing);
  EXPECT_EQ(interfaceState(0), kMissing);
  expectErrors({14181, 14250});
}

// The peer releases a link whose deletion waits for a ringing call, which goes with the link: the
// link is not asked for again, and goes with it.
TEST_F(TeardownTest, ADeletedLinkThatIsLostIsNotAskedForAgain) {
  bringUp();
  const TestCall call = placeCall(speechCall(primaryChannel(1)));
  receive("08 02 80 01 01");  // ALERTING
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  clearRecords();

  peer().release();
  expectReleased(call);
  advanceTicks(100);
  expectFrames({"00 01 73"});  // UA, F=1, to the peer's DISC
  expectIndications({});
  expectQ931Alarms({});
  expectLapdAlarms({{QVL_CATEGORY_PROTOCOL, QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED}});
  EXPECT_EQ(linkState(0), kMissing);
  EXPECT_EQ(interfaceState(0), kMissing);
  expectErrors({14181, 14250});
}

// A terminal's link whose deletion waits for its call is lost: the call ends with it, and the link
// goes unreported, as the host has already given it up.
TEST_F(TeardownTest, ATerminalsDeletedLinkThatIsLostIsNotReportedDown) {
  bringUp({.side = Side::User, .variant = 2, .line = LineType::BasicRate, .multipoint = true});
  const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  // SETUP: sending complete, speech, B1 exclusive, called number 1234
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE), kConfirmed);
  clearRecords();

  peer().release();
  expectReleased(call);  // temporary failure
  expectIndications({});
  expectQ931Alarms({});
  EXPECT_EQ(linkState(0), kMissing);
  EXPECT_EQ(interfaceState(0), kMissing);
}

// Deleting one terminal's link on a bus releases its connection, where LAPD kept it up and the
// terminal's messages went unheard; it refuses the terminal's SABME after that. The other terminal
// is left alone, with its call. The same when the deletion waited for the terminal's last call.
class BusLinkDeletionTest : public ManagementTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(IdleAndWithACall, BusLinkDeletionTest, ::testing::Bool());

TEST_P(BusLinkDeletionTest, ReleasesTheTerminalsConnection) {
  config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  bringUp();
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), {0, 0});
  // SETUP: sending complete, speech, B1 exclusive, called number 1234
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"}, {0, 0});
  takeFrames();
  Patterns sent{"02 03 53"};  // DISC, P=1, TEI 1
  if (GetParam()) {
    receive("08 01 05 05 04 03 80 90 A3 18 01 8A 70 02 81 31", {0, 1});  // SETUP on B2
    const TestCall own = callOf(expectIndication(Cc::ConInd));
    takeFrames();
    EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
    expectFrames({});
    own.release();
    expectSent({"08 01 85 5A 08 02 82 90"}, {0, 1});  // RELEASE COMPLETE, normal clearing
    sent.insert(sent.begin(), "02 03 00 02 *");       // the I frame that carries it
  } else {
    EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
  }
  expectFrames(sent);
  advanceTicks(5);
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(linkState(0, 1), kMissing);

  peer().establish(1);
  expectFrames({"00 03 1F"});  // DM, F=1, TEI 1
  expectIndications({});
  EXPECT_EQ(linkState(0, 0), QVL_Q931_LINK_UP);
  expectErrors({14182});
}

// A terminal's link is deleted while its waiting call, which holds no B channel, rings, and the
// interface is unbound keeping that call; then the interface is configured again. The
// configuration ends the call, and the deleted link with it, released as the deletion of a link
// among others releases it. Re-initialised instead, the deleted link took its configuration again,
// and the next bind took it back with its terminal.
TEST_F(TeardownTest, ADeletedBusLinkWaitingForAKeptCallGoesWhenItsInterfaceIsConfiguredAgain) {
  config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  bringUp();
  const TestCall waiting = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_NONE)), {0, 1});
  // SETUP: sending complete, speech, no channel (exclusive), called number 1234
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 88 70 05 81 31 32 33 34"}, {0, 1});
  receive("08 01 81 01", {0, 1});  // ALERTING
  expectIndications({Cc::CnStInd});
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND, 0, {.keepCalls = QVL_Q931_KEEP_STABLE_CALLS}),
            kConfirmed);
  expectIndications({});
  takeFrames();

  EXPECT_EQ(configure(config.spans[0].interface), kConfirmed);
  expectReleased(waiting);
  expectFrames({"02 03 53"});  // DISC, P=1, TEI 1, which the terminal answers
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(configure(config.spans[0].dataLinks[1]), refused(QVL_REASON_INVALID_SAP));

  // The bind finds the other terminal's link up, and asks for none for the deleted one, whose
  // terminal's SABME is refused.
  EXPECT_EQ(onInterface(QVL_ACTION_BIND), kConfirmed);
  const std::vector<Indication> up = expectIndications({Cc::RstCfm});
  EXPECT_EQ(up[0].type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(up[0].ces, 0);
  peer().establish(1);
  expectFrames({"00 03 1F"});  // DM, F=1, TEI 1
  expectIndications({});
  EXPECT_EQ(linkState(0, 1), kMissing);
  expectErrors({14217, 14182});
}

// The host unbinds the interface while the deleted terminal's link is being released. The unbind
// leaves LAPD as it is, so the release goes on and the link still goes with its confirm, or without
// one once its supervision has asked twice.
class BusLinkReleaseAcrossUnbindTest : public ManagementTest,
                                       public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(AnsweredAndUnanswered, BusLinkReleaseAcrossUnbindTest, ::testing::Bool());

TEST_P(BusLinkReleaseAcrossUnbindTest, TheLinkStillGoes) {
  constexpr Alarm kUnknownLink{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                               QVL_Q931_CAUSE_INVALID_PARAMETER};
  const bool answered = GetParam();
  config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  bringUp();
  peer().mode = Q921Peer::Mode::Silent;
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
  expectFrames({"02 03 53"});  // DISC, P=1, TEI 1
  EXPECT_EQ(onInterface(QVL_ACTION_UNBIND, 0), kConfirmed);
  expectFrames({});
  expectQ931Alarms({});

  if (answered) {
    injectFrame(0, hex("02 03 73"));  // UA, F=1, TEI 1, a response from the terminal
    settle();
    expectFrames({});
    expectQ931Alarms({kLinkReleased});
  } else {
    advanceTicks(40);                                    // two periods of the release's supervision
    expectFrames({"02 03 53", "02 03 53", "02 03 53"});  // DISC, P=1, TEI 1: T200 at 10, 20, 30
    // LAPD gives up at its fourth T200 too, and confirms the release of a link already gone.
    expectQ931Alarms({kLinkReleased, kUnknownLink});
  }
  EXPECT_EQ(linkState(0, 1), kMissing);
}

// Only an NFAS D channel is disabled and unbound: a deleted terminal's link that waits for its
// release is refused it, where the unbind took the interface, with the other terminal's link, from
// LAPD, and the released link went before its confirm.
TEST_F(TeardownTest, ABusLinkThatWaitsForItsReleaseIsNotUnbound) {
  config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  bringUp();
  peer().mode = Q921Peer::Mode::Silent;
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 1}), kConfirmed);
  expectFrames({"02 03 53"});  // DISC, P=1, TEI 1
  EXPECT_EQ(onInterface(QVL_Q931_ACTION_DISABLE_UNBIND, 0, {.ces = 1}),
            refused(QVL_REASON_INVALID_ACTION));
  expectQ931Alarms({});
  EXPECT_EQ(linkState(0, 1), QVL_Q931_LINK_DOWN);

  injectFrame(0, hex("02 03 73"));  // UA, F=1, TEI 1
  settle();
  expectFrames({});
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(linkState(0, 1), kMissing);
  EXPECT_EQ(linkState(0, 0), QVL_Q931_LINK_UP);
  EXPECT_EQ(interfaceState(0), QVL_Q931_INTF_IN_SERVICE);
}

TEST_F(TeardownTest, ADeletedInterfaceLeavesNoTimer) {
  config.addSpan().interface.t316c = timer(10);
  config.addSpan().interface.t316 = timer(10);
  bringUp();
  onChannel(kRestart, 1);
  onInterface(kRestart, 1);
  clearRecords();
  for (const S16 id : {0, 1}) EXPECT_EQ(onInterface(QVL_ACTION_DELETE, id), kConfirmed);
  // The restarts are given up as they go, the channel's and then the interface's
  expectQ931Alarms({kChannelRestartGivenUp, kRestartGivenUp});
  advanceTicks(20);
  expectQ931Alarms({});
  EXPECT_EQ(configure(config.spans[0].interface), kConfirmed);
}

// A call is offered to two terminals, and the second has answered with CALL PROCEEDING.
class OfferTeardownTest : public ManagementTest {
 protected:
  void SetUp() override {
    config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2})
        .interface.tBcast = timer(60);
    bringUp();
    call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), broadcast());
    receive("08 01 81 02", {0, 1});
    expectIndication(Cc::CnStInd);
  }

  TestCall call{};
};

TEST_F(OfferTeardownTest, DeletingTheLinksEndsTheOffer) {
  for (const U8 ces : {1, 0})
    EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = ces}), kConfirmed);
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  EXPECT_EQ(interfaceState(0), kMissing);
  advanceTicks(400);
}

// Disabling the link of one terminal that answered takes that terminal alone out of the offer,
// with RELEASE COMPLETE, and the other, which rings, can still take the call.
TEST_F(OfferTeardownTest, DisablingATerminalsLinkTakesItAloneOutOfTheOffer) {
  receive("08 01 81 01", {0, 0});  // ALERTING
  expectIndication(Cc::CnStInd);
  clearRecords();
  EXPECT_EQ(onInterface(QVL_ACTION_DISABLE, 0, {.ces = 1}), kConfirmed);
  expectSent({"08 01 01 5A 08 02 82 A9"}, {0, 1});  // RELEASE COMPLETE, temporary failure
  expectSent({}, {0, 0});
  expectIndications({});

  receive("08 01 81 07", {0, 0});  // CONNECT
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, 0);
  call.ces = 0;
  call.complete();
  expectSent({"08 01 01 0F"}, {0, 0});  // CONNECT ACKNOWLEDGE
  expectSent({}, {0, 1});
}

// The offer is sent from CES 0's link, but CES 0 takes no part in it: disabling or deleting that
// link leaves the offer to the terminal that answered.
class OfferFromAnIdleLinkTest : public OfferTeardownTest,
                                public ::testing::WithParamInterface<U8> {};
INSTANTIATE_TEST_SUITE_P(, OfferFromAnIdleLinkTest,
                         ::testing::Values(QVL_ACTION_DISABLE, QVL_ACTION_DELETE));

TEST_P(OfferFromAnIdleLinkTest, TakingItAwayLeavesTheOfferToTheOthers) {
  const U8 action = GetParam();
  clearRecords();
  EXPECT_EQ(onInterface(action, 0, {.ces = 0}), kConfirmed);
  if (action == QVL_ACTION_DISABLE) expectSent({}, {0, 0});
  expectSent({}, {0, 1});
  expectIndications({});

  receive("08 01 81 07", {0, 1});  // CONNECT
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, 1);
  call.ces = 1;
  call.complete();
  expectSent({"08 01 01 0F"}, {0, 1});  // CONNECT ACKNOWLEDGE
}

// Deleting the link that the offer was sent from hands the offer to a link that is up: here the
// terminal that rings, not the one whose link is disabled. The host's requests go on to it.
TEST_F(TeardownTest, TheOfferOfADeletedLinkGoesOnFromALinkThatIsUp) {
  config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 3})
      .interface.tBcast = timer(60);
  bringUp();
  ASSERT_EQ(onInterface(QVL_ACTION_DISABLE, 0, {.ces = 1}), kConfirmed);
  TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), broadcast());
  receive("08 01 81 01", {0, 2});  // ALERTING from the third terminal
  expectIndication(Cc::CnStInd);
  clearRecords();

  ASSERT_EQ(onInterface(QVL_ACTION_DELETE, 0, {.ces = 0}), kConfirmed);
  InfoEvnt information{.userUserLong = {kPresent, token(QVL_USER_PROTOCOL_IA5)}};
  setString(information.userUserLong.usrInfo, hex("41 42"));
  call.information(information);
  expectSent({"08 01 01 20 7E 03 04 41 42"}, {0, 2});  // USER INFORMATION, IA5 "AB"
  expectSent({}, {0, 1});
  expectIndications({});

  receive("08 01 81 07", {0, 2});  // CONNECT
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, 2);
  call.ces = 2;
  call.complete();
  expectSent({"08 01 01 0F"}, {0, 2});  // CONNECT ACKNOWLEDGE
}

TEST_F(OfferTeardownTest, TheLinksOfAnotherInterfaceDoNotTouchIt) {
  InDlSapCfg other = config.spans[0].interface;
  other.suId = other.spId = 1;
  EXPECT_EQ(configure(other), kConfirmed);
  EXPECT_EQ(onInterface(QVL_ACTION_DELETE, 1, {.ces = 1}), kConfirmed);
  call.disconnect();
  EXPECT_EQ(takeSent({0, 1}).size(), 1U);
}

TEST_F(OfferTeardownTest, AShutDownIsSilentAndCanBeFollowedByAnything) {
  clearRecords();
  EXPECT_EQ(act(QVL_ELMNT_GENERAL, QVL_ACTION_SHUTDOWN), kConfirmed);
  receive("08 01 81 01", {0, 1});  // LAPD is still bound
  peer().release(1);
  call.release();
  EXPECT_EQ(act(QVL_ELMNT_GENERAL, QVL_ACTION_SHUTDOWN), kConfirmed);

  configureQ931();
  advanceTicks(400);
  expectIndications({});
  expectSent({}, {0, 1});
}

}  // namespace
}  // namespace qvl::test
