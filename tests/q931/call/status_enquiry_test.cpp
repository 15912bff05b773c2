// The enquiry about the state of an active call, and T322 that supervises it (Q.931 5.8.10).
#include "interfaces/dat/dat.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr int kT308 = 41, kT322 = 30;

// Who asks: call control with its status request, or the layer itself, when the peer resets the
// data link under the call.
enum class Road : U8 { Request, LinkReset };

struct Case {
  const char* name;
  Side side;
  Road road;
};

std::ostream& operator<<(std::ostream& out, const Case& each) { return out << each.name; }

class ActiveCall : public HostTest {
 protected:
  // The peer's call on channel 1 (reference 1), answered and acknowledged.
  TestCall activeCall() {
    // SETUP: unrestricted digital information, channel 1 exclusive, called number 5551234
    receive("08 02 00 01 05 04 02 88 90 18 03 A9 83 81 70 08 C1 35 35 35 31 32 33 34 A1");
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.progress(QVL_MSG_CALL_PROCEEDING, withChannel<CnStEvnt>(primaryChannel(1)));
    call.answer();
    receive("08 02 00 01 0F");  // CONNECT ACKNOWLEDGE
    clearRecords();
    return call;
  }

  // The call above on the network side, which enquires and runs T308 and T322.
  TestCall activeCallWithEnquiries(int t308) {
    InDlSapCfg& interface = config.addSpan({.side = Side::Network, .variant = 14}).interface;
    interface.staEnq = 1;
    interface.t308 = timer(t308);
    interface.t322 = timer(kT322);
    bringUp();
    return activeCall();
  }

  // Call control releases the call (RELEASE, normal clearing: 4D 08 02 80 90) and enquires (75).
  void releaseAndEnquire(const TestCall& call) {
    call.release(QVL_CAUSE_NORMAL_CLEARING);
    call.status();
    expectSent({"08 02 80 01 4D 08 02 80 90", "08 02 80 01 75"});
  }

  // The release and enquiry above, unanswered: T322 runs out first and the enquiry is repeated,
  // then T308 and the RELEASE is repeated with "recovery on timer expiry" from the network (4D 08
  // 02 82 E6).
  void releaseAndEnquireUntilBothRepeat(const TestCall& call) {
    releaseAndEnquire(call);
    advanceTicks(kT322);
    expectSent({"08 02 80 01 75"});
    advanceTicks(kT308 - kT322);
    expectSent({"08 02 80 01 4D 08 02 82 E6"});
  }
};

class EnquiryAboutAnActiveCall : public ActiveCall, public ::testing::WithParamInterface<Case> {
 protected:
  // Call control hears nothing of an enquiry but the link's coming up again.
  void enquire(const TestCall& call) {
    if (GetParam().road == Road::Request) {
      call.status();
      expectIndications({});
    } else {
      InLiDatConInd(&fromLapd_, 0, 0);
      EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
    }
  }

  Pst fromLapd_{};
};

// Each enquiry is repeated once, however the one before it ended. Enquiry (75), T322 runs out, the
// repeat (75); the peer's STATUS (response to STATUS ENQUIRY, Active: 7D 08 02 8x 9E 14 01 0A)
// ends it. The next enquiry (75) gets its repeat at its first T322 expiry, and the call is cleared
// only at its second: RELEASE COMPLETE with temporary failure, from our own location (5A 08 02 82
// A9 on the network side, 80 A9 on the user side), and call control hears RelInd 41.
TEST_P(EnquiryAboutAnActiveCall, IsRepeatedOnceEachTime) {
  const bool network = GetParam().side == Side::Network;
  InDlSapCfg& interface = config.addSpan({.side = GetParam().side, .variant = 14}).interface;
  interface.staEnq = 1;
  interface.t322 = timer(kT322);
  bringUp();
  const TestCall call = activeCall();

  enquire(call);
  expectSent({"08 02 80 01 75"});
  advanceTicks(kT322);
  expectSent({"08 02 80 01 75"});
  expectIndications({});
  receive(network ? "08 02 00 01 7D 08 02 80 9E 14 01 0A" : "08 02 00 01 7D 08 02 82 9E 14 01 0A");
  expectSent({});
  expectIndications({});

  enquire(call);
  expectSent({"08 02 80 01 75"});
  advanceTicks(kT322);
  expectSent({"08 02 80 01 75"});
  expectIndications({});
  advanceTicks(kT322);
  expectSent({network ? "08 02 80 01 5A 08 02 82 A9" : "08 02 80 01 5A 08 02 80 A9"});
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::StaCfm});
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectNothingHeld();
}

