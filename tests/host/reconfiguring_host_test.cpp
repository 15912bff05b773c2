// A host that reconfigures a running system: with calls up on two looped E1 spans, it deletes and
// configures again what a host would, through the management calls and the C interface alone.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "support/virtual_time.h"

namespace {

// Network side: span, Q.921 link, Q.931 interface, upper SAP and call-control SAP 0. User side: 1.
constexpr int16_t kNet = 0;
// Because the ids of spans, links and SAPs equal the side, the callbacks can index the log by the
// id they get, and 1 - id names the peer.
constexpr int16_t kUsr = 1;

// The callbacks fill it and the test reads it, so access goes through the mutex. Each list grows
// until one of the take functions empties it.
struct Log {
  std::mutex mutex;
  std::vector<std::string> lines[2];  // callbacks by side
  std::vector<std::string> wire[2];   // frames sent on each span, in hex
  std::vector<std::string> alarms;
  // The stack's id of the newest call on each side, from its last con_ind or cnst_ind. Requests on
  // an existing call must name it.
  uint32_t lastSpInst[2] = {};
};
Log log;

// Takes the lock itself. The mutex is not recursive, so a callback that also stores an id has to
// leave its own locked block before it calls this.
void add(int side, std::string text) {
  std::lock_guard lock(log.mutex);
  log.lines[side].push_back(std::move(text));
}

// Both the element and its value have to be present; otherwise the log shows "-". Normal clearing
// shows as 16.
std::string causeOf(const IeCause& cause) {
  if (!cause.eh.pres || !cause.causeVal.pres) return "-";
  return std::to_string(cause.causeVal.val);
}

void onConInd(uint16_t suId, uint32_t suInstId, uint32_t spInstId, ConEvnt* ev, int16_t dChan,
              uint8_t ces) {
  int chan =
      ev->chnlId.eh.pres && ev->chnlId.chanNmbSlotMap.pres ? ev->chnlId.chanNmbSlotMap.val[0] : -1;
  {
    std::lock_guard lock(log.mutex);
    log.lastSpInst[suId] = spInstId;
  }
  add(suId, "con_ind su=" + std::to_string(suInstId) + " sp=" + std::to_string(spInstId) +
                " dChan=" + std::to_string(dChan) + " ces=" + std::to_string(ces) +
                " chan=" + std::to_string(chan));
}
void onConCfm(uint16_t suId, uint32_t suInstId, uint32_t spInstId, CnStEvnt*, int16_t, uint8_t) {
  add(suId, "con_cfm su=" + std::to_string(suInstId) + " sp=" + std::to_string(spInstId));
}
void onCnstInd(uint16_t suId, uint32_t suInstId, uint32_t spInstId, CnStEvnt*, uint8_t evntType,
               int16_t, uint8_t) {
  {
    std::lock_guard lock(log.mutex);
    log.lastSpInst[suId] = spInstId;
  }
  add(suId, "cnst_ind su=" + std::to_string(suInstId) + " sp=" + std::to_string(spInstId) +
                " msg=" + std::to_string(evntType));
}
void onDiscInd(uint16_t suId, uint32_t suInstId, uint32_t spInstId, DiscEvnt* ev) {
  add(suId, "disc_ind su=" + std::to_string(suInstId) + " sp=" + std::to_string(spInstId) +
                " cause=" + causeOf(ev->cause[0]));
}
void onRelInd(uint16_t suId, uint32_t suInstId, uint32_t spInstId, RelEvnt* ev) {
  add(suId, "rel_ind su=" + std::to_string(suInstId) + " sp=" + std::to_string(spInstId) +
                " cause=" + causeOf(ev->cause[0]));
}
void onStaCfm(uint16_t suId, uint32_t suInstId, uint32_t spInstId, StaEvnt* ev) {
  int state = ev->callState.eh.pres ? ev->callState.callState.val : -1;
  add(suId, "sta_cfm su=" + std::to_string(suInstId) + " sp=" + std::to_string(spInstId) +
                " state=" + std::to_string(state) + " cause=" + causeOf(ev->cause[0]));
}
void onRstCfm(uint16_t suId, RstEvnt*, int16_t dChan, uint8_t ces, uint8_t evtType) {
  add(suId, "rst_cfm dChan=" + std::to_string(dChan) + " ces=" + std::to_string(ces) +
                " evt=" + std::to_string(evtType));
}
void onRstInd(uint16_t suId, RstEvnt*, int16_t dChan, uint8_t, uint8_t evtType) {
  add(suId, "rst_ind dChan=" + std::to_string(dChan) + " evt=" + std::to_string(evtType));
}
void onQ921Sta(BdMngmt* sta) {
  std::lock_guard lock(log.mutex);
  const auto& a = sta->body.usta;
  log.alarms.push_back("q921 lnk=" + std::to_string(a.lnkNmb) + " event=" +
                       std::to_string(a.alarm.event) + " cause=" + std::to_string(a.alarm.cause));
}
void onQ931Sta(InMngmt* sta) {
  std::lock_guard lock(log.mutex);
  const auto& a = sta->body.usta;
  log.alarms.push_back("q931 val=" + std::to_string(a.alarmVal) + " event=" +
                       std::to_string(a.alarm.event) + " cause=" + std::to_string(a.alarm.cause));
}
[[gnu::format(printf, 2, 3)]] void onLog(int, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::fputs(text, stdout);
}
void onCritical(const char* text) { std::printf("critical: %s\n", text); }

int16_t onPhyData(uint16_t spanId, qvl_l1_frame* frame) {
  std::string hex;
  char octet[4];
  for (uint32_t i = 0; i < frame->len; ++i) {
    std::snprintf(octet, sizeof octet, i ? " %02X" : "%02X", frame->data[i]);
    hex += octet;
  }
  {
    // The lock is given up before the frame goes back into the stack, as the callbacks that may
    // follow from it need the same mutex.
    std::lock_guard lock(log.mutex);
    log.wire[spanId].push_back(hex);
  }
  // The receiving span gets a copy with no flags, so the frame counts as received without errors
  // and the sender's own stays untouched.
  qvl_l1_frame copy = *frame;
  copy.flags = 0;
  qvl_isdn_data_ind(static_cast<int16_t>(1 - spanId), &copy);
  return 0;
}
int16_t onPhyCntrl(uint16_t, qvl_l1_cntrl* cntrl) {
  if (cntrl->cmd == QVL_L1_CMD_READ_STATE) cntrl->value = 1;  // the looped line is always up
  return 0;
}

// ---- Records ----

template <typename Rec>
void header(Rec& rec, uint8_t msgType, uint8_t ent, int16_t elmnt) {
  rec.hdr.msgType = msgType;
  rec.hdr.entId.ent = ent;
  rec.hdr.elmId.elmnt = elmnt;
}

Pst managementPost(uint8_t ent) {
  Pst pst{};
  pst.dstEnt = ent;
  pst.srcEnt = ENT_SM;
  return pst;
}

uint16_t phyConfig(L1Mngmt rec) {
  Pst pst = managementPost(ENT_L1);
  return qvl_isdn_phy_config(&pst, &rec);
}
// The record is taken by value, so a caller can pass a temporary although the C interface wants a
// pointer. The header decides between configuration and control, so it must be filled in before.
uint16_t q921(BdMngmt rec) {
  Pst pst = managementPost(ENT_LD);
  return rec.hdr.msgType == QVL_MNGMT_CONFIG ? qvl_isdn_q921_config(&pst, &rec)
                                             : qvl_isdn_q921_cntrl(&pst, &rec);
}
uint16_t q931(InMngmt rec, uint8_t selector = QVL_SELECTOR_POSTED) {
  Pst pst = managementPost(ENT_IN);
  pst.selector = selector;
  return rec.hdr.msgType == QVL_MNGMT_CONFIG ? qvl_isdn_q931_config(&pst, &rec)
                                             : qvl_isdn_q931_cntrl(&pst, &rec);
}
uint16_t cc(CcMngmt rec) {
  Pst pst = managementPost(ENT_CC);
  return rec.hdr.msgType == QVL_MNGMT_CONFIG ? qvl_isdn_cc_config(&pst, &rec)
                                             : qvl_isdn_cc_cntrl(&pst, &rec);
}

BdMngmt q921Link(int16_t side) {
  BdMngmt rec{};
  header(rec, QVL_MNGMT_CONFIG, ENT_LD, QVL_ELMNT_PHY_LINK);
  BdPhyLnkCfg& l = rec.body.cfg.phyLnk;
  l.lnkNmb = side;
  // The links face each other over the loop, and Q.921 needs one end as network and the other as
  // user.
  l.intfType = side == kNet ? QVL_Q921_SIDE_NETWORK : QVL_Q921_SIDE_USER;
  l.sabmAllowed = 1;
  l.maxOutFrms = 8;
  l.txHiWat = 100;
  l.txLoWat = 50;
  l.nmbBndRetry = 3;
  l.bndTmr = 10;
  l.conTmr = 10;
  l.t201 = 10;
  l.t202 = 20;
  l.n202 = 3;
  l.lowDynTei = QVL_Q921_TEI_FIRST_AUTOMATIC;
  l.conAtBnd = 1;
  l.dstEnt = ENT_L1;
  return rec;
}

BdMngmt q921DlSap(int16_t side) {
  BdMngmt rec{};
  header(rec, QVL_MNGMT_CONFIG, ENT_LD, QVL_ELMNT_DLSAP);
  BdDlSapCfg& s = rec.body.cfg.dlSap;
  s.lnkNmb = side;
  s.sapi = QVL_Q921_SAPI_CALL_CONTROL;
  s.n201 = 260;
  s.k = 7;
  s.n200 = 3;
  s.congTmr = 100;
  s.t200 = 10;
  s.t203 = 100;
  s.modulus = QVL_Q921_MODULUS_128;
  s.nmbCes = 1;
  return rec;
}

BdMngmt q921Cntrl(int16_t elmnt, uint8_t action, int16_t link) {
  BdMngmt rec{};
  header(rec, QVL_MNGMT_CONTROL, ENT_LD, elmnt);
  rec.body.cntrl.action = action;
  rec.body.cntrl.subAction = QVL_SUBACTION_ELEMENT;
  rec.body.cntrl.lnkNmb = link;
  rec.body.cntrl.sapi = QVL_Q921_SAPI_CALL_CONTROL;
  return rec;
}

// T1 spans whose interfaces each control a second span of B channels only, interface 2 on the
// network side and 3 on the user side.
bool nfasGroups = false;
constexpr int16_t memberOf(int16_t side) { return static_cast<int16_t>(side + 2); }

InMngmt q931UpperSap(int16_t side) {
  InMngmt rec{};
  header(rec, QVL_MNGMT_CONFIG, ENT_IN, QVL_ELMNT_SAP);
  rec.body.cfg.tSap.spId = side;
  rec.body.cfg.tSap.swtch = QVL_Q931_VARIANT_14;
  return rec;
}

InMngmt q931Interface(int16_t side) {
  InMngmt rec{};
  header(rec, QVL_MNGMT_CONFIG, ENT_IN, QVL_ELMNT_DLSAP);
  InDlSapCfg& d = rec.body.cfg.dlSap;
  d.suId = side;
  d.spId = side;
  d.swtch = QVL_Q931_VARIANT_14;
  d.intfType = side == kNet ? QVL_Q931_SIDE_NETWORK : QVL_Q931_SIDE_USER;
  d.glareRes = 1;
  d.nmbRstRetry = 2;
  d.fixTSap = 1;
  d.tSapId = static_cast<uint8_t>(side);
  d.sndConnAck = 1;
  d.relMsg = 1;
  // An E1 interface counts slots 0 to 31 with the D channel in 16. A T1 interface counts 1 to 24
  // with the D channel in 24.
  d.firstChan = nfasGroups ? 1 : 0;
  d.nmbChan = nfasGroups ? 24 : 32;
  if (nfasGroups) {
    d.nfas = 1;
    // The interface that carries the D channel is number 0 of its group and names itself as
    // primary; q931Member() adds number 1, which makes the two of nmbCtldIntf.
    d.intfId = 0;
    d.primSapId = static_cast<uint16_t>(side);
    d.nmbCtldIntf = 2;
  }
  d.nmbCes = 1;
  d.callRefLen = QVL_Q931_CALL_REF_PRIMARY_RATE;
  d.dChanSlot = nfasGroups ? 24 : 16;
  // rec{} leaves every timer zero, so only those listed here are switched on, each with its count
  // of ticks.
  auto on = [](uint16_t ticks) { return TmrCfg{1, ticks}; };
  d.t301 = on(1800);
  d.t303 = on(40);
  d.t305 = on(300);
  d.t308 = on(40);
  d.t310 = on(100);
  d.t313 = on(40);
  d.t316 = on(1200);
  d.t316c = on(1200);
  d.t322 = on(40);
  d.tBnd = on(10);
  d.dstEnt = ENT_LD;
  return rec;
}

// The member keeps the settings of the side's own interface, including primSapId, and so is
// signalled over that interface's D channel. Only the element, suId and the number in the group
// differ: for the user side suId becomes 3 and intfId 1, while spId stays 1. It needs nfasGroups,
// or the NFAS fields it copies would be zero.
InMngmt q931Member(int16_t side) {
  InMngmt rec = q931Interface(side);
  rec.hdr.elmId.elmnt = QVL_Q931_ELMNT_CONTROLLED_INTERFACE;
  rec.body.cfg.dlSap.suId = memberOf(side);
  rec.body.cfg.dlSap.intfId = 1;
  return rec;
}

InMngmt q931DataLink(int16_t side) {
  InMngmt rec{};
  header(rec, QVL_MNGMT_CONFIG, ENT_IN, QVL_ELMNT_DLC);
  InDlcCfg& c = rec.body.cfg.dlc;
  c.suId = side;
  c.rptLnk = 1;
  c.tCon = {1, 100};
  c.tDiscRetry = {1, 30};
  return rec;
}

InMngmt q931Cntrl(int16_t elmnt, uint8_t action, int16_t sapId) {
  InMngmt rec{};
  header(rec, QVL_MNGMT_CONTROL, ENT_IN, elmnt);
  rec.body.cntrl.action = action;
  rec.body.cntrl.subAction = QVL_SUBACTION_ELEMENT;
  rec.body.cntrl.sapId = sapId;
  return rec;
}

CcMngmt ccSap(int16_t side) {
  CcMngmt rec{};
  header(rec, QVL_MNGMT_CONFIG, ENT_CC, QVL_ELMNT_SAP);
  rec.body.cfg.sap.suId = side;
  rec.body.cfg.sap.spId = side;
  rec.body.cfg.sap.pst.dstEnt = ENT_IN;
  rec.body.cfg.sap.pst.srcEnt = ENT_CC;
  return rec;
}

CcMngmt ccBind(int16_t side) {
  CcMngmt rec{};
  header(rec, QVL_MNGMT_CONTROL, ENT_CC, QVL_ELMNT_SAP);
  rec.body.cntrl.action = QVL_ACTION_BIND;
  rec.body.cntrl.subAction = QVL_SUBACTION_ELEMENT;
  rec.body.cntrl.sapId = static_cast<uint8_t>(side);
  return rec;
}

TknU8 token(uint8_t value) {
  TknU8 t{};
  t.pres = QVL_PRESENT;
  t.val = value;
  return t;
}

// A speech call for 1234 on one E1 channel, as exclusive.
ConEvnt speechCall(uint8_t channel, uint16_t intfId = 0xFFFF) {
  ConEvnt ev{};
  ev.bearCap[0].eh.pres = QVL_PRESENT;
  ev.bearCap[0].infoXferCap = token(QVL_CAPABILITY_SPEECH);
  ev.bearCap[0].codingStd = token(QVL_CODING_ITU);
  ev.bearCap[0].infoXferRate = token(QVL_RATE_64K);
  ev.bearCap[0].xferMode = token(QVL_MODE_CIRCUIT);
  ev.bearCap[0].l1Ident = token(QVL_LAYER_1_IDENT);
  ev.bearCap[0].usrL1Prot = token(QVL_L1_PROTOCOL_G711_ALAW);
  ev.chnlId.eh.pres = QVL_PRESENT;
  ev.chnlId.infoChanSel = token(QVL_CHAN_SEL_INDICATED);
  ev.chnlId.dChanInd = token(QVL_CHAN_NOT_D_CHANNEL);
  ev.chnlId.prefExc = token(QVL_CHAN_EXCLUSIVE);
  ev.chnlId.intType = token(QVL_INT_TYPE_PRIMARY);
  // 0xFFFF stands for no interface number, which suits a span with its own D channel. With
  // interface 1 and channel 7 the element goes out as 18 04 E9 81 83 87; without a number it is
  // one octet shorter, 18 03 A9 83 87.
  ev.chnlId.intIdentPres = token(intfId == 0xFFFF ? QVL_INT_ID_IMPLICIT : QVL_INT_ID_EXPLICIT);
  if (intfId != 0xFFFF) {
    ev.chnlId.intIdent.pres = QVL_PRESENT;
    ev.chnlId.intIdent.val = intfId;
  }
  ev.chnlId.chanType = token(QVL_CHAN_TYPE_B);
  ev.chnlId.nmbMap = token(QVL_CHAN_BY_NUMBER);
  ev.chnlId.codingStd = token(QVL_CODING_ITU);
  ev.chnlId.chanNmbSlotMap.pres = QVL_PRESENT;
  ev.chnlId.chanNmbSlotMap.len = 1;
  ev.chnlId.chanNmbSlotMap.val[0] = channel;
  ev.calledNmb.eh.pres = QVL_PRESENT;
  ev.calledNmb.nmbPlanId = token(QVL_PLAN_ISDN);
  ev.calledNmb.typeNmb = token(QVL_NUMBER_UNKNOWN);
  ev.calledNmb.nmbDigits.pres = QVL_PRESENT;
  ev.calledNmb.nmbDigits.len = 4;
  std::memcpy(ev.calledNmb.nmbDigits.val, "1234", 4);
  // Its presence is all it says: the number is complete, so the network side need not wait for
  // more digits.
  ev.sndCmplt.eh.pres = QVL_PRESENT;
  return ev;
}

DiscEvnt normalClearing() {
  DiscEvnt ev{};
  ev.cause[0].eh.pres = QVL_PRESENT;
  ev.cause[0].location = token(QVL_LOCATION_USER);
  ev.cause[0].codingStd = token(QVL_CODING_ITU);
  // Cause 16 appears on the wire as 90, the value with the extension bit 80 set, after the
  // location octet 80.
  ev.cause[0].causeVal = token(QVL_CAUSE_NORMAL_CLEARING);
  return ev;
}

uint32_t freeOctets() {
  uint32_t free = 0;
  SRegInfoShow(QVL_REGION_DEFAULT, &free);
  return free;
}

// Waits first and locks afterwards. Holding the lock while waiting would stall the callbacks, and
// the stack could not become idle. The exchange leaves the list empty, so a call returns what has
// come since the last one.
std::vector<std::string> take(int side) {
  qvl::test::waitUntilIdle();
  std::lock_guard lock(log.mutex);
  return std::exchange(log.lines[side], {});
}
std::vector<std::string> takeWire(int side) {
  qvl::test::waitUntilIdle();
  std::lock_guard lock(log.mutex);
  return std::exchange(log.wire[side], {});
}
std::vector<std::string> takeAlarms() {
  qvl::test::waitUntilIdle();
  std::lock_guard lock(log.mutex);
  return std::exchange(log.alarms, {});
}
uint32_t lastSpInst(int side) {
  qvl::test::waitUntilIdle();
  std::lock_guard lock(log.mutex);
  return log.lastSpInst[side];
}

// The Q.931 messages that a side sent, without their Q.921 header: the information fields of its I
// frames.
std::vector<std::string> messages(int side) {
  std::vector<std::string> found;
  for (const std::string& frame : takeWire(side)) {
    const bool isIFrame =
        frame.size() > 12 && (std::stoi(frame.substr(6, 2), nullptr, 16) & 1) == 0;
    if (isIFrame) found.push_back(frame.substr(12));
  }
  return found;
}

void forgetSoFar() {
  for (int side : {kNet, kUsr}) {
    take(side);
    takeWire(side);
  }
  takeAlarms();
}

// SetUp() brings up both sides from the physical layer to call control, binds them and lets time
// pass for the links, so a test starts with calls possible and empty logs.
class ReconfiguringHost : public ::testing::Test {
 protected:
  void SetUp() override {
    qvl::test::useVirtualTime();
    static qvl_isdn_callbacks cb{};
    cb.cc_con_ind = onConInd;
    cb.cc_con_cfm = onConCfm;
    cb.cc_cnst_ind = onCnstInd;
    cb.cc_disc_ind = onDiscInd;
    cb.cc_rel_ind = onRelInd;
    cb.cc_sta_cfm = onStaCfm;
    cb.cc_rst_cfm = onRstCfm;
    cb.cc_rst_ind = onRstInd;
    cb.q921_sta_ind = onQ921Sta;
    cb.q931_sta_ind = onQ931Sta;
    cb.log_msg = onLog;
    cb.critical_error = onCritical;
    cb.phy_data_req = onPhyData;
    cb.phy_cntrl = onPhyCntrl;
    qvl_isdn_init(&cb);

    L1Mngmt gen{};
    header(gen, QVL_MNGMT_CONFIG, ENT_L1, QVL_ELMNT_GENERAL);
    // The highest span id and not a count, so this makes spans 0 and 1.
    gen.body.cfg.gen.nmbSpans = 1;
    ASSERT_EQ(phyConfig(gen), QVL_STATUS_OK);
    for (int16_t side : {kNet, kUsr}) {
      L1Mngmt span{};
      header(span, QVL_MNGMT_CONFIG, ENT_L1, QVL_L1_ELMNT_SPAN_CFG);
      span.body.cfg.span.spanId = side;
      ASSERT_EQ(phyConfig(span), QVL_STATUS_OK);
    }

    BdMngmt ldGen{};
    header(ldGen, QVL_MNGMT_CONFIG, ENT_LD, QVL_ELMNT_GENERAL);
    ldGen.body.cfg.gen.nmbLnks = 2;
    ldGen.body.cfg.gen.nmbDlcs = 2;
    ldGen.body.cfg.gen.memLoThr = 1;
    ldGen.body.cfg.gen.memUpThr = 2;
    ldGen.body.cfg.gen.tmrRes = 10;
    ldGen.body.cfg.gen.lmPst = managementPost(ENT_SM);
    ldGen.body.cfg.gen.lmPst.srcEnt = ENT_LD;
    ASSERT_EQ(q921(ldGen), QVL_STATUS_OK);
    for (int16_t side : {kNet, kUsr}) {
      ASSERT_EQ(q921(q921Link(side)), QVL_STATUS_OK);
      ASSERT_EQ(q921(q921DlSap(side)), QVL_STATUS_OK);
    }

    InMngmt inGen{};
    header(inGen, QVL_MNGMT_CONFIG, ENT_IN, QVL_ELMNT_GENERAL);
    inGen.body.cfg.gen.nmbSaps = 2;
    // Two more with members: ids 0 and 1 are the interfaces with a D channel, 2 and 3 the members.
    // nmbSigIntf stays 2, as the members bring no D channel.
    inGen.body.cfg.gen.nmbLnks = nfasGroups ? 4 : 2;
    inGen.body.cfg.gen.nmbSigIntf = 2;
    inGen.body.cfg.gen.nmbCes = 1;
    inGen.body.cfg.gen.nmbCalls = 64;
    inGen.body.cfg.gen.nmbBChans = 64;
    inGen.body.cfg.gen.nmbBearProf = 1;
    inGen.body.cfg.gen.resThr = 2;
    inGen.body.cfg.gen.tmrRes = 10;
    inGen.body.cfg.gen.lmPst = managementPost(ENT_SM);
    inGen.body.cfg.gen.lmPst.srcEnt = ENT_IN;
    ASSERT_EQ(q931(inGen), QVL_STATUS_OK);
    // Upper SAPs come first because each interface names its own in tSapId.
    for (int16_t side : {kNet, kUsr}) ASSERT_EQ(q931(q931UpperSap(side)), QVL_STATUS_OK);
    for (int16_t side : {kNet, kUsr}) {
      ASSERT_EQ(q931(q931Interface(side)), QVL_STATUS_OK);
      ASSERT_EQ(q931(q931DataLink(side)), QVL_STATUS_OK);
    }
    // Members come after the interfaces, whose D channel they share through primSapId.
    if (nfasGroups) {
      for (int16_t side : {kNet, kUsr}) ASSERT_EQ(q931(q931Member(side)), QVL_STATUS_OK);
    }

    CcMngmt ccGen{};
    header(ccGen, QVL_MNGMT_CONFIG, ENT_CC, QVL_ELMNT_GENERAL);
    ASSERT_EQ(cc(ccGen), QVL_STATUS_OK);
    for (int16_t side : {kNet, kUsr}) ASSERT_EQ(cc(ccSap(side)), QVL_STATUS_OK);
    for (int16_t side : {kNet, kUsr}) ASSERT_EQ(cc(ccBind(side)), QVL_STATUS_OK);
    for (int16_t side : {kNet, kUsr}) {
      ASSERT_EQ(q921(q921Cntrl(QVL_ELMNT_PHY_LINK, QVL_ACTION_BIND, side)), QVL_STATUS_OK);
    }
    ASSERT_EQ(q931(q931Cntrl(QVL_Q931_ELMNT_ALL_SAPS, QVL_ACTION_BIND, 0)), QVL_STATUS_OK);
    // Virtual time runs on for the links to come up. What they logged on the way is then
    // forgotten, and the free memory is read only after that has waited for the stack to be idle.
    qvl::test::advanceTime(std::chrono::milliseconds(500));
    forgetSoFar();
    broughtUp_ = freeOctets();
  }

