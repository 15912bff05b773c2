// Three terminals on one basic-rate bus, each a device of its own: a span, a Q.921 link and a
// user-side interface for each, facing the network side on span 0, written from the host guide and
// the public headers alone, but for the seed of the random numbers. The bus carries what the
// network sends to every terminal, and what a terminal sends to the network. Time is virtual, so
// nothing here sleeps.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/system.h"  // seedRandom
#include "support/virtual_time.h"

namespace qvl::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr int16_t kNetwork = 0;    // span, Q.921 link, interface and call-control SAP 0
constexpr int16_t kTerminals = 3;  // terminal t on span, link and interface t, all on SAP 1
constexpr uint16_t kTerminalSap = 1;

// ---- What the hosts hear: each callback leaves a line, under a lock ----

std::mutex heardLock;
std::array<Lines, kTerminals + 1> sent;   // the frames each span transmits, in hexadecimal
std::array<Lines, kTerminals + 1> heard;  // the call-control callbacks of each interface
Lines problems;                           // critical errors and errors logged
Lines strangers;  // clearing callbacks for a terminal's call that no terminal was offered
std::array<std::atomic<bool>, kTerminals + 1> lineUp{true, false, false, false};
std::map<uint16_t, std::string> riNames;  // each Ri that a terminal asked with, by who asked
std::array<std::atomic<uint32_t>, kTerminals + 1> lastCall{};  // the spInstId each side last heard
// Clearing callbacks do not name the interface: the terminals' host tells their calls apart by id.
std::map<uint32_t, int16_t> terminalOf;

// The Ri of a TEI management frame is random, so that of an identity request, and of the network's
// answer to it, is written as the name of the request that drew it: "R2" for terminal 2's first,
// "R2'" for its second. A check response draws an Ri of its own, which may by chance be one that a
// request drew: it is written "?? ??" as any Ri not named. The network's Ri 0 stays as it is.
std::string hexOf(uint16_t span, const uint8_t* octets, uint32_t length) {
  std::string text;
  char octet[4];
  for (uint32_t i = 0; i < length; ++i) {
    std::snprintf(octet, sizeof octet, i == 0 ? "%02X" : " %02X", octets[i]);
    text += octet;
  }
  const bool management = length >= 8 && octets[0] >> 2 == 63 && octets[3] == 0x0F;
  const auto ri = static_cast<uint16_t>(octets[4] << 8 | octets[5]);
  if (!management || ri == 0) return text;
  if (span != kNetwork && octets[6] == 0x01 && !riNames.contains(ri)) {
    const std::string name = "R" + std::to_string(span);
    std::size_t asked = 0;
    for (const auto& [known, named] : riNames) asked += named.starts_with(name) ? 1 : 0;
    riNames[ri] = name + std::string(asked, '\'');
  }
  const bool ofRequest = octets[6] >= 0x01 && octets[6] <= 0x03;  // request, assigned, denied
  const auto named = ofRequest ? riNames.find(ri) : riNames.end();
  text.replace(12, 5, named == riNames.end() ? "?? ??" : named->second);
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
  return cause.eh.pres && cause.causeVal.pres ? format(" cause %u", cause.causeVal.val) : "";
}

// The bus: what the network sends reaches every terminal whose line is up, and what a terminal
// sends reaches the network, or is held back to reach it later, all at once.
bool holdingBack = false;
std::vector<qvl_l1_frame> heldBack;

int16_t onTransmit(uint16_t span, qvl_l1_frame* frame) {
  {
    const std::lock_guard guard(heardLock);
    sent[span].push_back(hexOf(span, frame->data, frame->len));
    if (span != kNetwork && holdingBack) {
      heldBack.push_back(*frame);
      return 0;
    }
  }
  if (span != kNetwork) {
    qvl_isdn_data_ind(kNetwork, frame);
    return 0;
  }
  for (int16_t terminal = 1; terminal <= kTerminals; ++terminal) {
    if (lineUp[terminal]) qvl_isdn_data_ind(terminal, frame);
  }
  return 0;
}

int16_t onLineCommand(uint16_t span, qvl_l1_cntrl* command) {
  if (command->cmd == QVL_L1_CMD_READ_STATE) command->value = lineUp[span] ? 1 : 0;
  return 0;
}

void onConnectInd(uint16_t, uint32_t own, uint32_t call, ConEvnt*, int16_t dChan, uint8_t ces) {
  lastCall[dChan] = call;
  {
    const std::lock_guard guard(heardLock);
    terminalOf[call] = dChan;
  }
  note(heard[dChan], format("cc_con_ind %u/%u ces %u", own, call, ces));
}

void onConnect(uint16_t, uint32_t own, uint32_t call, CnStEvnt*, int16_t dChan, uint8_t ces) {
  lastCall[dChan] = call;
  note(heard[dChan], format("cc_con_cfm %u/%u ces %u", own, call, ces));
}

void onProgress(uint16_t, uint32_t own, uint32_t call, CnStEvnt*, uint8_t type, int16_t dChan,
                uint8_t ces) {
  lastCall[dChan] = call;
  note(heard[dChan], format("cc_cnst_ind %u/%u type %u ces %u", own, call, type, ces));
}

