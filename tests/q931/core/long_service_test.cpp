// What a line meets only after a long time: ids that wrap, and a process that was suspended.
#include "support/host_fixture.h"
#include "support/virtual_time.h"

namespace qvl::test {
namespace {

// A basic-rate data link has the references 1 to 127 (Q.931 4.3), and an upper SAP the spInstIds 1
// to nmbCalls + nmbSaps + nmbLnks, 68 here. One call stays up while 130 others come and go: each
// id wraps, and the standing call's is never handed out again, so the peer's DISCONNECT for
// reference 1 still reaches that call and no other.
TEST_F(HostTest, ReferencesAndSpInstIdsWrapPastACallThatHoldsThem) {
  bringUp({.line = LineType::BasicRate});
  constexpr U32 kSpInstIds = 64 + 2 + 2;
  ASSERT_EQ(config.q931.nmbCalls + config.q931.nmbSaps + config.q931.nmbLnks, kSpInstIds);

  const TestCall standing = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({"08 01 01 05 *"});  // SETUP
  receive("08 01 81 07");         // CONNECT
  const U32 standingId = expectIndication(Cc::ConCfm).spInstId;
  EXPECT_EQ(standingId, 1U);
  expectSent({"08 01 01 0F"});  // CONNECT ACKNOWLEDGE

  U32 reference = 1;
  U32 spInstId = 1;
  for (int call = 0; call < 130; ++call) {
    SCOPED_TRACE(call);
    reference = reference == 0x7F ? 2 : reference + 1;
    spInstId = spInstId == kSpInstIds ? 2 : spInstId + 1;
    placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B2)));
    const auto ours = static_cast<U8>(reference);
    expectSent({toHex(Octets{0x08, 0x01, ours}) + " 05 *"});        // SETUP
    receive(Octets{0x08, 0x01, static_cast<U8>(ours | 0x80), 0x5A,  // RELEASE COMPLETE
                   0x08, 0x02, 0x80, 0x90});                        // normal clearing
    ASSERT_EQ(expectIndication(Cc::RelInd).spInstId, spInstId);
  }
  EXPECT_EQ(reference, 0x05U);
  EXPECT_EQ(spInstId, 64U);

  receive("08 01 81 45 08 02 80 90");  // DISCONNECT, normal clearing
  const Indication disconnect = expectIndication(Cc::DiscInd);
  EXPECT_EQ(disconnect.spInstId, standingId);
  EXPECT_EQ(disconnect.suInstId, standing.suInstId);
  standing.release();
  expectSent({"08 01 01 4D *"});  // RELEASE
  receive("08 01 81 5A");         // RELEASE COMPLETE
  expectIndication(Cc::RelInd);
  expectNothingHeld();
}

// Q.931's ticks keep to the monotonic clock. After an hour's suspension one second of them is made
// up at once, so a T303 of 4 s that ran across it repeats its SETUP some 3 s after the process goes
// on: neither at once, nor an hour of ticks late.
TEST_F(HostTest, ATimerRunningAcrossASuspensionRunsLateByAllButOneSecond) {
  config.addSpan({}).interface.t303 = timer(40);
  bringUp();
  placeCall();
  const std::vector<Octets> setup = takeSent();
  ASSERT_EQ(setup.size(), 1U);

  jumpTime(std::chrono::hours{1});
  expectSent({});
  advanceTicks(28);
  expectSent({});
  advanceTicks(3);
  expectSent({toHex(setup[0])});  // SETUP again
}

}  // namespace
}  // namespace qvl::test
