// Acknowledged information transfer: sequence, window, busy conditions and recovery.
#include <vector>

#include "lapd/lapd_fixture.h"
#include "services/memory/region.h"
#include "services/message/message.h"
#include "services/task/post.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

class Transfer : public LapdTest {
 protected:
  void sendTwoFrames() {
    startEstablished();
    send("A0");
    send("A1");
    expect({"00 01 00 00 A0", "00 01 02 00 A1"});
  }

  // With a window of one, A0 goes out and A1 waits for the window.
  void holdOneFrameBack() {
    span().lapdSap.k = 1;
    startEstablished();
    send("A0");
    send("A1");
    expect({"00 01 00 00 A0"});  // I frame N(S) 0
  }
};

TEST_F(Transfer, DeliversInSequenceAndRejectsOnce) {
  startEstablished();
  onFrame("02 01 00 00 A0", {"02 01 01 02"}, {"DatInd A0"});  // RR 1
  onFrame("02 01 04 00 A2", {"02 01 09 02"});                 // REJ 1
  onFrame("02 01 04 00 A2", {});
  onFrame("02 01 04 01 A2", {"02 01 01 03"});  // a poll: RR 1, F = 1
  onFrame("02 01 02 00 A1", {"02 01 01 04"}, {"DatInd A1"});
  onFrame("02 01 04 00 A2", {"02 01 01 06"}, {"DatInd A2"});
  onFrame("02 01 06 00", {"02 01 01 08"});  // no information
  onFrame("02 01 00 01 A0", {"02 01 09 09"});
}

TEST_F(Transfer, KeepsToTheWindowAndAcknowledgesInTheNextFrame) {
  span().lapdSap.k = 2;
  sendTwoFrames();
  send("A2");
  expect({});
  onFrame("02 01 00 02 B0", {"00 01 04 02 A2"}, {"DatInd B0"});
  onFrame("00 01 01 06", {});
  expectNothingHeld();
}

TEST_F(Transfer, SendsAgainFromARejectedFrame) {
  sendTwoFrames();
  send("A2");
  onFrame("00 01 09 02", {"00 01 04 00 A2", "00 01 02 00 A1", "00 01 04 00 A2"});
}

TEST_F(Transfer, RecoversByResendingTheLastFrame) {
  sendTwoFrames();
  onTicks(kT200, {"00 01 02 01 A1"});
  onFrame("00 01 01 01", {"00 01 00 00 A0", "00 01 02 00 A1"});
  onTicks(4 * kT200, {"00 01 02 01 A1", "00 01 02 01 A1", "00 01 02 01 A1", "00 01 7F"});
  expectLapdAlarms({{1, 15, 260}, {1, 17, 264}});
  EXPECT_EQ(takeMacResets(), 0);
  expectNothingHeld();
}

TEST_F(Transfer, ReestablishesOnAnInvalidNrThatWouldEndRecovery) {
  for (const char* answer : {"00 01 01 0B", "00 01 05 07", "00 01 09 07"}) {
    sendTwoFrames();
    onTicks(kT200, {"00 01 02 01 A1"});
    onFrame(answer, {"00 01 7F"});
    expectLapdAlarms({{1, 16, 0}, {1, 17, 264}});
    EXPECT_EQ(dlcStatus().txQLen, 0U);
  }
}

// Two frames are outstanding, and T200 has resent the second.
TEST_F(Transfer, EndsRecoveryOnlyForAFinalResponse) {
  struct Case {
    const char* frame;
    Patterns sent;
    U32 unacknowledged;
    Patterns atT200;
  };
  const std::string poll = "00 01 02 01 A1";
  const std::vector<Case> cases{
      {"02 01 00 02", {"02 01 01 02"}, 2, {"00 01 02 03 A1"}},  // I, N(R) 1: acknowledges nothing
      {"02 01 00 04", {"02 01 01 02"}, 0, {"00 01 01 03"}},     // I, N(R) 2: everything
      {"02 01 01 03", {"02 01 01 01"}, 1, {poll}},              // RR 1, P = 1
      {"00 01 09 02", {}, 1, {poll}},                           // REJ 1, F = 0
      {"00 01 05 02", {}, 1, {"00 01 01 01"}},                  // RNR 1, F = 0
      {"00 01 05 03", {}, 1, {"00 01 01 01"}},                  // RNR 1, F = 1
      {"00 01 09 03", {"00 01 02 00 A1"}, 1, {poll}},           // REJ 1, F = 1
      {"00 01 01 05", {}, 0, {}},                               // RR 2, F = 1
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.frame);
    sendTwoFrames();
    onTicks(kT200, {poll});
    onFrame(each.frame, each.sent);
    EXPECT_EQ(dlcStatus().txQLen, each.unacknowledged);
    onTicks(kT200, each.atT200);
  }
}

