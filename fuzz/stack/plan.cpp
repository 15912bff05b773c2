// The configuration that the first octets of a script ask for.
#include "stack/plan.h"

#include <algorithm>

#include "support/token_builders.h"

namespace qvl::test {
namespace {

// Maps the octets of a plan to the parts of a StackConfig: octets 0 to 3 give variant, layout,
// side and couplings, 4 to 6 hold option bits, and 7 names a timer to switch off. configOf adds
// the spans first, because setTimers and setOptions then change each span that exists. Octets out
// of range are folded by a remainder or, for the timer, ignored, so that arbitrary input still
// gives a configuration.
enum PlanOctet : U8 { kVariant, kLayout, kSide, kCouplings, kOptions, kTimerOff = kOptions + 3 };

// Count bounds the remainder in addSpans, so a new layout goes before it. With eight layouts,
// octet 9 gives T1.
enum class Layout : U8 {
  E1,
  T1,
  BasicRate,
  Bus,
  BusWithAutoTei,
  Nfas,
  NfasWithBackup,
  TwoE1,
  Count
};

// The bits of the three option octets, the first octet's lowest first.
enum class Option : U8 {
  // The position of an option is its bit number, so moving one changes what existing inputs mean.
  // The 24 options fill the three octets; another would be read from the timer octet.
  Glare,
  NoConnectAck,
  ClearWithRelease,
  StatusEnquiry,
  LinkOnDemand,
  RestartOnLinkUp,
  ServiceAfterRestart,
  ServiceControlled,
  Qsig,
  PassFacility,
  InitialiseTerminals,
  Keypad,
  CallingNumber,
  BearerProfile,
  Compatibility,
  MinDigits,
  RestartInBatches,
  NoRepetitions,
  RawChannel,
  SignalOff,
  ChannelsOut,
  AnySap,
  Unreported,
  DefaultCallId,
};

constexpr std::array<S16, 11> kVariants{0, 1, 2, 3, 4, 5, 6, 8, 14, 18, 19};
constexpr S16 kMaxSpans = 3;

using Cfg = InDlSapCfg;
// The order counts: timer octet n switches off entry n - 1, so 1 stands for t301 and 20 for tBnd.
constexpr std::array kTimers{&Cfg::t301,    &Cfg::t302,   &Cfg::t303,    &Cfg::t304,
                             &Cfg::t305,    &Cfg::t306,   &Cfg::t308,    &Cfg::t310,
                             &Cfg::t313,    &Cfg::tBcast, &Cfg::t316c,   &Cfg::t316,
                             &Cfg::tCall12, &Cfg::t322,   &Cfg::t332,    &Cfg::tRstBatch,
                             &Cfg::t396,    &Cfg::t397,   &Cfg::t310Net, &Cfg::tBnd};

S16 variantOf(U8 octet) {
  // An octet that is itself a variant is kept, so 18 stays 18. Others pick by remainder: 7 is not
  // in the list and gives entry 7, which is variant 8.
  return std::ranges::count(kVariants, octet) > 0 ? octet : kVariants[octet % kVariants.size()];
}

void addSpans(StackConfig& config, const Plan& plan) {
  // The remainder becomes a bool, so the symmetric setting also counts as side 1 here; setOptions
  // puts the symmetric type in afterwards.
  SpanOptions options{.side = Side(plan[kSide] % (QVL_Q931_SIDE_SYMMETRIC + 1) != 0),
                      .variant = variantOf(plan[kVariant])};
  const auto layout = Layout(plan[kLayout] % raw(Layout::Count));
  switch (layout) {
    case Layout::Nfas:
    case Layout::NfasWithBackup:
      // Returns at once, as the call at the end would add a further span to the group.
      return config.addNfasGroup(options, kMaxSpans, layout == Layout::NfasWithBackup);
    // The first of two equal spans; the call after the switch adds the second.
    case Layout::TwoE1: config.addSpan(options); break;
    case Layout::T1: options.line = LineType::T1; break;
    case Layout::Bus:
    case Layout::BusWithAutoTei:
      options.multipoint = true;
      options.terminals = options.side == Side::Network ? 3 : 2;
      options.autoTei = layout == Layout::BusWithAutoTei;
      [[fallthrough]];
    case Layout::BasicRate: options.line = LineType::BasicRate; break;
    default: break;
  }
  config.addSpan(options);
}

void setTimers(SpanConfig& span, const Plan& plan) {
  // Sets all timers alike before the exceptions. The one to switch off comes last, as tBcast or
  // tRstBatch would otherwise be turned on again.
  for (const auto each : kTimers) span.interface.*each = timer(3);
  span.interface.tBcast = timer(kLongestTimer);
  span.interface.tRstBatch = timer(1);
  // The guard keeps the index within 0 to 19.
  if (!hasAllTimers(plan)) span.interface.*kTimers[plan[kTimerOff] - 1] = {};
  for (InDlcCfg& link : span.dataLinks) {
    link.tCon = link.tDiscRetry = link.t332i = link.tRstAck = link.tSpid = timer(kLongestTimer);
  }
  span.lapdSap.t200 = span.link.t201 = span.link.t202 = span.link.conTmr = 2;
  span.lapdSap.n200 = 1;
}

void setOptions(SpanConfig& span, const Plan& plan) {
  using enum Option;
  // Option 11, Keypad, is bit 3 of the second option octet: 11 / 8 is 1 and 11 % 8 is 3.
  const auto has = [&plan](Option option) {
    return (plan[kOptions + raw(option) / 8] >> raw(option) % 8 & 1) != 0;
  };
  InDlSapCfg& cfg = span.interface;
  const bool network = span.side() == Side::Network;
  if (plan[kSide] % (QVL_Q931_SIDE_SYMMETRIC + 1) == QVL_Q931_SIDE_SYMMETRIC) {
    cfg.intfType = QVL_Q931_SIDE_SYMMETRIC;
  }
  cfg.glareRes = has(Glare);
  cfg.sndConnAck = !has(NoConnectAck);
  cfg.relMsg = has(ClearWithRelease);
  cfg.staEnq = has(StatusEnquiry);
  cfg.keepLnk = !has(LinkOnDemand);
  cfg.rstOpt = has(RestartOnLinkUp);
  if (has(ServiceAfterRestart)) cfg.srvOpt |= QVL_Q931_SRVOPT_AFTER_RESTART;
  if (has(ServiceControlled)) cfg.srvOpt |= QVL_Q931_SRVOPT_CONTROLLED;
  if (has(Qsig)) cfg.qsigFac = QVL_Q931_FACILITY_QSIG;
  // With both facility bits set, this later assignment wins over Qsig.
  if (has(PassFacility)) cfg.qsigFac = QVL_Q931_FACILITY_PASS;
  cfg.mimOpt = has(InitialiseTerminals);
  cfg.keypadDigits = span.upperSap.keypadDigits = has(Keypad);
  cfg.cgNmbScreen = cfg.dfltCgNmb = cfg.dfltCgNmbLen = has(CallingNumber);
  cfg.dfltCgNmbDigits[0] = '7';
  for (InChanCfg& channel : cfg.chanTbl) channel.chkProf = has(BearerProfile);
  span.upperSap.chkCompat = has(Compatibility);
  span.upperSap.minDigits = has(MinDigits) ? 5 : 0;
  cfg.rstBatch = has(RestartInBatches);
  // All three counts are 1, or 0 when the bit is set.
  cfg.nmbRstRetry = cfg.nmbSrvRetry = cfg.nmbIntfSrvRetry = !has(NoRepetitions);
  cfg.rawChanNmb = has(RawChannel);
  cfg.sigAlertOff = has(SignalOff);
  if (has(ChannelsOut)) {
    cfg.chanTbl[2].initState = QVL_Q931_CHAN_INIT_OUT_OF_SERVICE;
    cfg.chanTbl[3].initState = QVL_Q931_CHAN_INIT_DELETED;
  }
  cfg.fixTSap = !has(AnySap);
  if (has(DefaultCallId)) setString(cfg.sapStr, hex("31 32"));
  for (InDlcCfg& link : span.dataLinks) {
    link.rptLnk = !has(Unreported);
    // rptLnk is set above this line because it applies to every link, while the identifiers below
    // are only for terminals that initialise.
    if (!has(InitialiseTerminals)) continue;
    setString(link.spid, hex("31 32 33 34"));
    link.mimId1 = link.mimId2 = network;
  }
}

}  // namespace

StackConfig configOf(const Plan& plan) {
  StackConfig config;
  config.physical.nmbSpans = kMaxSpans - 1;  // the first input settles it for all
  config.bearerProfiles.push_back({.infoXferCap = {1, QVL_CAPABILITY_SPEECH},
                                   .infoXferRate = {1, QVL_RATE_64K},
                                   .xferMode = {1, QVL_MODE_CIRCUIT}});
  // Direct calls are much faster, so a set bit posts, and only in one plan of four.
  config.couple(Couplings::fromBits(plan[kCouplings] >= 0xC0 ? ~plan[kCouplings] : ~0U));
  addSpans(config, plan);
  for (SpanConfig& span : config.spans) {
    setTimers(span, plan);
    setOptions(span, plan);
  }
  return config;
}

bool hasAllTimers(const Plan& plan) {
  // With 20 timers, 0 and 21 to 255 switch nothing off, so most octets leave the configuration
  // whole.
  return plan[kTimerOff] == 0 || plan[kTimerOff] > kTimers.size();
}

}  // namespace qvl::test
