// A basic-rate host written from the host guide and the public headers alone: the user side's
// terminals on span 0 and the network side on span 1, looped, each side's bus with two CES and
// automatic TEIs. Its own callbacks, records and waits, and no test host; time is virtual.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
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

constexpr int16_t kUser = 0;     // span, Q.921 link, Q.931 interface and SAPs of the terminals
constexpr int16_t kNetwork = 1;  // and of the network side

// ---- What each side's host hears: each callback leaves a line, under a lock ----

struct Side {
  Lines frames;    // each frame that the side's span transmits
  Lines heard;     // its call-control callbacks
  Lines problems;  // its Q.931 alarms
};

std::mutex heardLock;
Side sides[2];
Lines errors;  // errors logged and critical errors, of either side
bool lineCut = false;

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
  char text[200];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

// One string of the pieces, built once: a frame written as its address and its octets.
template <typename... Pieces>
std::string cat(const Pieces&... pieces) {
  std::string joined;
  (joined += ... += pieces);
  return joined;
}

void note(Lines Side::* lines, uint16_t side, std::string line) {
  const std::lock_guard guard(heardLock);
  (sides[side % 2].*lines).push_back(std::move(line));
}

Lines take(Lines Side::* lines, int16_t side) {
  const std::lock_guard guard(heardLock);
  return std::exchange(sides[side].*lines, {});
}

// A TEI management frame (SAPI 63) has a random reference, which goes as "?? ??".
std::string hexOf(const uint8_t* octets, uint32_t length) {
  const bool teiManagement = length >= 6 && (octets[0] >> 2) == QVL_Q921_SAPI_MANAGEMENT;
  std::string text;
  for (uint32_t i = 0; i < length; ++i) {
    const bool reference = teiManagement && (i == 4 || i == 5);
    text += reference ? "??" : format("%02X", octets[i]);
    if (i + 1 < length) text += ' ';
  }
  return text;
}

std::string causeOf(const IeCause& cause) {
  return cause.eh.pres && cause.causeVal.pres ? std::to_string(cause.causeVal.val) : "none";
}

std::string textOf(const TknStr136& string) {
  return string.pres ? std::string(reinterpret_cast<const char*>(string.val), string.len) : "";
}

int16_t onTransmit(uint16_t span, qvl_l1_frame* frame) {
  note(&Side::frames, span, hexOf(frame->data, frame->len));
  {
    const std::lock_guard guard(heardLock);
    if (lineCut) return 0;
  }
  qvl_l1_frame copy = *frame;
  qvl_isdn_data_ind(static_cast<int16_t>(span ^ 1), &copy);
  return 0;
}

int16_t onLineCommand(uint16_t /*span*/, qvl_l1_cntrl* command) {
  if (command->cmd != QVL_L1_CMD_READ_STATE) return 0;
  const std::lock_guard guard(heardLock);
  command->value = lineCut ? 0 : 1;
  return 0;
}

void onIncoming(uint16_t sap, uint32_t own, uint32_t call, ConEvnt* /*event*/, int16_t dChan,
                uint8_t ces) {
  note(&Side::heard, sap, format("cc_con_ind call %u/%u dChan %d ces %u", own, call, dChan, ces));
}

void onProgress(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* event, uint8_t type,
                int16_t dChan, uint8_t ces) {
  std::string line =
      format("cc_cnst_ind call %u/%u type %u dChan %d ces %u", own, call, type, dChan, ces);
  if (event->spid.eh.pres) line += " spid " + textOf(event->spid.spid);
  if (event->endPointId.eh.pres) {
    line += format(" usid %u tid %u", event->endPointId.usid.val, event->endPointId.tid.val);
  }
  note(&Side::heard, sap, line);
}

void onConnect(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* /*event*/, int16_t dChan,
               uint8_t ces) {
  note(&Side::heard, sap, format("cc_con_cfm call %u/%u dChan %d ces %u", own, call, dChan, ces));
}

void onDisconnect(uint16_t sap, uint32_t own, uint32_t call, DiscEvnt* event) {
  note(&Side::heard, sap,
       format("cc_disc_ind call %u/%u cause %s", own, call, causeOf(event->cause[0]).c_str()));
}

void onRelease(uint16_t sap, uint32_t own, uint32_t call, RelEvnt* event) {
  note(&Side::heard, sap,
       format("cc_rel_ind call %u/%u cause %s", own, call, causeOf(event->cause[0]).c_str()));
}

void onStatus(uint16_t sap, uint32_t own, uint32_t call, StaEvnt* event) {
  const IeCallState& state = event->callState;
  const std::string stateText =
      state.eh.pres && state.callState.pres ? std::to_string(state.callState.val) : "none";
  note(&Side::heard, sap,
       format("cc_sta_cfm call %u/%u cause %s state %s", own, call,
              causeOf(event->cause[0]).c_str(), stateText.c_str()));
}

void onRestart(uint16_t sap, RstEvnt* /*event*/, int16_t dChan, uint8_t ces, uint8_t type) {
  note(&Side::heard, sap, format("cc_rst_cfm dChan %d ces %u type %u", dChan, ces, type));
}