// Where a clearing callback is written down.
Lines& linesOf(uint16_t sap, uint32_t call) {
  if (sap == kNetwork) return heard[kNetwork];
  const std::lock_guard guard(heardLock);
  const auto found = terminalOf.find(call);
  return found == terminalOf.end() ? strangers : heard[found->second];
}

void onDisconnect(uint16_t sap, uint32_t own, uint32_t call, DiscEvnt* event) {
  note(linesOf(sap, call),
       format("cc_disc_ind %u/%u%s", own, call, causeOf(event->cause[0]).c_str()));
}

void onRelease(uint16_t sap, uint32_t own, uint32_t call, RelEvnt* event) {
  note(linesOf(sap, call),
       format("cc_rel_ind %u/%u%s", own, call, causeOf(event->cause[0]).c_str()));
}

void onStatus(uint16_t sap, uint32_t own, uint32_t call, StaEvnt* event) {
  note(linesOf(sap, call),
       format("cc_sta_cfm %u/%u%s", own, call, causeOf(event->cause[0]).c_str()));
}

void onLink(uint16_t, RstEvnt*, int16_t dChan, uint8_t ces, uint8_t type) {
  note(heard[dChan], format("cc_rst_cfm ces %u type %u", ces, type));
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
    .cc_con_ind = onConnectInd,
    .cc_con_cfm = onConnect,
    .cc_cnst_ind = onProgress,
    .cc_disc_ind = onDisconnect,
    .cc_rel_ind = onRelease,
    .cc_sta_cfm = onStatus,
    .cc_rst_cfm = onLink,
    .log_msg = onLog,
    .critical_error = onCriticalError,
    .phy_data_req = onTransmit,
    .phy_cntrl = onLineCommand,
};

// ---- The bring-up, as the guide has it; everything posted ----

constexpr uint8_t kPool = QVL_POOL_128;
constexpr int16_t kSecond = 10;  // ticks of 100 ms
constexpr int16_t kVariant = QVL_Q931_VARIANT_14;

TmrCfg seconds(int count) { return {.enb = 1, .val = static_cast<uint16_t>(count * kSecond)}; }

Pst address(MngmtHdr& header, uint8_t layer, uint8_t type, int16_t element) {
  header.msgType = type;
  header.entId.ent = layer;
  header.elmId.elmnt = element;
  header.response.mem.pool = kPool;
  return {.dstEnt = layer, .srcEnt = ENT_SM, .pool = kPool};
}

void expectDone(uint16_t result, const char* what) { EXPECT_EQ(result, QVL_STATUS_OK) << what; }

void configurePhysical(int16_t element, L1Mngmt request) {
  Pst post = address(request.hdr, ENT_L1, QVL_MNGMT_CONFIG, element);
  expectDone(qvl_isdn_phy_config(&post, &request), "physical layer");
}

void configureQ921(int16_t element, BdCfg body) {
  BdMngmt request{.body = {.cfg = body}};
  Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONFIG, element);
  expectDone(qvl_isdn_q921_config(&post, &request), "Q.921");
}

void configureQ931(int16_t element, InCfg body) {
  InMngmt request{.body = {.cfg = body}};
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONFIG, element);
  expectDone(qvl_isdn_q931_config(&post, &request), "Q.931");
}

void configureCallControl(int16_t element, CcMngmt request) {
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONFIG, element);
  expectDone(qvl_isdn_cc_config(&post, &request), "call control");
}

// A link of the bus: the network hands out TEIs from 64 up and checks them all every `teiChecks`
// seconds; a terminal, of Q.921's variant 14, asks for its TEI as soon as its line is up.
void configureLink(int16_t span, int teiChecks) {
  const bool network = span == kNetwork;
  configurePhysical(QVL_L1_ELMNT_SPAN_CFG, L1Mngmt{.body = {.cfg = {.span = {.spanId = span}}}});
  configureQ921(QVL_ELMNT_PHY_LINK,
                BdCfg{.phyLnk = {.lnkNmb = span,
                                 .intfType = static_cast<uint8_t>(network ? QVL_Q921_SIDE_NETWORK
                                                                          : QVL_Q921_SIDE_USER),
                                 .sabmAllowed = 1,
                                 .variant = QVL_Q921_VARIANT_14,
                                 .maxOutFrms = 16,
                                 .txHiWat = 32,
                                 .txLoWat = 8,
                                 .nmbBndRetry = 2,
                                 .bndTmr = kSecond,
                                 .conTmr = kSecond,
                                 .t201 = kSecond,
                                 .t202 = 2 * kSecond,
                                 .teiAudTmr = network ? teiChecks * kSecond : 0,
                                 .n202 = 3,
                                 .lowDynTei = QVL_Q921_TEI_FIRST_AUTOMATIC,
                                 .conAtBnd = 1,
                                 .dstEnt = ENT_L1,
                                 .pool = kPool}});
  BdDlSapCfg sap{.lnkNmb = span,
                 .sapi = QVL_Q921_SAPI_CALL_CONTROL,
                 .n201 = 260,
                 .k = 1,
                 .n200 = 3,
                 .congTmr = 30 * kSecond,
                 .t200 = kSecond,
                 .t203 = 10 * kSecond,
                 .modulus = QVL_Q921_MODULUS_128,
                 .autoTei = 1,
                 .nmbCes = network ? kTerminals : int16_t{1},
                 .pool = kPool};
  for (uint8_t ces = 0; network && ces < kTerminals; ++ces) {
    sap.tei[ces] = QVL_Q921_TEI_FIRST_AUTOMATIC + ces;
  }
  configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = sap});
  configureQ921(QVL_ELMNT_DLSAP, BdCfg{.dlSap = {.lnkNmb = span,
                                                 .sapi = QVL_Q921_SAPI_MANAGEMENT,
                                                 .n201 = 260,
                                                 .k = 1,
                                                 .n200 = 3,
                                                 .t200 = kSecond,
                                                 .t203 = 10 * kSecond,
                                                 .modulus = QVL_Q921_MODULUS_128,
                                                 .nmbCes = 1,
                                                 .tei = {QVL_Q921_TEI_BROADCAST},
                                                 .pool = kPool}});
}

