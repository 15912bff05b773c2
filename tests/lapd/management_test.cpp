// Control, status, statistics, traces and XID, and the refusals at the layer's other doors.
#include <map>
#include <regex>

#include "interfaces/lbd/lbd.h"
#include "lapd/lapd_fixture.h"
#include "services/message/message.h"
#include "support/allocation_faults.h"
#include "support/log_capture.h"
#include "support/message_octets.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Management : public LapdTest {
 protected:
  Outcome act(S16 element, U8 action, U8 subAction = QVL_SUBACTION_ELEMENT, BdCntrl cntrl = {}) {
    cntrl.action = action;
    cntrl.subAction = subAction;
    return control(element, cntrl);
  }

  int linkState(S16 link = 0) {
    return status(QVL_ELMNT_PHY_LINK, 0, 0, link).body.sta.status.info.state;
  }

  // The counters that are not 0.
  std::map<int, int> counters(S16 action) {
    BdMngmt record{
        .hdr = {.msgType = QVL_MNGMT_STATISTICS, .entId = {ENT_LD}, .elmId = {QVL_ELMNT_PHY_LINK}}};
    record.body.sts = {};
    settle();
    EXPECT_EQ(BdMiLbdStsReq(nullptr, action, &record), kOk);
    std::map<int, int> counted;
    for (int index = 0; index < QVL_Q921_COUNTERS; ++index) {
      if (record.body.sts.cnt[index] != 0) counted[index] = record.body.sts.cnt[index];
    }
    return counted;
  }
};

TEST_F(Management, RefusesControlRequestsWithTheirReasons) {
  struct Case {
    S16 element;
    U8 action, subAction;
    BdCntrl fields;
    Outcome outcome;
    int error;
  };
  start();
  const std::vector<Case> cases{
      {1, 1, 4, {}, refused(10), 4324},
      {1, 7, 1, {}, refused(9), 4326},
      {2, 1, 1, {}, refused(10), 4355},
      {6, 21, 1, {.lnkNmb = 2}, refused(13), 4327},
      {6, 21, 1, {.lnkNmb = 1}, refused(13), 4329},
      {6, 2, 1, {}, refused(10), 4332},
      {6, 7, 1, {}, refused(11), 4177},
      {6, 36, 1, {}, refused(9), 4334},
      {5, 31, 1, {.sapi = 2}, refused(12), 4349},
      {5, 31, 1, {.sapi = 16}, refused(12), 4351},
      {5, 7, 1, {}, refused(11), 4352},
      {5, 21, 1, {}, refused(9), 4354},
      {11, 1, 1, {.sapi = 2}, refused(13), 4338},
      {11, 1, 1, {.sapi = 16}, refused(12), 4340},
      {11, 2, 1, {.sapi = 16}, refused(12), 4340},
      {11, 7, 1, {.sapi = 16}, refused(12), 4340},
      {11, 1, 1, {.tei = 128}, refused(13), 4341},
      {11, 1, 3, {}, refused(10), 4343},
      {343, 1, 1, {}, refused(10), 4321},
      {343, 21, 6, {}, refused(9), 4323},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.error);
    EXPECT_EQ(act(each.element, each.action, each.subAction, each.fields), each.outcome);
    expectErrors({each.error});
  }
}

TEST_F(Management, TakesALinkApartStepByStep) {
  startEstablished();
  send("A0");
  EXPECT_EQ(act(QVL_ELMNT_DLSAP, QVL_ACTION_UNBIND), kConfirmed);
  expectNothingHeld();
  EXPECT_EQ(act(QVL_ELMNT_DLSAP, QVL_ACTION_UNBIND), kConfirmed);
  expectLapdAlarms({{3, 14, 9}});
  EXPECT_EQ(act(QVL_ELMNT_DLSAP, QVL_ACTION_DELETE), kConfirmed);
  EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_DELETE), kConfirmed);
  const std::vector<LineCode> codes = lineStatus.take();
  ASSERT_EQ(codes.size(), 1U);
  EXPECT_EQ(codes[0].code, QVL_L1_STA_DISCONNECTED);
  expectErrors({});
  onFrame("02 01 7F", {"00 01 00 00 A0"});
}