void onQ931Alarm(InMngmt* report) {
  const InStaInd& alarm = report->body.usta;
  note(&Side::problems, static_cast<uint16_t>(alarm.alarmVal),
       format("q931 alarm %u/%u/%u", alarm.alarm.category, alarm.alarm.event, alarm.alarm.cause));
}

[[gnu::format(printf, 2, 3)]] void onLog(int level, const char* pattern, ...) {
  if (level < QVL_LOG_ERROR) return;
  char text[200];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  const std::lock_guard guard(heardLock);
  errors.push_back(std::string("log ") + text);
}

void onCriticalError(const char* text) {
  const std::lock_guard guard(heardLock);
  errors.push_back(std::string("critical ") + text);
}

constexpr qvl_isdn_callbacks kCallbacks = {
    .cc_con_ind = onIncoming,
    .cc_con_cfm = onConnect,
    .cc_cnst_ind = onProgress,
    .cc_disc_ind = onDisconnect,
    .cc_rel_ind = onRelease,
    .cc_sta_cfm = onStatus,
    .cc_rst_cfm = onRestart,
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

// ---- The bring-up, as the guide has it; everything posted ----

constexpr int16_t kSecond = 10;  // ticks of 100 ms
constexpr int16_t kTerminals = 2;
constexpr Pst kToManager{.dstEnt = ENT_SM};

TmrCfg seconds(int count) { return {.enb = 1, .val = static_cast<uint16_t>(count * kSecond)}; }

Pst address(MngmtHdr& header, uint8_t layer, uint8_t type, int16_t element) {
  header.msgType = type;
  header.entId.ent = layer;
  header.elmId.elmnt = element;
  return {.dstEnt = layer, .srcEnt = ENT_SM};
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

uint16_t controlQ931(int16_t element, InCntrl body) {
  InMngmt request{.body = {.cntrl = body}};
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, element);
  return qvl_isdn_q931_cntrl(&post, &request);
}

uint16_t configureCallControl(int16_t element, CcMngmt request) {
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_cc_config(&post, &request);
}

// LAPD's link on `span`: a bus with automatic TEIs, so a SAPI-0 DLSAP with a connection for each
// terminal and a SAPI-63 DLSAP, which binds the link. The network hands out TEIs from 64 up.
void configureLapdSpan(std::vector<uint16_t>& results, int16_t span, uint8_t side,
                       int32_t teiChecks = 0) {
  results.push_back(configureQ921(QVL_ELMNT_PHY_LINK, BdCfg{.phyLnk = {.lnkNmb = span,
                                                                       .intfType = side,
                                                                       .sabmAllowed = 1,
                                                                       .maxOutFrms = 16,
                                                                       .txHiWat = 32,
                                                                       .txLoWat = 8,
                                                                       .nmbBndRetry = 2,
                                                                       .bndTmr = kSecond,
                                                                       .conTmr = kSecond,
                                                                       .t201 = kSecond,
                                                                       .t202 = kSecond,
                                                                       .teiAudTmr = teiChecks,
                                                                       .n202 = 3,
                                                                       .lowDynTei = 64,
                                                                       .conAtBnd = 1,
                                                                       .dstEnt = ENT_L1}}));
  BdDlSapCfg signalling{.lnkNmb = span,
                        .sapi = QVL_Q921_SAPI_CALL_CONTROL,
                        .n201 = 260,
                        .k = 1,
                        .n200 = 3,
                        .congTmr = 30 * kSecond,
                        .t200 = kSecond,
                        .t203 = 10 * kSecond,
                        .modulus = QVL_Q921_MODULUS_128,
                        .autoTei = 1,
                        .nmbCes = kTerminals};
  if (side == QVL_Q921_SIDE_NETWORK) signalling.tei[1] = 65, signalling.tei[0] = 64;
  results.push_back(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = signalling}));
  BdDlSapCfg management = signalling;
  management.sapi = QVL_Q921_SAPI_MANAGEMENT;
  management.autoTei = 0;
  management.nmbCes = 1;
  management.tei[0] = QVL_Q921_TEI_BROADCAST;
  results.push_back(configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = management}));
}

InDlSapCfg busInterface(int16_t id, int16_t side, int16_t variant) {
  return {.suId = id,
          .spId = id,
          .swtch = variant,
          .intfType = side,
          .bcastOffer = QVL_Q931_POINT_TO_MULTIPOINT,
          .nmbRstRetry = 2,
          .fixTSap = 1,
          .tSapId = static_cast<uint8_t>(id),
          .sndConnAck = side == QVL_Q931_SIDE_USER,
          .relMsg = 1,
          .firstChan = 1,
          .nmbChan = 2,
          .nmbCes = kTerminals,
          .callRefLen = QVL_Q931_CALL_REF_BASIC_RATE,
          .t303 = seconds(4),
          .t305 = seconds(30),
          .t308 = seconds(4),
          .t310 = seconds(30),
          .tBcast = seconds(6),
          .t313 = seconds(4),
          .t316 = seconds(120),
          .t322 = seconds(4),
          .tBnd = seconds(2),
          .dstEnt = ENT_LD};
}

