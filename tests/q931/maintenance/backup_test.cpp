// An NFAS group whose signalling moves between its two D channels.
#include "q931/maintenance/backup.h"

#include <string>
#include <tuple>
#include <vector>

#include "interfaces/dat/dat.h"
#include "q931/core/door.h"
#include "q931/core/lookup.h"
#include "services/stack_lock.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

constexpr S16 kPrimary = 0;
constexpr S16 kBackup = 1;
constexpr int kT332I = 5;
constexpr int kTCon = 20;
constexpr int kTBnd = 20;
constexpr int kT200 = 10;
constexpr int kTDiscRetry = 20;  // the supervision of a release that we ask for

// SERVICE "in service" for the D channel of a span, and its acknowledgement.
std::string service(S16 span, const std::string& discriminator = "03") {
  return discriminator + " 02 00 00 0F 01 01 C0 18 02 EC 8" + std::to_string(span);
}
std::string serviceAck(S16 span, const std::string& discriminator = "03") {
  return discriminator + " 02 80 00 07 01 01 C0 18 02 EC 8" + std::to_string(span);
}

// RESTART of all interfaces and its acknowledgement.
const std::string kRestartOfAll = "08 02 00 00 46 79 01 87";
const std::string kRestartOfAllAck = "08 02 80 00 4E 79 01 87";
// SERVICE "in service" for the D channel without the interface identifier, as variant 6 announces
// its D channel, and its acknowledgement.
const std::string kAnnouncement = "03 02 00 00 0F 01 01 C0 18 01 AC";
const std::string kAnnouncementAck = "03 02 80 00 07 01 01 C0 18 01 AC";
// RESTART of the third span (interface 2) in the class of all interfaces, as variant 6 restarts
// one interface, and its acknowledgement.
const std::string kMemberRestart = "08 02 00 00 46 18 02 E8 82 79 01 87";
const std::string kMemberRestartAck = "08 02 80 00 4E 18 02 E8 82 79 01 87";
// SERVICE "out of service" for channel 5 of the third span (interface 2) and for channel 7 of the
// primary's, and their acknowledgements.
const std::string kMemberOut = "03 02 00 00 0F 01 01 C2 18 04 E9 82 83 85";
const std::string kMemberOutAck = "03 02 80 00 07 01 01 C2 18 04 E9 82 83 85";
const std::string kOwnOut = "03 02 00 00 0F 01 01 C2 18 04 E9 80 83 87";
const std::string kOwnOutAck = "03 02 80 00 07 01 01 C2 18 04 E9 80 83 87";

class Backup : public HostTest {
 protected:
  void addGroup(S16 variant, Side side = Side::Network) {
    config.addNfasGroup({.side = side, .variant = variant}, 3, true);
    for (const S16 span : {kPrimary, kBackup}) {
      config.spans[span].interface.nmbIntfSrvRetry = 1;
      config.spans[span].dataLinks[0].t332i = timer(kT332I);
    }
  }

  void bind(S16 span) {
    const InCntrl request{
        .action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = span};
    ASSERT_EQ(control(QVL_ELMNT_DLSAP, request), kConfirmed);
  }

  void prepare() {
    configureAll();
    peer(kPrimary).mode = peer(kBackup).mode = Q921Peer::Mode::Automatic;
    bindLapd();
    clearRecords();
  }

  // The primary is active and the backup's link is up. TCON is `tCon` ticks where that is given.
  void bringUpGroup(S16 variant = 4, Side side = Side::Network, bool withTCon = true,
                    int tCon = 0) {
    addGroup(variant, side);
    for (const S16 span : {kPrimary, kBackup}) {
      if (!withTCon) {
        config.spans[span].dataLinks[0].tCon = {};
      } else if (tCon != 0) {
        config.spans[span].dataLinks[0].tCon = timer(tCon);
      }
    }
    prepare();
    bind(kPrimary);
    if (variant == 4 || variant == 18) {
      const std::string discriminator = variant == 18 ? "43" : "03";
      expectSent({service(kPrimary, discriminator)});
      receive(serviceAck(kPrimary, discriminator));
    }
    bind(kBackup);
    ASSERT_TRUE(peer(kBackup).isEstablished());
    expectSent({}, {kBackup});
    clearRecords();
  }

  // The peer's call with that reference, through the D channel of `span`, on the channel of that
  // number of the span `channelsOf` (by default the third).
  TestCall takeCall(U8 reference, S16 span = kPrimary, S16 channelsOf = 2) {
    const std::string digit = std::to_string(reference);
    receive("08 02 00 0" + digit + "05 04 02 88 90 18 04 E9 8" + std::to_string(channelsOf) +
                " 83 8" + digit + "70 08 C1 35 35 35 31 32 33 34 A1",
            {span});
    const TestCall call = callOf(expectIndication(Cc::ConInd));
    call.progress(QVL_MSG_CALL_PROCEEDING,
                  withChannel<CnStEvnt>(primaryChannel(reference, QVL_CHAN_EXCLUSIVE, channelsOf)));
    return call;
  }

  TestCall activeCall(U8 reference, S16 span = kPrimary, S16 channelsOf = 2) {
    const TestCall call = takeCall(reference, span, channelsOf);
    call.answer();
    receive("08 02 00 0" + std::to_string(reference) + "0F", {span});  // CONNECT ACKNOWLEDGE
    clearRecords();
    return call;
  }

  // The host restarts the third span, a member of the group, as a whole interface through the
  // primary's D channel.
  static void requestRestartOfTheThirdSpan() { requestRestartOfSpan(2); }

  // The same for the span of that interface id.
  static void requestRestartOfSpan(U8 intfId) {
    IeChnlId span = primaryChannel(0, QVL_CHAN_EXCLUSIVE, intfId);
    span.infoChanSel = token(QVL_CHAN_SEL_NONE);
    span.chanType = span.nmbMap = span.codingStd = {};
    span.chanNmbSlotMap = {};
    requestRestart(kPrimary, QVL_RESTART_CLASS_INTERFACE, span);
  }

  // The host clears call reference 1 through the D channel of `span`, and the peer releases it.
  void clearCall(const TestCall& call, S16 span) {
    call.disconnect();
    // DISCONNECT, call reference 1 from the destination side, normal clearing (16)
    expectSent({"08 02 80 01 45 08 02 80 90"}, {span});
    receive("08 02 00 01 4D", {span});       // RELEASE
    expectSent({"08 02 80 01 5A"}, {span});  // RELEASE COMPLETE
    EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  }

  // The span's link goes, and the peer does not take it back for now.
  void lose(S16 span) { peer(span).drop(); }

  // From now on the call-control callbacks and the messages that Q.931 sends and takes in on either
  // D channel are also kept in one record, in the order in which Q.931 makes them: "RelInd", or
  // "1 sent: 43 02 ..." for a message through the D channel of span 1. The messages are those of
  // Q.931's traces, which come as it hands each to LAPD, where the peer hears it only once the
  // physical layer's thread has carried it. So Q.931 calls call control and the manager directly:
  // couple them so before the group is configured.
  void recordInOrder() {
    ASSERT_TRUE(config.couplings().q931ToCc && config.couplings().management);
    for (const S16 span : {kPrimary, kBackup}) {
      const InCntrl trace{.action = QVL_ACTION_ENABLE,
                          .subAction = QVL_SUBACTION_TRACE,
                          .sapId = span,
                          .trcLen = QVL_TRACE_WHOLE};
      ASSERT_EQ(control(QVL_ELMNT_DLSAP, trace), kConfirmed);
    }
    indications.hook = [this](const Indication& heard) {
      inOrder_.add(::testing::PrintToString(heard.kind));
    };
    q931Traces.hook = [this](const Trace<InTrc>& traced) {
      const bool sent = traced.record.evnt == QVL_Q931_TRACE_SENT;
      inOrder_.add(std::to_string(traced.record.sapId) + (sent ? " sent: " : " received: ") +
                   toHex(traced.octets));
    };
  }
  void expectInOrder(const std::vector<std::string>& expected, Where where = Where::current()) {
    const std::vector<std::string> actual = inOrder_.take();
    if (actual != expected) {
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "Expected: " << ::testing::PrintToString(expected)
          << "\n  Actual: " << ::testing::PrintToString(actual);
    }
  }

  // The messages to the peer through each D channel of the group.
  void expectSentOnEach(const Patterns& onPrimary, const Patterns& onBackup,
                        Where where = Where::current()) {
    expectSent(onPrimary, {kPrimary}, where);
    expectSent(onBackup, {kBackup}, where);
  }

  // Call control is told, by a restart confirm of the link-up type naming the D channel of `span`,
  // that its link is up or that a restart of interfaces sent on it is complete: the only callback;
  // or the one already taken among others.
  void expectLinkUp(S16 span, Where where = Where::current()) {
    expectLinkUp(expectIndication(Cc::RstCfm, where), span, where);
  }
  static void expectLinkUp(const Indication& told, S16 span, Where where = Where::current()) {
    const ::testing::ScopedTrace at(where.file_name(), static_cast<int>(where.line()), "link up");
    EXPECT_EQ(told.type, QVL_RESTART_CFM_LINK_UP);
    EXPECT_EQ(told.dChan, span);
  }

  // Our SABME, P = 1, asks for the link of `span` and the peer answers it with UA: the link is
  // up, with Q.931's alarm (2, 260, 285) and call control's restart confirm. The SABME is a
  // command: C/R 1 from the network side, 0 from the user side.
  void expectLinkEstablished(S16 span, Side side = Side::Network, Where where = Where::current()) {
    expectFrames({side == Side::User ? "00 01 7F" : "02 01 7F"}, span, where);
    const ::testing::ScopedTrace at(where.file_name(), static_cast<int>(where.line()), "link up");
    EXPECT_TRUE(peer(span).isEstablished());
    expectQ931Alarms({{2, 260, 285}}, where);
    expectLinkUp(span, where);
  }

  // A group of variant 4 whose primary, bound first, has sent its SERVICE and awaits the answer
  // when the backup is bound and up.
  void bindBothWhileThePrimaryAnnouncesItself() {
    addGroup(4);
    prepare();
    bind(kPrimary);
    expectSent({service(kPrimary)});
    bind(kBackup);
    ASSERT_TRUE(peer(kBackup).isEstablished());
    clearRecords();
  }

  // The host unbinds the backup, which carries the group while the primary waits as its standby:
  // nothing goes to the peer on either D channel, and call control is told nothing.
  void unbindTheActiveBackup() {
    const InCntrl unbind{
        .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kBackup};
    ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
    expectSentOnEach({}, {});
    expectIndications({});
  }

  // The backup carries the signalling after the primary's link was lost, and the primary, bound
  // again once the backup has taken over, is up and waits as its standby.
  void switchToTheBackupAndBack() {
    lose(kPrimary);
    expectSent({service(kBackup)}, {kBackup});
    peer(kPrimary).mode = Q921Peer::Mode::Automatic;
    receive(serviceAck(kBackup), {kBackup});
    const std::vector<Indication> told = expectIndications({Cc::SrvCfm, Cc::RstCfm});
    EXPECT_EQ(told[0].dChan, kBackup);
    expectLinkUp(told[1], kPrimary);
    ASSERT_TRUE(peer(kPrimary).isEstablished());
    expectSent({}, {kPrimary});
    clearRecords();
  }

  // The peer acknowledges the primary's SERVICE for the group, and the group's spans take its calls
  // on the primary again, with nothing repeated after.
  void expectTheGroupBackOnThePrimaryAt(const std::string& acknowledgement) {
    receive(acknowledgement, {kPrimary});
    EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
    takeCall(1, kPrimary);
    // CALL PROCEEDING with B channel 1 of the third span, exclusive
    expectSentOnEach({"08 02 80 01 02 18 04 E9 82 83 81"}, {});
    advanceTicks(2 * kT332I);
    expectSentOnEach({}, {});
    expectErrors({});
  }

  // The primary's link is lost with its line, and the backup takes the group over with SERVICE,
  // which the peer acknowledges. The primary, bound again as the standby, asks for its link.
  void takeOverWithServiceWhileThePrimaryAsksForItsLink() {
    lose(kPrimary);
    expectSent({service(kBackup)}, {kBackup});
    expectErrors({});
    receive(serviceAck(kBackup), {kBackup});
    EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
    // UA, F = 1, to the peer's DISC; SABME, P = 1
    expectFrames({"02 01 73", "00 01 7F"}, kPrimary);
  }

  // The host disables the D channel of `span` with its peer silent: our DISC, P = 1, goes out and
  // stays unanswered. `ours` opens our commands: 02 01 from the network side, 00 01 from the
  // user's.
  void disableUnanswered(S16 span, const std::string& ours = "02 01 ",
                         Where where = Where::current()) {
    peer(span).mode = Q921Peer::Mode::Silent;
    const InCntrl disable{
        .action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = span};
    const ::testing::ScopedTrace at(where.file_name(), static_cast<int>(where.line()), "disable");
    ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
    expectFrames({ours + "53"}, span, where);  // DISC, P = 1
  }
  // The same, and then the peer's UA, F = 1, ends the release: Q.931's alarm (2, 262, 0).
  void disableReleased(S16 span, const std::string& ours = "02 01 ",
                       Where where = Where::current()) {
    disableUnanswered(span, ours, where);
    receiveFrame(ours + "73", span);         // UA, F = 1
    expectQ931Alarms({{2, 262, 0}}, where);  // released
  }

  void deleteTheBackup() {
    const InCntrl deletion{
        .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kBackup};
    ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  }

  // A variant 4 group whose active backup, with an answered call, is deleted: the primary, its
  // standby, sends SERVICE, which the peer has not yet acknowledged. The frames on the backup's
  // span are taken.
  TestCall answeredCallOfADeletedActiveBackup() {
    bringUpGroup(4);
    switchToTheBackupAndBack();
    const TestCall call = activeCall(1, kBackup);
    deleteTheBackup();
    expectSent({service(kPrimary)}, {kPrimary});
    takeFrames(kBackup);
    return call;
  }

  // A variant 18 group with a short T316 and three repetitions, whose primary, bound and made
  // active by the peer, sends its RESTART of all interfaces; the backup is not yet bound.
  void activateVariant18Primary(int t316) {
    addGroup(18);
    for (SpanConfig& span : config.spans) {
      span.interface.t316 = timer(t316);
      span.interface.nmbRstRetry = 3;
    }
    prepare();
    bind(kPrimary);
    expectSent({service(kPrimary, "43")});
    receive(serviceAck(kPrimary, "43"));
    expectSent({kRestartOfAll});
  }

  // A variant 6 group whose D channels restart all interfaces as their links come up, with a
  // short T316 and three repetitions.
  void addRestartingGroup(int t316) {
    addGroup(6);
    for (const S16 span : {kPrimary, kBackup}) config.spans[span].interface.rstOpt = 1;
    for (SpanConfig& span : config.spans) {
      span.interface.t316 = timer(t316);
      span.interface.nmbRstRetry = 3;
    }
  }

  // The peer makes the primary active while the backup's RESTART of all interfaces awaits its
  // acknowledgement.
  void activatePrimaryWhileTheBackupRestarts() {
    prepare();
    bind(kBackup);
    expectSent({kRestartOfAll}, {kBackup});
    bind(kPrimary);
    receive(service(kPrimary), {kPrimary});
    expectSent({serviceAck(kPrimary)}, {kPrimary});
    clearRecords();
  }

  // A restarting group with channel 5 of the third span and channel 7 of the primary's kept out of
  // service. The peer makes the primary active while the backup's RESTART of all interfaces
  // awaits its acknowledgement, and acknowledges the primary's announcement of the two channels.
  void activatePrimaryWithChannelsOut(int t316) {
    addRestartingGroup(t316);
    config.spans[2].interface.chanTbl[5].initState = QVL_Q931_CHAN_INIT_OUT_OF_SERVICE;
    config.spans[kPrimary].interface.chanTbl[7].initState = QVL_Q931_CHAN_INIT_OUT_OF_SERVICE;
    prepare();
    bind(kBackup);
    expectSent({kRestartOfAll}, {kBackup});
    bind(kPrimary);
    receive(service(kPrimary), {kPrimary});
    expectSent({serviceAck(kPrimary), kOwnOut, kMemberOut}, {kPrimary});
    receive(kOwnOutAck, {kPrimary});
    receive(kMemberOutAck, {kPrimary});
  }

  // The same, and once the backup's RESTART is acknowledged the primary, which has announced the
  // two channels again, is deleted: the backup announces its D channel.
  void deleteThePrimaryWithChannelsOut(int t316) {
    activatePrimaryWithChannelsOut(t316);
    receive(kRestartOfAllAck, {kBackup});
    expectSent({kOwnOut, kMemberOut}, {kPrimary});
    clearRecords();
    const InCntrl deletion{
        .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
    ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
    expectSent({kAnnouncement}, {kBackup});
  }

  // The call that came over to the backup is cleared there at once, nothing is repeated at T316,
  // and the late acknowledgement of the backup's RESTART has nothing left to end or to report.
  void expectTheMovedCallServedByTheBackup(const TestCall& call, int t316) {
    clearCall(call, kBackup);
    advanceTicks(2 * t316);
    expectSent({}, {kBackup});
    receive(kRestartOfAllAck, {kBackup});
    expectIndications({});
  }

  // The host configures the disabled primary's Q.921 DLSAP again and binds it: the primary asks
  // for its link, which the peer gives, and is up.
  void bindThePrimaryAgainOnceConfigured(Side side) {
    ASSERT_EQ(configure(config.spans[kPrimary].lapdSap), kConfirmed);
    peer(kPrimary).mode = Q921Peer::Mode::Automatic;
    bind(kPrimary);
    expectLinkEstablished(kPrimary, side);
  }

  // A group of variant 1 that clears a restarted member's calls one a batch (`rstBatch` 1), a
  // batch every `batch` ticks, with both D channels up and two active calls on the member: the
  // peer restarts the member's span, and call control is told to clear the first call.
  std::pair<TestCall, TestCall> restartAMemberWithTwoCalls(int batch) {
    addGroup(1);
    for (const S16 span : {kPrimary, kBackup}) {
      config.spans[span].interface.rstBatch = 1;
      config.spans[span].interface.tRstBatch = timer(batch);
    }
    prepare();
    bind(kPrimary);
    bind(kBackup);
    EXPECT_TRUE(peer(kBackup).isEstablished());
    clearRecords();
    const TestCall first = activeCall(1);
    const TestCall second = activeCall(2);
    // RESTART of the third span (interface 2), single interface
    receive("08 02 00 00 46 18 02 E8 82 79 01 86");
    const std::vector<Indication> heard = expectIndications({Cc::DiscInd, Cc::RstInd});
    EXPECT_EQ(heard[0].suInstId, first.suInstId);
    EXPECT_EQ(heard[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
    EXPECT_EQ(heard[1].type, QVL_RESTART_IND_INTERFACE);
    return {first, second};
  }

  // The host unbinds and deletes the primary's DLSAP and link in Q.921 alone, which tells nobody.
  void deleteThePrimaryInQ921Alone() {
    const S16 link = config.spans[kPrimary].link.lnkNmb;
    peer(kPrimary).mode = Q921Peer::Mode::Silent;
    for (const S16 element : {QVL_ELMNT_DLSAP, QVL_ELMNT_PHY_LINK}) {
      for (const U8 action : {QVL_ACTION_UNBIND, QVL_ACTION_DELETE}) {
        const BdCntrl request{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .lnkNmb = link};
        ASSERT_EQ(control(element, request), kConfirmed);
      }
    }
    expectFrames({}, kPrimary);
    expectIndications({});
    expectQ931Alarms({});
  }

  // The peer, its T203 poll of the deleted primary unanswered, moves the group to the backup with
  // SERVICE. The switch-over's release of the primary and its bind as the standby find no link in
  // LAPD; the release is taken as done at its second supervision, and the bind is given up.
  void switchOverFromTheDeletedPrimary(const std::string& discriminator = "03") {
    receiveFrame("00 01 01 07", kPrimary);  // the peer's T203 poll: RR, N(R) 3, P = 1
    expectFrames({}, kPrimary);
    receive(service(kBackup, discriminator), {kBackup});
    expectSent({serviceAck(kBackup, discriminator)}, {kBackup});
    const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm});
    EXPECT_EQ(told[0].dChan, kBackup);
    EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(told[1].dChan, kBackup);
    expectErrors({4240, 4191});  // the primary's release and its bind as the standby
    expectQ931Alarms({});
    advanceTicks(kTBnd);
    expectErrors({4240, 4191});  // the release again at its supervision, and the bind again
    expectQ931Alarms({});
    advanceTicks(kTBnd);
    expectErrors({4191});             // the bind's second repetition
    expectQ931Alarms({{2, 262, 0}});  // the release's supervision ended
    advanceTicks(kTBnd);
    expectErrors({});
    expectQ931Alarms({{2, 8, 0}});  // and the bind given up
    expectIndications({});
    expectFrames({}, kPrimary);
  }

  // The host configures the deleted primary's link and DLSAP again and binds the link: the peer's
  // SABME is refused with DM until the host binds the interface, which brings the primary back as
  // the standby.
  void bindTheDeletedPrimaryAgain() {
    const SpanConfig& primary = config.spans[kPrimary];
    const S16 link = primary.link.lnkNmb;
    ASSERT_EQ(configure(primary.link), kConfirmed);
    ASSERT_EQ(configure(primary.lapdSap), kConfirmed);
    const BdCntrl bindLink{.action = QVL_ACTION_BIND, .lnkNmb = link};
    ASSERT_EQ(control(QVL_ELMNT_PHY_LINK, bindLink), kConfirmed);
    receiveFrame("00 01 7F", kPrimary);    // SABME, P = 1
    expectFrames({"00 01 1F"}, kPrimary);  // DM, F = 1
    expectIndications({});

    peer(kPrimary).mode = Q921Peer::Mode::Automatic;
    bind(kPrimary);
    expectLinkEstablished(kPrimary);
    expectSent({}, {kPrimary});
    expectErrors({});
  }

 private:
  Journal<std::string> inOrder_;
};

TEST_F(Backup, TheStandbyTakesNeitherCallsNorRestarts) {
  bringUpGroup();
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 82 83 81", {kBackup});
  receive(kRestartOfAll, {kBackup});
  expectQ931Alarms({{1, 2, 5}, {1, 2, 5}});
  expectIndications({});
  expectSent({}, {kBackup});
}

// The manager's RESTART of all interfaces that names the standby D channel goes on the active one,
// which carries the group's calls. On the standby it went where the peer drops it, and ended the
// active call towards the host alone.
TEST_F(Backup, TheManagersRestartOfAllInterfacesGoesOnTheActiveDChannel) {
  addGroup(6);
  prepare();
  bind(kPrimary);
  receive(service(kPrimary), {kPrimary});
  expectSent({serviceAck(kPrimary)}, {kPrimary});
  bind(kBackup);
  expectSent({}, {kBackup});
  clearRecords();
  const TestCall call = activeCall(1);

  const InCntrl restartOfAll{
      .action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kBackup};
  ASSERT_EQ(control(QVL_Q931_ELMNT_ALL_SAPS, restartOfAll), kConfirmed);
  expectSent({kRestartOfAll}, {kPrimary});
  expectSent({}, {kBackup});
  const std::vector<Indication> told = expectIndications({Cc::RelInd, Cc::RstInd});
  EXPECT_EQ(told[0].suInstId, call.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(told[1].type, QVL_RESTART_IND_SENT);
  EXPECT_EQ(told[1].dChan, kPrimary);

  receive(kRestartOfAllAck, {kPrimary});
  for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
    expectLinkUp(done, kPrimary);
  }
  takeCall(2);
  expectSent({"08 02 80 02 02 18 04 E9 82 83 82"}, {kPrimary});  // CALL PROCEEDING, channel 2
  expectFrames({}, kBackup);
  expectQ931Alarms(std::vector<Alarm>(5, {2, 260, 285}));  // the acknowledgement's reports
  expectErrors({});
}

// Variant 4 has no Restart indicator class for all interfaces, so the manager's RESTART of all is
// refused, and the calls stay. It sent RESTART `08 02 00 00 46`, without that mandatory element,
// and ended the active call towards the host alone.
TEST_F(Backup, Variant4RefusesTheManagersRestartOfAllInterfaces) {
  bringUpGroup(4);
  const TestCall call = activeCall(1);
  const InCntrl restartOfAll{
      .action = QVL_Q931_ACTION_RESTART, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  EXPECT_EQ(control(QVL_Q931_ELMNT_ALL_SAPS, restartOfAll), refused(QVL_REASON_INVALID_ACTION));
  expectSent({});
  expectIndications({});

  call.disconnect();
  expectSent({"08 02 80 01 45 08 02 80 90"});  // DISCONNECT, normal clearing (16)
  expectErrors({});
}

// The primary makes way with DISC, and returns as the standby with SABME once the peer's UA has
// ended the release, whether the physical layer confirms the DISC before the UA or after. Neither
// the peer nor the host can tell how the layers are coupled.
class ThePeersService : public Backup,
                        public ::testing::WithParamInterface<std::tuple<unsigned, bool>> {};
INSTANTIATE_TEST_SUITE_P(
    , ThePeersService,
    ::testing::Combine(::testing::Values(Couplings::kPostedBits, Couplings::kLinkDirectBits,
                                         Couplings::kCallPathDirectBits, Couplings::kAllDirectBits),
                       ::testing::Bool()));

TEST_P(ThePeersService, ActivatesTheStandby) {
  const auto [couplings, confirmFirst] = GetParam();
  config.couple(Couplings::fromBits(couplings));
  bringUpGroup();
  const TestCall first = activeCall(1);
  activeCall(2);
  const TestCall unanswered = takeCall(3);
  clearRecords();

  // The peer answers at once, before the confirm of the DISC; or not until it has come.
  if (confirmFirst) peer(kPrimary).mode = Q921Peer::Mode::Silent;
  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup)}, {kBackup});
  if (confirmFirst) {
    expectFrames({"02 01 53"}, kPrimary);  // DISC, P = 1
    peer(kPrimary).mode = Q921Peer::Mode::Automatic;
    receiveFrame("02 01 73", kPrimary);    // UA, F = 1
    expectFrames({"02 01 7F"}, kPrimary);  // SABME, P = 1
  } else {
    expectFrames({"02 01 53", "02 01 7F"}, kPrimary);
  }
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  const std::vector<Indication> told =
      expectIndications({Cc::RelInd, Cc::SrvInd, Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].suInstId, unanswered.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(told[2].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[2].dChan, kBackup);
  expectLinkUp(told[3], kPrimary);  // the new standby's link

  first.disconnect();
  expectSent({"08 02 80 01 45 08 02 80 90"}, {kBackup});

  // The old link is the standby, and can be activated in its turn. TCON finds nothing to do.
  advanceTicks(40);
  expectIndications({});
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  expectSent({}, {kPrimary});
  receive(service(kPrimary), {kPrimary});
  receive("08 02 00 02 75", {kPrimary});  // STATUS ENQUIRY
  expectSent({serviceAck(kPrimary), "08 02 80 02 7D 08 02 82 9E 14 01 0A"}, {kPrimary});
}

