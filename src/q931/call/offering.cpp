// A broadcast offer: its slot, the terminals that take part in it, and its end.
#include "q931/call/offering.h"

#include <algorithm>
#include <optional>

#include "q931/call/call_timers.h"
#include "q931/call/channel/selection.h"
#include "q931/codec/catalogue/values.h"
#include "q931/codec/codec.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/ports.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

using enum CallState;

auto slotOf(auto& interface, U16 callRef) {
  return std::ranges::find_if(interface.bcastNtc, [=](const InNtc* call) {
    return call != nullptr && call->callRef == callRef;
  });
}

// The visitor may dismiss any of them.
void forEachTerminal(InNtc& call, auto visit) {
  for (InCb* link : call.cesCb) {
    if (link != nullptr) visit(Call(call, *link));
  }
}

bool isReleasing(Call call) {
  return takesPart(call) && *cesStateOf(call) == InCesState::Releasing;
}

// A terminal that we release with no T308 to watch it (the timer is off, or the link has no record
// free) has nothing but its own answer to end its part: the offer does not wait for it, as nothing
// could end the wait. Nor does it wait for one whose answer was refused, which has no state and no
// timer of its own. Each keeps its part until its answer, or until the offer ends without it.
bool isAwaited(Call call) {
  return takesPart(call) && *cesStateOf(call) != InCesState::None &&
         (!isReleasing(call) || watchesRelease(call, call.link));
}

int awaitedTerminals(InNtc& call) {
  int awaited = 0;
  forEachTerminal(call, [&](Call terminal) { awaited += isAwaited(terminal) ? 1 : 0; });
  return awaited;
}

// The terminal's own RELEASE or RELEASE COMPLETE is being served: its part ends before the
// procedure does, and the offer ends then, with that terminal's cause, if no other is awaited.
bool finishesNow(Call call) {
  if (call->curLink != &call.link || call->curMsg == nullptr) return false;
  const Msg message = call->curMsg->index;
  return message == Msg::Release || message == Msg::ReleaseComplete;
}

// A terminal that leaves the offer or is being released sends no STATUS, and our enquiry asks no
// such terminal: T322 stops if none other is awaited (Q.931 5.8.10).
void excuseFromEnquiry(Call call) {
  if (!call->cesAsked.test(call.link.ces)) return;
  call->cesAsked.reset(call.link.ces);
  if (call->cesAsked.none() && isOpenOffer(call)) stopEvery(call, CallTimer::T322);
}

void dismissTerminal(Call call) {
  if (!takesPart(call)) return;
  inStopInternalCbTmr(call, call.link);
  call->cesState[call.link.ces] = InCesState::None;
  call->cesCb[call.link.ces] = nullptr;
  call->cesLeft.set(call.link.ces);
  excuseFromEnquiry(call);
  --call->nmbResp;
}

// The link of a terminal that can still take the offer, other than `leaving`'s: one whose answer
// was taken first, then one that has not answered yet. A terminal beyond those that the offer can
// follow is turned away whatever it answers, so the offer never goes on from its link; nor does it
// from one whose answer was refused, which the offer does not wait for.
InCb* heirOfOffer(InNtc& call, const InCb& leaving) {
  const InPcb& interface = *leaving.interface;
  InCb* silent = nullptr;
  for (InCb* other : interface.cbLst) {
    if (other == nullptr || other == &leaving || other->ces >= interface.nmbCes) continue;
    const Call terminal(call, *other);
    if (!other->isUp() || cesStateOf(terminal) == nullptr) continue;
    if (isAwaited(terminal) && !isReleasing(terminal)) return other;
    if (!takesPart(terminal) && !hasLeft(terminal) && silent == nullptr) silent = other;
  }
  return silent;
}

// A terminal being released can no longer carry the offer.
Result superviseTerminal(Call call, InCesState state, CesTimer timer) {
  if (!enlistTerminal(call)) return kOk;
  *cesStateOf(call) = state;
  inStartInternalCbTmr(call, call.link, timer);
  if (state != InCesState::Releasing) return kOk;
  excuseFromEnquiry(call);
  passOfferOn(call, call.link);
  return kOk;
}

// Sends STATUS ENQUIRY to each terminal that takes part, is not being released, and is `chosen`,
// and awaits the STATUS of those alone.
bool askEach(InNtc& call, Pdu& enquiry, auto chosen) {
  call.cesAsked.reset();
  forEachTerminal(call, [&](Call terminal) {
    if (isReleasing(terminal) || !chosen(terminal)) return;
    send(terminal, enquiry);
    call.cesAsked.set(terminal.link.ces);
  });
  return call.cesAsked.any();
}

