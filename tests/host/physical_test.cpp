// The physical-layer adaptation, with the test in LAPD's place.
#include <thread>

#include "host/callbacks.h"
#include "interfaces/mac/mac.h"
#include "post_tap.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using Codes = std::vector<LineCode>;
using Lines = std::vector<LogLine>;

// Spans 0 to 2 exist. Span 0 refuses a connect request while it is down, span 1 wakes its line, and
// span 2 is not configured. LAPD calls span n by the id n + 7.
class Physical : public HostTest {
 protected:
  // The count names the highest span id, so 2 makes spans 0, 1 and 2, of which the last stays
  // without a span configuration. The records of the setup are dropped so that a test compares
  // only its own.
  Physical() {
    configure(L1GenCfg{.nmbSpans = 2});
    configure(L1SpanCfg{.spanId = 0});
    configure(L1SpanCfg{.spanId = 1, .mode = QVL_L1_MODE_WAKE_UP});
    clearRecords();
  }

  // lineIsUp has to be set before the request, because the bind reads the line and reports its
  // state. The bind's own confirm and records are then discarded, so a test starts from a bound
  // span with empty journals.
  void bind(S16 span, bool up = true) {
    lineIsUp = up;
    cmPkMacBndReq(&post, span + 7, span);
    PostTap::take();
    clearRecords();
  }

  void transmit(S16 span, const Octets& frame) {
    cmPkMacDatReq(&post, span, messageOf(frame).release());
  }

  Outcome controlSpan(U8 span, U8 action) {
    return control(QVL_L1_ELMNT_SPAN_CNTRL, L1Cntrl{.action = action, .spanId = span});
  }

  // Constructed before the fixture's constructor body runs, the tap also catches anything posted
  // to LAPD while the spans are configured.
  PostTap lapd{ENT_LD};
  Pst post{.dstEnt = ENT_L1, .srcEnt = ENT_LD, .pool = QVL_POOL_128};
};

TEST_F(Physical, ChecksSpanCountsAndIds) {
  for (const S16 count : {-1, 129}) EXPECT_EQ(configure(L1GenCfg{count}), refused()) << count;
  for (const S16 span : {-1, 3, 129}) EXPECT_EQ(configure(L1SpanCfg{span}), refused()) << span;

  EXPECT_EQ(configure(L1GenCfg{128}), kConfirmed);
  EXPECT_EQ(configure(L1SpanCfg{128}), kConfirmed);
}

TEST_F(Physical, KeepsTheSpansMadeBeforeMemoryRanOut) {
  {
    const AllocationFaults faults(20);  // well beyond those of the request's own message
    EXPECT_EQ(configure(L1GenCfg{128}), refused());
  }
  EXPECT_THAT(criticalErrors.take(),
              ElementsAre("Failed to allocate memory buffer @ L1MiLl1CfgReq \n"));
  // The failed request is not undone. Span 3 was the first new one and was made before the
  // twentieth allocation failed; span 128 would have been the last and does not exist.
  EXPECT_EQ(configure(L1SpanCfg{3}), kConfirmed);
  EXPECT_EQ(configure(L1SpanCfg{128}), refused());
}

// No request deletes a span, so one with fewer spans leaves span 1 as it was, bound and reachable.
TEST_F(Physical, RepeatedConfigurationKeepsWhatIsThere) {
  bind(1, false);
  const LeakCheck before;
  EXPECT_EQ(configure(L1GenCfg{0}), kConfirmed);
  // The new mode has no effect: the connect request below still sends the wake-up command of the
  // first configuration, and no refusal reaches LAPD.
  EXPECT_EQ(configure(L1SpanCfg{.spanId = 1, .mode = QVL_L1_MODE_REFUSE}), kConfirmed);
  EXPECT_EQ(before.leaked(), 0);

  cmPkMacConReq(&post, 1, nullptr);
  EXPECT_EQ(lineCommands.take(), (Codes{{1, QVL_L1_CMD_WAKE_UP}}));
  EXPECT_THAT(lapd.take(), IsEmpty());
  setAlarm(false, 1);
  receiveFrame("02 01 7F", 1);
  EXPECT_EQ(lapd.take(), (Posts{"13: 08 00", "22: 08 00 02 01 7F"}));  // connect confirm, frame
}