// The peer's SERVICE activates the backup while Q.921 re-establishes the primary's link, so the
// primary's release waits behind the re-establishment. The primary, bound again as the standby,
// asks for its link, which withdraws that release: the link comes up as the standby and stays up,
// without a release at the end of the supervision that the release began.
TEST_F(Backup, AReleaseThatTheStandbysRequestWithdrewIsNotSentLater) {
  bringUpGroup();
  peer(kPrimary).mode = Q921Peer::Mode::Silent;
  receiveFrame("02 01 0F", kPrimary);    // DM, F = 0
  expectFrames({"02 01 7F"}, kPrimary);  // SABME, P = 1

  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup)}, {kBackup});
  expectFrames({}, kPrimary);  // no DISC: the request for the link comes first
  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  advanceTicks(kT200);
  expectFrames({"02 01 7F"}, kPrimary);  // repeated, and answered
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kBackup);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[1].dChan, kBackup);
  expectLinkUp(told[2], kPrimary);

  // Twice the release's supervision, and the standby's link is neither released nor reported.
  advanceTicks(2 * kTDiscRetry + kT200);
  expectFrames({}, kPrimary);
  expectIndications({});
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  lose(kBackup);
  expectSent({service(kPrimary)}, {kPrimary});
}

// The primary, bound again as the standby, asks for its link while its DISC is unanswered. Q.921
// ends that release first, with the peer's UA, and the layer manager hears of it as of any release
// that we asked for, and then of the link up.
TEST_F(Backup, TheReleaseOfAStandbyAskedForAgainEndsWithItsConfirm) {
  bringUpGroup();
  peer(kPrimary).mode = Q921Peer::Mode::Silent;
  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup)}, {kBackup});
  expectFrames({"02 01 53"}, kPrimary);  // DISC, P = 1
  expectQ931Alarms({});

  receiveFrame("02 01 73", kPrimary);    // UA, F = 1
  expectFrames({"02 01 7F"}, kPrimary);  // SABME, P = 1
  expectQ931Alarms({{2, 262, 0}});       // released
  receiveFrame("02 01 73", kPrimary);
  expectQ931Alarms({{2, 260, 285}});  // up
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  expectLinkUp(told[2], kPrimary);
}

// Variant 1 keeps active calls while the link is down, and needs no SERVICE. Nothing of its own
// binds the lost D channel again: the host's bind does, and LAPD has kept its DLSAP for it.
TEST_F(Backup, ALostDChannelIsReplacedAndComesBackOnceItsInterfaceIsBoundAgain) {
  bringUpGroup(1);
  const TestCall call = activeCall(1);

  lose(kPrimary);
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, kBackup);
  placeCall(speechCall(primaryChannel(5, QVL_CHAN_EXCLUSIVE, 2)), {kPrimary}).release();
  expectSent({"08 02 00 01 05 *", "08 02 00 01 *"}, {kBackup});
  advanceTicks(20);
  // Until then LAPD refuses the peer the lost link: DM, F = 1, to its SABME, P = 1.
  receiveFrame("00 01 7F", kPrimary);
  expectFrames({"00 01 73", "00 01 1F"}, kPrimary);  // UA, F = 1, to the peer's DISC; DM

  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  bind(kPrimary);
  expectFrames({"02 01 7F"}, kPrimary);  // SABME, P = 1, answered by UA
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  expectErrors({});

  lose(kBackup);
  clearRecords();
  call.disconnect();
  expectSent({"08 02 80 01 45 08 02 80 90"}, {kPrimary});
}

