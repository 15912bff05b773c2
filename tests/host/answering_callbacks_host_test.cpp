// A user-side host in direct coupling whose callbacks do their work inside themselves, written from
// the host guide and the public headers alone: two looped E1 spans of variant 14, the user side on
// span 0, called directly at every boundary, and a posted network side on span 1 as its peer. The
// user's callbacks answer an incoming call, ask for its status, hold and retrieve it, clear it and
// place the next call from the release of the last, also from one that T303 brings, and turn a
// trace on and off from inside callbacks, while a second host thread places and clears a call of
// its own on the same span. Time is virtual, so nothing here sleeps.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/virtual_time.h"

namespace qvl::test {
namespace {

using Lines = std::vector<std::string>;

constexpr uint16_t kUser = 0;     // span, Q.921 link, Q.931 interface and SAPs of the user side
constexpr uint16_t kNetwork = 1;  // and of the network side
constexpr uint8_t kPool = QVL_POOL_128;
constexpr int16_t kTick = 10;  // hundredths of a second; the timers count tenths
constexpr uint16_t kSecond = 10;
constexpr uint8_t kTimeslots = 32;
constexpr uint8_t kDChannelSlot = 16;

// The host's ids of its calls, and the channel that each takes.
constexpr uint32_t kAnswered = 10;       // the network's call, answered from its indication
constexpr uint32_t kFromRelease = 11;    // placed from inside the release of the answered one
constexpr uint32_t kOtherThread = 20;    // placed and cleared by the second host thread
constexpr uint32_t kUnknown = 30;        // names no call: its release is refused on the host thread
constexpr uint32_t kUnanswered = 50;     // offered to a number that the network's host ignores
constexpr uint32_t kAfterTimeout = 51;   // placed from inside the release that T303 brings
constexpr uint32_t kNetworkOffer = 100;  // the network host's id of the call that it offers
constexpr uint8_t kAnsweredChannel = 1;
constexpr uint8_t kFromReleaseChannel = 3;
constexpr uint8_t kOtherThreadChannel = 2;
constexpr uint8_t kUnansweredChannel = 7;
constexpr uint8_t kAfterTimeoutChannel = 6;
constexpr char kIgnoredNumber[] = "0000";

// Q.931 message types (Q.931 table 4-2), as they stand on the wire.
constexpr uint8_t kAlerting = 0x01, kCallProceeding = 0x02, kConnect = 0x07, kSetup = 0x05,
                  kConnectAck = 0x0F, kHold = 0x24, kHoldAck = 0x28, kRetrieve = 0x31,
                  kRetrieveAck = 0x33, kDisconnect = 0x45, kRelease = 0x4D, kReleaseComplete = 0x5A,
                  kStatusEnquiry = 0x75, kStatus = 0x7D;

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
  char text[160];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

// ---- What the host hears and what the line carries, under one lock ----

// A Q.931 message on the wire or in a trace: its call, as the call reference with the flag of the
// side that sent it turned into the span that chose it, and its type.
struct Message {
  uint16_t call;
  uint8_t type;
  std::string digits;  // the octets of a SETUP's Called party number, to tell the calls apart
};

std::mutex lock;
std::condition_variable changed;
Lines heard[2];                // each side's call-control callbacks, in the order they came
std::vector<Message> sent[2];  // the Q.931 messages that each span transmitted, in order
std::vector<std::pair<Message, std::string>> traced;  // each with its interface and direction
std::map<uint16_t, char> callNames;
Lines problems;  // critical errors and errors logged
uint16_t controlFromCallback = 0xFFFF;
uint16_t controlFromHostThread = 0xFFFF;
uint16_t statisticsFromCallback = 0xFFFF;
uint16_t q921StatisticsFromCallback = 0xFFFF;
uint16_t q931StatisticsFromCallback = 0xFFFF;
uint32_t spInstIdOf[2][128];  // by the host's id of the call, on each side

// Q.931 message octets: protocol discriminator 08, call reference of length 2, message type.
bool readMessage(uint16_t sender, const uint8_t* octets, uint32_t length, Message& message) {
  constexpr uint32_t kHeader = 5;
  constexpr uint8_t kFlag = 0x80;  // set by the side that did not choose the call reference
  if (length < kHeader || octets[0] != 0x08 || octets[1] != 2) return false;
  const uint16_t chooser = (octets[2] & kFlag) ? sender ^ 1 : sender;
  message.call = static_cast<uint16_t>((chooser << 15) | ((octets[2] & 0x7F) << 8) | octets[3]);
  message.type = octets[4];
  constexpr uint8_t kCalledNumber = 0x70;
  for (uint32_t i = kHeader; i + 1 < length;) {
    if (octets[i] & 0x80) {  // a single-octet element
      ++i;
      continue;
    }
    const uint32_t next = i + 2 + octets[i + 1];
    if (octets[i] == kCalledNumber && next <= length && octets[i + 1] > 1) {
      message.digits.assign(reinterpret_cast<const char*>(octets + i + 3), octets[i + 1] - 1);
    }
    i = next;
  }
  return true;
}

// The user side's lines also say whose thread ran the callback: Q.921's, as it delivers each frame,
// or the host's, inside a direct request.
void note(uint16_t side, std::string line) {
  if (side == kUser) {
    uint8_t entity = QVL_ENT_NONE;
    uint8_t instance = QVL_INST_NONE;
    const bool onLibraryThread = SGetEntInst(&entity, &instance) == 0;
    line += !onLibraryThread   ? " on the host's thread"
            : entity == ENT_IN ? " on Q.931's thread"
            : entity == ENT_LD ? ""
                               : " on another's";
  }
  const std::lock_guard guard(lock);
  heard[side].push_back(std::move(line));
  changed.notify_all();
}

// With `lock` held.
bool heardLineLocked(uint16_t side, const std::string& line) {
  for (const std::string& each : heard[side]) {
    if (each == line) return true;
  }
  return false;
}

// The second host thread's requests may bring callbacks while the test's thread asks this.
bool heardLine(uint16_t side, const std::string& line) {
  const std::lock_guard guard(lock);
  return heardLineLocked(side, line);
}

// Waits on a host thread for a line that the library's threads will bring.
void awaitLine(uint16_t side, const std::string& line) {
  std::unique_lock guard(lock);
  EXPECT_TRUE(changed.wait_for(guard, std::chrono::minutes(1), [&] {
    return heardLineLocked(side, line);
  })) << line;
}

std::string causeOf(const IeCause& cause) {
  return cause.eh.pres && cause.causeVal.pres ? format(" cause %u", cause.causeVal.val) : "";
}

// Each callback is noted with the host's id of its call and checked against the library's id that
// the call's first callback gave.
std::string callOf(uint16_t side, uint32_t own, uint32_t call) {
  const std::lock_guard guard(lock);
  uint32_t& known = spInstIdOf[side][own % 128];
  if (own != 0 && known == 0) known = call;
  return own != 0 && known != call ? format("#%u (spInstId %u, was %u)", own, call, known)
                                   : format("#%u", own);
}

// ---- The events that the host sends ----

TknU8 token(uint8_t value) { return TknU8{.pres = QVL_PRESENT, .val = value}; }

IeChnlId bChannel(uint8_t number) {
  IeChnlId channel{};
  channel.eh.pres = QVL_PRESENT;
  channel.infoChanSel = token(QVL_CHAN_SEL_INDICATED);
  channel.dChanInd = token(QVL_CHAN_NOT_D_CHANNEL);
  channel.prefExc = token(QVL_CHAN_EXCLUSIVE);
  channel.intType = token(QVL_INT_TYPE_PRIMARY);
  channel.intIdentPres = token(QVL_INT_ID_IMPLICIT);
  channel.chanType = token(QVL_CHAN_TYPE_B);
  channel.nmbMap = token(QVL_CHAN_BY_NUMBER);
  channel.codingStd = token(QVL_CODING_ITU);
  channel.chanNmbSlotMap.pres = QVL_PRESENT;
  channel.chanNmbSlotMap.len = 1;
  channel.chanNmbSlotMap.val[0] = number;
  return channel;
}

IeCause normalClearing(uint8_t location) {
  IeCause cause{};
  cause.eh.pres = QVL_PRESENT;
  cause.location = token(location);
  cause.codingStd = token(QVL_CODING_ITU);
  cause.causeVal = token(QVL_CAUSE_NORMAL_CLEARING);
  return cause;
}

ConEvnt setup(uint8_t channel, const char* digits) {
  ConEvnt event{};
  event.sndCmplt.eh.pres = QVL_PRESENT;
  IeBearCap& bearer = event.bearCap[0];
  bearer.eh.pres = QVL_PRESENT;
  bearer.infoXferCap = token(QVL_CAPABILITY_SPEECH);
  bearer.codingStd = token(QVL_CODING_ITU);
  bearer.infoXferRate = token(QVL_RATE_64K);
  bearer.xferMode = token(QVL_MODE_CIRCUIT);
  bearer.l1Ident = token(QVL_LAYER_1_IDENT);
  bearer.usrL1Prot = token(QVL_L1_PROTOCOL_G711_ALAW);
  event.chnlId = bChannel(channel);
  IeCalledNmb& called = event.calledNmb;
  called.eh.pres = QVL_PRESENT;
  called.nmbPlanId = token(QVL_PLAN_ISDN);
  called.typeNmb = token(QVL_NUMBER_UNKNOWN);
  called.nmbDigits.pres = QVL_PRESENT;
  called.nmbDigits.len = static_cast<uint8_t>(std::strlen(digits));
  std::memcpy(called.nmbDigits.val, digits, called.nmbDigits.len);
  return event;
}

void disconnect(uint16_t side, uint32_t own, uint32_t call, uint8_t location) {
  DiscEvnt event{};
  event.cause[0] = normalClearing(location);
  EXPECT_EQ(qvl_isdn_disc_request(side, own, call, &event), QVL_ISDN_SENT);
}

void release(uint16_t side, uint32_t own, uint32_t call, uint8_t location) {
  RelEvnt event{};
  event.cause[0] = normalClearing(location);
  EXPECT_EQ(qvl_isdn_release_request(side, own, call, &event), QVL_ISDN_SENT);
}

// Turns the trace of the user interface's messages on or off, by a direct control of Q.931.
uint16_t traceUserInterface(uint8_t action) {
  InMngmt request{};
  request.hdr.msgType = QVL_MNGMT_CONTROL;
  request.hdr.entId.ent = ENT_IN;
  request.hdr.elmId.elmnt = QVL_ELMNT_DLSAP;
  request.hdr.response.selector = QVL_Q931_SEL_REPORT_DIRECT;
  request.hdr.response.mem.pool = kPool;
  request.body.cntrl.action = action;
  request.body.cntrl.subAction = QVL_SUBACTION_TRACE;
  request.body.cntrl.sapId = kUser;
  request.body.cntrl.trcLen = QVL_TRACE_WHOLE;
  Pst post{.dstEnt = ENT_IN, .srcEnt = ENT_SM, .pool = kPool};
  post.selector = QVL_Q931_SEL_REQUEST_DIRECT;
  return qvl_isdn_q931_cntrl(&post, &request);
}

// ---- The callbacks: the user side's do its work, the network side's answer as a peer would ----

void onIncoming(uint16_t sap, uint32_t own, uint32_t call, ConEvnt* event, int16_t dChan,
                uint8_t ces) {
  note(sap, format("cc_con_ind %s dChan %d ces %u", callOf(sap, own, call).c_str(), dChan, ces));
  if (sap == kNetwork &&
      std::memcmp(event->calledNmb.nmbDigits.val, kIgnoredNumber, sizeof kIgnoredNumber - 1) == 0) {
    return;
  }
  if (sap == kNetwork) {
    // The peer's host goes on as far as CONNECT at once, on the channel that it was offered.
    const uint32_t id = kNetworkOffer + event->chnlId.chanNmbSlotMap.val[0];
    CnStEvnt proceeding{};
    proceeding.chnlId = bChannel(event->chnlId.chanNmbSlotMap.val[0]);
    EXPECT_EQ(qvl_isdn_con_status(sap, id, call, &proceeding, QVL_MSG_CALL_PROCEEDING, dChan, ces),
              QVL_ISDN_SENT);
    CnStEvnt alerting{};
    EXPECT_EQ(qvl_isdn_con_status(sap, id, call, &alerting, QVL_MSG_ALERTING, dChan, ces),
              QVL_ISDN_SENT);
    CnStEvnt connect{};
    EXPECT_EQ(qvl_isdn_con_response(sap, id, call, &connect, dChan, ces), QVL_ISDN_SENT);
    return;
  }
  {
    const std::lock_guard guard(lock);
    spInstIdOf[kUser][kAnswered] = call;
  }
  // Management from a callback that Q.931 runs directly does not wait for its confirm.
  const uint16_t control = traceUserInterface(QVL_ACTION_ENABLE);
  {
    const std::lock_guard guard(lock);
    controlFromCallback = control;
  }
  CnStEvnt alerting{};
  alerting.chnlId = bChannel(event->chnlId.chanNmbSlotMap.val[0]);
  EXPECT_EQ(qvl_isdn_con_status(sap, kAnswered, call, &alerting, QVL_MSG_ALERTING, dChan, ces),
            QVL_ISDN_SENT);
  CnStEvnt connect{};
  EXPECT_EQ(qvl_isdn_con_response(sap, kAnswered, call, &connect, dChan, ces), QVL_ISDN_SENT);
}

void onProgress(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* event, uint8_t type,
                int16_t dChan, uint8_t ces) {
  note(sap, format("cc_cnst_ind %s type %u dChan %d ces %u%s", callOf(sap, own, call).c_str(), type,
                   dChan, ces, causeOf(event->cause[0]).c_str()));
}

void onConnect(uint16_t sap, uint32_t own, uint32_t call, CnStEvnt* /*event*/, int16_t dChan,
               uint8_t ces) {
  note(sap, format("cc_con_cfm %s dChan %d ces %u", callOf(sap, own, call).c_str(), dChan, ces));
  if (sap != kUser || own != kAnswered) return;
  // The answered call is up: answer it again by mistake, ask after it, read the statistics, and
  // hold it twice.
  CnStEvnt again{};
  EXPECT_EQ(qvl_isdn_con_response(sap, own, call, &again, dChan, ces), QVL_ISDN_SENT);
  StaEvnt enquiry{};
  EXPECT_EQ(qvl_isdn_status_request(sap, own, call, &enquiry, QVL_MSG_STATUS_ENQUIRY),
            QVL_ISDN_SENT);
  L1Mngmt statistics{};
  Pst post{.dstEnt = ENT_L1, .srcEnt = ENT_SM, .pool = kPool};
  const uint16_t physical = qvl_isdn_phy_stats(&post, &statistics);
  BdMngmt q921{};
  q921.hdr.msgType = QVL_MNGMT_STATISTICS;
  q921.hdr.entId.ent = ENT_LD;
  q921.hdr.elmId.elmnt = QVL_ELMNT_PHY_LINK;
  q921.hdr.response.selector = QVL_Q921_SEL_MNGMT_DIRECT;
  q921.hdr.response.mem.pool = kPool;
  q921.body.sts.lnkNmb = static_cast<int16_t>(kUser);
  post = Pst{.dstEnt = ENT_LD, .srcEnt = ENT_SM, .pool = kPool};
  post.selector = QVL_Q921_SEL_MNGMT_DIRECT;
  const uint16_t lapd = qvl_isdn_q921_cntrl(&post, &q921);
  InMngmt q931{};
  q931.hdr.msgType = QVL_MNGMT_STATISTICS;
  q931.hdr.entId.ent = ENT_IN;
  q931.hdr.elmId.elmnt = QVL_ELMNT_DLSAP;
  q931.hdr.response.selector = QVL_Q931_SEL_REPORT_DIRECT;
  q931.hdr.response.mem.pool = kPool;
  q931.body.sts.sapId = static_cast<int16_t>(kUser);
  post = Pst{.dstEnt = ENT_IN, .srcEnt = ENT_SM, .pool = kPool};
  post.selector = QVL_Q931_SEL_REQUEST_DIRECT;
  const uint16_t signalling = qvl_isdn_q931_cntrl(&post, &q931);
  {
    const std::lock_guard guard(lock);
    statisticsFromCallback = physical;
    q921StatisticsFromCallback = lapd;
    q931StatisticsFromCallback = signalling;
  }
  SsHlEvnt hold{};
  EXPECT_EQ(qvl_isdn_suspend_request(sap, own, call, &hold, QVL_CALL_ACTION_HOLD), QVL_ISDN_SENT);
  EXPECT_EQ(qvl_isdn_suspend_request(sap, own, call, &hold, QVL_CALL_ACTION_HOLD), QVL_ISDN_SENT);
}

void onDisconnect(uint16_t sap, uint32_t own, uint32_t call, DiscEvnt* event) {
  note(sap, format("cc_disc_ind %s%s", callOf(sap, own, call).c_str(),
                   causeOf(event->cause[0]).c_str()));
  release(sap, own, call, sap == kUser ? QVL_LOCATION_USER : QVL_LOCATION_PUBLIC_LOCAL);
}

void onRelease(uint16_t sap, uint32_t own, uint32_t call, RelEvnt* event) {
  note(sap,
       format("cc_rel_ind %s%s", callOf(sap, own, call).c_str(), causeOf(event->cause[0]).c_str()));
  if (sap == kUser && own == kUnknown) {
    // Run on the host's thread inside its own direct request, this does not wait either.
    const uint16_t control = traceUserInterface(QVL_ACTION_DISABLE);
    const std::lock_guard guard(lock);
    controlFromHostThread = control;
    return;
  }
  if (sap == kUser && own == kUnanswered) {
    ConEvnt next = setup(kAfterTimeoutChannel, "7777");
    EXPECT_EQ(qvl_isdn_con_request(sap, kAfterTimeout, &next, static_cast<int16_t>(kUser), 0),
              QVL_ISDN_SENT);
    return;
  }
  if (sap != kUser || own != kAnswered) return;
  // The next call goes from inside the release of the last.
  ConEvnt next = setup(kFromReleaseChannel, "5678");
  EXPECT_EQ(qvl_isdn_con_request(sap, kFromRelease, &next, static_cast<int16_t>(kUser), 0),
            QVL_ISDN_SENT);
}

void onStatus(uint16_t sap, uint32_t own, uint32_t call, StaEvnt* event) {
  const IeCallState& state = event->callState;
  note(sap, format("cc_sta_cfm %s state %d%s", callOf(sap, own, call).c_str(),
                   state.eh.pres ? state.callState.val : -1, causeOf(event->cause[0]).c_str()));
}

void onHold(uint16_t sap, uint32_t own, uint32_t call, SsHlEvnt* event, uint8_t action) {
  note(sap, format("cc_sshl_ind %s action %u%s", callOf(sap, own, call).c_str(), action,
                   causeOf(event->cause[0]).c_str()));
  SsHlEvnt acknowledge{};
  EXPECT_EQ(qvl_isdn_suspend_response(sap, own, call, &acknowledge, action), QVL_ISDN_SENT);
}

void onHeld(uint16_t sap, uint32_t own, uint32_t call, SsHlEvnt* event, uint8_t action) {
  note(sap, format("cc_sshl_cfm %s action %u%s", callOf(sap, own, call).c_str(), action,
                   causeOf(event->cause[0]).c_str()));
  RmRtEvnt retrieve{};
  EXPECT_EQ(qvl_isdn_resume_request(sap, own, call, &retrieve, QVL_CALL_ACTION_RETRIEVE,
                                    static_cast<uint8_t>(kUser), 0),
            QVL_ISDN_SENT);
}

void onRetrieve(uint16_t sap, uint32_t own, uint32_t call, RmRtEvnt* event, uint8_t action) {
  note(sap, format("cc_rmrt_ind %s action %u%s", callOf(sap, own, call).c_str(), action,
                   causeOf(event->cause[0]).c_str()));
  RmRtEvnt acknowledge{};
  acknowledge.chnlId = bChannel(kAnsweredChannel);
  EXPECT_EQ(qvl_isdn_resume_response(sap, own, call, &acknowledge, action), QVL_ISDN_SENT);
}

void onRetrieved(uint16_t sap, uint32_t own, uint32_t call, RmRtEvnt* event, uint8_t action) {
  const IeChnlId& channel = event->chnlId;
  note(sap, format("cc_rmrt_cfm %s action %u channel %d%s", callOf(sap, own, call).c_str(), action,
                   channel.eh.pres ? channel.chanNmbSlotMap.val[0] : -1,
                   causeOf(event->cause[0]).c_str()));
}

void onRestart(uint16_t sap, RstEvnt* /*event*/, int16_t dChan, uint8_t ces, uint8_t type) {
  note(sap, format("cc_rst_cfm dChan %d ces %u type %u", dChan, ces, type));
}

void onTrace(InMngmt* trace, Buffer* message) {
  uint8_t octets[QVL_L1_FRAME_MAX];
  uint32_t length = 0;
  for (const Buffer* part = message->cont; part != nullptr; part = part->cont) {
    for (const uint8_t* octet = part->rptr; octet < part->wptr && length < sizeof octets; ++octet) {
      octets[length++] = *octet;
    }
  }
  // The user interface's messages only are traced: what it sent, span 0 sent.
  const bool wasSent = trace->body.trc.evnt == QVL_Q931_TRACE_SENT;
  Message read{};
  if (!readMessage(wasSent ? kUser : kNetwork, octets, length, read)) return;
  const std::lock_guard guard(lock);
  traced.emplace_back(
      read, format("%d %s %02X", trace->body.trc.sapId, wasSent ? "sent" : "received", read.type));
}

int16_t onTransmit(uint16_t span, qvl_l1_frame* frame) {
  // An I frame on primary rate: two octets of address, two of control with bit 1 clear.
  constexpr uint32_t kQ921Header = 4;
  Message message{};
  if (frame->len > kQ921Header && (frame->data[2] & 0x01) == 0 &&
      readMessage(span, frame->data + kQ921Header, frame->len - kQ921Header, message)) {
    const std::lock_guard guard(lock);
    sent[span].push_back(message);
  }
  qvl_l1_frame copy = *frame;
  qvl_isdn_data_ind(static_cast<int16_t>(span ^ 1), &copy);
  return 0;
}

int16_t onLineCommand(uint16_t /*span*/, qvl_l1_cntrl* command) {
  if (command->cmd == QVL_L1_CMD_READ_STATE) command->value = 1;
  return 0;
}

[[gnu::format(printf, 2, 3)]] void onLog(int level, const char* pattern, ...) {
  if (level < QVL_LOG_ERROR) return;
  char text[200];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  const std::lock_guard guard(lock);
  problems.emplace_back(text);
}

void onCriticalError(const char* text) {
  const std::lock_guard guard(lock);
  problems.emplace_back(text);
}

bool lineConnected[2];

void onLineStatus(uint16_t span, uint16_t status) {
  if (status != QVL_L1_STA_CONNECTED) return;
  const std::lock_guard guard(lock);
  lineConnected[span % 2] = true;
}

// ---- Bring-up, as the guide's steps have it; every configuration is posted ----

Pst address(MngmtHdr& header, uint8_t layer, uint8_t type, int16_t element) {
  header.msgType = type;
  header.entId.ent = layer;
  header.elmId.elmnt = element;
  header.response.mem.pool = kPool;
  return Pst{.dstEnt = layer, .srcEnt = ENT_SM, .pool = kPool};
}

void configurePhysical(int16_t element, L1Mngmt request) {
  Pst post = address(request.hdr, ENT_L1, QVL_MNGMT_CONFIG, element);
  ASSERT_EQ(qvl_isdn_phy_config(&post, &request), QVL_STATUS_OK);
}

void configureQ921(int16_t element, const BdCfg& body) {
  BdMngmt request{};
  request.body.cfg = body;
  Pst post = address(request.hdr, ENT_LD, QVL_MNGMT_CONFIG, element);
  ASSERT_EQ(qvl_isdn_q921_config(&post, &request), QVL_STATUS_OK);
}

void configureQ931(int16_t element, const InCfg& body) {
  InMngmt request{};
  request.body.cfg = body;
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONFIG, element);
  ASSERT_EQ(qvl_isdn_q931_config(&post, &request), QVL_STATUS_OK);
}

void configureCallControl(int16_t element, CcMngmt request) {
  Pst post = address(request.hdr, ENT_CC, QVL_MNGMT_CONFIG, element);
  ASSERT_EQ(qvl_isdn_cc_config(&post, &request), QVL_STATUS_OK);
}

TmrCfg seconds(uint16_t count) {
  return TmrCfg{.enb = 1, .val = static_cast<uint16_t>(count * kSecond)};
}

void configureLayers() {
  L1Mngmt physical{};
  physical.body.cfg.gen.nmbSpans = kNetwork;
  configurePhysical(QVL_ELMNT_GENERAL, physical);

  BdCfg q921{};
  q921.gen.nmbLnks = 2;
  q921.gen.nmbMptLnks = 1;
  q921.gen.nmbTeiLsts = 1;
  q921.gen.nmbDlcs = 4;
  q921.gen.memLoThr = 1;
  q921.gen.memUpThr = 2;
  q921.gen.tmrRes = kTick;
  q921.gen.lmPst = Pst{.dstEnt = ENT_SM, .pool = kPool};
  configureQ921(QVL_ELMNT_GENERAL, q921);

  InCfg q931{};
  q931.gen.nmbSaps = 2;
  q931.gen.nmbLnks = 2;
  q931.gen.nmbSigIntf = 2;
  q931.gen.nmbCes = 1;
  q931.gen.nmbCalls = 2 * kTimeslots;
  q931.gen.nmbBChans = 2 * kTimeslots;
  q931.gen.resThr = 1;
  q931.gen.tmrRes = kTick;
  // Traces run on the thread that runs Q.931, inside the callback's own procedure.
  q931.gen.lmPst = Pst{.dstEnt = ENT_SM, .pool = kPool};
  q931.gen.lmPst.selector = QVL_Q931_SEL_REPORT_DIRECT;
  configureQ931(QVL_ELMNT_GENERAL, q931);

  configureCallControl(QVL_ELMNT_GENERAL, CcMngmt{});
}

// The user side is called directly at every boundary; the network side posts.
void configureSide(uint16_t side) {
  const bool direct = side == kUser;
  L1Mngmt span{};
  span.body.cfg.span.spanId = side;
  configurePhysical(QVL_L1_ELMNT_SPAN_CFG, span);

  BdCfg link{};
  BdPhyLnkCfg& phyLnk = link.phyLnk;
  phyLnk.lnkNmb = static_cast<int16_t>(side);
  phyLnk.intfType = side == kNetwork ? QVL_Q921_SIDE_NETWORK : QVL_Q921_SIDE_USER;
  phyLnk.sabmAllowed = 1;
  phyLnk.conAtBnd = 1;
  phyLnk.maxOutFrms = 16;
  phyLnk.txHiWat = 32;
  phyLnk.txLoWat = 8;
  phyLnk.nmbBndRetry = 2;
  phyLnk.bndTmr = kSecond;
  phyLnk.conTmr = kSecond;
  phyLnk.t201 = kSecond;
  phyLnk.t202 = 2 * kSecond;
  phyLnk.n202 = 3;
  phyLnk.lowDynTei = QVL_Q921_TEI_FIRST_AUTOMATIC;
  phyLnk.dstEnt = ENT_L1;
  phyLnk.pool = kPool;
  configureQ921(QVL_ELMNT_PHY_LINK, link);

  BdCfg dlSap{};
  BdDlSapCfg& sap = dlSap.dlSap;
  sap.lnkNmb = static_cast<int16_t>(side);
  sap.sapi = QVL_Q921_SAPI_CALL_CONTROL;
  sap.modulus = QVL_Q921_MODULUS_128;
  sap.k = 7;
  sap.n200 = 3;
  sap.n201 = 260;
  sap.t200 = kSecond;
  sap.t203 = 10 * kSecond;
  sap.congTmr = 30 * kSecond;
  sap.nmbCes = 1;
  sap.pool = kPool;
  sap.selector = direct ? QVL_Q921_SEL_LAYER3_DIRECT : QVL_Q921_SEL_POSTED;
  configureQ921(QVL_ELMNT_DLSAP, dlSap);

  InCfg upper{};
  upper.tSap.spId = static_cast<int16_t>(side);
  upper.tSap.swtch = QVL_Q931_VARIANT_14;
  upper.tSap.pool = kPool;
  upper.tSap.selector = direct ? QVL_Q931_SEL_CALL_CONTROL_DIRECT : QVL_Q931_SEL_POSTED;
  configureQ931(QVL_ELMNT_SAP, upper);

  InCfg interface{};
  InDlSapCfg& intf = interface.dlSap;
  intf.suId = static_cast<int16_t>(side);
  intf.spId = static_cast<int16_t>(side);
  intf.swtch = QVL_Q931_VARIANT_14;
  intf.intfType = side == kNetwork ? QVL_Q931_SIDE_NETWORK : QVL_Q931_SIDE_USER;
  intf.fixTSap = 1;
  intf.tSapId = static_cast<int16_t>(side);
  intf.sndConnAck = 1;
  intf.keepLnk = 1;
  intf.nmbChan = kTimeslots;
  intf.dChanSlot = kDChannelSlot;
  intf.nmbCes = 1;
  intf.callRefLen = QVL_Q931_CALL_REF_PRIMARY_RATE;
  intf.t303 = seconds(4);
  intf.t305 = seconds(30);
  intf.t308 = seconds(4);
  intf.t310 = seconds(30);
  intf.t313 = seconds(4);
  intf.t316 = seconds(120);
  intf.t322 = seconds(4);
  intf.tBnd = seconds(2);
  intf.dstEnt = ENT_LD;
  intf.pool = kPool;
  intf.selector = direct ? QVL_Q931_SEL_LAPD_DIRECT : QVL_Q931_SEL_POSTED;
  configureQ931(QVL_ELMNT_DLSAP, interface);

  InCfg dataLink{};
  dataLink.dlc.suId = static_cast<int16_t>(side);
  dataLink.dlc.rptLnk = 1;
  dataLink.dlc.tCon = seconds(2);
  dataLink.dlc.tDiscRetry = seconds(5);
  configureQ931(QVL_ELMNT_DLC, dataLink);

  CcMngmt callControl{};
  callControl.body.cfg.sap.suId = static_cast<int16_t>(side);
  callControl.body.cfg.sap.spId = static_cast<int16_t>(side);
  callControl.body.cfg.sap.pst = Pst{.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = kPool};
  callControl.body.cfg.sap.pst.selector =
      direct ? QVL_Q931_SEL_REQUEST_DIRECT : QVL_Q931_SEL_POSTED;
  configureCallControl(QVL_ELMNT_SAP, callControl);

  CcMngmt bind{};
  bind.body.cntrl.action = QVL_ACTION_BIND;
  bind.body.cntrl.subAction = QVL_SUBACTION_ELEMENT;
  bind.body.cntrl.sapId = static_cast<uint8_t>(side);
  Pst post = address(bind.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
  ASSERT_EQ(qvl_isdn_cc_cntrl(&post, &bind), QVL_STATUS_OK);

  BdMngmt lapdBind{};
  lapdBind.body.cntrl.action = QVL_ACTION_BIND;
  lapdBind.body.cntrl.lnkNmb = static_cast<int16_t>(side);
  post = address(lapdBind.hdr, ENT_LD, QVL_MNGMT_CONTROL, QVL_ELMNT_PHY_LINK);
  ASSERT_EQ(qvl_isdn_q921_cntrl(&post, &lapdBind), QVL_STATUS_OK);
}

void bindQ931() {
  InMngmt request{};
  request.body.cntrl.action = QVL_ACTION_BIND;
  request.body.cntrl.subAction = QVL_SUBACTION_ELEMENT;
  Pst post = address(request.hdr, ENT_IN, QVL_MNGMT_CONTROL, QVL_Q931_ELMNT_ALL_SAPS);
  ASSERT_EQ(qvl_isdn_q931_cntrl(&post, &request), QVL_STATUS_OK);
}

uint32_t freeMemory() {
  uint32_t octets = 0;
  EXPECT_EQ(SRegInfoShow(QVL_REGION_DEFAULT, &octets), 0);
  return octets;
}

// Each direction's messages of the call whose SETUP carried these digits, or of the call that the
// network offered, as "type" in order.
std::vector<uint8_t> messagesOf(uint16_t span, uint16_t call) {
  std::vector<uint8_t> types;
  const std::lock_guard guard(lock);
  for (const Message& message : sent[span]) {
    if (message.call == call) types.push_back(message.type);
  }
  return types;
}

uint16_t callRefOf(uint16_t span, const std::string& digits) {
  const std::lock_guard guard(lock);
  for (const Message& message : sent[span]) {
    if (message.type == kSetup && message.digits == digits) return message.call;
  }
  return 0xFFFF;
}

Lines tracedOf(uint16_t call) {
  Lines lines;
  const std::lock_guard guard(lock);
  for (const auto& [message, line] : traced) {
    if (message.call == call) lines.push_back(line);
  }
  return lines;
}

Lines heardOf(uint16_t side, uint32_t own) {
  const std::string id = format("#%u", own);
  Lines lines;
  const std::lock_guard guard(lock);
  for (const std::string& line : heard[side]) {
    const size_t at = line.find(id);
    const size_t after = at + id.size();
    if (at != std::string::npos && (after == line.size() || line[after] == ' ')) {
      lines.push_back(line);
    }
  }
  return lines;
}

class AnsweringCallbacksHost : public ::testing::Test {
 protected:
  void SetUp() override {
    useVirtualTime();
    qvl_isdn_callbacks callbacks{};
    callbacks.cc_con_ind = onIncoming;
    callbacks.cc_con_cfm = onConnect;
    callbacks.cc_cnst_ind = onProgress;
    callbacks.cc_disc_ind = onDisconnect;
    callbacks.cc_rel_ind = onRelease;
    callbacks.cc_sshl_ind = onHold;
    callbacks.cc_sshl_cfm = onHeld;
    callbacks.cc_rmrt_ind = onRetrieve;
    callbacks.cc_rmrt_cfm = onRetrieved;
    callbacks.cc_sta_cfm = onStatus;
    callbacks.cc_rst_cfm = onRestart;
    callbacks.q931_trc_ind = onTrace;
    callbacks.phy_sta_ind = onLineStatus;
    callbacks.log_msg = onLog;
    callbacks.critical_error = onCriticalError;
    callbacks.phy_data_req = onTransmit;
    callbacks.phy_cntrl = onLineCommand;
    ASSERT_EQ(qvl_isdn_init(&callbacks), 0);
  }
  void TearDown() override { EXPECT_EQ(qvl_isdn_free(), 0); }
};

TEST_F(AnsweringCallbacksHost, AnswersHoldsClearsAndCallsAgainFromInsideItsCallbacks) {
  configureLayers();
  configureSide(kNetwork);
  configureSide(kUser);
  waitUntilIdle();
  bindQ931();
  waitUntilIdle();
  // Each side's data link is reported up, perhaps twice, as the guide says; every callback of the
  // user side runs on Q.921's thread but where a line says otherwise.
  for (const uint16_t side : {kUser, kNetwork}) {
    const Lines bringUp = std::exchange(heard[side], {});
    ASSERT_FALSE(bringUp.empty());
    for (const std::string& line : bringUp) {
      EXPECT_EQ(line, format("cc_rst_cfm dChan %u ces 0 type %u", side, QVL_RESTART_CFM_LINK_UP));
    }
  }
  const uint32_t memoryAtStart = freeMemory();

  // The second host thread places a call of its own on the user's span, and clears it once the
  // network has answered it, while the user's callbacks deal with the network's call.
  std::thread otherThread([] {
    ConEvnt call = setup(kOtherThreadChannel, "2468");
    EXPECT_EQ(qvl_isdn_con_request(kUser, kOtherThread, &call, static_cast<int16_t>(kUser), 0),
              QVL_ISDN_SENT);
    awaitLine(kUser, format("cc_con_cfm #%u dChan 0 ces 0", kOtherThread));
    uint32_t spInstId = 0;
    {
      const std::lock_guard guard(lock);
      spInstId = spInstIdOf[kUser][kOtherThread];
    }
    disconnect(kUser, kOtherThread, spInstId, QVL_LOCATION_USER);
  });

  ConEvnt offer = setup(kAnsweredChannel, "1357");
  ASSERT_EQ(
      qvl_isdn_con_request(kNetwork, kNetworkOffer, &offer, static_cast<int16_t>(kNetwork), 0),
      QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(controlFromCallback, QVL_STATUS_NO_CONFIRM);
  EXPECT_EQ(statisticsFromCallback, 0);
  // Q.921, re-entered at once, refuses its statistics record at once; Q.931 refuses its own when
  // the procedure in hand has ended, and the callback has no answer.
  EXPECT_EQ(q921StatisticsFromCallback, QVL_STATUS_REFUSED);
  EXPECT_EQ(q931StatisticsFromCallback, QVL_STATUS_NO_CONFIRM);

  // The network's host clears its call once the user has it back from hold.
  uint32_t networkCall = 0;
  {
    const std::lock_guard guard(lock);
    networkCall = spInstIdOf[kNetwork][kNetworkOffer];
  }
  ASSERT_TRUE(heardLine(kUser, format("cc_rmrt_cfm #%u action %u channel %u", kAnswered,
                                      QVL_CALL_ACTION_RETRIEVE, kAnsweredChannel)));
  disconnect(kNetwork, kNetworkOffer, networkCall, QVL_LOCATION_PUBLIC_LOCAL);
  waitUntilIdle();

  // The call placed from the release is answered; the host clears it from its own thread.
  uint32_t nextCall = 0;
  {
    const std::lock_guard guard(lock);
    nextCall = spInstIdOf[kUser][kFromRelease];
  }
  ASSERT_TRUE(heardLine(kUser, format("cc_con_cfm #%u dChan 0 ces 0", kFromRelease)));
  // A release for no call is refused at once, on this thread, where its callback turns the
  // trace off before the call is cleared.
  RelEvnt noCall{};
  EXPECT_EQ(qvl_isdn_release_request(kUser, kUnknown, kUnknown, &noCall), QVL_ISDN_SENT);
  EXPECT_EQ(controlFromHostThread, QVL_STATUS_NO_CONFIRM);
  EXPECT_EQ(heardOf(kUser, kUnknown), Lines{"cc_rel_ind #30 cause 81 on the host's thread"});
  disconnect(kUser, kFromRelease, nextCall, QVL_LOCATION_USER);
  otherThread.join();
  waitUntilIdle();

  // A call that the network leaves unanswered ends when T303 has run out twice, on Q.931's own
  // thread, whose release places the next call; the host clears that one.
  ConEvnt unanswered = setup(kUnansweredChannel, kIgnoredNumber);
  EXPECT_EQ(qvl_isdn_con_request(kUser, kUnanswered, &unanswered, static_cast<int16_t>(kUser), 0),
            QVL_ISDN_SENT);
  constexpr auto kT303TwiceOver = std::chrono::seconds(9);
  advanceTime(kT303TwiceOver);
  uint32_t afterTimeout = 0;
  {
    const std::lock_guard guard(lock);
    afterTimeout = spInstIdOf[kUser][kAfterTimeout];
  }
  ASSERT_TRUE(heardLine(kUser, format("cc_con_cfm #%u dChan 0 ces 0", kAfterTimeout)));
  disconnect(kUser, kAfterTimeout, afterTimeout, QVL_LOCATION_USER);
  waitUntilIdle();

  EXPECT_EQ(heardOf(kUser, 0), Lines{"cc_con_ind #0 dChan 0 ces 0"});
  EXPECT_EQ(heardOf(kUser, kAnswered), (Lines{
                                           "cc_con_cfm #10 dChan 0 ces 0",
                                           "cc_sta_cfm #10 state 10 cause 101",
                                           "cc_sta_cfm #10 state 10 cause 111",
                                           "cc_sshl_cfm #10 action 1",
                                           "cc_rmrt_cfm #10 action 3 channel 1",
                                           "cc_disc_ind #10 cause 16",
                                           "cc_rel_ind #10",
                                       }));
  EXPECT_EQ(heardOf(kUser, kFromRelease), (Lines{
                                              "cc_cnst_ind #11 type 1 dChan 0 ces 0",
                                              "cc_cnst_ind #11 type 0 dChan 0 ces 0",
                                              "cc_con_cfm #11 dChan 0 ces 0",
                                              "cc_rel_ind #11 cause 16",
                                          }));
  EXPECT_EQ(heardOf(kUser, kOtherThread), (Lines{
                                              "cc_cnst_ind #20 type 1 dChan 0 ces 0",
                                              "cc_cnst_ind #20 type 0 dChan 0 ces 0",
                                              "cc_con_cfm #20 dChan 0 ces 0",
                                              "cc_rel_ind #20 cause 16",
                                          }));
  EXPECT_EQ(heardOf(kUser, kUnanswered), Lines{"cc_rel_ind #50 cause 18 on Q.931's thread"});
  EXPECT_EQ(heardOf(kUser, kAfterTimeout), (Lines{
                                               "cc_cnst_ind #51 type 1 dChan 0 ces 0",
                                               "cc_cnst_ind #51 type 0 dChan 0 ces 0",
                                               "cc_con_cfm #51 dChan 0 ces 0",
                                               "cc_rel_ind #51 cause 16",
                                           }));
  EXPECT_EQ(heard[kUser].size(), 22U) << "no callback came twice, nor for no call";
  EXPECT_EQ(heardOf(kNetwork, kNetworkOffer), (Lines{
                                                  "cc_cnst_ind #100 type 0 dChan 1 ces 0",
                                                  "cc_con_cfm #100 dChan 1 ces 0",
                                                  "cc_sshl_ind #100 action 1",
                                                  "cc_rmrt_ind #100 action 3",
                                                  "cc_rel_ind #100 cause 16",
                                              }));

  // What each span sent for each call, in order.
  const uint16_t answered = callRefOf(kNetwork, "1357");
  EXPECT_EQ(messagesOf(kNetwork, answered),
            (std::vector<uint8_t>{kSetup, kConnectAck, kStatus, kHoldAck, kRetrieveAck, kDisconnect,
                                  kReleaseComplete}));
  EXPECT_EQ(messagesOf(kUser, answered), (std::vector<uint8_t>{kAlerting, kConnect, kStatusEnquiry,
                                                               kHold, kRetrieve, kRelease}));
  EXPECT_EQ(messagesOf(kUser, callRefOf(kUser, kIgnoredNumber)),
            (std::vector<uint8_t>{kSetup, kSetup, kReleaseComplete}));
  for (const char* digits : {"5678", "2468", "7777"}) {
    const uint16_t callRef = callRefOf(kUser, digits);
    EXPECT_EQ(messagesOf(kUser, callRef),
              (std::vector<uint8_t>{kSetup, kConnectAck, kDisconnect, kReleaseComplete}))
        << digits;
    EXPECT_EQ(messagesOf(kNetwork, callRef),
              (std::vector<uint8_t>{kCallProceeding, kAlerting, kConnect, kRelease}))
        << digits;
  }

  // The trace that the callback turned on took effect before its own ALERTING went out, and the
  // one that turned it off before the DISCONNECT of the call placed from the release.
  EXPECT_EQ(tracedOf(answered), (Lines{
                                    "0 sent 01",
                                    "0 sent 07",
                                    "0 received 0F",
                                    "0 sent 75",
                                    "0 sent 24",
                                    "0 received 7D",
                                    "0 received 28",
                                    "0 sent 31",
                                    "0 received 33",
                                    "0 received 45",
                                    "0 sent 4D",
                                    "0 received 5A",
                                }));
  EXPECT_EQ(tracedOf(callRefOf(kUser, "5678")), (Lines{
                                                    "0 sent 05",
                                                    "0 received 02",
                                                    "0 received 01",
                                                    "0 received 07",
                                                    "0 sent 0F",
                                                }));

  EXPECT_EQ(traceUserInterface(QVL_ACTION_DISABLE), QVL_STATUS_OK)
      << "outside a callback, the same control has its confirm";
  EXPECT_EQ(problems, Lines{});
  EXPECT_EQ(freeMemory(), memoryAtStart);
}

}  // namespace
}  // namespace qvl::test
