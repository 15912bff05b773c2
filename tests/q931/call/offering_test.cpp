// Offering a call to all terminals of a basic-rate bus.
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "interfaces/lin/lin.h"
#include "support/call_inspection.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr Endpoint kA{0, 0}, kB{0, 1}, kC{0, 2};
constexpr int kT303 = 40, kT304 = 70, kT308 = 20, kT310 = 80, kT312 = 60, kT322 = 40;
// Variant 5's network offers a call with a Signal: alerting on, pattern 0 (34 01 40).
constexpr IeSignal kAlertingSignal{kPresent, token(QVL_SIGNAL_ALERTING_0)};

class OfferingTest : public HostTest {
 protected:
  InDlSapCfg& addBus(S16 variant = 14, S16 terminals = 3, LineType line = LineType::BasicRate) {
    const SpanOptions bus{
        .variant = variant, .line = line, .multipoint = true, .terminals = terminals};
    InDlSapCfg& cfg = config.addSpan(bus).interface;
    cfg.t303 = timer(kT303);
    cfg.t304 = timer(kT304);
    cfg.t305 = cfg.t308 = timer(kT308);
    cfg.t310 = timer(kT310);
    cfg.tBcast = timer(kT312);
    return cfg;
  }

  void startBus() {
    addBus();
    bringUp();
  }

  // The call offered on a bus whose STATUS ENQUIRY waits kT322 for its answer, and which also
  // enquires of each active call when its data link is established again.
  void offerWithEnquiries() {
    InDlSapCfg& cfg = addBus();
    cfg.t322 = timer(kT322);
    cfg.staEnq = 1;
    bringUp();
    offer();
  }