TEST_F(Management, ShutsDownWithAReleaseIndicationExceptOnSapi1) {
  config.addSpan({.terminals = 2});
  for (const U8 sapi : {1, 16}) {
    span().otherLapdSaps.push_back(span().lapdSap);
    span().otherLapdSaps.back().sapi = sapi;
    span().otherLapdSaps.back().nmbCes = 1;
  }
  start();
  lineStatus.take();
  EXPECT_EQ(act(QVL_ELMNT_GENERAL, QVL_ACTION_SHUTDOWN), kConfirmed);
  expect({}, {"DiscInd 0", "ces 1: DiscInd 0", "sapi 16: DiscInd 0"});
  // The physical layer answers the disconnection that the link's deletion asked for, after it.
  EXPECT_EQ(lineStatus.take(), (std::vector<LineCode>{{0, QVL_L1_STA_DISCONNECTED}}));
  expectErrors({});
  EXPECT_EQ(configure(span().link), refused(QVL_REASON_INVALID_VALUE));
}

// Only layer 3's DLSAPs are told: TEI management's own and one that no layer 3 has bound have
// nobody to tell, and their posts lead nowhere (each logged "Unknown task" or "Invalid
// source/destination entity/instance").
TEST_F(Management, ShutsDownTellingOnlyTheDlsapsThatLayer3Bound) {
  config.addSpan({.autoTei = true});
  BdDlSapCfg packet = span().lapdSap;
  packet.sapi = 16;
  packet.nmbCes = 1;
  span().otherLapdSaps.push_back(packet);
  start();
  unbind({.sapi = 16});
  EXPECT_EQ(configure(packet), kConfirmed);
  expect({}, {});
  EXPECT_EQ(act(QVL_ELMNT_GENERAL, QVL_ACTION_SHUTDOWN), kConfirmed);
  expect({}, {"DiscInd 0"});
  expectErrors({});
}

TEST_F(Management, BindsAndUnbindsGroups) {
  config.addSpan({.side = Side::User}).link.dstProcId = 7;
  config.addSpan({.side = Side::Network});
  start();
  act(QVL_Q921_ELMNT_LINK_GROUP, QVL_ACTION_DISABLE, QVL_SUBACTION_GROUP_BY_PROC, {.procId = 7});
  EXPECT_THAT((std::array{linkState(0), linkState(1)}), ElementsAre(0, 2));
  act(QVL_Q921_ELMNT_LINK_GROUP, QVL_ACTION_DISABLE, QVL_Q921_SUBACTION_GROUP_BY_SIDE,
      {.intfType = 1});
  act(QVL_Q921_ELMNT_LINK_GROUP, QVL_ACTION_ENABLE, QVL_Q921_SUBACTION_GROUP_BY_SIDE,
      {.intfType = 0});
  EXPECT_THAT((std::array{linkState(0), linkState(1)}), ElementsAre(2, 0));
}

TEST_F(Management, GivesUpABindThatIsNeverConfirmed) {
  span().link.selector = 1;
  start();
  advanceTicks(29);
  EXPECT_EQ(linkState(), QVL_Q921_LINK_BIND_PENDING);
  advanceTicks(1);
  EXPECT_EQ(linkState(), QVL_Q921_LINK_UNBOUND);
  expectLapdAlarms({{2, 8, 0}});

  LdLiMacBndCfm(nullptr, 1, kMacBound);
  const BdStaInd alarm = lapdAlarms.take().at(0);
  EXPECT_EQ(alarm.alarm.cause, QVL_Q921_CAUSE_NO_LINK);
  EXPECT_EQ(alarm.lnkNmb, 1);
  EXPECT_THAT(alarm.dgn, ::testing::Each(0));

  act(QVL_ELMNT_GENERAL, QVL_ACTION_DISABLE, QVL_SUBACTION_ALARMS);
  LdLiMacBndCfm(nullptr, 9, kMacBound);
  expectLapdAlarms({});
}

// An unbind withdraws a bind that is under way, with the establishment that waits for it: the
// physical layer's late confirm binds nothing. Bound again, the link serves as before.
TEST_F(Management, UnbindWithdrawsABindUnderWay) {
  holdBind();
  start();
  forget();
  establish();
  EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_UNBIND), kConfirmed);
  confirmBind();
  EXPECT_EQ(linkState(), QVL_Q921_LINK_UNBOUND);
  onTicks(4 * kT200, {});
  holdBind(false);
  EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_BIND), kConfirmed);
  establish();
  expect({"00 01 7F"});                 // SABME, P = 1
  onFrame("00 01 73", {}, {"ConCfm"});  // UA, F = 1
  expectErrors({});
}

