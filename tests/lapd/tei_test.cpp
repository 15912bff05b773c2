// TEI management on both sides. A message is FC (user) or FE (network), FF 03 0F, Ri, type, Ai.
#include "lapd/lapd_fixture.h"
#include "lapd/lifetime.h"
#include "lapd/tei_management.h"
#include "services/system.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

const std::string kAsk = "FC FF 03 0F .. .. 01 FF";

class UserTei : public LapdTest {
 protected:
  UserTei() { config.addSpan({.side = Side::User, .autoTei = true}); }

  // The beginning of the network's answer to the last frame, an identity request.
  std::string answer() {
    const std::vector<Octets> sent = takeFrames();
    EXPECT_EQ(sent.size(), 1U);
    const Octets& ask = sent.at(0);
    EXPECT_TRUE(matchesPattern(ask, kAsk)) << toHex(ask);
    return "FE FF 03 0F " + toHex({ask.at(4), ask.at(5)});
  }

  void establishOnTei64() {
    establish();
    onFrame(answer() + " 02 81", {"00 81 7F"});
    onFrame("00 81 73", {}, {"ConCfm"});
  }

  // Variant 7: SAPI 0 and SAPI 16 share TEI 64, and both are established.
  void establishBothSapisOnTei64() {
    span().link.variant = 7;
    addPacketSap();
    start();
    onFrame(answer() + " 02 81", {});  // identity assigned, TEI 64, to both DLSAPs
    establish();
    expect({"00 81 7F"});                                    // SABME on SAPI 0, P = 1
    onFrame("00 81 73", {}, {"ConCfm"});                     // UA, F = 1
    onFrame("42 81 7F", {"42 81 73"}, {"sapi 16: ConInd"});  // SABME on SAPI 16; UA
  }

  void addPacketSap() {
    // Before SAPI 63, whose configuration brings the line up.
    span().otherLapdSaps.insert(span().otherLapdSaps.begin(), span().lapdSap);
    span().otherLapdSaps.front().sapi = QVL_Q921_SAPI_PACKET_X25;
  }
};

TEST_F(UserTei, IsAskedForCheckedAndRemoved) {
  start();
  establishOnTei64();
  onFrame("FE FF 03 0F 00 00 04 FF", {"FC FF 03 0F .. .. 05 81"});
  onFrame("FE FF 03 0F 00 00 04 83", {});
  onFrame("FE FF 03 0F 00 00 06 81", {}, {"DiscInd 1"});
  // Established by our SABME, then released with the TEI.
  const std::vector<BdStaInd> alarms = lapdAlarms.take();
  ASSERT_EQ(alarms.size(), 2U);
  EXPECT_EQ(alarms[0].alarm.cause, QVL_Q921_CAUSE_UA_F1);
  EXPECT_EQ(alarms[1].alarm.cause, QVL_Q921_CAUSE_RELEASED);
  EXPECT_EQ(alarms[1].dgn[QVL_Q921_DGN_TEI], 64);
  onFrame("02 81 7F", {});

  establishOnTei64();
  onFrame("FE FF 03 0F 12 34 02 81", {}, {"DiscInd 1"});  // given to another terminal
}

// An establishment asked for while our DISC awaits its answer follows the release that the
// network's removal of the TEI ends, as one asked for then: it asks once for a new TEI.
TEST_F(UserTei, AskedForDuringAReleaseThatARemovalEndsAsksForANewTei) {
  start();
  establishOnTei64();
  release();
  establish();
  expect({"00 81 53"});                                    // DISC, P = 1
  const std::string remove64 = "FE FF 03 0F 00 00 06 81";  // identity remove, Ai 64
  receiveFrame(remove64);
  const std::string assigned = answer() + " 02 83";  // identity assigned, Ai 65
  expect({}, {"DiscCfm"});
  onFrame(remove64, {});  // the network sends it twice
  onFrame(assigned, {"00 83 7F"});
  onFrame("00 83 73", {}, {"ConCfm"});
}

// The network gives our TEI to another terminal: every DLSAP that holds it lets it go.
TEST_F(UserTei, GivenToAnotherTerminalIsTakenFromEveryDlsap) {
  establishBothSapisOnTei64();
  onFrame("FE FF 03 0F 12 34 02 81", {}, {"DiscInd 1", "sapi 16: DiscInd 1"});  // Ri 1234
  onFrame("42 81 01 01", {});  // RR polls to TEI 64 on either SAPI are no longer ours
  onFrame("02 81 01 01", {});
}

// A TEI that the network assigns while the line is being connected starts no SABME, which the line
// would lose: the connection waits for the connect confirm, and then sends one.
TEST_F(UserTei, AssignedWhileTheLineConnectsIsEstablishedAtItsConfirm) {
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  start();
  establish();
  const std::string assigned = answer() + " 02 81";  // identity assigned, Ai 64
  setAlarm(true);                                    // the line goes, and is asked for again
  onFrame(assigned, {});
  onTicks(4 * kT200, {});  // nothing repeated, or given up, while the line connects
  setAlarm(false);
  expect({"00 81 7F"});                 // SABME, P = 1, TEI 64
  onFrame("00 81 73", {}, {"ConCfm"});  // UA, F = 1
  expectLapdAlarms({{1, 3, 258}});
  expectErrors({});
}

