// The interface between call control and Q.931: event codes, entry points, packers and unpackers.
//
// `spId` is Q.931's upper SAP and `suId` call control's. `suInstId` and `spInstId` are the numbers
// by which call control and Q.931 know a call. `dChan` is the signalling interface and `ces` a data
// link on it. An event structure stays its sender's, though a receiver may change it.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/call_control.h"
#include "qvl_isdn/causes.h"
#include "qvl_isdn/element_values.h"
#include "qvl_isdn/events.h"
#include "qvl_isdn/post.h"

namespace qvl {

enum class IntEvnt : U8 {
  BndReq = 4,
  UbndReq = 8,
  ConReq = 12,
  ConRsp = 15,
  CnStReq = 88,
  SetupComp = 115,
  DiscReq = 16,
  RelReq = 92,
  DatReq = 20,
  SsHlReq = 96,
  SsHlRsp = 99,
  RmRtReq = 100,
  RmRtRsp = 103,
  FlcReq = 40,
  FacReq = 104,
  StaReq = 108,
  SrvReq = 112,
  RstReq = 44,
  BndCfm = 116,
  ConInd = 14,
  ConCfm = 13,
  CnStInd = 90,
  DiscInd = 18,
  RelInd = 94,
  DatInd = 22,
  SsHlInd = 98,
  SsHlCfm = 97,
  RmRtInd = 102,
  RmRtCfm = 101,
  FlcInd = 42,
  FacInd = 106,
  StaCfm = 109,
  SrvInd = 114,
  SrvCfm = 113,
  RstCfm = 45,
  RstInd = 46,
};

// The `status` of a bind confirm.
constexpr U8 kIntBound = 1;

// Q.931's entry points.
Result InUiIntBndReq(Pst* pst, S16 suId, S16 spId);
Result InUiIntUbndReq(Pst* pst, S16 spId, S16 reason);
Result InUiIntConReq(Pst* pst, S16 spId, U32 suInstId, ConEvnt* conEvnt, S16 dChan, U8 ces);
Result InUiIntConRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces);
Result InUiIntCnStReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces);
Result InUiIntSetupComp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                        S16 dChan, U8 ces);
Result InUiIntDiscReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt);
Result InUiIntRelReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt);
Result InUiIntDatReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt);
Result InUiIntSsHlReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result InUiIntSsHlRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result InUiIntRmRtReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action, S16 dChan, U8 ces);
Result InUiIntRmRtRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action);
Result InUiIntFlcReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result InUiIntFacReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces);
Result InUiIntStaReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt, U8 evntType);
Result InUiIntSrvReq(Pst* pst, S16 spId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result InUiIntRstReq(Pst* pst, S16 spId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 reqType);

// Call control's entry points.
Result CcLiIntBndCfm(Pst* pst, S16 suId, U8 status);
Result CcLiIntConInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, ConEvnt* conEvnt, S16 dChan,
                     U8 ces);
Result CcLiIntConCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces);
Result CcLiIntCnStInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces);
Result CcLiIntDiscInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt);
Result CcLiIntRelInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt);
Result CcLiIntDatInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt);
Result CcLiIntSsHlInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result CcLiIntSsHlCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result CcLiIntRmRtInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action);
Result CcLiIntRmRtCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action);
Result CcLiIntFlcInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result CcLiIntFacInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces);
Result CcLiIntStaCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result CcLiIntSrvInd(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result CcLiIntSrvCfm(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result CcLiIntRstCfm(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType);
Result CcLiIntRstInd(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType);

// A packer copies its arguments into a message, sets `pst->event` and posts the message. It
// returns the result of the step that failed, or that of SPostTsk.
Result cmPkIntBndReq(Pst* pst, S16 suId, S16 spId);
Result cmPkIntUbndReq(Pst* pst, S16 spId, S16 reason);
Result cmPkIntConReq(Pst* pst, S16 spId, U32 suInstId, ConEvnt* conEvnt, S16 dChan, U8 ces);
Result cmPkIntConRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces);
Result cmPkIntCnStReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces);
Result cmPkIntSetupComp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                        S16 dChan, U8 ces);
Result cmPkIntDiscReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt);
Result cmPkIntRelReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt);
Result cmPkIntDatReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt);
Result cmPkIntSsHlReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result cmPkIntSsHlRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result cmPkIntRmRtReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action, S16 dChan, U8 ces);
Result cmPkIntRmRtRsp(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action);
Result cmPkIntFlcReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result cmPkIntFacReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces);
Result cmPkIntStaReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt, U8 evntType);
Result cmPkIntSrvReq(Pst* pst, S16 spId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result cmPkIntRstReq(Pst* pst, S16 spId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 reqType);
// A check returns what the packer would for a request that Q.931 is given directly, and reports
// it the same way, but packs and posts nothing.
Result cmChkIntConReq(const Pst* pst, S16 spId, U32 suInstId, ConEvnt* conEvnt, S16 dChan, U8 ces);
Result cmChkIntConRsp(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      S16 dChan, U8 ces);
Result cmChkIntCnStReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                       U8 evntType, S16 dChan, U8 ces);
Result cmChkIntSetupComp(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                         S16 dChan, U8 ces);
Result cmChkIntDiscReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt);
Result cmChkIntRelReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt);
Result cmChkIntDatReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt);
Result cmChkIntSsHlReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                       S16 action);
Result cmChkIntSsHlRsp(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                       S16 action);
Result cmChkIntRmRtReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                       S16 action, S16 dChan, U8 ces);
Result cmChkIntRmRtRsp(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                       S16 action);
Result cmChkIntFlcReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result cmChkIntFacReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt,
                      U8 evntType, S16 dChan, U8 ces);