// An establishment that waits for the link's bind fails with it, refused or never confirmed, and
// layer 3 is told, as it is of one that waits for a line that the physical layer refuses.
TEST_F(Management, AFailedBindEndsTheEstablishmentThatWaitsForIt) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "never confirmed");
    holdBind();
    start();
    forget();
    establish();
    if (refused) {
      confirmBind(0);
    } else {
      advanceTicks(30);  // the bind timer's three periods
    }
    expect({}, {"DiscInd 9"});
    expectLapdAlarms({{2, 8, 0}});
    EXPECT_EQ(linkState(), QVL_Q921_LINK_UNBOUND);
    expectErrors(refused ? std::vector{4256} : std::vector<int>{});
    // The link is unbound now, and refuses what layer 3 asks of it.
    establish();
    release();
    expect({}, {});
    expectErrors({4203, 4241});
  }
}

TEST_F(Management, RepeatsTheConnectRequest) {
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  lineIsUp = false;
  start();
  forget();
  advanceTicks(20);
  EXPECT_EQ(lineCommands.take().size(), 2U);
  setAlarm(false);
  advanceTicks(20);
  EXPECT_EQ(lineCommands.take().size(), 0U);
}

// An unbound link hears nothing of its line. Bound again without a connection, it asks the
// physical layer for the line before its next SABME, where it took the line to be up still.
TEST_F(Management, ConnectsTheLineAgainAfterARebind) {
  span().link.conAtBnd = 0;
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  startEstablished();
  EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_UNBIND), kConfirmed);
  lineIsUp = false;
  setAlarm(true);
  expectErrors({4267});  // the disconnect indication of an unbound link
  EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_BIND), kConfirmed);
  lineCommands.take();
  establish();
  const std::vector<LineCode> commands = lineCommands.take();
  ASSERT_EQ(commands.size(), 1U);
  EXPECT_EQ(commands[0].code, QVL_L1_CMD_WAKE_UP);
  lapdAlarms.take();
  onTicks(4 * kT200, {});  // nothing repeated, or given up, while the line connects
  setAlarm(false);
  expect({"00 01 7F"});                 // SABME, P = 1
  onFrame("00 01 73", {}, {"ConCfm"});  // UA, F = 1
  expectLapdAlarms({{1, 3, 258}});
  expectErrors({});
}

// The line is lost under the connection. Unbound and bound again, the link takes a request that
// the physical layer refuses as one made since the loss, and it waits for the line's return; where
// the line came back while the link was unbound, the physical layer confirms it at the request,
// and the SABME goes at once: nothing waits for a return that the link did not hear.
TEST_F(Management, AReboundLinkWaitsOnlyForALineThatIsStillDown) {
  span().link.conAtBnd = 0;
  for (const bool backWhileUnbound : {true, false}) {
    SCOPED_TRACE(backWhileUnbound ? "back while unbound" : "still down");
    startEstablished();
    lapdAlarms.take();
    lineIsUp = false;
    setAlarm(true);
    expect({}, {"DiscInd 9"});
    EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_UNBIND), kConfirmed);
    if (backWhileUnbound) {
      lineIsUp = true;
      setAlarm(false);
      expectErrors({4259});  // the connect confirm of an unbound link
    }
    EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_BIND), kConfirmed);
    establish();
    if (!backWhileUnbound) {
      onTicks(4 * kT200, {});  // refused, it is neither repeated nor given up
      lineIsUp = true;
      setAlarm(false);
    }
    onFrame("00 01 73", {"00 01 7F"}, {"ConCfm"});  // SABME, P = 1; UA, F = 1
    expectErrors({});
  }
}

TEST_F(Management, SendsOneCommandByHand) {
  start();
  act(QVL_ELMNT_DLC, QVL_ACTION_ENABLE);
  act(QVL_ELMNT_DLC, QVL_ACTION_DISABLE);
  EXPECT_EQ(act(QVL_ELMNT_DLC, QVL_ACTION_ENABLE, QVL_SUBACTION_ELEMENT, {.tei = 5}), kConfirmed);
  onTicks(kT203, {"00 01 7F", "00 01 53"});
  EXPECT_EQ(dlcStatus().dlcState, QVL_Q921_DLC_TEI_ASSIGNED);
}

