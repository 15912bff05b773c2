// The network side of one E1 primary-rate span, as a host would run it for months, written from the
// host guide and the public headers alone: variant 14, posted coupling throughout, its own
// callbacks, records and waits, and threads of its own that call the exports. The user side facing
// it is frames in hexadecimal; time is virtual, so nothing here sleeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qvl_isdn/qvl_isdn.h"
#include "support/hex.h"
#include "support/leak_check.h"
#include "support/virtual_time.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace std::chrono_literals;

constexpr uint8_t kPool = QVL_POOL_128;
constexpr int16_t kTick = 10;  // hundredths of a second: the timers count tenths
constexpr uint16_t kSecond = 10;
constexpr int16_t kSpan = 0;
constexpr int64_t kSpanBlock = 64;  // octets of the region that a span takes for good

// What the host was told, one line for each callback or frame. Posted coupling runs the call
// callbacks, the management reports and the line on threads of their own, so each keeps its own
// order only: each has a journal of its own.
enum Journal { kCalls, kReports, kWire, kLog, kJournals };
std::mutex journalLock;
std::vector<std::string> journals[kJournals];

[[gnu::format(printf, 2, 3)]] void note(Journal journal, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  const std::scoped_lock hold(journalLock);
  journals[journal].emplace_back(line);
}

// The lines of a journal since it was last read, once the stack is idle.
std::vector<std::string> heard(Journal journal) {
  qvl::test::waitUntilIdle();
  const std::scoped_lock hold(journalLock);
  return std::exchange(journals[journal], {});
}

std::vector<std::string> calls() { return heard(kCalls); }
std::vector<std::string> reports() { return heard(kReports); }
std::vector<std::string> wire() { return heard(kWire); }
std::vector<std::string> logged() { return heard(kLog); }

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
  char text[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

std::string hexOf(const uint8_t* octets, uint32_t count) {
  std::string text;
  for (uint32_t at = 0; at < count; ++at) {
    char pair[4];
    std::snprintf(pair, sizeof pair, at == 0 ? "%02X" : " %02X", octets[at]);
    text += pair;
  }
  return text;
}

// The octets of a traced message, read as buffer.h shows.
std::string octetsOf(const Buffer* message) {
  std::string text;
  for (const Buffer* part = message->cont; part != nullptr; part = part->cont) {
    if (!text.empty() && part->wptr != part->rptr) text += ' ';
    text += hexOf(part->rptr, static_cast<uint32_t>(part->wptr - part->rptr));
  }
  return text;
}

// The value of the first Cause, or "none" where the element or its value is absent.
std::string firstCause(const IeCause& cause) {
  if (cause.eh.pres != QVL_PRESENT || cause.causeVal.pres != QVL_PRESENT) return "none";
  return std::to_string(cause.causeVal.val);
}

// The library's id of the call that the host heard of last, and of each of its own calls.
std::atomic<uint32_t> lastCall = 0;
std::atomic<uint32_t> libraryIds[8];

void learn(uint32_t suInstId, uint32_t spInstId) {
  lastCall = spInstId;
  if (suInstId < std::size(libraryIds)) libraryIds[suInstId] = spInstId;
}

[[gnu::format(printf, 2, 3)]] void onLog(int level, const char* format, ...) {
  if (level < QVL_LOG_NOTICE) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  note(kLog, "%d %s", level, line);
}

qvl_isdn_callbacks callbacks() {
  qvl_isdn_callbacks table{};
  table.cc_con_ind = [](uint16_t suId, uint32_t, uint32_t spInstId, ConEvnt*, int16_t dChan,
                        uint8_t ces) {
    learn(0, spInstId);
    note(kCalls, "cc_con_ind sap %u dChan %d ces %u", suId, dChan, ces);
  };
  table.cc_con_cfm = [](uint16_t, uint32_t suInstId, uint32_t spInstId, CnStEvnt*, int16_t,
                        uint8_t) {
    learn(suInstId, spInstId);
    note(kCalls, "cc_con_cfm call %u", suInstId);
  };
  table.cc_cnst_ind = [](uint16_t, uint32_t suInstId, uint32_t spInstId, CnStEvnt*,
                         uint8_t evntType, int16_t, uint8_t) {
    learn(suInstId, spInstId);
    note(kCalls, "cc_cnst_ind call %u message %u", suInstId, evntType);
  };
  table.cc_disc_ind = [](uint16_t, uint32_t suInstId, uint32_t, DiscEvnt* event) {
    note(kCalls, "cc_disc_ind call %u cause %s", suInstId, firstCause(event->cause[0]).c_str());
  };
  table.cc_rel_ind = [](uint16_t, uint32_t suInstId, uint32_t, RelEvnt* event) {
    note(kCalls, "cc_rel_ind call %u cause %s", suInstId, firstCause(event->cause[0]).c_str());
  };
  table.cc_sta_cfm = [](uint16_t, uint32_t suInstId, uint32_t, StaEvnt* event) {
    note(kCalls, "cc_sta_cfm call %u cause %s", suInstId, firstCause(event->cause[0]).c_str());
  };
  table.cc_rst_cfm = [](uint16_t, RstEvnt*, int16_t dChan, uint8_t ces, uint8_t evtType) {
    note(kCalls, "cc_rst_cfm dChan %d ces %u type %u", dChan, ces, evtType);
  };
  table.cc_rst_ind = [](uint16_t, RstEvnt*, int16_t dChan, uint8_t ces, uint8_t evtType) {
    note(kCalls, "cc_rst_ind dChan %d ces %u type %u", dChan, ces, evtType);
  };
  table.phy_sta_ind = [](uint16_t spanId, uint16_t status) {
    note(kReports, "phy_sta_ind span %u status %u", spanId, status);
  };
  table.q921_sta_ind = [](BdMngmt* alarm) {
    const CmAlarm& what = alarm->body.usta.alarm;
    note(kReports, "q921 alarm %u/%u/%u link %d", what.category, what.event, what.cause,
         alarm->body.usta.lnkNmb);
  };
  table.q931_sta_ind = [](InMngmt* alarm) {
    const CmAlarm& what = alarm->body.usta.alarm;
    note(kReports, "q931 alarm %u/%u/%u of %d", what.category, what.event, what.cause,
         alarm->body.usta.alarmVal);
  };
  table.q921_trc_ind = [](BdMngmt* trace, Buffer* message) {
    note(kReports, "q921 trace %u link %d: %s", trace->body.trc.evnt, trace->body.trc.lnkNmb,
         octetsOf(message).c_str());
  };
  table.q931_trc_ind = [](InMngmt* trace, Buffer* message) {
    note(kReports, "q931 trace %u of %d: %s", trace->body.trc.evnt, trace->body.trc.sapId,
         octetsOf(message).c_str());
  };
  table.log_msg = onLog;
  table.critical_error = [](const char* text) { note(kReports, "critical %s", text); };
  table.phy_data_req = [](uint16_t spanId, qvl_l1_frame* frame) -> int16_t {
    note(kWire, "span %u: %s", spanId, hexOf(frame->data, frame->len).c_str());
    return 0;
  };
  table.phy_cntrl = [](uint16_t, qvl_l1_cntrl* command) -> int16_t {
    if (command->cmd == QVL_L1_CMD_READ_STATE) command->value = 1;
    return 0;
  };
  return table;
}

// The user side's frames, as the span delivers them, once what the host asked for is done.
void receive(int16_t span, std::string_view octets) {
  qvl::test::waitUntilIdle();
  const qvl::test::Octets frame = qvl::test::hex(octets);
  qvl_l1_frame wire{};
  std::memcpy(wire.data, frame.data(), frame.size());
  wire.len = static_cast<uint32_t>(frame.size());
  qvl_isdn_data_ind(span, &wire);
}

void receive(std::string_view octets) { receive(kSpan, octets); }

// Fills in the header of a request, and gives the post that takes it to its layer.
Pst address(MngmtHdr& header, uint8_t layer, uint8_t type, int16_t element) {
  header.msgType = type;
  header.entId.ent = layer;
  header.elmId.elmnt = element;
  header.response.mem.pool = kPool;
  Pst post{};
  post.dstEnt = layer;
  post.srcEnt = ENT_SM;
  post.pool = kPool;
  return post;
}

uint16_t configurePhysical(int16_t element, L1Mngmt request) {
  Pst post = address(request.hdr, ENT_L1, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_phy_config(&post, &request);
}

uint16_t configureQ921(int16_t element, const BdCfg& body) {
  BdMngmt request{};
  request.body.cfg = body;
  Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_q921_config(&post, &request);
}

uint16_t configureQ931(int16_t element, const InCfg& body) {
  InMngmt request{};
  request.body.cfg = body;
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_q931_config(&post, &request);
}

uint16_t configureCallControl(int16_t element, CcMngmt request) {
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONFIG, element);
  return qvl_isdn_cc_config(&post, &request);
}

uint16_t controlQ921(int16_t element, BdCntrl body) {
  BdMngmt request{};
  request.body.cntrl = body;
  Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONTROL, element);
  return qvl_isdn_q921_cntrl(&post, &request);
}

