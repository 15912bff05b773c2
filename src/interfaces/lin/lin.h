// The LIN interface: management of Q.931 by the stack manager.
#pragma once

#include <array>

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/post.h"
#include "qvl_isdn/q931_management.h"

namespace qvl {

enum class LinEvnt : U8 {
  CfgReq = 60,
  StaReq = 64,
  StaCfm = 65,
  StaInd = 66,
  StsReq = 68,
  StsCfm = 69,
  TrcInd = 72,
  AcntInd = 86,
  CntrlReq = 87,
  CfgCfm = 89,
  CntrlCfm = 96,
};

using LinPrimitive = Result(Pst* pst, InMngmt* rec);
using LinStsPrimitive = Result(Pst* pst, S16 action, InMngmt* rec);
// The traced message is only lent: whoever calls the handler frees it afterwards.
using LinTrcPrimitive = Result(Pst* pst, InMngmt* rec, Buffer* mBuf);

// The named counters of a statistics record as a table, indexed by QVL_Q931_CNT_...
using InCounters = std::array<S32, QVL_Q931_COUNTERS>;
InCounters countersOf(const InSts& sts);
void setCounters(InSts& sts, const InCounters& counters);

// Q.931's task.
Result inLayerInit(U8 ent, U8 inst, U8 region, U8 reason);
Result inActvTskNew(Pst* pst, Buffer* mBuf);

// Q.931's entry points.
Result InMiLinCfgReq(Pst* pst, InMngmt* rec);
Result InMiLinCntrlReq(Pst* pst, InMngmt* rec);
Result InMiLinStaReq(Pst* pst, InMngmt* rec);
Result InMiLinStsReq(Pst* pst, S16 action, InMngmt* rec);

// The stack manager's entry points.
Result SmMiLinCfgCfm(Pst* pst, InMngmt* rec);
Result SmMiLinCntrlCfm(Pst* pst, InMngmt* rec);
Result SmMiLinStaCfm(Pst* pst, InMngmt* rec);
Result SmMiLinStsCfm(Pst* pst, S16 action, InMngmt* rec);
Result SmMiLinStaInd(Pst* pst, InMngmt* rec);
Result SmMiLinAcntInd(Pst* pst, InMngmt* rec);
Result SmMiLinTrcInd(Pst* pst, InMngmt* rec, Buffer* mBuf);

// Packers. Each posts its primitive. That of a trace owns the traced message, if there is one.
Result cmPkLinCfgReq(Pst* pst, InMngmt* rec);
Result cmPkLinCntrlReq(Pst* pst, InMngmt* rec);
Result cmPkLinStaReq(Pst* pst, InMngmt* rec);
Result cmPkLinStsReq(Pst* pst, S16 action, InMngmt* rec);
Result cmPkLinCfgCfm(Pst* pst, InMngmt* rec);
Result cmPkLinCntrlCfm(Pst* pst, InMngmt* rec);
Result cmPkLinStaCfm(Pst* pst, InMngmt* rec);
Result cmPkLinStsCfm(Pst* pst, S16 action, InMngmt* rec);
Result cmPkLinStaInd(Pst* pst, InMngmt* rec);
Result cmPkLinAcntInd(Pst* pst, InMngmt* rec);
Result cmPkLinTrcInd(Pst* pst, InMngmt* rec, Buffer* mBuf);

// Unpackers. Each owns the message, and returns kOk once its handler was called. What the message
// does not carry is 0 in the handler's record.
Result cmUnpkLinCfgReq(LinPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinCntrlReq(LinPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinStaReq(LinPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinStsReq(LinStsPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinCfgCfm(LinPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinCntrlCfm(LinPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinStaCfm(LinPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinStsCfm(LinStsPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinStaInd(LinPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinAcntInd(LinPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLinTrcInd(LinTrcPrimitive* handler, Pst* pst, Buffer* mBuf);

// Two parts of the configuration records. On failure the message is still the caller's.
Result cmPkLinBearTkn(const InBearTkn* tkn, Buffer* mBuf);
Result cmUnpkLinBearTkn(InBearTkn* tkn, Buffer* mBuf);
Result cmPkLinNmbTmpl(const IeRedirNmb* tmpl, Buffer* mBuf);
Result cmUnpkLinNmbTmpl(IeRedirNmb* tmpl, Buffer* mBuf);

}  // namespace qvl
