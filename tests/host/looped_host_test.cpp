// A host of two looped E1 spans, user side on span 0 and network side on span 1, written from the
// host guide and the public headers alone: its own callbacks, records and waits, and no test host.
// What one span transmits the other receives; time is virtual, so nothing here sleeps.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <algorithm>
#include <atomic>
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

// ---- What the host hears: each callback leaves a line, under a lock ----

std::mutex heardLock;
Lines frames;                                   // each frame transmitted, "span: octets"
Lines heard;                                    // the call-control callbacks
Lines problems;                                 // alarms, errors logged, critical errors
std::atomic<bool> lineCut[2] = {false, false};  // of spans 0 and 1, and of spans 2 and 3
std::atomic<Gate*> lineRead = nullptr;          // holds back the next reading of a line's state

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
  char text[200];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

std::string causeOf(const IeCause& cause) {
  return cause.eh.pres && cause.causeVal.pres ? std::to_string(cause.causeVal.val) : "none";
}

// The loop: span 0 and span 1 face each other, as do 2 and 3.
int16_t onTransmit(uint16_t span, qvl_l1_frame* frame) {
  note(frames, format("%u: %s", span, hexOf(frame->data, frame->len).c_str()));
  if (lineCut[span / 2]) return 0;
  qvl_l1_frame copy = *frame;
  qvl_isdn_data_ind(static_cast<int16_t>(span ^ 1), &copy);
  return 0;
}

int16_t onLineCommand(uint16_t span, qvl_l1_cntrl* command) {
  if (command->cmd != QVL_L1_CMD_READ_STATE) return 0;
  if (Gate* gate = lineRead.exchange(nullptr)) gate->hold();
  command->value = lineCut[span / 2] ? 0 : 1;
  return 0;
}

void onIncoming(uint16_t sap, uint32_t own, uint32_t call, ConEvnt* /*event*/, int16_t dChan,
                uint8_t ces) {
  note(heard, format("cc_con_ind sap %u call %u/%u dChan %d ces %u", sap, own, call, dChan, ces));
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
  const IeCallState& state = event->callState;
  const std::string stateText =
      state.eh.pres && state.callState.pres ? std::to_string(state.callState.val) : "none";
  note(heard, format("cc_sta_cfm sap %u call %u/%u cause %s state %s", sap, own, call,
                     causeOf(event->cause[0]).c_str(), stateText.c_str()));
}

void onRestart(uint16_t sap, RstEvnt* /*event*/, int16_t dChan, uint8_t ces, uint8_t type) {
  note(heard, format("cc_rst_cfm sap %u dChan %d ces %u type %u", sap, dChan, ces, type));
}

void onRestartIndication(uint16_t sap, RstEvnt* /*event*/, int16_t dChan, uint8_t ces,
                         uint8_t type) {
  note(heard, format("cc_rst_ind sap %u dChan %d ces %u type %u", sap, dChan, ces, type));
}

void onService(uint16_t sap, SrvEvnt* /*event*/, int16_t dChan, uint8_t ces) {
  note(heard, format("cc_srv_ind sap %u dChan %d ces %u", sap, dChan, ces));
}

void onQ921Alarm(BdMngmt* report) {
  const CmAlarm& alarm = report->body.usta.alarm;
  if (alarm.event == QVL_Q921_EVENT_ESTABLISHED || alarm.event == QVL_Q921_EVENT_RELEASED) return;
  note(problems, format("q921 alarm %u/%u/%u", alarm.category, alarm.event, alarm.cause));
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
    .q921_sta_ind = onQ921Alarm,
    .q931_sta_ind = onQ931Alarm,
    .log_msg = onLog,
    .critical_error = onCriticalError,
    .phy_data_req = onTransmit,
    .phy_cntrl = onLineCommand,
};

// Each test runs in a process of its own, and ends the library as a host does before it exits:
// the shut-down joins the library's threads, which would otherwise outlive the test unjoined.
class Library : public ::testing::Environment {
  void TearDown() override { EXPECT_EQ(qvl_isdn_free(), 0); }
};
[[maybe_unused]] ::testing::Environment* const library =
    ::testing::AddGlobalTestEnvironment(new Library);

// ---- The bring-up, as the guide has it; everything posted ----

constexpr uint8_t kPool = QVL_POOL_128;
constexpr int16_t kSecond = 10;  // ticks of 100 ms
constexpr int16_t kUser = 0;     // span, Q.921 link, Q.931 interface and SAPs of the user side
constexpr int16_t kNetwork = 1;  // and of the network side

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

uint16_t controlQ921(int16_t element, BdCntrl body) {
  BdMngmt request{.body = {.cntrl = body}};
  Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONTROL, element);
  return qvl_isdn_q921_cntrl(&post, &request);
}

