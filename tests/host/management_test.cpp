// The configuration and control exports, and the stack manager behind them.
#include <string>
#include <thread>

#include "host/callbacks.h"
#include "host/stack_manager.h"
#include "host/transactions.h"
#include "post_tap.h"
#include "services/task/post.h"
#include "support/host_fixture.h"
#include "support/message_octets.h"

namespace qvl::test {
namespace {

using ::testing::IsEmpty;
using Management = HostTest;

Pst toManager(U8 source) { return {.dstEnt = ENT_SM, .srcEnt = source, .pool = QVL_POOL_128}; }

TEST_F(Management, TransactionIdsRunFrom2To254AndThenFrom1) {
  Pst post = managementPost(ENT_CC);
  for (U32 call = 1; call <= 255; ++call) {
    CcMngmt request = configRequest(CcGenCfg{});
    ASSERT_EQ(qvl_isdn_cc_config(&post, &request), QVL_STATUS_OK);
    ASSERT_EQ(request.hdr.transId, call < 254 ? call + 1 : call - 253);
  }
}

TEST_F(Management, ASlotStaysItsCallersWhileTheIdsGoRound) {
  const U32 sleeper = qvl_get_transId();
  completeTransaction(sleeper, QVL_STATUS_REFUSED);
  for (U32 call = 0; call < kLastTransId; ++call) ASSERT_EQ(configure(CcGenCfg{}), kConfirmed);
  EXPECT_EQ(transIdTbl[sleeper].status, QVL_STATUS_REFUSED);
  releaseTransId(sleeper);
}

TEST_F(Management, EachThreadGetsTheStatusOfItsOwnRequest) {
  ASSERT_EQ(configure(CcGenCfg{}), kConfirmed);  // the SAPs come after it
  Pst shared = managementPost(ENT_CC);
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&shared, thread] {
      for (int turn = 0; turn < 60; ++turn) {
        const bool good = (turn + thread) % 3 != 0;
        CcMngmt request = configRequest(CcSapCfg{.suId = static_cast<S16>(good ? thread : 21)});
        EXPECT_EQ(qvl_isdn_cc_config(&shared, &request), good ? 0 : 1);
      }
    });
  }
}

TEST_F(Management, ALostRequestOrConfirmGivesNoConfirm) {
  Pst post = managementPost(ENT_L1);
  post.srcEnt = ENT_CC;  // where the confirm then goes
  L1Mngmt request = configRequest(L1SpanCfg{});
  EXPECT_EQ(qvl_isdn_phy_config(&post, &request), QVL_STATUS_NO_CONFIRM);
}

// A record that its packer refuses is posted nowhere, so no confirm is waited for.
TEST_F(Management, ARequestThatCannotBePackedIsRefusedAtOnce) {
  L1Mngmt unknown = configRequest(L1SpanCfg{});
  unknown.hdr.elmId.elmnt = 3;  // which the packer does not know
  Pst post = managementPost(ENT_L1);
  EXPECT_EQ(qvl_isdn_phy_config(&post, &unknown), QVL_STATUS_REFUSED);
  EXPECT_THAT(takeErrorTexts(), IsEmpty());

  // A SPID of 25 octets, one more than its field holds, in either of Q.931's posted couplings.
  InMngmt tooLong = configRequest(InDlcCfg{.spid = {.pres = QVL_PRESENT, .len = 25}});
  for (const U8 selector : {0, 1}) {
    post = managementPost(ENT_IN, selector);
    EXPECT_EQ(qvl_isdn_q931_config(&post, &tooLong), QVL_STATUS_REFUSED);
  }
  EXPECT_EQ(takeErrorTexts(), std::vector<std::string>(2, "Packing failure"));
}

