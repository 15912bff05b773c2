// The order in which the tokens of each information-element record lie in a posted message.
#include "interfaces/int/element_packing.h"

#include "common/common_records.h"

namespace qvl {
namespace {

// Most elements of an event are absent, and cost one octet and one test.
template <typename... Tokens>
void walkElement(Walker& w, ElmtHdr& header, Tokens&... tokens) {
  w.integer(header.pres);
  if (header.pres != QVL_ABSENT) (walk(w, tokens), ...);
}

}  // namespace

// ---- Records with one token or none ----

void walk(Walker& w, IeSndCmplt& ie) { walkElement(w, ie.eh); }
void walk(Walker& w, IeMoreData& ie) { walkElement(w, ie.eh); }
void walk(Walker& w, IeRepInd& ie) { walkElement(w, ie.eh, ie.repInd); }
void walk(Walker& w, IeCongLevel& ie) { walkElement(w, ie.eh, ie.congLevel); }
void walk(Walker& w, IeAnyIe& ie) { walkElement(w, ie.eh, ie.ieStr); }
void walk(Walker& w, IeCallId& ie) { walkElement(w, ie.eh, ie.callId); }
void walk(Walker& w, IeRestartInd& ie) { walkElement(w, ie.eh, ie.rstClass); }
void walk(Walker& w, IeDisplay& ie) { walkElement(w, ie.eh, ie.dispInfo); }
void walk(Walker& w, IeKeypad& ie) { walkElement(w, ie.eh, ie.keypadInfo); }
void walk(Walker& w, IeSignal& ie) { walkElement(w, ie.eh, ie.sigVal); }
void walk(Walker& w, IeSwitchhook& ie) { walkElement(w, ie.eh, ie.hookVal); }
void walk(Walker& w, IeSpid& ie) { walkElement(w, ie.eh, ie.spid); }
void walk(Walker& w, IeRevChrgInd& ie) { walkElement(w, ie.eh, ie.revChrgInd); }
void walk(Walker& w, IeTransitDlySel& ie) { walkElement(w, ie.eh, ie.transitDly); }
void walk(Walker& w, IeFacilityStr& ie) { walkElement(w, ie.eh, ie.facStr); }
void walk(Walker& w, IeFacData& ie) { walkElement(w, ie.eh, ie.data); }
void walk(Walker& w, IeFacMode& ie) { walkElement(w, ie.eh, ie.facMode); }
void walk(Walker& w, IeCs5Id31& ie) { walkElement(w, ie.eh, ie.value); }
void walk(Walker& w, IeCs5Id32& ie) { walkElement(w, ie.eh, ie.value); }
void walk(Walker& w, IeFacCs6Id09& ie) { walkElement(w, ie.eh, ie.value); }
void walk(Walker& w, IeFacCs6Id0A& ie) { walkElement(w, ie.eh, ie.value); }

// ---- Records that lie first token first ----

void walk(Walker& w, IeShift& ie) { walkElement(w, ie.eh, ie.codeSet, ie.nonLocking); }

void walk(Walker& w, IeCause& ie) {
  walkElement(w, ie.eh, ie.location, ie.codingStd, ie.recommend, ie.causeVal, ie.dgnVal);
}

void walk(Walker& w, IeCallState& ie) { walkElement(w, ie.eh, ie.callState, ie.codingStd); }

void walk(Walker& w, IeChgStatus& ie) { walkElement(w, ie.eh, ie.newStatus, ie.pref); }

void walk(Walker& w, IeChnlId& ie) {
  walkElement(w, ie.eh, ie.infoChanSel, ie.dChanInd, ie.prefExc, ie.intType, ie.intIdentPres,
              ie.intIdent, ie.chanType, ie.nmbMap, ie.codingStd, ie.chanNmbSlotMap);
}

void walk(Walker& w, IeProgInd& ie) {
  walkElement(w, ie.eh, ie.location, ie.codingStd, ie.progDesc);
}

void walk(Walker& w, IeDisplayExt& ie) {
  walkElement(w, ie.eh, ie.dispType, ie.assocInfo, ie.dispInfo);
}

void walk(Walker& w, IeCs0Id24& ie) { walkElement(w, ie.eh, ie.value, ie.codingStd); }

void walk(Walker& w, IeCallingNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.screenInd, ie.presInd, ie.nmbDigits);
}

void walk(Walker& w, IeCalledNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.nmbDigits);
}

void walk(Walker& w, IeConnNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.screenInd, ie.presInd, ie.nmbDigits);
}

void walk(Walker& w, IeRedirNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.screenInd, ie.presInd, ie.rsnRedirect,
              ie.nmbDigits);
}

void walk(Walker& w, IeOrigCalledNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.screenInd, ie.presInd, ie.rsnRedirect,
              ie.fld3c, ie.fld3d, ie.nmbDigits);
}

void walk(Walker& w, IeSubAdr& ie) {
  walkElement(w, ie.eh, ie.oddEvenInd, ie.typeSubAdr, ie.subAdrInfo);
}

void walk(Walker& w, IeTransitNetSel& ie) {
  walkElement(w, ie.eh, ie.netIdPlan, ie.netIdType, ie.netId);
}

void walk(Walker& w, IeNetFac& ie) {
  walkElement(w, ie.eh, ie.netIdLen, ie.netIdPlan, ie.netIdType, ie.netId, ie.netFacSpec);
}

void walk(Walker& w, IeNetFacExt& ie) {
  walkElement(w, ie.eh, ie.netIdLen, ie.netIdPlan, ie.netIdType, ie.netId, ie.facCode, ie.servFeat,
              ie.paramBin, ie.facParams);
}

