// HOLD and RETRIEVE, asked for by either side.
#include "q931/call/channel_fixture.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr U8 kHold = QVL_CALL_ACTION_HOLD;
constexpr U8 kRetrieve = QVL_CALL_ACTION_RETRIEVE;

class HoldTest : public HostTest {
 protected:
  void SetUp() override {
    bringUp({.variant = 1});
    ASSERT_TRUE(offerCall(1, 5));
    call_ = callOf(expectIndication(Cc::ConInd));
    call_.answer();
    clearRecords();
  }

  // Whether the layer takes the peer's SETUP for exactly that channel.
  bool offerCall(U8 reference, U8 channel) {
    Octets setup = hex("08 02 00 00 05 A1 04 03 80 90 A3 18 03 A9 83 80 70 02 81 31");
    setup[3] = reference;
    setup[15] |= channel;
    receive(setup);
    return takeSent().empty();
  }

  bool isFree(U8 channel) {
    const bool taken = offerCall(99, channel);
    if (taken) receive("08 02 00 63 5A 08 02 80 90");
    clearRecords();
    return taken;
  }

  void holdByPeer() {
    receive("08 02 00 01 24");
    EXPECT_EQ(expectIndication(Cc::SsHlInd).type, kHold);
    call_.suspendResponse(kHold);
    expectSent({"08 02 80 01 28"});
  }

  void holdByHost() {
    call_.suspend(kHold);
    expectSent({"08 02 80 01 24"});
    receive("08 02 00 01 28");
    EXPECT_EQ(expectIndication(Cc::SsHlCfm).cause(), -1);
  }

  void retrieveOn(U8 channel, U8 prefExc = QVL_CHAN_EXCLUSIVE) {
    call_.resume(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(channel, prefExc)));
  }

  TestCall call_{};
};

TEST_F(HoldTest, ThePeerHoldsAndRetrieves) {
  receive("08 02 00 01 31");  // RETRIEVE too early
  // RETRIEVE REJECT, cause 101 message not compatible with call state, from the public network
  // serving the local user, with recommendation Q.931
  expectSent({"08 02 80 01 37 08 03 02 80 E5"});
  EXPECT_FALSE(isFree(5));

  holdByPeer();
  EXPECT_TRUE(isFree(5));
  receive("08 02 00 01 24");
  expectSent({"08 02 80 01 30 08 03 02 80 E5"});  // HOLD REJECT, the same cause

  receive("08 02 00 01 31 18 03 A9 83 87");
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);
  call_.resumeResponse(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(7, QVL_CHAN_PREFERRED)));
  expectSent({"08 02 80 01 33 18 03 A9 83 87"});
  EXPECT_FALSE(isFree(7));
}

TEST_F(HoldTest, ARefusalLeavesTheCallAsItWas) {
  receive("08 02 00 01 24");
  call_.suspendResponse(kHold, withCause<SsHlEvnt>(QVL_CAUSE_FACILITY_REJECTED));
  expectSent({"08 02 80 01 30 08 02 80 9D"});
  EXPECT_FALSE(isFree(5));

  holdByPeer();
  ASSERT_TRUE(offerCall(2, 5));
  receive("08 02 00 01 31 18 03 A9 83 85");
  // RETRIEVE REJECT, cause 44 requested channel not available, from the public network serving
  // the local user
  expectSent({"08 02 80 01 37 08 02 82 AC"});

  receive("08 02 00 01 31 18 03 A9 83 87");
  call_.resumeResponse(kRetrieve, withCause<RmRtEvnt>(QVL_CAUSE_FACILITY_REJECTED));
  expectSent({"08 02 80 01 37 08 02 80 9D"});
  EXPECT_TRUE(isFree(7));
}

TEST_F(HoldTest, WhatComesOutOfTurnChangesNothing) {
  receive("08 02 00 01 28");
  receive("08 02 00 01 33 18 03 A9 83 87");
  expectIndications({});

  call_.suspendResponse(kHold);
  retrieveOn(7);
  for (const Indication& told : expectIndications({Cc::StaCfm, Cc::StaCfm})) {
    EXPECT_EQ(told.cause(), QVL_CAUSE_PROTOCOL_ERROR);
  }
  expectSent({});
  holdByHost();
}

