// The ports to LAPD.
#include "q931/core/coupling.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// Selector 1 does nothing here; a selector beyond the table does the same.
constexpr U8 kIdleSelector = QVL_Q931_SEL_REPORT_DIRECT;

// The signature of the primitive is the last argument, so that each row is typed for its own
// request.
template <typename Primitive>
using ToLapd = CouplingRow<4, kIdleSelector, Primitive>;

// Q.921's rows: posted, two selectors that do nothing, and the direct call.
constexpr struct {
  // The place in the braces is the selector: 0 posts the request, 3 calls LAPD directly. The two
  // idle entries must stay, or the direct call would move to another selector.
  ToLapd<DatBndReq> bndReq{{cmPkDatBndReq, nothing, nothing, direct<LdUiDatBndReq>}};
  ToLapd<DatUbndReq> ubndReq{{cmPkDatUbndReq, nothing, nothing, direct<LdUiDatUbndReq>}};
  ToLapd<DatConReq> conReq{{cmPkDatConReq, nothing, nothing, direct<LdUiDatConReq>}};
  ToLapd<DatDiscReq> discReq{{cmPkDatDiscReq, nothing, nothing, direct<LdUiDatDiscReq>}};
  ToLapd<DatDatReq> datReq{{cmPkDatDatReq, nothing, nothing, direct<LdUiDatDatReq>}};
  ToLapd<DatUDatReq> uDatReq{{cmPkDatUDatReq, nothing, nothing, direct<LdUiDatUDatReq>}};
  ToLapd<DatUDatWdrReq> uDatWdrReq{
      {cmPkDatUDatWdrReq, nothing, nothing, direct<LdUiDatUDatWdrReq>}};
  ToLapd<DatFlcReq> flcReq{{cmPkDatFlcReq, nothing, nothing, direct<LdUiDatFlcReq>}};
} InLiDatPrimTbl;

}  // namespace

// Of these requests only the bind carries suId, ahead of the link number; the others begin with
// lnkNmb.
Result InLiDatBndReq(Pst* pst, S16 suId, S16 lnkNmb, U8 sapi) {
  traceLine(QVL_TRACE_LOWER, "InLiDatBndReq(pst, suId=%d, lnkNmb=%d, sapi=%d)\n", suId, lnkNmb,
            sapi);
  return InLiDatPrimTbl.bndReq(pst, suId, lnkNmb, sapi);
}

// Like the bind, this names no CES: it concerns the SAPI on the link, while the requests below
// pick out one connection.
Result InLiDatUbndReq(Pst* pst, S16 lnkNmb, U8 sapi, S16 reason) {
  traceLine(QVL_TRACE_LOWER, "InLiDatUbndReq(pst, lnkNmb=%d, sapi=%d, reason=%d)\n", lnkNmb, sapi,
            reason);
  return InLiDatPrimTbl.ubndReq(pst, lnkNmb, sapi, reason);
}

Result InLiDatConReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces) {
  traceLine(QVL_TRACE_LOWER, "InLiDatConReq(pst, lnkNmb=%d, sapi=%d, ces=%d)\n", lnkNmb, sapi, ces);
  return InLiDatPrimTbl.conReq(pst, lnkNmb, sapi, ces);
}

Result InLiDatDatReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Message message) {
  // Testing first spares the call and its arguments for each message while the trace is off.
  if (isTraced(QVL_TRACE_LOWER)) {
    traceLine(QVL_TRACE_LOWER, "InLiDatDatReq(pst, lnkNmb=%d, sapi=%d, ces=%d, mBuf)\n", lnkNmb,
              sapi, ces);
  }
  // The port owns the message until this point. release() gives up the raw buffer, so nothing here
  // frees it afterwards, whatever the result.
  return InLiDatPrimTbl.datReq(pst, lnkNmb, sapi, ces, message.release());
}

// Taking the message by value obliges the caller to move its buffer in, and it must not use the
// buffer again.
Result InLiDatUDatReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Message message) {
  traceLine(QVL_TRACE_LOWER, "InLiDatUDatReq(pst, lnkNmb=%d, sapi=%d, ces=%d, mBuf)\n", lnkNmb,
            sapi, ces);
  return InLiDatPrimTbl.uDatReq(pst, lnkNmb, sapi, ces, message.release());
}

Result InLiDatUDatWdrReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Message message) {
  traceLine(QVL_TRACE_LOWER, "InLiDatUDatWdrReq(pst, lnkNmb=%d, sapi=%d, ces=%d, mBuf)\n", lnkNmb,
            sapi, ces);
  // The buffer is handed over in the same way as for the other two data requests, after the trace
  // line.
  return InLiDatPrimTbl.uDatWdrReq(pst, lnkNmb, sapi, ces, message.release());
}

// The reason goes to LAPD but is not part of the trace line.
Result InLiDatDiscReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 reason) {
  traceLine(QVL_TRACE_LOWER, "InLiDatDiscReq(pst, lnkNmb=%d, sapi=%d, ces=%d)\n", lnkNmb, sapi,
            ces);
  return InLiDatPrimTbl.discReq(pst, lnkNmb, sapi, ces, reason);
}

// Here too the trace names the connection alone, without the action that is asked for.
Result InLiDatFlcReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 action) {
  traceLine(QVL_TRACE_LOWER, "InLiDatFlcReq(pst, lnkNmb=%d, sapi=%d, ces=%d)\n", lnkNmb, sapi, ces);
  return InLiDatPrimTbl.flcReq(pst, lnkNmb, sapi, ces, action);
}

}  // namespace qvl