void walk(Walker& w, IeBearCap& ie) {
  walkElement(w, ie.eh, ie.infoXferCap, ie.codingStd, ie.infoXferRate, ie.xferMode, ie.rateMult,
              ie.l1Ident, ie.usrL1Prot, ie.usrRate, ie.negot, ie.syncAsync, ie.flcRx, ie.flcTx,
              ie.nicRx, ie.nicTx, ie.interRate, ie.inbandNeg, ie.asgnrAsgne, ie.lliNeg, ie.opMode,
              ie.mfeSupport, ie.rateAdaptHdr, ie.parity, ie.nmbDataBits, ie.nmbStopBits,
              ie.modemType, ie.duplexMode, ie.l2Ident, ie.usrL2Prot, ie.l3Ident, ie.usrL3Prot);
}

void walk(Walker& w, IeLlc& ie) {
  walkElement(w, ie.eh, ie.infoXferCap, ie.codingStd, ie.negotInd, ie.infoXferRate, ie.xferMode,
              ie.rateMult, ie.l1Ident, ie.usrL1Prot, ie.usrRate, ie.negot, ie.syncAsync, ie.flcRx,
              ie.flcTx, ie.nicRx, ie.nicTx, ie.interRate, ie.inbandNeg, ie.asgnrAsgne, ie.lliNeg,
              ie.opMode, ie.mfeSupport, ie.rateAdaptHdr, ie.parity, ie.nmbDataBits, ie.nmbStopBits,
              ie.modemType, ie.duplexMode, ie.l2Ident, ie.usrL2Prot, ie.usrL2Info, ie.l3Ident,
              ie.usrL3Prot, ie.usrL3Info);
}

void walk(Walker& w, IeHlc& ie) {
  walkElement(w, ie.eh, ie.presMethod, ie.interp, ie.codingStd, ie.hlCharId, ie.extHlCharId);
}

void walk(Walker& w, IeUserUser& ie) { walkElement(w, ie.eh, ie.protDisc, ie.usrInfo); }

void walk(Walker& w, IeUserUserLong& ie) { walkElement(w, ie.eh, ie.protDisc, ie.usrInfo); }

void walk(Walker& w, IeTransitDly& ie) { walkElement(w, ie.eh, ie.cumDly, ie.reqDly, ie.maxDly); }

void walk(Walker& w, IeFacility& ie) { walkElement(w, ie.eh, ie.protProfile, ie.facStr); }

void walk(Walker& w, IeFacilityExt& ie) {
  walkElement(w, ie.eh, ie.protProfile, ie.fld4a, ie.fld4b, ie.fld4c, ie.fld5a, ie.fld5b,
              ie.facStr);
}

void walk(Walker& w, IeCs6Id03& ie) {
  walkElement(w, ie.eh, ie.infoChanSel, ie.intType, ie.intIdentPres, ie.intIdent, ie.chanType,
              ie.nmbMap, ie.codingStd, ie.chanNmbSlotMap);
}

// ---- Records that lie last token first ----

void walk(Walker& w, IeNotifInd& ie) { walkElement(w, ie.eh, ie.notifInfo, ie.notifDesc); }

void walk(Walker& w, IeDateTime& ie) {
  walkElement(w, ie.eh, ie.second, ie.minute, ie.hour, ie.day, ie.month, ie.year);
}

void walk(Walker& w, IeInfoReq& ie) {
  walkElement(w, ie.eh, ie.infoSpec, ie.infoReqInd, ie.infoType);
}

void walk(Walker& w, IeFeatAct& ie) { walkElement(w, ie.eh, ie.featIdExt, ie.featIdNmb); }

void walk(Walker& w, IeFeatInd& ie) {
  walkElement(w, ie.eh, ie.statusInd, ie.featIdExt, ie.featIdNmb);
}

void walk(Walker& w, IeEndPointId& ie) { walkElement(w, ie.eh, ie.interp, ie.tid, ie.usid); }

void walk(Walker& w, IeCug& ie) { walkElement(w, ie.eh, ie.cugIntrlkCode, ie.cugInd); }

void walk(Walker& w, IeInfoRate& ie) {
  walkElement(w, ie.eh, ie.minOutRate, ie.minInRate, ie.outXferRate, ie.inXferRate);
}

void walk(Walker& w, IePktBinParm& ie) {
  walkElement(w, ie.eh, ie.modulus, ie.delConf, ie.expData, ie.fastSel);
}

void walk(Walker& w, IePktWinSize& ie) { walkElement(w, ie.eh, ie.bwdValue, ie.fwdValue); }

void walk(Walker& w, IePktSize& ie) { walkElement(w, ie.eh, ie.bwdValue, ie.fwdValue); }

void walk(Walker& w, IeFacilityShort& ie) {
  walkElement(w, ie.eh, ie.facStr, ie.facVal, ie.protProfile);
}

void walk(Walker& w, IeCs5Id1D& ie) { walkElement(w, ie.eh, ie.fldB, ie.fldA); }

void walk(Walker& w, IeCs6Id01& ie) { walkElement(w, ie.eh, ie.text, ie.value); }

void walk(Walker& w, IeFacCs6Id01& ie) {
  walkElement(w, ie.eh, ie.digits, ie.oct8Val, ie.value21, ie.fldB, ie.fldA);
}

void walk(Walker& w, IeFacCs6Id02& ie) {
  walkElement(w, ie.eh, ie.digits, ie.oct8Val, ie.value21, ie.fldB, ie.fldA);
}

void walk(Walker& w, IeFacCs6Id1C& ie) { walkElement(w, ie.eh, ie.facStr, ie.fldB, ie.fldA); }

}  // namespace qvl
