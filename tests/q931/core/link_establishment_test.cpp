// Binding to LAPD, bringing data links up, and what waits for them.
#include <array>
#include <ranges>
#include <utility>

#include "interfaces/dat/dat.h"
#include "support/call_inspection.h"
#include "support/host_fixture.h"
#include "support/virtual_time.h"

namespace qvl::test {
namespace {

constexpr Alarm kLinkUp{2, 260, 285};
constexpr Alarm kLinkDown{2, 261, 285};
constexpr Alarm kLinkReleased{2, 262, 0};
constexpr Alarm kBindFailed{2, 8, 0};
constexpr int kTCon = 20;

class LinkEstablishment : public HostTest {
 protected:
  void bindWithSilentPeers() {
    configureAll();
    bindLapd();
    clearRecords();
    ASSERT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  }

  void bindWithAutomaticPeer() {
    configureAll();
    peer().mode = Q921Peer::Mode::Automatic;
    bindLapd();
    clearRecords();
    ASSERT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  }

  Outcome act(U8 action) {
    return control(QVL_ELMNT_DLSAP, InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT});
  }

  // Leaves a point-to-point user link down, after one attempt that nobody answered. The request
  // is withdrawn from LAPD, whose release confirm is reported.
  void failFirstAttempt() {
    bindWithSilentPeers();
    advanceTicks(kTCon);
    expectQ931Alarms({kLinkDown, kLinkReleased});
    EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_DOWN);
  }

  // The host's disable, with the peer silent, and then LAPD's word of the link's establishment that
  // it sent before it took the release (`crossing`: its confirm or its indication): nothing is
  // reported until the peer's UA ends the release, and nothing comes over tCon after it.
  template <typename Crossing>
  void disableCrossedBy(bool supervised, Crossing crossing) {
    SpanConfig& span = config.addSpan();
    if (!supervised) span.dataLinks[0].tDiscRetry = {};
    bringUp();
    clearRecords();
    peer().mode = Q921Peer::Mode::Silent;
    EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
    expectFrames({"02 01 53"});  // DISC, P = 1
    EXPECT_EQ(crossing(), kOk);
    expectQ931Alarms({});
    expectIndications({});

    receiveFrame("02 01 73");  // UA, F = 1
    expectQ931Alarms({kLinkReleased});
    expectIndications({});
    advanceTicks(kTCon);
    expectFrames({});
    expectQ931Alarms({});
    expectIndications({});
    expectErrors({});
  }

  // The host unbinds and deletes LAPD's DLSAP and link, which tells Q.931 nothing.
  void deleteTheLinkInLapd() {
    for (const S16 element : {QVL_ELMNT_DLSAP, QVL_ELMNT_PHY_LINK}) {
      for (const U8 action : {QVL_ACTION_UNBIND, QVL_ACTION_DELETE}) {
        const BdCntrl request{.action = action, .subAction = QVL_SUBACTION_ELEMENT};
        ASSERT_EQ(control(element, request), kConfirmed);
      }
    }
  }

  Pst fromLapd_{};
};

class CoupledLink : public LinkEstablishment, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(PostedAndDirect, CoupledLink, ::testing::Bool());

TEST_P(CoupledLink, ComesUpAfterTheBindAndIsReported) {
  config.addSpan();
  if (GetParam()) config.couple(Couplings::allDirect());
  configureAll();
  bindLapd();
  clearRecords();

  EXPECT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME
  expectIndications({});

  receiveFrame("02 01 73");  // UA
  const std::vector<InStaInd> reports = q931Alarms.take();
  ASSERT_EQ(reports.size(), 1U);
  const CmAlarm& report = reports[0].alarm;
  EXPECT_EQ((Alarm{report.category, report.event, report.cause}), kLinkUp);
  EXPECT_EQ(reports[0].dgn[0], QVL_Q931_KIND_INTERFACE);
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
}

TEST_F(LinkEstablishment, GivesUpABindAfterTwoRepetitions) {
  config.addSpan().interface.spId = 1;  // a link that LAPD does not have
  bindWithSilentPeers();
  advanceTicks(59);
  expectErrors({4191, 4191, 4191});
  expectQ931Alarms({});

  advanceTicks(1);
  expectQ931Alarms({kBindFailed});
  InLiDatBndCfm(&fromLapd_, 0, kDatBound);  // too late
  expectErrors({});

  EXPECT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  InLiDatBndCfm(&fromLapd_, 0, 0);  // a refusal ends the supervision
  advanceTicks(60);
  expectQ931Alarms({kBindFailed});
  expectErrors({4191});
}

TEST_F(LinkEstablishment, RefusesPrimitivesForWhatIsNotConfigured) {
  bringUp();
  constexpr Alarm kBadSuId{2, 2, 4};
  constexpr Alarm kBadCes{2, 2, 13};

  EXPECT_EQ(InLiDatBndCfm(&fromLapd_, -1, kDatBound), kFailed);
  EXPECT_EQ(InLiDatConCfm(&fromLapd_, 999, 0), kFailed);
  EXPECT_EQ(InLiDatConInd(&fromLapd_, 1, 0), kFailed);
  expectErrors({14135, 14137, 14142});
  expectQ931Alarms({kBadSuId, kBadSuId, kBadSuId});

  EXPECT_EQ(InLiDatConCfm(&fromLapd_, 0, 1), kFailed);
  EXPECT_EQ(InLiDatDiscInd(&fromLapd_, 0, 1, 0), kFailed);
  EXPECT_EQ(InLiDatDiscCfm(&fromLapd_, -1, 0), kFailed);
  expectErrors({14394, 14139, 14394, 14164, 14392, 14172});
  expectQ931Alarms({kBadCes, kBadCes, kBadCes});

  EXPECT_EQ(InLiDatDiscCfm(&fromLapd_, 0, 0), kOk);  // no release was asked for
  expectQ931Alarms({{2, 2, 5}});
  placeCall();
  expectSent({"08 02 00 01 05 *"});
}

TEST_F(LinkEstablishment, ReportsAMissingLinkOnceAndKeepsAskingForIt) {
  config.addSpan();
  bindWithSilentPeers();
  advanceTicks(5 * kTCon);
  expectQ931Alarms({kLinkDown});
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_DOWN);

  peer().mode = Q921Peer::Mode::Automatic;
  advanceTicks(2 * kTCon);
  expectQ931Alarms({kLinkUp});
}