// The backup carries the signalling after the primary was lost, and the primary, back, is up and
// waits as its standby. Deleting the backup leaves the group to the primary, which announces
// itself with SERVICE and carries the group's calls once the peer has acknowledged it.
TEST_F(Backup, ThePrimaryOfADeletedActiveBackupTakesOverWithService) {
  bringUpGroup(4);
  switchToTheBackupAndBack();
  deleteTheBackup();
  expectSent({service(kPrimary)}, {kPrimary});
  expectIndications({});
  receive(serviceAck(kPrimary), {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  expectQ931Alarms({});
  expectFrames({}, kBackup);

  placeCall(speechCall(primaryChannel(5, QVL_CHAN_EXCLUSIVE, 2)), {kPrimary});
  // SETUP: speech, channel 5 of interface 2 exclusive, called number 1234; variant 4 has no
  // Sending complete
  expectSent({"08 02 00 01 05 04 03 80 90 A3 18 04 E9 82 83 85 70 05 81 31 32 33 34"}, {kPrimary});
}

// The active backup, deleted while the group has an answered call on it, hands the group to the
// primary with SERVICE. Until the peer acknowledges it the backup still carries the call; then the
// call is carried by the primary, and the backup goes. The SERVICE waited for the call's end, and
// the group's new calls found no D channel meanwhile.
TEST_F(Backup, TheCallsOfADeletedActiveBackupFollowTheGroupToThePrimaryWithService) {
  bringUpGroup(4);
  switchToTheBackupAndBack();
  const TestCall call = activeCall(1, kBackup);
  deleteTheBackup();
  expectSent({service(kPrimary)}, {kPrimary});
  receive("08 02 00 01 75", {kBackup});  // STATUS ENQUIRY
  // STATUS: cause 30, response to STATUS ENQUIRY, location 2; call state 10, active
  expectSent({"08 02 80 01 7D 08 02 82 9E 14 01 0A"}, {kBackup});
  takeFrames(kBackup);

  receive(serviceAck(kPrimary), {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  clearCall(call, kPrimary);
  expectSent({}, {kBackup});
  expectFrames({}, kBackup);
  expectQ931Alarms({});
}

// The peer makes way for the primary as this library itself does: it releases the deleted
// backup's link before it acknowledges the SERVICE. The call follows the group to the primary, and
// the backup goes without being bound to LAPD again, where it was bound, after LAPD had deleted its
// DLSAP with the unbind at the release (error 4205), and unbound once more.
TEST_F(Backup, ADeletedActiveBackupThatThePeerReleasesGoesWithoutBeingBoundAgain) {
  const TestCall call = answeredCallOfADeletedActiveBackup();

  peer(kBackup).release();
  expectFrames({"00 01 73"}, kBackup);  // UA for the DISC
  receive(serviceAck(kPrimary), {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  expectErrors({});

  clearCall(call, kPrimary);
  expectFrames({}, kBackup);
  expectQ931Alarms({});
  expectErrors({});
}

// The primary to which the deleted active backup hands the group gets no answer to its SERVICE and
// gives it up: its link is released, established again and announced anew, while the backup
// carries its call on to its end and goes with it. The primary's release confirm took the backup
// away with its call (RelInd 41, and nothing to the peer, which kept the call).
TEST_F(Backup, ADeletedActiveBackupKeepsItsCallWhenThePrimaryGivesUpItsService) {
  bringUpGroup(4);
  switchToTheBackupAndBack();
  const TestCall call = activeCall(1, kBackup);
  deleteTheBackup();
  advanceTicks(2 * kT332I);
  expectSent({service(kPrimary), service(kPrimary), service(kPrimary)}, {kPrimary});
  expectLinkUp(kPrimary);
  // The primary reported down, released, its partner out of use, and the primary up again.
  expectQ931Alarms({{2, 261, 285}, {2, 262, 0}, {3, 5, 263}, {2, 260, 285}});

  clearCall(call, kBackup);
  // LAPD is unbound after the call, and deletes its DLSAP without a word to the peer.
  expectFrames({"02 01 06 06 08 02 80 01 45 08 02 80 90",  // I, N(S) 3 N(R) 3: the DISCONNECT
                "00 01 01 08",                             // RR, N(R) 4: the RELEASE taken
                "02 01 08 08 08 02 80 01 5A"},             // I, N(S) 4 N(R) 4: RELEASE COMPLETE
               kBackup);
  expectQ931Alarms({});
}

// The peer activates the primary with SERVICE while the deleted active backup still has an answered
// call on its own span's channels. The call follows the group to the primary, and goes on there;
// the backup's span stays for it and takes no new call. The call ended with the backup's span
// (RelInd 41), and the peer, which kept it, heard nothing.
TEST_F(Backup, ACallOnTheSpanOfADeletedActiveBackupFollowsTheGroupThatThePeerMoves) {
  bringUpGroup(4);
  switchToTheBackupAndBack();
  const TestCall call = activeCall(1, kBackup, kBackup);
  deleteTheBackup();
  expectSent({}, {kPrimary});
  expectIndications({});

  receive(service(kPrimary), {kPrimary});
  expectSent({serviceAck(kPrimary)}, {kPrimary});
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kPrimary);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[1].dChan, kPrimary);
  expectSent({}, {kBackup});
  expectFrames({}, kBackup);  // LAPD is unbound, and deletes its DLSAP without a word to the peer

  receive("08 02 00 01 75", {kPrimary});  // STATUS ENQUIRY
  // STATUS: cause 30, response to STATUS ENQUIRY, location 2; call state 10, active
  expectSent({"08 02 80 01 7D 08 02 82 9E 14 01 0A"}, {kPrimary});
  // SETUP for channel 2 of the backup's span: RELEASE COMPLETE, cause 44, requested channel not
  // available, location 2
  receive("08 02 00 02 05 04 02 88 90 18 04 E9 81 83 82 70 08 C1 35 35 35 31 32 33 34 A1",
          {kPrimary});
  expectSent({"08 02 80 02 5A 08 02 82 AC"}, {kPrimary});

  clearCall(call, kPrimary);
  expectSent({}, {kBackup});
  expectQ931Alarms({});
}

// The deleted active backup has two answered calls on its own span's channels when the peer moves
// the group to the primary. The channel that the first call leaves takes no new call while the
// second keeps the span, and the span goes with the second. The channel was idle again, and the
// peer's SETUP for it was offered to call control on the span of a deleted D channel.
TEST_F(Backup, AChannelLeftOnTheSpanOfADeletedBackupTakesNoNewCall) {
  bringUpGroup(4);
  switchToTheBackupAndBack();
  const TestCall first = activeCall(1, kBackup, kBackup);
  const TestCall second = activeCall(2, kBackup, kBackup);
  deleteTheBackup();
  receive(service(kPrimary), {kPrimary});
  expectSent({serviceAck(kPrimary)}, {kPrimary});
  clearRecords();

  clearCall(first, kPrimary);

  // SETUP for channel 1 of the backup's span: RELEASE COMPLETE, cause 44, requested channel not
  // available, location 2
  const std::string setup = " 05 04 02 88 90 18 04 E9 81 83 81 70 08 C1 35 35 35 31 32 33 34 A1";
  receive("08 02 00 03" + setup, {kPrimary});
  expectSent({"08 02 80 03 5A 08 02 82 AC"}, {kPrimary});
  expectIndications({});

  second.disconnect();
  expectSent({"08 02 80 02 45 08 02 80 90"}, {kPrimary});  // DISCONNECT, normal clearing
  receive("08 02 00 02 4D", {kPrimary});                   // RELEASE
  expectSent({"08 02 80 02 5A"}, {kPrimary});              // RELEASE COMPLETE
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, second.suInstId);
  // The span is gone: RELEASE COMPLETE, cause 34, no circuit/channel available, location 2
  receive("08 02 00 04" + setup, {kPrimary});
  expectSent({"08 02 80 04 5A 08 02 82 A2"}, {kPrimary});
  expectIndications({});
  expectQ931Alarms({});
}

// The deleted active backup has an answered call on its own span's channels and one on the third
// span's. Once the first has ended, the primary announces itself with SERVICE and carries the
// group, the second call with it. The group stayed on the deleted backup until every call of the
// group had ended, and took no new call meanwhile.
TEST_F(Backup, ADeletedActiveBackupHandsTheGroupOverOnceItsOwnSpansLastCallHasEnded) {
  bringUpGroup(4);
  switchToTheBackupAndBack();
  const TestCall own = activeCall(1, kBackup, kBackup);
  const TestCall member = activeCall(2, kBackup);
  deleteTheBackup();
  expectSent({}, {kPrimary});

  clearCall(own, kBackup);
  expectSent({service(kPrimary)}, {kPrimary});
  receive(serviceAck(kPrimary), {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  expectIndications({});

  member.disconnect();
  expectSent({"08 02 80 02 45 08 02 80 90"}, {kPrimary});  // DISCONNECT, normal clearing
  receive("08 02 00 02 4D", {kPrimary});                   // RELEASE
  expectSent({"08 02 80 02 5A"}, {kPrimary});              // RELEASE COMPLETE
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, member.suInstId);
  expectSent({}, {kBackup});
  expectQ931Alarms({});
}

// The same in variant 14, where a link alone makes a D channel active: the deleted active primary
// is released once its own span's call has ended, and the backup takes the group over with the
// release's confirm, the third span's call with it.
TEST_F(Backup, ADeletedActivePrimaryIsReleasedForTheBackupOnceItsOwnSpansLastCallHasEnded) {
  bringUpGroup(QVL_Q931_VARIANT_14);
  const TestCall own = activeCall(1, kPrimary, kPrimary);
  const TestCall member = activeCall(2, kPrimary);
  takeFrames(kPrimary);
  const InCntrl deletion{
      .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  expectFrames({}, kPrimary);

  own.disconnect();
  expectSent({"08 02 80 01 45 08 02 80 90"}, {kPrimary});  // DISCONNECT, normal clearing
  receive("08 02 00 01 4D", {kPrimary});                   // RELEASE
  expectSent({"08 02 80 01 5A"}, {kPrimary});              // RELEASE COMPLETE
  const std::vector<Indication> told = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(told[0].suInstId, own.suInstId);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[1].dChan, kBackup);
  // The link's only unnumbered frame is its DISC, P = 1, as a command of the network
  std::vector<std::string> unnumbered;
  for (const Octets& frame : takeFrames(kPrimary)) {
    if ((frame.at(2) & 3) == 3) unnumbered.push_back(toHex(frame));
  }
  EXPECT_EQ(unnumbered, std::vector<std::string>{"02 01 53"});
  expectQ931Alarms({{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, QVL_Q931_CAUSE_NONE}});

  member.disconnect();
  expectSent({"08 02 80 02 45 08 02 80 90"}, {kBackup});  // DISCONNECT, normal clearing
  receive("08 02 00 02 4D", {kBackup});                   // RELEASE
  expectSent({"08 02 80 02 5A"}, {kBackup});              // RELEASE COMPLETE
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, member.suInstId);
  expectSent({}, {kPrimary});
  expectQ931Alarms({});
}

// The standby backup is deleted while the primary carries an answered call on the backup's span.
// The span stays for that call, takes no new one, and goes with it. The call ended at once with the
// span (RelInd 41), and the peer, which kept it, heard nothing.
TEST_F(Backup, ACallOnTheSpanOfADeletedStandbyGoesOnThroughThePrimary) {
  bringUpGroup(4);
  const TestCall call = activeCall(1, kPrimary, kBackup);
  deleteTheBackup();
  expectSent({}, {kPrimary});
  expectIndications({});

  receive("08 02 00 01 75", {kPrimary});  // STATUS ENQUIRY
  // STATUS: cause 30, response to STATUS ENQUIRY, location 2; call state 10, active
  expectSent({"08 02 80 01 7D 08 02 82 9E 14 01 0A"}, {kPrimary});
  // SETUP for channel 2 of the backup's span: RELEASE COMPLETE, cause 44, requested channel not
  // available, location 2
  const std::string setup = " 05 04 02 88 90 18 04 E9 81 83 82 70 08 C1 35 35 35 31 32 33 34 A1";
  receive("08 02 00 02" + setup, {kPrimary});
  expectSent({"08 02 80 02 5A 08 02 82 AC"}, {kPrimary});

  clearCall(call, kPrimary);
  // The span is gone: RELEASE COMPLETE, cause 34, no circuit/channel available, location 2
  receive("08 02 00 03" + setup, {kPrimary});
  expectSent({"08 02 80 03 5A 08 02 82 A2"}, {kPrimary});
  expectIndications({});
  expectQ931Alarms({});
}

// The report that the backup is active is all that the host hears of the switch-over: the lost
// D channel, released for it, is not reported down, neither then nor when its TCON runs out,
// however the layers are coupled.
class TheSwitchOver : public Backup, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(PostedAndDirect, TheSwitchOver, ::testing::Bool());

TEST_P(TheSwitchOver, ReportsTheActiveDChannelAndNotTheLostOne) {
  if (GetParam()) config.couple(Couplings::allDirect());
  bringUpGroup(1);
  lose(kPrimary);
  expectFrames({"00 01 73"}, kPrimary);  // UA, F = 1, to the peer's DISC
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, kBackup);
  expectQ931Alarms({});

  advanceTicks(3 * kTCon);
  expectIndications({});
  expectQ931Alarms({});
  for (const S16 span : {kPrimary, kBackup}) expectFrames({}, span);
}

// Without TCON nothing but the bind asks for a link again. A group that has lost both D channels
// binds the primary again, which the switch-over left unbound, and asks for its link at once, so
// the group comes back on the primary. The switch-over's unbind had deleted LAPD's SAP, which
// refused the bind (error 4205) until the host configured the SAP again and bound the interface.
TEST_F(Backup, AGroupThatLostBothDChannelsComesBackWhenThePrimaryIsBoundAgain) {
  addGroup(1);
  for (const S16 span : {kPrimary, kBackup}) config.spans[span].dataLinks[0].tCon = {};
  prepare();
  bind(kPrimary);
  bind(kBackup);
  ASSERT_TRUE(peer(kPrimary).isEstablished());
  ASSERT_TRUE(peer(kBackup).isEstablished());
  clearRecords();

  lose(kPrimary);
  expectFrames({"00 01 73"}, kPrimary);  // UA, F = 1, to the peer's DISC
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, kBackup);

  // The backup is released too, and its SABME refused. The primary, bound again, asks for its link
  // at once, and the peer answers the SABME's repetition.
  peer(kBackup).mode = Q921Peer::Mode::Refusing;
  peer(kBackup).release();
  expectFrames({"00 01 73", "02 01 7F"}, kBackup);  // UA to the DISC; SABME, P = 1, met by DM
  expectFrames({"02 01 7F"}, kPrimary);             // SABME, P = 1
  const Indication lost = expectIndication(Cc::RstCfm);
  EXPECT_EQ(lost.type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(lost.dChan, kBackup);
  expectQ931Alarms({{2, 261, 285}});

  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  advanceTicks(kT200);
  expectFrames({"02 01 7F"}, kPrimary);  // answered by UA
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  const std::vector<Indication> back = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(back[0].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(back[0].dChan, kPrimary);
  expectLinkUp(back[1], kPrimary);
  expectQ931Alarms({{2, 260, 285}});
  expectErrors({});

  takeCall(1);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kPrimary});  // CALL PROCEEDING, channel 1
}

// The network side establishes its standby once the primary is active, here before the host has
// bound the backup's interface. The link is asked for when the bind is confirmed; without TCON
// nothing else would ask for it.
TEST_F(Backup, AStandbyAskedForBeforeItsInterfaceIsBoundComesUpWithTheBind) {
  addGroup(4);
  for (const S16 span : {kPrimary, kBackup}) config.spans[span].dataLinks[0].tCon = {};
  prepare();
  bind(kPrimary);
  expectSent({service(kPrimary)});
  receive(serviceAck(kPrimary));
  const std::vector<Indication> primary = expectIndications({Cc::RstCfm, Cc::SrvCfm});
  expectLinkUp(primary[0], kPrimary);
  EXPECT_EQ(primary[1].dChan, kPrimary);
  expectFrames({}, kBackup);

  bind(kBackup);
  expectFrames({"02 01 7F"}, kBackup);  // SABME, P = 1
  EXPECT_TRUE(peer(kBackup).isEstablished());
  expectLinkUp(kBackup);
  expectSent({}, {kBackup});
  expectErrors({});
}

TEST_F(Backup, SwitchesOverAndBackWithService) {
  bringUpGroup(4, Side::User);
  const TestCall call = activeCall(1);

  takeOverWithServiceWhileThePrimaryAsksForItsLink();
  // The peer answers the primary's SABME once it is back. Nothing waited for the host to configure
  // LAPD again.
  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  advanceTicks(kT200);
  expectFrames({"00 01 7F"}, kPrimary);
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  expectLinkUp(kPrimary);
  expectSent({}, {kPrimary});
  expectErrors({});

  lose(kBackup);
  receive(serviceAck(kPrimary), {kPrimary});
  call.disconnect();
  expectSent({service(kPrimary), "08 02 80 01 45 08 02 80 90"}, {kPrimary});
}

// The host unbinds the primary, bound again as the standby, while LAPD establishes its link. The
// unbind withdraws the link: LAPD sends no more SABME for the unbound interface, and the host hears
// nothing of it. LAPD used to repeat its SABME on each T200, and the withdrawal's confirm drew an
// alarm (2, 2, 5).
TEST_F(Backup, AStandbyUnboundWhileItsLinkIsEstablishedIsGivenUp) {
  bringUpGroup(4, Side::User);
  takeOverWithServiceWhileThePrimaryAsksForItsLink();
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  advanceTicks(5 * kT200);
  expectFrames({}, kPrimary);
  expectSent({}, {kBackup});
  expectQ931Alarms({});
  expectIndications({});
  expectErrors({});
}

// Variant 4's user side keeps its active calls when its D channel goes, and so does the network
// side while the backup takes over: both calls go on over the backup once it is in service.
TEST_F(Backup, TheNetworkSideOfVariant4KeepsItsActiveCallsForTheBackup) {
  bringUpGroup(4);
  const TestCall first = activeCall(1);
  const TestCall second = activeCall(2);

  lose(kPrimary);
  expectSent({service(kBackup)}, {kBackup});
  expectIndications({});
  receive(serviceAck(kBackup), {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);

  first.disconnect();
  // DISCONNECT, call reference 1 from the destination side, normal clearing (16)
  expectSent({"08 02 80 01 45 08 02 80 90"}, {kBackup});
  receive("08 02 00 02 45 08 02 80 90", {kBackup});  // the peer's DISCONNECT, normal clearing
  const Indication cleared = expectIndication(Cc::DiscInd);
  EXPECT_EQ(cleared.suInstId, second.suInstId);
  EXPECT_EQ(cleared.cause(), QVL_CAUSE_NORMAL_CLEARING);
  expectSent({}, {kBackup});
}

// The host clears an active call while it waits for the backup to take the group over from the
// lost primary. The peer keeps the call meanwhile, so the clearing is neither refused nor ended
// here: it goes out on the backup once the peer has acknowledged the backup's SERVICE. Without
// TCON nothing limits the wait but the backup's SERVICE.
struct WaitingClearing {
  const char* name;
  bool byRelease;
  U8 cause;            // the host's, which no default of ours shares
  U8 firstDisconnect;  // a disconnect request's cause before it, or 0 for none
  std::string sent;    // on the backup, after the acknowledgement
  std::string answer;  // the peer's
  Patterns last;       // ours to that
  bool withTCon = true;
  Side side = Side::Network;
};

class TheWaitingCall : public Backup, public testing::WithParamInterface<WaitingClearing> {};

TEST_P(TheWaitingCall, IsClearedOnTheBackupThatTakesItOver) {
  const WaitingClearing& row = GetParam();
  bringUpGroup(4, row.side, row.withTCon);
  const TestCall call = activeCall(1);

  lose(kPrimary);
  expectSent({service(kBackup)}, {kBackup});
  if (row.firstDisconnect != 0) call.disconnect(row.firstDisconnect);
  if (row.byRelease) {
    call.release(row.cause);
  } else {
    call.disconnect(row.cause);
  }
  expectIndications({});
  expectSent({}, {kBackup});

  receive(serviceAck(kBackup), {kBackup});
  expectSent({row.sent}, {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
  receive(row.answer, {kBackup});
  expectSent(row.last, {kBackup});
  const Indication released = expectIndication(Cc::RelInd);
  EXPECT_EQ(released.suInstId, call.suInstId);
  expectIndications({});
}

INSTANTIATE_TEST_SUITE_P(, TheWaitingCall,
                         testing::Values(
                             // DISCONNECT, call reference 1 from the destination side, user busy
                             // (17) from the user; the peer's RELEASE, and our RELEASE COMPLETE
                             WaitingClearing{"Disconnect",
                                             false,
                                             QVL_CAUSE_USER_BUSY,
                                             0,
                                             "08 02 80 01 45 08 02 80 91",
                                             "08 02 00 01 4D",
                                             {"08 02 80 01 5A"}},
                             // RELEASE with call rejected (21), and the peer's RELEASE COMPLETE
                             WaitingClearing{"Release",
                                             true,
                                             QVL_CAUSE_CALL_REJECTED,
                                             0,
                                             "08 02 80 01 4D 08 02 80 95",
                                             "08 02 00 01 5A",
                                             {}},
                             // A release request after the disconnect request that waits takes
                             // its place: the RELEASE alone goes out, with the later Cause
                             WaitingClearing{"ReleaseAfterDisconnect",
                                             true,
                                             QVL_CAUSE_CALL_REJECTED,
                                             QVL_CAUSE_USER_BUSY,
                                             "08 02 80 01 4D 08 02 80 95",
                                             "08 02 00 01 5A",
                                             {}},
                             WaitingClearing{"DisconnectWithoutTCon",
                                             false,
                                             QVL_CAUSE_USER_BUSY,
                                             0,
                                             "08 02 80 01 45 08 02 80 91",
                                             "08 02 00 01 4D",
                                             {"08 02 80 01 5A"},
                                             false},
                             WaitingClearing{"ReleaseWithoutTConOnTheUserSide",
                                             true,
                                             QVL_CAUSE_CALL_REJECTED,
                                             0,
                                             "08 02 80 01 4D 08 02 80 95",
                                             "08 02 00 01 5A",
                                             {},
                                             false,
                                             Side::User}),
                         [](const testing::TestParamInfo<WaitingClearing>& row) {
                           return std::string(row.param.name);
                         });

// The layer manager unbinds the lost primary's interface while the backup is still to take the
// group over. The unbind passes over the primary's link, which had gone with its calls, and the
// call stays with the peer: the host's clearing waits for the take-over as it would without the
// unbind, and goes out on the backup.
TEST_F(Backup, AClearingAfterTheUnbindOfTheLostPrimaryWaitsForTheBackup) {
  bringUpGroup(4);
  const TestCall call = activeCall(1);
  lose(kPrimary);
  expectSent({service(kBackup)}, {kBackup});
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  call.disconnect();
  expectIndications({});
  expectSent({}, {kPrimary});
  expectSent({}, {kBackup});

  receive(serviceAck(kBackup), {kBackup});
  // DISCONNECT, call reference 1 from the destination side, normal clearing (16)
  expectSent({"08 02 80 01 45 08 02 80 90"}, {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
  receive("08 02 00 01 4D", {kBackup});       // RELEASE
  expectSent({"08 02 80 01 5A"}, {kBackup});  // RELEASE COMPLETE
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
  expectSent({}, {kPrimary});
  expectQ931Alarms({});
}

TEST_F(Backup, AClearingThatWaitsForTheBackupEndsWithTheCallWhenTheBackupIsGivenUp) {
  bringUpGroup(4);
  const TestCall call = activeCall(1);
  lose(kPrimary);
  call.disconnect();
  advanceTicks(2 * kT332I);
  expectSent({service(kBackup), service(kBackup)}, {kBackup});
  // The call ends with the activation that the group gave up, as it would without the clearing.
  // The backup's link, released with the activation, is the standby again, which the network side
  // establishes at once: the restart confirm is that of its link up again.
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(heard[0].suInstId, call.suInstId);
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectLinkUp(heard[1], kBackup);
  EXPECT_TRUE(peer(kBackup).isEstablished());
  expectQ931Alarms({{2, 261, 285}, {2, 262, 0}, {2, 260, 285}});  // down, released, up
}

// The backup that is to take the group over from the lost primary has no answer to its SERVICE,
// and gives the take-over up at T332I. The primary, which the switch-over left unbound, is bound
// again as the standby and asks for its link at once; up, it is the group's only D channel and
// announces itself with SERVICE, while the backup, released and established again, waits as its
// standby. The switch-over's unbind had deleted LAPD's DLSAP, so the bind was refused (error
// 4205), repeated twice and given up, and nothing told the host to configure the DLSAP again: the
// group had lost its primary for good.
TEST_F(Backup, ThePrimaryReturnsWhenTheTakeOverIsGivenUp) {
  bringUpGroup(4);
  lose(kPrimary);
  peer(kPrimary).mode = Q921Peer::Mode::Automatic;  // the primary's line is back
  advanceTicks(kT332I);
  // SERVICE on the backup, N(S) 0, and its repetition, N(S) 1
  expectFrames({"02 01 00 00 " + service(kBackup), "02 01 02 00 " + service(kBackup)}, kBackup);
  expectSent({service(kBackup), service(kBackup)}, {kBackup});

  // The peer leaves the backup's release unanswered for now, so that the links come back in turn.
  peer(kBackup).mode = Q921Peer::Mode::Silent;
  advanceTicks(kT332I);
  expectFrames({"02 01 53"}, kBackup);  // DISC, P = 1
  // UA, F = 1, to the peer's DISC; the SABME, P = 1, that the peer answers with UA; and the
  // primary's SERVICE, N(S) 0.
  expectFrames({"00 01 73", "02 01 7F", "02 01 00 00 " + service(kPrimary)}, kPrimary);
  expectSent({service(kPrimary)}, {kPrimary});
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  expectLinkUp(kPrimary);
  expectQ931Alarms({{2, 261, 285}, {2, 260, 285}});  // the backup down, the primary up

  // The backup, released, is established again as the primary's standby.
  peer(kBackup).mode = Q921Peer::Mode::Automatic;
  receiveFrame("02 01 73", kBackup);    // UA, F = 1
  expectFrames({"02 01 7F"}, kBackup);  // SABME, P = 1, answered by UA
  EXPECT_TRUE(peer(kBackup).isEstablished());
  expectLinkUp(kBackup);
  expectQ931Alarms({{2, 262, 0}, {2, 260, 285}});  // released, up
  expectSent({}, {kBackup});

  receive(serviceAck(kPrimary), {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  takeCall(1);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kPrimary});  // CALL PROCEEDING, channel 1
  expectQ931Alarms({});
  expectErrors({});
}

// Variant 18 keeps the calls of a take-over that T332I gives up for the primary's return, and binds
// the primary again. The host's clearing meanwhile waits, as during the take-over: ended at once
// with cause 111, the call came back with the primary at the peer alone, with its channel.
class Variant18Backup : public Backup {
 protected:
  // The primary is lost with an active call, and T332I gives up the backup's SERVICE. TCON runs
  // from the loss, so that kTCon of it is left after the give-up.
  TestCall keptAfterTakeOverGivenUp(bool withTCon = true) {
    bringUpGroup(18, Side::Network, withTCon, kTCon + 2 * kT332I);
    receive(kRestartOfAllAck);  // of the RESTART that the idle group's activation sent
    clearRecords();
    const TestCall call = activeCall(1);
    lose(kPrimary);
    advanceTicks(2 * kT332I);
    expectSent({service(kBackup, "43"), service(kBackup, "43")}, {kBackup});
    clearRecords();
    return call;
  }

  // The same, and the host clears the call.
  TestCall clearedAfterTakeOverGivenUp(bool withTCon = true) {
    const TestCall call = keptAfterTakeOverGivenUp(withTCon);
    call.disconnect();
    expectIndications({});
    expectSentOnEach({}, {});
    expectQ931Alarms({});
    expectErrors({});
    return call;
  }

  // The DISCONNECT goes out on the primary once that one is active again, and the call is carried
  // on there: no RESTART of all interfaces ends it at the peer.
  void expectTheClearingOnThePrimarysReturn(const TestCall& call) {
    peer(kPrimary).mode = Q921Peer::Mode::Automatic;
    advanceTicks(kT200);  // the primary's SABME, bound again at the give-up, is repeated, answered
    expectSentOnEach({service(kPrimary, "43")}, {});
    clearRecords();

    receive(serviceAck(kPrimary, "43"));
    // DISCONNECT, call reference 1 from the destination side, normal clearing (16)
    expectSentOnEach({"08 02 80 01 45 08 02 80 90"}, {});
    EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
    receive("08 02 00 01 4D");                 // RELEASE
    expectSentOnEach({"08 02 80 01 5A"}, {});  // RELEASE COMPLETE
    EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
    expectQ931Alarms({});
    expectErrors({});
  }
};

TEST_F(Variant18Backup, AClearingAfterATakeOverGivenUpGoesOutOnThePrimarysReturn) {
  expectTheClearingOnThePrimarysReturn(clearedAfterTakeOverGivenUp());
}

// Without TCON nothing ends the wait for the primary, and the clearing waits with the call.
TEST_F(Variant18Backup, AClearingAfterATakeOverGivenUpWithoutTConGoesOutOnThePrimarysReturn) {
  expectTheClearingOnThePrimarysReturn(clearedAfterTakeOverGivenUp(false));
}

// The primary does not return within TCON: the call ends with cause 41, the primary's link is
// reported down, and the backup, up again as the standby, takes the group over once more with
// SERVICE.
TEST_F(Variant18Backup, AClearingAfterATakeOverGivenUpEndsWithTheCallAtTCon) {
  config.couple({.q931ToCc = true, .management = true});
  const TestCall call = clearedAfterTakeOverGivenUp();
  recordInOrder();
  advanceTicks(kTCon - 1);
  expectIndications({});
  expectSentOnEach({}, {});

  // The host hears of the call's end before the backup's SERVICE goes, which so takes no call over.
  advanceTicks(1);
  expectInOrder({"RelInd", "1 sent: " + service(kBackup, "43"), "RstCfm"});
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(heard[0].suInstId, call.suInstId);
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(heard[1].dChan, kPrimary);
  expectSentOnEach({}, {service(kBackup, "43")});
  expectQ931Alarms({{2, 261, 285}});  // the primary's link down
  expectErrors({});
}

// TCON, begun when the primary is lost, limits the wait even when each give-up is followed by
// another take-over: the peer leaves the primary's SABME unanswered, LAPD gives the primary up
// after its last repetition (T200, N200 3) at 50 ticks, the backup, up again as the standby, takes
// over once more with SERVICE, and T332I gives that up at 60. The call ends at TCON (57), with
// cause 41 and no message; the clearing that waited for it goes nowhere. TCON began again each time
// that the primary was lost or asked for, never ran out, and the call stayed for good.
TEST_F(Variant18Backup, AClearingAfterTakeOversGivenUpAgainAndAgainEndsWithTheCallAtTCon) {
  constexpr int kLongTCon = 57;
  addGroup(18);
  for (const S16 span : {kPrimary, kBackup}) {
    config.spans[span].dataLinks[0].tCon = timer(kLongTCon);
  }
  prepare();
  bind(kPrimary);
  expectSent({service(kPrimary, "43")});
  receive(serviceAck(kPrimary, "43"));
  expectSent({kRestartOfAll});
  receive(kRestartOfAllAck);
  bind(kBackup);
  clearRecords();
  const TestCall call = activeCall(1);
  lose(kPrimary);
  advanceTicks(2 * kT332I);
  clearRecords();
  call.disconnect();

  advanceTicks(kLongTCon - 2 * kT332I - 1);
  expectIndications({});
  expectSent({}, {kPrimary});
  // the second take-over's SERVICE and its repetition
  expectSent({service(kBackup, "43"), service(kBackup, "43")}, {kBackup});

  advanceTicks(1);
  const Indication ended = expectIndication(Cc::RelInd);
  EXPECT_EQ(ended.suInstId, call.suInstId);
  EXPECT_EQ(ended.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectSentOnEach({}, {});
  expectErrors({});
}

// The layer manager unbinds the primary's interface while Q.931 asks for the primary's link again
// after the take-over given up. The call stays with the peer, so the host's clearing is refused as
// for any call that an unbind keeps, and reaches the peer once the host has bound the interface
// again and the primary is active.
TEST_F(Variant18Backup, AClearingAfterTheUnbindOfTheReturningPrimaryWaitsForTheHostsBind) {
  const TestCall call = keptAfterTakeOverGivenUp();
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  expectIndications({});
  call.disconnect();
  const Indication refused = expectIndication(Cc::StaCfm);
  EXPECT_EQ(refused.suInstId, call.suInstId);
  EXPECT_EQ(refused.cause(), QVL_CAUSE_PROTOCOL_ERROR);
  expectFrames({}, kPrimary);
  expectSent({}, {kPrimary});
  expectSent({}, {kBackup});

  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  bind(kPrimary);  // the unbind withdrew the primary's link: the bind asks for it afresh, answered
  // SABME, P = 1; then the SERVICE in an I frame, N(S) 0, N(R) 0
  expectFrames({"02 01 7F", "02 01 00 00 43 02 00 00 0F 01 01 C0 18 02 EC 80"}, kPrimary);
  expectSent({service(kPrimary, "43")}, {kPrimary});
  expectLinkUp(kPrimary);
  expectQ931Alarms({{2, 260, 285}});  // the primary's link up
  receive(serviceAck(kPrimary, "43"));
  expectFrames({"00 01 01 02"}, kPrimary);  // RR, N(R) 1, F = 0
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  clearCall(call, kPrimary);
  expectSent({}, {kBackup});
  expectQ931Alarms({});
  expectErrors({});
}

// The active primary is unbound while the backup is up and waits; both go to the same LAPD, so the
// backup does not take over, and the group's spans go out of service. The peer then moves the group
// to the backup with SERVICE, and the spans come back into service with it, as they do when the
// primary returns: each takes the peer's calls, where all were refused with 44 until the primary
// was bound again.
TEST_F(Backup, TheSpansOfAnUnboundPrimaryReturnWithTheBackupThatThePeerActivates) {
  bringUpGroup(4);
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  expectIndications({});
  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup)}, {kBackup});
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kBackup);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[1].dChan, kBackup);

  takeCall(1, kBackup);
  // CALL PROCEEDING, channel 1 of span 2; then channel 2 of the backup's span, 3 of the primary's
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});
  takeCall(2, kBackup, kBackup);
  expectSent({"08 02 80 02 02 18 04 E9 81 83 82"}, {kBackup});
  takeCall(3, kBackup, kPrimary);
  expectSent({"08 02 80 03 02 18 04 E9 80 83 83"}, {kBackup});
  expectFrames({}, kPrimary);
  expectQ931Alarms({});
  expectErrors({});
}

