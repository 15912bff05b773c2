// Establishing, releasing and re-establishing a connection.
#include "lapd/lapd_fixture.h"
#include "services/message/message.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

using Establishment = LapdTest;

TEST_F(Establishment, IsConfirmedAndReleased) {
  start();
  establish();
  expect({"00 01 7F"});                 // SABME, P = 1
  onFrame("00 01 73", {}, {"ConCfm"});  // UA, F = 1
  establish();
  expect({}, {"ConCfm"});
  release();
  expect({"00 01 53"});  // DISC, P = 1
  onFrame("00 01 73", {}, {"DiscCfm"});
  expectLapdAlarms({{1, 3, 258}, {1, 4, 263}});
  onTicks(2 * kT203, {});
  expectErrors({});
}

// The broadcast connection carries unit data only: it is never established.
TEST_F(Establishment, IsRefusedForTheBroadcastConnection) {
  start();
  establish({.ces = kBroadcastCes});
  expect({});
  expectErrors({4208});  // invalid CES
  onTicks(kT200, {});
  expectLapdAlarms({});
}

TEST_F(Establishment, ComesFromThePeerOnTheNetworkSideModulo8) {
  config.addSpan({.side = Side::Network}).lapdSap.modulus = 8;
  start();
  onFrame("00 01 3F", {"00 01 73"}, {"ConInd"});  // SABM
  send("A0");
  expect({"02 01 00 A0"});
  onFrame("00 01 30 B0", {"00 01 31"}, {"DatInd B0"});  // N(R) 1, P = 1, N(S) 0; RR, F = 1
  onFrame("00 01 53", {"00 01 73"}, {"DiscInd 9"});
  expectLapdAlarms({{1, 3, 259}, {1, 4, 263}});
  establish();
  expect({"02 01 3F"});
}

TEST_F(Establishment, IsGivenUpAfterN200Repeats) {
  start();
  establish();
  onTicks(4 * kT200 - 1, Patterns(4, "00 01 7F"));
  onTicks(1, {}, {"DiscInd 9"});
  expectLapdAlarms({{1, 15, 260}});
  EXPECT_EQ(takeMacResets(), 0);
}

// Layer 3 asking again while the SABME awaits its answer changes nothing on the line: T200 goes on
// repeating it, the repetitions are still counted from the first SABME, and N200 ends them.
TEST_F(Establishment, AskedForAgainWhileAwaitedGoesOnWithTheSameAttempt) {
  start();
  establish();
  expect({"00 01 7F"});          // SABME, P = 1
  onTicks(kT200, {"00 01 7F"});  // first repetition
  establish();
  expect({});
  onTicks(3 * kT200 - 1, Patterns(2, "00 01 7F"));  // second and third
  onTicks(1, {}, {"DiscInd 9"});                    // N200 reached at the fourth expiry
  expectLapdAlarms({{1, 15, 260}});
  expectErrors({});
}

TEST_F(Establishment, IsRepeatedAfterAMacResetOnlyWhenReestablishing) {
  startEstablished();
  reset();
  onTicks(kT200, {"00 01 7F", "00 01 7F"});
  release();
  onTicks(3 * kT200, {"00 01 53", "00 01 53"}, {"DiscCfm"});
  EXPECT_EQ(takeMacResets(), 4);
}

