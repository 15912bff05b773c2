// The records that configure a stack.
#include "support/host/stack_config.h"

#include <algorithm>
#include <cstring>

namespace qvl::test {
namespace {

constexpr U8 kPool = QVL_POOL_128;
constexpr S16 kTick = 10;  // hundredths of a second
constexpr Pst kToManager{.dstEnt = ENT_SM, .pool = kPool};

// Fields that are not named are zero. SpanConfig::side() reads the side back from intfType, so
// changing that field also changes how addSpan counts network links.
BdPhyLnkCfg lapdLink(S16 id, const SpanOptions& options) {
  return {.lnkNmb = id,
          .intfType = raw(options.side),
          .sabmAllowed = 1,
          .maxOutFrms = 16,
          .txHiWat = 32,
          .txLoWat = 8,
          .nmbBndRetry = 2,
          .bndTmr = 10,
          .conTmr = 10,
          .t201 = 10,
          .t202 = 20,
          .n202 = 3,
          .lowDynTei = QVL_Q921_TEI_FIRST_AUTOMATIC,
          .conAtBnd = 1,
          .dstEnt = ENT_L1,
          .pool = kPool};
}

BdDlSapCfg lapdSap(S16 id, const SpanOptions& options) {
  BdDlSapCfg sap{.lnkNmb = id,
                 .sapi = QVL_Q921_SAPI_CALL_CONTROL,
                 .n201 = 260,
                 .k = static_cast<U8>(options.line == LineType::BasicRate ? 1 : 7),
                 .n200 = 3,
                 .congTmr = 300,
                 .t200 = 10,
                 .t203 = 100,
                 .modulus = QVL_Q921_MODULUS_128,
                 .autoTei = options.autoTei,
                 .nmbCes = options.terminals,
                 .pool = kPool};
  // Three terminals get TEIs 0, 1 and 2, or 64, 65 and 66 with autoTei. `terminals` must not
  // exceed the room in `tei`.
  const int firstTei = options.autoTei ? QVL_Q921_TEI_FIRST_AUTOMATIC : 0;
  for (int ces = 0; ces < options.terminals; ++ces) sap.tei[ces] = firstTei + ces;
  return sap;
}

InDlSapCfg q931Interface(S16 id, const SpanOptions& options) {
  const bool e1 = options.line == LineType::E1;
  const bool basic = options.line == LineType::BasicRate;

  InDlSapCfg cfg{.suId = id, .spId = id, .swtch = options.variant, .intfType = raw(options.side)};
  cfg.bcastOffer = options.multipoint;
  cfg.fixTSap = 1;
  // Spans from 20 on share SAPs: span 23 reports to SAP 3. addNfasGroup overrides this.
  cfg.tSapId = sapOfSpan(id);
  cfg.sndConnAck = 1;
  cfg.keepLnk = 1;
  // E1 counts its channels from 0, so its 32 include the D channel's slot 16. Basic rate has
  // channels 1 and 2, and its D channel slot 0 lies outside them.
  cfg.firstChan = e1 ? 0 : 1;
  cfg.nmbChan = e1 ? 32 : basic ? 2 : 24;
  cfg.dChanSlot = e1 ? 16 : basic ? 0 : 24;
  cfg.nmbCes = options.terminals;
  cfg.callRefLen = basic ? QVL_Q931_CALL_REF_BASIC_RATE : QVL_Q931_CALL_REF_PRIMARY_RATE;
  // At 100 ms a tick, 40 ticks are 4 s, 300 are 30 s and 1200 are two minutes.
  cfg.t303 = cfg.t308 = cfg.t313 = cfg.t322 = timer(40);
  cfg.t305 = cfg.t310 = timer(300);
  cfg.t316 = timer(1200);
  cfg.tBnd = timer(20);
  cfg.dstEnt = ENT_LD;
  cfg.pool = kPool;
  return cfg;
}

SpanConfig spanConfig(S16 id, const SpanOptions& options) {
  SpanConfig span{
      .span = {.spanId = id},
      .link = lapdLink(id, options),
      .lapdSap = lapdSap(id, options),
      .upperSap = {.spId = id, .swtch = options.variant, .pool = kPool},
      .interface = q931Interface(id, options),
      .ccSap = {
          .suId = id, .spId = id, .pst = {.dstEnt = ENT_IN, .srcEnt = ENT_CC, .pool = kPool}}};
  if (options.autoTei) {
    // Default options give one CES without autoTei, so a single TEI is filled in, and the
    // broadcast TEI then replaces it. The span's own options would fill in one TEI for each
    // terminal.
    span.otherLapdSaps.push_back(lapdSap(id, {}));
    span.otherLapdSaps.back().sapi = QVL_Q921_SAPI_MANAGEMENT;
    span.otherLapdSaps.back().tei[0] = QVL_Q921_TEI_BROADCAST;
  }
  for (U8 ces = 0; ces < options.terminals; ++ces) {
    span.dataLinks.push_back(
        {.suId = id, .ces = ces, .rptLnk = 1, .tCon = timer(20), .tDiscRetry = timer(20)});
  }
  return span;
}

template <typename Count>
void raise(Count& count, int atLeast) {
  // A count never shrinks, so a larger value that a test has set survives later spans. `atLeast`
  // is converted to the field's type before the comparison and must fit it.
  count = std::max<Count>(count, atLeast);
}

// Every body lies at the start of its record's union.
template <typename Record, typename Body>
Record request(U8 layer, U8 msgType, S16 element, const Body& body) {
  Record record;
  // Clears the whole union, so that whatever the body does not cover is zero. It has to come
  // before the header and the body are written.
  std::memset(&record, 0, sizeof record);
  record.hdr.msgType = msgType;
  record.hdr.entId.ent = layer;
  record.hdr.elmId.elmnt = element;
  record.hdr.response.mem.pool = kPool;
  // A plain byte copy: Body must be the union member that the element in the header stands for.
  std::memcpy(&record.body, &body, sizeof body);
  return record;
}

}  // namespace

// Room for two spans.
StackConfig::StackConfig()
    : physical{.nmbSpans = 1},
      lapd{.nmbLnks = 2,
           .nmbMptLnks = 1,
           .nmbDlcs = 4,
           .nmbTeiLsts = 1,
           .memLoThr = 1,
           .memUpThr = 2,
           .tmrRes = kTick,
           .lmPst = kToManager},
      q931{.nmbSaps = 2,
           .nmbLnks = 2,
           .nmbSigIntf = 2,
           .nmbCes = 1,
           .nmbCalls = 64,
           .nmbBChans = 64,
           .resThr = 1,
           .tmrRes = kTick,
           .lmPst = kToManager} {}

SpanConfig& StackConfig::addSpan(const SpanOptions& options) {
  // The size before the append becomes the id, so the first span is 0.
  spans.push_back(spanConfig(static_cast<S16>(spans.size()), options));
  // Gives the new span its selectors, but also writes those of all earlier spans again: a selector
  // that a test changed by hand is lost here.
  couple(couplings_);

  const int count = static_cast<int>(spans.size());
  int connections = 0;
  int networkLinks = 0;
  for (const SpanConfig& span : spans) {
    // Two spans with one and eight terminals need 2 + 9 = 11. Two with one terminal each need 4,
    // which the constructor already provides.
    connections += span.lapdSap.nmbCes + 1;
    networkLinks += span.side() == Side::Network;
  }
  // This field takes the highest span id and not a count, so the initial 1 covers spans 0 and 1.
  raise(physical.nmbSpans, count - 1);
  raise(lapd.nmbLnks, count);
  raise(lapd.nmbDlcs, connections);
  raise(lapd.nmbTeiLsts, networkLinks);
  raise(lapd.nmbMptLnks, options.terminals > 1 ? count : networkLinks);
  // Looking at the newest span is enough, since earlier calls raised the count for the others.
  // Span 19 brings it to 20; span 20 is back on SAP 0 and asks for only 1.
  raise(q931.nmbSaps, spans.back().interface.tSapId + 1);
  raise(q931.nmbLnks, count);
  raise(q931.nmbSigIntf, count);
  raise(q931.nmbCes, options.terminals);
  raise(q931.nmbCalls, 32 * count);
  raise(q931.nmbBChans, 32 * count);
  // Appending to a deque leaves references to its elements valid, so a caller may keep this one
  // while adding more spans.
  return spans.back();
}

void StackConfig::addNfasGroup(SpanOptions options, S16 members, bool withBackup) {
  options.line = LineType::T1;
  // Read before the loop adds anything, so it is the id that the first member will get.
  const auto primary = static_cast<U16>(spans.size());
  for (S16 member = 0; member < members; ++member) {
    SpanConfig& span = addSpan(options);
    // With three members and a backup, the first two have a D channel and the third has none. A
    // backup needs at least two members, since bkupSapId names the second.
    span.hasDChannel = member == 0 || (member == 1 && withBackup);
    span.interface.nfas = 1;
    span.interface.intfId = member;
    span.interface.nmbCtldIntf = members;
    span.interface.primSapId = primary;
    span.interface.bkupPres = withBackup;
    span.interface.bkupSapId = withBackup ? primary + 1 : 0;
    // Replaces the SAP that q931Interface chose. In a group that starts at span 2, spans 2, 3 and
    // 4 have interface ids 0, 1 and 2 and all use SAP 2.
    span.interface.tSapId = primary;
  }
}

void StackConfig::couple(Couplings couplings) {
  const auto selector = [](bool direct, U8 ifDirect) { return direct ? ifDirect : U8{0}; };
  // Kept so that addSpan can apply the same choice to later spans.
  couplings_ = couplings;
  lapd.lmPst.selector = selector(couplings.management, QVL_Q921_SEL_MNGMT_DIRECT);
  q931.lmPst.selector = selector(couplings.management, QVL_Q931_SEL_REPORT_DIRECT);
  for (SpanConfig& span : spans) {
    // Each selector belongs in the record of the layer that makes the call: LAPD's SAP for calls
    // up to Q.931, Q.931's interface for calls down to LAPD.
    span.lapdSap.selector = selector(couplings.lapdToQ931, QVL_Q921_SEL_LAYER3_DIRECT);
    span.interface.selector = selector(couplings.q931ToLapd, QVL_Q931_SEL_LAPD_DIRECT);
    span.ccSap.pst.selector = selector(couplings.ccToQ931, QVL_Q931_SEL_REQUEST_DIRECT);
    span.upperSap.selector = selector(couplings.q931ToCc, QVL_Q931_SEL_CALL_CONTROL_DIRECT);
  }
}

Pst managementPost(U8 layer, U8 selector) {
  return {.dstEnt = layer, .srcEnt = ENT_SM, .pool = kPool, .selector = selector};
}

// In these overloads the type of the record picks the layer and the element, so the header cannot
// disagree with the body.
L1Mngmt configRequest(const L1GenCfg& cfg) {
  return request<L1Mngmt>(ENT_L1, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL, cfg);
}
L1Mngmt configRequest(const L1SpanCfg& cfg) {
  return request<L1Mngmt>(ENT_L1, QVL_MNGMT_CONFIG, QVL_L1_ELMNT_SPAN_CFG, cfg);
}
BdMngmt configRequest(const BdGenCfg& cfg) {
  return request<BdMngmt>(ENT_LD, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL, cfg);
}
BdMngmt configRequest(const BdPhyLnkCfg& cfg) {
  return request<BdMngmt>(ENT_LD, QVL_MNGMT_CONFIG, QVL_ELMNT_PHY_LINK, cfg);
}
BdMngmt configRequest(const BdDlSapCfg& cfg) {
  return request<BdMngmt>(ENT_LD, QVL_MNGMT_CONFIG, QVL_ELMNT_DLSAP, cfg);
}
InMngmt configRequest(const InGenCfg& cfg) {
  return request<InMngmt>(ENT_IN, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL, cfg);
}
InMngmt configRequest(const InTSapCfg& cfg) {
  return request<InMngmt>(ENT_IN, QVL_MNGMT_CONFIG, QVL_ELMNT_SAP, cfg);
}
// The exception: the caller may address the same record to another element.
InMngmt configRequest(const InDlSapCfg& cfg, S16 element) {
  return request<InMngmt>(ENT_IN, QVL_MNGMT_CONFIG, element, cfg);
}
InMngmt configRequest(const InDlcCfg& cfg) {
  return request<InMngmt>(ENT_IN, QVL_MNGMT_CONFIG, QVL_ELMNT_DLC, cfg);
}
InMngmt configRequest(const InBearCfg& cfg) {
  return request<InMngmt>(ENT_IN, QVL_MNGMT_CONFIG, QVL_Q931_ELMNT_BEARER_PROFILE, cfg);
}
CcMngmt configRequest(const CcGenCfg& cfg) {
  return request<CcMngmt>(ENT_CC, QVL_MNGMT_CONFIG, QVL_ELMNT_GENERAL, cfg);
}
CcMngmt configRequest(const CcSapCfg& cfg) {
  return request<CcMngmt>(ENT_CC, QVL_MNGMT_CONFIG, QVL_ELMNT_SAP, cfg);
}

// One control record serves several elements of a layer, so here only the layer follows from the
// type and the caller names the element.
L1Mngmt controlRequest(S16 element, const L1Cntrl& cntrl) {
  return request<L1Mngmt>(ENT_L1, QVL_MNGMT_CONTROL, element, cntrl);
}
BdMngmt controlRequest(S16 element, const BdCntrl& cntrl) {
  return request<BdMngmt>(ENT_LD, QVL_MNGMT_CONTROL, element, cntrl);
}
InMngmt controlRequest(S16 element, const InCntrl& cntrl) {
  return request<InMngmt>(ENT_IN, QVL_MNGMT_CONTROL, element, cntrl);
}
CcMngmt controlRequest(S16 element, const CcCntrl& cntrl) {
  return request<CcMngmt>(ENT_CC, QVL_MNGMT_CONTROL, element, cntrl);
}

}  // namespace qvl::test
