// The host interface with LAPD and Q.931 behind it: couplings, threads and re-entry.
#include <algorithm>
#include <limits>

#include "support/host_fixture.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSetup = "08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 70 02 81 31";

using WholeStack = HostTest;

class EveryCoupling : public HostTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(EveryCoupling, CarriesACallOverALoopedLine) {
  const Couplings couplings = Couplings::fromBits(GetParam());
  config.couple(couplings);
  bringUpLooped();

  const TestCall caller = placeCall(speechCall(), {1});
  const Indication offered = expectIndication(Cc::ConInd);
  EXPECT_EQ(offered.suId, 0);
  EXPECT_EQ(stringOf(offered.as<ConEvnt>().calledNmb.nmbDigits), hex("31 32 33 34"));
  EXPECT_EQ(offered.thread, !couplings.q931ToCc ? ENT_CC : couplings.lapdToQ931 ? ENT_LD : ENT_IN);

  const TestCall called = callOf(offered);
  called.progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(primaryChannel(1)));
  called.progress(QVL_MSG_ALERTING);
  expectIndications({Cc::CnStInd, Cc::CnStInd});
  called.answer();
  expectIndications({Cc::ConCfm});

  caller.disconnect();
  EXPECT_EQ(expectIndication(Cc::DiscInd).cause(), QVL_CAUSE_NORMAL_CLEARING);
  called.release();
  // The caller's end of the call, then the confirm of the called side's release.
  const std::vector<Indication> released = expectIndications({Cc::RelInd, Cc::RelInd});
  EXPECT_EQ(released[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(released[1].suId, 0);
  expectNothingHeld();
  expectErrors({});
}

// The 16 combinations of the call path, and the last of them with direct management.
INSTANTIATE_TEST_SUITE_P(, EveryCoupling,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                           31));

TEST_F(WholeStack, ADirectRequestRunsQ931OnTheCallersThread) {
  config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});

  // The request is refused inside the export, which still reports it as sent.
  EXPECT_EQ(newCall().answer(), QVL_ISDN_SENT);
  EXPECT_EQ(indications.take().at(0).thread, QVL_ENT_NONE);
}

TEST_F(WholeStack, ACallbackInsideQ931CanMakeRequestsButNotWaitForAConfirm) {
  config.couple(Couplings::allDirect());
  bringUp({.side = Side::User});
  Outcome traceOn = kConfirmed;
  indications.hook = [&](const Indication& indication) {
    if (indication.kind != Cc::ConInd) return;
    traceOn = control(
        QVL_ELMNT_DLSAP,
        InCntrl{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_TRACE, .trcLen = -1});
    callOf(indication).release(QVL_CAUSE_USER_BUSY);
  };

  receive(kSetup);
  expectSent({"08 02 80 01 5A 08 02 80 91"});  // RELEASE COMPLETE
  EXPECT_EQ(traceOn, kUnconfirmed);
  EXPECT_EQ(q931Traces.take().size(), 1U);
  expectNothingHeld();
}

// A host that takes 30 s inside a callback holds Q.931's thread, whose timer ticks every 10 ms. The
// ticks that it misses wait without taking memory, and afterwards Q.931 gets every one of them: the
// T303 of a call placed just before, 400 ms, has run out twice by then.
TEST_F(WholeStack, AHeldCallbackCostsQ931NoMemoryAndNoTicks) {
  config.addSpan({.side = Side::User});
  config.q931.tmrRes = 1;
  // LAPD's tick would wait for the stack lock, which the callback holds: it is made too rare to
  // come.
  config.lapd.tmrRes = std::numeric_limits<S16>::max();
  config.couple({.q931ToCc = true});
  bringUp();
  placeCall();
  receive("08 02 80 01 02 18 03 A9 83 81");  // CALL PROCEEDING, channel 1: T310 of 3 s
  expectIndications({Cc::CnStInd});
  advanceTicks(280);
  placeCall(speechCall(primaryChannel(2)));
  // SETUP: sending complete, speech, channel 2 exclusive, to 1234
  const std::string setup = "08 02 00 02 05 A1 04 03 80 90 A3 18 03 A9 83 82 70 05 81 31 32 33 34";
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 70 05 81 31 32 33 34", setup});

  Gate host;
  std::atomic<bool> holding{true};
  indications.hook = [&](const Indication& indication) {
    if (indication.kind == Cc::StaCfm && holding.exchange(false)) host.hold();
  };
  advanceTicks(20);  // T310 of the first call: a status confirm, which the host holds
  const LeakCheck held;
  advanceTime(30s);
  EXPECT_EQ(held.leaked(), 0) << "octets of the region taken while the callback held Q.931";
  expectSent({});

  host.open();
  expectSent({setup, "08 02 00 02 5A 08 02 80 92"});  // SETUP again, RELEASE COMPLETE 18
  const std::vector<Indication> told = expectIndications({Cc::StaCfm, Cc::RelInd});
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TIMER_EXPIRY);
  EXPECT_EQ(told[1].cause(), QVL_CAUSE_NO_USER_RESPONDING);
}

// Posted, the packer refuses it and the layer never sees it, so no confirm gives a reason; direct,
// the layer refuses it.
TEST_F(WholeStack, AnUnknownElementIsRefusedInEitherCoupling) {
  BdMngmt lapd = configRequest(config.lapd);
  InMngmt q931 = configRequest(config.q931);
  lapd.hdr.elmId.elmnt = q931.hdr.elmId.elmnt = 3;
  EXPECT_EQ(submit(lapd), refused());
  EXPECT_EQ(submit(q931), refused());
  expectErrors({136});  // LAPD's packer names the element; Q.931's says nothing

  config.couple({.management = true});
  EXPECT_EQ(submit(lapd), refused(QVL_REASON_INVALID_ELEMENT));
  EXPECT_EQ(submit(q931), refused(QVL_REASON_INVALID_ELEMENT));
  expectErrors({4406, 14179});
}