// Each state's answer to each U frame.
TEST_F(Establishment, AnswersUnnumberedFramesByState) {
  enum State : U8 { NoTei, Establishing, Up, Releasing, Again = 5, Pending, Released = 8 };
  struct Case {
    State from;
    const char* frame;
    Patterns sent;
    Texts told;
    State to;
    U8 variant = 0;
  };
  const char* sabme = "02 01 7F";
  const char* disc = "02 01 53";
  const char* uaF0 = "00 01 63";
  const char* uaF1 = "00 01 73";
  const char* dmF0 = "00 01 0F";
  const char* dmF1 = "00 01 1F";
  const char* frmr = "00 01 87 00 00 00 00 01";
  const Patterns ua{"02 01 73"};
  const Patterns dm{"02 01 1F"};
  const Patterns ourSabme{"00 01 7F"};
  const std::vector<Case> cases{
      {NoTei, sabme, dm, {}, NoTei},
      {NoTei, sabme, {}, {}, NoTei, 7},
      {NoTei, uaF1, {}, {}, NoTei},
      {Released, sabme, ua, {"ConInd"}, Up},
      {Released, disc, dm, {}, Released},
      {Released, uaF1, {}, {"DiscInd 1"}, NoTei},
      {Released, dmF0, ourSabme, {}, Establishing},
      {Released, dmF1, {}, {}, Released},
      // Q.921 5.5.4: a released link discards other frames, a poll with P = 1 among them
      {Released, "02 01 00 01 A0", {}, {}, Released},  // I command, P = 1
      {Released, "02 01 01 01", {}, {}, Released},     // RR command, P = 1
      {Establishing, sabme, ua, {}, Establishing},
      {Establishing, disc, dm, {"DiscInd 9"}, Released},
      {Establishing, uaF0, {}, {}, Establishing},
      {Establishing, uaF0, {}, {"DiscInd 1"}, NoTei, 14},
      {Establishing, dmF0, {}, {}, Establishing},
      {Establishing, dmF1, {}, {"DiscInd 9"}, Released},
      {Up, sabme, ua, {"RstInd 0", "ConInd"}, Up},
      {Up, disc, ua, {"DiscInd 9"}, Released},
      {Up, uaF1, {}, {"DiscInd 1"}, NoTei},
      {Up, dmF0, ourSabme, {}, Again},
      {Up, dmF0, {}, {}, Up, 13},
      {Up, dmF1, {}, {}, Up},
      {Up, frmr, ourSabme, {}, Again},
      {Releasing, sabme, dm, {}, Releasing},
      {Releasing, disc, ua, {}, Releasing},
      {Releasing, dmF1, {}, {"DiscCfm"}, Released},
      {Again, sabme, ua, {}, Again},
      {Again, uaF1, {}, {"RstInd 1", "ConInd"}, Up},
      {Again, disc, dm, {"DiscInd 9"}, Released},
      {Again, frmr, {}, {}, Again},
      {Pending, sabme, ua, {}, Pending},
      {Pending, uaF1, {"00 01 53"}, {}, Releasing},
      {Pending, dmF1, {}, {"DiscCfm"}, Released},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.frame) + " in state " + std::to_string(each.from));
    span().link.variant = each.variant;
    startEstablished();
    if (each.from == NoTei) receiveFrame(uaF1);
    if (each.from == Released || each.from == Establishing) receiveFrame(disc);
    if (each.from == Establishing) establish();
    if (each.from == Again || each.from == Pending) reset();
    if (each.from == Releasing || each.from == Pending) release();
    ASSERT_EQ(dlcStatus().dlcState, each.from);
    forget();
    onFrame(each.frame, each.sent, each.told);
    EXPECT_EQ(dlcStatus().dlcState, each.to);
  }
}

TEST_F(Establishment, ByThePeerKeepsTheUnsentFramesExceptOnVariant13) {
  span().lapdSap.k = 1;
  for (const U8 variant : {0, 13}) {
    span().link.variant = variant;
    startEstablished();
    send("A0");
    send("A1");
    forget();
    Patterns sent{"02 01 73"};
    if (variant == 0) sent.emplace_back("00 01 00 00 A1");
    onFrame("02 01 7F", sent, {"RstInd 0", "ConInd"});
  }
}

// Q.921 5.5.1.3: a SABME that crosses ours while we re-establish is answered, and the
// re-establishment completes with the UA to ours, which sends what was queued meanwhile.
TEST_F(Establishment, ThatCrossesThePeersSendsWhatWasQueuedMeanwhile) {
  startEstablished();
  reset();
  send("A0");
  send("A1");
  onFrame("02 01 7F", {"00 01 7F", "02 01 73"});  // our SABME, P = 1; UA, F = 1 to the peer's
  onFrame("00 01 73", {"00 01 00 00 A0", "00 01 02 00 A1"}, {"RstInd 1", "ConInd"});
}

