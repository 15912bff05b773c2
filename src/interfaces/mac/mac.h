// The MAC interface between LAPD, which makes the requests, and the physical layer. It is always
// posted. `spId` and `suId` are both the link's number. An `mBuf` argument holds one frame and
// passes to the callee; that of the data confirm may be null.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/post.h"

namespace qvl {

// The post's event code.
enum class MacEvnt : U8 {
  BndReq = 4,
  BndCfm = 5,
  UbndReq = 8,
  ConReq = 12,
  ConCfm = 13,
  DiscReq = 16,
  DiscCfm = 17,
  DiscInd = 18,
  DatReq = 20,
  DatCfm = 21,
  DatInd = 22,
  FlcInd = 42,
  RstReq = 44,
  RstCfm = 45,
  RstInd = 46,
  StaReq = 120,
  StaCfm = 121,
  StaInd = 122,
};

// The `status` of the bind confirm; any other value is a refusal.
constexpr U8 kMacBound = 1;

// The `status` of the data confirm and of the status indication.
enum class L1MacStaCode : S16 {
  Sent = 0,         // data confirm
  NotSent = 3,      // data confirm: the line is down, or the host refused the frame
  FrameError = 2,   // status indication: a received frame was dropped
  FrameNotice = 3,  // status indication: a received frame was flagged, and is delivered
  CopyFailed = 5,   // both: the frame could not be moved out of or into a message
};

// The `reason` of the disconnect indication.
enum class L1DiscReason : S16 { Requested = 1, LineDown = 8 };

// Parameters of the connect request, which no receiver reads. They do not travel in LAPD's
// requests: the receiver then gets null.
struct MacConParm {
  U8 conParm1;
  U8 conParm2;
  U8 conParm3;
  U8 conParm4;
  U16 conParm5;
};

// A primitive's packer and its receiver have the same type.
using MacBndReq = Result(Pst* pst, S16 suId, S16 spId);
using MacUbndReq = Result(Pst* pst, S16 spId, S16 reason);
using MacConReq = Result(Pst* pst, S16 spId, MacConParm* parm);
using MacDiscReq = Result(Pst* pst, S16 spId, S16 reason);
using MacRstReq = Result(Pst* pst, S16 spId, S16 reason);
using MacDatReq = Result(Pst* pst, S16 spId, Buffer* mBuf);
using MacStaReq = Result(Pst* pst, S16 spId, S16 value);
using MacBndCfm = Result(Pst* pst, S16 suId, U8 status);
using MacConCfm = Result(Pst* pst, S16 suId);
using MacDiscInd = Result(Pst* pst, S16 suId, S16 reason);
using MacDiscCfm = Result(Pst* pst, S16 suId, S16 reason);
using MacRstInd = Result(Pst* pst, S16 suId, S16 reason);
using MacRstCfm = Result(Pst* pst, S16 suId, S16 value);
using MacDatInd = Result(Pst* pst, S16 suId, Buffer* mBuf);
using MacDatCfm = Result(Pst* pst, S16 suId, Buffer* mBuf, S16 status, U16 frmCnt);
using MacStaInd = Result(Pst* pst, S16 suId, S16 status);
using MacStaCfm = Result(Pst* pst, S16 suId, S16 status);
using MacFlcInd = Result(Pst* pst, S16 suId, S16 status);

// The packers write the event code into the post, and return the result of posting.
MacBndReq cmPkMacBndReq;
MacUbndReq cmPkMacUbndReq;
MacConReq cmPkMacConReq;
MacDiscReq cmPkMacDiscReq;
MacRstReq cmPkMacRstReq;
MacDatReq cmPkMacDatReq;
MacStaReq cmPkMacStaReq;
MacBndCfm cmPkMacBndCfm;
MacConCfm cmPkMacConCfm;
MacDiscInd cmPkMacDiscInd;
MacDiscCfm cmPkMacDiscCfm;
MacRstInd cmPkMacRstInd;
MacRstCfm cmPkMacRstCfm;
MacDatInd cmPkMacDatInd;
MacDatCfm cmPkMacDatCfm;
MacStaInd cmPkMacStaInd;
MacStaCfm cmPkMacStaCfm;
MacFlcInd cmPkMacFlcInd;

// The unpackers return the handler's result.
Result cmUnpkMacBndReq(MacBndReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacUbndReq(MacUbndReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacConReq(MacConReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacDiscReq(MacDiscReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacRstReq(MacRstReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacDatReq(MacDatReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacStaReq(MacStaReq* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacBndCfm(MacBndCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacConCfm(MacConCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacDiscInd(MacDiscInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacDiscCfm(MacDiscCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacRstInd(MacRstInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacRstCfm(MacRstCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacDatInd(MacDatInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacDatCfm(MacDatCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacStaInd(MacStaInd* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacStaCfm(MacStaCfm* handler, Pst* pst, Buffer* mBuf);
Result cmUnpkMacFlcInd(MacFlcInd* handler, Pst* pst, Buffer* mBuf);

// The physical layer's entry points.
MacBndReq L1UiMacBndReq;
MacUbndReq L1UiMacUbndReq;
MacConReq L1UiMacConReq;
MacDiscReq L1UiMacDiscReq;
MacRstReq L1UiMacRstReq;
MacDatReq L1UiMacDatReq;
MacStaReq L1UiMacStaReq;

// LAPD's entry points. Nothing dispatches the last two.
MacBndCfm LdLiMacBndCfm;
MacConCfm LdLiMacConCfm;
MacDiscInd LdLiMacDiscInd;
MacDiscCfm LdLiMacDiscCfm;
MacDatInd LdLiMacDatInd;
MacDatCfm LdLiMacDatCfm;
MacStaInd LdLiMacStaInd;
MacStaCfm LdLiMacStaCfm;
MacFlcInd LdLiMacFlcInd;
MacRstInd LdLiMacRstInd;
Result LdLiMacConInd(Pst* pst, S16 suId);

}  // namespace qvl
