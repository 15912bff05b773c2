// The disconnect request and the release request.
#include <algorithm>
#include <utility>

#include "q931/call/common_handlers.h"
#include "q931/core/calls.h"
#include "q931/core/door.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/requests/request.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

// With the QSIG facility option, a call without a bearer ends by a release request alone.
constexpr VariantSet kNeverDisconnectsDChannelCalls{19};

// Call control may clear a call before it has learnt the `spInstId`, and then gives 0 for it.
InNtc* callToClear(Requester from, Complaint unknownSpInstId, Complaint unknownSuInstId) {
  if (from.spInstId != 0) {
    InNtc* call = requestedCall(from, unknownSpInstId);
    if (call != nullptr) adoptSuInstId(*call, from.suInstId);
    return call;
  }
  if (InNtc* call = findCallBySuInstId(from.sap, from.suInstId)) return call;
  unknownSuInstId.log(0);
  refuseUnknownCall(from);
  return nullptr;
}

// An offer to all terminals does not depend on any one data link. A call whose SETUP has not gone
// out, as it waits for the link or for the terminal's initialisation, has nothing to clear with the
// peer: DISCONNECT or RELEASE would name a call reference that the peer never had.
bool canBeCleared(Call call) {
  if (call.interface.offersByBroadcast()) return true;
  return call.link.isUp() && !hasUnsentSetup(call);
}

// A call that the layer manager's unbind of its interface kept stands at the peer, whose link the
// unbind leaves alone: ended here, it would stay there for good, with its channel. Its clearing is
// refused, and the call stays for a clearing once the interface is bound again. One whose data
// link is deleted meanwhile waits for no bind: the deletion waits for the call, so it ends here as
// before. An interface that this layer unbound or binds itself waits for no bind of the host's.
// A call that the unbind passed over on a link that had gone in Q.931 alone, while LAPD kept it,
// waits all the same: bound again, the interface finds the link up, and the clearing reaches the
// peer, which still has the call. Our RESTART given up at its last T316 leaves no such call: it
// ends the link's calls at once, or, in a group with a backup, has LAPD release the link.
bool awaitsTheBind(Call call) {
  return call.interface.awaitsBind() && !call.link.delPend && !hasUnsentSetup(call);
}

// The call's D channel was lost, and keeps it for the group's next active D channel: the other one,
// which the unbind of this one's interface makes way for, or, where a take-over that T332I gave up
// keeps the calls, this one again, which this layer binds once more and asks for. TCON limits the
// wait where it is enabled; without it the call waits as long as the link that is to take it. The
// peer keeps the call meanwhile, and the host has unbound nothing that it could wait for, so
// neither refusal fits: ended here, the call would come back at the peer alone with the D channel.
// The clearing waits, and goes out on the link that takes the call. Should TCON run out first, the
// call ends with its release indication as any other.
bool awaitsTakeOver(Call call) {
  const InPcb& interface = call.interface;
  const bool returning =
      interface.state != InPcbState::Bound || call.link.state == InCbState::Establishing;
  const bool keptForReturn =
      call.follows(kKeepsCallsAfterFailedSwitchOver) && returning && !interface.unboundByControl;
  return interface.nfas && (call.link.bkupState == InDChBkupState::Releasing || keptForReturn) &&
         (isRunning(call.link, LinkTimer::TCon) || !hasTCon(call.link)) && !call.link.delPend &&
         !hasUnsentSetup(call);
}

Result holdClearing(Call call, HeldClearing clearing, const IeCause& cause) {
  mfFillElmt(call->cause, cause);
  call->heldClearing = clearing;
  return kOk;
}

Result refuseClearing(Call call) {
  if (awaitsTheBind(call)) return refuseWithStatus(call, QVL_CAUSE_PROTOCOL_ERROR);
  return refuseWithRelease(call, QVL_CAUSE_PROTOCOL_ERROR);
}

// A call in Null without a call reference of its own, as one whose resume was refused, is as
// unknown to the peer as one without a data link: a message for it would go out on the global call
// reference. Its clearing ends it towards call control alone, as for a call without a data link.
bool isKnownToPeer(const InNtc& call) {
  return call.cb != nullptr && (!call.isIn(CallState::Null) || call.callRefEnt.link != nullptr);
}

bool isWithoutDisconnect(Call call) {
  return call->dChnlCall && call.interface.facOpt == QVL_Q931_FACILITY_QSIG &&
         call->ctld != nullptr && kNeverDisconnectsDChannelCalls.has(call->ctld->swtch);
}

// A clearing request is checked as the message that its cell writes. Where that is RELEASE
// COMPLETE, an element of the event that it does not carry, such as a disconnect request's Progress
// indicator or a release request's Facility as one string, is left behind unread, as the conversion
// leaves it, and can neither refuse the request nor clear the call in place of call control's own
// cause. Its Causes are checked as the request's own all the same: a disconnect request must give
// one, as the DISCONNECT that it asks for must carry it, and a diagnostic longer than RELEASE
// COMPLETE holds is left out as it goes (sendClearing). Elsewhere the message is laid out as the
// event.
template <typename Event>
EventFault checkClearing(Call call, Request request, Event& event, IeCause& error,
                         MfErrCode* code = nullptr) {
  if (!clearsWithReleaseComplete(call, request)) return checkCallEvent(call, event, error, code);
  Event causes{};
  std::ranges::copy(event.cause, causes.cause);
  if (const EventFault fault = checkCallEvent(call, causes, error, code);
      fault != EventFault::None) {
    return fault;
  }
  std::ranges::fill(event.cause, IeCause{});
  const EventFault fault = checkCallEvent(call, event, Msg::ReleaseComplete, error, code);
  std::ranges::copy(causes.cause, event.cause);
  return fault;
}

