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
constexpr U16 kMember = 2;        // the member's interface identifier
constexpr U16 kPrimarysSpan = 0;  // and that of the primary's own span

constexpr Alarm kLinkReleased{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED,
                              QVL_Q931_CAUSE_NONE};
constexpr Alarm kInterfaceUp{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE};
constexpr int kT316 = 50;  // shorter than T203, so that no poll comes between

// Each side's group, on a looped line, and the steps that the tests share.
class NfasGroups : public HostTest {
 protected:
  void addGroups(bool withBackup = true, S16 variant = QVL_Q931_VARIANT_1) {
    for (const Side side : {Side::Network, Side::User}) {
      config.addNfasGroup({.side = side, .variant = variant}, 3, withBackup);
    }
    for (SpanConfig& span : config.spans) {
      span.interface.t316 = timer(kT316);
      span.interface.nmbRstRetry = 3;
    }
    for (S16 span = 0; span < 3; ++span) {
      wire(span, {static_cast<S16>(span + 3)});
      wire(static_cast<S16>(span + 3), {span});
    }
  }

  // A call of the user's group, answered by the network's host, on channel `number` of the member,
  // or of the span of the interface `on`.
  std::pair<TestCall, TestCall> answeredCall(U8 number, U16 on = kMember) {
    ConEvnt setup = speechCall(primaryChannel(number, QVL_CHAN_EXCLUSIVE, on));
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

  // The D channel is unbound keeping its stable calls, which leaves its link to LAPD and the peer.
  void unbindKeepingStableCalls(S16 sapId) {
    const InCntrl unbind{.action = QVL_ACTION_UNBIND,
                         .subAction = QVL_SUBACTION_ELEMENT,
                         .sapId = sapId,
                         .keepCalls = QVL_Q931_KEEP_STABLE_CALLS};
    EXPECT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  }

  // The D channel's interface is deleted.
  void deleteDChannel(S16 sapId) {
    EXPECT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_DELETE,
                                               .subAction = QVL_SUBACTION_ELEMENT,
                                               .sapId = sapId}),
              kConfirmed);
  }

  // The I frames that the span sent, without the polls and acknowledgements between them.
  std::vector<std::string> informationFrames(S16 span) {
    std::vector<std::string> sent;
    for (const Octets& frame : takeFrames(span)) {
      if ((frame.at(2) & 1) == 0) sent.push_back(toHex(frame));
    }
    return sent;
  }

  // The callbacks of one side's SAP.
  std::vector<Indication> heardOn(S16 sap) {
    return indications.take([&](const Indication& one) { return one.suId == sap; });
  }
};