template <typename Record>
void expectBadArgumentsRefused(U16 (*call)(Pst*, Record*), U8 layer, U8 width, U8 responseWidth) {
  SCOPED_TRACE(int{layer});
  Pst post = managementPost(layer);
  Record request{};
  EXPECT_EQ(call(nullptr, &request), QVL_STATUS_REFUSED);
  EXPECT_EQ(call(&post, nullptr), QVL_STATUS_REFUSED);
  request.hdr.response.selector = responseWidth;
  EXPECT_EQ(call(&post, &request), QVL_STATUS_REFUSED);
  request.hdr.response.selector = 0;
  post.selector = width;
  EXPECT_EQ(call(&post, &request), QVL_STATUS_REFUSED);
  EXPECT_EQ(request.hdr.transId, 0U);
}

TEST_F(Management, NullArgumentsAndSelectorsBeyondTheTablesAreRefused) {
  expectBadArgumentsRefused(qvl_isdn_phy_config, ENT_L1, 1, 1);
  expectBadArgumentsRefused(qvl_isdn_phy_cntrl, ENT_L1, 1, 1);
  expectBadArgumentsRefused(qvl_isdn_cc_config, ENT_CC, 1, 1);
  expectBadArgumentsRefused(qvl_isdn_cc_cntrl, ENT_CC, 1, 1);
  expectBadArgumentsRefused(qvl_isdn_q921_config, ENT_LD, 2, 2);
  expectBadArgumentsRefused(qvl_isdn_q921_cntrl, ENT_LD, 2, 2);
  expectBadArgumentsRefused(qvl_isdn_q931_config, ENT_IN, 3, 2);
  expectBadArgumentsRefused(qvl_isdn_q931_cntrl, ENT_IN, 3, 2);

  Pst post = managementPost(ENT_LD, 2);
  EXPECT_EQ(SmMiLbdXidReq(&post, 0, 0, 0, messageOf(hex("82")).release()), kFailed);
  EXPECT_EQ(qvl_isdn_phy_stats(nullptr, nullptr), 0);
}

TEST_F(Management, ConfirmsFillTheSlotOfTheirId) {
  const auto slot = [](U32 id) {
    settle();
    return Outcome{transIdTbl[id].status, transIdTbl[id].reason};
  };
  const auto confirm = []<typename Record>(Result (*pack)(Pst*, Record*), U8 source, U32 id) {
    Pst post = toManager(source);
    Record cfm{.hdr = {.transId = id}, .cfm = {QVL_STATUS_REFUSED, 7}};
    pack(&post, &cfm);
  };
  confirm(cmPkLinCfgCfm, ENT_IN, 1);
  confirm(cmPkLinCntrlCfm, ENT_IN, 2);
  confirm(cmPkLbdCfgCfm, ENT_LD, 3);
  confirm(cmPkLbdCntrlCfm, ENT_LD, 254);
  for (const U32 id : {1, 2, 3, 254}) EXPECT_EQ(slot(id), refused(7)) << id;

  confirm(cmPkLl1CfgCfm, ENT_L1, 10);
  confirm(cmPkLccCntrlCfm, ENT_CC, 11);
  for (const U32 id : {10, 11}) EXPECT_EQ(slot(id), refused()) << id;

  confirm(cmPkLinCfgCfm, ENT_IN, 255);
  confirm(cmPkLl1CfgCfm, ENT_L1, 256 + 20);
  EXPECT_EQ(slot(20), kConfirmed);
}

TEST_F(Management, AlarmsAndTracesReachTheHost) {
  const CmAlarm alarm{.category = 1, .event = 2, .cause = 3};
  Pst post = toManager(ENT_LD);
  BdMngmt lapd{.body = {.usta = {alarm}}};
  cmPkLbdStaInd(&post, &lapd);
  cmPkLbdTrcInd(&post, &lapd, messageOf(hex("00 01 7F")).release());
  cmPkLbdXidInd(&post, 0, 0, 0, messageOf(hex("82")).release());  // dropped

  post = toManager(ENT_IN);
  InMngmt q931{.body = {.usta = {alarm}}};
  cmPkLinStaInd(&post, &q931);
  cmPkLinTrcInd(&post, &q931, messageOf(hex("08 01 01 75")).release());

  post = toManager(ENT_CC);
  CcMngmt cc{.body = {.usta = {alarm}}};
  cmPkLccStaInd(&post, &cc);

  expectLapdAlarms({{1, 2, 3}});
  expectQ931Alarms({{1, 2, 3}});
  EXPECT_EQ(ccAlarms.take().at(0).alarm.cause, 3);
  EXPECT_EQ(lapdTraces.take().at(0).octets, hex("00 01 7F"));
  EXPECT_EQ(q931Traces.take().at(0).octets, hex("08 01 01 75"));
  expectErrors({});
}

