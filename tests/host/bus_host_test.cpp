// A host of the network side of a basic-rate bus with three terminals, written from the host guide
// and the public headers alone: its own callbacks, records and waits, and no test host. The
// terminals are frames in hexadecimal; time is virtual, so nothing here sleeps.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/virtual_time.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// ---- What the host hears: each callback leaves a line, under a lock ----

std::mutex heardLock;
Lines frames;    // each frame transmitted, in hexadecimal
Lines heard;     // the call-control and line callbacks
Lines problems;  // alarms worth acting on, errors logged, critical errors

std::string hexOf(const uint8_t* octets, uint32_t length) {
  std::string text;
  for (uint32_t i = 0; i < length; ++i) {
    char octet[4];
    std::snprintf(octet, sizeof octet, i == 0 ? "%02X" : " %02X", octets[i]);
    text += octet;
  }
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

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
  char text[160];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

std::string causeOf(const IeCause& cause) {
  return cause.eh.pres && cause.causeVal.pres ? std::to_string(cause.causeVal.val) : "none";
}

int16_t onTransmit(uint16_t span, qvl_l1_frame* frame) {
  note(frames, format("%u: %s", span, hexOf(frame->data, frame->len).c_str()));
  return 0;
}

int16_t onLineCommand(uint16_t /*span*/, qvl_l1_cntrl* command) {
  if (command->cmd == QVL_L1_CMD_READ_STATE) command->value = 1;  // the line is up
  return 0;
}

void onLineStatus(uint16_t span, uint16_t status) {
  note(heard, format("phy_sta_ind %u %u", span, status));
}

void onLink(uint16_t sap, RstEvnt* /*event*/, int16_t dChan, uint8_t ces, uint8_t type) {
  note(heard, format("cc_rst_cfm sap %u dChan %d ces %u type %u", sap, dChan, ces, type));
}

void onProgress(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* /*event*/, uint8_t type,
                int16_t dChan, uint8_t ces) {
  note(heard, format("cc_cnst_ind sap %u call %u/%u type %u dChan %d ces %u", sap, own, call, type,
                     dChan, ces));
}

void onConnect(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* /*event*/, int16_t dChan,
               uint8_t ces) {
  note(heard, format("cc_con_cfm sap %u call %u/%u dChan %d ces %u", sap, own, call, dChan, ces));
}

void onDisconnect(uint16_t sap, uint32_t own, uint32_t call, DiscEvnt* event) {
  note(heard, format("cc_disc_ind sap %u call %u/%u cause %s", sap, own, call,
                     causeOf(event->cause[0]).c_str()));
}

void onRelease(uint16_t sap, uint32_t own, uint32_t call, RelEvnt* event) {
  note(heard, format("cc_rel_ind sap %u call %u/%u cause %s", sap, own, call,
                     causeOf(event->cause[0]).c_str()));
}

void onStatus(uint16_t sap, uint32_t own, uint32_t call, StaEvnt* event) {
  note(heard, format("cc_sta_cfm sap %u call %u/%u cause %s", sap, own, call,
                     causeOf(event->cause[0]).c_str()));
}

void onQ921Alarm(BdMngmt* report) {
  const CmAlarm& alarm = report->body.usta.alarm;
  if (alarm.event == QVL_Q921_EVENT_ESTABLISHED || alarm.event == QVL_Q921_EVENT_RELEASED) return;
  note(problems, format("q921 alarm %u/%u/%u", alarm.category, alarm.event, alarm.cause));
}

void onQ931Alarm(InMngmt* report) {
  const CmAlarm& alarm = report->body.usta.alarm;
  if (alarm.event == QVL_Q931_EVENT_UP) return;
  note(problems, format("q931 alarm %u/%u/%u", alarm.category, alarm.event, alarm.cause));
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
    .cc_con_cfm = onConnect,
    .cc_cnst_ind = onProgress,
    .cc_disc_ind = onDisconnect,
    .cc_rel_ind = onRelease,
    .cc_sta_cfm = onStatus,
    .cc_rst_cfm = onLink,
    .phy_sta_ind = onLineStatus,
    .q921_sta_ind = onQ921Alarm,
    .q931_sta_ind = onQ931Alarm,
    .log_msg = onLog,
    .critical_error = onCriticalError,
    .phy_data_req = onTransmit,
    .phy_cntrl = onLineCommand,
};

// ---- The bring-up, step by step as the guide has it; everything posted ----

constexpr uint8_t kPool = QVL_POOL_128;
constexpr int16_t kSecond = 10;  // ticks of 100 ms
constexpr uint8_t kTerminals = 3;
constexpr int16_t kSpan = 0;  // the span, the Q.921 link, the interface and both SAPs

TmrCfg seconds(int count) { return {.enb = 1, .val = static_cast<uint16_t>(count * kSecond)}; }

Pst address(MngmtHdr& header, uint8_t layer, uint8_t type, int16_t element) {
  header.msgType = type;
  header.entId.ent = layer;
  header.elmId.elmnt = element;
  header.response.mem.pool = kPool;
  return {.dstEnt = layer, .srcEnt = ENT_SM, .pool = kPool};
}

uint16_t configurePhysical(int16_t element, L1Mngmt request) {
  Pst post = address(request.hdr, ENT_L1, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_phy_config(&post, &request);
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

uint16_t configureCallControl(int16_t element, CcMngmt request) {
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_cc_config(&post, &request);
}

BdDlSapCfg callControlDlSap() {
  BdDlSapCfg sap{.lnkNmb = kSpan,
                 .sapi = QVL_Q921_SAPI_CALL_CONTROL,
                 .n201 = 260,
                 .k = 1,
                 .n200 = 3,
                 .congTmr = 30 * kSecond,
                 .t200 = kSecond,
                 .t203 = 10 * kSecond,
                 .modulus = QVL_Q921_MODULUS_128,
                 .autoTei = 1,
                 .nmbCes = kTerminals,
                 .pool = kPool};
  for (uint8_t ces = 0; ces < kTerminals; ++ces) sap.tei[ces] = QVL_Q921_TEI_FIRST_AUTOMATIC + ces;
  return sap;
}

// Steps 1 to 8 of the guide. Each result is that of its confirm.
std::vector<uint16_t> bringUp(int16_t variant = QVL_Q931_VARIANT_14) {
  std::vector<uint16_t> results;
  qvl_isdn_init(&kCallbacks);
  results.push_back(configurePhysical(QVL_ELMNT_GENERAL, L1Mngmt{.body = {.cfg = {.gen = {}}}}));
  results.push_back(configurePhysical(QVL_L1_ELMNT_SPAN_CFG,
                                      L1Mngmt{.body = {.cfg = {.span = {.spanId = kSpan}}}}));

  const Pst toManager{.dstEnt = ENT_SM, .pool = kPool};
  results.push_back(configureQ921(QVL_ELMNT_GENERAL, BdCfg{.gen = {
                                                               .nmbLnks = 1,
                                                               .nmbMptLnks = 1,
                                                               .nmbDlcs = kTerminals + 1,
                                                               .nmbTeiLsts = 1,
                                                               .memLoThr = 1,
                                                               .memUpThr = 2,
                                                               .tmrRes = 10,
                                                               .lmPst = toManager,
                                                           }}));
  results.push_back(
      configureQ921(QVL_ELMNT_PHY_LINK, BdCfg{.phyLnk = {.lnkNmb = kSpan,
                                                         .intfType = QVL_Q921_SIDE_NETWORK,
                                                         .sabmAllowed = 1,
                                                         .maxOutFrms = 16,
                                                         .txHiWat = 32,
                                                         .txLoWat = 8,
                                                         .nmbBndRetry = 2,
                                                         .bndTmr = kSecond,
                                                         .conTmr = kSecond,
                                                         .t201 = kSecond,
                                                         .t202 = 2 * kSecond,
                                                         .n202 = 3,
                                                         .lowDynTei = QVL_Q921_TEI_FIRST_AUTOMATIC,
                                                         .conAtBnd = 1,
                                                         .dstEnt = ENT_L1,
                                                         .pool = kPool}}));
  results.push_back(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = callControlDlSap()}));
  results.push_back(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = {.lnkNmb = kSpan,
                                                                   .sapi = QVL_Q921_SAPI_MANAGEMENT,
                                                                   .n201 = 260,
                                                                   .k = 1,
                                                                   .n200 = 3,
                                                                   .t200 = kSecond,
                                                                   .t203 = 10 * kSecond,
                                                                   .modulus = QVL_Q921_MODULUS_128,
                                                                   .nmbCes = 1,
                                                                   .tei = {QVL_Q921_TEI_BROADCAST},
                                                                   .pool = kPool}}));

  results.push_back(configureQ931(QVL_ELMNT_GENERAL, InCfg{.gen = {
                                                               .nmbSaps = 1,
                                                               .nmbLnks = 1,
                                                               .nmbSigIntf = 1,
                                                               .nmbCes = kTerminals,
                                                               .nmbCalls = 8,
                                                               .nmbBChans = 2,
                                                               .resThr = 2,
                                                               .tmrRes = 10,
                                                               .lmPst = toManager,
                                                           }}));
  results.push_back(configureQ931(QVL_ELMNT_SAP,
                                  InCfg{.tSap = {.spId = kSpan, .swtch = variant, .pool = kPool}}));
  results.push_back(
      configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = {.suId = kSpan,
                                                     .spId = kSpan,
                                                     .swtch = variant,
                                                     .intfType = QVL_Q931_SIDE_NETWORK,
                                                     .bcastOffer = QVL_Q931_POINT_TO_MULTIPOINT,
                                                     .fixTSap = 1,
                                                     .tSapId = kSpan,
                                                     .sndConnAck = 1,
                                                     .firstChan = 1,
                                                     .nmbChan = 2,
                                                     .nmbCes = kTerminals,
                                                     .callRefLen = QVL_Q931_CALL_REF_BASIC_RATE,
                                                     .t303 = seconds(4),
                                                     .t305 = seconds(30),
                                                     .t308 = seconds(4),
                                                     .t310 = seconds(30),
                                                     .tBcast = seconds(6),
                                                     .t316 = seconds(120),
                                                     .t322 = seconds(4),
                                                     .tBnd = seconds(2),
                                                     .dstEnt = ENT_LD,
                                                     .pool = kPool}}));
  for (uint8_t ces = 0; ces < kTerminals; ++ces) {
    results.push_back(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = {.suId = kSpan,
                                                                 .ces = ces,
                                                                 .rptLnk = 1,
                                                                 .tCon = seconds(2),
                                                                 .tDiscRetry = seconds(2)}}));
  }

  const Pst toQ931{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = kPool};
  results.push_back(configureCallControl(QVL_ELMNT_GENERAL, CcMngmt{}));
  results.push_back(configureCallControl(
      QVL_ELMNT_SAP,
      CcMngmt{.body = {.cfg = {.sap = {.suId = kSpan, .spId = kSpan, .pst = toQ931}}}}));
  {
    CcMngmt request{.body = {.cntrl = {.action = QVL_ACTION_BIND,
                                       .subAction = QVL_SUBACTION_ELEMENT,
                                       .sapId = kSpan}}};
    Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
    results.push_back(qvl_isdn_cc_cntrl(&post, &request));
  }
  {
    BdMngmt request{.body = {.cntrl = {.action = QVL_ACTION_BIND, .lnkNmb = kSpan}}};
    Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONTROL, QVL_ELMNT_PHY_LINK);
    results.push_back(qvl_isdn_q921_cntrl(&post, &request));
  }
  {
    InMngmt request{
        .body = {.cntrl = {.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT}}};
    Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, QVL_Q931_ELMNT_ALL_SAPS);
    results.push_back(qvl_isdn_q931_cntrl(&post, &request));
  }
  return results;
}

