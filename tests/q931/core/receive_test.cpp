// What the layer makes of the messages of a peer that errs, or is hostile.
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

using enum Side;

constexpr Alarm kInvalidMessage{1, 2, 5};
constexpr Alarm kMessageIgnored{1, 2, 276};
constexpr Alarm kEventIgnored{1, 4, 276};
constexpr Alarm kDecodeError{1, 257, 6};
constexpr Alarm kInvalidReference{2, 2, 274};

class ReceiveTest : public HostTest {
 protected:
  // The peer's call 1, on channel 5.
  TestCall activeCall() {
    const SpanConfig& span = config.spans[0];
    const bool aLaw = span.interface.swtch == 14 || span.interface.swtch == 19;
    receive(std::string("08 02 00 01 05 04 03 80 90") + (aLaw ? "A3" : "A2") +
            "18 03 A9 83 85 70 05 81 31 32 33 34");
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(primaryChannel(5)));
    call.answer();
    if (span.side() == User) receive("08 02 00 01 0F");
    clearRecords();
    return call;
  }

  void expectCallStillActive() {
    clearRecords();
    receive("08 02 00 01 75");  // STATUS ENQUIRY
    const std::vector<Octets> sent = takeSent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_THAT(toHex(sent[0]), ::testing::EndsWith("9E 14 01 0A"));
  }
};

struct Exchange {
  const char* name;
  S16 variant;
  Side side;
  const char* received;
  Patterns sent = {};
  std::vector<Alarm> alarms = {};
  std::vector<Cc> indications = {};
  int indicatedCause = -1;
};

void PrintTo(const Exchange& exchange, std::ostream* out) { *out << exchange.name; }

class ExchangeTest : public ReceiveTest, public ::testing::WithParamInterface<Exchange> {
 protected:
  void SetUp() override { bringUp({.side = GetParam().side, .variant = GetParam().variant}); }

  void runExchange() {
    const Exchange& exchange = GetParam();
    receive(exchange.received);
    expectSent(exchange.sent);
    expectQ931Alarms(exchange.alarms);
    const std::vector<Indication> told = expectIndications(exchange.indications);
    if (!told.empty()) {
      EXPECT_EQ(told.front().cause(), exchange.indicatedCause);
    }
  }
};

class WithoutCall : public ExchangeTest {};

TEST_P(WithoutCall, IsAnsweredAndLeavesNothingBehind) {
  runExchange();
  expectNothingHeld();
}