// The UA to our own SABME, after the peer's crossed SABME, ends the wait of the re-establishment,
// and of a release that waits for it. Taken for a stray UA on the established link, it would
// release the connection at once and give up the TEI; with a release waiting, layer 3 would hear
// of the connection as re-established, and then have its loss confirmed.
TEST_F(Establishment, ReestablishingCrossedByThePeersSabmeAwaitsTheUaToOurs) {
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "with a release waiting" : "re-establishing");
    startEstablished();
    reset();
    if (released) release();
    expect({"00 01 7F"});               // SABME, P = 1
    onFrame("02 01 7F", {"02 01 73"});  // SABME, P = 1: UA, F = 1
    if (released) {
      onFrame("00 01 73", {"00 01 53"});  // UA, F = 1: DISC, P = 1
      onFrame("00 01 73", {}, {"DiscCfm"});
      expectLapdAlarms({{1, 4, 263}});
    } else {
      onFrame("00 01 73", {}, {"RstInd 1", "ConInd"});
      onTicks(kT203, {"00 01 01 01"});  // RR, N(R) 0, P = 1: still established
      expectLapdAlarms({});
    }
    expectErrors({});
  }
}

// Once T200 has replaced the SABME of the re-establishment with the DISC of the release that
// waited for it, the peer's commands meet our DISC and are answered as during any release: its
// SABME with DM, which the peer that our DISC has released ignores, and its DISC with UA, the
// release going on until the peer answers ours. A UA to the SABME, or a release at the peer's
// DISC, would make the peer's answer meet a released link and be taken for another terminal's.
TEST_F(Establishment, CommandsCrossingTheDiscOfAWaitingReleaseAreAnsweredAsDuringARelease) {
  for (const bool disc : {false, true}) {
    SCOPED_TRACE(disc ? "DISC" : "SABME");
    startEstablished();
    reset();
    release();
    expect({"00 01 7F"});          // SABME, P = 1
    onTicks(kT200, {"00 01 53"});  // DISC, P = 1
    if (disc) {
      onFrame("02 01 53", {"02 01 73"});  // DISC, P = 1: UA, F = 1
      onFrame("00 01 73", {});            // UA, F = 1, to our DISC or to our SABME
      onTicks(kT200, {"00 01 53"});       // DISC, P = 1
    } else {
      onFrame("02 01 7F", {"02 01 1F"});  // SABME, P = 1: DM, F = 1
    }
    onFrame("00 01 1F", {}, {"DiscCfm"});  // DM, F = 1
    expectLapdAlarms({{1, 4, 263}});
    expectErrors({});
  }
}

TEST_F(Establishment, ByThePeerIsRefusedAfterReason3AndAnsweredWithRnrWhileBusy) {
  start();
  release(3);
  onFrame("02 01 7F", {"02 01 1F"}, {"DiscCfm"});
  release(0);
  setFlow(DatFlcAction::Stop);
  onFrame("02 01 7F", {"02 01 73", "02 01 05 00", "02 01 05 00"}, {"DiscCfm", "ConInd"});
}

// Layer 3 keeps a deleted link for its last calls, but does not want it back once it is released:
// the connection stays up, its release by the peer is indicated, and only then is the peer's SABME
// refused. Asking for the link again withdraws the refusal, whether the link is up or released.
TEST_F(Establishment, ByThePeerIsRefusedOnceReleasedAfterReason5) {
  startEstablished();
  release(raw(DatRelReqReason::RefuseOnceReleased));
  expect({});
  send("08 01 01 7D");
  expect({"00 01 00 00 08 01 01 7D"});  // I, N(S) 0 N(R) 0: the link still carries messages
  onFrame("02 01 53", {"02 01 73"}, {"DiscInd 9"});  // DISC, P = 1; UA, F = 1
  onFrame("02 01 7F", {"02 01 1F"});                 // SABME, P = 1; DM, F = 1
  establish();
  expect({"00 01 7F"});
  onFrame("00 01 73", {}, {"ConCfm"});

  release(raw(DatRelReqReason::RefuseOnceReleased));
  establish();
  expect({}, {"ConCfm"});
  onFrame("02 01 53", {"02 01 73"}, {"DiscInd 9"});
  onFrame("02 01 7F", {"02 01 73"}, {"ConInd"});
  expectErrors({});
}