TEST_F(Management, UnknownSourcesAndEventsAreDropped) {
  using CodesAndValues = std::vector<std::pair<int, int>>;
  const auto errorsOf = [](U8 source, U8 destination) {
    const Pst post{.dstEnt = destination, .srcEnt = source, .event = 160};
    SPostTsk(&post, messageOf(hex("00")).release());
    settle();
    CodesAndValues errors;
    for (const ErrorBlock& block : takeErrors()) errors.emplace_back(block.code, block.value);
    return errors;
  };
  EXPECT_EQ(errorsOf(ENT_NS, ENT_SM), (CodesAndValues{{6501, ENT_NS}}));
  EXPECT_EQ(errorsOf(ENT_IN, ENT_SM), (CodesAndValues{{7451, 0}}));
  EXPECT_EQ(errorsOf(ENT_LD, ENT_SM), (CodesAndValues{{7551, 160}}));
  for (const U8 adaptation : {ENT_CC, ENT_L1}) {
    EXPECT_THAT(errorsOf(adaptation, ENT_SM), IsEmpty());
    EXPECT_THAT(errorsOf(ENT_SM, adaptation), IsEmpty());
  }
}

// A host that takes no alarms of Q.921 or Q.931: the stack manager's thread would only drop them,
// so they are not posted to it. Those of call control, whose slot is filled, still are.
TEST_F(Management, AlarmsThatNoCallbackTakesAreNotPosted) {
  qvl_isdn_callbacks table = callbacks();
  table.q921_sta_ind = nullptr;
  table.q931_sta_ind = nullptr;
  adoptCallbacks(table);
  const PostTap manager(ENT_SM);

  Pst post = toManager(ENT_LD);
  BdMngmt lapd{.body = {.usta = {{.category = 1, .event = 2, .cause = 3}}}};
  EXPECT_EQ(cmPkLbdStaInd(&post, &lapd), kOk);
  post = toManager(ENT_IN);
  InMngmt q931{.body = {.usta = {{.category = 1, .event = 2, .cause = 3}}}};
  EXPECT_EQ(cmPkLinStaInd(&post, &q931), kOk);
  EXPECT_THAT(PostTap::take(), IsEmpty());

  post = toManager(ENT_CC);
  CcMngmt cc{};
  cmPkLccStaInd(&post, &cc);
  std::string octets = "66:";  // the header's 25 octets, the alarm's 13 and its 8 parameters
  for (int octet = 0; octet < 25 + 13 + 8; ++octet) octets += " 00";
  EXPECT_EQ(PostTap::take(), Posts{octets});
  expectErrors({513});  // the tap's interception
}

// The network side takes the call as active at its CONNECT and ignores the caller's CONNECT
// ACKNOWLEDGE, which raises an alarm on every such call: with q931_sta_ind empty, the stack
// manager hears nothing of it, and the wire and the host hear what they always did.
TEST_F(Management, TheAlarmOfAnIgnoredConnectAcknowledgeGoesNowhereWithoutItsCallback) {
  qvl_isdn_callbacks table = callbacks();
  table.q931_sta_ind = nullptr;
  adoptCallbacks(table);
  bringUp({.side = Side::Network});
  // SETUP, call reference 1: speech, 64 kbit/s circuit mode, A-law; B channel 5, exclusive; the
  // called number 1234.
  receive("08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 85 70 05 81 31 32 33 34");
  const TestCall call = callOf(expectIndication(Cc::ConInd));
  call.answer();
  clearRecords();

  const PostTap manager(ENT_SM);
  receive("08 02 00 01 0F");      // CONNECT ACKNOWLEDGE
  expectFrames({"00 01 01 04"});  // RR, N(R) 2: SETUP and CONNECT ACKNOWLEDGE are in
  expectIndications({});
  EXPECT_THAT(PostTap::take(), IsEmpty());
  expectErrors({});
}

