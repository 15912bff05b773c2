// The field lists of LAPD's configuration records, each with the error codes of its first step.
#include "interfaces/lbd/config_fields.h"

namespace qvl {

// The host shares these records, so their layout is fixed.
static_assert(sizeof(BdGenCfg) == 32 && sizeof(BdDlSapCfg) == 90 && sizeof(BdPhyLnkCfg) == 52);

namespace {

void walkGeneral(Walker& w, BdGenCfg& gen) {
  w.setCodes({93, 252});
  Pst& pst = gen.lmPst;
  w(pst.selector, pst.route, pst.prior, pst.pool, pst.region, pst.dstInst, pst.dstEnt,
    pst.dstProcId);
  w(gen.tmrRes, gen.memUpThr, gen.memLoThr, gen.nmbTeiLsts, gen.nmbDlcs, gen.nmbMptLnks,
    gen.nmbLnks);
}

void walkDlSap(Walker& w, BdDlSapCfg& sap) {
  w.setCodes({110, 210});
  w(sap.route, sap.prior, sap.pool, sap.region, sap.selector);
  w(sap.tei, sap.nmbCes, sap.autoTei, sap.modulus, sap.t203, sap.t200, sap.congTmr, sap.n200, sap.k,
    sap.n201, sap.sapi, sap.lnkNmb);
}

void walkPhysicalLink(Walker& w, BdPhyLnkCfg& link) {
  w.setCodes({135, 227});
  w(link.route, link.prior, link.dstInst, link.dstEnt, link.dstProcId, link.pool, link.region,
    link.selector);
  w(link.conAtBnd, link.lowDynTei, link.n202, link.teiAudTmr, link.t202, link.t201, link.conTmr,
    link.bndTmr, link.nmbBndRetry, link.txLoWat, link.txHiWat, link.maxOutFrms, link.variant,
    link.sabmAllowed, link.intfType, link.spare, link.lnkNmb);
}

}  // namespace

bool isLbdConfigElement(S16 elmnt) {
  return elmnt == QVL_ELMNT_GENERAL || elmnt == QVL_ELMNT_DLSAP || elmnt == QVL_ELMNT_PHY_LINK;
}

void walkConfig(Walker& w, S16 elmnt, BdCfg& cfg) {
  switch (elmnt) {
    case QVL_ELMNT_GENERAL: return walkGeneral(w, cfg.gen);
    case QVL_ELMNT_DLSAP: return walkDlSap(w, cfg.dlSap);
    case QVL_ELMNT_PHY_LINK: return walkPhysicalLink(w, cfg.phyLnk);
    default: return;
  }
}

}  // namespace qvl