// An establishment asked for while our DISC is unconfirmed is not refused: the release goes on to
// its last T200 and its confirm, and the establishment follows once the physical layer has
// confirmed the last DISC. The credit of the first three has long been written off.
TEST_F(Establishment, AskedForDuringAnUnconfirmedDiscLeavesT200Running) {
  startEstablished();
  holdCredit();
  release();
  establish();
  expect({"00 01 53"});                                      // DISC, P = 1
  onTicks(4 * kT200, Patterns(3, "00 01 53"), {"DiscCfm"});  // N200 reached
  returnCredit();
  expect({"00 01 7F"});  // SABME, P = 1
  expectErrors({});
}

// An establishment asked for while our DISC awaits its answer follows the release, whether the
// peer's UA or DM ends it, and whether the physical layer confirms the DISC before that or after.
TEST_F(Establishment, AskedForDuringAReleaseFollowsItsEnd) {
  struct Case {
    const char* answer;
    bool confirmFirst;
  };
  for (const Case& each : {Case{"00 01 73", true}, Case{"00 01 73", false},     // UA, F = 1
                           Case{"00 01 1F", true}, Case{"00 01 1F", false}}) {  // DM, F = 1
    SCOPED_TRACE(std::string(each.answer) + (each.confirmFirst ? " after" : " before") +
                 " the confirm");
    startEstablished();
    holdCredit();
    release();
    establish();
    expect({"00 01 53"});  // DISC, P = 1
    if (each.confirmFirst) {
      returnCredit();
      expect({});
      onFrame(each.answer, {"00 01 7F"}, {"DiscCfm"});  // SABME, P = 1
    } else {
      onFrame(each.answer, {}, {"DiscCfm"});
      returnCredit();
      expect({"00 01 7F"});
    }
    holdCredit(false);
    onFrame("00 01 73", {}, {"ConCfm"});
    expectErrors({});
  }
}

// A release asked for while the connection is re-established after an error waits for the
// re-establishment; an establishment asked for after it withdraws it. The SABME under way goes on:
// the peer answers each SABME, and the UA to a second one would end the connection as soon as it
// came up. The connection that follows is layer 3's own, so its later loss is indicated, not
// confirmed as the end of that release.
TEST_F(Establishment, AskedForAfterAWaitingReleaseWithdrawsIt) {
  startEstablished();
  onFrame("00 01 0F", {"00 01 7F"});  // DM, F = 0: SABME, P = 1
  release();
  establish();
  expect({});
  onFrame("00 01 73", {}, {"ConCfm"});               // UA, F = 1
  onFrame("02 01 53", {"02 01 73"}, {"DiscInd 9"});  // DISC, P = 1: UA, F = 1
  expectErrors({});
}

// Once T200 has replaced the SABME of the re-establishment with our DISC, an establishment asked
// for follows the release's end, as it does while our DISC awaits its answer: a SABME sent beside
// the DISC would take the peer's answer to the DISC for its own. A UA may still answer the SABME;
// the answer to the DISC then ends the release, and no second DISC draws an answer that would end
// the establishment.
TEST_F(Establishment, AskedForAfterTheDiscOfAWaitingReleaseFollowsItsEnd) {
  for (const bool uaFirst : {false, true}) {
    SCOPED_TRACE(uaFirst ? "UA first" : "DM");
    startEstablished();
    onFrame("00 01 0F", {"00 01 7F"});  // DM, F = 0: SABME, P = 1
    release();
    onTicks(kT200, {"00 01 53"});  // DISC, P = 1
    establish();
    expect({});
    if (uaFirst) onFrame("00 01 73", {});              // UA, F = 1, to our SABME
    onFrame("00 01 1F", {"00 01 7F"}, {"DiscCfm"});    // DM, F = 1: SABME, P = 1
    onFrame("00 01 73", {}, {"ConCfm"});               // UA, F = 1
    onFrame("02 01 53", {"02 01 73"}, {"DiscInd 9"});  // DISC, P = 1: UA, F = 1
    expectLapdAlarms({{1, 17, 264}, {1, 4, 263}, {1, 3, 258}, {1, 4, 263}});
    expectErrors({});
  }
}