  // The offer above, which B and C answer with ALERTING, and call control's enquiry, which asks
  // them both (STATUS ENQUIRY).
  void offerToBAndCAndAskThem() {
    offerWithEnquiries();
    for (const Endpoint terminal : {kB, kC}) says(terminal, "01");
    expectIndication(Cc::CnStInd);
    call.status();
    for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"75"});
  }

  void offer(U8 channel = QVL_CHAN_SEL_B1) {
    call = placeCall(speechCall(basicChannel(channel)), broadcast());
    const std::vector<Octets> sent = takeSent(broadcast());
    ASSERT_EQ(sent.size(), 1U);
    reference = sent[0][2];
    EXPECT_TRUE(matchesPattern(sent[0], "08 01 .. 05 A1 04 03 80 90 A3 18 01 *")) << toHex(sent[0]);
  }

  // Both take a message from its type on.
  void says(Endpoint terminal, const std::string& message) {
    receive("08 01 " + toHex({static_cast<U8>(reference | 0x80)}) + message, terminal);
  }
  void expectTold(Endpoint terminal, Patterns told, Where where = Where::current()) {
    for (std::string& message : told) message.insert(0, "08 01 " + toHex({reference}) + ' ');
    expectSent(told, terminal, where);
  }

  void expectEnd(int cause, Where where = Where::current()) {
    EXPECT_EQ(expectIndication(Cc::RelInd, where).cause(), cause);
    expectNothingHeld(where);
  }

  // The release indication that ended the offer gives that cause, from that location, and no
  // diagnostic.
  static void expectCauseOfTheEnd(const Indication& end, U8 cause, U8 location,
                                  Where where = Where::current()) {
    const IeCause& given = end.as<RelEvnt>().cause[0];
    const std::tuple<int, int, int> expected{cause, location, 0};
    const std::tuple<int, int, int> actual{end.cause(), given.location.val, given.dgnVal.len};
    if (actual != expected) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "Expected cause, location and diagnostic length: "
          << ::testing::PrintToString(expected)
          << "\n  Actual: " << ::testing::PrintToString(actual);
    }
  }

  // A bus of three whose terminals A, B and C are given TEIs 64, 65 and 66 automatically.
  void startBusWithAutomaticTeis() {
    InDlSapCfg& cfg = config
                          .addSpan({.variant = 14,
                                    .line = LineType::BasicRate,
                                    .multipoint = true,
                                    .terminals = 3,
                                    .autoTei = true})
                          .interface;
    cfg.t303 = timer(kT303);
    cfg.t308 = timer(kT308);
    cfg.tBcast = timer(kT312);
    bringUp();
  }

  // The messages that the terminals were sent since the last look, in their order on the line:
  // each is the TEI it went to, then the whole message.
  std::vector<std::string> messagesInTurn() {
    std::vector<std::string> inTurn;
    for (const Transmission& message :
         messages.take([](const Transmission& each) { return !each.unnumbered; })) {
      inTurn.push_back(toHex({message.tei}) + ' ' + toHex(message.octets));
    }
    return inTurn;
  }
  // The message of the call, from its type on, to the terminal.
  std::string toTerminal(Endpoint terminal, const std::string& message) const {
    return toHex({teiOf(terminal)}) + " 08 01 " + toHex({reference}) + ' ' + message;
  }

  // Call control hears that the terminal's data link was lost, or that it is up again.
  void expectLinkReport(Endpoint terminal, U8 report, Where where = Where::current()) {
    const Indication told = expectIndication(Cc::RstCfm, where);
    EXPECT_EQ(told.type, report);
    EXPECT_EQ(told.ces, terminal.ces);
  }

  void giveCallTo(Endpoint terminal) {
    call.ces = terminal.ces;
    call.complete();
  }

  // Call control gives the call to B (CONNECT ACKNOWLEDGE); C, which also took part, is released
  // as not selected (RELEASE, non-selected user clearing) and completes; B hangs up, and nothing of
  // the call is held.
  void giveTheCallToBAndEnd(Where where = Where::current()) {
    giveCallTo(kB);
    expectTold(kB, {"0F"}, where);
    expectTold(kC, {"4D 08 02 82 9A"}, where);
    says(kC, "5A");
    hangUp();
    expectNothingHeld(where);
  }

  // Nothing of the call is held, and neither a terminal nor call control hears anything more once
  // every T312 and T308 has run out; the layers then shut down cleanly.
  void expectQuietToTheEndAndShutDown(Where where = Where::current()) {
    expectNothingHeld(where);
    advanceTicks(kT312 + kT308);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {}, where);
    expectIndications({}, where);
    expectErrors({}, where);
    EXPECT_EQ(shutDownLayers(), 0);
  }

  // The winner answers (CONNECT) and call control gives it the call (CONNECT ACKNOWLEDGE); the
  // one that also takes part, if any, is released as not selected (RELEASE, non-selected user
  // clearing).
  void connectWinner(Endpoint winner, std::optional<Endpoint> released = std::nullopt,
                     Where where = Where::current()) {
    says(winner, "07");
    EXPECT_EQ(expectIndication(Cc::ConCfm, where).ces, winner.ces);
    expectTold(winner, {}, where);
    giveCallTo(winner);
    expectTold(winner, {"0F"}, where);
    if (released) expectTold(*released, {"4D 08 02 82 9A"}, where);
  }

  // A and B ring, and B gets the call.
  void connectB() {
    offer();
    says(kA, "01");
    says(kB, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
    connectWinner(kB, kA);
  }

  // A bus started afresh, whose offer waits in Call Abort while T312 runs: B got the call and hung
  // up, or call control cleared the call that A and B ring for (RELEASE, normal call clearing).
  // Returns the terminals being released, which have yet to complete.
  std::vector<Endpoint> startAndAbort(bool awarded) {
    config.spans.clear();
    startBus();
    std::vector<Endpoint> releasing{kA};
    if (awarded) {
      connectB();
      hangUp();
      return releasing;
    }
    offer();
    says(kA, "01");
    says(kB, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
    call.disconnect();
    for (const Endpoint terminal : {kA, kB}) expectTold(terminal, {"4D 08 02 82 90"});
    releasing.push_back(kB);
    return releasing;
  }

  // B, the one terminal left in the offer, answers (CONNECT) and gets the call (CONNECT
  // ACKNOWLEDGE); once T312 has run out the call is active, B hangs up, and nothing is left.
  void connectBAloneAndHangUp() {
    connectWinner(kB);
    advanceTicks(kT312 + 1);
    expectActiveOnB();
    hangUp();
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectNothingHeld();
  }

  void expectActiveOnB() {
    expectIndications({});
    says(kB, "75");
    expectTold(kB, {"7D 08 02 82 9E 14 01 0A"});
  }

  // The terminal that has the call hangs up (DISCONNECT, normal call clearing), and call control
  // releases it.
  void hangUp(Endpoint terminal = kB) {
    says(terminal, "45 08 02 80 90");
    expectIndication(Cc::DiscInd);
    call.release();
    expectTold(terminal, {"4D 08 02 80 90"});
    says(terminal, "5A");
    expectIndication(Cc::RelInd);
  }

  // Call control's USER INFORMATION: protocol IA5, "AB" (7E 03 04 41 42).
  static InfoEvnt userInformationAB() {
    InfoEvnt information{.userUserLong = {kPresent, token(QVL_USER_PROTOCOL_IA5)}};
    setString(information.userUserLong.usrInfo, hex("41 42"));
    return information;
  }

  // The STATUS messages that the interface has counted as received.
  static int statusReceived() { return interfaceStatistics().statusRx; }

  TestCall call{};
  U8 reference = 0;
};

TEST_F(OfferingTest, CallStaysUpHoweverTheOtherTerminalTakesItsRelease) {
  startBus();
  for (const std::string answer : {"", "", "", "4D 08 02 80 90", "4D 08 02 80 90", "4D", "5A"}) {
    connectB();
    if (!answer.empty()) says(kA, answer);
    expectTold(kA, answer.starts_with("4D") ? Patterns{"5A"} : Patterns{});
    advanceTicks(kT312 + 1);
    expectActiveOnB();
    hangUp();
    expectNothingHeld();
  }
  expectErrors({});
}

TEST_F(OfferingTest, BlockOutlivesACallThatEndsBeforeTheOthersHaveCleared) {
  startBus();
  connectB();
  hangUp();
  EXPECT_GT(memory.leaked(), 0);
  advanceTicks(kT308 + 1);
  expectIndications({});
  expectNothingHeld();
}

// With T308 off nothing watches the RELEASE that a terminal is sent, so the offer does not wait for
// a terminal that never answers it: C rings with B and stays silent once released. Call control
// clears while both ring, and both are sent RELEASE, normal clearing (4D 08 02 82 90): the offer
// ends with B's RELEASE COMPLETE (5A), or at T312 if B is silent too, with call control's cause
// and no diagnostic. Or B gets the call, C is released as not selected (4D 08 02 82 9A), and the
// offer ends with B's own call. Nothing is held afterwards, C's late RELEASE COMPLETE finds no
// call, and both of the interface's slots take an offer again.
TEST_F(OfferingTest, TerminalSilentAfterAnUnwatchedReleaseHoldsNothing) {
  enum class Road { ClearedBeforeAnswer, ClearedAndUnanswered, Awarded };
  for (const Road road : {Road::ClearedBeforeAnswer, Road::ClearedAndUnanswered, Road::Awarded}) {
    SCOPED_TRACE(static_cast<int>(road));
    config.spans.clear();
    addBus().t308 = {};
    bringUp();
    offer();
    says(kB, "01");
    says(kC, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
    if (road == Road::Awarded) {
      connectWinner(kB, kC);
      hangUp();
    } else {
      call.disconnect();
      for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"4D 08 02 82 90"});
      expectIndications({});
      if (road == Road::ClearedBeforeAnswer) {
        says(kB, "5A");
      } else {
        advanceTicks(kT312 - 1);
        expectIndications({});
        advanceTicks(1);
      }
      const Indication end = expectIndication(Cc::RelInd);
      EXPECT_EQ(end.cause(), QVL_CAUSE_NORMAL_CLEARING);
      EXPECT_EQ(stringOf(end.as<RelEvnt>().cause[0].dgnVal), Octets{});
    }
    expectNothingHeld();
    says(kC, "5A");
    advanceTicks(kT312 + kT308);
    for (const Endpoint terminal : {kA, kB, kC, broadcast()}) expectTold(terminal, {});
    expectIndications({});
    expectNothingHeld();

    offer();
    offer(QVL_CHAN_SEL_B2);
    expectIndications({});
    expectErrors({});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// The call has ended while T312 runs, so the offer waits in Call Abort for the terminals that take
// part: B got the call and hung up (A, released as not selected, has yet to complete), or call
// control cleared the call that A and B ring for. C, which never answered, now clears its side:
// DISCONNECT, normal call clearing (45 08 02 80 90), answered as any first message in Call Abort
// with RELEASE, recovery on timer expiry (4D 08 02 82 E6), under C's own T308. C's RELEASE
// COMPLETE ends its part, and the offer ends with the last terminal's: call control, which
// cleared, then hears the release with its own cause.
TEST_F(OfferingTest, TerminalThatClearsInCallAbortIsReleased) {
  for (const bool awarded : {true, false}) {
    SCOPED_TRACE(awarded ? "B had the call" : "call control cleared");
    const std::vector<Endpoint> releasing = startAndAbort(awarded);
    says(kC, "45 08 02 80 90");
    expectTold(kC, {"4D 08 02 82 E6"});
    says(kC, "5A");
    for (const Endpoint terminal : releasing) says(terminal, "5A");
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    advanceTicks(kT312 + kT308);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    if (awarded) {
      expectIndications({});
    } else {  // with the cause that call control gave
      EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
    }
    expectNothingHeld();
    expectErrors({});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// C has not answered when it hangs up: its DISCONNECT, normal call clearing (45 08 02 80 90), is
// refused with STATUS, message not compatible with the call state, Call Present (7D 08 02 82 E2 14
// 01 06). Call control then clears the call that A rings for, so the offer waits in Call Abort for
// A, and C's RELEASE (4D 08 02 80 90, as its T305 runs out) is completed (5A) as a RELEASE of a
// call reference we know. A's RELEASE COMPLETE ends the offer.
TEST_F(OfferingTest, TerminalThatReleasesInCallAbortIsCompleted) {
  startBus();
  offer();
  says(kA, "01");
  expectIndication(Cc::CnStInd);
  says(kC, "45 08 02 80 90");
  expectTold(kC, {"7D 08 02 82 E2 14 01 06"});
  call.disconnect();
  expectTold(kA, {"4D 08 02 82 90"});
  says(kC, "4D 08 02 80 90");
  expectTold(kC, {"5A"});
  expectIndications({});
  says(kA, "5A");
  EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  advanceTicks(kT312 + kT308);
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  expectNothingHeld();
  expectErrors({});
}

// A terminal being released that reports the Null state (STATUS, message not compatible with call
// state, Null: 7D 08 02 80 E5 14 01 00) has cleared its call reference (Q.931 5.8.11), so its part
// ends as though it had completed, however far the offer has gone: nobody is told anything, and
// the offer does not wait for that terminal's T308.
// - Call control clears the call that A and B ring for, and both are sent RELEASE, normal call
//   clearing (4D 08 02 82 90); B completes (5A), and A's STATUS ends the offer with call control's
//   cause.
// - B gets the call, A is released as not selected (4D 08 02 82 9A), and B hangs up. A's STATUS
//   of Release Request is counted and answered with nothing, as in Release Request (Q.931
//   5.8.11), and its STATUS of Null frees the block that waited for A.
// - B gets the call and A reports the Null state while B's call goes on: A has left the offer, so
//   its DISCONNECT, normal call clearing, is answered as for no call, RELEASE COMPLETE, invalid
//   call reference value (5A 08 02 82 D1), and nothing is held once B hangs up.
TEST_F(OfferingTest, ReleasedTerminalThatReportsNoCallHasFinished) {
  enum class Road { CallControlCleared, AwardedAndHungUp, Awarded };
  for (const Road road : {Road::CallControlCleared, Road::AwardedAndHungUp, Road::Awarded}) {
    SCOPED_TRACE(static_cast<int>(road));
    const char* const noCall = "7D 08 02 80 E5 14 01 00";
    switch (road) {
      case Road::CallControlCleared:
        startAndAbort(false);
        says(kB, "5A");
        expectIndications({});
        says(kA, noCall);
        EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
        break;
      case Road::AwardedAndHungUp:
        startAndAbort(true);
        says(kA, "7D 08 02 80 E5 14 01 13");  // the same, Release Request: A still clears
        expectTold(kA, {});
        EXPECT_GT(memory.leaked(), 0);
        says(kA, noCall);
        expectIndications({});
        EXPECT_EQ(statusReceived(), 2);
        break;
      case Road::Awarded:
        config.spans.clear();
        startBus();
        connectB();
        says(kA, noCall);
        expectIndications({});
        for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
        says(kA, "45 08 02 80 90");
        expectTold(kA, {"5A 08 02 82 D1"});
        hangUp();
        break;
    }
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectQuietToTheEndAndShutDown();
  }
}

// What a terminal that has not answered is told concerns it alone, and leaves no mark on the call.
// C asks for the state while B rings, and is told it (STATUS, response to STATUS ENQUIRY, Call
// Received: 7D 08 02 82 9E 14 01 07); or C hangs up (DISCONNECT, normal call clearing), or sends
// PROGRESS (in-band information) or INFORMATION (called number 5), and is told that it has not
// answered (STATUS, message not compatible with call state, Call Present: 7D 08 02 82 E2 14 01 06);
// or, while B proceeds (02), C sends USER INFORMATION (user-user, IA5 "A") and is told that it was
// discarded (STATUS, access information discarded, Incoming Call Proceeding: 7D 08 02 82 AB 14 01
// 09). B then loses its link, so call control hears that the call ended with temporary failure
// (41), and that B's link is down, as though C had said nothing.
TEST_F(OfferingTest, WhatATerminalThatHasNotAnsweredIsToldLeavesTheCallItsCause) {
  struct Case {
    const char* first;    // from B
    const char* message;  // from C
    Patterns answer;      // to C
  };
  const Patterns notAnswered{"7D 08 02 82 E2 14 01 06"};
  for (const auto& [first, message, answer] : {
           Case{"01", "75", {"7D 08 02 82 9E 14 01 07"}},
           Case{"01", "45 08 02 80 90", notAnswered},
           Case{"01", "03 1E 02 80 88", notAnswered},
           Case{"01", "7B 70 02 81 35", notAnswered},
           Case{"02", "20 7E 02 04 41", {"7D 08 02 82 AB 14 01 09"}},
       }) {
    SCOPED_TRACE(message);
    config.spans.clear();
    startBus();
    offer();
    says(kB, first);
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
    says(kC, message);
    expectTold(kC, answer);
    peer().release(teiOf(kB));
    const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
    EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
    EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
    EXPECT_EQ(heard[1].ces, kB.ces);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    if (std::string_view(message) == "75") {
      EXPECT_EQ(interfaceStatistics().statEnqRx, 1);
    }
    expectNothingHeld();
    expectErrors({});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// A hangs up with incompatible destination and a diagnostic (DISCONNECT, 08 03 80 D8 04), which
// the call keeps as the cause with which it may end. What another terminal is told alone carries a
// Cause of its own, without that diagnostic: B, which rings, and C, which has not answered, asking
// for the state (STATUS, response to STATUS ENQUIRY, Call Received: 7D 08 02 82 9E 14 01 07), and
// C's PROGRESS (STATUS, message not compatible with call state, Call Present: 7D 08 02 82 E2 14 01
// 06). A completes, B then loses its link, and the call ends with temporary failure: B rang, so
// A's incompatible destination does not tell why it ends, and nothing told alone has taken its
// place.
TEST_F(OfferingTest, WhatATerminalIsToldAloneCarriesNothingOfTheCallsCause) {
  for (const auto& [terminal, message, answer] : {
           std::tuple<Endpoint, const char*, const char*>{kB, "75", "7D 08 02 82 9E 14 01 07"},
           {kC, "75", "7D 08 02 82 9E 14 01 07"},
           {kC, "03 1E 02 80 88", "7D 08 02 82 E2 14 01 06"},
       }) {
    SCOPED_TRACE(message);
    config.spans.clear();
    startBus();
    offer();
    says(kA, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
    says(kB, "01");
    says(kA, "45 08 03 80 D8 04");
    expectTold(kA, {"4D 08 02 80 D8"});
    says(terminal, message);
    expectTold(terminal, {answer});
    for (const Endpoint other : {kA, kB, kC}) expectTold(other, {});
    expectIndications({});

    says(kA, "5A");
    peer().release(teiOf(kB));
    const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
    EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
    EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
    expectNothingHeld();
    expectErrors({});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// B's answer is refused for B alone, on each road that builds the refusal from a cause: its
// ALERTING without Channel identification (STATUS, mandatory element missing, diagnostic the
// element's identifier 18, Call Present: 7D 08 03 82 E0 18 14 01 06; where the variant clears,
// RELEASE COMPLETE 5A 08 03 82 E0 18; where it reports the answer to call control, a status
// confirm with that cause and nothing to B), a SETUP ACKNOWLEDGE where overlap is unknown (RELEASE
// COMPLETE, invalid message: 5A 08 02 82 DF; where the message type is unknown, STATUS naming it:
// 7D 08 03 82 E1 0D 14 01 06), an answer naming B2 where B1 was offered (RELEASE, channel
// unacceptable: 4D 08 02 82 86), before or after A rings, and, after A rings, B's DISCONNECT where
// the variant clears on a message out of place (RELEASE COMPLETE, message not compatible with call
// state: 5A 08 02 82 E5). The call keeps no cause of B's: call control then clears it without a
// cause, so A is released as not selected (4D 08 02 82 9A) and a B that still takes part with
// recovery on timer expiry (4D 08 02 82 E6), and call control hears the call's own end: normal
// call clearing once the last of them has completed, or, with none left, no user responding when
// T312 runs out.
TEST_F(OfferingTest, WhatATerminalsRefusedAnswerIsToldLeavesTheCallItsCause) {
  struct Case {
    S16 variant;
    bool aRings;
    const char* message;  // from B
    Patterns told;        // to B
    Patterns released;    // to B, when call control clears the call
    int end;
    int confirmed = -1;  // the cause of a status confirm to call control
  };
  const Patterns lostTimer{"4D 08 02 82 E6"};
  const Patterns unacceptable{"4D 08 02 82 86"};
  for (const Case& each : {
           Case{6, false, "01", {"7D 08 03 82 E0 18 14 01 06"}, lostTimer, 16},
           Case{4, false, "01", {"7D 08 03 82 E0 18 14 01 06"}, lostTimer, 16},
           Case{18, false, "02", {}, lostTimer, 16, QVL_CAUSE_MANDATORY_IE_MISSING},
           Case{5, false, "02", {"5A 08 03 82 E0 18"}, {}, 18},
           Case{5, false, "0D", {"5A 08 02 82 DF"}, {}, 18},
           Case{2, false, "0D", {"5A 08 02 82 DF"}, {}, 18},
           Case{6, false, "0D", {"7D 08 03 82 E1 0D 14 01 06"}, {}, 18},
           Case{14, false, "01 18 01 8A", unacceptable, {}, 16},
           Case{14, true, "01 18 01 8A", unacceptable, {}, 16},
           Case{14, true, "0D 18 01 8A", unacceptable, {}, 16},
           Case{5, true, "45 08 02 80 90", {"5A 08 02 82 E5"}, {}, 16},
       }) {
    SCOPED_TRACE(testing::Message() << "variant " << each.variant << ": " << each.message
                                    << (each.aRings ? " after A's ALERTING" : ""));
    config.spans.clear();
    // Variant 6 takes channels of primary-rate interfaces only: its bus is an E1 one, with call
    // references of one octet as the others'.
    const bool primaryRate = each.variant == 6;
    addBus(each.variant, 3, primaryRate ? LineType::E1 : LineType::BasicRate).callRefLen =
        QVL_Q931_CALL_REF_BASIC_RATE;
    bringUp();
    ConEvnt setup = speechCall(primaryRate ? primaryChannel(5) : basicChannel(QVL_CHAN_SEL_B1));
    // Variant 4 has no basic-rate Channel identification, and one that names B1 refuses the call:
    // its SETUP on a basic-rate bus goes without one.
    if (each.variant == 4) setup.chnlId = {};
    if (each.variant != 14) setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    if (each.variant == 5) setup.signal = kAlertingSignal;
    call = placeCall(setup, broadcast());
    EXPECT_EQ(takeSent(broadcast()).size(), 1U);
    reference = 1;
    if (each.aRings) {
      says(kA, "01 18 01 89");
      EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
    }

    says(kB, each.message);
    expectTold(kB, each.told);
    for (const Endpoint other : {kA, kC}) expectTold(other, {});
    if (each.confirmed < 0) {
      expectIndications({});
    } else {
      EXPECT_EQ(expectIndications({Cc::StaCfm})[0].cause(), each.confirmed);
    }

    call.release(RelEvnt{});
    expectTold(kA, each.aRings ? Patterns{"4D 08 02 82 9A"} : Patterns{});
    expectTold(kB, each.released);
    expectTold(kC, {});
    expectIndications({});
    if (each.aRings) says(kA, "5A");
    if (each.told == unacceptable || !each.released.empty()) says(kB, "5A");
    advanceTicks(kT312);
    EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), each.end);
    expectQuietToTheEndAndShutDown();
  }
}

// On a primary-rate interface whose calls are offered to several terminals, B's first answer,
// ALERTING or CALL PROCEEDING, names the offered channel 5 with no channel selected (18 03 A8 83
// 85). Its channel is refused for B alone (RELEASE COMPLETE, invalid information element contents:
// 5A 08 02 82 E4), and the call keeps no cause of it: call control clears the call without a cause,
// and hears when T312 runs out that it ended with no user responding.
TEST_F(OfferingTest, TerminalsRefusedPrimaryRateChannelLeavesTheCallItsCause) {
  for (const char* answer : {"01", "02"}) {
    SCOPED_TRACE(answer);
    config.spans.clear();
    addBus(14, 3, LineType::E1);
    bringUp();
    call = placeCall(speechCall(primaryChannel(5)), broadcast());
    EXPECT_EQ(takeSent(broadcast()).size(), 1U);

    receive("08 02 80 01 " + std::string(answer) + " 18 03 A8 83 85", kB);
    expectSent({"08 02 00 01 5A 08 02 82 E4"}, kB);
    for (const Endpoint other : {kA, kC}) expectSent({}, other);
    expectIndications({});

    call.release(RelEvnt{});
    advanceTicks(kT312);
    for (const Endpoint terminal : {kA, kB, kC}) expectSent({}, terminal);
    EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NO_USER_RESPONDING);
    expectQuietToTheEndAndShutDown();
  }
}

// A terminal that will not get the call is released with non-selected user clearing (RELEASE 4D 08
// 02 82 9A), or, where the variant knows no such cause (6 and 18), with normal unspecified (4D 08
// 02 82 9F): the first clearing message carries a Cause. On a primary-rate interface whose calls
// are offered to four terminals (channel 5: 18 03 A9 83 85), A and B ring (ALERTING) and B
// connects: C, whose first answer comes then, is released; when call control gives B the call
// (CONNECT ACKNOWLEDGE 0F), A is, and so is D, which answers while T312 runs. Or call control
// clears the call that A and B ring for without a cause: both are released, and once both have
// completed call control hears normal call clearing.
TEST_F(OfferingTest, TerminalNotSelectedIsReleasedWithACauseOfItsVariant) {
  constexpr Endpoint kD{0, 3};
  const std::string kChannel = " 18 03 A9 83 85";
  const auto from = [&](Endpoint terminal, const std::string& message) {
    receive("08 02 80 01 " + message, terminal);
  };
  const auto told = [&](Endpoint terminal, const std::string& message,
                        Where where = Where::current()) {
    expectSent({"08 02 00 01 " + message}, terminal, where);
  };
  for (const auto& [variant, released] : {std::pair<S16, std::string>{14, "4D 08 02 82 9A"},
                                          {6, "4D 08 02 82 9F"},
                                          {18, "4D 08 02 82 9F"}}) {
    for (const bool awarded : {true, false}) {
      SCOPED_TRACE(testing::Message() << "variant " << variant << (awarded ? ", B gets it" : ""));
      config.spans.clear();
      addBus(variant, 4, LineType::E1);
      bringUp();
      ConEvnt setup = speechCall(primaryChannel(5));
      if (variant != 14) setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
      call = placeCall(setup, broadcast());
      EXPECT_EQ(takeSent(broadcast()).size(), 1U);
      for (const Endpoint terminal : {kA, kB}) from(terminal, "01" + kChannel);
      EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);

      if (awarded) {
        from(kB, "07" + kChannel);
        EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
        from(kC, "01" + kChannel);
        told(kC, released);
        giveCallTo(kB);
        told(kB, "0F");
        told(kA, released);
        from(kD, "01" + kChannel);
        told(kD, released);
        for (const Endpoint terminal : {kA, kC, kD}) from(terminal, "5A");
        expectIndications({});
        from(kB, "45 08 02 80 90");
        expectIndication(Cc::DiscInd);
        call.release();
        told(kB, "4D 08 02 80 90");
        from(kB, "5A");
        expectIndications({Cc::RelInd});
      } else {
        call.release(RelEvnt{});
        for (const Endpoint terminal : {kA, kB}) told(terminal, released);
        for (const Endpoint terminal : {kA, kB}) from(terminal, "5A");
        EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
      }
      for (const Endpoint terminal : {kA, kB, kC, kD}) expectSent({}, terminal);
      expectQuietToTheEndAndShutDown();
    }
  }
}

// Variant 6 cannot read a basic-rate Channel identification (18 01 89), which B's first answer to
// an offer of channel 5 on a primary-rate interface brings: B alone is answered, once, with STATUS,
// invalid information element contents, naming the element, Call Present (7D 08 03 82 E4 18 14 01
// 06), and its answer is not acted on. B's ALERTING naming channel 5 then rings, and B alone is
// released when call control clears the call without a cause (normal unspecified, as variant 6
// knows no non-selected user clearing).
TEST_F(OfferingTest, Variant6AnswersATerminalsUnreadableChannelOnce) {
  config.spans.clear();
  addBus(6, 3, LineType::E1);
  bringUp();
  ConEvnt setup = speechCall(primaryChannel(5));
  setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
  call = placeCall(setup, broadcast());
  EXPECT_EQ(takeSent(broadcast()).size(), 1U);

  receive("08 02 80 01 01 18 01 89", kB);
  expectSent({"08 02 00 01 7D 08 03 82 E4 18 14 01 06"}, kB);
  for (const Endpoint other : {kA, kC}) expectSent({}, other);
  expectIndications({});

  receive("08 02 80 01 01 18 03 A9 83 85", kB);
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
  call.release(RelEvnt{});
  expectSent({"08 02 00 01 4D 08 02 82 9F"}, kB);
  for (const Endpoint other : {kA, kC}) expectSent({}, other);
  receive("08 02 80 01 5A", kB);
  EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  expectQuietToTheEndAndShutDown();
}

// In variant 3 CALL PROCEEDING must name the channel. B's CALL PROCEEDING without Channel
// identification is answered with STATUS, mandatory information element missing, naming the
// element (7D 08 03 82 E0 18 14 01 07, Call Received, once A rings; 14 01 06, Call Present, when B
// alone answers), and is not acted on (Q.931 5.8.6.1); but B has the call at its end, so it is
// cleared with the offer, and its RELEASE COMPLETE (5A) ends its part:
// - call control clears the call without a cause, and A and B are released as not selected (4D 08
//   02 82 9A); once both have completed call control hears normal call clearing;
// - A connects and is given the call (CONNECT ACKNOWLEDGE 0F), and B is released as not selected;
// - B alone answered: the SETUP is repeated when T303 runs out, and when it runs out again B is
//   released with recovery on timer expiry (4D 08 02 82 E6), and call control hears that no user
//   responded;
// - once T312 has run out A hangs up (45 08 02 80 90) and is released (4D 08 02 80 90). B's refused
//   answer gives the offer nothing to wait for, so A's RELEASE COMPLETE ends it: call control hears
//   normal call clearing, and B is released with A's cause (4D 08 02 82 90).
TEST_F(OfferingTest, TerminalWhoseAnswerLacksItsChannelIsClearedWithTheOffer) {
  enum class Road { Cleared, Awarded, Unanswered, Deserted };
  for (const Road road : {Road::Cleared, Road::Awarded, Road::Unanswered, Road::Deserted}) {
    SCOPED_TRACE(static_cast<int>(road));
    config.spans.clear();
    addBus(3);
    bringUp();
    ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
    setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    call = placeCall(setup, broadcast());
    const std::vector<Octets> offered = takeSent(broadcast());
    ASSERT_EQ(offered.size(), 1U);
    reference = offered[0][2];
    if (road != Road::Unanswered) {
      says(kA, "01 18 01 89");
      EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
    }

    says(kB, "02");
    expectTold(kB, {road == Road::Unanswered ? "7D 08 03 82 E0 18 14 01 06"
                                             : "7D 08 03 82 E0 18 14 01 07"});
    for (const Endpoint other : {kA, kC}) expectTold(other, {});
    expectIndications({});

    switch (road) {
      case Road::Cleared:
        call.release(RelEvnt{});
        for (const Endpoint terminal : {kA, kB}) expectTold(terminal, {"4D 08 02 82 9A"});
        for (const Endpoint terminal : {kA, kB}) says(terminal, "5A");
        EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
        break;
      case Road::Awarded:
        says(kA, "07 18 01 89");
        EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kA.ces);
        giveCallTo(kA);
        expectTold(kA, {"0F"});
        expectTold(kB, {"4D 08 02 82 9A"});
        says(kB, "5A");
        expectIndications({});
        hangUp(kA);
        break;
      case Road::Unanswered:
        advanceTicks(kT303);
        EXPECT_EQ(takeSent(broadcast()), offered);
        advanceTicks(kT303 - 1);
        for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
        expectIndications({});
        advanceTicks(1);
        expectTold(kB, {"4D 08 02 82 E6"});
        expectIndications({});
        says(kB, "5A");
        EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NO_USER_RESPONDING);
        break;
      case Road::Deserted:
        advanceTicks(kT312 + 1);
        says(kA, "45 08 02 80 90");
        expectTold(kA, {"4D 08 02 80 90"});
        expectTold(kB, {});
        expectIndications({});
        says(kA, "5A");
        expectTold(kA, {});
        expectTold(kB, {"4D 08 02 82 90"});
        EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
        says(kB, "5A");
        break;
    }
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectIndications({});
    expectErrors({});
    expectQuietToTheEndAndShutDown();
  }
}

// A, whose link the offer is sent from, answers with CALL PROCEEDING without Channel
// identification once B rings, and is answered with STATUS (7D 08 03 82 E0 18 14 01 07). A never
// had the call, so when B ends the offer A is released with the cause that call control hears:
// - once T312 has run out B hangs up (45 08 02 80 90) and is released (4D 08 02 80 90); its
//   RELEASE COMPLETE ends the offer with normal call clearing, and A gets RELEASE 4D 08 02 82 90;
// - B loses its link: the offer ends with temporary failure, and A gets RELEASE 4D 08 02 82 A9;
//   B's link is then established again and call control hears that it is up.
TEST_F(OfferingTest, RefusedTerminalOnTheOffersLinkIsReleasedWhenTheOfferEnds) {
  for (const bool lost : {false, true}) {
    SCOPED_TRACE(lost ? "B's link is lost" : "B hangs up");
    config.spans.clear();
    addBus(3);
    bringUp();
    ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
    setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    call = placeCall(setup, broadcast());
    const std::vector<Octets> offered = takeSent(broadcast());
    ASSERT_EQ(offered.size(), 1U);
    reference = offered[0][2];
    says(kB, "01 18 01 89");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
    says(kA, "02");
    expectTold(kA, {"7D 08 03 82 E0 18 14 01 07"});

    if (lost) {
      peer().release(teiOf(kB));
      expectTold(kA, {"4D 08 02 82 A9"});
      const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
      EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
      EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_UP);
      EXPECT_EQ(heard[1].ces, kB.ces);
    } else {
      advanceTicks(kT312 + 1);
      says(kB, "45 08 02 80 90");
      expectTold(kB, {"4D 08 02 80 90"});
      expectTold(kA, {});
      expectIndications({});
      says(kB, "5A");
      expectTold(kA, {"4D 08 02 82 90"});
      EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
    }
    says(kA, "5A");
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectIndications({});
    expectErrors({});
    expectQuietToTheEndAndShutDown();
  }
}

// B has answered first with CONNECT and awaits call control when it asks for the state: it is told
// it (STATUS, response to STATUS ENQUIRY, Connect Request: 7D 08 02 82 9E 14 01 08), and the call
// keeps no cause of that answer. Call control then clears the call without a cause, so A and B are
// released as not selected (RELEASE, non-selected user clearing: 4D 08 02 82 9A), and once both
// have completed call control hears that the call ended with normal call clearing.
TEST_F(OfferingTest, TerminalThatHasConnectedAsksAndTheCallKeepsItsCause) {
  startBus();
  offer();
  says(kA, "01");
  says(kB, "01");
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
  says(kB, "75");
  expectTold(kB, {"7D 08 02 82 9E 14 01 08"});
  call.release(RelEvnt{});
  for (const Endpoint terminal : {kA, kB}) expectTold(terminal, {"4D 08 02 82 9A"});
  expectTold(kC, {});
  expectIndications({});
  for (const Endpoint terminal : {kA, kB}) says(terminal, "5A");
  EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  expectQuietToTheEndAndShutDown();
}

// Call control's NOTIFY (user suspended: 6E 27 01 80) names no terminal of an open offer: whatever
// CES it gives, here that of C, which has not answered, it goes once to each terminal that has
// answered, here A, whose link the offer goes out from, and once on B's alone when B has answered
// first with CONNECT. C is never told, and the offer goes on: B gets the call and A is released as
// not selected.
TEST_F(OfferingTest, NotifyDuringTheOfferGoesOnTheCallsOwnLink) {
  CnStEvnt notification{};
  notification.notifInd[0] = {kPresent, token(QVL_NOTIFY_USER_SUSPENDED)};
  startBus();
  offer();
  says(kA, "01");
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
  call.ces = kC.ces;
  EXPECT_EQ(call.progress(QVL_MSG_NOTIFY, notification), 0);
  expectTold(kA, {"6E 27 01 80"});
  for (const Endpoint other : {kB, kC}) expectTold(other, {});

  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
  call.ces = kC.ces;
  EXPECT_EQ(call.progress(QVL_MSG_NOTIFY, notification), 0);
  expectTold(kB, {"6E 27 01 80"});
  for (const Endpoint other : {kA, kC}) expectTold(other, {});
  expectIndications({});

  giveCallTo(kB);
  expectTold(kB, {"0F"});
  expectTold(kA, {"4D 08 02 82 9A"});
  says(kA, "5A");
  hangUp();
  expectQuietToTheEndAndShutDown();
}

// Before a terminal holds the call, the link that the offer went out from is A's, which need not
// have answered: call control's NOTIFY (6E 27 01 80) goes once to B while B alone rings, and once
// to each of B and C when both ring, never to A. A terminal being released is not told: when D,
// which answers after call control gave C the call, has been released as not selected (4D 08 02 82
// 9A), the NOTIFY goes to C alone.
TEST_F(OfferingTest, NotifyDuringTheOfferGoesToEachTerminalThatHasAnswered) {
  constexpr Endpoint kD{0, 3};
  CnStEvnt notification{};
  notification.notifInd[0] = {kPresent, token(QVL_NOTIFY_USER_SUSPENDED)};
  const auto notify = [&](std::vector<Endpoint> told, Where where = Where::current()) {
    call.ces = kA.ces;
    EXPECT_EQ(call.progress(QVL_MSG_NOTIFY, notification), 0);
    for (const Endpoint terminal : {kA, kB, kC, kD}) {
      const bool isTold = std::ranges::find(told, terminal.ces, &Endpoint::ces) != told.end();
      expectTold(terminal, isTold ? Patterns{"6E 27 01 80"} : Patterns{}, where);
    }
    expectIndications({}, where);
  };
  addBus(14, 4);
  bringUp();
  offer();
  says(kB, "01");
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
  notify({kB});
  says(kC, "01");
  notify({kB, kC});

  says(kC, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kC.ces);
  giveCallTo(kC);
  expectTold(kC, {"0F"});
  expectTold(kB, {"4D 08 02 82 9A"});
  says(kD, "01");
  expectTold(kD, {"4D 08 02 82 9A"});
  notify({kC});
  for (const Endpoint terminal : {kB, kD}) says(terminal, "5A");
  hangUp(kC);
  expectQuietToTheEndAndShutDown();
}

// A NOTIFY of call control's that the variant cannot write, here bearer service change, which
// variant 14 does not know, goes to neither terminal that has answered and is not counted as sent;
// call control hears why in a status confirm: the element left out, the NOTIFY lacks its mandatory
// Notification indicator (cause 96, diagnostic 27). The offer goes on as before.
TEST_F(OfferingTest, ANotifyThatCannotBeWrittenGoesToNoTerminalAndIsRefused) {
  CnStEvnt notification{};
  notification.notifInd[0] = {kPresent, token(QVL_NOTIFY_BEARER_CHANGE)};
  startBus();
  offer();
  says(kA, "01");
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
  says(kB, "01");

  call.ces = kA.ces;
  EXPECT_EQ(call.progress(QVL_MSG_NOTIFY, notification), 0);
  expectRefusal(call, QVL_CALL_STATE_CALL_RECEIVED, QVL_CAUSE_MANDATORY_IE_MISSING,
                QVL_IE_NOTIFICATION);
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  EXPECT_EQ(interfaceStatistics().notifyTx, 0);
  expectIndications({});

  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
  giveCallTo(kB);
  expectTold(kB, {"0F"});
  expectTold(kA, {"4D 08 02 82 9A"});  // RELEASE, non-selected user clearing
  says(kA, "5A");
  hangUp();
  expectQuietToTheEndAndShutDown();
}

// Call control gives B the call with a Channel identification that holds nothing, which CONNECT
// ACKNOWLEDGE cannot carry: nothing goes to any terminal, nothing is counted, and call control
// hears why (invalid information element contents, naming Channel identification). The call,
// given to nobody, is given to B again as it should be: CONNECT ACKNOWLEDGE to B, and A, which
// rang, is released as not selected (4D 08 02 82 9A).
TEST_F(OfferingTest, ACallGivenWithAnAcknowledgementThatCannotBeWrittenIsGivenToNobody) {
  startBus();
  offer();
  says(kA, "01");
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);

  CnStEvnt empty{};
  empty.chnlId.eh = kPresent;
  call.ces = kB.ces;
  call.complete(empty);
  expectRefusal(call, QVL_CALL_STATE_CONNECT_REQUEST, QVL_CAUSE_INVALID_IE_CONTENTS,
                QVL_IE_CHANNEL_ID);
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  const InSts counters = interfaceStatistics();
  EXPECT_EQ(counters.connAckTx, 0);
  EXPECT_EQ(counters.callsCnct, 0);

  giveCallTo(kB);
  expectTold(kB, {"0F"});
  expectTold(kA, {"4D 08 02 82 9A"});
  expectIndications({});
  EXPECT_EQ(interfaceStatistics().connAckTx, 1);
  EXPECT_EQ(interfaceStatistics().callsCnct, 1);
  says(kA, "5A");
  hangUp();
  expectQuietToTheEndAndShutDown();
}

// While the offer waits in Call Abort, a terminal that asks for the state is told it, as any peer
// is: STATUS, response to STATUS ENQUIRY, Call Abort (7D 08 02 82 9E 14 01 16), to A, which we
// release, and to C, which never answered. Call control has cleared the call that A and B ring
// for (RELEASE, normal call clearing: 4D 08 02 82 90), or B got the call and hung up while A,
// released as not selected, has yet to complete. Nobody else is told anything, no alarm is raised,
// both enquiries are counted, and the offer ends with the last terminal's RELEASE COMPLETE, with
// the cause that call control gave.
TEST_F(OfferingTest, TerminalThatAsksInCallAbortIsToldTheState) {
  for (const bool awarded : {false, true}) {
    SCOPED_TRACE(awarded ? "B had the call" : "call control cleared");
    const std::vector<Endpoint> releasing = startAndAbort(awarded);
    for (const Endpoint terminal : {kA, kC}) {
      says(terminal, "75");
      expectTold(terminal, {"7D 08 02 82 9E 14 01 16"});
    }
    expectTold(kB, {});
    expectQ931Alarms({});
    expectIndications({});
    EXPECT_EQ(interfaceStatistics().statEnqRx, 2);

    for (const Endpoint terminal : releasing) says(terminal, "5A");
    if (!awarded) {
      EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
    }
    expectQuietToTheEndAndShutDown();
  }
}

// C, which has not answered, refuses the call that B has: by RELEASE COMPLETE, user busy, or by
// RELEASE, normal clearing, which is completed with a plain RELEASE COMPLETE (5A), as any
// terminal's RELEASE of a call reference we know. C has left the offer: its DISCONNECT and CONNECT
// are then answered as for no call, RELEASE COMPLETE, invalid call reference value (5A 08 02 82
// D1).
TEST_F(OfferingTest, LatecomersCannotTouchTheActiveCall) {
  for (const auto& [refusal, answer] :
       {std::pair<const char*, Patterns>{"5A 08 02 80 91", {}}, {"4D 08 02 80 90", {"5A"}}}) {
    SCOPED_TRACE(refusal);
    config.spans.clear();
    startBus();
    connectB();
    says(kC, refusal);
    expectTold(kC, answer);
    for (const char* later : {"45 08 02 80 90", "07"}) {
      says(kC, later);
      expectTold(kC, {"5A 08 02 82 D1"});
    }
    says(kC, "5A");
    expectActiveOnB();
    hangUp();
    expectTold(kC, {});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// C has not answered when B gets the call. While T312 runs the call is still offered to C, so
// whatever C sends, but for what says that it has cleared, makes it a user not selected: RELEASE,
// non-selected user clearing (4D 08 02 82 9A), at once, a DISCONNECT too, and C's RELEASE COMPLETE
// ends its part. Once T312 has run out the offer is over for C, which is answered as one that has
// left it: RELEASE COMPLETE, invalid call reference value (5A 08 02 82 D1), or to STATUS ENQUIRY
// STATUS, response to STATUS ENQUIRY, Null (7D 08 02 82 9E 14 01 00). B keeps the call.
TEST_F(OfferingTest, LatecomerIsAnsweredAtOnceWhateverItSends) {
  const std::array<std::pair<const char*, Patterns>, 7> whileOffered{{
      {"45 08 02 80 90", {"4D 08 02 82 9A"}},           // DISCONNECT, normal call clearing
      {"7B 70 02 81 35", {"4D 08 02 82 9A"}},           // INFORMATION, called number 5
      {"03 1E 02 80 88", {"4D 08 02 82 9A"}},           // PROGRESS, in-band information
      {"75", {"4D 08 02 82 9A"}},                       // STATUS ENQUIRY
      {"7D 08 02 80 E5 14 01 06", {"4D 08 02 82 9A"}},  // STATUS, Call Present
      {"7D 08 02 80 E5 14 01 00", {}},                  // STATUS, Null: C has cleared
      {"5A 08 02 80 91", {}},                           // RELEASE COMPLETE, user busy
  }};
  const std::array<std::pair<const char*, Patterns>, 4> afterT312{{
      {"45 08 02 80 90", {"5A 08 02 82 D1"}},
      {"07", {"5A 08 02 82 D1"}},
      {"4D 08 02 80 90", {"5A 08 02 82 D1"}},
      {"75", {"7D 08 02 82 9E 14 01 00"}},
  }};
  for (const auto& [message, answer] : whileOffered) {
    SCOPED_TRACE(message);
    config.spans.clear();
    startBus();
    connectB();
    says(kC, message);
    expectTold(kC, answer);
    if (!answer.empty()) says(kC, "5A");
    advanceTicks(kT312 + kT308);
    expectTold(kC, {});
    expectActiveOnB();
    hangUp();
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
  for (const auto& [message, answer] : afterT312) {
    SCOPED_TRACE(testing::Message() << "after T312: " << message);
    config.spans.clear();
    startBus();
    connectB();
    says(kA, "5A");
    advanceTicks(kT312 + 1);
    says(kC, message);
    expectTold(kC, answer);
    expectActiveOnB();
    hangUp();
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

TEST_F(OfferingTest, SecondToAnswerIsReleasedAndCannotBeGivenTheCall) {
  startBus();
  offer();
  says(kB, "07");
  expectIndication(Cc::ConCfm);
  says(kC, "07");
  expectTold(kC, {"4D 08 02 82 9A"});  // RELEASE, non-selected user clearing
  giveCallTo(kC);
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), 111);
  giveCallTo(kB);
  expectTold(kB, {"0F"});
  expectTold(kC, {});
}

// Each answer that a terminal's state accepts is counted as received, whether or not it moves the
// call on. B proceeds (02) and C proceeds after it; C alerts (01), which moves the call to Call
// Received, and B alerts after it; B connects (07), and C connects after it. B gets the call, and
// C, released as not selected (4D 08 02 82 9A), reports Connect Request (STATUS, 7D 08 02 80 E5 14
// 01 08) before it completes (5A): two of each answer, one STATUS.
TEST_F(OfferingTest, EveryAnswerOfATerminalIsCounted) {
  startBus();
  offer();
  for (const auto& [terminal, answer] : {std::pair{kB, "02"}, {kC, "02"}, {kC, "01"}, {kB, "01"}}) {
    says(terminal, answer);
  }
  const std::vector<Indication> progress = expectIndications({Cc::CnStInd, Cc::CnStInd});
  EXPECT_EQ(progress[0].ces, kB.ces);
  EXPECT_EQ(progress[1].ces, kC.ces);
  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
  says(kC, "07");
  expectIndications({});
  giveCallTo(kB);
  expectTold(kB, {"0F"});
  expectTold(kC, {"4D 08 02 82 9A"});
  says(kC, "7D 08 02 80 E5 14 01 08");
  says(kC, "5A");
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  expectIndications({});

  const InSts counted = interfaceStatistics();
  EXPECT_EQ(counted.callProcRx, 2);
  EXPECT_EQ(counted.alertRx, 2);
  EXPECT_EQ(counted.connRx, 2);
  EXPECT_EQ(counted.statusRx, 1);
  EXPECT_EQ(counted.relCmpltRx, 1);
  hangUp();
  expectNothingHeld();
}

// The same for SETUP ACKNOWLEDGE (0D): A's moves the call to Overlap Receiving, and B's and C's
// after it only put them in overlap too. Call control clears, all three are released (4D 08 02 82
// 90) and complete (5A).
TEST_F(OfferingTest, EverySetupAcknowledgeOfATerminalIsCounted) {
  startBus();
  offer();
  for (const Endpoint terminal : {kA, kB, kC}) says(terminal, "0D");
  EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_SETUP_ACK);
  expectIndications({});
  EXPECT_EQ(interfaceStatistics().setupAckRx, 3);

  call.disconnect();
  for (const Endpoint terminal : {kA, kB, kC}) {
    expectTold(terminal, {"4D 08 02 82 90"});
    says(terminal, "5A");
  }
  expectEnd(QVL_CAUSE_NORMAL_CLEARING);
}

// A terminal's first message after another terminal has answered first with CONNECT, or while the
// offer waits in Call Abort, is counted as received, as one after the award is. B connects (07),
// or call control clears the call that B rings for (B is sent RELEASE, normal call clearing: 4D
// 08 02 82 90), or B connects and gets the call (0F). Then C's answer makes it a user not
// selected (RELEASE, non-selected user clearing: 4D 08 02 82 9A), or in Call Abort is released
// with recovery on timer expiry (4D 08 02 82 E6), as is C's DISCONNECT there; C's RELEASE is
// completed (5A), and its RELEASE COMPLETE, user busy, is answered with nothing. No alarm is
// raised: a SETUP ACKNOWLEDGE in Call Abort is not an event ignored.
TEST_F(OfferingTest, FirstMessageOfALatecomerIsCountedOnEveryRoad) {
  enum class Road { ConnectRequest, CallAbort, Awarded };
  struct Case {
    Road road;
    const char* message;  // from C
    int32_t InSts::* counter;
    Patterns answer;  // to C
  };
  const Patterns notSelected{"4D 08 02 82 9A"}, timedOut{"4D 08 02 82 E6"};
  for (const Case& each : {
           Case{Road::ConnectRequest, "01", &InSts::alertRx, notSelected},
           Case{Road::ConnectRequest, "02", &InSts::callProcRx, notSelected},
           Case{Road::ConnectRequest, "07", &InSts::connRx, notSelected},
           Case{Road::ConnectRequest, "0D", &InSts::setupAckRx, notSelected},
           Case{Road::CallAbort, "01", &InSts::alertRx, timedOut},
           Case{Road::CallAbort, "02", &InSts::callProcRx, timedOut},
           Case{Road::CallAbort, "07", &InSts::connRx, timedOut},
           Case{Road::CallAbort, "0D", &InSts::setupAckRx, timedOut},
           Case{Road::CallAbort, "45 08 02 80 90", &InSts::discRx, timedOut},
           Case{Road::CallAbort, "4D 08 02 80 90", &InSts::relRx, {"5A"}},
           Case{Road::CallAbort, "5A 08 02 80 91", &InSts::relCmpltRx, {}},
           Case{Road::Awarded, "01", &InSts::alertRx, notSelected},
           Case{Road::Awarded, "07", &InSts::connRx, notSelected},
       }) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(each.road) << ": " << each.message);
    config.spans.clear();
    startBus();
    offer();
    if (each.road == Road::CallAbort) {
      says(kB, "01");
      EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
      call.disconnect();
      expectTold(kB, {"4D 08 02 82 90"});
    } else {
      says(kB, "07");
      EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
    }
    if (each.road == Road::Awarded) {
      giveCallTo(kB);
      expectTold(kB, {"0F"});
    }

    const InSts before = interfaceStatistics();
    says(kC, each.message);
    expectTold(kC, each.answer);
    for (const Endpoint terminal : {kA, kB}) expectTold(terminal, {});
    expectIndications({});
    expectQ931Alarms({});
    EXPECT_EQ(interfaceStatistics().*each.counter - before.*each.counter, 1);

    if (!each.answer.empty() && each.answer[0].starts_with("4D")) says(kC, "5A");
    if (each.road == Road::CallAbort) {
      says(kB, "5A");
      expectEnd(QVL_CAUSE_NORMAL_CLEARING);
    } else {
      if (each.road == Road::ConnectRequest) {
        giveCallTo(kB);
        expectTold(kB, {"0F"});
      }
      hangUp();
    }
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectNothingHeld();
    expectErrors({});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

TEST_F(OfferingTest, ThirdOfferFindsNoSlot) {
  startBus();
  offer();
  offer(QVL_CHAN_SEL_B2);
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_ANY)), broadcast());
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), 111);
  expectErrors({14035});
}

