// The control request: which element, sub-action and action mean what.
#include "q931/core/management/control.h"

#include "q931/core/door.h"
#include "q931/core/lookup.h"
#include "q931/core/management/group.h"
#include "q931/core/management/teardown.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/maintenance/backup.h"
#include "q931/maintenance/restart.h"

namespace qvl {
namespace {

// This helper and the next fix the reason and pass on the value that was refused, so a caller
// chooses only its own code and text.
Reason refuseAction(const InCntrl& cntrl, S32 code, const char* text) {
  return refuse(QVL_REASON_INVALID_ACTION, code, cntrl.action, text);
}

Reason refuseSubAction(const InCntrl& cntrl, S32 code, const char* text) {
  return refuse(QVL_REASON_INVALID_SUBACTION, code, cntrl.subAction, text);
}

// Every result but kOk becomes the same QVL_REASON_FAILED; which failure it was does not reach the
// host.
Reason reasonOf(Result result) { return result == kOk ? kDone : Reason{QVL_REASON_FAILED}; }

// Any other action changes nothing.
Reason switchOnOrOff(bool& feature, U8 action) {
  if (action == QVL_ACTION_ENABLE) feature = true;
  if (action == QVL_ACTION_DISABLE) feature = false;
  return kDone;
}

// Only the bits named in the request change: with bits 0101 set, disabling 0100 leaves 0001.
// Unlike switchOnOrOff(), this refuses any action but enable and disable.
Reason controlTraceMask(const InCntrl& cntrl) {
  switch (cntrl.action) {
    case QVL_ACTION_ENABLE: inLayer.trcMask |= cntrl.val.trcMask; return kDone;
    case QVL_ACTION_DISABLE: inLayer.trcMask &= ~cntrl.val.trcMask; return kDone;
    default: return QVL_REASON_FAILED;
  }
}

Reason inCntrlGen(const InCntrl& cntrl) {
  // Tested before the sub-action, so a shutdown is carried out whatever sub-action comes with it.
  if (cntrl.action == QVL_ACTION_SHUTDOWN) {
    inShutDown();
    return kDone;
  }
  switch (cntrl.subAction) {
    case QVL_Q931_SUBACTION_ACCOUNTING: return switchOnOrOff(inLayer.acntOn, cntrl.action);
    case QVL_SUBACTION_ALARMS: return switchOnOrOff(inLayer.ustaOn, cntrl.action);
    case QVL_SUBACTION_TRACE_MASK: return controlTraceMask(cntrl);
    default: return refuseAction(cntrl, 14262, "inCntrlGen() failed, invalid Action.");
  }
}

// A SAP that is not bound counts as unbound already and gives kDone. A repeated unbind therefore
// succeeds, and inDeleteTSAP() and inUBndAllSaps() can call this without asking first.
Reason inUBndDisTSAP(S16 spId) {
  const InTSap* sap = inGetSapPtr(spId);
  if (sap == nullptr) {
    return refuse(QVL_REASON_INVALID_VALUE, 14288, spId,
                  "inUBndDisTSAP() failed, invalid parameter.");
  }
  return sap->isBound() ? reasonOf(inUnBndTSAP(spId)) : kDone;
}

Reason inDeleteTSAP(S16 spId) {
  InTSap* sap = inGetSapPtr(spId);
  if (sap == nullptr) {
    return refuse(QVL_REASON_INVALID_VALUE, 14287, spId,
                  "inDeleteTSAP() failed, invalid parameter.");
  }
  // The unbind comes first because it finds the SAP by its id, which must still be listed. If it
  // fails, the SAP is not removed, and the host can send the delete again.
  if (const Reason refusal = inUBndDisTSAP(spId)) return refusal;
  removeSap(*sap);
  return kDone;
}

Reason inCntrlTSAP(const InCntrl& cntrl) {
  if (cntrl.subAction != QVL_SUBACTION_ELEMENT) {
    return refuseSubAction(cntrl, 14260, "inCntrlTSAP() failed, invalid config request.");
  }
  switch (cntrl.action) {
    case QVL_ACTION_DELETE: return inDeleteTSAP(cntrl.sapId);
    case QVL_ACTION_UNBIND: return inUBndDisTSAP(cntrl.sapId);
    default: return refuseAction(cntrl, 14261, "inCntrlTSAP() failed, invalid Action.");
  }
}

Reason controlMessageTrace(const InCntrl& cntrl, const InCtldPcb& ctld, const InPcb& interface) {
  InCb* link = nullptr;
  InGetCb(ctld, interface, cntrl.ces, link);
  // The null link decides here, and the reason that InGetCb() returns is not used: a missing link
  // is answered with QVL_REASON_INVALID_SAP.
  if (link == nullptr) return QVL_REASON_INVALID_SAP;
  // The length is taken only when tracing is switched on, so a disable leaves the last one in
  // place. An action that is neither enable nor disable changes nothing and is still confirmed.
  if (cntrl.action == QVL_ACTION_ENABLE) link->trcLen = cntrl.trcLen;
  return switchOnOrOff(link->trcOn, cntrl.action);
}

// Some actions concern one data link, chosen by `ces`, while bind, unbind and the option actions
// apply to the D channel's block as a whole. On a member of a group that block also serves the
// other members, so such an action reaches further than the interface that was named.
Reason controlInterface(const InCntrl& cntrl, InCtldPcb& ctld, InPcb& interface) {
  constexpr const char* kInvalidAction = "inCntrlDLSAP() failed, invalid Action.";
  switch (cntrl.action) {
    case QVL_ACTION_ENABLE: return inEnblCes(ctld, interface, cntrl.ces);
    case QVL_ACTION_DISABLE:
    case QVL_Q931_ACTION_DISABLE_UNBIND:
    // Three actions share this handler, so the action goes along to tell it which of them was
    // asked for.
    case QVL_Q931_ACTION_SWITCH_OVER: return inDisblCes(ctld, interface, cntrl.ces, cntrl.action);
    case QVL_ACTION_DELETE: return inDeleteDLSAP(ctld, interface, cntrl.ces);
    case QVL_ACTION_BIND: return inBndEnableSap(interface);
    case QVL_ACTION_UNBIND: return inUBndDisDLSAP(interface, ctld, cntrl.keepCalls);
    case QVL_Q931_ACTION_SET_OPTION: interface.opts |= QVL_Q931_SRVOPT_CONTROLLED; return kDone;
    case QVL_Q931_ACTION_CLEAR_OPTION: interface.opts &= ~QVL_Q931_SRVOPT_CONTROLLED; return kDone;
    case QVL_Q931_ACTION_RESTART:
      // These variants are refused only the restart of a whole interface. inCntrlBChan() makes no
      // such test, so a restart of a single channel is still passed on for them.
      if (kRestartsOnlyChannels.has(interface.swtch)) {
        return refuseAction(cntrl, 14256, kInvalidAction);
      }
      return inCntrlRstInt(interface, ctld, cntrl.ces);
    default: return refuseAction(cntrl, 14257, kInvalidAction);
  }
}

Reason inCntrlDLSAP(const InCntrl& cntrl) {
  InCtldPcb* ctld = nullptr;
  InPcb* interface = nullptr;
  // One id yields two blocks: the interface itself and the D channel that serves it. They belong
  // to different ids when the interface is a plain member of a group.
  if (const Reason refusal = inGetPcb(cntrl.sapId, ctld, interface)) return refusal;

  switch (cntrl.subAction) {
    case QVL_SUBACTION_ELEMENT: return controlInterface(cntrl, *ctld, *interface);
    case QVL_SUBACTION_TRACE: return controlMessageTrace(cntrl, *ctld, *interface);
    default: return refuseSubAction(cntrl, 14258, "inCntrlDLSAP() failed, invalid config request.");
  }
}

Reason inCntrlBChan(const InCntrl& cntrl) {
  if (cntrl.subAction != QVL_SUBACTION_ELEMENT) {
    return refuseSubAction(cntrl, 14264, "inCntrlBChan() failed, invalid config request.");
  }
  InCtldPcb* ctld = nullptr;
  InPcb* interface = nullptr;
  InCb* link = nullptr;
  if (const Reason refusal = inGetPcb(cntrl.sapId, ctld, interface)) return refusal;
  // The link is looked up for every action, though only the channel restart uses it. A `ces` that
  // InGetCb() refuses therefore also stops an enable or an add, before the action is even looked
  // at.
  if (const Reason refusal = InGetCb(*ctld, *interface, cntrl.ces, link)) return refusal;

  switch (cntrl.action) {
    case QVL_ACTION_ENABLE:
    case QVL_ACTION_DISABLE: return inDisEnbChan(*ctld, *interface, cntrl.chnlNmb, cntrl.action);
    case QVL_Q931_ACTION_ADD_CHANNEL:
    case QVL_Q931_ACTION_DELETE_CHANNEL: return inDelAddChan(*ctld, cntrl.chnlNmb, cntrl.action);
    case QVL_Q931_ACTION_RESTART: return inCntrlRstChnl(*interface, *ctld, link, cntrl.chnlNmb);
    default: return refuseAction(cntrl, 14265, "inCntrlBChan() failed, invalid Action.");
  }
}

// In an action on many, a member that fails raises an alarm and the others are still served.
void alarmIfRefused(Reason reason, InAlarm alarm, S16 id) {
  // This alarm is the only trace of the failure, since the callers drop the reason and confirm the
  // request as done.
  if (reason != kDone) inGenAlarm(alarm, id);
}

// Binds an interface with a D channel, and puts any other into service.
Reason enableInterface(S16 id) {
  if (InPcb* own = findOwnInterface(id)) return inBndEnableSap(*own);
  InCtldPcb* ctld = nullptr;
  InPcb* interface = nullptr;
  if (const Reason refusal = inGetPcb(id, ctld, interface)) return refusal;
  return inEnblCes(*ctld, *interface, 0);
}

// Unbinds an interface with a D channel, and takes any other out of service.
Reason disableInterface(S16 id, U8 mode) {
  InCtldPcb* ctld = findCtld(id);
  if (ctld == nullptr) return QVL_REASON_INVALID_SAP;
  // `mode` matters only on this path. An interface without a D channel of its own goes on below,
  // where its calls are cleared whatever the host asked about keeping them.
  if (InPcb* own = findOwnInterface(id)) return inUBndDisDLSAP(*own, *ctld, mode);

  const InPcb* interface = findSignallingInterface(*ctld);
  // Checked before the first change, so an interface whose D channel has no signalling link is
  // refused with its state and calls untouched.
  if (interface == nullptr || inGetSigCb(*interface) == nullptr) return QVL_REASON_FAILED;
  // The host's word, which the D channel's return does not undo. It ends the restarts of the
  // interface's channels.
  ctld->onDChannelReturn = InCtldReturn::Stays;
  inClrCtldPcbCalls(*ctld, nullptr, nullptr);
  ctld->state = InCtldState::OutOfService;
  return kDone;
}

Reason inGrpTSAPUbnd(U16 procId) {
  for (const InTSap* sap : inLayer.inTSapLst) {
    // Upper SAPs are matched by the processor that their post is addressed to; empty places in the
    // list are skipped.
    if (sap == nullptr || sap->pst.dstProcId != procId) continue;
    alarmIfRefused(reasonOf(inUnBndTSAP(sap->spId)), alarms::kSapUnbindFailed, sap->spId);
  }
  return kDone;
}

// Applies a bind or an unbind to the interfaces whose D channel's post goes to `procId`. Any
// action other than bind is treated as unbind, so the caller must have let only these two through,
// as inCntrlGrpDLSAP() does.
Reason inGrpDLSAPAct(U16 procId, U8 action, U8 mode) {
  for (S16 id = 0; id < inLayer.nmbLnks; ++id) {
    InCtldPcb* ctld = nullptr;
    InPcb* interface = findOwnInterface(id);
    // Noted before the next test, because inGetPcb() fills `interface` for a member too, and
    // afterwards a non-null pointer no longer tells the two cases apart.
    const bool hasDChannel = interface != nullptr;
    if (!hasDChannel && inGetPcb(id, ctld, interface) != kDone) {
      // Without a D channel there is no processor to compare, so an id with no interface raises
      // this alarm whichever processor was named.
      inGenAlarm(alarms::kGroupMemberMissing, id);
      continue;
    }
    // A member has no post of its own and is matched by that of the D channel serving it.
    if (interface->pst.dstProcId != procId) continue;

    // A bind takes in members, an unbind only interfaces with a D channel. If interface 0 has the
    // D channel and 1 is its member, a bind enables 0 and then 1, while an unbind handles 0 and
    // passes over 1 without an alarm.
    if (action == QVL_ACTION_BIND) {
      alarmIfRefused(enableInterface(id), alarms::kEnableFailed, id);
    } else if (hasDChannel) {
      alarmIfRefused(disableInterface(id, mode), alarms::kInterfaceUnbindFailed, id);
    }
  }
  return kDone;
}

Reason inEnblAllSaps() {
  // Goes through ids, not through configured interfaces, up to `nmbLnks`.
  for (S16 id = 0; id < inLayer.nmbLnks; ++id) {
    alarmIfRefused(enableInterface(id), alarms::kEnableFailed, id);
  }
  return kDone;
}

Reason inUBndAllSaps(U8 mode) {
  for (S16 id = 0; id < inLayer.nmbLnks; ++id) {
    // An id that has no interface is refused by disableInterface() and so raises the alarm as
    // well; the loop then goes on to the next id.
    alarmIfRefused(disableInterface(id, mode), alarms::kInterfaceUnbindFailed, id);
  }
  // The upper SAPs are unbound after all the interfaces, so they are still bound while the
  // interfaces are being unbound.
  for (const InTSap* sap : inLayer.inTSapLst) {
    if (sap == nullptr) continue;
    alarmIfRefused(inUBndDisTSAP(sap->spId), alarms::kSapUnbindFailed, sap->spId);
  }
  return kDone;
}

bool bindsOrUnbinds(const InCntrl& cntrl) {
  return cntrl.action == QVL_ACTION_BIND || cntrl.action == QVL_ACTION_UNBIND;
}

// Before the general element there is no interface to go through: a bind of many would bind none
// and still be confirmed, as if every interface were bound.
Reason refuseBindBeforeGeneral(S16 element, S32 code, const char* text) {
  return refuse(QVL_REASON_INVALID_SAP, code, element, text);
}

Reason inCntrlGrpTSAP(const InCntrl& cntrl) {
  if (cntrl.subAction != QVL_SUBACTION_GROUP_BY_PROC) {
    return refuseSubAction(cntrl, 14270, "inCntrlGrpTSAP() failed, invalid config request.");
  }
  if (cntrl.action == QVL_ACTION_UNBIND) return inGrpTSAPUbnd(cntrl.val.procId);
  return refuseAction(cntrl, 14271, "inCntrlGrpTSAP() failed, invalid Action.");
}

Reason inCntrlGrpDLSAP(const InCntrl& cntrl) {
  if (cntrl.subAction != QVL_SUBACTION_GROUP_BY_PROC) {
    return refuseSubAction(cntrl, 14267, "inCntrlGrpDLSAP() failed, invalid config request.");
  }
  // The action is checked before the state of the layer, so an unknown one is refused as such even
  // before the general element. It also keeps inGrpDLSAPAct() from taking an unknown action for an
  // unbind.
  if (!bindsOrUnbinds(cntrl)) {
    return refuseAction(cntrl, 14268, "inCntrlGrpDLSAP() failed, invalid Action.");
  }
  // Only a bind needs the general element. An unbind before it finds no interface, and confirming
  // that is true: none is bound.
  if (cntrl.action == QVL_ACTION_BIND && !inLayer.smCfg) {
    return refuseBindBeforeGeneral(QVL_Q931_ELMNT_DLSAP_GROUP, 14269,
                                   "inCntrlGrpDLSAP() failed, layer not configured.");
  }
  return inGrpDLSAPAct(cntrl.val.procId, cntrl.action, cntrl.keepCalls);
}

Reason inCntrlAllSaps(const InCntrl& cntrl) {
  constexpr const char* kInvalidAction = "inCntrlAllSaps() failed, invalid Action.";
  if (cntrl.subAction == QVL_SUBACTION_GROUP_BY_PROC) {
    return bindsOrUnbinds(cntrl) ? kDone : refuseAction(cntrl, 14274, kInvalidAction);
  }
  if (cntrl.subAction != QVL_SUBACTION_ELEMENT) {
    return refuseSubAction(cntrl, 14275, "inCntrlAllSaps() failed, invalid config request.");
  }
  switch (cntrl.action) {
    case QVL_ACTION_BIND:
      if (!inLayer.smCfg) {
        return refuseBindBeforeGeneral(QVL_Q931_ELMNT_ALL_SAPS, 14276,
                                       "inCntrlAllSaps() failed, layer not configured.");
      }
      return inEnblAllSaps();
    case QVL_ACTION_UNBIND: return inUBndAllSaps(cntrl.keepCalls);
    // A restart of all reads `sapId` and `ces` from the request, which bind and unbind of all
    // ignore.
    case QVL_Q931_ACTION_RESTART: return inCntrlRstAll(cntrl.sapId, cntrl.ces);
    default: return refuseAction(cntrl, 14273, kInvalidAction);
  }
}

// The element comes from the header of the request and the rest from its body, hence the two
// parameters.
Reason controlElement(S16 element, const InCntrl& cntrl) {
  switch (element) {
    case QVL_ELMNT_GENERAL: return inCntrlGen(cntrl);
    case QVL_ELMNT_SAP: return inCntrlTSAP(cntrl);
    case QVL_ELMNT_DLSAP: return inCntrlDLSAP(cntrl);
    case QVL_Q931_ELMNT_B_CHANNEL: return inCntrlBChan(cntrl);
    case QVL_Q931_ELMNT_SAP_GROUP: return inCntrlGrpTSAP(cntrl);
    case QVL_Q931_ELMNT_DLSAP_GROUP: return inCntrlGrpDLSAP(cntrl);
    case QVL_Q931_ELMNT_ALL_SAPS: return inCntrlAllSaps(cntrl);
    default:
      // controlRequest() refuses with the same code and text. The value reported differs: here it
      // is the element, there the message type.
      return refuse(QVL_REASON_INVALID_ELEMENT, 14188, element,
                    "InMiLinCntrlReq() failed, invalid config request.");
  }
}

// Only a control request is read as one: a status or statistics record has other fields where the
// action and the subaction are, so that a status request for interface 258 would disable a data
// link.
Reason controlRequest(const InMngmt& request) {
  if (request.hdr.msgType != QVL_MNGMT_CONTROL) {
    return refuse(QVL_REASON_INVALID_ELEMENT, 14188, request.hdr.msgType,
                  "InMiLinCntrlReq() failed, invalid config request.");
  }
  return controlElement(request.hdr.elmId.elmnt, request.body.cntrl);
}

Result control(Pst* pst, InMngmt* request) {
  traceLine(QVL_TRACE_MANAGEMENT, "InMiLinCntrlReq(pst, cntrl)\n");
  Pst reply = inBldReplyPst(*request, *pst);
  // The request is carried out while the arguments are evaluated, so the confirmation goes out
  // after the action has ended. A refusal travels inside the confirmation, and the value returned
  // here is that of sending it, not of the action.
  return inSndCntrlCfm(reply, *request, controlRequest(*request));
}

}  // namespace

Result InMiLinCntrlReq(Pst* pst, InMngmt* rec) { return admit(control, pst, rec); }

}  // namespace qvl
