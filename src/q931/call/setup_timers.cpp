// The expiry of the timers that supervise the setting up of a call (Q.931 9.1, 9.2).
#include <string_view>

#include "q931/call/call_timers.h"
#include "q931/call/channel/identification.h"
#include "q931/call/offering.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/indications.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/statistics.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kRingsBackWhileWaiting{2};
constexpr VariantSet kBlamesTimerForUnansweredSetup{4, 19};
constexpr VariantSet kNamesExpiredTimer{8};
constexpr VariantSet kRepeatsConnect{2, 3, 4};

// Where the network side has overlap procedures.
constexpr VariantSet kNetworkIgnoresT302{4, 6, 8};
constexpr VariantSet kNetworkHasT302{1, 2, 5, 14};
constexpr VariantSet kNetworkHasT304{1, 5, 14};
constexpr VariantSet kPlaysTonesForIncompleteNumber{2, 5};
// And the user side.
constexpr VariantSet kUserHasT302{1, 14, 19};
constexpr VariantSet kUserHasT304{1, 2, 5, 14, 19};

// Who leaves it to call control to clear the call at an expiry.
constexpr VariantSet kNetworkOnlyReportsT301{18};
constexpr VariantSet kNetworkOnlyReportsT310{3, 4, 18};
constexpr VariantSet kUserOnlyReportsT301{1, 8, 19};
constexpr VariantSet kUserOnlyReportsT304{1, 14, 19};
constexpr VariantSet kUserOnlyReportsT310{1, 2, 3, 4, 8, 14, 18, 19};
constexpr VariantSet kUserClearsAtT313{5, 6};

Result reportOrClear(Call call, VariantSet onlyReports) {
  IeCause& cause = setCause(call->cause, QVL_CAUSE_TIMER_EXPIRY);
  return call.follows(onlyReports) ? inGenStaCfm(call, cause) : inGenRelUpLw(call, cause);
}

// The diagnostic is the timer's number where the variant has that, and otherwise none.
void replaceDiagnostic(Call call, std::string_view timer) {
  omit(call->cause.dgnVal);
  if (call.follows(kNamesExpiredTimer)) setTimerDiagnostic(call->cause, timer);
}

CnStEvnt noResponseEvent(Call call) {
  call.interface.statistics.lastCauseTx = QVL_CAUSE_NO_USER_RESPONDING;
  return ringBackEvent(call, setCause(call->cause, QVL_CAUSE_NO_USER_RESPONDING));
}

Result repeatSetup(Call call) {
  start(call, CallTimer::T303);
  inSendMsg(call.link, std::move(call->setupMsg));
  if (!call.follows(kRingsBackWhileWaiting)) return kOk;

  CnStEvnt event = noResponseEvent(call);
  if (call.link.isNetwork()) inInsrtChnlId(call, event.chnlId);
  return indicateStatus(call, event, Msg::Progress);
}

Result repeatOffer(Call call) {
  if (call->state != CallState::CallPresent) return kOk;
  broadcast(call.link, std::move(call->setupMsg));
  start(call, CallTimer::T303);
  start(call, CallTimer::T312);
  return kOk;
}

// The digits have stopped coming. Call control decides what to do, if it knows the call.
Result giveUpOnDigits(Call call, U8 cause) {
  if (call->tsap != nullptr) return inGenCauseCfm(call, cause);

  stopCallTimers(call);
  countDisconnected(call.interface);
  enter(call, CallState::DisconnectRequest);
  start(call, CallTimer::T305);
  Pdu disconnect = defaultPdu(Msg::Disconnect, call.swtch());
  mfFillElmt(disconnect.body.disconnect.cause[0], setCause(call->cause, cause));
  return send(call, disconnect);
}

}  // namespace

U8 unansweredSetupCause(Call call) {
  return call.follows(kBlamesTimerForUnansweredSetup) ? QVL_CAUSE_TIMER_EXPIRY
                                                      : QVL_CAUSE_NO_USER_RESPONDING;
}

// T303, on either side: SETUP has no answer. It is repeated once. An offer to all terminals that
// some refused ends with the best of their causes, and one that none answered as any SETUP does
// (Q.931 5.2.5.4), whether the refusals came before the SETUP was repeated or after.
Result inNetT303S06(Call call) {
  const bool repeated = call->tmrExpCnt != 0;
  if (call.isBroadcastOffer() && (repeated || call->ofrCause != 0)) {
    // The offer ends with the best refusal, which nothing else that the call has kept outranks.
    if (call->ofrCause != 0) {
      omit(call->cause.causeVal);
    } else {
      setCause(call->cause, unansweredSetupCause(call));
    }
    return inIntCallAbort(call);
  }
  if (!repeated && call->setupMsg) {
    call->tmrExpCnt = 1;
    return call.isBroadcastOffer() ? repeatOffer(call) : repeatSetup(call);
  }
  return inGenRelUpClw(call, unansweredSetupCause(call));
}

