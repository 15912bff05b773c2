// A host that runs two looped NFAS groups of variant 4, written from the host guide and the public
// headers alone: each group has a primary and a backup D channel on T1 spans of their own, and a
// member span without a D channel. What it meets is an operator's work on a group while calls run.
// Time is virtual, so nothing here sleeps.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/error_capture.h"
#include "support/virtual_time.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Spans, Q.921 links and the interfaces with D channels: the user side's primary on span 0 and
// its backup on span 2, the network side's on spans 1 and 3; span 0 faces 1, and 2 faces 3. Each
// side's member is interface 4 or 5. The interface identifiers are 0 (primary), 1 (backup) and 2
// (member). Upper and call-control SAP 0 serves the user group, 1 the network group.
constexpr int16_t kUserPrimary = 0;
constexpr int16_t kNetworkPrimary = 1;
constexpr int16_t kUserBackup = 2;
constexpr int16_t kNetworkBackup = 3;
constexpr int16_t kUserMember = 4;
constexpr int16_t kUserGroup = 0;
constexpr int16_t kNetworkGroup = 1;

// ---- What the host hears ----

std::mutex heardLock;
Lines frames;    // "span: octets"; an I frame as "span: I" and its Q.931 message; no RR
Lines heard[2];  // the call-control callbacks of each group, by SAP
Lines problems;  // Q.931's alarms, errors logged, critical errors

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
  char text[200];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

void note(Lines& lines, std::string line) {
  const std::lock_guard guard(heardLock);
  lines.push_back(std::move(line));
}

Lines take(Lines& lines) {
  const std::lock_guard guard(heardLock);
  return std::exchange(lines, {});
}

// The frames of each span in the order sent; the spans transmit on their own.
Lines bySpan(const Lines& lines) {
  Lines spans;
  for (const char span : {'0', '1', '2', '3'}) {
    for (const std::string& line : lines) {
      if (line[0] == span) spans.push_back(line);
    }
  }
  return spans;
}

std::string hexOf(const uint8_t* octets, uint32_t length) {
  std::string text;
  for (uint32_t i = 0; i < length; ++i) text += format(i == 0 ? "%02X" : " %02X", octets[i]);
  return text;
}

std::string causeOf(const IeCause& cause) {
  return cause.eh.pres && cause.causeVal.pres ? std::to_string(cause.causeVal.val) : "none";
}

// The sequence numbers of I frames are left out, and so are RR frames: what each D channel carries
// is the message. An RNR or REJ, which tells of a busy receiver or a lost frame, stays.
int16_t onTransmit(uint16_t span, qvl_l1_frame* frame) {
  const uint8_t control = frame->data[2];
  if ((control & 0x01) == 0) {
    note(frames, format("%u: I %s", span, hexOf(frame->data + 4, frame->len - 4).c_str()));
  } else if ((control & 0x0F) != 0x01) {
    note(frames, format("%u: %s", span, hexOf(frame->data, frame->len).c_str()));
  }
  qvl_l1_frame copy = *frame;
  qvl_isdn_data_ind(static_cast<int16_t>(span ^ 1), &copy);
  return 0;
}

int16_t onLineCommand(uint16_t /*span*/, qvl_l1_cntrl* command) {
  if (command->cmd == QVL_L1_CMD_READ_STATE) command->value = 1;
  return 0;
}

void onIncoming(uint16_t sap, uint32_t own, uint32_t call, ConEvnt* /*event*/, int16_t dChan,
                uint8_t /*ces*/) {
  note(heard[sap], format("cc_con_ind call %u/%u dChan %d", own, call, dChan));
}

void onProgress(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* /*event*/, uint8_t type,
                int16_t dChan, uint8_t /*ces*/) {
  note(heard[sap], format("cc_cnst_ind call %u/%u type %u dChan %d", own, call, type, dChan));
}

void onConnect(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* /*event*/, int16_t dChan,
               uint8_t /*ces*/) {
  note(heard[sap], format("cc_con_cfm call %u/%u dChan %d", own, call, dChan));
}

void onDisconnect(uint16_t sap, uint32_t own, uint32_t call, DiscEvnt* event) {
  note(heard[sap],
       format("cc_disc_ind call %u/%u cause %s", own, call, causeOf(event->cause[0]).c_str()));
}

