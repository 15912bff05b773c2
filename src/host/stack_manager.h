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
constexpr auto SmMiLinCfgReq = sender(cmPkLinCfgReq, cmPkLinCfgReq, InMiLinCfgReq);
constexpr auto SmMiLinStsReq = sender(cmPkLinStsReq, cmPkLinStsReq, InMiLinStsReq);
constexpr auto SmMiLinStaReq = sender(cmPkLinStaReq, cmPkLinStaReq, InMiLinStaReq);
constexpr auto SmMiLinCntrlReq = sender(cmPkLinCntrlReq, cmPkLinCntrlReq, InMiLinCntrlReq);
}  // namespace SmMiLinPrimTbl

inline namespace SmMiLbdPrimTbl {
constexpr auto SmMiLbdCfgReq = sender(cmPkLbdCfgReq, BdMiLbdCfgReq);
constexpr auto SmMiLbdStsReq = sender(cmPkLbdStsReq, BdMiLbdStsReq);
constexpr auto SmMiLbdStaReq = sender(cmPkLbdStaReq, BdMiLbdStaReq);
constexpr auto SmMiLbdCntrlReq = sender(cmPkLbdCntrlReq, BdMiLbdCntrlReq);
constexpr auto SmMiLbdXidReq = sender(cmPkLbdXidReq, BdMiLbdXidReq);
constexpr auto SmMiLbdXidRsp = sender(cmPkLbdXidRsp, BdMiLbdXidRsp);
}  // namespace SmMiLbdPrimTbl

inline namespace SmMiLccPrimTbl {
constexpr auto SmMiLccCfgReq = sender(cmPkLccCfgReq);
constexpr auto SmMiLccCntrlReq = sender(cmPkLccCntrlReq);
}  // namespace SmMiLccPrimTbl

inline namespace SmMiLl1PrimTbl {
constexpr auto SmMiLl1CfgReq = sender(cmPkLl1CfgReq);
constexpr auto SmMiLl1CntrlReq = sender(cmPkLl1CntrlReq);
}  // namespace SmMiLl1PrimTbl

Result smActvInit(U8 ent, U8 inst, U8 region, U8 reason);
Result smActvTsk(Pst* pst, Buffer* mBuf);

}  // namespace qvl