void configureInterface(int16_t span) {
  const bool network = span == kNetwork;
  const int16_t sap = network ? kNetwork : kTerminalSap;
  const int16_t links = network ? kTerminals : 1;
  configureQ931(QVL_ELMNT_DLSAP,
                InCfg{.dlSap = {.suId = span,
                                .spId = span,
                                .swtch = kVariant,
                                .intfType = static_cast<int16_t>(network ? QVL_Q931_SIDE_NETWORK
                                                                         : QVL_Q931_SIDE_USER),
                                .bcastOffer = QVL_Q931_POINT_TO_MULTIPOINT,
                                .fixTSap = 1,
                                .tSapId = static_cast<uint8_t>(sap),
                                .sndConnAck = 1,
                                .firstChan = 1,
                                .nmbChan = 2,
                                .nmbCes = links,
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
                                .pool = kPool}});
  for (int16_t ces = 0; ces < links; ++ces) {
    configureQ931(QVL_ELMNT_DLC, InCfg{.dlc = {.suId = span,
                                               .ces = static_cast<uint8_t>(ces),
                                               .rptLnk = 1,
                                               .tCon = seconds(2),
                                               .tDiscRetry = seconds(2)}});
  }
}

// Steps 1 to 8 of the guide for the network and the three terminals, whose lines are still down.
void bringUp(int teiChecks = 0) {
  useVirtualTime();
  qvl_isdn_init(&kCallbacks);
  configurePhysical(QVL_ELMNT_GENERAL, L1Mngmt{.body = {.cfg = {.gen = {.nmbSpans = kTerminals}}}});
  const Pst toManager{.dstEnt = ENT_SM, .pool = kPool};
  configureQ921(QVL_ELMNT_GENERAL, BdCfg{.gen = {.nmbLnks = kTerminals + 1,
                                                 .nmbMptLnks = kTerminals + 1,
                                                 .nmbDlcs = 2 * kTerminals + 4,
                                                 .nmbTeiLsts = 1,
                                                 .memLoThr = 1,
                                                 .memUpThr = 2,
                                                 .tmrRes = 10,
                                                 .lmPst = toManager}});
  configureQ931(QVL_ELMNT_GENERAL, InCfg{.gen = {.nmbSaps = 2,
                                                 .nmbLnks = kTerminals + 1,
                                                 .nmbSigIntf = kTerminals + 1,
                                                 .nmbCes = kTerminals,
                                                 .nmbCalls = 16,
                                                 .nmbBChans = 2 * (kTerminals + 1),
                                                 .resThr = 2,
                                                 .tmrRes = 10,
                                                 .lmPst = toManager}});
  configureCallControl(QVL_ELMNT_GENERAL, CcMngmt{});
  const Pst toQ931{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = kPool};
  for (int16_t sap : {kNetwork, int16_t{kTerminalSap}}) {
    configureQ931(QVL_ELMNT_SAP, InCfg{.tSap = {.spId = sap, .swtch = kVariant, .pool = kPool}});
    configureCallControl(
        QVL_ELMNT_SAP,
        CcMngmt{.body = {.cfg = {.sap = {.suId = sap, .spId = sap, .pst = toQ931}}}});
    CcMngmt request{.body = {.cntrl = {.action = QVL_ACTION_BIND,
                                       .subAction = QVL_SUBACTION_ELEMENT,
                                       .sapId = static_cast<uint8_t>(sap)}}};
    Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
    expectDone(qvl_isdn_cc_cntrl(&post, &request), "call-control bind");
  }
  for (int16_t span = kNetwork; span <= kTerminals; ++span) {
    configureLink(span, teiChecks);
    configureInterface(span);
    BdMngmt request{};
    request.body.cntrl.action = QVL_ACTION_BIND;
    request.body.cntrl.lnkNmb = span;
    Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONTROL, QVL_ELMNT_PHY_LINK);
    expectDone(qvl_isdn_q921_cntrl(&post, &request), "Q.921 bind");
  }
  InMngmt request{
      .body = {.cntrl = {.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT}}};
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, QVL_Q931_ELMNT_ALL_SAPS);
  expectDone(qvl_isdn_q931_cntrl(&post, &request), "Q.931 bind");
  waitUntilIdle();
}