TEST_F(HoldTest, OurRetrieveTouchesNoOtherCall) {
  holdByHost();
  ASSERT_TRUE(offerCall(2, 1));
  clearRecords();

  retrieveOn(1);
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_USER_BUSY);
  retrieveOn(7);
  expectSent({"08 02 80 01 31 18 03 A9 83 87"});
  receive("08 02 00 01 33 18 03 A9 83 87");
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), -1);
  EXPECT_FALSE(isFree(1));
  EXPECT_FALSE(isFree(7));
}

// The peer's RETRIEVE names no channel, and the layer takes a free one for the call; the host's
// answer that names a channel moves the call there, as when the RETRIEVE names one. One that
// another call holds is refused, and the call cleared both ways with cause 6 channel unacceptable
// (RELEASE COMPLETE from the public network serving the local user), where the RETRIEVE ACKNOWLEDGE
// named it and the peer had two calls on it.
TEST_F(HoldTest, TheHostsChannelForARetrieveWithoutOneIsTheCalls) {
  holdByPeer();
  ASSERT_TRUE(offerCall(2, 5));
  clearRecords();
  receive("08 02 00 01 31");  // RETRIEVE without Channel identification
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);
  call_.resumeResponse(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(7)));
  expectSent({"08 02 80 01 33 18 03 A9 83 87"});  // RETRIEVE ACKNOWLEDGE, exclusive channel 7
  EXPECT_FALSE(isFree(7));
  EXPECT_TRUE(isFree(1));  // the one that the layer took for the RETRIEVE

  holdByPeer();
  receive("08 02 00 01 31");
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);
  call_.resumeResponse(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(5)));
  expectSent({"08 02 80 01 5A 08 02 82 86"});
  const std::vector ended = expectIndications({Cc::RelInd, Cc::StaCfm});
  EXPECT_EQ(ended[0].cause(), QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  EXPECT_TRUE(isFree(1));
  EXPECT_FALSE(isFree(5));
}

// The peer's RETRIEVE names no channel, nor does the host's answer: the RETRIEVE ACKNOWLEDGE names
// the one that the layer took, where it went without, and the peer, whose held call has none, could
// not take the call back. Where the RETRIEVE named a channel and the answer none, it names that.
TEST_F(HoldTest, TheAcknowledgementNamesTheChannelThatTheCallHas) {
  holdByPeer();
  receive("08 02 00 01 31");  // RETRIEVE without Channel identification
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);
  call_.resumeResponse(kRetrieve);
  expectSent({"08 02 80 01 33 18 03 A9 83 81"});  // RETRIEVE ACKNOWLEDGE, exclusive channel 1
  EXPECT_FALSE(isFree(1));

  holdByPeer();
  receive("08 02 00 01 31 18 03 A9 83 87");  // RETRIEVE, exclusive channel 7
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);
  call_.resumeResponse(kRetrieve);
  expectSent({"08 02 80 01 33 18 03 A9 83 87"});
  EXPECT_FALSE(isFree(7));
  EXPECT_TRUE(isFree(1));
}

TEST_F(HoldTest, ARejectedRetrieveGivesItsChannelBack) {
  holdByHost();
  for (int attempt = 0; attempt < 2; ++attempt) {
    retrieveOn(7);
    expectSent({"08 02 80 01 31 18 03 A9 83 87"});
    receive("08 02 00 01 37 08 02 80 9D");
    expectIndication(Cc::RmRtCfm);
  }
  EXPECT_TRUE(isFree(7));
}

// A refusal of the peer's RETRIEVE that the codec cannot write moves nothing: here a Cause
// without its cause value, which RETRIEVE REJECT must carry. Call control hears why (100, invalid
// contents, naming the Cause), the call keeps the channel that it would have given up, and the
// RETRIEVE still waits for its answer, which then goes.
TEST_F(HoldTest, ARefusalThatCannotBeWrittenLeavesTheRetrieveWaiting) {
  holdByPeer();
  receive("08 02 00 01 31 18 03 A9 83 87");  // RETRIEVE, exclusive channel 7
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);

  auto refusal = withCause<RmRtEvnt>(QVL_CAUSE_FACILITY_REJECTED);
  refusal.cause[0].causeVal = {};
  call_.resumeResponse(kRetrieve, refusal);
  expectRefusal(call_, QVL_CALL_STATE_ACTIVE, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CAUSE);
  expectSent({});
  EXPECT_FALSE(isFree(7));

  call_.resumeResponse(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(7)));
  expectSent({"08 02 80 01 33 18 03 A9 83 87"});  // RETRIEVE ACKNOWLEDGE, exclusive channel 7
  expectIndications({});
}