TEST_F(UserTei, IsAskedForN202Times) {
  start();
  establish();
  answer();
  onFrame("FE FF 03 0F 12 34 03 FF", {});  // a denial of another terminal's request
  onTicks(3 * kT202, {kAsk, kAsk}, {"DiscInd 1"});
  EXPECT_EQ(takeMacResets(), 3);
}

// The denial of our request ends it at once, whether it names the TEI denied or says that none is
// available; a denial that none is available, of another terminal's request, leaves ours alone.
TEST_F(UserTei, DeniedEndsTheRequestAtOnce) {
  for (const char* ai : {"81", "FF"}) {  // TEI 64; 127, none available
    SCOPED_TRACE(ai);
    start();
    establish();
    onFrame(answer() + " 03 " + ai, {}, {"DiscInd 1"});  // identity denied, our Ri
    onTicks(2 * kT202, {});
  }
  establishOnTei64();
  onFrame("FE FF 03 0F 12 34 03 FF", {});   // identity denied, Ri 1234, Ai 127
  onFrame("02 81 01 01", {"02 81 01 01"});  // RR command to TEI 64, P = 1: RR response, F = 1
  expectErrors({});
}

// Layer 3 is told that the establishment has failed, whether N202 requests go unanswered or the
// network denies the TEI, and the line's return starts it no more: a new request went out, and
// the TEI, if given, led to a SABME and a ConCfm that layer 3 had not asked for.
TEST_F(UserTei, NotGivenLeavesNoEstablishmentForTheLinesReturn) {
  using Codes = std::vector<LineCode>;
  for (const bool denied : {false, true}) {
    SCOPED_TRACE(denied ? "denied" : "unanswered");
    start();
    forget();
    establish();
    if (denied) {
      onFrame(answer() + " 03 81", {}, {"DiscInd 1"});  // identity denied, Ai 64
    } else {
      onTicks(3 * kT202, {kAsk, kAsk, kAsk}, {"DiscInd 1"});
      EXPECT_EQ(takeMacResets(), 3);
    }
    setAlarm(true);
    EXPECT_EQ(lineStatus.take(),
              (Codes{{0, QVL_L1_STA_LINE_DOWN}, {0, QVL_L1_STA_CONNECT_REFUSED}}));
    setAlarm(false);
    EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_LINE_UP}}));
    onTicks(4 * kT202, {});
    expectLapdAlarms({});
    EXPECT_EQ(takeMacResets(), 0);
  }
  expectErrors({});
}

TEST_F(UserTei, GoesIntoEveryFrameThatWaitedForIt) {
  start();
  establish();
  sendUnitData("B0");
  sendUnitData("B1");
  // Each request that finds no TEI asks for one; the answer to the last serves them all.
  const std::vector<Octets> asks = takeFrames();
  ASSERT_EQ(asks.size(), 3U);
  for (const Octets& ask : asks) EXPECT_TRUE(matchesPattern(ask, kAsk)) << toHex(ask);
  const Octets& last = asks.back();
  onFrame("FE FF 03 0F " + toHex({last.at(4), last.at(5)}) + " 02 81",
          {"00 81 7F", "00 81 03 B0", "00 81 03 B1"});
}

TEST_F(UserTei, IsAskedForAtT202WhenTheFirstRequestCannotBeBuilt) {
  for (const U32 failing : {1, 2}) {  // the message, and its octets
    start();
    forget();
    {
      const AllocationFaults faults(failing);
      LdUiDatConReq(nullptr, 0, 0, 0);
    }
    // Where the message itself cannot be had, the message services say so too.
    const std::vector<int> expected =
        failing == 1 ? std::vector<int>{59, 4444} : std::vector<int>{4445};
    EXPECT_EQ(takeErrorCodes(), expected);
    expectNothingHeld();
    onTicks(kT202, {kAsk});
  }
}

TEST_F(UserTei, CannotBeAskedForWithoutTheManagementDlsap) {
  span().otherLapdSaps.clear();
  start();
  establish();
  onTicks(3 * kT202, {}, {"DiscInd 1"});
  expectErrors({4451, 4451, 4451});
  expectNothingHeld();
}

TEST_F(UserTei, IsAskedForAgainByASecondConnection) {
  span().lapdSap.nmbCes = 2;
  start();
  establishOnTei64();
  establish({.ces = 1});
  forget();
  advanceTicks(kT202);
  onFrame(answer() + " 02 83", {"00 83 7F"});
  onFrame("FE FF 03 0F 00 00 04 FF", {"FC FF 03 0F .. .. 05 80 83"});
}

