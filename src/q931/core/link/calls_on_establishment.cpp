// The calls of a data link that has come up, or was reset.
#include "q931/call/state_set.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

// The user side of a point-to-point link that has come up.
constexpr VariantSet kUserReleasesEveryCall{2};
constexpr VariantSet kUserEnquiresAboutActiveCalls{5, 6};
constexpr VariantSet kUserLeavesCallsAlone{8};
constexpr VariantSet kUserGoesByCallState{18};

// The network side, where calls stand in the way of its RESTART.
constexpr VariantSet kNetworkExpectsNoCalls{2};
constexpr VariantSet kNetworkClearsEveryCall{5, 6};
constexpr VariantSet kNetworkClearsOfferedCalls{8};

// A reset by the peer.
constexpr VariantSet kResetClearsOverlapCalls{1, 3, 8, 14, 18, 19};
constexpr VariantSet kResetOfNetworkClearsInitiatedCalls{5};
constexpr VariantSet kResetClearsCallsInSetup{5, 6};

constexpr StateSet kOfferedStates =
    StateSet::range(CallState::CallPresent, CallState::IncomingProceeding);

// Has the two sides compare their states of the call.
void compareStates(Call call, U8 cause) {
  if (call.interface.staEnqOpt) {
    inGenStaEnq(call);
  } else {
    inGenStaMsg(call, cause);
  }
}

void sendKeptSetup(Call call) {
  if (!call->setupMsg) return;
  if (call.link.epState == InEpState::ToDo) {
    inGenRelInd(call, QVL_CAUSE_OUTGOING_CALLS_BARRED);
    return;
  }
  if (awaitsInitialisation(call)) return;
  countSent(call.interface, Msg::Setup);
  sendSetupCopy(call);
}

// A SETUP that came by broadcast is indicated once there is a link to answer it on.
void offerKeptSetup(Call call) {
  if (!call->setupMsg) return;
  const MfOctets octets(call->setupMsg.get());
  PduHdr header;
  Pdu setup = emptyPdu(Msg::Setup);
  mfDecHdr(call.link.mfCb, octets.view(), header, call.swtch(), kMfUserSide);
  mfDecMsg(call.link.mfCb, octets.view(), setup.body);
  auto event = eventFrom<ConEvnt>(setup.source(), call.swtch());
  indicateConnect(call, event);
}

// A terminal's SETUP that came by broadcast, kept until its link is up to answer on.
bool awaitsLinkForOffer(Call call) {
  return !call.link.isNetwork() && call.interface.p2mp && call->isIn(CallState::CallPresent) &&
         call->setupMsg &&
         (call.link.state == InCbState::Establishing || call.link.state == InCbState::Down);
}

// A SETUP that T303 does not watch goes out on the link that has come up.
bool hasUnwatchedSetup(Call call) {
  return call->isIn(CallState::CallInitiated) && call->setupMsg &&
         !isRunning(call.ntc, CallTimer::T303);
}

void resumePointToPointCall(Call call) {
  if (hasUnwatchedSetup(call)) {
    sendKeptSetup(call);
  } else if (call.follows(kUserReleasesEveryCall)) {
    inGenRelInd(call, QVL_CAUSE_TEMPORARY_FAILURE);
  } else if (call.follows(kUserEnquiresAboutActiveCalls)) {
    if (call->isIn(CallState::Active)) inGenStaEnq(call);
  } else if (call.follows(kUserGoesByCallState)) {
    inChkCallOnEstab(call->callRefEnt);
  } else if (!call.follows(kUserLeavesCallsAlone)) {
    compareStates(call, QVL_CAUSE_NORMAL_UNSPECIFIED);
  }
}

void resumeMultipointCall(Call call) {
  switch (call->state) {
    case CallState::Null:
      if (call->evntType == QVL_MSG_INFORMATION || call->evntType == QVL_MSG_REGISTER) {
        inSendMsg(call.link, std::move(call->rxMsg));
      } else if (!call->suspReq) {
        inGenRelClw(call, call->cause);
      }
      break;
    case CallState::CallInitiated:
    case CallState::OverlapSending: sendKeptSetup(call); break;
    case CallState::CallPresent: offerKeptSetup(call); break;
    // A call that outlasted the loss of the link: the two sides compare its state as on a
    // point-to-point link (Q.931 5.8.9).
    default: resumePointToPointCall(call); break;
  }
}

void confirmTemporaryFailure(InNtc& call) {
  include(call.cause);
  if (call.tsap == nullptr) return;
  IeCause cause{};
  StaEvnt event = statusEvent(setCause(cause, QVL_CAUSE_TEMPORARY_FAILURE), raw(call.state));
  InUiIntStaCfm(&call.tsap->pst, call.tsap->suId, call.suInstId, 0, &event);
}

}  // namespace

// The network takes no SETUP from a terminal that it has not yet initialised, and a terminal of
// variant 5 takes no answer to one before its identifiers. The call waits while TSPID watches over
// the initialisation: without TSPID nothing would end the wait, and the SETUP goes out at once, for
// T303 to repeat.
bool awaitsInitialisation(Call call) {
  return call.follows(kRegistersSpid) && call.link.epState == InEpState::SpidSent &&
         isRunning(call.link, LinkTimer::TSpid);
}