// A refusal of the peer's HOLD whose Cause the variant cannot write goes nowhere, and is refused
// back to call control (100, invalid contents, naming the Cause): left out, the Cause would have
// made it HOLD ACKNOWLEDGE, and the call would have given up its channel. The HOLD still waits for
// its answer, which then goes.
TEST_F(HoldTest, ARefusalWhoseCauseCannotBeWrittenIsNoAcknowledgement) {
  constexpr U8 kLocationVariant1Lacks = 6;
  constexpr U8 kCauseVariant1Lacks = 5;
  const struct {
    const char* what;
    IeCause cause;
  } cases[] = {
      {"a cause value that the variant lacks", causeElement(kCauseVariant1Lacks)},
      {"a location that it lacks",
       causeElement(QVL_CAUSE_FACILITY_REJECTED, kLocationVariant1Lacks)},
  };
  for (const auto& [what, cause] : cases) {
    SCOPED_TRACE(what);
    receive("08 02 00 01 24");  // HOLD
    EXPECT_EQ(expectIndication(Cc::SsHlInd).type, kHold);

    SsHlEvnt refusal{};
    refusal.cause[0] = cause;
    call_.suspendResponse(kHold, refusal);
    expectRefusal(call_, QVL_CALL_STATE_ACTIVE, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CAUSE);
    expectSent({});
    EXPECT_FALSE(isFree(5));

    call_.suspendResponse(kHold, withCause<SsHlEvnt>(QVL_CAUSE_FACILITY_REJECTED));
    expectSent({"08 02 80 01 30 08 02 80 9D"});  // HOLD REJECT, cause 29 facility rejected, user
    expectIndications({});
  }
}

// A terminal's refusal reaches the host with its Cause, and leaves the call as it was. A refusal
// without its Cause, which Q.932 makes mandatory, is no answer: the terminal is told what it lacks
// (Q.931 5.8.6.1), and the host hears nothing until the real answer comes.
TEST_F(HoldTest, ATerminalsRefusalReachesTheHostWithItsCause) {
  call_.suspend(kHold);
  expectSent({"08 02 80 01 24"});         // HOLD
  receive("08 02 00 01 30 08 02 80 9D");  // HOLD REJECT, cause 29 facility rejected, user
  EXPECT_EQ(expectIndication(Cc::SsHlCfm).cause(), QVL_CAUSE_FACILITY_REJECTED);
  EXPECT_FALSE(isFree(5));

  call_.suspend(kHold);
  expectSent({"08 02 80 01 24"});
  receive("08 02 00 01 30");  // HOLD REJECT without a Cause
  // STATUS: cause 96 mandatory information element missing, diagnostic 08 Cause, from the public
  // network serving the local user, with recommendation Q.931; call state 10
  expectSent({"08 02 80 01 7D 08 04 02 80 E0 08 14 01 0A"});
  expectIndications({});
  receive("08 02 00 01 28");  // HOLD ACKNOWLEDGE
  EXPECT_EQ(expectIndication(Cc::SsHlCfm).cause(), -1);

  retrieveOn(7);
  expectSent({"08 02 80 01 31 18 03 A9 83 87"});  // RETRIEVE, exclusive channel 7
  receive("08 02 00 01 37");                      // RETRIEVE REJECT without a Cause
  expectSent({"08 02 80 01 7D 08 04 02 80 E0 08 14 01 0A"});
  expectIndications({});
  receive("08 02 00 01 37 08 02 80 9D");  // RETRIEVE REJECT, cause 29
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_FACILITY_REJECTED);
  EXPECT_TRUE(isFree(7));
  EXPECT_TRUE(isFree(5));
}

