// Deleting or disabling an NFAS group's active D channel while calls run, with both groups ours on
// a looped line: what each side's host hears and what goes over each span.
#include "support/call_inspection.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

// Each side's group: the primary's span, the backup's and a member's. Span n faces span n + 3.
constexpr S16 kNetworkPrimary = 0;
constexpr S16 kNetworkBackup = 1;
constexpr S16 kUserPrimary = 3;
constexpr S16 kUserBackup = 4;
constexpr U16 kMember = 2;  // the member's interface identifier

constexpr Alarm kLinkReleased{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED,
                              QVL_Q931_CAUSE_NONE};

// Which side deletes its primary: the network's (span 0) or the user's (span 3).
class NfasDeletion : public HostTest, public ::testing::WithParamInterface<Side> {
 protected:
  void SetUp() override {
    for (const Side side : {Side::Network, Side::User}) {
      config.addNfasGroup({.side = side, .variant = QVL_Q931_VARIANT_1}, 3, true);
    }
    for (S16 span = 0; span < 3; ++span) {
      wire(span, {static_cast<S16>(span + 3)});
      wire(static_cast<S16>(span + 3), {span});
    }
    bringUpLooped();
  }

  // A call of the user's group, answered by the network's host, on channel `number` of the member.
  std::pair<TestCall, TestCall> answeredCall(U8 number) {
    ConEvnt setup = speechCall(primaryChannel(number, QVL_CHAN_EXCLUSIVE, kMember));
    setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    const TestCall caller = placeCall(setup, {kUserPrimary});
    const Indication offered = expectIndication(Cc::ConInd);
    const TestCall called = callOf(offered);
    auto proceeding = withChannel<CnStEvnt>(offered.as<ConEvnt>().chnlId);
    called.progress(QVL_MSG_CALL_PROCEEDING, proceeding);
    called.progress(QVL_MSG_ALERTING);
    called.answer();
    expectIndications({Cc::CnStInd, Cc::CnStInd, Cc::ConCfm});
    clearRecords();
    return {caller, called};
  }

  // A call of the user's group on channel `number` of the member, which the network's host has
  // answered with CALL PROCEEDING alone.
  TestCall proceedingCall(U8 number) {
    ConEvnt setup = speechCall(primaryChannel(number, QVL_CHAN_EXCLUSIVE, kMember));
    setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    const TestCall caller = placeCall(setup, {kUserPrimary});
    const Indication offered = expectIndication(Cc::ConInd);
    auto proceeding = withChannel<CnStEvnt>(offered.as<ConEvnt>().chnlId);
    callOf(offered).progress(QVL_MSG_CALL_PROCEEDING, proceeding);
    expectIndications({Cc::CnStInd});
    clearRecords();
    return caller;
  }

  // The active primary of one side is disabled or deleted while a member's call has had CALL
  // PROCEEDING: its link is released, and each side ends the call towards its host alone, with
  // cause 41, before it makes the backup active.
  void switchOverWithACallProceeding(U8 action) {
    const bool byNetwork = GetParam() == Side::Network;
    const S16 released = byNetwork ? kNetworkPrimary : kUserPrimary;
    proceedingCall(1);

    EXPECT_EQ(
        control(QVL_ELMNT_DLSAP,
                InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = released}),
        kConfirmed);
    expectFrames({byNetwork ? "02 01 53" : "00 01 53"}, released);  // DISC
    expectFrames({byNetwork ? "02 01 73" : "00 01 73"}, byNetwork ? kUserPrimary : kNetworkPrimary);
    expectFrames({}, kNetworkBackup);
    expectFrames({}, kUserBackup);
    for (const S16 sap : {kNetworkPrimary, kUserPrimary}) {
      SCOPED_TRACE(sap);
      const std::vector<Indication> heard = heardOn(sap);
      ASSERT_EQ(heard.size(), 2U);
      EXPECT_EQ(heard[0].kind, Cc::RelInd);
      EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
      EXPECT_EQ(heard[1].kind, Cc::RstCfm);
      EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_ACTIVATED);
      EXPECT_EQ(heard[1].dChan, sap + 1);
    }
    expectQ931Alarms({kLinkReleased});
    EXPECT_TRUE(isVacant());
  }

  // The callbacks of one side's SAP.
  std::vector<Indication> heardOn(S16 sap) {
    return indications.take([&](const Indication& one) { return one.suId == sap; });
  }
};