// Variant 6 restarts all interfaces before it activates a D channel, and the peer may make the
// D channel active with SERVICE while that RESTART is unanswered. Call control hears of the switch
// as on the other roads, and the spans that the unbind of the primary took out of service come back
// with it: the peer's calls on them, refused with 44 (RELEASE COMPLETE 5A 08 02 82 AC) even after
// the RESTART was acknowledged, are taken. The acknowledgement of the RESTART does not announce the
// active D channel again, which T332I would give up if the peer left the SERVICE unanswered.
TEST_F(Backup, TheSpansOfAnUnboundPrimaryReturnWithABackupThatThePeerActivatesDuringItsRestart) {
  addGroup(6);
  for (const S16 span : {kPrimary, kBackup}) config.spans[span].interface.rstOpt = 1;
  prepare();
  bind(kPrimary);
  expectSent({kRestartOfAll});
  receive(kRestartOfAllAck);
  expectSent({kAnnouncement});
  receive(serviceAck(kPrimary));
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  bind(kBackup);
  expectSent({kRestartOfAll}, {kBackup});
  clearRecords();

  // The acknowledgement goes first, then the RESTART of the restart-on-activation option
  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup), kRestartOfAll}, {kBackup});
  const std::vector<Indication> told = expectIndications({Cc::RstInd, Cc::SrvInd, Cc::RstCfm});
  EXPECT_EQ(told[0].type, QVL_RESTART_IND_SENT);
  EXPECT_EQ(told[1].dChan, kBackup);
  EXPECT_EQ(told[2].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[2].dChan, kBackup);
  receive(kRestartOfAllAck, {kBackup});
  for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
    expectLinkUp(done, kBackup);
  }
  advanceTicks(3 * kT332I);
  expectSent({}, {kBackup});

  takeCall(1, kBackup);
  // CALL PROCEEDING, channel 1 of span 2; then channel 3 of the primary's span
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});
  takeCall(2, kBackup, kPrimary);
  expectSent({"08 02 80 02 02 18 04 E9 80 83 82"}, {kBackup});
  expectFrames({}, kPrimary);
  expectErrors({});
}

// In variant 18 the network restarts all interfaces once its D channel is active, and the peer's
// SERVICE for the D channel may still come while that RESTART is unanswered. Without the
// restart-on-activation option no RESTART follows the acknowledgement, so T316 goes on with the
// one outstanding and repeats it, where it stopped, and the link waited for good with every call
// dropped.
TEST_F(Backup, Variant18RepeatsTheRestartThatThePeersServiceFound) {
  constexpr int kT316 = 30;
  activateVariant18Primary(kT316);
  bind(kBackup);
  expectSent({}, {kBackup});
  clearRecords();

  receive(service(kPrimary, "43"));
  expectSent({serviceAck(kPrimary, "43")});
  advanceTicks(kT316);
  expectSent({kRestartOfAll});
  receive(kRestartOfAllAck);  // RESTART ACKNOWLEDGE
  advanceTicks(2 * kT316);
  expectSent({});

  // SETUP for channel 1 of the third span
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 82 83 81 70 08 C1 35 35 35 31 32 33 34 A1");
  expectLinkUp(expectIndications({Cc::RstCfm, Cc::ConInd})[0], kPrimary);
  expectErrors({});
}

// The acknowledgement of our restart of a span ends that restart's count of RESTART messages,
// whatever class the peer answers in: the next restart of the span counts its own. Left at the
// count that the first had reached, variant 18's RESTART of all interfaces, when the peer moved the
// idle group to the backup, was given up at its first T316, sent once where it goes three times.
TEST_F(Backup, AnAcknowledgedRestartOfASpanLeavesNoCountToItsNextRestart) {
  constexpr int kT316 = 30;
  activateVariant18Primary(kT316);
  receive(kRestartOfAllAck);
  bind(kBackup);
  expectSent({}, {kBackup});
  clearRecords();

  // RESTART of the backup's span (interface 1), single interface, sent three times, and its
  // acknowledgement, all interfaces, naming that span
  requestRestartOfSpan(1);
  const std::string restartOfSpan1 = "08 02 00 00 46 18 02 E9 81 79 01 86";
  advanceTicks(2 * kT316);
  expectSent({restartOfSpan1, restartOfSpan1, restartOfSpan1});
  receive("08 02 80 00 4E 18 02 E9 81 79 01 87");
  clearRecords();

  receive(service(kBackup, "43"), {kBackup});
  expectSent({serviceAck(kBackup, "43"), kRestartOfAll}, {kBackup});
  expectQ931Alarms({{2, 262, 0}, {2, 260, 285}});  // the primary released, and up as the standby
  advanceTicks(2 * kT316);
  expectSent({kRestartOfAll, kRestartOfAll}, {kBackup});
  expectQ931Alarms({});
  advanceTicks(kT316);
  expectSent({}, {kBackup});
  // Retries exhausted; the backup is released with its restart, and is up again as the standby.
  expectQ931Alarms({{3, 10, 10}, {2, 262, 0}, {2, 260, 285}});
}

// The same with a RESTART of the third span unanswered at the unbind: it is sent again on the
// backup, after the acknowledgement of the SERVICE, for the peer drops a RESTART on a D channel
// that it has not yet had acknowledged.
TEST_F(Backup, ARestartThatTheUnbindOfThePrimaryCutShortIsSentAgainOnTheBackup) {
  bringUpGroup(4);
  requestRestartOfTheThirdSpan();
  // RESTART, the third span (interface 2), single interface
  const std::string restartOfSpan2 = "08 02 00 00 46 18 02 E8 82 79 01 86";
  expectSent({restartOfSpan2});
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup), restartOfSpan2}, {kBackup});
  expectIndications({Cc::SrvInd, Cc::RstCfm});

  receive("08 02 80 00 4E 18 02 E8 82 79 01 86", {kBackup});  // RESTART ACKNOWLEDGE
  expectLinkUp(kBackup);
  takeCall(1, kBackup);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});  // CALL PROCEEDING, channel 1
  expectErrors({});
}

// Variant 6 restarts all interfaces before it activates a D channel, but not while the lost
// primary still holds a call that the backup is to take over: the RESTART would end it at the peer,
// and the host's DISCONNECT later found nothing to clear (cc_rel_ind 111, nothing sent). The backup
// is announced at once instead, and carries the call on.
TEST_F(Backup, Variant6KeepsTheCallsOfALostPrimaryForTheBackup) {
  addGroup(6);
  for (const S16 span : {kPrimary, kBackup}) config.spans[span].interface.rstOpt = 1;
  prepare();
  bind(kPrimary);
  expectSent({kRestartOfAll});  // RESTART, all interfaces
  receive(kRestartOfAllAck);    // RESTART ACKNOWLEDGE
  expectSent({kAnnouncement});
  receive(kAnnouncementAck);
  clearRecords();
  const TestCall call = activeCall(1);
  lose(kPrimary);
  bind(kBackup);
  expectSent({kAnnouncement}, {kBackup});
  expectLinkUp(kBackup);
  receive(kAnnouncementAck, {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);

  clearCall(call, kBackup);
  expectErrors({});
}

// In variant 6 the restart of a member that the unbind of the primary cut short starts again as a
// RESTART of all interfaces while the backup's own is outstanding, and the acknowledgement of all
// interfaces ends it: the member takes calls, where its T316 counted the RESTART as unanswered,
// the peer's SETUP on it got RELEASE COMPLETE 44, and the restart was given up (3/10/10).
TEST_F(Backup, Variant6EndsAMembersRestartWithTheAcknowledgementOfAllInterfaces) {
  constexpr int kT316 = 30;
  addGroup(6);
  for (const S16 span : {kPrimary, kBackup}) config.spans[span].interface.rstOpt = 1;
  for (SpanConfig& span : config.spans) span.interface.t316 = timer(kT316);
  prepare();
  bind(kPrimary);
  expectSent({kRestartOfAll});
  receive(kRestartOfAllAck);
  expectSent({kAnnouncement});  // SERVICE "in service" for the D channel
  receive(kAnnouncementAck);
  requestRestartOfTheThirdSpan();
  expectSent({kMemberRestart});
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  bind(kBackup);
  expectSent({kRestartOfAll}, {kBackup});
  clearRecords();

  // The member's RESTART, then that of the restart-on-activation option
  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup), kRestartOfAll, kRestartOfAll}, {kBackup});
  expectIndications({Cc::RstInd, Cc::SrvInd, Cc::RstCfm});
  receive(kRestartOfAllAck, {kBackup});
  expectIndications(std::vector(5, Cc::RstCfm));
  receive(kRestartOfAllAck, {kBackup});
  advanceTicks(4 * kT316);
  expectSent({}, {kBackup});
  expectIndications({});

  takeCall(1, kBackup);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});  // CALL PROCEEDING, channel 1
  expectQ931Alarms(std::vector<Alarm>(5, {2, 260, 285}));       // the acknowledgement's reports
  expectErrors({});
}

// A backup that another processor serves takes the group over at once when the active primary is
// unbound, and the primary's span goes out of service until the primary returns. Our RESTART of a
// channel of that span, which the peer may never have had, starts again on the backup, after the
// SERVICE with which variant 4 announces it, and is repeated there until it is acknowledged: the
// unbind dropped it unanswered, and the channel was taken as idle.
class TheHandOver : public Backup, public ::testing::WithParamInterface<S16> {};
INSTANTIATE_TEST_SUITE_P(, TheHandOver, ::testing::Values(1, 4));

TEST_P(TheHandOver, CarriesOnTheRestartOfAChannelOfThePrimarysSpan) {
  constexpr int kT316C = 3;
  const S16 variant = GetParam();
  addGroup(variant);
  for (SpanConfig& span : config.spans) {
    span.interface.t316c = timer(kT316C);
    span.interface.nmbRstRetry = 3;
  }
  config.spans[kBackup].interface.dstProcId = 7;
  prepare();
  bind(kPrimary);
  if (variant == 4) receive(serviceAck(kPrimary));
  bind(kBackup);
  clearRecords();
  requestRestart(kPrimary, QVL_RESTART_CLASS_CHANNELS,
                 primaryChannel(5, QVL_CHAN_EXCLUSIVE, kPrimary));
  // RESTART, channel 5 of the primary's span (interface 0), indicated channels
  const std::string restartOfChannel = "08 02 00 00 46 18 04 E9 80 83 85 79 01 80";
  expectSent({restartOfChannel});

  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  if (variant == 4) {
    expectSent({service(kBackup), restartOfChannel}, {kBackup});
    receive(serviceAck(kBackup), {kBackup});  // the active D channel's: nothing to confirm
  } else {
    expectSent({restartOfChannel}, {kBackup});
  }
  advanceTicks(kT316C);
  expectSent({restartOfChannel}, {kBackup});
  expectIndications({});

  receive("08 02 80 00 4E 18 04 E9 80 83 85 79 01 80", {kBackup});  // RESTART ACKNOWLEDGE
  const Indication confirmed = expectIndication(Cc::RstCfm);
  EXPECT_EQ(confirmed.type, QVL_RESTART_CFM_CHANNEL);
  EXPECT_EQ(confirmed.dChan, kBackup);
  expectQ931Alarms({{2, 260, 286}});  // the channel in service
  advanceTicks(4 * kT316C);
  expectSent({}, {kBackup});
  expectSent({}, {kPrimary});
  expectQ931Alarms({});
}

// A backup that another processor serves takes over at once while our RESTART of the primary's own
// span awaits its acknowledgement. The span goes out of service with the primary, and when the
// primary returns the restart starts again on the backup: the span takes no call until it is
// acknowledged, where it was in service at once, never restarted.
TEST_P(TheHandOver, RestartsThePrimarysSpanAgainWhenThePrimaryReturns) {
  const S16 variant = GetParam();
  addGroup(variant);
  config.spans[kBackup].interface.dstProcId = 7;
  prepare();
  bind(kPrimary);
  if (variant == 4) receive(serviceAck(kPrimary));
  bind(kBackup);
  clearRecords();
  IeChnlId span0 = primaryChannel(0, QVL_CHAN_EXCLUSIVE, kPrimary);
  span0.infoChanSel = token(QVL_CHAN_SEL_NONE);
  span0.chanType = span0.nmbMap = span0.codingStd = {};
  span0.chanNmbSlotMap = {};
  requestRestart(kPrimary, QVL_RESTART_CLASS_INTERFACE, span0);
  // RESTART, the primary's span (interface 0), single interface
  const std::string restartOfSpan0 = "08 02 00 00 46 18 02 E8 80 79 01 86";
  expectSent({restartOfSpan0});

  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  if (variant == 4) {
    expectSent({service(kBackup)}, {kBackup});
    receive(serviceAck(kBackup), {kBackup});
  }
  expectSent({}, {kBackup});
  expectIndications({});

  bind(kPrimary);
  ASSERT_TRUE(peer(kPrimary).isEstablished());
  expectLinkUp(kPrimary);
  expectSent({}, {kPrimary});
  expectSent({restartOfSpan0}, {kBackup});
  // SETUP for channel 1 of the primary's span, through the backup
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 80 83 81 70 08 C1 35 35 35 31 32 33 34 A1",
          {kBackup});
  expectSent({"08 02 80 01 5A 08 02 82 AC"}, {kBackup});  // RELEASE COMPLETE, cause 44
  expectIndications({});

  receive("08 02 80 00 4E 18 02 E8 80 79 01 86", {kBackup});  // RESTART ACKNOWLEDGE
  expectLinkUp(kBackup);
  takeCall(1, kBackup, kPrimary);
  expectSent({"08 02 80 01 02 18 04 E9 80 83 81"}, {kBackup});  // CALL PROCEEDING, channel 1
  expectErrors({});
}

// In variant 6 the backup may still await the acknowledgement of its RESTART of all interfaces
// when the primary that the peer made active is unbound, and another processor serves the backup.
// The backup takes over on the link that it has, announced by its SERVICE, where its link was asked
// for again: reset with SABME, and its RESTART sent again. The peer may acknowledge the SERVICE
// after the RESTART or before it, or make the D channel active with a SERVICE of its own that
// crosses ours; each settles our SERVICE. An acknowledgement before that of the RESTART was
// ignored, and a SERVICE that crossed ours left it under T332I: it was sent again, and then the
// active D channel was given up (DISC).
enum class Answer { AcknowledgementAfterRestart, AcknowledgementBeforeRestart, CrossingService };
class TheRestartingBackup : public Backup, public ::testing::WithParamInterface<Answer> {};
INSTANTIATE_TEST_SUITE_P(, TheRestartingBackup,
                         ::testing::Values(Answer::AcknowledgementAfterRestart,
                                           Answer::AcknowledgementBeforeRestart,
                                           Answer::CrossingService));

TEST_P(TheRestartingBackup, TakesOverOnceThePeerHasAnsweredItsService) {
  addGroup(6);
  for (const S16 span : {kPrimary, kBackup}) config.spans[span].interface.rstOpt = 1;
  config.spans[kBackup].interface.dstProcId = 7;
  prepare();
  bind(kBackup);
  expectSent({kRestartOfAll}, {kBackup});
  bind(kPrimary);
  receive(service(kPrimary), {kPrimary});
  expectSent({serviceAck(kPrimary)}, {kPrimary});
  clearRecords();

  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  expectSent({kAnnouncement}, {kBackup});
  expectIndications({});
  const auto restartAcknowledged = [this] {
    receive(kRestartOfAllAck, {kBackup});
    for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
      expectLinkUp(done, kBackup);
    }
  };
  switch (GetParam()) {
    case Answer::AcknowledgementAfterRestart:
      restartAcknowledged();
      receive(kAnnouncementAck, {kBackup});
      break;
    case Answer::AcknowledgementBeforeRestart:
      receive(kAnnouncementAck, {kBackup});
      restartAcknowledged();
      break;
    case Answer::CrossingService:
      // The acknowledgement, then the RESTART of the restart-on-activation option in the place of
      // the one outstanding
      receive(kAnnouncement, {kBackup});
      expectSent({kAnnouncementAck, kRestartOfAll}, {kBackup});
      EXPECT_EQ(expectIndication(Cc::RstInd).type, QVL_RESTART_IND_SENT);
      restartAcknowledged();
      break;
  }
  advanceTicks(3 * kT332I);
  expectSent({}, {kBackup});
  expectIndications({});
  expectQ931Alarms(std::vector<Alarm>(5, {2, 260, 285}));  // the acknowledgement's reports

  takeCall(1, kBackup);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});  // CALL PROCEEDING, channel 1
  EXPECT_TRUE(peer(kBackup).isEstablished());
  expectErrors({});
}