uint16_t controlQ931(int16_t element, InCntrl body) {
  InMngmt request{};
  request.body.cntrl = body;
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, element);
  return qvl_isdn_q931_cntrl(&post, &request);
}

TmrCfg ticks(uint16_t count) { return TmrCfg{.enb = 1, .val = count}; }

BdPhyLnkCfg q921Link(int16_t link) {
  BdPhyLnkCfg cfg{};
  cfg.lnkNmb = link;
  cfg.intfType = QVL_Q921_SIDE_NETWORK;
  cfg.sabmAllowed = 1;
  cfg.conAtBnd = 1;
  cfg.maxOutFrms = 16;
  cfg.txHiWat = 32;
  cfg.txLoWat = 8;
  cfg.nmbBndRetry = 2;
  cfg.bndTmr = kSecond;
  cfg.conTmr = kSecond;
  cfg.t201 = kSecond;
  cfg.t202 = 2 * kSecond;
  cfg.n202 = 3;
  cfg.lowDynTei = QVL_Q921_TEI_FIRST_AUTOMATIC;
  cfg.dstEnt = ENT_L1;
  cfg.pool = kPool;
  return cfg;
}

BdDlSapCfg q921Sap(int16_t link) {
  BdDlSapCfg cfg{};
  cfg.lnkNmb = link;
  cfg.sapi = QVL_Q921_SAPI_CALL_CONTROL;
  cfg.modulus = QVL_Q921_MODULUS_128;
  cfg.k = 7;
  cfg.n200 = 3;
  cfg.n201 = 260;
  cfg.t200 = kSecond;
  cfg.t203 = 10 * kSecond;
  cfg.congTmr = 30 * kSecond;
  cfg.nmbCes = 1;
  cfg.pool = kPool;
  return cfg;
}

InDlSapCfg interfaceOf(int16_t span) {
  InDlSapCfg cfg{};
  cfg.suId = span;
  cfg.spId = span;
  cfg.swtch = QVL_Q931_VARIANT_14;
  cfg.intfType = QVL_Q931_SIDE_NETWORK;
  cfg.fixTSap = 1;
  cfg.tSapId = 0;
  cfg.sndConnAck = 1;
  cfg.keepLnk = 1;
  cfg.firstChan = 0;
  cfg.nmbChan = 32;
  cfg.dChanSlot = 16;
  cfg.nmbCes = 1;
  cfg.callRefLen = QVL_Q931_CALL_REF_PRIMARY_RATE;
  cfg.t303 = ticks(4 * kSecond);
  cfg.t305 = ticks(30 * kSecond);
  cfg.t308 = ticks(4 * kSecond);
  cfg.t310 = ticks(30 * kSecond);
  cfg.t313 = ticks(4 * kSecond);
  cfg.t316 = ticks(120 * kSecond);
  cfg.t322 = ticks(4 * kSecond);
  cfg.tBnd = ticks(2 * kSecond);
  cfg.dstEnt = ENT_LD;
  cfg.pool = kPool;
  return cfg;
}

InDlcCfg dataLinkOf(int16_t span) {
  InDlcCfg cfg{};
  cfg.suId = span;
  cfg.rptLnk = 1;
  cfg.tCon = ticks(2 * kSecond);
  cfg.tDiscRetry = ticks(5 * kSecond);
  return cfg;
}

