// Requests that are made from inside an indication or an alarm.
#include "lapd/lapd_fixture.h"

namespace qvl::test {
namespace {

class Reentry : public LapdTest {
 protected:
  void onceOn(DatEvnt event, const std::function<void()>& action) {
    settle();
    told.hook = [event, action, done = false](const Told& what) mutable {
      if (what.event == event && !std::exchange(done, true)) action();
    };
  }
};

TEST_F(Reentry, UnbindsInsideAReleaseIndication) {
  config.addSpan({.side = Side::User, .terminals = 3});
  const std::vector<std::function<void()>> causes{
      [this] { receiveFrame("02 01 53"); }, [this] { receiveFrame("00 01 73"); },
      [this] { advanceTicks(8 * kT200); },
      [this] { control(QVL_ELMNT_GENERAL, BdCntrl{.action = QVL_ACTION_SHUTDOWN}); },
      [this] { setAlarm(true); }};
  for (const auto& cause : causes) {
    startEstablished();
    send("A0");
    onceOn(DatEvnt::DiscInd, [this] { unbind(); });
    cause();
    EXPECT_EQ(told.take().size(), 1U);
    EXPECT_NE(status(QVL_ELMNT_DLSAP).cfm.status, QVL_STATUS_OK);
  }
}

TEST_F(Reentry, UnbindsWithFramesWaitingForCredit) {
  span().link.maxOutFrms = 1;
  startEstablished();
  holdCredit();
  send("A0");
  send("A1");
  sendUnitData("B0", {.ces = kBroadcastCes});
  unbind();
  returnCredit();
  expect({"00 01 00 00 A0"});
}

TEST_F(Reentry, RequestsOnAnotherLinkInsideAnIndication) {
  config.addSpan({.side = Side::User, .terminals = 2});
  config.addSpan({.side = Side::Network});
  span().link.conAtBnd = 0;
  startEstablished();
  onceOn(DatEvnt::DiscInd, [this] { establish({.span = 1}); });
  setAlarm(true);
  expect({}, {"DiscInd 9"});  // CES 1 was never asked for
  expectFrames({"02 01 7F"}, 1);
}

TEST_F(Reentry, EstablishesInsideTheIndicationOfALostTei) {
  startEstablished();
  onceOn(DatEvnt::DiscInd, [this] { establish(); });
  onFrame("00 01 73", {"00 01 7F"}, {"DiscInd 1"});
  onFrame("00 01 73", {}, {"ConCfm"});
}

// Asked for again inside the indication of a lost line, the connection waits for the line, which
// is asked for once however many ask for it, and is established when the line is back.
TEST_F(Reentry, EstablishesInsideTheIndicationOfALostLine) {
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  startEstablished();
  onceOn(DatEvnt::DiscInd, [this] { establish(); });
  setAlarm(true);
  expect({}, {"DiscInd 9"});
  const std::vector<LineCode> commands = lineCommands.take();
  ASSERT_EQ(commands.size(), 1U);
  EXPECT_EQ(commands[0].code, QVL_L1_CMD_WAKE_UP);
  setAlarm(false);
  expect({"00 01 7F"});                 // SABME, P = 1
  onFrame("00 01 73", {}, {"ConCfm"});  // UA, F = 1
}

// Each of two connections asked for again inside that indication waits for the line: none sends its
// SABME onto the lost line, to give up before the line is back.
TEST_F(Reentry, EstablishesEachConnectionAskedForInsideTheIndicationOfALostLine) {
  config.addSpan({.side = Side::User, .terminals = 2}).span.mode = QVL_L1_MODE_WAKE_UP;
  startEstablished();
  establish({.ces = 1});
  onFrame("00 03 73", {"00 03 7F"}, {"ces 1: ConCfm"});  // SABME, P = 1, TEI 1; UA, F = 1
  settle();
  told.hook = [this](const Told& what) {
    if (what.event == DatEvnt::DiscInd) establish({.ces = what.ces});
  };
  setAlarm(true);
  expect({}, {"DiscInd 9", "ces 1: DiscInd 9"});
  told.hook = nullptr;
  const std::vector<LineCode> commands = lineCommands.take();
  ASSERT_EQ(commands.size(), 1U);
  EXPECT_EQ(commands[0].code, QVL_L1_CMD_WAKE_UP);

  lapdAlarms.take();
  onTicks(5 * kT200, {});
  expectLapdAlarms({});
  setAlarm(false);
  expect({"00 01 7F", "00 03 7F"});     // SABME, P = 1, TEI 0 and 1
  onFrame("00 01 73", {}, {"ConCfm"});  // UA, F = 1
  onFrame("00 03 73", {}, {"ces 1: ConCfm"});
}

TEST_F(Reentry, ReleasesInsideAResetIndication) {
  startEstablished();
  onceOn(DatEvnt::RstInd, [this] { release(); });
  onFrame("02 01 7F", {"02 01 73", "00 01 53"}, {"RstInd 0", "ConInd"});
  onFrame("00 01 73", {}, {"DiscCfm"});
}

TEST_F(Reentry, ReleasesInsideTheAlarmOfAnUnansweredEnquiry) {
  config.couple({.management = true});
  startEstablished();
  onTicks(kT203 + 3 * kT200, Patterns(4, "00 01 01 01"));
  lapdAlarms.hook = [this](const BdStaInd& usta) {
    if (usta.alarm.cause == QVL_Q921_CAUSE_N200) release();
  };
  onTicks(kT200, {"00 01 53"});
  onFrame("00 01 73", {}, {"DiscCfm"});
}

TEST_F(Reentry, SendsInsideTheTraceOfAFrameInOrder) {
  config.couple({.management = true});
  startEstablished();
  control(QVL_ELMNT_PHY_LINK,
          BdCntrl{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_TRACE});
  lapdTraces.hook = [this, done = false](const auto&) mutable {
    if (!std::exchange(done, true)) send("A1");
  };
  send("A0");
  expect({"00 01 00 00 A0", "00 01 02 00 A1"});
}

}  // namespace
}  // namespace qvl::test