uint16_t controlQ931(int16_t element, InCntrl body) {
  InMngmt request{.body = {.cntrl = body}};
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

InDlSapCfg e1Interface(int16_t id, uint8_t side) {
  InDlSapCfg intf{.suId = id,
                  .spId = id,
                  .swtch = QVL_Q931_VARIANT_14,
                  .intfType = side,
                  .glareRes = 1,
                  .nmbRstRetry = 2,
                  .fixTSap = 1,
                  .tSapId = static_cast<uint8_t>(id),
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
                  .t316 = seconds(120),
                  .t322 = seconds(4),
                  .tBnd = seconds(2),
                  .dstEnt = ENT_LD,
                  .pool = kPool};
  return intf;
}

InDlcCfg dataLink(int16_t id, int tConSeconds = 4) {
  return {
      .suId = id, .ces = 0, .rptLnk = 1, .tCon = seconds(tConSeconds), .tDiscRetry = seconds(2)};
}

// The configurations and controls that both bring-ups make, each returning its confirm's result.
constexpr Pst kToManager{.dstEnt = ENT_SM, .pool = kPool};

uint16_t configureLapd(int16_t links) {
  return configureQ921(QVL_ELMNT_GENERAL, BdCfg{.gen = {.nmbLnks = links,
                                                        .nmbDlcs = links,
                                                        .memLoThr = 1,
                                                        .memUpThr = 2,
                                                        .tmrRes = 10,
                                                        .lmPst = kToManager}});
}

// LAPD's link on `span`, on the given side, and its signalling DLSAP.
void configureLapdSpan(std::vector<uint16_t>& results, int16_t span, uint8_t side) {
  results.push_back(configureQ921(QVL_ELMNT_PHY_LINK, BdCfg{.phyLnk = {.lnkNmb = span,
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
                                                                       .pool = kPool}}));
  results.push_back(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = signallingDlSap(span)}));
}

uint16_t configureQ931General(int16_t links, int16_t signallingInterfaces) {
  return configureQ931(QVL_ELMNT_GENERAL, InCfg{.gen = {.nmbSaps = 2,
                                                        .nmbLnks = links,
                                                        .nmbSigIntf = signallingInterfaces,
                                                        .nmbCes = 1,
                                                        .nmbCalls = 16,
                                                        .nmbBChans = 32,
                                                        .resThr = 2,
                                                        .tmrRes = 10,
                                                        .lmPst = kToManager}});
}

uint16_t configureQ931Sap(int16_t id) {
  return configureQ931(QVL_ELMNT_SAP,
                       InCfg{.tSap = {.spId = id, .swtch = QVL_Q931_VARIANT_14, .pool = kPool}});
}

uint16_t configureCallControl() {
  CcMngmt request{};
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL);
  return qvl_isdn_cc_config(&post, &request);
}

uint16_t configureCallControlSap(int16_t id) {
  const Pst toQ931{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = kPool};
  CcMngmt request{.body = {.cfg = {.sap = {.suId = id, .spId = id, .pst = toQ931}}}};
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONFIG, QVL_ELMNT_SAP);
  return qvl_isdn_cc_config(&post, &request);
}

uint16_t bindCallControlSap(int16_t id) {
  CcMngmt request{.body = {.cntrl = {.action = QVL_ACTION_BIND,
                                     .subAction = QVL_SUBACTION_ELEMENT,
                                     .sapId = static_cast<uint8_t>(id)}}};
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
  return qvl_isdn_cc_cntrl(&post, &request);
}

// Binds LAPD's links on `spans`, then Q.931's SAPs. With `wait` Q.931's bind waits until the stack
// is idle, as step 7 has it: LAPD's confirms say only that its binds have begun.
void bindLinks(std::vector<uint16_t>& results, std::initializer_list<int16_t> spans, bool wait) {
  for (const int16_t span : spans) {
    results.push_back(
        controlQ921(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_BIND, .lnkNmb = span}));
  }
  if (wait) waitUntilIdle();
  results.push_back(
      controlQ931(QVL_Q931_ELMNT_ALL_SAPS,
                  InCntrl{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT}));
}

// Steps 1 to 8 of the guide for both spans. Each result is that of its confirm. With `bindHeld` the
// host binds Q.931 without the wait of step 7, while the physical layer, reading the first span's
// line, holds back the confirms of both of LAPD's link binds until the gate opens.
std::vector<uint16_t> bringUp(Gate* bindHeld = nullptr, int tConSeconds = 4) {
  std::vector<uint16_t> results;
  qvl_isdn_init(&kCallbacks);
  results.push_back(configurePhysical(QVL_ELMNT_GENERAL,
                                      L1Mngmt{.body = {.cfg = {.gen = {.nmbSpans = kNetwork}}}}));
  for (const int16_t span : {kUser, kNetwork}) {
    results.push_back(configurePhysical(QVL_L1_ELMNT_SPAN_CFG,
                                        L1Mngmt{.body = {.cfg = {.span = {.spanId = span}}}}));
  }

  results.push_back(configureLapd(2));
  for (const int16_t span : {kUser, kNetwork}) {
    configureLapdSpan(
        results, span,
        static_cast<uint8_t>(span == kUser ? QVL_Q921_SIDE_USER : QVL_Q921_SIDE_NETWORK));
  }

  results.push_back(configureQ931General(2, 2));
  for (const int16_t id : {kUser, kNetwork}) results.push_back(configureQ931Sap(id));
  results.push_back(
      configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = e1Interface(kUser, QVL_Q931_SIDE_USER)}));
  results.push_back(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(kUser, tConSeconds)}));
  results.push_back(
      configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = e1Interface(kNetwork, QVL_Q931_SIDE_NETWORK)}));
  results.push_back(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(kNetwork, tConSeconds)}));

  results.push_back(configureCallControl());
  for (const int16_t id : {kUser, kNetwork}) results.push_back(configureCallControlSap(id));
  for (const int16_t id : {kUser, kNetwork}) results.push_back(bindCallControlSap(id));
  lineRead = bindHeld;
  bindLinks(results, {kUser, kNetwork}, bindHeld == nullptr);
  return results;
}

