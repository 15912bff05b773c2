// Restarts under way when their interface is deleted, or configured again.
#include <functional>

#include "q931/core/management_fixture.h"
#include "restart_fixture.h"

namespace qvl::test {
namespace {

// Variant 1 E1 network spans, whose restart timers run for kTicks.
class RestartAtDeletion : public ManagementTest {
 protected:
  static constexpr int kTicks = 5;

  void addSpans(int count) {
    for (int n = 0; n < count; ++n) {
      SpanConfig& span = config.addSpan({.variant = 1});
      span.interface.t316 = span.interface.t316c = timer(kTicks);
      span.interface.nmbRstRetry = 3;
      for (InDlcCfg& link : span.dataLinks) link.tRstAck = timer(kTicks);
    }
    bringUp();
  }

  Outcome deleteLink(S16 span) { return onInterface(QVL_ACTION_DELETE, span); }

  // The peer's call on the channel, answered.
  TestCall activeCallOn(U8 channel, S16 span = 0) {
    receive("08 02 00 " + toHex({channel}) + " 05 04 02 88 90 " + chnl(channel) + " 70 02 81 31",
            {span});
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.answer();
    takeSent({span});
    clearRecords();
    return call;
  }
};

// The peer's RESTART of all interfaces is acknowledged once its wait is over, and the deleted link,
// which it finds with a call or without, waits for that before it goes. It went with its last call,
// or at once without one, and the RESTART ACKNOWLEDGE never went: the peer repeats its RESTART
// unanswered until it gives up.
TEST_F(RestartAtDeletion, TheLinkGoesOnceThePeersRestartOfAllIsAcknowledged) {
  addSpans(2);
  const TestCall call = activeCallOn(5);
  EXPECT_EQ(deleteLink(0), kConfirmed);
  receive(restart('7'));  // RESTART, all interfaces
  const auto told = expectIndications({Cc::DiscInd, Cc::RstInd});
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(told[1].type, QVL_RESTART_IND_ALL_INTERFACES);
  call.release();
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), -1);  // with no Cause: the restart ended it

  receive(restart('7'), {1});
  EXPECT_EQ(expectIndication(Cc::RstInd).type, QVL_RESTART_IND_ALL_INTERFACES);
  EXPECT_EQ(deleteLink(1), kConfirmed);

  for (const S16 span : {0, 1}) EXPECT_EQ(linkState(span), QVL_Q931_LINK_UP);
  expectSent({}, {0});
  expectSent({}, {1});
  advanceTicks(kTicks);
  for (const S16 span : {0, 1}) {
    SCOPED_TRACE(span);
    expectSent({"08 02 80 00 4E 79 01 87"}, {span});  // RESTART ACKNOWLEDGE, all interfaces
    EXPECT_EQ(linkState(span), kMissing);
    EXPECT_EQ(interfaceState(span), kMissing);
  }
  expectIndications({});
  expectQ931Alarms({});
  expectErrors({14181, 14250, 14181, 14250});  // the status requests that find nothing
}

