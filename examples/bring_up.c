/* Every primitive is posted here (selector 0), and whatever is not named is 0. */
#include "bring_up.h"

#include "host.h"

enum {
  TICK = 10, /* hundredths of a second: the timers count tenths */
  SECOND = 10,
  POOL = QVL_POOL_128,
  VARIANT = QVL_Q931_VARIANT_14,
  MOST_CHANNELS = 32
};

/* What differs between the kinds of line. */
typedef struct LineValues {
  uint8_t firstChan;
  uint16_t nmbChan;
  uint8_t dChanSlot;
  uint8_t callRefLen;
  uint8_t window; /* Q.921's k */
  uint8_t bus;
} LineValues;

static const LineValues line_values[LINES] = {
    [LINE_E1] = {0, 32, 16, QVL_Q931_CALL_REF_PRIMARY_RATE, 7, 0},
    [LINE_T1] = {1, 24, 24, QVL_Q931_CALL_REF_PRIMARY_RATE, 7, 0},
    [LINE_BRI] = {1, 2, 0, QVL_Q931_CALL_REF_BASIC_RATE, 1, 1},
};

static const Pst to_manager = {.dstEnt = ENT_SM, .pool = POOL};

static TmrCfg seconds(uint16_t count) { return (TmrCfg){.enb = 1, .val = count * SECOND}; }

/* Fills in the header of a request, and gives the post that takes it to its layer. */
static Pst address(MngmtHdr* header, uint8_t layer, uint8_t type, int16_t element) {
  header->msgType = type;
  header->entId.ent = layer;
  header->elmId.elmnt = element;
  header->response.mem.pool = POOL;
  return (Pst){.dstEnt = layer, .srcEnt = ENT_SM, .pool = POOL};
}

static void configure_physical(int16_t element, L1Mngmt request) {
  Pst post = address(&request.hdr, ENT_L1, QVL_MNGMT_CONFIG, element);
  check(qvl_isdn_phy_config(&post, &request), "qvl_isdn_phy_config");
}

static void configure_q921(int16_t element, BdCfg body) {
  BdMngmt request = {.body.cfg = body};
  Pst post = address(&request.hdr, ENT_LD, QVL_MNGMT_CONFIG, element);
  check(qvl_isdn_q921_config(&post, &request), "qvl_isdn_q921_config");
}

static void configure_q931(int16_t element, InCfg body) {
  InMngmt request = {.body.cfg = body};
  Pst post = address(&request.hdr, ENT_IN, QVL_MNGMT_CONFIG, element);
  check(qvl_isdn_q931_config(&post, &request), "qvl_isdn_q931_config");
}

static void configure_call_control(int16_t element, CcMngmt request) {
  Pst post = address(&request.hdr, ENT_CC, QVL_MNGMT_CONFIG, element);
  check(qvl_isdn_cc_config(&post, &request), "qvl_isdn_cc_config");
}

/* The general element of a layer sizes its tables, and comes before its other elements. */
static void configure_layers(void) {
  /* Spans 0 to `nmbSpans` exist. */
  configure_physical(QVL_ELMNT_GENERAL, (L1Mngmt){.body.cfg.gen = {.nmbSpans = SIDES - 1}});
  /* On a bus, each side has a connection of SAPI 0 for the terminal and one of SAPI 63. */
  configure_q921(QVL_ELMNT_GENERAL, (BdCfg){.gen = {
                                                .nmbLnks = SIDES,
                                                .nmbMptLnks = SIDES,
                                                .nmbTeiLsts = 1,
                                                .nmbDlcs = 2 * SIDES,
                                                .memLoThr = 1,
                                                .memUpThr = 2,
                                                .tmrRes = TICK,
                                                .lmPst = to_manager,
                                            }});
  configure_q931(QVL_ELMNT_GENERAL, (InCfg){.gen = {
                                                .nmbSaps = SIDES,
                                                .nmbLnks = SIDES,
                                                .nmbSigIntf = SIDES,
                                                .nmbCes = 1,
                                                .nmbCalls = MOST_CHANNELS * SIDES,
                                                .nmbBChans = MOST_CHANNELS,
                                                .resThr = 1,
                                                .tmrRes = TICK,
                                                .lmPst = to_manager,
                                            }});
  configure_call_control(QVL_ELMNT_GENERAL, (CcMngmt){0});
}