// clang-format off
const Exchange kWithoutCall[] = {
    {"OneOctet", 14, Network, "08", {}, {kInvalidReference}},
    {"NoMessageType", 14, Network, "08 02 00 01", {}, {kInvalidReference}},
    {"ReferenceTooLong", 14, Network, "08 03 00 00 01 05", {}, {kInvalidReference}},
    {"ForeignProtocol", 14, Network, "09 02 00 01 05", {}, {kInvalidReference}},
    {"SetupWithFlag", 14, Network, "08 02 80 05 05 04 03 80 90 A3", {}, {kInvalidMessage}},
    {"UnknownType", 14, User, "08 02 00 09 7F", {"08 02 80 09 5A 08 02 80 D1"}},
    {"Connect", 14, Network, "08 02 80 09 07", {"08 02 00 09 5A 08 02 82 D1"}},
    {"ReleaseComplete", 14, Network, "08 02 00 09 5A"},
    {"StatusWithoutCause", 14, Network, "08 02 00 09 7D 14 01 0A",
     {"08 02 80 09 7D 08 03 82 E0 08 14 01 00"}},
    {"SetupWithoutBearer", 14, Network, "08 02 00 09 05 18 03 A9 83 81",
     {"08 02 80 09 5A 08 03 82 E0 04"}},
    {"SetupWithElementToComprehend", 14, Network, "08 02 00 09 05 04 03 80 90 A3 0F 01 00",
     {"08 02 80 09 5A 08 03 82 E0 0F"}},
    {"HoldWhereTheMatrixDecides", 4, Network, "08 02 00 09 24", {"08 02 80 09 5A 08 02 82 D1"}},
    {"RestartOnCallAnswered", 4, Network, "08 02 00 09 46 79 01 87",
     {"08 02 80 09 5A 08 02 82 D1"}},
    {"RestartOnCallDropped", 19, User, "08 02 00 09 46 79 01 87", {}, {kInvalidMessage}},
    {"ResumeAtTerminal", 14, User, "08 02 00 09 26", {}, {kInvalidMessage}},
    {"ResumeOfNoCall", 14, Network, "08 02 00 09 26 10 01 31", {"08 02 80 09 22 08 03 02 80 D5"}},

    {"GlobalUnknownType", 14, Network, "08 02 00 00 7F", {"08 02 80 00 7D 08 02 82 D1 14 01 00"}},
    {"GlobalUnknownTypeDropped", 18, Network, "08 02 00 00 7F", {}, {kInvalidMessage}},
    {"GlobalConnect", 14, User, "08 02 80 00 07", {"08 02 00 00 7D 08 02 80 D1 14 01 00"}},
    {"GlobalConnectDropped", 19, User, "08 02 80 00 07", {}, {kInvalidMessage}},
    {"GlobalStatus", 14, Network, "08 02 00 00 7D 08 02 80 9E 14 01 00", {}, {kInvalidMessage}},
    {"RestartWithoutClass", 14, Network, "08 02 00 00 46",
     {"08 02 80 00 7D 08 02 82 E4 14 01 00"}},
    {"RestartWithoutClassDropped", 6, Network, "08 02 00 00 46", {}, {kDecodeError}},

    {"DummyUnknownToVariant", 4, Network, "08 00 62", {}, {kInvalidReference}},
    {"DummyNotAdmitted", 14, Network, "08 00 7B", {}, {kMessageIgnored}},
    {"DummyNotify", 1, User, "08 00 6E 27 01 80", {}, {}, {Cc::CnStInd}},
    {"DummyInformation", 19, User, "08 00 7B 70 02 81 31", {}, {}, {Cc::CnStInd}},
    {"DummyInformationOfNoElements", 19, User, "08 00 7B", {}, {}, {Cc::CnStInd}},
};

const Exchange kOnActiveCall[] = {
    {"UnknownType", 14, Network, "08 02 00 01 7F", {"08 02 80 01 7D 08 03 82 E1 7F 14 01 0A"}},
    {"UnknownTypeUnnamed", 18, Network, "08 02 00 01 7F", {"08 02 80 01 7D 08 02 82 E1 14 01 0A"}},
    {"Alerting", 14, User, "08 02 00 01 01", {"08 02 80 01 7D 08 03 80 E5 01 14 01 0A"}},
    {"AlertingUnnamed", 18, User, "08 02 00 01 01", {"08 02 80 01 7D 08 02 80 E5 14 01 0A"}},
    {"AlertingClears", 6, User, "08 02 00 01 01", {"08 02 80 01 5A 08 04 00 80 E2 01"}, {},
     {Cc::RelInd, Cc::StaCfm}, 98},
    {"SecondSetup", 14, Network, "08 02 00 01 05 04 03 80 90 A3", {}, {kMessageIgnored}},
    {"SecondSetupWithoutBearer", 4, Network, "08 02 00 01 05", {"08 02 80 01 5A 08 03 82 E0 04"},
     {}, {Cc::RelInd}, 96},
    {"RestartHasNoRow", 14, Network, "08 02 00 01 46 79 01 87",
     {"08 02 80 01 7D 08 03 82 E5 46 14 01 0A"}},
    {"RestartAnswered", 18, User, "08 02 00 01 46 79 01 87",
     {"08 02 80 01 7D 08 02 80 E1 14 01 0A"}},
    {"DisconnectWithoutCause", 14, User, "08 02 00 01 45", {}, {}, {Cc::DiscInd}, 96},
    {"DisconnectWithBadCause", 14, User, "08 02 00 01 45 08 01 80", {}, {}, {Cc::DiscInd}, 100},
    {"DisconnectWithUnknownElement", 14, User, "08 02 00 01 45 08 02 80 90 55 01 00", {}, {},
     {Cc::DiscInd}, 99},
    {"DisconnectWithElementToComprehend", 14, User, "08 02 00 01 45 08 02 80 90 0F 01 00", {}, {},
     {Cc::DiscInd}, 96},
    {"DisconnectKeepsItsCause", 4, User, "08 02 00 01 45 08 02 80 90 55 01 00", {}, {},
     {Cc::DiscInd}, 16},
    {"UnknownElementReported", 1, User, "08 02 00 01 6E 27 01 80 55 01 00",
     {"08 02 80 01 7D 08 04 00 80 E3 55 14 01 0A"}, {}, {Cc::CnStInd}},
    {"ElementToComprehend", 14, User, "08 02 00 01 75 0F 01 00",
     {"08 02 80 01 7D 08 03 80 E0 0F 14 01 0A"}},
    {"BadElementLeftToHost", 18, Network, "08 02 00 01 7D 14 01 0A", {}, {}, {Cc::StaCfm}, 96},
    {"NotificationWithoutComponent", 19, User, "08 02 00 01 6E 27 01 83",
     {"08 02 80 01 7D 08 02 80 E4 14 01 0A"}},
};
// clang-format on

