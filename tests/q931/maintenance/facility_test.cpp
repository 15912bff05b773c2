// FACILITY and REGISTER: plain, by the QSIG procedures, and by those of variant 6.
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

FacEvnt plainFacility(std::string_view octets = "1C 02 91 01") {
  FacEvnt event{.facData = {kPresent}};
  setString(event.facData.data, hex(octets));
  return event;
}

// 1C 03 91 A1 00, and for a message without a call 6C 02 81 37 and 70 02 81 38.
FacEvnt qsigFacility(U8 mode) {
  FacEvnt event{};
  event.facility[0] = {kPresent, token(QVL_PROFILE_REMOTE_OPERATIONS)};
  setString(event.facility[0].facStr, hex("A1 00"));
  event.callingNmb = {kPresent, token(QVL_PLAN_ISDN), token(QVL_NUMBER_UNKNOWN)};
  setString(event.callingNmb.nmbDigits, hex("37"));
  event.calledNmb = calledNumber("8");
  event.facMode = {kPresent, token(mode)};
  return event;
}

constexpr const char* kQsigWithoutCall = "08 00 62 1C 03 91 A1 00 6C 02 81 37 70 02 81 38";
constexpr Alarm kInvalidParameter{2, 1, 13};
constexpr Alarm kInvalidCallState{3, 5, 266};

class FacilityTest : public HostTest {
 protected:
  // A terminal whose link stays down, once released, until it has something to send.
  InDlSapCfg& addTerminal(S16 variant) {
    SpanConfig& span = config.addSpan(
        {.side = Side::User, .variant = variant, .line = LineType::BasicRate, .multipoint = true});
    span.interface.keepLnk = 0;
    return span.interface;
  }

  void bringUpQsig() {
    config.addSpan({.side = Side::User, .variant = 19}).interface.qsigFac = QVL_Q931_FACILITY_QSIG;
    bringUp();
  }

  TestCall proceedingCall() {
    const TestCall call = placeCall();
    receive("08 02 80 01 02 18 03 A9 83 81");
    clearRecords();
    return call;
  }

  // The peer ignores every attempt to get it back, until restoreLink.
  void loseLink() {
    peer().drop();
    clearRecords();
  }

  void restoreLink() {
    peer().mode = Q921Peer::Mode::Automatic;
    advanceTicks(config.spans[0].lapdSap.t200 + 1);
  }

  void sendWithoutCall(const FacEvnt& event, U8 message = QVL_MSG_FACILITY) {
    newCall().facility(message, event);
  }
};

TEST_F(FacilityTest, PlainOctetsFollowTheHeaderUnchecked) {
  config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  const TestCall call = proceedingCall();
  sendWithoutCall(plainFacility());
  call.facility(QVL_MSG_FACILITY, plainFacility("FF"));
  call.facility(QVL_MSG_FACILITY_ACK, plainFacility());
  call.facility(QVL_MSG_FACILITY_REJECT, {});
  expectSent({"08 00 62 1C 02 91 01", "08 02 00 01 62 FF", "08 02 00 01 6A 1C 02 91 01",
              "08 02 00 01 72"});

  // Octets beyond their field are refused before Q.931, as a posted request's packing refuses them.
  FacEvnt overlong = plainFacility();
  overlong.facData.data.len = sizeof overlong.facData.data.val + 1;
  sendWithoutCall(overlong);
  call.facility(QVL_MSG_FACILITY, overlong);
  expectQ931Alarms({});
  call.facility(QVL_MSG_RESTART_ACK, plainFacility());
  expectErrors({72, 72, 14835});  // "Packing failure" at the event's step
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_RESOURCE_UNAVAILABLE);
  expectSent({});
}

TEST_F(FacilityTest, OfThoseThatWaitForTheLinkTheLastIsSent) {
  addTerminal(1).qsigFac = QVL_Q931_FACILITY_PASS;
  bringUp();
  loseLink();
  sendWithoutCall(plainFacility("1C 02 91 01"));
  sendWithoutCall(plainFacility("1C 02 91 02"));
  expectFrames({"00 01 7F"});
  restoreLink();
  expectSent({"08 00 62 1C 02 91 02"});
  expectNothingHeld();
}

TEST_F(FacilityTest, RegisterOnACallOpensAnotherWithAnIdOfItsOwn) {
  bringUp({.side = Side::User});
  const TestCall call = proceedingCall();
  TestCall registration = newCall();
  registration.spInstId = call.providerId();
  registration.facility(QVL_MSG_REGISTER, plainFacility());
  registration.spInstId = call.providerId() + 1;
  registration.facility(QVL_MSG_FACILITY, plainFacility());
  call.facility(QVL_MSG_FACILITY, plainFacility());
  expectSent(
      {"08 02 00 02 64 1C 02 91 01", "08 02 00 02 62 1C 02 91 01", "08 02 00 01 62 1C 02 91 01"});
}