TEST_F(Transfer, RecoversWithoutCredit) {
  span().link.maxOutFrms = 2;
  startEstablished();
  holdCredit();
  send("A0");
  send("A1");
  onTicks(2 * kT200, {"00 01 00 00 A0", "00 01 02 00 A1"});  // V(S) has stepped back twice
  EXPECT_EQ(dlcStatus().retryCnt, 2);
  onFrame("00 01 01 04", {});  // and both had arrived
  EXPECT_EQ(dlcStatus().vs, 2);
  send("A2");
  holdCredit(false);
  returnCredit(2);
  expect({"00 01 04 01 A2"});
  onFrame("00 01 01 07", {});
  send("A3");
  expect({"00 01 06 00 A3"});
  expectLapdAlarms({});
}

TEST_F(Transfer, EnquiresOfAnIdlePeer) {
  startEstablished();
  onTicks(kT203, {"00 01 01 01"});
  onFrame("00 01 01 01", {});
  onTicks(kT203 - 1, {});
  onTicks(1 + 3 * kT200, Patterns(4, "00 01 01 01"));
  onTicks(kT200, {"00 01 7F"});
  EXPECT_EQ(takeMacResets(), 4);
}

// A terminal whose link was released but kept its TEI discards the poll, and the network
// re-establishes after N200 polls (above); one that answers it with DM F = 1 has no
// multiple-frame operation to report, so the network re-establishes at once.
TEST_F(Transfer, ReestablishesAPeerThatAnswersThePollWithDm) {
  config.addSpan({.side = Side::Network});
  startEstablished();
  onTicks(kT203, {"02 01 01 01"});                  // RR command, P = 1
  onFrame("02 01 1F", {"02 01 7F"});                // DM, F = 1; SABME, P = 1
  onFrame("02 01 73", {}, {"RstInd 1", "ConInd"});  // UA, F = 1
  expectLapdAlarms({{1, 17, 264}});
  EXPECT_EQ(takeMacResets(), 0);
  expectNothingHeld();
}

TEST_F(Transfer, WaitsForABusyPeer) {
  startEstablished();
  onFrame("02 01 05 01", {"02 01 01 01"});  // RNR, P = 1
  send("A0");
  onTicks(kT200, {"00 01 01 01"});
  onFrame("00 01 05 01", {});
  onTicks(kT200, {"00 01 01 01"});
  onFrame("00 01 01 01", {"00 01 00 00 A0"});
}

TEST_F(Transfer, StillDeliversWhileBusy) {
  startEstablished();
  setFlow(DatFlcAction::Stop);
  onFrame("02 01 00 00 A0", {"02 01 05 02"}, {"DatInd A0"});
  onFrame("02 01 08 01 A4", {"02 01 05 03"});
  onTicks(kT203, {"00 01 05 03"});
  setFlow(DatFlcAction::Start);
  expect({"02 01 01 02"});
}

TEST_F(Transfer, IsBusyAndStandsStillWhileMemoryIsShort) {
  config.lapd.memLoThr = config.lapd.memUpThr = 11;
  startEstablished();
  send("A0");
  onTicks(kT203, {"00 01 00 00 A0"});
  onFrame("02 01 00 00 B0", {"02 01 05 02"}, {"DatInd B0"});
}

// Blocks of the links' pool, held until the level of its memory has fallen to `level`: it then lies
// less than a block above the next level's floor.
class MemoryHold {
 public:
  explicit MemoryHold(S16 level) {
    for (S16 now = levelNow(); now > level; now = levelNow()) {
      U8* block = nullptr;
      if (SGetSBuf(kDefaultRegion, QVL_POOL_128, &block, kBlock) != kOk) break;
      blocks_.push_back(block);
    }
  }
  ~MemoryHold() {
    for (U8* block : blocks_) SPutSBuf(kDefaultRegion, QVL_POOL_128, block, kBlock);
  }
  MemoryHold(const MemoryHold&) = delete;
  MemoryHold& operator=(const MemoryHold&) = delete;

