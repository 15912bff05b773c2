// How many calls the region holds, and what becomes of one more.
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

class Capacity : public HostTest {
 protected:
  static constexpr int kChannelsOfSpan = 30;

  struct LoopedCall {
    TestCall caller;
    TestCall callee;
  };

  // Fills one pair of spans after the other. Returns the refusal, if the call is refused.
  std::optional<Indication> addCall() {
    const auto count = static_cast<int>(calls.size());
    const int slot = count % kChannelsOfSpan + 1;
    const auto channel = static_cast<U8>(slot < 16 ? slot : slot + 1);
    const auto span = static_cast<S16>(count / kChannelsOfSpan * 2 + 1);

    TestCall caller = placeCall(speechCall(primaryChannel(channel)), {span});
    const Indication first = indications.take().at(0);
    if (first.kind != Cc::ConInd) return first;
    const TestCall callee = callOf(first);
    callee.answer(withChannel<CnStEvnt>(primaryChannel(channel)));
    caller.spInstId = indications.take().at(0).spInstId;
    calls.push_back({caller, callee});
    return std::nullopt;
  }

  void clearLastCall() {
    calls.back().caller.disconnect();
    expectIndication(Cc::DiscInd);
    calls.back().callee.release();
    expectIndications({Cc::RelInd, Cc::RelInd});
    calls.pop_back();
  }

  std::vector<LoopedCall> calls;
};

TEST_F(Capacity, SixteenFullSpansFitAndACallBeyondTheRegionIsRefusedWhileTheOthersGoOn) {
  for (int pair = 0; pair < 24; ++pair) {
    config.addSpan({.side = Side::Network});
    config.addSpan({.side = Side::User});
  }
  config.couple(Couplings::allDirect());
  config.q931.resThr = 2;
  bringUpLooped();

  std::optional<Indication> refusal;
  while (!refusal) refusal = addCall();
  EXPECT_GE(calls.size(), 16U / 2 * kChannelsOfSpan);
  EXPECT_EQ(refusal->cause(), QVL_CAUSE_SWITCH_CONGESTION);

  // Frames under way count against the level too, so the very last call fits only at times.
  for (int i = 0; i < 4; ++i) clearLastCall();
  EXPECT_EQ(addCall(), std::nullopt);
  while (!calls.empty()) clearLastCall();
  expectNothingHeld();
}

}  // namespace
}  // namespace qvl::test