// An offer ends at T312 as its terminals left it (Q.931 5.2.5.4): with no user responding where
// none answered, the SETUP having gone again at T303 (05 ...); with user busy where A refused it
// (RELEASE COMPLETE, user busy from the user: 5A 08 02 80 91), before T303, when the SETUP is not
// repeated, or after the repeat. So it does with T303 off, when T312 ends it with no help of T303,
// and with T312 off, when T303 ends it. The timer ends the offer, so call control hears that cause
// from the network (location 2), with no diagnostic, "312" being none of either; no terminal is
// told anything more.
TEST_F(OfferingTest, OfferEndsAtT312WithWhatItsTerminalsAnswered) {
  constexpr int kRepeatedT312 = kT303 + kT312;
  const struct {
    const char* road;
    int refusedAt;  // 0: never
    bool repeated;
    int endsAt;
    U8 cause;
    bool t303 = true;
    bool t312 = true;
  } cases[] = {
      {"unanswered", 0, true, kRepeatedT312, QVL_CAUSE_NO_USER_RESPONDING},
      {"refused at once", 1, false, kT312, QVL_CAUSE_USER_BUSY},
      {"refused after the repeat", kT303 + 1, true, kRepeatedT312, QVL_CAUSE_USER_BUSY},
      {"refused, T303 off", 1, false, kT312, QVL_CAUSE_USER_BUSY, false},
      {"refused, T312 off", 1, false, kT303, QVL_CAUSE_USER_BUSY, true, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.road);
    config.spans.clear();
    InDlSapCfg& cfg = addBus();
    if (!each.t303) cfg.t303 = {};
    if (!each.t312) cfg.tBcast = {};
    bringUp();
    offer();
    int now = 0;
    if (each.refusedAt != 0) {
      advanceTicks(each.refusedAt);
      says(kA, "5A 08 02 80 91");
      now = each.refusedAt;
    }
    advanceTicks(each.endsAt - now - 1);
    expectTold(broadcast(), each.repeated ? Patterns{"05 *"} : Patterns{});
    expectIndications({});
    advanceTicks(1);
    const Indication end = expectIndication(Cc::RelInd);
    const IeCause& cause = end.as<RelEvnt>().cause[0];
    EXPECT_EQ(end.cause(), each.cause);
    EXPECT_EQ(cause.location.val, QVL_LOCATION_PUBLIC_LOCAL);
    EXPECT_EQ(stringOf(cause.dgnVal), Octets{});
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectNothingHeld();
    expectErrors({});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// Every terminal refuses the offer (RELEASE COMPLETE), in turn A, B, then C, with user busy (5A 08
// 02 80 91), call rejected (5A 08 02 80 95), normal, unspecified (5A 08 02 80 9F) or incompatible
// destination (5A 08 02 80 D8). At T312 call control hears the best of their causes (Q.931
// 5.2.5.3): user busy, then call rejected, then any other, and incompatible destination only when
// every terminal said so, in whatever order they came. The SETUP is not repeated, and no terminal
// is told anything.
TEST_F(OfferingTest, RefusedOfferEndsWithTheBestCause) {
  const std::map<U8, std::string> refusal{
      {QVL_CAUSE_USER_BUSY, "5A 08 02 80 91"},
      {QVL_CAUSE_CALL_REJECTED, "5A 08 02 80 95"},
      {QVL_CAUSE_NORMAL_UNSPECIFIED, "5A 08 02 80 9F"},
      {QVL_CAUSE_INCOMPATIBLE_DESTINATION, "5A 08 02 80 D8"},
  };
  constexpr U8 kBusy = QVL_CAUSE_USER_BUSY, kRejected = QVL_CAUSE_CALL_REJECTED,
               kOther = QVL_CAUSE_NORMAL_UNSPECIFIED,
               kIncompatible = QVL_CAUSE_INCOMPATIBLE_DESTINATION;
  const struct {
    std::vector<U8> causes;  // of A, B and C in turn
    U8 end;
  } cases[] = {
      {{kBusy, kIncompatible}, kBusy},
      {{kIncompatible, kBusy}, kBusy},
      {{kRejected, kIncompatible}, kRejected},
      {{kIncompatible, kRejected, kIncompatible}, kRejected},
      {{kOther, kIncompatible}, kOther},
      {{kIncompatible, kOther}, kOther},
      {{kRejected, kBusy, kIncompatible}, kBusy},
      {{kBusy, kRejected, kOther}, kBusy},
      {{kRejected, kBusy, kOther}, kBusy},
      {{kOther, kRejected}, kRejected},
      {{kIncompatible, kIncompatible, kIncompatible}, kIncompatible},
  };
  const Endpoint terminals[] = {kA, kB, kC};
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(each.causes.begin(), each.causes.end())));
    config.spans.clear();
    startBus();
    offer();
    for (std::size_t i = 0; i < each.causes.size(); ++i) {
      says(terminals[i], refusal.at(each.causes[i]));
    }
    advanceTicks(kT312 - 1);
    expectIndications({});
    advanceTicks(1);
    const Indication end = expectIndication(Cc::RelInd);
    EXPECT_EQ(end.cause(), each.end);
    EXPECT_EQ(stringOf(end.as<RelEvnt>().cause[0].dgnVal), Octets{});
    for (const Endpoint terminal : {kA, kB, kC, broadcast()}) expectTold(terminal, {});
    expectNothingHeld();
    expectErrors({});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// Terminals that ring and then clear refuse the offer as much as those that refuse it at once,
// before another has rung or after, so the best cause is chosen among all of them, whichever came
// last (Q.931 5.2.5.3). Each terminal's DISCONNECT is answered with RELEASE and its cause (4D 08 02
// 80 ..), its RELEASE with RELEASE COMPLETE (5A); causes are user busy (08 02 80 91) and call
// rejected (08 02 80 95). The last of them to finish ends the offer at once, and call control
// hears the ringing, then the end with user busy from the user.
TEST_F(OfferingTest, TerminalsThatRingAndClearRefuseWithTheBestCause) {
  const struct {
    const char* road;
    std::vector<std::pair<Endpoint, std::string>> said;  // each message in turn
    std::vector<std::pair<Endpoint, std::string>> told;  // what each is answered, in that turn
  } cases[] = {
      {"busy at once, then a rejection after ringing",
       {{kA, "5A 08 02 80 91"}, {kB, "01"}, {kB, "45 08 02 80 95"}, {kB, "5A"}},
       {{kA, ""}, {kB, ""}, {kB, "4D 08 02 80 95"}, {kB, ""}}},
      {"busy after ringing, then a rejection of the last to ring",
       {{kB, "01"}, {kC, "01"}, {kB, "45 08 02 80 91"}, {kB, "5A"}, {kC, "4D 08 02 80 95"}},
       {{kB, ""}, {kC, ""}, {kB, "4D 08 02 80 91"}, {kB, ""}, {kC, "5A"}}},
      {"busy at once while another rings, then its rejection",
       {{kB, "01"}, {kC, "5A 08 02 80 91"}, {kB, "45 08 02 80 95"}, {kB, "5A"}},
       {{kB, ""}, {kC, ""}, {kB, "4D 08 02 80 95"}, {kB, ""}}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.road);
    config.spans.clear();
    startBus();
    offer();
    for (std::size_t i = 0; i < each.said.size(); ++i) {
      says(each.said[i].first, each.said[i].second);
      const std::string& answer = each.told[i].second;
      expectTold(each.told[i].first, answer.empty() ? Patterns{} : Patterns{answer});
    }
    const std::vector<Indication> heard = expectIndications({Cc::CnStInd, Cc::RelInd});
    expectCauseOfTheEnd(heard[1], QVL_CAUSE_USER_BUSY, QVL_LOCATION_USER);
    expectQuietToTheEndAndShutDown();
  }
}

// A refuses the offer; B answers with CALL PROCEEDING (02), which call control hears, and then
// stalls, so at its T310 it is released with recovery on timer expiry (4D 08 02 82 E6). That cause
// is ours, not a refusal: when B's RELEASE COMPLETE (5A) ends the offer, call control hears A's
// user busy (5A 08 02 80 91), from the user. But B, which answered, was one that the call was for:
// where A refused as an incompatible destination (5A 08 02 80 D8), call control hears that B's
// timer ran out, from the network.
TEST_F(OfferingTest, TerminalThatStallsGivesWayToTheCauseOfOneThatRefused) {
  for (const auto& [refusal, heard, location] :
       {std::tuple<const char*, U8, U8>{"5A 08 02 80 91", QVL_CAUSE_USER_BUSY, QVL_LOCATION_USER},
        {"5A 08 02 80 D8", QVL_CAUSE_TIMER_EXPIRY, QVL_LOCATION_PUBLIC_LOCAL}}) {
    SCOPED_TRACE(refusal);
    config.spans.clear();
    startBus();
    offer();
    says(kA, refusal);
    says(kB, "02");
    const Indication proceeding = expectIndication(Cc::CnStInd);
    EXPECT_EQ(proceeding.type, QVL_MSG_CALL_PROCEEDING);
    EXPECT_EQ(proceeding.ces, kB.ces);
    advanceTicks(kT310 - 1);
    expectTold(kB, {});
    advanceTicks(1);
    expectTold(kB, {"4D 08 02 82 E6"});
    expectIndications({});
    says(kB, "5A");
    expectCauseOfTheEnd(expectIndication(Cc::RelInd), heard, location);
    expectTold(kA, {});
    expectTold(kC, {});
    expectQuietToTheEndAndShutDown();
  }
}

// A and B ring, and nobody answers: at T301 each is released (RELEASE, recovery on timer expiry),
// and call control hears of the end with that cause at once, as T312 has run out: their RELEASE
// COMPLETE finds no call.
TEST_F(OfferingTest, RingingThatNobodyAnswersEndsAtT301) {
  constexpr int kT301 = 200;
  addBus().t301 = timer(kT301);
  bringUp();
  offer();
  says(kA, "01");
  says(kB, "01");
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
  advanceTicks(kT301 - 1);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

  advanceTicks(1);
  for (const Endpoint terminal : {kA, kB}) expectTold(terminal, {"4D 08 02 82 E6"});
  expectTold(kC, {});
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), 102);
  for (const Endpoint terminal : {kA, kB}) says(terminal, "5A");
  expectQuietToTheEndAndShutDown();
}