Result disconnect(Call call, DiscEvnt& event) {
  if (isWithoutDisconnect(call)) {
    inNetEVTINV(call);
    return kFailed;
  }
  IeCause error{};
  if (const EventFault fault = checkClearing(call, Request::Disconnect, event, error);
      fault != EventFault::None) {
    return refuseEvent(call, fault, error);
  }
  if (awaitsTakeOver(call)) return holdClearing(call, HeldClearing::Disconnect, event.cause[0]);
  if (!canBeCleared(call)) return refuseClearing(call);
  mfFillElmt(call->cause, event.cause[0]);
  return pass(call, Request::Disconnect, event);
}

Result disconnectRequest(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  traceLine(QVL_TRACE_UPPER,
            "InUiIntDiscReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, discEvnt)\n", spId,
            asLong(suInstId), asLong(spInstId));
  if (!isSapId(spId) || discEvnt == nullptr) {
    logBadParameter(14057, spId, "InUiIntDiscReq() failed, invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId);
  if (sap == nullptr) return kFailed;
  InNtc* call = callToClear({*sap, suInstId, spInstId},
                            {14059, "InUiIntDiscReq() failed,invalid call reference parameter"},
                            {14060, "InUiIntDiscReq() failed,Unable to access ntc "});
  if (call == nullptr) return kFailed;
  if (isKnownToPeer(*call)) return disconnect(Call(*call), *discEvnt);

  setSuInstId(*call, suInstId);
  return refuseWithRelease(*call, QVL_CAUSE_INVALID_CALL_REFERENCE);
}

Result release(Call call, RelEvnt& event) {
  MfErrCode code{};
  IeCause error{};
  if (const EventFault fault = checkClearing(call, Request::Release, event, error, &code);
      fault != EventFault::None) {
    logBadParameter(14069, raw(code), "InUiIntRelReq() Invalid event parameter.");
    return refuseEvent(call, fault, error);
  }
  if (awaitsTakeOver(call)) return holdClearing(call, HeldClearing::Release, event.cause[0]);
  if (!canBeCleared(call)) return refuseClearing(call);
  return pass(call, Request::Release, event);
}

Result releaseWithoutLink(InNtc& call, Requester from) {
  if (call.isIn(CallState::Null)) {
    inRelCalRef(call);
    return refuseUnknownCall(from);
  }
  setSuInstId(call, from.suInstId);
  logFault(14067, 0, "InUiIntRelReq() failed, unable to access control block.");
  return refuseWithRelease(call, QVL_CAUSE_INVALID_CALL_REFERENCE);
}

Result releaseRequest(Pst* /*pst*/, S16 spId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  traceLine(QVL_TRACE_UPPER, "InUiIntRelReq(pst, spId=%d, suInstId1=%ld, spInstId1=%ld, relEvnt)\n",
            spId, asLong(suInstId), asLong(spInstId));
  if (!isSapId(spId) || relEvnt == nullptr) {
    logFault(14063, spId, "InUiIntRelReq() fialed,  invalid parameters.");
    return inGenAlarm(alarms::kInvalidSpId, spId);
  }
  InTSap* sap = boundSap(spId);
  if (sap == nullptr) return kFailed;
  const Requester from{*sap, suInstId, spInstId};
  InNtc* call =
      callToClear(from, {14065, "InUiIntRelReq() failed,invalid call reference parameter"},
                  {14066, "InUiIntRelReq() failed, invalid call reference value"});
  if (call == nullptr) return kFailed;
  return isKnownToPeer(*call) ? release(Call(*call), *relEvnt) : releaseWithoutLink(*call, from);
}

}  // namespace

void sendHeldClearing(Call call) {
  switch (std::exchange(call->heldClearing, HeldClearing::None)) {
    case HeldClearing::None: return;
    case HeldClearing::Disconnect: {
      DiscEvnt event{};
      event.cause[0] = call->cause;
      pass(call, Request::Disconnect, event);
      return;
    }
    case HeldClearing::Release: {
      RelEvnt event{};
      event.cause[0] = call->cause;
      pass(call, Request::Release, event);
      return;
    }
  }
}

Result InUiIntDiscReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, DiscEvnt* discEvnt) {
  return admit(disconnectRequest, pst, spId, suInstId, spInstId, discEvnt);
}

Result InUiIntRelReq(Pst* pst, S16 spId, U32 suInstId, U32 spInstId, RelEvnt* relEvnt) {
  return admit(releaseRequest, pst, spId, suInstId, spInstId, relEvnt);
}

}  // namespace qvl