// Two connections of one DLSAP ask for their TEIs at once, and the random numbers would give both
// requests one Ri: the second takes the next, so that an identity assigned names one connection
// alone and no TEI goes to both (Q.921 5.3.2). Each is then established on its own TEI: 64 (81) for
// CES 0, 65 (83) for CES 1.
TEST_F(UserTei, TwoConnectionsAskingTogetherNeverShareAnRi) {
  span().lapdSap.nmbCes = 2;
  start();
  unsigned seed = 0;
  U16 ri = 0;
  for (;; ++seed) {
    seedRandom(seed);
    U16 second = 0;
    SRandom(&ri);
    SRandom(&second);
    if (ri == second) break;
  }
  seedRandom(seed);
  const auto octetsOf = [](U16 value) {
    return toHex({static_cast<U8>(value >> 8), static_cast<U8>(value & 0xFF)});
  };
  const std::string first = octetsOf(ri), second = octetsOf(static_cast<U16>(ri + 1));
  establish();
  expect({"FC FF 03 0F " + first + " 01 FF"});  // identity request, Ai 127
  establish({.ces = 1});
  expect({"FC FF 03 0F " + second + " 01 FF"});
  onFrame("FE FF 03 0F " + first + " 02 81", {"00 81 7F"});  // SABME, P = 1, TEI 64, for CES 0
  onFrame("00 81 73", {}, {"ConCfm"});
  onFrame("FE FF 03 0F " + second + " 02 83", {"00 83 7F"});  // for CES 1
  onFrame("00 83 73", {}, {"ces 1: ConCfm"});
}

TEST_F(UserTei, IsSharedByTheDlsapsOfAStrictLinkAcrossARetry) {
  span().link.variant = 7;
  addPacketSap();
  start();
  expect({kAsk});
  advanceTicks(kT202);
  onFrame(answer() + " 02 A1", {});
  onFrame("FE FF 03 0F 00 00 04 FF", {"FC FF 03 0F .. .. 05 A1"});
  onFrame("42 A1 7F", {"42 A1 73"}, {"sapi 16: ConInd"});
}

TEST_F(UserTei, CanBeAskedForByASharerOfARequestThatFailed) {
  span().link.variant = 7;
  addPacketSap();
  start();
  onTicks(3 * kT202, {kAsk, kAsk, kAsk});
  establish({.sapi = 16});
  expect({kAsk});
}

TEST_F(UserTei, IsAskedForAnewByADlsapAddedAfterTheLinkGotItsOwn) {
  span().link.variant = 7;
  start();
  onFrame(answer() + " 02 81", {});
  BdDlSapCfg packet = span().lapdSap;
  packet.sapi = QVL_Q921_SAPI_PACKET_X25;
  ASSERT_EQ(configure(packet), kConfirmed);
  setAlarm(false);
  expect({kAsk});
}

// Unit data on a link bound without conAtBnd asks for the line, which it has heard nothing of, so
// that its identity request goes out; the request waited for good on a line taken as down. A line
// down at the bind refuses the connection, and the request and the frame wait for its return,
// where the refusal dropped them.
TEST_F(UserTei, IsAskedForByUnitDataOnALineNotHeardOfSinceTheBind) {
  using Codes = std::vector<LineCode>;
  span().link.conAtBnd = 0;
  for (const bool upAtBind : {true, false}) {
    SCOPED_TRACE(upAtBind ? "up at the bind" : "down at the bind");
    lineIsUp = upAtBind;
    start();
    forget();
    sendUnitData("B0");
    if (upAtBind) {
      EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_CONNECTED}}));
    } else {
      EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_CONNECT_REFUSED}}));
      onTicks(3 * kT202, {});  // nothing is lost meanwhile, and nothing asked again
      setAlarm(false);
      EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_LINE_UP}}));
    }
    onFrame(answer() + " 02 81", {"00 81 03 B0"});  // identity assigned, TEI 64; UI, SAPI 0
    onTicks(kT202, {});
    expect({}, {});
    expectErrors({});
  }
}

// A line being woken carries nothing yet: the identity request waits for it, and T202 with it. T202
// ran on, so that the request and its repeats all went out when the line came up, and the network
// could give TEIs to Ris that no terminal waits for.
TEST_F(UserTei, IsAskedForOnceOnALineThatIsWoken) {
  using Codes = std::vector<LineCode>;
  span().link.conAtBnd = 0;
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  lineIsUp = false;
  start();
  forget();
  sendUnitData("B0");
  onTicks(2 * kT202, {});
  EXPECT_EQ(lineCommands.take(), Codes(5, {0, QVL_L1_CMD_WAKE_UP}));  // and at each tCon
  setAlarm(false);
  EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_LINE_UP}}));
  onFrame(answer() + " 02 81", {"00 81 03 B0"});  // identity assigned, TEI 64; UI, SAPI 0
  onTicks(kT202, {});
  expectErrors({});
}