// ---- A call, as the headers have it ----

TknU8 token(uint8_t value) { return {.pres = QVL_PRESENT, .val = value}; }

ConEvnt speechToAll() {
  ConEvnt setup{};
  setup.bearCap[0] = {.eh = {.pres = QVL_PRESENT},
                      .infoXferCap = token(QVL_CAPABILITY_SPEECH),
                      .codingStd = token(QVL_CODING_ITU),
                      .infoXferRate = token(QVL_RATE_64K),
                      .xferMode = token(QVL_MODE_CIRCUIT),
                      .l1Ident = token(QVL_LAYER_1_IDENT),
                      .usrL1Prot = token(QVL_L1_PROTOCOL_G711_ALAW)};
  setup.chnlId = {.eh = {.pres = QVL_PRESENT},
                  .infoChanSel = token(QVL_CHAN_SEL_B1),
                  .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
                  .prefExc = token(QVL_CHAN_EXCLUSIVE),
                  .intType = token(QVL_INT_TYPE_BASIC),
                  .intIdentPres = token(QVL_INT_ID_IMPLICIT)};
  return setup;
}

// ---- The test ----

void receive(std::string_view hexFrame) {
  qvl_l1_frame frame{};
  for (std::size_t at = 0; at + 1 < hexFrame.size(); at += 3) {
    frame.data[frame.len++] =
        static_cast<uint8_t>(std::stoul(std::string(hexFrame.substr(at, 2)), nullptr, 16));
  }
  qvl_isdn_data_ind(kSpan, &frame);
  waitUntilIdle();
}