IeCause networkCause(U8 value) { return plainCause(QVL_LOCATION_PUBLIC_LOCAL, value); }

IeCause storedCauseOr(const InNtc& call, U8 fallback) {
  return networkCause(isPresent(call.cause.causeVal) ? call.cause.causeVal.val : fallback);
}

// The Cause of a clearing message. Null also when a timer or the loss of a link, or a message that
// does not clear, is being served.
const IeCause* receivedCause(const InNtc& call) {
  if (call.curMsg == nullptr) return nullptr;
  const Msg message = call.curMsg->index;
  if (message != Msg::Disconnect && message != Msg::Release && message != Msg::ReleaseComplete) {
    return nullptr;
  }
  const IeCause* cause = call.curMsg->find<IeCause>();
  return cause != nullptr && isPresent(*cause) ? cause : nullptr;
}

// No terminal has answered yet, and more may: the offer waits for its timers rather than for the
// terminals that have left it.
bool awaitsAnswers(Call call) {
  return call->state == CallPresent && (call->ofrTmr || isRunning(call, CallTimer::T303));
}

// Of the causes with which terminals refuse an offer, "user busy" outranks "call rejected", and
// that any other (Q.931 5.2.5.3). "Incompatible destination" comes last: it says only that the
// terminal is not one the call is for, so the caller hears it only when every refusal said so.
bool replacesOfferCause(U8 received, U8 kept) {
  if (kept == QVL_CAUSE_INCOMPATIBLE_DESTINATION) return true;
  if (received == QVL_CAUSE_INCOMPATIBLE_DESTINATION) return kept == 0;
  if (kept == QVL_CAUSE_CALL_REJECTED) return received == QVL_CAUSE_USER_BUSY;
  return kept != QVL_CAUSE_USER_BUSY;
}

void setCauseElement(IeCause& sent, const IeCause& cause) {
  include(sent);
  set(sent.location, cause.location.val);
  set(sent.codingStd, cause.codingStd.val);
  set(sent.causeVal, cause.causeVal.val);
}

void releaseTerminals(InNtc& call, const IeCause& cause) {
  forEachTerminal(call, [&](Call terminal) { inIntRelCes(terminal, cause); });
}

// From here on only T312 and the terminals' own timers run.
void abandonOffer(InNtc& call) {
  stopCallTimers(call);
  enter(call, CallAbort);
  inRelChan(call);
}

}  // namespace

Result inInsBcastNtc(InPcb& interface, InNtc& call) {
  const auto slot = std::ranges::find(interface.bcastNtc, nullptr);
  if (slot == interface.bcastNtc.end()) return kFailed;
  *slot = &call;
  return kOk;
}

InNtc* inFindBcastNtc(const InPcb& interface, U16 callRef) {
  const auto slot = slotOf(interface, callRef);
  return slot != interface.bcastNtc.end() ? *slot : nullptr;
}

Result inRemBcastNtc(InPcb& interface, U16 callRef) {
  const auto slot = slotOf(interface, callRef);
  if (slot == interface.bcastNtc.end()) return kFailed;
  *slot = nullptr;
  return kOk;
}

void endBroadcast(InNtc& call) {
  InCb& link = *call.cb;
  inRemBcastNtc(*link.interface, call.callRef);
  // Its UI frames begin with the SETUP's header.
  MfCb codec;
  MfOctets header;
  const Call offer(call, link);
  if (mfEncHdr(codec, headerOf(offer, Msg::Setup), header, offer.swtch(), call.flags) !=
      MfErrCode::Ok) {
    return;
  }
  Message leading = Message::create(link.pst.region, link.pst.pool, header.view());
  if (!leading) return;
  InLiDatUDatWdrReq(&link.pst, link.lnkNmb, kCallControlSapi, kBroadcastCes, std::move(leading));
}

bool isAnsweredOffer(Call call) {
  return call.isBroadcastOffer() &&
         call->isIn(CallReceived, ConnectRequest, IncomingProceeding, OverlapReceiving);
}

bool isSettledOffer(Call call) {
  return call.isBroadcastOffer() && !isAnsweredOffer(call) && !call->isIn(CallPresent, CallAbort);
}

bool isOpenOffer(Call call) {
  return call.isBroadcastOffer() && (isAnsweredOffer(call) || call->state == CallPresent);
}