// A kept link that TCON finds still being established by LAPD is not asked for again on the line:
// the new request joins LAPD's attempt, which goes on with one SABME at each T200 until N200 ends
// it, and when it has given up, the next TCON asks afresh.
TEST_F(LinkEstablishment, AKeptLinkIsNotAskedForAgainWhileLapdEstablishesIt) {
  // SABME, P = 1: a command carries C/R 1 from the network side, 0 from the user side.
  const std::array<std::string, 2> sabme{"02 01 7F", "00 01 7F"};
  constexpr int kLongerTCon = 25;  // runs out between two T200s
  config.addSpan({.side = Side::Network}).dataLinks[0].tCon = timer(kLongerTCon);
  config.addSpan({.side = Side::User}).dataLinks[0].tCon = timer(kLongerTCon);
  configureAll();
  bindLapd();
  clearRecords();
  bindQ931();
  for (const S16 span : {0, 1}) expectFrames({sabme[span]}, span);

  // LAPD repeats its SABME at 10 and 20; TCON runs out at 25 and reports the link missing.
  advanceTicks(kLongerTCon);
  for (const S16 span : {0, 1}) expectFrames({sabme[span], sabme[span]}, span);
  expectQ931Alarms({kLinkDown, kLinkDown});
  const std::vector missing = expectIndications({Cc::RstCfm, Cc::RstCfm});
  for (const Indication& confirm : missing) EXPECT_EQ(confirm.type, QVL_RESTART_CFM_LINK_DOWN);

  // LAPD's last SABME at 30; it gives up at 40, and nothing asks for the link until TCON, at 50.
  advanceTicks(kLongerTCon - 1);
  for (const S16 span : {0, 1}) expectFrames({sabme[span]}, span);
  expectQ931Alarms({});
  expectIndications({});
  for (const S16 span : {0, 1}) peer(span).mode = Q921Peer::Mode::Automatic;
  advanceTicks(1);
  for (const S16 span : {0, 1}) expectFrames({sabme[span]}, span);
  expectQ931Alarms({kLinkUp, kLinkUp});
  const std::vector up = expectIndications({Cc::RstCfm, Cc::RstCfm});
  for (const Indication& confirm : up) EXPECT_EQ(confirm.type, QVL_RESTART_CFM_LINK_UP);
}

// The unbind withdraws the link that LAPD is establishing: LAPD sends no more SABME for the unbound
// interface, whose peer could otherwise take the link up with nothing behind it, and the host hears
// nothing of the withdrawal. A bind that follows, at once or once LAPD would have given up, asks
// for the link afresh, and LAPD's first SABME is answered. LAPD used to repeat its SABME on each
// T200, and the withdrawal's confirm drew an alarm (2, 2, 5).
class UnboundWhileEstablishing : public LinkEstablishment,
                                 public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(BoundAgainAfter, UnboundWhileEstablishing, ::testing::Values(0, 50));

TEST_P(UnboundWhileEstablishing, LapdGivesTheLinkUpAndABindAsksForItAfresh) {
  config.addSpan();
  bindWithSilentPeers();
  expectFrames({"02 01 7F"});  // SABME, P = 1
  ASSERT_EQ(act(QVL_ACTION_UNBIND), kConfirmed);
  advanceTicks(GetParam());
  expectFrames({});
  expectQ931Alarms({});
  expectIndications({});

  peer().mode = Q921Peer::Mode::Automatic;
  ASSERT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, P = 1, answered by UA
  expectQ931Alarms({kLinkUp});
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  advanceTicks(50);
  expectFrames({});
}

// Posted, the peer's UA can reach LAPD ahead of the unbind's withdrawal of the link, and LAPD's
// confirm then reaches Q.931 after the unbind. It changes nothing: LAPD releases the link with
// DISC, whose confirm passes silently, and the bind that follows asks for the link afresh. The
// confirm used to take the link up, and report it up, for the unbound interface, which then held it
// up once LAPD had released it.
TEST_F(LinkEstablishment, AConfirmThatCrossesTheUnbindLeavesTheLinkForTheNextBind) {
  config.couple({.management = true});  // Q.931's reports come on its own thread
  config.addSpan();
  config.addSpan();
  configureAll();
  bindLapd();
  clearRecords();
  bindQ931();
  for (const S16 span : {0, 1}) expectFrames({"02 01 7F"}, span);  // SABME, P = 1

  // Q.931 is held in its report of span 1's link while LAPD takes span 0's UA; it unbinds span 0
  // once that report is over, and only then reads LAPD's confirm.
  Gate q931;
  q931Alarms.hook = [&, first = true](const InStaInd&) mutable {
    if (!std::exchange(first, false)) return;
    q931.hold();
    EXPECT_EQ(act(QVL_ACTION_UNBIND), kUnconfirmed);  // inside a report: it runs after it
  };
  receiveFrame("02 01 73", 1);  // UA, F = 1
  receiveFrame("02 01 73", 0);
  q931.open();
  expectFrames({"02 01 53"}, 0);  // DISC, P = 1
  receiveFrame("02 01 73", 0);    // UA, F = 1
  q931Alarms.hook = nullptr;
  expectQ931Alarms({kLinkUp});
  const Indication spanOneUp = expectIndication(Cc::RstCfm);
  EXPECT_EQ(spanOneUp.dChan, 1);
  EXPECT_EQ(spanOneUp.type, QVL_RESTART_CFM_LINK_UP);
  expectErrors({});

  peer().mode = Q921Peer::Mode::Automatic;
  ASSERT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, P = 1, answered by UA
  expectQ931Alarms({kLinkUp});
  const Indication spanZeroUp = expectIndication(Cc::RstCfm);
  EXPECT_EQ(spanZeroUp.dChan, 0);
  EXPECT_EQ(spanZeroUp.type, QVL_RESTART_CFM_LINK_UP);
}

// LAPD still serves the link of an interface that the layer manager has unbound, and the peer may
// establish it again meanwhile. The link stays down for the unbound interface, whose calls the peer
// cannot reach, until the bind asks for it. It used to come up, and be reported up, and the peer's
// SETUP was offered to call control on the unbound interface.
TEST_F(LinkEstablishment, APeersEstablishmentWhileUnboundWaitsForTheBind) {
  config.addSpan();
  bringUp();
  ASSERT_EQ(act(QVL_ACTION_UNBIND), kConfirmed);
  clearRecords();

  peer().establish();
  expectFrames({"00 01 73"});                               // UA, F = 1
  receive("08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 81");  // SETUP
  expectFrames({"00 01 01 02"});                            // RR, N(R) = 1
  expectErrors({14150});                                    // a message on a link that is down
  expectQ931Alarms({{3, 5, 261}});
  expectIndications({});

  ASSERT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  expectFrames({});  // LAPD has the link, and confirms it at once
  expectQ931Alarms({kLinkUp});
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
}

// LAPD refuses both the request for the link and its withdrawal while its own link to the line is
// not bound; nothing of the refusals comes back. Once LAPD has the line, the link had at the next
// bind ends the wait for the withdrawal's confirm, and a disable's release ends with its own
// confirm. The withdrawal used to swallow that confirm, and the release ended only when its
// repetition was confirmed, at tDiscRetry.
TEST_F(LinkEstablishment, AWithdrawalThatLapdRefusedLeavesLaterReleasesTheirConfirm) {
  config.addSpan();
  configureAll();
  clearRecords();
  ASSERT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  ASSERT_EQ(act(QVL_ACTION_UNBIND), kConfirmed);
  expectErrors({4203, 4241});  // the line is not bound
  expectFrames({});

  bindLapd();
  peer().mode = Q921Peer::Mode::Automatic;
  ASSERT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, P = 1, answered by UA
  expectQ931Alarms({kLinkUp});
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);

  ASSERT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"02 01 53"});  // DISC, P = 1, answered by UA
  expectQ931Alarms({kLinkReleased});
  advanceTicks(40);
  expectFrames({});
  expectQ931Alarms({});
  expectIndications({});
}