class OnActiveCall : public ExchangeTest {};

TEST_P(OnActiveCall, IsAnswered) {
  activeCall();
  runExchange();
}

INSTANTIATE_TEST_SUITE_P(Receive, WithoutCall, ::testing::ValuesIn(kWithoutCall),
                         ::testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Receive, OnActiveCall, ::testing::ValuesIn(kOnActiveCall),
                         ::testing::PrintToStringParamName());

TEST_F(ReceiveTest, MatchesAShortReferenceToOurOwnCall) {
  bringUp({.side = User});
  const TestCall call = placeCall();
  receive("08 01 81 02 18 03 A9 83 81");  // CALL PROCEEDING
  EXPECT_EQ(expectIndication(Cc::CnStInd).suInstId, call.suInstId);
}

TEST_F(ReceiveTest, KeepsACallWhoseReferenceAResumeNames) {
  bringUp({.variant = 4});
  activeCall();
  receive("08 02 00 01 26");
  expectCallStillActive();
}

TEST_F(ReceiveTest, IgnoresFacilityThatNobodyAskedFor) {
  bringUp({.variant = 4});
  activeCall();
  memory.rebase();

  Octets facility = hex("08 02 00 01 62 1C 06 91 A1 03 02 01 01");
  receive(facility);
  expectQ931Alarms({kEventIgnored});
  for (int reference = 2; reference < 5002; ++reference) {
    facility[2] = reference >> 8;
    facility[3] = reference & 0xFF;
    receive(facility);
  }
  expectIndications({});
  expectSent({});
  expectNothingHeld();
  expectCallStillActive();
}

TEST_F(ReceiveTest, PassesFacilityOnUndecodedAndCutToFit) {
  config.addSpan().interface.qsigFac = QVL_Q931_FACILITY_PASS;
  bringUp();
  const TestCall call = activeCall();

  receive("08 01 01 62 1C 01 91");
  const Indication brief = expectIndication(Cc::FacInd);
  const TknStr136& data = brief.as<FacEvnt>().facData.data;
  EXPECT_EQ(brief.spInstId, call.spInstId);
  EXPECT_EQ(Octets(data.val, data.val + data.len), hex("1C 01 91"));

  Octets longest = hex("08 02 00 00 62");
  longest.resize(260, 0x55);
  receive(longest);
  const Indication cut = expectIndication(Cc::FacInd);
  EXPECT_EQ(cut.spInstId, 0U);
  EXPECT_EQ(cut.as<FacEvnt>().facData.data.len, 136);
}