TEST_F(FacilityTest, WithoutACallVariant8SendsOnlyRegister) {
  config.addSpan({.side = Side::User, .variant = 8});
  config.addSpan({.side = Side::User, .variant = 5});
  bringUp();
  sendWithoutCall(plainFacility());
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_INVALID_CALL_REFERENCE);
  TestCall ofOtherVariant = newCall();
  ofOtherVariant.sap = 1;
  ofOtherVariant.facility(QVL_MSG_REGISTER, {});
  EXPECT_EQ(expectIndication(Cc::StaCfm).cause(), QVL_CAUSE_INCOMPATIBLE_DESTINATION);
  expectNothingHeld();

  sendWithoutCall(plainFacility(), QVL_MSG_REGISTER);
  expectSent({"08 02 00 01 64"});
}

TEST_F(FacilityTest, RegisterWaitsForALinkThatIsNotPermanent) {
  addTerminal(8);
  bringUp();
  loseLink();
  sendWithoutCall(plainFacility(), QVL_MSG_REGISTER);
  restoreLink();
  expectSent({"08 01 01 64 1C 02 91 01"});
}

TEST_F(FacilityTest, RegisterDoesNotWaitForAPermanentLink) {
  bringUp({.side = Side::User, .variant = 8});
  loseLink();
  sendWithoutCall(plainFacility(), QVL_MSG_REGISTER);
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  restoreLink();
  expectSent({});
  expectNothingHeld();
}

// A connection that REGISTER opened, whichever side opened it, ends at the host's release request
// with RELEASE COMPLETE, and without a callback for the end that the host asked for.
TEST_F(FacilityTest, TheHostsReleaseOfARegisteredConnectionHasNoCallback) {
  const struct {
    const char* what;
    bool peerOpens;  // its REGISTER 08 01 09 64 on variant 5; else the host's on variant 8
    const char* releaseComplete;
  } cases[] = {
      // RELEASE COMPLETE for the peer's reference 9 from the network side; Cause: CCITT, public
      // network serving the local user, 16 normal clearing.
      {"the peer's", true, "08 01 89 5A 08 02 82 90"},
      // RELEASE COMPLETE for our reference 1 from the user side; Cause: CCITT, user, 16.
      {"the host's", false, "08 02 00 01 5A 08 02 80 90"},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.what);
    startAfresh();
    TestCall connection{};
    if (expected.peerOpens) {
      bringUp({.variant = 5, .line = LineType::BasicRate});
      receive("08 01 09 64");  // REGISTER
      connection = callOf(expectIndication(Cc::FacInd));
    } else {
      bringUp({.side = Side::User, .variant = 8});
      connection = newCall();
      connection.facility(QVL_MSG_REGISTER, {});
      expectSent({"08 02 00 01 64"});  // REGISTER for our reference 1
    }
    connection.release();
    expectSent({expected.releaseComplete});
    expectIndications({});
    expectNothingHeld();
  }
}

TEST_F(FacilityTest, TheQsigModeChoosesTheReferenceAndTheNumbers) {
  bringUpQsig();
  const TestCall call = proceedingCall();
  call.facility(QVL_MSG_FACILITY, qsigFacility(QVL_FAC_MODE_B_CHANNEL_CALL));
  call.facility(QVL_MSG_FACILITY, qsigFacility(QVL_FAC_MODE_CALL_INDEPENDENT));
  sendWithoutCall(qsigFacility(QVL_FAC_MODE_CALL_INDEPENDENT));
  expectSent({"08 02 00 01 62 1C 03 91 A1 00", kQsigWithoutCall, kQsigWithoutCall});
}

TEST_F(FacilityTest, QsigRefusalsAreOnlyLoggedAndAlarmed) {
  bringUpQsig();
  const TestCall call = proceedingCall();
  const auto without = [](auto FacEvnt::* element) {
    FacEvnt event = qsigFacility(QVL_FAC_MODE_CALL_INDEPENDENT);
    event.*element = {};
    return event;
  };

  sendWithoutCall({});
  sendWithoutCall(without(&FacEvnt::facMode));
  sendWithoutCall(qsigFacility(QVL_FAC_MODE_B_CHANNEL_CALL));
  expectErrors({14822, 14115, 14823, 14115, 14115});
  expectQ931Alarms(std::vector(3, kInvalidParameter));

  sendWithoutCall(without(&FacEvnt::calledNmb));
  call.facility(QVL_MSG_FACILITY, qsigFacility(QVL_FAC_MODE_D_CHANNEL_CALL));
  call.facility(QVL_MSG_FACILITY, qsigFacility(4));
  expectErrors({14825, 14115, 14825, 14112, 14825, 14112});
  expectQ931Alarms(std::vector(3, kInvalidCallState));
  expectSent({});
  expectIndications({});
}

