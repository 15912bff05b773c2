// LAPD's task: its initialisation, and the dispatch of what is posted to it.
#include "interfaces/dat/dat.h"
#include "interfaces/lbd/lbd.h"
#include "interfaces/mac/mac.h"
#include "lapd/lifetime.h"
#include "lapd/lower_interface.h"
#include "lapd/ports.h"
#include "services/message/bytes.h"
#include "services/system.h"

namespace qvl {

using namespace lapd;

namespace {

Result refusePost(Buffer* mBuf, const Fault& fault, S32 value) {
  const Message refused(mBuf);
  return logFault(fault, value);
}

Result dispatch(Pst* pst, Buffer* mBuf) {
  if (pst->prior > QVL_PRIORITY_3) {
    return refusePost(mBuf, {4496, "[LAPD] daActvTskNew(): invalid task priority\n"}, pst->prior);
  }
  if (pst->selector >= kLbdSelectors) {
    return refusePost(mBuf, {4498, "[LAPD] daActvTskNew(): invalid selector value\n"},
                      pst->selector);
  }
  switch (pst->event) {
    case raw(MacEvnt::BndCfm): return cmUnpkMacBndCfm(LdLiMacBndCfm, pst, mBuf);
    case raw(MacEvnt::ConCfm): return cmUnpkMacConCfm(LdLiMacConCfm, pst, mBuf);
    case raw(MacEvnt::DiscCfm): return cmUnpkMacDiscCfm(LdLiMacDiscCfm, pst, mBuf);
    case raw(MacEvnt::DiscInd): return cmUnpkMacDiscInd(LdLiMacDiscInd, pst, mBuf);
    // Each frame and each confirm: the activation's guard holds the stack lock for them already.
    case raw(MacEvnt::DatCfm): return cmUnpkMacDatCfm(frameConfirmed, pst, mBuf);
    case raw(MacEvnt::DatInd): return cmUnpkMacDatInd(frameReceived, pst, mBuf);
    case raw(MacEvnt::FlcInd): return cmUnpkMacFlcInd(LdLiMacFlcInd, pst, mBuf);
    case raw(MacEvnt::StaCfm): return cmUnpkMacStaCfm(LdLiMacStaCfm, pst, mBuf);
    case raw(MacEvnt::StaInd): return cmUnpkMacStaInd(LdLiMacStaInd, pst, mBuf);

    case raw(DatEvnt::BndReq): return cmUnpkDatBndReq(LdUiDatBndReq, pst, mBuf);
    case raw(DatEvnt::UbndReq): return cmUnpkDatUbndReq(LdUiDatUbndReq, pst, mBuf);
    case raw(DatEvnt::ConReq): return cmUnpkDatConReq(LdUiDatConReq, pst, mBuf);
    case raw(DatEvnt::DiscReq): return cmUnpkDatDiscReq(LdUiDatDiscReq, pst, mBuf);
    case raw(DatEvnt::DatReq): return cmUnpkDatDatReq(LdUiDatDatReq, pst, mBuf);
    case raw(DatEvnt::UDatReq): return cmUnpkDatUDatReq(LdUiDatUDatReq, pst, mBuf);
    case raw(DatEvnt::UDatWdrReq): return cmUnpkDatUDatWdrReq(LdUiDatUDatWdrReq, pst, mBuf);
    case raw(DatEvnt::FlcReq): return cmUnpkDatFlcReq(LdUiDatFlcReq, pst, mBuf);
    case raw(DatEvnt::RstReq): return cmUnpkDatRstReq(LdUiDatRstReq, pst, mBuf);
    case raw(DatEvnt::StaReq): return cmUnpkDatStaReq(LdUiDatStaReq, pst, mBuf);

    case raw(LbdEvnt::CfgReq): return cmUnpkLbdCfgReq(BdMiLbdCfgReq, pst, mBuf);
    case raw(LbdEvnt::StaReq): return cmUnpkLbdStaReq(BdMiLbdStaReq, pst, mBuf);
    case raw(LbdEvnt::StsReq): return cmUnpkLbdStsReq(BdMiLbdStsReq, pst, mBuf);
    case raw(LbdEvnt::CntrlReq): return cmUnpkLbdCntrlReq(BdMiLbdCntrlReq, pst, mBuf);
    case raw(LbdEvnt::XidReq): return cmUnpkLbdXidReq(BdMiLbdXidReq, pst, mBuf);
    case raw(LbdEvnt::XidRsp): return cmUnpkLbdXidRsp(BdMiLbdXidRsp, pst, mBuf);

    default:
      return refusePost(mBuf, {4499, "[LAPD] daActvTskNew(): invalid event value\n"}, pst->event);
  }
}

}  // namespace

Result daActvInit(U8 ent, U8 inst, U8 region, U8 reason) {
  bdg = {};
  bdg.ent = ent;
  bdg.inst = inst;
  bdg.region = region;
  bdg.reason = reason;
  bdg.procId = SFndProcId();
  bdg.ustaEnabled = true;
  return kOk;
}

Result daActvTskNew(Pst* pst, Buffer* mBuf) {
  const EntryGuard entry;
  const Result result = dispatch(pst, mBuf);
  SExitTsk();
  return result;
}

// The older entry, for a message that carries its event in its first octet. Until the general
// configuration only a configuration request gets through.
Result daActvTsk(U8 prior, U8 route, Buffer* mBuf) {
  Message message(mBuf);
  U8 event = 0;
  if (!message || SRemPreMsg(&event, message.get()) != kOk) {
    return logFault({4495, "[LAPD] daActvTsk() failed\n"});
  }
  if (!bdg.genCfgDone && event != raw(LbdEvnt::CfgReq)) return kOk;
  Pst post{.dstProcId = bdg.procId,
           .srcProcId = bdg.procId,
           .dstEnt = bdg.ent,
           .dstInst = bdg.inst,
           .srcEnt = bdg.ent,
           .srcInst = bdg.inst,
           .prior = prior,
           .route = route,
           .event = event,
           .region = bdg.region,
           .pool = bdg.pool,
           .selector = QVL_Q921_SEL_MNGMT_DIRECT};
  return daActvTskNew(&post, message.release());
}

}  // namespace qvl