// Steps 1 to 8 of the guide for both sides; `spid` gives each terminal "01234567" and its CES.
void bringUp(int16_t variant, int32_t teiChecks, bool spid) {
  useVirtualTime();
  qvl_isdn_init(&kCallbacks);
  std::vector<uint16_t> results;
  results.push_back(
      configurePhysical(QVL_ELMNT_GENERAL, {.body = {.cfg = {.gen = {.nmbSpans = 1}}}}));
  for (const int16_t span : {kUser, kNetwork}) {
    results.push_back(
        configurePhysical(QVL_L1_ELMNT_SPAN_CFG, {.body = {.cfg = {.span = {.spanId = span}}}}));
  }
  // Each link: a connection for each terminal, and one for TEI management.
  results.push_back(configureQ921(QVL_ELMNT_GENERAL, BdCfg{.gen = {.nmbLnks = 2,
                                                                   .nmbMptLnks = 2,
                                                                   .nmbDlcs = 2 * (kTerminals + 1),
                                                                   .nmbTeiLsts = 1,
                                                                   .memLoThr = 1,
                                                                   .memUpThr = 2,
                                                                   .tmrRes = 10,
                                                                   .lmPst = kToManager}}));
  configureLapdSpan(results, kUser, QVL_Q921_SIDE_USER);
  configureLapdSpan(results, kNetwork, QVL_Q921_SIDE_NETWORK, teiChecks);

  results.push_back(configureQ931(QVL_ELMNT_GENERAL, InCfg{.gen = {.nmbSaps = 2,
                                                                   .nmbLnks = 2,
                                                                   .nmbSigIntf = 2,
                                                                   .nmbCes = kTerminals,
                                                                   .nmbCalls = 16,
                                                                   .nmbBChans = 4,
                                                                   .nmbBearProf = 1,
                                                                   .resThr = 2,
                                                                   .tmrRes = 10,
                                                                   .lmPst = kToManager}}));
  for (const int16_t id : {kUser, kNetwork}) {
    results.push_back(configureQ931(QVL_ELMNT_SAP, InCfg{.tSap = {.spId = id, .swtch = variant}}));
  }
  for (const int16_t id : {kUser, kNetwork}) {
    const int16_t side = id == kUser ? QVL_Q931_SIDE_USER : QVL_Q931_SIDE_NETWORK;
    results.push_back(
        configureQ931(QVL_ELMNT_DLSAP, InCfg{.dlSap = busInterface(id, side, variant)}));
    for (uint8_t ces = 0; ces < kTerminals; ++ces) {
      InDlcCfg link{.suId = id,
                    .ces = ces,
                    .rptLnk = 1,
                    .tCon = seconds(20),
                    .tDiscRetry = seconds(2),
                    .tSpid = seconds(3)};
      if (spid) {
        const std::string digits = format("0123456%u", ces);
        link.spid.pres = QVL_PRESENT;
        link.spid.len = static_cast<uint8_t>(digits.size());
        std::memcpy(link.spid.val, digits.data(), digits.size());
      }
      results.push_back(configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = link}));
    }
  }
  results.push_back(configureCallControl(QVL_ELMNT_GENERAL, {}));
  for (const int16_t id : {kUser, kNetwork}) {
    results.push_back(configureCallControl(
        QVL_ELMNT_SAP, {.body = {.cfg = {.sap = {.suId = id,
                                                 .spId = id,
                                                 .pst = {.dstEnt = ENT_IN, .srcEnt = ENT_CC}}}}}));
    CcMngmt bind{.body = {.cntrl = {.action = QVL_ACTION_BIND,
                                    .subAction = QVL_SUBACTION_ELEMENT,
                                    .sapId = static_cast<uint8_t>(id)}}};
    Pst post = address(bind.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
    results.push_back(qvl_isdn_cc_cntrl(&post, &bind));
  }
  // Step 7 finds the links bound by their SAPI-63 DLSAPs; step 8 binds Q.931.
  waitUntilIdle();
  results.push_back(
      controlQ931(QVL_Q931_ELMNT_ALL_SAPS,
                  InCntrl{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT}));
  waitUntilIdle();
  EXPECT_EQ(results, std::vector<uint16_t>(results.size(), QVL_STATUS_OK));
}

// ---- Calls, as the headers have it ----

TknU8 token(uint8_t value) { return {.pres = QVL_PRESENT, .val = value}; }

