// Every primitive that the layer sends leaves through one of these. The post's selector says
// whether it is packed and posted, or handed over by a direct call. Only posting can fail.
#pragma once

#include "interfaces/dat/dat.h"
#include "interfaces/int/int.h"
#include "interfaces/lin/lin.h"
#include "services/message/message.h"

namespace qvl {

// To LAPD.
Result InLiDatBndReq(Pst* pst, S16 suId, S16 lnkNmb, U8 sapi);
Result InLiDatUbndReq(Pst* pst, S16 lnkNmb, U8 sapi, S16 reason);
Result InLiDatConReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces);
Result InLiDatDatReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Message message);
Result InLiDatUDatReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Message message);
Result InLiDatUDatWdrReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Message message);
Result InLiDatDiscReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 reason);
Result InLiDatFlcReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 action);

// To the layer manager.
Result InMiLinCfgCfm(Pst* pst, InMngmt* rec);
Result InMiLinCntrlCfm(Pst* pst, InMngmt* rec);
Result InMiLinStaInd(Pst* pst, InMngmt* rec);
Result InMiLinStaCfm(Pst* pst, InMngmt* rec);
Result InMiLinStsCfm(Pst* pst, S16 action, InMngmt* rec);
Result InMiLinAcntInd(Pst* pst, InMngmt* rec);
Result InMiLinTrcInd(Pst* pst, InMngmt* rec, Message message);

// To call control.
Result InUiIntBndCfm(Pst* pst, S16 suId, U8 status);
Result InUiIntConInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, ConEvnt* conEvnt, S16 dChan,
                     U8 ces);
Result InUiIntConCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt, S16 dChan,
                     U8 ces);
Result InUiIntCnStInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, CnStEvnt* cnStEvnt,
                      U8 evntType, S16 dChan, U8 ces);
Result InUiIntDiscInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt);
Result InUiIntRelInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt);
Result InUiIntDatInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, InfoEvnt* infoEvnt);
Result InUiIntSsHlInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result InUiIntSsHlCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, SsHlEvnt* ssHlEvnt,
                      S16 action);
Result InUiIntRmRtInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action);
Result InUiIntRmRtCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, RmRtEvnt* rmRtEvnt,
                      S16 action);
Result InUiIntFlcInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result InUiIntFacInd(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, FacEvnt* facEvnt, U8 evntType,
                     S16 dChan, U8 ces);
Result InUiIntStaCfm(Pst* pst, S16 suId, U32 suInstId, U32 spInstId, StaEvnt* staEvnt);
Result InUiIntSrvInd(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result InUiIntSrvCfm(Pst* pst, S16 suId, SrvEvnt* srvEvnt, S16 dChan, U8 ces);
Result InUiIntRstCfm(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType);
Result InUiIntRstInd(Pst* pst, S16 suId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 evtType);

}  // namespace qvl
