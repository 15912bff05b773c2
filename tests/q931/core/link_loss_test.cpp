// What becomes of calls when their data link is released or reset.
#include "interfaces/dat/dat.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The peer's calls, by their references.
constexpr U8 kActive = 1;
constexpr U8 kProceeding = 2;

class LinkLoss : public HostTest {
 protected:
  static constexpr int kT305 = 60;

  // The peer's call with that reference, on the channel of that number.
  TestCall takeCall(U8 reference) {
    const std::string number = std::to_string(reference);
    receive("08 02 00 0" + number + " 05 04 02 88 90 18 03 A9 83 8" + number +
            " 70 08 C1 35 35 35 31 32 33 34 A1");
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(primaryChannel(reference)));
    references_[call.suInstId] = reference;
    return call;
  }

  void setUpBothCalls() {
    takeCall(kActive).answer();
    receive("08 02 00 01 0F");  // CONNECT ACKNOWLEDGE
    clearRecords();
    takeCall(kProceeding);
    clearRecords();
  }

  // A call of variant 4's user side, on a link that it keeps, that the host answered and then
  // cleared: its DISCONNECT has gone and T305 runs.
  TestCall clearAnsweredCall() {
    SpanConfig& span = config.addSpan({.side = Side::User, .variant = 4});
    span.interface.keepLnk = true;
    span.interface.t305 = timer(kT305);
    bringUp();
    const TestCall call = takeCall(kActive);
    call.answer();
    receive("08 02 00 01 0F");  // CONNECT ACKNOWLEDGE
    clearRecords();
    call.disconnect(QVL_CAUSE_NORMAL_CLEARING);
    expectSent({"08 02 80 01 45 08 02 80 90"});  // DISCONNECT, normal call clearing from the user
    return call;
  }

  // The references of the calls that were released with "temporary failure".
  std::vector<int> released() {
    std::vector<int> references;
    for (const Indication& each : indications.take()) {
      if (each.kind != Cc::RelInd) continue;
      EXPECT_EQ(each.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
      references.push_back(references_.at(each.suInstId));
    }
    return references;
  }

  std::map<U32, U8> references_;
  Pst fromLapd_{};
};

enum class Event : U8 { Release, TeiRemoval, Reset };

struct Case {
  Event event;
  Side side;
  S16 variant;
  std::vector<int> released;
  Patterns sent;  // once the link is up again
  bool staEnq = false;
  bool rstOpt = false;
};

std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
  constexpr std::array kEvents{"Release", "TeiRemoval", "Reset"};
  const Case& each = info.param;
  return kEvents[raw(each.event)] + std::string(each.side == Side::User ? "User" : "Network") +
         std::to_string(each.variant) + (each.staEnq ? "Enquiring" : "") +
         (each.rstOpt ? "Restarting" : "");
}

const std::string kEnquiry1 = "08 02 80 01 75";
const std::string kEnquiry2 = "08 02 80 02 75";

const std::vector<Case> kCases{
    {Event::Release, Side::Network, 14, {kProceeding}, {}},
    {Event::Release, Side::Network, 4, {kActive, kProceeding}, {}},
    {Event::Release, Side::Network, 1, {kProceeding}, {}},
    {Event::Release, Side::User, 19, {kProceeding}, {"08 02 80 01 7D 08 02 80 9F 14 01 0A"}},
    {Event::Release, Side::User, 4, {}, {kEnquiry1, kEnquiry2}, true},
    {Event::Release, Side::User, 6, {kProceeding}, {kEnquiry1}},
    {Event::Release, Side::User, 8, {kProceeding}, {}},
    {Event::Release, Side::User, 8, {kActive, kProceeding}, {}, false, true},
    {Event::Release, Side::User, 18, {kProceeding}, {kEnquiry1}, true},
    {Event::TeiRemoval, Side::Network, 14, {kActive, kProceeding}, {}},
    {Event::TeiRemoval, Side::User, 4, {kActive, kProceeding}, {}},
    {Event::Reset,
     Side::Network,
     14,
     {},
     {"08 02 80 01 7D 08 02 82 A9 14 01 0A", "08 02 80 02 7D 08 02 82 A9 14 01 03"}},
    {Event::Reset, Side::User, 1, {}, {kEnquiry1, kEnquiry2}, true},
    {Event::Reset, Side::User, 6, {kProceeding}, {kEnquiry1, "08 02 80 02 5A 08 02 80 A9"}},
    {Event::Reset, Side::Network, 4, {}, {}},
};