  // The user side places a call on `channel`; the network host answers as far as `stage`:
  // 0 SETUP only, 1 proceeding, 2 alerting (ringing), 3 connected (active).
  struct Call {
    // The stack on each side numbers the same call for itself, so both ids are kept. usrSp is
    // meaningful from stage 1 on, when a cnst_ind has told it.
    uint32_t usrSp = 0, netSp = 0;
  };
  // The network host's own id is 100 more than the user's: call 2 is su=2 on the user side and
  // su=102 on the network side.
  Call place(uint32_t suInstId, uint8_t channel, int stage, uint16_t intfId = 0xFFFF) {
    Call call;
    ConEvnt ev = speechCall(channel, intfId);
    // This says only that the request was sent. A call that is refused later passes here too and
    // ends in a rel_ind.
    EXPECT_EQ(qvl_isdn_con_request(kUsr, suInstId, &ev, kUsr, 0), QVL_ISDN_SENT);
    call.netSp = lastSpInst(kNet);
    CnStEvnt st{};
    if (stage >= 1) {
      qvl_isdn_con_status(kNet, 100 + suInstId, call.netSp, &st, QVL_MSG_CALL_PROCEEDING, kNet, 0);
    }
    if (stage >= 2) {
      qvl_isdn_con_status(kNet, 100 + suInstId, call.netSp, &st, QVL_MSG_ALERTING, kNet, 0);
    }
    call.usrSp = lastSpInst(kUsr);
    if (stage >= 3) {
      qvl_isdn_con_response(kNet, 100 + suInstId, call.netSp, &st, kNet, 0);
    }
    qvl::test::waitUntilIdle();
    return call;
  }