IeCause normalClearing() {
  return {.eh = {.pres = QVL_PRESENT},
          .location = token(QVL_LOCATION_USER),
          .codingStd = token(QVL_CODING_ITU),
          .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
}

// Speech, A-law, 64 kbit/s in circuit mode.
IeBearCap speechAlaw() {
  return {.eh = {.pres = QVL_PRESENT},
          .infoXferCap = token(QVL_CAPABILITY_SPEECH),
          .codingStd = token(QVL_CODING_ITU),
          .infoXferRate = token(QVL_RATE_64K),
          .xferMode = token(QVL_MODE_CIRCUIT),
          .l1Ident = token(QVL_LAYER_1_IDENT),
          .usrL1Prot = token(QVL_L1_PROTOCOL_G711_ALAW)};
}

// A terminal's speech call to 5551234 on whichever B channel is free.
void placeCall(uint32_t own, uint8_t ces) {
  ConEvnt setup{};
  setup.sndCmplt.eh.pres = QVL_PRESENT;
  setup.bearCap[0] = speechAlaw();
  setup.chnlId = {.eh = {.pres = QVL_PRESENT},
                  .infoChanSel = token(QVL_CHAN_SEL_ANY),
                  .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
                  .prefExc = token(QVL_CHAN_PREFERRED),
                  .intType = token(QVL_INT_TYPE_BASIC),
                  .intIdentPres = token(QVL_INT_ID_IMPLICIT)};
  setup.calledNmb = {.eh = {.pres = QVL_PRESENT},
                     .nmbPlanId = token(QVL_PLAN_ISDN),
                     .typeNmb = token(QVL_NUMBER_UNKNOWN),
                     .nmbDigits = {.pres = QVL_PRESENT, .len = 7}};
  std::memcpy(setup.calledNmb.nmbDigits.val, "5551234", 7);
  EXPECT_EQ(qvl_isdn_con_request(kUser, own, &setup, kUser, ces), QVL_ISDN_SENT);
  waitUntilIdle();
}

// The network's host answers its call spInstId on `ces` with CALL PROCEEDING and CONNECT.
void answer(uint32_t call, uint8_t ces, bool signal) {
  CnStEvnt progress{};
  EXPECT_EQ(
      qvl_isdn_con_status(kNetwork, 9, call, &progress, QVL_MSG_CALL_PROCEEDING, kNetwork, ces),
      QVL_ISDN_SENT);
  waitUntilIdle();
  CnStEvnt connect{};
  if (signal) connect.signal = {.eh = {.pres = QVL_PRESENT}, .sigVal = token(QVL_SIGNAL_TONES_OFF)};
  EXPECT_EQ(qvl_isdn_con_response(kNetwork, 9, call, &connect, kNetwork, ces), QVL_ISDN_SENT);
  waitUntilIdle();
}

// Then the terminal's host clears the call (its spInstId the same, as both sides number from 1),
// and the network's host releases it.
void answerAndClear(uint32_t terminalCall, uint32_t call, uint8_t ces, bool signal) {
  answer(call, ces, signal);
  DiscEvnt disconnect{};
  disconnect.cause[0] = normalClearing();
  EXPECT_EQ(qvl_isdn_disc_request(kUser, terminalCall, call, &disconnect), QVL_ISDN_SENT);
  waitUntilIdle();
  RelEvnt release{};
  release.cause[0] = normalClearing();
  EXPECT_EQ(qvl_isdn_release_request(kNetwork, 9, call, &release), QVL_ISDN_SENT);
  waitUntilIdle();
}

uint16_t controlDataLink(uint8_t action, uint8_t ces, int16_t side = kUser) {
  return controlQ931(QVL_ELMNT_DLSAP, InCntrl{.action = action,
                                              .subAction = QVL_SUBACTION_ELEMENT,
                                              .sapId = static_cast<uint8_t>(side),
                                              .ces = ces});
}

// What each side transmitted, heard and raised since the last look, in order.
void expectSide(int16_t side, const Lines& frames, const Lines& heard, const Lines& problems) {
  EXPECT_EQ(take(&Side::frames, side), frames) << "frames of side " << side;
  EXPECT_EQ(take(&Side::heard, side), heard) << "callbacks of side " << side;
  EXPECT_EQ(take(&Side::problems, side), problems) << "alarms of side " << side;
}

void setLine(bool up) {
  {
    const std::lock_guard guard(heardLock);
    lineCut = !up;
  }
  qvl_l1_event event{up ? uint32_t{QVL_L1EVENT_ALARM_OFF} : uint32_t{QVL_L1EVENT_ALARM_ON}};
  qvl_isdn_event_ind(kUser, &event);
  qvl_isdn_event_ind(kNetwork, &event);
  waitUntilIdle();
}

// The network's host gives the terminal on `ces` its Endpoint identifier, USID 1 and a TID.
void giveIdentifier(uint8_t ces, uint8_t tid = 1) {
  CnStEvnt information{};
  information.endPointId = {.eh = {.pres = QVL_PRESENT},
                            .usid = token(1),
                            .tid = token(tid),
                            .interp = token(QVL_ENDPOINT_MATCHING)};
  EXPECT_EQ(qvl_isdn_con_status(kNetwork, 0, 0, &information, QVL_MSG_INFORMATION, kNetwork, ces),
            QVL_ISDN_SENT);
  waitUntilIdle();
}

const std::string kUp = "q931 alarm 2/260/285";    // INTERFACE, UP, INTERFACE
const std::string kDown = "q931 alarm 2/261/285";  // INTERFACE, DOWN, INTERFACE
// PROTOCOL, UNEXPECTED, EVENT_IGNORED: the network side takes no CONNECT ACKNOWLEDGE.
const std::string kAckIgnored = "q931 alarm 1/4/276";

}  // namespace

