// The senders of every primitive that LAPD originates. The post's selector chooses the coupling.
//
// None of them reports a failure: a primitive that cannot be delivered is logged where it is lost.
#pragma once

#include "interfaces/dat/dat.h"
#include "interfaces/mac/mac.h"
#include "qvl_isdn/q921_management.h"
#include "services/message/message.h"

namespace qvl::lapd {

// The widths of the three coupling tables. Configuration refuses a selector beyond them.
constexpr U8 kMacSelectors = 3;
constexpr U8 kDatSelectors = 8;
constexpr U8 kLbdSelectors = 2;

constexpr S16 kNoMacReason = 0;
constexpr U16 kNoProcessor = 0xFFFF;  // in the post of a DLSAP that no layer 3 has bound

// To the physical layer, always posted.
void LdLiMacBndReq(Pst* pst, S16 suId, S16 spId);
void LdLiMacUbndReq(Pst* pst, S16 spId, S16 reason);
void LdLiMacConReq(Pst* pst, S16 spId, MacConParm* parm);
void LdLiMacDiscReq(Pst* pst, S16 spId, S16 reason);
void LdLiMacRstReq(Pst* pst, S16 spId, S16 reason);
Result LdLiMacDatReq(Pst* pst, S16 spId, Message frame);

// To layer 3, which may enter LAPD again before they return.
void LdUiDatBndCfm(Pst* pst, S16 suId, U8 status);
void LdUiDatStaCfm(Pst* pst, S16 suId, U8 ces, S16 action, U32 status);
void LdUiDatConInd(Pst* pst, S16 suId, U8 ces);
void LdUiDatConCfm(Pst* pst, S16 suId, U8 ces);
void LdUiDatDatInd(Pst* pst, S16 suId, U8 ces, Message info);
void LdUiDatUDatInd(Pst* pst, S16 suId, U8 ces, Message info);
void LdUiDatRstInd(Pst* pst, S16 suId, U8 ces, S16 reason);
Result LdUiDatDiscInd(Pst* pst, S16 suId, U8 ces, S16 reason);
void LdUiDatDiscCfm(Pst* pst, S16 suId, U8 ces);
void LdUiDatFlcInd(Pst* pst, S16 suId, U8 ces, S16 action);

// To the layer manager, likewise.
void BdMiLbdCfgCfm(Pst* pst, BdMngmt* cfm);
void BdMiLbdCntrlCfm(Pst* pst, BdMngmt* cfm);
void BdMiLbdStaInd(Pst* pst, BdMngmt* usta);
void BdMiLbdStaCfm(Pst* pst, BdMngmt* sta);
void BdMiLbdStsCfm(Pst* pst, S16 action, BdMngmt* sts);
void BdMiLbdTrcInd(Pst* pst, BdMngmt* trc, Message octets);
void BdMiLbdXidInd(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Message info);
void BdMiLbdXidCfm(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Message info);

}  // namespace qvl::lapd
