// The requests about an existing call: how they find it, and what keeps them from its cell.
#include "interfaces/int/int.h"
#include "interfaces/lin/lin.h"
#include "support/allocation_faults.h"
#include "support/call_inspection.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr std::string_view kSetup = "08 02 00 07 05 A1 04 03 80 90 A3 18 03 A9 83 85 70 02 81 31";

CnStEvnt withDigit() { return {.calledNmb = calledNumber("5")}; }

// INFORMATION that shifts to codeset 6 for its channel: as indicated, of this primary-rate
// interface, B channel units by map in network coding, slot 1 in the last of `length` octets.
CnStEvnt codeset6Information(U8 length) {
  CnStEvnt information{
      .shiftCs6c = {kPresent, token(QVL_CODESET_NETWORK), token(QVL_SHIFT_LOCKING)}};
  IeCs6Id03& channel = information.cs6Id03;
  channel = {kPresent,
             token(QVL_CHAN_SEL_INDICATED),
             token(QVL_INT_TYPE_PRIMARY),
             token(QVL_INT_ID_IMPLICIT),
             {},
             token(QVL_CHAN_TYPE_B),
             token(QVL_CHAN_BY_MAP),
             token(QVL_CODING_NETWORK)};
  channel.chanNmbSlotMap = {QVL_PRESENT, length};
  channel.chanNmbSlotMap.val[length - 1] = 0x01;  // slot 1
  return information;
}

class CallRequestsTest : public HostTest {
 protected:
  TestCall takeCall(std::string_view setup = kSetup, Endpoint from = {}) {
    receive(setup, from);
    return callOf(expectIndication(Cc::ConInd));
  }

  TestCall activeCall() {
    const TestCall call = placeCall();
    receive("08 02 80 01 02 18 03 A9 83 81");
    receive("08 02 80 01 07");
    expectIndications({Cc::CnStInd, Cc::ConCfm});
    takeSent();
    return call;
  }

  // Variant 8's user side, with a call offered, answered and acknowledged.
  TestCall variant8ActiveCall() {
    bringUp({.side = Side::User, .variant = 8});
    return answeredOffer();
  }

  // The user side, up: the network offers a call on channel 5, which is answered and acknowledged.
  TestCall answeredOffer() {
    const TestCall call = takeCall("08 02 00 07 05 04 03 80 90 A3 18 03 A9 83 85 70 02 81 31");
    call.answer();
    receive("08 02 00 07 0F");  // CONNECT ACKNOWLEDGE
    expectIndications({Cc::ConCfm});
    takeSent();
    return call;
  }

  void loseLink() {
    peer().drop();
    clearRecords();
  }

  void expectAnswer(Cc kind, int cause, Where where = Where::current()) {
    SCOPED_TRACE(where.line());
    EXPECT_EQ(expectIndication(kind, where).cause(), cause);
  }

  // Call control hears `heard` and no more, the first with the cause; no call is left, and nothing
  // was logged.
  void expectEnd(const std::vector<Cc>& heard, int cause, Where where = Where::current()) {
    SCOPED_TRACE(where.line());
    const std::vector<Indication> told = expectIndications(heard, where);
    if (!told.empty()) {
      EXPECT_EQ(told[0].cause(), cause);
    }
    expectNothingHeld(where);
    expectErrors({}, where);
  }
};

TEST_F(CallRequestsTest, IdsOfZeroDoNotMatchAnUnansweredCall) {
  bringUp({.side = Side::User});
  const TestCall offered = takeCall();

  newCall().disconnect();
  auto disconnect = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  auto release = withCause<RelEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  SsHlEvnt hold{};
  qvl_isdn_disc_request(0, 0, 0, &disconnect);
  qvl_isdn_release_request(0, 0, 0, &release);
  qvl_isdn_suspend_response(0, 0, 0, &hold, QVL_CALL_ACTION_HOLD);
  for (const Indication& answer : expectIndications(std::vector(4, Cc::RelInd))) {
    EXPECT_EQ(answer.cause(), QVL_CAUSE_INVALID_CALL_REFERENCE);
    EXPECT_EQ(answer.spInstId, 0U);
  }
  expectErrors({14060, 14060, 14066, 14082});

  offered.progress(QVL_MSG_ALERTING);
  expectSent({"08 02 80 07 01"});
}

TEST_F(CallRequestsTest, ACallIsClearedBeforeItsSpInstIdIsKnown) {
  bringUp({.side = Side::User});
  const TestCall call = placeCall();
  ASSERT_EQ(call.providerId(), 0U);
  call.disconnect();
  expectSent({"08 02 00 01 05 *", "08 02 00 01 45 08 02 80 90"});
}

TEST_F(CallRequestsTest, AnEventThatCannotBeEncodedClearsTheCallBothWays) {
  config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  const TestCall call = activeCall();
  auto event = withCause<RelEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  event.display.eh.pres = 0x55;
  call.release(event);
  expectErrors({14069});
  expectIndications({Cc::RelInd, Cc::StaCfm});
  expectSent({"08 02 00 01 5A 08 *"});
  expectNothingHeld();
}

