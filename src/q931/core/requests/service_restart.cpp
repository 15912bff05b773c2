// The service request and the restart request, which concern channels and interfaces, not calls.
#include "q931/call/channel/identification.h"
#include "q931/codec/catalogue/values.h"
#include "q931/core/cause.h"
#include "q931/core/door.h"
#include "q931/core/indications.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/service.h"
#include "q931/maintenance/terminal_management.h"

namespace qvl {
namespace {

constexpr VariantSet kServesDChannelByManagementMessages{2};

Result serveDChannel(InCb& link, SrvEvnt& event, S16 spId) {
  const InPcb& interface = *link.interface;
  if (!kServesDChannelByManagementMessages.has(interface.swtch) || !interface.mimInit) {
    return inGenAlarm(alarms::kMaintenanceIgnored, interface.suId);
  }
  inBriDChanSrvReq(link, event, spId);
  return kOk;
}

Result serviceRequest(Pst* /*pst*/, S16 spId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  traceLine(QVL_TRACE_UPPER, "InUiIntSrvReq(pst, spId=%d, srvEvnt, dChan=%d, ces=%d)\n", spId,
            dChan, ces);
  dChan = inGetActvDChan(dChan);
  if (!isSapId(spId) || srvEvnt == nullptr) {
    logFault(14123, spId, "InUiIntSrvReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  IeChnlId& chnlId = srvEvnt->chnlId;
  boundChannelList(chnlId);
  noteChannelType(chnlId);
  InTSap* sap = boundSap(spId, {{14124, "InUiIntSrvReq() Failed.  Invalid upper SAP "}});
  if (sap == nullptr) return kFailed;
  InCb* link = inGetCBPtr(dChan, 0);
  if (link == nullptr) {
    logBadParameter(14125, dChan, "InUiIntSrvReq() failed, unable to access lower SAP.");
    StaEvnt answer{};
    setCause(answer.cause[0], QVL_CAUSE_NO_ROUTE_TO_DESTINATION);
    return refuseWithoutCall(*sap, 0, answer);
  }

  link->gcrFlag = true;
  if (isPresent(chnlId) && hasValue(chnlId.dChanInd, QVL_CHAN_IS_D_CHANNEL)) {
    return serveDChannel(*link, *srvEvnt, spId);
  }
  return inBChanSrvReq(*link, *sap, *srvEvnt);
}

Result refuseRestart(InTSap& sap, const InPcb& interface) {
  StaEvnt answer = statusWithoutCall(sap);
  mfFillElmt(answer.cause[0], MfMode::Defaults, interface.swtch);
  setCause(answer.cause[0], QVL_CAUSE_PROTOCOL_ERROR);
  return refuseWithoutCall(sap, 0, answer);
}

// The interface that the element names; null if the D channel does not control it.
InCtldPcb* restartTarget(const InPcb& interface, InCtldPcb& own, const IeChnlId& chnlId) {
  if (!isPresent(chnlId) || !hasValue(chnlId.intIdentPres, QVL_INT_ID_EXPLICIT) ||
      chnlId.intIdent.val == own.intfId) {
    return &own;
  }
  return interface.nfas ? inSearchIntId(interface, chnlId.intIdent.val) : nullptr;
}

// Without NFAS "all interfaces" means the one there is, though the peer is told the class asked
// for.
Result restartOnlyInterface(InCtldPcb& ctld, InCb& link, U8 reqType, RstEvnt& event) {
  event.restartInd.rstClass.val = QVL_RESTART_CLASS_INTERFACE;
  const Result result = inRstReqInt(ctld, link, reqType, event);
  event.restartInd.rstClass.val = QVL_RESTART_CLASS_ALL_INTERFACES;
  return result;
}

// Call control hears why its RESTART cannot go: the element that the codec refuses.
Result refuseUnwritableRestart(InTSap& sap, const IeCause& refusal) {
  return refuseWithoutCall(sap, 0, statusEvent(refusal, QVL_CALL_STATE_NULL));
}

// Whether the RESTART that the request sends can be written, with its class as the procedures
// leave it for an interface that is not restarting yet. One that cannot is refused before a channel
// or an interface is set to wait for its acknowledgement, which would never come. An encode that
// fails without a cause found no memory, which says nothing of the RESTART: the restart goes on,
// and its timer sends it.
bool canWriteRestart(InCb& link, const InCtldPcb& target, const RstEvnt& event, IeCause& refusal) {
  RstEvnt sent = event;
  IeRestartInd& restartInd = sent.restartInd;
  if (restartInd.rstClass.val == QVL_RESTART_CLASS_INTERFACE) {
    restartInd.rstClass.val = interfaceRestartClass(target, link.swtch);
  }
  Pdu pdu = pduFrom(Msg::Restart, sent, link.interface->swtch);
  return encodeRestart(link, target, pdu.body.restart, refusal) || !isPresent(refusal);
}

// The RESTART as the procedures leave it. An interface that was restarting already leaves the class
// as asked, which the variant may not have: that RESTART does not go either, and call control hears
// why.
Result sendRequestedRestart(InTSap& sap, InCb& link, const InCtldPcb& target, RestartMsg& restart) {
  IeCause refusal{};
  Message message = encodeRestart(link, target, restart, refusal);
  if (!message) return isPresent(refusal) ? refuseUnwritableRestart(sap, refusal) : kFailed;
  countSent(*link.interface, Msg::Restart);
  return inSendMsg(link, std::move(message));
}

bool isRestartClass(U8 rstClass) {
  return rstClass == QVL_RESTART_CLASS_CHANNELS || rstClass == QVL_RESTART_CLASS_INTERFACE ||
         rstClass == QVL_RESTART_CLASS_ALL_INTERFACES;
}

// The procedures change the event, so this one is a copy of the host's.
Result restart(InTSap& sap, InCb& link, InCtldPcb& own, RstEvnt event, U8 reqType) {
  const InPcb& interface = *link.interface;
  boundChannelList(event.chnlId);
  noteChannelType(event.chnlId);
  InCtldPcb* target = restartTarget(interface, own, event.chnlId);
  const U8 rstClass = event.restartInd.rstClass.val;
  if (target == nullptr ||
      (kRestartsOnlyChannels.has(interface.swtch) && rstClass != QVL_RESTART_CLASS_CHANNELS)) {
    return refuseRestart(sap, interface);
  }
  // A Restart indicator of a class that the variant does not know would be left out of the RESTART,
  // which would then go unanswered for ever.
  if (rstClass == QVL_RESTART_CLASS_ALL_INTERFACES &&
      !catalogue::kRestartClasses[interface.swtch].has(rstClass)) {
    return refuseRestart(sap, interface);
  }

  if (!isRestartClass(rstClass)) {
    return logBadParameter(14133, rstClass, "InUiIntRstReq() failed, invalid restart class.");
  }
  IeCause refusal{};
  if (reqType == QVL_RESTART_REQ_SEND && !canWriteRestart(link, *target, event, refusal)) {
    return refuseUnwritableRestart(sap, refusal);
  }

  // A channel or an interface that is restarting already gets its RESTART all the same. One that
  // begins to restart here is repeated as it goes.
  bool beginsInterfaceRestart = false;
  switch (rstClass) {
    case QVL_RESTART_CLASS_CHANNELS: inRstReqChnl(*target, sap, reqType, event, link); break;
    case QVL_RESTART_CLASS_INTERFACE:
      beginsInterfaceRestart = inRstReqInt(*target, link, reqType, event) == kOk;
      break;
    case QVL_RESTART_CLASS_ALL_INTERFACES:
      if (!interface.nfas) {
        beginsInterfaceRestart = restartOnlyInterface(*target, link, reqType, event) == kOk;
      } else if (inRstReqAllInt(link, reqType) != kOk) {
        return kOk;
      }
      break;
    default: break;
  }
  if (reqType != QVL_RESTART_REQ_SEND) return kOk;
  Pdu pdu = pduFrom(Msg::Restart, event, interface.swtch);
  const Result sent = sendRequestedRestart(sap, link, *target, pdu.body.restart);
  if (beginsInterfaceRestart) keepFirstRestart(*target, pdu.body.restart);
  return sent;
}

Result restartRequest(Pst* /*pst*/, S16 spId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 reqType) {
  traceLine(QVL_TRACE_UPPER, "InUiIntRstReq(pst, spId=%d, rstEvnt, dChan=%d, ces=%d, reqType=%d)\n",
            spId, dChan, ces, reqType);
  if (!isSapId(spId) || rstEvnt == nullptr) {
    logFault(14128, spId, "InUiIntRstReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  dChan = inGetActvDChan(dChan);
  InTSap* sap = boundSap(spId);
  if (sap == nullptr) return kFailed;
  InCb* link = inGetCBPtr(dChan, 0);
  if (link == nullptr) {
    logFault(14130, dChan, "InUiIntRstReq() failed, invalid D_Channel.");
    return inGenAlarm(alarms::kInvalidRequestParameter, spId);
  }
  // An active D channel of a group that its last T316 gave up is held down here while LAPD keeps
  // its link: a RESTART went on it all the same, and each acknowledgement was dropped until the
  // restart was given up in turn.
  const bool busy = link->interface->nfas ? link->bkupState != InDChBkupState::Active ||
                                                link->state == InCbState::Down
                                          : !link->isUp();
  if (busy) return inGenAlarm(alarms::kInvalidMessage, link->suId);
  InCtldPcb* own = findCtld(link->suId);
  if (own == nullptr) {
    logFault(14132, link->suId, "InUiIntRstReq() failed, unable to access upper SAP.");
    return inGenAlarm(alarms::kNoInterface, link->suId);
  }
  return restart(*sap, *link, *own, *rstEvnt, reqType);
}

}  // namespace

Result InUiIntSrvReq(Pst* pst, S16 spId, SrvEvnt* srvEvnt, S16 dChan, U8 ces) {
  return admit(serviceRequest, pst, spId, srvEvnt, dChan, ces);
}

Result InUiIntRstReq(Pst* pst, S16 spId, RstEvnt* rstEvnt, S16 dChan, U8 ces, U8 reqType) {
  return admit(restartRequest, pst, spId, rstEvnt, dChan, ces, reqType);
}

}  // namespace qvl
