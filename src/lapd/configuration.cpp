// Configuration of the layer, its physical links and their DLSAPs. A refused element changes
// nothing.
#include <algorithm>
#include <optional>

#include "interfaces/lbd/lbd.h"
#include "lapd/lifetime.h"
#include "lapd/link.h"
#include "lapd/lookup.h"
#include "lapd/management.h"
#include "lapd/ports.h"
#include "lapd/timers.h"
#include "services/memory/region.h"
#include "services/stack_lock.h"
#include "services/timer/timer.h"

namespace qvl {

using namespace lapd;

namespace {

constexpr const char* kBadParameters = "BdMiLbdCfgReq(): invalid configuration parameters\n";
constexpr const char* kBadSelector = "BdMiLbdCfgReq(): invalid selector value\n";
constexpr const char* kNoBuffer = "BdMiLbdCfgReq(): SGetSBuf failed\n";
constexpr Fault kBadGeneral{4383, "BdMiLbdCfgReq(): invalid configuration parameter\n"};
constexpr Fault kBadConnections{4401, "BdMiLbdCfgReq():invalid configuration error\n"};

// The TEIs that a table by TEI has room for, and those of a network side's usual list.
constexpr std::size_t kTeis = kGroupTei;
constexpr std::size_t kAutomaticTeis = kGroupTei - QVL_Q921_TEI_FIRST_AUTOMATIC;

CmStatus invalid(const Fault& fault, S32 value = 0, Where where = Where::current()) {
  return refuse(QVL_REASON_INVALID_VALUE, fault, value, where);
}

CmStatus noMemory(const Fault& fault, Where where = Where::current()) {
  return refuse(QVL_REASON_NO_MEMORY, fault, kNoResources, where);
}

bool within(S64 value, S64 highest) { return value >= 0 && value <= highest; }

// The messages of a post come from its region and pool. Only the one region is registered, and
// only these pools of it give data buffers and have a memory level: a link on another region could
// build no frame, one on another pool would send its frames while the timers that wait for memory
// stood still, and a DLSAP's primitives to layer 3 would be lost. Gives the region or the pool of a
// post that gives none, for the error's value.
constexpr std::optional<U8> withoutBuffers(const auto& cfg) {
  if (cfg.region != QVL_REGION_DEFAULT) return cfg.region;
  if (cfg.pool > QVL_POOL_1600) return cfg.pool;
  return std::nullopt;
}

// The reports to the layer manager are built in its post's region and pool, and so are the octets
// of a trace when the manager is called. A pool without a size still builds them; on another
// region, or a pool beyond the last, none could be built, and every alarm, trace and status
// confirm would be lost. Gives the region or the pool, for the error's value.
constexpr std::optional<U8> withoutMessages(const Pst& post) {
  if (post.region != QVL_REGION_DEFAULT) return post.region;
  if (post.pool >= kMaxPools) return post.pool;
  return std::nullopt;
}

// The general element

U32 staticMemoryFor(const BdGenCfg& cfg) {
  constexpr std::size_t kSaps = kSapiOfSlot.size();
  constexpr std::size_t kPointer = sizeof(void*);
  constexpr std::size_t kPerLink =
      sizeof(BdPhyLnkCb) + kPointer + kSaps * (sizeof(BdDlSapCb) + sizeof(BdDlcCb));
  return static_cast<U32>(cfg.nmbLnks * kPerLink + cfg.nmbDlcs * (sizeof(BdDlcCb) + kPointer) +
                          cfg.nmbMptLnks * kSaps * kTeis * kPointer +
                          cfg.nmbTeiLsts * kAutomaticTeis * sizeof(BdTeiEnt));
}

Outcome configureGeneral(const BdGenCfg& cfg) {
  if (cfg.lmPst.selector >= kLbdSelectors) return invalid(kBadGeneral, cfg.lmPst.selector);
  if (const std::optional<U8> memory = withoutMessages(cfg.lmPst)) {
    return invalid(kBadGeneral, *memory);
  }
  bdg.lmPst = fromUs(cfg.lmPst);
  if (bdg.genCfgDone) {
    logFault({4382, "BdMiLbdCfgReq(): general configuration already done\n"});
    return CmStatus{QVL_STATUS_OK, QVL_Q921_REASON_ALREADY_CONFIGURED};
  }
  if (!within(cfg.nmbLnks, QVL_Q921_MAX_LINKS) || !within(cfg.nmbMptLnks, cfg.nmbLnks) ||
      !within(cfg.nmbTeiLsts, cfg.nmbMptLnks) || cfg.nmbDlcs < 0 || cfg.memLoThr > cfg.memUpThr) {
    return invalid(kBadGeneral);
  }
  if (SGetSMem(bdg.region, staticMemoryFor(cfg), &bdg.pool) != kOk) {
    return noMemory({4384, "BdMiLbdCfgReq(): SGetSMem failed\n", ERRCLS_ADD_RES});
  }
  const std::span<BdPhyLnkCb*> lnkTbl = takeTable<BdPhyLnkCb*>(cfg.nmbLnks);
  if (std::ssize(lnkTbl) != cfg.nmbLnks) return noMemory({4385, kNoBuffer, ERRCLS_ADD_RES});
  const Result timer = SRegTmr(bdg.ent, bdg.inst, cfg.tmrRes, kTicksPerSecond, daActvTmr);
  if (timer != kOk) {
    logFault({4386, "BdMiLbdCfgReq(): SRegTmr failed\n"}, timer);
    returnTable(lnkTbl, kSilent);
    return std::nullopt;
  }
  static_cast<GeneralConfig&>(bdg) = {.genCfgDone = true,
                                      .lnkTbl = lnkTbl,
                                      .memLowThr = cfg.memLoThr,
                                      .memHighThr = cfg.memUpThr,
                                      .tmrRes = cfg.tmrRes,
                                      .dlcFree = cfg.nmbDlcs};
  return kDone;
}

// A physical link

CmStatus checkLink(const BdPhyLnkCfg& cfg, const BdPhyLnkCb* existing) {
  if (existing == nullptr && cfg.selector >= kMacSelectors) {
    return invalid({4390, kBadSelector}, cfg.selector);
  }
  if (const std::optional<U8> memory = withoutBuffers(cfg); existing == nullptr && memory) {
    return invalid({4391, kBadParameters}, *memory);
  }
  if (cfg.txHiWat > QVL_Q921_MAX_WATER_MARK || cfg.txLoWat >= cfg.txHiWat || cfg.sabmAllowed > 1) {
    return invalid({4391, kBadParameters});
  }
  if (!within(cfg.t201, QVL_Q921_MAX_TEI_TIMER) || !within(cfg.t202, QVL_Q921_MAX_TEI_TIMER) ||
      !within(cfg.teiAudTmr, QVL_Q921_MAX_TEI_TIMER) || !within(cfg.n202, QVL_Q921_MAX_N202) ||
      (cfg.teiAudTmr != 0 && cfg.teiAudTmr < 2 * cfg.t201)) {
    return invalid({4392, kBadParameters});
  }
  if (cfg.lowDynTei > kGroupTei) {
    return invalid({4393, "BdMiLbdCfgReq(): too large value for lowest dynamic TEI\n"},
                   cfg.lowDynTei);
  }
  if (cfg.intfType > QVL_Q921_SIDE_NETWORK) {
    return invalid({4394, "BdMiLbdCfgReq(): Invalid logical interface\n"}, cfg.intfType);
  }
  // The TEI list and the tables by TEI are laid out for these two.
  if (existing != nullptr &&
      (cfg.intfType != existing->side || cfg.lowDynTei != existing->lowDynTei)) {
    return invalid({4391, kBadParameters});
  }
  return kDone;
}

CmStatus createLink(const BdPhyLnkCfg& cfg) {
  auto* link = takeBlock<BdPhyLnkCb>();
  if (link == nullptr) return noMemory({4389, kNoBuffer});
  link->lnkNmb = cfg.lnkNmb;
  link->side = cfg.intfType;
  link->lowDynTei = cfg.lowDynTei;
  link->pst = fromUs({.dstProcId = cfg.dstProcId,
                      .dstEnt = cfg.dstEnt,
                      .dstInst = cfg.dstInst,
                      .prior = cfg.prior,
                      .route = cfg.route,
                      .region = cfg.region,
                      .pool = cfg.pool,
                      .selector = cfg.selector});
  if (link->isNetwork() && !bdAllocTeiLst(*link)) {
    freeLink(*link);
    return noMemory(kSilent);
  }
  bdg.lnkTbl[cfg.lnkNmb] = link;
  return kDone;
}

void setParameters(BdPhyLnkCb& link, const BdPhyLnkCfg& cfg) {
  link.sabmAllowed = cfg.sabmAllowed == 1;
  link.lnkVariant = cfg.variant;
  link.maxMacFrms = cfg.maxOutFrms;
  link.highWater = cfg.txHiWat;
  link.lowWater = cfg.txLoWat;
  link.bndRetries = cfg.nmbBndRetry;
  link.bndTmrVal = cfg.bndTmr;
  link.conTmrVal = cfg.conTmr;
  link.t201Val = cfg.t201;
  link.t202Val = cfg.t202;
  link.auditVal = cfg.teiAudTmr;
  link.auditTmr.restart(link.auditVal);
  link.n202Max = cfg.n202;
  link.conAtBnd = cfg.conAtBnd == 1;
}

CmStatus configureLink(const BdPhyLnkCfg& cfg) {
  if (!isLinkNumber(cfg.lnkNmb)) {
    return invalid({4387, "BdMiLbdCfgReq(): physical link number out of range\n"}, cfg.lnkNmb);
  }
  const BdPhyLnkCb* existing = linkOf(cfg.lnkNmb);
  CmStatus outcome = checkLink(cfg, existing);
  if (succeeded(outcome) && existing == nullptr) outcome = createLink(cfg);
  if (!succeeded(outcome)) return outcome;
  BdPhyLnkCb& link = *linkOf(cfg.lnkNmb);
  setParameters(link, cfg);
  if (link.state == BdLnkState::Unbound) link.state = BdLnkState::Configured;
  return kDone;
}

// A DLSAP

bool takesAutomaticTeis(const BdDlSapCfg& cfg) {
  return cfg.autoTei == 1 && cfg.sapi != QVL_Q921_SAPI_MANAGEMENT;
}

bool startsWithoutTeis(const BdDlSapCfg& cfg, const BdPhyLnkCb& link) {
  return takesAutomaticTeis(cfg) && !link.isNetwork();
}

// Whether each configured TEI has an entry in the table by TEI. The one entry of a single fixed
// connection also takes 127, which is how a management DLSAP may be described.
bool teisFit(const BdDlSapCfg& cfg, const BdPhyLnkCb& link) {
  if (startsWithoutTeis(cfg, link)) return true;
  const bool automatic = takesAutomaticTeis(cfg);
  const U8 lowest = automatic ? link.lowDynTei : 0;
  const U8 highest = !automatic && cfg.nmbCes == 1 ? kGroupTei : kGroupTei - 1;
  return std::ranges::all_of(std::span(cfg.tei).first(cfg.nmbCes),
                             [=](U8 tei) { return tei >= lowest && tei <= highest; });
}

CmStatus checkSap(const BdDlSapCfg& cfg, const BdPhyLnkCb& link, bool isNew) {
  if (cfg.selector >= kDatSelectors) return invalid({4398, kBadSelector}, cfg.selector);
  if (const std::optional<U8> memory = withoutBuffers(cfg)) {
    return invalid({4395, kBadParameters}, *memory);
  }
  if (isNew && (cfg.nmbCes < 1 || cfg.nmbCes > QVL_Q921_MAX_CES || cfg.nmbCes > bdg.dlcFree ||
                cfg.autoTei > 1 || !teisFit(cfg, link))) {
    return invalid(kBadConnections);
  }
  if ((cfg.modulus != QVL_Q921_MODULUS_8 && cfg.modulus != QVL_Q921_MODULUS_128) ||
      cfg.k >= cfg.modulus) {
    return invalid({4405, "BdMiLbdCfgReq(): invalid modulo value\n"}, cfg.modulus);
  }
  return kDone;
}

CmStatus createConnections(BdDlSapCb& sap, const BdDlSapCfg& cfg) {
  sap.dlcTbl = takeTable<BdDlcCb*>(cfg.nmbCes);
  if (sap.dlcTbl.empty()) return noMemory({4402, kNoBuffer});
  const bool single = cfg.nmbCes == 1;
  sap.teiTbl = takeTable<BdDlcCb*>(single ? 1 : kTeis);
  if (sap.teiTbl.empty()) {
    return noMemory(single ? Fault{4403, kNoBuffer}
                           : Fault{4404, "BdMiLbdCfgReq(): SGetSBufm failed\n"});
  }
  for (S16 ces = 0; ces < cfg.nmbCes; ++ces) {
    const U8 tei = startsWithoutTeis(cfg, *sap.lnk) ? kNoTei : cfg.tei[ces];
    BdDlcCb* dlc = sap.dlcTbl[ces] = bdGetDlc(sap, ces, tei);
    if (dlc == nullptr) return noMemory(kSilent);
    if (BdDlcCb** slot = teiSlot(sap, tei)) *slot = dlc;
  }
  sap.bcDlc = bdGetDlc(sap, kBroadcastCes, kGroupTei);
  return sap.bcDlc != nullptr ? kDone : noMemory(kSilent);
}

CmStatus createSap(BdPhyLnkCb& link, U8 slot, const BdDlSapCfg& cfg) {
  auto* sap = takeBlock<BdDlSapCb>();
  if (sap == nullptr) return noMemory({4397, kNoBuffer});
  sap->lnk = &link;
  sap->sapi = cfg.sapi;
  sap->slot = slot;
  sap->autoTei = takesAutomaticTeis(cfg);
  sap->pst = fromUs({.dstProcId = kNoProcessor, .dstEnt = QVL_ENT_NONE, .dstInst = QVL_INST_NONE});
  if (const CmStatus outcome = createConnections(*sap, cfg); !succeeded(outcome)) {
    freeSap(*sap);
    return outcome;
  }
  link.saps[slot] = sap;
  bdg.dlcFree -= cfg.nmbCes;
  return kDone;
}

void setParameters(BdDlSapCb& sap, const BdDlSapCfg& cfg) {
  sap.n201Max = cfg.n201;
  sap.kWin = cfg.k;
  sap.n200Max = cfg.n200;
  sap.congTmrVal = cfg.congTmr;
  sap.t200Val = cfg.t200;
  sap.t203Val = cfg.t203;
  sap.modulus = cfg.modulus;
  if (cfg.selector == QVL_Q921_SEL_LAYER3_DIRECT) StackLock::shareBetweenLayers();
  sap.pst.selector = cfg.selector;
  sap.pst.region = cfg.region;
  sap.pst.pool = cfg.pool;
  sap.pst.prior = cfg.prior;
  sap.pst.route = cfg.route;
}

CmStatus configureSap(const BdDlSapCfg& cfg) {
  BdPhyLnkCb* link = linkOf(cfg.lnkNmb);
  const std::optional<U8> slot = slotOf(cfg.sapi);
  if (link == nullptr || !slot) return invalid({4395, kBadParameters});
  const bool isNew = link->saps[*slot] == nullptr;
  CmStatus outcome = checkSap(cfg, *link, isNew);
  if (succeeded(outcome) && isNew) outcome = createSap(*link, *slot, cfg);
  if (!succeeded(outcome)) return outcome;
  BdDlSapCb& sap = *link->saps[*slot];
  setParameters(sap, cfg);
  if (sap.isManagement()) bdBndMngtSap(sap);
  return kDone;
}

Outcome configure(const BdMngmt& request) {
  if (!isRequestForUs(request.hdr, QVL_MNGMT_CONFIG)) {
    return invalid({4381, "BdMiLbdCfgReq(): invalid management structure\n", ERRCLS_INT_PAR});
  }
  switch (const S16 element = request.hdr.elmId.elmnt) {
    case QVL_ELMNT_GENERAL: return configureGeneral(request.body.cfg.gen);
    case QVL_ELMNT_PHY_LINK: return configureLink(request.body.cfg.phyLnk);
    case QVL_ELMNT_DLSAP: return configureSap(request.body.cfg.dlSap);
    default:
      return refuse(QVL_REASON_INVALID_ELEMENT, {4406, "BdMiLbdCfgReq(): invalid element\n"},
                    element);
  }
}

}  // namespace

Result BdMiLbdCfgReq(Pst* pst, BdMngmt* rec) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdCfgReq(pst, cfg)\n");
  return confirm(LbdEvnt::CfgCfm, *pst, rec->hdr, configure(*rec));
}

}  // namespace qvl
