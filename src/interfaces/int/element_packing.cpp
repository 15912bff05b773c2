// The order in which the tokens of each information-element record lie in a posted message.
#include "interfaces/int/element_packing.h"

#include <type_traits>

#include "common/common_records.h"

namespace qvl {
namespace {

// A string whose field holds more octets than its element may carry. A walk that bounds strings
// refuses it beyond kLimit, the most that Q.931's codec takes for that element: past it Q.931
// would leave the element out and send the rest of the message.
template <U8 kLimit, typename Token>
struct Bounded {
  static_assert(kLimit < sizeof Token::val, "the field itself bounds it");
  Token& token;
};

template <U8 kLimit, typename Token>
Bounded<kLimit, Token> upTo(Token& token) {
  return {token};
}

template <U8 kLimit, typename Token>
bool isBeyond(const Bounded<kLimit, Token>& string) {
  return string.token.pres != QVL_ABSENT && string.token.len > kLimit;
}

template <U8 kLimit, typename Token>
void walk(Walker& w, Bounded<kLimit, Token> string) {
  if (w.boundsStrings() && isBeyond(string)) return w.fail(kFailed);
  walk(w, string.token);
}

template <typename Token>
constexpr bool kIsString = std::is_same_v<Token, TknStr24> || std::is_same_v<Token, TknStr32> ||
                           std::is_same_v<Token, TknStr136> || std::is_same_v<Token, TknStr256>;

// A check looks at nothing but the length of each string, which is all that can fail.
template <typename Token>
void check(Walker& w, const Token& token) {
  if constexpr (kIsString<Token>) {
    if (token.pres != QVL_ABSENT && token.len > sizeof token.val) w.fail(kFailed);
  }
}

template <U8 kLimit, typename Token>
void check(Walker& w, const Bounded<kLimit, Token>& string) {
  if (isBeyond(string)) w.fail(kFailed);
}

// Most elements of an event are absent, and cost one octet and one test.
template <typename... Tokens>
void walkElement(Walker& w, ElmtHdr& header, Tokens&&... tokens) {
  w.integer(header.pres);
  if (header.pres == QVL_ABSENT) return;
  if (w.checking()) return (check(w, tokens), ...);
  (walk(w, tokens), ...);
}

}  // namespace

// ---- Records with one token or none ----

void walk(Walker& w, IeSndCmplt& ie) { walkElement(w, ie.eh); }
void walk(Walker& w, IeMoreData& ie) { walkElement(w, ie.eh); }
void walk(Walker& w, IeRepInd& ie) { walkElement(w, ie.eh, ie.repInd); }
void walk(Walker& w, IeCongLevel& ie) { walkElement(w, ie.eh, ie.congLevel); }
void walk(Walker& w, IeAnyIe& ie) { walkElement(w, ie.eh, upTo<132>(ie.ieStr)); }
void walk(Walker& w, IeCallId& ie) { walkElement(w, ie.eh, upTo<8>(ie.callId)); }
void walk(Walker& w, IeRestartInd& ie) { walkElement(w, ie.eh, ie.rstClass); }
void walk(Walker& w, IeDisplay& ie) { walkElement(w, ie.eh, upTo<34>(ie.dispInfo)); }
void walk(Walker& w, IeKeypad& ie) { walkElement(w, ie.eh, upTo<34>(ie.keypadInfo)); }
void walk(Walker& w, IeSignal& ie) { walkElement(w, ie.eh, ie.sigVal); }
void walk(Walker& w, IeSwitchhook& ie) { walkElement(w, ie.eh, ie.hookVal); }
void walk(Walker& w, IeSpid& ie) { walkElement(w, ie.eh, upTo<20>(ie.spid)); }
void walk(Walker& w, IeRevChrgInd& ie) { walkElement(w, ie.eh, ie.revChrgInd); }
void walk(Walker& w, IeTransitDlySel& ie) { walkElement(w, ie.eh, ie.transitDly); }
void walk(Walker& w, IeFacilityStr& ie) { walkElement(w, ie.eh, upTo<238>(ie.facStr)); }
void walk(Walker& w, IeFacData& ie) { walkElement(w, ie.eh, upTo<20>(ie.data)); }
void walk(Walker& w, IeFacMode& ie) { walkElement(w, ie.eh, ie.facMode); }
void walk(Walker& w, IeCs5Id31& ie) { walkElement(w, ie.eh, ie.value); }
void walk(Walker& w, IeCs5Id32& ie) { walkElement(w, ie.eh, ie.value); }
void walk(Walker& w, IeFacCs6Id09& ie) { walkElement(w, ie.eh, ie.value); }
void walk(Walker& w, IeFacCs6Id0A& ie) { walkElement(w, ie.eh, ie.value); }

// ---- Records that lie first token first ----

void walk(Walker& w, IeShift& ie) { walkElement(w, ie.eh, ie.codeSet, ie.nonLocking); }

void walk(Walker& w, IeCause& ie) {
  walkElement(w, ie.eh, ie.location, ie.codingStd, ie.recommend, ie.causeVal, upTo<28>(ie.dgnVal));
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
  walkElement(w, ie.eh, ie.dispType, ie.assocInfo, upTo<34>(ie.dispInfo));
}

void walk(Walker& w, IeCs0Id24& ie) { walkElement(w, ie.eh, ie.value, ie.codingStd); }

void walk(Walker& w, IeCallingNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.screenInd, ie.presInd, ie.nmbDigits);
}