// The connection is asked for only when the line is down: a line that is up stays up, with its
// established connections and what waits for credit, and the one command by hand is all that is
// sent.
TEST_F(Management, SendsACommandByHandOnALineThatIsUp) {
  span().link.maxOutFrms = 1;
  startEstablished();
  holdCredit();
  send("A0");
  send("A1");  // waits for the credit that the first holds
  EXPECT_EQ(act(QVL_ELMNT_DLC, QVL_ACTION_ENABLE), kConfirmed);  // without credit, nothing
  expect({"00 01 00 00 A0"});                                    // I, N(S) 0, N(R) 0
  returnCredit();
  expect({"00 01 02 00 A1"});  // I, N(S) 1, N(R) 0
  holdCredit(false);
  returnCredit();
  onFrame("00 01 01 04", {});  // RR, N(R) 2

  send("A0");
  EXPECT_EQ(act(QVL_ELMNT_DLC, QVL_ACTION_ENABLE), kConfirmed);
  onTicks(kT203 - 1, {"00 01 04 00 A0", "00 01 7F"});  // I, N(S) 2, N(R) 0; SABME, P = 1
  EXPECT_EQ(dlcStatus().dlcState, QVL_Q921_DLC_ESTABLISHED);
  expectLapdAlarms({});
}

TEST_F(Management, ReportsStatusAndCounters) {
  startEstablished();
  transmitResult = kFailed;
  send("A0");
  transmitResult = kOk;
  for (const char* frame : {"02 01 00 00 B0", "02 01 04 00 B2", "00 01 05 00", "02 01 03 B0"})
    receiveFrame(frame);
  const BdStaInfo dlc = dlcStatus();
  EXPECT_THAT((std::array<U32, 4>{dlc.vs, dlc.vr, dlc.peerBusy, dlc.txQLen}),
              ElementsAre(1, 1, 1, 1));
  const BdStaInfo link = status(QVL_ELMNT_PHY_LINK).body.sta.status.info;
  EXPECT_THAT((std::array{link.txErrCnt, link.nmbSaps}), ElementsAre(1, 1));
  EXPECT_EQ(status(QVL_ELMNT_SYSTEM_ID).body.sta.status.sysId.bRev, 13);
  const std::array refusals{status(11, 2),      status(11, 0, 128), status(11, 0, 5), status(5, 16),
                            status(6, 0, 0, 1), status(6, 0, 0, 2), status(2)};
  std::vector<int> reasons;
  reasons.reserve(refusals.size());
  for (const BdMngmt& answer : refusals) reasons.push_back(answer.cfm.reason);
  EXPECT_THAT(reasons, ElementsAre(257, 258, 259, 12, 12, 13, 5));

  receiveFrame("02 01 FF");
  const std::map<int, int> expected{{0, 1},  {1, 1},  {3, 1},  {4, 2},  {11, 2},
                                    {13, 1}, {17, 1}, {21, 1}, {22, 1}, {23, 1}};
  EXPECT_EQ(counters(QVL_STATISTICS_KEEP), expected);
  EXPECT_EQ(counters(QVL_STATISTICS_CLEAR), expected);
  EXPECT_THAT(counters(QVL_STATISTICS_KEEP), ::testing::IsEmpty());
}

TEST_F(Management, TracesFramesAndTimersUnderEitherCoupling) {
  struct Case {
    S16 trcLen;
    Texts traces;
  };
  const std::vector<Case> cases{
      {QVL_TRACE_WHOLE, {"3: 00 01 00 00 A0", "4: 02", "3: 00 01 00 01 A0", "2: 00 01 01 03"}},
      {2, {"3: 00 01", "4: 02", "3: 00 01", "2: 00 01"}},
      {0, {"3: ", "4: 02", "3: ", "2: "}}};
  for (const bool direct : {false, true}) {
    for (const Case& each : cases) {
      config.couple({.management = direct});
      startEstablished();
      act(QVL_ELMNT_PHY_LINK, QVL_ACTION_ENABLE, QVL_SUBACTION_TRACE, {.trcLen = each.trcLen});
      send("A0");
      advanceTicks(kT200);
      onFrame("00 01 01 03", {"00 01 00 00 A0", "00 01 00 01 A0"});
      Texts traces;
      for (const auto& [record, octets] : lapdTraces.take()) {
        traces.push_back(std::to_string(record.evnt) + ": " + toHex(octets));
      }
      EXPECT_EQ(traces, each.traces);
    }
  }
}

