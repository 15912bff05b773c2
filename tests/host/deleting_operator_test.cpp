// A host's first hour with deletions while calls run, written from the host guide and the public
// headers alone: two looped E1 spans of variant 14, the user side on span 0 and the network side on
// span 1, each with its own Q.921 link, interface and upper SAP. With calls up, the host deletes
// and adds again what it configured, asks for status, and frees the library. Time is virtual, so
// nothing here sleeps.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/error_capture.h"
#include "support/virtual_time.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Span, Q.921 link, interface, upper SAP and call-control SAP share one number on each side.
constexpr int16_t kUser = 0;
constexpr int16_t kNetwork = 1;

// The road under test: two E1 spans, or a basic-rate bus of two terminals, CES 0 and 1, whose
// user side is one interface.
bool onBus = false;
constexpr uint8_t kTerminals = 2;

// ---- What the host hears ----

std::mutex heardLock;
Lines frames;    // "span: octets"; an I frame as "span: I" and its Q.931 message; no RR
Lines heard[2];  // the call-control callbacks of each side
Lines problems;  // alarms of both layers, errors logged, critical errors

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

// The frames of span 0, then those of span 1, each in the order sent.
Lines bySpan(const Lines& lines) {
  Lines spans;
  for (const char span : {'0', '1'}) {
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

// The TEIs of the terminals that no longer hear the network: frames of span 1 to them are lost.
std::vector<uint8_t> deafTeis;

// I frames without their sequence numbers, and no RR. On the bus, TEI management is left out, as
// its reference numbers are random, and an I frame names its TEI.
int16_t onTransmit(uint16_t span, qvl_l1_frame* frame) {
  const uint8_t control = frame->data[2];
  const bool management = (frame->data[0] >> 2) == QVL_Q921_SAPI_MANAGEMENT;
  if (management) {
  } else if ((control & 0x01) == 0 && onBus) {
    note(frames, format("%u: I %u %s", span, frame->data[1] >> 1,
                        hexOf(frame->data + 4, frame->len - 4).c_str()));
  } else if ((control & 0x01) == 0) {
    note(frames, format("%u: I %s", span, hexOf(frame->data + 4, frame->len - 4).c_str()));
  } else if ((control & 0x0F) != 0x01) {
    note(frames, format("%u: %s", span, hexOf(frame->data, frame->len).c_str()));
  }
  if (span == kNetwork && std::ranges::count(deafTeis, frame->data[1] >> 1) != 0) return 0;
  qvl_l1_frame copy = *frame;
  qvl_isdn_data_ind(static_cast<int16_t>(span ^ 1), &copy);
  return 0;
}

int16_t onLineCommand(uint16_t /*span*/, qvl_l1_cntrl* command) {
  if (command->cmd == QVL_L1_CMD_READ_STATE) command->value = 1;
  return 0;
}

uint32_t offered = 0;    // the library's id of the last call offered to the network's host
uint8_t offeredCes = 0;  // and the CES that it came from

void onIncoming(uint16_t sap, uint32_t own, uint32_t call, ConEvnt* /*event*/, int16_t /*dChan*/,
                uint8_t ces) {
  note(heard[sap], format("cc_con_ind call %u/%u", own, call));
  offered = call;
  offeredCes = ces;
}

void onProgress(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* /*event*/, uint8_t type,
                int16_t /*dChan*/, uint8_t /*ces*/) {
  note(heard[sap], format("cc_cnst_ind call %u/%u type %u", own, call, type));
}

void onConnect(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* /*event*/, int16_t /*dChan*/,
               uint8_t /*ces*/) {
  note(heard[sap], format("cc_con_cfm call %u/%u", own, call));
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

void onRestart(uint16_t sap, RstEvnt* /*event*/, int16_t dChan, uint8_t /*ces*/, uint8_t type) {
  note(heard[sap], format("cc_rst_cfm dChan %d type %u", dChan, type));
}

void onRestartIndication(uint16_t sap, RstEvnt* /*event*/, int16_t dChan, uint8_t /*ces*/,
                         uint8_t type) {
  note(heard[sap], format("cc_rst_ind dChan %d type %u", dChan, type));
}

void onQ931Alarm(InMngmt* report) {
  const CmAlarm& alarm = report->body.usta.alarm;
  note(problems, format("q931 alarm %u/%u/%u on %d", alarm.category, alarm.event, alarm.cause,
                        report->body.usta.alarmVal));
}

void onQ921Alarm(BdMngmt* report) {
  const CmAlarm& alarm = report->body.usta.alarm;
  note(problems, format("q921 alarm %u/%u/%u on %d", alarm.category, alarm.event, alarm.cause,
                        report->body.usta.lnkNmb));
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
    .cc_rst_cfm = onRestart,
    .cc_rst_ind = onRestartIndication,
    .q921_sta_ind = onQ921Alarm,
    .q931_sta_ind = onQ931Alarm,
    .log_msg = onLog,
    .critical_error = onCriticalError,
    .phy_data_req = onTransmit,
    .phy_cntrl = onLineCommand,
};

// ---- The bring-up; everything posted ----

constexpr uint8_t kPool = QVL_POOL_128;
constexpr int16_t kSecond = 10;  // ticks of 100 ms
constexpr Pst kToManager{.dstEnt = ENT_SM, .pool = kPool};

TmrCfg seconds(int count) { return {.enb = 1, .val = static_cast<uint16_t>(count * kSecond)}; }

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

uint16_t controlQ921(int16_t element, uint8_t action, int16_t link) {
  BdMngmt request{.body = {.cntrl = {.action = action,
                                     .subAction = QVL_SUBACTION_ELEMENT,
                                     .lnkNmb = link,
                                     .sapi = QVL_Q921_SAPI_CALL_CONTROL}}};
  Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONTROL, element);
  return qvl_isdn_q921_cntrl(&post, &request);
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

uint16_t controlCallControl(uint8_t action, int16_t sap) {
  CcMngmt request{.body = {.cntrl = {.action = action,
                                     .subAction = QVL_SUBACTION_ELEMENT,
                                     .sapId = static_cast<uint8_t>(sap)}}};
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
  return qvl_isdn_cc_cntrl(&post, &request);
}

BdPhyLnkCfg q921Link(int16_t side) {
  return {.lnkNmb = side,
          .intfType =
              static_cast<uint8_t>(side == kNetwork ? QVL_Q921_SIDE_NETWORK : QVL_Q921_SIDE_USER),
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
          .lowDynTei = static_cast<uint8_t>(onBus ? QVL_Q921_TEI_FIRST_AUTOMATIC : 0),
          .conAtBnd = 1,
          .dstEnt = ENT_L1,
          .pool = kPool};
}

BdDlSapCfg dlSap(int16_t side, uint8_t sapi) {
  BdDlSapCfg cfg{.lnkNmb = side,
                 .sapi = sapi,
                 .n201 = 260,
                 .k = static_cast<uint8_t>(onBus ? 1 : 7),
                 .n200 = 3,
                 .congTmr = 30 * kSecond,
                 .t200 = kSecond,
                 .t203 = 10 * kSecond,
                 .modulus = QVL_Q921_MODULUS_128,
                 .nmbCes = 1,
                 .tei = {0},
                 .pool = kPool};
  if (sapi == QVL_Q921_SAPI_MANAGEMENT) {
    cfg.tei[0] = QVL_Q921_TEI_BROADCAST;
  } else if (onBus) {
    cfg.nmbCes = kTerminals;
    cfg.autoTei = 1;
    for (uint8_t ces = 0; side == kNetwork && ces < kTerminals; ++ces) {
      cfg.tei[ces] = static_cast<uint8_t>(QVL_Q921_TEI_FIRST_AUTOMATIC + ces);
    }
  }
  return cfg;
}

InDlSapCfg interfaceOf(int16_t side) {
  InDlSapCfg cfg{.suId = side,
                 .spId = side,
                 .swtch = QVL_Q931_VARIANT_14,
                 .intfType = static_cast<int16_t>(side == kNetwork ? QVL_Q931_SIDE_NETWORK
                                                                   : QVL_Q931_SIDE_USER),
                 .glareRes = 1,
                 .nmbRstRetry = 2,
                 .fixTSap = 1,
                 .tSapId = static_cast<uint8_t>(side),
                 .sndConnAck = 1,
                 .relMsg = 1,
                 .firstChan = 0,
                 .nmbChan = 32,
                 .nmbCes = 1,
                 .callRefLen = QVL_Q931_CALL_REF_PRIMARY_RATE,
                 .dChanSlot = 16,
                 .t303 = seconds(4),
                 .t305 = seconds(30),
                 .t308 = seconds(4),
                 .t310 = seconds(30),
                 .t313 = seconds(4),
                 .t316 = seconds(4),
                 .t322 = seconds(4),
                 .tBnd = seconds(2),
                 .dstEnt = ENT_LD,
                 .pool = kPool};
  if (onBus) {
    cfg.bcastOffer = QVL_Q931_POINT_TO_MULTIPOINT;
    cfg.firstChan = 1;
    cfg.nmbChan = 2;
    cfg.nmbCes = kTerminals;
    cfg.callRefLen = QVL_Q931_CALL_REF_BASIC_RATE;
    cfg.dChanSlot = 0;
  }
  return cfg;
}

InDlcCfg dataLink(int16_t side, uint8_t ces) {
  return {.suId = side, .ces = ces, .rptLnk = 1, .tCon = seconds(5), .tDiscRetry = seconds(2)};
}

void configureUpperSap(int16_t side) {
  EXPECT_EQ(
      configureQ931(QVL_ELMNT_SAP,
                    InCfg{.tSap = {.spId = side, .swtch = QVL_Q931_VARIANT_14, .pool = kPool}}),
      QVL_STATUS_OK);
}

void configureInterface(int16_t side) {
  EXPECT_EQ(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = dlSap(side, QVL_Q921_SAPI_CALL_CONTROL)}),
            QVL_STATUS_OK);
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = interfaceOf(side)}), QVL_STATUS_OK);
  const uint8_t links = onBus ? kTerminals : 1;
  for (uint8_t ces = 0; ces < links; ++ces) {
    EXPECT_EQ(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(side, ces)}), QVL_STATUS_OK);
  }
}

