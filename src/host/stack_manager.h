// The stack manager: it carries the host's management requests to the four layers, and their
// confirms and reports back. It has no state. Its receivers are declared with their interfaces.
#pragma once

#include "host/sender.h"
#include "interfaces/lbd/lbd.h"
#include "interfaces/lcc/lcc.h"
#include "interfaces/lin/lin.h"
#include "interfaces/ll1/ll1.h"

namespace qvl {

inline namespace SmMiLinPrimTbl {
inline constexpr auto SmMiLinCfgReq = sender(cmPkLinCfgReq, cmPkLinCfgReq, InMiLinCfgReq);
inline constexpr auto SmMiLinStsReq = sender(cmPkLinStsReq, cmPkLinStsReq, InMiLinStsReq);
inline constexpr auto SmMiLinStaReq = sender(cmPkLinStaReq, cmPkLinStaReq, InMiLinStaReq);
inline constexpr auto SmMiLinCntrlReq = sender(cmPkLinCntrlReq, cmPkLinCntrlReq, InMiLinCntrlReq);
}  // namespace SmMiLinPrimTbl

inline namespace SmMiLbdPrimTbl {
inline constexpr auto SmMiLbdCfgReq = sender(cmPkLbdCfgReq, BdMiLbdCfgReq);
inline constexpr auto SmMiLbdStsReq = sender(cmPkLbdStsReq, BdMiLbdStsReq);
inline constexpr auto SmMiLbdStaReq = sender(cmPkLbdStaReq, BdMiLbdStaReq);
inline constexpr auto SmMiLbdCntrlReq = sender(cmPkLbdCntrlReq, BdMiLbdCntrlReq);
inline constexpr auto SmMiLbdXidReq = sender(cmPkLbdXidReq, BdMiLbdXidReq);
inline constexpr auto SmMiLbdXidRsp = sender(cmPkLbdXidRsp, BdMiLbdXidRsp);
}  // namespace SmMiLbdPrimTbl

inline namespace SmMiLccPrimTbl {
inline constexpr auto SmMiLccCfgReq = sender(cmPkLccCfgReq);
inline constexpr auto SmMiLccCntrlReq = sender(cmPkLccCntrlReq);
}  // namespace SmMiLccPrimTbl

inline namespace SmMiLl1PrimTbl {
inline constexpr auto SmMiLl1CfgReq = sender(cmPkLl1CfgReq);
inline constexpr auto SmMiLl1CntrlReq = sender(cmPkLl1CntrlReq);
}  // namespace SmMiLl1PrimTbl

Result smActvInit(U8 ent, U8 inst, U8 region, U8 reason);
Result smActvTsk(Pst* pst, Buffer* mBuf);

}  // namespace qvl