bool isOnlyOffered(Call call) { return isOpenOffer(call) && !holdsCall(call); }

bool holdsCall(Call call) {
  return &call.link == call->cb &&
         (isSettledOffer(call) || (call->state == ConnectRequest && call->cesConn));
}

bool speaksForOneTerminal(Call call) { return isOnlyOffered(call) && call->curLink == &call.link; }

bool comesFromLatecomer(Call call) { return isSettledOffer(call) && !holdsCall(call); }

bool isToldAlone(Call call) {
  return call.isBroadcastOffer() && !holdsCall(call) &&
         (call->curLink == &call.link || !isOpenOffer(call));
}

IeCause& causeToTell(Call call, IeCause& aside) {
  if (!isToldAlone(call)) return call->cause;
  aside = plainCause(ownLocation(call.interface), 0);
  omit(aside.causeVal);
  return aside;
}

Result clearTerminalAlone(Call call, const IeCause& cause, Msg with) {
  const bool counted = enlistTerminal(call);
  const bool releases = with == Msg::Release && counted;
  if (releases && isReleasing(call)) return kOk;

  Pdu pdu = emptyPdu(releases ? Msg::Release : Msg::ReleaseComplete);
  IeCause& sent = releases ? pdu.body.release.cause[0] : pdu.body.releaseComplete.cause[0];
  mfFillElmt(sent, cause);
  include(sent);
  omit(sent.recommend);
  if (releases) superviseTerminal(call, InCesState::Releasing, CesTimer::T308);
  sendClearing(call, pdu);
  return releases || !counted ? kOk : inIntReleaseCmpltInd(call);
}

InCesState* cesStateOf(Call call) {
  return call.link.ces < kMaxOfferedTerminals ? &call->cesState[call.link.ces] : nullptr;
}

bool takesPart(Call call) {
  return call.link.ces < kMaxOfferedTerminals && call->cesCb[call.link.ces] != nullptr;
}

bool hasLeft(Call call) {
  return call.link.ces < kMaxOfferedTerminals && call->cesLeft.test(call.link.ces);
}

bool enlistTerminal(Call call) {
  if (call.link.ces >= kMaxOfferedTerminals || isGone(call.ntc)) return false;
  if (!takesPart(call)) ++call->nmbResp;
  call->cesCb[call.link.ces] = &call.link;
  call->cesLeft.reset(call.link.ces);
  return true;
}

Result inIntCesOvlp(Call call) {
  return superviseTerminal(call, InCesState::Overlap, CesTimer::T304);
}

Result inIntCesProc(Call call) {
  return superviseTerminal(call, InCesState::Proceeding, CesTimer::T310);
}

Result inIntGenRelease(Call call, const IeCause& cause) {
  Pdu release = emptyPdu(Msg::Release);
  setCauseElement(release.body.release.cause[0], cause);

  superviseTerminal(call, InCesState::Releasing, CesTimer::T308);
  return sendClearing(call, release);
}

Result inIntRelCes(Call call, const IeCause& cause) {
  return isReleasing(call) ? kOk : inIntGenRelease(call, cause);
}

Result releaseTerminal(Call call, U8 cause) { return inIntRelCes(call, networkCause(cause)); }

Result inIntCesCleared(Call call) {
  if (const IeCause* cause = receivedCause(call)) {
    mfFillElmt(call->cause, *cause);
    if (isOnlyOffered(call)) rankRefusal(call, *cause);
  }
  if (holdsCall(call)) return inIntClrAllCes(call);
  // The last terminal that the offer waited for is released with nothing to watch its answer: the
  // offer ends as though it had finished.
  if (isAnsweredOffer(call) && !call->ofrTmr && !finishesNow(call) && awaitedTerminals(call) == 0) {
    return inIntReleaseCmpltInd(call);
  }
  return kOk;
}

Result inIntReleaseCmpltInd(Call call) {
  dismissTerminal(call);
  if (!holdsCall(call) &&
      (awaitedTerminals(call) > 0 || isSettledOffer(call) || awaitsAnswers(call))) {
    passOfferOn(call, call.link);
    return kOk;
  }
  const bool refused = isOnlyOffered(call);

  call->ofrTmr = false;
  const IeCause* cause = receivedCause(call);
  // No terminal has taken the call: it ends with the best cause of those that refused it, which
  // need not be the last one's.
  if (refused && cause != nullptr) rankRefusal(call, *cause);
  const std::optional<IeCause> refusal = bestRefusal(call);
  if (refused && refusal && (cause == nullptr || cause->causeVal.val != call->ofrCause)) {
    return inGenRelInd(call, *refusal);
  }
  if (cause != nullptr) return inGenRelInd(call, *cause);
  if (isPresent(call->cause.causeVal)) {
    include(call->cause);
    return inGenRelInd(call, call->cause);
  }
  return inGenRelInd(call, refusal ? *refusal : networkCause(QVL_CAUSE_NORMAL_CLEARING));
}