static void configure_data_link(Side side, const LineValues* line) {
  const BdPhyLnkCfg link = {
      .lnkNmb = side,
      .intfType = side == NETWORK ? QVL_Q921_SIDE_NETWORK : QVL_Q921_SIDE_USER,
      .sabmAllowed = 1,
      .conAtBnd = 1,
      .maxOutFrms = 16,
      .txHiWat = 32,
      .txLoWat = 8,
      .nmbBndRetry = 2,
      .bndTmr = SECOND,
      .conTmr = SECOND,
      .t201 = SECOND,
      .t202 = 2 * SECOND,
      .n202 = 3,
      .lowDynTei = QVL_Q921_TEI_FIRST_AUTOMATIC,
      .dstEnt = ENT_L1,
      .pool = POOL,
  };
  BdDlSapCfg sap = {
      .lnkNmb = side,
      .sapi = QVL_Q921_SAPI_CALL_CONTROL,
      .modulus = QVL_Q921_MODULUS_128,
      .k = line->window,
      .n200 = 3,
      .n201 = 260,
      .t200 = SECOND,
      .t203 = 10 * SECOND,
      .congTmr = 30 * SECOND,
      .nmbCes = 1,
      .tei = {0},
      .pool = POOL,
  };
  configure_physical(QVL_L1_ELMNT_SPAN_CFG, (L1Mngmt){.body.cfg.span = {.spanId = side}});
  configure_q921(QVL_ELMNT_PHY_LINK, (BdCfg){.phyLnk = link});
  if (!line->bus) {
    configure_q921(QVL_ELMNT_DLSAP, (BdCfg){.dlSap = sap});
    return;
  }
  /* The network hands out TEIs from lowDynTei up, one for each CES in turn; the terminal's TEI
   * comes from the network, and its tei[] is not read. */
  sap.autoTei = 1;
  sap.tei[0] = side == NETWORK ? QVL_Q921_TEI_FIRST_AUTOMATIC : 0;
  configure_q921(QVL_ELMNT_DLSAP, (BdCfg){.dlSap = sap});
  /* TEI management. This DLSAP binds the link, so the line connects here already. */
  sap.sapi = QVL_Q921_SAPI_MANAGEMENT;
  sap.autoTei = 0;
  sap.tei[0] = QVL_Q921_TEI_BROADCAST;
  configure_q921(QVL_ELMNT_DLSAP, (BdCfg){.dlSap = sap});
}

static void configure_signalling(Side side, const LineValues* line) {
  const InDlSapCfg span = {
      .suId = side,
      .spId = side,
      .swtch = VARIANT,
      .intfType = side == NETWORK ? QVL_Q931_SIDE_NETWORK : QVL_Q931_SIDE_USER,
      .fixTSap = 1,
      .tSapId = side,
      .sndConnAck = 1,
      .keepLnk = 1,
      .bcastOffer = line->bus ? QVL_Q931_POINT_TO_MULTIPOINT : QVL_Q931_POINT_TO_POINT,
      .firstChan = line->firstChan,
      .nmbChan = line->nmbChan,
      .dChanSlot = line->dChanSlot,
      .nmbCes = 1,
      .callRefLen = line->callRefLen,
      .t303 = seconds(4),
      .t305 = seconds(30),
      .t308 = seconds(4),
      .t310 = seconds(30),
      .t313 = seconds(4),
      .t316 = seconds(120),
      .t322 = seconds(4),
      .tBnd = seconds(2),
      .dstEnt = ENT_LD,
      .pool = POOL,
  };
  /* tDiscRetry outlasts Q.921's own end of a DISC that is never answered, (N200 + 1) x T200 = 4 s
   * after it, also of one that first waits for the window. A shorter one may take the release as
   * done before Q.921 confirms it, and the confirm then comes with the alarm LOWER_PRIMITIVE. */
  const InDlcCfg link = {.suId = side, .rptLnk = 1, .tCon = seconds(2), .tDiscRetry = seconds(5)};
  const Pst to_q931 = {.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = POOL};

  configure_q931(QVL_ELMNT_SAP, (InCfg){.tSap = {.spId = side, .swtch = VARIANT, .pool = POOL}});
  configure_q931(QVL_ELMNT_DLSAP, (InCfg){.dlSap = span});
  configure_q931(QVL_ELMNT_DLC, (InCfg){.dlc = link});
  configure_call_control(QVL_ELMNT_SAP,
                         (CcMngmt){.body.cfg.sap = {.suId = side, .spId = side, .pst = to_q931}});
}

static void bind_call_control(Side side) {
  CcMngmt request = {
      .body.cntrl = {.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = side}};
  Pst post = address(&request.hdr, ENT_CC, QVL_MNGMT_CONTROL, QVL_ELMNT_SAP);
  check(qvl_isdn_cc_cntrl(&post, &request), "qvl_isdn_cc_cntrl");
}

/* The confirm does not wait for the line; phy_sta_ind tells. */
static void bind_q921(Side side) {
  BdMngmt request = {.body.cntrl = {.action = QVL_ACTION_BIND, .lnkNmb = side}};
  Pst post = address(&request.hdr, ENT_LD, QVL_MNGMT_CONTROL, QVL_ELMNT_PHY_LINK);
  check(qvl_isdn_q921_cntrl(&post, &request), "qvl_isdn_q921_cntrl");
  await_event(side, LINE_CONNECTED);
}

/* Binds every interface, and each then asks for its data link. */
static void bind_q931(void) {
  InMngmt request = {.body.cntrl = {.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT}};
  Pst post = address(&request.hdr, ENT_IN, QVL_MNGMT_CONTROL, QVL_Q931_ELMNT_ALL_SAPS);
  check(qvl_isdn_q931_cntrl(&post, &request), "qvl_isdn_q931_cntrl");
}

void bring_up(Line kind) {
  const LineValues* line = &line_values[kind];
  configure_layers();
  for (Side side = NETWORK; side < SIDES; ++side) {
    configure_data_link(side, line);
    configure_signalling(side, line);
    bind_call_control(side);
    bind_q921(side);
  }
  bind_q931();
  if (line->bus) return;
  await_event(NETWORK, LINK_UP);
  await_event(USER, LINK_UP);
}