  // An active call, ringing call, and one that the user side is clearing (DISCONNECT sent, the
  // network host not yet releasing).
  std::vector<Call> callsInSeveralStates() {
    // A braced list is evaluated from left to right, so the calls get the ids 1, 2 and 3 in this
    // order.
    std::vector<Call> calls{place(1, 1, 3), place(2, 2, 2), place(3, 3, 3)};
    DiscEvnt disc = normalClearing();
    qvl_isdn_disc_request(kUsr, 3, calls[2].usrSp, &disc);
    forgetSoFar();
    return calls;
  }

  uint32_t broughtUp_ = 0;
};

class NfasHost : public ReconfiguringHost {
 protected:
  // Set in the constructor, because SetUp() reads it and runs afterwards.
  NfasHost() { nfasGroups = true; }
};

// Calls on a member of each side's group: active, ringing, and cleared by the user as far as the
// DISCONNECT. The user side's host deletes its member.
TEST_F(NfasHost, ADeletedMemberKeepsItsCallsToTheirEndAndIsAddedAgainByAnEnable) {
  std::vector<Call> calls{place(1, 1, 3, 1), place(2, 2, 2, 1), place(3, 3, 3, 1)};
  DiscEvnt disc = normalClearing();
  qvl_isdn_disc_request(kUsr, 3, calls[2].usrSp, &disc);
  forgetSoFar();

  // Only the user side loses its member. The network side keeps its own, and the D channel stays
  // up, so the calls can still be cleared by the usual messages.
  EXPECT_EQ(q931(q931Cntrl(QVL_ELMNT_DLSAP, QVL_ACTION_DELETE, memberOf(kUsr))), QVL_STATUS_OK);
  EXPECT_EQ(take(kUsr), std::vector<std::string>{});  // the peer still has the calls
  EXPECT_EQ(messages(kUsr), std::vector<std::string>{});

  // It takes no new call: its channels are out of service.
  place(10, 5, 0, 1);
  // The call ends at the user side with cause 44, requested channel not available, and no SETUP is
  // sent. It still uses up an id, sp=4.
  EXPECT_EQ(take(kUsr), std::vector<std::string>{"rel_ind su=10 sp=4 cause=44"});
  EXPECT_EQ(messages(kUsr), std::vector<std::string>{});

  CnStEvnt answer{};
  // After the deletion, call 2 is answered, call 3 released by the network host, and calls 1 and 2
  // cleared from the user side. The waits between the steps keep the order of the messages fixed.
  qvl_isdn_con_response(kNet, 102, calls[1].netSp, &answer, kNet, 0);
  qvl::test::waitUntilIdle();
  RelEvnt release{};
  qvl_isdn_release_request(kNet, 103, calls[2].netSp, &release);
  qvl::test::waitUntilIdle();
  qvl_isdn_disc_request(kUsr, 1, calls[0].usrSp, &disc);
  qvl_isdn_disc_request(kUsr, 2, calls[1].usrSp, &disc);
  qvl::test::waitUntilIdle();
  qvl_isdn_release_request(kNet, 101, calls[0].netSp, &release);
  qvl_isdn_release_request(kNet, 102, calls[1].netSp, &release);
  // The call reference has its flag bit set, 80, in the network side's messages, because the user
  // side originated the calls; the user side's own begin with 00.
  EXPECT_EQ(messages(kNet), (std::vector<std::string>{
                                "08 02 80 02 07",  // CONNECT
                                "08 02 80 03 4D",  // RELEASE
                                "08 02 80 01 4D",  // RELEASE
                                "08 02 80 02 4D",  // RELEASE
                            }));
  EXPECT_EQ(messages(kUsr), (std::vector<std::string>{
                                "08 02 00 02 0F",                    // CONNECT ACKNOWLEDGE
                                "08 02 00 03 5A",                    // RELEASE COMPLETE
                                "08 02 00 01 45 08 02 80 90",        // DISCONNECT, normal clearing
                                "08 02 00 02 45 08 02 80 90",        // DISCONNECT, normal clearing
                                "08 02 00 01 5A", "08 02 00 02 5A",  // RELEASE COMPLETE
                            }));
  // Cause 16 came with the DISCONNECTs; the RELEASE COMPLETEs carry none, hence the dash.
  EXPECT_EQ(take(kNet), (std::vector<std::string>{
                            "rel_ind su=103 sp=3 cause=-",
                            "disc_ind su=101 sp=1 cause=16",
                            "disc_ind su=102 sp=2 cause=16",
                            "rel_ind su=101 sp=1 cause=-",
                            "rel_ind su=102 sp=2 cause=-",
                        }));
  // The confirm of call 2 shows that a ringing call can still be answered on a deleted member.
  EXPECT_EQ(take(kUsr), (std::vector<std::string>{
                            "con_cfm su=2 sp=2",
                            "rel_ind su=3 sp=3 cause=-",
                            "rel_ind su=1 sp=1 cause=-",
                            "rel_ind su=2 sp=2 cause=-",
                        }));

  // The member went with its last call, and holds nothing more once it is configured again. It
  // then waits out of service, as a member does until its D channel comes up, and an enable puts
  // it in service.
  ASSERT_EQ(q931(q931Member(kUsr)), QVL_STATUS_OK);
  EXPECT_EQ(freeOctets(), broughtUp_);
  place(11, 6, 0, 1);
  EXPECT_EQ(take(kUsr), std::vector<std::string>{"rel_ind su=11 sp=5 cause=44"});
  EXPECT_EQ(q931(q931Cntrl(QVL_ELMNT_DLSAP, QVL_ACTION_ENABLE, memberOf(kUsr))), QVL_STATUS_OK);
  forgetSoFar();
  place(12, 7, 3, 1);
  // Reference 6 follows from the two refused calls, 10 and 11, which took the ids 4 and 5 without
  // sending a SETUP.
  EXPECT_EQ(messages(kUsr), (std::vector<std::string>{
                                // SETUP: Sending complete, speech, channel 7 of interface 1
                                "08 02 00 06 05 A1 04 03 80 90 A3 18 04 E9 81 83 87 70 05 81 31 32 "
                                "33 34",
                                "08 02 00 06 0F",  // CONNECT ACKNOWLEDGE
                            }));
  EXPECT_EQ(messages(kNet), (std::vector<std::string>{
                                "08 02 80 06 02 18 04 E9 81 83 87",  // CALL PROCEEDING
                                "08 02 80 06 01",                    // ALERTING
                                "08 02 80 06 07",                    // CONNECT
                            }));
  // msg holds the event type of the C interface, not the message code on the wire: 1 is the CALL
  // PROCEEDING sent as 02, and 0 the ALERTING sent as 01.
  EXPECT_EQ(take(kUsr), (std::vector<std::string>{
                            "cnst_ind su=12 sp=6 msg=1",
                            "cnst_ind su=12 sp=6 msg=0",
                            "con_cfm su=12 sp=6",
                        }));
}

// The network side's host deletes its upper SAP while calls run, and configures it again.
TEST_F(ReconfiguringHost, AnUpperSapDeletedAndConfiguredAgainTakesCallsOnceBound) {
  callsInSeveralStates();
  ASSERT_EQ(q931(q931Cntrl(QVL_ELMNT_SAP, QVL_ACTION_DELETE, kNet)), QVL_STATUS_OK);
  EXPECT_EQ(take(kNet), std::vector<std::string>{});  // its host hears nothing of its calls
  // The stack releases the calls on its own, whether active, ringing or already being cleared,
  // since the SAP that led to their host is gone. The call that the user side had disconnected
  // gets the same RELEASE as the others.
  EXPECT_EQ(messages(kNet), (std::vector<std::string>{
                                "08 02 80 01 4D 08 02 82 90",  // RELEASE, normal clearing
                                "08 02 80 02 4D 08 02 82 90",
                                "08 02 80 03 4D 08 02 82 90",
                            }));
  messages(kUsr);
  take(kUsr);

  // A SETUP for no SAP: RELEASE COMPLETE with cause 3, no route to destination.
  place(10, 5, 0);
  EXPECT_EQ(messages(kNet), std::vector<std::string>{"08 02 80 04 5A 08 02 82 83"});
  EXPECT_EQ(take(kUsr), std::vector<std::string>{"rel_ind su=10 sp=4 cause=3"});
  messages(kUsr);

  // Configured but not yet bound by call control: RELEASE with cause 27.
  ASSERT_EQ(q931(q931UpperSap(kNet)), QVL_STATUS_OK);
  place(11, 6, 0);
  // Cause 27 is 1B in hex, which the extension bit turns into 9B.
  EXPECT_EQ(messages(kNet), std::vector<std::string>{"08 02 80 05 4D 08 02 82 9B"});
  EXPECT_EQ(take(kUsr), std::vector<std::string>{"rel_ind su=11 sp=5 cause=27"});
  messages(kUsr);

  ASSERT_EQ(cc(ccBind(kNet)), QVL_STATUS_OK);
  place(12, 7, 3);
  // su is 0 because the network host has not yet given the call an id of its own. The stack's sp=2
  // belongs to reference 6 on the wire, so the two sides' ids need not agree and each has to be
  // taken from its own indication.
  EXPECT_EQ(take(kNet), std::vector<std::string>{"con_ind su=0 sp=2 dChan=0 ces=0 chan=7"});
  EXPECT_EQ(messages(kNet), (std::vector<std::string>{
                                "08 02 80 06 02 18 03 A9 83 87",  // CALL PROCEEDING
                                "08 02 80 06 01",                 // ALERTING
                                "08 02 80 06 07",                 // CONNECT
                            }));
}

}  // namespace