// An identity request goes with the line. A strict terminal asks anew when the line returns, as
// one that has no TEI; it was left as if it had one, and the TEI it was given went unused. A
// standard one repeats the request when T202 runs out, which stands still while the line is away;
// T202 ran on while the line connected, and the request was given up before it came back.
TEST_F(UserTei, AskedForWhenTheLineGoesIsAskedForOnItsReturn) {
  using Codes = std::vector<LineCode>;
  for (const U8 variant : {14, 0}) {
    SCOPED_TRACE(static_cast<int>(variant));
    span().link.variant = variant;
    span().link.conAtBnd = variant == 0;  // the line is asked for all the while that it is away
    start();
    establish();
    expect({kAsk});
    lineStatus.take();
    setAlarm(true);
    onTicks(3 * kT202, {}, variant == 0 ? Texts{} : Texts{"DiscInd 9"});
    setAlarm(false);
    // With conAtBnd the line is asked for at once, and refused while it is away.
    Codes codes{{0, QVL_L1_STA_LINE_DOWN}, {0, QVL_L1_STA_LINE_UP}};
    if (variant == 0) codes.insert(codes.begin() + 1, {0, QVL_L1_STA_CONNECT_REFUSED});
    EXPECT_EQ(lineStatus.take(), codes);
    if (variant == 0) {
      onTicks(kT202 - 1, {});
      advanceTicks(1);
      const std::string assigned = answer() + " 02 81";  // identity assigned, TEI 64
      EXPECT_EQ(takeMacResets(), 1);
      onFrame(assigned, {"00 81 7F"});  // SABME
    } else {
      onFrame(answer() + " 02 81", {});
      establish();
      expect({"00 81 7F"});
    }
    onFrame("00 81 73", {}, {"ConCfm"});
    expectErrors({});
  }
}

// A line that is down already has carried nothing since, whatever the host reports: a strict
// terminal's identity request that waits for it waits on through a second report of its loss, with
// the frame that needs the TEI. The connection was released and asked anew at the line's return,
// beside the request that still waited, and the network gave a TEI to each.
TEST_F(UserTei, WaitsForTheLineThroughALossReportedAgain) {
  using Codes = std::vector<LineCode>;
  span().link.variant = 14;
  span().link.conAtBnd = 0;
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "lost");
    lineIsUp = !refused;
    start();
    forget();
    if (!refused) setAlarm(true);
    sendUnitData("B0");
    setAlarm(true);  // the loss, reported again
    setAlarm(false);
    const int first = refused ? QVL_L1_STA_CONNECT_REFUSED : QVL_L1_STA_LINE_DOWN;
    EXPECT_EQ(lineStatus.take(),
              (Codes{{0, first}, {0, QVL_L1_STA_LINE_DOWN}, {0, QVL_L1_STA_LINE_UP}}));
    onFrame(answer() + " 02 81", {"00 81 03 B0"});  // identity assigned, TEI 64; UI, SAPI 0
    onTicks(kT202, {});
    expect({}, {});
    expectErrors({});
  }
}

TEST_F(UserTei, IsLostWithTheLineUnlessTheLinkIsStrict) {
  span().link.conAtBnd = 0;
  for (const U8 variant : {0, 14}) {
    span().link.variant = variant;
    start();
    establishOnTei64();
    setAlarm(true);
    setAlarm(false);
    if (variant == 0) {
      establish();
      expect({kAsk}, {"DiscInd 1"});
    } else {
      expect({}, {"DiscInd 9"});
      onFrame("02 81 7F", {"02 81 73"}, {"ConInd"});
      LdLiMacDiscInd(nullptr, 0, raw(L1DiscReason::Requested));
      expect({}, {"DiscInd 1"});
    }
  }
}

TEST_F(UserTei, IsGivenUpWithAnUnansweredSabmeAndOnAStrictLinkDisc) {
  for (const U8 variant : {0, 7}) {
    span().link.variant = variant;
    start();
    establishOnTei64();
    release();
    onTicks(4 * kT200, Patterns(4, "00 81 53"), {"DiscCfm"});
    establish();
    if (variant == 0) {
      onTicks(4 * kT200, Patterns(4, "00 81 7F"), {"DiscInd 9"});
      establish();
    }
    expect({kAsk});
  }
}

TEST_F(UserTei, IsRemovedAfterTwoVerifies) {
  start();
  establishOnTei64();
  {
    const lapd::EntryGuard entry;
    lapd::MBDVrfyReq(0, 0, 0);
  }
  onTicks(2 * kT202, Patterns(2, "FC FF 03 0F 00 00 07 81"), {"DiscInd 1"});
}

// A verify that goes unanswered takes the TEI from every DLSAP of ours that holds it.
TEST_F(UserTei, IsRemovedFromEveryDlsapAfterTwoVerifies) {
  establishBothSapisOnTei64();
  {
    const lapd::EntryGuard entry;
    lapd::MBDVrfyReq(0, 0, 0);
  }
  // Identity verify, Ai 64, twice; no identity check request answers it.
  onTicks(2 * kT202, Patterns(2, "FC FF 03 0F 00 00 07 81"), {"DiscInd 1", "sapi 16: DiscInd 1"});
  onFrame("42 81 01 01", {});  // RR polls to TEI 64 on either SAPI are no longer ours
  onFrame("02 81 01 01", {});
}