TEST_F(CallRequestsTest, WithTheLinkDownSomeRequestsLeaveTheCallAndOthersEndIt) {
  bringUp({.side = Side::User});
  const TestCall call = activeCall();
  loseLink();

  call.status(QVL_MSG_STATUS, withCause<StaEvnt>(QVL_CAUSE_NORMAL_UNSPECIFIED));
  expectIndications({});
  call.facility(QVL_MSG_FACILITY, {});
  expectAnswer(Cc::StaCfm, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  call.resume(QVL_CALL_ACTION_RETRIEVE);
  expectAnswer(Cc::StaCfm, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  call.disconnect();
  expectAnswer(Cc::RelInd, QVL_CAUSE_PROTOCOL_ERROR);
  expectSent({});
}

TEST_F(CallRequestsTest, SuspendingOverALinkThatIsDownEndsTheCall) {
  bringUp({.side = Side::User});
  const TestCall call = activeCall();
  loseLink();
  call.suspend(QVL_CALL_ACTION_SUSPEND);
  expectAnswer(Cc::RelInd, QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
}

TEST_F(CallRequestsTest, StatusUserInformationAndFlowControlReachTheLine) {
  bringUp({.side = Side::User});
  const TestCall call = activeCall();
  call.status(QVL_MSG_STATUS, withCause<StaEvnt>(QVL_CAUSE_NORMAL_UNSPECIFIED));
  call.status(QVL_MSG_STATUS_ENQUIRY);
  InfoEvnt information{.userUserLong = {kPresent, token(QVL_USER_PROTOCOL_IA5)}};
  setString(information.userUserLong.usrInfo, hex("41 42"));
  call.information(information);
  expectSent(
      {"08 02 00 01 7D 08 02 80 9F 14 01 0A", "08 02 00 01 75", "08 02 00 01 20 7E 03 04 41 42"});

  Pst pst{};
  auto congestion = withCause<StaEvnt>(QVL_CAUSE_ACCESS_INFO_DISCARDED);
  congestion.congLevel = {kPresent, token(QVL_CONGESTION_RECEIVER_NOT_READY)};
  EXPECT_EQ(InUiIntFlcReq(&pst, 0, call.suInstId, call.providerId(), &congestion), kOk);
  expectSent({"08 02 00 01 79 BF 08 02 80 AB"});
}

TEST_F(CallRequestsTest, Variant8HasNoUserInformationNoFlowControlAndNoSetupAcknowledge) {
  bringUp({.side = Side::User, .variant = 8});
  const TestCall call = takeCall("08 02 00 07 05 04 03 80 90 A3 18 03 A9 83 85 70 02 81 31");

  call.information({});
  expectAnswer(Cc::StaCfm, QVL_CAUSE_INVALID_MESSAGE);
  Pst pst{};
  StaEvnt congestion{};
  EXPECT_EQ(InUiIntFlcReq(&pst, 0, call.suInstId, call.spInstId, &congestion), kFailed);
  expectQ931Alarms({{2, 1, 275}});
  expectSent({});

  call.progress(QVL_MSG_SETUP_ACK);
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::StaCfm}).front().cause(), QVL_CAUSE_INVALID_MESSAGE);
  expectSent({"08 02 80 07 5A 08 02 80 DF"});
  expectNothingHeld();
}

// An active call of a variant on a T1 line, alone in the region. Variants 2 and 5 place no call
// from a terminal that has not been initialised, so their network side takes one.
class MissingMessageTest : public CallRequestsTest {
 protected:
  TestCall activeCallOf(U8 variant) {
    startAfresh();
    network_ = variant == 2 || variant == 5;
    bringUp(
        {.side = network_ ? Side::Network : Side::User, .variant = variant, .line = LineType::T1});
    TestCall call{};
    if (network_) {
      // SETUP, call reference 1: speech, µ-law; exclusive channel 5; called number 1234
      receive("08 02 00 01 05 04 03 80 90 A2 18 03 A9 83 85 70 05 81 31 32 33 34");
      call = callOf(expectIndication(Cc::ConInd));
      call.answer({.signal = {kPresent, token(QVL_SIGNAL_ALERTING_OFF)}});
      receive("08 02 00 01 0F");  // CONNECT ACKNOWLEDGE
    } else {
      ConEvnt setup = speechCall(primaryChannel(5));
      setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
      call = placeCall(setup);
      receive("08 02 80 01 02 18 03 A9 83 85");  // CALL PROCEEDING, exclusive channel 5
      receive("08 02 80 01 07");                 // CONNECT
    }
    takeSent();
    clearRecords();
    return call;
  }

  // A status confirm with that cause in the Active state, with nothing sent; then the call ends.
  void expectRefusedAndEnd(const TestCall& call, U8 cause, Where where = Where::current()) {
    SCOPED_TRACE(where.line());
    const Indication answer = expectIndications({Cc::StaCfm}, where)[0];
    EXPECT_EQ(answer.suInstId, call.suInstId);
    EXPECT_EQ(answer.cause(), cause);
    EXPECT_EQ(answer.as<StaEvnt>().callState.callState.val, QVL_CALL_STATE_ACTIVE);
    expectSent({}, {}, where);
    endCall(call, where);
  }

  void endCall(const TestCall& call, Where where = Where::current()) {
    call.release();
    takeSent();
    receive(network_ ? "08 02 00 01 5A" : "08 02 80 01 5A");  // RELEASE COMPLETE
    clearRecords();
    expectNothingHeld(where);
  }

 private:
  bool network_ = false;
};

// A variant without user signalling refuses a request for it in the call's cell, as one that the
// state does not allow; any other variant without the message refuses it before the cell, where
// the cell sent nothing and the host heard nothing. Neither counts the message as sent.
struct MissingMessageCase {
  U8 variant;
  U8 cause;
};
constexpr U8 kRefusedAtOnce = QVL_CAUSE_INVALID_MESSAGE;
constexpr U8 kRefusedInTheCell = QVL_CAUSE_WRONG_CALL_STATE;

TEST_F(MissingMessageTest, AVariantWithoutUserInformationRefusesItsDataRequest) {
  const MissingMessageCase cases[]{{5, kRefusedAtOnce},
                                   {6, kRefusedAtOnce},
                                   {8, kRefusedAtOnce},
                                   {18, kRefusedAtOnce},
                                   {19, kRefusedInTheCell}};
  for (const MissingMessageCase c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    const TestCall call = activeCallOf(c.variant);
    InfoEvnt information{.userUserLong = {kPresent, token(QVL_USER_PROTOCOL_IA5)}};
    setString(information.userUserLong.usrInfo, hex("41 42"));
    call.information(information);
    EXPECT_EQ(interfaceStatistics().userInfoTx, 0);
    expectRefusedAndEnd(call, c.cause);
  }
}

// Likewise for flow control and CONGESTION CONTROL, but in variant 8, which refuses it with an
// alarm alone. A request that reaches the cell has been taken, whatever the cell answers.
TEST_F(MissingMessageTest, AVariantWithoutCongestionControlRefusesItsFlowControlRequest) {
  const MissingMessageCase cases[]{{2, kRefusedAtOnce},
                                   {5, kRefusedAtOnce},
                                   {6, kRefusedAtOnce},
                                   {18, kRefusedInTheCell},
                                   {19, kRefusedInTheCell}};
  for (const MissingMessageCase c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    const TestCall call = activeCallOf(c.variant);
    Pst pst{};
    auto congestion = withCause<StaEvnt>(QVL_CAUSE_ACCESS_INFO_DISCARDED);
    congestion.congLevel = {kPresent, token(QVL_CONGESTION_RECEIVER_NOT_READY)};
    EXPECT_EQ(InUiIntFlcReq(&pst, 0, call.suInstId, call.providerId(), &congestion),
              c.cause == kRefusedAtOnce ? kFailed : kOk);
    expectRefusedAndEnd(call, c.cause);
  }
}