// The peer answers every SABME with DM. The link is asked for again at once only once in each run
// of TCON.
TEST_F(LinkEstablishment, ARefusedLinkIsAskedForAgainAtThePaceOfTCon) {
  for (const S16 variant : {1, 19}) config.addSpan({.variant = variant}).interface.keepLnk = 0;
  configureAll();
  bindLapd();
  clearRecords();
  bindQ931();
  // SABME, answered by DM with F = 1, SABME again at once, and DM again.
  const auto refuseTwice = [this](S16 span) {
    expectFrames({"02 01 7F"}, span);
    receiveFrame("02 01 1F", span);
    expectFrames({"02 01 7F"}, span);
    receiveFrame("02 01 1F", span);
    expectFrames({}, span);
  };
  for (S16 span = 0; span < 2; ++span) refuseTwice(span);

  for (int run = 0; run < 3; ++run) {  // TCON runs out within a tick of its configured time
    advanceTicks(kTCon / 2);
    for (S16 span = 0; span < 2; ++span) expectFrames({}, span);
    advanceTicks(kTCon / 2 + 1);
    refuseTwice(0);
    refuseTwice(1);
  }
  expectQ931Alarms({kLinkDown, kLinkDown});
}

// Without TCON a link that the peer refuses is not asked for again, whether it is kept or not: it
// is down, reported once as a link that cannot be had, and enabling it asks for it again.
TEST_F(LinkEstablishment, ARefusedLinkWithoutTConIsGivenUp) {
  struct Case {
    S16 variant;
    U8 keepLnk;
  };
  constexpr std::array kCases{Case{1, 0}, Case{19, 0}, Case{1, 1}, Case{19, 1}};
  for (const Case& kind : kCases) {
    SpanConfig& span = config.addSpan({.variant = kind.variant});
    span.interface.keepLnk = kind.keepLnk;
    span.dataLinks[0].tCon = {};
  }
  configureAll();
  bindLapd();
  clearRecords();
  bindQ931();
  const auto spans = std::views::iota(S16{0}, static_cast<S16>(kCases.size()));
  for (const S16 span : spans) {
    expectFrames({"02 01 7F"}, span);  // SABME
    receiveFrame("02 01 1F", span);    // DM, F = 1
  }
  advanceTicks(10 * kTCon);
  for (const S16 span : spans) expectFrames({}, span);
  expectQ931Alarms({kLinkDown, kLinkDown, kLinkDown, kLinkDown});
  const std::vector confirms = expectIndications({Cc::RstCfm, Cc::RstCfm, Cc::RstCfm, Cc::RstCfm});
  for (const S16 span : spans) {
    EXPECT_EQ(confirms[span].type, QVL_RESTART_CFM_LINK_DOWN);
    EXPECT_EQ(confirms[span].dChan, span);
  }

  for (const S16 span : spans) {
    EXPECT_EQ(control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_ENABLE,
                                               .subAction = QVL_SUBACTION_ELEMENT,
                                               .sapId = span}),
              kConfirmed);
    expectFrames({"02 01 7F"}, span);  // SABME
    receiveFrame("02 01 73", span);    // UA
    expectQ931Alarms({kLinkUp});
    EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  }
}

// A terminal on a bus that keeps its link, in variant 14, asks for it with its first call, not at
// its bind. When the peer releases it with no call on it, the link stays down, reported once, and
// nothing asks for it until the next call, whose SETUP goes out once the link is up again: the
// network may release an idle terminal's link, and would be asked for it again and again.
TEST_F(LinkEstablishment, AKeptTerminalLinkOnABusStaysDownUntilTheNextCall) {
  config.addSpan({.side = Side::User, .line = LineType::BasicRate, .multipoint = true})
      .interface.keepLnk = 1;
  bindWithAutomaticPeer();
  expectFrames({});
  const auto callAndClear = [this](U8 reference) {
    const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
    // SABME, P = 1, answered by UA; SETUP as I frame N(S) 0
    expectFrames({"00 01 7F", "00 01 00 00 08 01 0" + std::to_string(reference) + " 05 *"});
    EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
    expectQ931Alarms({kLinkUp});
    receive("08 01 8" + std::to_string(reference) + " 5A 08 02 80 91");  // RELEASE COMPLETE, busy
    EXPECT_EQ(expectIndication(Cc::RelInd).suInstId, call.suInstId);
    clearRecords();
  };
  callAndClear(1);

  peer().release();
  expectFrames({"02 01 73"});  // UA with F = 1 to the DISC
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_DOWN);
  expectQ931Alarms({kLinkDown});
  advanceTicks(3 * kTCon);
  expectFrames({});
  expectIndications({});
  expectQ931Alarms({});

  callAndClear(2);
}

// A terminal on a bus that keeps its link asks for it with its call, and again each time TCON runs
// out, and the peer refuses each SABME. Its host hears of the missing link once, at the first
// refusal, which ends the call, and of the link once it is had.
TEST_F(LinkEstablishment, AKeptTerminalLinkThatIsRefusedIsReportedDownOnce) {
  config.addSpan({.side = Side::User, .line = LineType::BasicRate, .multipoint = true})
      .interface.keepLnk = 1;
  configureAll();
  peer().mode = Q921Peer::Mode::Refusing;
  bindLapd();
  clearRecords();
  ASSERT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectFrames({"00 01 7F"});  // SABME, P = 1, answered by DM with F = 1
  const std::vector refused = expectIndications({Cc::RelInd, Cc::RstCfm});
  EXPECT_EQ(refused[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  EXPECT_EQ(refused[1].type, QVL_RESTART_CFM_LINK_DOWN);
  expectQ931Alarms({kLinkDown});

  for (int run = 0; run < 2; ++run) {
    advanceTicks(kTCon + 1);  // TCON runs out within a tick of its configured time
    expectFrames({"00 01 7F"});
    expectIndications({});
    expectQ931Alarms({});
  }
  peer().mode = Q921Peer::Mode::Automatic;
  advanceTicks(kTCon + 1);
  expectFrames({"00 01 7F"});  // SABME, answered by UA
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkUp});
}

TEST_F(LinkEstablishment, ALinkThatThePeerEstablishesCarriesTheSignalling) {
  config.addSpan({.side = Side::User}).interface.keepLnk = 0;
  failFirstAttempt();
  advanceTicks(100);
  peer().mode = Q921Peer::Mode::Automatic;
  peer().establish();
  expectQ931Alarms({kLinkUp});

  const InCntrl disable{
      .action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .chnlNmb = 3};
  EXPECT_EQ(control(QVL_Q931_ELMNT_B_CHANNEL, disable), kConfirmed);
}

TEST_F(LinkEstablishment, ASetupWaitsForTheLinkOrFailsWithIt) {
  config.addSpan({.side = Side::User}).interface.keepLnk = 0;
  failFirstAttempt();
  advanceTicks(100);

  placeCall();
  advanceTicks(kTCon);
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  advanceTicks(100);

  peer().mode = Q921Peer::Mode::Automatic;
  placeCall();
  const std::string setup = "08 02 00 02 05 A1 04 03 80 90 A3 18 03 A9 83 81 70 05 81 31 32 33 34";
  expectSent({setup});
  advanceTicks(40);  // T303
  expectSent({setup});
}

// A kept point-to-point link that is down is asked for again by the layer itself, and a call is
// not held for it: it ends at once, and no SETUP goes out. The network side cannot reach the
// user's terminal ("destination out of order"); the user side gives "protocol error".
TEST_F(LinkEstablishment, ACallOnAKeptLinkThatIsDownEndsAtOnce) {
  const struct {
    Side side;
    U8 cause;
  } cases[] = {{Side::Network, QVL_CAUSE_DESTINATION_OUT_OF_ORDER},
               {Side::User, QVL_CAUSE_PROTOCOL_ERROR}};
  for (const auto& [side, cause] : cases) {
    SCOPED_TRACE(static_cast<int>(side));
    startAfresh();
    bringUp({.side = side});
    peer().drop();
    clearRecords();

    placeCall();
    EXPECT_EQ(expectIndications({Cc::RelInd})[0].cause(), cause);
    expectSent({});
    expectNothingHeld();
  }
}