// An enquiry's repeat leaves the repeat of RELEASE to T308. Call control releases the active call
// (RELEASE, normal clearing: 4D 08 02 80 90) and enquires (75); T322 runs out first and the
// enquiry is repeated, then T308 runs out and RELEASE is repeated with "recovery on timer expiry"
// (4D 08 02 82 E6), where it used to be given up at once. The peer's RELEASE COMPLETE (5A) ends the
// call, T322 with it.
TEST_F(ActiveCall, EnquiryInReleaseRequestLeavesT308ItsRepeat) {
  const TestCall call = activeCallWithEnquiries(kT308);
  releaseAndEnquireUntilBothRepeat(call);
  expectIndications({});
  receive("08 02 00 01 5A");
  expectSent({});
  expectIndications({Cc::RelInd});
  advanceTicks(kT322);
  expectSent({});
  expectIndications({});
  expectNothingHeld();
}

// An enquiry that goes unanswered in Release Request ends the call towards call control, and
// leaves the peer to T308, whose RELEASE is unanswered too. Call control releases the active call
// on channel 1 (4D 08 02 80 90) and enquires (75); T322 repeats the enquiry, T308 the RELEASE (4D
// 08 02 80 E6). At T322's second expiry call control hears RelInd 41 and StaCfm, and nothing goes
// to the peer: the channel may still be in use there, so at T308's second expiry it is restarted
// (RESTART, channel 1 exclusive, class "indicated channels": 46 18 03 A9 83 81 79 01 80) and taken
// for no call until the RESTART is acknowledged (Q.931 5.3.4.3).
TEST_F(ActiveCall, EnquiryUnansweredInReleaseRequestLeavesTheChannelToT308) {
  const TestCall call = activeCallWithEnquiries(kT308);
  releaseAndEnquireUntilBothRepeat(call);
  advanceTicks(2 * kT322 - kT308);
  expectSent({});
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::StaCfm});
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(heard[1].as<StaEvnt>().callState.callState.val, QVL_CALL_STATE_RELEASE_PENDING);
  advanceTicks(2 * kT308 - 2 * kT322);
  expectSent({"08 02 00 00 46 18 03 A9 83 81 79 01 80"});
  EXPECT_EQ(expectIndication(Cc::RstInd).type, QVL_RESTART_IND_SENT);

  // SETUP for channel 1 exclusive: refused, the channel being restarted (44, from the network)
  receive("08 02 00 02 05 04 02 88 90 18 03 A9 83 81 70 02 C1 35");
  expectSent({"08 02 80 02 5A 08 02 82 AC"});
  receive("08 02 80 00 4E 18 03 A9 83 81 79 01 80");
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_CHANNEL);
  expectNothingHeld();
}

// The peer's STATUS answers an enquiry in Release Request too. Call control releases the active
// call (4D 08 02 80 90) and enquires (75); the peer's STATUS (response to STATUS ENQUIRY, Release
// Request: 7D 08 02 80 9E 14 01 13) ends the enquiry, and call control hears of the call only when
// the peer's RELEASE COMPLETE (5A) comes after T308's repeat (4D 08 02 82 E6), not at T322.
TEST_F(ActiveCall, StatusInReleaseRequestAnswersTheEnquiry) {
  const TestCall call = activeCallWithEnquiries(3 * kT322);
  releaseAndEnquire(call);
  receive("08 02 00 01 7D 08 02 80 9E 14 01 13");
  advanceTicks(3 * kT322);
  expectSent({"08 02 80 01 4D 08 02 82 E6"});
  expectIndications({});
  receive("08 02 00 01 5A");
  expectSent({});
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  expectNothingHeld();
}

const Case kCases[]{
    {"NetworkRequest", Side::Network, Road::Request},
    {"UserRequest", Side::User, Road::Request},
    {"NetworkLinkReset", Side::Network, Road::LinkReset},
    {"UserLinkReset", Side::User, Road::LinkReset},
};
std::string nameOf(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Each, EnquiryAboutAnActiveCall, ::testing::ValuesIn(kCases), nameOf);

}  // namespace
}  // namespace qvl::test