// An acknowledgement that leaves the call without a channel ends the retrieve: the peer gets
// STATUS, call control the cause, and the call is held again, so that a later acknowledgement is
// ignored and only a new retrieve can bring it back.
TEST_F(HoldTest, AnAcknowledgementWithoutAUsableChannelIsNoSuccess) {
  holdByHost();
  ASSERT_TRUE(offerCall(2, 7));
  clearRecords();
  const auto retrieveWithoutChannel = [&] {
    call_.resume(kRetrieve);
    expectSent({"08 02 80 01 31"});  // RETRIEVE
  };
  retrieveWithoutChannel();
  receive(
      "08 02 00 01 33 18 03 A9 83 87");  // RETRIEVE ACKNOWLEDGE on channel 7, which call 2 holds
  // STATUS: cause 44 requested channel not available, public network serving the local user; call
  // state 10
  expectSent({"08 02 80 01 7D 08 02 82 AC 14 01 0A"});
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);
  receive("08 02 00 01 33 18 03 A9 83 89");  // too late: channel 9 stays free
  expectSent({});
  expectIndications({});

  retrieveWithoutChannel();
  receive("08 02 00 01 33");  // RETRIEVE ACKNOWLEDGE without Channel identification
  // STATUS: cause 96 mandatory element missing, diagnostic 18 Channel identification
  expectSent({"08 02 80 01 7D 08 03 82 E0 18 14 01 0A"});
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_MANDATORY_IE_MISSING);
  retrieveWithoutChannel();
  EXPECT_TRUE(isFree(9));
}

// The STATUS that names the missing Channel identification answers one message: the call keeps its
// own Cause, so that a later refusal of the host's hold, protocol error (111), carries no
// diagnostic, where it carried that STATUS's Channel identification (18) as the call's.
TEST_F(HoldTest, AnAcknowledgementWithoutAChannelLeavesTheCallsCause) {
  holdByHost();
  call_.resume(kRetrieve);
  expectSent({"08 02 80 01 31"});  // RETRIEVE
  receive("08 02 00 01 33");       // RETRIEVE ACKNOWLEDGE without Channel identification
  // STATUS: cause 96 mandatory element missing, diagnostic 18 Channel identification, public
  // network serving the local user; call state 10
  expectSent({"08 02 80 01 7D 08 03 82 E0 18 14 01 0A"});
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_MANDATORY_IE_MISSING);

  call_.suspend(kHold);
  expectRefusal(call_, QVL_CALL_STATE_ACTIVE, QVL_CAUSE_PROTOCOL_ERROR, std::nullopt);
  expectSent({});
}

TEST_F(HoldTest, AnAcknowledgementOnAChannelThatCannotBeHadIsReported) {
  holdByHost();
  retrieveOn(7);
  expectSent({"08 02 80 01 31 18 03 A9 83 87"});
  receive("08 02 00 01 33 18 03 A9 83 89");  // RETRIEVE ACKNOWLEDGE on channel 9
  // STATUS: cause 6 channel unacceptable, public network serving the local user; call state 10
  expectSent({"08 02 80 01 7D 08 02 82 86 14 01 0A"});
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_CHANNEL_UNACCEPTABLE);
  receive("08 02 00 01 33 18 03 A9 83 87");
  expectSent({});
  expectIndications({});
  EXPECT_TRUE(isFree(7));
  EXPECT_TRUE(isFree(9));

  retrieveOn(7);
  expectSent({"08 02 80 01 31 18 03 A9 83 87"});
  receive("08 02 00 01 33 18 03 A9 83 87");
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), -1);
  EXPECT_FALSE(isFree(7));
}

// The variants that leave the call state of every message to its procedure: the hold procedure must
// see for itself that only an active call can be held.
class HoldOutsideActiveTest : public ChannelTest, public ::testing::WithParamInterface<S16> {
 protected:
  void SetUp() override { bringUp(options()); }
  static SpanOptions options() { return {.variant = GetParam(), .line = LineType::T1}; }

  // A SETUP for preferred channel 4; variant 5's network offers a call with a Signal.
  static ConEvnt onChannel4() {
    ConEvnt setup = speechCall(primaryChannel(4, QVL_CHAN_PREFERRED));
    if (GetParam() == 5) setup.signal = {kPresent, token(QVL_SIGNAL_ALERTING_0)};
    return setup;
  }

  // Our call on preferred channel 4, which the user takes and rings.
  TestCall ringing() {
    const TestCall call = placeCall(onChannel4());
    expectSent({"08 02 00 01 05 *"});
    receive("08 02 80 01 02 18 03 A9 83 84");  // CALL PROCEEDING, exclusive channel 4
    receive("08 02 80 01 01");                 // ALERTING
    indications.take();
    return call;
  }
};