  static S16 levelNow() {
    S16 level = -1;
    SChkRes(kDefaultRegion, QVL_POOL_128, &level);
    return level;
  }

 private:
  static constexpr U32 kBlock = 128;
  std::vector<U8*> blocks_;
};

constexpr S16 kMemoryThreshold = 8;  // one below the level of a region in little use

// What one connection's expiry gives back counts at once for those after it in the same tick.
TEST_F(Transfer, CountsWithTheMemoryThatAnExpiryGaveBack) {
  config.lapd.memLoThr = config.lapd.memUpThr = kMemoryThreshold;
  config.addSpan({.side = Side::User, .terminals = 3});
  span().lapdSap.k = 2;
  span().link.txHiWat = 4;
  span().link.txLoWat = 2;
  span().lapdSap.congTmr = 5;
  startEstablished();  // CES 0, TEI 0
  for (const U8 ces : {1, 2}) {
    establish({.ces = ces});
    receiveFrame({0x00, static_cast<U8>(ces << 1 | 1), 0x73});  // UA, F = 1
  }
  forget();
  onTicks(kT203 - 1, {});  // each T203 a tick from running out
  for (const char* message : {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"}) {
    send(message, {.ces = 1});
  }
  expect({"00 03 00 00 A0", "00 03 02 00 A1"}, {"ces 1: FlcInd 0"});
  {
    const MemoryHold hold(kMemoryThreshold);
    ASSERT_EQ(MemoryHold::levelNow(), kMemoryThreshold);
    onTicks(4, {});
    // TEI 0's T203 stands still, TEI 1's congestion drops its queues, and TEI 2's T203 runs out:
    // RR, P = 1.
    onTicks(1, {"00 05 01 01"}, {"ces 1: FlcInd 1", "ces 1: DiscInd 5"});
  }
  onTicks(1, {"00 01 01 01"});
}

// A link counts by the level of its own pool: the first link's short pool holds no other link's
// timers back.
TEST_F(Transfer, CountsByTheLevelOfEachLinksOwnPool) {
  config.lapd.memLoThr = config.lapd.memUpThr = kMemoryThreshold;
  config.addSpan({.side = Side::User});                            // link 0, in the pool held
  config.addSpan({.side = Side::User}).link.pool = QVL_POOL_1600;  // link 1
  start();
  for (const S16 link : {0, 1}) {
    establish({.span = link});
    receiveFrame("00 01 73", link);  // UA, F = 1
  }
  forget();
  onTicks(kT203 - 1, {});  // each T203 a tick from running out
  expectFrames({}, 1);
  {
    const MemoryHold hold(kMemoryThreshold);
    ASSERT_EQ(MemoryHold::levelNow(), kMemoryThreshold);
    onTicks(1, {});
    expectFrames({"00 01 01 01"}, 1);  // link 1's T203 runs out: RR, P = 1
  }
  onTicks(1, {"00 01 01 01"});
  expectFrames({}, 1);
}

// A frame is outstanding when T203 begins an enquiry.
TEST_F(Transfer, EndsAnEnquiryByItsVariantsRules) {
  span().lapdSap.t203 = 2;
  for (const U8 variant : {0, 7}) {
    span().link.variant = variant;
    sendTwoFrames();
    receiveFrame("00 01 01 00");
    onTicks(2, {"00 01 01 01"});
    onFrame("02 01 00 04 B0", {"02 01 01 02"}, {"DatInd B0"});
    EXPECT_EQ(dlcStatus().txQLen, 2U) << "an I frame acknowledges nothing during an enquiry";
    onFrame("00 01 01 03", variant == 7 ? Patterns{"00 01 02 02 A1"} : Patterns{});
  }
}

TEST_F(Transfer, MovesBetweenEnquiryAndRecoveryOnAStrictLink) {
  span().lapdSap.t203 = 2;
  span().link.variant = 18;
  sendTwoFrames();
  receiveFrame("00 01 01 00");
  onTicks(2, {"00 01 01 01"});
  onFrame("00 01 09 02", {});  // REJ 1: timer recovery, with N(R) up to 2
  send("A2");
  onTicks(kT200, {"00 01 02 01 A1"});
  onFrame("00 01 01 04", {});  // all is acknowledged: an enquiry again
  onTicks(kT200, {"00 01 01 01", "00 01 04 00 A2"});
  EXPECT_EQ(takeMacResets(), 1);
  expectLapdAlarms({});
}

TEST_F(Transfer, StopsLayer3BetweenTheWaterMarks) {
  span().lapdSap.k = 2;
  span().link.txHiWat = 4;
  span().link.txLoWat = 2;
  span().lapdSap.congTmr = 5;
  sendTwoFrames();
  for (const char* message : {"A2", "A3", "A4"}) send(message);
  askFlow(DatStaAction::ReportFlow);
  expect({}, {"FlcInd 0", "StaCfm 0"});
  onFrame("00 01 01 04", {"00 01 04 00 A2", "00 01 06 00 A3"});
  onFrame("00 01 01 08", {"00 01 08 00 A4"}, {"FlcInd 1"});
  expectLapdAlarms({{1, 1, 261}, {1, 2, 262}});

  for (const char* message : {"A5", "A6", "A7"}) send(message);
  onTicks(5, {"00 01 0A 00 A5"}, {"FlcInd 0", "FlcInd 1", "DiscInd 5"});
}

// With the low-water mark 0 only the congestion timer ends a congestion. A release ends the timer.
TEST_F(Transfer, ForgetsTheCongestionTimerOfAReleasedConnection) {
  span().lapdSap.k = 1;
  span().link.txHiWat = 2;
  span().link.txLoWat = 0;
  span().lapdSap.congTmr = 5;
  startEstablished();
  send("A0");
  send("A1");
  expect({"00 01 00 00 A0"}, {"FlcInd 0"});          // I frame N(S) 0; two in the queue
  onFrame("02 01 53", {"02 01 73"}, {"DiscInd 9"});  // DISC, P = 1; UA, F = 1
  establish();
  onFrame("00 01 73", {"00 01 7F"}, {"ConCfm"});  // SABME, P = 1; UA, F = 1
  onTicks(5, {});
  onFrame("02 01 00 00 B0", {"02 01 01 02"}, {"DatInd B0"});  // still up: RR, N(R) 1
}

// A release that refuses the peer (reason 3) discards what the window holds back, as Q.921 says;
// reason 4 sends it first, and its DISC follows the last I frame. A plain request made meanwhile
// releases at once. Either way the peer's SABME is then refused.
TEST_F(Transfer, ReleaseOnceSentSendsWhatTheWindowHeldBackFirst) {
  struct Case {
    std::vector<S16> reasons;
    Patterns atTheRequests;
    Patterns atTheRr;
  };
  const Case cases[] = {
      {{3}, {"00 01 53"}, {}},                    // DISC, P = 1
      {{4}, {}, {"00 01 02 00 A1", "00 01 53"}},  // I frame N(S) 1, then the DISC
      {{4, 3}, {"00 01 53"}, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::PrintToString(each.reasons));
    holdOneFrameBack();
    for (const S16 reason : each.reasons) release(reason);
    expect(each.atTheRequests);
    onFrame("00 01 01 02", each.atTheRr);  // RR, N(R) 1
    onFrame("00 01 73", {}, {"DiscCfm"});  // UA, F = 1
    onFrame("02 01 7F", {"02 01 1F"});     // SABME, P = 1: DM, F = 1
    expectLapdAlarms({{1, 4, 263}});
    expectErrors({});
  }
}

// The window that stays shut ends in a re-establishment, which discards the frames; the release
// then follows it, as one asked for while re-establishing.
TEST_F(Transfer, ReleaseOnceSentFollowsTheReestablishmentOfAShutWindow) {
  holdOneFrameBack();
  release(4);
  onTicks(3 * kT200, Patterns(3, "00 01 00 01 A0"));  // A0 again, P = 1, until N200
  onTicks(kT200, {"00 01 7F"});                       // SABME, P = 1
  onFrame("00 01 73", {"00 01 53"});                  // UA, F = 1: DISC, P = 1
  onFrame("00 01 73", {}, {"DiscCfm"});
  expectLapdAlarms({{1, 15, 260}, {1, 17, 264}, {1, 4, 263}});
  expectErrors({});
}

// An establishment asked for while the release waits for the window withdraws the release: the
// link stays up and its loss is indicated.
TEST_F(Transfer, ReleaseOnceSentIsWithdrawnByAnEstablishment) {
  holdOneFrameBack();
  release(4);
  establish();
  expect({}, {"ConCfm"});
  onFrame("00 01 01 02", {"00 01 02 00 A1"});        // RR, N(R) 1
  onFrame("02 01 53", {"02 01 73"}, {"DiscInd 9"});  // DISC, P = 1: UA, F = 1
  expectErrors({});
}

TEST_F(Transfer, KeepsLaterFramesWhenFlushedOnesAreAcknowledged) {
  sendTwoFrames();
  askFlow(DatStaAction::Flush);
  send("A2");
  onFrame("00 01 01 04", {"00 01 04 00 A2"}, {"StaCfm 4"});
  onTicks(kT200, {"00 01 04 01 A2"});
}

// How many data buffers a message has.
int buffersOf(const Buffer* message) {
  int count = 0;
  for (const Buffer* dBuf = message->cont; dBuf != nullptr; dBuf = dBuf->cont) ++count;
  return count;
}

// An I frame goes out as a copy in a buffer of its own, whose room takes the physical layer's
// header; received information goes up in the frame's own buffer.
TEST_F(Transfer, SendsACopyWithRoomAndPassesReceivedInformationOnWithoutCopyingIt) {
  static int sentBuffers = 0;
  startEstablished();
  SRegCbTsk(ENT_L1, 0, [](Pst* pst, Buffer* mBuf) {
    if (pst->event == raw(MacEvnt::DatReq)) sentBuffers = buffersOf(mBuf);
    return kOk;
  });
  Message message = Message::create(kDefaultRegion, QVL_POOL_128, hex("A0 A1"));
  LdUiDatDatReq(nullptr, 0, 0, 0, message.release());
  expect({"00 01 00 00 A0 A1"});
  EXPECT_EQ(std::exchange(sentBuffers, 0), 1);
  onTicks(kT200, {"00 01 00 01 A0 A1"});
  EXPECT_EQ(sentBuffers, 1);

  message = Message::create(kDefaultRegion, QVL_POOL_128, hex("02 01 00 02 B0 B1"));
  const Message kept = Message::copyOf(message.get(), kDefaultRegion, QVL_POOL_128);
  told.hook = [&kept](const Told&) { EXPECT_EQ(kept.get()->cont->datap->refCnt, 2); };
  LdLiMacDatInd(nullptr, 0, message.release());
  expect({"02 01 01 02"}, {"DatInd B0 B1"});
  told.hook = nullptr;
}

TEST_F(Transfer, RefusesAMessageLongerThanN201) {
  span().lapdSap.n201 = 2;
  startEstablished();
  send("A0 A1 A2");
  send("A0 A1");
  expect({"00 01 00 00 A0 A1"});
  expectErrors({4014});
}

TEST_F(Transfer, SendsAFrameLaterThatMemoryWasShortFor) {
  span().lapdSap.k = 1;
  startEstablished();
  send("A0");
  send("A1");
  forget();
  Message acknowledgement = Message::create(kDefaultRegion, QVL_POOL_128, hex("00 01 01 02"));
  {
    const AllocationFaults faults(1, AllocationFaults::kAllLater);
    LdLiMacDatInd(nullptr, 0, acknowledgement.release());
  }
  const std::vector<ErrorBlock> errors = takeErrors();
  ASSERT_EQ(errors.size(), 2U);
  EXPECT_EQ(errors[0].code, 59);
  EXPECT_EQ(errors[1].code, 4078);
  EXPECT_EQ(errors[1].text, "bdSndInfo(): copy of the frame failed\n");
  EXPECT_EQ(status(QVL_ELMNT_PHY_LINK).body.sta.status.info.outFrms, 0);
  EXPECT_EQ(dlcStatus().vs, 1);
  onTicks(kT200, {"00 01 01 01", "00 01 02 00 A1"});
}

}  // namespace
}  // namespace qvl::test
