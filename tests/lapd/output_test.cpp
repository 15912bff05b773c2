// The order of frames under MAC credit.
#include "lapd/lapd_fixture.h"
#include "services/message/message.h"
#include "support/allocation_faults.h"
#include "support/error_capture.h"

namespace qvl::test {
namespace {

constexpr Dlc kBroadcast{.ces = kBroadcastCes};

class Output : public LapdTest {
 protected:
  Output() { config.addSpan({.side = Side::User, .terminals = 2}).link.maxOutFrms = 1; }

  void startWithoutCredit() {
    startEstablished();
    holdCredit();
    sendUnitData("FF");
    forget();
  }

  void expectOnePerCredit(const Patterns& sent) {
    for (const std::string& frame : sent) {
      returnCredit();
      expectFrames({frame});
    }
    returnCredit();
    expectFrames({});
  }
};

TEST_F(Output, SendsResponseCommandUnitDataAndInformationInThatOrder) {
  span().lapdSap.t203 = 5;
  startWithoutCredit();
  send("A0");
  sendUnitData("B0");
  receiveFrame("02 01 01 01");
  onTicks(5, {});
  expectOnePerCredit({"02 01 01 01", "00 01 01 01", "00 01 03 B0", "00 01 00 00 A0"});
}

TEST_F(Output, GivesTheConnectionsTurns) {
  startWithoutCredit();
  for (const char* message : {"A0", "A1", "A2"}) sendUnitData(message);
  sendUnitData("B0", {.ces = 1});
  expectOnePerCredit({"00 01 03 A0", "00 03 03 B0", "00 01 03 A1", "00 01 03 A2"});
}

TEST_F(Output, IsNotHeldUpByAConnectionThatMayNotSend) {
  startWithoutCredit();
  receiveFrame("00 01 05 00");  // RNR
  send("A0");
  sendUnitData("B0", kBroadcast);
  expectOnePerCredit({"00 FF 03 B0"});
}

TEST_F(Output, WritesOffAFrameThatIsNotConfirmedInTwoSeconds) {
  startWithoutCredit();
  sendUnitData("B0");
  onTicks(20, {});
  onTicks(1, {"00 01 03 B0"});
}

TEST_F(Output, AnswersDiscWithoutCredit) {
  startWithoutCredit();
  onFrame("02 01 53", {"02 01 73"}, {"DiscInd 9"});
  sendUnitData("B0");
  returnCredit();
  expect({});
  expectOnePerCredit({"00 01 03 B0"});
  returnCredit();
  expectErrors({4276});
}

// A poll answered while the answer waits for credit keeps its F bit whatever follows it.
TEST_F(Output, AnswersAPollWithFinalAfterALaterAcknowledgement) {
  startWithoutCredit();
  setFlow(DatFlcAction::Stop);
  receiveFrame("02 01 01 01");          // RR command, N(R) 0, P = 1: RNR, F = 1 held back
  setFlow(DatFlcAction::Start);         // ready again: RR, F = 0 held back in its place
  expectOnePerCredit({"02 01 01 01"});  // RR response, N(R) 0, F = 1
}

TEST_F(Output, KeepsAHeldBackFrameThatCannotBeBuilt) {
  startWithoutCredit();
  receiveFrame("02 01 01 01");
  {
    const AllocationFaults faults(1, AllocationFaults::kAllLater);
    returnCredit();
  }
  sendUnitData("B0");
  expect({"00 01 03 B0"});
  expectOnePerCredit({"02 01 01 01"});
}

// A frame that finds no memory is not sent, and the log says what it lacked: its message, or the
// buffer for its header, that of a command or of a response. T200 then repeats the command.
TEST_F(Output, ReportsAFrameThatFindsNoMemoryByWhatItLacked) {
  using Report = std::tuple<int, int, std::string>;  // code, value, text
  const Report noMessage{4103, kNoResources, "bdInsAdr(): SGetMsg failed\n"};
  const Report noBlock{59, 0, "SGetMsg:Failed in SAlloc"};
  struct Case {
    bool command;
    U32 allocation;
    std::vector<Report> reports;
  } const cases[] = {
      {true, 1, {noBlock, noMessage}},
      {true, 2, {{4104, kNoResources, "bdInsAdr(): SAddPstMsg failed\n"}}},
      {false, 1, {noBlock, noMessage}},
      {false, 2, {{4106, kNoResources, "bdInsAdr(): SAddPstMsg failed\n"}}},
  };
  span().lapdSap.t203 = 5;
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::Message() << each.command << " " << each.allocation);
    startEstablished();
    forget();
    Message poll = Message::create(kDefaultRegion, QVL_POOL_128, hex("02 01 01 01"));  // RR, P = 1
    {
      const AllocationFaults faults(each.allocation);
      if (each.command) {
        onTicks(5, {});  // T203: RR command, P = 1
      } else {
        LdLiMacDatInd(nullptr, 0, poll.release());  // RR response, F = 1
        expect({});
      }
    }
    std::vector<Report> reports;
    for (const ErrorBlock& block : takeErrors())
      reports.emplace_back(block.code, block.value, block.text);
    EXPECT_EQ(reports, each.reports);
    if (each.command) onTicks(kT200, {"00 01 01 01"});
  }
}