// A received RR (00 01 01 01) whose trace cannot be had for want of memory is handled all the same;
// the trace is missing, and the fault says what failed: the copy of the frame, or the cut of the
// copy to the trace's length.
TEST_F(Management, ReportsATraceThatCannotBeMade) {
  struct Case {
    S16 trcLen;
    U32 failing;  // the allocation that fails: the copy's first, or the cut's
    std::vector<int> codes;
    std::string text;
  };
  const std::vector<Case> cases{
      {QVL_TRACE_WHOLE, 1, {59, 124, 4093}, "bdTrcBuf(): copy of the frame failed\n"},
      {2, 1, {59, 124, 4094}, "bdTrcBuf(): copy of the frame failed\n"},
      {2, 3, {59, 101, 4095}, "bdTrcBuf(): SSegMsg failed\n"}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.codes.back());
    startEstablished();
    act(QVL_ELMNT_PHY_LINK, QVL_ACTION_ENABLE, QVL_SUBACTION_TRACE, {.trcLen = each.trcLen});
    forget();
    Message rr = Message::create(kDefaultRegion, QVL_POOL_128, hex("00 01 01 01"));
    {
      const AllocationFaults faults(each.failing);
      LdLiMacDatInd(nullptr, 0, rr.release());
    }
    expect({});
    const std::vector<ErrorBlock> errors = takeErrors();
    std::vector<int> codes;
    codes.reserve(errors.size());
    for (const ErrorBlock& error : errors) codes.push_back(error.code);
    ASSERT_EQ(codes, each.codes);
    EXPECT_EQ(errors.back().text, each.text);
    expectLapdAlarms({{QVL_CATEGORY_INTERFACE, QVL_Q921_EVENT_TRACE_FAILED, QVL_Q921_CAUSE_NONE}});
    EXPECT_TRUE(lapdTraces.take().empty());
  }
}

TEST_F(Management, WritesTheTraceLinesOfItsMask) {
  LogCapture log;
  start();
  act(QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, QVL_SUBACTION_TRACE_MASK, {.trcMask = 0x0C});
  act(QVL_ELMNT_GENERAL, QVL_ACTION_DISABLE, QVL_SUBACTION_TRACE_MASK,
      {.trcMask = QVL_TRACE_LOWER});
  establish();
  const std::string text = log.take();
  EXPECT_THAT(text, HasSubstr("[LAP-D 0x4:0] lapd/upper_interface.cpp:"));
  EXPECT_THAT(text, HasSubstr(" LdUiDatConReq(pst, lnkNmb=0, sapi=0, ces=0)\n"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("LdLiMac")));
}

// Each frame and each data request of a traced direction leaves its line, with the message dumped
// after it; the other direction's lines are not written.
TEST_F(Management, TracesEachFrameAndDataRequestOfItsMask) {
  const std::regex traceOrDump(
      R"(\[LAP-D 0x4:0\] lapd/(\S+):\d+ ([^\n]*)|dat: ((?:[0-9a-f]{2} )*[0-9a-f]{2}))");
  const std::string request =
      "upper_interface.cpp LdUiDatDatReq(pst, lnkNmb=0, sapi=0, ces=0, mBuf)";
  const std::string confirm = "lower_interface.cpp LdLiMacDatCfm(pst, suId=0, mBuf, status=0)";
  const std::string frame = "lower_interface.cpp LdLiMacDatInd(pst, suId=0, mBuf)";
  const std::string indication = "ports.cpp LdUiDatDatInd(pst, suId=0, ces=0, mBuf)";
  struct Case {
    U32 mask;
    Texts lines;
  };
  const std::vector<Case> cases{
      {QVL_TRACE_UPPER | QVL_TRACE_LOWER,
       {request, "a0", confirm, frame, "02 01 00 02 b0", indication, confirm}},
      {QVL_TRACE_UPPER, {request, "a0", indication}},
      {QVL_TRACE_LOWER, {confirm, frame, "02 01 00 02 b0", confirm}},
  };
  LogCapture log;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.mask);
    startEstablished();
    act(QVL_ELMNT_GENERAL, QVL_ACTION_DISABLE, QVL_SUBACTION_TRACE_MASK, {.trcMask = ~U32{0}});
    act(QVL_ELMNT_GENERAL, QVL_ACTION_ENABLE, QVL_SUBACTION_TRACE_MASK, {.trcMask = each.mask});
    log.take();
    send("A0");
    expect({"00 01 00 00 A0"});
    onFrame("02 01 00 02 B0", {"02 01 01 02"}, {"DatInd B0"});  // I 0, N(R) 1: RR 1
    Texts lines;
    const std::string text = log.take();
    for (std::sregex_iterator at(text.begin(), text.end(), traceOrDump), end; at != end; ++at) {
      const std::smatch& line = *at;
      lines.push_back(line[3].matched ? line[3].str() : line[1].str() + ' ' + line[2].str());
    }
    EXPECT_EQ(lines, each.lines);
  }
}

