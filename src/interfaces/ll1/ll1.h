// The LL1 interface, over which the stack manager manages the physical layer. It is always posted.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/phy_management.h"

namespace qvl {

// The post's event code. The numbering is shared with the MAC interface.
enum class Ll1Evnt : U8 { CfgReq = 48, CfgCfm = 49, CntrlReq = 64, CntrlCfm = 65 };

// A primitive's packer and its receiver have the same type.
using Ll1Primitive = Result(Pst* pst, L1Mngmt* rec);

// The packers write the event code into the post, and return the result of posting. The unpackers
// return the handler's result. Both fail, without a log, for a request with an unknown element.
Ll1Primitive cmPkLl1CfgReq;
Ll1Primitive cmPkLl1CntrlReq;
Ll1Primitive cmPkLl1CfgCfm;
Ll1Primitive cmPkLl1CntrlCfm;
Result cmUnpkLl1CfgReq(Ll1Primitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLl1CntrlReq(Ll1Primitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLl1CfgCfm(Ll1Primitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLl1CntrlCfm(Ll1Primitive* handler, Pst* pst, Buffer* mBuf);

// The physical layer's entry points.
Ll1Primitive L1MiLl1CfgReq;
Ll1Primitive L1MiLl1CntrlReq;

// The stack manager's entry points. A line status has no form of its own here: it travels as a MAC
// status indication, and so takes that primitive's arguments.
Ll1Primitive SmMiLl1CfgCfm;
Ll1Primitive SmMiLl1CntrlCfm;
Result SmMiLl1StaInd(Pst* pst, S16 spanId, S16 status);

}  // namespace qvl