// The peer made the primary active while the backup's RESTART of all interfaces awaited its
// acknowledgement, and then moves the group to the backup with SERVICE. The primary stands down
// and its active call comes along, as where the SERVICE finds the backup up and waiting. That
// RESTART is over: it went out before the call was set up, and the link serves the call at once.
// The primary stayed active with the call, and the backup restarted all interfaces again: the
// host's DISCONNECT went on the primary, and the peer's on the backup got RELEASE COMPLETE 81.
// Then, until the acknowledgement, the backup sent no DISCONNECT for the call, answered the peer's
// RELEASE with RELEASE COMPLETE 81, and sent the RESTART again at each T316, which would end at
// the peer alone the calls that it carried.
TEST_F(Backup, ThePeersServiceDuringOurRestartMovesTheGroupFromTheActiveDChannel) {
  constexpr int kT316 = 30;
  addRestartingGroup(kT316);
  activatePrimaryWhileTheBackupRestarts();
  const TestCall call = activeCall(1);
  const TestCall unanswered = takeCall(2);
  clearRecords();

  receive(kAnnouncement, {kBackup});
  expectSent({kAnnouncementAck}, {kBackup});
  expectFrames({"02 01 53", "02 01 7F"}, kPrimary);  // DISC, then SABME as the standby
  // The backup's link up, which its RESTART's acknowledgement would have reported, comes with the
  // end of that RESTART, before its activation.
  const std::vector<Indication> told =
      expectIndications({Cc::RelInd, Cc::RstCfm, Cc::SrvInd, Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].suInstId, unanswered.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectLinkUp(told[1], kBackup);
  EXPECT_EQ(told[2].dChan, kBackup);
  EXPECT_EQ(told[3].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[3].dChan, kBackup);
  expectLinkUp(told[4], kPrimary);

  expectTheMovedCallServedByTheBackup(call, kT316);
  takeCall(3, kBackup);
  expectSent({"08 02 80 03 02 18 04 E9 82 83 83"}, {kBackup});  // CALL PROCEEDING, channel 3
  expectSent({}, {kPrimary});
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  // The backup's link up, the primary's release and its return
  expectQ931Alarms({{2, 260, 285}, {2, 262, 0}, {2, 260, 285}});
  expectErrors({});
}

// In variant 6 the peer drops the primary that it made active while the backup's RESTART of all
// interfaces awaits its acknowledgement. The call on the primary ends when the primary does not
// come back (41), for the backup cannot take it over while it restarts; the backup's RESTART is
// repeated on the backup at T316, and its acknowledgement makes the backup active with SERVICE.
// The repetitions went to the group's active D channel, of which there was none: alarm 3/4/260 at
// each T316 and nothing on the backup, then the restart given up in the primary's name (3/10/10 on
// 0), so a peer that had dropped the first RESTART never made the backup active.
TEST_F(Backup, Variant6RepeatsTheBackupsRestartOnTheBackupOnceThePrimaryIsLost) {
  constexpr int kT316 = 30;
  addRestartingGroup(kT316);
  activatePrimaryWhileTheBackupRestarts();
  const TestCall call = activeCall(1);
  lose(kPrimary);
  advanceTicks(kTCon);
  const std::vector<Indication> told = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(told[0].suInstId, call.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(told[1].dChan, kPrimary);
  expectSent({}, {kBackup});

  advanceTicks(kT316 - kTCon);
  expectSent({kRestartOfAll}, {kBackup});
  receive(kRestartOfAllAck, {kBackup});
  expectSent({kAnnouncement}, {kBackup});
  for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
    expectLinkUp(done, kBackup);
  }
  receive(kAnnouncementAck, {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);

  takeCall(3, kBackup);
  expectSent({"08 02 80 03 02 18 04 E9 82 83 83"}, {kBackup});  // CALL PROCEEDING, channel 3
  advanceTicks(2 * kT316);
  expectSent({}, {kBackup});
  expectIndications({});
  // The primary's loss, and the reports of the acknowledgement
  std::vector<Alarm> alarms(6, {2, 260, 285});
  alarms[0] = {2, 261, 285};
  expectQ931Alarms(alarms);
  expectErrors({});
}

// The same RESTART unanswered while the primary stays active: it ends at T316 unrepeated, the
// backup reported up, and the peer's late acknowledgement ends and reports nothing. The backup
// waits as the standby, as one that comes up while the primary is active does, and takes over with
// its SERVICE once the primary is lost. The RESTART was repeated on the backup, where the peer
// drops a standby's RESTART while the other D channel is active; before that it went on the
// primary as a RESTART of the backup's span (`18 02 E8 81`), and the span then refused every call.
TEST_F(Backup, Variant6EndsTheBackupsUnansweredRestartWhileThePrimaryIsActive) {
  constexpr int kT316 = 30;
  config.couple({.q931ToCc = true, .management = true});
  addRestartingGroup(kT316);
  activatePrimaryWhileTheBackupRestarts();
  advanceTicks(kT316);
  expectSent({}, {kBackup});
  expectSent({}, {kPrimary});
  expectLinkUp(kBackup);
  receive(kRestartOfAllAck, {kBackup});
  expectIndications({});
  advanceTicks(4 * kT316);
  expectSent({}, {kBackup});
  expectSent({}, {kPrimary});
  expectIndications({});

  const TestCall unanswered = takeCall(1, kPrimary, kBackup);
  expectSent({"08 02 80 01 02 18 04 E9 81 83 81"}, {kPrimary});  // CALL PROCEEDING, channel 1
  expectErrors({});
  recordInOrder();
  lose(kPrimary);
  expectSent({kAnnouncement}, {kBackup});
  receive(kAnnouncementAck, {kBackup});
  // The call that was not answered ends with the lost link, before the backup's SERVICE goes.
  expectInOrder(
      {"RelInd", "1 sent: " + kAnnouncement, "1 received: " + kAnnouncementAck, "SrvCfm"});
  const std::vector<Indication> told = expectIndications({Cc::RelInd, Cc::SrvCfm});
  EXPECT_EQ(told[0].suInstId, unanswered.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(told[1].dChan, kBackup);
  takeCall(2, kBackup, kBackup);
  expectSent({"08 02 80 02 02 18 04 E9 81 83 82"}, {kBackup});  // CALL PROCEEDING, channel 2
  expectQ931Alarms({{2, 260, 285}});
}

// The same RESTART ends where the unbind of the primary, which another processor does not serve,
// hands the group and its active call to the backup. The backup sent no DISCONNECT for the call,
// answered the peer's RELEASE with RELEASE COMPLETE 81, and sent the RESTART again at each T316.
// Once the RESTART ended so, call control and the manager never heard that the backup's link was
// up: the late acknowledgement reports nothing.
TEST_F(Backup, AHandOverWithCallsEndsTheBackupsRestartOfAllInterfaces) {
  constexpr int kT316 = 30;
  addRestartingGroup(kT316);
  config.spans[kBackup].interface.dstProcId = 7;
  activatePrimaryWhileTheBackupRestarts();
  const TestCall call = activeCall(1);

  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  expectSent({kAnnouncement}, {kBackup});
  // The backup's link up, which the acknowledgement of its RESTART would have reported
  expectLinkUp(kBackup);
  receive(kAnnouncementAck, {kBackup});
  expectIndications({});

  expectTheMovedCallServedByTheBackup(call, kT316);
  expectQ931Alarms({{2, 260, 285}});
  expectErrors({});
}

// The take-over of the active call ends the backup's RESTART of all interfaces on both roads, the
// unbind of the primary (false) and the peer's SERVICE (true), with a channel of a member kept out
// of service. The backup announces it once with SERVICE, as the acknowledgement of the RESTART
// would have: the peer that restarted all interfaces takes the channel as idle. On the unbind
// hand-over nothing announced it.
class TheEndedRestart : public Backup, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(, TheEndedRestart, ::testing::Bool());

TEST_P(TheEndedRestart, AnnouncesTheChannelsOutOfService) {
  constexpr int kT316 = 30;
  // SERVICE "out of service" for channel 5 of the third span (interface 2), and its acknowledgement
  const std::string kChannelOut = "03 02 00 00 0F 01 01 C2 18 04 E9 82 83 85";
  const std::string kChannelOutAck = "03 02 80 00 07 01 01 C2 18 04 E9 82 83 85";
  const bool byThePeersService = GetParam();
  addRestartingGroup(kT316);
  config.spans[2].interface.chanTbl[5].initState = QVL_Q931_CHAN_INIT_OUT_OF_SERVICE;
  config.spans[kBackup].interface.dstProcId = 7;
  prepare();
  bind(kBackup);
  expectSent({kRestartOfAll}, {kBackup});
  bind(kPrimary);
  receive(service(kPrimary), {kPrimary});
  expectSent({serviceAck(kPrimary), kChannelOut}, {kPrimary});
  receive(kChannelOutAck, {kPrimary});
  clearRecords();
  const TestCall call = activeCall(1);

  if (byThePeersService) {
    receive(kAnnouncement, {kBackup});
    expectSent({kAnnouncementAck, kChannelOut}, {kBackup});
    expectFrames({"02 01 53", "02 01 7F"}, kPrimary);  // DISC, then SABME as the standby
    const std::vector<Indication> told =
        expectIndications({Cc::RstCfm, Cc::SrvInd, Cc::RstCfm, Cc::RstCfm});
    expectLinkUp(told[0], kBackup);
    EXPECT_EQ(told[1].dChan, kBackup);
    EXPECT_EQ(told[2].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(told[2].dChan, kBackup);
    expectLinkUp(told[3], kPrimary);
  } else {
    const InCntrl unbind{
        .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
    ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
    expectSent({kAnnouncement, kChannelOut}, {kBackup});
    expectLinkUp(kBackup);
    receive(kAnnouncementAck, {kBackup});
  }
  receive(kChannelOutAck, {kBackup});
  advanceTicks(kT316);
  expectSent({}, {kBackup});
  expectSent({}, {kPrimary});
  expectIndications({});

  expectTheMovedCallServedByTheBackup(call, kT316);
  if (byThePeersService) {
    // The backup's link up, the primary's release and its return
    expectQ931Alarms({{2, 260, 285}, {2, 262, 0}, {2, 260, 285}});
  } else {
    expectQ931Alarms({{2, 260, 285}});
  }
  expectErrors({});
}

// The backup's RESTART of all interfaces is acknowledged while the primary, which the peer made
// active, carries the signalling, with a channel of a member and one of the primary's own span
// kept out of service. The peer that acknowledged has restarted every interface, and takes the
// channels as idle: they are announced again on the primary, where the peer takes the group's
// messages. They went on the standby backup, which a peer that leaves its standby alone ignores,
// so that the peer went on offering calls on channels that this side keeps out of service.
TEST_F(Backup, TheStandbysAcknowledgedRestartAnnouncesTheChannelsOnTheActiveDChannel) {
  constexpr int kT316 = 30;
  activatePrimaryWithChannelsOut(kT316);
  clearRecords();

  receive(kRestartOfAllAck, {kBackup});
  expectSent({}, {kBackup});
  expectSent({kOwnOut, kMemberOut}, {kPrimary});
  for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
    expectLinkUp(done, kBackup);
  }
  receive(kOwnOutAck, {kPrimary});
  receive(kMemberOutAck, {kPrimary});
  advanceTicks(4 * kT316);
  expectSent({}, {kBackup});
  expectSent({}, {kPrimary});
  expectIndications({});

  // SETUP on channel 5 of the third span: refused, 44 (channel unavailable)
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 82 83 85 70 08 C1 35 35 35 31 32 33 34 A1",
          {kPrimary});
  expectSent({"08 02 80 01 5A 08 02 82 AC"}, {kPrimary});
  expectIndications({});
  expectQ931Alarms(std::vector<Alarm>(5, {2, 260, 285}));  // the acknowledgement's reports
  expectErrors({});
}

// The same announcements on the primary, which is lost before the peer acknowledges them: the
// backup takes the group over with its own SERVICE, and once that is acknowledged announces again
// the channels that this side withholds, as after the peer's SERVICE. They went only on the lost
// link, and the peer went on offering them (a SETUP on channel 5 of the third span drew cause 44).
// A D channel that becomes active as its group comes up announces them once, with the end of its
// RESTART of all interfaces.
TEST_F(Backup, TheBackupThatTakesOverAnnouncesTheChannelsAgain) {
  constexpr int kT316 = 30;
  activatePrimaryWithChannelsOut(kT316);
  receive(kRestartOfAllAck, {kBackup});
  expectSent({kOwnOut, kMemberOut}, {kPrimary});
  clearRecords();

  lose(kPrimary);
  expectSent({kAnnouncement}, {kBackup});
  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  receive(kAnnouncementAck, {kBackup});
  expectSent({kOwnOut, kMemberOut}, {kBackup});
  // The lost primary is bound again, and returns as the standby.
  expectFrames({"00 01 73", "02 01 7F"}, kPrimary);  // UA, F = 1, to the peer's DISC; SABME, P = 1
  const std::vector<Indication> told = expectIndications({Cc::SrvCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kBackup);
  expectLinkUp(told[1], kPrimary);
  receive(kOwnOutAck, {kBackup});
  receive(kMemberOutAck, {kBackup});
  advanceTicks(4 * kT316);
  for (const S16 span : {kPrimary, kBackup}) expectSent({}, {span});
  expectIndications({});
  expectQ931Alarms({{2, 260, 285}});
  expectErrors({});
}

// The same announcements on the primary, which is then deleted: the backup takes the group over
// with its own SERVICE, and once that is acknowledged announces again the member's channel that
// this side withholds, as where the primary was lost; the primary's own span has gone with it.
TEST_F(Backup, TheHeirOfADeletedPrimaryAnnouncesTheChannelsAgain) {
  constexpr int kT316 = 30;
  deleteThePrimaryWithChannelsOut(kT316);
  receive(kAnnouncementAck, {kBackup});
  expectSent({kMemberOut}, {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
  receive(kMemberOutAck, {kBackup});
  advanceTicks(4 * kT316);
  expectSent({}, {kBackup});
  expectIndications({});
  expectErrors({});
}

// The peer's SERVICE crosses the heir's: the heir is active with its acknowledgement and announces
// the member's channel then, once; the peer's late acknowledgement of the heir's SERVICE adds
// nothing.
TEST_F(Backup, TheHeirThatThePeerActivatesAnnouncesTheChannelsOnce) {
  constexpr int kT316 = 30;
  deleteThePrimaryWithChannelsOut(kT316);
  receive(kAnnouncement, {kBackup});
  expectSent({kAnnouncementAck, kMemberOut}, {kBackup});
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kBackup);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  receive(kAnnouncementAck, {kBackup});
  receive(kMemberOutAck, {kBackup});
  advanceTicks(4 * kT316);
  expectSent({}, {kBackup});
  expectIndications({});
  expectErrors({});
}

// The primary, deleted and added again, is made active by the peer's SERVICE before the peer
// acknowledges the heir's: the primary announces the withheld channels, and the late
// acknowledgement, by which the peer has made the heir active, moves the group to the heir, which
// announces them again as it takes the group over, and the primary returns as the standby. Made
// active again by the host's switch-over, the primary announces its D channel alone, as any standby
// does: the peer has had the channels from the heir.
TEST_F(Backup, TheHeirsLateAcknowledgementTakesTheGroupFromTheReturnedPrimaryWithTheChannels) {
  constexpr int kT316 = 30;
  deleteThePrimaryWithChannelsOut(kT316);
  ASSERT_EQ(configure(config.spans[kPrimary].lapdSap), kConfirmed);
  ASSERT_EQ(configure(config.spans[kPrimary].interface), kConfirmed);
  for (const InDlcCfg& link : config.spans[kPrimary].dataLinks) {
    ASSERT_EQ(configure(link), kConfirmed);
  }
  bind(kPrimary);
  receive(service(kPrimary), {kPrimary});
  expectSent({serviceAck(kPrimary), kOwnOut, kMemberOut}, {kPrimary});
  receive(kOwnOutAck, {kPrimary});
  receive(kMemberOutAck, {kPrimary});
  takeFrames(kPrimary);
  receive(kAnnouncementAck, {kBackup});
  expectSent({kOwnOut, kMemberOut}, {kBackup});
  expectFrames({"02 01 53", "02 01 7F"}, kPrimary);  // DISC, P = 1; SABME, P = 1, as the standby
  receive(kOwnOutAck, {kBackup});
  receive(kMemberOutAck, {kBackup});
  expectSent({}, {kPrimary});
  clearRecords();

  const InCntrl switchOver{
      .action = QVL_Q931_ACTION_SWITCH_OVER, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kBackup};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, switchOver), kConfirmed);
  expectSent({kAnnouncement}, {kPrimary});
  receive(kAnnouncementAck, {kPrimary});
  expectSent({}, {kPrimary});
  expectSent({}, {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  expectIndications({});
}

TEST_F(Backup, TheGroupsFirstActiveDChannelAnnouncesTheChannelsOnce) {
  addGroup(6);
  config.spans[kPrimary].interface.rstOpt = 1;
  config.spans[2].interface.chanTbl[5].initState = QVL_Q931_CHAN_INIT_OUT_OF_SERVICE;
  prepare();
  bind(kPrimary);
  expectSent({kRestartOfAll});
  receive(kRestartOfAllAck);
  expectSent({kAnnouncement, kMemberOut});
  receive(kAnnouncementAck);
  expectSent({});
  const std::vector<Indication> heard = expectIndications(
      {Cc::RstInd, Cc::RstCfm, Cc::RstCfm, Cc::RstCfm, Cc::RstCfm, Cc::RstCfm, Cc::SrvCfm});
  EXPECT_EQ(heard.back().dChan, kPrimary);
}

// Our RESTART of a member span goes out on the active primary while the backup's RESTART of all
// interfaces awaits its acknowledgement. The backup's acknowledgement answers the backup's RESTART
// alone: the member's is repeated on the primary at T316, and ends with the acknowledgement there,
// which reports the member up. The backup's ended it too, before the peer had answered it or maybe
// even had it, and the primary's acknowledgement then ended and reported nothing.
TEST_F(Backup, TheBackupsAcknowledgementLeavesAMembersRestartOnThePrimary) {
  constexpr int kT316 = 30;
  addRestartingGroup(kT316);
  activatePrimaryWhileTheBackupRestarts();
  requestRestartOfTheThirdSpan();
  expectSent({kMemberRestart}, {kPrimary});
  expectSent({}, {kBackup});

  receive(kRestartOfAllAck, {kBackup});
  for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
    expectLinkUp(done, kBackup);
  }
  advanceTicks(kT316);
  expectSent({kMemberRestart}, {kPrimary});
  expectSent({}, {kBackup});
  receive(kMemberRestartAck, {kPrimary});
  expectLinkUp(kPrimary);
  advanceTicks(4 * kT316);
  expectSent({}, {kPrimary});
  expectSent({}, {kBackup});
  expectIndications({});

  takeCall(1, kPrimary);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kPrimary});  // CALL PROCEEDING, channel 1
  // The reports of the backup's acknowledgement, and that of the member
  expectQ931Alarms(std::vector<Alarm>(6, {2, 260, 285}));
  expectErrors({});
}

// The peer made the primary active while the backup's RESTART of all interfaces awaited its
// acknowledgement, and drops that RESTART, as a standby's while the other D channel carries the
// signalling, and a call is set up on the primary. At T316 the backup's restart ends unanswered:
// it is not repeated, and the backup waits as the standby, its link reported up once. The RESTART
// was repeated on the backup at each T316, where a peer that took it would restart the interfaces
// whose calls run on the primary, and after the third the restart was given up (3/10/10 on the
// backup) with a reset of the backup's link (DISC, SABME) and its report of the link up.
TEST_F(Backup, TheStandbysRestartEndsUnrepeatedBesideACallOnThePrimary) {
  constexpr int kT316 = 30;
  addRestartingGroup(kT316);
  activatePrimaryWhileTheBackupRestarts();
  const TestCall call = activeCall(1);
  advanceTicks(kT316);
  expectLinkUp(kBackup);
  advanceTicks(4 * kT316 + kTDiscRetry);
  expectSent({}, {kBackup});
  for (const Octets& frame : takeFrames(kBackup)) EXPECT_NE(frame, hex("02 01 53"));  // no DISC
  expectSent({}, {kPrimary});
  expectIndications({});

  clearCall(call, kPrimary);
  expectQ931Alarms({{2, 260, 285}});
  expectErrors({});
}

// The same member's RESTART, and the primary lost before it is answered. The backup's
// acknowledgement, which answers a RESTART that may have gone out before the member's, leaves the
// member's restart to its T316: it is repeated on the backup once the backup carries the
// signalling, and ends with the acknowledgement there. The backup's acknowledgement ended it, and
// nothing ever restarted the member's channels on the backup.
TEST_F(Backup, AMembersRestartLostWithThePrimaryIsRepeatedOnTheBackup) {
  constexpr int kT316 = 30;
  addRestartingGroup(kT316);
  activatePrimaryWhileTheBackupRestarts();
  requestRestartOfTheThirdSpan();
  expectSent({kMemberRestart}, {kPrimary});
  lose(kPrimary);
  advanceTicks(kTCon);
  const Indication down = expectIndication(Cc::RstCfm);
  EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(down.dChan, kPrimary);

  advanceTicks(kT316 - kTCon);
  expectSent({kRestartOfAll}, {kBackup});
  receive(kRestartOfAllAck, {kBackup});
  expectSent({kAnnouncement}, {kBackup});
  for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
    expectLinkUp(done, kBackup);
  }
  receive(kAnnouncementAck, {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);

  advanceTicks(kT316);
  expectSent({kMemberRestart}, {kBackup});
  receive(kMemberRestartAck, {kBackup});
  expectLinkUp(kBackup);
  advanceTicks(4 * kT316);
  expectSent({}, {kBackup});
  expectIndications({});

  takeCall(1, kBackup);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});  // CALL PROCEEDING, channel 1
  // The primary's loss, the member's T316 with no D channel, the reports of the backup's
  // acknowledgement and that of the member's
  std::vector<Alarm> alarms{{2, 261, 285}, {3, 4, 260}};
  alarms.insert(alarms.end(), 6, {2, 260, 285});
  expectQ931Alarms(alarms);
}

// A member's RESTART awaits its acknowledgement when the primary, the only D channel up, is lost.
// The primary returns and restarts all interfaces before it is active, and the member's T316
// repeats the member's restart there as that RESTART of all interfaces: the acknowledgement ends
// the member's restart with the primary's, and the member takes calls. The member's restart was
// left to its T316, as one that had gone out on the other D channel: it was given up (3/10/10 on 0)
// and the member refused every call with 44, though the peer had restarted it.
TEST_F(Backup, AMembersRestartEndsWithTheReturningPrimarysRestartOfAllInterfaces) {
  constexpr int kT316 = 30;
  addRestartingGroup(kT316);
  prepare();
  bind(kPrimary);
  expectSent({kRestartOfAll}, {kPrimary});
  receive(kRestartOfAllAck, {kPrimary});
  expectSent({kAnnouncement}, {kPrimary});
  receive(kAnnouncementAck, {kPrimary});
  clearRecords();
  requestRestartOfTheThirdSpan();
  expectSent({kMemberRestart}, {kPrimary});
  lose(kPrimary);
  advanceTicks(kTCon);
  const Indication down = expectIndication(Cc::RstCfm);
  EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(down.dChan, kPrimary);

  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  ASSERT_EQ(configure(config.spans[kPrimary].lapdSap), kConfirmed);
  bind(kPrimary);
  advanceTicks(kT316 - kTCon);
  expectSent({kRestartOfAll}, {kPrimary});  // the returning primary's own
  const Indication sent = expectIndication(Cc::RstInd);
  EXPECT_EQ(sent.type, QVL_RESTART_IND_SENT);
  EXPECT_EQ(sent.dChan, kPrimary);
  advanceTicks(kT316);
  // The primary's repeated, and the member's in its place
  expectSent({kRestartOfAll, kRestartOfAll}, {kPrimary});
  receive(kRestartOfAllAck, {kPrimary});
  expectSent({kAnnouncement}, {kPrimary});
  for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
    expectLinkUp(done, kPrimary);
  }
  receive(kAnnouncementAck, {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  advanceTicks(4 * kT316);
  expectSent({}, {kPrimary});
  expectIndications({});

  takeCall(1);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kPrimary});  // CALL PROCEEDING, channel 1
  // No backup to take over, the primary's loss, the member's T316 with no D channel, and the
  // reports of the acknowledgement
  std::vector<Alarm> alarms{{3, 5, 263}, {2, 261, 285}, {3, 4, 260}};
  alarms.insert(alarms.end(), 5, {2, 260, 285});
  expectQ931Alarms(alarms);
  expectErrors({});
}

// The same hand-over, with our RESTART of the primary's own span unanswered too, and the primary
// back before the backup's RESTART of all interfaces is acknowledged. The span's restart starts
// again on the backup as a RESTART of all interfaces, and ends with its acknowledgement, where the
// span stayed out of service for good (RELEASE COMPLETE 44 to every call on it).
TEST_F(Backup, Variant6RestartsThePrimarysSpanOnABackupThatIsRestarting) {
  addGroup(6);
  for (const S16 span : {kPrimary, kBackup}) config.spans[span].interface.rstOpt = 1;
  config.spans[kBackup].interface.dstProcId = 7;
  prepare();
  bind(kBackup);
  expectSent({kRestartOfAll}, {kBackup});
  bind(kPrimary);
  receive(service(kPrimary), {kPrimary});
  expectSent({serviceAck(kPrimary)}, {kPrimary});
  IeChnlId span0 = primaryChannel(0, QVL_CHAN_EXCLUSIVE, kPrimary);
  span0.infoChanSel = token(QVL_CHAN_SEL_NONE);
  span0.chanType = span0.nmbMap = span0.codingStd = {};
  span0.chanNmbSlotMap = {};
  requestRestart(kPrimary, QVL_RESTART_CLASS_INTERFACE, span0);
  // RESTART, the primary's span (interface 0), all interfaces
  expectSent({"08 02 00 00 46 18 02 E8 80 79 01 87"});
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  // SERVICE "in service" for the D channel, without the interface identifier
  expectSent({kAnnouncement}, {kBackup});
  clearRecords();

  bind(kPrimary);
  ASSERT_TRUE(peer(kPrimary).isEstablished());
  expectLinkUp(kPrimary);
  expectSent({}, {kPrimary});
  expectSent({kRestartOfAll}, {kBackup});
  receive(kRestartOfAllAck, {kBackup});
  for (const Indication& done : expectIndications(std::vector(5, Cc::RstCfm))) {
    expectLinkUp(done, kBackup);
  }
  receive(kAnnouncementAck, {kBackup});  // the SERVICE's acknowledgement
  receive(kRestartOfAllAck, {kBackup});  // and that of the span's RESTART
  advanceTicks(3 * kT332I);
  expectSent({}, {kBackup});
  expectIndications({});

  // SETUP for channel 1 of the primary's span, through the backup
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 80 83 81 70 08 C1 35 35 35 31 32 33 34 A1",
          {kBackup});
  expectIndication(Cc::ConInd);
  expectFrames({}, kPrimary);
  // the reports of the primary's link and of the acknowledgement
  expectQ931Alarms(std::vector<Alarm>(6, {2, 260, 285}));
  expectErrors({});
}

// The primary is unbound keeping its stable calls, with our RESTART of a channel of its span
// unanswered, and deleted while the call waits. The backup, activated at once (variant 1) or by its
// SERVICE (variant 4), takes the call; the primary's span goes with the primary, and our restart of
// its channel is given up with it (2/261/10) and not started again on the backup, where the peer's
// acknowledgement would name an interface that is no more (alarm 3/4/270).
class TheDeletedPrimary : public Backup, public ::testing::WithParamInterface<S16> {};
INSTANTIATE_TEST_SUITE_P(, TheDeletedPrimary, ::testing::Values(1, 4));

