// Control requests: alarms and traces, binding, unbinding, deleting, and shutting the layer down.
#include "interfaces/lbd/lbd.h"
#include "lapd/connection.h"
#include "lapd/lifetime.h"
#include "lapd/link.h"
#include "lapd/lookup.h"
#include "lapd/management.h"
#include "lapd/output.h"
#include "lapd/ports.h"
#include "lapd/send.h"
#include "lapd/timers.h"
#include "services/timer/timer.h"

namespace qvl {

using namespace lapd;

namespace {

constexpr const char* kBadLinkNumber = "BdMiLbdCntrlReq(): invalid physical link number\n";
constexpr const char* kNoLink = "BdMiLbdCntrlReq(): invalid physical link control block\n";
constexpr const char* kBadLinkAction = "BdMiLbdCntrlReq(): invalid action for MSAP\n";
constexpr const char* kBadLinkSubAction = "BdMiLbdCntrlReq(): invalid subAction for MSAP\n";

// For a failure that the lookup has logged.
constexpr CmStatus kNoSuchLink{QVL_STATUS_REFUSED, QVL_REASON_INVALID_VALUE};
constexpr CmStatus kNoSuchSap{QVL_STATUS_REFUSED, QVL_REASON_INVALID_SAP};

CmStatus badAction(const BdCntrl& cntrl, const Fault& fault, Where where = Where::current()) {
  return refuse(QVL_REASON_INVALID_ACTION, fault, cntrl.action, where);
}

CmStatus badSubAction(const BdCntrl& cntrl, const Fault& fault, Where where = Where::current()) {
  return refuse(QVL_REASON_INVALID_SUBACTION, fault, cntrl.subAction, where);
}

bool enables(const BdCntrl& cntrl) { return cntrl.action == QVL_ACTION_ENABLE; }

bool switchesOnOrOff(const BdCntrl& cntrl) {
  return enables(cntrl) || cntrl.action == QVL_ACTION_DISABLE;
}

// A callback may shut the layer down meanwhile, so each link is looked up when its turn comes.
template <typename Visit>
void forEachLink(Visit visit) {
  for (S32 lnkNmb = 0; isLinkNumber(lnkNmb); ++lnkNmb) {
    if (BdPhyLnkCb* link = linkOf(lnkNmb)) visit(*link);
  }
}

// The layer

// A layer 3 has bound the DLSAP, and is still to be told of its links: TEI management keeps its own
// DLSAP, and one that was never bound has nobody to tell and a post that leads nowhere.
bool hasLayer3(const BdDlSapCb& sap) {
  return !sap.isManagement() && sap.pst.dstEnt != QVL_ENT_NONE;
}

void shutDownSap(BdDlSapCb& sap) {
  bdRstSapDlcs(sap);
  if (hasLayer3(sap) && sap.sapi != QVL_Q921_SAPI_PACKET_Q931) {
    forEachDlc(sap, [&sap](const BdDlcCb& dlc) {
      LdUiDatDiscInd(&sap.pst, sap.suId, dlc.ces, raw(BdRelReason::Shutdown));
    });
  }
  bdDelSap(sap);
}

void shutDown() {
  if (!std::exchange(bdg.genCfgDone, false)) return;
  forEachLink([](BdPhyLnkCb& link) {
    forEachSap(link, shutDownSap);
    if (linkOf(link.lnkNmb) == &link) bdDelMsap(link);
  });
  SDeregTmr(bdg.ent, bdg.inst, bdg.tmrRes, kTicksPerSecond, daActvTmr);
  returnTable(bdg.lnkTbl, kSilent);
  static_cast<GeneralConfig&>(bdg) = {};
}

CmStatus controlLayer(const BdCntrl& cntrl) {
  if (cntrl.action == QVL_ACTION_SHUTDOWN) {
    shutDown();
    return kDone;
  }
  if (!switchesOnOrOff(cntrl))
    return badAction(cntrl, {4326, "BdMiLbdCntrlReq(): invalid action\n"});
  if (cntrl.subAction == QVL_SUBACTION_ALARMS) {
    bdg.ustaEnabled = enables(cntrl);
  } else if (cntrl.subAction == QVL_SUBACTION_TRACE_MASK) {
    bdg.trcMask = enables(cntrl) ? bdg.trcMask | cntrl.trcMask : bdg.trcMask & ~cntrl.trcMask;
  } else if (enables(cntrl)) {
    return badSubAction(
        cntrl, {4324, "BdMiLbdCntrlReq(): invalid subAction during enable unsolicited alarms\n"});
  } else {
    return badSubAction(
        cntrl, {4325, "BdMiLbdCntrlReq(): invalid subAction during disable unsolicited alarms\n"});
  }
  return kDone;
}

// A link, and a group of links

CmStatus controlLink(const BdCntrl& cntrl) {
  BdPhyLnkCb* link =
      findLink(cntrl.lnkNmb, {{4327, kBadLinkNumber, ERRCLS_INT_PAR}, {4329, kNoLink}});
  if (link == nullptr) return kNoSuchLink;
  switch (cntrl.action) {
    case QVL_ACTION_ENABLE:
    case QVL_ACTION_DISABLE:
      if (cntrl.subAction != QVL_SUBACTION_TRACE) {
        return badSubAction(cntrl, {enables(cntrl) ? 4331 : 4332, kBadLinkSubAction});
      }
      link->frmTrc = enables(cntrl);
      if (link->frmTrc) link->trcLen = cntrl.trcLen;
      return kDone;
    case QVL_ACTION_DELETE:
      if (cntrl.subAction != QVL_SUBACTION_ELEMENT) {
        return badSubAction(cntrl, {4333, kBadLinkSubAction, ERRCLS_INT_PAR});
      }
      return bdDelMsap(*link) == kOk ? kDone : refuse(QVL_Q921_REASON_IN_USE, kSilent);
    case QVL_ACTION_BIND: bindLink(*link); return kDone;
    case QVL_ACTION_UNBIND: unbindLink(*link); return kDone;
    default: return badAction(cntrl, {4334, kBadLinkAction, ERRCLS_INT_PAR});
  }
}

CmStatus controlGroup(const BdCntrl& cntrl) {
  if (!switchesOnOrOff(cntrl)) {
    return badAction(cntrl, {4323, "BdMiLbdCntrlReq(): invalid action for group SAP control\n"});
  }
  const bool bySide = cntrl.subAction == QVL_Q921_SUBACTION_GROUP_BY_SIDE;
  if (!bySide && cntrl.subAction != QVL_SUBACTION_GROUP_BY_PROC) {
    return badSubAction(cntrl,
                        {enables(cntrl) ? 4321 : 4322,
                         "BdMiLbdCntrlReq(): invalid grouping criteria for group SAP control\n"});
  }
  forEachLink([&](BdPhyLnkCb& link) {
    const bool member = bySide ? link.side == cntrl.intfType : link.pst.dstProcId == cntrl.procId;
    if (member) (enables(cntrl) ? bindLink : unbindLink)(link);
  });
  return kDone;
}

// A DLSAP

CmStatus deleteSap(BdDlSapCb& sap, const BdCntrl& cntrl) {
  if (cntrl.subAction != QVL_SUBACTION_ELEMENT) {
    return badSubAction(cntrl, {4353, "BdMiLbdCntrlReq(): invalid subAction for DLSAP\n"});
  }
  if (sap.state == BdSapState::Bound) {
    return refuse(QVL_Q921_REASON_IN_USE,
                  {4352, "BdMiLbdCntrlReq(): SAP could not be deleted-high level state is bound\n"},
                  raw(sap.state));
  }
  bdDelSap(sap);
  return kDone;
}

void unbindSap(BdDlSapCb& sap) {
  if (sap.state != BdSapState::Bound) return bdNmReport(about(sap), alarms::kSapNotBound);
  bdRstSapDlcs(sap);
  sap.state = BdSapState::Unbound;
}

CmStatus controlSap(const BdCntrl& cntrl) {
  const BdPhyLnkCb* link = findLink(cntrl.lnkNmb, {{4346, kBadLinkNumber}, {4348, kNoLink}});
  if (link == nullptr) return kNoSuchLink;
  BdDlSapCb* sap = findSap(link, cntrl.sapi,
                           {{4349, "BdMiLbdCntrlReq(): data link SAP could not be found\n"},
                            {4351, "BdMiLbdCntrlReq(): invalid data link SAP\n"}});
  if (sap == nullptr) return kNoSuchSap;
  switch (cntrl.action) {
    case QVL_ACTION_DELETE: return deleteSap(*sap, cntrl);
    case QVL_ACTION_UNBIND: unbindSap(*sap); return kDone;
    default:
      return badAction(cntrl,
                       {4354, "BdMiLbdCntrlReq(): invalid action for DLSAP\n", ERRCLS_INT_PAR});
  }
}

// A connection

// One command outside the state machine, so nothing waits for its answer. A line that is up, or
// being connected, is not asked for again: its confirm would take what waits for credit off the
// output-wait list, and start again the establishments that layer 3 asked for.
void sendByHand(BdDlcCb& dlc, void (*send)(BdDlcCb&, bool)) {
  if (dlc.cb->macState == BdMacState::Down) bdConLnk(*dlc.cb);
  if (bdNoMacCrdt(*dlc.cb)) return;
  send(dlc, true);
  bdStopT200(dlc);
}

void bdCntrlSabm(BdDlcCb& dlc) { sendByHand(dlc, bdSndSabm); }
void bdCntrlDisc(BdDlcCb& dlc) { sendByHand(dlc, bdSndDisc); }

Outcome controlDlc(const BdCntrl& cntrl) {
  const BdPhyLnkCb* link =
      findLink(cntrl.lnkNmb, {{4335, kBadLinkNumber, ERRCLS_INT_PAR}, {4337, kNoLink}});
  if (link == nullptr) return kNoSuchLink;
  if (!slotOf(cntrl.sapi)) {
    return refuse(QVL_REASON_INVALID_VALUE,
                  {4338, "BdMiLbdCntrlReq(): data link sap could not found\n"}, cntrl.sapi);
  }
  const BdDlSapCb* sap = bdGetSap(*link, cntrl.sapi);
  // Refused, whatever the action: without a confirm the layer manager would wait for one in vain.
  if (sap == nullptr) {
    logFault({4340, "BdMiLbdCntrlReq(): invalid data link SAP pointer\n"}, cntrl.sapi);
    return kNoSuchSap;
  }
  if (cntrl.tei > kGroupTei) {
    return refuse(QVL_REASON_INVALID_VALUE, {4341, "BdMiLbdCntrlReq(): invalid TEI value\n"},
                  cntrl.tei);
  }
  BdDlcCb* dlc = holderOf(*sap, cntrl.tei);
  if (dlc == nullptr) return kDone;
  if (!switchesOnOrOff(cntrl)) return badAction(cntrl, {4345, kBadLinkAction, ERRCLS_INT_PAR});
  if (cntrl.subAction != QVL_SUBACTION_ELEMENT) {
    return badSubAction(cntrl, {enables(cntrl) ? 4343 : 4344, kBadLinkSubAction, ERRCLS_INT_PAR});
  }
  (enables(cntrl) ? bdCntrlSabm : bdCntrlDisc)(*dlc);
  return kDone;
}

Outcome control(const BdMngmt& request) {
  if (!isRequestForUs(request.hdr, QVL_MNGMT_CONTROL)) {
    return refuse(QVL_REASON_INVALID_VALUE,
                  {4317, "BdMiLbdCntrlReq(): invalid message type\n", ERRCLS_INT_PAR},
                  request.hdr.msgType);
  }
  const BdCntrl& cntrl = request.body.cntrl;
  switch (const S16 element = request.hdr.elmId.elmnt) {
    case QVL_ELMNT_GENERAL: return controlLayer(cntrl);
    case QVL_ELMNT_PHY_LINK: return controlLink(cntrl);
    case QVL_Q921_ELMNT_LINK_GROUP: return controlGroup(cntrl);
    case QVL_ELMNT_DLSAP: return controlSap(cntrl);
    case QVL_ELMNT_DLC: return controlDlc(cntrl);
    default:
      return refuse(QVL_REASON_INVALID_SUBACTION,
                    {4355, "BdMiLbdCntrlReq(): invalid elment type\n", ERRCLS_INT_PAR}, element);
  }
}

}  // namespace

Result BdMiLbdCntrlReq(Pst* pst, BdMngmt* rec) {
  const EntryGuard entry;
  TraceLine(QVL_TRACE_MANAGEMENT).print("BdMiLbdCntrlReq(pst, cntrl)\n");
  return confirm(LbdEvnt::CntrlCfm, *pst, rec->hdr, control(*rec));
}

}  // namespace qvl