void onRelease(uint16_t sap, uint32_t own, uint32_t call, RelEvnt* event) {
  note(heard[sap],
       format("cc_rel_ind call %u/%u cause %s", own, call, causeOf(event->cause[0]).c_str()));
}

void onStatus(uint16_t sap, uint32_t own, uint32_t call, StaEvnt* event) {
  note(heard[sap],
       format("cc_sta_cfm call %u/%u cause %s", own, call, causeOf(event->cause[0]).c_str()));
}

std::string channelOf(const IeChnlId& chnlId) {
  if (!chnlId.eh.pres) return "none";
  return format("interface %d", chnlId.intIdent.pres ? chnlId.intIdent.val : -1);
}

void onRestart(uint16_t sap, RstEvnt* event, int16_t dChan, uint8_t /*ces*/, uint8_t type) {
  note(heard[sap], format("cc_rst_cfm dChan %d type %u channel %s", dChan, type,
                          channelOf(event->chnlId).c_str()));
}

void onRestartIndication(uint16_t sap, RstEvnt* event, int16_t dChan, uint8_t /*ces*/,
                         uint8_t type) {
  note(heard[sap], format("cc_rst_ind dChan %d type %u channel %s", dChan, type,
                          channelOf(event->chnlId).c_str()));
}

void onService(uint16_t sap, SrvEvnt* event, int16_t dChan, uint8_t /*ces*/) {
  note(heard[sap],
       format("cc_srv_ind dChan %d channel %s", dChan, channelOf(event->chnlId).c_str()));
}

void onQ931Alarm(InMngmt* report) {
  const CmAlarm& alarm = report->body.usta.alarm;
  note(problems, format("q931 alarm %u/%u/%u on %d", alarm.category, alarm.event, alarm.cause,
                        report->body.usta.alarmVal));
}

[[gnu::format(printf, 2, 3)]] void onLog(int level, const char* pattern, ...) {
  if (level < QVL_LOG_ERROR) return;
  char text[200];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  note(problems, std::string("log ") + text);
}

void onCriticalError(const char* text) { note(problems, std::string("critical ") + text); }

constexpr qvl_isdn_callbacks kCallbacks = {
    .cc_con_ind = onIncoming,
    .cc_con_cfm = onConnect,
    .cc_cnst_ind = onProgress,
    .cc_disc_ind = onDisconnect,
    .cc_rel_ind = onRelease,
    .cc_sta_cfm = onStatus,
    .cc_srv_ind = onService,
    .cc_rst_cfm = onRestart,
    .cc_rst_ind = onRestartIndication,
    .q931_sta_ind = onQ931Alarm,
    .log_msg = onLog,
    .critical_error = onCriticalError,
    .phy_data_req = onTransmit,
    .phy_cntrl = onLineCommand,
};

class Library : public ::testing::Environment {
  void TearDown() override { EXPECT_EQ(qvl_isdn_free(), 0); }
};
[[maybe_unused]] ::testing::Environment* const library =
    ::testing::AddGlobalTestEnvironment(new Library);

// ---- The bring-up; everything posted ----

constexpr uint8_t kPool = QVL_POOL_128;
constexpr int16_t kSecond = 10;  // ticks of 100 ms
constexpr Pst kToManager{.dstEnt = ENT_SM, .pool = kPool};

TmrCfg seconds(int count) { return {.enb = 1, .val = static_cast<uint16_t>(count * kSecond)}; }

bool isNetwork(int16_t interface) { return interface % 2 == 1; }

Pst address(MngmtHdr& header, uint8_t layer, uint8_t type, int16_t element) {
  header.msgType = type;
  header.entId.ent = layer;
  header.elmId.elmnt = element;
  header.response.mem.pool = kPool;
  return {.dstEnt = layer, .srcEnt = ENT_SM, .pool = kPool};
}

uint16_t configureQ921(int16_t element, BdCfg body) {
  BdMngmt request{.body = {.cfg = body}};
  Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_q921_config(&post, &request);
}

uint16_t configureQ931(int16_t element, InCfg body) {
  InMngmt request{.body = {.cfg = body}};
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_q931_config(&post, &request);
}