void walk(Walker& w, IeCalledNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.nmbDigits);
}

void walk(Walker& w, IeConnNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.screenInd, ie.presInd, upTo<20>(ie.nmbDigits));
}

void walk(Walker& w, IeRedirNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.screenInd, ie.presInd, ie.rsnRedirect,
              upTo<20>(ie.nmbDigits));
}

void walk(Walker& w, IeOrigCalledNmb& ie) {
  walkElement(w, ie.eh, ie.nmbPlanId, ie.typeNmb, ie.screenInd, ie.presInd, ie.rsnRedirect,
              ie.fld3c, ie.fld3d, upTo<20>(ie.nmbDigits));
}

void walk(Walker& w, IeSubAdr& ie) {
  walkElement(w, ie.eh, ie.oddEvenInd, ie.typeSubAdr, upTo<22>(ie.subAdrInfo));
}

void walk(Walker& w, IeTransitNetSel& ie) {
  walkElement(w, ie.eh, ie.netIdPlan, ie.netIdType, upTo<20>(ie.netId));
}

void walk(Walker& w, IeNetFac& ie) {
  walkElement(w, ie.eh, ie.netIdLen, ie.netIdPlan, ie.netIdType, upTo<20>(ie.netId),
              upTo<13>(ie.netFacSpec));
}

void walk(Walker& w, IeNetFacExt& ie) {
  walkElement(w, ie.eh, ie.netIdLen, ie.netIdPlan, ie.netIdType, upTo<20>(ie.netId), ie.facCode,
              ie.servFeat, ie.paramBin, upTo<132>(ie.facParams));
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

void walk(Walker& w, IeUserUser& ie) { walkElement(w, ie.eh, ie.protDisc, upTo<132>(ie.usrInfo)); }

void walk(Walker& w, IeUserUserLong& ie) {
  walkElement(w, ie.eh, ie.protDisc, upTo<251>(ie.usrInfo));
}

void walk(Walker& w, IeTransitDly& ie) { walkElement(w, ie.eh, ie.cumDly, ie.reqDly, ie.maxDly); }

void walk(Walker& w, IeFacility& ie) {
  walkElement(w, ie.eh, ie.protProfile, upTo<132>(ie.facStr));
}

void walk(Walker& w, IeFacilityExt& ie) {
  walkElement(w, ie.eh, ie.protProfile, ie.fld4a, ie.fld4b, ie.fld4c, ie.fld5a, ie.fld5b,
              upTo<127>(ie.facStr));
}

void walk(Walker& w, IeCs6Id03& ie) {
  walkElement(w, ie.eh, ie.infoChanSel, ie.intType, ie.intIdentPres, ie.intIdent, ie.chanType,
              ie.nmbMap, ie.codingStd, upTo<3>(ie.chanNmbSlotMap));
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

void walk(Walker& w, IeCug& ie) { walkElement(w, ie.eh, upTo<5>(ie.cugIntrlkCode), ie.cugInd); }

void walk(Walker& w, IeInfoRate& ie) {
  walkElement(w, ie.eh, ie.minOutRate, ie.minInRate, ie.outXferRate, ie.inXferRate);
}

void walk(Walker& w, IePktBinParm& ie) {
  walkElement(w, ie.eh, ie.modulus, ie.delConf, ie.expData, ie.fastSel);
}

void walk(Walker& w, IePktWinSize& ie) { walkElement(w, ie.eh, ie.bwdValue, ie.fwdValue); }

void walk(Walker& w, IePktSize& ie) { walkElement(w, ie.eh, ie.bwdValue, ie.fwdValue); }

void walk(Walker& w, IeFacilityShort& ie) {
  walkElement(w, ie.eh, upTo<22>(ie.facStr), ie.facVal, ie.protProfile);
}

void walk(Walker& w, IeCs5Id1D& ie) { walkElement(w, ie.eh, ie.fldB, ie.fldA); }

void walk(Walker& w, IeCs6Id01& ie) { walkElement(w, ie.eh, upTo<11>(ie.text), ie.value); }

void walk(Walker& w, IeFacCs6Id01& ie) {
  walkElement(w, ie.eh, upTo<20>(ie.digits), ie.oct8Val, ie.value21, ie.fldB, ie.fldA);
}

void walk(Walker& w, IeFacCs6Id02& ie) {
  walkElement(w, ie.eh, upTo<20>(ie.digits), ie.oct8Val, ie.value21, ie.fldB, ie.fldA);
}

void walk(Walker& w, IeFacCs6Id1C& ie) {
  walkElement(w, ie.eh, upTo<252>(ie.facStr), ie.fldB, ie.fldA);
}

}  // namespace qvl