// A terminal with several fixed TEIs gives one up when the network removes it.
TEST_F(LapdTest, RemovesAFixedTeiOfSeveral) {
  SpanConfig& span = config.addSpan({.side = Side::User, .terminals = 2});
  span.otherLapdSaps.push_back(span.lapdSap);
  span.otherLapdSaps.back().sapi = QVL_Q921_SAPI_MANAGEMENT;
  span.otherLapdSaps.back().nmbCes = 1;
  span.otherLapdSaps.back().tei[0] = QVL_Q921_TEI_BROADCAST;
  start();
  establish();
  onFrame("00 01 73", {"00 01 7F"}, {"ConCfm"});
  onFrame("FE FF 03 0F 00 00 06 01", {}, {"DiscInd 1"});  // remove TEI 0
  expectLapdAlarms({{1, 3, 258}, {1, 6, 13}, {1, 4, 263}});
  EXPECT_EQ(dlcStatus().dlcState, QVL_Q921_DLC_TEI_UNASSIGNED);
  onFrame("02 01 7F", {"02 01 1F"});  // SABME, P = 1: DM, F = 1
  // A fixed TEI is the terminal's own: layer 3, told of the removal, establishes on it again.
  establish();
  onFrame("00 01 73", {"00 01 7F"}, {"ConCfm"});
  expectErrors({});
}

const std::string kCheck64 = "FE FF 03 0F 00 00 04 81";
const std::string kCheck65 = "FE FF 03 0F 00 00 04 83";
const std::string kCheckAll = "FE FF 03 0F 00 00 04 FF";
const std::string kRemove64 = "FE FF 03 0F 00 00 06 81";
const std::string kHere64 = "FC FF 03 0F 56 78 05 81";
const std::string kHere65 = "FC FF 03 0F 9A BC 05 83";
// The denial of an identity request with Ri 1234: no TEI is left.
const std::string kDenied = "FE FF 03 0F 12 34 03 FF";

class NetworkTei : public LapdTest {
 protected:
  NetworkTei() { config.addSpan({.multipoint = true, .terminals = 2, .autoTei = true}); }

  // To an identity request with Ri 1234: "02 81" assigns TEI 64, "03 FF" denies any.
  void expectAnswer(const std::string& typeAndAi, Where where = Where::current()) {
    onFrame("FC FF 03 0F 12 34 01 FF", {"FE FF 03 0F 12 34 " + typeAndAi}, {}, where);
  }
  void expectAssigned(const std::string& ai, Where where = Where::current()) {
    expectAnswer("02 " + ai, where);
  }

  void startWithTwoTerminals() {
    start();
    expectAssigned("81");
    expectAssigned("83");
    onFrame("00 81 7F", {"00 81 73"}, {"ConInd"});
    forget();
  }

  // Only TEIs 125 and 126 are left, and both are assigned; an audit comes every 50 ticks.
  void startAuditingTheLastTwo() {
    span().link.lowDynTei = span().lapdSap.tei[0] = 125;
    span().lapdSap.tei[1] = 126;
    span().link.teiAudTmr = 50;
    start();
    expectAssigned("FB");
    expectAssigned("FD");
  }
};

// With no TEI left the TEIs held are checked too, all by one request.
TEST_F(NetworkTei, IsDeniedWhenChosenOrWhenNoneIsLeft) {
  span().link.lowDynTei = span().lapdSap.tei[0] = 125;
  span().lapdSap.tei[1] = 126;
  start();
  onFrame("FC FF 03 0F 12 34 01 8D", {kDenied});  // 70
  onFrame("FC FF 03 0F 12 34 01 15", {});         // 10
  expectAssigned("FB");
  expectAssigned("FD");
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied, kCheckAll});
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied});  // while it runs
}

// Q.921 5.3.5.2: a TEI that one terminal answers for is in use, and one that two answer for is
// removed. Only a TEI that nobody answers for is asked for again, and it is freed when nobody
// answers then either.
TEST_F(NetworkTei, IsJudgedByTheAnswersOfTwoPasses) {
  struct Case {
    int first, second;  // answers; -1: there is no second pass
    bool removed, freed;
  };
  for (const Case each :
       {Case{2, -1, true, true}, Case{1, -1, false, false}, Case{0, 1, false, false},
        Case{0, 2, true, true}, Case{0, 0, false, true}}) {
    SCOPED_TRACE(std::to_string(each.first) + ", " + std::to_string(each.second));
    startWithTwoTerminals();
    onFrame("FC FF 03 0F 00 00 07 81", {kCheck64});
    for (int answer = 0; answer < each.first; ++answer) receiveFrame(kHere64);
    if (each.second >= 0) onTicks(kT201, {kCheck64});
    for (int answer = 0; answer < each.second; ++answer) receiveFrame(kHere64);
    onTicks(kT201, Patterns(each.removed ? 2 : 0, kRemove64), Texts(each.freed, "DiscInd 1"));
    expectLapdAlarms(std::vector<Alarm>(each.freed, {1, 4, 8}));
    // TEI 65 is held too, and no connection serves any other. A denial checks both.
    const Patterns answer =
        each.freed ? Patterns{"FE FF 03 0F 12 34 02 81"} : Patterns{kDenied, kCheckAll};
    onFrame("FC FF 03 0F 12 34 01 FF", answer);
  }
}