void bringUp() {
  qvl_isdn_init(&kCallbacks);
  L1Mngmt physical{.body = {.cfg = {.gen = {.nmbSpans = 1}}}};
  Pst post = address(physical.hdr, ENT_L1, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL);
  EXPECT_EQ(qvl_isdn_phy_config(&post, &physical), QVL_STATUS_OK);
  for (const int16_t span : {kUser, kNetwork}) {
    L1Mngmt spanCfg{.body = {.cfg = {.span = {.spanId = span}}}};
    post = address(spanCfg.hdr, ENT_L1, QVL_MNGMT_CONFIG, QVL_L1_ELMNT_SPAN_CFG);
    EXPECT_EQ(qvl_isdn_phy_config(&post, &spanCfg), QVL_STATUS_OK);
  }
  EXPECT_EQ(configureQ921(QVL_ELMNT_GENERAL,
                          BdCfg{.gen = {.nmbLnks = 2,
                                        .nmbMptLnks = static_cast<int16_t>(onBus ? 2 : 0),
                                        .nmbDlcs = 8,
                                        .memLoThr = 1,
                                        .memUpThr = 2,
                                        .tmrRes = 10,
                                        .lmPst = kToManager}}),
            QVL_STATUS_OK);
  for (const int16_t side : {kUser, kNetwork}) {
    EXPECT_EQ(configureQ921(QVL_ELMNT_PHY_LINK, BdCfg{.phyLnk = q921Link(side)}), QVL_STATUS_OK);
    if (onBus) {
      EXPECT_EQ(
          configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = dlSap(side, QVL_Q921_SAPI_MANAGEMENT)}),
          QVL_STATUS_OK);
    }
  }
  EXPECT_EQ(configureQ931(QVL_ELMNT_GENERAL,
                          InCfg{.gen = {.nmbSaps = 2,
                                        .nmbLnks = 2,
                                        .nmbSigIntf = 2,
                                        .nmbCes = static_cast<uint16_t>(onBus ? kTerminals : 1),
                                        .nmbCalls = 16,
                                        .nmbBChans = 32,
                                        .resThr = 2,
                                        .tmrRes = 10,
                                        .lmPst = kToManager}}),
            QVL_STATUS_OK);
  for (const int16_t side : {kUser, kNetwork}) {
    configureUpperSap(side);
    configureInterface(side);
  }
  CcMngmt general{};
  post = address(general.hdr, ENT_CC, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL);
  EXPECT_EQ(qvl_isdn_cc_config(&post, &general), QVL_STATUS_OK);
  for (const int16_t side : {kUser, kNetwork}) {
    const Pst toQ931{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = kPool};
    CcMngmt sapCfg{.body = {.cfg = {.sap = {.suId = side, .spId = side, .pst = toQ931}}}};
    post = address(sapCfg.hdr, ENT_CC, QVL_MNGMT_CONFIG, QVL_ELMNT_SAP);
    EXPECT_EQ(qvl_isdn_cc_config(&post, &sapCfg), QVL_STATUS_OK);
    EXPECT_EQ(controlCallControl(QVL_ACTION_BIND, side), QVL_STATUS_OK);
  }
  for (const int16_t side : {kUser, kNetwork}) {
    EXPECT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, QVL_ACTION_BIND, side), QVL_STATUS_OK);
  }
  waitUntilIdle();
  EXPECT_EQ(controlQ931(QVL_Q931_ELMNT_ALL_SAPS, QVL_ACTION_BIND, 0), QVL_STATUS_OK);
  advanceTime(3s);
}