void rankRefusal(InNtc& call, const IeCause& cause) {
  if (!hasCauseValue(cause) || !replacesOfferCause(cause.causeVal.val, call.ofrCause)) return;
  call.ofrCause = cause.causeVal.val;
  call.ofrLocation = cause.location.val;
}

std::optional<IeCause> bestRefusal(const InNtc& call) {
  if (call.ofrCause == 0) return std::nullopt;
  return plainCause(call.ofrLocation, call.ofrCause);
}

void keepCauseOfEnd(Call terminal, U8 cause) {
  if (!isPresent(terminal->cause.causeVal)) setCause(terminal->cause, cause);
  // A terminal that had answered was one that the call was for, so the others' "incompatible
  // destination", given before its loss or after, no longer tells why the offer ends: the loss of
  // this one does.
  const bool answered = takesPart(terminal) && *cesStateOf(terminal) != InCesState::None;
  if (answered && isOnlyOffered(terminal) &&
      (terminal->ofrCause == 0 || terminal->ofrCause == QVL_CAUSE_INCOMPATIBLE_DESTINATION)) {
    terminal->ofrCause = cause;
    terminal->ofrLocation = QVL_LOCATION_PUBLIC_LOCAL;
  }
}

U8 nonSelectedCause(const InPcb& interface) {
  return catalogue::kCauseValues[interface.swtch].has(QVL_CAUSE_NON_SELECTED_USER)
             ? QVL_CAUSE_NON_SELECTED_USER
             : QVL_CAUSE_NORMAL_UNSPECIFIED;
}

void awardCall(Call call) {
  dismissTerminal(call);
  releaseTerminals(call, networkCause(nonSelectedCause(call.interface)));
}

bool passOfferOn(InNtc& call, InCb& link) {
  const Call offer(call, link);
  if (call.cb != &link || !isOnlyOffered(offer)) return false;
  InCb* heir = heirOfOffer(call, link);
  if (heir == nullptr) return false;
  attachToLink(call, *heir);
  return true;
}

void endStrandedOffers(InCb& link) {
  for (InNtc* offer : link.interface->bcastNtc) {
    if (offer == nullptr || isGone(*offer) || offer->cb != &link) continue;
    // The SETUP went to every terminal: while the offer still takes first answers, one whose link
    // is down may bring it up and answer. A terminal that refused it says more of the end than the
    // loss of a link does.
    const Call stranded(*offer);
    if (!isOnlyOffered(stranded) || awaitsAnswers(stranded)) continue;
    const std::optional<IeCause> refusal = bestRefusal(*offer);
    inGenRelInd(*offer, refusal ? *refusal : setCause(offer->cause, QVL_CAUSE_TEMPORARY_FAILURE));
  }
}

void takeUpOffer(Call call) {
  if (isGone(call.ntc) || !takesPart(call) || call->cb == nullptr || call->cb->isUp()) return;
  passOfferOn(call.ntc, *call->cb);
}

void refuseOffer(Call call) {
  if (call.link.ces >= kMaxOfferedTerminals || isGone(call.ntc) || takesPart(call)) return;
  call->cesLeft.set(call.link.ces);
  passOfferOn(call, call.link);
}

void withdrawOffersFrom(InCb& link, const IeCause& cause, bool tell, void (*endHeldCall)(Call)) {
  if (!link.interface->offersByBroadcast()) return;
  for (InNtc* offer : link.interface->bcastNtc) {
    if (offer == nullptr) continue;
    passOfferOn(*offer, link);
    const Call terminal(*offer, link);
    if (holdsCall(terminal) && endHeldCall != nullptr) {
      endHeldCall(terminal);
      continue;
    }
    if (isSettledOffer(terminal) && holdsCall(terminal)) continue;  // the terminal's own call
    if (!holdsCall(terminal) && !takesPart(terminal)) continue;
    keepCauseOfEnd(terminal, cause.causeVal.val);
    if (tell && !isReleasing(terminal)) {
      clearTerminalAlone(terminal, cause, Msg::ReleaseComplete);
    } else {
      inIntReleaseCmpltInd(terminal);
    }
  }
  endStrandedOffers(link);
}