// Traces for a callback that the host left empty, and the accounting records and XID reports that
// it has no callback for, would reach the stack manager only to be dropped: they are not posted.
TEST_F(Management, ReportsThatNoCallbackTakesAreNotPosted) {
  qvl_isdn_callbacks table = callbacks();
  table.q921_trc_ind = nullptr;
  table.q931_trc_ind = nullptr;
  adoptCallbacks(table);
  const PostTap manager(ENT_SM);
  const auto octets = [] { return messageOf(hex("00 01 01 01")).release(); };

  Pst post = toManager(ENT_LD);
  BdMngmt lapd{};
  EXPECT_EQ(cmPkLbdTrcInd(&post, &lapd, octets()), kOk);
  post = toManager(ENT_IN);
  InMngmt q931{};
  EXPECT_EQ(cmPkLinTrcInd(&post, &q931, octets()), kOk);
  EXPECT_THAT(PostTap::take(), IsEmpty());

  adoptCallbacks(callbacks());
  EXPECT_EQ(cmPkLinAcntInd(&post, &q931), kOk);
  post = toManager(ENT_LD);
  EXPECT_EQ(cmPkLbdXidInd(&post, 0, QVL_Q921_SAPI_MANAGEMENT, 127, octets()), kOk);
  EXPECT_EQ(cmPkLbdXidCfm(&post, 0, QVL_Q921_SAPI_MANAGEMENT, 127, octets()), kOk);
  EXPECT_THAT(PostTap::take(), IsEmpty());
  expectErrors({});
}

// A call traced by both layers, with accounting on, for a host without trace callbacks: the wire
// and the host hear what they always did, and the stack manager hears nothing of the call.
TEST_F(Management, ATracedCallTellsTheManagerNothingWithoutTraceCallbacks) {
  qvl_isdn_callbacks table = callbacks();
  table.q921_trc_ind = nullptr;
  table.q931_trc_ind = nullptr;
  adoptCallbacks(table);
  bringUp({.side = Side::User});
  constexpr U8 kOn = QVL_ACTION_ENABLE;
  EXPECT_EQ(
      control(QVL_ELMNT_PHY_LINK,
              BdCntrl{.action = kOn, .subAction = QVL_SUBACTION_TRACE, .trcLen = QVL_TRACE_WHOLE}),
      kConfirmed);
  EXPECT_EQ(
      control(QVL_ELMNT_DLSAP,
              InCntrl{.action = kOn, .subAction = QVL_SUBACTION_TRACE, .trcLen = QVL_TRACE_WHOLE}),
      kConfirmed);
  EXPECT_EQ(control(QVL_ELMNT_GENERAL,
                    InCntrl{.action = kOn, .subAction = QVL_Q931_SUBACTION_ACCOUNTING}),
            kConfirmed);

  const PostTap manager(ENT_SM);
  const TestCall call = placeCall();
  // SETUP, call reference 1: sending complete; speech, 64 kbit/s circuit mode, A-law; B channel 1,
  // exclusive; the called number 1234.
  expectSent({"08 02 00 01 05 A1 04 03 80 90 A3 18 03 A9 83 81 70 05 81 31 32 33 34"});
  receive("08 02 80 01 02 18 03 A9 83 81");  // CALL PROCEEDING, channel 1
  receive("08 02 80 01 07");                 // CONNECT
  expectSent({"08 02 00 01 0F"});            // CONNECT ACKNOWLEDGE
  call.disconnect();
  expectSent({"08 02 00 01 45 08 02 80 90"});  // DISCONNECT, normal clearing
  receive("08 02 80 01 4D");                   // RELEASE
  expectSent({"08 02 00 01 5A"});              // RELEASE COMPLETE
  expectIndications({Cc::CnStInd, Cc::ConCfm, Cc::RelInd});
  EXPECT_THAT(PostTap::take(), IsEmpty());
  expectErrors({});
}

}  // namespace
}  // namespace qvl::test