uint16_t controlQ931(int16_t element, uint8_t action, int16_t sapId) {
  InMngmt request{
      .body = {.cntrl = {.action = action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = sapId}}};
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, element);
  return qvl_isdn_q931_cntrl(&post, &request);
}

BdDlSapCfg signallingDlSap(int16_t link) {
  return {.lnkNmb = link,
          .sapi = QVL_Q921_SAPI_CALL_CONTROL,
          .n201 = 260,
          .k = 7,
          .n200 = 3,
          .congTmr = 30 * kSecond,
          .t200 = kSecond,
          .t203 = 10 * kSecond,
          .modulus = QVL_Q921_MODULUS_128,
          .nmbCes = 1,
          .tei = {0},
          .pool = kPool};
}

// Interfaces 0 to 3 carry D channels on the Q.921 link of their number; 4 and 5 are members.
InDlSapCfg t1Interface(int16_t id) {
  const bool network = isNetwork(id);
  return {.suId = id,
          .spId = static_cast<int16_t>(id < 4 ? id : id - 4),
          .swtch = QVL_Q931_VARIANT_4,
          .intfType = static_cast<int16_t>(network ? QVL_Q931_SIDE_NETWORK : QVL_Q931_SIDE_USER),
          .glareRes = 1,
          .nmbRstRetry = 2,
          .fixTSap = 1,
          .tSapId = static_cast<uint8_t>(network ? kNetworkGroup : kUserGroup),
          .nfas = 1,
          .bkupPres = 1,
          .intfId = static_cast<uint16_t>(id / 2),
          .primSapId = static_cast<uint16_t>(network ? kNetworkPrimary : kUserPrimary),
          .bkupSapId = static_cast<uint16_t>(network ? kNetworkBackup : kUserBackup),
          .nmbCtldIntf = 3,
          .sndConnAck = 1,
          .relMsg = 1,
          .nmbSrvRetry = 2,
          .nmbIntfSrvRetry = 2,
          .firstChan = 1,
          .nmbChan = 24,
          .nmbCes = 1,
          .callRefLen = QVL_Q931_CALL_REF_PRIMARY_RATE,
          .dChanSlot = 24,
          .t303 = seconds(4),
          .t305 = seconds(30),
          .t308 = seconds(4),
          .t310 = seconds(30),
          .t313 = seconds(4),
          .t316 = seconds(4),
          .t322 = seconds(4),
          .t332 = seconds(4),
          .tBnd = seconds(2),
          .dstEnt = ENT_LD,
          .pool = kPool};
}

InDlcCfg dataLink(int16_t id) {
  return {.suId = id,
          .ces = 0,
          .rptLnk = 1,
          .tCon = seconds(5),
          .tDiscRetry = seconds(2),
          .t332i = seconds(3)};
}

