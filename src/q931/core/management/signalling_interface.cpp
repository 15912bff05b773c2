#include "q931/core/management/signalling_interface.h"

#include "q931/core/link/endpoint.h"
#include "q931/core/management/configuration.h"
#include "q931/core/management/group.h"
#include "q931/core/management/teardown.h"
#include "services/stack_lock.h"

namespace qvl {
namespace {

constexpr VariantSet kUserSideTakesServiceOptions{3, 4, 6, 19};
constexpr VariantSet kDChannelsStartBlocked{6};

constexpr std::size_t kDefaultCallIdOctets = 22;
constexpr const char* kBadConfiguration =
    "inSigPcbCfgHandler() failed, incorrect interface configuration.";

bool hasTemplate(const InDlSapCfg& cfg) { return cfg.redirTmplOn != 0 || cfg.redirTmplOn2 != 0; }

// The default call identity is kept in 22 octets: a longer one would be cut, unknown to the host.
bool textsFit(const InDlSapCfg& cfg) {
  return !hasOverlongText(cfg) && octetsOf(cfg.sapStr).size() <= kDefaultCallIdOctets &&
         !(hasTemplate(cfg) && isOverlong(cfg.redirTmpl.nmbDigits));
}

bool allowsServiceOptions(const InDlSapCfg& cfg, U8 swtch) {
  return cfg.srvOpt == 0 || cfg.intfType == QVL_Q931_SIDE_NETWORK ||
         kUserSideTakesServiceOptions.has(swtch);
}

// The values that size or index a table.
bool limitsHold(const InDlSapCfg& cfg, const InPcb* known) {
  if (cfg.callRefLen != QVL_Q931_CALL_REF_BASIC_RATE &&
      cfg.callRefLen != QVL_Q931_CALL_REF_PRIMARY_RATE) {
    return false;
  }
  if (cfg.nmbCes < 1 || (cfg.nfas && cfg.nmbCtldIntf == 0) || !textsFit(cfg)) return false;
  if (known != nullptr) return std::cmp_less_equal(cfg.nmbCes, known->cbLst.size());
  return cfg.nmbCes <= UINT8_MAX + 1 && cfg.selector < kNmbSelectors && givesBuffers(cfg);
}

TknStr24 defaultCallIdOf(const InDlSapCfg& cfg) {
  TknStr24 identity{};
  const std::span<const U8> octets = octetsOf(cfg.sapStr);
  identity.len = static_cast<U8>(octets.size());
  std::copy_n(octets.begin(), std::min(octets.size(), kDefaultCallIdOctets), identity.val);
  return identity;
}

IeRedirNmb templateOf(const IeRedirNmb& given) {
  IeRedirNmb number{};
  include(number);
  set(number.nmbPlanId, given.nmbPlanId.val);
  set(number.typeNmb, given.typeNmb.val);
  set(number.screenInd, given.screenInd.val);
  set(number.presInd, given.presInd.val);
  setOctets(number.nmbDigits, octetsOf(given.nmbDigits));
  return number;
}

// What may change while the interface is in use.
void copyLiveOptions(InPcb& interface, const InDlSapCfg& cfg) {
  interface.rstRetryMax = cfg.nmbRstRetry;
  interface.discBatch = cfg.rstBatch;
  interface.connAckOpt = cfg.sndConnAck != 0;
  interface.relOpt = cfg.relMsg != 0;
  interface.facOpt = cfg.qsigFac;
  interface.staEnqOpt = cfg.staEnq != 0;
  interface.dlPerm = cfg.keepLnk != 0;
  interface.v6Opt = cfg.rawChanNmb != 0;
  interface.keypadOpt = cfg.keypadDigits != 0;
  interface.dfltCallId = defaultCallIdOf(cfg);
  interface.dfltCg = defaultNumberOf(cfg);
  interface.cgNmbOpt = cfg.cgNmbScreen;
  if (hasTemplate(cfg)) interface.nmbTmpl = templateOf(cfg.redirTmpl);
  interface.opts = cfg.srvOpt;
  interface.dlOpt = cfg.rstOpt != 0;
  interface.mimInit = cfg.mimOpt != 0;
  interface.setupSigOpt = cfg.sigAlertOff != 0;
  interface.rstNoDone = false;
  interface.tmrCfg.entries = {
      cfg.t301, cfg.t302,      cfg.t303, cfg.t304,  cfg.t305, cfg.t306,    cfg.t307,    cfg.t308,
      cfg.t310, cfg.tBcast,    cfg.t313, cfg.t316c, cfg.t316, cfg.tCall12, cfg.tCall13, cfg.t322,
      cfg.t332, cfg.tRstBatch, cfg.tAns, cfg.t396,  cfg.t397, cfg.t310Net, cfg.tBnd};
}

InDChBkupState firstBackupState(const InPcb& interface) {
  if (!interface.nfas) return InDChBkupState::Active;
  return kDChannelsStartBlocked.has(interface.swtch) ? InDChBkupState::Blocked
                                                     : InDChBkupState::Standby;
}

void initEndpoint(InCb& link, const InPcb& interface) {
  forgetEndpointIdentifiers(link);
  link.epState = InEpState::Unused;
  if (kInitialisesWithInformation.has(interface.swtch)) {
    link.epState = interface.dlPerm ? InEpState::Done : InEpState::ToDo;
  } else if (kInitialisesWithMim.has(interface.swtch) && interface.mimInit) {
    link.epState = InEpState::ToDo;
  } else if (kInitialisesWithMim.has(interface.swtch)) {
    link.termRdy = InBriSrvState::InService;
  }
}

// What the data link's own configuration has set stays.
void inInitCb(InCb& link, const InPcb& interface) {
  link.suId = interface.suId;
  link.lnkNmb = interface.lnkNmb;
  link.swtch = interface.swtch;
  link.pst = interface.pst;
  link.state = InCbState::Down;
  link.bkupState = firstBackupState(interface);
  link.delPend = link.rstCfmPend = link.trcOn = link.conRetried = link.peerRefused = false;
  link.inheritsGroup = false;
  link.mimCnt = link.relRetry = 0;
  link.crCnt = 0;
  initEndpoint(link, interface);
  for (InIntCbTmr& record : link.intTmr) record.cb = &link;
  mfInitCb(link.mfCb);
}

bool takeMissingLinks(InPcb& interface) {
  for (std::size_t ces = 0; ces < interface.cbLst.size(); ++ces) {
    InCb*& link = interface.cbLst[ces];
    if (link != nullptr) continue;
    link = takeBlock<InCb>();
    if (link == nullptr) return false;
    link->interface = &interface;
    link->ces = static_cast<U8>(ces);
    inInitCb(*link, interface);
  }
  return true;
}

}  // namespace

Reason checkSignallingValues(const InDlSapCfg& cfg, const InPcb* known) {
  constexpr Reason kInvalid = QVL_REASON_INVALID_VALUE;
  if (known == nullptr && !isKnownVariant(cfg.swtch)) {
    return refuse(kInvalid, 14229, cfg.swtch,
                  "inSigPcbCfgHandler() failed, Incorrect Switch value.");
  }
  if (known != nullptr && cfg.swtch != known->swtch) {
    return refuse(kInvalid, 14230, cfg.swtch,
                  "inSigPcbCfgHandler() failed, incorrect switch parameter.");
  }
  if (cfg.intfType < QVL_Q931_SIDE_USER || cfg.intfType > QVL_Q931_SIDE_SYMMETRIC) {
    return refuse(kInvalid, 14231, cfg.intfType,
                  "inSigPcbCfgHandler() failed, incorrect interface type.");
  }
  if (cfg.bcastOffer != QVL_Q931_POINT_TO_POINT && cfg.bcastOffer != QVL_Q931_POINT_TO_MULTIPOINT) {
    return refuse(kInvalid, 14232, cfg.bcastOffer, kBadConfiguration);
  }
  if (cfg.nmbChan > inLayer.nmbBChan) {
    return refuse(kInvalid, 14233, cfg.nmbChan,
                  "inSigPcbCfgHandler() failed, incorrect bearer number configuration");
  }
  if (!allowsServiceOptions(cfg, static_cast<U8>(cfg.swtch))) {
    return refuse(kInvalid, 14227, cfg.srvOpt, "inInitPcb() failed, invalid option.");
  }
  return limitsHold(cfg, known) ? kDone : refuse(kInvalid, 14232, cfg.suId, kBadConfiguration);
}

Reason takeSignallingBlocks(const InDlSapCfg& cfg, InPcb& interface, bool allLinks) {
  constexpr const char* kNoMemory = "inPrcSigPcbCfg() failed, unable to allocate memory.";
  if (interface.cbLst.empty() && !interface.cbLst.take(cfg.nmbCes)) {
    return refuseForMemory(14234, sizeof(void*), kNoMemory);
  }
  if (allLinks && !takeMissingLinks(interface)) {
    return refuseForMemory(14235, sizeof(void*),
                           "inPrcSigPcbCfg() failed,unable to allocate memory.");
  }
  if (cfg.nfas && interface.ctldLst.empty()) {
    if (!interface.ctldLst.take(cfg.nmbCtldIntf)) {
      return refuseForMemory(14236, sizeof(U16), kNoMemory);
    }
    std::ranges::fill(interface.ctldLst, kNoInterface);
  }
  return kDone;
}

void inInitPcb(InPcb& interface, const InDlSapCfg& cfg, bool isNew) {
  // The procedure that creates an interface sends nothing on it, so it may go on under Q.931's own
  // lock after the layers have come to share one.
  if (isNew) {
    if (cfg.selector == QVL_Q931_SEL_LAPD_DIRECT) StackLock::shareBetweenLayers();
    interface.swtch = static_cast<U8>(cfg.swtch);
    interface.pst = postOf(cfg, cfg.dstProcId, cfg.dstEnt, cfg.dstInst);
  }
  interface.suId = cfg.suId;
  // Another DLSAP of LAPD is not unbound by the unbind of this one.
  if (interface.lnkNmb != cfg.spId) interface.unboundFromLapd = false;
  interface.lnkNmb = cfg.spId;
  interface.intfType = static_cast<InIntfType>(cfg.intfType);
  interface.p2mp = cfg.bcastOffer == QVL_Q931_POINT_TO_MULTIPOINT;
  interface.nmbCes = cfg.nmbCes;
  interface.crLen = cfg.callRefLen;
  interface.fixTSap = cfg.fixTSap != 0;
  interface.fixSpId = cfg.tSapId;
  interface.nfas = cfg.nfas != 0;
  interface.bkupCfg = cfg.bkupPres != 0;
  interface.primId = static_cast<S16>(cfg.primSapId);
  interface.bkupId = static_cast<S16>(cfg.bkupSapId);
  interface.maxCtld = cfg.nmbCtldIntf;
  interface.srvRetryMax = cfg.nmbSrvRetry;
  interface.t332iRetryMax = cfg.nmbIntfSrvRetry;
  copyLiveOptions(interface, cfg);
  if (interface.v6Opt && kMayHaveRawChannelNumbers.has(interface.swtch)) {
    inLayer.chnlOptions.rawChanNmb = true;
  }
}

void inPrcSigPcbCfg(InPcb& interface, bool keepLinks) {
  for (InCb* link : interface.cbLst) {
    if (link == nullptr || (keepLinks && link->ces < interface.nmbCes)) continue;
    // Taken back, a deleted link would be asked for at the next bind, and its terminal, which the
    // host has taken out for good, would take calls again. One that waited for a call that the
    // unbind kept has lost it to the configuration, and goes.
    if (goesWithItsRelease(*link)) continue;
    vacate(*link);
    if (link->delPend) {
      letDeletedLinkGo(*link);
      continue;
    }
    inInitCb(*link, interface);
  }
  if (interface.nfas) {
    addMember(interface, interface.suId);
  } else {
    interface.ctldLst.clear();
    interface.nmbCtld = 0;
  }
  inClrPcbSts(interface);
}

Reason inPartialRecfgDLSAP(InPcb& interface, InCtldPcb& ctld, const InDlSapCfg& cfg) {
  constexpr const char* kInvalid = "inPartialRecfgDLSAP() failed, invalid option.";
  if (ctld.ctldId == interface.suId) {
    if (!allowsServiceOptions(cfg, interface.swtch)) {
      return refuse(QVL_REASON_INVALID_VALUE, 14228, cfg.srvOpt, kInvalid);
    }
    if (!textsFit(cfg)) return refuse(QVL_REASON_INVALID_VALUE, 14228, cfg.suId, kInvalid);
    copyLiveOptions(interface, cfg);
  }
  ctld.glareOpt = cfg.glareRes != 0;
  return kDone;
}

// The counters start again; the number of active calls is a gauge of the calls there are, and
// stays.
void inClrPcbSts(InPcb& interface) {
  const U16 active = interface.statistics.actvCalls;
  interface.statistics = {};
  interface.statistics.actvCalls = active;
}

}  // namespace qvl
