// The field lists of Q.931's configuration records, each with the error codes of its first step.
#include "interfaces/lin/config_fields.h"

#include "common/common_records.h"
#include "interfaces/int/element_packing.h"
#include "interfaces/lin/lin.h"

namespace qvl {

// The host shares these records, so their layout is fixed.
static_assert(sizeof(InGenCfg) == 40 && sizeof(InTSapCfg) == 104 && sizeof(InDlSapCfg) == 1512);
static_assert(sizeof(InElmt10Cfg) == 28 && sizeof(InDlcCfg) == 62 && sizeof(InBearCfg) == 48);

static void walk(Walker& w, InBearTkn& tkn) { w(tkn.val, tkn.pres); }

namespace {

void walkGeneral(Walker& w, InGenCfg& gen) {
  w.setCodes({137, 346});
  walkDestination(w, gen.lmPst);
  w(gen.tmrRes, gen.resThr, gen.nmbBearProf, gen.nmbAuxRecs, gen.nmbBChans, gen.nmbCalls,
    gen.nmbCes, gen.nmbSigIntf, gen.nmbLnks, gen.nmbSaps);
}

// The run of fields that an upper SAP and an interface have in common.
template <typename Sap>
void walkNumbers(Walker& w, Sap& sap) {
  w(sap.dfltCgPresInd, sap.dfltCgNmbPlan, sap.dfltCgTypeNmb, sap.dfltCgNmbDigits, sap.dfltCgNmbLen,
    sap.dfltCgNmb);
  w(sap.rsvdDigits2, sap.rsvdLen2, sap.keypadDigits, sap.rsvdDigits1, sap.rsvdLen1, sap.rsvdFlag1);
}

void walkUpperSap(Walker& w, InTSapCfg& sap) {
  w.setCodes({163, 364});
  w(sap.pool, sap.region, sap.route, sap.prior, sap.selector);
  w(sap.tSapRsvdOpts, sap.tSapRsvd2, sap.chkCompat, sap.minDigits, sap.sapStr);
  walkNumbers(w, sap);
  w(sap.subAdrDigits, sap.swtch, sap.tSapRsvd, sap.spId);
}

// Last field first, but for t310Net.
void walkTimers(Walker& w, InDlSapCfg& sap) {
  w(sap.tBnd);
  w.setCodes({242, 400});
  w(sap.t397, sap.t396, sap.tAns, sap.tRstBatch, sap.t332, sap.t322, sap.tCall13, sap.tCall12,
    sap.t316, sap.t316c, sap.t313, sap.tBcast, sap.t310, sap.t308, sap.t307, sap.t306, sap.t305,
    sap.t304, sap.t303, sap.t302, sap.t301, sap.t310Net);
}

// Every entry travels, and they all share one error code for each of their fields.
void walkChannels(Walker& w, std::span<InChanCfg> channels) {
  const StepCodes first = w.codes();
  for (InChanCfg& channel : channels) {
    w.setCodes(first);
    w(channel.initState, channel.chkProf, channel.profNmb);
  }
}

void walkInterface(Walker& w, InDlSapCfg& sap) {
  w.setCodes({252, 390});
  w(sap.pool, sap.region, sap.selector, sap.route, sap.prior, sap.dstProcId, sap.dstInst,
    sap.dstEnt);
  walkTimers(w, sap);
  w(sap.dChanSlot, sap.cgNmbScreen, sap.redirTmplOn2, sap.redirTmpl, sap.redirTmplOn);
  w(sap.sapStr, sap.sigAlertOff, sap.mimOpt, sap.rstOpt, sap.srvOpt, sap.minDigits, sap.keepLnk);
  walkNumbers(w, sap);
  w(sap.rawChanNmb, sap.callRefLen, sap.nmbCes);
  walkChannels(w, sap.chanTbl);
  w(sap.nmbChan, sap.firstChan, sap.nmbIntfSrvRetry, sap.nmbSrvRetry, sap.dlSapRsvd2, sap.staEnq,
    sap.qsigFac, sap.relMsg, sap.sndConnAck, sap.rstBatch);
  w(sap.nmbCtldIntf, sap.bkupSapId, sap.primSapId, sap.intfId, sap.bkupPres, sap.dlSapRsvdTbl,
    sap.nfas);
  w(sap.tSapId, sap.fixTSap, sap.nmbRstRetry, sap.dlSapRsvd, sap.bcastOffer, sap.glareRes,
    sap.intfType, sap.swtch, sap.spId, sap.suId);
}

void walkReserved(Walker& w, InElmt10Cfg& cfg) {
  w.setCodes({258, 479});
  w(cfg.e10ByteC, cfg.e10ByteB, cfg.e10ByteA, cfg.e10Word, cfg.e10Octets, cfg.e10Byte);
}

void walkDataLink(Walker& w, InDlcCfg& dlc) {
  w.setCodes({270, 485});
  w(dlc.mimId2, dlc.mimId1, dlc.spid, dlc.tSpid, dlc.tRstAck, dlc.t332i, dlc.tCb4, dlc.tDiscRetry,
    dlc.tCon, dlc.rptLnk, dlc.ces, dlc.suId);
}

void walkBearerProfile(Walker& w, InBearCfg& prof) {
  w.setCodes({299, 497});
  w(prof.hlCharId, prof.interp, prof.presMethod, prof.bearRsvdTkn, prof.usrL3Prot, prof.usrL2Prot,
    prof.duplexMode, prof.nmbStopBits, prof.nmbDataBits, prof.parity, prof.mfeSupport, prof.opMode,
    prof.lliNeg, prof.asgnrAsgne, prof.inbandNeg, prof.interRate, prof.syncAsync, prof.negot,
    prof.rateMult);
  w.setCodes({275, 521});
  w(prof.xferMode, prof.infoXferRate, prof.codingStd, prof.infoXferCap, prof.profNmb);
}

}  // namespace

bool walkConfig(Walker& w, S16 elmnt, InCfg& cfg) {
  switch (elmnt) {
    case QVL_ELMNT_GENERAL: walkGeneral(w, cfg.gen); return true;
    case QVL_ELMNT_SAP: walkUpperSap(w, cfg.tSap); return true;
    case QVL_ELMNT_DLSAP:
    case QVL_Q931_ELMNT_CONTROLLED_INTERFACE: walkInterface(w, cfg.dlSap); return true;
    case QVL_Q931_ELMNT_RESERVED: walkReserved(w, cfg.elmt10); return true;
    case QVL_ELMNT_DLC: walkDataLink(w, cfg.dlc); return true;
    case QVL_Q931_ELMNT_BEARER_PROFILE: walkBearerProfile(w, cfg.bearProf); return true;
    default: return false;
  }
}

Result cmPkLinBearTkn(const InBearTkn* tkn, Buffer* mBuf) { return packRecord(tkn, mBuf); }
Result cmUnpkLinBearTkn(InBearTkn* tkn, Buffer* mBuf) { return unpackRecord(tkn, mBuf); }

Result cmPkLinNmbTmpl(const IeRedirNmb* tmpl, Buffer* mBuf) { return packRecord(tmpl, mBuf); }
Result cmUnpkLinNmbTmpl(IeRedirNmb* tmpl, Buffer* mBuf) { return unpackRecord(tmpl, mBuf); }

}  // namespace qvl