void bringUp() {
  qvl_isdn_init(&kCallbacks);
  L1Mngmt physical{.body = {.cfg = {.gen = {.nmbSpans = 3}}}};
  Pst post = address(physical.hdr, ENT_L1, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL);
  EXPECT_EQ(qvl_isdn_phy_config(&post, &physical), QVL_STATUS_OK);
  for (int16_t span = 0; span < 4; ++span) {
    L1Mngmt spanCfg{.body = {.cfg = {.span = {.spanId = span}}}};
    post = address(spanCfg.hdr, ENT_L1, QVL_MNGMT_CONFIG, QVL_L1_ELMNT_SPAN_CFG);
    EXPECT_EQ(qvl_isdn_phy_config(&post, &spanCfg), QVL_STATUS_OK);
  }

  EXPECT_EQ(configureQ921(QVL_ELMNT_GENERAL, BdCfg{.gen = {.nmbLnks = 4,
                                                           .nmbDlcs = 4,
                                                           .memLoThr = 1,
                                                           .memUpThr = 2,
                                                           .tmrRes = 10,
                                                           .lmPst = kToManager}}),
            QVL_STATUS_OK);
  for (int16_t link = 0; link < 4; ++link) {
    const uint8_t side = isNetwork(link) ? QVL_Q921_SIDE_NETWORK : QVL_Q921_SIDE_USER;
    EXPECT_EQ(configureQ921(QVL_ELMNT_PHY_LINK, BdCfg{.phyLnk = {.lnkNmb = link,
                                                                 .intfType = side,
                                                                 .sabmAllowed = 1,
                                                                 .maxOutFrms = 16,
                                                                 .txHiWat = 32,
                                                                 .txLoWat = 8,
                                                                 .nmbBndRetry = 2,
                                                                 .bndTmr = kSecond,
                                                                 .conTmr = kSecond,
                                                                 .conAtBnd = 1,
                                                                 .dstEnt = ENT_L1,
                                                                 .pool = kPool}}),
              QVL_STATUS_OK);
    EXPECT_EQ(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = signallingDlSap(link)}), QVL_STATUS_OK);
  }

  EXPECT_EQ(configureQ931(QVL_ELMNT_GENERAL, InCfg{.gen = {.nmbSaps = 2,
                                                           .nmbLnks = 6,
                                                           .nmbSigIntf = 4,
                                                           .nmbCes = 1,
                                                           .nmbCalls = 16,
                                                           .nmbBChans = 24,
                                                           .resThr = 2,
                                                           .tmrRes = 10,
                                                           .lmPst = kToManager}}),
            QVL_STATUS_OK);
  for (const int16_t sap : {kUserGroup, kNetworkGroup}) {
    EXPECT_EQ(
        configureQ931(QVL_ELMNT_SAP,
                      InCfg{.tSap = {.spId = sap, .swtch = QVL_Q931_VARIANT_4, .pool = kPool}}),
        QVL_STATUS_OK);
  }
  // Each group's primary first, then its backup, then its member.
  for (const int16_t id : {kUserPrimary, kUserBackup, kUserMember, kNetworkPrimary, kNetworkBackup,
                           static_cast<int16_t>(kUserMember + 1)}) {
    if (id < 4) {
      EXPECT_EQ(configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = t1Interface(id)}), QVL_STATUS_OK);
      EXPECT_EQ(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(id)}), QVL_STATUS_OK);
    } else {
      EXPECT_EQ(configureQ931(QVL_Q931_ELMNT_CONTROLLED_INTERFACE, InCfg{.dlSap = t1Interface(id)}),
                QVL_STATUS_OK);
    }
  }

  CcMngmt general{};
  post = address(general.hdr, ENT_CC, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL);
  EXPECT_EQ(qvl_isdn_cc_config(&post, &general), QVL_STATUS_OK);
  for (const int16_t sap : {kUserGroup, kNetworkGroup}) {
    const Pst toQ931{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = kPool};
    CcMngmt sapCfg{.body = {.cfg = {.sap = {.suId = sap, .spId = sap, .pst = toQ931}}}};
    post = address(sapCfg.hdr, ENT_CC, QVL_MNGMT_CONFIG, QVL_ELMNT_SAP);
    EXPECT_EQ(qvl_isdn_cc_config(&post, &sapCfg), QVL_STATUS_OK);
    CcMngmt bind{.body = {.cntrl = {.action = QVL_ACTION_BIND,
                                    .subAction = QVL_SUBACTION_ELEMENT,
                                    .sapId = static_cast<uint8_t>(sap)}}};
    post = address(bind.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
    EXPECT_EQ(qvl_isdn_cc_cntrl(&post, &bind), QVL_STATUS_OK);
  }
  for (int16_t link = 0; link < 4; ++link) {
    BdMngmt bind{.body = {.cntrl = {.action = QVL_ACTION_BIND, .lnkNmb = link}}};
    post = address(bind.hdr, ENT_LD, QVL_MNGMT_CONTROL, QVL_ELMNT_PHY_LINK);
    EXPECT_EQ(qvl_isdn_q921_cntrl(&post, &bind), QVL_STATUS_OK);
  }
  waitUntilIdle();
  EXPECT_EQ(controlQ931(QVL_Q931_ELMNT_ALL_SAPS, QVL_ACTION_BIND, 0), QVL_STATUS_OK);
  advanceTime(3s);
}

// ---- Calls ----

TknU8 token(uint8_t value) { return {.pres = QVL_PRESENT, .val = value}; }