// A UA to the last DISC that T200 sent in place of the SABME, while the release waited for the
// re-establishment, may be the answer to the SABME: our DISC is then timed once more with its
// repetitions counted anew, as any DISC of a release, and does not end the release as if N200 had
// passed unanswered.
TEST_F(Establishment, TheLastDiscOfAWaitingReleaseIsRepeatedAfterAUa) {
  startEstablished();
  reset();
  release();
  expect({"00 01 7F"});                         // SABME, P = 1
  onTicks(3 * kT200, Patterns(3, "00 01 53"));  // DISC, P = 1, up to N200
  onFrame("00 01 73", {});                      // UA, F = 1
  onTicks(kT200, {"00 01 53"});                 // DISC, P = 1
  onFrame("00 01 1F", {}, {"DiscCfm"});         // DM, F = 1
  expectLapdAlarms({{1, 4, 263}});
  expectErrors({});
}

// Requests kept while our DISCs await their answers wait, when the line goes down meanwhile, for
// the one connection that the loss of the line asks for, and establish nothing until it is back.
TEST_F(Establishment, AskedForDuringAReleaseWaitsForALineThatWentDown) {
  config.addSpan({.side = Side::User, .terminals = 2}).span.mode = QVL_L1_MODE_WAKE_UP;
  startEstablished();
  establish({.ces = 1});
  onFrame("00 03 73", {"00 03 7F"}, {"ces 1: ConCfm"});  // SABME, P = 1, TEI 1; UA, F = 1
  for (const U8 ces : {0, 1}) {
    release(0, {.ces = ces});
    establish({.ces = ces});
  }
  expect({"00 01 53", "00 03 53"});  // DISC, P = 1, TEI 0 and 1
  lineCommands.take();
  setAlarm(true);
  expect({}, {"DiscCfm", "ces 1: DiscCfm"});
  const std::vector<LineCode> commands = lineCommands.take();
  ASSERT_EQ(commands.size(), 1U);  // the connection asked for, once
  EXPECT_EQ(commands[0].code, QVL_L1_CMD_WAKE_UP);

  lapdAlarms.take();
  onTicks(5 * kT200, {});
  expectLapdAlarms({});
  setAlarm(false);
  expect({"00 01 7F", "00 03 7F"});
  onFrame("00 01 73", {}, {"ConCfm"});
  onFrame("00 03 73", {}, {"ces 1: ConCfm"});
  expectLapdAlarms({{1, 3, 258}, {1, 3, 258}});
  expectErrors({});
}

// The request waits until the link's frames are confirmed, then goes ahead: also when the physical
// layer confirms more frames than it holds, which it is told of.
TEST_F(Establishment, WaitsForTheConfirmOfTheFramesAtThePhysicalLayer) {
  span().lapdSap.selector = QVL_Q921_SEL_LAYER3_DIRECT;
  constexpr int kTooManyConfirmed = 4276;
  for (const auto& [confirmed, errors] :
       {std::pair<U16, std::vector<int>>{1, {}}, {2, {kTooManyConfirmed}}}) {
    SCOPED_TRACE(std::to_string(confirmed) + " confirmed");
    start();
    holdCredit();
    sendUnitData("B0");
    establish();
    expect({"00 01 03 B0"});  // UI
    returnCredit(confirmed);
    expect({"00 01 7F"});  // SABME, P = 1
    // Q.931 is not configured, and would complain of any indication
    expectErrors(errors);
  }
}

// Refused by the physical layer, the establishment has failed, and layer 3 is told: the line's
// return starts none, which layer 3 would take for the peer's.
TEST_F(Establishment, WaitsForTheLineAndIsLeftAsItIsByLaterAlarmsOff) {
  span().link.conAtBnd = 0;
  lineIsUp = false;
  start();
  establish();
  expect({}, {"DiscInd 9"});  // the physical layer refuses the connection
  setAlarm(false);
  expect({});
  establish();
  onFrame("00 01 73", {"00 01 7F"}, {"ConCfm"});  // SABME, P = 1; UA, F = 1

  release();
  receiveFrame("00 01 73");
  establish();
  receiveFrame("00 01 73");
  forget();
  // The line is up: a later alarm off leaves the connection as it is.
  setAlarm(false);
  setAlarm(false);
  expect({});
  expectLapdAlarms({});
}