// The active primary, deleted while a member's call runs, releases its link, and the peer, losing
// it, moves the group to its backup as we do. Left to go silently, it stayed the peer's active D
// channel until T203 ran out: the messages of the call went to a link that no longer listened,
// and one side's host kept the call for good.
TEST_P(NfasDeletion, TheActiveDChannelsDeletionMovesTheGroupOnBothSides) {
  const bool byNetwork = GetParam() == Side::Network;
  const S16 deleted = byNetwork ? kNetworkPrimary : kUserPrimary;
  const S16 peers = byNetwork ? kUserPrimary : kNetworkPrimary;
  const auto [caller, called] = answeredCall(1);

  EXPECT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_DELETE,
                                             .subAction = QVL_SUBACTION_ELEMENT,
                                             .sapId = deleted}),
            kConfirmed);
  // DISC as a command, and UA as a response, of each side: C/R is 1 from the network
  expectFrames({byNetwork ? "02 01 53" : "00 01 53"}, deleted);
  expectFrames({byNetwork ? "02 01 73" : "00 01 73"}, peers);
  expectFrames({}, kNetworkBackup);
  expectFrames({}, kUserBackup);
  for (const S16 sap : {kNetworkPrimary, kUserPrimary}) {
    SCOPED_TRACE(sap);
    const std::vector<Indication> heard = heardOn(sap);
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0].kind, Cc::RstCfm);
    EXPECT_EQ(heard[0].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(heard[0].dChan, sap + 1);
  }
  expectQ931Alarms({kLinkReleased});

  caller.disconnect();
  EXPECT_EQ(expectIndication(Cc::DiscInd).cause(), QVL_CAUSE_NORMAL_CLEARING);
  called.release();
  const std::vector<Indication> released = expectIndications({Cc::RelInd, Cc::RelInd});
  EXPECT_EQ(released[0].suId, kUserPrimary);
  EXPECT_EQ(released[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(released[1].suId, kNetworkPrimary);
  // On the backups' link: DISCONNECT (normal clearing) in I frame 0, the RR that takes it, RELEASE
  // in the network's I frame 0, its RR, RELEASE COMPLETE in I frame 1, and its RR.
  expectFrames({"00 01 00 00 08 02 00 01 45 08 02 80 90", "02 01 01 02",
                "00 01 02 02 08 02 00 01 5A 08 02 80 90"},
               kUserBackup);
  expectFrames({"00 01 01 02", "02 01 00 02 08 02 80 01 4D 08 02 80 90", "00 01 01 04"},
               kNetworkBackup);
  expectFrames({}, kNetworkPrimary);
  expectFrames({}, kUserPrimary);
  EXPECT_TRUE(isVacant());
}

// The peer takes the release as the loss of its link, and there a call that is not yet active does
// not survive it (Q.931 5.8.8). Where it went on here, across the switch-over, the network's call
// waited in Outgoing Call Proceeding for good, under no timer, and the user's waited for a T310
// that its host's word was never to stop.
TEST_P(NfasDeletion, ACallNotYetActiveEndsOnBothSidesAtASwitchOverByDisabling) {
  switchOverWithACallProceeding(QVL_ACTION_DISABLE);
}

TEST_P(NfasDeletion, ACallNotYetActiveEndsOnBothSidesAtASwitchOverByDeletion) {
  switchOverWithACallProceeding(QVL_ACTION_DELETE);
}

INSTANTIATE_TEST_SUITE_P(, NfasDeletion, ::testing::Values(Side::Network, Side::User),
                         [](const auto& row) {
                           return row.param == Side::Network ? "ByTheNetwork" : "ByTheUser";
                         });

}  // namespace
}  // namespace qvl::test
