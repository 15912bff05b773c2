// Whole calls on the user side, octet by octet.
#include "support/allocation_faults.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

// SETUP under call reference 1: speech bearer (80 90 A3), channel 5 exclusive (A9 83 85, where 85
// is 5 with the extension bit set) and called number 1234. The reference is fixed, so this pattern
// fits only the first call that a test places.
constexpr const char* kOurSetup =
    "08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 85 70 05 81 31 32 33 34";
constexpr const char* kTheirSetup = "08 02 00 07 05 04 03 80 90 A3 18 03 A9 83 85";

class UserCall : public HostTest {
 protected:
  // Clearing sndCmplt keeps Sending Complete out of the SETUP, which is why kOurSetup ends with
  // the called number.
  TestCall placeOnChannel5(Endpoint at = {}) {
    ConEvnt setup = speechCall(primaryChannel(5));
    setup.sndCmplt = {};
    return placeCall(setup, at);
  }

  // Shows that the channel is free by placing a call on it. The reference is left open (..), since
  // earlier calls may have used up 1. The new call stays up, so this goes last in a test, after
  // expectNothingHeld().
  void expectChannel5Free() {
    placeOnChannel5();
    expectSent({"08 02 00 .. 05 04 03 80 90 A3 18 03 A9 83 85 *"});
    expectIndications({});
  }

  // Leaves an outgoing call on channel 5 whose RELEASE has been repeated, in vain so far.
  void releaseUnanswered() {
    const TestCall call = placeOnChannel5();
    receive("08 02 80 01 02 18 03 A9 83 85");
    call.disconnect();
    takeSent();
    indications.take();
    // T305 runs out after 300 ticks and DISCONNECT gives way to RELEASE with the original cause 16
    // (90). T308 runs out 40 ticks later, and the repeat carries 102 (E6), recovery on timer
    // expiry. A further 40 ticks bring its second expiry, which is left to the caller.
    advanceTicks(300);
    expectSent({"08 02 00 01 4D 08 02 80 90"});
    advanceTicks(40);
    expectSent({"08 02 00 01 4D 08 02 80 E6"});
    expectIndications({});
  }

  // Added while the fixture is built, so a test can still change the interface before bringUp().
  SpanConfig& span = config.addSpan({.side = Side::User});
};

TEST_F(UserCall, GoesOutAndIsClearedByUs) {
  bringUp();
  const TestCall call = placeOnChannel5();
  expectSent({kOurSetup});
  receive("08 02 80 01 02 18 03 A9 83 85");
  EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_CALL_PROCEEDING);
  receive("08 02 80 01 01");
  EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_ALERTING);
  receive("08 02 80 01 07");
  expectSent({"08 02 00 01 0F"});
  EXPECT_EQ(expectIndication(Cc::ConCfm).suInstId, call.suInstId);

  call.disconnect();
  expectSent({"08 02 00 01 45 08 02 80 90"});
  receive("08 02 80 01 4D 08 02 82 90");
  expectSent({"08 02 00 01 5A 08 02 80 90"});
  const Indication release = expectIndication(Cc::RelInd);
  EXPECT_EQ(release.suInstId, call.suInstId);
  // The location comes from the peer's RELEASE (82: location 2), not from our own DISCONNECT (80).
  EXPECT_EQ(release.as<RelEvnt>().cause[0].location.val, QVL_LOCATION_PUBLIC_LOCAL);
  expectNothingHeld();
  expectChannel5Free();
}

TEST_F(UserCall, ComesInAndIsClearedByTheNetwork) {
  bringUp();
  receive(kTheirSetup);
  const Indication offer = expectIndication(Cc::ConInd);
  EXPECT_EQ(offer.as<ConEvnt>().chnlId.chanNmbSlotMap.val[0], 5);
  const TestCall call = callOf(offer);
  call.progress(QVL_MSG_ALERTING);
  call.answer();
  expectSent({"08 02 80 07 01", "08 02 80 07 07"});
  receive("08 02 00 07 0F");
  expectIndication(Cc::ConCfm);

  receive("08 02 00 07 45 08 02 82 90");
  EXPECT_EQ(expectIndication(Cc::DiscInd).cause(), QVL_CAUSE_NORMAL_CLEARING);
  // The layer does not answer DISCONNECT by itself: RELEASE waits for call control's release().
  expectSent({});
  call.release();
  expectSent({"08 02 80 07 4D 08 02 80 90"});
  receive("08 02 00 07 5A");
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), -1);
  expectNothingHeld();
  expectChannel5Free();
}