TEST_F(Output, SendsUnitDataThatWasQueuedWhileTheLineWasDown) {
  span().link.conAtBnd = 0;
  start();
  setAlarm(true);
  sendUnitData("B0", kBroadcast);
  sendUnitData("B1", kBroadcast);
  expectFrames({});
  setAlarm(false);
  expectFrames({"00 FF 03 B0", "00 FF 03 B1"});

  // Without a connect confirm, the next one starts the output.
  LdLiMacDiscInd(nullptr, 0, raw(L1DiscReason::Requested));
  sendUnitData("B2", kBroadcast);
  LdLiMacConInd(nullptr, 0);
  sendUnitData("B3", kBroadcast);
  expectFrames({"00 FF 03 B2", "00 FF 03 B3"});
}

using UnitData = LapdTest;

// Layer 3 withdraws the UI frames that still wait for the line and whose information begins with
// the octets it gives; the others keep their order. Octets that begin no frame, or that are longer
// than one, withdraw nothing; nor does a request for a connection that does not exist.
TEST_F(UnitData, WithdrawsWhatWaitsForTheLineAndBeginsWithTheGivenOctets) {
  span().link.conAtBnd = 0;
  start();
  setAlarm(true);
  for (const char* message : {"08 01 01 05", "08 01 02 05", "08 01 01 05 A1", "08 01"}) {
    sendUnitData(message, kBroadcast);
  }
  withdrawUnitData("08 01 01 05", kBroadcast);
  withdrawUnitData("08 01 02 05 A1 04", kBroadcast);
  withdrawUnitData("09", kBroadcast);
  withdrawUnitData("08 01 02 05", {.ces = 5});
  setAlarm(false);
  expectFrames({"00 FF 03 08 01 02 05", "00 FF 03 08 01"});  // UI, SAPI 0, TEI 127
  expectErrors({});
}

// Bound without conAtBnd, a link has heard nothing of its line. The network side's broadcast asks
// for it, as an establishment would, and goes out at its confirm, whether the line was up at the
// bind or is woken; it waited for good for a frame of the peer's. The next one, sent while the line
// is woken, waits with it: it went to the line still down, which dropped both.
TEST_F(UnitData, AsksForALineNotHeardOfSinceTheBind) {
  using Codes = std::vector<LineCode>;
  SpanConfig& network = config.addSpan({.side = Side::Network});
  network.link.conAtBnd = 0;
  network.span.mode = QVL_L1_MODE_WAKE_UP;
  for (const bool upAtBind : {true, false}) {
    SCOPED_TRACE(upAtBind ? "up at the bind" : "woken");
    lineIsUp = upAtBind;
    start();
    forget();
    sendUnitData("B0", kBroadcast);
    sendUnitData("B1", kBroadcast);
    if (upAtBind) {
      EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_CONNECTED}}));
    } else {
      expect({});
      EXPECT_EQ(lineCommands.take(), (Codes{{0, QVL_L1_CMD_WAKE_UP}}));
      setAlarm(false);
      EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_LINE_UP}}));
    }
    expect({"02 FF 03 B0", "02 FF 03 B1"});  // UI, SAPI 0, TEI 127
    EXPECT_EQ(lineCommands.take(), Codes{});
    expectLapdAlarms({});
  }
  expectErrors({});
}

// A line down at the bind refuses the connection that the broadcast asks for. The line carried
// none of the frames that wait for it, so the refusal drops none: they go out at its return, as
// they did before unit data asked for the line. The refusal was dropping them.
TEST_F(UnitData, WaitsForTheLinesReturnThroughARefusal) {
  using Codes = std::vector<LineCode>;
  config.addSpan({.side = Side::Network}).link.conAtBnd = 0;
  lineIsUp = false;
  start();
  forget();
  sendUnitData("B0", kBroadcast);
  EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_CONNECT_REFUSED}}));
  sendUnitData("B1", kBroadcast);  // the line is known to be down now: it is not asked for again
  expect({});
  EXPECT_EQ(lineStatus.take(), Codes{});
  setAlarm(false);
  EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_LINE_UP}}));
  expect({"02 FF 03 B0", "02 FF 03 B1"});  // UI, SAPI 0, TEI 127
  EXPECT_EQ(lineCommands.take(), Codes{});
  expectErrors({});
}

// A connect confirm of a line that is up already repeats what LAPD knows: a frame that waits for
// credit keeps its place, and the connection stays as it is.
TEST_F(Output, KeepsWhatWaitsThroughARepeatedConnectConfirm) {
  startWithoutCredit();
  send("A0");
  setAlarm(false);  // the host reports the line up once more
  expect({});
  expectOnePerCredit({"00 01 00 00 A0"});  // I, N(S) 0, N(R) 0
  expectLapdAlarms({});
  expectErrors({});
}

TEST_F(Output, HasItsCreditBackAfterARebind) {
  startWithoutCredit();
  control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_UNBIND});
  returnCredit();
  expectErrors({4275});
  control(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_BIND});
  establish();
  expect({"00 01 7F"});
}

}  // namespace
}  // namespace qvl::test