TEST_F(Management, SendsAndReceivesXid) {
  config.addSpan({.side = Side::User, .autoTei = true});
  start();
  Pst post = managementPost(ENT_LD);
  cmPkLbdXidReq(&post, 0, 63, 127, messageOf(hex("82")).release());
  cmPkLbdXidRsp(&post, 0, 0, 5, messageOf(hex("82")).release());
  cmPkLbdXidReq(&post, 0, 16, 5, messageOf(hex("82")).release());
  cmPkLbdXidRsp(&post, 1, 0, 5, messageOf(hex("82")).release());
  expect({"FC FF AF 82", "02 0B AF 82"});
  expectErrors({4417});
  receiveFrame("FE FF AF 82");
  receiveFrame("FC FF AF 82");
  receiveFrame("FE FF AF 82 80");
  EXPECT_EQ(counters(QVL_STATISTICS_KEEP), (std::map<int, int>{{QVL_Q921_CNT_XID_RECEIVED, 2}}));
  expectNothingHeld();
}

TEST_F(Management, RefusedRequestsAndPostsAreLoggedAndFreed) {
  start();
  for (const Dlc dlc : {Dlc{2}, Dlc{-1}, Dlc{1}, Dlc{0, 2}, Dlc{0, 16}, Dlc{0, 0, 1}})
    send("A0", dlc);
  expectErrors({4211, 4213, 4205, 4215});
  for (const Pst& post :
       {Pst{.prior = 4}, Pst{.selector = 2}, Pst{.event = raw(MacEvnt::RstInd)}}) {
    Pst copy = post;
    EXPECT_EQ(daActvTskNew(&copy, messageOf(hex("00")).release()), kFailed);
  }
  expectErrors({4496, 4498, 4499});

  span().lapdSap.selector = 5;
  configure(span().lapdSap);
  onFrame("02 01 03 A0", {});
  expectErrors({4532});
  expectNothingHeld();
}

// The older activation entry finds the event in the message's first octet.
TEST_F(Management, TakesAPostWhoseMessageBeginsWithItsEvent) {
  const auto post = [](std::string_view octets) {
    settle();
    const Result result =
        daActvTsk(QVL_PRIORITY_0, QVL_ROUTE_DEFAULT, messageOf(hex(octets)).release());
    settle();
    return result;
  };
  // Before the general configuration a DL establish request is dropped unread, however short.
  EXPECT_EQ(post("1C"), kOk);
  expectErrors({});
  start();
  EXPECT_EQ(post("1C 00 00 00 00"), kOk);  // link 0, SAPI 0, CES 0
  expect({"00 01 7F"});                    // SABME, P = 1
  EXPECT_EQ(post(""), kFailed);
  expectErrors({4495});
  expectNothingHeld();
}

// Bound without conAtBnd, the first time or again, a link has not asked for its line. The peer's
// SABME shows the line up, and the connection that it starts is supervised as any other: T200
// repeats the unanswered I frame, and T203 polls the quiet peer.
TEST_F(Management, SupervisesAConnectionThatThePeerStartsOnALineNotAskedFor) {
  span().link.conAtBnd = 0;
  for (const bool rebound : {false, true}) {
    SCOPED_TRACE(rebound ? "bound again" : "bound");
    if (rebound) {
      startEstablished();
      EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_UNBIND), kConfirmed);
      EXPECT_EQ(act(QVL_ELMNT_PHY_LINK, QVL_ACTION_BIND), kConfirmed);
    } else {
      start();
    }
    onFrame("02 01 7F", {"02 01 73"}, {"ConInd"});  // SABME, P = 1; UA, F = 1
    send("A0");
    expect({"00 01 00 00 A0"});          // I, N(S) 0, N(R) 0, P = 0
    onTicks(kT200, {"00 01 00 01 A0"});  // T200: the I frame again, P = 1
    onFrame("00 01 01 03", {});          // RR, N(R) 1, F = 1
    onTicks(kT203, {"00 01 01 01"});     // T203: RR, N(R) 0, P = 1
    onFrame("00 01 01 03", {});          // RR, N(R) 1, F = 1
    expectLapdAlarms({{1, 3, 259}});     // established by the peer
  }
  expectErrors({});
}

}  // namespace
}  // namespace qvl::test
