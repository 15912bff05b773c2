// The ports to LAPD.
#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// The two selectors between these do nothing.
bool reachesLapd(const Pst& pst) {
  return pst.selector == QVL_Q931_SEL_POSTED || pst.selector == QVL_Q931_SEL_LAPD_DIRECT;
}

template <typename Primitive, typename... Args>
Result toLapd(Primitive post, Primitive direct, Pst* pst, Args... args) {
  if (pst->selector == QVL_Q931_SEL_POSTED) return post(pst, args...);
  if (pst->selector == QVL_Q931_SEL_LAPD_DIRECT) direct(pst, args...);
  return kOk;
}

}  // namespace

Result InLiDatBndReq(Pst* pst, S16 suId, S16 lnkNmb, U8 sapi) {
  traceLine(QVL_TRACE_LOWER, "InLiDatBndReq(pst, suId=%d, lnkNmb=%d, sapi=%d)\n", suId, lnkNmb,
            sapi);
  return toLapd(cmPkDatBndReq, LdUiDatBndReq, pst, suId, lnkNmb, sapi);
}

Result InLiDatUbndReq(Pst* pst, S16 lnkNmb, U8 sapi, S16 reason) {
  traceLine(QVL_TRACE_LOWER, "InLiDatUbndReq(pst, lnkNmb=%d, sapi=%d, reason=%d)\n", lnkNmb, sapi,
            reason);
  return toLapd(cmPkDatUbndReq, LdUiDatUbndReq, pst, lnkNmb, sapi, reason);
}

Result InLiDatConReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces) {
  traceLine(QVL_TRACE_LOWER, "InLiDatConReq(pst, lnkNmb=%d, sapi=%d, ces=%d)\n", lnkNmb, sapi, ces);
  return toLapd(cmPkDatConReq, LdUiDatConReq, pst, lnkNmb, sapi, ces);
}

Result InLiDatDatReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Message message) {
  traceLine(QVL_TRACE_LOWER, "InLiDatDatReq(pst, lnkNmb=%d, sapi=%d, ces=%d, mBuf)\n", lnkNmb, sapi,
            ces);
  if (!reachesLapd(*pst)) return kOk;
  return toLapd(cmPkDatDatReq, LdUiDatDatReq, pst, lnkNmb, sapi, ces, message.release());
}

Result InLiDatUDatReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, Message message) {
  traceLine(QVL_TRACE_LOWER, "InLiDatUDatReq(pst, lnkNmb=%d, sapi=%d, ces=%d, mBuf)\n", lnkNmb,
            sapi, ces);
  if (!reachesLapd(*pst)) return kOk;
  return toLapd(cmPkDatUDatReq, LdUiDatUDatReq, pst, lnkNmb, sapi, ces, message.release());
}

Result InLiDatDiscReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 reason) {
  traceLine(QVL_TRACE_LOWER, "InLiDatDiscReq(pst, lnkNmb=%d, sapi=%d, ces=%d)\n", lnkNmb, sapi,
            ces);
  return toLapd(cmPkDatDiscReq, LdUiDatDiscReq, pst, lnkNmb, sapi, ces, reason);
}

Result InLiDatFlcReq(Pst* pst, S16 lnkNmb, U8 sapi, U8 ces, S16 action) {
  traceLine(QVL_TRACE_LOWER, "InLiDatFlcReq(pst, lnkNmb=%d, sapi=%d, ces=%d)\n", lnkNmb, sapi, ces);
  return toLapd(cmPkDatFlcReq, LdUiDatFlcReq, pst, lnkNmb, sapi, ces, action);
}

}  // namespace qvl