// Which side deletes its primary: the network's (span 0) or the user's (span 3).
class NfasDeletion : public NfasGroups, public ::testing::WithParamInterface<Side> {
 protected:
  void SetUp() override {
    addGroups();
    bringUpLooped();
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

  // The side that releases its primary restarts the member first, and the peer's RESTART
  // ACKNOWLEDGE is lost; then the release moves the group to the backups, where T316 repeats the
  // RESTART, and a call of the user's group on the member reaches the network's host.
  void restartTheMemberUnansweredThenSwitchOver(U8 action) {
    const bool byNetwork = GetParam() == Side::Network;
    const S16 released = byNetwork ? kNetworkPrimary : kUserPrimary;
    const S16 peers = byNetwork ? kUserPrimary : kNetworkPrimary;
    const S16 backup = byNetwork ? kNetworkBackup : kUserBackup;
    const S16 peersBackup = byNetwork ? kUserBackup : kNetworkBackup;
    // RESTART of the member (interface 2, class single interface) and its acknowledgement
    const std::string restart = "08 02 00 00 46 18 02 E8 82 79 01 86";
    const std::string restartAck = "08 02 80 00 4E 18 02 E8 82 79 01 86";
    // The first octet of a command from the restarting side, and of one from its peer
    const std::string command = byNetwork ? "02 " : "00 ";
    const std::string peersCommand = byNetwork ? "00 " : "02 ";

    IeChnlId member = primaryChannel(0, QVL_CHAN_EXCLUSIVE, kMember);
    member.infoChanSel = token(QVL_CHAN_SEL_NONE);
    member.chanType = member.nmbMap = member.codingStd = {};
    member.chanNmbSlotMap = {};
    wire(peers, {});  // what the peer's primary sends is lost
    requestRestart(released, QVL_RESTART_CLASS_INTERFACE, member);
    advanceTicks(1);
    expectFrames({command + "01 00 00 " + restart}, released);  // I frame 0
    // Lost: the RR that takes it, and the acknowledgement in the peer's I frame 0
    expectFrames({command + "01 01 02", peersCommand + "01 00 02 " + restartAck}, peers);
    wire(peers, {released});

    EXPECT_EQ(
        control(QVL_ELMNT_DLSAP,
                InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = released}),
        kConfirmed);
    // DISC, and the peer's UA, a response: C/R as in the restarting side's commands
    expectFrames({command + "01 53"}, released);
    expectFrames({command + "01 73"}, peers);
    expectFrames({}, backup);
    expectFrames({}, peersBackup);
    // The peer's host hears the restart, and each side's that its backup is active
    const std::vector<Indication> peersHeard = heardOn(peers);
    ASSERT_EQ(peersHeard.size(), 2U);
    EXPECT_EQ(peersHeard[0].kind, Cc::RstInd);
    EXPECT_EQ(peersHeard[0].type, QVL_RESTART_IND_INTERFACE);
    for (const auto& [activated, sap] :
         {std::pair{peersHeard[1], peers}, std::pair{expectIndication(Cc::RstCfm), released}}) {
      SCOPED_TRACE(sap);
      EXPECT_EQ(activated.kind, Cc::RstCfm);
      EXPECT_EQ(activated.suId, sap);
      EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
      EXPECT_EQ(activated.dChan, sap + 1);
    }
    expectQ931Alarms({kLinkReleased});

    advanceTicks(kT316 - 2);
    expectFrames({}, backup);
    expectIndications({});
    advanceTicks(1);
    // The RESTART again in the backup's I frame 0, the peer's RR, its acknowledgement in its I
    // frame 0, and the RR that takes it
    expectFrames({command + "01 00 00 " + restart, peersCommand + "01 01 02"}, backup);
    expectFrames({command + "01 01 02", peersCommand + "01 00 02 " + restartAck}, peersBackup);
    const std::vector<Indication> heard = expectIndications({Cc::RstInd, Cc::RstCfm});
    EXPECT_EQ(heard[0].suId, peers);
    EXPECT_EQ(heard[0].type, QVL_RESTART_IND_INTERFACE);
    EXPECT_EQ(heard[1].suId, released);
    EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_UP);
    EXPECT_EQ(heard[1].dChan, backup);
    expectQ931Alarms({kInterfaceUp});

