// The basic-rate bus and the NFAS pair of docs/host-guide.md, configured and run as it says.
#include <algorithm>
#include <set>

#include "stack/stack_fixture.h"

namespace qvl::test {
namespace {

constexpr int kPatience = 40;  // ticks
constexpr S16 kNetwork = 0;

// That the other D channel of a group is now the active one: a restart confirm tells, or, where
// SERVICE made it so, a service confirm tells the side that asked.
bool isActivation(const Indication& heard) {
  return (heard.kind == Cc::RstCfm && heard.type == QVL_RESTART_CFM_ACTIVATED) ||
         heard.kind == Cc::SrvCfm;
}
bool isLinkUp(const Indication& heard) {
  return heard.kind == Cc::RstCfm && heard.type == QVL_RESTART_CFM_LINK_UP;
}

// The D channels that the reports name.
std::set<S16> spansOf(const std::vector<Indication>& reports) {
  std::set<S16> spans;
  for (const Indication& report : reports) spans.insert(report.dChan);
  return spans;
}

// The other D channel of the group: the first two spans of each hold them.
S16 partnerOf(S16 span) { return static_cast<S16>(span % 3 == 0 ? span + 1 : span - 1); }

class GuideSteps : public StackTest, public testing::WithParamInterface<S16> {
 protected:
  void serveCalls() {
    indications.hook = [this](const Indication& indication) { serve(indication); };
  }

  // From the network side to all terminals (ces 127): the first to answer gets it, by con_comp.
  testing::AssertionResult offersACall() {
    indications.take();
    const TestCall offer = placeCall(callOn(1), broadcast(kNetwork));
    const bool active =
        within(kPatience, [] { return callStates() == std::set<int>{QVL_CALL_STATE_ACTIVE}; });
    offer.disconnect();
    within(kPatience, [] { return callStates().empty(); });
    const std::vector<Indication> heard = indications.take();
    const auto told = [&](Cc kind, bool (*where)(U16)) {
      return std::ranges::any_of(
          heard, [&](const Indication& one) { return one.kind == kind && where(one.suId); });
    };
    const auto network = [](U16 sap) { return sap == kNetwork; };
    const auto terminal = [](U16 sap) { return sap != kNetwork; };
    if (active && told(Cc::ConCfm, network) && told(Cc::DiscInd, terminal) &&
        told(Cc::RelInd, network)) {
      return isVacant();
    }
    return testing::AssertionFailure() << testing::PrintToString(heard);
  }

  // The host's answer to the loss of an NFAS D channel: its Q.921 DLSAP is configured again, and
  // its interface bound in Q.931.
  void configureAgain(S16 span) {
    const SpanConfig& lost = config.spans.at(span);
    const LeakCheck dlsap;
    ASSERT_EQ(configure(lost.lapdSap), kConfirmed);
    // The new DLSAP takes the place of the one deleted, whose blocks may have lain elsewhere.
    if (const S64 taken = dlsap.leaked(); taken > 0) {
      memory.keep(taken - std::exchange(dlsapOctets[span], taken));
    }
    const InCntrl bind{
        .action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = lost.span.spanId};
    ASSERT_EQ(control(QVL_ELMNT_DLSAP, bind), kConfirmed);
  }

  // The line of the active D channels fails, and both sides switch over to the other ones. Once
  // they have reported that, the host configures the lost ones again.
  void loseLine(S16 networkSpan, S16 userSpan) {
    // The network side sees the alarm first; how many of Q.931's requests LAPD refuses below
    // depends on that order.
    setAlarm(true, networkSpan);
    settle();
    setAlarm(true, userSpan);
    const std::vector<Indication> activated = awaitReports(isActivation);
    ASSERT_EQ(spansOf(activated), (std::set{partnerOf(networkSpan), partnerOf(userSpan)}))
        << testing::PrintToString(indications.take());
    for (const S16 span : {networkSpan, userSpan}) ASSERT_NO_FATAL_FAILURE(configureAgain(span));
  }

  // When the line is sound again, the lost D channels return as the standbys.
  void restoreLine(S16 networkSpan, S16 userSpan) {
    setAlarm(false, networkSpan);
    setAlarm(false, userSpan);
    // The user side's may come twice, as at the bring-up.
    EXPECT_EQ(spansOf(awaitReports(isLinkUp)), (std::set{networkSpan, userSpan}));
    EXPECT_TRUE(linksAreUp());
  }

