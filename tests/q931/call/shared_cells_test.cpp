// The cells that both sides share: release, status, user information and unexpected events.
#include <initializer_list>

#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr std::string_view kChannel = " 18 03 A9 83 81";

class SharedCells : public HostTest {
 protected:
  // A T1 span of the user side, since every variant carries unrestricted digital calls on one.
  SpanConfig& addSpan(S16 variant) {
    return config.addSpan({.side = Side::User, .variant = variant, .line = LineType::T1});
  }

  // One such span for each variant, from span 0 on.
  void bringUpVariants(std::initializer_list<S16> variants) {
    for (const S16 variant : variants) addSpan(variant);
    bringUp();
  }

  // Our call 1 on that span, in Outgoing Call Proceeding.
  TestCall proceedingCall(S16 span = 0) {
    ConEvnt setup = speechCall();
    setup.bearCap[0].infoXferCap = token(QVL_CAPABILITY_UNRESTRICTED_DIGITAL);
    setup.bearCap[0].l1Ident = setup.bearCap[0].usrL1Prot = {};
    const TestCall call = placeCall(setup, {span});
    receive(std::string("08 02 80 01 02") += kChannel, {span});
    expectSent({"08 02 00 01 05 *"}, {span});
    expectIndication(Cc::CnStInd);
    return call;
  }

  TestCall activeCall(S16 span = 0) {
    const TestCall call = proceedingCall(span);
    receive("08 02 80 01 07", {span});
    expectSent({"08 02 00 01 0F"}, {span});
    expectIndication(Cc::ConCfm);
    return call;
  }

  static int stateIn(const Indication& confirm) {
    return confirm.as<StaEvnt>().callState.callState.val;
  }
};

// RELEASE COMPLETE gives back the peer's cause without a diagnostic, or names in its diagnostic the
// element that was wrong with the RELEASE: its own Cause, missing (96) or bad (100), an
// unrecognised element (99), or one that must be understood, taken as a missing one (96).
TEST_F(SharedCells, ReleaseIsAnsweredWithItsOwnCauseOrWithWhatWasWrongWithIt) {
  struct Case {
    S16 variant;
    const char* elements;
    const char* answer;
    int indicated;
  };
  const Case cases[] = {
      {14, " 08 02 82 91", "08 02 00 01 5A 08 02 80 91", QVL_CAUSE_USER_BUSY},
      {14, " 08 03 82 E4 1E", "08 02 00 01 5A 08 03 80 E4 1E", QVL_CAUSE_INVALID_IE_CONTENTS},
      {14, "", "08 02 00 01 5A 08 03 80 E0 08", QVL_CAUSE_MANDATORY_IE_MISSING},
      {14, " 08 01 82", "08 02 00 01 5A 08 03 80 E4 08", QVL_CAUSE_INVALID_IE_CONTENTS},
      {14, " 08 02 80 90 55 01 00", "08 02 00 01 5A 08 03 80 E3 55", QVL_CAUSE_IE_UNKNOWN},
      {1, " 08 02 80 90 55 01 00", "08 02 00 01 5A 08 03 80 E3 55", QVL_CAUSE_IE_UNKNOWN},
      {14, " 08 02 80 90 0F 01 00", "08 02 00 01 5A 08 03 80 E0 0F",
       QVL_CAUSE_MANDATORY_IE_MISSING},
      {2, "", "08 02 00 01 5A", -1},
  };
  for (const Case& each : cases) addSpan(each.variant);
  bringUp();

  for (S16 span = 0; const Case& each : cases) {
    SCOPED_TRACE(each.elements);
    SCOPED_TRACE(each.variant);
    activeCall(span);
    receive(std::string("08 02 80 01 4D") + each.elements, {span});
    expectSent({each.answer}, {span});
    EXPECT_EQ(expectIndication(Cc::RelInd).cause(), each.indicated);
    ++span;
  }
  expectNothingHeld();
}

TEST_F(SharedCells, ACrossingReleaseIsAnsweredOnlyWhereTheVariantWantsIt) {
  bringUpVariants({14, 4});

  for (const S16 span : {0, 1}) {
    proceedingCall(span).release();
    expectSent({"08 02 00 01 4D 08 02 80 90"}, {span});
    receive("08 02 80 01 4D 08 02 82 91", {span});
    expectSent(span == 0 ? Patterns{} : Patterns{"08 02 00 01 5A 08 02 80 91"}, {span});
    EXPECT_EQ(expectIndication(Cc::RelInd).cause(), -1);
  }
  expectNothingHeld();
}