// A facility request on a call whose message its variant lacks is refused, and the call goes on,
// where it was only logged: nothing went out, the host heard nothing, and the message was counted
// as sent.
TEST_F(MissingMessageTest, AVariantWithoutTheFacilityMessageRefusesItsRequest) {
  for (const U8 variant : {18, 19}) {
    SCOPED_TRACE(static_cast<int>(variant));
    const TestCall call = activeCallOf(variant);
    call.facility(QVL_MSG_FACILITY_ACK, {});
    expectErrors({14836});
    const Indication answer = expectIndications({Cc::StaCfm})[0];
    EXPECT_EQ(answer.suInstId, call.suInstId);
    EXPECT_EQ(answer.cause(), QVL_CAUSE_MESSAGE_TYPE_UNKNOWN);
    EXPECT_EQ(answer.as<StaEvnt>().callState.callState.val, QVL_CALL_STATE_ACTIVE);
    expectSent({});
    EXPECT_EQ(interfaceStatistics().msg6ATx, 0);
    endCall(call);
  }
}

// A message that call control asks for and that the codec cannot write does not go, and call
// control hears why, in the state the call is in: a PROGRESS without its Progress indicator, and a
// STATUS whose cause value the variant does not know. Neither is counted as sent. Both went
// nowhere, and the host heard nothing.
TEST_F(CallRequestsTest, AMessageAskedForThatCannotBeWrittenIsRefusedWithItsElement) {
  bringUp({.side = Side::User});
  const TestCall call = takeCall();
  call.progress(QVL_MSG_CALL_PROCEEDING);
  expectSent({"08 02 80 07 02"});  // CALL PROCEEDING

  call.progress(QVL_MSG_PROGRESS);
  call.status(QVL_MSG_STATUS, withCause<StaEvnt>(5));
  const std::vector<Indication> answers = expectIndications({Cc::StaCfm, Cc::StaCfm});
  const std::pair<U8, U8> refusals[]{{QVL_CAUSE_MANDATORY_IE_MISSING, QVL_IE_PROGRESS_INDICATOR},
                                     {QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CAUSE}};
  for (std::size_t index = 0; index < answers.size(); ++index) {
    SCOPED_TRACE(index);
    const StaEvnt& answer = answers[index].as<StaEvnt>();
    EXPECT_EQ(answers[index].cause(), refusals[index].first);
    EXPECT_EQ(stringOf(answer.cause[0].dgnVal), Octets{refusals[index].second});
    EXPECT_EQ(answer.callState.callState.val, QVL_CALL_STATE_INCOMING_PROCEEDING);
  }
  expectSent({});
  const InSts counters = interfaceStatistics();
  EXPECT_EQ(counters.progTx, 0);
  EXPECT_EQ(counters.statusTx, 0);

  call.release();
  expectSent({"08 02 80 07 4D 08 02 80 90"});  // RELEASE, cause 16
  receive("08 02 00 07 5A");                   // RELEASE COMPLETE
  expectNothingHeld();
}

// An answer that the codec cannot write moves the call nowhere: SETUP ACKNOWLEDGE, which variant 14
// has for circuit-mode calls alone, asked for a packet-mode call. Nothing goes, call control hears
// why in the state that the call is still in, and a STATUS ENQUIRY finds it there.
TEST_F(CallRequestsTest, AnAnswerThatCannotBeWrittenLeavesTheCallWhereItWas) {
  struct Case {
    Side side;
    U8 state;
    const char* status;
  };
  const Case cases[]{
      // STATUS: cause 30 (response to STATUS ENQUIRY) from the user, call state 6 (Call Present)
      {Side::User, QVL_CALL_STATE_CALL_PRESENT, "08 02 80 07 7D 08 02 80 9E 14 01 06"},
      // The same from the public network serving the local user, call state 1 (Call Initiated)
      {Side::Network, QVL_CALL_STATE_CALL_INITIATED, "08 02 80 07 7D 08 02 82 9E 14 01 01"},
  };
  for (const Case c : cases) {
    SCOPED_TRACE(c.side == Side::User ? "user" : "network");
    startAfresh();
    bringUp({.side = c.side});
    // SETUP: packet mode, unrestricted digital information; channel 5, exclusive
    const TestCall call = takeCall("08 02 00 07 05 04 02 88 C0 18 03 A9 83 85");
    takeSent();

    call.progress(QVL_MSG_SETUP_ACK);
    const Indication answer = expectIndications({Cc::StaCfm})[0];
    EXPECT_EQ(answer.cause(), QVL_CAUSE_INVALID_MESSAGE);
    EXPECT_EQ(answer.as<StaEvnt>().callState.callState.val, c.state);
    expectSent({});
    EXPECT_EQ(interfaceStatistics().setupAckTx, 0);

    receive("08 02 00 07 75");  // STATUS ENQUIRY
    expectSent({c.status});
    expectIndications({});

    call.disconnect(QVL_CAUSE_NORMAL_CLEARING);
    expectSent({"08 02 80 07 5A 08 02 80 90"});  // RELEASE COMPLETE with the host's cause 16
    expectNothingHeld();
  }
}

// INFORMATION outside a call is refused, with neither id, where the variant has none, or where an
// element of it cannot go as filled: here a called number whose digits are present but none. The
// first went nowhere unheard, and the encoder would have left the second's called number out.
TEST_F(CallRequestsTest, InformationWithoutACallThatCannotGoAsAskedIsRefused) {
  struct Case {
    U8 variant;
    CnStEvnt event;
    U8 cause;
    std::optional<U8> element;
  };
  CnStEvnt noDigits{.calledNmb = calledNumber("")};
  noDigits.calledNmb.nmbDigits.pres = QVL_PRESENT;
  const Case cases[]{
      {6, withDigit(), QVL_CAUSE_INVALID_MESSAGE, std::nullopt},
      {18, withDigit(), QVL_CAUSE_INVALID_MESSAGE, std::nullopt},
      {14, noDigits, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CALLED_NUMBER},
  };
  for (Case c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    startAfresh();
    bringUp({.side = Side::User, .variant = c.variant, .line = LineType::T1});
    EXPECT_EQ(qvl_isdn_con_status(0, 0, 0, &c.event, QVL_MSG_INFORMATION, 0, 0), QVL_ISDN_SENT);
    expectRefusal(c.cause, c.element);
    expectSent({});
    expectNothingHeld();
  }
}