Result cmChkIntStaReq(const Pst* pst, S16 spId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt,
                      U8 evntType);
Result cmChkIntSrvReq(const Pst* pst, S16 spId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result cmChkIntRstReq(const Pst* pst, S16 spId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 reqType);
Result cmPkIntBndCfm(Pst* pst, S16 suId, U8 status);
Result cmPkIntConInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, ConEvnt* conEvnt, S16 dChan,
                     U8 ces);
Result cmPkIntConCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces);
Result cmPkIntCnStInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces);
Result cmPkIntDiscInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt);
Result cmPkIntRelInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt);
Result cmPkIntDatInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt);
Result cmPkIntSsHlInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result cmPkIntSsHlCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result cmPkIntRmRtInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action);
Result cmPkIntRmRtCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action);
Result cmPkIntFlcInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result cmPkIntFacInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces);
Result cmPkIntStaCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result cmPkIntSrvInd(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result cmPkIntSrvCfm(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result cmPkIntRstCfm(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType);
Result cmPkIntRstInd(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType);

// The type of each primitive's entry point, and so of its handler.
using IntBndReq = decltype(InUiIntBndReq);
using IntUbndReq = decltype(InUiIntUbndReq);
using IntConReq = decltype(InUiIntConReq);
using IntConRsp = decltype(InUiIntConRsp);
using IntCnStReq = decltype(InUiIntCnStReq);
using IntSetupComp = decltype(InUiIntSetupComp);
using IntDiscReq = decltype(InUiIntDiscReq);
using IntRelReq = decltype(InUiIntRelReq);
using IntDatReq = decltype(InUiIntDatReq);
using IntSsHlReq = decltype(InUiIntSsHlReq);
using IntSsHlRsp = decltype(InUiIntSsHlRsp);
using IntRmRtReq = decltype(InUiIntRmRtReq);
using IntRmRtRsp = decltype(InUiIntRmRtRsp);
using IntFlcReq = decltype(InUiIntFlcReq);
using IntFacReq = decltype(InUiIntFacReq);
using IntStaReq = decltype(InUiIntStaReq);
using IntSrvReq = decltype(InUiIntSrvReq);
using IntRstReq = decltype(InUiIntRstReq);
using IntBndCfm = decltype(CcLiIntBndCfm);
using IntConInd = decltype(CcLiIntConInd);
using IntConCfm = decltype(CcLiIntConCfm);
using IntCnStInd = decltype(CcLiIntCnStInd);
using IntDiscInd = decltype(CcLiIntDiscInd);
using IntRelInd = decltype(CcLiIntRelInd);
using IntDatInd = decltype(CcLiIntDatInd);
using IntSsHlInd = decltype(CcLiIntSsHlInd);
using IntSsHlCfm = decltype(CcLiIntSsHlCfm);
using IntRmRtInd = decltype(CcLiIntRmRtInd);
using IntRmRtCfm = decltype(CcLiIntRmRtCfm);
using IntFlcInd = decltype(CcLiIntFlcInd);
using IntFacInd = decltype(CcLiIntFacInd);
using IntStaCfm = decltype(CcLiIntStaCfm);
using IntSrvInd = decltype(CcLiIntSrvInd);
using IntSrvCfm = decltype(CcLiIntSrvCfm);
using IntRstCfm = decltype(CcLiIntRstCfm);
using IntRstInd = decltype(CcLiIntRstInd);

// An unpacker frees the message and, if all of it could be read, calls the handler with a copy of
// the event structure. There is none for FlcInd, which call control drops when it is posted.
Result cmUnpkIntBndReq(IntBndReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntUbndReq(IntUbndReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntConReq(IntConReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntConRsp(IntConRsp* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntCnStReq(IntCnStReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntSetupComp(IntSetupComp* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntDiscReq(IntDiscReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRelReq(IntRelReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntDatReq(IntDatReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntSsHlReq(IntSsHlReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntSsHlRsp(IntSsHlRsp* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRmRtReq(IntRmRtReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRmRtRsp(IntRmRtRsp* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntFlcReq(IntFlcReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntFacReq(IntFacReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntStaReq(IntStaReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntSrvReq(IntSrvReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRstReq(IntRstReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntBndCfm(IntBndCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntConInd(IntConInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntConCfm(IntConCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntCnStInd(IntCnStInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntDiscInd(IntDiscInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRelInd(IntRelInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntDatInd(IntDatInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntSsHlInd(IntSsHlInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntSsHlCfm(IntSsHlCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRmRtInd(IntRmRtInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRmRtCfm(IntRmRtCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntFacInd(IntFacInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntStaCfm(IntStaCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntSrvInd(IntSrvInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntSrvCfm(IntSrvCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRstCfm(IntRstCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkIntRstInd(IntRstInd* handler, Pst* pst, Buffer* mBuf);

}  // namespace qvl