// ---- A call, as the headers have it ----

TknU8 token(uint8_t value) { return {.pres = QVL_PRESENT, .val = value}; }

// Speech on timeslot `slot` of the implicit E1 interface, exclusive.
ConEvnt speechOn(uint8_t slot) {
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
  setup.chnlId.chanNmbSlotMap.val[0] = slot;
  return setup;
}

std::string link(int16_t sap, int16_t dChan, uint8_t type) {
  return format("cc_rst_cfm sap %d dChan %d ces 0 type %u", sap, dChan, type);
}

std::string q931Alarm(uint16_t category, uint16_t event, uint16_t cause, int16_t about) {
  return format("q931 alarm %u/%u/%u on %d", category, event, cause, about);
}

std::string linkUpAlarm(int16_t about) {
  return q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_UP, QVL_Q931_CAUSE_INTERFACE, about);
}

// What came, in order, with each line once: over looped spans the two sides' links may come up in
// either order, and a link that both sides establish at once is reported up twice.
Lines distinct(Lines lines) {
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// In the order of the lines' arrival, which the two sides' threads may change.
Lines sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The frames of each span in the order sent. The two spans of a pair transmit on their own, so
// the lines are written in the order that the exchange goes, and compared span by span.
Lines bySpan(const Lines& lines) {
  Lines spans;
  for (const char span : {'0', '1', '2', '3'}) {
    for (const std::string& line : lines) {
      if (line[0] == span) spans.push_back(line);
    }
  }
  return spans;
}

IeCause normalClearing() {
  return {.eh = {.pres = QVL_PRESENT},
          .location = token(QVL_LOCATION_USER),
          .codingStd = token(QVL_CODING_ITU),
          .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
}

// The network side's host answers the call spInstId: CALL PROCEEDING, then CONNECT.
void answer(int16_t sap, uint32_t call, int16_t dChan) {
  CnStEvnt progress{};
  EXPECT_EQ(qvl_isdn_con_status(sap, 9, call, &progress, QVL_MSG_CALL_PROCEEDING, dChan, 0),
            QVL_ISDN_SENT);
  waitUntilIdle();
  CnStEvnt connect{};
  EXPECT_EQ(qvl_isdn_con_response(sap, 9, call, &connect, dChan, 0), QVL_ISDN_SENT);
  waitUntilIdle();
}

// The user's host clears its call 7, and the network's host releases its call 9.
void clear(int16_t userSap, uint32_t userCall, int16_t networkSap, uint32_t networkCall) {
  DiscEvnt disconnect{};
  disconnect.cause[0] = normalClearing();
  EXPECT_EQ(qvl_isdn_disc_request(userSap, 7, userCall, &disconnect), QVL_ISDN_SENT);
  waitUntilIdle();
  RelEvnt release{};
  release.cause[0] = normalClearing();
  EXPECT_EQ(qvl_isdn_release_request(networkSap, 9, networkCall, &release), QVL_ISDN_SENT);
  waitUntilIdle();
}

// ---- NFAS: a group of three E1 spans on each side ----
// User side: interface 0 has the primary D channel (span and link 0), 2 the backup (span 2), 4 only
// B channels. Network side: 1, 3 and 5 likewise. The interface identifiers are 0, 1 and 2.
constexpr int16_t kUserGroup = 0;
constexpr int16_t kNetworkGroup = 1;

InDlSapCfg nfasInterface(int16_t id, uint8_t side, uint16_t ident) {
  InDlSapCfg intf = e1Interface(id, side);
  intf.tSapId = static_cast<uint8_t>(side == QVL_Q931_SIDE_USER ? kUserGroup : kNetworkGroup);
  intf.nfas = 1;
  intf.bkupPres = 1;
  intf.intfId = ident;
  intf.primSapId = side == QVL_Q931_SIDE_USER ? 0 : 1;
  intf.bkupSapId = side == QVL_Q931_SIDE_USER ? 2 : 3;
  intf.nmbCtldIntf = 3;
  return intf;
}

std::vector<uint16_t> bringUpNfas() {
  std::vector<uint16_t> results;
  qvl_isdn_init(&kCallbacks);
  results.push_back(
      configurePhysical(QVL_ELMNT_GENERAL, L1Mngmt{.body = {.cfg = {.gen = {.nmbSpans = 3}}}}));
  for (int16_t span = 0; span < 4; ++span) {
    results.push_back(configurePhysical(QVL_L1_ELMNT_SPAN_CFG,
                                        L1Mngmt{.body = {.cfg = {.span = {.spanId = span}}}}));
  }
  results.push_back(configureLapd(4));
  for (int16_t span = 0; span < 4; ++span) {
    configureLapdSpan(
        results, span,
        static_cast<uint8_t>(span % 2 == 0 ? QVL_Q921_SIDE_USER : QVL_Q921_SIDE_NETWORK));
  }
  results.push_back(configureQ931General(6, 4));
  for (const int16_t id : {kUserGroup, kNetworkGroup}) results.push_back(configureQ931Sap(id));
  for (const uint8_t side : {QVL_Q931_SIDE_USER, QVL_Q931_SIDE_NETWORK}) {
    const int16_t first = side == QVL_Q931_SIDE_USER ? 0 : 1;
    for (uint16_t ident = 0; ident < 3; ++ident) {
      const int16_t id = static_cast<int16_t>(first + 2 * ident);
      if (ident < 2) {
        results.push_back(
            configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = nfasInterface(id, side, ident)}));
        results.push_back(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(id)}));
      } else {
        results.push_back(configureQ931(QVL_Q931_ELMNT_CONTROLLED_INTERFACE,
                                        InCfg{.dlSap = nfasInterface(id, side, ident)}));
      }
    }
  }
  results.push_back(configureCallControl());
  for (const int16_t id : {kUserGroup, kNetworkGroup}) {
    results.push_back(configureCallControlSap(id));
    results.push_back(bindCallControlSap(id));
  }
  bindLinks(results, {0, 1, 2, 3}, true);
  return results;
}