std::string linkReport(uint8_t ces, uint8_t type) {
  return format("cc_rst_cfm sap 0 dChan 0 ces %u type %u", ces, type);
}

TEST(BusHost, OffersACallThatOneTerminalTakesAndShutsDown) {
  useVirtualTime();
  for (const uint16_t result : bringUp()) EXPECT_EQ(result, QVL_STATUS_OK);
  waitUntilIdle();
  // The SAPI-63 DLSAP bound the line at its configuration.
  EXPECT_EQ(take(heard), (Lines{format("phy_sta_ind 0 %u", QVL_L1_STA_LINE_UP),
                                format("phy_sta_ind 0 %u", QVL_L1_STA_CONNECTED)}));
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(problems), Lines{});

  // No terminal is there yet: LAPD waits for each to take its TEI, and after tCon (2 s) each data
  // link is reported down, once.
  advanceTime(7s);
  const std::string down = format("q931 alarm %u/%u/%u", QVL_CATEGORY_INTERFACE,
                                  QVL_Q931_EVENT_DOWN, QVL_Q931_CAUSE_INTERFACE);
  EXPECT_EQ(take(heard), (Lines{linkReport(0, QVL_RESTART_CFM_LINK_DOWN),
                                linkReport(1, QVL_RESTART_CFM_LINK_DOWN),
                                linkReport(2, QVL_RESTART_CFM_LINK_DOWN)}));
  EXPECT_EQ(take(problems), (Lines{down, down, down}));
  EXPECT_EQ(take(frames), Lines{});

  // Terminals A, B and C ask for TEIs (any TEI, references 000A to 000C) and are given 64 to 66;
  // each then establishes its link, which is the data link of CES 0 to 2.
  receive("FC FF 03 0F 00 0A 01 FF");
  receive("FC FF 03 0F 00 0B 01 FF");
  receive("FC FF 03 0F 00 0C 01 FF");
  receive("00 81 7F");  // SABME, P = 1
  receive("00 83 7F");
  receive("00 85 7F");
  EXPECT_EQ(take(frames), (Lines{"0: FE FF 03 0F 00 0A 02 81", "0: FE FF 03 0F 00 0B 02 83",
                                 "0: FE FF 03 0F 00 0C 02 85", "0: 00 81 73", "0: 00 83 73",
                                 "0: 00 85 73"}));  // identity assigned, then UA with F = 1
  EXPECT_EQ(take(heard),
            (Lines{linkReport(0, QVL_RESTART_CFM_LINK_UP), linkReport(1, QVL_RESTART_CFM_LINK_UP),
                   linkReport(2, QVL_RESTART_CFM_LINK_UP)}));

  // The offer to all terminals: SETUP in a UI frame to TEI 127, call reference 1 of one octet,
  // Bearer capability speech, 64 kbit/s, A-law, Channel identification B1 exclusive.
  uint32_t freeBefore = 0;
  ASSERT_EQ(SRegInfoShow(QVL_REGION_DEFAULT, &freeBefore), 0);
  ConEvnt setup = speechToAll();
  EXPECT_EQ(qvl_isdn_con_request(kSpan, 7, &setup, kSpan, QVL_Q921_CES_BROADCAST), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames), Lines{"0: 02 FF 03 08 01 01 05 04 03 80 90 A3 18 01 89"});

  // A and B ring and A answers. Only the first ALERTING moves the call on, so B's is not passed up.
  receive("00 81 00 00 08 01 81 01");  // A: ALERTING
  receive("00 83 00 00 08 01 81 01");  // B: ALERTING
  receive("00 81 02 00 08 01 81 07");  // A: CONNECT
  EXPECT_EQ(take(heard),
            (Lines{format("cc_cnst_ind sap 0 call 7/1 type %u dChan 0 ces 0", QVL_MSG_ALERTING),
                   "cc_con_cfm sap 0 call 7/1 dChan 0 ces 0"}));
  EXPECT_EQ(take(frames), (Lines{"0: 00 81 01 02", "0: 00 83 01 02", "0: 00 81 01 04"}));  // RR

  // The host gives the call to A, which gets CONNECT ACKNOWLEDGE; B, which rang, gets RELEASE with
  // cause 26 (non-selected user clearing); C, which never answered, hears nothing.
  CnStEvnt given{};
  EXPECT_EQ(qvl_isdn_con_comp(kSpan, 7, 1, &given, kSpan, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames),
            (Lines{"0: 02 81 00 04 08 01 01 0F", "0: 02 83 00 02 08 01 01 4D 08 02 82 9A"}));
  receive("02 81 01 02");              // A: RR
  receive("00 83 02 02 08 01 81 5A");  // B: RELEASE COMPLETE
  EXPECT_EQ(take(frames), Lines{"0: 00 83 01 04"});
  EXPECT_EQ(take(heard), Lines{});

  // The host hangs up: DISCONNECT with cause 16, and A's RELEASE ends the call.
  DiscEvnt hangUp{};
  hangUp.cause[0] = {.eh = {.pres = QVL_PRESENT},
                     .location = token(QVL_LOCATION_PUBLIC_LOCAL),
                     .codingStd = token(QVL_CODING_ITU),
                     .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
  EXPECT_EQ(qvl_isdn_disc_request(kSpan, 7, 1, &hangUp), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames), Lines{"0: 02 81 02 04 08 01 01 45 08 02 82 90"});
  receive("00 81 04 04 08 01 81 4D");  // A: RELEASE
  EXPECT_EQ(take(heard), Lines{"cc_rel_ind sap 0 call 7/1 cause none"});
  EXPECT_EQ(take(frames), (Lines{"0: 00 81 01 06", "0: 02 81 04 06 08 01 01 5A"}));
  receive("02 81 01 06");  // A: RR, for the last frame that LAPD kept

  // The region is as it was before the call, and T312 (6 s) runs out without a word; T203 (10 s)
  // does not yet.
  uint32_t freeAfter = 0;
  ASSERT_EQ(SRegInfoShow(QVL_REGION_DEFAULT, &freeAfter), 0);
  EXPECT_EQ(freeAfter, freeBefore);
  advanceTime(7s);
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(problems), Lines{});

  // The last hour: nothing is left to clear, and the shut-down tells nobody anything.
  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(problems), Lines{});
}