void sendToTerminals(InNtc& call, const Message& message) {
  forEachTerminal(call, [&](Call terminal) {
    if (!isReleasing(terminal)) inCpySendMsg(terminal.link, message);
  });
}

bool askTerminals(InNtc& call, Pdu& enquiry) {
  return askEach(call, enquiry, [](Call /*terminal*/) { return true; });
}

bool askTerminalsAgain(InNtc& call, Pdu& enquiry) {
  const TerminalSet owed = call.cesAsked;
  return askEach(call, enquiry, [=](Call terminal) { return owed.test(terminal.link.ces); });
}

bool answersEnquiry(Call call) {
  if (!takesPart(call) || !call->cesAsked.test(call.link.ces)) return false;
  call->cesAsked.reset(call.link.ces);
  return call->cesAsked.none();
}

void awaitHolderAlone(Call call) {
  if (call->cesAsked.none()) return;
  const bool owes = call->cesAsked.test(call.link.ces);
  call->cesAsked.reset();
  if (owes) {
    call->cesAsked.set(call.link.ces);
  } else {
    stopEvery(call, CallTimer::T322);
  }
}

void sendStatusToTerminals(InNtc& call, const IeCause& cause) {
  forEachTerminal(call, [&](Call terminal) {
    IeCause sent = cause;
    if (!isReleasing(terminal)) inGenStaMsg(terminal, sent);
  });
}

Result inCpySendMsg(InCb& link, const Message& message) {
  inSendMsg(link, copyFor(link, message));
  return kOk;
}

// While T312 runs more terminals may answer, so call control hears of the end only later.
Result inIntClrAllCes(Call call) {
  const IeCause cause = storedCauseOr(call, nonSelectedCause(call.interface));
  releaseTerminals(call, cause);
  return call->ofrTmr ? inIntCallAbort(call) : inGenRelInd(call, cause);
}

Result inIntCallAbort(Call call) {
  abandonOffer(call);
  releaseTerminals(call, networkCause(QVL_CAUSE_TIMER_EXPIRY));

  // Call Abort takes no request, so with T312 configured off nothing else could end the call.
  return isRunning(call, CallTimer::T312) ? kOk : inIntBcastTmrExp(call);
}

// T312: no more terminals are expected to answer. The timer ends the offer, so the cause is ours,
// from the network, whichever terminal gave its value: the best of their refusals, where they
// refused it; else the cause that ended it, or that of an unanswered SETUP. (When the last terminal
// clears instead, the offer ends with that terminal's message, and the cause as it came.) Only
// recovery on timer expiry has a timer for its diagnostic: with any other cause "312" would be read
// as that cause's own diagnostic.
Result inIntBcastTmrExp(Call call) {
  call->ofrTmr = false;
  if (awaitedTerminals(call) > 0 || isSettledOffer(call)) return kOk;

  // While the offer is open a refusal outranks what else the call has kept, such as the loss of a
  // terminal's link.
  if (call->ofrCause != 0 && (isOpenOffer(call) || !isPresent(call->cause.causeVal))) {
    return inGenRelInd(call, networkCause(call->ofrCause));
  }
  IeCause cause = storedCauseOr(call, unansweredSetupCause(call));
  if (cause.causeVal.val == QVL_CAUSE_TIMER_EXPIRY) setTimerDiagnostic(cause, "312");
  return inGenRelInd(call, cause);
}

bool offerOutlivesCall(InNtc& call) {
  const auto takesPartHere = [](const InCb* link) { return link != nullptr; };
  if (call.cb == nullptr || std::ranges::none_of(call.cesCb, takesPartHere)) return false;

  // Whoever ends a call has dealt with the terminal that has it, but knows of no other. Before a
  // terminal has it, the call's data link is only where the offer was sent from. A terminal whose
  // answer was refused is released with the others, even on that link, for it never had the call.
  const Call holder(call);
  if (holdsCall(holder) && isAwaited(holder) && !isReleasing(holder)) dismissTerminal(holder);
  releaseTerminals(call, storedCauseOr(call, nonSelectedCause(holder.interface)));
  if (awaitedTerminals(call) == 0) return false;
  abandonOffer(call);
  leaveSap(call);
  return true;
}

void forgetTerminals(InNtc& call) { forEachTerminal(call, dismissTerminal); }

}  // namespace qvl