// ---- Calls ----

TknU8 token(uint8_t value) { return {.pres = QVL_PRESENT, .val = value}; }

// Speech, A-law, on B channel `channel`, exclusive.
ConEvnt speechOn(uint8_t channel) {
  ConEvnt setup{};
  setup.bearCap[0] = {.eh = {.pres = QVL_PRESENT},
                      .infoXferCap = token(QVL_CAPABILITY_SPEECH),
                      .codingStd = token(QVL_CODING_ITU),
                      .infoXferRate = token(QVL_RATE_64K),
                      .xferMode = token(QVL_MODE_CIRCUIT),
                      .l1Ident = token(QVL_LAYER_1_IDENT),
                      .usrL1Prot = token(QVL_L1_PROTOCOL_G711_ALAW)};
  setup.chnlId = {.eh = {.pres = QVL_PRESENT},
                  .infoChanSel = token(QVL_CHAN_SEL_INDICATED),
                  .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
                  .prefExc = token(QVL_CHAN_EXCLUSIVE),
                  .intType = token(QVL_INT_TYPE_PRIMARY),
                  .intIdentPres = token(QVL_INT_ID_IMPLICIT),
                  .chanType = token(QVL_CHAN_TYPE_B),
                  .nmbMap = token(QVL_CHAN_BY_NUMBER),
                  .codingStd = token(QVL_CODING_ITU)};
  setup.chnlId.chanNmbSlotMap.pres = QVL_PRESENT;
  setup.chnlId.chanNmbSlotMap.len = 1;
  setup.chnlId.chanNmbSlotMap.val[0] = channel;
  if (onBus) {
    setup.chnlId = {.eh = {.pres = QVL_PRESENT},
                    .infoChanSel = token(channel),
                    .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
                    .prefExc = token(QVL_CHAN_EXCLUSIVE),
                    .intType = token(QVL_INT_TYPE_BASIC),
                    .intIdentPres = token(QVL_INT_ID_IMPLICIT)};
  }
  setup.calledNmb = {.eh = {.pres = QVL_PRESENT},
                     .nmbPlanId = token(QVL_PLAN_ISDN),
                     .typeNmb = token(QVL_NUMBER_UNKNOWN)};
  setup.calledNmb.nmbDigits.pres = QVL_PRESENT;
  setup.calledNmb.nmbDigits.len = 4;
  std::copy_n("1234", 4, setup.calledNmb.nmbDigits.val);
  setup.sndCmplt.eh.pres = QVL_PRESENT;
  return setup;
}