    ConEvnt setup = speechCall(primaryChannel(1, QVL_CHAN_EXCLUSIVE, kMember));
    setup.bearCap[0] = speechBearer(QVL_L1_PROTOCOL_G711_ULAW);
    // Through a SAP that the deletion leaves
    placeCall(setup, {action == QVL_ACTION_DELETE ? kUserBackup : kUserPrimary});
    const Indication offered = expectIndication(Cc::ConInd);
    EXPECT_EQ(offered.suId, kNetworkPrimary);
    auto proceeding = withChannel<CnStEvnt>(offered.as<ConEvnt>().chnlId);
    callOf(offered).progress(QVL_MSG_CALL_PROCEEDING, proceeding);
    EXPECT_EQ(expectIndication(Cc::CnStInd).suId, kUserPrimary);
    // SETUP (sending complete, speech, G.711 u-law, channel 1 of interface 2 exclusive, called
    // number 1234) in the user's I frame 1, the RR that takes it, CALL PROCEEDING in the network's
    // I frame 1, and its RR
    expectFrames({"00 01 02 02 08 02 00 01 05 A1 04 03 80 90 A2 18 04 E9 82 83 81 "
                  "70 05 81 31 32 33 34",
                  "02 01 01 04"},
                 kUserBackup);
    expectFrames({"00 01 01 04", "02 01 02 04 08 02 80 01 02 18 04 E9 82 83 81"}, kNetworkBackup);
    expectFrames({}, kNetworkPrimary);
    expectFrames({}, kUserPrimary);
  }

  // The steps of the tests below, with the call on channel 1 of the interface `on`.
  void followTheGroupWithAKeptCall(U16 on) {
    const bool byNetwork = GetParam() == Side::Network;
    const S16 unbound = byNetwork ? kNetworkPrimary : kUserPrimary;
    const S16 peers = byNetwork ? kUserPrimary : kNetworkPrimary;
    const auto [caller, called] = answeredCall(1, on);
    const TestCall& ours = byNetwork ? called : caller;
    const TestCall& theirs = byNetwork ? caller : called;
    unbindKeepingStableCalls(unbound);
    deleteDChannel(unbound);
    const Indication activated = expectIndication(Cc::RstCfm);
    EXPECT_EQ(activated.suId, unbound);
    EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(activated.dChan, unbound + 1);
    for (const S16 span : {kNetworkPrimary, kNetworkBackup, kUserPrimary, kUserBackup}) {
      expectFrames({}, span);
    }

    // The peer's T203 poll on the deleted primary (RR, P = 1) goes unanswered, and so do its SABMEs
    // (P = 1) once N200 polls have gone; then it makes its backup active.
    advanceTicks(200);
    const std::string poll = byNetwork ? "00 01 01 07" : "02 01 01 05";
    const std::string sabme = byNetwork ? "00 01 7F" : "02 01 7F";
    expectFrames({poll, poll, poll, poll, sabme, sabme, sabme, sabme}, peers);
    expectFrames({}, unbound);
    takeFrames(kNetworkBackup);  // the standbys' own polls, answered
    takeFrames(kUserBackup);
    const std::vector<Indication> peersHeard = heardOn(peers);
    ASSERT_EQ(peersHeard.size(), 1U);
    EXPECT_EQ(peersHeard[0].kind, Cc::RstCfm);
    EXPECT_EQ(peersHeard[0].type, QVL_RESTART_CFM_ACTIVATED);
    clearRecords();
    clearOnTheBackups(ours, theirs, GetParam());
  }

  // The answered call, once both groups are on their backups, is cleared by the host of the side
  // `clearing` and released by the other's. On the backups' link: DISCONNECT (normal clearing) in
  // the clearing side's I frame 0, the RR that takes it, RELEASE in the other's I frame 0, its RR,
  // RELEASE COMPLETE in the clearing side's I frame 1, and its RR.
  void clearOnTheBackups(const TestCall& clearer, const TestCall& other, Side clearing) {
    const bool byNetwork = clearing == Side::Network;
    const S16 clearersPrimary = byNetwork ? kNetworkPrimary : kUserPrimary;
    const S16 othersPrimary = byNetwork ? kUserPrimary : kNetworkPrimary;
    clearer.disconnect();
    const Indication disconnected = expectIndication(Cc::DiscInd);
    EXPECT_EQ(disconnected.suId, othersPrimary);
    EXPECT_EQ(disconnected.cause(), QVL_CAUSE_NORMAL_CLEARING);
    other.release();
    const std::vector<Indication> released = expectIndications({Cc::RelInd, Cc::RelInd});
    EXPECT_EQ(released[0].suId, clearersPrimary);
    EXPECT_EQ(released[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
    EXPECT_EQ(released[1].suId, othersPrimary);
    if (byNetwork) {
      expectFrames({"02 01 00 00 08 02 80 01 45 08 02 80 90", "00 01 01 02",
                    "02 01 02 02 08 02 80 01 5A 08 02 82 90"},
                   kNetworkBackup);
      expectFrames({"02 01 01 02", "00 01 00 02 08 02 00 01 4D 08 02 80 90", "02 01 01 04"},
                   kUserBackup);
    } else {
      expectFrames({"00 01 00 00 08 02 00 01 45 08 02 80 90", "02 01 01 02",
                    "00 01 02 02 08 02 00 01 5A 08 02 80 90"},
                   kUserBackup);
      expectFrames({"00 01 01 02", "02 01 00 02 08 02 80 01 4D 08 02 80 90", "00 01 01 04"},
                   kNetworkBackup);
    }
    expectFrames({}, kNetworkPrimary);
    expectFrames({}, kUserPrimary);
    EXPECT_TRUE(isVacant());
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

  deleteDChannel(deleted);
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
  clearOnTheBackups(caller, called, Side::User);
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

// The restarting side's RESTART of the member, its acknowledgement lost, then that side's active
// primary disabled or deleted: the member's restart goes on under T316, which repeats the RESTART
// on the backup, now active, where it is acknowledged, and the member takes calls again. After a
// deletion, handing the group to the backup stopped the T316: the RESTART was never repeated, and
// the member's restart never ended.
TEST_P(NfasDeletion, AMembersRestartUnansweredAtASwitchOverByDisablingIsRepeatedOnTheBackup) {
  restartTheMemberUnansweredThenSwitchOver(QVL_ACTION_DISABLE);
}

TEST_P(NfasDeletion, AMembersRestartUnansweredAtASwitchOverByDeletionIsRepeatedOnTheBackup) {
  restartTheMemberUnansweredThenSwitchOver(QVL_ACTION_DELETE);
}

// One side unbinds its active primary keeping its stable calls, which leaves the link to LAPD and
// the peer, and its host then clears the member's call: the clearing is refused and the call
// stands until the primary is bound again, when it is cleared on both sides. It was ended towards
// the host with cause 111 and nothing went out: the peer kept the call, and its channel, for good.
TEST_P(NfasDeletion, ACallKeptByAnUnbindIsClearedWithThePeerOnceBoundAgain) {
  const bool byNetwork = GetParam() == Side::Network;
  const S16 unbound = byNetwork ? kNetworkPrimary : kUserPrimary;
  const S16 peers = byNetwork ? kUserPrimary : kNetworkPrimary;
  const auto [caller, called] = answeredCall(1);
  const TestCall& ours = byNetwork ? called : caller;
  unbindKeepingStableCalls(unbound);

  ours.disconnect();
  const Indication refused = expectIndication(Cc::StaCfm);
  EXPECT_EQ(refused.suId, unbound);
  EXPECT_EQ(refused.cause(), QVL_CAUSE_PROTOCOL_ERROR);
  for (const S16 span : {kNetworkPrimary, kNetworkBackup, kUserPrimary, kUserBackup}) {
    expectFrames({}, span);
  }

  EXPECT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_BIND,
                                             .subAction = QVL_SUBACTION_ELEMENT,
                                             .sapId = unbound}),
            kConfirmed);
  // The user compares its state of the call with the network's, as on any link that comes up:
  // STATUS (normal, unspecified; Active) in its I frame 2, and the network's RR
  if (!byNetwork) {
    expectFrames({"00 01 04 06 08 02 00 01 7D 08 02 80 9F 14 01 0A"}, unbound);
    expectFrames({"00 01 01 06"}, peers);
  }
  for (const S16 span : {kNetworkPrimary, kNetworkBackup, kUserPrimary, kUserBackup}) {
    expectFrames({}, span);
  }
  clearRecords();
  ours.disconnect();
  EXPECT_EQ(expectIndication(Cc::DiscInd).suId, peers);
  // DISCONNECT (normal clearing), in the network's or the user's I frame 3, and the peer's RR
  // that takes it
  if (byNetwork) {
    expectFrames({"02 01 06 04 08 02 80 01 45 08 02 80 90"}, unbound);
    expectFrames({"02 01 01 08"}, peers);
  } else {
    expectFrames({"00 01 06 06 08 02 00 01 45 08 02 80 90"}, unbound);
    expectFrames({"00 01 01 08"}, peers);
  }
  expectFrames({}, kNetworkBackup);
  expectFrames({}, kUserBackup);
}