// Q.921's link and DLSAP, and Q.931's interface and data link, for one span.
void configureSpan(int16_t span) {
  L1Mngmt spanCfg{};
  spanCfg.body.cfg.span.spanId = span;
  ASSERT_EQ(configurePhysical(QVL_L1_ELMNT_SPAN_CFG, spanCfg), QVL_STATUS_OK);
  BdCfg link{};
  link.phyLnk = q921Link(span);
  ASSERT_EQ(configureQ921(QVL_ELMNT_PHY_LINK, link), QVL_STATUS_OK);
  BdCfg sap{};
  sap.dlSap = q921Sap(span);
  ASSERT_EQ(configureQ921(QVL_ELMNT_DLSAP, sap), QVL_STATUS_OK);
  InCfg intf{};
  intf.dlSap = interfaceOf(span);
  ASSERT_EQ(configureQ931(QVL_ELMNT_DLSAP, intf), QVL_STATUS_OK);
  InCfg dlc{};
  dlc.dlc = dataLinkOf(span);
  ASSERT_EQ(configureQ931(QVL_ELMNT_DLC, dlc), QVL_STATUS_OK);
}

class NetworkSpanHost : public ::testing::Test {
 protected:
  static constexpr int16_t kSpans = 2;  // a second span, for the one added while calls run

  void SetUp() override {
    qvl::test::useVirtualTime();
    const qvl_isdn_callbacks table = callbacks();
    qvl_isdn_init(&table);
    qvl::test::waitUntilIdle();

    L1Mngmt phy{};
    phy.body.cfg.gen.nmbSpans = 0;
    ASSERT_EQ(configurePhysical(QVL_ELMNT_GENERAL, phy), QVL_STATUS_OK);
    BdCfg q921{};
    q921.gen.nmbLnks = kSpans;
    q921.gen.nmbMptLnks = 1;
    q921.gen.nmbTeiLsts = 1;
    q921.gen.nmbDlcs = 2 * kSpans;
    q921.gen.memLoThr = 1;
    q921.gen.memUpThr = 2;
    q921.gen.tmrRes = kTick;
    q921.gen.lmPst.dstEnt = ENT_SM;
    q921.gen.lmPst.pool = kPool;
    ASSERT_EQ(configureQ921(QVL_ELMNT_GENERAL, q921), QVL_STATUS_OK);
    InCfg q931{};
    q931.gen.nmbSaps = 1;
    q931.gen.nmbLnks = kSpans;
    q931.gen.nmbSigIntf = kSpans;
    q931.gen.nmbCes = 1;
    q931.gen.nmbCalls = 64;
    q931.gen.nmbBChans = 64;
    q931.gen.resThr = 2;
    q931.gen.tmrRes = kTick;
    q931.gen.lmPst.dstEnt = ENT_SM;
    q931.gen.lmPst.pool = kPool;
    ASSERT_EQ(configureQ931(QVL_ELMNT_GENERAL, q931), QVL_STATUS_OK);
    InCfg upper{};
    upper.tSap.spId = 0;
    upper.tSap.swtch = QVL_Q931_VARIANT_14;
    upper.tSap.pool = kPool;
    ASSERT_EQ(configureQ931(QVL_ELMNT_SAP, upper), QVL_STATUS_OK);
    ASSERT_EQ(configureCallControl(QVL_ELMNT_GENERAL, CcMngmt{}), QVL_STATUS_OK);
    configureSpan(kSpan);
    CcMngmt sap{};
    sap.body.cfg.sap.suId = 0;
    sap.body.cfg.sap.spId = 0;
    sap.body.cfg.sap.pst.dstEnt = ENT_IN;
    sap.body.cfg.sap.pst.srcEnt = ENT_CC;
    sap.body.cfg.sap.pst.pool = kPool;
    ASSERT_EQ(configureCallControl(QVL_ELMNT_SAP, sap), QVL_STATUS_OK);
    CcMngmt bind{};
    bind.body.cntrl.action = QVL_ACTION_BIND;
    bind.body.cntrl.subAction = QVL_SUBACTION_ELEMENT;
    Pst post = address(bind.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
    ASSERT_EQ(qvl_isdn_cc_cntrl(&post, &bind), QVL_STATUS_OK);
    ASSERT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, {.action = QVL_ACTION_BIND, .lnkNmb = kSpan}),
              QVL_STATUS_OK);
    // The bind's confirm does not wait for the line: phy_sta_ind tells.
    ASSERT_THAT(reports(),
                ElementsAre("phy_sta_ind span 0 status 1", "phy_sta_ind span 0 status 3"));
    ASSERT_EQ(controlQ931(QVL_Q931_ELMNT_ALL_SAPS,
                          {.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT}),
              QVL_STATUS_OK);
  }

  // Every test but the one that frees the library takes its baseline once its link is up.
  void TearDown() override {
    if (freed_) return;
    qvl::test::waitUntilIdle();
    if (leaks_) {
      EXPECT_EQ(leaks_->leaked(), 0);
    } else {
      ADD_FAILURE() << "no baseline of the region was taken";
    }
    qvl_isdn_free();
  }

  std::optional<qvl::test::LeakCheck> leaks_;
  bool freed_ = false;
};

TknU8 token(uint8_t value) {
  TknU8 present{};
  present.pres = QVL_PRESENT;
  present.val = value;
  return present;
}

IeChnlId channel(uint8_t number) {
  IeChnlId id{};
  id.eh.pres = QVL_PRESENT;
  id.infoChanSel = token(QVL_CHAN_SEL_INDICATED);
  id.dChanInd = token(QVL_CHAN_NOT_D_CHANNEL);
  id.prefExc = token(QVL_CHAN_EXCLUSIVE);
  id.intType = token(QVL_INT_TYPE_PRIMARY);
  id.intIdentPres = token(QVL_INT_ID_IMPLICIT);
  id.chanType = token(QVL_CHAN_TYPE_B);
  id.nmbMap = token(QVL_CHAN_BY_NUMBER);
  id.codingStd = token(QVL_CODING_ITU);
  id.chanNmbSlotMap.pres = QVL_PRESENT;
  id.chanNmbSlotMap.len = 1;
  id.chanNmbSlotMap.val[0] = number;
  return id;
}

