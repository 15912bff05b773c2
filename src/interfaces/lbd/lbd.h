// The LBD interface: management of LAPD by the stack manager.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/post.h"
#include "qvl_isdn/q921_management.h"

namespace qvl {

enum class LbdEvnt : U8 {
  CfgReq = 144,
  StaReq = 145,
  StaCfm = 146,
  StaInd = 147,
  StsReq = 148,
  StsCfm = 149,
  TrcInd = 150,
  CntrlReq = 151,
  XidReq = 152,
  XidCfm = 153,
  XidInd = 154,
  XidRsp = 155,
  CntrlCfm = 157,
  CfgCfm = 158,
};

using LbdPrimitive = Result(Pst* pst, BdMngmt* rec);
using LbdStsPrimitive = Result(Pst* pst, S16 action, BdMngmt* rec);
// The traced octets are only lent: whoever calls the handler frees them afterwards.
using LbdTrcPrimitive = Result(Pst* pst, BdMngmt* rec, Buffer* mBuf);
// The handler owns the XID information field.
using LbdXidPrimitive = Result(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);

// LAPD's task.
Result daActvInit(U8 ent, U8 inst, U8 region, U8 reason);
Result daActvTskNew(Pst* pst, Buffer* mBuf);
// Posts the message's first octet as its event, with selector 1. Nothing registers it.
Result daActvTsk(U8 prior, U8 route, Buffer* mBuf);

// LAPD's entry points.
Result BdMiLbdCfgReq(Pst* pst, BdMngmt* rec);
Result BdMiLbdCntrlReq(Pst* pst, BdMngmt* rec);
Result BdMiLbdStaReq(Pst* pst, BdMngmt* rec);
Result BdMiLbdStsReq(Pst* pst, S16 action, BdMngmt* rec);
Result BdMiLbdXidReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);
Result BdMiLbdXidRsp(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);

// The stack manager's entry points.
Result SmMiLbdCfgCfm(Pst* pst, BdMngmt* rec);
Result SmMiLbdCntrlCfm(Pst* pst, BdMngmt* rec);
Result SmMiLbdStaCfm(Pst* pst, BdMngmt* rec);
Result SmMiLbdStsCfm(Pst* pst, S16 action, BdMngmt* rec);
Result SmMiLbdStaInd(Pst* pst, BdMngmt* rec);
Result SmMiLbdTrcInd(Pst* pst, BdMngmt* rec, Buffer* mBuf);
Result SmMiLbdXidInd(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);
Result SmMiLbdXidCfm(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);

// Packers. Each posts its primitive and owns the message it is given; a trace may come without one.
Result cmPkLbdCfgReq(Pst* pst, BdMngmt* rec);
Result cmPkLbdCntrlReq(Pst* pst, BdMngmt* rec);
Result cmPkLbdStaReq(Pst* pst, BdMngmt* rec);
Result cmPkLbdStsReq(Pst* pst, S16 action, BdMngmt* rec);
Result cmPkLbdXidReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);
Result cmPkLbdXidRsp(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);
Result cmPkLbdCfgCfm(Pst* pst, BdMngmt* rec);
Result cmPkLbdCntrlCfm(Pst* pst, BdMngmt* rec);
Result cmPkLbdStaCfm(Pst* pst, BdMngmt* rec);
Result cmPkLbdStsCfm(Pst* pst, S16 action, BdMngmt* rec);
Result cmPkLbdStaInd(Pst* pst, BdMngmt* rec);
Result cmPkLbdTrcInd(Pst* pst, BdMngmt* rec, Buffer* mBuf);
Result cmPkLbdXidInd(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);
Result cmPkLbdXidCfm(Pst* pst, S16 lnkNmb, U8 sapi, U8 tei, Buffer* mBuf);

// Unpackers. Each owns the message and returns its handler's result. What the message does not
// carry is 0 in the handler's record.
Result cmUnpkLbdCfgReq(LbdPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdCntrlReq(LbdPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdStaReq(LbdPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdStsReq(LbdStsPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdXidReq(LbdXidPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdXidRsp(LbdXidPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdCfgCfm(LbdPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdCntrlCfm(LbdPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdStaCfm(LbdPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdStsCfm(LbdStsPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdStaInd(LbdPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdTrcInd(LbdTrcPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdXidInd(LbdXidPrimitive* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkLbdXidCfm(LbdXidPrimitive* handler, Pst* pst, Buffer* mBuf);

}  // namespace qvl