class CallsOfALink : public LinkLoss, public ::testing::WithParamInterface<Case> {};
INSTANTIATE_TEST_SUITE_P(ByVariant, CallsOfALink, ::testing::ValuesIn(kCases), nameOf);

TEST_P(CallsOfALink, SurviveOrAreReleased) {
  const Case& each = GetParam();
  InDlSapCfg& interface = config.addSpan({.side = each.side, .variant = each.variant}).interface;
  interface.keepLnk = each.event != Event::TeiRemoval;
  interface.staEnq = each.staEnq;
  interface.rstOpt = each.rstOpt;
  bringUp();
  setUpBothCalls();

  switch (each.event) {
    case Event::Release: peer().release(); break;
    case Event::TeiRemoval: InLiDatDiscInd(&fromLapd_, 0, 0, raw(BdRelReason::TeiDropped)); break;
    case Event::Reset: InLiDatConInd(&fromLapd_, 0, 0); break;
  }
  EXPECT_THAT(released(), ElementsAreArray(each.released));
  expectSent(each.sent);
  if (each.released.size() == 2) expectNothingHeld();
}

// Variant 5's terminal has an active call on B1 and, on B2, one in Outgoing Call Proceeding (CALL
// PROCEEDING, B2 exclusive: 08 01 82 02 18 01 8A). The network releases the data link, which is
// asked for again at once: the call that is not active ends towards call control with temporary
// failure, and nothing goes to the network for it (Q.931 5.8.9), which keeps no call through a
// lost link. Kept, it waited for a network that no longer knew it, and nothing on the link's
// return asked after it. The active call stays, and once call control hears that the link is up
// it is asked after with STATUS ENQUIRY (08 01 01 75).
TEST_F(LinkLoss, Variant5sTerminalKeepsOnlyItsActiveCallThroughALostLink) {
  config.addSpan({.side = Side::User, .variant = 5, .line = LineType::BasicRate});
  bringUp();
  const TestCall active = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({"08 01 01 05 *"});
  receive("08 01 81 02 18 01 89");  // CALL PROCEEDING, B1 exclusive
  receive("08 01 81 07 34 01 3F");  // CONNECT, Signal: tones off
  expectSent({"08 01 01 0F"});      // CONNECT ACKNOWLEDGE
  expectIndications({Cc::CnStInd, Cc::ConCfm});
  const TestCall proceeding = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B2)));
  expectSent({"08 01 02 05 *"});
  receive("08 01 82 02 18 01 8A");
  expectIndications({Cc::CnStInd});

  peer().release();
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(heard[0].suInstId, proceeding.suInstId);
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_UP);
  expectSent({"08 01 01 75"});  // STATUS ENQUIRY
  // The active call is still the host's, on its reference: DISCONNECT, normal clearing (16)
  active.disconnect();
  expectSent({"08 01 01 45 08 02 80 90"});
  expectIndications({});
}

// Variant 6's terminal asks about its active call with STATUS ENQUIRY when the network resets
// the link, whether or not it has staEnq. An enquiry that goes unanswered is repeated at T322,
// and at the next T322 the call is cleared both ways with cause 41, temporary failure (Q.931
// 5.8.10). Where T322 did nothing without staEnq, the call kept its channel for good.
TEST_F(LinkLoss, AnUnansweredEnquiryAfterAResetIsRepeatedAndThenClearsTheCall) {
  constexpr int kT322 = 40;
  config.addSpan({.side = Side::User, .variant = 6}).interface.t322 = timer(kT322);
  bringUp();
  setUpBothCalls();

  InLiDatConInd(&fromLapd_, 0, 0);
  EXPECT_THAT(released(), ElementsAre(kProceeding));
  expectSent({kEnquiry1, "08 02 80 02 5A 08 02 80 A9"});
  advanceTicks(kT322);
  expectSent({kEnquiry1});
  EXPECT_THAT(released(), ElementsAre());
  advanceTicks(kT322);
  expectSent({"08 02 80 01 5A 08 02 80 A9"});  // RELEASE COMPLETE, temporary failure
  EXPECT_THAT(released(), ElementsAre(kActive));
  expectNothingHeld();
}