ConEvnt speechOnMember(uint8_t slot, uint16_t ident) {
  ConEvnt setup = speechOn(slot);
  setup.chnlId.intIdentPres = token(QVL_INT_ID_EXPLICIT);
  setup.chnlId.intIdent = {.pres = QVL_PRESENT, .val = ident};
  return setup;
}

void setLine(int pair, bool down) {
  lineCut[pair] = down;
  qvl_l1_event event{.event = down ? QVL_L1EVENT_ALARM_ON : QVL_L1EVENT_ALARM_OFF};
  qvl_isdn_event_ind(static_cast<int16_t>(2 * pair), &event);
  qvl_isdn_event_ind(static_cast<int16_t>(2 * pair + 1), &event);
}

// The group comes up with the primary D channel active on both sides and the backup as the
// standby. The user side's active D channel is reported as activated only; the network side's
// also as up. A call on the member span (interface identifier 2) goes on the primary. When the
// primary's line is lost, each side makes the backup active and reports it; the call stays, and
// the next call names the primary in dChan all the same and goes on the backup, whose callbacks
// name it. The host configures the primary's DLSAP again and binds its interface, and when the
// line is back the primary returns as the standby.
TEST(LoopedHost, TheBackupCarriesTheGroupWhileThePrimaryIsLost) {
  useVirtualTime();
  for (const uint16_t result : bringUpNfas()) EXPECT_EQ(result, QVL_STATUS_OK);
  advanceTime(3s);
  EXPECT_EQ(distinct(take(heard)), (Lines{link(kUserGroup, 0, QVL_RESTART_CFM_ACTIVATED),
                                          link(kUserGroup, 2, QVL_RESTART_CFM_LINK_UP),
                                          link(kNetworkGroup, 1, QVL_RESTART_CFM_LINK_UP),
                                          link(kNetworkGroup, 1, QVL_RESTART_CFM_ACTIVATED),
                                          link(kNetworkGroup, 3, QVL_RESTART_CFM_LINK_UP)}));
  EXPECT_EQ(distinct(take(problems)),
            (Lines{linkUpAlarm(0), linkUpAlarm(1), linkUpAlarm(2), linkUpAlarm(3)}));
  take(frames);

  // SETUP on the primary, call reference 1: speech, A-law; Channel identification with the
  // interface identifier: E9 (explicit, primary rate, exclusive, as indicated), 82 (interface 2),
  // 83 (B channels by number), 81 (channel 1).
  ConEvnt setup = speechOnMember(1, 2);
  EXPECT_EQ(qvl_isdn_con_request(kUserGroup, 7, &setup, 0, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  answer(kNetworkGroup, 1, 1);
  EXPECT_EQ(
      take(heard),
      (Lines{"cc_con_ind sap 1 call 0/1 dChan 1 ces 0",
             format("cc_cnst_ind sap 0 call 7/1 type %u dChan 0 ces 0", QVL_MSG_CALL_PROCEEDING),
             "cc_con_cfm sap 0 call 7/1 dChan 0 ces 0"}));
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"0: 00 01 00 00 08 02 00 01 05 04 03 80 90 A3 18 04 E9 82 83 81",
                         "1: 00 01 01 02",                                   // RR
                         "1: 02 01 00 02 08 02 80 01 02 18 04 E9 82 83 81",  // CALL PROCEEDING
                         "0: 02 01 01 02", "1: 02 01 02 02 08 02 80 01 07",  // CONNECT
                         "0: 02 01 01 04", "0: 00 01 02 04 08 02 00 01 0F",  // CONNECT ACK
                         "1: 00 01 01 04"}));
  // The network side takes the call as active at its CONNECT, and ignores the acknowledgement.
  EXPECT_EQ(take(problems), (Lines{q931Alarm(QVL_CATEGORY_PROTOCOL, QVL_Q931_EVENT_UNEXPECTED,
                                             QVL_Q931_CAUSE_EVENT_IGNORED, 1)}));

  setLine(0, true);
  waitUntilIdle();
  EXPECT_EQ(take(heard), (Lines{link(kUserGroup, 2, QVL_RESTART_CFM_ACTIVATED),
                                link(kNetworkGroup, 3, QVL_RESTART_CFM_ACTIVATED)}));
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(problems), Lines{});

  // Acting on the report, while the line is still down.
  for (const int16_t span : {0, 1}) {
    EXPECT_EQ(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = signallingDlSap(span)}), QVL_STATUS_OK);
    EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_BIND,
                                                   .subAction = QVL_SUBACTION_ELEMENT,
                                                   .sapId = span}),
              QVL_STATUS_OK);
  }
  waitUntilIdle();
  EXPECT_EQ(take(heard), Lines{});

  // The second call names D channel 0 and goes on the backup, call reference 2, channel 2.
  setup = speechOnMember(2, 2);
  EXPECT_EQ(qvl_isdn_con_request(kUserGroup, 8, &setup, 0, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(heard), (Lines{"cc_con_ind sap 1 call 0/2 dChan 3 ces 0"}));
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"2: 00 01 00 00 08 02 00 02 05 04 03 80 90 A3 18 04 E9 82 83 82",
                         "3: 00 01 01 02"}));
  RelEvnt refusal{};
  refusal.cause[0] = normalClearing();
  EXPECT_EQ(qvl_isdn_release_request(kNetworkGroup, 9, 2, &refusal), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(heard), (Lines{"cc_rel_ind sap 0 call 8/2 cause 16"}));
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{
                "3: 02 01 00 02 08 02 80 02 5A 08 02 82 90",  // RELEASE COMPLETE, from the network
                "2: 02 01 01 02"}));

  // The first call ends over the backup.
  clear(kUserGroup, 1, kNetworkGroup, 1);
  EXPECT_EQ(take(heard),
            (Lines{"cc_disc_ind sap 1 call 9/1 cause 16", "cc_rel_ind sap 0 call 7/1 cause 16",
                   "cc_rel_ind sap 1 call 9/1 cause none"}));
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"2: 00 01 02 02 08 02 00 01 45 08 02 80 90",  // DISCONNECT
                         "3: 00 01 01 04",
                         "3: 02 01 02 04 08 02 80 01 4D 08 02 80 90",  // RELEASE
                         "2: 02 01 01 04",
                         "2: 00 01 04 04 08 02 00 01 5A 08 02 80 90",  // RELEASE COMPLETE
                         "3: 00 01 01 06"}));

  // Both sides ask for the link; their SABMEs may cross, and each is then reported up twice.
  setLine(0, false);
  advanceTime(3s);
  EXPECT_EQ(distinct(take(heard)), (Lines{link(kUserGroup, 0, QVL_RESTART_CFM_LINK_UP),
                                          link(kNetworkGroup, 1, QVL_RESTART_CFM_LINK_UP)}));
  EXPECT_EQ(distinct(take(problems)), (Lines{linkUpAlarm(0), linkUpAlarm(1)}));
  take(frames);
  advanceTime(5s);
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(problems), Lines{});
}