// A deleted link takes no new call, and a call whose SETUP waits for the link is unknown to the
// peer: it ends at once, and the link goes without being established. The SETUP went out on the
// deleted link once LAPD had it up.
TEST_F(LinkEstablishment, ASetupThatWaitsForTheLinkEndsWithItsDeletion) {
  config.addSpan({.side = Side::User}).interface.keepLnk = 0;
  failFirstAttempt();
  takeFrames();
  placeCall();
  expectFrames({"00 01 7F"});  // SABME, P=1, TEI 0

  peer().mode = Q921Peer::Mode::Automatic;
  EXPECT_EQ(act(QVL_ACTION_DELETE), kConfirmed);
  EXPECT_EQ(expectIndication(Cc::RelInd).cause(), QVL_CAUSE_TEMPORARY_FAILURE);
  advanceTicks(100);
  expectFrames({});  // Q.921 is unbound, and deletes its DLSAP without a word to the peer
  expectIndications({});
  expectQ931Alarms({});
}

TEST_F(LinkEstablishment, ARegisterWaitsForAPointToPointLink) {
  config.addSpan({.side = Side::User, .variant = 8}).interface.keepLnk = 0;
  failFirstAttempt();
  advanceTicks(100);
  peer().mode = Q921Peer::Mode::Automatic;

  FacEvnt event{};
  event.facData.eh = kPresent;
  setString(event.facData.data, hex("1C 01 91"));
  newCall().facility(QVL_MSG_REGISTER, event);
  expectSent({"08 02 00 01 64 1C 01 91"});
  EXPECT_EQ(interfaceStatistics().regTx, 1);  // counted once it went
}

TEST_F(LinkEstablishment, ATerminalAsksForItsLinkWhenItHasACall) {
  config.addSpan({.side = Side::User, .line = LineType::BasicRate, .multipoint = true})
      .interface.keepLnk = 0;
  bindWithAutomaticPeer();
  EXPECT_FALSE(peer().isEstablished());

  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({"08 01 01 05 A1 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
  expectIndications({Cc::RstCfm});

  peer().release();
  expectIndications({Cc::RelInd, Cc::RstCfm});
  expectQ931Alarms({kLinkUp, kLinkDown});
  EXPECT_FALSE(peer().isEstablished());

  // A call that comes by broadcast is indicated when there is a link to answer it on.
  peer().mode = Q921Peer::Mode::Silent;
  // SETUP, reference 5: speech, B2 exclusive, called number 7
  receive("08 01 05 05 A1 04 03 80 90 A3 18 01 8A 70 02 81 37", broadcast());
  expectIndications({});
  peer().mode = Q921Peer::Mode::Automatic;
  advanceTicks(10);  // T200
  const Indication offer = expectIndications({Cc::ConInd, Cc::RstCfm}).front();
  EXPECT_EQ(offer.as<ConEvnt>().chnlId.infoChanSel.val, QVL_CHAN_SEL_B2);
  EXPECT_EQ(offer.as<ConEvnt>().calledNmb.nmbDigits.val[0], '7');
}

// A broadcast SETUP that waits for the terminal's link when the link is deleted is dropped, as one
// that comes after the deletion: call control never heard of it, and the link goes without being
// established. It was offered on the deleted link once LAPD had it up.
TEST_F(LinkEstablishment, AnOfferThatWaitsForTheLinkGoesWithItsDeletion) {
  config.addSpan({.side = Side::User, .line = LineType::BasicRate, .multipoint = true})
      .interface.keepLnk = 0;
  bindWithSilentPeers();
  // SETUP, reference 5: speech, B2 exclusive, called number 7
  receive("08 01 05 05 A1 04 03 80 90 A3 18 01 8A 70 02 81 37", broadcast());
  expectFrames({"00 01 7F"});  // SABME, P=1, TEI 0

  peer().mode = Q921Peer::Mode::Automatic;
  EXPECT_EQ(act(QVL_ACTION_DELETE), kConfirmed);
  advanceTicks(100);
  expectFrames({});  // Q.921 is unbound, and deletes its DLSAP without a word to the peer
  expectIndications({});
  expectQ931Alarms({});
  expectErrors({});
}

TEST_F(LinkEstablishment, AReleaseThatIsNeverConfirmedIsTakenAsDone) {
  SpanConfig& span = config.addSpan();
  span.dataLinks[0].tDiscRetry = timer(3);
  bringUp();
  peer().mode = Q921Peer::Mode::Silent;

  EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  EXPECT_EQ(act(QVL_ACTION_DELETE), kConfirmed);  // waits for the release
  advanceTicks(5);
  expectQ931Alarms({});
  advanceTicks(1);
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(act(QVL_ACTION_ENABLE), refused(QVL_REASON_INVALID_SAP));
}

// Of several links, the report of a release names the one that was released.
TEST_F(LinkEstablishment, TheReleaseOfALinkNamesItsInterface) {
  config.addSpan();
  config.addSpan();
  bringUp();
  clearRecords();
  const InCntrl disable{
      .action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .sapId = 1};
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  expectFrames({"02 01 53"}, 1);  // DISC, P = 1, answered by UA

  const std::vector<InStaInd> reports = q931Alarms.take();
  ASSERT_EQ(reports.size(), 1U);
  const CmAlarm& report = reports[0].alarm;
  EXPECT_EQ((Alarm{report.category, report.event, report.cause}), kLinkReleased);
  EXPECT_EQ(reports[0].alarmVal, 1);
  EXPECT_EQ(reports[0].dgn[QVL_Q931_DGN_KIND], QVL_Q931_KIND_INTERFACE);
  EXPECT_EQ(reports[0].dgn[QVL_Q931_DGN_ID], 1);
}

// A disabled link stays down: the end of its release asks for nothing, LAPD refuses the peer's
// SABME, and only the host's enable asks for the link again. A second disable while the DISC
// awaits its UA finds the release under way its own already.
TEST_F(LinkEstablishment, ADisabledLinkStaysDownUntilTheHostEnablesIt) {
  config.addSpan();
  bringUp();
  clearRecords();
  peer().mode = Q921Peer::Mode::Silent;
  EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"02 01 53"});  // DISC, P = 1
  EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({});
  receiveFrame("02 01 73");  // UA, F = 1
  expectQ931Alarms({kLinkReleased});

  advanceTicks(5 * kTCon);
  expectFrames({});
  expectQ931Alarms({});
  receiveFrame("00 01 7F");    // SABME, P = 1
  expectFrames({"00 01 1F"});  // DM, F = 1
  expectIndications({});
  expectQ931Alarms({});

  peer().mode = Q921Peer::Mode::Automatic;
  EXPECT_EQ(act(QVL_ACTION_ENABLE), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, P = 1, answered by UA
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkUp});
  expectErrors({});
}

// Without its timer a release is not supervised, and its confirm still ends it.
TEST_F(LinkEstablishment, AReleaseWithoutItsTimerEndsWithItsConfirm) {
  config.addSpan().dataLinks[0].tDiscRetry = {};
  bringUp();
  clearRecords();
  EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"02 01 53"});  // DISC
  expectQ931Alarms({kLinkReleased});
  EXPECT_EQ(act(QVL_ACTION_DELETE), kConfirmed);
  EXPECT_EQ(act(QVL_ACTION_ENABLE), refused(QVL_REASON_INVALID_SAP));
}