TEST_F(OfferingTest, OfferEndsWithItsLastTerminal) {
  startBus();
  offer();
  says(kA, "01");
  says(kB, "02");
  expectIndication(Cc::CnStInd);
  says(kA, "4D 08 02 80 95");
  expectTold(kA, {"5A"});
  says(kB, "45 08 02 80 91");
  expectTold(kB, {"4D 08 02 80 91"});
  expectIndications({});
  says(kB, "5A");
  expectEnd(17);
}

// Once T312 has run out, the one terminal that rings ends the offer as it clears, user busy from
// the user (08 02 80 91): with RELEASE COMPLETE, with RELEASE (completed: 5A), or with DISCONNECT
// (released with its cause: 4D 08 02 80 91), then, under T308, with its RELEASE COMPLETE. With T308
// off nothing watches that RELEASE, so the offer ends as it goes out, and the late RELEASE COMPLETE
// finds no call. Call control hears the terminal's cause as it was sent, with no diagnostic of
// T312, whether T308 runs or not.
TEST_F(OfferingTest, LastTerminalToClearAfterT312EndsTheOfferWithItsCause) {
  struct Row {
    std::string clearing;
    Patterns answer;
  };
  const Row rows[] = {
      {"5A 08 02 80 91", {}}, {"4D 08 02 80 91", {"5A"}}, {"45 08 02 80 91", {"4D 08 02 80 91"}}};
  for (const bool watched : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.clearing + (watched ? " with T308" : " without T308"));
      config.spans.clear();
      InDlSapCfg& cfg = addBus();
      if (!watched) cfg.t308 = {};
      bringUp();
      offer();
      says(kA, "01");
      expectIndication(Cc::CnStInd);
      advanceTicks(kT312 + 1);
      expectIndications({});
      says(kA, row.clearing);
      expectTold(kA, row.answer);
      const bool disconnects = row.clearing.starts_with("45");
      if (disconnects && watched) {
        expectIndications({});
        says(kA, "5A");
      }
      expectCauseOfTheEnd(expectIndication(Cc::RelInd), QVL_CAUSE_USER_BUSY, QVL_LOCATION_USER);
      expectNothingHeld();
      if (disconnects && !watched) says(kA, "5A");
      advanceTicks(kT308 + 1);
      expectIndications({});
      for (const Endpoint terminal : {kA, kB, kC, broadcast()}) expectTold(terminal, {});
      expectNothingHeld();
      expectErrors({});
      EXPECT_EQ(shutDownLayers(), 0);
    }
  }
}