// A terminal answers once for each TEI that it holds, however often it names one: once for each
// DLSAP that has it.
TEST_F(NetworkTei, TakesEachTeiOfAnAnswerOnce) {
  startWithTwoTerminals();
  onFrame("FC FF 03 0F 00 00 07 80 83", {kCheck64, kCheck65});  // identity verify, TEIs 64 and 65
  receiveFrame("FC FF 03 0F 56 78 05 80 82 81");                // check response: 64, 65, 64
  onTicks(kT201, {});  // both are in use: neither is asked for again, nor removed
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied, kCheckAll});
}

// The line's loss took the second pass's answer. The check waits for the line, and its return
// starts the pass again with its request: without that the pass ran out unanswered, and freed the
// TEI of a terminal that keeps it.
TEST_F(NetworkTei, CheckCutShortByTheLineIsAskedForAgain) {
  startWithTwoTerminals();
  onFrame("FC FF 03 0F 00 00 07 83", {kCheck65});  // identity verify, TEI 65
  onTicks(kT201, {kCheck65});                      // nobody answers: the second pass
  setAlarm(true);
  expect({}, {"DiscInd 9"});  // the connection on TEI 64, whose TEI a check of its own now asks for
  expectLapdAlarms({{1, 4, 263}});
  onTicks(2 * kT201, {});  // while the line is being connected again, the checks wait
  setAlarm(false);
  expect({kCheckAll});
  receiveFrame(kHere64);
  receiveFrame(kHere65);
  onTicks(kT201, {});
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied, kCheckAll});  // both are held still
}

// The TEIs that a denial checks join the check of TEI 65 under way, whose request asked for none of
// them: that pass is not one of their two. The terminal on TEI 64 lost the first request for it,
// and answers the second; without this, TEI 64 was freed after one request, and its connection
// with it.
TEST_F(NetworkTei, JoiningACheckUnderWayIsAskedForTwice) {
  startWithTwoTerminals();
  onFrame("FC FF 03 0F 00 00 07 83", {kCheck65});  // identity verify, TEI 65: its check
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied});   // none is left: the TEIs held join the check
  receiveFrame(kHere65);
  onTicks(kT201, {kCheckAll});  // TEI 65 is in use; those that joined are asked for
  onTicks(kT201, {kCheckAll});  // nobody answered: they are asked for again
  receiveFrame(kHere64);
  onTicks(kT201, {});
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied, kCheckAll});  // both are held still
}

// The terminal on TEI 64 has lost it and asks again while the network still holds it. TEI 66 is
// free, but with no connection for it each SABME of the terminal's would be answered with DM: the
// request is denied, and the denial checks the TEIs held. The terminal on TEI 65 answers each pass;
// none answers for TEI 64, which is freed for the next request.
TEST_F(NetworkTei, IsGivenOnlyWhereAConnectionServesIt) {
  startWithTwoTerminals();
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied, kCheckAll});
  receiveFrame(kHere65);
  onTicks(kT201, {kCheckAll});  // TEI 64 and those that nobody holds, asked for again together
  receiveFrame(kHere65);
  onTicks(kT201, {}, {"DiscInd 1"});  // the connection on TEI 64 goes with it
  expectLapdAlarms({{1, 4, 8}});
  expectAssigned("81");
  onFrame("00 81 7F", {"00 81 73"}, {"ConInd"});  // SABME on TEI 64; UA
}

// A terminal whose identity assigned was lost asks again. The network holds the TEI for nobody, and
// its connection never fails, so only the check that the denial starts frees it.
TEST_F(NetworkTei, LostWithItsAssignmentIsFreedByTheCheckOfADenial) {
  start();
  expectAssigned("81");
  expectAssigned("83");  // and lost on the way
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied, kCheckAll});
  receiveFrame(kHere64);
  onTicks(kT201, {kCheckAll});
  receiveFrame(kHere64);
  onTicks(kT201, {});  // TEI 65 is freed; it had no connection up
  expectAssigned("83");
  onFrame("00 83 7F", {"00 83 73"}, {"ces 1: ConInd"});  // SABME on TEI 65; UA
}

TEST_F(NetworkTei, ChecksGoOnAfterARemoval) {
  startWithTwoTerminals();
  const std::string check65 = "FE FF 03 0F 00 00 04 83";
  onFrame("FC FF 03 0F 00 00 07 80 83", {kCheck64, check65});
  receiveFrame(kHere64);
  receiveFrame(kHere64);
  onTicks(kT201, {kRemove64, kRemove64, check65}, {"DiscInd 1"});
  onTicks(kT201, {});
  expectAssigned("81");
  expectAssigned("83");
}

// A UA to the group TEI on an unbound DLSAP starts a check of all TEIs. Another while it runs asks
// nobody again: each terminal would answer twice, as two terminals on one TEI.
TEST_F(NetworkTei, IsCheckedByOneRequestAtATime) {
  startWithTwoTerminals();
  control(QVL_ELMNT_DLSAP, BdCntrl{.action = QVL_ACTION_UNBIND});
  expectAssigned("81");
  onFrame("02 FF 73", {kCheckAll});
  for (int again = 0; again < 2; ++again) onFrame("02 FF 73", {});
  receiveFrame(kHere64);        // the terminal on TEI 64 answers the one request
  onTicks(kT201, {kCheckAll});  // TEI 64 is in use; the others are asked for again
  onTicks(kT201, {});
  expectAssigned("83");
}