// Two terminals on one bus: an interface and a SAPI-0 DLSAP of two CES on the user side. Nothing
// is established at bring-up; each terminal's first call asks for a TEI (64, then 65), establishes
// its link and is set up and cleared. Both TEIs answer the network's check in one frame. The host
// then takes terminal 1 away: its link is released, the network reports the CES down, and the
// deleted data link takes no call; but Q.921 keeps TEI 65, which still answers the checks.
TEST(BasicRateHost, TwoTerminalsOnOneBusEachCallAndOneIsTakenAway) {
  bringUp(QVL_Q931_VARIANT_14, 3 * kSecond, false);
  expectSide(kUser, {}, {}, {});
  expectSide(kNetwork, {}, {}, {});

  // Each terminal: TEI request (Ai 127) and assignment, SABME and UA, then its SETUP: Sending
  // complete, speech A-law, B1 preferred, 5551234. The network answers CALL PROCEEDING (B1
  // exclusive) and CONNECT; DISCONNECT, RELEASE and RELEASE COMPLETE with normal clearing.
  for (const uint8_t ces : {uint8_t{0}, uint8_t{1}}) {
    const std::string tei = ces == 0 ? "81" : "83";  // TEI 64 or 65, EA 1
    placeCall(10U + ces, ces);
    answerAndClear(10U + ces, ces + 1U, ces, false);
    const std::string a = "00 " + tei;  // a user's command, a network's response
    const std::string b = "02 " + tei;  // a network's command, a user's response
    const uint32_t call = ces + 1U;
    expectSide(
        kUser,
        {"FC FF 03 0F ?? ?? 01 FF", a + " 7F",
         a + " 00 00 08 01 01 05 A1 04 03 80 90 A3 18 01 81 70 08 81 35 35 35 31 32 33 34",
         b + " 01 02", b + " 01 04", a + " 02 04 08 01 01 0F", a + " 04 04 08 01 01 45 08 02 80 90",
         b + " 01 06", a + " 06 06 08 01 01 5A 08 02 80 90"},
        {format("cc_rst_cfm dChan 0 ces %u type 0", ces),
         format("cc_cnst_ind call %u/%u type 1 dChan 0 ces %u", 10 + ces, call, ces),
         format("cc_con_cfm call %u/%u dChan 0 ces %u", 10 + ces, call, ces),
         format("cc_rel_ind call %u/%u cause 16", 10 + ces, call)},
        {kUp});
    expectSide(kNetwork,
               {"FE FF 03 0F ?? ?? 02 " + tei, a + " 73", a + " 01 02",
                b + " 00 02 08 01 81 02 18 01 89", b + " 02 02 08 01 81 07", a + " 01 04",
                a + " 01 06", b + " 04 06 08 01 81 4D 08 02 80 90", a + " 01 08"},
               {format("cc_rst_cfm dChan 1 ces %u type 0", ces),
                format("cc_con_ind call 0/%u dChan 1 ces %u", call, ces),
                format("cc_disc_ind call 9/%u cause 16", call),
                format("cc_rel_ind call 9/%u cause none", call)},
               {kUp, kAckIgnored});
  }

  // Identity check request, Ai 127; the response names TEI 64 (EA 0) and 65 (EA 1).
  const Lines check{"FE FF 03 0F ?? ?? 04 FF"};
  const Lines answer{"FC FF 03 0F ?? ?? 05 80 83"};
  advanceTime(3s);
  expectSide(kUser, answer, {}, {});
  expectSide(kNetwork, check, {}, {});

  EXPECT_EQ(controlDataLink(QVL_ACTION_DISABLE, 1), QVL_STATUS_OK);
  waitUntilIdle();
  expectSide(kUser, {"00 83 53"}, {}, {"q931 alarm 2/262/0"});  // DISC; LINK_RELEASED
  expectSide(kNetwork, {"00 83 73"}, {"cc_rst_cfm dChan 1 ces 1 type 1"}, {kDown});
  EXPECT_EQ(controlDataLink(QVL_ACTION_DELETE, 1), QVL_STATUS_OK);
  advanceTime(3s);
  expectSide(kUser, {answer[0], answer[0]}, {}, {});
  expectSide(kNetwork, {check[0], check[0]}, {}, {});

  placeCall(12, 1);
  expectSide(kUser, {}, {"cc_sta_cfm call 12/0 cause 3 state 0"}, {});
  expectSide(kNetwork, {}, {}, {});
}

// The network's host answers a terminal's call naming another CES, whose link is up and idle: the
// answer still goes to the terminal that placed the call. CALL PROCEEDING, B1 exclusive, on TEI 65
// with the reference 81 that answers the terminal's 01 on its link (N(S) 0, N(R) 1); the terminal
// acknowledges it and hears of it.
TEST(BasicRateHost, TheNetworksAnswerGoesToTheTerminalThatCalled) {
  bringUp(QVL_Q931_VARIANT_14, 0, false);
  placeCall(10, 0);
  answerAndClear(10, 1, 0, false);
  placeCall(11, 1);
  for (const int16_t side : {kUser, kNetwork}) {
    take(&Side::frames, side);
    take(&Side::heard, side);
    take(&Side::problems, side);
  }

  CnStEvnt progress{};
  EXPECT_EQ(qvl_isdn_con_status(kNetwork, 9, 2, &progress, QVL_MSG_CALL_PROCEEDING, kNetwork, 0),
            QVL_ISDN_SENT);
  waitUntilIdle();
  expectSide(kNetwork, {"02 83 00 02 08 01 81 02 18 01 89"}, {}, {});
  expectSide(kUser, {"02 83 01 02"}, {"cc_cnst_ind call 11/2 type 1 dChan 0 ces 1"}, {});
}