TEST_F(ReceiveTest, KeepsTheCallThatRegisterOpensUntilItIsReleased) {
  bringUp({.variant = 5, .line = LineType::BasicRate});
  receive("08 01 09 64");
  const Indication opened = expectIndication(Cc::FacInd);
  EXPECT_EQ(opened.type, QVL_MSG_REGISTER);
  EXPECT_NE(opened.spInstId, 0U);
  EXPECT_GT(memory.leaked(), 0);

  receive("08 01 09 5A");
  expectNothingHeld();
}

// However a connection that REGISTER opened ends, call control hears of it: here by a stray HOLD,
// which is answered with RELEASE COMPLETE.
TEST_F(ReceiveTest, AConnectionThatRegisterOpenedEndsWithAReleaseIndication) {
  bringUp({.variant = 5, .line = LineType::BasicRate});
  receive("08 01 09 64");  // REGISTER
  const Indication opened = expectIndication(Cc::FacInd);
  receive("08 01 09 24");                   // HOLD
  expectSent({"08 01 89 5A 08 02 82 D1"});  // RELEASE COMPLETE, invalid call reference
  const Indication ended = expectIndication(Cc::RelInd);
  EXPECT_EQ(ended.spInstId, opened.spInstId);
  EXPECT_EQ(ended.cause(), QVL_CAUSE_INVALID_CALL_REFERENCE);
  expectNothingHeld();
}

// The peer's RELEASE COMPLETE, the usual end of a connection that REGISTER opened, is told to call
// control whichever side opened it; so is a stray message that ends the host's own.
TEST_F(ReceiveTest, EveryEndOfAConnectionThatRegisterOpenedIsTold) {
  const struct {
    const char* what;
    bool peerOpens;  // its REGISTER 08 01 09 64 on variant 5; else the host's on variant 8
    const char* end;
    Patterns answer;
    int cause;
  } cases[] = {
      // RELEASE COMPLETE for the peer's reference 9; Cause: CCITT, user, 16 normal clearing.
      {"the peer's, by its RELEASE COMPLETE", true, "08 01 09 5A 08 02 80 90", {}, 16},
      // RELEASE COMPLETE for our reference 1, with the same Cause.
      {"the host's, by the peer's RELEASE COMPLETE", false, "08 02 80 01 5A 08 02 80 90", {}, 16},
      // HOLD for our reference 1, answered with RELEASE COMPLETE; Cause: CCITT, user, Q.931, 81
      // invalid call reference.
      {"the host's, by a stray HOLD",
       false,
       "08 02 80 01 24",
       {"08 02 00 01 5A 08 03 00 80 D1"},
       81},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.what);
    startAfresh();
    U32 suInstId = 0;
    U32 spInstId = 0;
    if (expected.peerOpens) {
      bringUp({.variant = 5, .line = LineType::BasicRate});
      receive("08 01 09 64");  // REGISTER
      spInstId = expectIndication(Cc::FacInd).spInstId;
    } else {
      bringUp({.side = User, .variant = 8});
      const TestCall registration = newCall();
      registration.facility(QVL_MSG_REGISTER, {});
      expectSent({"08 02 00 01 64"});  // REGISTER for our reference 1
      suInstId = registration.suInstId;
    }
    receive(expected.end);
    expectSent(expected.answer);
    const Indication ended = expectIndication(Cc::RelInd);
    if (expected.peerOpens) {
      EXPECT_EQ(ended.spInstId, spInstId);
    } else {
      EXPECT_EQ(ended.suInstId, suInstId);
    }
    EXPECT_EQ(ended.cause(), expected.cause);
    expectNothingHeld();
  }
}