TEST_P(HoldOutsideActiveTest, NoHoldBeforeTheAnswer) {
  const TestCall call = ringing();
  receive("08 02 80 01 24");  // HOLD
  // HOLD REJECT, cause 101 message not compatible with call state, from the public network
  // serving the local user, with recommendation Q.931
  expectSent({"08 02 00 01 30 08 03 02 80 E5"});
  call.suspend(kHold);
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_PROTOCOL_ERROR);
  expectSent({});

  receive("08 02 80 01 07");  // CONNECT
  expectIndication(Cc::ConCfm);
  takeSent();
  placeCall(onChannel4());
  EXPECT_EQ(held(), (Channels{1, 4}));
}

// Once clearing has begun a late acknowledgement ends no hold: call control, told of the release,
// hears nothing more of the call.
TEST_P(HoldOutsideActiveTest, NothingAfterTheReleaseIndication) {
  const struct {
    const char* acknowledgement;
    void (*prepare)(HoldOutsideActiveTest&, const TestCall&);
  } cases[] = {
      {"08 02 80 01 28",  // HOLD ACKNOWLEDGE
       [](HoldOutsideActiveTest&, const TestCall& call) { call.suspend(kHold); }},
      {"08 02 80 01 33 18 03 A9 83 84",  // RETRIEVE ACKNOWLEDGE, channel 4
       [](HoldOutsideActiveTest& test, const TestCall& call) {
         call.suspend(kHold);
         test.receive("08 02 80 01 28");
         call.resume(kRetrieve);
       }},
  };
  for (const auto& [acknowledgement, prepare] : cases) {
    SCOPED_TRACE(acknowledgement);
    bringUpAnew(options());
    const TestCall call = ringing();
    receive("08 02 80 01 07");  // CONNECT
    prepare(*this, call);
    call.disconnect();
    clearRecords();
    receive("08 02 80 01 45 08 02 80 90");       // DISCONNECT, crossing ours
    expectSent({"08 02 00 01 4D 08 02 80 90"});  // RELEASE, our cause 16 from the user location
    expectIndication(Cc::RelInd);

    receive(acknowledgement);
    expectIndications({});
    receive("08 02 80 01 5A");  // RELEASE COMPLETE
    expectIndications({});
    expectNothingHeld();
  }
}

INSTANTIATE_TEST_SUITE_P(Variant, HoldOutsideActiveTest, ::testing::Values(0, 2, 3, 4, 5));

class TerminalCallTest : public HostTest {
 protected:
  // The terminal's call on channel 5, which the network proceeds with and answers.
  TestCall answeredCall(const ConEvnt& setup) {
    const TestCall call = placeCall(setup);
    expectSent({"08 02 00 01 05 *"});
    receive("08 02 80 01 02 18 03 A9 83 85");  // CALL PROCEEDING, exclusive channel 5
    receive("08 02 80 01 07");                 // CONNECT
    clearRecords();
    return call;
  }
};

// The terminal's side of the same: its refusals, the host's and its own, carry their Cause.
class TerminalHoldTest : public TerminalCallTest {
 protected:
  void SetUp() override {
    bringUp({.side = Side::User, .variant = 1});
    call_ = answeredCall(speechCall(primaryChannel(5)));
  }

  TestCall call_{};
};

TEST_F(TerminalHoldTest, ItsRefusalsCarryTheirCause) {
  receive("08 02 80 01 31");  // RETRIEVE of a call that is not held
  // RETRIEVE REJECT, cause 101 message not compatible with call state, location user, with
  // recommendation Q.931
  expectSent({"08 02 00 01 37 08 03 00 80 E5"});

  receive("08 02 80 01 24");  // HOLD
  EXPECT_EQ(expectIndication(Cc::SsHlInd).type, kHold);
  receive("08 02 80 01 24");                      // HOLD again, before the host has answered
  expectSent({"08 02 00 01 30 08 03 00 80 E5"});  // HOLD REJECT, cause 101
  call_.suspendResponse(kHold, withCause<SsHlEvnt>(QVL_CAUSE_FACILITY_REJECTED));
  expectSent({"08 02 00 01 30 08 02 80 9D"});  // HOLD REJECT, cause 29 facility rejected, user
  receive("08 02 80 01 31");                   // RETRIEVE: the call is still not held
  expectSent({"08 02 00 01 37 08 03 00 80 E5"});

  receive("08 02 80 01 24");
  expectIndication(Cc::SsHlInd);
  call_.suspendResponse(kHold);
  expectSent({"08 02 00 01 28"});            // HOLD ACKNOWLEDGE
  receive("08 02 80 01 31 18 03 A9 83 85");  // RETRIEVE, exclusive channel 5
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);
  call_.resumeResponse(kRetrieve, withCause<RmRtEvnt>(QVL_CAUSE_FACILITY_REJECTED));
  expectSent({"08 02 00 01 37 08 02 80 9D"});  // RETRIEVE REJECT, cause 29
  expectIndications({});
}