TEST_F(OfferingTest, TerminalThatAnsweredFirstTakesTheOthersWithIt) {
  startBus();
  offer();
  says(kA, "01");
  says(kB, "07");
  expectIndications({Cc::CnStInd, Cc::ConCfm});
  advanceTicks(kT312);
  says(kB, "4D 08 02 80 9F");
  expectTold(kB, {"5A"});
  expectTold(kA, {"4D 08 02 82 9F"});
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), 31);
  says(kA, "5A");
  expectIndications({});
  expectNothingHeld();
}

TEST_F(OfferingTest, WithdrawnOfferReleasesWhoeverAnswers) {
  for (const S16 variant : {14, 5}) {
    config.spans.clear();
    addBus(variant);
    bringUp();
    ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
    if (variant == 5) {
      setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
      setup.signal = kAlertingSignal;
    }
    call = placeCall(setup, broadcast());
    reference = 1;
    call.release(QVL_CAUSE_CALL_REJECTED);
    says(kA, "01");
    says(kB, "0D");
    expectTold(kA, {"4D 08 02 82 E6"});
    expectTold(kB, {"4D 08 02 82 E6"});
    advanceTicks(kT308);
    expectEnd(21);
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

TEST_F(OfferingTest, OfferCanBeWithdrawnWithoutT312) {
  addBus().tBcast = {};
  bringUp();
  offer();
  call.disconnect();
  expectEnd(16);
}

TEST_F(OfferingTest, StalledTerminalIsReleasedAlone) {
  startBus();
  offer();
  says(kA, "02");
  says(kB, "02");
  says(kA, "01");
  indications.take();
  says(kB, "02");
  says(kA, "75");
  expectTold(kB, {"7D 08 02 82 E5 14 01 07"});
  expectTold(kA, {"7D 08 02 82 9E 14 01 07"});
  advanceTicks(kT310 + kT308);
  expectTold(kB, {"4D 08 02 82 E6"});
  expectTold(kA, {});
  says(kA, "07");
  expectIndication(Cc::ConCfm);
}

TEST_F(OfferingTest, OfferEndsWhenItsOnlyTerminalStalls) {
  startBus();
  for (const auto& [answer, ticks] : {std::pair{"02", kT310}, {"0D", kT304}}) {
    SCOPED_TRACE(answer);
    offer();
    says(kB, answer);
    expectIndication(Cc::CnStInd);
    advanceTicks(ticks);
    expectTold(kB, {"4D 08 02 82 E6"});
    expectTold(kA, {});
    says(kB, "5A");
    expectEnd(102);
  }
}

TEST_F(OfferingTest, DigitsGoToEachTerminalThatStillTakesPart) {
  startBus();
  offer();
  for (const Endpoint terminal : {kA, kB, kC}) says(terminal, "0D");
  EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_SETUP_ACK);
  says(kB, "45 08 02 80 81");
  takeSent(kB);

  CnStEvnt digits{};
  digits.calledNmb = calledNumber("5");
  call.ces = kA.ces;
  call.progress(QVL_MSG_INFORMATION, digits);
  expectTold(kA, {"7B 70 02 81 35"});
  expectTold(kB, {});
  expectTold(kC, {"7B 70 02 81 35"});

  // CONNECT in overlap receiving waits for call control, which gives the call to C: A, still in
  // overlap, is released with cause 26 (82 9A), and its T304 cannot end the call of the other.
  connectWinner(kC, kA);
  advanceTicks(kT304 + kT308);
  expectTold(kA, {});
  expectIndications({});

  // C has the call alone: its DISCONNECT is the call's.
  says(kC, "45 08 02 80 90");
  expectIndication(Cc::DiscInd);
  expectTold(kC, {});
}

TEST_F(OfferingTest, TerminalThatHasNotAnsweredIsInCallPresent) {
  startBus();
  offer();
  says(kA, "01");
  for (const char* message : {"45 08 02 80 90", "03 1E 02 80 81", "7B"}) {
    says(kB, message);
    expectTold(kB, {"7D 08 02 82 E2 14 01 06"});
  }
  says(kA, "07");
  expectIndications({Cc::CnStInd, Cc::ConCfm});
}

// Before any terminal has answered too: B's DISCONNECT is refused with STATUS, message not
// compatible with the call state (82 E2), state Call Present; its RELEASE is completed, and A can
// still take the call.
TEST_F(OfferingTest, DisconnectAsFirstAnswerIsRefusedOnItsOwnLink) {
  startBus();
  offer();
  says(kB, "45 08 02 80 90");
  expectTold(kB, {"7D 08 02 82 E2 14 01 06"});
  says(kB, "4D 08 02 80 90");
  expectTold(kB, {"5A 08 02 80 90"});
  expectIndications({});
  says(kA, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kA.ces);
  giveCallTo(kA);
  expectTold(kA, {"0F"});
  expectTold(kB, {});
  hangUp(kA);
  expectNothingHeld();
}

// On every variant, a terminal that answers after another was given the call is released with
// cause 26 while T312 runs, and is not told that its message was out of place.
TEST_F(OfferingTest, LatecomerIsReleasedOnEachVariant) {
  for (const S16 variant : {1, 5, 14}) {
    SCOPED_TRACE(variant);
    config.spans.clear();
    addBus(variant);
    bringUp();
    ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
    if (variant != 14) setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    if (variant == 5) setup.signal = kAlertingSignal;
    call = placeCall(setup, broadcast());
    takeSent(broadcast());
    reference = 1;
    says(kB, "07 18 01 89");
    EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
    giveCallTo(kB);
    expectTold(kB, {"0F"});
    says(kC, "01 18 01 89");
    expectTold(kC, {"4D 08 02 82 9A"});
    says(kC, "5A");
    expectActiveOnB();
    hangUp();
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// On a bus of four, A and C ring (ALERTING 01) and B connects (07). When call control gives B the
// call, the line carries, in this order, B's CONNECT ACKNOWLEDGE (0F), then RELEASE, non-selected
// user clearing (4D 08 02 82 9A), to A and to C, each of which completes (5A). D, which had not
// answered, answers while T312 runs, with ALERTING, CALL PROCEEDING (02) or CONNECT: it is
// released at once with the same cause, and completes; call control hears nothing of A, C or D,
// and B keeps the call.
TEST_F(OfferingTest, TerminalsNotSelectedAreReleasedInTurnAndLatecomersAtOnce) {
  constexpr Endpoint kD{0, 3};
  for (const char* late : {"01", "02", "07"}) {
    SCOPED_TRACE(late);
    config.spans.clear();
    addBus(14, 4);
    bringUp();
    offer();
    says(kA, "01");
    says(kC, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
    says(kB, "07");
    EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
    EXPECT_EQ(messagesInTurn(), std::vector<std::string>{});
    giveCallTo(kB);
    EXPECT_EQ(messagesInTurn(), (std::vector{toTerminal(kB, "0F"), toTerminal(kA, "4D 08 02 82 9A"),
                                             toTerminal(kC, "4D 08 02 82 9A")}));
    expectIndications({});
    for (const Endpoint terminal : {kA, kC}) says(terminal, "5A");
    says(kD, late);
    EXPECT_EQ(messagesInTurn(), std::vector{toTerminal(kD, "4D 08 02 82 9A")});
    expectIndications({});
    says(kD, "5A");
    expectIndications({});
    for (const Endpoint terminal : {kA, kB, kC, kD}) expectTold(terminal, {});
    expectActiveOnB();
    hangUp();
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// Nobody answers the SETUP, so at T303 it goes again to all terminals (05 ...) and T312 starts
// afresh. B rings after the repeat and C connects: C gets the call (CONNECT ACKNOWLEDGE 0F) and B
// is released as not selected (4D 08 02 82 9A). No second T303 ends the call, as the first answer
// stopped it. A, which answers with ALERTING kT312 - 1 after the repeat, is still within the
// restarted T312, so it is released as not selected; after it, its answer finds no call (RELEASE
// COMPLETE, invalid call reference value: 5A 08 02 82 D1). C keeps the call.
TEST_F(OfferingTest, TerminalsThatAnswerTheRepeatedSetupTakePartInTheOffer) {
  for (const bool withinT312 : {true, false}) {
    SCOPED_TRACE(withinT312 ? "within the restarted T312" : "after it");
    config.spans.clear();
    startBus();
    offer();
    advanceTicks(kT303);
    expectTold(broadcast(), {"05 *"});
    says(kB, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
    connectWinner(kC, kB);
    says(kB, "5A");
    advanceTicks(kT303);
    expectIndications({});
    advanceTicks(kT312 - 1 - kT303 + (withinT312 ? 0 : 1));
    says(kA, "01");
    expectTold(kA, {withinT312 ? "4D 08 02 82 9A" : "5A 08 02 82 D1"});
    if (withinT312) says(kA, "5A");
    expectIndications({});
    expectTold(broadcast(), {});
    says(kC, "75");
    expectTold(kC, {"7D 08 02 82 9E 14 01 0A"});
    hangUp(kC);
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

TEST_F(OfferingTest, TerminalOnTheWrongChannelIsReleasedAlone) {
  startBus();
  offer();
  says(kA, "01");
  says(kB, "07 18 01 8A");
  expectTold(kB, {"4D 08 02 82 86"});
  says(kB, "5A");
  says(kA, "07");
  expectIndications({Cc::CnStInd, Cc::ConCfm});
}

// An offer follows eight terminals at most. A ninth is told at once, whenever it answers, that it
// will not get the call: RELEASE COMPLETE, non-selected user clearing (5A 08 02 82 9A), for no T308
// could watch a RELEASE to it; unanswered, it would ring on after the call had gone to another
// terminal or ended. The offer goes on with the others as if the ninth had kept quiet.
TEST_F(OfferingTest, NinthTerminalIsToldAtOnceThatItWillNotGetTheCall) {
  constexpr Endpoint kNinth{0, 8};
  enum class Before { Nothing, ARings, AHasTheCall, CallControlCleared };
  for (const Before before :
       {Before::Nothing, Before::ARings, Before::AHasTheCall, Before::CallControlCleared}) {
    SCOPED_TRACE(static_cast<int>(before));
    config.spans.clear();
    addBus(14, 9);
    bringUp();
    offer();
    if (before != Before::Nothing) says(kA, before == Before::AHasTheCall ? "07" : "01");
    if (before == Before::ARings || before == Before::CallControlCleared) {
      expectIndication(Cc::CnStInd);
    }
    if (before == Before::AHasTheCall) {
      EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kA.ces);
      giveCallTo(kA);
      expectTold(kA, {"0F"});
    }
    if (before == Before::CallControlCleared) {
      call.disconnect();
      expectTold(kA, {"4D 08 02 82 90"});
    }

    says(kNinth, before == Before::Nothing ? "07" : "01");
    expectTold(kNinth, {"5A 08 02 82 9A"});
    expectIndications({});
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

    switch (before) {
      case Before::Nothing:
        says({0, 7}, "07");
        EXPECT_EQ(expectIndication(Cc::ConCfm).ces, 7);
        break;
      case Before::ARings:
        says(kA, "07");
        EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kA.ces);
        break;
      case Before::AHasTheCall:
        advanceTicks(kT312 + 1);
        hangUp(kA);
        break;
      case Before::CallControlCleared:
        says(kA, "5A");
        EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
        break;
    }
    advanceTicks(kT312 + kT308);
    expectTold(kNinth, {});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// B, the only terminal that rings, loses its link, or the host disables it: the offer ends with B,
// and call control hears that the call ended with temporary failure (41), not normal clearing (16),
// and that a lost link is down.
TEST_F(OfferingTest, LossOfTheOnlyTerminalEndsTheOffer) {
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "lost" : "disabled");
    config.spans.clear();
    startBus();
    offer();
    says(kB, "01");
    expectIndication(Cc::CnStInd);
    if (lost) {
      peer().release(teiOf(kB));
    } else {
      ASSERT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_DISABLE,
                                                 .subAction = QVL_SUBACTION_ELEMENT,
                                                 .ces = kB.ces}),
                kConfirmed);
    }
    const std::vector<Indication> heard =
        expectIndications(lost ? std::vector{Cc::RelInd, Cc::RstCfm} : std::vector{Cc::RelInd});
    EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
    if (lost) {
      EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
      EXPECT_EQ(heard[1].ces, kB.ces);
    }
    // Before its link goes, a disabled B is told RELEASE COMPLETE, temporary failure (5A 08 02 82
    // A9).
    expectTold(kB, lost ? Patterns{} : Patterns{"5A 08 02 82 A9"});
    for (const Endpoint terminal : {kA, kC}) expectTold(terminal, {});
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// An offer made while the bus's line is down ends as one that no terminal answers: T303 repeats
// the SETUP, and T312 ends the offer with no user responding, without diagnostic. Both SETUPs
// waited in LAPD for the line, whether it is connected at the bind or not; the call withdraws them
// as it ends, so that none goes out when the line returns. The next offer goes out at once, alone:
// UI on SAPI 0, TEI 127, SETUP on call reference 2 with Sending complete, speech at 64 kbit/s
// A-law, B1 exclusive and the called number 1234.
TEST_F(OfferingTest, OfferThatEndsWhileTheLineIsDownIsNotSentWhenItReturns) {
  for (const bool posted : {true, false}) {
    for (const U8 conAtBnd : {1, 0}) {
      SCOPED_TRACE(testing::Message()
                   << (posted ? "posted" : "direct") << ", conAtBnd " << int{conAtBnd});
      config.spans.clear();
      if (!posted) config.couple(Couplings::allDirect());
      addBus();
      config.spans[0].link.conAtBnd = conAtBnd;
      bringUp();
      setAlarm(true);
      for (const Indication& lost : expectIndications({Cc::RstCfm, Cc::RstCfm, Cc::RstCfm})) {
        EXPECT_EQ(lost.type, QVL_RESTART_CFM_LINK_DOWN);
      }
      call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), broadcast());
      advanceTicks(2 * kT303 + (kT312 - kT303) - 1);
      expectIndications({});
      advanceTicks(1);
      const Indication end = expectIndication(Cc::RelInd);
      EXPECT_EQ(end.cause(), QVL_CAUSE_NO_USER_RESPONDING);
      EXPECT_EQ(stringOf(end.as<RelEvnt>().cause[0].dgnVal), Octets{});
      expectFrames({});

      setAlarm(false);
      expectFrames({});
      expectIndications({});
      expectNothingHeld();
      call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), broadcast());
      expectFrames({"02 FF 03 08 01 02 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
      expectErrors({});
      EXPECT_EQ(shutDownLayers(), 0);
    }
  }
}

// With automatic TEIs A (TEI 64) and B (TEI 65) each have a call. A terminal asks the network to
// verify TEI 65, and two terminals answer the check request (FE FF 03 0F 00 00 04 83): at T201
// the TEI is removed, twice (06 83), and B's call ends toward call control with temporary failure
// as its link goes. Nothing goes to B, which has no link, and B's SABME on the removed TEI is not
// answered; the next identity request is given TEI 65, and A's call goes on and ends as usual.
TEST_F(OfferingTest, TerminalWhoseTeiIsFoundTwiceLosesItsCallAlone) {
  constexpr int kT201 = 10;
  startBusWithAutomaticTeis();
  std::vector<std::pair<TestCall, U8>> calls;
  for (const auto& [terminal, channel] : {std::pair{kA, QVL_CHAN_SEL_B1}, {kB, QVL_CHAN_SEL_B2}}) {
    offer(channel);
    connectWinner(terminal);
    calls.emplace_back(call, reference);
  }
  advanceTicks(kT312);
  clearRecords();

  receiveFrame("FC FF 03 0F 00 00 07 83");  // identity verify, TEI 65
  receiveFrame("FC FF 03 0F 9A BC 05 83");  // a second terminal's check response for TEI 65
  expectFrames({"FE FF 03 0F 00 00 04 83"});
  advanceTicks(kT201);
  expectFrames({"FE FF 03 0F 00 00 06 83", "FE FF 03 0F 00 00 06 83"});
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(heard[0].suInstId, calls[1].first.suInstId);
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(heard[1].ces, kB.ces);

  receiveFrame("00 83 7F");  // B's SABME on TEI 65
  expectFrames({});
  expectIndications({});
  receiveFrame("FC FF 03 0F 12 34 01 FF");
  expectFrames({"FE FF 03 0F 12 34 02 83"});
  std::tie(call, reference) = calls[0];
  hangUp(kA);
  expectNothingHeld();
  expectErrors({});
}

// With automatic TEIs A, B and C have TEIs 64, 65 and 66. B rings for an offer; then a terminal
// asks the network to verify TEI 65, which two terminals answer (FE FF 03 0F 00 00 04 83), so at
// T201 the TEI is removed, twice (06 83), and B's link goes with it. B leaves the offer untold, as
// it has no link, and no other terminal has answered, so the offer ends at once, for the loss of a
// link refuses nothing: with temporary failure (41) from the network where none refused it; where
// C had refused it with user busy (RELEASE COMPLETE 5A 08 02 80 91), with C's user busy, from the
// user; and where C had refused it as an incompatible destination (5A 08 02 80 D8), with temporary
// failure again: B rang, so the call was one for B. Call control then hears that B's link is down.
TEST_F(OfferingTest, TerminalThatRingsAndLosesItsTeiLeavesTheOffer) {
  constexpr int kT201 = 10;
  struct Case {
    const char* name;
    std::optional<std::string> refusalOfC;
    U8 cause;
    U8 location;
  };
  for (const Case& each :
       {Case{"none refused", std::nullopt, QVL_CAUSE_TEMPORARY_FAILURE, QVL_LOCATION_PUBLIC_LOCAL},
        Case{"C busy", "5A 08 02 80 91", QVL_CAUSE_USER_BUSY, QVL_LOCATION_USER},
        Case{"C incompatible", "5A 08 02 80 D8", QVL_CAUSE_TEMPORARY_FAILURE,
             QVL_LOCATION_PUBLIC_LOCAL}}) {
    SCOPED_TRACE(each.name);
    config.spans.clear();
    startBusWithAutomaticTeis();
    offer();
    if (each.refusalOfC) says(kC, *each.refusalOfC);
    says(kB, "01");  // ALERTING
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    clearRecords();

    receiveFrame("FC FF 03 0F 00 00 07 83");  // identity verify, TEI 65
    receiveFrame("FC FF 03 0F 9A BC 05 83");  // a second terminal's check response for TEI 65
    expectFrames({"FE FF 03 0F 00 00 04 83"});
    advanceTicks(kT201);
    expectFrames({"FE FF 03 0F 00 00 06 83", "FE FF 03 0F 00 00 06 83"});
    const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
    const IeCause& cause = heard[0].as<RelEvnt>().cause[0];
    EXPECT_EQ(heard[0].suInstId, call.suInstId);
    EXPECT_EQ(heard[0].cause(), each.cause);
    EXPECT_EQ(cause.location.val, each.location);
    EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
    EXPECT_EQ(heard[1].ces, kB.ces);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectTold(broadcast(), {});
    expectQuietToTheEndAndShutDown();
  }
}

// A and B ring for an offer (ALERTING, 01), and C refuses it as an incompatible destination
// (RELEASE COMPLETE 5A 08 02 80 D8), before they ring or after B's link is lost; the loss leaves
// the offer untold to B, and A goes on ringing. When A clears (RELEASE COMPLETE, 5A, no cause) the
// offer ends with temporary failure (41) from the network either way: B rang, so C's refusal does
// not tell why it ends. Where C refused after the loss, call control heard C's cause instead.
TEST_F(OfferingTest, LostTerminalThatRangOutranksAnIncompatibleDestinationWhicheverComesFirst) {
  for (const bool refusedFirst : {true, false}) {
    SCOPED_TRACE(refusedFirst ? "C refuses first" : "C refuses after B's loss");
    config.spans.clear();
    startBus();
    offer();
    if (refusedFirst) says(kC, "5A 08 02 80 D8");
    says(kA, "01");
    says(kB, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
    peer().release(teiOf(kB));
    expectLinkReport(kB, QVL_RESTART_CFM_LINK_DOWN);
    if (!refusedFirst) says(kC, "5A 08 02 80 D8");
    expectIndications({});
    says(kA, "5A");
    const Indication end = expectIndication(Cc::RelInd);
    const IeCause& cause = end.as<RelEvnt>().cause[0];
    EXPECT_EQ(end.suInstId, call.suInstId);
    EXPECT_EQ(end.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
    EXPECT_EQ(cause.location.val, QVL_LOCATION_PUBLIC_LOCAL);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectQuietToTheEndAndShutDown();
  }
}

TEST_F(OfferingTest, AwardedCallCanBeHeldAndRetrieved) {
  addBus(1);
  bringUp();
  offer();
  says(kB, "07");
  giveCallTo(kB);
  expectIndication(Cc::ConCfm);
  says(kB, "24");
  expectIndication(Cc::SsHlInd);
  call.suspendResponse(QVL_CALL_ACTION_HOLD);
  says(kB, "31 18 01 89");
  expectIndication(Cc::RmRtInd);
  call.resumeResponse(QVL_CALL_ACTION_RETRIEVE,
                      withChannel<RmRtEvnt>(basicChannel(QVL_CHAN_SEL_B1)));
  expectTold(kB, {"0F", "28", "33 18 01 89"});
}

// On variant 1, which holds calls, B has the call. C's HOLD (24) while T312 runs makes it a user
// not selected: RELEASE, non-selected user clearing (4D 08 02 82 9A). Once T312 has run out A's
// RETRIEVE, B1 exclusive (31 18 01 89), is answered as for no call: RELEASE COMPLETE, invalid call
// reference value (5A 08 02 82 D1). Call control hears of neither, and B can still hold its call:
// HOLD ACKNOWLEDGE (28).
TEST_F(OfferingTest, LatecomersCannotHoldTheCall) {
  addBus(1);
  bringUp();
  offer();
  connectWinner(kB);
  says(kC, "24");
  expectTold(kC, {"4D 08 02 82 9A"});
  says(kC, "5A");
  advanceTicks(kT312 + 1);
  says(kA, "31 18 01 89");
  expectTold(kA, {"5A 08 02 82 D1"});
  expectIndications({});

  says(kB, "24");
  expectIndication(Cc::SsHlInd);
  call.suspendResponse(QVL_CALL_ACTION_HOLD);
  expectTold(kB, {"28"});
  for (const Endpoint terminal : {kA, kC}) expectTold(terminal, {});
  hangUp();
  expectNothingHeld();
}

// Each of these clears one terminal, which leaves the offer to the others: A gets the call.
TEST_F(OfferingTest, WhatOneTerminalSendsEndsItsOwnPartAlone) {
  struct Case {
    S16 variant;
    const char* message;  // from B, which has not answered
    Patterns answer;      // to B
  };
  for (const Case& each : {
           // SETUP ACKNOWLEDGE where overlap is unknown: RELEASE COMPLETE, invalid message (95)
           Case{2, "0D", {"5A 08 02 82 DF"}},
           Case{5, "0D", {"5A 08 02 82 DF"}},
           // CALL PROCEEDING without Channel identification: RELEASE COMPLETE, mandatory element
           // missing (96), diagnostic the element's identifier
           Case{5, "02", {"5A 08 03 82 E0 18"}},
           // STATUS reporting the Null state: B is simply gone
           Case{14, "7D 08 02 80 E5 14 01 00", {}},
       }) {
    SCOPED_TRACE(testing::Message() << "variant " << each.variant << ": " << each.message);
    config.spans.clear();
    addBus(each.variant).relMsg = 0;
    bringUp();
    ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
    if (each.variant != 14) setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    if (each.variant == 5) setup.signal = kAlertingSignal;
    call = placeCall(setup, broadcast());
    takeSent(broadcast());
    reference = 1;

    if (each.variant == 14) says(kA, "01 18 01 89");
    says(kB, each.message);
    expectTold(kB, each.answer);
    expectTold(kA, {});
    if (each.variant != 14) says(kA, "01 18 01 89");
    says(kA, "07");
    giveCallTo(kA);
    expectTold(kA, {"0F"});
    EXPECT_EQ(expectIndications({Cc::CnStInd, Cc::ConCfm})[1].ces, kA.ces);
    advanceTicks(kT312 + kT308);
    expectTold(kB, {});
    expectTold(kC, {});

    hangUp(kA);
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// Call control's STATUS ENQUIRY goes to the terminal that takes part, B, and not to A, which has
// not answered; B's STATUS answers it, and A's STATUS with the Null state ends nothing.
TEST_F(OfferingTest, StatusEnquiryAsksTheTerminalsThatTakePart) {
  addBus().t322 = timer(kT322);
  bringUp();
  offer();
  says(kB, "01");
  expectIndication(Cc::CnStInd);
  call.status();
  expectTold(kB, {"75"});
  expectTold(kA, {});
  says(kB, "7D 08 02 80 9E 14 01 07");  // STATUS, response to STATUS ENQUIRY, Call Received
  says(kA, "7D 08 02 80 E5 14 01 00");  // STATUS, Null
  advanceTicks(kT322 + 1);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
  giveCallTo(kB);
  expectTold(kB, {"0F"});
  expectActiveOnB();
  hangUp();
}

// Call control's STATUS ENQUIRY asks B, which rings, alone. What A and C, which have not answered,
// send in STATUS answers nothing that they were asked: A reports the Null state and leaves the
// offer, C reports Call Present (7D 08 02 80 E5 14 01 06) and still takes part. So T322 runs on,
// and at its expiry the enquiry goes to B again, whose STATUS, Call Received, ends it.
TEST_F(OfferingTest, StatusOfATerminalNotAskedLeavesTheEnquiryRunning) {
  offerWithEnquiries();
  says(kB, "01");
  expectIndication(Cc::CnStInd);
  call.status();
  expectTold(kB, {"75"});
  says(kA, "7D 08 02 80 E5 14 01 00");  // STATUS, message not compatible with call state, Null
  says(kC, "7D 08 02 80 E5 14 01 06");  // the same, Call Present
  advanceTicks(kT322);
  expectTold(kB, {"75"});
  for (const Endpoint terminal : {kA, kC}) expectTold(terminal, {});
  says(kB, "7D 08 02 80 9E 14 01 07");  // STATUS, response to STATUS ENQUIRY, Call Received
  advanceTicks(kT322 + 1);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

  connectWinner(kC, kB);
  expectTold(kA, {});
  says(kB, "5A");
  hangUp(kC);
  expectNothingHeld();
}

// The enquiry waits for each terminal that it asked. A, B and C ring; A hangs up (DISCONNECT,
// normal call clearing) and is released with RELEASE of its cause (4D 08 02 80 90), so call
// control's STATUS ENQUIRY asks B and C alone. A's STATUS (message not compatible with call state,
// Disconnect Request: 7D 08 02 80 E5 14 01 0B) answers nothing it was asked, and B's (response to
// STATUS ENQUIRY, Call Received: 7D 08 02 80 9E 14 01 07) leaves C's answer owed: at T322 the
// enquiry goes again to C alone, whose answer ends it.
TEST_F(OfferingTest, EnquiryWaitsForEachTerminalItAsked) {
  offerWithEnquiries();
  for (const Endpoint terminal : {kA, kB, kC}) says(terminal, "01");
  expectIndication(Cc::CnStInd);
  says(kA, "45 08 02 80 90");
  expectTold(kA, {"4D 08 02 80 90"});
  call.status();
  for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"75"});
  says(kA, "7D 08 02 80 E5 14 01 0B");
  says(kB, "7D 08 02 80 9E 14 01 07");
  advanceTicks(kT322);
  for (const Endpoint terminal : {kA, kB}) expectTold(terminal, {});
  expectTold(kC, {"75"});
  says(kC, "7D 08 02 80 9E 14 01 07");
  advanceTicks(kT322 + 1);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

  says(kA, "5A");
  connectWinner(kC, kB);
  says(kB, "5A");
  hangUp(kC);
  expectNothingHeld();
}

// A terminal that leaves the offer, or begins to be released, will answer no enquiry, so the
// enquiry no longer waits for it. B and C ring and are asked (75); B answers (STATUS, response to
// STATUS ENQUIRY, Call Received: 7D 08 02 80 9E 14 01 07), and C refuses with RELEASE COMPLETE,
// user busy (5A 08 02 80 91), or hangs up with DISCONNECT, normal call clearing, and is released
// with RELEASE of its cause (4D 08 02 80 90), or loses its link. Nothing is owed, so T322 has
// stopped: nobody is asked again, and B then takes the call.
TEST_F(OfferingTest, EnquiryEndsWhenTheTerminalItAwaitsLeaves) {
  enum class Leaves { Refusing, HangingUp, LosingItsLink };
  for (const Leaves leaves : {Leaves::Refusing, Leaves::HangingUp, Leaves::LosingItsLink}) {
    SCOPED_TRACE(static_cast<int>(leaves));
    config.spans.clear();
    offerToBAndCAndAskThem();
    says(kB, "7D 08 02 80 9E 14 01 07");
    switch (leaves) {
      case Leaves::Refusing: says(kC, "5A 08 02 80 91"); break;
      case Leaves::HangingUp:
        says(kC, "45 08 02 80 90");
        expectTold(kC, {"4D 08 02 80 90"});
        break;
      case Leaves::LosingItsLink:
        peer().release(teiOf(kC));
        expectLinkReport(kC, QVL_RESTART_CFM_LINK_DOWN);
        break;
    }
    advanceTicks(kT322 + 1);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectIndications({});
    if (leaves == Leaves::HangingUp) says(kC, "5A");
    connectBAloneAndHangUp();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// An enquiry made once a terminal has answered first awaits that terminal's STATUS alone. B and C
// ring and are asked (75); B answers (STATUS, response to STATUS ENQUIRY, Call Received: 7D 08 02
// 80 9E 14 01 07), then connects (07), so call control's next enquiry goes to B alone. C's late
// answer to the first enquiry answers nothing that is asked now: at T322 B is asked again, and its
// STATUS of Connect Request (7D 08 02 80 9E 14 01 08) ends the enquiry.
TEST_F(OfferingTest, EnquiryAfterAFirstConnectAwaitsThatTerminal) {
  offerToBAndCAndAskThem();
  says(kB, "7D 08 02 80 9E 14 01 07");
  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
  call.status();
  expectTold(kB, {"75"});
  expectTold(kC, {});
  says(kC, "7D 08 02 80 9E 14 01 07");
  advanceTicks(kT322);
  expectTold(kB, {"75"});
  says(kB, "7D 08 02 80 9E 14 01 08");
  advanceTicks(kT322 + 1);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

  giveTheCallToBAndEnd();
}

// Once a terminal has answered first with CONNECT, the enquiry under way awaits its STATUS alone. B
// and C ring and are asked (75); B connects (07), and answers before or after (STATUS, response to
// STATUS ENQUIRY, Call Received or Connect Request: 7D 08 02 80 9E 14 01 07 or 08); C never
// answers. Nothing is owed: nobody is asked again at T322, the call is not cleared at its second
// expiry, and B's STATUS is counted as received.
TEST_F(OfferingTest, EnquiryEndsWithTheAnswerOfTheTerminalThatConnectsFirst) {
  for (const bool answersAfter : {false, true}) {
    SCOPED_TRACE(answersAfter ? "STATUS after CONNECT" : "STATUS before CONNECT");
    config.spans.clear();
    offerToBAndCAndAskThem();
    if (!answersAfter) says(kB, "7D 08 02 80 9E 14 01 07");
    says(kB, "07");
    EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
    if (answersAfter) says(kB, "7D 08 02 80 9E 14 01 08");
    advanceTicks(2 * kT322 + 1);
    expectIndications({});
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectSent({}, broadcast());
    EXPECT_EQ(statusReceived(), 1);

    giveTheCallToBAndEnd();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// B, which has answered first and waits to be given the call, says that it has no call (STATUS,
// response to STATUS ENQUIRY, Null: 7D 08 02 80 9E 14 01 00; Q.931 5.8.11). The call ends there:
// call control hears its release, normal clearing, and C, which rings, is released as not selected
// (4D 08 02 82 9A).
TEST_F(OfferingTest, TerminalThatHasAnsweredFirstAndReportsNoCallEndsTheCall) {
  offerWithEnquiries();
  for (const Endpoint terminal : {kB, kC}) says(terminal, "01");
  expectIndication(Cc::CnStInd);
  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
  call.status();
  expectTold(kB, {"75"});
  says(kB, "7D 08 02 80 9E 14 01 00");
  EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  expectTold(kC, {"4D 08 02 82 9A"});
  for (const Endpoint terminal : {kA, kB}) expectTold(terminal, {});
  says(kC, "5A");
  advanceTicks(kT312 + 2 * kT322 + kT308);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  expectNothingHeld();
  expectErrors({});
}

// B, which has answered first, reports a state other than Connect Request when call control asks
// (STATUS, response to STATUS ENQUIRY: 7D 08 02 80 9E 14 01, then Call Received 07 or Active 0A).
// As for a call of one terminal, call control hears of it in a status confirm, message not
// compatible with the call state (101), naming B's state, and decides; the enquiry has its answer,
// so nobody is asked again and nothing is cleared at T322. Call control then gives B the call.
TEST_F(OfferingTest, TerminalThatHasAnsweredFirstAndReportsAnotherStateIsConfirmedUp) {
  for (const U8 state : {QVL_CALL_STATE_CALL_RECEIVED, QVL_CALL_STATE_ACTIVE}) {
    SCOPED_TRACE(static_cast<int>(state));
    config.spans.clear();
    offerWithEnquiries();
    for (const Endpoint terminal : {kB, kC}) says(terminal, "01");
    expectIndication(Cc::CnStInd);
    says(kB, "07");
    EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
    call.status();
    expectTold(kB, {"75"});
    says(kB, "7D 08 02 80 9E 14 01 " + toHex({state}));
    const Indication confirm = expectIndication(Cc::StaCfm);
    EXPECT_EQ(confirm.cause(), QVL_CAUSE_WRONG_CALL_STATE);
    EXPECT_EQ(confirm.as<StaEvnt>().callState.callState.val, state);
    advanceTicks(2 * kT322 + 1);
    expectIndications({});
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

    giveTheCallToBAndEnd();
    expectErrors({});
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// The enquiry is repeated to the terminals that still owe their answer, and to no other. A, B and
// C ring and are asked (75); B answers (STATUS, response to STATUS ENQUIRY, Call Received: 7D 08 02
// 80 9E 14 01 07), and C hangs up (DISCONNECT, normal call clearing) and is released with RELEASE
// of its cause (4D 08 02 80 90). At T322 A alone is asked again; it keeps quiet, so at the second
// expiry call control hears that the call ended with temporary failure (41), and A and B are
// released with RELEASE of that cause (4D 08 02 82 A9).
TEST_F(OfferingTest, EnquiryIsRepeatedToTheTerminalsThatOweTheirAnswer) {
  offerWithEnquiries();
  for (const Endpoint terminal : {kA, kB, kC}) says(terminal, "01");
  expectIndication(Cc::CnStInd);
  call.status();
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {"75"});
  says(kB, "7D 08 02 80 9E 14 01 07");
  says(kC, "45 08 02 80 90");
  expectTold(kC, {"4D 08 02 80 90"});
  advanceTicks(kT322);
  expectTold(kA, {"75"});
  for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {});
  expectIndications({});
  advanceTicks(kT322);
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::StaCfm})[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  for (const Endpoint terminal : {kA, kB}) expectTold(terminal, {"4D 08 02 82 A9"});
  expectTold(kC, {});
  for (const Endpoint terminal : {kA, kB, kC}) says(terminal, "5A");
  advanceTicks(kT312 + 2 * kT308);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  expectNothingHeld();
}

// Unanswered, the enquiry is repeated to the terminals that take part, B and C, and not to A, which
// has not answered. At the second expiry of T322 call control hears that the call ended with
// temporary failure (41), and B and C are released with RELEASE of that cause (82 A9).
TEST_F(OfferingTest, UnansweredEnquiryWithdrawsTheOfferFromItsTerminals) {
  offerToBAndCAndAskThem();
  advanceTicks(kT322);
  for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"75"});
  expectTold(kA, {});
  expectIndications({});
  advanceTicks(kT322);
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::StaCfm})[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"4D 08 02 82 A9"});
  expectTold(kA, {});
  says(kB, "5A");
  says(kC, "5A");
  advanceTicks(kT312 + 2 * kT308);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  expectNothingHeld();
}

// Each enquiry of an offer gets its repeat. B and C ring and are asked (75), are asked again at
// T322, and both answer (STATUS, response to STATUS ENQUIRY, Call Received: 7D 08 02 80 9E 14 01
// 07). Call control's next enquiry is repeated to both at its first T322 expiry, and only at its
// second does call control hear that the call ended with temporary failure (41), with B and C
// released with RELEASE of that cause (4D 08 02 82 A9).
TEST_F(OfferingTest, EnquiryAfterARepeatedOneIsRepeatedToo) {
  offerToBAndCAndAskThem();
  advanceTicks(kT322);
  for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"75"});
  for (const Endpoint terminal : {kB, kC}) says(terminal, "7D 08 02 80 9E 14 01 07");
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

  call.status();
  for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"75"});
  advanceTicks(kT322);
  for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"75"});
  expectTold(kA, {});
  expectIndications({});
  advanceTicks(kT322);
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::StaCfm})[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {"4D 08 02 82 A9"});
  expectTold(kA, {});
  for (const Endpoint terminal : {kB, kC}) says(terminal, "5A");
  advanceTicks(kT312 + 2 * kT308);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  expectNothingHeld();
}