TEST_F(NetworkTei, IsCheckedAfterAnUnsolicitedUaAndAfterTheLineComesBack) {
  startWithTwoTerminals();
  onFrame("02 81 73", {kCheck64});
  EXPECT_EQ(dlcStatus(64).dlcState, QVL_Q921_DLC_ESTABLISHED);

  span().link.conAtBnd = 0;
  start();
  establish();
  setAlarm(true);
  forget();
  setAlarm(false);
  expect({kCheckAll});
}

TEST_F(NetworkTei, IsAuditedPeriodically) {
  startAuditingTheLastTwo();
  onTicks(50, {kCheckAll});
  onTicks(kT201, {kCheckAll});
  receiveFrame("FC FF 03 0F 00 00 05 FB");
  onTicks(kT201, {});
  expectAssigned("FD");
  onTicks(30, {kCheckAll});
}

// An audit that finds every TEI under check starts none, and the checks still come to an end.
TEST_F(NetworkTei, JudgesTheChecksThatAnAuditFindsRunning) {
  startAuditingTheLastTwo();
  const Patterns checks{"FE FF 03 0F 00 00 04 FB", "FE FF 03 0F 00 00 04 FD"};
  onTicks(45, {});
  onFrame("FC FF 03 0F 00 00 07 FA FD", checks);  // verify 125 and 126
  onTicks(5, {});                                 // the audit
  onTicks(kT201, {kCheckAll});
}

// An audit that finds a check running sends nothing: TEI 126 joins the check, and is asked for at
// its next pass, where each TEI not under check had a request of its own.
TEST_F(NetworkTei, AuditJoinsTheCheckThatItFindsRunning) {
  startAuditingTheLastTwo();
  onTicks(45, {});
  onFrame("FC FF 03 0F 00 00 07 FB", {"FE FF 03 0F 00 00 04 FB"});  // verify 125; check
  receiveFrame("FC FF 03 0F 00 00 05 FB");
  onTicks(5, {});                                   // the audit
  onTicks(kT201 - 5, {"FE FF 03 0F 00 00 04 FD"});  // 125 is in use; 126 is asked for
  receiveFrame("FC FF 03 0F 00 00 05 FD");
  onTicks(kT201, {});
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied, kCheckAll});  // both are held still
}

// TEI 126 is free when the audit checks every TEI, and given while the check runs. Its terminal
// never saw the check request, so the check does not judge it: freed, it would be given again to
// the next terminal that asks, and two terminals would share it.
TEST_F(NetworkTei, GivenDuringACheckStaysWithItsTerminal) {
  span().link.lowDynTei = span().lapdSap.tei[0] = 125;
  span().lapdSap.tei[1] = 126;
  span().link.teiAudTmr = 50;
  start();
  expectAssigned("FB");
  onTicks(50, {kCheckAll});                     // check request, all TEIs
  receiveFrame("FC FF 03 0F 00 00 05 FB");      // check response, TEI 125
  onTicks(kT201, {"FE FF 03 0F 00 00 04 FD"});  // the second pass, for 126
  expectAssigned("FD");
  onTicks(kT201, {});
  onFrame("FC FF 03 0F 12 34 01 FF", {kDenied, kCheckAll});  // none is left
}

// A DISC for a released connection draws DM alone: it ends nothing, and checks no TEI.
TEST_F(NetworkTei, IsNotCheckedForADiscOnAReleasedConnection) {
  startWithTwoTerminals();
  onFrame("00 83 53", {"00 83 1F"});  // DISC, P = 1, TEI 65; DM, F = 1
  onTicks(kT201, {});
}

// The unbind frees the TEIs that terminals still hold: on the line's return every terminal is told
// to let its TEI go before TEI 64 is given again.
TEST_F(NetworkTei, ServesAgainAfterARebind) {
  startWithTwoTerminals();
  control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_UNBIND});
  control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_BIND});
  const std::string removeAll = "FE FF 03 0F 00 00 06 FF";  // identity remove, Ai 127
  expect({removeAll, removeAll});
  expectAssigned("81");
  onFrame("00 81 7F", {"00 81 73"}, {"ConInd"});
}

// The removes that an unbind owes go out before any TEI is given again: a second unbind before the
// line returns owes them still, and an identity request heard while the line connects is answered
// after them, so that they cannot take the TEI from the terminal that it is given to.
TEST_F(NetworkTei, OwesTheRemovesOfARebindUntilTheyGo) {
  const std::string removeAll = "FE FF 03 0F 00 00 06 FF";  // identity remove, Ai 127
  struct Case {
    int unbinds;
    bool asked;  // an identity request, Ri 1234, comes while the line connects
    Patterns sent;
  };
  for (const Case& each : {Case{2, false, {removeAll, removeAll}},
                           Case{1, true, {removeAll, removeAll, "FE FF 03 0F 12 34 02 81"}}}) {
    SCOPED_TRACE(std::to_string(each.unbinds) + (each.asked ? ", asked" : ""));
    span().span.mode = QVL_L1_MODE_WAKE_UP;
    lineIsUp = true;
    startWithTwoTerminals();
    lineIsUp = false;  // from the next bind the line is woken, and up when the alarm clears
    for (int unbind = 0; unbind < each.unbinds; ++unbind) {
      control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_UNBIND});
      control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_BIND});
    }
    if (each.asked) onFrame("FC FF 03 0F 12 34 01 FF", {});
    setAlarm(false);
    expect(each.sent);
  }
}

