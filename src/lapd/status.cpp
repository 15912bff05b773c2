// Status and statistics requests. Each is answered in its own record, on the layer manager's post.
#include <algorithm>
#include <limits>

#include "interfaces/lbd/lbd.h"
#include "lapd/lifetime.h"
#include "lapd/lookup.h"
#include "lapd/management.h"
#include "lapd/ports.h"
#include "lapd/statistics.h"

namespace qvl {

using namespace lapd;

namespace {

constexpr SystemId kSystemId{3, 4, 0, 13, "QVL-LAPD"};

template <typename Table>
S16 countBlocks(const Table& table) {
  return static_cast<S16>(
      std::ranges::count_if(table, [](auto* block) { return block != nullptr; }));
}

BdStaInfo statusOf(const BdPhyLnkCb& link) {
  return {.state = raw(link.state),
          .outFrms = static_cast<U8>(std::min<U32>(link.macFrmCnt, std::numeric_limits<U8>::max())),
          .txErrCnt = static_cast<S16>(link.macFailCnt),
          .busy = link.memBusy,
          .nmbSaps = countBlocks(link.saps)};
}

BdStaInfo statusOf(const BdDlSapCb& sap) {
  const std::size_t counted = sap.nmbCes() == 1 ? 1 : kGroupTei - sap.lnk->lowDynTei;
  return {.state = raw(sap.state), .nmbConn = countBlocks(sap.teiTbl.first(counted))};
}

BdStaInfo statusOf(const BdDlcCb& dlc) {
  return {.busy = dlc.ownBusy,
          .peerBusy = dlc.peerBusy,
          .vs = dlc.vs,
          .vr = dlc.vr,
          .dlcState = raw(dlc.state),
          .txBusy = dlc.flcStop,
          .retryCnt = static_cast<S16>(dlc.rc),
          .txQLen = dlc.txCnt()};
}

CmStatus fillSapOrDlcStatus(const BdPhyLnkCb& link, bool ofDlc, BdSta& sta) {
  if (!slotOf(sta.sapi)) {
    return refuse(QVL_Q921_REASON_INVALID_SAPI,
                  ofDlc ? Fault{4301, "BdMiLbdStaReq(): data link SAP could not found\n"}
                        : Fault{4299, "BdMiLbdStaReq(): data link sap could not be found\n"},
                  sta.sapi);
  }
  const BdDlSapCb* sap = bdGetSap(link, sta.sapi);
  if (sap == nullptr) return refuse(QVL_REASON_INVALID_SAP, kSilent);
  if (!ofDlc) {
    sta.status.info = statusOf(*sap);
    return kDone;
  }
  if (sta.tei > kGroupTei) {
    return refuse(QVL_Q921_REASON_INVALID_TEI, {4303, "BdMiLbdStaReq(): invalid TEI value\n"},
                  sta.tei);
  }
  const BdDlcCb* dlc = holderOf(*sap, sta.tei);
  if (dlc == nullptr) return refuse(QVL_Q921_REASON_NO_CONNECTION, kSilent);
  sta.status.info = statusOf(*dlc);
  return kDone;
}

CmStatus fillStatus(const MngmtHdr& hdr, BdSta& sta) {
  if (!isRequestForUs(hdr, QVL_MNGMT_STATUS) || !isLinkNumber(sta.lnkNmb)) {
    return refuse(QVL_REASON_INVALID_VALUE,
                  {4297, "BdMiLbdStaReq(): invalid management structure\n", ERRCLS_INT_PAR});
  }
  const BdPhyLnkCb* link = linkOf(sta.lnkNmb);
  if (link == nullptr) {
    return refuse(QVL_REASON_INVALID_SAP,
                  {4298, "BdMiLbdStaReq(): invalid physical link control block\n"}, sta.lnkNmb);
  }
  switch (const S16 element = hdr.elmId.elmnt) {
    case QVL_ELMNT_PHY_LINK: sta.status.info = statusOf(*link); return kDone;
    case QVL_ELMNT_SYSTEM_ID: sta.status.sysId = kSystemId; return kDone;
    case QVL_ELMNT_DLSAP:
    case QVL_ELMNT_DLC: return fillSapOrDlcStatus(*link, element == QVL_ELMNT_DLC, sta);
    default:
      return refuse(
          QVL_REASON_INVALID_ELEMENT,
          {4305, "BdMiLbdStaReq(): status request cannot be honored-invalid element type\n"},
          element);
  }
}

CmStatus fillStatistics(const MngmtHdr& hdr, S16 action, BdSts& sts) {
  if (!isRequestForUs(hdr, QVL_MNGMT_STATISTICS) || !isLinkNumber(sts.lnkNmb)) {
    return refuse(QVL_REASON_INVALID_VALUE,
                  {4308, "BdMiLbdStsReq(): invalid management structure\n", ERRCLS_INT_PAR});
  }
  if (hdr.elmId.elmnt != QVL_ELMNT_PHY_LINK) {
    return refuse(
        QVL_REASON_INVALID_ELEMENT,
        {4311,
         "BdMiLbdStsReq(): statistics request cannot be honored-invalid statistics request\n"},
        hdr.elmId.elmnt);
  }
  BdPhyLnkCb* link = linkOf(sts.lnkNmb);
  if (link == nullptr) {
    return refuse(QVL_REASON_INVALID_SAP,
                  {4309, "BdMiLbdStsReq(): invalid physical link control block\n"}, sts.lnkNmb);
  }
  std::ranges::transform(link->sts, sts.cnt, [](U32 count) { return static_cast<S32>(count); });
  switch (action) {
    case QVL_STATISTICS_CLEAR: bdZeroSts(*link); return kDone;
    case QVL_STATISTICS_KEEP: return kDone;
    default:
      return refuse(QVL_REASON_INVALID_ACTION,
                    {4310, "BdMiLbdStsReq(): invalid action requested\n"}, action);
  }
}

// Turns the request into its confirm. False when a success has no date, and is not to be sent.
bool completeAnswer(BdMngmt& record, CmStatus outcome, DateTime& dt, const Fault& noDate) {
  record.cfm = outcome;
  record.hdr.entId = {bdg.lmPst.dstEnt, bdg.lmPst.dstInst};
  const Result dated = SGetDateTime(&dt);
  if (dated == kOk || !succeeded(outcome)) return true;
  logFault(noDate, dated);
  return false;
}

}  // namespace

Result BdMiLbdStaReq(Pst*, BdMngmt* rec) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdStaReq(pst, sta)\n");
  BdSta& sta = rec->body.sta;
  const CmStatus outcome = fillStatus(rec->hdr, sta);
  if (!completeAnswer(*rec, outcome, sta.dt, {4306, "BdMiLbdStaReq(): SGetDateTime failed\n"}))
    return kFailed;
  BdMiLbdStaCfm(&bdg.lmPst, rec);
  return resultOf(outcome);
}

Result BdMiLbdStsReq(Pst*, S16 action, BdMngmt* rec) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdStsReq(pst, sts)\n");
  BdSts& sts = rec->body.sts;
  const CmStatus outcome = fillStatistics(rec->hdr, action, sts);
  if (!completeAnswer(*rec, outcome, sts.dt, {4312, "BdMiLbdStsReq(): SGetDatTime failed\n"}))
    return kFailed;
  BdMiLbdStsCfm(&bdg.lmPst, action, rec);
  return resultOf(outcome);
}

}  // namespace qvl