TEST_F(Physical, ControlWakesOnlyAConfiguredSpan) {
  EXPECT_EQ(controlSpan(0, QVL_ACTION_UNBIND), kConfirmed);
  EXPECT_EQ(controlSpan(0, QVL_ACTION_BIND), refused());
  // Span 2 exists but lacks its configuration, 3 lies beyond the highest id, and 255 is the
  // largest value the U8 id can hold.
  for (const U8 span : {2, 3, 255}) EXPECT_EQ(controlSpan(span, QVL_L1_ACTION_WAKE_UP), refused());
  EXPECT_THAT(lineCommands.take(), IsEmpty());

  bind(0);
  commandResult = kFailed;
  // The control request is confirmed even though the host's command fails; the failure surfaces as
  // a critical error instead.
  EXPECT_EQ(controlSpan(0, QVL_L1_ACTION_WAKE_UP), kConfirmed);
  EXPECT_EQ(lineCommands.take(), (Codes{{0, QVL_L1_CMD_WAKE_UP}}));
  EXPECT_EQ(logLines.take().at(0), (LogLine{1, "s7: Waking-up L1 link\n"}));
  EXPECT_THAT(criticalErrors.take(), ElementsAre("Failed to Wake-up link\n"));
}

TEST_F(Physical, BindReportsTheLineAndSucceedsEitherWay) {
  cmPkMacBndReq(&post, 7, 0);
  // Lets the first bind finish while the line still reads as up, since lineIsUp changes right
  // after.
  settle();
  lineIsUp = false;
  cmPkMacBndReq(&post, 9, 2);
  // The octets are LAPD's id, low octet first, and a status of 1 for success, even for span 2,
  // which is down and not configured.
  EXPECT_EQ(lapd.take(), (Posts{"5: 07 00 01", "5: 09 00 01"}));
  EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_LINE_UP}, {2, QVL_L1_STA_LINE_DOWN}}));
  EXPECT_EQ(logLines.take(), (Lines{{2, "s0: L1UiMacBndReq: setting connection up\n"},
                                    {2, "s2: L1UiMacBndReq: setting connection down\n"}}));
}

TEST_F(Physical, ConnectIsRefusedOnceUntilTheNextAlarm) {
  const Posts lineDown{"18: 07 00 08 00"};
  bind(0, false);
  // Two requests in one outage bring a single refusal. The alarm then sends the same disconnect
  // again and arms the refusal anew, which the second turn shows.
  for (int outage = 0; outage < 2; ++outage) {
    cmPkMacConReq(&post, 0, nullptr);
    cmPkMacConReq(&post, 0, nullptr);
    EXPECT_EQ(lapd.take(), lineDown);
    setAlarm(true);
    EXPECT_EQ(lapd.take(), lineDown);
    EXPECT_EQ(lineStatus.take(),
              (Codes{{0, QVL_L1_STA_CONNECT_REFUSED}, {0, QVL_L1_STA_LINE_DOWN}}));
  }

  setAlarm(false);
  setAlarm(false);
  cmPkMacConReq(&post, 0, nullptr);
  EXPECT_EQ(lapd.take(), Posts(3, "13: 07 00"));
  EXPECT_EQ(lineStatus.take(),
            (Codes{{0, QVL_L1_STA_LINE_UP}, {0, QVL_L1_STA_LINE_UP}, {0, QVL_L1_STA_CONNECTED}}));
}

TEST_F(Physical, ServesTheRarerRequests) {
  bind(0);
  cmPkMacDiscReq(&post, 0, 0);
  cmPkMacRstReq(&post, 0, 0);
  cmPkMacStaReq(&post, 0, 0);
  cmPkMacUbndReq(&post, 0, 0);
  EXPECT_EQ(lapd.take(), Posts{"18: 07 00 01 00"});
  EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_DISCONNECTED}}));
  EXPECT_EQ(lineCommands.take(),
            (Codes{{0, QVL_L1_CMD_RESET_FIRST}, {0, QVL_L1_CMD_RESET_SECOND}}));

  qvl_l1_event unknown{7};
  qvl_isdn_event_ind(0, &unknown);
  EXPECT_EQ(logLines.take(), (Lines{{1, "s7: Resetting L1 link\n"},
                                    {6, "s0 Status Request not support at this time\n"},
                                    {2, "Unsupported event:7\n"}}));
}