// The user's host places call `own` on channel `channel`, and the network's host answers it as
// its call `own` + 100: CALL PROCEEDING, CONNECT.
void placeActiveCall(uint32_t own, uint8_t channel, uint8_t ces = 0) {
  ConEvnt setup = speechOn(channel);
  ASSERT_EQ(qvl_isdn_con_request(kUser, own, &setup, kUser, ces), QVL_ISDN_SENT);
  waitUntilIdle();
  const uint32_t spInstId = offered;
  CnStEvnt progress{};
  ASSERT_EQ(qvl_isdn_con_status(kNetwork, own + 100, spInstId, &progress, QVL_MSG_CALL_PROCEEDING,
                                kNetwork, offeredCes),
            QVL_ISDN_SENT);
  CnStEvnt connect{};
  ASSERT_EQ(qvl_isdn_con_response(kNetwork, own + 100, spInstId, &connect, kNetwork, offeredCes),
            QVL_ISDN_SENT);
  waitUntilIdle();
}

// Everything that the host heard since the last look, by where it came from.
struct Heard {
  Lines frames;
  Lines user;
  Lines network;
  Lines problems;
  std::vector<std::string> errors;
  bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& seen, std::ostream* out) {
  for (const auto* lines :
       {&seen.frames, &seen.user, &seen.network, &seen.problems, &seen.errors}) {
    *out << "\n  {";
    for (const std::string& line : *lines) *out << "\n    \"" << line << "\"";
    *out << "}";
  }
}

Heard heardSinceLastLook() {
  // The layers of the two sides report from their own threads: their alarms are compared as a set.
  Lines alarms = take(problems);
  std::ranges::sort(alarms);
  return {bySpan(take(frames)), take(heard[kUser]), take(heard[kNetwork]), alarms,
          takeErrorTexts()};
}

std::string q931Alarm(unsigned category, unsigned event, unsigned cause, int16_t on) {
  return format("q931 alarm %u/%u/%u on %d", category, event, cause, on);
}

std::string q921Alarm(unsigned event, unsigned cause, int16_t link) {
  return format("q921 alarm %u/%u/%u on %d", QVL_CATEGORY_PROTOCOL, event, cause, link);
}

// The network's alarm at the CONNECT ACKNOWLEDGE that it ignores.
const std::string kAcknowledgementIgnored = q931Alarm(
    QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_UNEXPECTED, QVL_Q931_CAUSE_EVENT_IGNORED, kNetwork);

std::string interfaceUp(int16_t side) {
  return q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE, side);
}

std::string linkUp(int16_t side) {
  return format("cc_rst_cfm dChan %d type %u", side, QVL_RESTART_CFM_LINK_UP);
}

// Call `own` on B channel n, which the network offers as `spInstId`: the user's SETUP (A1 sending
// complete; bearer 80 90 A3, speech, 64 kbit/s, A-law; channel A9 83 8n, exclusive; called number
// 1234), the network's CALL PROCEEDING and CONNECT, and the user's CONNECT ACKNOWLEDGE.
Heard activeCall(uint32_t own, unsigned channel, uint32_t spInstId, unsigned reference) {
  return {
      .frames = {format("0: I 08 02 00 %02X 05 A1 04 03 80 90 A3 18 03 A9 83 %02X 70 05 81 31 32 "
                        "33 34",
                        reference, 0x80 | channel),
                 format("0: I 08 02 00 %02X 0F", reference),
                 format("1: I 08 02 80 %02X 02 18 03 A9 83 %02X", reference, 0x80 | channel),
                 format("1: I 08 02 80 %02X 07", reference)},
      .user = {format("cc_cnst_ind call %u/%u type %u", own, own, QVL_MSG_CALL_PROCEEDING),
               format("cc_con_cfm call %u/%u", own, own)},
      .network = {format("cc_con_ind call 0/%u", spInstId)},
      .problems = {kAcknowledgementIgnored},
  };
}