// A basic-rate terminal holds its call on B1 and answers another call there. The network's RETRIEVE
// ACKNOWLEDGE that names B1 for the held call does not take the channel from the answered call: the
// retrieve fails, as for any channel that the call cannot have, and the call stays held until a
// retrieve onto B2.
TEST_F(TerminalCallTest, ARetrieveOnBasicRateTakesNoChannelFromAnAnsweredCall) {
  bringUp({.side = Side::User, .variant = 1, .line = LineType::BasicRate});
  const TestCall held = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({"08 01 01 05 *"});
  receive("08 01 81 02 18 01 89");  // CALL PROCEEDING, B1 exclusive
  receive("08 01 81 07");           // CONNECT
  clearRecords();
  held.suspend(kHold);
  expectSent({"08 01 01 24"});  // HOLD
  receive("08 01 81 28");       // HOLD ACKNOWLEDGE
  EXPECT_EQ(expectIndication(Cc::SsHlCfm).cause(), -1);

  receive("08 01 05 05 04 03 80 90 A3 18 01 89");  // SETUP: speech, B1 exclusive
  const TestCall answered = callOf(expectIndication(Cc::ConInd));
  answered.answer();
  expectSent({"08 01 85 07"});  // CONNECT
  receive("08 01 05 0F");       // CONNECT ACKNOWLEDGE
  clearRecords();

  held.resume(kRetrieve);
  expectSent({"08 01 01 31"});      // RETRIEVE
  receive("08 01 81 33 18 01 89");  // RETRIEVE ACKNOWLEDGE, B1 exclusive
  // STATUS: cause 44 requested channel not available, user; call state 10
  expectSent({"08 01 01 7D 08 02 80 AC 14 01 0A"});
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);

  held.resume(kRetrieve);
  expectSent({"08 01 01 31"});
  receive("08 01 81 33 18 01 8A");  // RETRIEVE ACKNOWLEDGE, B2 exclusive
  EXPECT_EQ(expectIndication(Cc::RmRtCfm).cause(), -1);
  expectSent({});
  receive("08 01 06 05 04 03 80 90 A3 18 01 81");  // SETUP: any channel, and none is free
  expectSent({"08 01 86 5A 08 02 80 A2"});         // RELEASE COMPLETE, cause 34 no channel
  expectIndications({});
}

// Variants 18 and 19 have no recommendation in a Cause: their refusals of a HOLD or RETRIEVE out of
// turn go without one, where the encoder refused the defaults' and nothing went.
TEST_F(TerminalCallTest, RefusalsOutOfTurnGoInTheVariantsWithoutRecommendation) {
  for (const S16 variant : {18, 19}) {
    SCOPED_TRACE(variant);
    startAfresh();
    bringUp({.side = Side::User, .variant = variant, .line = LineType::T1});
    ConEvnt setup = speechCall(primaryChannel(5));
    setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    const TestCall call = answeredCall(setup);

    receive("08 02 80 01 31");  // RETRIEVE of a call that is not held
    // RETRIEVE REJECT, cause 101 message not compatible with call state, location user
    expectSent({"08 02 00 01 37 08 02 80 E5"});
    receive("08 02 80 01 24");  // HOLD
    EXPECT_EQ(expectIndication(Cc::SsHlInd).type, kHold);
    receive("08 02 80 01 24");                   // HOLD again, before the host has answered
    expectSent({"08 02 00 01 30 08 02 80 E5"});  // HOLD REJECT, cause 101
    expectIndications({});

    call.release();
    takeSent();
    receive("08 02 80 01 5A");  // RELEASE COMPLETE
    clearRecords();
    expectNothingHeld();
  }
}

}  // namespace
}  // namespace qvl::test