TEST_P(TheDeletedPrimary, TakesTheRestartOfItsSpanAlong) {
  const S16 variant = GetParam();
  addGroup(variant);
  prepare();
  bind(kPrimary);
  if (variant == 4) receive(serviceAck(kPrimary));
  clearRecords();
  const TestCall call = activeCall(1);
  requestRestart(kPrimary, QVL_RESTART_CLASS_CHANNELS,
                 primaryChannel(5, QVL_CHAN_EXCLUSIVE, kPrimary));
  // RESTART, channel 5 of the primary's span (interface 0), indicated channels
  expectSent({"08 02 00 00 46 18 04 E9 80 83 85 79 01 80"});

  const InCntrl unbind{.action = QVL_ACTION_UNBIND,
                       .subAction = QVL_SUBACTION_ELEMENT,
                       .sapId = kPrimary,
                       .keepCalls = QVL_Q931_KEEP_STABLE_CALLS};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  const InCntrl deletion{
      .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  expectIndications({});
  bind(kBackup);
  if (variant == 4) {
    expectSent({service(kBackup)}, {kBackup});
    receive(serviceAck(kBackup), {kBackup});
    const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::SrvCfm});
    expectLinkUp(told[0], kBackup);
  } else {
    const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::RstCfm});
    EXPECT_EQ(told[0].type, QVL_RESTART_CFM_ACTIVATED);
    expectLinkUp(told[1], kBackup);
  }
  expectSent({}, {kBackup});

  call.disconnect();
  // DISCONNECT, call reference 1 from the destination side, normal clearing (16)
  expectSent({"08 02 80 01 45 08 02 80 90"}, {kBackup});
  expectSent({}, {kPrimary});
  // The backup's link up, and our restart of channel 5, given up as the backup takes over and the
  // span stays only for its call: variant 4 takes over with its SERVICE's acknowledgement
  constexpr Alarm kLinkUp{2, 260, 285};
  constexpr Alarm kGivenUp{2, 261, 10};
  expectQ931Alarms(variant == 4 ? std::vector{kLinkUp, kGivenUp} : std::vector{kGivenUp, kLinkUp});
}

// The peer restarts a member with two calls, which this side clears one a batch (`rstBatch` 1), and
// the primary is deleted after the first batch: the backup takes the group over, and the second
// batch tells call control to clear the other call; its release ends the restart, acknowledged on
// the backup. Handing the group over stopped the member's batch timer: call control never heard of
// the second call's end, and the peer's RESTART went unanswered while the call stood. The kept
// call's end is told with the restart's cause, as the first's: the hand-over wrote temporary
// failure into it, though it did not fail.
TEST_F(Backup, ThePeersRestartOfAMemberGoesOnBatchByBatchWhenThePrimaryIsDeleted) {
  constexpr int kBatch = 5;
  const auto [first, second] = restartAMemberWithTwoCalls(kBatch);

  const InCntrl deletion{
      .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  // The call that call control was clearing ends as the peer ends it on losing the link
  const std::vector<Indication> heard = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(heard[0].suInstId, first.suInstId);
  EXPECT_EQ(heard[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(heard[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(heard[1].dChan, kBackup);
  advanceTicks(kBatch - 1);
  expectIndications({});
  advanceTicks(1);
  const Indication next = expectIndication(Cc::DiscInd);
  EXPECT_EQ(next.suInstId, second.suInstId);
  EXPECT_EQ(next.cause(), QVL_CAUSE_NORMAL_CLEARING);
  expectSent({}, {kBackup});

  second.release();
  // RESTART ACKNOWLEDGE of the third span
  expectSent({"08 02 80 00 4E 18 02 E8 82 79 01 86"}, {kBackup});
  expectSent({}, {kPrimary});
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, second.suInstId);
  advanceTicks(4 * kBatch);
  expectSent({}, {kBackup});
  expectIndications({});
  expectQ931Alarms({{2, 262, 0}});  // the deleted primary's link released
  expectErrors({});
}

// The same with the member itself deleted after the first batch: it stays for its calls, and the
// second batch tells call control to clear the other call, whose release ends the restart. The
// deletion stopped the batch timer: call control never heard of the second call's end, and the
// peer's RESTART went unanswered while the member stayed for that call.
TEST_F(Backup, ThePeersRestartOfADeletedMemberGoesOnBatchByBatch) {
  constexpr int kBatch = 5;
  const auto [first, second] = restartAMemberWithTwoCalls(kBatch);

  const InCntrl deletion{
      .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = 2};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  first.release();
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, first.suInstId);
  advanceTicks(kBatch);
  const Indication next = expectIndication(Cc::DiscInd);
  EXPECT_EQ(next.suInstId, second.suInstId);
  EXPECT_EQ(next.cause(), QVL_CAUSE_NORMAL_CLEARING);
  expectSent({}, {kPrimary});

  second.release();
  // RESTART ACKNOWLEDGE of the third span
  expectSent({"08 02 80 00 4E 18 02 E8 82 79 01 86"}, {kPrimary});
  EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, second.suInstId);
  advanceTicks(4 * kBatch);
  expectSent({}, {kPrimary});
  expectIndications({});
  expectQ931Alarms({});
}

// The same for the primary's own span. Its RESTART, sent again on the backup, is still unanswered
// when the primary is bound again and its link comes up as the standby: the span takes no call
// until the RESTART is acknowledged, where the link put it in service.
TEST_F(Backup, ThePrimarysSpanRestartedOnTheBackupTakesNoCallWhenThePrimaryReturns) {
  bringUpGroup(4);
  IeChnlId span0 = primaryChannel(0, QVL_CHAN_EXCLUSIVE, kPrimary);
  span0.infoChanSel = token(QVL_CHAN_SEL_NONE);
  span0.chanType = span0.nmbMap = span0.codingStd = {};
  span0.chanNmbSlotMap = {};
  requestRestart(kPrimary, QVL_RESTART_CLASS_INTERFACE, span0);
  // RESTART, the primary's span (interface 0), single interface
  const std::string restartOfSpan0 = "08 02 00 00 46 18 02 E8 80 79 01 86";
  expectSent({restartOfSpan0});
  const InCntrl unbind{
      .action = QVL_ACTION_UNBIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, unbind), kConfirmed);
  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup), restartOfSpan0}, {kBackup});
  expectIndications({Cc::SrvInd, Cc::RstCfm});

  bind(kPrimary);
  ASSERT_TRUE(peer(kPrimary).isEstablished());
  expectLinkUp(kPrimary);
  expectSent({}, {kPrimary});
  // SETUP for channel 1 of the primary's span, through the backup
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 80 83 81 70 08 C1 35 35 35 31 32 33 34 A1",
          {kBackup});
  expectSent({"08 02 80 01 5A 08 02 82 AC"}, {kBackup});  // RELEASE COMPLETE, cause 44
  expectIndications({});

  receive("08 02 80 00 4E 18 02 E8 80 79 01 86", {kBackup});  // RESTART ACKNOWLEDGE
  expectLinkUp(kBackup);
  takeCall(1, kBackup, kPrimary);
  expectSent({"08 02 80 01 02 18 04 E9 80 83 81"}, {kBackup});  // CALL PROCEEDING, channel 1
  expectErrors({});
}

// The bind that follows the switch-over reaches LAPD before the host has configured the disabled
// D channel's DLSAP again, and so do its repetitions. The host's own bind, made once it has, binds
// at once, where it was taken as done while Q.931's last repetition waited to be given up.
TEST_F(Backup, TheHostsBindWhileABindWaitsForItsRepetitionTakesEffect) {
  bringUpGroup(4, Side::User);
  const InCntrl disable{
      .action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  expectSent({service(kBackup)}, {kBackup});
  receive(serviceAck(kBackup), {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
  advanceTicks(2 * kTBnd);
  expectErrors({4205, 4205, 4205});  // the bind and its two repetitions: LAPD has no DLSAP
  clearRecords();

  bindThePrimaryAgainOnceConfigured(Side::User);

  advanceTicks(2 * kTBnd);  // no bind waits to be repeated or given up
  expectQ931Alarms({});
  expectFrames({}, kPrimary);
  expectErrors({});
}

// The host disables the active primary while our RESTART of its span awaits its acknowledgement:
// the span goes out of service with its D channel, and the restart is given up at once. Left under
// T316, it went on on the backup, whose acknowledgement ended nothing on a span out of service,
// nor on one that the host's enable put back in service, until its last T316 gave the span up.
TEST_F(Backup, TheDisableOfThePrimaryGivesUpOurRestartOfItsSpan) {
  constexpr int kT316 = 30;
  addGroup(4);
  config.spans[kPrimary].interface.t316 = timer(kT316);
  config.spans[kPrimary].interface.nmbRstRetry = 3;
  prepare();
  bind(kPrimary);
  expectSent({service(kPrimary)});
  receive(serviceAck(kPrimary));
  bind(kBackup);
  ASSERT_TRUE(peer(kBackup).isEstablished());
  clearRecords();
  requestRestartOfSpan(0);
  expectSent({"08 02 00 00 46 18 02 E8 80 79 01 86"});  // RESTART, interface 0

  const InCntrl disable{
      .action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  expectQ931Alarms({{3, 10, 10}, {2, 262, 0}});  // RETRIES_EXHAUSTED; the primary released
  expectSent({service(kBackup)}, {kBackup});
  receive(serviceAck(kBackup), {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
  advanceTicks(3 * kT316);
  expectSent({}, {kBackup});
  expectSent({}, {kPrimary});
  // The bind of the disabled primary given up, as the host has not configured its DLSAP again
  expectQ931Alarms({{2, 8, 0}});
}

TEST_F(Backup, AnUnansweredServiceGivesTheDChannelAndTheWaitingCallsUp) {
  bringUpGroup(4, Side::User);
  activeCall(1);

  lose(kPrimary);
  receive("03 02 80 00 07 01 01 C2 18 02 EC 81", {kBackup});  // "out of service" does not count
  advanceTicks(2 * kT332I - 1);
  expectSent({service(kBackup), service(kBackup)}, {kBackup});
  expectIndications({});

  advanceTicks(1);
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  expectQ931Alarms({{2, 261, 285}, {2, 262, 0}});
  EXPECT_FALSE(peer(kBackup).isEstablished());
}

TEST_F(Backup, TheWaitingCallsEndWhenTheOtherDChannelIsLostToo) {
  bringUpGroup(4, Side::User);
  activeCall(1);
  lose(kPrimary);
  expectIndications({});

  lose(kBackup);
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_TEMPORARY_FAILURE);
}

TEST_F(Backup, CallsThatAreTakenOverJoinThoseOfTheLink) {
  config.addSpan();
  config.addSpan();
  bringUp();
  const auto place = [this](S16 span, U8 channel) {
    return placeCall(speechCall(primaryChannel(channel)), {span});
  };
  place(0, 1);
  const TestCall colliding = place(1, 1);
  place(1, 2);
  clearRecords();

  admit(+[] {
    inMoveCallRefList(*inGetCBPtr(0, 0), *inGetCBPtr(1, 0));
    return kOk;
  });
  const Indication released = expectIndication(Cc::RelInd);
  EXPECT_EQ(released.suInstId, colliding.suInstId);
  EXPECT_EQ(released.cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  receive("08 02 80 01 5A 08 02 80 91");  // RELEASE COMPLETE
  receive("08 02 80 02 5A 08 02 80 91");
  const std::vector<Indication> cleared = expectIndications({Cc::RelInd, Cc::RelInd});
  EXPECT_EQ(cleared[0].suId, 0);
  EXPECT_EQ(cleared[1].suId, 1);
}

TEST_F(Backup, ABackupThatIsNotYetActiveMakesWayForThePrimary) {
  addGroup(4);
  prepare();
  bind(kBackup);
  expectSent({service(kBackup)}, {kBackup});
  clearRecords();

  bind(kPrimary);
  expectSent({service(kPrimary)}, {kPrimary});
  EXPECT_FALSE(peer(kBackup).isEstablished());
  const Indication released = indications.take().at(0);
  EXPECT_EQ(released.type, QVL_RESTART_CFM_BACKUP_RELEASED);
  EXPECT_EQ(released.dChan, kBackup);
}

// The peer's DISC reaches LAPD ahead of the release by which the backup makes way for the primary.
// LAPD confirms that release all the same, and the backup's interface is unbound in Q.931 alone, as
// after any switch-over: its DLSAP stays, the host's configuration of it changes nothing, and the
// bind brings the backup back, whether tDiscRetry supervises the release or not. Without the
// supervision the release was taken for none, and the backup was taken for a standby.
class ABackupThatThePeerReleasesAsItMakesWay : public Backup,
                                               public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(SupervisedOrNot, ABackupThatThePeerReleasesAsItMakesWay,
                         ::testing::Bool());

TEST_P(ABackupThatThePeerReleasesAsItMakesWay, IsUnboundAndComesBack) {
  addGroup(4, Side::User);
  if (!GetParam()) config.spans[kBackup].dataLinks[0].tDiscRetry = {};
  prepare();
  bind(kBackup);
  expectSent({service(kBackup)}, {kBackup});
  peer(kPrimary).mode = Q921Peer::Mode::Silent;
  bind(kPrimary);
  {
    const StackLock holdsBothLayers;
    injectFrame(kPrimary, hex("00 01 73"));  // UA for the primary's SABME
    injectFrame(kBackup, hex("02 01 53"));   // DISC
  }
  settle();
  clearRecords();

  ASSERT_EQ(configure(config.spans[kBackup].lapdSap), kConfirmed);
  bind(kBackup);
  peer(kBackup).establish();  // as the network does with its standby
  EXPECT_TRUE(peer(kBackup).isEstablished());
  expectSent({}, {kBackup});
}

// The backup, up first, makes way for the primary: its release leaves LAPD's DLSAP in place, so
// that once the primary is active the backup is bound again and comes back as its standby, and
// takes the group over when the primary is lost. The release's unbind had deleted the DLSAP, so
// the standby's bind was refused (error 4205), repeated twice and given up: the group kept no
// backup.
TEST_F(Backup, ABackupThatMadeWayForThePrimaryComesBackAsItsStandbyAndTakesOverAgain) {
  addGroup(4);
  prepare();
  bind(kBackup);
  // SABME, P = 1, answered by UA; SERVICE, N(S) 0
  expectFrames({"02 01 7F", "02 01 00 00 " + service(kBackup)}, kBackup);
  expectSent({service(kBackup)}, {kBackup});
  expectLinkUp(kBackup);
  expectQ931Alarms({{2, 260, 285}});

  bind(kPrimary);
  expectFrames({"02 01 7F", "02 01 00 00 " + service(kPrimary)}, kPrimary);
  expectFrames({"02 01 53"}, kBackup);  // DISC, P = 1, answered by UA
  expectSent({service(kPrimary)}, {kPrimary});
  const std::vector<Indication> changed = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(changed[0].type, QVL_RESTART_CFM_BACKUP_RELEASED);
  EXPECT_EQ(changed[0].dChan, kBackup);
  expectLinkUp(changed[1], kPrimary);
  // the backup down, the primary up, the backup released
  expectQ931Alarms({{2, 261, 285}, {2, 260, 285}, {2, 262, 0}});
  EXPECT_FALSE(peer(kBackup).isEstablished());

  receive(serviceAck(kPrimary), {kPrimary});
  expectFrames({"00 01 01 02"}, kPrimary);  // RR, N(R) 1
  expectFrames({"02 01 7F"}, kBackup);      // the standby's SABME, P = 1, answered by UA
  EXPECT_TRUE(peer(kBackup).isEstablished());
  const std::vector<Indication> told = expectIndications({Cc::SrvCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kPrimary);
  expectLinkUp(told[1], kBackup);
  expectQ931Alarms({{2, 260, 285}});
  expectSentOnEach({}, {});
  expectErrors({});

  lose(kPrimary);
  expectFrames({"00 01 73"}, kPrimary);  // UA, F = 1, to the peer's DISC
  expectFrames({"02 01 00 00 " + service(kBackup)}, kBackup);
  expectSent({service(kBackup)}, {kBackup});
  receive(serviceAck(kBackup), {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
  takeCall(1, kBackup);
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});  // CALL PROCEEDING, channel 1
  expectErrors({});
}

// The host disables, or switches over, the active primary of a variant that exchanges no SERVICE,
// and controls it again while the peer withholds the UA of its release: a second disable or
// switch-over finds the first done, and a disable that unbinds, or an unbind, ends the release
// there, as LAPD does when it unbinds. Either way the backup is made active once the release has
// ended, as after one control, and takes the peer's SETUP, which the peer sends there once it has
// lost the primary's link. So it is whether tDiscRetry supervises the release or not. The second
// control ended the release's supervision: its confirm was taken for one that nothing awaited
// (alarm 2, 2, 5), and the backup, never made active, dropped the peer's messages for good.
// Without the supervision, an unbind after a switch-over left the backup waiting for the release's
// confirm, which a disable that unbinds, as LAPD deleted the DLSAP, made sure never came.
class TheSecondControl : public Backup,
                         public ::testing::WithParamInterface<std::tuple<U8, U8, bool>> {};
INSTANTIATE_TEST_SUITE_P(
    , TheSecondControl,
    ::testing::Combine(::testing::Values(QVL_ACTION_DISABLE, QVL_Q931_ACTION_SWITCH_OVER),
                       ::testing::Values(QVL_ACTION_DISABLE, QVL_Q931_ACTION_DISABLE_UNBIND,
                                         QVL_ACTION_UNBIND, QVL_Q931_ACTION_SWITCH_OVER),
                       ::testing::Bool()));

TEST_P(TheSecondControl, OfAReleasedPrimaryLeavesTheBackupToBeMadeActive) {
  const auto [first, second, supervised] = GetParam();
  bringUpGroup(1);
  if (!supervised) {
    InDlcCfg& primary = config.spans[kPrimary].dataLinks[0];
    primary.tDiscRetry = {};
    ASSERT_EQ(configure(primary), kConfirmed);
  }
  peer(kPrimary).mode = Q921Peer::Mode::Silent;
  const InCntrl released{.action = first, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, released), kConfirmed);
  expectFrames({"02 01 53"}, kPrimary);  // DISC, P = 1
  const InCntrl again{.action = second, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, again), kConfirmed);
  if (second == QVL_ACTION_DISABLE || second == QVL_Q931_ACTION_SWITCH_OVER) {
    expectQ931Alarms({});
    expectIndications({});
    receiveFrame("02 01 73", kPrimary);  // UA, F = 1
  }
  expectQ931Alarms({{2, 262, 0}});  // the primary released
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, kBackup);
  expectFrames({}, kPrimary);

  takeCall(1, kBackup);
  // CALL PROCEEDING with B channel 1 of the third span, exclusive
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});
  expectErrors({});
}

// The host deletes the active primary of a variant that exchanges no SERVICE, which is released
// first so that the peer moves the group too, and controls it while the peer withholds the UA:
// whatever the control, the primary goes with the release's end, and the backup is made active
// then and takes the peer's SETUP, whether tDiscRetry supervises the release or not. Without the
// supervision the release was taken for none: a disable that unbinds, as LAPD deleted the DLSAP,
// left it to a confirm that never came, so that the primary stayed for good and the backup, never
// made active, dropped the peer's messages.
class TheDeletedPrimarysRelease : public Backup,
                                  public ::testing::WithParamInterface<std::tuple<U8, bool>> {};
INSTANTIATE_TEST_SUITE_P(, TheDeletedPrimarysRelease,
                         ::testing::Combine(::testing::Values(QVL_ACTION_ENABLE, QVL_ACTION_DISABLE,
                                                              QVL_Q931_ACTION_DISABLE_UNBIND,
                                                              QVL_ACTION_UNBIND),
                                            ::testing::Bool()));

TEST_P(TheDeletedPrimarysRelease, OutlastsTheHostsControlOfIt) {
  const auto [action, supervised] = GetParam();
  bringUpGroup(1);
  if (!supervised) {
    InDlcCfg& primary = config.spans[kPrimary].dataLinks[0];
    primary.tDiscRetry = {};
    ASSERT_EQ(configure(primary), kConfirmed);
  }
  peer(kPrimary).mode = Q921Peer::Mode::Silent;
  const InCntrl deletion{
      .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  expectFrames({"02 01 53"}, kPrimary);  // DISC, P = 1
  const InCntrl controlled{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, controlled), kConfirmed);
  if (action != QVL_Q931_ACTION_DISABLE_UNBIND) {
    expectQ931Alarms({});
    expectIndications({});
    receiveFrame("02 01 73", kPrimary);  // UA, F = 1
  }
  expectQ931Alarms({{2, 262, 0}});  // the primary released
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, kBackup);
  expectFrames({}, kPrimary);
  const InCntrl enable{
      .action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, enable), refused(QVL_REASON_INVALID_SAP));  // it has gone
  expectErrors({14250});  // the interface not found

  takeCall(1, kBackup);
  // CALL PROCEEDING with B channel 1 of the third span, exclusive
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});
  expectErrors({});
}

// The host deletes the primary's DLSAP and link in Q.921 alone, then disables the primary of a
// variant that exchanges no SERVICE, configured without tDiscRetry, and deletes it. The disable's
// release, for the backup, finds no link in LAPD and is never answered: the deletion ends it with
// the interface's unbind, the backup is made active, and it takes the peer's SETUP. The primary
// waited for good for the release's confirm, and the backup, never made active, dropped the peer's
// messages.
TEST_F(Backup, ADeletionEndsTheUnansweredReleaseOfAPrimaryForItsBackup) {
  bringUpGroup(1);
  InDlcCfg& primary = config.spans[kPrimary].dataLinks[0];
  primary.tDiscRetry = {};
  ASSERT_EQ(configure(primary), kConfirmed);
  deleteThePrimaryInQ921Alone();
  const InCntrl disable{
      .action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  expectErrors({4240});  // the release finds no link in LAPD
  expectQ931Alarms({});
  expectIndications({});

  const InCntrl deletion{
      .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  expectErrors({4195});             // nor does the unbind
  expectQ931Alarms({{2, 262, 0}});  // the primary released
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, kBackup);
  expectFrames({}, kPrimary);

  takeCall(1, kBackup);
  // CALL PROCEEDING with B channel 1 of the third span, exclusive
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});
  expectErrors({});
}