// A release confirm when no release is under way is unexpected, whether tDiscRetry supervises
// releases or not, and leaves the link up: the disable that follows releases it. Without the
// supervision any confirm was taken as the end of a release, and took the link down, reported
// released, while LAPD kept it up.
class AConfirmOfNoRelease : public LinkEstablishment, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(SupervisedOrNot, AConfirmOfNoRelease, ::testing::Bool());

TEST_P(AConfirmOfNoRelease, LeavesTheLinkUp) {
  SpanConfig& span = config.addSpan();
  if (!GetParam()) span.dataLinks[0].tDiscRetry = {};
  bringUp();
  clearRecords();
  EXPECT_EQ(InLiDatDiscCfm(&fromLapd_, 0, 0), kOk);
  expectQ931Alarms({{2, 2, 5}});
  expectIndications({});

  EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"02 01 53"});  // DISC, P = 1, answered by UA
  expectQ931Alarms({kLinkReleased});
  expectErrors({});
}

// The host deletes LAPD's DLSAP and link first, which tells Q.931 nothing, then disables the data
// link, configured without tDiscRetry, and deletes it. The posted release finds no link in LAPD and
// is never answered, and nothing repeats it: the deletion ends it with the interface's unbind, as
// LAPD would, and the link goes at once. It waited for good for a confirm that never came, and the
// host could neither enable nor configure it again.
TEST_F(LinkEstablishment, ADeletionEndsAReleaseThatLapdNeverAnswers) {
  SpanConfig& span = config.addSpan();
  span.dataLinks[0].tDiscRetry = {};
  bringUp();
  clearRecords();
  ASSERT_NO_FATAL_FAILURE(deleteTheLinkInLapd());
  EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  expectErrors({4240});  // the release finds no link in LAPD
  expectQ931Alarms({});
  EXPECT_EQ(act(QVL_ACTION_DELETE), kConfirmed);
  expectErrors({4195});  // nor does the unbind
  expectQ931Alarms({kLinkReleased});
  advanceTicks(kTCon);
  expectQ931Alarms({});
  expectIndications({});
  expectFrames({});
  expectErrors({});
  EXPECT_EQ(act(QVL_ACTION_ENABLE), refused(QVL_REASON_INVALID_SAP));
  expectErrors({14250});
  EXPECT_EQ(configure(span.interface), kConfirmed);
  EXPECT_EQ(configure(span.dataLinks[0]), kConfirmed);
}

// The same deletion while the peer withholds the UA: the release ends with the unbind, and LAPD,
// which deleted the DLSAP, drops the late UA. Configured again, the interface binds and brings the
// link up.
TEST_F(LinkEstablishment, ADeletionEndsAReleaseWithoutItsTimerThatThePeerLeavesOpen) {
  SpanConfig& span = config.addSpan();
  span.dataLinks[0].tDiscRetry = {};
  bringUp();
  clearRecords();
  peer().mode = Q921Peer::Mode::Silent;
  EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"02 01 53"});  // DISC, P = 1
  expectQ931Alarms({});
  EXPECT_EQ(act(QVL_ACTION_DELETE), kConfirmed);
  expectQ931Alarms({kLinkReleased});
  receiveFrame("02 01 73");  // UA, F = 1
  advanceTicks(100);
  expectFrames({});
  expectQ931Alarms({});
  expectErrors({});
  EXPECT_EQ(configure(span.lapdSap), kConfirmed);
  EXPECT_EQ(configure(span.interface), kConfirmed);
  EXPECT_EQ(configure(span.dataLinks[0]), kConfirmed);
  peer().mode = Q921Peer::Mode::Automatic;
  EXPECT_EQ(act(QVL_ACTION_BIND), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, P = 1, answered by UA
  expectQ931Alarms({kLinkUp});
  expectErrors({});
}

// The host deletes LAPD's DLSAP and link of a bus first, then disables the second terminal's link,
// configured without tDiscRetry, and deletes both terminals' links. The release finds no link in
// LAPD and is never answered: the second deletion waits for it while the first terminal's link
// stays, and the first deletion, the last link's, ends it with the interface's unbind, and both go.
// Each waited for the other, the first's own release unanswered too, and the host could configure
// the interface again no more.
TEST_F(LinkEstablishment, TheLastDeletionOfABusEndsTheReleasesThatLapdNeverAnswers) {
  SpanConfig& span =
      config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  for (InDlcCfg& link : span.dataLinks) link.tDiscRetry = {};
  bringUp();
  clearRecords();
  ASSERT_NO_FATAL_FAILURE(deleteTheLinkInLapd());
  const InCntrl disable{.action = QVL_ACTION_DISABLE, .subAction = QVL_SUBACTION_ELEMENT, .ces = 1};
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, disable), kConfirmed);
  expectErrors({4240});  // the release finds no link in LAPD
  for (const U8 ces : {1, 0}) {
    const InCntrl deletion{
        .action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .ces = ces};
    EXPECT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  }
  expectErrors({4195});               // nor does the unbind
  expectQ931Alarms({kLinkReleased});  // the second terminal's link
  advanceTicks(kTCon);
  expectQ931Alarms({});
  expectIndications({});
  expectFrames({});
  expectErrors({});
  EXPECT_EQ(configure(span.interface), kConfirmed);
  for (const InDlcCfg& link : span.dataLinks) EXPECT_EQ(configure(link), kConfirmed);
}

// LAPD's shut-down, in either coupling, while it releases the deleted link of one terminal of a
// bus, configured without tDiscRetry: it tells of the loss of both terminals' links, which ends
// that release, and the deleted link goes. Nothing else ended the release, and the deleted link
// stayed for good.
class ALapdShutDown : public LinkEstablishment, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(PostedAndDirect, ALapdShutDown, ::testing::Bool());

TEST_P(ALapdShutDown, EndsTheReleaseOfADeletedLink) {
  if (GetParam()) config.couple({.lapdToQ931 = true, .q931ToLapd = true});
  SpanConfig& span =
      config.addSpan({.line = LineType::BasicRate, .multipoint = true, .terminals = 2});
  for (InDlcCfg& link : span.dataLinks) link.tDiscRetry = {};
  bringUp();
  clearRecords();
  peer().mode = Q921Peer::Mode::Silent;
  const InCntrl deletion{.action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT, .ces = 1};
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, deletion), kConfirmed);
  expectFrames({"02 03 53"});  // DISC, TEI 1, P = 1

  EXPECT_EQ(control(QVL_ELMNT_GENERAL, BdCntrl{.action = QVL_ACTION_SHUTDOWN}), kConfirmed);
  advanceTicks(100);
  expectFrames({});
  expectQ931Alarms({kLinkDown, kLinkReleased});  // the first terminal's link, and the second's
  const Indication down = expectIndication(Cc::RstCfm);
  EXPECT_EQ(down.type, QVL_RESTART_CFM_LINK_DOWN);
  EXPECT_EQ(down.ces, 0);
  expectErrors({});
  const InCntrl enable{.action = QVL_ACTION_ENABLE, .subAction = QVL_SUBACTION_ELEMENT, .ces = 1};
  EXPECT_EQ(control(QVL_ELMNT_DLSAP, enable), refused(QVL_REASON_INVALID_SAP));  // it has gone
  expectErrors({14252});
}

