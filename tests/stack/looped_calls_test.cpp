// Calls between our own two sides, answered from inside the callbacks.
#include "stack/stack_fixture.h"

namespace qvl::test {
namespace {

class LoopedCalls : public StackTest, public testing::WithParamInterface<std::tuple<S16, int>> {};

TEST_P(LoopedCalls, GoInEachDirection) {
  const auto [variant, couplings] = GetParam();
  config.couple(Couplings::fromBits(couplings));
  addPair(variant);
  bringUpLooped();
  indications.hook = [this](const Indication& indication) { serve(indication); };

  EXPECT_TRUE(carriesACall(1));
  EXPECT_TRUE(carriesACall(0));
  expectNothingHeld();
  expectErrors({});
}

// The network side refuses the user's call with a Cause of ten octets, eight of them diagnostic, as
// a DISCONNECT may carry and a RELEASE COMPLETE may not. The user's side hears of the refusal at
// once, with the cause, and neither side keeps the call, where its SETUP waited for an answer.
TEST_F(StackTest, ACallRefusedWithALongCauseEndsAtBothSides) {
  addPair();
  bringUpLooped();
  const S16 user = callingSpans().back();
  placeCall(callOn(1), {user});
  const TestCall offer = callOf(expectIndication(Cc::ConInd));

  auto refusal = withCause<DiscEvnt>(QVL_CAUSE_CALL_REJECTED);
  setString(refusal.cause[0].dgnVal, hex("01 02 03 04 05 06 07 08"));
  offer.disconnect(refusal);
  const Indication release = expectIndications({Cc::RelInd})[0];
  EXPECT_EQ(release.suId, user);
  EXPECT_EQ(release.cause(), QVL_CAUSE_CALL_REJECTED);
  expectNothingHeld();
  expectErrors({});
}

using testing::Combine, testing::Values;
INSTANTIATE_TEST_SUITE_P(EveryVariant, LoopedCalls,
                         Combine(Values(1, 2, 3, 4, 5, 6, 8, 18, 19), Values(0)));
INSTANTIATE_TEST_SUITE_P(EveryCoupling, LoopedCalls, Combine(Values(14), testing::Range(0, 16)));

}  // namespace
}  // namespace qvl::test