// The network side of variant 5 takes no part in a terminal's initialisation: its host hears the
// terminal's SPID, to answer it with the Endpoint identifier, and the terminal's SETUP is offered
// whether or not the interface keeps its link up.
TEST_F(ReceiveTest, TheNetworkSideOfVariant5PassesTheSpidOnAndTakesTheTerminalsCall) {
  for (const U8 keepLnk : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(keepLnk));
    startAfresh();
    config.addSpan({.variant = 5, .line = LineType::BasicRate}).interface.keepLnk = keepLnk;
    bringUp();

    receive("08 00 7B 3A 04 31 32 33 34");  // INFORMATION, dummy call reference; SPID "1234"
    const Indication spid = expectIndication(Cc::CnStInd);
    EXPECT_EQ(spid.type, QVL_MSG_INFORMATION);
    EXPECT_EQ(spid.suInstId, 0U);
    EXPECT_EQ(spid.spInstId, 0U);
    const TknStr136& digits = spid.as<CnStEvnt>().spid.spid;
    EXPECT_EQ(std::string(digits.val, digits.val + digits.len), "1234");

    // SETUP, call reference 1: speech, 64 kbit/s, mu-law; B1 exclusive; keypad "1".
    receive("08 01 01 05 04 03 80 90 A2 18 01 89 2C 01 31");
    const Indication offered = expectIndication(Cc::ConInd);
    EXPECT_EQ(offered.as<ConEvnt>().keypad.keypadInfo.len, 1);
    expectSent({});
    expectQ931Alarms({});

    receive("08 01 01 5A 08 02 80 90");  // RELEASE COMPLETE, normal clearing
    EXPECT_EQ(expectIndication(Cc::RelInd).spInstId, offered.spInstId);
    expectNothingHeld();
  }
}

TEST_F(ReceiveTest, RefusesRegisterWhileTheUpperSapIsUnbound) {
  bringUp({.variant = 5, .line = LineType::BasicRate});
  control(QVL_ELMNT_SAP, InCntrl{.action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT});
  receive("08 01 09 64");
  expectSent({"08 01 89 5A 08 03 02 80 AF"});  // RELEASE COMPLETE, cause 47 after octet 3a
  expectNothingHeld();
}

// A message with two faults: the one that Q.931 5.8 puts first decides, and it is answered once.
// The first answer to the network's SETUP of a call on channel 5 (08 02 80 01) must name the
// channel in variant 6; a later message is the peer's on its active call 1 (08 02 00 01).
enum class Stage { NoCall, FirstAnswer, Active };
using enum Stage;

struct TwoFaults {
  const char* name;
  S16 variant;
  Side side;
  Stage stage;
  const char* received;
  Patterns sent;
  std::vector<Cc> indications = {};
};

void PrintTo(const TwoFaults& each, std::ostream* out) { *out << each.name; }

class WithTwoFaults : public ReceiveTest, public ::testing::WithParamInterface<TwoFaults> {};

TEST_P(WithTwoFaults, IsAnsweredForTheFaultThatDecides) {
  const TwoFaults& each = GetParam();
  bringUp({.side = each.side, .variant = each.variant, .line = LineType::E1});
  if (each.stage == FirstAnswer) {
    ConEvnt setup = speechCall(primaryChannel(5));
    setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    placeCall(setup);
  }
  if (each.stage == Active) activeCall();
  clearRecords();
  receive(each.received);
  expectSent(each.sent);
  expectIndications(each.indications);
}