// LAPD's late confirm of a request for the primary's link, which the peer established first,
// reaches Q.931 after the host's disable has released the primary for the backup. The primary's
// span stays out of service all the same, and once the backup is active the peer's SETUP for one
// of its channels is refused with cause 44. The confirm used to put the span in service, and the
// SETUP was offered to call control on a span that the host had taken out.
TEST_F(Backup, ALateConfirmLeavesTheSpanOfADisabledPrimaryOutOfService) {
  bringUpGroup(1);
  disableUnanswered(kPrimary);
  Pst fromLapd{};
  {
    const StackLock lock;
    EXPECT_EQ(InLiDatConCfm(&fromLapd, kPrimary, 0), kOk);
  }
  expectQ931Alarms({});
  expectIndications({});

  receiveFrame("02 01 73", kPrimary);  // UA, F = 1
  expectQ931Alarms({{2, 262, 0}});     // the primary released
  const Indication activated = expectIndication(Cc::RstCfm);
  EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(activated.dChan, kBackup);
  // SETUP for channel 1 of the primary's span, through the backup
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 80 83 81 70 08 C1 35 35 35 31 32 33 34 A1",
          {kBackup});
  expectSent({"08 02 80 01 5A 08 02 82 AC"}, {kBackup});  // RELEASE COMPLETE, cause 44
  expectIndications({});
  expectErrors({});
}

// The peer moves the group to the backup with SERVICE while the primary that the host disabled
// waits for the UA of its release. The disable keeps its word all the same: the release's end
// unbinds the primary from LAPD, which deletes its DLSAP, and only then is it bound again as the
// standby, a bind that LAPD refuses until the host has configured that DLSAP again. The bind that
// the switch-over asked for went first: it found the DLSAP still there, and the primary came back
// as the standby by itself.
TEST_F(Backup, APrimaryDisabledByTheHostStaysOutWhenThePeerSwitchesOverDuringItsRelease) {
  bringUpGroup();
  disableUnanswered(kPrimary);

  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup)}, {kBackup});
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kBackup);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[1].dChan, kBackup);
  expectQ931Alarms({});
  expectErrors({});

  receiveFrame("02 01 73", kPrimary);  // UA, F = 1
  expectQ931Alarms({{2, 262, 0}});     // the primary released
  expectErrors({4205});                // the bind as the standby: LAPD has no DLSAP
  advanceTicks(3 * kTBnd);
  expectErrors({4205, 4205});     // its two repetitions
  expectQ931Alarms({{2, 8, 0}});  // and the bind given up
  expectFrames({}, kPrimary);
  expectIndications({});

  bindThePrimaryAgainOnceConfigured(Side::Network);
  expectSentOnEach({}, {});
  expectErrors({});
}

// The peer's SERVICE moves the group of a user side to the backup, and the primary, standing down,
// is bound again as the standby and asks for its link, which ends the supervision of its release.
// The host's disable of the primary while the peer withholds the UA of that release asks for the
// release again, under its own supervision, and the UA ends it; a disable that unbinds ends it with
// the DLSAP, and the late UA finds nothing. Either way nothing more goes to the peer there, and
// the backup carries the group, whether tDiscRetry supervises the release or not. Without the
// supervision the release was taken for none: the disable sent no DISC of its own, and one that
// unbinds left the release unended.
class ADisableOfAStandingDownPrimary : public Backup,
                                       public ::testing::WithParamInterface<std::tuple<U8, bool>> {
};
INSTANTIATE_TEST_SUITE_P(, ADisableOfAStandingDownPrimary,
                         ::testing::Combine(::testing::Values(QVL_ACTION_DISABLE,
                                                              QVL_Q931_ACTION_DISABLE_UNBIND),
                                            ::testing::Bool()));