// Requests made while the physical layer is still connecting the line wait for its confirm: each
// connection then sends one SABME, and the line is asked for once.
TEST_F(Establishment, AskedForWhileTheLineConnectsWaitsForItsConfirm) {
  config.addSpan({.side = Side::User, .terminals = 2}).span.mode = QVL_L1_MODE_WAKE_UP;
  lineIsUp = false;
  start();  // the bind asks for the line
  establish();
  establish({.ces = 1});
  establish();
  expect({});
  EXPECT_EQ(std::ranges::count(lineCommands.take(), QVL_L1_CMD_WAKE_UP, &LineCode::code), 1);
  onTicks(4 * kT200, {});  // nothing is repeated, or given up, while the line connects
  expectLapdAlarms({});

  setAlarm(false);
  expect({"00 01 7F", "00 03 7F"});     // SABME, P = 1, TEI 0 and 1
  onFrame("00 01 73", {}, {"ConCfm"});  // UA, F = 1
  onFrame("00 03 73", {}, {"ces 1: ConCfm"});
  expectLapdAlarms({{1, 3, 258}, {1, 3, 258}});
  onTicks(kT203 - 1, {});
  expectErrors({});
}

// Layer 3's release withdraws an establishment that waits for the line, and the one that it asked
// for before: the line's return establishes nothing.
TEST_F(Establishment, ReleasedIsNotEstablishedAgainByTheLinesReturn) {
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  lineIsUp = false;
  start();
  establish();
  release();
  expect({}, {"DiscCfm"});
  setAlarm(false);
  onTicks(kT203 - 1, {});

  lineIsUp = true;
  startEstablished();
  release();
  onFrame("00 01 73", {"00 01 53"}, {"DiscCfm"});  // DISC, P = 1; UA, F = 1
  setAlarm(true);
  expect({});  // layer 3 hears nothing of a connection that it has released
  setAlarm(false);
  onTicks(kT203 - 1, {});
  expectLapdAlarms({{1, 4, 263}});
  expectErrors({});
}

// The peer's SABME may come before the connect confirm, which then leaves the connection as it is.
TEST_F(Establishment, ThatThePeerMadeWhileTheLineConnectsIsKeptByItsConfirm) {
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  lineIsUp = false;
  start();
  establish();
  onFrame("02 01 7F", {}, {"ConCfm"});  // SABME, P = 1; our UA meets the line down
  send("A0");                           // and so does this I frame
  setAlarm(false);
  expect({});
  onTicks(kT200, {"00 01 00 01 A0"});  // I, N(S) 0, N(R) 0, P = 1
  expectLapdAlarms({{1, 3, 259}});
  expectErrors({});
}

// A connection that re-establishes while the line connects keeps the frames that layer 3 gave it
// meanwhile: the connect confirm leaves the re-establishment to its T200, and its UA sends them.
TEST_F(Establishment, ReestablishingWhenTheLineComesUpKeepsItsUnsentFrames) {
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  lineIsUp = false;
  start();
  establish();
  onFrame("02 01 7F", {}, {"ConCfm"});  // SABME, P = 1; our UA meets the line down
  reset();                              // and so does our SABME
  send("A0");
  setAlarm(false);
  expect({});
  onTicks(kT200, {"00 01 7F"});                                     // SABME, P = 1
  onFrame("00 01 73", {"00 01 00 00 A0"}, {"RstInd 1", "ConInd"});  // UA, F = 1; I, N(S) 0, N(R) 0
  expectLapdAlarms({{1, 3, 259}});
  expectErrors({});
}