// INFORMATION carries no User-user: one in the request, however filled, stays behind, and the
// message goes as it would without it, without a call or, on variant 14, within one. There the
// request was checked as an event of any connection-status message, and the call was cleared both
// ways for it (RELEASE COMPLETE, invalid information element contents naming User-user).
TEST_F(CallRequestsTest, InformationLeavesBehindWhatItDoesNotCarry) {
  CnStEvnt event = withDigit();
  // User-user longer than the element allows: 129 octets of information.
  event.userUser = {kPresent, token(QVL_USER_PROTOCOL_IA5)};
  event.userUser.usrInfo.pres = QVL_PRESENT;
  event.userUser.usrInfo.len = 129;
  for (const U8 variant : {0, 14}) {
    SCOPED_TRACE(static_cast<int>(variant));
    startAfresh();
    bringUp({.side = Side::User, .variant = variant, .line = LineType::T1});
    EXPECT_EQ(qvl_isdn_con_status(0, 0, 0, &event, QVL_MSG_INFORMATION, 0, 0), QVL_ISDN_SENT);
    expectSent({"08 00 7B 70 02 81 35"});  // INFORMATION, dummy reference: called number 5
    expectIndications({});
    expectNothingHeld();
  }

  const TestCall call = activeCall();
  EXPECT_EQ(call.progress(QVL_MSG_INFORMATION, event), QVL_ISDN_SENT);
  expectSent({"08 02 00 01 7B 70 02 81 35"});  // the same on the call's reference
  expectIndications({});
  expectErrors({});
}

// An answer to a SETUP is checked as the message that it writes, in its variant and from its side:
// a User-user that cannot go as it is filled, 130 octets of contents where the element allows 129,
// clears the call only where that message carries it. Elsewhere it is left behind, and the message
// goes as it would without it. It was checked as an element of any connection-status message, and
// every answer below cleared the call both ways for it (RELEASE COMPLETE, invalid information
// element contents naming User-user).
TEST_F(CallRequestsTest, AnAnswerIsCheckedAsTheMessageThatItWrites) {
  CnStEvnt overlong{};
  overlong.userUser = {kPresent, token(QVL_USER_PROTOCOL_IA5)};
  overlong.userUser.usrInfo.pres = QVL_PRESENT;
  overlong.userUser.usrInfo.len = 129;
  CnStEvnt progress = overlong;
  progress.progInd[0] = {kPresent, token(QVL_LOCATION_USER), token(QVL_CODING_ITU),
                         token(QVL_PROGRESS_NOT_END_TO_END_ISDN)};
  const std::vector<Cc> cleared{Cc::RelInd, Cc::StaCfm};
  const struct {
    U8 variant;
    Side side;
    U8 message;
    const CnStEvnt& event;
    const char* sent;
    std::vector<Cc> heard;
  } cases[] = {
      // CALL PROCEEDING and SETUP ACKNOWLEDGE carry no User-user.
      {14, Side::User, QVL_MSG_CALL_PROCEEDING, overlong, "08 02 80 07 02", {}},
      {14, Side::User, QVL_MSG_SETUP_ACK, overlong, "08 02 80 07 0D", {}},
      // The network's CALL PROCEEDING names the channel that it settled: exclusive (A9), B channel
      // units by number (83), channel 5 (85).
      {14, Side::Network, QVL_MSG_CALL_PROCEEDING, overlong, "08 02 80 07 02 18 03 A9 83 85", {}},
      // Variant 14's PROGRESS carries User-user only to the user: the user's goes with its
      // Progress indicator alone, from the user, in public coding, not end to end ISDN (80 81).
      {14, Side::User, QVL_MSG_PROGRESS, progress, "08 02 80 07 03 1E 02 80 81", {}},
      // Where the message carries it, the call is cleared: RELEASE COMPLETE, cause 100 (E4) from
      // the user (80) or from the public network serving the local user (82), naming User-user
      // (7E). ALERTING carries it both ways, variant 14's PROGRESS to the user, and variant 4's
      // both ways.
      {14, Side::User, QVL_MSG_ALERTING, overlong, "08 02 80 07 5A 08 03 80 E4 7E", cleared},
      {14, Side::Network, QVL_MSG_PROGRESS, progress, "08 02 80 07 5A 08 03 82 E4 7E", cleared},
      {4, Side::User, QVL_MSG_PROGRESS, progress, "08 02 80 07 5A 08 03 80 E4 7E", cleared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    startAfresh();
    bringUp({.side = c.side, .variant = c.variant, .line = LineType::T1});
    const TestCall call = takeCall();
    CnStEvnt event = c.event;
    call.progress(c.message, event);
    expectSent({c.sent});
    const std::vector<Indication> heard = expectIndications(c.heard);
    if (!heard.empty()) {
      EXPECT_EQ(heard[0].cause(), QVL_CAUSE_INVALID_IE_CONTENTS);
    }
    expectErrors({});
  }
}

// A clearing request is checked as the message that its state writes. Where the call ends at once
// with RELEASE COMPLETE, an element that RELEASE COMPLETE does not carry is left behind, present
// with none of its fields, and the call ends with call control's own cause, normal clearing:
// RELEASE COMPLETE, cause 16 (90) as the host gave it, from the user (80), or from the public
// network serving the local user (82) where the release request's cause is set anew. Each was
// checked as DISCONNECT or RELEASE, which carry it: a disconnect request cleared the call both ways
// with cause 100 naming the element (RELEASE COMPLETE 08 03 80 E4 ..), and a release request's
// Facility string, present but empty, was refused with a status confirm and the call stayed.
TEST_F(CallRequestsTest, AClearingIsCheckedAsTheReleaseCompleteThatItWrites) {
  DiscEvnt progress = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  progress.progInd[0] = {kPresent};
  DiscEvnt notification = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  notification.notifInd = {kPresent};
  DiscEvnt switchhook = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  switchhook.switchhook = {kPresent};
  RelEvnt facility = withCause<RelEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  facility.facilityStr = {kPresent};
  facility.facilityStr.facStr.pres = QVL_PRESENT;
  const struct {
    Side side;
    bool theirDisconnect;  // the user's DISCONNECT (normal clearing) comes first
    const DiscEvnt* disconnect;
    const RelEvnt* release;
    const char* sent;
    std::vector<Cc> heard;
  } cases[] = {
      // The network, in Call Initiated: the user's SETUP is refused.
      {Side::Network, false, &progress, nullptr, "08 02 80 07 5A 08 02 80 90", {}},
      {Side::Network, false, &switchhook, nullptr, "08 02 80 07 5A 08 02 80 90", {}},
      {Side::Network, false, nullptr, &facility, "08 02 80 07 5A 08 02 82 90", {}},
      // The network, in Disconnect Request: the user's DISCONNECT is answered, and call control
      // hears of the release.
      {Side::Network, true, &notification, nullptr, "08 02 80 07 5A 08 02 80 90", {Cc::RelInd}},
      // The user, in Call Present: the network's SETUP is refused.
      {Side::User, false, &progress, nullptr, "08 02 80 07 5A 08 02 80 90", {}},
      {Side::User, false, nullptr, &facility, "08 02 80 07 5A 08 02 80 90", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.side == Side::User ? "user " : "network ")
                 << (c.disconnect != nullptr ? "disconnect " : "release ") << c.sent);
    startAfresh();
    bringUp({.side = c.side});
    const TestCall call = takeCall();
    if (c.theirDisconnect) {
      receive("08 02 00 07 45 08 02 80 90");
      expectIndications({Cc::DiscInd});
    }
    if (c.disconnect != nullptr) {
      call.disconnect(*c.disconnect);
    } else {
      call.release(*c.release);
    }
    expectSent({c.sent});
    expectEnd(c.heard, QVL_CAUSE_NORMAL_CLEARING);
  }
}