// T301 on the network side: the user rings, and nobody answers (Q.931 9.1: the call is cleared).
// Where it was offered to all terminals, each that rings is released, as when call control clears
// it, so the call does not ring on for ever.
Result inNetT301S07(Call call) {
  if (call.isBroadcastOffer()) {
    setCause(call->cause, QVL_CAUSE_TIMER_EXPIRY);
    return inIntClrAllCes(call);
  }
  set(call->cause.location, ownLocation(call.interface));
  return reportOrClear(call, kNetworkOnlyReportsT301);
}

// T301 on the user side: the far end rings, and nobody answers.
Result inUsrT301S04(Call call) {
  replaceDiagnostic(call, "301");
  return reportOrClear(call, kUserOnlyReportsT301);
}

// T302 on the network side: the user sends no more digits.
Result inNetT302S02(Call call) {
  if (call.follows(kNetworkIgnoresT302)) return kOk;
  if (!call.follows(kNetworkHasT302)) {
    return logFault(14522, call.swtch(), "inNetT302S02() failed, possible bug.");
  }
  if (call.follows(kPlaysTonesForIncompleteNumber)) {
    return inGenPrgMsg(call, setCause(call->cause, QVL_CAUSE_INVALID_NUMBER_FORMAT));
  }
  return giveUpOnDigits(call, QVL_CAUSE_INVALID_NUMBER_FORMAT);
}

// T302 on the user side: the network sends no more digits. A call without an upper SAP is cleared
// in every variant, as nothing else would free its channel.
Result inUsrT302S25(Call call) {
  if (call->tsap != nullptr && !call.follows(kUserHasT302)) {
    return logFault(14536, call.swtch(), "inUsrT302S25() failed, timer not defined for switch.");
  }
  return giveUpOnDigits(call, QVL_CAUSE_TIMER_EXPIRY);
}

// T304 on the network side: the user does not go on after our last digits.
Result inNetT304S25(Call call) {
  if (!call.follows(kNetworkHasT304)) {
    return logFault(14524, call.swtch(), "inNetT304S25() failed, possible bug.");
  }
  // Each terminal of an offer has a T304 of its own, which acts on that terminal alone.
  if (call.isBroadcastOffer()) return kOk;
  IeCause& cause = setCause(call->cause, QVL_CAUSE_INVALID_NUMBER_FORMAT);
  return call.follows(kPlaysTonesForIncompleteNumber) ? inGenPrgMsg(call, cause)
                                                      : inGenRelUpLw(call, cause);
}

// T304 on the user side: the network does not go on after our last digits.
Result inUsrT304S02(Call call) {
  if (!call.follows(kUserHasT304)) {
    return logFault(14538, call.swtch(), "inUsrT304S02() failed, timer not defined for switch.");
  }
  return reportOrClear(call, kUserOnlyReportsT304);
}

// T310 on the network side: nothing has followed CALL PROCEEDING.
Result inNetT310S09(Call call) {
  if (call.follows(kRingsBackWhileWaiting)) {
    CnStEvnt event = noResponseEvent(call);
    return indicateStatus(call, event, Msg::Progress);
  }
  if (call.isBroadcastOffer()) return kOk;  // likewise with T310
  return reportOrClear(call, kNetworkOnlyReportsT310);
}

// T310 on the user side: likewise.
Result inUsrT310S03(Call call) {
  const bool named = call.follows(kNamesExpiredTimer);
  if (named) setTimerDiagnostic(call->cause, "310");
  reportOrClear(call, kUserOnlyReportsT310);
  if (named) omit(call->cause.dgnVal);
  return kOk;
}

// T313 on the user side: CONNECT is not acknowledged.
Result inUsrT313S08(Call call) {
  if (call.follows(kUserClearsAtT313)) return inGenRelUpLw(call, QVL_CAUSE_TIMER_EXPIRY);
  if (!call.follows(kRepeatsConnect)) {
    replaceDiagnostic(call, "313");
  } else if (call->tmrExpCnt != 0) {
    call->tmrExpCnt = 0;
  } else {
    call->tmrExpCnt = 1;
    start(call, CallTimer::T313);
    Pdu connect = defaultPdu(Msg::Connect, call.swtch());
    // It stands for a CONNECT that may have been lost, and may have been the first answer to the
    // SETUP, which names the channel chosen (Q.931 5.2.3.1).
    if (call->chnlHeld || call->dChnlCall) inInsrtChnlId(call, connect.body.connect.chnlId);
    return sendUncounted(call, connect);
  }
  return inGenCauseCfm(call, QVL_CAUSE_TIMER_EXPIRY);
}

// The timers that can be configured, but that no variant acts on.
Result inNetT313Exp(Call /*call*/) { return kOk; }
Result inUsrTmr12Exp(Call /*call*/) { return kOk; }
Result inUsrTmr13Exp(Call /*call*/) { return kOk; }
Result inUsrTAnsSND(Call /*call*/) { return kOk; }
Result inUsrT396S01(Call /*call*/) { return kOk; }
Result inUsrT397S00(Call /*call*/) { return kOk; }

}  // namespace qvl