// An establishment that layer 3 asks for while the line connects, after it released the connection
// that was re-establishing, is carried out at the confirm, as on a line that is up: the release is
// not completed in its place with a confirm, which would leave layer 3 waiting for its connection.
TEST_F(Establishment, AskedForAgainAfterAReleaseWhileTheLineConnectsIsCarriedOutAtItsConfirm) {
  span().span.mode = QVL_L1_MODE_WAKE_UP;
  lineIsUp = false;
  start();
  onFrame("02 01 7F", {}, {"ConInd"});  // SABME, P = 1; our UA meets the line down
  reset();                              // and so does our SABME
  release();                            // left pending by the re-establishment
  establish();
  setAlarm(false);
  expect({"00 01 7F"});                 // SABME, P = 1
  onFrame("00 01 73", {}, {"ConCfm"});  // UA, F = 1
  onTicks(kT203, {"00 01 01 01"});      // RR, N(R) 0, P = 1: established, and nothing released
  expectLapdAlarms({{1, 3, 259}, {1, 3, 258}});
  expectErrors({});
}

// The refused reconnection that follows finds the connection released, and tells nothing more.
TEST_F(Establishment, EndsWithTheLineAndDropsItsFrames) {
  startEstablished();
  send("A0");
  setAlarm(true);
  expect({"00 01 00 00 A0"}, {"DiscInd 9"});
  expectNothingHeld();
}

// The line's loss is told only where layer 3 has a connection, or one under way: not where it has
// released the connection, and not again when the physical layer refuses the reconnection.
TEST_F(Establishment, LostWithTheLineIsToldOnlyWhereLayer3HasAConnection) {
  config.addSpan({.side = Side::User, .terminals = 3});
  startEstablished();                                    // CES 0, TEI 0
  establish({.ces = 1});                                 // CES 1, TEI 1
  onFrame("00 03 73", {"00 03 7F"}, {"ces 1: ConCfm"});  // SABME, P = 1; UA, F = 1
  release(0, {.ces = 1});
  onFrame("00 03 73", {"00 03 53"}, {"ces 1: DiscCfm"});  // DISC, P = 1; UA, F = 1
  establish({.ces = 2});
  expect({"00 05 7F"});  // SABME, P = 1, TEI 2, awaiting its UA
  lapdAlarms.take();
  setAlarm(true);
  expect({}, {"DiscInd 9", "ces 2: DiscInd 9"});
  expectLapdAlarms({{1, 4, 263}});
  expectErrors({});
}

// Layer 3 was told of the loss: the line's return sets up no connection in its place.
TEST_F(Establishment, LostWithTheLineIsNotEstablishedAgainByItsReturn) {
  startEstablished();
  setAlarm(true);
  expect({}, {"DiscInd 9"});
  setAlarm(false);
  onTicks(kT203, {});
  expectLapdAlarms({{1, 4, 263}});
}

// A release indication that the line's loss found no memory for is given at a later tick, while
// the line stays down.
TEST_F(Establishment, TellsOfTheLossOfTheLineOnceMemoryIsBack) {
  span().link.conAtBnd = 0;
  startEstablished();
  forget();
  {
    const AllocationFaults faults(1, AllocationFaults::kAllLater);
    LdLiMacDiscInd(nullptr, 0, raw(L1DiscReason::LineDown));
  }
  takeErrors();
  onTicks(1, {}, {"DiscInd 9"});
  onTicks(1, {});
}

// A release indication that found no memory is given at a later tick, whatever state the release
// left the connection in.
TEST_F(Establishment, TellsOfALossOfTheTeiOnceMemoryIsBack) {
  startEstablished();
  forget();
  Message ua = Message::create(kDefaultRegion, QVL_POOL_128, hex("00 01 63"));  // UA, F = 0
  {
    const AllocationFaults faults(1, AllocationFaults::kAllLater);
    LdLiMacDatInd(nullptr, 0, ua.release());
  }
  takeErrors();
  EXPECT_EQ(dlcStatus().dlcState, QVL_Q921_DLC_TEI_UNASSIGNED);  // the fixed TEI stays
  onTicks(1, {}, {"DiscInd 1"});
  onTicks(1, {});
}

}  // namespace
}  // namespace qvl::test