TEST_P(ADisableOfAStandingDownPrimary, EndsItsReleaseOnce) {
  const auto [action, supervised] = GetParam();
  bringUpGroup(4, Side::User);
  if (!supervised) {
    InDlcCfg& primary = config.spans[kPrimary].dataLinks[0];
    primary.tDiscRetry = {};
    ASSERT_EQ(configure(primary), kConfirmed);
  }
  peer(kPrimary).mode = Q921Peer::Mode::Silent;
  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup)}, {kBackup});
  expectFrames({"00 01 53"}, kPrimary);  // DISC, P = 1
  const std::vector<Indication> moved = expectIndications({Cc::SrvInd, Cc::RstCfm});
  EXPECT_EQ(moved[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(moved[1].dChan, kBackup);
  expectQ931Alarms({});

  const InCntrl disable{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  expectFrames({}, kPrimary);
  expectQ931Alarms({});
  receiveFrame("00 01 73", kPrimary);  // UA, F = 1
  if (action == QVL_ACTION_DISABLE) {
    expectQ931Alarms({{2, 262, 0}});  // the primary released
  } else {
    expectQ931Alarms({});
  }
  advanceTicks(2 * kTDiscRetry + kTCon);
  expectFrames({}, kPrimary);
  expectQ931Alarms({});
  expectIndications({});
  expectSentOnEach({}, {});
  expectErrors({});
}

// The host unbinds and deletes the active primary's DLSAP and link in Q.921 alone, while the
// backup is up as the standby. Q.921 tells nobody: the peer loses the primary when its T203 poll
// goes unanswered, and moves the group, with its answered call, to the backup with SERVICE. The
// switch-over's release of the primary and its bind as the standby find no link in LAPD (errors
// 4240 and 4191); the release is taken as done at its second tDiscRetry, and the bind, repeated at
// each tBnd, is given up. Once the host has configured the link and its DLSAP again and bound the
// link, the peer's SABME is refused with DM until the host binds the interface in Q.931, with no
// unbind first, which brings the primary back as the standby.
TEST_F(Backup, APrimaryDeletedInQ921AloneReturnsAsTheStandbyOnceBoundAgain) {
  bringUpGroup(4);
  const TestCall call = activeCall(1);
  deleteThePrimaryInQ921Alone();
  switchOverFromTheDeletedPrimary();
  bindTheDeletedPrimaryAgain();

  clearCall(call, kBackup);  // the call goes on over the backup
}

// The same in the variants that bind the lost D channel again themselves after the peer's SERVICE,
// as in variant 4: in variant 6, whose D channels start blocked, and in variant 18, which keeps a
// lost D channel's calls for its return under TCON. The call that the peer moves to the backup
// goes on there, and the primary comes back as the standby once the host has configured its link
// and DLSAP again and bound its interface.
class TheDeletedQ921Link : public Backup, public ::testing::WithParamInterface<S16> {};
INSTANTIATE_TEST_SUITE_P(, TheDeletedQ921Link, ::testing::Values(6, 18));

TEST_P(TheDeletedQ921Link, ReturnsAsTheStandbyOnceBoundAgain) {
  const S16 variant = GetParam();
  const std::string discriminator = variant == 18 ? "43" : "03";
  bringUpGroup(variant);
  // The peer acknowledges variant 6's announcement of the primary, and variant 18's RESTART of the
  // idle group that follows the primary's activation.
  receive(variant == 6 ? kAnnouncementAck : kRestartOfAllAck);
  clearRecords();
  const TestCall call = activeCall(1);
  deleteThePrimaryInQ921Alone();
  switchOverFromTheDeletedPrimary(discriminator);
  advanceTicks(2 * kTCon);
  expectIndications({});
  expectQ931Alarms({});
  expectFrames({}, kPrimary);

  bindTheDeletedPrimaryAgain();

  clearCall(call, kBackup);  // the call goes on over the backup
}

// A group of variant 6, whose D channel is active once the peer has acknowledged its SERVICE
// (sent without the interface identifier), or of variant 14, whose D channel is active as soon as
// its link is up, with an answered call and one in setup on the primary.
class TheGroupOfVariant : public Backup, public ::testing::WithParamInterface<S16> {
 protected:
  std::pair<TestCall, TestCall> bringUpWithCalls() {
    bringUpGroup(GetParam());
    if (GetParam() == 6) receive(kAnnouncementAck);
    clearRecords();
    const TestCall answered = activeCall(1);
    const TestCall unanswered = takeCall(3);
    clearRecords();
    return {answered, unanswered};
  }
};
INSTANTIATE_TEST_SUITE_P(, TheGroupOfVariant, ::testing::Values(6, 14));

// The primary's link is lost. The backup takes the group over, in variant 6 once the peer has
// acknowledged its SERVICE, in 14 at once; the answered call goes on over it, and the call in
// setup ends with cause 41. Variant 6 binds the primary again itself, which asks for its link and
// is reported down at TCON; in variant 14 the host's bind does that.
TEST_P(TheGroupOfVariant, KeepsTheAnsweredCallOfALostPrimary) {
  const bool byService = GetParam() == 6;
  const auto [answered, unanswered] = bringUpWithCalls();
  lose(kPrimary);
  expectFrames({"00 01 73"}, kPrimary);  // UA, F = 1, to the peer's DISC
  expectSent(byService ? Patterns{kAnnouncement} : Patterns{}, {kBackup});
  std::vector<Indication> told =
      expectIndications(byService ? std::vector{Cc::RelInd} : std::vector{Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(told[0].suInstId, unanswered.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  if (byService) {
    receive(kAnnouncementAck, {kBackup});
    EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
  } else {
    EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(told[1].dChan, kBackup);
  }
  expectQ931Alarms({});
  clearCall(answered, kBackup);

  advanceTicks(kTCon);
  if (byService) {
    // SABME, P = 1, and its repetitions at T200, unanswered
    expectFrames({"02 01 7F", "02 01 7F", "02 01 7F"}, kPrimary);
    const Indication down = expectIndication(Cc::RstCfm);
    EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
    EXPECT_EQ(down.dChan, kPrimary);
    expectQ931Alarms({{2, 261, 285}});  // the primary's interface down
  } else {
    expectFrames({}, kPrimary);
    expectIndications({});
    expectQ931Alarms({});
  }

  // The primary's link is had again: asked for once more, or asked for by the host's bind.
  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  if (byService) {
    advanceTicks(kT200);
  } else {
    bind(kPrimary);
  }
  expectLinkEstablished(kPrimary);
  expectSentOnEach({}, {});
  expectErrors({});
}

// The peer moves the group to the backup with SERVICE while the primary is active. Variant 6
// takes it as variant 4 does: the answered call goes on over the backup, the call in setup ends
// with cause 41, and the primary, released, comes back as the standby. Variant 14 knows no
// SERVICE, and drops it.
TEST_P(TheGroupOfVariant, TakesThePeersServiceForTheBackup) {
  const bool byService = GetParam() == 6;
  const auto [answered, unanswered] = bringUpWithCalls();
  receive(service(kBackup), {kBackup});
  if (!byService) {
    expectSentOnEach({}, {});
    expectFrames({}, kPrimary);
    expectIndications({});
    expectQ931Alarms({{1, 2, 5}});  // dropped
    clearCall(answered, kPrimary);
    expectErrors({});
    return;
  }
  expectSent({serviceAck(kBackup)}, {kBackup});
  expectFrames({"02 01 53", "02 01 7F"}, kPrimary);  // DISC, P = 1; SABME, P = 1
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  const std::vector<Indication> told =
      expectIndications({Cc::RelInd, Cc::SrvInd, Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].suInstId, unanswered.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(told[1].dChan, kBackup);
  EXPECT_EQ(told[2].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[2].dChan, kBackup);
  expectLinkUp(told[3], kPrimary);                 // the new standby's link
  expectQ931Alarms({{2, 262, 0}, {2, 260, 285}});  // the primary released, and up again
  clearCall(answered, kBackup);
  advanceTicks(2 * kTCon);
  expectFrames({}, kPrimary);
  expectIndications({});
  expectQ931Alarms({});
  expectSentOnEach({}, {});
  expectErrors({});
}

// A D channel lost with its line, in the variants that bind it again at the switch-over, is
// reported down once that bind has asked for its link for TCON in vain, while the backup carries
// the group.
class TheLostLine : public Backup, public ::testing::WithParamInterface<S16> {};
INSTANTIATE_TEST_SUITE_P(, TheLostLine, ::testing::Values(4, 6, 18));

TEST_P(TheLostLine, IsReportedDownAtTConWhileTheBackupCarriesTheGroup) {
  const S16 variant = GetParam();
  bringUpGroup(variant);
  setAlarm(true, kPrimary);
  expectFrames({}, kPrimary);
  const std::string discriminator = variant == 18 ? "43" : "03";
  const std::string announcement = variant == 6 ? kAnnouncement : service(kBackup, discriminator);
  expectSent({announcement}, {kBackup});
  receive(variant == 6 ? kAnnouncementAck : serviceAck(kBackup, discriminator), {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
  expectIndications({});
  expectQ931Alarms({});
  advanceTicks(kTCon - 1);
  expectIndications({});
  expectQ931Alarms({});
  advanceTicks(1);
  const Indication down = expectIndication(Cc::RstCfm);
  EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(down.dChan, kPrimary);
  expectQ931Alarms({{2, 261, 285}});  // the primary's interface down
  advanceTicks(2 * kTCon);
  expectFrames({}, kPrimary);
  expectIndications({});
  expectQ931Alarms({});
  expectErrors({});
}

// The host disables the active backup twice before the peer has answered its DISC. The second
// disable finds the first done, and the release's end is the disable's, as after one: the primary
// takes the group over with SERVICE, and the backup, unbound from LAPD, which deletes its DLSAP,
// stays out until the host configures that DLSAP again, so that Q.931's own bind of it is refused
// (error 4205). The second disable ended the release's supervision: its confirm was taken for one
// that nothing awaited (alarm 2, 2, 5), the primary was not made active, and the first disable's
// mark outlived the release.
TEST_F(Backup, ABackupDisabledTwiceHandsTheGroupToThePrimaryAsADisableOnce) {
  addGroup(4);
  prepare();
  bind(kBackup);
  receive(serviceAck(kBackup), {kBackup});
  bind(kPrimary);
  ASSERT_TRUE(peer(kPrimary).isEstablished());
  clearRecords();

  peer(kBackup).mode = Q921Peer::Mode::Silent;
  const InCntrl disable{
      .action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kBackup};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  expectFrames({"02 01 53"}, kBackup);  // DISC, P = 1
  expectSent({}, {kPrimary});
  receiveFrame("02 01 73", kBackup);  // UA, F = 1
  expectQ931Alarms({{2, 262, 0}});    // the backup released
  expectSent({service(kPrimary)}, {kPrimary});

  receive(serviceAck(kPrimary), {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  expectErrors({4205});  // the backup's bind as the standby: LAPD has no DLSAP
  expectFrames({}, kBackup);
  expectSentOnEach({}, {});
  expectQ931Alarms({});
}

// The peer's reset of the link may have lost our SERVICE or its acknowledgement.
TEST_F(Backup, AServiceStillUnacknowledgedWhenThePeerResetsTheLinkIsRepeated) {
  addGroup(4);
  prepare();
  bind(kPrimary);
  expectSent({service(kPrimary)});

  peer(kPrimary).establish();  // SABME on the established link
  advanceTicks(kT332I);
  expectSent({service(kPrimary)});

  receive(serviceAck(kPrimary));
  clearRecords();
  placeCall(speechCall(primaryChannel(5, QVL_CHAN_EXCLUSIVE, 2)), {kPrimary}).release();
  expectSent({"08 02 00 01 05 *", "08 02 00 01 *"}, {kPrimary});
}

// The peer's RESTART stops the link's timers, but not the wait for the acknowledgement of our
// SERVICE. A RESTART of all interfaces has the SERVICE announced afresh, under one T332I.
TEST_F(Backup, AServiceStillUnacknowledgedWhenThePeerRestartsIsRepeatedOnce) {
  addGroup(6);
  config.spans[kPrimary].interface.rstOpt = 1;
  prepare();
  bind(kPrimary);
  receive(kRestartOfAllAck);  // RESTART ACKNOWLEDGE, all interfaces
  expectSent({kRestartOfAll, kAnnouncement});

  receive("08 02 00 00 46 18 03 A9 83 85 79 01 80");  // RESTART, channel 5
  expectSent({"08 02 80 00 4E 18 03 A9 83 85 79 01 80"});
  advanceTicks(kT332I);
  expectSent({service(kPrimary)});

  receive(kRestartOfAll);  // RESTART, all interfaces
  expectSent({kRestartOfAllAck, kAnnouncement});
  advanceTicks(kT332I);
  expectSent({service(kPrimary)});
}

TEST_F(Backup, Variant18AcknowledgesBeforeItRestartsAnIdleGroup) {
  addGroup(18);
  prepare();
  bind(kPrimary);
  expectSent({service(kPrimary, "43")});

  receive(service(kPrimary, "43"));
  expectSent({serviceAck(kPrimary, "43"), kRestartOfAll});
}

TEST_F(Backup, Variant6RestartsTheGroupBeforeItActivatesADChannel) {
  addGroup(6);
  config.spans[kPrimary].interface.rstOpt = 1;
  prepare();
  bind(kPrimary);
  expectSent({kRestartOfAll});

  receive(kRestartOfAllAck);
  expectSent({kAnnouncement});
}

TEST_F(Backup, EveryInterfaceOfAGroupIsRestartedWhenItsLinkComesUp) {
  config.addNfasGroup({.variant = 1}, 2, false);
  config.spans[kPrimary].interface.rstOpt = 1;
  prepare();
  bind(kPrimary);
  expectSent({"08 02 00 00 46 18 02 E8 80 79 01 86", "08 02 00 00 46 18 02 E8 81 79 01 86"});
  expectIndications({Cc::RstCfm, Cc::RstInd, Cc::RstInd});
}

// What each variant does when the primary's link comes up: it activates the D channel at once, and
// says so with a restart confirm, or announces it with SERVICE and hears it confirmed.
struct Activation {
  S16 variant;
  std::string discriminator;  // of SERVICE; none where the D channel is active at once
};

// On the user side the peer may establish the backup's link before the primary's, which it has
// already made active; or after it. Either way the primary carries the signalling and the backup is
// its standby, with the same messages and reports.
class BringUp : public Backup {
 protected:
  // Both of our SABMEs await the peer's UA.
  void askForBothLinks(S16 variant) {
    addGroup(variant, Side::User);
    prepare();
    peer(kPrimary).mode = peer(kBackup).mode = Q921Peer::Mode::Silent;
    bind(kPrimary);
    bind(kBackup);
    expectFrames({"00 01 7F"}, kPrimary);  // SABME, P = 1
    expectFrames({"00 01 7F"}, kBackup);
    clearRecords();
  }

  // The peer's SABME crosses ours: each side answers the other's with UA.
  void comesUp(S16 span) {
    peer(span).mode = Q921Peer::Mode::Automatic;
    peer(span).establish();
    expectFrames({"02 01 73"}, span);  // UA, F = 1
    receiveFrame("00 01 73", span);
  }

  void backupComesUp() {
    comesUp(kBackup);
    expectLinkUp(kBackup);
    expectSent({}, {kBackup});
    expectSent({}, {kPrimary});
  }

  // The D channel becomes the active one, at once or by SERVICE.
  void isActivated(const Activation& activation, S16 span) {
    if (activation.discriminator.empty()) {
      const Indication activated = expectIndication(Cc::RstCfm);
      EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
      EXPECT_EQ(activated.dChan, span);
      expectSent({}, {span});
      return;
    }
    expectSent({service(span, activation.discriminator)}, {span});
    expectLinkUp(span);  // the link, not yet the D channel
    receive(serviceAck(span, activation.discriminator), {span});
    EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, span);
  }
};

const auto kActivations = ::testing::Values(Activation{1, ""}, Activation{14, ""},
                                            Activation{4, "03"}, Activation{18, "43"});

class TheBringUp : public BringUp,
                   public ::testing::WithParamInterface<std::tuple<Activation, bool>> {};
INSTANTIATE_TEST_SUITE_P(, TheBringUp, ::testing::Combine(kActivations, ::testing::Bool()));

TEST_P(TheBringUp, MakesThePrimaryActiveWhicheverLinkComesUpFirst) {
  const auto [activation, backupFirst] = GetParam();
  askForBothLinks(activation.variant);
  if (backupFirst) backupComesUp();
  comesUp(kPrimary);
  isActivated(activation, kPrimary);
  expectSent({}, {kBackup});
  if (!backupFirst) backupComesUp();
  EXPECT_TRUE(peer(kBackup).isEstablished());

  // The backup is the standby: the peer's SETUP there is dropped, with the alarm of a message on a
  // link that carries no signalling.
  clearRecords();
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 82 83 81", {kBackup});
  expectQ931Alarms({{1, 2, 5}});
  expectIndications({});
  expectSent({}, {kBackup});
}

// When the primary's establishment is given up (TCON), the backup that waited for it takes over.
class TheBringUpWithoutPrimary : public BringUp,
                                 public ::testing::WithParamInterface<Activation> {};
INSTANTIATE_TEST_SUITE_P(, TheBringUpWithoutPrimary, kActivations);

TEST_P(TheBringUpWithoutPrimary, ComesUpOnTheBackup) {
  const Activation& activation = GetParam();
  askForBothLinks(activation.variant);
  backupComesUp();
  advanceTicks(kTCon - 1);
  expectIndications({});
  expectSent({}, {kBackup});

  // The backup takes over, and the primary's link is reported as not to be had.
  advanceTicks(1);
  const auto isPrimaryDown = [](const Indication& down) {
    EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
    EXPECT_EQ(down.dChan, kPrimary);
  };
  if (activation.discriminator.empty()) {
    const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::RstCfm});
    EXPECT_EQ(told[0].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(told[0].dChan, kBackup);
    isPrimaryDown(told[1]);
    expectSent({}, {kBackup});
    return;
  }
  expectSent({service(kBackup, activation.discriminator)}, {kBackup});
  isPrimaryDown(expectIndication(Cc::RstCfm));
  receive(serviceAck(kBackup, activation.discriminator), {kBackup});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kBackup);
}

// Without `keepLnk` the user side gives the primary's link up when TCON runs out, and withdraws its
// request from LAPD, which would otherwise go on with its SABMEs: a late UA of the peer's would
// then leave the link up in LAPD and down here, and the peer's messages on it dropped.
TEST_F(BringUp, APrimaryGivenUpByTConIsNoLongerAskedFor) {
  addGroup(1, Side::User);
  for (const S16 span : {kPrimary, kBackup}) config.spans[span].interface.keepLnk = 0;
  prepare();
  peer(kPrimary).mode = peer(kBackup).mode = Q921Peer::Mode::Silent;
  bind(kPrimary);
  bind(kBackup);
  clearRecords();
  backupComesUp();
  expectQ931Alarms({{2, 260, 285}});

  advanceTicks(kTCon);
  expectFrames({"00 01 7F", "00 01 7F"}, kPrimary);  // SABME, P = 1, repeated at each T200
  const std::vector<Indication> told = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[0].dChan, kBackup);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(told[1].dChan, kPrimary);
  expectQ931Alarms({{2, 261, 285}, {2, 262, 0}});

  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  advanceTicks(4 * kT200);
  expectFrames({}, kPrimary);
  EXPECT_FALSE(peer(kPrimary).isEstablished());

  // The peer's own SABME brings the primary back as the standby.
  peer(kPrimary).establish();
  expectFrames({"02 01 73"}, kPrimary);  // UA, F = 1
  expectLinkUp(kPrimary);
  clearRecords();
  receive("08 02 00 01 05 04 02 88 90 18 04 E9 82 83 81", {kPrimary});  // SETUP
  expectQ931Alarms({{1, 2, 5}});
  expectIndications({});
}

// A group without a backup whose primary D channel is deleted while a call on the third span runs:
// the members go with its last call. A member configured meanwhile is refused, through either
// element, since it would go with that call, as it does.
TEST_F(Backup, AMemberIsRefusedWhileTheOnlyDChannelStaysForItsCalls) {
  config.addNfasGroup({.side = Side::Network, .variant = 4}, 3, false);
  prepare();
  bind(kPrimary);
  clearRecords();
  const TestCall call = activeCall(1);
  const InMngmt asMember =
      configRequest(config.spans[2].interface, QVL_Q931_ELMNT_CONTROLLED_INTERFACE);
  ASSERT_EQ(submit(asMember), kConfirmed);

  const InCntrl deletion{
      .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  EXPECT_EQ(submit(asMember), refused(QVL_REASON_INVALID_SAP));
  EXPECT_EQ(configure(config.spans[2].interface), refused(QVL_REASON_INVALID_SAP));
  EXPECT_EQ(configure(config.spans[1].interface), refused(QVL_REASON_INVALID_SAP));

  clearCall(call, kPrimary);
  const InCntrl enable{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = 2};
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, enable), refused(QVL_REASON_INVALID_SAP));
  expectIndications({});
}

// The same where the group has a backup, which is deleted while its release, asked for by a
// disable, waits for the peer's UA: neither D channel stays, and the members go with the last of
// the primary's calls or with the backup's release. A member configured once the primary is
// deleted too is refused; it was taken, and went with them.
TEST_F(Backup, AMemberIsRefusedWhileBothDChannelsStayOnlyForWhatTheyFinish) {
  bringUpGroup(1);
  const TestCall call = activeCall(1, kPrimary, kPrimary);
  disableUnanswered(kBackup);
  deleteTheBackup();
  const InMngmt asMember =
      configRequest(config.spans[2].interface, QVL_Q931_ELMNT_CONTROLLED_INTERFACE);
  EXPECT_EQ(submit(asMember), kConfirmed);  // the primary stays for the group

  const InCntrl deletion{
      .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  EXPECT_EQ(submit(asMember), refused(QVL_REASON_INVALID_SAP));
  EXPECT_EQ(configure(config.spans[2].interface), refused(QVL_REASON_INVALID_SAP));

  receiveFrame("02 01 73", kBackup);  // UA, F = 1: the backup goes
  // Its release confirmed, and the other D channel, deleted, not to be established
  expectQ931Alarms({{2, 262, 0}, {3, 5, 263}});
  clearCall(call, kPrimary);
  const InCntrl enable{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = 2};
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, enable), refused(QVL_REASON_INVALID_SAP));
  expectIndications({});
  expectQ931Alarms({});
}

// The peer moves the group off the deleted active backup as this library does: it releases the
// backup's link and asks for it again as its standby. Its SABME reaches LAPD ahead of the unbind
// that the release leads to, or after it. Ahead of it, LAPD answered UA, and the unbind then left
// the peer an established link with nothing behind it; now it answers DM. After it, LAPD has no
// DLSAP for the link and answers nothing.
class TheDeletedBackupsRelease : public Backup, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(, TheDeletedBackupsRelease, ::testing::Bool());

TEST_P(TheDeletedBackupsRelease, LeavesThePeerNoLinkToEstablishAgain) {
  const bool sabmeAhead = GetParam();
  config.couple({.management = true});  // Q.931's alarms come on its own thread
  const TestCall call = answeredCallOfADeletedActiveBackup();
  peer(kBackup).mode = Q921Peer::Mode::Silent;

  if (sabmeAhead) {
    // Q.931 is held in an alarm while LAPD takes the DISC and the SABME, so it unbinds only after.
    Gate q931;
    std::atomic<bool> holding{true};
    q931Alarms.hook = [&](const InStaInd&) {
      if (holding.exchange(false)) q931.hold();
    };
    receive("08 02 00 01 75", {kPrimary});  // STATUS ENQUIRY, dropped on the standby: (1, 2, 5)
    injectFrame(kBackup, hex("00 01 53"));  // DISC, P = 1
    injectFrame(kBackup, hex("00 01 7F"));  // SABME, P = 1
    waitUntilIdle();
    q931.open();
    expectQ931Alarms({{1, 2, 5}});
    expectFrames({"00 01 73", "00 01 1F"}, kBackup);  // UA, F = 1; DM, F = 1
  } else {
    receiveFrame("00 01 53", kBackup);
    receiveFrame("00 01 7F", kBackup);
    expectFrames({"00 01 73"}, kBackup);
  }

  receive(serviceAck(kPrimary), {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  clearCall(call, kPrimary);
  receiveFrame("00 01 7F", kBackup);  // the peer tries again, and LAPD has no DLSAP for it
  expectFrames({}, kBackup);
  expectQ931Alarms({});
  expectErrors({});
}

// The host disables the standby of a network side. The end of its release asked for the link
// again, as after a release that the standby itself asked for, and the standby was back at once.
// It stays down now, with LAPD refusing the peer's SABME, until the host enables it.
TEST_F(Backup, ADisabledStandbyStaysDownUntilTheHostEnablesIt) {
  bringUpGroup(4);
  disableReleased(kBackup);
  advanceTicks(2 * kTDiscRetry + kTCon);
  expectFrames({}, kBackup);
  receiveFrame("00 01 7F", kBackup);    // SABME, P = 1
  expectFrames({"00 01 1F"}, kBackup);  // DM, F = 1
  expectIndications({});
  expectQ931Alarms({});

  peer(kBackup).mode = Q921Peer::Mode::Automatic;
  const InCntrl enable{
      .action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kBackup};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, enable), kConfirmed);
  expectLinkEstablished(kBackup);
  expectSentOnEach({}, {});
  expectErrors({});
}

// The host disables the backup of a network side, and the peer then resets the primary's link and
// releases it. The primary's loss leaves the disabled backup down: only the primary is asked for
// again, and carries the group once it is back; the backup returns with the host's enable.
TEST_F(Backup, TheLossOfThePrimaryLeavesADisabledBackupDown) {
  bringUpGroup(1);
  disableReleased(kBackup);

  receiveFrame("00 01 53", kPrimary);  // DISC, P = 1
  // UA, F = 1, and SABME, P = 1, answered by UA
  expectFrames({"00 01 73", "02 01 7F"}, kPrimary);
  expectQ931Alarms({{2, 260, 285}});
  const std::vector<Indication> heard = expectIndications({Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(heard[0].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(heard[0].dChan, kPrimary);
  expectLinkUp(heard[1], kPrimary);
  advanceTicks(2 * kTDiscRetry + kTCon);
  expectFrames({}, kBackup);
  expectQ931Alarms({});

  peer(kBackup).mode = Q921Peer::Mode::Automatic;
  const InCntrl enable{
      .action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kBackup};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, enable), kConfirmed);
  expectLinkEstablished(kBackup);
  takeCall(1, kPrimary);
  // CALL PROCEEDING with B channel 1 of the third span, exclusive
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kPrimary});
  expectErrors({});
}

// The host disables the backup, and then switches the group over to it from the primary, of a
// variant that exchanges no SERVICE. The switch-over ends the backup's hold: the network side asks
// for its link at once, the user side at the primary's release's end, and the backup is made
// active then and takes the peer's SETUP. Held, the backup was asked for by neither side, and the
// group was left with no D channel, the host hearing only of the primary's release.
class TheSwitchOverToADisabledBackup : public Backup, public ::testing::WithParamInterface<Side> {};
INSTANTIATE_TEST_SUITE_P(, TheSwitchOverToADisabledBackup,
                         ::testing::Values(Side::Network, Side::User));

TEST_P(TheSwitchOverToADisabledBackup, BringsTheBackupBack) {
  const bool network = GetParam() == Side::Network;
  // Our commands and the peer's responses: C/R 1 for a command from the network side and for a
  // response from the user side.
  const std::string ours = network ? "02 01 " : "00 01 ";
  bringUpGroup(1, GetParam());
  disableReleased(kBackup, ours);
  expectIndications({});

  peer(kBackup).mode = Q921Peer::Mode::Automatic;
  const InCntrl switchOver{
      .action = QVL_Q931_ACTION_SWITCH_OVER, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
  ASSERT_EQ(control(QVL_ELMNT_DLSAP, switchOver), kConfirmed);
  expectFrames({ours + "53"}, kPrimary);  // DISC, P = 1, answered by UA
  expectFrames({ours + "7F"}, kBackup);   // SABME, P = 1, answered by UA
  if (network) {
    expectQ931Alarms({{2, 260, 285}, {2, 262, 0}});  // the backup up, the primary released
    const std::vector<Indication> heard = expectIndications({Cc::RstCfm, Cc::RstCfm});
    EXPECT_EQ(heard[0].type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(heard[0].dChan, kBackup);
    expectLinkUp(heard[1], kBackup);
  } else {
    expectQ931Alarms({{2, 262, 0}, {2, 260, 285}});  // the primary released, the backup up
    const Indication activated = expectIndication(Cc::RstCfm);
    EXPECT_EQ(activated.type, QVL_RESTART_CFM_ACTIVATED);
    EXPECT_EQ(activated.dChan, kBackup);
  }
  expectFrames({}, kPrimary);

  takeCall(1, kBackup);
  // CALL PROCEEDING with B channel 1 of the third span, exclusive
  expectSent({"08 02 80 01 02 18 04 E9 82 83 81"}, {kBackup});
  expectErrors({});
}

// The peer's SERVICE moves the group to the backup, and the primary, standing down, is to be bound
// again as the standby. The host's control of the primary, posted to Q.931, lands before LAPD's
// confirm of that bind: made from the report of the take-over, it runs once the SERVICE's
// procedure has ended. A disable holds: the release under way becomes the disable's, LAPD refuses
// the peer's SABME once it has ended, and the primary returns with the host's enable. A
// switch-over, or a disable that unbinds, keeps the primary out until the host has configured its
// DLSAP again and bound its interface. An unbind withdraws the bind, and leaves LAPD to end the
// release, whose confirm passes silently, and to refuse the peer's SABME until the host binds the
// interface again. The bind's confirm, and on the network side the release's end, asked for the
// link again, and the primary came back as the standby by itself, where it did not ask for it
// without end; the bind's supervision, left running by the unbind, reported the bind failed; and
// after an unbind the peer's SABME brought the primary up again as the standby. All of it holds
// whether tDiscRetry supervises the release or not: without the supervision the release was taken
// for none, and a disable that unbinds only unbound, so that the release never ended.
struct StandingDownControl {
  enum class Released : U8 { AtTheUa, AtOnce, Silently };
  enum class Return : U8 { ByEnable, ByBind, ByConfigurationAndBind };
  U8 action;
  Released released;
  Return returns;
};
constexpr StandingDownControl kStandingDownControls[] = {
    {QVL_ACTION_DISABLE, StandingDownControl::Released::AtTheUa,
     StandingDownControl::Return::ByEnable},
    {QVL_Q931_ACTION_SWITCH_OVER, StandingDownControl::Released::AtTheUa,
     StandingDownControl::Return::ByConfigurationAndBind},
    {QVL_Q931_ACTION_DISABLE_UNBIND, StandingDownControl::Released::AtOnce,
     StandingDownControl::Return::ByConfigurationAndBind},
    {QVL_ACTION_UNBIND, StandingDownControl::Released::Silently,
     StandingDownControl::Return::ByBind},
};

class TheControlBeforeTheStandbysBind
    : public Backup,
      public ::testing::WithParamInterface<std::tuple<StandingDownControl, Side, bool>> {};
INSTANTIATE_TEST_SUITE_P(, TheControlBeforeTheStandbysBind,
                         ::testing::Combine(::testing::ValuesIn(kStandingDownControls),
                                            ::testing::Values(Side::Network, Side::User),
                                            ::testing::Bool()));

TEST_P(TheControlBeforeTheStandbysBind, KeepsThePrimaryOut) {
  using Released = StandingDownControl::Released;
  using Return = StandingDownControl::Return;
  const auto [row, side, supervised] = GetParam();
  const bool network = side == Side::Network;
  // Our commands and responses, and the peer's: C/R 1 for a command from the network side and
  // for a response from the user side.
  const std::string ours = network ? "02 01 " : "00 01 ";
  const std::string theirs = network ? "00 01 " : "02 01 ";
  config.couple({.q931ToCc = true, .management = true});
  bringUpGroup(4, side);
  if (!supervised) {
    InDlcCfg& primary = config.spans[kPrimary].dataLinks[0];
    primary.tDiscRetry = {};
    ASSERT_EQ(configure(primary), kConfirmed);
  }
  peer(kPrimary).mode = Q921Peer::Mode::Silent;
  std::atomic<bool> pending{true};
  Outcome outcome{};
  indications.hook = [&](const Indication& each) {
    if (each.kind == Cc::RstCfm && each.type == QVL_RESTART_CFM_ACTIVATED &&
        pending.exchange(false)) {
      const InCntrl request{
          .action = row.action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
      outcome = control(QVL_ELMNT_DLSAP, request);
    }
  };

  receive(service(kBackup), {kBackup});
  expectSent({serviceAck(kBackup)}, {kBackup});
  expectFrames({ours + "53"}, kPrimary);  // DISC, P = 1
  EXPECT_EQ(outcome, kUnconfirmed);
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kBackup);
  EXPECT_EQ(told[1].dChan, kBackup);
  const std::vector<Alarm> released{{2, 262, 0}};  // the primary released
  expectQ931Alarms(row.released == Released::AtOnce ? released : std::vector<Alarm>{});
  receiveFrame(ours + "73", kPrimary);  // UA, F = 1
  expectQ931Alarms(row.released == Released::AtTheUa ? released : std::vector<Alarm>{});

  advanceTicks(2 * kTDiscRetry + kTCon + 3 * kTBnd);
  expectFrames({}, kPrimary);
  expectIndications({});
  expectQ931Alarms({});
  expectErrors({});
  // The peer asks for the link: LAPD refuses it with DM, or has no DLSAP for it.
  const bool deleted = row.returns == Return::ByConfigurationAndBind;
  receiveFrame(theirs + "7F", kPrimary);                                   // SABME, P = 1
  expectFrames(deleted ? Patterns{} : Patterns{theirs + "1F"}, kPrimary);  // DM, F = 1
  expectIndications({});
  expectQ931Alarms({});

  if (deleted) {
    bindThePrimaryAgainOnceConfigured(side);
  } else {
    peer(kPrimary).mode = Q921Peer::Mode::Automatic;
    if (row.returns == Return::ByBind) {
      bind(kPrimary);
    } else {
      const InCntrl enable{
          .action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kPrimary};
      ASSERT_EQ(control(QVL_ELMNT_DLSAP, enable), kConfirmed);
    }
    expectLinkEstablished(kPrimary, side);
  }
  expectSentOnEach({}, {});
  expectErrors({});
}

// The backup carries the group and the primary, up, waits as its standby, when the host unbinds the
// backup and binds it again. The unbind leaves the primary waiting and the group's spans out of
// service; the backup's return, finding the primary up, left the group to it, and so neither D
// channel asked for the group again and no call was taken for good. The primary takes it now with
// SERVICE, and once the peer acknowledges it the group's spans take the peer's calls again.
TEST_F(Backup, ThePrimaryTakesTheGroupBackWhenTheUnboundActiveBackupReturns) {
  bringUpGroup(4);
  switchToTheBackupAndBack();
  ASSERT_NO_FATAL_FAILURE(unbindTheActiveBackup());

  bind(kBackup);
  expectSentOnEach({service(kPrimary)}, {});
  expectQ931Alarms({{2, 260, 285}});  // the backup's link up
  expectLinkUp(kBackup);
  expectTheGroupBackOnThePrimaryAt(serviceAck(kPrimary));
}

// Variant 6 too, which prefers neither D channel: the backup, active since the primary's link was
// lost, is unbound and bound again while the primary, up, waits as its standby. The primary takes
// the group with its first SERVICE, which names the interface implicitly.
TEST_F(Backup, Variant6TheStandbyTakesTheGroupWhenTheUnboundActiveBackupReturns) {
  bringUpGroup(6);
  receive(kAnnouncementAck);
  lose(kPrimary);
  expectSent({kAnnouncement}, {kBackup});
  peer(kPrimary).mode = Q921Peer::Mode::Automatic;
  receive(kAnnouncementAck, {kBackup});
  ASSERT_TRUE(peer(kPrimary).isEstablished());
  clearRecords();

  ASSERT_NO_FATAL_FAILURE(unbindTheActiveBackup());
  bind(kBackup);
  expectSentOnEach({kAnnouncement}, {});
  const Indication up = expectIndication(Cc::RstCfm);
  EXPECT_EQ(up.type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(up.dChan, kBackup);
  expectTheGroupBackOnThePrimaryAt(kAnnouncementAck);
}

// The primary's SERVICE crosses the peer's for the backup, which waited unannounced: the peer's
// makes the backup active, and the primary's announcement is withdrawn, not repeated at T332I,
// where the peer would move the group back to it. The peer has taken the primary's SERVICE all the
// same and acknowledges it: it has made the primary active, and so does this side, taking the
// backup's call along and binding the backup again as the standby. Ignored, the acknowledgement
// left each side with the group on a D channel that the other held as its standby, and neither
// heard the other's messages for good.
TEST_F(Backup, AnAcknowledgementThatCrossesThePeersServiceMovesTheGroupAsTheAcknowledgedOne) {
  ASSERT_NO_FATAL_FAILURE(bindBothWhileThePrimaryAnnouncesItself());

  receive(service(kBackup), {kBackup});
  expectSentOnEach({}, {serviceAck(kBackup)});
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kBackup);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[1].dChan, kBackup);
  const TestCall call = activeCall(1, kBackup);
  advanceTicks(2 * kT332I);
  expectSentOnEach({}, {});
  expectIndications({});

  receive(serviceAck(kPrimary), {kPrimary});
  expectFrames({"02 01 53", "02 01 7F"}, kBackup);  // DISC, P = 1; SABME, P = 1, as the standby
  EXPECT_TRUE(peer(kBackup).isEstablished());
  const std::vector<Indication> moved = expectIndications({Cc::SrvCfm, Cc::RstCfm});
  EXPECT_EQ(moved[0].dChan, kPrimary);
  EXPECT_EQ(moved[1].type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(moved[1].dChan, kBackup);
  call.disconnect();
  // DISCONNECT, call reference 1 from the destination side, normal clearing (16)
  expectSentOnEach({"08 02 80 01 45 08 02 80 90"}, {});
  takeCall(2, kPrimary);
  // CALL PROCEEDING with B channel 2 of the third span, exclusive
  expectSentOnEach({"08 02 80 02 02 18 04 E9 82 83 82"}, {});
  expectErrors({});
}

// The other order of the same crossing: the peer acknowledges the primary's SERVICE before its own
// for the backup arrives. The primary is active with the acknowledgement, and the peer's SERVICE
// then moves the group, and the primary's active call, to the backup, as any switch-over by the
// peer does: the peer, whose SERVICE crossed ours, moves with the late acknowledgement of it to
// the backup as well.
TEST_F(Backup, APeersServiceAfterTheAcknowledgementOfOursMovesTheGroupToItsDChannel) {
  ASSERT_NO_FATAL_FAILURE(bindBothWhileThePrimaryAnnouncesItself());

  receive(serviceAck(kPrimary), {kPrimary});
  EXPECT_EQ(expectIndication(Cc::SrvCfm).dChan, kPrimary);
  expectIndications({});
  const TestCall call = activeCall(1, kPrimary);

  receive(service(kBackup), {kBackup});
  expectSentOnEach({}, {serviceAck(kBackup)});
  expectFrames({"02 01 53", "02 01 7F"}, kPrimary);  // DISC, P = 1; SABME, P = 1, as the standby
  EXPECT_TRUE(peer(kPrimary).isEstablished());
  const std::vector<Indication> told = expectIndications({Cc::SrvInd, Cc::RstCfm, Cc::RstCfm});
  EXPECT_EQ(told[0].dChan, kBackup);
  EXPECT_EQ(told[1].type, QVL_RESTART_CFM_ACTIVATED);
  EXPECT_EQ(told[1].dChan, kBackup);
  EXPECT_EQ(told[2].type, QVL_RESTART_CFM_LINK_UP);
  EXPECT_EQ(told[2].dChan, kPrimary);
  advanceTicks(2 * kT332I);
  expectSentOnEach({}, {});
  expectIndications({});

  call.disconnect();
  // DISCONNECT, call reference 1 from the destination side, normal clearing (16)
  expectSentOnEach({}, {"08 02 80 01 45 08 02 80 90"});
  expectErrors({});
}

}  // namespace
}  // namespace qvl::test