// LAPD's late confirm of a request for the link, which the peer established first, reaches Q.931
// after the host's disable has asked for its release. The link stays down, unreported, and the
// UA ends the release, whether tDiscRetry supervises it or not. Without the supervision the
// release was taken for none: the confirm took the link up and reported it up while LAPD released
// it.
class ALateConfirmDuringADisable : public LinkEstablishment,
                                   public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(SupervisedOrNot, ALateConfirmDuringADisable, ::testing::Bool());

TEST_P(ALateConfirmDuringADisable, LeavesTheLinkDown) {
  disableCrossedBy(GetParam(), [this] { return InLiDatConCfm(&fromLapd_, 0, 0); });
}

// LAPD's indication that the peer established the link, which LAPD sent before it took the
// release of the host's disable, reaches Q.931 after the disable. LAPD then releases the link and
// confirms it, whether tDiscRetry supervises the release or not: the link stays down, unreported,
// until the host enables it. Taken up, the link was reported up, the confirm that followed was
// unexpected, and the link stayed up here while LAPD had released it, so that the enable asked
// for nothing.
class ACrossingEstablishmentDuringADisable : public LinkEstablishment,
                                             public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(SupervisedOrNot, ACrossingEstablishmentDuringADisable, ::testing::Bool());

TEST_P(ACrossingEstablishmentDuringADisable, LeavesTheLinkDown) {
  disableCrossedBy(GetParam(), [this] { return InLiDatConInd(&fromLapd_, 0, 0); });

  peer().mode = Q921Peer::Mode::Automatic;
  EXPECT_EQ(act(QVL_ACTION_ENABLE), kConfirmed);
  expectFrames({"02 01 7F"});  // SABME, P = 1, answered by UA
  expectQ931Alarms({kLinkUp});
  expectErrors({});
}

// Variant 1 waits before it acknowledges a RESTART of all interfaces.
TEST_F(LinkEstablishment, AResetDoesNotCancelTheWaitForAnAcknowledgement) {
  config.addSpan({.variant = 1, .line = LineType::T1}).dataLinks[0].tRstAck = timer(5);
  bringUp();
  receive("08 02 00 00 46 79 01 87");  // RESTART, all interfaces
  peer().establish();                  // SABME on a link that is up
  advanceTicks(5);
  expectSent({"08 02 80 00 4E 79 01 87"});  // RESTART ACKNOWLEDGE, all interfaces, once
}

TEST_F(LinkEstablishment, TheNetworkSideOpensWithTheRestartOfItsVariant) {
  const std::vector<std::pair<S16, Patterns>> cases{
      {1, {"08 02 00 00 46 18 01 A8 79 01 86"}},  // the interface of the D channel
      {3, {}},
      {6, {"08 02 00 00 46 79 01 87"}},
      {14, {"08 02 00 00 46 79 01 86"}},
      {18, {"08 02 00 00 46 79 01 87"}},
      {19, {"08 02 00 00 46 18 01 A8 79 01 87"}},  // which has no class for one interface
  };
  for (const auto& [variant, restart] : cases) {
    config.addSpan({.variant = variant}).interface.rstOpt = 1;
  }
  configureAll();
  bindLapd();
  bindQ931();

  for (S16 span = 0; const auto& [variant, restart] : cases) {
    SCOPED_TRACE(variant);
    clearRecords();
    peer(span).mode = Q921Peer::Mode::Automatic;
    peer(span).receive(hex("02 01 7F"));  // the SABME that it had let pass
    expectSent(restart, {span++});
    if (restart.empty()) {
      expectQ931Alarms({kLinkUp});
    } else {
      expectQ931Alarms({});  // not before the acknowledgement
      EXPECT_EQ(expectIndication(Cc::RstInd).type, QVL_RESTART_IND_SENT);
    }
  }
}

class EndpointInitialisation : public LinkEstablishment {
 protected:
  static constexpr const char* kSpid = "08 00 7B 3A 04 31 32 33 34";
  static constexpr const char* kIdentifiers = "08 00 7B 3B 02 85 81";  // USID 5, TID 1
  static constexpr const char* kRejection = "08 00 7B 08 02 82 E4";
  // SETUP: speech, B1 exclusive, called number 1234
  static constexpr const char* kSetup = "08 01 01 05 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34";

  void SetUp() override {
    SpanConfig& span =
        config.addSpan({.side = Side::User, .variant = 5, .line = LineType::BasicRate});
    span.interface.keepLnk = 0;
    span.dataLinks[0].tSpid = timer(5);
    setString(span.dataLinks[0].spid, std::string_view("1234"));
    bindWithAutomaticPeer();
    expectSent({kSpid});
    clearRecords();
  }

  // The link taken down and up again, and a call asked for while it comes up: the peer lets the
  // enable's SABME pass and answers its repetition. The SPID goes out again and the call's SETUP
  // waits for the identifiers.
  void holdCallForTheIdentifiers() {
    EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
    peer().mode = Q921Peer::Mode::Silent;
    EXPECT_EQ(act(QVL_ACTION_ENABLE), kConfirmed);
    clearRecords();
    placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
    expectSent({});
    peer().mode = Q921Peer::Mode::Automatic;
    advanceTicks(10);  // T200
    expectSent({kSpid});
    expectIndications({Cc::RstCfm});  // the link is up
    expectQ931Alarms({kLinkUp});
  }
};

TEST_F(EndpointInitialisation, PassesTheIdentifiersOnAndAnswersLaterMessages) {
  receive(kIdentifiers);
  const Indication information = expectIndication(Cc::CnStInd);
  EXPECT_EQ(information.type, QVL_MSG_INFORMATION);
  EXPECT_EQ(information.as<CnStEvnt>().endPointId.usid.val, 5);
  advanceTicks(20);
  expectSent({});

  receive(kRejection);
  expectSent({kRejection});
  receive("08 00 7B 32 01 C0");  // Information request: a prompt
  expectSent({kSpid});
}

TEST_F(EndpointInitialisation, RepeatsTheSpidOnce) {
  advanceTicks(5);
  expectSent({kSpid});
  advanceTicks(50);
  expectSent({});
  expectQ931Alarms({{3, 4, 269}});
}

TEST_F(EndpointInitialisation, EndsWhenTheSpidIsRejected) {
  receive(kRejection);
  advanceTicks(50);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({{3, 263, 268}});
}

// An INFORMATION from the network that neither asks for the SPID, nor refuses it, nor gives the
// identifiers is no answer: the call waits on, the SPID is repeated at TSPID, and the identifiers
// that then come are the terminal's and let the SETUP go.
TEST_F(EndpointInitialisation, TakesAnInformationWithoutIdentifiersForNoAnswer) {
  holdCallForTheIdentifiers();
  // Cause: normal, unspecified, from the public network serving the local user
  receive("08 00 7B 08 02 82 9F");
  expectIndications({});
  expectSent({});
  advanceTicks(5);
  expectSent({kSpid});
  receive(kIdentifiers);
  EXPECT_EQ(expectIndication(Cc::CnStInd).as<CnStEvnt>().endPointId.usid.val, 5);
  expectSent({kSetup});
  expectQ931Alarms({});
}

// A call asked for while the SPID awaits its answer on a link that is up waits for the
// identifiers, as one asked for while the link was down, and its SETUP goes out with them. When
// they do not come, the call ends with cause 50 once TSPID has run out twice.
class CallDuringTheSpid : public EndpointInitialisation,
                          public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(GivenUpAndAnswered, CallDuringTheSpid, ::testing::Bool());

