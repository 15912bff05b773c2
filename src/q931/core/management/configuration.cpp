// The configuration request, and its elements other than the interfaces.
#include "q931/core/management/configuration.h"

#include <limits>

#include "q931/core/door.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/lookup.h"
#include "q931/core/management/teardown.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/terminal_management.h"
#include "services/memory/region.h"

namespace qvl {
namespace {

// Caps the hash bins of each upper SAP: 300 call instances give 300 bins, 5000 give 1024.
constexpr U32 kMostHashBins = 1024;
constexpr U32 kAuxRecordSize = 48;

// Where an upper SAP's post goes until call control binds.
constexpr U16 kNoProcessor = 0xFFFF;
constexpr U8 kNoEntity = 255;
constexpr U8 kNoInstance = 255;

// A SPID longer than its variant's message carries would go out cut short, or not at all, so that
// the terminal would never be initialised; nor could the network side of variant 2 match it. The
// network side of variant 5 sends none and matches none.
bool isTooLongToSend(const TknStr24& spid, const InCb& link) {
  if (!isPresent(spid)) return false;
  // This limit holds for both sides, since the network side compares the SPID with what the
  // message brought.
  if (kInitialisesWithMim.has(link.swtch)) return spid.len > kLongestMimParameter;
  if (kInitialisesWithInformation.has(link.swtch) && !link.isNetwork()) {
    return spid.len > kLongestSpidElement;
  }
  return false;
}

// Sums are made in 64 bits and clipped, since a wrapped one would ask for far too little memory:
// 4294967290 + 10 gives 4294967295, not 4.
U32 saturated(std::uint64_t value) {
  return static_cast<U32>(std::min<std::uint64_t>(value, std::numeric_limits<U32>::max()));
}

// Each SAP and each link adds one instance to the configured calls. The counts must not be
// negative, which inGenCfgHandler checks first.
U32 callInstancesOf(const InGenCfg& cfg) {
  return saturated(std::uint64_t{cfg.nmbCalls} + cfg.nmbSaps + cfg.nmbLnks);
}

U32 staticMemoryFor(const InGenCfg& cfg) {
  constexpr std::uint64_t kEntry = sizeof(void*);
  // A link counts two table entries because inCtldPcbLst and inPcbLst are both nmbLnks long, while
  // the InPcb blocks are counted by nmbSigIntf.
  return saturated(cfg.nmbBearProf * sizeof(InBearProf) + cfg.nmbSigIntf * sizeof(InPcb) +
                   cfg.nmbLnks * (sizeof(InCtldPcb) + 2 * kEntry) +
                   cfg.nmbBChans * sizeof(InBChan) + cfg.nmbSaps * (sizeof(InTSap) + kEntry) +
                   cfg.nmbCes * (sizeof(InCb) + kEntry) +
                   std::uint64_t{cfg.nmbAuxRecs} * kAuxRecordSize +
                   callInstancesOf(cfg) * (sizeof(InNtc) + sizeof(CmHashLink)));
}

// A table that could not be had shows by its size. A count of 0 succeeds with an empty table.
template <typename Entry>
bool take(std::span<Entry>& table, std::size_t count) {
  table = takeTable<Entry>(count);
  return table.size() == count;
}

Reason takeLayerTables(const InGenCfg& cfg) {
  const U32 amount = staticMemoryFor(cfg);
  // Whatever was taken before the failure goes back, and smCfg is still false, so the manager can
  // send the general configuration again. The code tells which step failed.
  const auto fail = [&](S32 code) {
    returnLayerTables();
    return refuseForMemory(code, amount, "inGenCfgHandler() failed, unable to allocate memory.");
  };
  if (SGetSMem(inLayer.region, amount, &inLayer.pool) != kOk) return fail(14204);
  if (!take(inLayer.inCtldPcbLst, cfg.nmbLnks)) return fail(14205);
  if (!take(inLayer.inPcbLst, cfg.nmbLnks)) return fail(14206);
  if (!take(inLayer.inTSapLst, cfg.nmbSaps)) return fail(14207);
  if (!take(inLayer.inBearProfLst, cfg.nmbBearProf)) return fail(14208);
  return kDone;
}

// The reports to the layer manager are built in its post's region and pool, and so are the octets
// of a trace when the manager is called. A pool without a size still builds them; on another
// region, or a pool beyond the last, none could be built, and every posted alarm and every trace
// would be lost.
constexpr bool buildsMessages(const Pst& post) {
  return post.region == QVL_REGION_DEFAULT && post.pool < kMaxPools;
}

// Setting smCfg closes the general configuration for good and opens that of bearer profiles, so
// this runs only when nothing can fail any more.
void inSetLmPst(const InGenCfg& cfg) {
  inLayer.lmPst = fromLayer(cfg.lmPst);
  inLayer.smCfg = true;
}

Reason inGenCfgHandler(const InGenCfg& cfg) {
  // A second general configuration would replace tables that already hold blocks.
  if (inLayer.smCfg) {
    logFault(14203, 1, "inGenCfgHandler() failed, configuration already done");
    return QVL_Q931_REASON_ALREADY_CONFIGURED;
  }
  // These checks come before any memory is taken, so a refusal has nothing to undo. The sizes
  // worked out next also rely on the counts not being negative.
  if (cfg.nmbSaps < 0 || cfg.nmbLnks < 0 || cfg.lmPst.selector > QVL_Q931_SEL_REPORT_DIRECT ||
      !buildsMessages(cfg.lmPst)) {
    return QVL_REASON_INVALID_VALUE;
  }
  if (const Reason refusal = takeLayerTables(cfg)) return refusal;
  if (!startTicks(cfg.tmrRes)) {
    returnLayerTables();
    return QVL_REASON_NO_MEMORY;
  }

  inLayer.nmbSaps = cfg.nmbSaps;
  inLayer.nmbLnks = cfg.nmbLnks;
  inLayer.nmbCes = cfg.nmbCes;
  // This is the sum, not the configured number of calls: 100 calls, 4 SAPs and 2 links give 106.
  inLayer.nmbCalls = callInstancesOf(cfg);
  inLayer.nmbBChan = cfg.nmbBChans;
  inLayer.memThresh = cfg.resThr;
  inLayer.tmrRes = cfg.tmrRes;
  inSetLmPst(cfg);
  return kDone;
}

Reason createSap(const InTSapCfg& cfg) {
  constexpr const char* kNoMemory = "inTSAPCfgHandler() failed, unable to allocate memory.";
  if (!isKnownVariant(cfg.swtch)) {
    return refuse(QVL_REASON_INVALID_VALUE, 14210, cfg.swtch,
                  "inTSAPCfgHandler() failed, invalid switch value.");
  }
  if (cfg.selector >= kNmbSelectors || !givesBuffers(cfg)) return QVL_REASON_INVALID_VALUE;

  auto* sap = takeBlock<InTSap>();
  if (sap == nullptr) return refuseForMemory(14209, sizeof(InTSap), kNoMemory);
  sap->spId = cfg.spId;
  sap->swtch = static_cast<U8>(cfg.swtch);
  sap->pst = postOf(cfg, kNoProcessor, kNoEntity, kNoInstance);
  // The SAP is in the table before its hash list exists, so a failure below has to go through
  // removeSap and not merely free the block.
  inLayer.inTSapLst[cfg.spId] = sap;

  // The cap also makes the cast to U16 lossless.
  const auto bins = static_cast<U16>(std::min(inLayer.nmbCalls, kMostHashBins));
  if (cmHashInit(&sap->instHl, bins, 0, false, HashKeyType::U32Value, inLayer.region,
                 inLayer.pool) == kOk) {
    return kDone;
  }
  removeSap(*sap);
  return refuseForMemory(14209, bins * sizeof(CmHashLink), kNoMemory);
}

Reason inTSAPCfgHandler(const InTSapCfg& cfg) {
  if (cfg.spId < 0 || cfg.spId >= inLayer.nmbSaps) return QVL_REASON_INVALID_SAP;
  if (hasOverlongText(cfg)) return QVL_REASON_INVALID_VALUE;
  // Variant, post and hash list are set only at creation. Configuring an existing SAP again
  // changes just the fields below, and a different variant in the request is ignored.
  if (findSap(cfg.spId) == nullptr) {
    if (const Reason refusal = createSap(cfg)) return refusal;
  }

  // Never null here: the SAP was found above, or createSap has just entered it.
  InTSap& sap = *findSap(cfg.spId);
  sap.keypadDgts = cfg.keypadDigits != 0;
  sap.dfltCg = defaultNumberOf(cfg);
  sap.minDgts = cfg.minDigits;
  sap.compatChk = cfg.chkCompat != 0;
  return kDone;
}

Reason inCesCfg(const InDlcCfg& cfg, InCb& link) {
  constexpr const char* kInvalid = "inCesCfg() failed, invalid configuration.";
  // MIM ids are accepted on the network side only. 14248 says that the first was set, 14249 that
  // only the second was.
  if (!link.isNetwork() && (cfg.mimId1 != 0 || cfg.mimId2 != 0)) {
    return refuse(QVL_REASON_INVALID_VALUE, cfg.mimId1 != 0 ? 14248 : 14249, QVL_Q931_SIDE_USER,
                  kInvalid);
  }
  // The last check before the link is written to, so a refused request leaves its old
  // configuration whole.
  if (isOverlong(cfg.spid) || isTooLongToSend(cfg.spid, link)) {
    return QVL_REASON_INVALID_VALUE;
  }

  const bool registersSpid = kRegistersSpid.has(link.swtch);
  link.dlcOpt = cfg.rptLnk != 0;
  // The entries go by position, so their order must not change. A variant that registers no SPID
  // gets an empty entry in place of tSpid.
  link.tmrCfg.entries = {cfg.tCon,  cfg.tDiscRetry, cfg.tCb4,
                         cfg.t332i, cfg.tRstAck,    registersSpid ? cfg.tSpid : TmrCfg{}};
  link.spid = {};
  // The zeros go into val alone; the rest of the token stays cleared unless the request carries a
  // SPID.
  if (registersSpid) std::fill_n(link.spid.val, QVL_Q931_MAX_DIGITS, '0');
  if (isPresent(cfg.spid)) setOctets(link.spid, octetsOf(cfg.spid));
  link.mimAsgn1 = cfg.mimId1;
  link.mimAsgn2 = cfg.mimId2;

  // A link that is already up initialises at once. This must follow the storing of the SPID, and
  // mimCnt is cleared so that the new attempt does not inherit the old count.
  if (kInitialisesWithMim.has(link.swtch) && link.interface->mimInit && link.isUp()) {
    link.mimCnt = 0;
    inGenMimInitReq(link);
  }
  return kDone;
}

Reason inDLCCfgHandler(const InDlcCfg& cfg) {
  constexpr const char* kMissing = "inDLCCfgHandler() failed, incorrect instance value.";
  const InPcb* interface = findInterface(cfg.suId);
  // 14216 means that the interface is missing, 14217 that it has no usable link for this CES.
  if (interface == nullptr) return refuse(QVL_REASON_INVALID_SAP, 14216, cfg.suId, kMissing);
  InCb* link = findLink(*interface, cfg.ces);
  // A deleted link that stays for its calls goes with the last of them, and its configuration too.
  if (link == nullptr || link->delPend) {
    return refuse(QVL_REASON_INVALID_SAP, 14217, cfg.ces, kMissing);
  }
  return inCesCfg(cfg, *link);
}

Reason inBearCfgHandler(const InBearCfg& cfg) {
  // Without this test an early request would fail at the empty table and be logged as a wrong
  // profile number.
  if (!inLayer.smCfg) return QVL_REASON_INVALID_SAP;
  InBearProf* profile = findBearerProfile(cfg.profNmb);
  if (profile == nullptr) {
    return refuse(QVL_REASON_INVALID_VALUE, 14220, cfg.profNmb,
                  "inBearCfgHandler() failed, incorrect bearer profile number.");
  }
  *profile = cfg;
  return kDone;
}

// Every fault is logged; the last gives the reason.
Reason checkHeader(const MngmtHdr& header) {
  // A request with a wrong type and a wrong entity logs 14176 and 14177, and returns the reason
  // for the entity.
  Reason reason = kDone;
  if (header.msgType != QVL_MNGMT_CONFIG) {
    reason = refuse(QVL_Q931_REASON_INVALID_MESSAGE_TYPE, 14176, header.msgType,
                    "InMiLinCfgReq() failed, incorrect message type.");
  }
  if (header.entId.ent != inLayer.ent) {
    reason = refuse(QVL_Q931_REASON_INVALID_ENTITY, 14177, header.entId.ent,
                    "InMiLinCfgReq() failed, incorrect entity id.");
  }
  if (header.entId.inst != inLayer.inst) {
    reason = refuse(QVL_Q931_REASON_INVALID_INSTANCE, 14178, header.entId.inst,
                    "InMiLinCfgReq() failed, incorrect entity instance.");
  }
  return reason;
}

Reason applyElement(const InMngmt& request) {
  if (const Reason refusal = checkHeader(request.hdr)) return refusal;

  const InCfg& cfg = request.body.cfg;
  // The element says which member of cfg the request fills. The general element has to come first,
  // since it makes the tables that the others write to. The D channel's interface and a controlled
  // one share dlSap but go to different handlers.
  switch (request.hdr.elmId.elmnt) {
    case QVL_ELMNT_GENERAL: return inGenCfgHandler(cfg.gen);
    case QVL_ELMNT_SAP: return inTSAPCfgHandler(cfg.tSap);
    case QVL_ELMNT_DLSAP: return inDLSAPCfgHandler(cfg.dlSap);
    case QVL_ELMNT_DLC: return inDLCCfgHandler(cfg.dlc);
    case QVL_Q931_ELMNT_BEARER_PROFILE: return inBearCfgHandler(cfg.bearProf);
    case QVL_Q931_ELMNT_CONTROLLED_INTERFACE: return inCtldSapCfgHandler(cfg.dlSap);
    default:
      return refuse(QVL_REASON_INVALID_ELEMENT, 14179, request.hdr.elmId.elmnt,
                    "InMiLinCfgReq() failed, invalid configuration request.");
  }
}

Result configure(Pst* pst, InMngmt* request) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinCfgReq(pst, cfg)\n");
  // The reply's post is built from the request before that is applied. The confirm goes out with
  // the reason whether the request was accepted or refused.
  Pst reply = inBldReplyPst(*request, *pst);
  return inSndCfgCfm(reply, *request, applyElement(*request));
}

}  // namespace

Result InMiLinCfgReq(Pst* pst, InMngmt* rec) { return admit(configure, pst, rec); }

}  // namespace qvl