// Speech, mu-law, on channel `channel` of the span with interface identifier `ident`, exclusive.
ConEvnt speechOn(uint16_t ident, uint8_t channel) {
  ConEvnt setup{};
  setup.bearCap[0] = {.eh = {.pres = QVL_PRESENT},
                      .infoXferCap = token(QVL_CAPABILITY_SPEECH),
                      .codingStd = token(QVL_CODING_ITU),
                      .infoXferRate = token(QVL_RATE_64K),
                      .xferMode = token(QVL_MODE_CIRCUIT),
                      .l1Ident = token(QVL_LAYER_1_IDENT),
                      .usrL1Prot = token(QVL_L1_PROTOCOL_G711_ULAW)};
  setup.chnlId = {.eh = {.pres = QVL_PRESENT},
                  .infoChanSel = token(QVL_CHAN_SEL_INDICATED),
                  .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
                  .prefExc = token(QVL_CHAN_EXCLUSIVE),
                  .intType = token(QVL_INT_TYPE_PRIMARY),
                  .intIdentPres = token(QVL_INT_ID_EXPLICIT),
                  .intIdent = {.pres = QVL_PRESENT, .val = ident},
                  .chanType = token(QVL_CHAN_TYPE_B),
                  .nmbMap = token(QVL_CHAN_BY_NUMBER),
                  .codingStd = token(QVL_CODING_ITU)};
  setup.chnlId.chanNmbSlotMap.pres = QVL_PRESENT;
  setup.chnlId.chanNmbSlotMap.len = 1;
  setup.chnlId.chanNmbSlotMap.val[0] = channel;
  setup.calledNmb = {.eh = {.pres = QVL_PRESENT},
                     .nmbPlanId = token(QVL_PLAN_ISDN),
                     .typeNmb = token(QVL_NUMBER_UNKNOWN)};
  setup.calledNmb.nmbDigits.pres = QVL_PRESENT;
  setup.calledNmb.nmbDigits.len = 4;
  std::copy_n("1234", 4, setup.calledNmb.nmbDigits.val);
  setup.sndCmplt.eh.pres = QVL_PRESENT;
  return setup;
}