// Our RESTART that awaits its acknowledgement when its interface goes is given up, and the host is
// told so as at its last expiry: RETRIES_EXHAUSTED for the interface, RESTART_GIVEN_UP for a
// channel. Each went without a word, and a host that waited for its outcome waited for ever.
TEST_F(RestartAtDeletion, OurRestartsAreGivenUpWithTheirInterface) {
  struct Road {
    const char* name;
    std::function<void(S16 span)> run;  // ends with the interface gone
    Alarm report;
  };
  const Road roads[] = {
      {"the host's restart of the interface, deleted at once",
       [&](S16 span) {
         requestRestart(span, QVL_RESTART_CLASS_INTERFACE);
         expectSent({"08 02 00 00 46 79 01 86"}, {span});  // RESTART, this interface
         EXPECT_EQ(deleteLink(span), kConfirmed);
       },
       kRetriesExhausted},
      {"the host's restart of the interface, held by the loss of its link, deleted meanwhile",
       [&](S16 span) {
         requestRestart(span, QVL_RESTART_CLASS_INTERFACE);
         expectSent({"08 02 00 00 46 79 01 86"}, {span});  // RESTART, this interface
         peer(span).drop();
         EXPECT_EQ(deleteLink(span), kConfirmed);
       },
       kRetriesExhausted},
      {"the host's restart of channel 5, deleted with a call on channel 6 that ends after",
       [&](S16 span) {
         const TestCall call = activeCallOn(6, span);
         requestRestart(span, QVL_RESTART_CLASS_CHANNELS, primaryChannel(5));
         expectSent({"08 02 00 00 46 18 03 A9 83 85 79 01 80"}, {span});  // RESTART, channel 5
         EXPECT_EQ(deleteLink(span), kConfirmed);
         call.release();
         expectSent({"08 02 80 06 4D 08 02 80 90"}, {span});  // RELEASE, normal clearing
         expectQ931Alarms({});
         receive("08 02 00 06 5A", {span});  // RELEASE COMPLETE
         expectIndications({Cc::RelInd});
       },
       channelGivenUp(5, 2)},
      {"the restart of channel 5 at the second T308 of the deleted link's last call",
       [&](S16 span) {
         const TestCall call = activeCallOn(5, span);
         EXPECT_EQ(deleteLink(span), kConfirmed);
         call.release();
         expectSent({"08 02 80 05 4D 08 02 80 90"}, {span});  // RELEASE, normal clearing
         advanceTicks(config.spans[span].interface.t308.val);
         expectSent({"08 02 80 05 4D 08 02 82 E6"}, {span});  // RELEASE, recovery on timer expiry
         expectQ931Alarms({});
         advanceTicks(config.spans[span].interface.t308.val);
         expectSent({"08 02 00 00 46 18 03 A9 83 85 79 01 80"}, {span});  // RESTART, channel 5
         const auto told = expectIndications({Cc::RelInd, Cc::RstInd});
         EXPECT_EQ(told[1].type, QVL_RESTART_IND_SENT);
       },
       channelGivenUp(5, 3)},
  };
  addSpans(std::size(roads));

  for (S16 span = 0; span < S16{std::size(roads)}; ++span) {
    const Road& road = roads[span];
    SCOPED_TRACE(road.name);
    road.run(span);
    expectQ931Alarms({road.report});
    EXPECT_EQ(linkState(span), kMissing);
    expectErrors({14181});

    advanceTicks(4 * kTicks);
    expectSent({}, {span});
    expectIndications({});
    expectQ931Alarms({});
  }
}

// A configuration of a member of an NFAS group while our RESTART of it awaits its acknowledgement
// ends the restart, which is given up as at its last T316: RETRIES_EXHAUSTED, and nothing more on
// the wire. It ended without a word, and the host never heard how its restart ended.
TEST_F(RestartAtDeletion, AConfigurationThatEndsOurRestartOfAMemberGivesItUp) {
  config.addNfasGroup({.variant = 1}, 2, false);
  for (SpanConfig& span : config.spans) {
    span.interface.t316 = timer(kTicks);
    span.interface.nmbRstRetry = 3;
  }
  bringUp();
  requestRestart(0, QVL_RESTART_CLASS_INTERFACE, groupMember(1));
  expectSent({"08 02 00 00 46 18 02 E8 81 79 01 86"});  // RESTART, interface 1
  advanceTicks(kTicks);
  expectSent({"08 02 00 00 46 18 02 E8 81 79 01 86"});  // again at T316
  expectQ931Alarms({});

  EXPECT_EQ(configureMember(config.spans[1].interface), kConfirmed);
  expectQ931Alarms({kRetriesExhausted});
  advanceTicks(4 * kTicks);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({});
}

}  // namespace
}  // namespace qvl::test