// A terminal holds two answered calls when its data link is disabled, by the network's host or by
// its own, with LAPD's window k 1 on both sides. The disabling side sends each RELEASE COMPLETE
// (cause 41, temporary failure) once the other has acknowledged the one before, and only then its
// DISC, so both hosts hear both calls end. Where LAPD discarded the second RELEASE COMPLETE with
// its queue at the release request, the other side kept that call, which the loss of a link leaves
// standing in the active state.
class DisabledLink : public ::testing::TestWithParam<int16_t> {};

TEST_P(DisabledLink, ClearsBothOfItsTerminalsCallsOnBothSides) {
  struct Row {
    int16_t disabling;
    Lines userFrames, networkFrames, userHeard, networkHeard, userProblems, networkProblems;
  };
  const std::string checkRequest = "FE FF 03 0F ?? ?? 04 81";   // identity check request, Ai 64
  const std::string checkResponse = "FC FF 03 0F ?? ?? 05 81";  // identity check response, Ai 64
  const std::string released = "q931 alarm 2/262/0";            // INTERFACE, LINK_RELEASED, NONE
  const Row rows[] = {
      {.disabling = kNetwork,
       .userFrames = {"02 81 01 0A", "02 81 01 0C", "02 81 73", checkResponse},  // RR, RR, UA
       // I, N(S) 4 and 5: RELEASE COMPLETE, references 81 and 82, the network's cause; DISC, P=1
       .networkFrames = {"02 81 08 08 08 01 81 5A 08 02 82 A9",
                         "02 81 0A 08 08 01 82 5A 08 02 82 A9", "02 81 53", checkRequest},
       .userHeard = {"cc_rel_ind call 10/1 cause 41", "cc_rel_ind call 11/2 cause 41",
                     "cc_rst_cfm dChan 0 ces 0 type 1"},
       .networkHeard = {"cc_rel_ind call 9/1 cause 41", "cc_rel_ind call 9/2 cause 41"},
       .userProblems = {kDown},
       .networkProblems = {released}},
      {.disabling = kUser,
       // I, N(S) 4 and 5: RELEASE COMPLETE, references 01 and 02, the user's cause; DISC, P=1
       .userFrames = {"00 81 08 08 08 01 01 5A 08 02 80 A9", "00 81 0A 08 08 01 02 5A 08 02 80 A9",
                      "00 81 53", checkResponse},
       .networkFrames = {"00 81 01 0A", "00 81 01 0C", "00 81 73", checkRequest},  // RR, RR, UA
       .userHeard = {"cc_rel_ind call 10/1 cause 41", "cc_rel_ind call 11/2 cause 41"},
       .networkHeard = {"cc_rel_ind call 9/1 cause 41", "cc_rel_ind call 9/2 cause 41",
                        "cc_rst_cfm dChan 1 ces 0 type 1"},
       .userProblems = {released},
       .networkProblems = {kDown}},
  };
  const Row& row = rows[GetParam() == kNetwork ? 0 : 1];
  bringUp(QVL_Q931_VARIANT_14, 0, false);
  placeCall(10, 0);
  placeCall(11, 0);
  // I, N(S) 0 and 1: SETUP, references 01 and 02, B1 and B2 preferred; each acknowledged
  const std::string setup = " 05 A1 04 03 80 90 A3 18 01 8";
  const std::string number = " 70 08 81 35 35 35 31 32 33 34";
  expectSide(kUser,
             {"FC FF 03 0F ?? ?? 01 FF", "00 81 7F", "00 81 00 00 08 01 01" + setup + "1" + number,
              "00 81 02 00 08 01 02" + setup + "2" + number},
             {"cc_rst_cfm dChan 0 ces 0 type 0"}, {kUp});
  expectSide(kNetwork, {"FE FF 03 0F ?? ?? 02 81", "00 81 73", "00 81 01 02", "00 81 01 04"},
             {"cc_rst_cfm dChan 1 ces 0 type 0", "cc_con_ind call 0/1 dChan 1 ces 0",
              "cc_con_ind call 0/2 dChan 1 ces 0"},
             {kUp});
  // Each answered: CALL PROCEEDING (B1, then B2 exclusive) and CONNECT, which the terminal
  // acknowledges, window by window, with CONNECT ACKNOWLEDGE.
  answer(1, 0, false);
  answer(2, 0, false);
  expectSide(kUser,
             {"02 81 01 02", "02 81 01 04", "00 81 04 04 08 01 01 0F", "02 81 01 06", "02 81 01 08",
              "00 81 06 08 08 01 02 0F"},
             {"cc_cnst_ind call 10/1 type 1 dChan 0 ces 0", "cc_con_cfm call 10/1 dChan 0 ces 0",
              "cc_cnst_ind call 11/2 type 1 dChan 0 ces 0", "cc_con_cfm call 11/2 dChan 0 ces 0"},
             {});
  expectSide(kNetwork,
             {"02 81 00 04 08 01 81 02 18 01 89", "02 81 02 04 08 01 81 07", "00 81 01 06",
              "02 81 04 06 08 01 82 02 18 01 8A", "02 81 06 06 08 01 82 07", "00 81 01 08"},
             {}, {kAckIgnored, kAckIgnored});

  EXPECT_EQ(controlDataLink(QVL_ACTION_DISABLE, 0, row.disabling), QVL_STATUS_OK);
  waitUntilIdle();
  expectSide(kUser, row.userFrames, row.userHeard, row.userProblems);
  expectSide(kNetwork, row.networkFrames, row.networkHeard, row.networkProblems);
  const std::lock_guard guard(heardLock);
  EXPECT_EQ(errors, Lines{});
}