TEST_P(CallDuringTheSpid, WaitsForTheIdentifiers) {
  const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({});
  expectIndications({});
  if (GetParam()) {
    receive(kIdentifiers);
    EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_INFORMATION);
    expectSent({kSetup});
    return;
  }
  advanceTicks(5);
  expectSent({kSpid});
  advanceTicks(5);
  expectSent({});
  const std::vector<Indication> told = expectIndications({Cc::RelInd});
  EXPECT_EQ(told[0].suInstId, call.suInstId);
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_FACILITY_NOT_SUBSCRIBED);
  expectQ931Alarms({{3, 4, 269}});
}

// A terminal whose SPID was given up, or refused, while its link stays up offers it again with its
// next call, whose SETUP waits for the answer: where it waited for a link that the network keeps,
// the terminal refused every call with cause 50 for as long as the link stood.
class CallAfterTheSpidEnded : public EndpointInitialisation,
                              public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(GivenUpAndRefused, CallAfterTheSpidEnded, ::testing::Bool());

TEST_P(CallAfterTheSpidEnded, OffersTheSpidAgain) {
  const bool refused = GetParam();
  if (refused) {
    receive(kRejection);
  } else {
    advanceTicks(5);
    expectSent({kSpid});
    advanceTicks(5);
  }
  expectQ931Alarms({refused ? Alarm{3, 263, 268} : Alarm{3, 4, 269}});

  const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({kSpid});
  expectIndications({});
  if (refused) {
    receive(kRejection);
    const std::vector<Indication> told = expectIndications({Cc::RelInd});
    EXPECT_EQ(told[0].suInstId, call.suInstId);
    EXPECT_EQ(told[0].cause(), QVL_CAUSE_FACILITY_NOT_SUBSCRIBED);
    expectSent({});
    return;
  }
  receive(kIdentifiers);
  EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_INFORMATION);
  expectSent({kSetup});
}

// The peer resets the link while the SPID is outstanding: the SPID is still repeated once and
// then given up.
TEST_F(EndpointInitialisation, GoesOnThoughThePeerResetsTheLink) {
  advanceTicks(2);
  peer().establish();
  expectSent({});
  advanceTicks(5);
  expectSent({kSpid});
  advanceTicks(5);
  expectSent({});
  expectQ931Alarms({kLinkUp, {3, 4, 269}});
}

// The peer releases the link while the SPID is outstanding: the SPID is sent again on the next one.
TEST_F(EndpointInitialisation, StartsAgainWhenThePeerReleasesTheLink) {
  advanceTicks(2);
  peer().release();
  expectSent({kSpid});
  advanceTicks(5);
  expectSent({kSpid});
  advanceTicks(5);
  expectSent({});
  expectQ931Alarms({kLinkUp, {3, 4, 269}});
}

// A network that asks for the SPID again starts a request of its own, repeated once like the
// first, however often the request it answered had been repeated. The prompt comes while the
// SPID is outstanding, or after the identifiers.
class PromptedSpid : public EndpointInitialisation, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(OutstandingAndAnswered, PromptedSpid, ::testing::Bool());

TEST_P(PromptedSpid, IsRepeatedOnceAfterARepetition) {
  advanceTicks(5);
  expectSent({kSpid});
  if (GetParam()) {
    receive(kIdentifiers);
    EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_INFORMATION);
  }
  receive("08 00 7B 32 01 C0");  // Information request: a prompt
  expectSent({kSpid});
  advanceTicks(5);
  expectSent({kSpid});
  expectQ931Alarms({});
  advanceTicks(5);
  expectSent({});
  expectQ931Alarms({{3, 4, 269}});
  expectIndications({});
}

// The host disables the link while the SPID is outstanding: nothing is repeated while the link is
// down, and the enable asks for the link at once, as the bind did. The new link carries the SPID,
// and a call goes out once the identifiers have come.
TEST_F(EndpointInitialisation, StartsAgainAfterTheLinkIsDisabled) {
  advanceTicks(2);
  EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
  expectFrames({"00 01 53"});  // DISC, P=1, TEI 0
  advanceTicks(20);
  expectSent({});
  expectQ931Alarms({kLinkReleased});

  EXPECT_EQ(act(QVL_ACTION_ENABLE), kConfirmed);
  // SABME P=1; INFORMATION with the SPID in I frame 0, N(R) 0
  expectFrames({"00 01 7F", "00 01 00 00 08 00 7B 3A 04 31 32 33 34"});
  expectSent({kSpid});
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkUp});
  receive(kIdentifiers);
  EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_INFORMATION);

  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  expectSent({kSetup});
  expectIndications({});
}

// A call asked for while the terminal's link comes back waits for the identifiers, since the
// terminal takes no answer to its SETUP before them. Refused or given up, the initialisation takes
// the call with it: cause 50, as for a call asked for meanwhile, and nothing is sent for it.
struct HeldCallOutcome {
  const char* name;
  bool assigned;
  bool rejected;  // or, not assigned, never answered
};

class CallHeldForTheIdentifiers : public EndpointInitialisation,
                                  public ::testing::WithParamInterface<HeldCallOutcome> {};
