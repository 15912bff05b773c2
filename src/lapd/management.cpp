// What the management requests share: the check of their header, and their outcome.
#include "lapd/management.h"

#include "lapd/lookup.h"
#include "lapd/ports.h"

namespace qvl::lapd {

CmStatus refuse(U16 reason, const Fault& fault, S32 value, std::source_location where) {
  logFault(fault, value, where);
  return {QVL_STATUS_REFUSED, reason};
}

bool isRequestForUs(const MngmtHdr& hdr, U8 msgType) {
  return hdr.msgType == msgType && hdr.entId.ent == bdg.ent && hdr.entId.inst == bdg.inst;
}

Pst fromUs(Pst route) {
  route.srcProcId = bdg.procId;
  route.srcEnt = bdg.ent;
  route.srcInst = bdg.inst;
  route.event = 0;
  return route;
}

Result confirm(LbdEvnt event, const Pst& requestPost, const MngmtHdr& request, Outcome outcome) {
  if (!outcome) return kFailed;
  const MngmtResponse& response = request.response;
  if (response.selector >= kLbdSelectors) {
    return logFault({4497, "[LAPD] invalid response selector value\n", ERRCLS_INT_PAR},
                    response.selector);
  }
  Pst reply = fromUs({.dstProcId = requestPost.srcProcId,
                      .dstEnt = requestPost.srcEnt,
                      .dstInst = requestPost.srcInst,
                      .prior = response.prior,
                      .route = response.route,
                      .region = response.mem.region,
                      .pool = response.mem.pool,
                      .selector = response.selector});
  reply.srcProcId = SFndProcId();
  BdMngmt record{};
  record.hdr.entId = {bdg.ent, bdg.inst};
  record.hdr.elmId.elmnt = request.elmId.elmnt;
  record.hdr.transId = request.transId;
  record.cfm = *outcome;
  reply.event = raw(event);
  (event == LbdEvnt::CfgCfm ? BdMiLbdCfgCfm : BdMiLbdCntrlCfm)(&reply, &record);
  return resultOf(*outcome);
}

BdDlcCb* holderOf(const BdDlSapCb& sap, U8 tei) {
  BdDlcCb* dlc = dlcOfTei(sap, tei);
  return dlc != nullptr && dlc->tei == tei ? dlc : nullptr;
}

}  // namespace qvl::lapd