// With calls up, the host asks for status and statistics, deletes what it configured, adds it
// again, and frees the library.
TEST(DeletingOperator, PrimaryRate) {
  useVirtualTime();
  captureErrors();
  bringUp();
  heardSinceLastLook();
  placeActiveCall(1, 1);
  EXPECT_EQ(heardSinceLastLook(), activeCall(1, 1, 1, 1));
  placeActiveCall(2, 2);
  EXPECT_EQ(heardSinceLastLook(), activeCall(2, 2, 2, 2));

  // No layer gives status or statistics, and call control's SAPs cannot be deleted: each request
  // is refused, and the calls go on.
  {
    BdMngmt status{.body = {.sta = {.lnkNmb = kUser, .sapi = QVL_Q921_SAPI_CALL_CONTROL}}};
    Pst post = address(status.hdr, ENT_LD, QVL_MNGMT_STATUS, QVL_ELMNT_DLC);
    EXPECT_EQ(qvl_isdn_q921_cntrl(&post, &status), QVL_STATUS_REFUSED);
    InMngmt statistics{.body = {.sts = {.sapId = kUser}}};
    post = address(statistics.hdr, ENT_IN, QVL_MNGMT_STATISTICS, QVL_ELMNT_DLSAP);
    EXPECT_EQ(qvl_isdn_q931_cntrl(&post, &statistics), QVL_STATUS_REFUSED);
    EXPECT_EQ(controlCallControl(QVL_ACTION_DELETE, kUser), QVL_STATUS_REFUSED);
    waitUntilIdle();
    EXPECT_EQ(heardSinceLastLook(),
              (Heard{.errors = {"BdMiLbdCntrlReq(): invalid message type\n",
                                "InMiLinCntrlReq() failed, invalid config request."}}));
  }

  // The network's interface, deleted with its calls up, takes no new call: the SETUP on channel 3
  // is answered with RELEASE COMPLETE, cause 41 (temporary failure; public network serving the
  // local user). It goes with its last call, so it cannot be configured again until then.
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_DELETE, kNetwork), QVL_STATUS_OK);
  waitUntilIdle();
  ConEvnt setup = speechOn(3);
  ASSERT_EQ(qvl_isdn_con_request(kUser, 3, &setup, kUser, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = interfaceOf(kNetwork)}),
            QVL_STATUS_REFUSED);
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(kNetwork, 0)}), QVL_STATUS_REFUSED);
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {"0: I 08 02 00 03 05 A1 04 03 80 90 A3 18 03 A9 83 83 70 05 81 31 32 33 34",
                        "1: I 08 02 80 03 5A 08 02 82 A9"},
             .user = {"cc_rel_ind call 3/3 cause 41"},
             .errors = {"inDLSAPCfgHandler() failed, incorrect pcb.",
                        "inDLCCfgHandler() failed, incorrect instance value."}}));

  // The user clears both calls (DISCONNECT, cause 16), and the network's host releases them.
  for (const uint32_t call : {1U, 2U}) {
    DiscEvnt disconnect{};
    disconnect.cause[0] = {.eh = {.pres = QVL_PRESENT},
                           .location = token(QVL_LOCATION_USER),
                           .codingStd = token(QVL_CODING_ITU),
                           .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
    ASSERT_EQ(qvl_isdn_disc_request(kUser, call, call, &disconnect), QVL_ISDN_SENT);
    waitUntilIdle();
    RelEvnt release{};
    ASSERT_EQ(qvl_isdn_release_request(kNetwork, call + 100, call, &release), QVL_ISDN_SENT);
    waitUntilIdle();
  }
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {"0: I 08 02 00 01 45 08 02 80 90", "0: I 08 02 00 01 5A",
                        "0: I 08 02 00 02 45 08 02 80 90", "0: I 08 02 00 02 5A",
                        "1: I 08 02 80 01 4D", "1: I 08 02 80 02 4D"},
             .user = {"cc_rel_ind call 1/1 cause none", "cc_rel_ind call 2/2 cause none"},
             .network = {"cc_disc_ind call 101/1 cause 16", "cc_rel_ind call 101/1 cause none",
                         "cc_disc_ind call 102/2 cause 16", "cc_rel_ind call 102/2 cause none"}}));

  // Gone with them, it is added again: its link comes up with the network's SABME (P = 1), which
  // resets the user's, and both report it.
  configureInterface(kNetwork);
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_BIND, kNetwork), QVL_STATUS_OK);
  advanceTime(3s);
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {"0: 02 01 73", "1: 02 01 7F"},
             .user = {linkUp(kUser)},
             .network = {linkUp(kNetwork)},
             .problems = {q921Alarm(QVL_Q921_EVENT_ESTABLISHED, QVL_Q921_CAUSE_UA_F1, kNetwork),
                          interfaceUp(kUser), interfaceUp(kNetwork)}}));

  // The user disables its interface with a call up: RELEASE COMPLETE with cause 41, then DISC
  // (P = 1). The network asks for its link again at once, twice, and each SABME gets DM (F = 1).
  placeActiveCall(4, 4);
  EXPECT_EQ(heardSinceLastLook(), activeCall(4, 4, 3, 4));
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_DISABLE, kUser), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {"0: I 08 02 00 04 5A 08 02 80 A9", "0: 00 01 53", "0: 02 01 1F",
                        "0: 02 01 1F", "1: 00 01 73", "1: 02 01 7F", "1: 02 01 7F"},
             .user = {"cc_rel_ind call 4/4 cause 41"},
             .network = {"cc_rel_ind call 104/3 cause 41"},
             .problems = {
                 q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kUser),
                 q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kNetwork),
                 q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, 0, kUser)}}));

  // Deleted, then its Q.921 link too, the interface is added again with link, DLSAP and data link.
  // The user's SABME finds the network waiting for tCon, and brings the link up on both sides.
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_DELETE, kUser), QVL_STATUS_OK);
  EXPECT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, QVL_ACTION_UNBIND, kUser), QVL_STATUS_OK);
  EXPECT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, QVL_ACTION_DELETE, kUser), QVL_STATUS_OK);
  EXPECT_EQ(configureQ921(QVL_ELMNT_PHY_LINK, BdCfg{.phyLnk = q921Link(kUser)}), QVL_STATUS_OK);
  configureInterface(kUser);
  EXPECT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, QVL_ACTION_BIND, kUser), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_BIND, kUser), QVL_STATUS_OK);
  advanceTime(3s);
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {"0: 00 01 7F", "1: 00 01 73"},
             .user = {linkUp(kUser)},
             .network = {linkUp(kNetwork)},
             .problems = {q921Alarm(QVL_Q921_EVENT_ESTABLISHED, QVL_Q921_CAUSE_UA_F1, kUser),
                          q921Alarm(QVL_Q921_EVENT_ESTABLISHED, QVL_Q921_CAUSE_PEER_SABM, kNetwork),
                          interfaceUp(kUser), interfaceUp(kNetwork)}}));

  // Deleting the network's upper SAP releases its call toward the user (RELEASE, cause 16), and
  // its own host hears nothing. Configured and bound again, it takes calls again.
  placeActiveCall(5, 5);
  EXPECT_EQ(heardSinceLastLook(), activeCall(5, 5, 4, 1));
  EXPECT_EQ(controlQ931(QVL_ELMNT_SAP, QVL_ACTION_DELETE, kNetwork), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(heardSinceLastLook(),
            (Heard{.frames = {"0: I 08 02 00 01 5A 08 02 80 90", "1: I 08 02 80 01 4D 08 02 82 90"},
                   .user = {"cc_rel_ind call 5/5 cause 16"}}));
  configureUpperSap(kNetwork);
  EXPECT_EQ(controlCallControl(QVL_ACTION_BIND, kNetwork), QVL_STATUS_OK);
  placeActiveCall(6, 6);
  EXPECT_EQ(heardSinceLastLook(), activeCall(6, 6, 1, 2));

  // The library is freed with that call up, and says nothing more.
  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(heardSinceLastLook(), Heard{});
}