const std::string kDown = format("q931 alarm %u/%u/%u", QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN,
                                 QVL_Q931_CAUSE_INTERFACE);
const std::string kGivenUp = format("q921 alarm %u/%u/%u", QVL_CATEGORY_PROTOCOL,
                                    QVL_Q921_EVENT_NO_RESPONSE, QVL_Q921_CAUSE_N200);
const std::string kSabme = "0: 02 81 7F";                 // SAPI 0, command, TEI 64, P = 1
const std::string kCheck = "0: FE FF 03 0F 00 00 04 81";  // identity check request, Ai 64

// Each second from tCon on, half a second after it falls due.
void expectSecond(const Lines& told, const Lines& alarms, const Lines& sent) {
  advanceTime(1s);
  EXPECT_EQ(take(heard), told);
  EXPECT_EQ(take(problems), alarms);
  EXPECT_EQ(take(frames), sent);
}

// A takes its TEI and never establishes its link. At tCon (2 s) each CES is reported down, as on a
// bus with no terminal, and LAPD sends A SABME. Its N200 (3) repeats at T200 (1 s) go unanswered,
// and in the second that LAPD gives them up (alarm NO_RESPONSE, N200), tCon runs out once more:
// its request for the link crosses LAPD's release indication, and LAPD carries it out with SABME
// again, while it checks the TEI. Neither variant reports CES 0 down again: it has not come up.
void leaveLinkUnansweredUntilGivenUp(int16_t variant) {
  useVirtualTime();
  for (const uint16_t result : bringUp(variant)) EXPECT_EQ(result, QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(take(heard), (Lines{format("phy_sta_ind 0 %u", QVL_L1_STA_LINE_UP),
                                format("phy_sta_ind 0 %u", QVL_L1_STA_CONNECTED)}));

  receive("FC FF 03 0F 00 0A 01 FF");  // A: identity request, any TEI, reference 000A
  EXPECT_EQ(take(frames), Lines{"0: FE FF 03 0F 00 0A 02 81"});  // identity assigned, TEI 64

  advanceTime(1500ms);
  expectSecond({linkReport(0, QVL_RESTART_CFM_LINK_DOWN), linkReport(1, QVL_RESTART_CFM_LINK_DOWN),
                linkReport(2, QVL_RESTART_CFM_LINK_DOWN)},
               {kDown, kDown, kDown}, {kSabme});
  for (int repeat = 1; repeat <= 3; ++repeat) expectSecond({}, {}, {kSabme});
  expectSecond({}, {kGivenUp}, {kCheck, kSabme});
}

// When A keeps quiet, the SABME is repeated at T200 with the check, and LAPD frees the TEI when
// the check goes unanswered twice (T201, 1 s); nothing more is reported. A, back, takes TEI 64
// anew and establishes its link: only then is CES 0 reported up.
class BusHostVariant : public ::testing::TestWithParam<int16_t> {};

TEST_P(BusHostVariant, ATerminalThatNeverEstablishesItsLinkIsReportedDownOnce) {
  leaveLinkUnansweredUntilGivenUp(GetParam());
  expectSecond({}, {}, {kCheck, kSabme});
  advanceTime(10s);
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(problems), Lines{});
  EXPECT_EQ(take(frames), Lines{});

  receive("FC FF 03 0F 00 0D 01 FF");  // A: identity request, reference 000D
  receive("00 81 7F");                 // A: SABME, P = 1
  EXPECT_EQ(take(frames), (Lines{"0: FE FF 03 0F 00 0D 02 81", "0: 00 81 73"}));
  EXPECT_EQ(take(heard), Lines{linkReport(0, QVL_RESTART_CFM_LINK_UP)});
  EXPECT_EQ(take(problems), Lines{});

  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(problems), Lines{});
}