INSTANTIATE_TEST_SUITE_P(BasicRateHost, DisabledLink, ::testing::Values(kNetwork, kUser),
                         [](const ::testing::TestParamInfo<int16_t>& row) {
                           return row.param == kNetwork ? "ByTheNetwork" : "ByTheTerminal";
                         });

// A terminal of variant 5 on a bus, and the network's host, which answers its SPID. The call
// placed at bring-up brings up the link, which carries the SPID; the SETUP waits for the Endpoint
// identifier. The line's loss undoes the initialisation. Back on the line, the terminal takes
// another TEI, which the network side counts as CES 1, and its next call repeats the SPID road.
TEST(BasicRateHost, AVariant5TerminalCallsOnceItHasItsIdentifierAfterEachLink) {
  bringUp(QVL_Q931_VARIANT_5, 0, true);
  // INFORMATION on the dummy call reference with the SPID "01234560", and the network's with
  // the Endpoint identifier, USID 1 and TID 1. Variant 5's SETUP has no Sending complete.
  const std::string spid = "00 00 08 00 7B 3A 08 30 31 32 33 34 35 36 30";
  const std::string identifier = "00 02 08 00 7B 3B 02 81 81";
  const std::string setupElements = " 05 04 03 80 90 A3 18 01 81 70 08 81 35 35 35 31 32 33 34";
  for (const uint8_t networkCes : {uint8_t{0}, uint8_t{1}}) {
    const std::string tei = networkCes == 0 ? "81" : "83";
    const std::string a = "00 " + tei;
    const std::string b = "02 " + tei;
    const uint32_t call = networkCes + 1U;
    placeCall(10U + networkCes, 0);
    expectSide(kUser, {"FC FF 03 0F ?? ?? 01 FF", cat(a, " 7F"), cat(a, " ", spid)},
               {"cc_rst_cfm dChan 0 ces 0 type 0"}, {kUp});
    expectSide(kNetwork, {cat("FE FF 03 0F ?? ?? 02 ", tei), cat(a, " 73"), cat(a, " 01 02")},
               {format("cc_rst_cfm dChan 1 ces %u type 0", networkCes),
                format("cc_cnst_ind call 0/0 type 18 dChan 1 ces %u spid 01234560", networkCes)},
               {kUp});

    giveIdentifier(networkCes);
    const std::string ref = format("%02X", call);
    expectSide(kUser, {cat(b, " 01 02"), cat(a, " 02 02 08 01 ", ref, setupElements)},
               {"cc_cnst_ind call 0/0 type 18 dChan 0 ces 0 usid 1 tid 1"}, {});
    expectSide(kNetwork, {cat(b, " ", identifier), cat(a, " 01 04")},
               {format("cc_con_ind call 0/%u dChan 1 ces %u", call, networkCes)}, {});

    // The network's CONNECT carries Signal: tones off.
    answerAndClear(10U + networkCes, call, networkCes, true);
    expectSide(kUser,
               {cat(b, " 01 04"), cat(b, " 01 06"), cat(a, " 04 06 08 01 ", ref, " 0F"),
                cat(a, " 06 06 08 01 ", ref, " 45 08 02 80 90"), cat(b, " 01 08"),
                cat(a, " 08 08 08 01 ", ref, " 5A 08 02 80 90")},
               {format("cc_cnst_ind call %u/%u type 1 dChan 0 ces 0", 10 + networkCes, call),
                format("cc_con_cfm call %u/%u dChan 0 ces 0", 10 + networkCes, call),
                format("cc_rel_ind call %u/%u cause 16", 10 + networkCes, call)},
               {});
    const std::string netRef = format("%02X", 0x80 | call);
    expectSide(kNetwork,
               {cat(b, " 02 04 08 01 ", netRef, " 02 18 01 89"),
                cat(b, " 04 04 08 01 ", netRef, " 07 34 01 3F"), cat(a, " 01 06"), cat(a, " 01 08"),
                cat(b, " 06 08 08 01 ", netRef, " 4D 08 02 80 90"), cat(a, " 01 0A")},
               {format("cc_disc_ind call 9/%u cause 16", call),
                format("cc_rel_ind call 9/%u cause none", call)},
               {kAckIgnored});
    if (networkCes == 1) break;

    // The loss undoes the initialisation (INTERNAL, UNEXPECTED, ENDPOINT_INIT_FAILED). The
    // network reports both its CES down; the terminal has given its TEI up, so the network's
    // check when the line returns goes unanswered.
    setLine(false);
    expectSide(kUser, {}, {"cc_rst_cfm dChan 0 ces 0 type 1"}, {"q931 alarm 3/4/268", kDown});
    expectSide(kNetwork, {}, {"cc_rst_cfm dChan 1 ces 0 type 1", "cc_rst_cfm dChan 1 ces 1 type 1"},
               {kDown, kDown});
    advanceTime(2s);
    setLine(true);
    expectSide(kUser, {}, {}, {});
    expectSide(kNetwork, {"FE FF 03 0F ?? ?? 04 FF"}, {}, {});
  }
  const std::lock_guard guard(heardLock);
  EXPECT_EQ(errors, Lines{});
}