uint16_t deleteDataLink(int16_t side, uint8_t ces) {
  InMngmt request{.body = {.cntrl = {.action = QVL_ACTION_DELETE,
                                     .subAction = QVL_SUBACTION_ELEMENT,
                                     .sapId = side,
                                     .ces = ces}}};
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, QVL_ELMNT_DLSAP);
  return qvl_isdn_q931_cntrl(&post, &request);
}

// Terminal `ces` (TEI 64 + ces) calls on B channel `channel`: its first call brings its link up,
// SABME (P = 1) and UA, and each side reports it; then the call as on primary rate, with a
// one-octet call reference and the basic-rate channel (exclusive: 89 or 8A).
Heard busCall(uint32_t own, unsigned channel, uint8_t ces) {
  const unsigned address = ((QVL_Q921_TEI_FIRST_AUTOMATIC + ces) << 1) | 1;
  const unsigned tei = QVL_Q921_TEI_FIRST_AUTOMATIC + ces;
  return {
      .frames = {format("0: 00 %02X 7F", address),
                 format("0: I %u 08 01 01 05 A1 04 03 80 90 A3 18 01 %02X 70 05 81 31 32 33 34",
                        tei, 0x88 | channel),
                 format("0: I %u 08 01 01 0F", tei), format("1: 00 %02X 73", address),
                 format("1: I %u 08 01 81 02 18 01 %02X", tei, 0x88 | channel),
                 format("1: I %u 08 01 81 07", tei)},
      .user = {linkUp(kUser),
               format("cc_cnst_ind call %u/%u type %u", own, own, QVL_MSG_CALL_PROCEEDING),
               format("cc_con_cfm call %u/%u", own, own)},
      .network = {linkUp(kNetwork), format("cc_con_ind call 0/%u", own)},
      .problems = {q921Alarm(QVL_Q921_EVENT_ESTABLISHED, QVL_Q921_CAUSE_UA_F1, kUser),
                   q921Alarm(QVL_Q921_EVENT_ESTABLISHED, QVL_Q921_CAUSE_PEER_SABM, kNetwork),
                   kAcknowledgementIgnored, interfaceUp(kUser), interfaceUp(kNetwork)},
  };
}

// Both terminals of the bus have a call, and the host of `side` deletes the second's data link
// while its call runs. The deletion waits for the call, which goes on.
void deleteSecondTerminalsLinkDuringItsCall(int16_t side) {
  onBus = true;
  useVirtualTime();
  captureErrors();
  bringUp();
  EXPECT_EQ(heardSinceLastLook(), Heard{});
  placeActiveCall(1, 1, 0);
  EXPECT_EQ(heardSinceLastLook(), busCall(1, 1, 0));
  placeActiveCall(2, 2, 1);
  EXPECT_EQ(heardSinceLastLook(), busCall(2, 2, 1));
  EXPECT_EQ(deleteDataLink(side, 1), QVL_STATUS_OK);
  waitUntilIdle();
  advanceTime(3s);
}