// The terminals' lines come up, or go down, all at once: the bus is powered, or lost.
void setTerminalLines(bool up) {
  for (int16_t terminal = 1; terminal <= kTerminals; ++terminal) {
    lineUp[terminal] = up;
    qvl_l1_event event{.event = up ? QVL_L1EVENT_ALARM_OFF : QVL_L1EVENT_ALARM_ON};
    qvl_isdn_event_ind(terminal, &event);
  }
  waitUntilIdle();
}

// What the terminals send from now on waits on the bus, to reach the network all at once.
void holdBack() {
  const std::lock_guard guard(heardLock);
  holdingBack = true;
}

// Terminal t's line comes up, its identity request held back; with `seed` its random numbers are
// those of a device that starts with that seed.
void powerTerminal(int16_t terminal, std::optional<unsigned> seed) {
  holdBack();
  if (seed) seedRandom(*seed);
  lineUp[terminal] = true;
  qvl_l1_event event{.event = QVL_L1EVENT_ALARM_OFF};
  qvl_isdn_event_ind(terminal, &event);
  waitUntilIdle();
}

// The frames held back reach the network; with `keepHolding` what the terminals send in answer
// waits in turn, so that nothing reaches the network between two of them.
void letHeldFramesThrough(bool keepHolding = false) {
  std::vector<qvl_l1_frame> frames;
  {
    const std::lock_guard guard(heardLock);
    holdingBack = keepHolding;
    frames = std::exchange(heldBack, {});
  }
  for (qvl_l1_frame& frame : frames) qvl_isdn_data_ind(kNetwork, &frame);
  waitUntilIdle();
}

// The host takes terminal t's data link out of use, or deletes it.
void controlTerminalLink(int16_t terminal, uint8_t action) {
  InMngmt request{.body = {.cntrl = {.action = action,
                                     .subAction = QVL_SUBACTION_ELEMENT,
                                     .sapId = terminal,
                                     .ces = 0}}};
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, QVL_ELMNT_DLSAP);
  expectDone(qvl_isdn_q931_cntrl(&post, &request), "Q.931 control");
  waitUntilIdle();
}

// ---- Calls, as the headers have it ----

TknU8 token(uint8_t value) { return {.pres = QVL_PRESENT, .val = value}; }