TEST_F(UserCall, RepeatsItsSetupOnceAndGivesUp) {
  bringUp();
  placeOnChannel5();
  // T303 is 40 ticks. At tick 39 only the first SETUP has gone out; at 79 the repeat of tick 40
  // has joined it; at 80 the second expiry clears the call with cause 18 (92).
  advanceTicks(39);
  expectSent({kOurSetup});
  advanceTicks(40);
  expectSent({kOurSetup});
  advanceTicks(1);
  expectSent({"08 02 00 01 5A 08 02 80 92"});
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_NO_USER_RESPONDING);
  expectNothingHeld();
}

TEST_F(UserCall, RestartsTheChannelOfAnUnansweredRelease) {
  bringUp();
  releaseUnanswered();
  advanceTicks(40);
  expectSent({"08 02 00 00 46 18 03 A9 83 85 79 01 80"});
  EXPECT_EQ(expectIndications({Cc::RelInd, Cc::RstInd})[1].type, QVL_RESTART_IND_SENT);

  // Until the RESTART is acknowledged the channel is refused locally: call control hears RelInd
  // 44. The acknowledgement (4E) then makes it usable again.
  placeOnChannel5();
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE);
  receive("08 02 80 00 4E 18 03 A9 83 85 79 01 80");
  indications.take();
  expectChannel5Free();
}

TEST_F(UserCall, JustFreesThatChannelOnAMultipointInterface) {
  span.interface.bcastOffer = QVL_Q931_POINT_TO_MULTIPOINT;
  bringUp();
  releaseUnanswered();
  advanceTicks(40);
  // The same second T308 expiry sends no RESTART here, and the channel is free without waiting for
  // an acknowledgement.
  expectSent({});
  expectIndication(Cc::RelInd);
  expectChannel5Free();
}

// Interface 0 runs over LAPD's link 1 here, so a mix-up of the two numbers shows.
TEST_F(UserCall, AsksItsOwnLapdLinkForTheDataLink) {
  SpanConfig& other = config.addSpan({.side = Side::User});
  std::swap(span.interface.spId, other.interface.spId);
  span.interface.keepLnk = other.interface.keepLnk = 0;
  bringUp();
  // Both links are taken down first, so that the call has to ask for one. With the links left up,
  // a request to the wrong one could not show as a frame on link 0.
  receiveFrame("02 01 53", 0);  // DISC
  receiveFrame("02 01 53", 1);
  clearRecords();

  placeOnChannel5();
  expectSent({kOurSetup}, {1});
  expectFrames({}, 0);
}

TEST_F(UserCall, TriesTheSecondBearerCapability) {
  InBearCfg digitalOnly{};
  digitalOnly.infoXferCap = {1, QVL_CAPABILITY_UNRESTRICTED_DIGITAL};
  config.bearerProfiles.push_back(digitalOnly);
  span.interface.chanTbl[5].chkProf = 1;
  span.interface.swtch = span.upperSap.swtch = QVL_Q931_VARIANT_1;
  bringUp();
  receive(kTheirSetup);
  // Speech alone does not match the digital profile and is refused with cause 88 (D8). The next
  // SETUP offers speech first and unrestricted digital (88 90) second, and is accepted on the
  // second.
  expectSent({"08 02 80 07 5A 08 02 80 D8"});
  receive("08 02 00 08 05 04 03 80 90 A3 04 02 88 90 18 03 A9 83 85");
  expectIndication(Cc::ConInd);
}

// Call control hears of a flow-control indication only when it is coupled directly.
TEST_F(UserCall, PassesCongestionControlOnWhileTheCallRings) {
  config.couple(Couplings::allDirect());
  bringUp();
  const TestCall call = placeOnChannel5();
  receive("08 02 80 01 02 18 03 A9 83 85");
  receive("08 02 80 01 01");
  indications.take();
  takeSent();

  receive("08 02 80 01 79 BF");
  const Indication congestion = expectIndication(Cc::FlcInd);
  EXPECT_EQ(congestion.suInstId, call.suInstId);
  EXPECT_EQ(congestion.as<StaEvnt>().congLevel.congLevel.val, QVL_CONGESTION_RECEIVER_NOT_READY);
  expectSent({});
}

TEST_F(UserCall, SurvivesEachFailedAllocationOfItsSetup) {
  config.couple(Couplings::allDirect());
  bringUp();
  // Each round fails a later allocation of the setup. The loop ends at the first nth that setup()
  // never reaches, when every earlier one has been tried.
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    const TestCall call = newCall();
    {
      const AllocationFaults faults(nth);
      call.setup();
      if (!faults.struck()) break;
    }
    // The faults are out of scope by now, so clearing up can allocate. 80 ticks cover both runs of
    // T303, so a call whose SETUP went out despite the fault has given up too before the check.
    advanceTicks(80);
    takeSent();
    expectNothingHeld();
  }
  criticalErrors.take();  // the last faults strike the peer's acknowledgement
}

}  // namespace
}  // namespace qvl::test
