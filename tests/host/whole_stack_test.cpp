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

// Q.931 leaves out an element whose string is longer than the element may carry, and sends the
// rest: a call to a number that the host never gave. So every coupling refuses, before anything is
// packed or sent, a string beyond its element's limit as it refuses one beyond its field. (A
// string within that limit that makes the element too long for its message, such as user-user of
// 129 to 132 octets in a SETUP, is refused by Q.931 itself, with a status confirm.)
class EveryCallPath : public HostTest, public ::testing::WithParamInterface<unsigned> {};

std::string repeated(const char* octet, int count) {
  std::string octets;
  for (int i = 0; i < count; ++i) octets += std::string(i == 0 ? "" : " ") + octet;
  return octets;
}

TEST_P(EveryCallPath, RefusesAStringBeyondWhatItsElementCarries) {
  config.couple(Couplings::fromBits(GetParam()));
  bringUp({.side = Side::User});

  const auto calledNumber = [](ConEvnt& s, U8 length) {
    s.calledNmb.nmbDigits.len = length;
    std::fill_n(s.calledNmb.nmbDigits.val, std::min<int>(length, 32), '5');
  };
  const auto calledSubaddress = [](ConEvnt& s, U8 length) {
    s.calledSubAdr = {kPresent, token(QVL_SUBADDRESS_EVEN), token(QVL_SUBADDRESS_USER)};
    s.calledSubAdr.subAdrInfo = {QVL_PRESENT, length};
    std::fill_n(s.calledSubAdr.subAdrInfo.val, std::min<int>(length, 24), 0x41);
  };
  const auto userUser = [](ConEvnt& s, U8 length) {
    s.userUser = {kPresent, token(QVL_USER_PROTOCOL_IA5)};
    s.userUser.usrInfo = {QVL_PRESENT, length};
    std::fill_n(s.userUser.usrInfo.val, std::min<int>(length, 136), 0x41);
  };
  const auto keypad = [](ConEvnt& s, U8 length) {
    s.keypad.eh = kPresent;
    s.keypad.keypadInfo = {QVL_PRESENT, length};
    std::fill_n(s.keypad.keypadInfo.val, std::min<int>(length, 136), '7');
  };
  const std::string number = "70 05 81 31 32 33 34";  // Called party number 1234
  const struct {
    const char* what;
    void (*fill)(ConEvnt&, U8);
    U8 length;
    std::string elements;  // between the channel and the end of the SETUP; none if refused
  } cases[] = {
      // Called party number, unknown type, ISDN plan: 32 digits, as many as the field holds
      {"called number", calledNumber, 32, "70 21 81 " + repeated("35", 32)},
      {"called number", calledNumber, 33, ""},
      // Called party subaddress, user specified, even: 22 octets, the most the element carries
      {"called subaddress", calledSubaddress, 22, number + " 71 17 A0 " + repeated("41", 22)},
      {"called subaddress", calledSubaddress, 23, ""},
      {"called subaddress", calledSubaddress, 24, ""},
      {"called subaddress", calledSubaddress, 25, ""},
      // User-user, IA5 characters: 128 octets, the most a SETUP's element carries
      {"user-user", userUser, 128, number + " 7E 81 04 " + repeated("41", 128)},
      {"user-user", userUser, 133, ""},
      {"user-user", userUser, 136, ""},
      {"user-user", userUser, 137, ""},
      // Keypad facility: 32 characters, the most a SETUP's element carries
      {"keypad", keypad, 32, "2C 20 " + repeated("37", 32) + " " + number},
      {"keypad", keypad, 35, ""},
      {"keypad", keypad, 136, ""},
      {"keypad", keypad, 137, ""},
  };
  int calls = 0;
  for (const auto& [what, fill, length, elements] : cases) {
    SCOPED_TRACE(std::string(what) + " of " + std::to_string(length));
    const bool sent = !elements.empty();
    ConEvnt setup = speechCall(primaryChannel(static_cast<U8>(calls + 1)));
    fill(setup, length);
    EXPECT_EQ(newCall().setup(setup), sent ? QVL_ISDN_SENT : QVL_ISDN_NOT_SENT);
    if (sent) {
      // SETUP on the next call reference and channel: sending complete, speech
      ++calls;
      const std::string id = " 8" + std::to_string(calls);
      expectSent({"08 02 00 0" + std::to_string(calls) + " 05 A1 04 03 80 90 A3 18 03 A9 83" + id +
                  " " + elements});
      expectErrors({});
    } else {
      expectSent({});
      expectErrors({9});  // "Packing failure" at the event's step
    }
    expectIndications({});
  }

  // Every request is checked so: a DISCONNECT with a user-user too long for its element is
  // refused, and the call goes on.
  receive("08 02 80 01 02 18 03 A9 83 81");  // CALL PROCEEDING, channel 1
  const TestCall call = callOf(expectIndication(Cc::CnStInd));
  for (const U8 length : {133, 137}) {
    DiscEvnt disconnect = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
    disconnect.userUser = {kPresent, token(QVL_USER_PROTOCOL_IA5)};
    disconnect.userUser.usrInfo = {QVL_PRESENT, length};
    EXPECT_EQ(call.disconnect(disconnect), QVL_ISDN_NOT_SENT);
    expectSent({});
    expectErrors({31});
  }
  EXPECT_EQ(call.disconnect(), QVL_ISDN_SENT);
  expectSent({"08 02 00 01 45 08 02 80 90"});  // DISCONNECT, normal clearing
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