ConEvnt setupFor(uint8_t number) {
  ConEvnt setup{};
  setup.sndCmplt.eh.pres = QVL_PRESENT;
  IeBearCap& bearer = setup.bearCap[0];
  bearer.eh.pres = QVL_PRESENT;
  bearer.infoXferCap = token(QVL_CAPABILITY_SPEECH);
  bearer.codingStd = token(QVL_CODING_ITU);
  bearer.infoXferRate = token(QVL_RATE_64K);
  bearer.xferMode = token(QVL_MODE_CIRCUIT);
  bearer.l1Ident = token(QVL_LAYER_1_IDENT);
  bearer.usrL1Prot = token(QVL_L1_PROTOCOL_G711_ALAW);
  setup.chnlId = channel(number);
  setup.calledNmb.eh.pres = QVL_PRESENT;
  setup.calledNmb.nmbPlanId = token(QVL_PLAN_ISDN);
  setup.calledNmb.typeNmb = token(QVL_NUMBER_UNKNOWN);
  setup.calledNmb.nmbDigits.pres = QVL_PRESENT;
  setup.calledNmb.nmbDigits.len = 4;
  std::memcpy(setup.calledNmb.nmbDigits.val, "1234", 4);
  return setup;
}

[[maybe_unused]] IeCause causeOf(uint8_t value) {
  IeCause cause{};
  cause.eh.pres = QVL_PRESENT;
  cause.location = token(QVL_LOCATION_PUBLIC_LOCAL);
  cause.codingStd = token(QVL_CODING_ITU);
  cause.causeVal = token(value);
  return cause;
}

// The user side answers the SABME that Q.931's bind asks for, and the link is reported up.
void bringLinkUp() {
  EXPECT_THAT(reports(), ElementsAre("q931 alarm 2/7/282 of 1"));  // interface 1 is not there yet
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 7F"));            // SABME
  receive("02 01 73");                                             // UA, F = 1
  EXPECT_THAT(reports(), ElementsAre("q921 alarm 1/3/258 link 0", "q931 alarm 2/260/285 of 0"));
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 0 ces 0 type 0"));
}

// SETUP: Sending complete, speech at 64 kbit/s A-law, the channel as exclusive, called number 1234
// (unknown type, ISDN plan).
std::string setupOf(const char* reference, const char* channel) {
  return std::string("08 02 00 ") + reference + " 05 A1 04 03 80 90 A3 18 03 A9 83 " + channel +
         " 70 05 81 31 32 33 34";
}

// Two threads of the host place a call each at once, and the user side places one: each gets its
// own call reference and channel, and each is answered and cleared.
TEST_F(NetworkSpanHost, PlacesAndTakesCallsFromThreadsOfItsOwn) {
  bringLinkUp();
  leaks_.emplace();
  std::thread first([] {
    ConEvnt setup = setupFor(1);
    EXPECT_EQ(qvl_isdn_con_request(0, 1, &setup, 0, 0), QVL_ISDN_SENT);
  });
  std::thread second([] {
    ConEvnt setup = setupFor(2);
    EXPECT_EQ(qvl_isdn_con_request(0, 2, &setup, 0, 0), QVL_ISDN_SENT);
  });
  first.join();
  second.join();
  // Call references 1 and 2 in the order that the threads came.
  const std::vector<std::string> setups = wire();
  ASSERT_EQ(setups.size(), 2U);
  const bool firstCameFirst = setups[0].find("83 81 70") != std::string::npos;
  EXPECT_THAT(setups,
              ElementsAre("span 0: 02 01 00 00 " + setupOf("01", firstCameFirst ? "81" : "82"),
                          "span 0: 02 01 02 00 " + setupOf("02", firstCameFirst ? "82" : "81")));
  const uint32_t onReference1 = firstCameFirst ? 1 : 2;
  const uint32_t onReference2 = 3 - onReference1;

  receive("02 01 01 04");                             // RR, N(R) 2
  receive("00 01 00 04 08 02 80 01 01");              // ALERTING on call reference 1
  receive("00 01 02 04 08 02 80 01 07");              // CONNECT
  receive("00 01 04 04 08 02 80 02 5A 08 02 80 91");  // RELEASE COMPLETE on 2, user busy
  EXPECT_THAT(wire(), ElementsAre("span 0: 00 01 01 02", "span 0: 00 01 01 04",
                                  "span 0: 02 01 04 04 08 02 00 01 0F",  // CONNECT ACKNOWLEDGE
                                  "span 0: 00 01 01 06"));
  EXPECT_THAT(calls(), ElementsAre(format("cc_cnst_ind call %u message 0", onReference1),
                                   format("cc_con_cfm call %u", onReference1),
                                   format("cc_rel_ind call %u cause 17", onReference2)));

  // The user side's call, on channel 3, which the host answers as call 3.
  receive("00 01 06 06 " + setupOf("05", "83"));
  EXPECT_THAT(calls(), ElementsAre("cc_con_ind sap 0 dChan 0 ces 0"));
  const uint32_t incoming = lastCall;
  CnStEvnt proceeding{};
  proceeding.chnlId = channel(3);
  ASSERT_EQ(qvl_isdn_con_status(0, 3, incoming, &proceeding, QVL_MSG_CALL_PROCEEDING, 0, 0),
            QVL_ISDN_SENT);
  CnStEvnt alerting{};
  ASSERT_EQ(qvl_isdn_con_status(0, 3, incoming, &alerting, QVL_MSG_ALERTING, 0, 0), QVL_ISDN_SENT);
  CnStEvnt connect{};
  ASSERT_EQ(qvl_isdn_con_response(0, 3, incoming, &connect, 0, 0), QVL_ISDN_SENT);
  receive("02 01 01 0C");                 // RR, N(R) 6
  receive("00 01 08 0C 08 02 00 05 0F");  // CONNECT ACKNOWLEDGE
  EXPECT_THAT(wire(), ElementsAre("span 0: 00 01 01 08",
                                  "span 0: 02 01 06 08 08 02 80 05 02 18 03 A9 83 83",
                                  "span 0: 02 01 08 08 08 02 80 05 01",
                                  "span 0: 02 01 0A 08 08 02 80 05 07", "span 0: 00 01 01 0A"));
  EXPECT_THAT(calls(), IsEmpty());
  // The call was active once CONNECT went, and the CONNECT ACKNOWLEDGE has nothing to do.
  EXPECT_THAT(reports(), ElementsAre("q931 alarm 1/4/276 of 0"));

  // The host clears its call, and the user side clears its own.
  DiscEvnt disconnect{};
  disconnect.cause[0] = causeOf(QVL_CAUSE_NORMAL_CLEARING);
  ASSERT_EQ(qvl_isdn_disc_request(0, onReference1, libraryIds[onReference1], &disconnect),
            QVL_ISDN_SENT);
  receive("00 01 0A 0E 08 02 80 01 4D");              // RELEASE
  receive("00 01 0C 10 08 02 00 05 45 08 02 80 90");  // DISCONNECT on 5, normal clearing
  EXPECT_THAT(calls(), ElementsAre(format("cc_rel_ind call %u cause none", onReference1),
                                   "cc_disc_ind call 3 cause 16"));
  RelEvnt release{};
  release.cause[0] = causeOf(QVL_CAUSE_NORMAL_CLEARING);
  ASSERT_EQ(qvl_isdn_release_request(0, 3, incoming, &release), QVL_ISDN_SENT);
  receive("02 01 01 12");                 // RR, N(R) 9
  receive("00 01 0E 12 08 02 00 05 5A");  // RELEASE COMPLETE
  EXPECT_THAT(calls(), ElementsAre("cc_rel_ind call 3 cause none"));
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 0C 0A 08 02 00 01 45 08 02 82 90",  // DISCONNECT
                                  "span 0: 00 01 01 0C",
                                  "span 0: 02 01 0E 0C 08 02 00 01 5A",  // RELEASE COMPLETE
                                  "span 0: 00 01 01 0E",
                                  "span 0: 02 01 10 0E 08 02 80 05 4D 08 02 82 90",  // RELEASE
                                  "span 0: 00 01 01 10"));
  EXPECT_THAT(reports(), IsEmpty());
}