// A point-to-point pair with an active call on timeslot 1, on links just established: the user's
// call 7/1, the network's 9/1.
void placeActiveCall() {
  ConEvnt setup = speechOn(1);
  EXPECT_EQ(qvl_isdn_con_request(kUser, 7, &setup, kUser, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  answer(kNetwork, 1, kNetwork);
  EXPECT_EQ(
      take(heard),
      (Lines{"cc_con_ind sap 1 call 0/1 dChan 1 ces 0",
             format("cc_cnst_ind sap 0 call 7/1 type %u dChan 0 ces 0", QVL_MSG_CALL_PROCEEDING),
             "cc_con_cfm sap 0 call 7/1 dChan 0 ces 0"}));
  // SETUP: speech, A-law, channel 1 exclusive (A9 83 81); CALL PROCEEDING; CONNECT; CONNECT ACK.
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"0: 00 01 00 00 08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 81",
                         "1: 00 01 01 02", "1: 02 01 00 02 08 02 80 01 02 18 03 A9 83 81",
                         "0: 02 01 01 02", "1: 02 01 02 02 08 02 80 01 07", "0: 02 01 01 04",
                         "0: 00 01 02 04 08 02 00 01 0F", "1: 00 01 01 04"}));
  take(problems);  // the network side ignores CONNECT ACKNOWLEDGE, as the previous test shows
}