// An interface may give its calls to a fixed SAP of another variant. A request about such a call
// is checked as the interface's variant writes its message. Variant 14 takes a Cause in national
// coding, variant 6 only in ITU-T coding. The user's SETUP: speech, 64 kbit/s, the law of the
// variant's lines, channel 5 exclusive, called number 1.
TEST_F(CallRequestsTest, ARequestIsCheckedInTheVariantOfItsInterface) {
  DiscEvnt national = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING, QVL_LOCATION_PUBLIC_LOCAL);
  national.cause[0].codingStd = token(QVL_CODING_NATIONAL);
  const struct {
    S16 interface;
    S16 sap;
    const char* setup;
    const char* sent;
    std::vector<Cc> heard;
  } cases[] = {
      // The Cause cannot be written: the call is cleared, with RELEASE COMPLETE, cause 100 (E4)
      // naming Cause (08), from the public network serving the local user in ITU-T coding with
      // octet 3a (02), recommendation Q.931 (80); call control hears of the release.
      {6,
       14,
       "08 02 00 07 05 04 03 80 90 A2 18 03 A9 83 85 70 02 81 31",
       "08 02 80 07 5A 08 04 02 80 E4 08",
       {Cc::RelInd, Cc::StaCfm}},
      // The Cause goes as asked: national coding, public network serving the local user (C2),
      // normal clearing (90).
      {14,
       6,
       "08 02 00 07 05 04 03 80 90 A3 18 03 A9 83 85 70 02 81 31",
       "08 02 80 07 5A 08 02 C2 90",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interface);
    startAfresh();
    config.addSpan({.variant = c.interface}).upperSap.swtch = c.sap;
    bringUp();
    const TestCall call = takeCall(c.setup);
    call.disconnect(national);
    expectSent({c.sent});
    expectEnd(c.heard, QVL_CAUSE_INVALID_IE_CONTENTS);
  }
}

// A variant without USER INFORMATION or CONGESTION CONTROL refuses a request for either at once,
// whatever the variant of the SAP that its interface gives its calls to: variant 8 has neither,
// variant 14 both. The requests reached the call's cell, which wrote nothing and told nobody; and
// the other way round a data request was refused for the SAP's lack.
TEST_F(CallRequestsTest, ARequestForAMessageThatItsInterfaceLacksIsRefused) {
  InfoEvnt information{.userUserLong = {kPresent, token(QVL_USER_PROTOCOL_IA5)}};
  setString(information.userUserLong.usrInfo, hex("41 42"));
  const auto activeCall = [&](S16 interface, S16 sap) {
    startAfresh();
    config.addSpan({.side = Side::User, .variant = interface}).upperSap.swtch = sap;
    bringUp();
    return answeredOffer();
  };

  // USER INFORMATION: User-user (7E) of three octets, IA5 (04), "AB".
  activeCall(14, 8).information(information);
  expectSent({"08 02 80 07 20 7E 03 04 41 42"});
  expectIndications({});

  const TestCall call = activeCall(8, 14);
  call.information(information);
  expectRefusal(call, QVL_CALL_STATE_ACTIVE, QVL_CAUSE_INVALID_MESSAGE, std::nullopt);
  Pst pst{};
  auto congestion = withCause<StaEvnt>(QVL_CAUSE_ACCESS_INFO_DISCARDED);
  congestion.congLevel = {kPresent, token(QVL_CONGESTION_RECEIVER_NOT_READY)};
  EXPECT_EQ(InUiIntFlcReq(&pst, 0, call.suInstId, call.providerId(), &congestion), kFailed);
  expectRefusal(call, QVL_CALL_STATE_ACTIVE, QVL_CAUSE_INVALID_MESSAGE, std::nullopt);
  expectSent({});
  EXPECT_EQ(interfaceStatistics().userInfoTx, 0);
  expectErrors({});
}

// What the written message carries is still checked as before. In Call Initiated, a disconnect
// request's User-user without its protocol discriminator is refused, for RELEASE COMPLETE carries
// it, and so is one without a Cause, which the DISCONNECT asked for must carry: RELEASE COMPLETE,
// mandatory information element missing (E0) naming Cause (08), from the public network (82). In
// Disconnect Request a release request writes RELEASE, which carries the Facility string.
TEST_F(CallRequestsTest, AClearingIsRefusedForWhatItsMessageCarries) {
  bringUp();
  const TestCall refused = takeCall();
  DiscEvnt userUser = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  userUser.userUser = {kPresent, {}};
  setString(userUser.userUser.usrInfo, hex("41 42"));
  refused.disconnect(userUser);
  expectRefusal(refused, QVL_CALL_STATE_CALL_INITIATED, QVL_CAUSE_INVALID_IE_CONTENTS,
                QVL_IE_USER_USER);
  refused.disconnect(DiscEvnt{});
  expectSent({"08 02 80 07 5A 08 03 82 E0 08"});
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::StaCfm})[0].cause(), QVL_CAUSE_MANDATORY_IE_MISSING);

  const TestCall disconnected =
      takeCall("08 02 00 08 05 A1 04 03 80 90 A3 18 03 A9 83 86 70 02 81 31");
  receive("08 02 00 08 45 08 02 80 90");
  expectIndications({Cc::DiscInd});
  RelEvnt facility = withCause<RelEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  facility.facilityStr = {kPresent};
  facility.facilityStr.facStr.pres = QVL_PRESENT;
  disconnected.release(facility);
  expectRefusal(disconnected, QVL_CALL_STATE_DISCONNECT_REQUEST, QVL_CAUSE_INVALID_IE_CONTENTS,
                QVL_IE_FACILITY);
  expectSent({});
  expectErrors({14069});
}