// One side unbinds its standby D channel while a call runs on the standby's span. The call ends
// towards that side's host alone, with cause 41, and nothing goes out: the peer's call stands on
// the active D channel until its host clears it, and its DISCONNECT is answered with RELEASE
// COMPLETE, cause 81, for a call this side no longer has, which ends it there too.
TEST_P(NfasDeletion, ACallOnTheStandbysSpanEndsAtItsUnbindHereAndAtThePeersClearingThere) {
  const bool byNetwork = GetParam() == Side::Network;
  const S16 unbound = byNetwork ? kNetworkBackup : kUserBackup;
  const S16 peers = byNetwork ? kUserPrimary : kNetworkPrimary;
  const auto [caller, called] = answeredCall(1, 1);
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_UNBIND,
                                             .subAction = QVL_SUBACTION_ELEMENT,
                                             .sapId = unbound}),
            kConfirmed);
  const Indication ended = expectIndication(Cc::RelInd);
  EXPECT_EQ(ended.suId, byNetwork ? kNetworkPrimary : kUserPrimary);
  EXPECT_EQ(ended.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  for (const S16 span : {kNetworkPrimary, kNetworkBackup, kUserPrimary, kUserBackup}) {
    expectFrames({}, span);
  }

  (byNetwork ? caller : called).disconnect();
  const Indication released = expectIndication(Cc::RelInd);
  EXPECT_EQ(released.suId, peers);
  EXPECT_EQ(released.cause(), QVL_CAUSE_INVALID_CALL_REFERENCE);
  // DISCONNECT (normal clearing) in the user's I frame 2 or the network's I frame 3, the RR that
  // takes it, RELEASE COMPLETE (invalid call reference value, from the public network or from the
  // user) in the network's I frame 3 or the user's I frame 2, and its RR
  if (byNetwork) {
    expectFrames({"00 01 04 06 08 02 00 01 45 08 02 80 90", "02 01 01 08"}, kUserPrimary);
    expectFrames({"00 01 01 06", "02 01 06 06 08 02 80 01 5A 08 03 02 80 D1"}, kNetworkPrimary);
  } else {
    expectFrames({"02 01 06 04 08 02 80 01 45 08 02 80 90", "00 01 01 06"}, kNetworkPrimary);
    expectFrames({"02 01 01 08", "00 01 04 08 08 02 00 01 5A 08 03 00 80 D1"}, kUserPrimary);
  }
  expectFrames({}, kNetworkBackup);
  expectFrames({}, kUserBackup);
  EXPECT_TRUE(isVacant());
}