// The user's host clears the call that placeActiveCall set up, and the network's host releases it:
// DISCONNECT, RELEASE and RELEASE COMPLETE with normal clearing, each acknowledged.
void clearActiveCall() {
  clear(kUser, 1, kNetwork, 1);
  EXPECT_EQ(take(heard),
            (Lines{"cc_disc_ind sap 1 call 9/1 cause 16", "cc_rel_ind sap 0 call 7/1 cause 16",
                   "cc_rel_ind sap 1 call 9/1 cause none"}));
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"0: 00 01 04 04 08 02 00 01 45 08 02 80 90",  // DISCONNECT
                         "1: 00 01 01 06",
                         "1: 02 01 04 06 08 02 80 01 4D 08 02 80 90",  // RELEASE
                         "0: 02 01 01 06",
                         "0: 00 01 06 06 08 02 00 01 5A 08 02 80 90",  // RELEASE COMPLETE
                         "1: 00 01 01 08"}));
  EXPECT_EQ(take(problems), Lines{});
}

void upWithActiveCall() {
  for (const uint16_t result : bringUp()) EXPECT_EQ(result, QVL_STATUS_OK);
  advanceTime(3s);
  EXPECT_EQ(distinct(take(heard)), (Lines{link(kUser, kUser, QVL_RESTART_CFM_LINK_UP),
                                          link(kNetwork, kNetwork, QVL_RESTART_CFM_LINK_UP)}));
  EXPECT_EQ(distinct(take(problems)), (Lines{linkUpAlarm(kUser), linkUpAlarm(kNetwork)}));
  take(frames);
  placeActiveCall();
}

uint16_t onUserInterface(uint8_t action) {
  return controlQ931(QVL_ELMNT_DLSAP,
                     InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = kUser});
}

// The deletion of the user side's only data link is confirmed at once, and waits for the call:
// a new call is refused with cause 27 and nothing sent, and the running one is cleared as usual.
// Then the interface and its Q.921 DLSAP go without a DISC: the network's poll goes unanswered.
// Configured and bound again, as the guide says, the interface takes calls again.
TEST(LoopedHost, ADeletedInterfaceKeepsItsCallToItsEndAndTakesNoOther) {
  useVirtualTime();
  upWithActiveCall();

  EXPECT_EQ(onUserInterface(QVL_ACTION_DELETE), QVL_STATUS_OK);
  waitUntilIdle();
  ConEvnt setup = speechOn(2);
  EXPECT_EQ(qvl_isdn_con_request(kUser, 8, &setup, kUser, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(heard), (Lines{"cc_rel_ind sap 0 call 8/2 cause 27"}));
  EXPECT_EQ(take(frames), Lines{});

  clearActiveCall();

  // T203 (10 s) and two T200 (1 s) later, the network's polls (RR, P = 1, N(R) 4) go unanswered.
  advanceTime(12s);
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"1: 02 01 01 09", "1: 02 01 01 09", "1: 02 01 01 09"}));
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(problems), Lines{});

  EXPECT_EQ(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = signallingDlSap(kUser)}), QVL_STATUS_OK);
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = e1Interface(kUser, QVL_Q931_SIDE_USER)}),
            QVL_STATUS_OK);
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = dataLink(kUser)}), QVL_STATUS_OK);
  EXPECT_EQ(onUserInterface(QVL_ACTION_BIND), QVL_STATUS_OK);
  // The network side has been asking for the link all along, so the two may establish it at once.
  advanceTime(3s);
  EXPECT_EQ(distinct(take(heard)), (Lines{link(kUser, kUser, QVL_RESTART_CFM_LINK_UP),
                                          link(kNetwork, kNetwork, QVL_RESTART_CFM_LINK_UP)}));
  take(frames);
  take(problems);

  // The new link numbers its frames from 0, and call reference 1 is free again.
  setup = speechOn(2);
  EXPECT_EQ(qvl_isdn_con_request(kUser, 7, &setup, kUser, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(heard), (Lines{"cc_con_ind sap 1 call 0/2 dChan 1 ces 0"}));
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"0: 00 01 00 00 08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 82",
                         "1: 00 01 01 02"}));
}