// The channel element of codeset 6 carries a slot map of at most 3 octets. One longer is refused
// before Q.931 sees it, which would send the INFORMATION without the element.
TEST_F(CallRequestsTest, Variant8RefusesACodeset6SlotMapBeyondThreeOctets) {
  const TestCall call = variant8ActiveCall();

  for (const U8 length : {3, 4}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(call.progress(QVL_MSG_INFORMATION, codeset6Information(length)),
              length == 3 ? QVL_ISDN_SENT : QVL_ISDN_NOT_SENT);
  }
  // INFORMATION; locking shift to codeset 6; channel: as indicated, of this primary-rate
  // interface; B channel units by map, network coding; slots 00 00 01
  expectSent({"08 02 80 07 7B 96 03 05 A1 F3 00 00 01"});
  expectErrors({21});  // "Packing failure" at the event's step
  expectIndications({});
}

// A field of octet 3.2 left open takes variant 8's default (network coding, a map, B channels),
// so that the octet keeps the other two and the map is not read in its place.
TEST_F(CallRequestsTest, Variant8FillsAFieldLeftOpenInItsCodeset6Channel) {
  const TestCall call = variant8ActiveCall();

  for (TknU8 IeCs6Id03::* open :
       {&IeCs6Id03::codingStd, &IeCs6Id03::nmbMap, &IeCs6Id03::chanType}) {
    CnStEvnt information = codeset6Information(3);
    information.cs6Id03.*open = {};
    EXPECT_EQ(call.progress(QVL_MSG_INFORMATION, information), QVL_ISDN_SENT);
    // INFORMATION; locking shift to codeset 6; channel: as indicated, of this primary-rate
    // interface; B channel units by map, network coding; slots 00 00 01
    expectSent({"08 02 80 07 7B 96 03 05 A1 F3 00 00 01"});
  }
  expectIndications({});
}

// A Signal whose value the variant does not list (0A) is left out of the ALERTING, and so out of
// the request, which is refused as one without a Signal.
TEST_F(CallRequestsTest, Variant5AlertsOnlyWithASignal) {
  constexpr U8 kUnlistedSignal = 0x0A;
  bringUp({.variant = 5, .line = LineType::BasicRate});
  const TestCall call = takeCall("08 01 07 05 04 03 80 90 A2 18 01 89 2C 01 31");
  call.progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(basicChannel(QVL_CHAN_SEL_B1)));
  takeSent();

  for (const CnStEvnt& alerting :
       {CnStEvnt{}, CnStEvnt{.signal = {kPresent, token(kUnlistedSignal)}}}) {
    call.progress(QVL_MSG_ALERTING, alerting);
    expectRefusal(call, QVL_CALL_STATE_OUTGOING_PROCEEDING, QVL_CAUSE_MANDATORY_IE_MISSING,
                  QVL_IE_SIGNAL);
    expectSent({});
  }
  call.progress(QVL_MSG_ALERTING, {.signal = {kPresent, token(QVL_SIGNAL_RING_BACK_TONE)}});
  expectSent({"08 01 87 01 *"});
}