void expectNothingMore() {
  EXPECT_THAT(wire(), IsEmpty());
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_THAT(reports(), IsEmpty());
}

// What goes wrong on a line in its first months, each with the alarm that tells the host: garbage
// and frames too long from the peer, a message that is no message, a cause that the variant does
// not have, and a peer that falls silent.
TEST_F(NetworkSpanHost, TakesAnAlarmForEachFaultOnItsLine) {
  bringLinkUp();
  leaks_.emplace();
  ConEvnt setup = setupFor(1);
  ASSERT_EQ(qvl_isdn_con_request(0, 1, &setup, 0, 0), QVL_ISDN_SENT);
  receive("00 01 00 02 08 02 80 01 07");  // CONNECT, acknowledging the SETUP
  receive("02 01 01 04");                 // RR, N(R) 2
  EXPECT_THAT(wire(),
              ElementsAre("span 0: 02 01 00 00 " + setupOf("01", "81"), "span 0: 00 01 01 02",
                          "span 0: 02 01 02 02 08 02 00 01 0F"));  // CONNECT ACKNOWLEDGE
  EXPECT_THAT(calls(), ElementsAre("cc_con_cfm call 1"));
  EXPECT_THAT(reports(), IsEmpty());

  // A control field of no kind that Q.921 has: the link is set up anew, and Q.931 tells the user
  // side the active call's state, STATUS with cause 41 (temporary failure) and call state 10.
  const std::string status = "08 02 00 01 7D 08 02 82 A9 14 01 0A";
  receive("00 01 FF");
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 7F"));
  EXPECT_THAT(reports(), ElementsAre("q921 alarm 1/17/264 link 0"));  // REESTABLISHED
  receive("02 01 73");
  receive("02 01 01 02");
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 00 00 " + status));
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 0 ces 0 type 0"));
  EXPECT_THAT(reports(), ElementsAre("q931 alarm 2/260/285 of 0"));

  // An I frame of 261 octets of information, one more than N201: a frame error, and the same.
  std::string tooLong = "00 01 00 02";
  for (int octet = 0; octet < 261; ++octet) tooLong += " 00";
  receive(tooLong);
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 7F"));
  EXPECT_THAT(reports(), ElementsAre("q921 alarm 1/16/0 link 0", "q921 alarm 1/17/264 link 0"));
  receive("02 01 73");
  receive("02 01 01 02");
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 00 00 " + status));
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 0 ces 0 type 0"));
  EXPECT_THAT(reports(), ElementsAre("q931 alarm 2/260/285 of 0"));

  // More than a frame can hold never reaches Q.921.
  logged();
  qvl_l1_frame huge{};
  huge.len = QVL_L1_FRAME_MAX + 1;
  qvl_isdn_data_ind(kSpan, &huge);
  EXPECT_THAT(logged(), ElementsAre("2 s0: Invalid Q.921/Q.931 frame - ignoring len:301\n"));
  expectNothingMore();

  // RELEASE for a call that was never ours is answered with cause 81 (invalid call reference).
  receive("00 01 00 02 08 02 80 05 4D 08 02 80 F8");
  EXPECT_THAT(wire(),
              ElementsAre("span 0: 00 01 01 02", "span 0: 02 01 02 02 08 02 00 05 5A 08 02 82 D1"));
  expectNothingMore();
  // A call reference of one octet on primary rate: no message of this interface's.
  receive("00 01 02 04 08 01 FF");
  EXPECT_THAT(wire(), ElementsAre("span 0: 00 01 01 04"));
  EXPECT_THAT(reports(), ElementsAre("q931 alarm 2/2/274 of 0"));  // LOWER_PRIMITIVE
  expectNothingMore();

  // The user side clears with cause 120, which variant 14 does not have: the host hears cause 100
  // (invalid information element contents) in its place. A RELEASE COMPLETE with it ends the call
  // with no cause at all.
  receive("00 01 04 04 08 02 80 01 45 08 02 80 F8");
  EXPECT_THAT(calls(), ElementsAre("cc_disc_ind call 1 cause 100"));
  RelEvnt release{};
  release.cause[0] = causeOf(QVL_CAUSE_NORMAL_CLEARING);
  ASSERT_EQ(qvl_isdn_release_request(0, 1, lastCall, &release), QVL_ISDN_SENT);
  receive("00 01 06 06 08 02 80 01 5A 08 02 80 F8");
  EXPECT_THAT(wire(), ElementsAre("span 0: 00 01 01 06",
                                  "span 0: 02 01 04 06 08 02 00 01 4D 08 02 82 90",  // RELEASE
                                  "span 0: 00 01 01 08"));
  EXPECT_THAT(calls(), ElementsAre("cc_rel_ind call 1 cause none"));
  expectNothingMore();

  // Then the user side falls silent. At T203 the link is polled, 1 + N200 times at T200, and set
  // up anew with as many SABMEs; then it is released, Q.931 asks for it again at once, and when
  // tCon has run out reports it down.
  qvl::test::advanceTime(18s);
  EXPECT_THAT(wire(),
              ElementsAre("span 0: 02 01 01 09", "span 0: 02 01 01 09", "span 0: 02 01 01 09",
                          "span 0: 02 01 01 09", "span 0: 02 01 7F", "span 0: 02 01 7F",
                          "span 0: 02 01 7F", "span 0: 02 01 7F", "span 0: 02 01 7F"));
  EXPECT_THAT(reports(), ElementsAre("q921 alarm 1/15/260 link 0",  // NO_RESPONSE
                                     "q921 alarm 1/17/264 link 0", "q921 alarm 1/15/260 link 0",
                                     "q921 alarm 1/4/263 link 0"));  // RELEASED
  expectNothingMore();
  qvl::test::advanceTime(2s);
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 7F", "span 0: 02 01 7F"));
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 0 ces 0 type 1"));
  EXPECT_THAT(reports(), ElementsAre("q931 alarm 2/261/285 of 0"));  // DOWN

  // The user side comes back, and so does the link.
  receive("02 01 73");
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 0 ces 0 type 0"));
  EXPECT_THAT(reports(), ElementsAre("q921 alarm 1/3/258 link 0", "q931 alarm 2/260/285 of 0"));
  expectNothingMore();
}

