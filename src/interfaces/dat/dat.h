// The DAT interface between Q.931, which makes the requests, and LAPD.
// An `mBuf` argument holds one layer-3 message, and passes to the callee.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/post.h"

namespace qvl {

// The post's event code.
enum class DatEvnt : U8 {
  BndReq = 26,
  UbndReq = 27,
  ConReq = 28,
  ConCfm = 29,
  ConInd = 30,
  DiscReq = 31,
  DiscInd = 58,
  DiscCfm = 59,
  DatReq = 60,
  DatInd = 61,
  UDatReq = 62,
  UDatInd = 63,
  DatCfm = 74,
  FlcReq = 75,
  FlcInd = 76,
  RstReq = 77,
  RstInd = 78,
  BndCfm = 79,
  StaReq = 96,
  StaCfm = 97,
  UDatWdrReq = 98,
};

// The `action` of the flow-control primitives.
enum class DatFlcAction : S16 { Stop = 0, Start = 1 };

// The `action` of the status primitives.
enum class DatStaAction : S16 { ReportFlow = 7, Flush = 8 };

// The `reason` of a release request. Refuse: the link is disabled or deleted, and the peer may not
// establish it until layer 3 asks for it again. RefuseOnceSent: the same, once the I frames that
// the window still holds back have been sent, so that layer 3's last messages, such as the clearing
// of the link's calls, go out before the DISC; Q.921's release discards them with the queue.
// RefuseOnceReleased: nothing is released now, for the link still carries layer 3's last calls,
// but once the peer or the line releases it the peer is refused as after Refuse; a release that
// layer 3 asks for later takes its own reason.
enum class DatRelReqReason : S16 {
  Normal = 0,
  Refuse = 3,
  RefuseOnceSent = 4,
  RefuseOnceReleased = 5
};

// The `reason` of a release indication.
enum class BdRelReason : S16 { Shutdown = 0, TeiDropped = 1, Congestion = 5, Other = 9 };

// The `reason` of a reset indication: who re-established the link.
enum class DatRstReason : S16 { Peer = 0, Own = 1 };

// The `status` of the bind confirm; any other value is a refusal.
constexpr U8 kDatBound = 1;

// The `ces` of the broadcast connection.
constexpr U8 kBroadcastCes = 127;

// A primitive's packer and its receiver have the same type.
using DatBndReq = Result(Pst* pst, S16 suId, S16 lnkNmb, U8 sapi);
using DatUbndReq = Result(Pst* pst, S16 lnkNmb, U8 sapi, S16 reason);
using DatConReq = Result(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces);
using DatDiscReq = Result(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 reason);
using DatDatReq = Result(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf);
using DatUDatReq = Result(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf);
// Withdraws the unit data that still waits on the connection and begins with the octets of `mBuf`,
// such as the SETUP of a call that has ended while the line was down.
using DatUDatWdrReq = Result(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Buffer* mBuf);
using DatFlcReq = Result(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 action);
using DatRstReq = Result(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 reason);
using DatStaReq = Result(Pst* pst, S16 suId, S16 lnkNmb, U8 sapi, U8 ces, S16 action);
using DatBndCfm = Result(Pst* pst, S16 suId, U8 status);
using DatConCfm = Result(Pst* pst, S16 suId, U8 ces);
using DatConInd = Result(Pst* pst, S16 suId, U8 ces);
using DatDiscInd = Result(Pst* pst, S16 suId, U8 ces, S16 reason);
using DatDiscCfm = Result(Pst* pst, S16 suId, U8 ces);
using DatDatInd = Result(Pst* pst, S16 suId, U8 ces, Buffer* mBuf);
using DatUDatInd = Result(Pst* pst, S16 suId, U8 ces, Buffer* mBuf);
using DatDatCfm = Result(Pst* pst, S16 suId, U8 ces, Buffer* mBuf);
using DatFlcInd = Result(Pst* pst, S16 suId, U8 ces, S16 action);
using DatRstInd = Result(Pst* pst, S16 suId, U8 ces, S16 reason);
using DatStaCfm = Result(Pst* pst, S16 suId, U8 ces, S16 action, U32 status);

// The packers write the event code into the post, and return the result of posting.
DatBndReq cmPkDatBndReq;
DatUbndReq cmPkDatUbndReq;
DatConReq cmPkDatConReq;
DatDiscReq cmPkDatDiscReq;
DatDatReq cmPkDatDatReq;
DatUDatReq cmPkDatUDatReq;
DatUDatWdrReq cmPkDatUDatWdrReq;
DatFlcReq cmPkDatFlcReq;
DatRstReq cmPkDatRstReq;
DatStaReq cmPkDatStaReq;
DatBndCfm cmPkDatBndCfm;
DatConCfm cmPkDatConCfm;
DatConInd cmPkDatConInd;
DatDiscInd cmPkDatDiscInd;
DatDiscCfm cmPkDatDiscCfm;
DatDatInd cmPkDatDatInd;
DatUDatInd cmPkDatUDatInd;
DatDatCfm cmPkDatDatCfm;
DatFlcInd cmPkDatFlcInd;
DatRstInd cmPkDatRstInd;
DatStaCfm cmPkDatStaCfm;

// The unpackers return kOk once they have called the handler, whatever it returned.
Result cmUnpkDatBndReq(DatBndReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatUbndReq(DatUbndReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatConReq(DatConReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatDiscReq(DatDiscReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatDatReq(DatDatReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatUDatReq(DatUDatReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatUDatWdrReq(DatUDatWdrReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatFlcReq(DatFlcReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatRstReq(DatRstReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatStaReq(DatStaReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatBndCfm(DatBndCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatConCfm(DatConCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatConInd(DatConInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatDiscInd(DatDiscInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatDiscCfm(DatDiscCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatDatInd(DatDatInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatUDatInd(DatUDatInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatDatCfm(DatDatCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatFlcInd(DatFlcInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatRstInd(DatRstInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkDatStaCfm(DatStaCfm* handler, Pst* pst, Buffer* mBuf);

// LAPD's entry points.
DatBndReq LdUiDatBndReq;
DatUbndReq LdUiDatUbndReq;
DatConReq LdUiDatConReq;
DatDiscReq LdUiDatDiscReq;
DatDatReq LdUiDatDatReq;
DatUDatReq LdUiDatUDatReq;
DatUDatWdrReq LdUiDatUDatWdrReq;
DatFlcReq LdUiDatFlcReq;
DatRstReq LdUiDatRstReq;
DatStaReq LdUiDatStaReq;

// Q.931's entry points. It takes no status confirm.
DatBndCfm InLiDatBndCfm;
DatConCfm InLiDatConCfm;
DatConInd InLiDatConInd;
DatDiscInd InLiDatDiscInd;
DatDiscCfm InLiDatDiscCfm;
DatDatInd InLiDatDatInd;
DatUDatInd InLiDatUDatInd;
DatDatCfm InLiDatDatCfm;
DatFlcInd InLiDatFlcInd;
DatRstInd InLiDatRstInd;

}  // namespace qvl