IeCause normalClearing() {
  return {.eh = {.pres = QVL_PRESENT},
          .location = token(QVL_LOCATION_USER),
          .codingStd = token(QVL_CODING_ITU),
          .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
}

// The user's host places call `own` on the span `ident`, naming the primary in dChan as the
// guide asks, and the network's host answers it as its call `own` + 100: CALL PROCEEDING, CONNECT.
void placeActiveCall(uint32_t own, uint16_t ident, uint8_t channel, uint32_t spInstId) {
  ConEvnt setup = speechOn(ident, channel);
  ASSERT_EQ(qvl_isdn_con_request(kUserGroup, own, &setup, kUserPrimary, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  CnStEvnt progress{};
  ASSERT_EQ(qvl_isdn_con_status(kNetworkGroup, own + 100, spInstId, &progress,
                                QVL_MSG_CALL_PROCEEDING, kNetworkPrimary, 0),
            QVL_ISDN_SENT);
  CnStEvnt connect{};
  ASSERT_EQ(qvl_isdn_con_response(kNetworkGroup, own + 100, spInstId, &connect, kNetworkPrimary, 0),
            QVL_ISDN_SENT);
  waitUntilIdle();
}

// Both groups up with the primaries active, a call on the primary's own span (user 1, network
// 101, call reference 1) and one on the member (2 and 102, call reference 2).
void upWithTwoCalls() {
  useVirtualTime();
  captureErrors();
  bringUp();
  take(heard[kUserGroup]);
  take(heard[kNetworkGroup]);
  placeActiveCall(1, 0, 1, 1);
  placeActiveCall(2, 2, 1, 2);
  EXPECT_EQ(take(heard[kUserGroup]),
            (Lines{format("cc_cnst_ind call 1/1 type %u dChan 0", QVL_MSG_CALL_PROCEEDING),
                   "cc_con_cfm call 1/1 dChan 0",
                   format("cc_cnst_ind call 2/2 type %u dChan 0", QVL_MSG_CALL_PROCEEDING),
                   "cc_con_cfm call 2/2 dChan 0"}));
  EXPECT_EQ(take(heard[kNetworkGroup]),
            (Lines{"cc_con_ind call 0/1 dChan 1", "cc_con_ind call 0/2 dChan 1"}));
  take(frames);
  take(problems);
  takeErrors();
}

// The DISABLE of the network's active primary, with the backups up as the standbys, is a
// switch-over. The call on the primary's own span ends both ways with RELEASE COMPLETE and cause 41
// (temporary failure), and the link goes with DISC; the member's call stays. Each side then makes
// its backup active with SERVICE (Change status: in service; Channel identification: the D channel
// of interface 1), and the two SERVICEs cross. Q.931 binds the primaries again. The user's, which
// the network's DISC took, still has its DLSAP, and asks for its link at once (SABME, P = 1); the
// disabled one's bind is refused (error 4205) until the host configures its DLSAP again, as the
// report asks. Bound again, the primaries return as the standbys, and the disabled primary's span
// takes calls again.
TEST(NfasOperator, DisablingTheActiveDChannelSwitchesOverUntilItsInterfaceIsBoundAgain) {
  upWithTwoCalls();

  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_DISABLE, kNetworkPrimary), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(take(heard[kNetworkGroup]),
            (Lines{"cc_rel_ind call 101/1 cause 41", "cc_srv_ind dChan 3 channel interface 1",
                   format("cc_rst_cfm dChan 3 type %u channel none", QVL_RESTART_CFM_ACTIVATED)}));
  EXPECT_EQ(take(heard[kUserGroup]),
            (Lines{"cc_rel_ind call 1/1 cause 41", "cc_srv_ind dChan 2 channel interface 1",
                   format("cc_rst_cfm dChan 2 type %u channel none", QVL_RESTART_CFM_ACTIVATED)}));
  // On each backup the side's own SERVICE (global call reference, Change status 01 01 C0, the D
  // channel of interface 1: EC 81), then its acknowledgement of the other's.
  const Lines service = {"I 03 02 00 00 0F 01 01 C0 18 02 EC 81",
                         "I 03 02 80 00 07 01 01 C0 18 02 EC 81"};
  // RELEASE COMPLETE (cause 41, public network serving the local user) and DISC (P = 1) on the
  // network's primary; UA (F = 1) and the SABME (P = 1) of the bind on the user's.
  Lines expected = {"0: 02 01 73", "0: 00 01 7F", "1: I 08 02 80 01 5A 08 02 82 A9", "1: 02 01 53"};
  for (const char* span : {"2: ", "3: "}) {
    for (const std::string& message : service) expected.push_back(span + message);
  }
  EXPECT_EQ(bySpan(take(frames)), expected);
  EXPECT_EQ(take(problems), (Lines{format("q931 alarm %u/%u/0 on %d", QVL_CATEGORY_INTERFACE,
                                          QVL_Q931_EVENT_LINK_RELEASED, kNetworkPrimary)}));
  EXPECT_EQ(takeErrorTexts(),
            (std::vector<std::string>{"LdUiDatBndReq(): Invalid Data Link SAP pointer\n"}));

  // The disabled primary's span takes no call: RELEASE COMPLETE with cause 44 (requested channel
  // not available), on the backup. Call reference 1 is free again.
  ConEvnt setup = speechOn(0, 2);
  ASSERT_EQ(qvl_isdn_con_request(kUserGroup, 3, &setup, kUserPrimary, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(heard[kUserGroup]), (Lines{"cc_rel_ind call 3/3 cause 44"}));
  EXPECT_EQ(take(frames),
            (Lines{"2: I 08 02 00 01 05 04 03 80 90 A2 18 04 E9 80 83 82 70 05 81 31 32 33 34",
                   "3: I 08 02 80 01 5A 08 02 82 AC"}));

  for (const int16_t id : {kUserPrimary, kNetworkPrimary}) {
    EXPECT_EQ(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = signallingDlSap(id)}), QVL_STATUS_OK);
    EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_BIND, id), QVL_STATUS_OK);
    waitUntilIdle();
  }
  // The user's SABME found no DLSAP on the network's side, and went unanswered; the user's bind
  // finds its interface bound, and changes nothing. The network's own SABME then reaches the user,
  // who answers it with UA but waits for the answer to its own, and sends that again at T200: the
  // network, established by the UA, takes it as the user's re-establishment, answers it too and
  // reports the link up a second time.
  advanceTime(3s);
  const auto linkUp = [](int16_t dChan) {
    return format("cc_rst_cfm dChan %d type %u channel none", dChan, QVL_RESTART_CFM_LINK_UP);
  };
  EXPECT_EQ(take(heard[kUserGroup]), (Lines{linkUp(kUserPrimary)}));
  EXPECT_EQ(take(heard[kNetworkGroup]), (Lines(2, linkUp(kNetworkPrimary))));
  EXPECT_EQ(bySpan(take(frames)),
            (Lines{"0: 02 01 73", "0: 00 01 7F", "1: 02 01 7F", "1: 00 01 73"}));
  const auto interfaceUp = [](int16_t interface) {
    return format("q931 alarm %u/%u/%u on %d", QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP,
                  QVL_Q931_CAUSE_INTERFACE, interface);
  };
  EXPECT_EQ(take(problems), (Lines{interfaceUp(kNetworkPrimary), interfaceUp(kNetworkPrimary),
                                   interfaceUp(kUserPrimary)}));

  // Channel 2 of the primary's span takes a call again, over the backup.
  placeActiveCall(4, 0, 2, 4);
  EXPECT_EQ(take(heard[kUserGroup]),
            (Lines{format("cc_cnst_ind call 4/4 type %u dChan 2", QVL_MSG_CALL_PROCEEDING),
                   "cc_con_cfm call 4/4 dChan 2"}));
  EXPECT_EQ(take(heard[kNetworkGroup]), (Lines{"cc_con_ind call 0/4 dChan 3"}));
}