// Released with cause 26 after B got the call, A is heard no more but for its clearing.
TEST_F(OfferingTest, ReleasedTerminalIsNotHeard) {
  startBus();
  connectB();
  says(kA, "7B 70 02 81 35");  // INFORMATION, called number 5
  says(kA, "03 1E 02 80 88");  // PROGRESS, in-band information
  expectIndications({});
  expectTold(kA, {});
  says(kA, "5A");
  expectActiveOnB();
  hangUp();
}

// Unbinding call control's SAP withdraws the offer from the terminal that rings, B, with RELEASE
// cause 16, and sends A, which never answered, nothing.
TEST_F(OfferingTest, UnbindingWithdrawsTheOfferFromItsTerminals) {
  startBus();
  offer();
  says(kB, "01");
  ASSERT_EQ(control(QVL_ELMNT_SAP,
                    InCntrl{.action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  expectTold(kB, {"4D 08 02 82 90"});
  expectTold(kA, {});
  says(kB, "5A");
  advanceTicks(kT312 + 2 * kT308);
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
  expectNothingHeld();
}

// With automatic TEIs the network sends no SABME to TEI 64 before a terminal is given it, so the
// terminal's own establishment is the only one, and what it sends on its link is heard.
TEST_F(OfferingTest, FirstTerminalGivenAnAutomaticTeiIsHeard) {
  const SpanOptions bus{.variant = 14,
                        .line = LineType::BasicRate,
                        .multipoint = true,
                        .terminals = 3,
                        .autoTei = true};
  config.addSpan(bus).interface.tBcast = timer(kT312);
  configureAll();
  peer().mode = Q921Peer::Mode::Automatic;
  bindLapd();
  bindQ931();
  expectFrames({});
  for (const Endpoint terminal : {kA, kB, kC}) {
    peer().requestTei();
    peer().establish(teiOf(terminal));
  }
  // Identity assigned with Ri 1, 2 and 3 and Ai 64, 65 and 66; each SABME answered with UA.
  expectFrames({"FE FF 03 0F 00 01 02 81", "00 81 73", "FE FF 03 0F 00 02 02 83", "00 83 73",
                "FE FF 03 0F 00 03 02 85", "00 85 73"});
  clearRecords();

  offer();
  says(kA, "01");
  says(kA, "07");
  EXPECT_EQ(expectIndications({Cc::CnStInd, Cc::ConCfm})[1].ces, kA.ces);
  giveCallTo(kA);
  expectTold(kA, {"0F"});
  hangUp(kA);
}

// A, whose link the offer went out from, rings and then clears while B and C ring: from its
// DISCONNECT on, call control's USER INFORMATION, IA5 "AB", goes to B, and B can be given the call.
TEST_F(OfferingTest, OfferGoesOnFromAnotherTerminalWhenItsOwnClears) {
  const InfoEvnt information = userInformationAB();
  startBus();
  offer();
  for (const Endpoint terminal : {kA, kB, kC}) says(terminal, "01");  // ALERTING
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
  says(kA, "45 08 02 80 90");          // DISCONNECT, normal call clearing
  expectTold(kA, {"4D 08 02 80 90"});  // RELEASE, the same cause
  call.information(information);
  expectTold(kB, {"20 7E 03 04 41 42"});  // USER INFORMATION
  says(kA, "5A");                         // RELEASE COMPLETE
  call.information(information);
  expectTold(kB, {"20 7E 03 04 41 42"});
  expectTold(kA, {});
  expectTold(kC, {});
  expectIndications({});

  connectWinner(kB, kC);
  says(kC, "5A");
  advanceTicks(kT312 + 1);
  expectActiveOnB();
  hangUp();
  expectNothingHeld();
}

// A, whose link the offer went out from, leaves it while B rings, without being released: by
// RELEASE, normal clearing (4D 08 02 80 90), which is completed with 5A; by RELEASE COMPLETE, user
// busy (5A 08 02 80 91), as its first answer; or by STATUS reporting the Null state (7D 08 02 80
// E5 14 01 00), after ringing or as its first answer. Call control's USER INFORMATION, IA5 "AB",
// then goes to B, which can have the call.
TEST_F(OfferingTest, OfferGoesOnFromAnotherTerminalWhenItsOwnLeavesUnreleased) {
  struct Case {
    const char* way;
    bool ringsFirst;
    const char* leaves;
    Patterns answer;
  };
  const std::array cases{Case{"RELEASE", true, "4D 08 02 80 90", {"5A"}},
                         Case{"RELEASE COMPLETE", false, "5A 08 02 80 91", {}},
                         Case{"STATUS", true, "7D 08 02 80 E5 14 01 00", {}},
                         Case{"STATUS as first answer", false, "7D 08 02 80 E5 14 01 00", {}}};
  const InfoEvnt information = userInformationAB();
  for (const Case& each : cases) {
    SCOPED_TRACE(each.way);
    config.spans.clear();
    startBus();
    offer();
    says(kB, "01");  // ALERTING
    if (each.ringsFirst) says(kA, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
    says(kA, each.leaves);
    expectTold(kA, each.answer);
    call.information(information);
    expectTold(kB, {"20 7E 03 04 41 42"});  // USER INFORMATION
    expectTold(kA, {});
    expectIndications({});

    connectBAloneAndHangUp();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// On a bus of four, B refuses the offer with RELEASE COMPLETE, user busy; C rings and then clears;
// D has not answered. When A, whose link the offer went out from, loses its link, the offer goes on
// from D's link, not from B's: call control's USER INFORMATION, IA5 "AB", reaches D, which can
// have the call.
TEST_F(OfferingTest, OfferDoesNotGoOnFromATerminalThatRefusedIt) {
  constexpr Endpoint kD{0, 3};
  const InfoEvnt information = userInformationAB();
  addBus(14, 4);
  bringUp();
  offer();
  says(kB, "5A 08 02 80 91");  // RELEASE COMPLETE, user busy
  says(kC, "01");              // ALERTING
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kC.ces);
  says(kC, "45 08 02 80 90");          // DISCONNECT, normal call clearing
  expectTold(kC, {"4D 08 02 80 90"});  // RELEASE, the same cause
  peer().release(teiOf(kA));
  expectLinkReport(kA, QVL_RESTART_CFM_LINK_DOWN);
  call.information(information);
  expectTold(kD, {"20 7E 03 04 41 42"});  // USER INFORMATION
  expectTold(kB, {});

  says(kD, "07");  // CONNECT
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kD.ces);
  giveCallTo(kD);
  expectTold(kD, {"0F"});  // CONNECT ACKNOWLEDGE
  says(kC, "5A");          // RELEASE COMPLETE
  hangUp(kD);
  advanceTicks(kT312 + kT308);
  expectIndications({});
  for (const Endpoint terminal : {kA, kB, kC, kD}) expectTold(terminal, {});
  expectNothingHeld();
}

// A terminal that has left the offer has cleared its call reference, so what it sends afterwards
// is a message for a call that does not exist: ALERTING, CONNECT and RELEASE are answered with
// RELEASE COMPLETE, invalid call reference value (5A 08 02 82 D1); STATUS ENQUIRY with STATUS,
// response to STATUS ENQUIRY, state Null (7D 08 02 82 9E 14 01 00); STATUS reporting Call Received
// (7D 08 02 80 E5 14 01 07) with RELEASE COMPLETE, message not compatible with the call state
// (5A 08 02 82 E5); RELEASE COMPLETE with nothing. B leaves while A rings, by refusing with RELEASE
// COMPLETE, user busy, or by ringing and clearing; A, released as not selected once C has the call,
// leaves too. Call control hears nothing of either, and C keeps the call.
TEST_F(OfferingTest, TerminalThatHasLeftTheOfferIsAnsweredAsForNoCall) {
  struct Case {
    const char* way;
    std::vector<std::string> leaves;
  };
  const std::array cases{
      Case{"refuses", {"5A 08 02 80 91"}},
      Case{"rings and clears", {"01", "45 08 02 80 90", "5A"}},
  };
  const std::array<std::pair<const char*, Patterns>, 6> later{{
      {"01", {"5A 08 02 82 D1"}},
      {"07", {"5A 08 02 82 D1"}},
      {"75", {"7D 08 02 82 9E 14 01 00"}},
      {"7D 08 02 80 E5 14 01 07", {"5A 08 02 82 E5"}},
      {"4D 08 02 80 90", {"5A 08 02 82 D1"}},
      {"5A", {}},
  }};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.way);
    config.spans.clear();
    startBus();
    offer();
    says(kA, "01");  // ALERTING
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kA.ces);
    for (const std::string& message : each.leaves) says(kB, message);
    takeSent(kB);  // the RELEASE that completes B's DISCONNECT
    for (const auto& [message, answer] : later) {
      SCOPED_TRACE(message);
      says(kB, message);
      expectTold(kB, answer);
    }
    expectIndications({});

    connectWinner(kC, kA);
    says(kA, "5A");
    for (const Endpoint terminal : {kA, kB}) {
      says(terminal, "07");
      expectTold(terminal, {"5A 08 02 82 D1"});
    }
    expectIndications({});
    advanceTicks(kT312 + 1);
    says(kC, "75");
    expectTold(kC, {"7D 08 02 82 9E 14 01 0A"});  // STATUS, response to STATUS ENQUIRY, Active
    hangUp(kC);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// How the data link that an offer was sent from is taken out of use.
enum class LinkGoes : U8 { Lost, Disabled, Deleted };

// A (CES 0) sends the offer and never answers; B refuses it with RELEASE COMPLETE, user busy (17);
// C and D ring. When A's link goes, the offer goes on from C's, the first terminal that can still
// take it, and not from B's, which left it; when C's link is lost in turn, from D's. Call control's
// USER INFORMATION, protocol IA5 "AB" (20 7E 03 04 41 42), follows, and D can be given the call.
TEST_F(OfferingTest, OfferGoesOnFromATerminalThatCanStillTakeIt) {
  constexpr Endpoint kD{0, 3};
  const InfoEvnt information = userInformationAB();
  for (const LinkGoes way : {LinkGoes::Lost, LinkGoes::Disabled, LinkGoes::Deleted}) {
    SCOPED_TRACE(testing::Message() << "A's link goes by way " << static_cast<int>(way));
    config.spans.clear();
    addBus(14, 4);
    bringUp();
    offer();
    says(kB, "5A 08 02 80 91");  // RELEASE COMPLETE, user busy
    says(kC, "01");              // ALERTING
    says(kD, "01");
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kC.ces);

    switch (way) {
      case LinkGoes::Lost:
        peer().release(teiOf(kA));
        expectLinkReport(kA, QVL_RESTART_CFM_LINK_DOWN);  // not of a link that the host took
        break;
      case LinkGoes::Disabled:
      case LinkGoes::Deleted: {
        const U8 action = way == LinkGoes::Disabled ? QVL_ACTION_DISABLE : QVL_ACTION_DELETE;
        ASSERT_EQ(
            control(QVL_ELMNT_DLSAP,
                    InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .ces = kA.ces}),
            kConfirmed);
        break;
      }
    }
    call.information(information);
    expectTold(kC, {"20 7E 03 04 41 42"});
    peer().release(teiOf(kC));
    expectLinkReport(kC, QVL_RESTART_CFM_LINK_DOWN);
    call.information(information);
    expectTold(kD, {"20 7E 03 04 41 42"});

    says(kD, "07");  // CONNECT
    EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kD.ces);
    giveCallTo(kD);
    expectTold(kD, {"0F"});  // CONNECT ACKNOWLEDGE
    hangUp(kD);
    advanceTicks(kT312 + kT308);
    expectIndications({});
    for (const Endpoint terminal : {kB, kC, kD}) expectTold(terminal, {});
    if (way != LinkGoes::Deleted) expectNothingHeld();  // a deleted link's block is given back
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// A (CES 0), whose link the offer is sent from, has not answered; B refuses it with RELEASE
// COMPLETE, user busy; C rings and clears with DISCONNECT, normal call clearing, and is sent
// RELEASE (4D 08 02 80 90). When A's link is lost or disabled no terminal is left that can take the
// offer: call control hears at once that the call ended, with B's user busy from the user, the
// best refusal, as when the last terminal clears, for the loss of a link refuses nothing; C's
// RELEASE COMPLETE then ends its part without more.
TEST_F(OfferingTest, OfferThatNoTerminalCanTakeEndsWithItsLink) {
  for (const LinkGoes way : {LinkGoes::Lost, LinkGoes::Disabled}) {
    SCOPED_TRACE(way == LinkGoes::Lost ? "lost" : "disabled");
    config.spans.clear();
    startBus();
    offer();
    says(kB, "5A 08 02 80 91");  // RELEASE COMPLETE, user busy
    says(kC, "01");              // ALERTING
    EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kC.ces);
    says(kC, "45 08 02 80 90");  // DISCONNECT, normal call clearing
    expectTold(kC, {"4D 08 02 80 90"});

    if (way == LinkGoes::Lost) {
      peer().release(teiOf(kA));
    } else {
      ASSERT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_DISABLE,
                                                 .subAction = QVL_SUBACTION_ELEMENT,
                                                 .ces = kA.ces}),
                kConfirmed);
    }
    // Call control also hears that a lost link is down, but not of one that the host disabled.
    const bool lost = way == LinkGoes::Lost;
    const std::vector<Indication> heard =
        expectIndications(lost ? std::vector{Cc::RelInd, Cc::RstCfm} : std::vector{Cc::RelInd});
    EXPECT_EQ(heard[0].cause(), QVL_CAUSE_USER_BUSY);
    EXPECT_EQ(heard[0].as<RelEvnt>().cause[0].location.val, QVL_LOCATION_USER);
    if (lost) {
      EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
      EXPECT_EQ(heard[1].ces, kA.ces);
    }
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

    says(kC, "5A");  // RELEASE COMPLETE
    advanceTicks(kT303 + kT312 + kT308);
    expectIndications({});
    for (const Endpoint terminal : {kB, kC}) expectTold(terminal, {});
    expectTold(broadcast(), {});
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// B and C are idle, their links released, when the offer goes out by broadcast from A's link (CES
// 0), and A's link is lost before any terminal answers. The SETUP reached every terminal, and T303
// and T312 run, so the offer waits: B brings its link up and rings (ALERTING 01), call control's
// USER INFORMATION, IA5 "AB" (20 7E 03 04 41 42), reaches B, and B's CONNECT (07) has the call,
// which gets CONNECT ACKNOWLEDGE (0F).
TEST_F(OfferingTest, OfferWaitsForATerminalWhoseLinkComesUpAfterItsOwnIsLost) {
  const InfoEvnt information = userInformationAB();
  startBus();
  for (const Endpoint terminal : {kB, kC}) {
    peer().release(teiOf(terminal));
    expectLinkReport(terminal, QVL_RESTART_CFM_LINK_DOWN);
  }
  offer();
  peer().release(teiOf(kA));
  expectLinkReport(kA, QVL_RESTART_CFM_LINK_DOWN);
  for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});

  peer().establish(teiOf(kB));
  expectLinkReport(kB, QVL_RESTART_CFM_LINK_UP);
  says(kB, "01");  // ALERTING
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
  call.information(information);
  expectTold(kB, {"20 7E 03 04 41 42"});  // USER INFORMATION
  connectBAloneAndHangUp();
}