// Two terminals on one user-side interface each have a call; the host deletes the second's data
// link while its call runs, and frees the library with the first's still up.
TEST(DeletingOperator, BasicRateBus) {
  deleteSecondTerminalsLinkDuringItsCall(kUser);
  // While the deletion waits, the data link cannot be configured again.
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(kUser, 1)}), QVL_STATUS_REFUSED);
  EXPECT_EQ(heardSinceLastLook(),
            (Heard{.errors = {"inDLCCfgHandler() failed, incorrect instance value."}}));

  // The network clears the call (DISCONNECT, cause 16). Once it has ended, the link is released
  // with DISC, as the first terminal's stays, and the network reports that CES down at once.
  DiscEvnt disconnect{};
  disconnect.cause[0] = {.eh = {.pres = QVL_PRESENT},
                         .location = token(QVL_LOCATION_USER),
                         .codingStd = token(QVL_CODING_ITU),
                         .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
  ASSERT_EQ(qvl_isdn_disc_request(kNetwork, 102, 2, &disconnect), QVL_ISDN_SENT);
  waitUntilIdle();
  RelEvnt release{};
  ASSERT_EQ(qvl_isdn_release_request(kUser, 2, 2, &release), QVL_ISDN_SENT);
  waitUntilIdle();
  advanceTime(5s);
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {"0: I 65 08 01 01 4D", "0: 00 83 53", "1: I 65 08 01 81 45 08 02 80 90",
                        "1: I 65 08 01 81 5A", "1: 00 83 73"},
             .user = {"cc_disc_ind call 2/2 cause 16", "cc_rel_ind call 2/2 cause none"},
             .network = {"cc_rel_ind call 102/2 cause none",
                         format("cc_rst_cfm dChan 1 type %u", QVL_RESTART_CFM_LINK_DOWN)},
             .problems = {
                 q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kUser),
                 q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kNetwork),
                 q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN, QVL_Q931_CAUSE_INTERFACE,
                           kNetwork),
                 q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, 0, kUser)}}));

  // The deleted terminal's call request names a data link that is not there: cause 3 (no route to
  // destination), and nothing is sent. It stays gone.
  ConEvnt setup = speechOn(2);
  ASSERT_EQ(qvl_isdn_con_request(kUser, 3, &setup, kUser, 1), QVL_ISDN_SENT);
  waitUntilIdle();
  advanceTime(5s);
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(kUser, 1)}), QVL_STATUS_REFUSED);
  EXPECT_EQ(heardSinceLastLook(),
            (Heard{.user = {"cc_sta_cfm call 3/0 cause 3"},
                   .errors = {"inGetCBPtr() failed, invalid suid.",
                              "InUiIntConReq() Invalid Ces parameter passed.",
                              "inDLCCfgHandler() failed, incorrect instance value."}}));

  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(heardSinceLastLook(), Heard{});
}

// The network side of the bus deletes the second terminal's data link while both terminals have a
// call, and then unbinds the interface, which ends both calls. The deleted link is released with
// DISC as it goes, so that terminal loses its link and its call, and finds it refused thereafter;
// the first terminal's link stays, and takes a call once the interface is bound again.
TEST(DeletingOperator, NetworkSideBusUnbound) {
  deleteSecondTerminalsLinkDuringItsCall(kNetwork);
  EXPECT_EQ(heardSinceLastLook(), Heard{});

  // The unbind ends both calls with cause 41 and no word to the peer, and the deleted link is
  // released: DISC (P = 1) to TEI 65 (02 83 53), its UA (02 83 73). The terminal asks for its link
  // again, SABME (00 83 7F), and is refused with DM (F = 1, 00 83 1F); its call ends with cause 41
  // as the link is lost.
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_UNBIND, kNetwork), QVL_STATUS_OK);
  waitUntilIdle();
  advanceTime(10s);
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {"0: 02 83 73", "0: 00 83 7F", "1: 02 83 53", "1: 00 83 1F"},
             .user = {format("cc_rst_cfm dChan 0 type %u", QVL_RESTART_CFM_LINK_DOWN),
                      "cc_rel_ind call 2/2 cause 41"},
             .network = {"cc_rel_ind call 101/1 cause 41", "cc_rel_ind call 102/2 cause 41"},
             .problems = {
                 q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kUser),
                 q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kNetwork),
                 q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN, QVL_Q931_CAUSE_INTERFACE,
                           kUser),
                 q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, 0, kNetwork)}}));

  // Configured and bound again, the interface finds the first terminal's link established. The
  // deleted link stays gone.
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = interfaceOf(kNetwork)}), QVL_STATUS_OK);
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_BIND, kNetwork), QVL_STATUS_OK);
  waitUntilIdle();
  advanceTime(10s);
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(kNetwork, 1)}), QVL_STATUS_REFUSED);
  EXPECT_EQ(heardSinceLastLook(),
            (Heard{.network = {linkUp(kNetwork)},
                   .problems = {interfaceUp(kNetwork)},
                   .errors = {"inDLCCfgHandler() failed, incorrect instance value."}}));

  // The second terminal's next call asks for its link, which is refused: cause 41, nothing sent.
  ConEvnt setup = speechOn(2);
  ASSERT_EQ(qvl_isdn_con_request(kUser, 4, &setup, kUser, 1), QVL_ISDN_SENT);
  waitUntilIdle();
  advanceTime(5s);
  EXPECT_EQ(heardSinceLastLook(), (Heard{.frames = {"0: 00 83 7F", "1: 00 83 1F"},
                                         .user = {"cc_rel_ind call 4/3 cause 41"}}));

  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(heardSinceLastLook(), Heard{});
}