// The headers describe the layers' status and statistics, but no export reads them: each control
// call refuses such a record, while the span's link is down as at any time, and nothing changes.
// Nor do accounting records reach the host.
TEST_F(NetworkSpanHost, IsRefusedWhatNoExportReads) {
  reports();
  wire();
  BdMngmt q921Status{};
  q921Status.body.sta.lnkNmb = kSpan;
  Pst post = address(q921Status.hdr, ENT_LD, QVL_MNGMT_STATUS, QVL_ELMNT_PHY_LINK);
  EXPECT_EQ(qvl_isdn_q921_cntrl(&post, &q921Status), QVL_STATUS_REFUSED);
  BdMngmt q921Statistics{};
  q921Statistics.body.sts.lnkNmb = kSpan;
  post = address(q921Statistics.hdr, ENT_LD, QVL_MNGMT_STATISTICS, QVL_ELMNT_PHY_LINK);
  EXPECT_EQ(qvl_isdn_q921_cntrl(&post, &q921Statistics), QVL_STATUS_REFUSED);
  for (const uint8_t kind : {QVL_MNGMT_STATUS, QVL_MNGMT_STATISTICS}) {
    // A status request for interface 0 and data link 0: where a control has its action and
    // sub-action, the octets of sapId.
    InMngmt q931Record{};
    q931Record.body.sta.sapId =
        static_cast<int16_t>(QVL_ACTION_DISABLE | QVL_SUBACTION_ELEMENT << 8);
    post = address(q931Record.hdr, ENT_IN, kind, QVL_ELMNT_DLSAP);
    EXPECT_EQ(qvl_isdn_q931_cntrl(&post, &q931Record), QVL_STATUS_REFUSED) << int{kind};
  }
  EXPECT_EQ(qvl_isdn_phy_stats(nullptr, nullptr), 0);
  InCntrl accounting{};
  accounting.action = QVL_ACTION_ENABLE;
  accounting.subAction = QVL_Q931_SUBACTION_ACCOUNTING;
  EXPECT_EQ(controlQ931(QVL_ELMNT_GENERAL, accounting), QVL_STATUS_OK);
  expectNothingMore();

  // The data link is as it was: the user side's UA brings it up.
  receive("02 01 73");
  EXPECT_THAT(reports(), ElementsAre("q921 alarm 1/3/258 link 0", "q931 alarm 2/260/285 of 0"));
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 0 ces 0 type 0"));

  // An outgoing call that was active is accounted for, and nothing of it comes to the host.
  leaks_.emplace();
  ConEvnt setup = setupFor(1);
  ASSERT_EQ(qvl_isdn_con_request(0, 1, &setup, 0, 0), QVL_ISDN_SENT);
  receive("00 01 00 02 08 02 80 01 07");              // CONNECT
  receive("02 01 01 04");                             // RR, N(R) 2
  receive("00 01 02 04 08 02 80 01 45 08 02 80 90");  // DISCONNECT, normal clearing
  EXPECT_THAT(calls(), ElementsAre("cc_con_cfm call 1", "cc_disc_ind call 1 cause 16"));
  RelEvnt release{};
  release.cause[0] = causeOf(QVL_CAUSE_NORMAL_CLEARING);
  ASSERT_EQ(qvl_isdn_release_request(0, 1, lastCall, &release), QVL_ISDN_SENT);
  receive("00 01 04 06 08 02 80 01 5A");  // RELEASE COMPLETE
  EXPECT_THAT(calls(), ElementsAre("cc_rel_ind call 1 cause none"));
  EXPECT_THAT(reports(), IsEmpty());
}