// The offer goes on from no link of a terminal beyond the eight that it can follow. On a bus of
// nine, the links of B to H (CES 1 to 7) are released, and the offer's own, A's, is lost before any
// terminal answers; the ninth (CES 8) is up, but its ALERTING is turned away at once (RELEASE
// COMPLETE, non-selected user clearing: 5A 08 02 82 9A). B brings its link up and rings, so call
// control's USER INFORMATION, IA5 "AB" (20 7E 03 04 41 42), reaches B and no other, and B's
// CONNECT (07) has the call, which gets CONNECT ACKNOWLEDGE (0F).
TEST_F(OfferingTest, OfferGoesOnFromNoTerminalBeyondThoseItCanFollow) {
  constexpr Endpoint kNinth{0, 8};
  const auto expectNothingMoreTold = [&](Where where = Where::current()) {
    for (U8 ces = 0; ces <= kNinth.ces; ++ces) expectTold({0, ces}, {}, where);
    expectSent({}, broadcast(), where);
  };
  addBus(14, 9);
  bringUp();
  for (U8 ces = kB.ces; ces < kNinth.ces; ++ces) {
    peer().release(teiOf({0, ces}));
    expectLinkReport({0, ces}, QVL_RESTART_CFM_LINK_DOWN);
  }
  offer();
  peer().release(teiOf(kA));
  expectLinkReport(kA, QVL_RESTART_CFM_LINK_DOWN);
  says(kNinth, "01");
  expectTold(kNinth, {"5A 08 02 82 9A"});
  expectNothingMoreTold();

  peer().establish(teiOf(kB));
  expectLinkReport(kB, QVL_RESTART_CFM_LINK_UP);
  says(kB, "01");
  EXPECT_EQ(expectIndication(Cc::CnStInd).ces, kB.ces);
  call.information(userInformationAB());
  expectTold(kB, {"20 7E 03 04 41 42"});
  expectNothingMoreTold();

  says(kB, "07");
  EXPECT_EQ(expectIndication(Cc::ConCfm).ces, kB.ces);
  giveCallTo(kB);
  expectTold(kB, {"0F"});
  expectNothingMoreTold();
  advanceTicks(kT312 + 1);
  hangUp();
  expectNothingMoreTold();
  expectIndications({});
  expectNothingHeld();
}