TEST_F(CallRequestsTest, OnlyTheAnsweredCallMovesToTheAnsweringDataLink) {
  bringUp({.side = Side::User, .line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  TestCall first = takeCall("08 01 07 05 A1 04 03 80 90 A3 18 01 89");
  TestCall second = takeCall("08 01 08 05 A1 04 03 80 90 A3 18 01 8A");

  first.ces = 1;
  first.answer();
  expectSent({"08 01 87 07"}, {0, 1});
  second.ces = 1;  // which now has a call
  second.progress(QVL_MSG_ALERTING);
  expectSent({"08 01 88 01"}, {0, 0});

  receive("08 01 07 5A 08 02 82 90", {0, 1});
  receive("08 01 08 5A 08 02 82 90", {0, 0});
  expectIndications({Cc::RelInd, Cc::RelInd});
  expectNothingHeld();
}

TEST_F(CallRequestsTest, AnAnswerThatNamesAnotherLineLeavesTheCallOnItsOwn) {
  for (int line = 0; line < 2; ++line) {
    config.addSpan(
        {.side = Side::User, .line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  }
  bringUp();
  TestCall call = takeCall("08 01 07 05 A1 04 03 80 90 A3 18 01 89");
  call.dChan = 1;
  call.answer();
  expectSent({"08 01 87 07"}, {0, 0});
  expectSent({}, {1, 0});
}

TEST_F(CallRequestsTest, AnOfferAvoidsTheReferenceOfACallToOneTerminal) {
  bringUp({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  const TestCall directed = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), {0, 1});
  expectSent({"08 01 01 05 *"}, {0, 1});
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B2)), broadcast());
  expectSent({"08 01 02 05 *"}, broadcast());

  receive("08 01 81 02", {0, 1});  // CALL PROCEEDING
  EXPECT_EQ(expectIndication(Cc::CnStInd).suInstId, directed.suInstId);
}

TEST_F(CallRequestsTest, SetupCompleteNeedsATerminalThatAnsweredOnTheNetworkSide) {
  config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 9});
  config.addSpan({.side = Side::User});
  bringUp();
  TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), broadcast());
  receive("08 01 81 07", {0, 1});
  expectIndication(Cc::ConCfm);

  for (const U8 silent : {0, 8}) {
    call.ces = silent;
    call.complete();
    expectAnswer(Cc::StaCfm, QVL_CAUSE_PROTOCOL_ERROR);
  }
  newCall({1}).complete();
  expectAnswer(Cc::StaCfm, QVL_CAUSE_PROTOCOL_ERROR);

  call.ces = 1;
  call.complete(withChannel<CnStEvnt>(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({"08 01 01 0F 18 01 89"}, {0, 1});
}

TEST_F(CallRequestsTest, InformationWithoutACallHasTheDummyReferenceAndIsNotKept) {
  config.addSpan({.side = Side::User, .line = LineType::BasicRate, .multipoint = true})
      .interface.keepLnk = 0;
  bringUp();
  CnStEvnt event = withDigit();
  qvl_isdn_con_status(0, 0, 0, &event, QVL_MSG_INFORMATION, 0, 0);
  expectSent({"08 00 7B 70 02 81 35"});

  peer().release();
  ASSERT_FALSE(peer().isEstablished());
  qvl_isdn_con_status(0, 0, 0, &event, QVL_MSG_INFORMATION, 0, 0);
  expectSent({});
  EXPECT_TRUE(peer().isEstablished());
}

TEST_F(CallRequestsTest, InformationOpensOneCallWithOneReference) {
  bringUp({.side = Side::User});
  const TestCall call = newCall();
  call.progress(QVL_MSG_INFORMATION, withDigit());
  call.progress(QVL_MSG_INFORMATION, withDigit());
  expectSent({"08 02 00 01 7B 70 02 81 35", "08 02 00 01 7B 70 02 81 35"});
  call.release();
  expectNothingHeld();
}

// Each allocation of the request fails once in turn. An INFORMATION that cannot be built for want
// of memory ends its call at once, with a release indication of cause 100 and nothing on the wire,
// as a connect request's SETUP does; the network keeps no call for INFORMATION in Null.
TEST_F(CallRequestsTest, InformationThatCannotBeBuiltEndsItsCall) {
  config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  memory.rebase();
  bool unbuilt = false;
  for (U32 nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    const TestCall call = newCall();
    bool struck = false;
    {
      const AllocationFaults faults(nth);
      call.progress(QVL_MSG_INFORMATION, withDigit());
      struck = faults.struck();
    }
    const std::vector<std::string> errors = takeErrorTexts();
    if (std::ranges::find(errors, "inEncMsg() failed, unable to allocate resource.") !=
        errors.end()) {
      unbuilt = true;
      const std::vector<Indication> told = expectIndications({Cc::RelInd});
      EXPECT_EQ(told[0].suInstId, call.suInstId);
      EXPECT_EQ(told[0].cause(), QVL_CAUSE_INVALID_IE_CONTENTS);
      expectSent({});
      expectNothingHeld();
      continue;
    }
    takeSent();
    clearRecords();
    criticalErrors.take();
    call.release();
    advanceTicks(100);  // a frame that LAPD could not take at once goes with T200
    takeSent();
    clearRecords();
    expectNothingHeld();
    if (!struck) break;
  }
  EXPECT_TRUE(unbuilt);
}

TEST_F(CallRequestsTest, ResumeRequestsForAnotherVariantOrNoLinkAreRefused) {
  config.addSpan({.side = Side::User});
  config.addSpan({.side = Side::User, .variant = 1});
  bringUp();
  TestCall stray = newCall();
  stray.dChan = 1;
  stray.resume(QVL_CALL_ACTION_RESUME);
  expectAnswer(Cc::RmRtCfm, QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  stray.dChan = 255;
  stray.resume(QVL_CALL_ACTION_RESUME);
  expectAnswer(Cc::RmRtCfm, QVL_CAUSE_PROTOCOL_ERROR);
  expectNothingHeld();
}

// The user side does not resume calls. A request sends nothing and tells the host nothing, and the
// block that it took for its Call identity (its own, or the interface's empty one) is given back.
TEST_F(CallRequestsTest, AResumeRequestOnTheUserSideHoldsNothing) {
  bringUp({.side = Side::User});
  const auto resumeEach = [this] {
    for (const std::string_view identity : {"", "ax", "bx", "", "ax"}) {
      RmRtEvnt event{};
      if (!identity.empty()) {
        event.callId = {kPresent};
        setString(event.callId.callId, identity);
      }
      newCall().resume(QVL_CALL_ACTION_RESUME, event);
    }
    expectSent({});
    expectIndications({});
    expectNothingHeld();
  };
  resumeEach();
  loseLink();
  resumeEach();
}

// RESUME is the user's message. The network side refuses a resume request as a request that does
// not fit its interface, before it takes a call block or enters the Call identity: also while the
// interface restarts, when a call taken for it would stay until the host released it.
TEST_F(CallRequestsTest, TheNetworkSideRefusesAResumeRequest) {
  bringUp();
  RmRtEvnt event{.callId = {kPresent}};
  setString(event.callId.callId, std::string_view("ax"));
  const TestCall call = newCall();
  const auto expectRefused = [&](Where where = Where::current()) {
    SCOPED_TRACE(where.line());
    EXPECT_EQ(call.resume(QVL_CALL_ACTION_RESUME, event), QVL_ISDN_SENT);
    const Indication answer = expectIndication(Cc::RmRtCfm);
    EXPECT_EQ(answer.suInstId, call.suInstId);
    EXPECT_EQ(answer.spInstId, 0U);
    EXPECT_EQ(answer.type, QVL_CALL_ACTION_RESUME);
    EXPECT_EQ(answer.cause(), QVL_CAUSE_PROTOCOL_ERROR);
    expectSent({});
    expectErrors({});
    expectQ931Alarms({});
    expectNothingHeld();
  };
  expectRefused();
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE);
  expectSent({"08 02 00 00 46 79 01 87"});  // RESTART, all interfaces
  expectRefused();
}

class CoupledCallRequestsTest : public CallRequestsTest,
                                public ::testing::WithParamInterface<bool> {
 protected:
  // A status confirm in `state`: invalid element contents, naming `element`.
  void expectRefusedFor(const TestCall& call, U8 element, U8 state,
                        Where where = Where::current()) {
    expectRefusal(call, state, QVL_CAUSE_INVALID_IE_CONTENTS, element, where);
    expectSent({}, {}, where);
  }
};
INSTANTIATE_TEST_SUITE_P(PostedAndDirect, CoupledCallRequestsTest, ::testing::Bool());

// A request with an optional element that cannot go as the host filled it is refused with a status
// confirm naming the element, and the call goes on in its state, where it was cleared both ways:
// here a User-user whose protocol discriminator is missing, which its reader would take from the
// first octet of the information, and a called number whose digits are present but none.
TEST_P(CoupledCallRequestsTest, ARequestRefusedForAnOptionalElementLeavesItsCall) {
  if (GetParam()) config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  const TestCall offered = takeCall();
  CnStEvnt alerting{.userUser = {kPresent, {}}};
  setString(alerting.userUser.usrInfo, hex("41 42"));
  offered.progress(QVL_MSG_ALERTING, alerting);
  expectRefusedFor(offered, QVL_IE_USER_USER, QVL_CALL_STATE_CALL_PRESENT);
  offered.progress(QVL_MSG_ALERTING);
  expectSent({"08 02 80 07 01"});  // ALERTING

  const TestCall placed = activeCall();
  CnStEvnt information{.calledNmb = calledNumber("")};
  information.calledNmb.nmbDigits.pres = QVL_PRESENT;
  placed.progress(QVL_MSG_INFORMATION, information);
  expectRefusedFor(placed, QVL_IE_CALLED_NUMBER, QVL_CALL_STATE_ACTIVE);
  placed.progress(QVL_MSG_INFORMATION, withDigit());
  // INFORMATION: called number 5, unknown type in the ISDN plan
  expectSent({"08 02 00 01 7B 70 02 81 35"});
  receive("08 02 80 01 45 08 02 80 90");  // DISCONNECT: normal clearing
  EXPECT_EQ(expectIndications({Cc::DiscInd})[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  expectErrors({});
}

// So is a request to clear the call, where it was cleared both ways with the refusal's cause: a
// disconnect and a release request with that User-user. An answer to the peer's HOLD is checked as
// the HOLD ACKNOWLEDGE that it writes, which carries no Call identity: one whose octets are present
// but none is left behind, where the answer was refused for it. The call is then held and cleared
// as asked: HOLD ACKNOWLEDGE, DISCONNECT with normal clearing.
TEST_P(CoupledCallRequestsTest, AClearingOrAnAnswerRefusedForAnOptionalElementLeavesItsCall) {
  if (GetParam()) config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  const TestCall call = activeCall();
  const IeUserUser userUser = [] {
    IeUserUser element{kPresent, {}};
    setString(element.usrInfo, hex("41 42"));
    return element;
  }();
  DiscEvnt disconnect = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  disconnect.userUser = userUser;
  call.disconnect(disconnect);
  expectRefusedFor(call, QVL_IE_USER_USER, QVL_CALL_STATE_ACTIVE);
  RelEvnt release = withCause<RelEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  release.userUser = userUser;
  call.release(release);
  expectRefusedFor(call, QVL_IE_USER_USER, QVL_CALL_STATE_ACTIVE);

  receive("08 02 80 01 24");  // HOLD
  expectIndications({Cc::SsHlInd});
  call.suspendResponse(QVL_CALL_ACTION_HOLD, {.callId = {kPresent, {QVL_PRESENT}}});
  expectIndications({});
  call.disconnect();
  expectSent({"08 02 00 01 28", "08 02 00 01 45 08 02 80 90"});
  expectErrors({14069});  // the release request's faulty event
}

// A request whose check finds an optional element that cannot go as it is filled, and then a fault
// that no message could be sent with, is refused for the second: the call is cleared both ways, as
// for a request with that fault alone, where it was refused for the first and went on. Here an
// ALERTING request with two elements that ALERTING carries: a Facility whose contents are present
// but none, and then an empty User-user, shorter than its contents' least length: RELEASE COMPLETE
// with invalid information element contents naming it (80 E4 7E).
TEST_P(CoupledCallRequestsTest, AFaultAfterABadOptionalElementClearsTheCall) {
  if (GetParam()) config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  const TestCall call = takeCall();
  CnStEvnt alerting{.facilityStr = {kPresent}, .userUser = {kPresent}};
  alerting.facilityStr.facStr.pres = QVL_PRESENT;
  call.progress(QVL_MSG_ALERTING, alerting);
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::StaCfm});
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_INVALID_IE_CONTENTS);
  expectSent({"08 02 80 07 5A 08 03 80 E4 7E"});
  expectErrors({});
}

