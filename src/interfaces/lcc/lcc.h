// The LCC interface, over which the stack manager manages call control. It is always posted.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/cc_management.h"

namespace qvl {

// The post's event code.
enum class LccEvnt : U8 { CfgReq = 60, StaInd = 66, CntrlCfm = 77, CfgCfm = 78, CntrlReq = 87 };

// A primitive's packer and its receiver have the same type.
using LccPrimitive = Result(Pst* pst, CcMngmt* rec);
using LccStsPrimitive = Result(Pst* pst, U16 action, CcMngmt* rec);

// The packers write the event code into the post, and return the result of posting. The unpackers
// return the handler's result. Both fail, without a log, for an unknown configuration element.
LccPrimitive cmPkLccCfgReq;
LccPrimitive cmPkLccCntrlReq;
LccPrimitive cmPkLccCfgCfm;
LccPrimitive cmPkLccCntrlCfm;
LccPrimitive cmPkLccStaInd;
Result cmUnpkLccCfgReq(LccPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLccCntrlReq(LccPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLccCfgCfm(LccPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLccCntrlCfm(LccPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLccStaInd(LccPrimitive* handler, Pst* pst, Buffer* mBuf);

// Call control has no status, statistics or traces to give. These packers post nothing; the
// unpackers hand on a zeroed record, all but the last after reporting a critical error.
LccPrimitive cmPkLccStaReq;
LccPrimitive cmPkLccStaCfm;
LccStsPrimitive cmPkLccStsReq;
LccStsPrimitive cmPkLccStsCfm;
LccPrimitive cmPkLccTrcInd;
Result cmUnpkLccStaReq(LccPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLccStaCfm(LccPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLccStsReq(LccStsPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLccStsCfm(LccStsPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLccTrcInd(LccPrimitive* handler, Pst* pst, Buffer* mBuf);

// Call control's entry points.
LccPrimitive CcMiLccCfgReq;
LccPrimitive CcMiLccCntrlReq;

// The stack manager's entry points.
LccPrimitive SmMiLccCfgCfm;
LccPrimitive SmMiLccCntrlCfm;
LccPrimitive SmMiLccStaInd;

}  // namespace qvl