// The terminal that has the call, B, loses its link, before or after call control gave it the
// call: call control hears that the call ended with temporary failure (41), and C, which rings,
// is released with that cause, RELEASE 4D 08 02 82 A9.
TEST_F(OfferingTest, CallOfATerminalThatLosesItsLinkEndsWithTemporaryFailure) {
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "given" : "connecting");
    config.spans.clear();
    startBus();
    offer();
    says(kC, "01");  // ALERTING
    says(kB, "07");  // CONNECT
    EXPECT_EQ(expectIndications({Cc::CnStInd, Cc::ConCfm})[1].ces, kB.ces);
    if (given) {
      giveCallTo(kB);
      expectTold(kB, {"0F"});              // CONNECT ACKNOWLEDGE
      expectTold(kC, {"4D 08 02 82 9A"});  // RELEASE, non-selected user clearing
      says(kC, "5A");
      advanceTicks(kT312 + 1);
    }
    peer().release(teiOf(kB));
    const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
    EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
    EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
    EXPECT_EQ(heard[1].ces, kB.ces);
    expectTold(kC, given ? Patterns{} : Patterns{"4D 08 02 82 A9"});
    if (!given) says(kC, "5A");
    peer().establish(teiOf(kB));
    expectLinkReport(kB, QVL_RESTART_CFM_LINK_UP);
    advanceTicks(kT312 + kT308);
    for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
    expectNothingHeld();
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

// The ways in which one terminal of a bus of three can leave an offer.
enum class Leaving : U8 {
  Refuses,           // RELEASE COMPLETE, cause 17, as its first answer
  WrongChannel,      // ALERTING naming B2 where B1 was offered exclusive
  LosesLink,         // its data link is released before it answers
  LosesLinkRinging,  // the same after its ALERTING
  StallsProceeding,  // CALL PROCEEDING, then nothing until its T310
  StallsOverlap,     // SETUP ACKNOWLEDGE, then nothing until its T304
  ReportsNull,       // STATUS with call state 0 before it answers
  ReportsNullRinging,
};

class LeavingTerminalTest : public OfferingTest {
 protected:
  static constexpr const char* kRings = "01 18 01 89";  // ALERTING, B1 exclusive

  void offerOn(S16 variant) {
    ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
    if (variant != 14) setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    if (variant == 5) setup.signal = kAlertingSignal;
    call = placeCall(setup, broadcast());
    const std::vector<Octets> sent = takeSent(broadcast());
    ASSERT_EQ(sent.size(), 1U);
    reference = sent[0][2];
  }

  static bool answersFirst(Leaving way) {
    return way == Leaving::Refuses || way == Leaving::WrongChannel || way == Leaving::LosesLink ||
           way == Leaving::ReportsNull;
  }

  // Nothing that the leaving terminal does reaches call control.
  void leave(Leaving way, Endpoint terminal) {
    switch (way) {
      case Leaving::Refuses: says(terminal, "5A 08 02 80 91"); break;
      case Leaving::WrongChannel:
        says(terminal, "01 18 01 8A");
        expectTold(terminal, {"4D 08 02 82 86"});  // RELEASE, channel unacceptable
        says(terminal, "5A");
        break;
      case Leaving::LosesLinkRinging: says(terminal, kRings); [[fallthrough]];
      case Leaving::LosesLink:
        peer().release(teiOf(terminal));
        lostLink = terminal.ces;
        break;
      case Leaving::StallsProceeding:
        says(terminal, "02 18 01 89");  // CALL PROCEEDING, B1 exclusive
        advanceTicks(kT310);
        expectTold(terminal, {"4D 08 02 82 E6"});  // RELEASE, recovery on timer expiry
        says(terminal, "5A");
        break;
      case Leaving::StallsOverlap:
        says(terminal, "0D 18 01 89");
        advanceTicks(kT304);
        expectTold(terminal, {"4D 08 02 82 E6"});
        says(terminal, "5A");
        break;
      case Leaving::ReportsNullRinging: says(terminal, kRings); [[fallthrough]];
      case Leaving::ReportsNull: says(terminal, "7D 08 02 80 E5 14 01 00"); break;
    }
    expectTold(terminal, {});
  }

  // What call control hears, in order: of the call, and of a link that is lost (RstCfm, link down).
  std::vector<Cc> heardOfCall() {
    std::vector<Cc> kinds;
    for (const Indication& heard : indications.take()) {
      kinds.push_back(heard.kind);
      if (heard.kind == Cc::RelInd) endCause = heard.cause();
      if (heard.kind == Cc::ConCfm) connected = heard.ces;
      if (heard.kind == Cc::RstCfm) {
        EXPECT_EQ(heard.type, QVL_RESTART_CFM_LINK_DOWN);
        EXPECT_EQ(heard.ces, lostLink);
      }
    }
    return kinds;
  }

  // The ringing and the end of the call, with the loss of the leaver's link where it had answered
  // first, or rung.
  static std::vector<Cc> expectedOfCall(Leaving way, Cc end) {
    std::vector<Cc> kinds{Cc::CnStInd, end};
    if (way == Leaving::LosesLink) kinds.insert(kinds.begin(), Cc::RstCfm);
    if (way == Leaving::LosesLinkRinging) kinds.insert(kinds.begin() + 1, Cc::RstCfm);
    return kinds;
  }

  int endCause = 0;
  U8 connected = 0;
  U8 lostLink = 0;

  // Once the leaving terminal is gone, its link is had again for the next round.
  void comeBack(Leaving way, Endpoint terminal) {
    if (way == Leaving::LosesLink || way == Leaving::LosesLinkRinging) {
      peer().establish(teiOf(terminal));
      expectLinkReport(terminal, QVL_RESTART_CFM_LINK_UP);
    }
    clearRecords();
  }
};

// For each way, and each of A (CES 0, whose link the offer is sent from) and B: the other two can
// still take the call, or leave it in turn, and call control hears of its end once.
TEST_F(LeavingTerminalTest, OtherTwoStillTakeTheOffer) {
  constexpr std::array kWays{Leaving::Refuses,          Leaving::WrongChannel,
                             Leaving::LosesLink,        Leaving::LosesLinkRinging,
                             Leaving::StallsProceeding, Leaving::StallsOverlap,
                             Leaving::ReportsNull,      Leaving::ReportsNullRinging};
  for (const S16 variant : {1, 5, 14}) {
    config.spans.clear();
    addBus(variant);
    bringUp();
    for (const Leaving way : kWays) {
      for (const auto& [leaver, first, second] : {std::tuple{kA, kB, kC}, {kB, kC, kA}}) {
        for (const bool taken : {true, false}) {
          SCOPED_TRACE(testing::Message()
                       << "variant " << variant << ", way " << static_cast<int>(way)
                       << ", leaver CES " << int{leaver.ces} << (taken ? ", taken" : ", left"));
          offerOn(variant);
          if (!answersFirst(way)) says(first, kRings);
          leave(way, leaver);
          if (answersFirst(way)) says(first, kRings);
          says(second, kRings);
          expectTold(first, {});
          expectTold(second, {});

          if (taken) {
            says(second, "07");
            giveCallTo(second);
            expectTold(second, {"0F"});             // CONNECT ACKNOWLEDGE
            expectTold(first, {"4D 08 02 82 9A"});  // RELEASE, non-selected user clearing
            says(first, "5A");
            EXPECT_EQ(heardOfCall(), expectedOfCall(way, Cc::ConCfm));
            EXPECT_EQ(connected, second.ces);
            hangUp(second);
          } else {
            says(first, "5A 08 02 80 95");
            says(second, "4D 08 02 80 91");
            expectTold(second, {"5A"});
            EXPECT_EQ(heardOfCall(), expectedOfCall(way, Cc::RelInd));
            EXPECT_EQ(endCause, QVL_CAUSE_USER_BUSY);
          }
          advanceTicks(kT312 + kT308);
          EXPECT_EQ(heardOfCall(), std::vector<Cc>{});
          for (const Endpoint terminal : {kA, kB, kC}) expectTold(terminal, {});
          expectNothingHeld();
          comeBack(way, leaver);
        }
      }
    }
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

class AnyOfferingTest : public OfferingTest,
                        public ::testing::WithParamInterface<std::tuple<S16, bool>> {
 protected:
  void takeRandomStep() {
    static constexpr std::array kMessages{"01",
                                          "02",
                                          "07",
                                          "0D",
                                          "0F",
                                          "7B",
                                          "75",
                                          "03 1E 02 80 81",
                                          "01 18 01 8A",
                                          "07 18 01 8A",
                                          "4D 08 02 80 90",
                                          "5A 08 02 80 91",
                                          "7D 08 02 80 9E 14 01 00"};
    const Endpoint terminal{0, static_cast<U8>(dice() % 3)};
    switch (dice() % 16) {
      case 0: giveCallTo(terminal); break;
      case 1: call.release(); break;
      case 2: advanceTicks(static_cast<int>(dice() % kT310)); break;
      case 3:
        peer().release(teiOf(terminal));
        peer().establish(teiOf(terminal));
        break;
      case 4: says(terminal, "45 08 02 80 90"); break;
      default: says(terminal, kMessages[dice() % kMessages.size()]);
    }
  }

  // A request that crosses the end of its call is answered with cause 81, which is not counted.
  int takeEnds() {
    return static_cast<int>(std::ranges::count_if(indications.take(), [&](const Indication& heard) {
      return heard.kind == Cc::RelInd && heard.suInstId == call.suInstId &&
             heard.cause() != QVL_CAUSE_INVALID_CALL_REFERENCE;
    }));
  }

  std::minstd_rand dice{1};
};

TEST_P(AnyOfferingTest, EndsOnceAndLeavesNothing) {
  const auto [variant, clearsWithRelease] = GetParam();
  addBus(variant).relMsg = clearsWithRelease ? 1 : 0;
  bringUp();
  ConEvnt setup = speechCall(basicChannel(QVL_CHAN_SEL_B1));
  if (variant != 14) setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
  if (variant == 5) setup.signal = kAlertingSignal;

  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    call = placeCall(setup, broadcast());
    const std::vector<Octets> sent = takeSent(broadcast());
    ASSERT_FALSE(sent.empty());
    reference = sent.back()[2];

    for (int step = 0; step < 8; ++step) takeRandomStep();
    call.release();
    advanceTicks(kT312 + 3 * kT308);
    ASSERT_EQ(takeEnds(), 1);

    // An unanswered RELEASE has made us restart the channel.
    for (const Endpoint terminal : {kA, kB, kC}) {
      for (Octets message : takeSent(terminal)) {
        if (!matchesPattern(message, "08 01 00 46 *")) continue;
        message[2] = 0x80;
        message[3] = 0x4E;
        receive(message, terminal);
      }
    }
    ASSERT_EQ(memory.leaked(), 0);
    clearRecords();
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, AnyOfferingTest,
                         ::testing::Combine(::testing::Values<S16>(14, 1, 5), ::testing::Bool()));

}  // namespace
}  // namespace qvl::test