INSTANTIATE_TEST_SUITE_P(ByTheNetwork, CallHeldForTheIdentifiers,
                         ::testing::Values(HeldCallOutcome{"Assigned", true, false},
                                           HeldCallOutcome{"Rejected", false, true},
                                           HeldCallOutcome{"NeverAnswered", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_P(CallHeldForTheIdentifiers, GoesOutWithThemOrEndsWithoutThem) {
  const HeldCallOutcome& row = GetParam();
  holdCallForTheIdentifiers();
  advanceTicks(2);
  expectSent({});

  if (row.assigned) {
    receive(kIdentifiers);
    EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_INFORMATION);
    expectSent({kSetup});
    advanceTicks(40);  // T303 runs from the SETUP
    expectSent({kSetup});
    return;
  }
  if (row.rejected) {
    receive(kRejection);
    expectQ931Alarms({{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_TERMINAL_INIT,
                       QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED}});
  } else {
    advanceTicks(3);
    expectSent({kSpid});
    advanceTicks(5);
    expectQ931Alarms(
        {{QVL_CATEGORY_INTERNAL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_SPID_GIVEN_UP}});
  }
  const std::vector<Indication> told = expectIndications({Cc::RelInd});
  EXPECT_EQ(told[0].cause(), QVL_CAUSE_FACILITY_NOT_SUBSCRIBED);
  advanceTicks(50);
  expectSent({});
  expectIndications({});
}

// The peer resets the link while a call waits for the identifiers: the peer has not heard of the
// call, which is not cleared (no RELEASE COMPLETE for it), and its SETUP follows the identifiers.
TEST_F(EndpointInitialisation, HeldCallOutlastsAResetByThePeer) {
  holdCallForTheIdentifiers();

  peer().establish();
  expectSent({});
  EXPECT_EQ(expectIndication(Cc::RstCfm).type, QVL_RESTART_CFM_LINK_UP);
  expectQ931Alarms({kLinkUp});

  receive(kIdentifiers);
  EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_INFORMATION);
  expectSent({kSetup});
}

// The host disables or deletes the link, or deletes the upper SAP, while a call waits for the
// identifiers: the peer never had its call reference, and hears nothing of it. The call ends at
// once with cause 41 towards the host, or with the SAP without a word; no SETUP follows the
// identifiers. A deleted link takes no new call: it carries nothing more, not even its SPID, and
// goes at once.
enum class HostEnds { LinkDisabled, LinkDeleted, SapDeleted };

std::string nameOf(const ::testing::TestParamInfo<HostEnds>& row) {
  constexpr std::array kNames{"LinkDisabled", "LinkDeleted", "SapDeleted"};
  return kNames.at(static_cast<std::size_t>(row.param));
}

class HeldCallEndedByTheHost : public EndpointInitialisation,
                               public ::testing::WithParamInterface<HostEnds> {};
INSTANTIATE_TEST_SUITE_P(ByTheHost, HeldCallEndedByTheHost,
                         ::testing::Values(HostEnds::LinkDisabled, HostEnds::LinkDeleted,
                                           HostEnds::SapDeleted),
                         nameOf);

TEST_P(HeldCallEndedByTheHost, EndsUnheardByThePeer) {
  holdCallForTheIdentifiers();
  clearRecords();

  switch (GetParam()) {
    case HostEnds::LinkDisabled: {
      EXPECT_EQ(act(QVL_ACTION_DISABLE), kConfirmed);
      expectFrames({"00 01 53"});  // DISC, P=1, TEI 0
      const std::vector<Indication> told = expectIndications({Cc::RelInd});
      EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
      expectQ931Alarms({kLinkReleased});
      break;
    }
    case HostEnds::LinkDeleted: {
      EXPECT_EQ(act(QVL_ACTION_DELETE), kConfirmed);
      expectFrames({});  // Q.921 is unbound, and deletes its DLSAP without a word to the peer
      const std::vector<Indication> told = expectIndications({Cc::RelInd});
      EXPECT_EQ(told[0].cause(), QVL_CAUSE_TEMPORARY_FAILURE);
      expectQ931Alarms({});
      break;
    }
    case HostEnds::SapDeleted:
      EXPECT_EQ(control(QVL_ELMNT_SAP,
                        InCntrl{.action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT}),
                kConfirmed);
      expectFrames({});
      expectIndications({});
      expectQ931Alarms({});
      receive(kIdentifiers);
      expectQ931Alarms(
          {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UPPER_PRIMITIVE, QVL_Q931_CAUSE_SAP_UNUSABLE}});
      expectErrors({14758});
      break;
  }
  advanceTicks(50);
  expectSent({});
  expectIndications({});
  expectQ931Alarms({});
}

// The network's identifiers come while the host has deleted the upper SAP: the host cannot hear
// of them, but the terminal has them, and its calls go out once the SAP is back.
TEST_F(EndpointInitialisation, TakesItsIdentifiersWhileItsSapIsDeleted) {
  EXPECT_EQ(control(QVL_ELMNT_SAP,
                    InCntrl{.action = QVL_ACTION_DELETE, .subAction = QVL_SUBACTION_ELEMENT}),
            kConfirmed);
  receive(kIdentifiers);
  expectIndications({});
  expectQ931Alarms(
      {{QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UPPER_PRIMITIVE, QVL_Q931_CAUSE_SAP_UNUSABLE}});
  expectErrors({14758});
  advanceTicks(20);
  expectSent({});

  EXPECT_EQ(configure(config.spans[0].upperSap), kConfirmed);
  configureCallControl();
  clearRecords();
  placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
  // SETUP: speech, B1 exclusive, called number 1234
  expectSent({"08 01 01 05 04 03 80 90 A3 18 01 89 70 05 81 31 32 33 34"});
  expectIndications({});
  expectQ931Alarms({});
}

// A call that stands while the network asks for the SPID again.
class StandingCall : public EndpointInitialisation {
 protected:
  static constexpr const char* kPrompt = "08 00 7B 32 01 C0";         // Information request
  static constexpr const char* kRelease = "08 01 81 4D 08 02 82 90";  // normal clearing, network
  // RELEASE COMPLETE with the call's cause, normal clearing
  static constexpr const char* kReleaseComplete = "08 01 01 5A 08 02 80 90";

  TestCall connectCall() {
    receive(kIdentifiers);
    EXPECT_EQ(expectIndication(Cc::CnStInd).type, QVL_MSG_INFORMATION);
    const TestCall call = placeCall(speechCall(basicChannel(QVL_CHAN_SEL_B1)));
    expectSent({kSetup});
    receive("08 01 81 02 18 01 89");  // CALL PROCEEDING, B1 exclusive
    receive("08 01 81 07 34 01 3F");  // CONNECT, Signal: tones off
    expectIndications({Cc::CnStInd, Cc::ConCfm});
    expectSent({"08 01 01 0F"});  // CONNECT ACKNOWLEDGE
    receive(kPrompt);
    expectSent({kSpid});
    return call;
  }

  void expectReleased(const TestCall& call) {
    const std::vector<Indication> told = expectIndications({Cc::RelInd});
    EXPECT_EQ(told[0].suInstId, call.suInstId);
    EXPECT_EQ(told[0].cause(), QVL_CAUSE_NORMAL_CLEARING);
  }
};

// The request is still outstanding, or has been given up: the call's messages are still the
// call's, and the network's RELEASE ends it whole.
class StandingCallDuringSpid : public StandingCall, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(OutstandingAndGivenUp, StandingCallDuringSpid, ::testing::Bool());

TEST_P(StandingCallDuringSpid, IsClearedByTheNetwork) {
  const TestCall call = connectCall();
  if (GetParam()) {
    advanceTicks(10);
    expectSent({kSpid});
    expectQ931Alarms({{3, 4, 269}});
  }
  expectQ931Alarms({});

  receive(kRelease);
  expectSent({kReleaseComplete});
  expectReleased(call);
  expectQ931Alarms({});
}

// The host deletes the link, which stays for the call: the link is not to be initialised again,
// so the request ends, and neither a later prompt of the network nor the link's return starts
// another. The call is cleared as before.
class StandingCallOfDeletedLink : public StandingCall,
                                  public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(PromptedAndReturned, StandingCallOfDeletedLink, ::testing::Bool());

TEST_P(StandingCallOfDeletedLink, EndsItsSpid) {
  const TestCall call = connectCall();
  EXPECT_EQ(act(QVL_ACTION_DELETE), kConfirmed);
  advanceTicks(10);
  if (GetParam()) {
    receive(kPrompt);
  } else {
    peer().release();    // the terminal asks for its link again at once
    peer().establish();  // and the network resets it
    // Each return makes the terminal ask for the call's state; no SPID goes out
    expectSent({"08 01 01 75", "08 01 01 75"});  // STATUS ENQUIRY
    for (const Indication& link : expectIndications({Cc::RstCfm, Cc::RstCfm})) {
      EXPECT_EQ(link.type, QVL_RESTART_CFM_LINK_UP);
    }
    expectQ931Alarms({kLinkUp, kLinkUp});
  }
  advanceTicks(10);
  expectSent({});
  expectQ931Alarms({});

  receive(kRelease);
  expectSent({kReleaseComplete});
  expectReleased(call);
  advanceTicks(10);
  expectSent({});
  expectQ931Alarms({});
}

TEST_F(EndpointInitialisation, StartsAfreshWhenTheTeiIsLost) {
  receive(kIdentifiers);
  InLiDatDiscInd(&fromLapd_, 0, 0, raw(BdRelReason::TeiDropped));
  expectQ931Alarms({{3, 4, 268}, kLinkUp});
  expectSent({kSpid});
}

}  // namespace
}  // namespace qvl::test