// The user's interface restart of its member ends the member's call at once, with cause 16 and no
// word of it to the peer but the RESTART: on the active primary, the member's interface identifier
// (E8 82: explicit, primary rate, exclusive, no channel), class 6 (single interface). The network's
// host is asked to release its call there, and the RESTART ACKNOWLEDGE goes once it has. The
// confirm and the alarm name the D channel that sent the RESTART, not the member; the primary's
// call goes on.
TEST(NfasOperator, AMembersRestartEndsItsCallsAndIsConfirmedForTheDChannel) {
  upWithTwoCalls();

  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_Q931_ACTION_RESTART, kUserMember), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(
      take(heard[kUserGroup]),
      (Lines{"cc_rel_ind call 2/2 cause 16",
             format("cc_rst_ind dChan 0 type %u channel interface 2", QVL_RESTART_IND_SENT)}));
  EXPECT_EQ(
      take(heard[kNetworkGroup]),
      (Lines{"cc_disc_ind call 102/2 cause 16",
             format("cc_rst_ind dChan 1 type %u channel interface 2", QVL_RESTART_IND_INTERFACE)}));
  EXPECT_EQ(take(frames), (Lines{"0: I 08 02 00 00 46 18 02 E8 82 79 01 86"}));  // RESTART

  RelEvnt release{};
  release.cause[0] = normalClearing();
  ASSERT_EQ(qvl_isdn_release_request(kNetworkGroup, 102, 2, &release), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(heard[kNetworkGroup]), (Lines{"cc_rel_ind call 102/2 cause none"}));
  // RESTART ACKNOWLEDGE, naming the interface as the RESTART did.
  EXPECT_EQ(take(frames), (Lines{"1: I 08 02 80 00 4E 18 02 E8 82 79 01 86"}));
  EXPECT_EQ(take(heard[kUserGroup]),
            (Lines{format("cc_rst_cfm dChan 0 type %u channel none", QVL_RESTART_CFM_LINK_UP)}));
  EXPECT_EQ(take(problems),
            (Lines{format("q931 alarm %u/%u/%u on %d", QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP,
                          QVL_Q931_CAUSE_INTERFACE, kUserPrimary)}));

  advanceTime(10s);
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(heard[kUserGroup]), Lines{});
  EXPECT_EQ(take(heard[kNetworkGroup]), Lines{});
}

}  // namespace
}  // namespace qvl::test
