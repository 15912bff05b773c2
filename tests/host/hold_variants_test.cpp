// HOLD and RETRIEVE through the call exports in variant 6, which clears a call on a message out of
// place. The hold messages (Q.932) run beside the call states, so an active call takes them there
// as it does in every other variant.
#include "support/host/event_builders.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr U8 kHold = QVL_CALL_ACTION_HOLD;
constexpr U8 kRetrieve = QVL_CALL_ACTION_RETRIEVE;

class StrictVariantHoldTest : public HostTest {
 protected:
  static SpanOptions options(Side side) {
    return {.side = side, .variant = QVL_Q931_VARIANT_6, .line = LineType::T1};
  }
};

// The terminal holds the network's call and takes it back on the same channel.
TEST_F(StrictVariantHoldTest, TheNetworkTakesATerminalsHoldAndRetrieve) {
  bringUp(options(Side::Network));
  // SETUP, call reference 1: speech, µ-law; exclusive channel 5; called number 1234
  receive("08 02 00 01 05 04 03 80 90 A2 18 03 A9 83 85 70 05 81 31 32 33 34");
  const TestCall call = callOf(expectIndication(Cc::ConInd));
  call.answer();
  receive("08 02 00 01 0F");  // CONNECT ACKNOWLEDGE
  clearRecords();

  receive("08 02 00 01 24");  // HOLD
  EXPECT_EQ(expectIndication(Cc::SsHlInd).type, kHold);
  expectSent({});
  call.suspendResponse(kHold);
  expectSent({"08 02 80 01 28"});  // HOLD ACKNOWLEDGE

  receive("08 02 00 01 31 18 03 A9 83 85");  // RETRIEVE, exclusive channel 5
  EXPECT_EQ(expectIndication(Cc::RmRtInd).type, kRetrieve);
  call.resumeResponse(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(5)));
  expectSent({"08 02 80 01 33 18 03 A9 83 85"});  // RETRIEVE ACKNOWLEDGE, exclusive channel 5
  expectIndications({});
}

// The terminal's host holds its call, and the network's acknowledgements reach it.
TEST_F(StrictVariantHoldTest, ATerminalHoldsAndRetrievesItsCall) {
  bringUp(options(Side::User));
  ConEvnt setup = speechCall(primaryChannel(5));
  setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
  const TestCall call = placeCall(setup);
  expectSent({"08 02 00 01 05 *"});
  receive("08 02 80 01 02 18 03 A9 83 85");  // CALL PROCEEDING, exclusive channel 5
  receive("08 02 80 01 07");                 // CONNECT
  clearRecords();

  call.suspend(kHold);
  expectSent({"08 02 00 01 24"});  // HOLD
  receive("08 02 80 01 28");       // HOLD ACKNOWLEDGE
  const Indication held = expectIndication(Cc::SsHlCfm);
  EXPECT_EQ(held.type, kHold);
  EXPECT_EQ(held.cause(), -1);

  call.resume(kRetrieve, withChannel<RmRtEvnt>(primaryChannel(5)));
  expectSent({"08 02 00 01 31 18 03 A9 83 85"});  // RETRIEVE, exclusive channel 5
  receive("08 02 80 01 33 18 03 A9 83 85");       // RETRIEVE ACKNOWLEDGE, the same
  const Indication retrieved = expectIndication(Cc::RmRtCfm);
  EXPECT_EQ(retrieved.type, kRetrieve);
  EXPECT_EQ(retrieved.cause(), -1);
  expectSent({});
}

}  // namespace
}  // namespace qvl::test
