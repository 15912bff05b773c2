// A network side's basic-rate bus with two terminals of variant 5, each on a span and a user-side
// stack of its own, written from the host guide and the public headers: the network's host gives
// each SPID its Endpoint identifier, asks a terminal for its SPID again, takes a terminal out of
// use and back while the other terminal's call stands, and offers a call to one terminal by its
// Endpoint identifier. Time is virtual.
#include <gtest/gtest.h>
#include <qvl_isdn/qvl_isdn.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/virtual_time.h"

namespace qvl::test {
namespace {

using Lines = std::vector<std::string>;

constexpr int kTerminals = 2;     // terminal t on span, Q.921 link and Q.931 interface t
constexpr int16_t kNetwork = 0;   // span, link and interface of the network side
constexpr uint16_t kNetSap = 0;   // the network's call-control SAP
constexpr uint16_t kTermSap = 1;  // the terminals' call-control SAP
constexpr int16_t kTick = 10;     // hundredths of a second: a tick is 100 ms

std::mutex heardLock;
Lines frames[kTerminals + 1];  // what each span transmits
Lines heard[2];                // the call-control callbacks of each SAP
Lines errors;                  // critical errors

std::string hex(const uint8_t* octets, uint32_t length) {
  std::string text;
  char octet[4];
  for (uint32_t i = 0; i < length; ++i) {
    std::snprintf(octet, sizeof octet, i == 0 ? "%02X" : " %02X", octets[i]);
    text += octet;
  }
  // A TEI management frame has a random reference, which goes as "?? ??".
  if (length >= 8 && octets[2] == 0x03 && octets[3] == 0x0F) text.replace(12, 5, "?? ??");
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

std::string ids(uint32_t suInstId, uint32_t spInstId) {
  return std::to_string(suInstId) + "/" + std::to_string(spInstId);
}
std::string where(int16_t dChan, uint8_t ces) {
  return " dChan " + std::to_string(dChan) + " ces " + std::to_string(ces);
}
std::string causeOf(const IeCause& cause) {
  return cause.eh.pres ? " cause " + std::to_string(cause.causeVal.val) : "";
}

// The bus: what the network sends reaches every terminal, and what a terminal sends the network.
int16_t phyDataReq(uint16_t span, qvl_l1_frame* frame) {
  note(frames[span], hex(frame->data, frame->len));
  if (span != kNetwork) {
    qvl_isdn_data_ind(kNetwork, frame);
    return 0;
  }
  for (int16_t terminal = 1; terminal <= kTerminals; ++terminal) qvl_isdn_data_ind(terminal, frame);
  return 0;
}

int16_t phyCntrl(uint16_t, qvl_l1_cntrl* cntrl) {
  if (cntrl->cmd == QVL_L1_CMD_READ_STATE) cntrl->value = 1;
  return 0;
}

void conInd(uint16_t suId, uint32_t suInstId, uint32_t spInstId, ConEvnt*, int16_t dChan,
            uint8_t ces) {
  note(heard[suId], "cc_con_ind " + ids(suInstId, spInstId) + where(dChan, ces));
}
void conCfm(uint16_t suId, uint32_t suInstId, uint32_t spInstId, CnStEvnt*, int16_t dChan,
            uint8_t ces) {
  note(heard[suId], "cc_con_cfm " + ids(suInstId, spInstId) + where(dChan, ces));
}
void cnstInd(uint16_t suId, uint32_t suInstId, uint32_t spInstId, CnStEvnt* event, uint8_t evntType,
             int16_t dChan, uint8_t ces) {
  std::string line = "cc_cnst_ind " + ids(suInstId, spInstId) + " type " +
                     std::to_string(evntType) + where(dChan, ces);
  if (event->spid.eh.pres) {
    line += " spid ";
    line.append(reinterpret_cast<const char*>(event->spid.spid.val), event->spid.spid.len);
  }
  if (event->endPointId.eh.pres) {
    line += " usid " + std::to_string(event->endPointId.usid.val) + " tid " +
            std::to_string(event->endPointId.tid.val);
  }
  note(heard[suId], line);
}
void discInd(uint16_t suId, uint32_t suInstId, uint32_t spInstId, DiscEvnt* event) {
  note(heard[suId], "cc_disc_ind " + ids(suInstId, spInstId) + causeOf(event->cause[0]));
}
void relInd(uint16_t suId, uint32_t suInstId, uint32_t spInstId, RelEvnt* event) {
  note(heard[suId], "cc_rel_ind " + ids(suInstId, spInstId) + causeOf(event->cause[0]));
}
void staCfm(uint16_t suId, uint32_t suInstId, uint32_t spInstId, StaEvnt* event) {
  note(heard[suId], "cc_sta_cfm " + ids(suInstId, spInstId) + causeOf(event->cause[0]));
}
void rstCfm(uint16_t suId, RstEvnt*, int16_t dChan, uint8_t ces, uint8_t evtType) {
  note(heard[suId], "cc_rst_cfm" + where(dChan, ces) + " type " + std::to_string(evtType));
}
void logMsg(int, const char*, ...) {}
void criticalError(const char* text) { note(errors, text); }

TknU8 token(uint8_t value) { return TknU8{.pres = QVL_PRESENT, .val = value}; }

// The bearer capability of every call here: speech, 64 kbit/s circuit mode, G.711 mu-law.
IeBearCap speech() {
  return {.eh = {.pres = QVL_PRESENT},
          .infoXferCap = token(QVL_CAPABILITY_SPEECH),
          .codingStd = token(QVL_CODING_ITU),
          .infoXferRate = token(QVL_RATE_64K),
          .xferMode = token(QVL_MODE_CIRCUIT),
          .l1Ident = token(QVL_LAYER_1_IDENT),
          .usrL1Prot = token(QVL_L1_PROTOCOL_G711_ULAW)};
}

Pst managementPost(uint8_t layer) {
  return Pst{.dstEnt = layer, .srcEnt = ENT_SM, .selector = QVL_SELECTOR_POSTED};
}
MngmtHdr header(uint8_t type, uint8_t layer, int16_t element) {
  MngmtHdr h{};
  h.msgType = type;
  h.entId.ent = layer;
  h.elmId.elmnt = element;
  return h;
}

// ---- Configuration, from the guide's steps ----

BdMngmt q921Record(int16_t element) {
  BdMngmt m{};
  m.hdr = header(QVL_MNGMT_CONFIG, ENT_LD, element);
  return m;
}
uint16_t q921(BdMngmt& m) {
  Pst post = managementPost(ENT_LD);
  return qvl_isdn_q921_config(&post, &m);
}

InMngmt& q931Record(int16_t element) {
  static InMngmt m;  // InDlSapCfg is large
  std::memset(&m, 0, sizeof m);
  m.hdr = header(QVL_MNGMT_CONFIG, ENT_IN, element);
  return m;
}
uint16_t q931(InMngmt& m) {
  Pst post = managementPost(ENT_IN);
  return qvl_isdn_q931_config(&post, &m);
}

uint16_t q931Control(int16_t element, uint8_t action, int16_t sapId, uint8_t ces) {
  InMngmt m{};
  m.hdr = header(QVL_MNGMT_CONTROL, ENT_IN, element);
  m.body.cntrl.action = action;
  m.body.cntrl.subAction = QVL_SUBACTION_ELEMENT;
  m.body.cntrl.sapId = sapId;
  m.body.cntrl.ces = ces;
  Pst post = managementPost(ENT_IN);
  return qvl_isdn_q931_cntrl(&post, &m);
}

void configureLink(int16_t link) {
  BdMngmt m = q921Record(QVL_ELMNT_PHY_LINK);
  BdPhyLnkCfg& l = m.body.cfg.phyLnk;
  l.lnkNmb = link;
  l.intfType = link == kNetwork ? QVL_Q921_SIDE_NETWORK : QVL_Q921_SIDE_USER;
  l.sabmAllowed = 1;
  l.maxOutFrms = 8;
  l.txHiWat = 100;
  l.txLoWat = 10;
  l.nmbBndRetry = 3;
  l.bndTmr = 10;
  l.conTmr = 10;
  l.t201 = 10;
  l.t202 = 20;
  l.n202 = 3;
  l.lowDynTei = QVL_Q921_TEI_FIRST_AUTOMATIC;
  l.conAtBnd = 1;
  l.dstEnt = ENT_L1;
  ASSERT_EQ(q921(m), QVL_STATUS_OK);

  for (const uint8_t sapi : {QVL_Q921_SAPI_CALL_CONTROL, QVL_Q921_SAPI_MANAGEMENT}) {
    m = q921Record(QVL_ELMNT_DLSAP);
    BdDlSapCfg& d = m.body.cfg.dlSap;
    d.lnkNmb = link;
    d.sapi = sapi;
    d.n201 = 260;
    d.k = 1;
    d.n200 = 3;
    d.congTmr = 100;
    d.t200 = 10;
    d.t203 = 100;
    d.modulus = QVL_Q921_MODULUS_128;
    d.nmbCes = sapi == QVL_Q921_SAPI_CALL_CONTROL && link == kNetwork ? kTerminals : 1;
    if (sapi == QVL_Q921_SAPI_MANAGEMENT) {
      d.tei[0] = QVL_Q921_TEI_BROADCAST;
    } else {
      d.autoTei = 1;
      for (int ces = 0; link == kNetwork && ces < kTerminals; ++ces) d.tei[ces] = 64 + ces;
    }
    ASSERT_EQ(q921(m), QVL_STATUS_OK);
  }
}

// Terminal t's SPID is 4155551 t <generation> 01.
void configureDataLink(int16_t interface, uint8_t ces, int generation) {
  InMngmt& m = q931Record(QVL_ELMNT_DLC);
  InDlcCfg& l = m.body.cfg.dlc;
  l.suId = interface;
  l.ces = ces;
  l.rptLnk = 1;
  l.tCon = TmrCfg{1, 300};
  l.tDiscRetry = TmrCfg{1, 20};
  l.tSpid = TmrCfg{1, 50};
  if (interface != kNetwork) {
    const std::string spid =
        "4155551" + std::to_string(interface) + std::to_string(generation) + "01";
    l.spid.pres = QVL_PRESENT;
    l.spid.len = static_cast<uint8_t>(spid.size());
    std::memcpy(l.spid.val, spid.data(), spid.size());
  }
  ASSERT_EQ(q931(m), QVL_STATUS_OK);
}

void configureInterface(int16_t suId) {
  InMngmt& m = q931Record(QVL_ELMNT_DLSAP);
  InDlSapCfg& d = m.body.cfg.dlSap;
  d.suId = suId;
  d.spId = suId;
  d.swtch = QVL_Q931_VARIANT_5;
  d.intfType = suId == kNetwork ? QVL_Q931_SIDE_NETWORK : QVL_Q931_SIDE_USER;
  d.bcastOffer = QVL_Q931_POINT_TO_MULTIPOINT;
  d.nmbRstRetry = 2;
  d.fixTSap = 1;
  d.tSapId = suId == kNetwork ? kNetSap : kTermSap;
  d.relMsg = 1;
  d.firstChan = 1;
  d.nmbChan = 2;
  const uint8_t links = suId == kNetwork ? kTerminals : 1;
  d.nmbCes = links;
  d.callRefLen = QVL_Q931_CALL_REF_BASIC_RATE;
  for (TmrCfg* t : {&d.t303, &d.t305, &d.t308, &d.t310, &d.tBcast, &d.t313, &d.t316, &d.t316c,
                    &d.t322, &d.tBnd})
    *t = TmrCfg{1, 40};
  d.dstEnt = ENT_LD;
  ASSERT_EQ(q931(m), QVL_STATUS_OK);
  for (uint8_t ces = 0; ces < links; ++ces) configureDataLink(suId, ces, 0);  // reuses the record
}

class SpidBus : public ::testing::Test {
 protected:
  void SetUp() override {
    useVirtualTime();
    static const qvl_isdn_callbacks callbacks = {.cc_con_ind = conInd,
                                                 .cc_con_cfm = conCfm,
                                                 .cc_cnst_ind = cnstInd,
                                                 .cc_disc_ind = discInd,
                                                 .cc_rel_ind = relInd,
                                                 .cc_sta_cfm = staCfm,
                                                 .cc_rst_cfm = rstCfm,
                                                 .log_msg = logMsg,
                                                 .critical_error = criticalError,
                                                 .phy_data_req = phyDataReq,
                                                 .phy_cntrl = phyCntrl};
    qvl_isdn_init(&callbacks);

    L1Mngmt l1{};
    l1.hdr = header(QVL_MNGMT_CONFIG, ENT_L1, QVL_ELMNT_GENERAL);
    l1.body.cfg.gen.nmbSpans = kTerminals;
    Pst post = managementPost(ENT_L1);
    ASSERT_EQ(qvl_isdn_phy_config(&post, &l1), QVL_STATUS_OK);
    for (int16_t span = 0; span <= kTerminals; ++span) {
      l1.hdr = header(QVL_MNGMT_CONFIG, ENT_L1, QVL_L1_ELMNT_SPAN_CFG);
      l1.body.cfg.span = L1SpanCfg{.spanId = span};
      ASSERT_EQ(qvl_isdn_phy_config(&post, &l1), QVL_STATUS_OK);
    }
    BdMngmt general = q921Record(QVL_ELMNT_GENERAL);
    general.body.cfg.gen = BdGenCfg{.nmbLnks = kTerminals + 1,
                                    .nmbMptLnks = kTerminals + 1,
                                    .nmbDlcs = 8,
                                    .nmbTeiLsts = 1,
                                    .memLoThr = 1,
                                    .memUpThr = 2,
                                    .tmrRes = kTick,
                                    .lmPst = managementPost(ENT_SM)};
    ASSERT_EQ(q921(general), QVL_STATUS_OK);
    for (int16_t link = 0; link <= kTerminals; ++link) configureLink(link);

    InMngmt& q931General = q931Record(QVL_ELMNT_GENERAL);
    q931General.body.cfg.gen = InGenCfg{.nmbSaps = 2,
                                        .nmbLnks = kTerminals + 1,
                                        .nmbSigIntf = kTerminals + 1,
                                        .nmbCes = kTerminals,
                                        .nmbCalls = 16,
                                        .nmbBChans = 6,
                                        .nmbBearProf = 1,
                                        .resThr = 2,
                                        .tmrRes = kTick,
                                        .lmPst = managementPost(ENT_SM)};
    ASSERT_EQ(q931(q931General), QVL_STATUS_OK);
    for (const uint16_t sap : {kNetSap, kTermSap}) {
      InMngmt& m = q931Record(QVL_ELMNT_SAP);
      m.body.cfg.tSap.spId = static_cast<int16_t>(sap);
      m.body.cfg.tSap.swtch = QVL_Q931_VARIANT_5;
      ASSERT_EQ(q931(m), QVL_STATUS_OK);
    }
    for (int16_t suId = 0; suId <= kTerminals; ++suId) configureInterface(suId);

    CcMngmt cc{};
    cc.hdr = header(QVL_MNGMT_CONFIG, ENT_CC, QVL_ELMNT_GENERAL);
    Pst ccPost = managementPost(ENT_CC);
    ASSERT_EQ(qvl_isdn_cc_config(&ccPost, &cc), QVL_STATUS_OK);
    for (const uint16_t sap : {kNetSap, kTermSap}) {
      cc = CcMngmt{};
      cc.hdr = header(QVL_MNGMT_CONFIG, ENT_CC, QVL_ELMNT_SAP);
      cc.body.cfg.sap.suId = static_cast<int16_t>(sap);
      cc.body.cfg.sap.spId = static_cast<int16_t>(sap);
      cc.body.cfg.sap.pst = Pst{.dstEnt = ENT_IN, .srcEnt = ENT_CC};
      ASSERT_EQ(qvl_isdn_cc_config(&ccPost, &cc), QVL_STATUS_OK);
      cc = CcMngmt{};
      cc.hdr = header(QVL_MNGMT_CONTROL, ENT_CC, QVL_ELMNT_SAP);
      cc.body.cntrl = CcCntrl{.action = QVL_ACTION_BIND,
                              .subAction = QVL_SUBACTION_ELEMENT,
                              .sapId = static_cast<uint8_t>(sap)};
      ASSERT_EQ(qvl_isdn_cc_cntrl(&ccPost, &cc), QVL_STATUS_OK);
    }
    for (int16_t span = 0; span <= kTerminals; ++span) {
      qvl_l1_event up{QVL_L1EVENT_ALARM_OFF};
      qvl_isdn_event_ind(span, &up);
    }
    // The SAPI-63 DLSAPs bound the links at step 3; these binds find them bound.
    for (int16_t link = 0; link <= kTerminals; ++link) {
      BdMngmt bind{};
      bind.hdr = header(QVL_MNGMT_CONTROL, ENT_LD, QVL_ELMNT_PHY_LINK);
      bind.body.cntrl.action = QVL_ACTION_BIND;
      bind.body.cntrl.subAction = QVL_SUBACTION_ELEMENT;
      bind.body.cntrl.lnkNmb = link;
      Pst l2 = managementPost(ENT_LD);
      ASSERT_EQ(qvl_isdn_q921_cntrl(&l2, &bind), QVL_STATUS_OK);
    }
    ASSERT_EQ(q931Control(QVL_Q931_ELMNT_ALL_SAPS, QVL_ACTION_BIND, 0, 0), QVL_STATUS_OK);
    waitUntilIdle();
    SRegInfoShow(QVL_REGION_DEFAULT, &freeAtStart);
  }

  // With every call cleared, the region is as it was once the stack was up.
  void TearDown() override {
    EXPECT_EQ(take(errors), Lines{});
    uint32_t freeNow = 0;
    SRegInfoShow(QVL_REGION_DEFAULT, &freeNow);
    EXPECT_EQ(freeNow, freeAtStart);
    qvl_isdn_free();
  }

  static void expectHeard(const Lines& network, const Lines& terminals) {
    EXPECT_EQ(take(heard[kNetSap]), network);
    EXPECT_EQ(take(heard[kTermSap]), terminals);
  }

  // The network host's Endpoint identifier for the terminal of `ces`: USID and TID ces + 1.
  static void giveIdentifier(uint8_t ces) {
    CnStEvnt event{};
    event.endPointId.eh.pres = QVL_PRESENT;
    event.endPointId.usid = token(ces + 1);
    event.endPointId.tid = token(ces + 1);
    event.endPointId.interp = token(QVL_ENDPOINT_MATCHING);
    EXPECT_EQ(qvl_isdn_con_status(kNetSap, 0, 0, &event, QVL_MSG_INFORMATION, kNetwork, ces),
              QVL_ISDN_SENT);
    waitUntilIdle();
  }

  // Terminal t calls the network as CES t - 1 (its TEI is 63 + t), and the network's host
  // answers, with the Signal that variant 5 needs. The call stands.
  static void callAndAnswer(int16_t terminal) {
    ConEvnt setup{};
    setup.bearCap[0] = speech();
    setup.calledNmb.eh.pres = QVL_PRESENT;
    setup.calledNmb.nmbPlanId = token(QVL_PLAN_ISDN);
    setup.calledNmb.typeNmb = token(QVL_NUMBER_UNKNOWN);
    setup.calledNmb.nmbDigits =
        TknStr32{.pres = QVL_PRESENT, .len = 4, .val = {'1', '2', '3', '4'}};
    ASSERT_EQ(qvl_isdn_con_request(kTermSap, 10 + terminal, &setup, terminal, 0), QVL_ISDN_SENT);
    waitUntilIdle();
    const uint8_t ces = static_cast<uint8_t>(terminal - 1);
    giveIdentifier(ces);
    CnStEvnt answer{};
    answer.signal.eh.pres = QVL_PRESENT;
    answer.signal.sigVal = token(QVL_SIGNAL_TONES_OFF);
    EXPECT_EQ(qvl_isdn_con_response(kNetSap, 20 + terminal, terminal, &answer, kNetwork, ces),
              QVL_ISDN_SENT);
    waitUntilIdle();
    // Each side hears of the new data link, of the terminal's initialisation, then of the call.
    const std::string t = std::to_string(terminal);
    expectHeard({"cc_rst_cfm" + where(kNetwork, ces) + " type 0",
                 "cc_cnst_ind 0/0 type 18" + where(kNetwork, ces) + " spid 4155551" + t + "001",
                 "cc_con_ind " + ids(0, terminal) + where(kNetwork, ces)},
                {"cc_rst_cfm" + where(terminal, 0) + " type 0",
                 "cc_cnst_ind 0/0 type 18" + where(terminal, 0) + " usid " + t + " tid " + t,
                 "cc_con_cfm " + ids(10 + terminal, terminal) + where(terminal, 0)});
    // The terminal asks for any TEI and is given 63 + t (address 81 or 83), establishes its link
    // and sends its SPID, 4155551 t 0 01; the network gives USID and TID t. The SETUP asks for B1,
    // preferred: speech, 64 kbit/s, mu-law, called number 1234. The CONNECT names the channel
    // exclusive, B1 (89) to the first terminal and B2 (8A) to the second, with the Signal tones
    // off; each I frame is answered with RR.
    const std::string tei = terminal == 1 ? "81" : "83";
    const std::string channel = terminal == 1 ? "89" : "8A";
    EXPECT_EQ(take(frames[kNetwork]),
              (Lines{"FE FF 03 0F ?? ?? 02 " + tei, "00 " + tei + " 73", "00 " + tei + " 01 02",
                     "02 " + tei + " 00 02 08 00 7B 3B 02 8" + t + " 8" + t, "00 " + tei + " 01 04",
                     "02 " + tei + " 02 04 08 01 81 07 18 01 " + channel + " 34 01 3F"}));
    EXPECT_EQ(
        take(frames[terminal]),
        (Lines{"FC FF 03 0F ?? ?? 01 FF", "00 " + tei + " 7F",
               "00 " + tei + " 00 00 08 00 7B 3A 0B 34 31 35 35 35 35 31 3" + t + " 30 30 31",
               "02 " + tei + " 01 02",
               "00 " + tei + " 02 02 08 01 01 05 04 03 80 90 A2 18 01 81 70 05 81 31 32 33 34",
               "02 " + tei + " 01 04"}));
  }

  // Terminal t's host hangs up its standing call and the network's host releases it.
  static void hangUp(int16_t terminal) {
    DiscEvnt hangUp{};
    hangUp.cause[0] = {.eh = {.pres = QVL_PRESENT},
                       .location = token(QVL_LOCATION_USER),
                       .codingStd = token(QVL_CODING_ITU),
                       .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
    EXPECT_EQ(qvl_isdn_disc_request(kTermSap, 10 + terminal, terminal, &hangUp), QVL_ISDN_SENT);
    waitUntilIdle();
    RelEvnt release{};
    EXPECT_EQ(qvl_isdn_release_request(kNetSap, 20 + terminal, terminal, &release), QVL_ISDN_SENT);
    waitUntilIdle();
    const std::string t = std::to_string(terminal);
    expectHeard({"cc_disc_ind 2" + t + "/" + t + " cause 16", "cc_rel_ind 2" + t + "/" + t},
                {"cc_rel_ind 1" + t + "/" + t});
  }

  uint32_t freeAtStart = 0;
};

// The network's host asks terminal 2, whose SPID has been configured anew, for its SPID while
// both terminals' calls stand; then the operator disables terminal 2's data link, which ends its
// call both ways, and enables it again, which brings the terminal back with its new SPID. Terminal
// 1's call goes on untouched. Terminal 2 has TEI 65 (address 83); on its link each side has sent
// two I frames: the SPID and the SETUP, the Endpoint identifier and the CONNECT.
TEST_F(SpidBus, ATerminalIsAskedForItsNewSpidAndComesBackWithItAfterItsDisable) {
  callAndAnswer(1);
  callAndAnswer(2);

  configureDataLink(2, 0, 1);
  CnStEvnt ask{};
  ask.infoReq.eh.pres = QVL_PRESENT;
  ask.infoReq.infoType = token(QVL_INFO_TYPE_TERMINAL_ID);
  ask.infoReq.infoReqInd = token(QVL_INFO_REQUEST_PROMPT);
  EXPECT_EQ(qvl_isdn_con_status(kNetSap, 0, 0, &ask, QVL_MSG_INFORMATION, kNetwork, 1),
            QVL_ISDN_SENT);
  waitUntilIdle();
  // INFORMATION on the dummy call reference with an Information request: prompt, terminal
  // identity. The terminal answers with its new SPID, 41555512101.
  const std::string newSpid = "08 00 7B 3A 0B 34 31 35 35 35 35 31 32 31 30 31";
  EXPECT_EQ(take(frames[kNetwork]), (Lines{"02 83 04 04 08 00 7B 32 01 C3", "00 83 01 06"}));
  EXPECT_EQ(take(frames[2]), (Lines{"02 83 01 06", "00 83 04 06 " + newSpid}));
  expectHeard({"cc_cnst_ind 0/0 type 18 dChan 0 ces 1 spid 41555512101"}, {});
  giveIdentifier(1);
  EXPECT_EQ(take(frames[kNetwork]), (Lines{"02 83 06 06 08 00 7B 3B 02 82 82"}));
  EXPECT_EQ(take(frames[2]), (Lines{"02 83 01 08"}));
  expectHeard({}, {"cc_cnst_ind 0/0 type 18 dChan 2 ces 0 usid 2 tid 2"});

  // The disable: RELEASE COMPLETE with cause 41 (temporary failure) for the terminal's call, whose
  // SETUP had the reference 01, then DISC. The network checks the TEI, which the terminal keeps.
  EXPECT_EQ(q931Control(QVL_ELMNT_DLSAP, QVL_ACTION_DISABLE, kNetwork, 1), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(take(frames[kNetwork]),
            (Lines{"02 83 08 06 08 01 81 5A 08 02 82 A9", "02 83 53", "FE FF 03 0F ?? ?? 04 83"}));
  EXPECT_EQ(take(frames[2]), (Lines{"02 83 01 0A", "02 83 73", "FC FF 03 0F ?? ?? 05 83"}));
  expectHeard({"cc_rel_ind 22/2 cause 41"},
              {"cc_rel_ind 12/2 cause 41", "cc_rst_cfm dChan 2 ces 0 type 1"});

  // The enable sends SABME at once; on the new link the terminal sends its SPID again.
  EXPECT_EQ(q931Control(QVL_ELMNT_DLSAP, QVL_ACTION_ENABLE, kNetwork, 1), QVL_STATUS_OK);
  waitUntilIdle();
  EXPECT_EQ(take(frames[kNetwork]), (Lines{"02 83 7F", "00 83 01 02"}));
  EXPECT_EQ(take(frames[2]), (Lines{"02 83 73", "00 83 00 00 " + newSpid}));
  expectHeard(
      {"cc_rst_cfm dChan 0 ces 1 type 0", "cc_cnst_ind 0/0 type 18 dChan 0 ces 1 spid 41555512101"},
      {"cc_rst_cfm dChan 2 ces 0 type 0"});
  giveIdentifier(1);
  EXPECT_EQ(take(frames[kNetwork]), (Lines{"02 83 00 02 08 00 7B 3B 02 82 82"}));
  EXPECT_EQ(take(frames[2]), (Lines{"02 83 01 02"}));
  expectHeard({}, {"cc_cnst_ind 0/0 type 18 dChan 2 ces 0 usid 2 tid 2"});

  // Terminal 1's call still stands: its host hangs up with DISCONNECT, cause 16 (normal
  // clearing, user), and the network's host answers with RELEASE, which the terminal completes.
  EXPECT_EQ(take(frames[1]), Lines{});
  DiscEvnt hangUp{};
  hangUp.cause[0] = {.eh = {.pres = QVL_PRESENT},
                     .location = token(QVL_LOCATION_USER),
                     .codingStd = token(QVL_CODING_ITU),
                     .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
  EXPECT_EQ(qvl_isdn_disc_request(kTermSap, 11, 1, &hangUp), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames[1]), Lines{"00 81 04 04 08 01 01 45 08 02 80 90"});
  EXPECT_EQ(take(frames[kNetwork]), Lines{"00 81 01 06"});
  expectHeard({"cc_disc_ind 21/1 cause 16"}, {});
  RelEvnt release{};
  EXPECT_EQ(qvl_isdn_release_request(kNetSap, 21, 1, &release), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames[kNetwork]), (Lines{"02 81 04 06 08 01 81 4D", "00 81 01 08"}));
  EXPECT_EQ(take(frames[1]), (Lines{"02 81 01 06", "00 81 06 06 08 01 01 5A"}));
  expectHeard({"cc_rel_ind 21/1"}, {"cc_rel_ind 11/1"});
}

// Both terminals have their identifiers (USID and TID 1, and 2) and no call. The network's host
// offers a call to every terminal with the Endpoint identifier of terminal 2: only terminal 2's
// host hears of it, and terminal 1 sends nothing. Terminal 2 answers and is given the call; the
// network's host then clears it. Where a terminal alone on its interface did not look at the
// Endpoint identifier, terminal 1's host was offered the call as well.
TEST_F(SpidBus, AnOfferNamingATerminalsEndpointReachesThatTerminalAlone) {
  callAndAnswer(1);
  callAndAnswer(2);
  hangUp(1);
  hangUp(2);
  for (Lines& sent : frames) take(sent);

  ConEvnt setup{};
  setup.bearCap[0] = speech();
  setup.signal = {.eh = {.pres = QVL_PRESENT}, .sigVal = token(QVL_SIGNAL_TONES_OFF)};
  setup.endPointId = {.eh = {.pres = QVL_PRESENT},
                      .usid = token(2),
                      .tid = token(2),
                      .interp = token(QVL_ENDPOINT_MATCHING)};
  EXPECT_EQ(qvl_isdn_con_request(kNetSap, 30, &setup, kNetwork, QVL_Q921_CES_BROADCAST),
            QVL_ISDN_SENT);
  waitUntilIdle();
  // A UI frame to TEI 127: SETUP, reference 01, speech, B1 exclusive, tones off, and the Endpoint
  // identifier USID 2, TID 2, interpreter 0 (the TID named).
  EXPECT_EQ(take(frames[kNetwork]),
            Lines{"02 FF 03 08 01 01 05 04 03 80 90 A2 18 01 89 34 01 3F 3B 02 82 82"});
  EXPECT_EQ(take(frames[1]), Lines{});
  EXPECT_EQ(take(frames[2]), Lines{});
  expectHeard({}, {"cc_con_ind 0/3 dChan 2 ces 0"});

  CnStEvnt answer{};
  EXPECT_EQ(qvl_isdn_con_response(kTermSap, 32, 3, &answer, 2, 0), QVL_ISDN_SENT);
  waitUntilIdle();
  // CONNECT on terminal 2's link (N(S) 4, N(R) 3), reference 81, B1 exclusive.
  EXPECT_EQ(take(frames[2]), Lines{"00 83 08 06 08 01 81 07 18 01 89"});
  EXPECT_EQ(take(frames[kNetwork]), Lines{"00 83 01 0A"});
  expectHeard({"cc_con_cfm 30/3 dChan 0 ces 1"}, {});

  CnStEvnt complete{};
  EXPECT_EQ(qvl_isdn_con_comp(kNetSap, 30, 3, &complete, kNetwork, 1), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames[kNetwork]), Lines{"02 83 06 0A 08 01 01 0F"});
  EXPECT_EQ(take(frames[2]), Lines{"02 83 01 08"});
  expectHeard({}, {"cc_con_cfm 32/3 dChan 2 ces 0"});

  // The network's host clears with cause 16 from the public network serving the local user (82).
  DiscEvnt clear{};
  clear.cause[0] = {.eh = {.pres = QVL_PRESENT},
                    .location = token(QVL_LOCATION_PUBLIC_LOCAL),
                    .codingStd = token(QVL_CODING_ITU),
                    .causeVal = token(QVL_CAUSE_NORMAL_CLEARING)};
  EXPECT_EQ(qvl_isdn_disc_request(kNetSap, 30, 3, &clear), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames[kNetwork]), Lines{"02 83 08 0A 08 01 01 45 08 02 82 90"});
  EXPECT_EQ(take(frames[2]), Lines{"02 83 01 0A"});
  expectHeard({}, {"cc_disc_ind 32/3 cause 16"});
  RelEvnt release{};
  EXPECT_EQ(qvl_isdn_release_request(kTermSap, 32, 3, &release), QVL_ISDN_SENT);
  waitUntilIdle();
  EXPECT_EQ(take(frames[2]), (Lines{"00 83 0A 0A 08 01 81 4D", "02 83 01 0C"}));
  EXPECT_EQ(take(frames[kNetwork]), (Lines{"00 83 01 0C", "02 83 0A 0C 08 01 01 5A"}));
  expectHeard({"cc_rel_ind 30/3"}, {"cc_rel_ind 32/3"});
  EXPECT_EQ(take(frames[1]), Lines{});
}

}  // namespace
}  // namespace qvl::test