TEST_F(SharedCells, StatusReportsADifferentStateAndEndsACallThatThePeerHasLost) {
  bringUpVariants({14});
  proceedingCall();

  for (const char* state : {"03", "09"}) {  // ours, and its mirror image
    receive(std::string("08 02 80 01 7D 08 02 82 9E 14 01 ") + state);
    expectIndications({});
  }

  receive("08 02 80 01 7D 08 02 82 9E 14 01 3D");  // 61 is no column of the matrix
  const Indication confirm = expectIndication(Cc::StaCfm);
  EXPECT_EQ(confirm.cause(), QVL_CAUSE_WRONG_CALL_STATE);
  EXPECT_EQ(stateIn(confirm), QVL_CALL_STATE_RESTART_REQUEST);

  receive("08 02 80 01 75");  // STATUS ENQUIRY: our state is what it was
  expectSent({"08 02 00 01 7D 08 02 80 9E 14 01 03"});

  receive("08 02 80 01 7D 08 02 82 9E 14 01 00");
  expectIndication(Cc::RelInd);
  expectSent({});
  expectNothingHeld();
}

TEST_F(SharedCells, StatusAndItsEnquiryForAnUnknownCallLeaveNothingBehind) {
  struct Case {
    S16 variant;
    const char* received;
    Patterns answer;
  };
  const Case cases[] = {
      {14, "08 02 00 09 7D 08 02 82 9E 14 01 00", {}},
      {14, "08 02 00 09 7D 08 02 82 9E 14 01 0A", {"08 02 80 09 5A 08 02 80 E5"}},
      {4, "08 02 00 09 7D 08 02 82 9E 14 01 0A", {"08 02 80 09 5A 08 02 80 E2"}},
      {19, "08 02 00 09 7D 08 02 82 9E 14 01 0A", {"08 02 80 09 5A 08 02 80 D1"}},
      {14, "08 02 00 09 75", {"08 02 80 09 7D 08 02 80 9E 14 01 00"}},
      {19, "08 02 00 09 75", {"08 02 80 09 5A 08 02 80 D1"}},
      {4, "08 02 00 09 07", {"08 02 80 09 5A 08 02 80 D1"}},  // CONNECT
  };
  for (const Case& each : cases) addSpan(each.variant);
  bringUp();

  for (S16 span = 0; const Case& each : cases) {
    SCOPED_TRACE(span);
    receive(each.received, {span});
    expectSent(each.answer, {span++});
  }
  expectIndications({});
  expectNothingHeld();
}

TEST_F(SharedCells, AnUnexpectedMessageGetsTheStatusOfItsVariant) {
  bringUpVariants({14, 4});

  activeCall(0);
  receive("08 02 80 01 01", {0});  // ALERTING, which the compatibility table refuses
  expectSent({"08 02 00 01 7D 08 03 80 E5 01 14 01 0A"}, {0});

  activeCall(1);
  receive("08 02 80 01 01", {1});  // here it gets as far as the matrix
  expectSent({"08 02 00 01 7D 08 03 80 E2 01 14 01 0A"}, {1});
  expectIndications({});
}

TEST_F(SharedCells, ARequestThatTheStateDoesNotAllowIsRefusedAndTheCallGoesOn) {
  bringUpVariants({14, 4});

  for (const S16 span : {0, 1}) {
    activeCall(span).answer();
    const Indication confirm = expectIndication(Cc::StaCfm);
    EXPECT_EQ(confirm.cause(),
              span == 0 ? QVL_CAUSE_WRONG_CALL_STATE : QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN);
    EXPECT_EQ(stateIn(confirm), QVL_CALL_STATE_ACTIVE);
    EXPECT_NE(confirm.spInstId, 0U);
    expectSent({}, {span});
  }
}

TEST_F(SharedCells, UserInformationTravelsBothWaysOnlyOnceTheCallCarriesIt) {
  bringUpVariants({1});
  const TestCall call = proceedingCall();

  receive("08 02 80 01 20 7E 03 04 68 69");
  expectSent({"08 02 00 01 7D 08 02 80 AB 14 01 03"});  // "access information discarded"

  receive("08 02 80 01 07");
  receive("08 02 80 01 20 7E 03 04 68 69");
  const auto heard = expectIndications({Cc::ConCfm, Cc::DatInd});
  call.information(heard[1].as<InfoEvnt>());
  expectSent({"08 02 00 01 0F", "08 02 00 01 20 7E 03 04 68 69"});
}

}  // namespace
}  // namespace qvl::test