// A answers the SABME that LAPD sent for the request that crossed its release (UA, F = 1), and its
// identity check (identity check response, Ai 64): CES 0 is reported up, and Q.931 takes what A
// sends on the link. A's STATUS ENQUIRY for a call reference that it has not used (I frame N(S) 0,
// call reference 01) is acknowledged (RR, N(R) 1) and answered for a call that does not exist:
// STATUS, response to STATUS ENQUIRY, Null (I frame N(S) 0, N(R) 1; 7D 08 02 82 9E 14 01 00).
TEST(BusHost, ATerminalThatAnswersTheSabmeOfARequestThatCrossedTheReleaseIsReportedUp) {
  leaveLinkUnansweredUntilGivenUp(QVL_Q931_VARIANT_14);
  receive("02 81 73");
  receive("FC FF 03 0F 00 00 05 81");
  EXPECT_EQ(take(heard), Lines{linkReport(0, QVL_RESTART_CFM_LINK_UP)});
  EXPECT_EQ(take(problems), Lines{});
  EXPECT_EQ(take(frames), Lines{});
  expectSecond({}, {}, {});

  receive("00 81 00 00 08 01 01 75");
  EXPECT_EQ(take(frames),
            (Lines{"0: 00 81 01 02", "0: 02 81 00 02 08 01 81 7D 08 02 82 9E 14 01 00"}));
  receive("02 81 01 02");  // A: RR, N(R) 1
  expectSecond({}, {}, {});
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(problems), Lines{});

  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(problems), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Variants, BusHostVariant,
                         ::testing::Values<int16_t>(QVL_Q931_VARIANT_14, QVL_Q931_VARIANT_19));