TEST_F(FacilityTest, AQsigFacilityAsksForTheLinkButDoesNotQueueBehindAnother) {
  addTerminal(19).qsigFac = QVL_Q931_FACILITY_QSIG;
  bringUp();
  loseLink();
  advanceTicks(100);  // until the layer has given the link up
  clearRecords();
  sendWithoutCall(qsigFacility(QVL_FAC_MODE_CALL_INDEPENDENT));
  sendWithoutCall(qsigFacility(QVL_FAC_MODE_CALL_INDEPENDENT));
  expectErrors({14114});
  expectQ931Alarms({{3, 5, 261}});
  restoreLink();
  expectSent({kQsigWithoutCall});
}

TEST_F(FacilityTest, AReceivedQsigFacilityTellsItsMode) {
  bringUpQsig();
  const TestCall call = proceedingCall();
  receive("08 02 80 01 62 1C 03 91 A1 00");
  receive("08 00 62 1C 03 91 A1 00 6C 02 81 37");  // no called number
  receive(kQsigWithoutCall);

  const std::vector<Indication> told = expectIndications({Cc::FacInd, Cc::FacInd});
  EXPECT_EQ(told[0].suInstId, call.suInstId);
  EXPECT_EQ(told[0].type, QVL_MSG_FACILITY);
  EXPECT_EQ(told[0].as<FacEvnt>().facMode.facMode.val, QVL_FAC_MODE_B_CHANNEL_CALL);
  EXPECT_EQ(stringOf(told[0].as<FacEvnt>().facility[0].facStr), hex("A1 00"));
  EXPECT_EQ(told[1].spInstId, 0U);
  EXPECT_EQ(told[1].as<FacEvnt>().facMode.facMode.val, QVL_FAC_MODE_CALL_INDEPENDENT);
  EXPECT_EQ(stringOf(told[1].as<FacEvnt>().calledNmb.nmbDigits), hex("38"));
}

// The peer's FACILITY for a call (08 02 80 01 62, then a Facility of ROSE components 1C 02 91 01)
// reaches call control where the interface lets it through, its octets after the header as they
// are; otherwise variant 14 ignores it, with an alarm and nothing sent.
TEST_F(FacilityTest, APeersFacilityOnACallReachesTheHostOnlyWhereLetThrough) {
  for (const U8 option : {QVL_Q931_FACILITY_NONE, QVL_Q931_FACILITY_PASS}) {
    SCOPED_TRACE(option);
    config.spans.clear();
    config.addSpan({.side = Side::User, .variant = 14}).interface.qsigFac = option;
    bringUp();
    const TestCall call = proceedingCall();
    receive("08 02 80 01 62 1C 02 91 01");
    expectSent({});
    if (option == QVL_Q931_FACILITY_PASS) {
      expectQ931Alarms({});
      const Indication told = expectIndication(Cc::FacInd);
      EXPECT_EQ(told.suInstId, call.suInstId);
      EXPECT_EQ(told.type, QVL_MSG_FACILITY);
      EXPECT_EQ(stringOf(told.as<FacEvnt>().facData.data), hex("1C 02 91 01"));
    } else {
      expectQ931Alarms(
          {{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_EVENT_IGNORED}});
      expectIndications({});
    }
    EXPECT_EQ(shutDownLayers(), 0);
  }
}

TEST_F(FacilityTest, Variant6RejectsWithItsOwnElement) {
  config.addSpan({.variant = 6, .line = LineType::T1});
  config.addSpan({.side = Side::User, .variant = 6, .line = LineType::T1});
  bringUp();
  FacEvnt reject{.shiftCs6 = {kPresent, token(QVL_CODESET_NETWORK), token(QVL_SHIFT_LOCKING)}};
  sendWithoutCall(reject, QVL_MSG_FACILITY_REJECT);
  sendWithoutCall(reject, QVL_MSG_FACILITY_ACK);
  expectErrors({14837, 14117, 14117});
  expectQ931Alarms({kInvalidParameter, kInvalidParameter});

  reject.facCs6Id09 = {kPresent, token(2)};
  sendWithoutCall(reject, QVL_MSG_FACILITY_REJECT);
  expectSent({"08 00 72 96 09 01 82"});

  receive("08 00 72 96 01 01 89 02 01 89 09 01 83", {1});  // elements 1 and 2 are mandatory
  const Indication told = expectIndication(Cc::FacInd);
  EXPECT_EQ(told.type, QVL_MSG_FACILITY_REJECT);
  EXPECT_EQ(told.as<FacEvnt>().facCs6Id09.value.val, 3);
}

}  // namespace
}  // namespace qvl::test