// Disabling the data link first clears its call at once, with RELEASE COMPLETE and cause 41 both
// ways, and releases the link; the deletion that follows is confirmed at once.
TEST(LoopedHost, DisablingADataLinkClearsItsCalls) {
  useVirtualTime();
  upWithActiveCall();

  EXPECT_EQ(onUserInterface(QVL_ACTION_DISABLE), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(take(heard),
            (Lines{"cc_rel_ind sap 0 call 7/1 cause 41", "cc_rel_ind sap 1 call 9/1 cause 41"}));
  // RELEASE COMPLETE with cause 41 (temporary failure), then DISC (P = 1), answered by UA. The
  // network side asks for its link again (SABME), and the disabled link refuses it (DM, F = 1).
  EXPECT_EQ(
      bySpan(take(frames)),
      bySpan(Lines{"0: 00 01 04 04 08 02 00 01 5A 08 02 80 A9", "0: 00 01 53", "1: 00 01 01 06",
                   "1: 00 01 73", "1: 02 01 7F", "0: 02 01 1F", "1: 02 01 7F", "0: 02 01 1F"}));
  EXPECT_EQ(take(problems),
            (Lines{q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, 0, kUser)}));

  EXPECT_EQ(onUserInterface(QVL_ACTION_DELETE), QVL_STATUS_OK);
  advanceTime(3s);
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(problems), Lines{});
}

// The user side keeps no link (keepLnk 0), and its disabled link refuses the network's SABME. An
// enable asks for the link at once, as the bind did, so that it is established again (SABME, UA)
// and reported up on both sides; the network's tCon then finds it up, and a call goes out on it.
TEST(LoopedHost, AnEnabledDataLinkComesBackAndTakesCallsAgain) {
  useVirtualTime();
  upWithActiveCall();
  EXPECT_EQ(onUserInterface(QVL_ACTION_DISABLE), QVL_STATUS_OK);
  waitUntilIdle();
  take(heard);
  take(frames);
  take(problems);

  EXPECT_EQ(onUserInterface(QVL_ACTION_ENABLE), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(bySpan(take(frames)), bySpan(Lines{"0: 00 01 7F", "1: 00 01 73"}));
  EXPECT_EQ(sorted(take(heard)), (Lines{link(kUser, kUser, QVL_RESTART_CFM_LINK_UP),
                                        link(kNetwork, kNetwork, QVL_RESTART_CFM_LINK_UP)}));
  EXPECT_EQ(sorted(take(problems)), (Lines{linkUpAlarm(kUser), linkUpAlarm(kNetwork)}));

  advanceTime(5s);
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(problems), Lines{});

  // Call reference 2 and V(S) 0 on the new link; the network acknowledges it (RR, N(R) 1).
  ConEvnt setup = speechOn(2);
  EXPECT_EQ(qvl_isdn_con_request(kUser, 8, &setup, kUser, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(heard), (Lines{"cc_con_ind sap 1 call 0/2 dChan 1 ces 0"}));
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"0: 00 01 00 00 08 02 00 02 05 04 03 80 90 A3 18 03 A9 83 82",
                         "1: 00 01 01 02"}));
}

// DISCONNECT must carry a Cause. A request without one clears the call both ways with cause 96
// (mandatory element missing): RELEASE with Cause 00 80 E0 08 (user, Q.931, 96, element 08),
// answered with RELEASE COMPLETE. The host hears at once that the call is over and that RELEASE has
// gone out (Call state 32), and nothing of the answer.
TEST(LoopedHost, ADisconnectWithoutACauseClearsTheCallWithCause96) {
  useVirtualTime();
  upWithActiveCall();

  DiscEvnt disconnect{};
  EXPECT_EQ(qvl_isdn_disc_request(kUser, 7, 1, &disconnect), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(heard), (Lines{"cc_rel_ind sap 0 call 7/1 cause 96",
                                "cc_sta_cfm sap 0 call 7/1 cause none state 32",
                                "cc_rel_ind sap 1 call 9/1 cause 96"}));
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"0: 00 01 04 04 08 02 00 01 4D 08 04 00 80 E0 08", "1: 00 01 01 06",
                         "1: 02 01 04 06 08 02 80 01 5A 08 03 82 E0 08", "0: 02 01 01 06"}));
  EXPECT_EQ(take(problems), Lines{});
}

// A host that binds Q.931 without waiting for LAPD's link binds has each link asked for as soon as
// they are through, with nothing refused or logged: both sides' SABMEs cross (00 01 7F from the
// user, 02 01 7F from the network: SAPI 0, TEI 0, P = 1), each is answered with a UA (F = 1), and
// both links are reported up at once, not when TCON runs out. A call then goes both ways, and is
// cleared as usual.
TEST(LoopedHost, Q931BoundDuringTheLinkBindsHasItsLinksAsSoonAsTheyAreBound) {
  useVirtualTime();
  captureErrors();
  Gate bind;
  for (const uint16_t result : bringUp(&bind)) EXPECT_EQ(result, QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(heard), Lines{});

  bind.open();
  waitUntilIdle();
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"0: 00 01 7F", "1: 02 01 7F", "1: 00 01 73", "0: 02 01 73"}));
  EXPECT_EQ(sorted(take(heard)), (Lines{link(kUser, kUser, QVL_RESTART_CFM_LINK_UP),
                                        link(kNetwork, kNetwork, QVL_RESTART_CFM_LINK_UP)}));
  EXPECT_EQ(sorted(take(problems)), (Lines{linkUpAlarm(kUser), linkUpAlarm(kNetwork)}));
  // TCON (4 s) has stopped: nothing more comes before T203.
  advanceTime(5s);
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(problems), Lines{});

  placeActiveCall();
  clearActiveCall();
  EXPECT_EQ(takeErrorCodes(), std::vector<int>{});
}