// A resume that the interface's restart refused leaves its call, with no call reference, for call
// control to end. Once the restart is acknowledged, its release or disconnect request sends
// nothing, for the peer never had that call, and ends it with a release indication of cause 81 as
// for a call without a data link. It sent RELEASE COMPLETE on the global call reference
// (08 02 00 00 5A 08 02 80 90) and told the host nothing.
TEST_F(CallRequestsTest, ACallWhoseResumeTheRestartRefusedEndsWithoutAWord) {
  struct Road {
    const char* name;
    U16 (*clear)(const TestCall&);
  };
  const Road roads[]{
      {"release", [](const TestCall& call) { return call.release(); }},
      {"disconnect", [](const TestCall& call) { return call.disconnect(); }},
  };
  bringUp({.side = Side::User});
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    requestRestart(0, QVL_RESTART_CLASS_ALL_INTERFACES);
    expectSent({"08 02 00 00 46 79 01 87"});  // RESTART, all interfaces
    const TestCall waiting = newCall();
    waiting.resume(QVL_CALL_ACTION_RESUME);
    const Indication refusal = expectIndication(Cc::RmRtCfm);
    EXPECT_EQ(refusal.cause(), QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
    receive("08 02 80 00 4E 79 01 87");  // RESTART ACKNOWLEDGE, all interfaces
    expectIndication(Cc::RstCfm);
    expectQ931Alarms({{2, 260, 285}});  // the interface is up again

    road.clear(waiting);
    expectSent({});
    const Indication end = expectIndication(Cc::RelInd);
    EXPECT_EQ(end.suInstId, waiting.suInstId);
    EXPECT_EQ(end.spInstId, refusal.spInstId);
    EXPECT_EQ(end.cause(), QVL_CAUSE_INVALID_CALL_REFERENCE);
    expectErrors({});
    expectQ931Alarms({});
    expectNothingHeld();
  }
}

// Variant 6 with raw channel numbers writes a channel as the one octet that it is, so a channel
// list of three octets cannot go out: the request is refused for its Channel identification, and
// the call goes on. It was reported as sent, and its message went without the element, or not at
// all where the element is mandatory.
TEST_F(CallRequestsTest, ARawChannelListOfSeveralOctetsIsRefused) {
  config.addSpan({.variant = 6, .line = LineType::T1}).interface.rawChanNmb = 1;
  bringUp();
  IeChnlId map = primaryChannel(1);
  map.nmbMap = token(QVL_CHAN_BY_MAP);
  setString(map.chanNmbSlotMap, hex("00 00 01"));
  const struct {
    U8 callRef;
    U8 message;
    const char* sent;
  } cases[] = {
      // CALL PROCEEDING, which must name the channel, and ALERTING: channel 1 of this interface,
      // exclusive (A9), B channel units by number (83), raw number 01.
      {0x07, QVL_MSG_CALL_PROCEEDING, "08 02 80 07 02 18 03 A9 83 01"},
      {0x08, QVL_MSG_ALERTING, "08 02 80 08 01 18 03 A9 83 01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    // SETUP: speech at 64 kbit/s, mu-law; channel 1, exclusive; called number 1
    const TestCall call = takeCall("08 02 00 " + toHex({c.callRef}) +
                                   " 05 04 03 80 90 A2 18 03 A9 83 01 70 02 81 31");
    call.progress(c.message, withChannel<CnStEvnt>(map));
    expectRefusal(call, QVL_CALL_STATE_CALL_INITIATED, QVL_CAUSE_INVALID_IE_CONTENTS,
                  QVL_IE_CHANNEL_ID);
    expectSent({});

    call.progress(c.message, withChannel<CnStEvnt>(primaryChannel(1)));
    expectSent({c.sent});
    receive("08 02 00 " + toHex({c.callRef}) + " 5A 08 02 80 90");  // RELEASE COMPLETE
    expectIndication(Cc::RelInd);
  }
}

}  // namespace
}  // namespace qvl::test