// T303 does not show it, as it may be switched off.
bool hasUnsentSetup(Call call) {
  return call->isIn(CallState::CallInitiated) && call->setupMsg && !call->setupSent;
}

void sendSetupCopy(Call call) {
  start(call, CallTimer::T303);
  if (inSendMsg(call.link, copyFor(call.link, call->setupMsg)) == kOk) call->setupSent = true;
}

void sendSetupHeldForInitialisation(Call call) {
  if (hasUnsentSetup(call)) sendKeptSetup(call);
}

void endSetupHeldForInitialisation(Call call) {
  if (hasUnsentSetup(call)) inGenRelInd(call, QVL_CAUSE_FACILITY_NOT_SUBSCRIBED);
}

void endUnsentSetup(Call call) {
  if (hasUnsentSetup(call)) {
    inGenRelInd(call, QVL_CAUSE_TEMPORARY_FAILURE);
  } else if (awaitsLinkForOffer(call)) {
    freeCall(call);  // call control has not been offered it, and the network hears no answer
  }
}

bool sendKeptRegister(Call call) {
  if (!call->isIn(CallState::Null) || call->evntType != QVL_MSG_REGISTER || !call->rxMsg) {
    return false;
  }
  countSent(call.interface, Msg::Register);  // counted as it goes, as one sent at once is
  inSendMsg(call.link, std::move(call->rxMsg));
  return true;
}

void resumeUserCall(Call call) {
  if (call.interface.p2mp) {
    resumeMultipointCall(call);
  } else {
    resumePointToPointCall(call);
  }
}

Result inChkCallOnEstab(InCallRefEnt& entry) {
  if (entry.ntc == nullptr) return kFailed;
  using enum InCallState;
  const Call call(*entry.ntc);
  if (call->isIn(CallInitiated, OutgoingProceeding, CallDelivered, CallReceived)) {
    confirmTemporaryFailure(call);
  } else if (call->isIn(Active)) {
    compareStates(call, QVL_CAUSE_NORMAL_UNSPECIFIED);
  }
  return kOk;
}

// An active call that the network kept through the loss of a terminal's link on a bus. The
// network may hardly see the terminal's outage: one that gave up its TEI with its line is lost only
// when it asks for a TEI anew, and its link is up again soon after. It may have ended the call
// meanwhile, as one away longer than its own TCON does, and says nothing of it then. Told the state
// (Q.931 5.8.9), a terminal without the call clears it, and one that kept it finds the states
// agree; untold, the call and its B channel stayed here for good. On a point-to-point link both
// sides see the loss, and the user side tells its state. An NFAS group carries its calls over to
// the other D channel, under rules of its own.
void resumeNetworkCall(Call call) {
  if (call.interface.offersByBroadcast() && !call.interface.nfas && call->isIn(CallState::Active)) {
    compareStates(call, QVL_CAUSE_NORMAL_UNSPECIFIED);
  }
}

void reviewCallInPlaceOfRestart(Call call) {
  IeCause& cause = setCause(call->cause, QVL_CAUSE_TEMPORARY_FAILURE);
  if (call.follows(kNetworkExpectsNoCalls)) {
    logFault(14140, call.swtch(), "InLiDatConCfm() failed, invalid message.");
    inGenStaCfm(call, cause);
  } else if (call.follows(kNetworkClearsEveryCall)) {
    inGenRelUpClw(call, cause);
  } else if (call.follows(kNetworkClearsOfferedCalls)) {
    if (kOfferedStates.has(call->state)) {
      inGenRelClw(call, cause);
    } else {
      inGenStaCfm(call, cause);
    }
  } else {
    resumeNetworkCall(call);
  }
}

void reviewCallAfterReset(Call call) {
  using enum InCallState;
  // A SETUP held for the terminal's initialisation names a call that the peer has not heard of,
  // and the initialisation goes on across the reset: the call waits on for it.
  if (hasUnsentSetup(call)) return;
  if (call->isIn(Null)) {
    inRelCalRef(call);
  } else if (call.follows(kResetClearsOverlapCalls)) {
    if (call->isIn(OverlapSending, OverlapReceiving)) {
      inGenRelInd(call, QVL_CAUSE_TEMPORARY_FAILURE);
    } else {
      compareStates(call, QVL_CAUSE_TEMPORARY_FAILURE);
    }
  } else if (call.follows(kResetOfNetworkClearsInitiatedCalls) && call.link.isNetwork()) {
    IeCause& cause = setCause(call->cause, QVL_CAUSE_TEMPORARY_FAILURE);
    if (call->isIn(CallInitiated)) inGenRelUpClw(call, cause);
    if (call->isIn(Active)) inGenStaEnq(call);
  } else if (call.follows(kResetClearsCallsInSetup)) {
    if (call->state < Active) inGenRelUpLw(call, QVL_CAUSE_TEMPORARY_FAILURE);
    if (call->isIn(Active)) inGenStaEnq(call);
  }
}

}  // namespace qvl