// A call that the user's host asks for before the link binds are through waits for its link, and
// its SETUP goes once the link is established; the network's host answers it, and the user's host
// clears it, as on a link that was up first.
TEST(LoopedHost, ACallAskedForDuringTheLinkBindsGoesOutOnceTheLinkIsUp) {
  useVirtualTime();
  captureErrors();
  Gate bind;
  for (const uint16_t result : bringUp(&bind)) EXPECT_EQ(result, QVL_STATUS_OK);
  waitUntilIdle();
  ConEvnt setup = speechOn(1);
  EXPECT_EQ(qvl_isdn_con_request(kUser, 7, &setup, kUser, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(heard), Lines{});

  bind.open();
  waitUntilIdle();
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"0: 00 01 7F", "1: 02 01 7F", "1: 00 01 73", "0: 02 01 73",
                         "0: 00 01 00 00 08 02 00 01 05 04 03 80 90 A3 18 03 A9 83 81",  // SETUP
                         "1: 00 01 01 02"}));
  EXPECT_EQ(sorted(take(heard)), (Lines{"cc_con_ind sap 1 call 0/1 dChan 1 ces 0",
                                        link(kUser, kUser, QVL_RESTART_CFM_LINK_UP),
                                        link(kNetwork, kNetwork, QVL_RESTART_CFM_LINK_UP)}));
  EXPECT_EQ(sorted(take(problems)), (Lines{linkUpAlarm(kUser), linkUpAlarm(kNetwork)}));

  answer(kNetwork, 1, kNetwork);
  EXPECT_EQ(
      take(heard),
      (Lines{format("cc_cnst_ind sap 0 call 7/1 type %u dChan 0 ces 0", QVL_MSG_CALL_PROCEEDING),
             "cc_con_cfm sap 0 call 7/1 dChan 0 ces 0"}));
  // CALL PROCEEDING; CONNECT; CONNECT ACK.
  EXPECT_EQ(bySpan(take(frames)),
            bySpan(Lines{"1: 02 01 00 02 08 02 80 01 02 18 03 A9 83 81", "0: 02 01 01 02",
                         "1: 02 01 02 02 08 02 80 01 07", "0: 02 01 01 04",
                         "0: 00 01 02 04 08 02 00 01 0F", "1: 00 01 01 04"}));
  take(problems);  // the network side ignores CONNECT ACKNOWLEDGE

  clearActiveCall();
  EXPECT_EQ(takeErrorCodes(), std::vector<int>{});
}

// A bind that outlasts TCON (here 2 s): both sides report the link down; the user side gives it up
// and its release is confirmed at once, and the network side asks again. When the binds are
// through, only the network's SABME goes, the user answers it, and both links are reported up.
TEST(LoopedHost, ALinkBindSlowerThanTconEndsWithTheLinkUpOnBothSides) {
  useVirtualTime();
  captureErrors();
  Gate bind;
  for (const uint16_t result : bringUp(&bind, 2)) EXPECT_EQ(result, QVL_STATUS_OK);
  advanceTime(2500ms);
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(sorted(take(heard)), (Lines{link(kUser, kUser, QVL_RESTART_CFM_LINK_DOWN),
                                        link(kNetwork, kNetwork, QVL_RESTART_CFM_LINK_DOWN)}));
  const uint16_t down = QVL_Q931_EVENT_DOWN;
  EXPECT_EQ(sorted(take(problems)),
            (Lines{q931Alarm(QVL_CATEGORY_INTERFACE, down, QVL_Q931_CAUSE_INTERFACE, kUser),
                   q931Alarm(QVL_CATEGORY_INTERFACE, down, QVL_Q931_CAUSE_INTERFACE, kNetwork),
                   q931Alarm(QVL_CATEGORY_INTERFACE, QVL_Q931_EVENT_LINK_RELEASED, 0, kUser)}));

  bind.open();
  waitUntilIdle();
  EXPECT_EQ(bySpan(take(frames)), bySpan(Lines{"1: 02 01 7F", "0: 02 01 73"}));
  EXPECT_EQ(sorted(take(heard)), (Lines{link(kUser, kUser, QVL_RESTART_CFM_LINK_UP),
                                        link(kNetwork, kNetwork, QVL_RESTART_CFM_LINK_UP)}));
  EXPECT_EQ(sorted(take(problems)), (Lines{linkUpAlarm(kUser), linkUpAlarm(kNetwork)}));
  advanceTime(5s);
  EXPECT_EQ(take(frames), Lines{});
  EXPECT_EQ(take(heard), Lines{});
  EXPECT_EQ(take(problems), Lines{});
  EXPECT_EQ(takeErrorCodes(), std::vector<int>{});
}

}  // namespace
}  // namespace qvl::test