ConEvnt speechOnB1() {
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

IeCause normalClearing() {
  return {.eh = {.pres = QVL_PRESENT},
          .location = token(QVL_LOCATION_USER),
          .codingStd = token(QVL_CODING_ITU),
          .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
}

// The network's host offers a call on B1 to every terminal.
void offerToAll(uint32_t own) {
  ConEvnt setup = speechOnB1();
  EXPECT_EQ(qvl_isdn_con_request(kNetwork, own, &setup, kNetwork, QVL_Q921_CES_BROADCAST),
            QVL_ISDN_SENT);
  waitUntilIdle();
}

void terminalAlerts(int16_t terminal) {
  CnStEvnt alerting{};
  EXPECT_EQ(qvl_isdn_con_status(kTerminalSap, 0, lastCall[terminal], &alerting, QVL_MSG_ALERTING,
                                terminal, 0),
            QVL_ISDN_SENT);
  waitUntilIdle();
}

void terminalAnswers(int16_t terminal) {
  CnStEvnt connect{};
  EXPECT_EQ(qvl_isdn_con_response(kTerminalSap, 0, lastCall[terminal], &connect, terminal, 0),
            QVL_ISDN_SENT);
  waitUntilIdle();
}

struct Everything {
  std::array<Lines, kTerminals + 1> sent;
  std::array<Lines, kTerminals + 1> heard;
};

// What each span sent and each interface's host heard since the last look.
Everything takeAll() {
  Everything all;
  for (int16_t span = kNetwork; span <= kTerminals; ++span) {
    all.sent[span] = take(sent[span]);
    all.heard[span] = take(heard[span]);
  }
  return all;
}

void expectAll(const Everything& expected) {
  const Everything all = takeAll();
  for (int16_t span = kNetwork; span <= kTerminals; ++span) {
    EXPECT_EQ(all.sent[span], expected.sent[span]) << "frames sent on span " << span;
    EXPECT_EQ(all.heard[span], expected.heard[span]) << "callbacks of interface " << span;
  }
  EXPECT_EQ(take(problems), Lines{});
  EXPECT_EQ(take(strangers), Lines{}) << "callbacks for calls that no terminal was offered";
}

using Apart = std::map<std::string, Lines>;

// The network's frames by the TEI each is for: its address's, or the one that a TEI management
// frame names; FF is every TEI.
Apart byTei(const Lines& frames) {
  Apart apart;
  for (const std::string& frame : frames) {
    const bool management = frame.starts_with("FE FF 03 0F");
    apart[frame.substr(management ? frame.size() - 2 : 3, 2)].push_back(frame);
  }
  return apart;
}

// The network's callbacks by the ces each names.
Apart byCes(const Lines& callbacks) {
  Apart apart;
  for (const std::string& callback : callbacks) {
    apart[callback.substr(callback.find("ces "), 5)].push_back(callback);
  }
  return apart;
}

// As expectAll, where the network's links act at the same moments, as when tCon runs out for all
// of them: the order between two links' frames and callbacks is then the threads', so the
// network's are compared link by link, each link's in its order.
void expectAllLinkByLink(const Everything& expected, const Apart& networkFrames,
                         const Apart& networkCallbacks) {
  EXPECT_EQ(byTei(take(sent[kNetwork])), networkFrames) << "frames sent on span 0";
  EXPECT_EQ(byCes(take(heard[kNetwork])), networkCallbacks) << "callbacks of interface 0";
  expectAll(expected);
}

// ---- The bus ----

constexpr const char* kBroadcastSetup = "02 FF 03 08 01 01 05 04 03 80 90 A3 18 01 89";  // B1 only

// The bus is powered: the three terminals ask for their TEIs at once, and each takes the one that
// the network assigned to its own Ri (64, 65 and 66 in the order asked). Offered a call, each
// establishes its data link to take part. Terminal 1 alerts and terminal 2 answers: the network's
// host hears of both. Terminal 3, answering after terminal 2, is released at once with cause 26,
// and the network's host hears nothing of it. The host gives the call to terminal 2, which is sent
// CONNECT ACKNOWLEDGE, and terminal 1, which only alerted, RELEASE with cause 26.
TEST(TerminalBus, EachTerminalTakesItsOwnTeiAndTheFirstToAnswerGetsTheCall) {
  bringUp();
  expectAll({});
  setTerminalLines(true);
  expectAll({.sent = {Lines{"FE FF 03 0F R1 02 81", "FE FF 03 0F R2 02 83", "FE FF 03 0F R3 02 85"},
                      Lines{"FC FF 03 0F R1 01 FF"}, Lines{"FC FF 03 0F R2 01 FF"},
                      Lines{"FC FF 03 0F R3 01 FF"}}});

  offerToAll(1);
  expectAll({.sent = {Lines{kBroadcastSetup, "00 81 73", "00 83 73", "00 85 73"},  // UA
                      Lines{"00 81 7F"}, Lines{"00 83 7F"}, Lines{"00 85 7F"}},    // SABME
             .heard = {Lines{"cc_rst_cfm ces 0 type 0", "cc_rst_cfm ces 1 type 0",
                             "cc_rst_cfm ces 2 type 0"},
                       Lines{"cc_con_ind 0/1 ces 0", "cc_rst_cfm ces 0 type 0"},
                       Lines{"cc_con_ind 0/2 ces 0", "cc_rst_cfm ces 0 type 0"},
                       Lines{"cc_con_ind 0/3 ces 0", "cc_rst_cfm ces 0 type 0"}}});

  terminalAlerts(1);
  expectAll({.sent = {Lines{"00 81 01 02"}, Lines{"00 81 00 00 08 01 81 01"}},  // ALERTING
             .heard = {Lines{"cc_cnst_ind 1/1 type 0 ces 0"}}});
  terminalAnswers(2);
  expectAll({.sent = {Lines{"00 83 01 02"}, Lines{}, Lines{"00 83 00 00 08 01 81 07"}},  // CONNECT
             .heard = {Lines{"cc_con_cfm 1/1 ces 1"}}});
  terminalAnswers(3);
  expectAll({.sent = {Lines{"00 85 01 02", "02 85 00 02 08 01 01 4D 08 02 82 9A", "00 85 01 04"},
                      Lines{}, Lines{},
                      Lines{"00 85 00 00 08 01 81 07", "02 85 01 02",
                            "00 85 02 02 08 01 81 5A 08 02 80 9A"}},  // RELEASE COMPLETE
             .heard = {Lines{}, Lines{}, Lines{}, Lines{"cc_rel_ind 0/3 cause 26"}}});

  const uint32_t call = lastCall[kNetwork];
  CnStEvnt connectAck{};
  EXPECT_EQ(qvl_isdn_con_comp(kNetwork, 1, call, &connectAck, kNetwork, 1), QVL_ISDN_SENT);
  waitUntilIdle();
  expectAll(
      {.sent = {Lines{"02 83 00 02 08 01 01 0F", "02 81 00 02 08 01 01 4D 08 02 82 9A",
                      "00 81 01 04"},
                Lines{"02 81 01 02", "00 81 02 02 08 01 81 5A 08 02 80 9A"}, Lines{"02 83 01 02"}},
       .heard = {Lines{}, Lines{"cc_rel_ind 0/1 cause 26"}, Lines{"cc_con_cfm 0/2 ces 0"}}});
}

// Terminal 2 has the call, and terminals 1 and 3 have left the offer unanswered. The terminals'
// line goes and comes back: their unanswered offers end, and each terminal keeps its TEI. Terminal
// 2's active call stands, and terminal 2 asks for its link again, which the call needs: its SABME
// goes once the line is back, and the network, whose link was up, takes it for a reset; then it
// tells the network the call's state with STATUS, which the network finds compatible. Terminals 1
// and 3 wait, without keepLnk, for their data links to be needed: the network finds them silent at
// its next poll, at T203, and establishes their links again. At 20 seconds it checks all TEIs,
// twice, and each terminal answers for its own; the call is then cleared.
TEST(TerminalBus, AnActiveCallStandsThroughALostLineAndTheChecksOfTheTeis) {
  bringUp(20);
  setTerminalLines(true);
  offerToAll(1);
  takeAll();  // as in the test above
  terminalAnswers(2);
  expectAll({.sent = {Lines{"00 83 01 02"}, Lines{}, Lines{"00 83 00 00 08 01 81 07"}},
             .heard = {Lines{"cc_con_cfm 1/1 ces 1"}}});
  const uint32_t call = lastCall[kNetwork];
  CnStEvnt connectAck{};
  EXPECT_EQ(qvl_isdn_con_comp(kNetwork, 1, call, &connectAck, kNetwork, 1), QVL_ISDN_SENT);
  waitUntilIdle();
  expectAll({.sent = {Lines{"02 83 00 02 08 01 01 0F"}, Lines{}, Lines{"02 83 01 02"}},
             .heard = {Lines{}, Lines{}, Lines{"cc_con_cfm 0/2 ces 0"}}});

  setTerminalLines(false);
  expectAll({.heard = {Lines{}, Lines{"cc_rel_ind 0/1 cause 41", "cc_rst_cfm ces 0 type 1"},
                       Lines{"cc_rst_cfm ces 0 type 1"},
                       Lines{"cc_rel_ind 0/3 cause 41", "cc_rst_cfm ces 0 type 1"}}});
  setTerminalLines(true);
  // Terminal 2's SABME (P = 1), the network's UA (F = 1), terminal 2's STATUS (cause 31, call
  // state 10) and the network's RR (N(R) = 1).
  expectAll(
      {.sent = {Lines{"00 83 73", "00 83 01 02"}, Lines{},
                Lines{"00 83 7F", "00 83 00 00 08 01 81 7D 08 02 80 9F 14 01 0A"}},
       .heard = {Lines{"cc_rst_cfm ces 1 type 0"}, Lines{}, Lines{"cc_rst_cfm ces 0 type 0"}}});

  // T203 runs out at 10 seconds on every link. The two ends of terminal 2's poll each other (RR,
  // P = 1) and answer (RR, F = 1). The polls of the other two and their three repeats go
  // unanswered, as those terminals' connections wait with their TEIs; SABME is answered.
  advanceTime(14s);
  Lines polls{"02 81 01 01", "02 83 01 03", "02 85 01 01", "00 83 01 03"};
  for (int repeat = 1; repeat <= 3; ++repeat) {
    polls.insert(polls.end(), {"02 81 01 01", "02 85 01 01"});
  }
  polls.insert(polls.end(), {"02 81 7F", "02 85 7F"});
  expectAll(
      {.sent = {polls, Lines{"02 81 73"}, Lines{"00 83 01 01", "02 83 01 01"}, Lines{"02 85 73"}},
       .heard = {Lines{"cc_rst_cfm ces 0 type 0", "cc_rst_cfm ces 2 type 0"},
                 Lines{"cc_rst_cfm ces 0 type 0"}, Lines{}, Lines{"cc_rst_cfm ces 0 type 0"}}});

  // The identity check of all TEIs (Ri 0, Ai 127) and its second pass a T201 later. Between them
  // the ends of terminal 2's link poll each other again, at T203.
  advanceTime(8s);
  const std::string check = "FE FF 03 0F 00 00 04 FF";
  expectAll({.sent = {Lines{check, "02 83 01 03", "00 83 01 03", check},
                      Lines{"FC FF 03 0F ?? ?? 05 81", "FC FF 03 0F ?? ?? 05 81"},
                      Lines{"00 83 01 01", "FC FF 03 0F ?? ?? 05 83", "02 83 01 01",
                            "FC FF 03 0F ?? ?? 05 83"},
                      Lines{"FC FF 03 0F ?? ?? 05 85", "FC FF 03 0F ?? ?? 05 85"}}});

  DiscEvnt disconnect{.cause = {normalClearing()}};
  EXPECT_EQ(qvl_isdn_disc_request(kNetwork, 1, call, &disconnect), QVL_ISDN_SENT);
  waitUntilIdle();
  expectAll({.sent = {Lines{"02 83 00 02 08 01 01 45 08 02 80 90"}, Lines{},  // DISCONNECT
                      Lines{"02 83 01 02"}},
             .heard = {Lines{}, Lines{}, Lines{"cc_disc_ind 0/2 cause 16"}}});
  RelEvnt release{};
  EXPECT_EQ(qvl_isdn_release_request(kTerminalSap, 0, lastCall[2], &release), QVL_ISDN_SENT);
  waitUntilIdle();
  expectAll({.sent = {Lines{"00 83 01 04", "02 83 02 04 08 01 01 5A"}, Lines{},  // RELEASE COMPLETE
                      Lines{"00 83 02 02 08 01 81 4D", "02 83 01 04"}},          // RELEASE
             .heard = {Lines{"cc_rel_ind 1/1"}, Lines{}, Lines{"cc_rel_ind 0/2"}}});
}

// Terminals 1 and 2 start as two devices would whose random numbers follow the same sequence, and
// ask for a TEI with the same Ri: both take TEI 64, and TEI 65, assigned to the same Ri, is
// nobody's. When tCon runs out the network sends SABME to each TEI it assigned; both terminals
// answer the one to TEI 64, so the network checks that TEI, hears two answers and removes it,
// twice. TEI 65 goes unanswered: its SABMEs and two checks, after which the network frees it, its
// CES reported down once, at tCon. The network's next offer has terminals 1 and 2 ask anew, and
// each is given a TEI of its own.
TEST(TerminalBus, TwoTerminalsGivenOneTeiLoseItToTheNetworksCheckAndAskAnew) {
  bringUp(20);
  powerTerminal(1, 7);
  powerTerminal(2, 7);
  powerTerminal(3, std::nullopt);
  letHeldFramesThrough();
  expectAll({.sent = {Lines{"FE FF 03 0F R1 02 81", "FE FF 03 0F R1 02 83", "FE FF 03 0F R3 02 85"},
                      Lines{"FC FF 03 0F R1 01 FF"}, Lines{"FC FF 03 0F R1 01 FF"},
                      Lines{"FC FF 03 0F R3 01 FF"}}});

  advanceTime(21s);
  const std::string sabmeTo65 = "02 83 7F";
  const std::string check65 = "FE FF 03 0F 00 00 04 83";
  const std::string checkAll = "FE FF 03 0F 00 00 04 FF";
  const std::string remove64 = "FE FF 03 0F 00 00 06 81";
  expectAllLinkByLink(
      {.sent = {Lines{}, Lines{"02 81 73", "FC FF 03 0F ?? ?? 05 81"},  // UA, check response
                Lines{"02 81 73", "FC FF 03 0F ?? ?? 05 81"},
                Lines{"02 85 73", "00 85 01 01", "02 85 01 01", "FC FF 03 0F ?? ?? 05 85",
                      "FC FF 03 0F ?? ?? 05 85"}},
       .heard = {Lines{}, Lines{"cc_rst_cfm ces 0 type 0", "cc_rst_cfm ces 0 type 1"},
                 Lines{"cc_rst_cfm ces 0 type 0", "cc_rst_cfm ces 0 type 1"},
                 Lines{"cc_rst_cfm ces 0 type 0"}}},
      {{"81", {"02 81 7F", "FE FF 03 0F 00 00 04 81", remove64, remove64}},
       {"83", {sabmeTo65, sabmeTo65, sabmeTo65, sabmeTo65, check65, sabmeTo65, check65, sabmeTo65}},
       {"85", {"02 85 7F", "02 85 01 01", "00 85 01 01"}},
       {"FF", {checkAll, checkAll}}},
      {{"ces 0", {"cc_rst_cfm ces 0 type 1", "cc_rst_cfm ces 0 type 0", "cc_rst_cfm ces 0 type 1"}},
       {"ces 1", {"cc_rst_cfm ces 1 type 1"}},
       {"ces 2", {"cc_rst_cfm ces 2 type 1", "cc_rst_cfm ces 2 type 0"}}});

  // The two identity requests reach the network together, and then the two SABMEs: one let
  // through at once could be answered, and its terminal's SABME too, before the other comes.
  holdBack();
  offerToAll(1);
  letHeldFramesThrough(true);
  letHeldFramesThrough();
  expectAll({.sent = {Lines{kBroadcastSetup, "FE FF 03 0F R1' 02 81", "FE FF 03 0F R2 02 83",
                            "00 81 73", "00 83 73"},
                      Lines{"FC FF 03 0F R1' 01 FF", "00 81 7F"},
                      Lines{"FC FF 03 0F R2 01 FF", "00 83 7F"}},
             .heard = {Lines{"cc_rst_cfm ces 0 type 0", "cc_rst_cfm ces 1 type 0"},
                       Lines{"cc_con_ind 0/1 ces 0", "cc_rst_cfm ces 0 type 0"},
                       Lines{"cc_con_ind 0/2 ces 0", "cc_rst_cfm ces 0 type 0"},
                       Lines{"cc_con_ind 0/3 ces 0"}}});
  terminalAnswers(2);
  expectAll({.sent = {Lines{"00 83 01 02"}, Lines{}, Lines{"00 83 00 00 08 01 81 07"}},
             .heard = {Lines{"cc_con_cfm 1/1 ces 1"}}});
}

// Terminals 1 and 2 have taken TEI 64, as in the test above, and the network offers a call at once.
// Both establish their links on TEI 64 and are offered the call; the network answers each SABME
// with a UA, which the other terminal takes for an unsolicited one, and each gives its TEI up, its
// offer ending with cause 41. T303 repeats the SETUP: each keeps it for a link to answer on and
// asks for a new TEI, but the network has none left and denies it, each time checking all TEIs, to
// which terminal 3 answers. The terminals' host is told of the links and of nothing else: it was
// never offered the repeated call, and a link refused for want of a TEI was reported lost already.
TEST(TerminalBus, ARepeatedOfferThatATerminalCannotAnswerEndsUnheard) {
  bringUp(20);
  powerTerminal(1, 7);
  powerTerminal(2, 7);
  powerTerminal(3, std::nullopt);
  letHeldFramesThrough();
  takeAll();  // as in the test above

  // The SABMEs reach the network together: one let through at once could be answered before the
  // other terminal has sent its own, and that terminal would take the UA for an unsolicited one.
  holdBack();
  offerToAll(1);
  letHeldFramesThrough();
  expectAll({.sent = {Lines{kBroadcastSetup, "00 81 73", "00 81 73", "00 85 73"},  // UA
                      Lines{"00 81 7F"}, Lines{"00 81 7F"}, Lines{"00 85 7F"}},    // SABME
             .heard = {Lines{"cc_rst_cfm ces 0 type 0", "cc_rst_cfm ces 0 type 0",
                             "cc_rst_cfm ces 2 type 0"},
                       Lines{"cc_con_ind 0/1 ces 0", "cc_rst_cfm ces 0 type 0",
                             "cc_rel_ind 0/1 cause 41", "cc_rst_cfm ces 0 type 1"},
                       Lines{"cc_con_ind 0/2 ces 0", "cc_rst_cfm ces 0 type 0",
                             "cc_rel_ind 0/2 cause 41", "cc_rst_cfm ces 0 type 1"},
                       Lines{"cc_con_ind 0/3 ces 0", "cc_rst_cfm ces 0 type 0"}}});

  // From 2 seconds the network establishes TEI 65, which nobody has, at T200; T303 runs out at 4.
  advanceTime(5s);
  const std::string sabmeTo65 = "02 83 7F";
  const std::string checkAll = "FE FF 03 0F 00 00 04 FF";
  expectAll({.sent = {Lines{sabmeTo65, sabmeTo65, sabmeTo65, kBroadcastSetup,
                            "FE FF 03 0F R1' 03 FF", checkAll,  // identity denied, TEI check
                            "FE FF 03 0F R2 03 FF", checkAll, sabmeTo65},
                      Lines{"FC FF 03 0F R1' 01 FF"}, Lines{"FC FF 03 0F R2 01 FF"},
                      Lines{"FC FF 03 0F ?? ?? 05 85", "FC FF 03 0F ?? ?? 05 85"}},
             .heard = {Lines{"cc_rst_cfm ces 1 type 1"}}});
}

// Terminal 1's host disables its data link while the network's offer stands, and deletes it. The
// offer ends with RELEASE COMPLETE, cause 41, and the link with DISC; the network checks the TEI
// of the link that went, which the terminal still holds and answers for. The deletion takes the
// interface, its only data link's, and Q.921's SAPI-0 DLSAP with it: at the network's check of all
// TEIs, at 20 seconds and again a T201 later, only terminals 2 and 3 answer.
TEST(TerminalBus, ADeletedTerminalNoLongerAnswersForItsTei) {
  bringUp(20);
  setTerminalLines(true);
  offerToAll(1);
  takeAll();  // as in the first test

  controlTerminalLink(1, QVL_ACTION_DISABLE);
  expectAll({.sent = {Lines{"00 81 01 02", "00 81 73", "FE FF 03 0F 00 00 04 81"},  // RR, UA, check
                      Lines{"00 81 00 00 08 01 81 5A 08 02 80 A9", "00 81 53",  // RELEASE COMPLETE
                            "FC FF 03 0F ?? ?? 05 81"}},                        // DISC, response
             .heard = {Lines{"cc_rst_cfm ces 0 type 1"}, Lines{"cc_rel_ind 0/1 cause 41"}}});
  controlTerminalLink(1, QVL_ACTION_DELETE);
  expectAll({});

  advanceTime(9s);
  takeAll();  // the offer ends at its second T303
  advanceTime(13s);
  // At 10 and 20 seconds the ends of terminals 2 and 3's links poll each other (RR, P = 1) and
  // answer (RR, F = 1).
  const std::string checkAll = "FE FF 03 0F 00 00 04 FF";
  const Lines polls83{"02 83 01 01", "00 83 01 01", "02 83 01 01", "00 83 01 01"};
  const Lines polls85{"02 85 01 01", "00 85 01 01", "02 85 01 01", "00 85 01 01"};
  expectAllLinkByLink(
      {.sent = {Lines{}, Lines{},
                Lines{"00 83 01 01", "02 83 01 01", "00 83 01 01", "FC FF 03 0F ?? ?? 05 83",
                      "02 83 01 01", "FC FF 03 0F ?? ?? 05 83"},
                Lines{"00 85 01 01", "02 85 01 01", "00 85 01 01", "FC FF 03 0F ?? ?? 05 85",
                      "02 85 01 01", "FC FF 03 0F ?? ?? 05 85"}}},
      {{"83", polls83}, {"85", polls85}, {"FF", {checkAll, checkAll}}}, {});
}

}  // namespace
}  // namespace qvl::test
