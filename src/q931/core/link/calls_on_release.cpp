// The calls of a data link that was released.
#include "q931/call/offering.h"
#include "q931/core/call_identities.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/link/surviving_calls.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kKeepsNoCallBeforeRestart{8};
constexpr VariantSet kUserKeepsNoCall{2};
// Q.931 5.8.9. Variant 5's network keeps no call through a lost link, and its terminal asks after
// none but its active calls when the link returns: one in any other state would wait for good.
constexpr VariantSet kUserKeepsOnlyActiveCalls{1, 5, 6, 8, 14, 18, 19};
constexpr VariantSet kNetworkKeepsActiveCalls{1, 6, 8, 14, 18};
// The user side of these keeps its active calls whatever becomes of the link, so the network side
// keeps them too where a backup D channel can take them over: released here in silence, they
// would stay on the user side, and its DISCONNECT would be refused as for no call.
constexpr VariantSet kNetworkKeepsActiveCallsForTheBackup{4};

// A link that was never had, and is not kept, is given up at the first refusal.
bool isGivenUp(const InCb& link) {
  return link.state == InCbState::Establishing && !link.interface->dlPerm;
}

bool isLostForGood(const InCb& link, BdRelReason reason) {
  return reason == BdRelReason::TeiDropped && !link.interface->dlPerm;
}

// Whether the call is in no state to wait for the link, whichever side it is on.
bool cannotSurvive(Call call) {
  using enum InCallState;
  return call->isIn(OverlapSending, CallPresent, OverlapReceiving) || isGivenUp(call.link) ||
         (call.follows(kKeepsNoCallBeforeRestart) && call.interface.dlOpt);
}

bool userKeeps(Call call) {
  if (cannotSurvive(call) || call.follows(kUserKeepsNoCall)) return false;
  return call->isIn(CallState::Active) || !call.follows(kUserKeepsOnlyActiveCalls);
}

bool networkKeeps(Call call) {
  const bool keepsActiveCalls =
      call.follows(kNetworkKeepsActiveCalls) ||
      (call.interface.hasBackup() && call.follows(kNetworkKeepsActiveCallsForTheBackup));
  return !cannotSurvive(call) && call->isIn(CallState::Active) && keepsActiveCalls;
}

// A call that is kept keeps its cause: it has not failed, and still clears with that cause, such
// as its DISCONNECT's, which the RELEASE at T305 repeats, or that of the peer's restart under way.
void keepOrRelease(Call call, bool keep) {
  if (keep && !call->isIn(CallState::Null)) return;
  const IeCause& cause = setCause(call->cause, QVL_CAUSE_TEMPORARY_FAILURE);
  if (call->isIn(CallState::Null) && awaitsRelease(call.ntc)) {
    inGenRelInd(call, cause);
  } else if (call->isIn(CallState::Null)) {
    inRelCalRef(call);
  } else {
    inGenRelInd(call, cause);
  }
}

// The part of a release that both sides share. `settleCalls` is the side's own.
template <typename Procedure>
Result onRelease(InCb& link, InCtldPcb& own, bool& keepLink, Procedure settleCalls) {
  switch (link.state) {
    case InCbState::Down: return kAlreadyReleased;
    case InCbState::Restarting:
      // Our RESTART is unanswered. Our restart of an interface that has the link to itself is held
      // without T316 until the link is back. The restart ended only the calls on its channels: one
      // that holds none, such as a SETUP of ours without a channel, fares as on a link that was up.
      // Left alone, it was told in a STATUS and its SETUP repeated while the RESTART went again,
      // and call control heard of it only when T303 had run out twice.
      if (!own.nfas && own.isRestarting() && isRunning(own, CtldTimer::T316)) {
        own.onDChannelReturn = InCtldReturn::Restarting;
      }
      stopEvery(own, CtldTimer::T316);
      break;
    case InCbState::Establishing:
      // The link was refused. It is asked for again at once only once in each run of TCON, and
      // otherwise when TCON runs out: a peer that answers each SABME with DM would have them as
      // fast as the line carries them. Without TCON it is not asked for again.
      keepLink = link.interface->dlPerm || link.conRetried || !hasTCon(link);
      if (!keepLink) {
        stopEvery(link, LinkTimer::TCon);
        link.conRetried = true;
      }
      break;
    case InCbState::Up: break;
  }
  stopSpidTimer(link);
  settleCalls();
  return kOk;
}

}  // namespace

Result inUsrDatLnkRel(InCb& link, InCtldPcb& own, BdRelReason reason, bool& keepLink) {
  return onRelease(link, own, keepLink, [&] {
    forEachCall(link, [&](Call call) {
      if (isLostForGood(link, reason)) {
        keepOrRelease(call, false);
      } else if (call->isIn(CallState::CallPresent) && isGivenUp(link)) {
        inRelCalRef(call);  // it waited for the link, so call control has not heard of it
      } else {
        keepOrRelease(call, userKeeps(call));
      }
    });
  });
}

Result inNetDatLnkRel(InCb& link, InCtldPcb& own, BdRelReason reason, bool& keepLink) {
  return onRelease(link, own, keepLink, [&] {
    forEachCall(link, [&](Call call) {
      keepOrRelease(call, networkKeeps(call) && !isLostForGood(link, reason));
    });
    // Before a terminal has an offered call, its data link is only where the offer was sent from.
    // A call that the terminal has is in none of the link's lists, so it cannot wait for the link.
    withdrawOffersFrom(link, plainCause(QVL_LOCATION_PUBLIC_LOCAL, QVL_CAUSE_TEMPORARY_FAILURE),
                       false, [](Call terminal) { keepOrRelease(terminal, false); });
  });
}

void releaseCallsThePeerDrops(InCb& link) {
  const bool peerIsUser = link.interface->isNetwork();
  forEachCall(link, [&](Call call) {
    keepOrRelease(call, peerIsUser ? userKeeps(call) : networkKeeps(call));
  });
}

void releaseCalls(InCb& link) {
  forEachCall(link, [](Call call) { inGenRelInd(call, QVL_CAUSE_TEMPORARY_FAILURE); });
}

void releaseSuspendedCalls(InCb& link) {
  forEachSuspendedCall(link, [](InNtc& call) { inGenRelInd(call, QVL_CAUSE_TEMPORARY_FAILURE); });
}

void abandonCalls(InCb& link) {
  releaseSuspendedCalls(link);
  forEachCall(link, [](Call call) {
    // A call in Call Present waited for the link, so call control has not heard of it.
    if (call->isIn(CallState::Null, CallState::CallPresent)) {
      inRelCalRef(call);
    } else {
      inGenRelInd(call, QVL_CAUSE_TEMPORARY_FAILURE);
    }
  });
}

}  // namespace qvl