// clang-format off
const TwoFaults kTwoFaults[] = {
    // Variant 6 cannot read a basic-rate channel (18 01 89): the answer lacks the element that it
    // must carry, which decides (Q.931 5.8.6.2). One STATUS, invalid information element contents
    // naming it, Call Present (7D 08 03 82 E4 18 14 01 06); the answer is not acted on.
    {"BadChannelAndBadProgress", 6, Network, FirstAnswer, "08 02 80 01 01 18 01 89 1E 02 80 FF",
     {"08 02 00 01 7D 08 03 82 E4 18 14 01 06"}},
    {"BadChannelAndShortProgress", 6, Network, FirstAnswer, "08 02 80 01 07 18 01 89 1E 01 80",
     {"08 02 00 01 7D 08 03 82 E4 18 14 01 06"}},
    {"BadChannelAndUnknownElement", 6, Network, FirstAnswer, "08 02 80 01 01 18 01 89 55 01 00",
     {"08 02 00 01 7D 08 03 82 E4 18 14 01 06"}},
    // Eight octets are more than a Channel identification may have: it is as unreadable.
    {"LongChannelAndBadProgress", 6, Network, FirstAnswer,
     "08 02 80 01 01 18 08 A9 83 85 00 00 00 00 00 1E 02 80 FF",
     {"08 02 00 01 7D 08 03 82 E4 18 14 01 06"}},
    // An empty Channel identification counts as absent, and the missing element decides over an
    // optional one with bad contents (Q.931 5.8.6.1): one STATUS, mandatory information element
    // missing naming it, Call Present; the answer is not acted on.
    {"NoChannelAndBadProgress", 6, Network, FirstAnswer, "08 02 80 01 01 18 00 1E 02 80 FF",
     {"08 02 00 01 7D 08 03 82 E0 18 14 01 06"}},
    // Two optional elements with bad contents: the message is acted on, and one STATUS names one
    // of them (Q.931 5.8.7.2).
    {"TwoBadProgress", 6, Network, FirstAnswer,
     "08 02 80 01 01 18 03 A9 83 85 1E 02 80 FF 1E 01 80",
     {"08 02 00 01 7D 08 03 82 E4 1E 14 01 06"}, {Cc::CnStInd}},
    // A mandatory element with bad contents decides over an optional one: STATUS, invalid
    // information element contents naming the Notification indicator, Active, and the NOTIFY is
    // not acted on (Q.931 5.8.6.2).
    {"BadNotificationAndBadProgress", 14, Network, Active, "08 02 00 01 6E 27 01 FF 1E 02 80 FF",
     {"08 02 80 01 7D 08 03 82 E4 27 14 01 0A"}},
    // A missing mandatory element decides over an unknown one, whether it must be understood or
    // not: STATUS, mandatory information element missing naming the Notification indicator
    // (Q.931 5.8.6.1).
    {"NoNotificationAndUnknownElement", 14, Network, Active, "08 02 00 01 6E 55 01 00",
     {"08 02 80 01 7D 08 03 82 E0 27 14 01 0A"}},
    {"NoNotificationAndElementToComprehend", 14, Network, Active, "08 02 00 01 6E 0F 01 00",
     {"08 02 80 01 7D 08 03 82 E0 27 14 01 0A"}},
    // An element that must be understood, unknown here as it is out of sequence (Q.931 5.8.5.1),
    // decides over an optional one with bad contents: it is taken as a missing mandatory one
    // (Q.931 5.8.7.1), and the NOTIFY is not acted on.
    {"BadProgressAndElementToComprehend", 14, Network, Active,
     "08 02 00 01 6E 27 01 80 1E 02 80 FF 0F 01 00", {"08 02 80 01 7D 08 03 82 E0 0F 14 01 0A"}},
    // A SETUP without Bearer capability is refused for it, whatever unknown element it carries:
    // RELEASE COMPLETE, mandatory information element missing naming it (Q.931 5.8.6.1).
    {"SetupWithoutBearerAndWithUnknownElement", 14, Network, NoCall,
     "08 02 00 09 05 18 03 A9 83 81 55 01 00", {"08 02 80 09 5A 08 03 82 E0 04"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Receive, WithTwoFaults, ::testing::ValuesIn(kTwoFaults),
                         ::testing::PrintToStringParamName());

TEST_F(ReceiveTest, DropsCallMessagesWhileOurRestartIsOutstanding) {
  config.addSpan({.variant = 6}).interface.rstOpt = 1;  // RESTART as the link comes up
  bringUp();

  receive("08 02 00 09 05 04 03 80 90 A2 18 03 A9 83 85 70 05 81 31 32 33 34");
  expectQ931Alarms({{3, 5, 265}});
  expectIndications({});
  expectNothingHeld();
}

}  // namespace
}  // namespace qvl::test