// Removes that wait for credit when the line goes, when the link is unbound again, or when the
// management DLSAP itself is unbound or deleted, go with the queue: they are owed still, and go out
// when the line is next up, or before the answer to the next identity request. They were not sent
// again. A line that comes up while there is no management DLSAP to send them on leaves them owed:
// they were given up, each with an error block, and the next terminal given a TEI could share it
// with one that kept it.
TEST_F(NetworkTei, OwesTheRemovesOfARebindThatGoWithTheQueue) {
  const std::string removeAll = "FE FF 03 0F 00 00 06 FF";  // identity remove, Ai 127
  const auto rebind = [this] {
    control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_UNBIND});
    control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_BIND});
  };
  enum class Road { LineLost, LinkUnbound, ManagementUnbound, ManagementDeleted };
  span().link.maxOutFrms = 1;
  for (const Road road :
       {Road::LineLost, Road::LinkUnbound, Road::ManagementUnbound, Road::ManagementDeleted}) {
    SCOPED_TRACE(static_cast<int>(road));
    startWithTwoTerminals();
    holdCredit();
    rebind();
    expect({removeAll});  // the second waits for the credit of the first
    holdCredit(false);
    switch (road) {
      case Road::LineLost:
        setAlarm(true);
        returnCredit();
        setAlarm(false);
        // The line's loss released the connections of TEIs 64 and 65, whose checks wait for it.
        expect({removeAll, removeAll, kCheckAll});
        expectAssigned("81");
        break;
      case Road::LinkUnbound:
        rebind();
        expect({removeAll, removeAll});
        expectAssigned("81");
        break;
      case Road::ManagementUnbound:
        control(QVL_ELMNT_DLSAP,
                BdCntrl{.action = QVL_ACTION_UNBIND, .sapi = QVL_Q921_SAPI_MANAGEMENT});
        configure(span().otherLapdSaps.at(0));  // binds it again
        returnCredit();
        expect({});
        onFrame("FC FF 03 0F 12 34 01 FF", {removeAll, removeAll, "FE FF 03 0F 12 34 02 81"});
        break;
      case Road::ManagementDeleted:
        control(QVL_ELMNT_DLSAP,
                BdCntrl{.action = QVL_ACTION_UNBIND, .sapi = QVL_Q921_SAPI_MANAGEMENT});
        control(QVL_ELMNT_DLSAP, BdCntrl{.action = QVL_ACTION_DELETE,
                                         .subAction = QVL_SUBACTION_ELEMENT,
                                         .sapi = QVL_Q921_SAPI_MANAGEMENT});
        returnCredit();
        rebind();  // the line is up again, with nothing to send the removes on
        expect({});
        configure(span().otherLapdSaps.at(0));
        onFrame("FC FF 03 0F 12 34 01 FF", {removeAll, removeAll, "FE FF 03 0F 12 34 02 81"});
        break;
    }
    expectErrors({});
  }
}

// Removes owed that cannot be built, for want of memory, at the line's return or at an identity
// request, stay owed, and the request goes unanswered until they have gone: given first, its TEI
// would be taken from the terminal by the removes that follow.
TEST_F(NetworkTei, OwesTheRemovesOfARebindThatCouldNotBeBuilt) {
  const std::string removeAll = "FE FF 03 0F 00 00 06 FF";  // identity remove, Ai 127
  const std::string request = "FC FF 03 0F 12 34 01 FF";    // identity request, Ri 1234
  span().link.conAtBnd = 0;  // the line is up, and LAPD hears of it when the test says so
  startWithTwoTerminals();
  control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_UNBIND});
  control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_BIND});
  {
    const AllocationFaults faults(1, 2);  // the messages of both removes
    LdLiMacConCfm(nullptr, 0);
  }
  EXPECT_EQ(takeErrorCodes(), (std::vector<int>{59, 4444, 59, 4444}));
  expect({});

  // What a received frame takes on its way to TEI management: an identity verify for Ai 127,
  // which nothing answers, takes as much as the request.
  U32 received = 0;
  {
    const AllocationFaults counter(0);
    onFrame("FC FF 03 0F 00 00 07 FF", {});
    received = counter.allocations();
  }
  {
    const AllocationFaults faults(received + 1);  // the first remove's message
    onFrame(request, {removeAll});
  }
  EXPECT_EQ(takeErrorCodes(), (std::vector<int>{59, 4444}));
  onFrame(request, {removeAll, removeAll, "FE FF 03 0F 12 34 02 81"});
  expectErrors({});
}

}  // namespace
}  // namespace qvl::test
