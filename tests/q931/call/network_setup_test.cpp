// Admitting the user's SETUP on the network side, and sending our own.
#include "support/allocation_faults.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

using NetworkSetupTest = HostTest;

// The call reference is the two octets 00 and the given one. The clear top bit marks the side that
// placed the call, so the network's answers carry 80 instead. Further elements go after the bearer
// capability, as hex text.
std::string setupFrom(U8 reference, const std::string& elements = "") {
  return "08 02 00 " + toHex({reference}) + " 05 04 03 80 90 A3 " + elements;
}

TEST_F(NetworkSetupTest, HandsOutEveryBChannelAndThenRefuses) {
  bringUp();
  // No call is released, so each SETUP must get the next free channel. The reference doubles as
  // the expected channel, which ties the loop to ascending allocation without timeslot 16.
  for (U8 channel = 1; channel <= 31; ++channel) {
    if (channel == 16) continue;
    receive(setupFrom(channel));
    const Indication offer = expectIndication(Cc::ConInd);
    EXPECT_EQ(offer.as<ConEvnt>().chnlId.chanNmbSlotMap.val[0], channel);
    callOf(offer).progress(QVL_MSG_CALL_PROCEEDING);
    expectSent({"08 02 80 " + toHex({channel}) + " 02 18 03 A9 83 " +
                toHex({static_cast<U8>(0x80 | channel)})});
  }
  // Reference 99 is 63 in hex. Cause A2 is 0x80 | 34, no circuit or channel available.
  receive(setupFrom(99));
  expectSent({"08 02 80 63 5A 08 02 82 A2"});
  expectIndications({});
}

TEST_F(NetworkSetupTest, ScreensOrProvidesTheCallingNumber) {
  InDlSapCfg& cfg = config.addSpan().interface;
  cfg.cgNmbScreen = 1;
  cfg.dfltCgNmb = 1;
  cfg.dfltCgNmbLen = 1;
  cfg.dfltCgNmbDigits[0] = '9';
  cfg.dfltCgPresInd = QVL_PRESENTATION_NOT_AVAILABLE;
  bringUp();

  const struct {
    const char* element;
    int presentation, screening, digit;
  } cases[]{{"6C 03 01 A1 37", 1, 0, '7'}, {"6C 02 81 38", 0, 0, '8'}, {"", 2, 3, '9'}};
  for (U8 reference = 0; const auto& row : cases) {
    receive(setupFrom(++reference, row.element));
    const IeCallingNmb number = expectIndication(Cc::ConInd).as<ConEvnt>().callingNmb[0];
    EXPECT_NE(number.presInd.pres, QVL_ABSENT);
    EXPECT_EQ(number.presInd.val, row.presentation);
    EXPECT_EQ(number.screenInd.val, row.screening);
    EXPECT_EQ(number.nmbDigits.val[0], row.digit);
  }
}

TEST_F(NetworkSetupTest, RefusesWhileTheSapIsUnbound) {
  bringUp();
  ASSERT_EQ(control(QVL_ELMNT_SAP,
                    InCntrl{.action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  receive(setupFrom(7));
  expectSent({"08 02 80 07 4D 08 02 82 9B"});
  // The user's RELEASE COMPLETE answers our RELEASE; only then is nothing held.
  receive("08 02 00 07 5A");
  expectIndications({});
  expectNothingHeld();
}

TEST_F(NetworkSetupTest, RefusesWhileMemoryIsShort) {
  config.q931.resThr = 11;
  bringUp();
  receive(setupFrom(7));
  expectSent({"08 02 80 07 4D 08 02 82 AA"});
  expectIndications({});
}

TEST_F(NetworkSetupTest, VariantWithoutIncomingCallsKeepsNeitherBlockNorChannel) {
  bringUp({.variant = 19});
  for (U8 reference = 1; reference <= 2; ++reference) {
    // Both calls ask for channel 5 exclusively, so a channel kept by the first would show in the
    // second.
    receive(setupFrom(reference, "18 03 A9 83 85 70 02 81 31"));
    expectSent({"08 02 80 .. 7D 08 02 82 E2 14 01 00"});
    expectErrors({14577});
  }
  expectIndications({});
  expectNothingHeld();
}

TEST_F(NetworkSetupTest, ConnectRequestSurvivesEachFailedAllocation) {
  config.couple(Couplings::allDirect());
  bringUp();
  bool reportedCopy = false;
  for (U32 position = 1; position < 12; ++position) {
    TestCall call = newCall();
    {
      // The faults end with this scope, so clearing up afterwards can allocate again.
      const AllocationFaults faults(position);
      call.setup();
    }
    for (const Indication& heard : indications.take()) reportedCopy |= heard.cause() == 100;
    criticalErrors.take();  // the failure may have struck the peer's acknowledgement
    advanceTicks(2 * 40);
    expectNothingHeld();
  }
  EXPECT_TRUE(reportedCopy);
}

}  // namespace
}  // namespace qvl::test