// As above, but the deleted link's DISC goes unanswered, for its terminal no longer hears the
// network, and the host configures and binds the interface again while the release waits. The
// deleted link stays deleted: nothing asks for it, its release goes on to its end, and it goes with
// it. Once the terminal hears again, it is refused as after an answered release.
TEST(DeletingOperator, NetworkSideBusBoundAgainWhileADeletedLinksReleaseWaits) {
  deleteSecondTerminalsLinkDuringItsCall(kNetwork);
  deafTeis = {QVL_Q921_TEI_FIRST_AUTOMATIC + 1};
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_UNBIND, kNetwork), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = interfaceOf(kNetwork)}), QVL_STATUS_OK);
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_BIND, kNetwork), QVL_STATUS_OK);
  waitUntilIdle();
  advanceTime(5s);
  // The unbind ends both calls with cause 41. The bind finds the first terminal's link established,
  // and sends no SABME to TEI 65: its DISC (P = 1, 02 83 53) goes four times, at T200, until Q.921
  // gives it up after N200 repetitions. tDiscRetry, asked for again once, has taken the release as
  // done (LINK_RELEASED) by then, so Q.921's confirm finds the link gone and draws
  // LOWER_PRIMITIVE.
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {"1: 02 83 53", "1: 02 83 53", "1: 02 83 53", "1: 02 83 53"},
             .network = {"cc_rel_ind call 101/1 cause 41", "cc_rel_ind call 102/2 cause 41",
                         linkUp(kNetwork)},
             .problems = {q921Alarm(QVL_Q921_EVENT_NO_RESPONSE, QVL_Q921_CAUSE_N200, kNetwork),
                          q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kNetwork),
                          q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                    QVL_Q931_CAUSE_INVALID_PARAMETER, kNetwork),
                          interfaceUp(kNetwork),
                          q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, 0,
                                    kNetwork)},
             .errors = {"inGetCBPtr() failed, invalid suid.",
                        "InLiDatDiscCfm() failed, invalid ces."}}));

  // The terminal's T203 poll goes unanswered, as the released connection keeps the TEI, and after
  // N200 it asks for its link again, SABME (00 83 7F), and then once more for its call; each is
  // refused with DM (F = 1, 00 83 1F), and its call ends with cause 41. The link stays gone.
  deafTeis.clear();
  advanceTime(15s);
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(kNetwork, 1)}), QVL_STATUS_REFUSED);
  EXPECT_EQ(heardSinceLastLook(),
            (Heard{.frames = {"0: 00 83 7F", "0: 00 83 7F", "1: 00 83 1F", "1: 00 83 1F"},
                   .user = {format("cc_rst_cfm dChan 0 type %u", QVL_RESTART_CFM_LINK_DOWN),
                            "cc_rel_ind call 2/2 cause 41"},
                   .problems = {q921Alarm(QVL_Q921_EVENT_NO_RESPONSE, QVL_Q921_CAUSE_N200, kUser),
                                q921Alarm(QVL_Q921_EVENT_REESTABLISHED,
                                          QVL_Q921_CAUSE_ERROR_RECOVERY, kUser),
                                q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kUser),
                                q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_DOWN,
                                          QVL_Q931_CAUSE_INTERFACE, kUser)},
                   .errors = {"inDLCCfgHandler() failed, incorrect instance value."}}));

  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(heardSinceLastLook(), Heard{});
}

// Both terminals' data links are deleted during their calls and neither terminal hears the
// network when the host unbinds the interface, so each link's DISC goes unanswered. Until the last
// has gone with its release, and the interface with it, the interface cannot be configured again:
// confirmed, that configuration went with the interface, unannounced.
TEST(DeletingOperator, NetworkSideBusWhoseDeletedLinksAllAwaitTheirReleaseTakesNoConfiguration) {
  deleteSecondTerminalsLinkDuringItsCall(kNetwork);
  EXPECT_EQ(deleteDataLink(kNetwork, 0), QVL_STATUS_OK);
  deafTeis = {QVL_Q921_TEI_FIRST_AUTOMATIC, QVL_Q921_TEI_FIRST_AUTOMATIC + 1};
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, QVL_ACTION_UNBIND, kNetwork), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = interfaceOf(kNetwork)}),
            QVL_STATUS_REFUSED);
  advanceTime(5s);
  // The unbind ends both calls with cause 41, and each link's DISC (P = 1) goes four times, to TEI
  // 64 (02 81 53) and to TEI 65 (02 83 53), until Q.921 gives them up; tDiscRetry has taken each
  // release as done by then, so each of Q.921's confirms finds its link gone.
  const std::string disc64 = "1: 02 81 53";
  const std::string disc65 = "1: 02 83 53";
  const std::string lateConfirm = q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LOWER_PRIMITIVE,
                                            QVL_Q931_CAUSE_INVALID_PARAMETER, kNetwork);
  const std::string released =
      q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, 0, kNetwork);
  const std::string givenUp = q921Alarm(QVL_Q921_EVENT_NO_RESPONSE, QVL_Q921_CAUSE_N200, kNetwork);
  const std::string lapdReleased =
      q921Alarm(QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED, kNetwork);
  EXPECT_EQ(
      heardSinceLastLook(),
      (Heard{.frames = {disc64, disc65, disc64, disc65, disc64, disc65, disc64, disc65},
             .network = {"cc_rel_ind call 101/1 cause 41", "cc_rel_ind call 102/2 cause 41"},
             .problems = {givenUp, givenUp, lapdReleased, lapdReleased, lateConfirm, lateConfirm,
                          released, released},
             .errors = {
                 "inDLSAPCfgHandler() failed, incorrect pcb.", "inGetCBPtr() failed, invalid suid.",
                 "InLiDatDiscCfm() failed, invalid ces.", "inGetCBPtr() failed, invalid suid.",
                 "InLiDatDiscCfm() failed, invalid ces."}}));

  // Gone, it is added again as the guide has it: the Q.921 DLSAP, the interface, its data links.
  configureInterface(kNetwork);
  EXPECT_EQ(heardSinceLastLook(), Heard{});
  EXPECT_EQ(qvl_isdn_free(), 0);
  EXPECT_EQ(heardSinceLastLook(), Heard{});
}

}  // namespace
}  // namespace qvl::test