// ---- A terminal deleted while an offer to all terminals rings at it ----

uint16_t deleteDataLink(uint8_t ces) {
  InMngmt request{.body = {.cntrl = {.action = QVL_ACTION_DELETE,
                                     .subAction = QVL_SUBACTION_ELEMENT,
                                     .sapId = kSpan,
                                     .ces = ces}}};
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, QVL_ELMNT_DLSAP);
  return qvl_isdn_q931_cntrl(&post, &request);
}

struct OfferAnswer {
  const char* name;
  std::vector<std::string> frames;  // what A sends, in its I frames
  Lines told;                       // what the host hears of them
};

class BusHostOfferAnswer : public ::testing::TestWithParam<OfferAnswer> {};

// Terminals A, B and C take TEIs 64 to 66 and establish their links. The host offers a call to
// all of them, and only A takes part, by ringing or answering, before the host deletes A's data
// link. The link is released at once (DISC, P = 1), and A leaves the offer without a RELEASE, as it
// loses its link; LAPD then checks A's TEI, which the connection keeps. With no terminal left in
// it, the offer ends towards the host once the release is confirmed, with cause 41 (temporary
// failure), as when A's link is lost. For a terminal that rang it ended with cause 16, as though
// the terminal had cleared the call.
TEST_P(BusHostOfferAnswer, ATerminalDeletedDuringAnOfferLeavesIt) {
  useVirtualTime();
  for (const uint16_t result : bringUp()) EXPECT_EQ(result, QVL_STATUS_OK);
  waitUntilIdle();
  advanceTime(7s);
  for (const char* frame : {"FC FF 03 0F 00 0A 01 FF", "FC FF 03 0F 00 0B 01 FF",
                            "FC FF 03 0F 00 0C 01 FF", "00 81 7F", "00 83 7F", "00 85 7F"}) {
    receive(frame);
  }
  take(heard);
  take(frames);
  take(problems);
  ConEvnt setup = speechToAll();
  EXPECT_EQ(qvl_isdn_con_request(kSpan, 7, &setup, kSpan, QVL_Q921_CES_BROADCAST), QVL_ISDN_SENT);
  waitUntilIdle();
  for (const std::string& frame : GetParam().frames) receive(frame);
  EXPECT_EQ(take(heard), GetParam().told);
  take(frames);  // the offer and the RRs, as in the first test

  EXPECT_EQ(deleteDataLink(0), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(take(frames), Lines{"0: 02 81 53"});
  EXPECT_EQ(take(heard), Lines{});
  receive("02 81 73");                                           // A: UA, F = 1
  EXPECT_EQ(take(frames), Lines{"0: FE FF 03 0F 00 00 04 81"});  // identity check request, Ai 64
  EXPECT_EQ(take(heard), Lines{"cc_rel_ind sap 0 call 7/1 cause 41"});
  EXPECT_EQ(take(problems), Lines{format("q931 alarm %u/%u/%u", QVL_CATEGORY_INTERFACE,
                                         QVL_Q931_EVENT_LINK_RELEASED, QVL_Q931_CAUSE_NONE)});

  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(problems), Lines{});
}

const std::string kAlerted =
    format("cc_cnst_ind sap 0 call 7/1 type %u dChan 0 ces 0", QVL_MSG_ALERTING);

// A's ALERTING (I frame N(S) 0, 08 01 81 01) and CONNECT (N(S) 1, 08 01 81 07).
INSTANTIATE_TEST_SUITE_P(
    , BusHostOfferAnswer,
    ::testing::Values(OfferAnswer{"Rang", {"00 81 00 00 08 01 81 01"}, {kAlerted}},
                      OfferAnswer{"Answered",
                                  {"00 81 00 00 08 01 81 01", "00 81 02 00 08 01 81 07"},
                                  {kAlerted, "cc_con_cfm sap 0 call 7/1 dChan 0 ces 0"}}),
    [](const ::testing::TestParamInfo<OfferAnswer>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qvl::test