// The hosts of two terminals of variant 5 on a bus initialise them at bring-up, before any call:
// INFORMATION on the dummy call reference, without elements, for each CES. On a data link that is
// down it is not sent; it asks for the link, whose establishment carries the SPID. The network's
// host gives the terminals USID 1 with TID 1 and 2. An offer to all terminals that names TID 2 then
// reaches terminal 2's host alone. Without this, terminal 2 had no identifiers when the offer came,
// and its host never heard of it.
TEST(BasicRateHost, Variant5TerminalsInitialisedAtBringUpAreOfferedCallsByTheirEndpoint) {
  bringUp(QVL_Q931_VARIANT_5, 0, true);
  for (const uint8_t ces : {uint8_t{0}, uint8_t{1}}) {
    const std::string a = ces == 0 ? "00 81" : "00 83";  // TEI 64 or 65
    const std::string b = ces == 0 ? "02 81" : "02 83";
    CnStEvnt nothing{};
    EXPECT_EQ(qvl_isdn_con_status(kUser, 0, 0, &nothing, QVL_MSG_INFORMATION, kUser, ces),
              QVL_ISDN_SENT);
    waitUntilIdle();
    // TEI request and assignment, SABME and UA, then INFORMATION with the SPID "0123456" and the
    // CES's digit.
    expectSide(kUser,
               {"FC FF 03 0F ?? ?? 01 FF", a + " 7F",
                a + format(" 00 00 08 00 7B 3A 08 30 31 32 33 34 35 36 3%u", ces)},
               {format("cc_rst_cfm dChan 0 ces %u type 0", ces)}, {kUp});
    expectSide(kNetwork, {"FE FF 03 0F ?? ?? 02 " + a.substr(3), a + " 73", a + " 01 02"},
               {format("cc_rst_cfm dChan 1 ces %u type 0", ces),
                format("cc_cnst_ind call 0/0 type 18 dChan 1 ces %u spid 0123456%u", ces, ces)},
               {kUp});
    // INFORMATION with the Endpoint identifier: USID 1, TID 1 or 2, each with octet 3's bit 8.
    giveIdentifier(ces, ces + 1);
    expectSide(kUser, {b + " 01 02"},
               {format("cc_cnst_ind call 0/0 type 18 dChan 0 ces %u usid 1 tid %u", ces, ces + 1)},
               {});
    expectSide(kNetwork, {b + format(" 00 02 08 00 7B 3B 02 81 8%u", ces + 1)}, {}, {});
  }

  // The offer, in a UI frame to TEI 127: speech A-law, B1 exclusive, Signal "alerting on, pattern
  // 0" and the Endpoint identifier of terminal 2.
  ConEvnt setup{};
  setup.bearCap[0] = speechAlaw();
  setup.chnlId = {.eh = {.pres = QVL_PRESENT},
                  .infoChanSel = token(QVL_CHAN_SEL_B1),
                  .dChanInd = token(QVL_CHAN_NOT_D_CHANNEL),
                  .prefExc = token(QVL_CHAN_EXCLUSIVE),
                  .intType = token(QVL_INT_TYPE_BASIC),
                  .intIdentPres = token(QVL_INT_ID_IMPLICIT)};
  setup.signal = {.eh = {.pres = QVL_PRESENT}, .sigVal = token(QVL_SIGNAL_ALERTING_0)};
  setup.endPointId = {.eh = {.pres = QVL_PRESENT},
                      .usid = token(1),
                      .tid = token(2),
                      .interp = token(QVL_ENDPOINT_MATCHING)};
  EXPECT_EQ(qvl_isdn_con_request(kNetwork, 30, &setup, kNetwork, QVL_Q921_CES_BROADCAST),
            QVL_ISDN_SENT);
  waitUntilIdle();
  expectSide(kNetwork, {"02 FF 03 08 01 01 05 04 03 80 90 A3 18 01 89 34 01 40 3B 02 81 82"}, {},
             {});
  expectSide(kUser, {}, {"cc_con_ind call 0/1 dChan 0 ces 1"}, {});
  const std::lock_guard guard(heardLock);
  EXPECT_EQ(errors, Lines{});
}

}  // namespace qvl::test