// A string whose length is beyond its field has no packed form, so the packer refuses a posted
// request that holds one. A direct request is refused the same way before Q.931 sees it: Q.931
// would drop the element and send the rest, a call to a number that the host never gave.
class EveryCallPath : public HostTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(EveryCallPath, RefusesAStringBeyondItsFieldBeforeAnythingIsSent) {
  config.couple(Couplings::fromBits(GetParam()));
  const bool posted = GetParam() == Couplings::kPostedBits;
  bringUp({.side = Side::User});

  const struct {
    const char* what;
    void (*spoil)(ConEvnt&);
  } cases[] = {
      {"called number of 33 digits", [](ConEvnt& s) { s.calledNmb.nmbDigits.len = 33; }},
      {"calling number of 33 digits",
       [](ConEvnt& s) {
         s.callingNmb[0] = {kPresent, token(QVL_PLAN_ISDN), token(QVL_NUMBER_UNKNOWN)};
         s.callingNmb[0].nmbDigits = {QVL_PRESENT, 33};
       }},
      {"called subaddress of 25 octets",
       [](ConEvnt& s) {
         s.calledSubAdr = {kPresent, token(QVL_SUBADDRESS_EVEN), token(QVL_SUBADDRESS_USER)};
         s.calledSubAdr.subAdrInfo = {QVL_PRESENT, 25};
       }},
      {"user-user of 137 octets",
       [](ConEvnt& s) {
         s.userUser = {kPresent, token(QVL_USER_PROTOCOL_IA5)};
         s.userUser.usrInfo = {QVL_PRESENT, 137};
       }},
  };
  for (const auto& [what, spoil] : cases) {
    ConEvnt setup = speechCall();
    spoil(setup);
    EXPECT_EQ(newCall().setup(setup), QVL_ISDN_NOT_SENT) << what;
    expectSent({});
    expectIndications({});
    expectErrors({posted ? 9 : 7601});  // "Packing failure", from the packer or before Q.931
  }

  // At its limit the number goes out whole, on the first call reference: the refused requests took
  // none.
  const std::string digits(32, '5');
  EXPECT_EQ(newCall().setup(speechCall(primaryChannel(1), digits)), QVL_ISDN_SENT);
  std::string number = "70 21 81";  // Called party number, unknown type, ISDN plan
  for (int i = 0; i < 32; ++i) number += " 35";
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 " + number});

  // Every request is checked so: a DISCONNECT with too long a user-user is refused, and the call
  // goes on.
  receive("08 02 80 01 02 18 03 A9 83 81");  // CALL PROCEEDING, channel 1
  const TestCall call = callOf(expectIndication(Cc::CnStInd));
  DiscEvnt disconnect = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  disconnect.userUser = {kPresent, token(QVL_USER_PROTOCOL_IA5)};
  disconnect.userUser.usrInfo = {QVL_PRESENT, 137};
  EXPECT_EQ(call.disconnect(disconnect), QVL_ISDN_NOT_SENT);
  expectSent({});
  expectErrors({posted ? 31 : 7601});
  EXPECT_EQ(call.disconnect(), QVL_ISDN_SENT);
  expectSent({"08 02 00 01 45 08 02 80 90"});  // DISCONNECT, normal clearing
}

// A subaddress holds at most 22 octets of its 24. One of 24 has a packed form, so no coupling
// refuses the request: Q.931 leaves the element out and sends the rest.
TEST_P(EveryCallPath, LeavesOutAStringThatFitsItsFieldButNotItsElement) {
  config.couple(Couplings::fromBits(GetParam()));
  bringUp({.side = Side::User});
  ConEvnt setup = speechCall();
  setup.calledSubAdr = {kPresent, token(QVL_SUBADDRESS_EVEN), token(QVL_SUBADDRESS_USER)};
  setup.calledSubAdr.subAdrInfo = {QVL_PRESENT, 24};
  std::fill_n(setup.calledSubAdr.subAdrInfo.val, 24, 0x41);
  EXPECT_EQ(newCall().setup(setup), QVL_ISDN_SENT);
  // SETUP: sending complete, speech, B channel 1, called number 1234, and no Called party
  // subaddress
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 70 05 81 31 32 33 34"});
  expectIndications({});
  expectErrors({});
}

INSTANTIATE_TEST_SUITE_P(, EveryCallPath,
                         ::testing::Values(Couplings::kPostedBits, Couplings::kCallPathDirectBits,
                                           Couplings::kAllDirectBits));

TEST_F(WholeStack, ComesUpOnEveryKindOfLine) {
  config.addSpan({.side = Side::User, .line = LineType::T1});
  config.addSpan(
      {.line = LineType::BasicRate, .multipoint = true, .terminals = 2, .autoTei = true});
  config.addSpan(
      {.side = Side::User, .line = LineType::BasicRate, .multipoint = true, .autoTei = true});
  config.addNfasGroup({.side = Side::User, .variant = QVL_Q931_VARIANT_4}, 3, true);
  bringUp();

  // A terminal on a bus asks for its TEI and its link only when it has a call to make.
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)), {2});
  for (const Endpoint link : {Endpoint{0}, {1, 0}, {1, 1}, {2}, {3}}) {
    EXPECT_TRUE(peer(link.span).isEstablished(teiOf(link))) << link.span << ", " << int{link.ces};
  }
}

}  // namespace
}  // namespace qvl::test