TEST_F(Physical, ReceivesFramesByTheirFlagsAndLength) {
  bind(0);
  const std::string data = "22: 07 00 02 01 7F";
  // 0x02 and 0x04 send an error indication ahead of the frame, while 0x08 and 0x10 send one in its
  // place. In 0x24 the bit 0x20 outweighs 0x04, which alone would let the frame through.
  const std::pair<U32, Posts> cases[] = {{0x00, {data}},
                                         {0xC1, {data}},
                                         {0x02, {"122: 07 00 03 00", data}},
                                         {0x04, {"122: 07 00 03 00", data}},
                                         {0x08, {"122: 07 00 02 00"}},
                                         {0x10, {"122: 07 00 02 00"}},
                                         {0x24, {"122: 07 00 02 00"}}};
  for (const auto& [flags, expected] : cases) {
    receiveFrame("02 01 7F", 0, flags);
    EXPECT_EQ(lapd.take(), expected) << flags;
  }

  receiveFrame(Octets(300, 0xAB));
  EXPECT_EQ(lapd.take(), Posts{"22: 07 00 " + toHex(Octets(300, 0xAB))});
  // Frames of 3 and of 300 octets pass above, so 2 and 301 lie just outside. 0x10003 would look
  // like 3 if the length were cut to 16 bits.
  for (const int length : {2, 301, 0x10003}) {
    receiveFrame(Octets(length));
    EXPECT_THAT(lapd.take(), IsEmpty());
    EXPECT_EQ(logLines.take(), (Lines{{2, "s0: Invalid Q.921/Q.931 frame - ignoring len:" +
                                              std::to_string(length) + "\n"}}));
  }
}

TEST_F(Physical, ReportsAFrameThatFindsNoMemory) {
  bind(0);
  U32 allocation = 0;
  for (const char* text :
       {"Failed to allocated memory for rx buffer\n", "Failed to pack rx buffer\n"}) {
    // The first allocation is the receive buffer and the second comes with packing, so failing
    // number 1 and then number 2 reaches both messages.
    const AllocationFaults faults(++allocation);
    receiveFrame("02 01 7F");
    EXPECT_EQ(lapd.take(), Posts{"122: 07 00 05 00"});
    EXPECT_THAT(criticalErrors.take(), ElementsAre(text));
  }
}

TEST_F(Physical, ConfirmsEveryFrameOnce) {
  bind(0);
  transmit(0, Octets(300, 0xAB));
  expectFrames({toHex(Octets(300, 0xAB))});
  transmit(0, Octets(301));
  // The earlier frames must be done before transmitResult changes, or they could meet the failing
  // host.
  settle();
  transmitResult = kFailed;
  transmit(0, hex("00 01 7F"));
  expectFrames({"00 01 7F"});
  // The two octets after the id give the outcome: 0 for a frame sent, 5 for the one of 301 octets,
  // 3 when the host refuses it.
  EXPECT_EQ(lapd.take(), (Posts{"21: 07 00 00 00 01 00 00", "21: 07 00 05 00 01 00 00",
                                "21: 07 00 03 00 01 00 00"}));

  bind(1, false);
  transmit(1, hex("00 01 7F"));
  // A frame for a line that is down does not reach the host, yet LAPD still gets its confirm, with
  // 3.
  expectFrames({}, 1);
  EXPECT_EQ(lapd.take(), Posts{"21: 08 00 03 00 01 00 00"});
  EXPECT_EQ(logLines.take(), (Lines{{2, "s1: Link is down, dropping transmit frame\n"}}));
}

TEST_F(Physical, ConfirmsAFrameInTheRoomOfItsOwnBuffer) {
  bind(0);
  Message frame = Message::create(kDefaultRegion, QVL_POOL_128, hex("00 01 7F"));  // as LAPD's
  const AllocationFaults noMemory(1, AllocationFaults::kAllLater);
  cmPkMacDatReq(&post, 0, frame.release());
  expectFrames({"00 01 7F"});
  EXPECT_EQ(lapd.take(), Posts{"21: 07 00 00 00 01 00 00"});
  EXPECT_EQ(noMemory.allocations(), 0U);
}