// One side unbinds its active primary keeping its stable calls, and then deletes it while the
// backup is up as the standby: the backup takes the group over with the call, as from a deleted
// active D channel, and the primary goes at once. The peer makes its own backup active once its
// T203 poll on the primary goes unanswered, and the call stands there too, so the clearing of our
// host reaches the peer's. Left on the deleted primary, the call waited for our host, whose
// clearing ended it here alone, with cause 111, while it stood at the peer until its own host
// cleared it. The call is on a member's channel, or on one of the primary's own span, which
// stays for it.
TEST_P(NfasDeletion, ACallKeptByAnUnbindGoesOverToTheBackupWhenItsDChannelIsDeleted) {
  followTheGroupWithAKeptCall(kMember);
}

TEST_P(NfasDeletion, ACallKeptByAnUnbindOnTheDeletedDChannelsSpanGoesOverToTheBackup) {
  followTheGroupWithAKeptCall(kPrimarysSpan);
}

// One side unbinds its active primary keeping its stable calls, and then deletes it, and its host
// clears the call at once over the backup. The peer's D channel there is still its standby, which
// carries no call (Q.931 Annex F), so the DISCONNECT is dropped with the alarm of a message that a
// standby does not take, and the peer's host hears nothing. The peer makes its backup active once
// its T203 poll on the deleted primary goes unanswered, and the RELEASE that T305 sends then ends
// the call on both sides.
TEST_P(NfasDeletion, ADisconnectThatThePeersStandbyDropsIsFollowedByTheReleaseAtT305) {
  const bool byNetwork = GetParam() == Side::Network;
  const S16 unbound = byNetwork ? kNetworkPrimary : kUserPrimary;
  const S16 peers = byNetwork ? kUserPrimary : kNetworkPrimary;
  const S16 ourBackup = unbound + 1;
  const S16 peersBackup = peers + 1;
  const auto [caller, called] = answeredCall(1);
  unbindKeepingStableCalls(unbound);
  deleteDChannel(unbound);
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_ACTIVATED);

  (byNetwork ? called : caller).disconnect();
  // DISCONNECT (normal clearing) in our backup's I frame 0
  EXPECT_THAT(informationFrames(ourBackup),
              ::testing::ElementsAre(byNetwork ? "02 01 00 00 08 02 80 01 45 08 02 80 90"
                                               : "00 01 00 00 08 02 00 01 45 08 02 80 90"));
  EXPECT_THAT(informationFrames(peersBackup), ::testing::IsEmpty());
  expectQ931Alarms(
      {{QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_LOWER_PRIMITIVE, QVL_Q931_CAUSE_INVALID_MESSAGE}});
  expectIndications({});

  advanceTicks(200);
  const std::vector<Indication> switched = heardOn(peers);
  ASSERT_EQ(switched.size(), 1U);
  EXPECT_EQ(switched[0].kind, Cc::RstCfm);
  EXPECT_EQ(switched[0].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(switched[0].dChan, peersBackup);
  frames.take();
  q931Alarms.take();

  advanceTicks(100);
  // RELEASE with the DISCONNECT's cause and cause 102 (recovery on timer expiry, "305") in our
  // backup's I frame 1, and RELEASE COMPLETE in the peer's I frame 0
  EXPECT_THAT(informationFrames(ourBackup),
              ::testing::ElementsAre(
                  byNetwork ? "02 01 02 00 08 02 80 01 4D 08 02 80 90 08 05 82 E6 33 30 35"
                            : "00 01 02 00 08 02 00 01 4D 08 02 80 90 08 05 80 E6 33 30 35"));
  EXPECT_THAT(informationFrames(peersBackup),
              ::testing::ElementsAre(byNetwork ? "00 01 00 04 08 02 00 01 5A 08 02 80 90"
                                               : "02 01 00 04 08 02 80 01 5A 08 02 82 90"));
  // Our host began the clearing, and the RELEASE COMPLETE that answers our RELEASE ends it with no
  // Cause of its own, as after a release request; the peer's host hears the DISCONNECT's cause.
  const std::vector<Indication> ours = heardOn(unbound);
  ASSERT_EQ(ours.size(), 1U);
  EXPECT_EQ(ours[0].kind, Cc::RelInd);
  EXPECT_EQ(ours[0].cause(), -1);
  const std::vector<Indication> theirs = heardOn(peers);
  ASSERT_EQ(theirs.size(), 1U);
  EXPECT_EQ(theirs[0].kind, Cc::RelInd);
  EXPECT_EQ(theirs[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_TRUE(isVacant());
}

// Each side's primary lets one I frame out at a time (k 1).
class NfasDeletionInOneFrameWindow : public NfasDeletion {
 protected:
  void SetUp() override {
    addGroups();
    config.spans[kNetworkPrimary].lapdSap.k = 1;
    config.spans[kUserPrimary].lapdSap.k = 1;
    bringUpLooped();
  }
};

// One side disables its active primary while two calls run on the primary's own span, whose
// channels go with its D channel: each call's RELEASE COMPLETE goes out before the DISC, the second
// as the peer's RR opens the window. The release discarded what the window held back: the peer
// heard of the first call's end alone, and kept the second for good.
TEST_P(NfasDeletionInOneFrameWindow, TheDisabledPrimarySendsTheClearingOfEachCallOfItsSpan) {
  const bool byNetwork = GetParam() == Side::Network;
  const S16 disabled = byNetwork ? kNetworkPrimary : kUserPrimary;
  const S16 peers = byNetwork ? kUserPrimary : kNetworkPrimary;
  answeredCall(1, 0);
  answeredCall(2, 0);

  EXPECT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_DISABLE,
                                             .subAction = QVL_SUBACTION_ELEMENT,
                                             .sapId = disabled}),
            kConfirmed);
  // Each call has taken 3 I frames from the network and 2 from the user. RELEASE COMPLETE of call
  // references 1 and 2, temporary failure (41) from the public network or from the user, in I
  // frames 6 and 7 of the network or 4 and 5 of the user, each taken by the peer's RR; then DISC
  // and the peer's UA.
  if (byNetwork) {
    expectFrames({"02 01 0C 08 08 02 80 01 5A 08 02 82 A9",
                  "02 01 0E 08 08 02 80 02 5A 08 02 82 A9", "02 01 53"},
                 disabled);
    expectFrames({"02 01 01 0E", "02 01 01 10", "02 01 73"}, peers);
  } else {
    expectFrames({"00 01 08 0C 08 02 00 01 5A 08 02 80 A9",
                  "00 01 0A 0C 08 02 00 02 5A 08 02 80 A9", "00 01 53"},
                 disabled);
    expectFrames({"00 01 01 0A", "00 01 01 0C", "00 01 73"}, peers);
  }
  expectFrames({}, kNetworkBackup);
  expectFrames({}, kUserBackup);
  for (const S16 sap : {kNetworkPrimary, kUserPrimary}) {
    SCOPED_TRACE(sap);
    const std::vector<Indication> heard = heardOn(sap);
    ASSERT_EQ(heard.size(), 3U);
    for (const U32 call : {0U, 1U}) {
      EXPECT_EQ(heard[call].kind, Cc::RelInd);
      EXPECT_EQ(heard[call].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
    }
    EXPECT_EQ(heard[2].kind, Cc::RstCfm);
    EXPECT_EQ(heard[2].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(heard[2].dChan, sap + 1);
  }
  expectQ931Alarms({kLinkReleased});
  EXPECT_TRUE(isVacant());
}

// Each side's group has no backup: span 1, like span 2, is a member.
class NfasDeletionWithoutBackup : public NfasDeletion {
 protected:
  void SetUp() override {
    addGroups(false);
    bringUpLooped();
  }
};

// One side unbinds its primary keeping its stable calls, and then deletes it. No D channel is left
// to carry the member's call, which holds the primary: its host's clearing ends it here alone, with
// cause 111 as for any call without a link, and the primary goes with it. Refused while the
// primary waited for a bind that could not come, the call and its D channel stayed for good. Until
// then the primary cannot be configured again: confirmed, that configuration went with it.
TEST_P(NfasDeletionWithoutBackup, ACallKeptByAnUnbindEndsHereWhenItsDChannelIsDeleted) {
  const bool byNetwork = GetParam() == Side::Network;
  const S16 unbound = byNetwork ? kNetworkPrimary : kUserPrimary;
  const auto [caller, called] = answeredCall(1);
  unbindKeepingStableCalls(unbound);
  deleteDChannel(unbound);
  EXPECT_EQ(configure(config.spans[unbound].interface), refused(QVL_REASON_INVALID_SAP));
  expectErrors({14213});
  expectIndications({});

  (byNetwork ? called : caller).disconnect();
  const Indication ended = expectIndication(Cc::RelInd);
  EXPECT_EQ(ended.suId, unbound);
  EXPECT_EQ(ended.cause(), QVL_CAUSE_PROTOCOL_ERROR);
  expectFrames({}, kNetworkPrimary);
  expectFrames({}, kUserPrimary);
  EXPECT_EQ(configure(config.spans[unbound].interface), kConfirmed);
}

// Groups of the variants that activate a D channel with SERVICE: variant 6 announces its D channel
// without the interface identifier, and variant 18 has its own protocol discriminator.
struct ServiceVariant {
  S16 variant;
  std::string service;  // SERVICE, in service, for the network's backup D channel
  std::string acknowledgement;
};

class NfasDeletionWithService : public NfasGroups,
                                public ::testing::WithParamInterface<ServiceVariant> {
 protected:
  void SetUp() override {
    addGroups(true, GetParam().variant);
    // Variant 6 brings its group up with a RESTART of all interfaces.
    if (GetParam().variant == 6) {
      for (SpanConfig& span : config.spans) span.interface.rstOpt = 1;
    }
    bringUpLooped();
  }
};

// The network's host unbinds its active primary keeping its stable calls, and then deletes it
// while the backup is up as the standby. The backup announces itself with SERVICE, and the peer's
// standby takes over at once: the peer releases its primary as it makes way, acknowledges, and
// reports the switch-over, and the call goes on over the backups without waiting for the peer's
// T203 poll on the deleted D channel. The peer asks for its primary again at once, as its standby,
// and its SABME reaches the deleted primary ahead of the acknowledgement that lets that go, or
// after it, as the two spans happen to carry them. The line holds the acknowledgement back here
// until the SABME has been answered: the deleted primary, released by the peer, refuses it with
// DM, and goes once the acknowledgement comes.
TEST_P(NfasDeletionWithService, ACallKeptByAnUnbindGoesOverAtOnceWithTheBackupsService) {
  const ServiceVariant& row = GetParam();
  const auto [caller, called] = answeredCall(1);
  unbindKeepingStableCalls(kNetworkPrimary);
  settle();
  wire(kUserBackup, {});
  deleteDChannel(kNetworkPrimary);
  // SERVICE in the network backup's I frame 0; the user's RR and the acknowledgement in its I
  // frame 0, both held back
  expectFrames({"02 01 00 00 " + row.service}, kNetworkBackup);
  const std::vector<Octets> heldBack = takeFrames(kUserBackup);
  std::vector<std::string> held;
  for (const Octets& frame : heldBack) held.push_back(toHex(frame));
  EXPECT_THAT(held, ::testing::ElementsAre("02 01 01 02", "00 01 00 02 " + row.acknowledgement));
  // The user's DISC for its primary and our UA, F = 1; then its SABME, P = 1, as for its standby,
  // and our DM, F = 1
  expectFrames({"00 01 53", "00 01 7F"}, kUserPrimary);
  expectFrames({"00 01 73", "00 01 1F"}, kNetworkPrimary);

  for (const Octets& frame : heldBack) injectFrame(kNetworkBackup, frame);
  settle();
  wire(kUserBackup, {kNetworkBackup});
  expectFrames({"00 01 01 02"}, kNetworkBackup);  // the RR that takes the acknowledgement
  const std::vector<Indication> peers = heardOn(kUserPrimary);
  ASSERT_EQ(peers.size(), 2U);
  EXPECT_EQ(peers[0].kind, Cc::SrvInd);
  EXPECT_EQ(peers[0].dChan, kUserBackup);
  EXPECT_EQ(peers[1].kind, Cc::RstCfm);
  EXPECT_EQ(peers[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(peers[1].dChan, kUserBackup);
  const std::vector<Indication> ours = heardOn(kNetworkPrimary);
  ASSERT_EQ(ours.size(), 1U);
  EXPECT_EQ(ours[0].kind, Cc::SrvCfm);
  EXPECT_EQ(ours[0].dChan, kNetworkBackup);
  expectQ931Alarms({kLinkReleased});  // the user's primary, released by its side

  called.disconnect();
  EXPECT_EQ(expectIndication(Cc::DiscInd).suId, kUserPrimary);
  caller.release();
  const std::vector<Indication> released = expectIndications({Cc::RelInd, Cc::RelInd});
  EXPECT_EQ(released[0].suId, kNetworkPrimary);
  EXPECT_EQ(released[1].suId, kUserPrimary);
  // DISCONNECT (normal clearing) in the network's I frame 1, RELEASE in the user's I frame 1,
  // RELEASE COMPLETE in the network's I frame 2, each taken by an RR
  expectFrames({"02 01 02 02 08 02 80 01 45 08 02 80 90", "00 01 01 04",
                "02 01 04 04 08 02 80 01 5A 08 02 82 90"},
               kNetworkBackup);
  expectFrames({"02 01 01 04", "00 01 02 04 08 02 00 01 4D 08 02 80 90", "02 01 01 06"},
               kUserBackup);
  expectFrames({}, kNetworkPrimary);
  EXPECT_TRUE(isVacant());
}

INSTANTIATE_TEST_SUITE_P(, NfasDeletionWithService,
                         ::testing::Values(ServiceVariant{4, "03 02 00 00 0F 01 01 C0 18 02 EC 81",
                                                          "03 02 80 00 07 01 01 C0 18 02 EC 81"},
                                           ServiceVariant{6, "03 02 00 00 0F 01 01 C0 18 01 AC",
                                                          "03 02 80 00 07 01 01 C0 18 01 AC"},
                                           ServiceVariant{18, "43 02 00 00 0F 01 01 C0 18 02 EC 81",
                                                          "43 02 80 00 07 01 01 C0 18 02 EC 81"}),
                         [](const auto& row) {
                           return "Variant" + std::to_string(row.param.variant);
                         });

INSTANTIATE_TEST_SUITE_P(, NfasDeletionWithoutBackup, ::testing::Values(Side::Network, Side::User),
                         [](const auto& row) {
                           return row.param == Side::Network ? "ByTheNetwork" : "ByTheUser";
                         });

INSTANTIATE_TEST_SUITE_P(, NfasDeletionInOneFrameWindow,
                         ::testing::Values(Side::Network, Side::User), [](const auto& row) {
                           return row.param == Side::Network ? "ByTheNetwork" : "ByTheUser";
                         });

INSTANTIATE_TEST_SUITE_P(, NfasDeletion, ::testing::Values(Side::Network, Side::User),
                         [](const auto& row) {
                           return row.param == Side::Network ? "ByTheNetwork" : "ByTheUser";
                         });

}  // namespace
}  // namespace qvl::test