// Freed with a call standing, the library goes quiet, and a second start in the same process
// does nothing: what the host asks of it fails at once, and the line is not heard.
TEST_F(NetworkSpanHost, FreedWithACallStandingCannotBeStartedAgain) {
  bringLinkUp();
  ConEvnt setup = setupFor(1);
  ASSERT_EQ(qvl_isdn_con_request(0, 1, &setup, 0, 0), QVL_ISDN_SENT);
  receive("00 01 00 02 08 02 80 01 07");  // CONNECT
  EXPECT_THAT(calls(), ElementsAre("cc_con_cfm call 1"));
  wire();

  EXPECT_EQ(qvl_isdn_free(), 0);
  freed_ = true;
  const qvl_isdn_callbacks table = callbacks();
  EXPECT_EQ(qvl_isdn_init(&table), 0);
  L1Mngmt phy{};
  EXPECT_EQ(configurePhysical(QVL_ELMNT_GENERAL, phy), QVL_STATUS_NO_CONFIRM);
  EXPECT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, {.action = QVL_ACTION_BIND, .lnkNmb = kSpan}),
            QVL_STATUS_NO_CONFIRM);
  ASSERT_EQ(qvl_isdn_con_request(0, 2, &setup, 0, 0), QVL_ISDN_NOT_SENT);
  DiscEvnt disconnect{};
  disconnect.cause[0] = causeOf(QVL_CAUSE_NORMAL_CLEARING);
  EXPECT_EQ(qvl_isdn_disc_request(0, 1, lastCall, &disconnect), QVL_ISDN_NOT_SENT);
  receive("00 01 02 02 08 02 80 01 45 08 02 80 90");  // DISCONNECT
  qvl_l1_event alarm{QVL_L1EVENT_ALARM_ON};
  qvl_isdn_event_ind(kSpan, &alarm);
  logged();
  expectNothingMore();
}

// With a call up the host changes what it configured: it traces frames and messages and stops,
// sets a trace mask, shortens T305 under the call, turns the alarms off and on, and adds a second
// span, brings it up and takes it away again.
TEST_F(NetworkSpanHost, ChangesItsConfigurationWhileACallRuns) {
  bringLinkUp();
  leaks_.emplace();
  ConEvnt setup = setupFor(1);
  ASSERT_EQ(qvl_isdn_con_request(0, 1, &setup, 0, 0), QVL_ISDN_SENT);
  receive("00 01 00 02 08 02 80 01 07");  // CONNECT
  receive("02 01 01 04");                 // RR, N(R) 2
  EXPECT_THAT(calls(), ElementsAre("cc_con_cfm call 1"));
  wire();
  logged();

  // Three octets of each frame and four of each message traced, and every line of the trace mask,
  // which goes to a log output that the library does not open.
  BdCntrl frames{};
  frames.action = QVL_ACTION_ENABLE;
  frames.subAction = QVL_SUBACTION_TRACE;
  frames.lnkNmb = kSpan;
  frames.trcLen = 3;
  EXPECT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, frames), QVL_STATUS_OK);
  InCntrl messages{};
  messages.action = QVL_ACTION_ENABLE;
  messages.subAction = QVL_SUBACTION_TRACE;
  messages.sapId = 0;
  messages.trcLen = 4;
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, messages), QVL_STATUS_OK);
  BdCntrl mask{};
  mask.action = QVL_ACTION_ENABLE;
  mask.subAction = QVL_SUBACTION_TRACE_MASK;
  mask.trcMask = QVL_TRACE_MANAGEMENT | QVL_TRACE_UPPER | QVL_TRACE_LOWER;
  EXPECT_EQ(controlQ921(QVL_ELMNT_GENERAL, mask), QVL_STATUS_OK);
  // STATUS ENQUIRY, answered with STATUS: cause 30 (response to STATUS ENQUIRY), call state 10.
  const std::string status = "08 02 00 01 7D 08 02 82 9E 14 01 0A";
  receive("00 01 02 04 08 02 80 01 75");
  EXPECT_THAT(wire(), ElementsAre("span 0: 00 01 01 04", "span 0: 02 01 04 04 " + status));
  EXPECT_THAT(reports(),
              ElementsAre("q921 trace 2 link 0: 00 01 02", "q921 trace 3 link 0: 00 01 01",
                          "q931 trace 5 of 0: 08 02 80 01", "q931 trace 6 of 0: 08 02 00 01",
                          "q921 trace 3 link 0: 02 01 04"));
  EXPECT_THAT(logged(), IsEmpty());
  frames.action = QVL_ACTION_DISABLE;
  EXPECT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, frames), QVL_STATUS_OK);
  messages.action = QVL_ACTION_DISABLE;
  EXPECT_EQ(controlQ931(QVL_ELMNT_DLSAP, messages), QVL_STATUS_OK);
  receive("02 01 01 06");  // RR, N(R) 3
  receive("00 01 04 06 08 02 80 01 75");
  EXPECT_THAT(wire(), ElementsAre("span 0: 00 01 01 06", "span 0: 02 01 06 06 " + status));
  expectNothingMore();

  // T305 of one second, where it was 30, for the call that stands: a DISCONNECT unanswered is
  // followed by RELEASE after one second.
  InCfg faster{};
  faster.dlSap = interfaceOf(kSpan);
  faster.dlSap.t305 = ticks(kSecond);
  EXPECT_EQ(configureQ931(QVL_ELMNT_DLSAP, faster), QVL_STATUS_OK);
  DiscEvnt disconnect{};
  disconnect.cause[0] = causeOf(QVL_CAUSE_NORMAL_CLEARING);
  ASSERT_EQ(qvl_isdn_disc_request(0, 1, libraryIds[1], &disconnect), QVL_ISDN_SENT);
  receive("02 01 01 0A");  // RR, N(R) 5
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 08 06 08 02 00 01 45 08 02 82 90"));
  qvl::test::advanceTime(900ms);
  EXPECT_THAT(wire(), IsEmpty());
  qvl::test::advanceTime(100ms);
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 0A 06 08 02 00 01 4D 08 02 82 90"));
  receive("00 01 06 0C 08 02 80 01 5A");  // RELEASE COMPLETE
  EXPECT_THAT(wire(), ElementsAre("span 0: 00 01 01 08"));
  EXPECT_THAT(calls(), ElementsAre("cc_rel_ind call 1 cause none"));
  expectNothingMore();

  // A second span, whose interface is bound on its own, and whose link comes up, with the alarms
  // of both layers off meanwhile.
  BdCntrl q921Alarms{};
  q921Alarms.action = QVL_ACTION_DISABLE;
  q921Alarms.subAction = QVL_SUBACTION_ALARMS;
  EXPECT_EQ(controlQ921(QVL_ELMNT_GENERAL, q921Alarms), QVL_STATUS_OK);
  InCntrl q931Alarms{};
  q931Alarms.action = QVL_ACTION_DISABLE;
  q931Alarms.subAction = QVL_SUBACTION_ALARMS;
  EXPECT_EQ(controlQ931(QVL_ELMNT_GENERAL, q931Alarms), QVL_STATUS_OK);
  L1Mngmt spans{};
  spans.body.cfg.gen.nmbSpans = 1;
  ASSERT_EQ(configurePhysical(QVL_ELMNT_GENERAL, spans), QVL_STATUS_OK);
  configureSpan(1);
  ASSERT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, {.action = QVL_ACTION_BIND, .lnkNmb = 1}),
            QVL_STATUS_OK);
  InCntrl second{};
  second.action = QVL_ACTION_BIND;
  second.subAction = QVL_SUBACTION_ELEMENT;
  second.sapId = 1;
  ASSERT_EQ(controlQ931(QVL_ELMNT_DLSAP, second), QVL_STATUS_OK);
  EXPECT_THAT(wire(), ElementsAre("span 1: 02 01 7F"));
  EXPECT_THAT(reports(), ElementsAre("phy_sta_ind span 1 status 1", "phy_sta_ind span 1 status 3"));
  receive(1, "02 01 73");
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 1 ces 0 type 0"));
  expectNothingMore();
  q921Alarms.action = QVL_ACTION_ENABLE;
  EXPECT_EQ(controlQ921(QVL_ELMNT_GENERAL, q921Alarms), QVL_STATUS_OK);
  q931Alarms.action = QVL_ACTION_ENABLE;
  EXPECT_EQ(controlQ931(QVL_ELMNT_GENERAL, q931Alarms), QVL_STATUS_OK);

  // Taken away: its data link released with DISC and deleted, which deletes the interface and its
  // Q.921 DLSAP, and then its Q.921 link, which gives the line up. The span itself stays.
  second.action = QVL_ACTION_DISABLE;
  ASSERT_EQ(controlQ931(QVL_ELMNT_DLSAP, second), QVL_STATUS_OK);
  second.action = QVL_ACTION_DELETE;
  ASSERT_EQ(controlQ931(QVL_ELMNT_DLSAP, second), QVL_STATUS_OK);
  EXPECT_THAT(wire(), ElementsAre("span 1: 02 01 53"));
  receive(1, "02 01 73");  // UA
  EXPECT_THAT(reports(), ElementsAre("q921 alarm 1/4/263 link 1", "q931 alarm 2/262/0 of 1"));
  BdCntrl link{};
  link.action = QVL_ACTION_DELETE;
  link.subAction = QVL_SUBACTION_ELEMENT;
  link.lnkNmb = 1;
  EXPECT_EQ(controlQ921(QVL_ELMNT_PHY_LINK, link), QVL_STATUS_OK);
  EXPECT_THAT(reports(), ElementsAre("phy_sta_ind span 1 status 6"));
  expectNothingMore();
  leaks_->keep(kSpanBlock);
}