TEST_F(Physical, TransmitsFromAClearedAreaWithoutHoldingTheSpan) {
  static Octets area;
  bind(0);
  // Fills the whole data area with FF, so that any octet left over from this frame would show up
  // in the next one.
  transmit(0, Octets(300, 0xFF));
  settle();
  hostCallbacks.phy_data_req = [](U16, qvl_l1_frame* frame) {
    area.assign(reinterpret_cast<U8*>(frame), reinterpret_cast<U8*>(frame) + 320);
    // The frame is received on another thread and awaited here. If the span were still locked
    // during the callback, that thread would wait for it and the join would never return.
    std::jthread(qvl_isdn_data_ind, 0, frame).join();
    return kOk;
  };
  transmit(0, hex("00 01 7F"));
  // The confirm of the first frame, the frame looped back, the confirm of the second.
  EXPECT_THAT(lapd.take(), ::testing::ElementsAre("21: 07 00 00 00 01 00 00", "22: 07 00 00 01 7F",
                                                  "21: 07 00 00 00 01 00 00"));

  Octets expected = hex("00 01 7F");
  expected.resize(320);
  // The length follows the 300 data octets, with its low octet first; the octets after the frame's
  // own three stay zero.
  expected[300] = 3;
  EXPECT_EQ(area, expected);
}

TEST_F(Physical, SendsNothingToLapdBeforeTheBind) {
  receiveFrame("02 01 7F");
  receiveFrame("02 01 7F", 0, QVL_L1_FLAG_ERROR_1);
  setAlarm(true);
  setAlarm(false);
  EXPECT_THAT(lapd.take(), IsEmpty());
  EXPECT_EQ(lineStatus.take(), (Codes{{0, QVL_L1_STA_LINE_DOWN}, {0, QVL_L1_STA_LINE_UP}}));
  expectErrors({});
}

TEST_F(Physical, IgnoresSpansThatDoNotExist) {
  for (const S16 span : {-1, 3, 129}) {
    receiveFrame("02 01 7F", span);
    setAlarm(false, span);
    cmPkMacBndReq(&post, 7, span);
    cmPkMacConReq(&post, span, nullptr);
    cmPkMacDiscReq(&post, span, 0);
    cmPkMacRstReq(&post, span, 0);
    transmit(span, hex("00 01 7F"));
    EXPECT_EQ(lapd.take(), Posts{"5: 07 00 00"});  // the bind is refused
    EXPECT_THAT(criticalErrors.take(), ElementsAre("ConReq on unconfigured span"));
  }
  qvl_isdn_data_ind(0, nullptr);
  qvl_isdn_event_ind(0, nullptr);
  EXPECT_THAT(lineStatus.take(), IsEmpty());
  EXPECT_THAT(lineCommands.take(), IsEmpty());
}

// LAPD gets no answer, and the host is told which span lacks its configuration.
TEST_F(Physical, NamesTheUnconfiguredSpanWhoseLineIsAskedFor) {
  bind(2);
  cmPkMacConReq(&post, 2, nullptr);
  EXPECT_THAT(lapd.take(), IsEmpty());
  EXPECT_THAT(
      logLines.take(),
      ElementsAre(LogLine{6, "s2: ConReq on a span without QVL_L1_ELMNT_SPAN_CFG\n"},
                  FieldsAre(6, MatchesRegex("\nCritical error \\(L1UiMacConReq:[0-9]+\\)\n"))));
  EXPECT_THAT(criticalErrors.take(), ElementsAre("ConReq on unconfigured span"));
}

// All of these go out on the span's one post, into which each packer writes its event code: the
// host's frames, LAPD's disconnect requests and the confirms of its frames.
TEST_F(Physical, ConcurrentPrimitivesKeepTheirEventCodes) {
  constexpr int kTurns = 200;
  bind(0);
  std::jthread receiver([] {
    for (int turn = 0; turn < kTurns; ++turn) injectFrame(0, hex("02 01 7F"), QVL_L1_FLAG_NOTICE_1);
  });
  for (int turn = 0; turn < kTurns; ++turn) {
    cmPkMacDiscReq(&post, 0, 0);
    transmit(0, hex("00 01 7F"));
  }
  receiver.join();

  const Posts posts = lapd.take();
  // Each turn yields one of each post, 800 in all. A packer that overwrote another's event code
  // would push one count above 200 and another below. Counts are compared because the order
  // between the two threads is open.
  for (const char* each :
       {"122: 07 00 03 00", "22: 07 00 02 01 7F", "18: 07 00 01 00", "21: 07 00 00 00 01 00 00"}) {
    EXPECT_EQ(std::ranges::count(posts, each), kTurns) << each;
  }
  expectFrames(Patterns(kTurns, "00 01 7F"));
}

}  // namespace
}  // namespace qvl::test