// The peer's DISC: we answer it, and establish the link again at once, whatever the coupling of
// LAPD and Q.931. Our request comes while the UA is still at the physical layer, and waits for it.
class ThePeersDisc : public LinkLoss, public ::testing::WithParamInterface<unsigned> {};
INSTANTIATE_TEST_SUITE_P(, ThePeersDisc,
                         ::testing::Values(Couplings::kPostedBits, Couplings::kLinkDirectBits,
                                           Couplings::kCallPathDirectBits,
                                           Couplings::kAllDirectBits));

TEST_P(ThePeersDisc, IsFollowedByOurSabmeAndCostsNoActiveCall) {
  config.couple(Couplings::fromBits(GetParam()));
  bringUp({.variant = 1});
  takeCall(kActive).answer();
  receive("08 02 00 01 0F");  // CONNECT ACKNOWLEDGE
  clearRecords();

  peer().release();
  // UA with F = 1 to the DISC, SABME with P = 1
  expectFrames({"00 01 73", "02 01 7F"});
  EXPECT_TRUE(peer().isEstablished());
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  advanceTicks(30);  // past TCON
  expectFrames({});
  expectIndications({});
  expectSent({});
}

TEST_F(LinkLoss, AConnectionThatRegisterOpenedEndsWithItsLink) {
  bringUp({.variant = 5, .line = LineType::BasicRate});
  receive("08 01 09 64");  // REGISTER
  const Indication opened = expectIndication(Cc::FacInd);
  peer().drop();
  const Indication ended = expectIndication(Cc::RelInd);
  EXPECT_EQ(ended.spInstId, opened.spInstId);
  EXPECT_EQ(ended.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectNothingHeld();
}

// The same for the host's own REGISTER on a link that stays up for good.
TEST_F(LinkLoss, AConnectionThatTheHostsRegisterOpenedEndsWithItsLink) {
  bringUp({.side = Side::User, .variant = 8});
  const TestCall registration = newCall();
  registration.facility(QVL_MSG_REGISTER, {});
  expectSent({"08 02 00 01 64"});  // REGISTER for our reference 1
  peer().drop();
  const Indication ended = expectIndication(Cc::RelInd);
  EXPECT_EQ(ended.suInstId, registration.suInstId);
  EXPECT_EQ(ended.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectNothingHeld();
}

TEST_F(LinkLoss, AnActiveCallEndsWhenTheLinkDoesNotComeBack) {
  bringUp();
  setUpBothCalls();
  peer().drop();
  advanceTicks(19);
  EXPECT_THAT(released(), ElementsAre(kProceeding));
  expectQ931Alarms({});

  advanceTicks(1);
  EXPECT_THAT(released(), ElementsAre(kActive));
  expectQ931Alarms({{2, 261, 285}});
  expectNothingHeld();
}

TEST_F(LinkLoss, ACallThatSurvivedIsClearedInPlaceOfTheOpeningRestart) {
  config.addSpan({.variant = 6}).interface.rstOpt = 1;
  bringUp();
  receive("08 02 80 00 4E 79 01 87");  // RESTART ACKNOWLEDGE
  clearRecords();
  setUpBothCalls();

  peer().release();
  if (!peer().isEstablished()) peer().establish();
  EXPECT_THAT(released(), ElementsAre(kProceeding, kActive));
  expectSent({"08 02 80 01 5A 08 02 82 A9"});
  expectNothingHeld();
}

// A call that is being cleared survives the link's loss with the cause it clears with: the RELEASE
// at T305 carries the DISCONNECT's (Q.931 5.3.3), where the loss wrote temporary failure into it.
TEST_F(LinkLoss, AClearingCallThatSurvivesKeepsItsCause) {
  clearAnsweredCall();

  peer().release();
  ASSERT_TRUE(peer().isEstablished());
  // STATUS: normal, unspecified; call state Disconnect Request
  expectSent({"08 02 80 01 7D 08 02 80 9F 14 01 0B"});
  advanceTicks(kT305);
  // RELEASE: normal call clearing, then recovery on timer expiry
  expectSent({"08 02 80 01 4D 08 02 80 90 08 02 80 E6"});
  expectIndications({Cc::RstCfm});
}

// A facility request for a clearing call whose link is down is refused with destination out of
// order, and the call keeps the cause it clears with: once the link is back, T305's RELEASE carries
// the DISCONNECT's (Q.931 5.3.3), where it carried the refusal's (80 9B).
TEST_F(LinkLoss, AFacilityRefusedWhileTheLinkIsDownLeavesTheCauseOfTheClearing) {
  const TestCall call = clearAnsweredCall();

  peer().mode = Q921Peer::Mode::Silent;
  peer().release();
  clearRecords();
  FacEvnt facility{.facData = {kPresent}};
  setString(facility.facData.data, hex("1C 02 91 01"));
  call.facility(QVL_MSG_FACILITY, facility);
  const Indication refusal = expectIndication(Cc::StaCfm);
  EXPECT_EQ(refusal.cause(), QVL_CAUSE_DESTINATION_OUT_OF_ORDER);
  EXPECT_EQ(refusal.as<StaEvnt>().callState.callState.val, QVL_CALL_STATE_DISCONNECT_REQUEST);
  expectErrors({14110});

  peer().mode = Q921Peer::Mode::Automatic;
  advanceTicks(config.spans[0].lapdSap.t200 + 1);
  ASSERT_TRUE(peer().isEstablished());
  // STATUS: normal, unspecified; call state Disconnect Request
  expectSent({"08 02 80 01 7D 08 02 80 9F 14 01 0B"});
  advanceTicks(kT305);
  // RELEASE: normal call clearing, then recovery on timer expiry
  expectSent({"08 02 80 01 4D 08 02 80 90 08 02 80 E6"});
}

TEST_F(LinkLoss, AResetOnTheNetworkSideOfVariant5ClearsOnlyACallThatIsJustInitiated) {
  bringUp({.variant = 5, .line = LineType::BasicRate});
  receive("08 01 01 05 04 03 80 90 A2 18 01 89 2C 01 31");
  const TestCall answered = callOf(expectIndication(Cc::ConInd));
  answered.progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(basicChannel(QVL_CHAN_SEL_B1)));
  answered.answer();
  clearRecords();
  receive("08 01 02 05 04 03 80 90 A2 18 01 8A 2C 01 31");
  references_[expectIndication(Cc::ConInd).suInstId] = 2;

  InLiDatConInd(&fromLapd_, 0, 0);
  EXPECT_THAT(released(), ElementsAre(2));
  expectSent({"08 01 81 75", "08 01 82 5A 08 02 82 A9"});
}

TEST_F(LinkLoss, AnAwardedOfferEndsWithTheLinkOfItsTerminalAlone) {
  bringUp({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), broadcast());
  receive("08 01 81 07", {0, 1});  // CONNECT
  call.ces = 1;
  call.complete();
  references_[call.suInstId] = kActive;
  clearRecords();

  peer().release(0);
  EXPECT_THAT(released(), ElementsAre());
  peer().release(1);
  expectIndications({Cc::RelInd, Cc::RstCfm});
  expectNothingHeld();
}

// A terminal on a bus without keepLnk, in variant 14, whose active call runs on the link that it
// established for it. It keeps the call when the link is lost, and asks for the link again at once
// (Q.931 5.8.9), as it needs it for the call: TCON limits the wait, as on any other link. Once the
// link is back it tells the network the call's state, as the network may have cleared the call.
class BusTerminalLinkLoss : public LinkLoss {
 protected:
  void setUpActiveCall() {
    SpanConfig& span =
        config.addSpan({.side = Side::User, .line = LineType::BasicRate, .multipoint = true});
    span.interface.keepLnk = 0;
    span.dataLinks[0].tCon = timer(25);  // runs out between two T200s
    bringUp();
    placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
    receive("08 01 81 02 18 01 89");               // CALL PROCEEDING, B1
    receive("08 01 81 07");                        // CONNECT
    expectSent({"08 01 01 05 *", "08 01 01 0F"});  // SETUP, CONNECT ACKNOWLEDGE
    clearRecords();
  }

  // I frame N(S) = 0, N(R) = 0: STATUS, cause 31 (normal, unspecified), call state 10 (active).
  static constexpr std::string_view kStatus = "00 01 00 00 08 01 01 7D 08 02 80 9F 14 01 0A";
};

TEST_F(BusTerminalLinkLoss, TheActiveCallGoesOnOnTheLinkAskedForAgain) {
  setUpActiveCall();
  peer().mode = Q921Peer::Mode::Automatic;
  peer().release();
  // UA with F = 1 to the DISC; SABME with P = 1, answered by UA; the call's state.
  expectFrames({"02 01 73", "00 01 7F", std::string(kStatus)});
  const std::vector reports = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(reports[0].type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(reports[1].type, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({{2, 261, 285}, {2, 260, 285}});
  advanceTicks(30);  // past TCON
  expectFrames({});
  expectIndications({});

  receive("08 01 81 45 08 02 80 90");  // DISCONNECT, normal clearing
  EXPECT_EQ(expectIndication(Cc::DiscInd).cause(), QVL_CAUSE_NORMAL_CLEARING);
}

TEST_F(BusTerminalLinkLoss, TheActiveCallEndsWhenTConRunsOutWithoutTheLink) {
  setUpActiveCall();
  peer().drop();
  expectFrames({"02 01 73", "00 01 7F"});  // UA with F = 1 to the DISC; SABME with P = 1
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_DOWN);
  expectQ931Alarms({{2, 261, 285}});
  advanceTicks(24);
  expectFrames({"00 01 7F", "00 01 7F"});  // at each T200
  expectIndications({});

  advanceTicks(1);
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  advanceTicks(30);
  expectFrames({});  // LAPD's attempt is withdrawn
  expectIndications({});
  expectQ931Alarms({{2, 262, 0}});  // the link released
  expectNothingHeld();
}

// The line is lost under the call, and comes back. The terminal's request for the link waits for
// the line, whether it reaches LAPD before the physical layer's refusal of the line, as when they
// are coupled directly, or after it, and the call goes on.
class ALostLine : public BusTerminalLinkLoss, public ::testing::WithParamInterface<unsigned> {};
INSTANTIATE_TEST_SUITE_P(, ALostLine,
                         ::testing::Values(Couplings::kPostedBits, Couplings::kAllDirectBits));

TEST_P(ALostLine, LeavesTheTerminalsActiveCallWaitingForItsReturn) {
  config.couple(Couplings::fromBits(GetParam()));
  setUpActiveCall();
  peer().mode = Q921Peer::Mode::Automatic;
  setAlarm(true);
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_DOWN);
  expectFrames({});
  setAlarm(false);
  expectFrames({"00 01 7F", std::string(kStatus)});  // SABME, P = 1, answered by UA; the state
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({{2, 261, 285}, {2, 260, 285}});

  receive("08 01 81 45 08 02 80 90");  // DISCONNECT, normal clearing
  EXPECT_EQ(expectIndication(Cc::DiscInd).cause(), QVL_CAUSE_NORMAL_CLEARING);
}

TEST_F(LinkLoss, AHostMayClearInsideEachReleaseIndication) {
  config.addSpan();
  config.couple(Couplings::allDirect());
  bringUp();
  for (const U8 reference : {1, 2, 3}) takeCall(reference);
  clearRecords();

  indications.hook = [this](const Indication& each) {
    if (each.kind == Cc::RelInd && each.cause() == QVL_CAUSE_TEMPORARY_FAILURE) {
      callOf(each).release();
    }
  };
  peer().release();

  // The requests run after the last call is gone, so each is for an unknown call.
  std::vector<int> causes;
  for (const Indication& each : indications.take()) {
    if (each.kind == Cc::RelInd) causes.push_back(each.cause());
  }
  EXPECT_THAT(causes, ElementsAre(41, 41, 41, 81, 81, 81));
  expectSent({});
  expectNothingHeld();
}

TEST_F(LinkLoss, AShutDownWithAnOfferUnderWayLeavesNothingForLapdToReach) {
  SpanConfig& span =
      config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  span.interface.tBcast = timer(60);
  config.couple(Couplings::allDirect());
  bringUp();
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), broadcast());
  expectSent({"08 01 01 05 *"}, broadcast());
  receive("08 01 81 02", {0, 1});  // CALL PROCEEDING

  EXPECT_EQ(control(QVL_ELMNT_GENERAL, InCntrl{.action = QVL_ACTION_SHUTDOWN}), kConfirmed);
  clearRecords();
  receive("08 01 81 07", {0, 1});  // CONNECT
  peer().release(0);
  peer().establish(0);
  EXPECT_EQ(configure(config.q931), kConfirmed);
  advanceTicks(400);
  expectIndications({});
}

}  // namespace
}  // namespace qvl::test
