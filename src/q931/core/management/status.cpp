// The status and statistics requests. Each is answered in its own record.
#include <algorithm>

#include "q931/core/door.h"
#include "q931/core/lookup.h"
#include "q931/core/management/reply.h"
#include "q931/core/management/signalling_interface.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "services/system.h"

namespace qvl {
namespace {

constexpr const char* kNoDlsap = "InMiLinStaReq() failed, unable to access DLSAP.";

void inGetSysId(SystemId& id) { id = {3, 11, 0, 22, "QVL-Q931"}; }

Reason readInterfaceStatus(InSta& sta) {
  InCtldPcb* ctld = nullptr;
  InPcb* interface = nullptr;
  if (const Reason refusal = inGetPcb(sta.sapId, ctld, interface)) return refusal;
  sta.status.dlSap = {.state = raw(ctld->state)};
  return kDone;
}

Reason readLinkStatus(S16 id, InDlcSta& status) {
  const InPcb* interface = findInterface(id);
  if (interface == nullptr) return refuse(QVL_REASON_INVALID_SAP, 14181, id, kNoDlsap);
  const InCb* link = findLink(*interface, status.ces);
  if (link == nullptr) return refuse(QVL_REASON_INVALID_SAP, 14182, status.ces, kNoDlsap);
  status.state = raw(link->state);
  status.bkupState = raw(link->bkupState);
  return kDone;
}

Reason readChannelStatus(S16 id, InBChanSta& status) {
  const InCtldPcb* ctld = findCtld(id);
  if (ctld == nullptr) return refuse(QVL_REASON_INVALID_SAP, 14183, id, kNoDlsap);
  const InBChan* channel = findChannel(*ctld, status.chnlNmb);
  if (channel == nullptr) {
    return refuse(QVL_Q931_REASON_INVALID_CHANNEL, 14184, id,
                  "InMiLinStaReq() failed, unable to access channel.");
  }
  status.state = raw(channel->state);
  return kDone;
}

Reason readStatus(S16 element, InSta& sta) {
  switch (element) {
    case QVL_ELMNT_DLSAP: return readInterfaceStatus(sta);
    case QVL_ELMNT_SYSTEM_ID: inGetSysId(sta.status.sysId); return kDone;
    case QVL_ELMNT_DLC: return readLinkStatus(sta.sapId, sta.status.dlc);
    case QVL_Q931_ELMNT_B_CHANNEL: return readChannelStatus(sta.sapId, sta.status.bChan);
    case QVL_ELMNT_GENERAL:
    case QVL_ELMNT_SAP:
      return refuse(QVL_REASON_INVALID_ELEMENT, 14180, element,
                    "InMiLinStaReq() failed, request not supported.");
    default:
      return refuse(QVL_REASON_INVALID_ELEMENT, 14185, element,
                    "InMiLinStaReq() failed, Invalid Element.");
  }
}

void inCpyPcbSts(InSts& sts, const InPcb& interface) {
  const InStatistics& kept = interface.statistics;
  InCounters counters;
  std::ranges::copy(kept.sts, counters.begin());
  setCounters(sts, counters);
  sts.nmbActvCalls = kept.actvCalls;
  sts.lastCauseTx = kept.lastCauseTx;
  sts.lastDgnTx = kept.lastDgnTx;
  sts.lastCauseRx = kept.lastCauseRx;
  sts.lastDgnRx = kept.lastDgnRx;
}

Reason readStatistics(S16 element, S16 action, InSts& sts) {
  if (element == QVL_ELMNT_GENERAL || element == QVL_ELMNT_SAP) {
    return refuse(QVL_REASON_INVALID_ELEMENT, 14186, element,
                  "InMiLinStsReq() failed, request not supported.");
  }
  if (element != QVL_ELMNT_DLSAP) {
    return refuse(QVL_REASON_INVALID_ELEMENT, 14187, element,
                  "InMiLinStsReq() failed, invalid request.");
  }
  InCtldPcb* ctld = nullptr;
  InPcb* interface = nullptr;
  if (const Reason refusal = inGetPcb(sts.sapId, ctld, interface)) return refusal;
  inCpyPcbSts(sts, *interface);
  if (action == QVL_STATISTICS_CLEAR) inClrPcbSts(*interface);
  return kDone;
}

Result answerStatus(Pst* pst, InMngmt* record) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinStaReq(pst, sta)\n");
  Pst reply = inBldReplyPst(*record, *pst);
  reply.event = raw(LinEvnt::StaCfm);
  SGetDateTime(&record->body.sta.dt);
  record->cfm = outcomeOf(readStatus(record->hdr.elmId.elmnt, record->body.sta));
  return InMiLinStaCfm(&reply, record);
}

Result answerStatistics(Pst* pst, S16 action, InMngmt* record) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinStsReq(pst, sts)\n");
  Pst reply = inBldReplyPst(*record, *pst);
  reply.event = raw(LinEvnt::StsCfm);
  SGetDateTime(&record->body.sts.dt);
  record->cfm = outcomeOf(readStatistics(record->hdr.elmId.elmnt, action, record->body.sts));
  return InMiLinStsCfm(&reply, action, record);
}

}  // namespace

Result InMiLinStaReq(Pst* pst, InMngmt* rec) { return admit(answerStatus, pst, rec); }

Result InMiLinStsReq(Pst* pst, S16 action, InMngmt* rec) {
  return admit(answerStatistics, pst, action, rec);
}

}  // namespace qvl