  // Reports from both sides.
  std::vector<Indication> awaitReports(bool (*wanted)(const Indication&)) {
    std::vector<Indication> reports;
    within(kPatience, [&] {
      std::ranges::move(indications.take(wanted), std::back_inserter(reports));
      return spansOf(reports).size() == 2;
    });
    settle();
    std::ranges::move(indications.take(wanted), std::back_inserter(reports));
    return reports;
  }
};

// Two terminals with automatic TEIs. The network side establishes each connection once its TEI
// has been given to a terminal (sabmAllowed 1), or leaves it to the terminal (0).
class GuideBus : public GuideSteps {
 protected:
  void carriesCallsEachWay(U8 sabmAllowed) {
    addLine({GetParam(), Line::Bus});
    SpanConfig& network = config.spans[kNetwork];
    network.link.sabmAllowed = sabmAllowed;
    ASSERT_EQ(network.otherLapdSaps.size(), 1U);
    EXPECT_EQ(network.otherLapdSaps[0].sapi, QVL_Q921_SAPI_MANAGEMENT);
    EXPECT_EQ(network.otherLapdSaps[0].tei[0], QVL_Q921_TEI_BROADCAST);
    EXPECT_EQ(network.lapdSap.tei[0], network.link.lowDynTei);
    EXPECT_EQ(network.lapdSap.tei[1], network.link.lowDynTei + 1);
    bringUpLooped();
    serveCalls();

    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      EXPECT_TRUE(carriesACall(1));
      EXPECT_TRUE(carriesACall(2));
      EXPECT_TRUE(offersACall());
    }
    expectNothingHeld();
    expectErrors({});
  }
};

TEST_P(GuideBus, CarriesCallsFromEachTerminalAndToAll) { carriesCallsEachWay(1); }
TEST_P(GuideBus, CarriesCallsWhereTheTerminalsEstablish) { carriesCallsEachWay(0); }

// Both groups have one upper SAP, that of the primary; requests name the primary's dChan
// throughout, whichever D channel is active.
class GuideNfas : public GuideSteps {
 protected:
  // Where SERVICE makes a D channel active, each side binds the lost one again once it has
  // reported the switch-over. The host configures the DLSAP again on that report, and LAPD refuses
  // the bind if it comes first. No side asks for the link of an interface that is not bound.
  void expectOnlyEarlyBindsRefused() {
    settle();
    const bool byService = GetParam() == QVL_Q931_VARIANT_4 || GetParam() == QVL_Q931_VARIANT_18;
    const std::vector<ErrorBlock> refused = takeErrors();
    EXPECT_LE(refused.size(), byService ? 2U : 0U);
    for (const ErrorBlock& error : refused) {
      EXPECT_EQ(error.text, "LdUiDatBndReq(): Invalid Data Link SAP pointer\n");
    }
  }
};

TEST_P(GuideNfas, SwitchesOverAndBackOnLineAlarms) {
  addLine({GetParam(), Line::Nfas});
  bringUpLooped();
  serveCalls();
  ASSERT_TRUE(carriesCallsBothWays());

  ASSERT_NO_FATAL_FAILURE(loseLine(0, 3));
  EXPECT_TRUE(carriesCallsBothWays());
  ASSERT_NO_FATAL_FAILURE(restoreLine(0, 3));

  ASSERT_NO_FATAL_FAILURE(loseLine(1, 4));
  EXPECT_TRUE(carriesCallsBothWays());
  ASSERT_NO_FATAL_FAILURE(restoreLine(1, 4));
  EXPECT_TRUE(carriesCallsBothWays());
  expectNothingHeld();
  expectOnlyEarlyBindsRefused();
}

// Both sides keep the active calls of the D channel that they lose, one on each span that it
// controls, and clear them over the D channel that took over, each way.
TEST_P(GuideNfas, KeepsTheActiveCallsOfTheLostDChannel) {
  constexpr unsigned kSecondSpan = 24;  // anyChannel's pick of channel 2 on the group's second span
  addLine({GetParam(), Line::Nfas});
  bringUpLooped();
  serveCalls();
  const std::vector<S16> spans = callingSpans();
  const S16 network = spans.front();
  const S16 user = spans.back();
  const TestCall fromUser = placeCall(callOn(anyChannel(0)), {user});
  const TestCall fromNetwork = placeCall(callOn(anyChannel(kSecondSpan)), {network});
  const auto bothActive = [&] {
    return stateOf(fromUser) == QVL_CALL_STATE_ACTIVE &&
           stateOf(fromNetwork) == QVL_CALL_STATE_ACTIVE &&
           callStates() == std::set<int>{QVL_CALL_STATE_ACTIVE};
  };
  ASSERT_TRUE(within(kPatience, bothActive));
  indications.take();

  ASSERT_NO_FATAL_FAILURE(loseLine(0, 3));
  settle();
  const auto isRelease = [](const Indication& heard) { return heard.kind == Cc::RelInd; };
  const std::vector<Indication> released = indications.take(isRelease);
  EXPECT_TRUE(released.empty()) << testing::PrintToString(released);
  EXPECT_TRUE(bothActive());

  fromUser.disconnect();
  fromNetwork.disconnect();
  ASSERT_TRUE(within(kPatience, [] { return callStates().empty(); }));
  const std::vector<Indication> heard = indications.take();
  const auto told = [&](Cc kind, S16 sap) {
    return std::ranges::count_if(heard, [&](const Indication& one) {
      return one.kind == kind && one.suId == sap && one.cause() == QVL_CAUSE_NORMAL_CLEARING;
    });
  };
  for (const S16 sap : {network, user}) {
    EXPECT_EQ(told(Cc::DiscInd, sap), 1) << sap << ": " << testing::PrintToString(heard);
    EXPECT_EQ(told(Cc::RelInd, sap), 1) << sap << ": " << testing::PrintToString(heard);
  }
  EXPECT_TRUE(isVacant());
  ASSERT_NO_FATAL_FAILURE(restoreLine(0, 3));
  expectNothingHeld();
  expectOnlyEarlyBindsRefused();
}

// Variants whose network side offers a call to all terminals, and variants that activate an NFAS
// D channel at once (1, 14) or by SERVICE (4, 18).
INSTANTIATE_TEST_SUITE_P(Variants, GuideBus, testing::Values(5, 14));
INSTANTIATE_TEST_SUITE_P(Variants, GuideNfas, testing::Values(1, 4, 14, 18));

}  // namespace
}  // namespace qvl::test