// The line goes down under an active call. Back within tCon, the link is set up again and the call
// goes on: the network side tells nothing of its own, and answers the user side's STATUS ENQUIRY.
// Down for longer, the call ends and the link is reported down.
TEST_F(NetworkSpanHost, AnActiveCallOutlastsAShortLineAlarmOnly) {
  bringLinkUp();
  leaks_.emplace();
  ConEvnt setup = setupFor(1);
  ASSERT_EQ(qvl_isdn_con_request(0, 1, &setup, 0, 0), QVL_ISDN_SENT);
  receive("00 01 00 02 08 02 80 01 07");  // CONNECT
  receive("02 01 01 04");                 // RR, N(R) 2
  EXPECT_THAT(calls(), ElementsAre("cc_con_cfm call 1"));
  wire();

  qvl_l1_event down{QVL_L1EVENT_ALARM_ON};
  qvl_l1_event up{QVL_L1EVENT_ALARM_OFF};
  qvl_isdn_event_ind(kSpan, &down);
  // Q.921 releases the link, and asks for the line, which is refused while it is down.
  EXPECT_THAT(reports(), ElementsAre("phy_sta_ind span 0 status 2", "q921 alarm 1/4/263 link 0",
                                     "phy_sta_ind span 0 status 4"));
  qvl::test::advanceTime(1s);
  qvl_isdn_event_ind(kSpan, &up);
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 7F"));
  EXPECT_THAT(reports(), ElementsAre("phy_sta_ind span 0 status 1"));
  receive("02 01 73");
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 0 ces 0 type 0"));
  EXPECT_THAT(reports(), ElementsAre("q921 alarm 1/3/258 link 0", "q931 alarm 2/260/285 of 0"));
  EXPECT_THAT(wire(), IsEmpty());
  // STATUS ENQUIRY, answered with STATUS: cause 30, call state 10.
  receive("00 01 00 00 08 02 80 01 75");
  EXPECT_THAT(wire(), ElementsAre("span 0: 00 01 01 02",
                                  "span 0: 02 01 00 02 08 02 00 01 7D 08 02 82 9E 14 01 0A"));
  receive("02 01 01 02");  // RR, N(R) 1
  expectNothingMore();

  qvl_isdn_event_ind(kSpan, &down);
  EXPECT_THAT(reports(), ElementsAre("phy_sta_ind span 0 status 2", "q921 alarm 1/4/263 link 0",
                                     "phy_sta_ind span 0 status 4"));
  qvl::test::advanceTime(2s);  // tCon
  EXPECT_THAT(calls(),
              ElementsAre("cc_rel_ind call 1 cause 41", "cc_rst_cfm dChan 0 ces 0 type 1"));
  EXPECT_THAT(reports(), ElementsAre("q931 alarm 2/261/285 of 0"));  // DOWN
  EXPECT_THAT(wire(), IsEmpty());
  qvl_isdn_event_ind(kSpan, &up);
  receive("02 01 73");
  EXPECT_THAT(wire(), ElementsAre("span 0: 02 01 7F"));
  EXPECT_THAT(calls(), ElementsAre("cc_rst_cfm dChan 0 ces 0 type 0"));
  EXPECT_THAT(reports(), ElementsAre("phy_sta_ind span 0 status 1", "q921 alarm 1/3/258 link 0",
                                     "q931 alarm 2/260/285 of 0"));
}

}  // namespace
