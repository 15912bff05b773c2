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

using testing::Combine, testing::Values;
INSTANTIATE_TEST_SUITE_P(EveryVariant, LoopedCalls,
                         Combine(Values(1, 2, 3, 4, 5, 6, 8, 18, 19), Values(0)));
INSTANTIATE_TEST_SUITE_P(EveryCoupling, LoopedCalls, Combine(Values(14), testing::Range(0, 16)));

}  // namespace
}  // namespace qvl::test
