// The bind to LAPD, and the primitives from LAPD that are only traced.
#include "q931/core/door.h"
#include "q931/core/link/data_link.h"
#include "q931/core/lookup.h"
#include "q931/core/ports.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

// The first request is not counted: with `bndRetry` at 0, two expiries repeat the bind and the
// third gives up, so LAPD is asked three times.
constexpr U8 kBindRepetitions = 2;

Result bindConfirmed(S16 suId, U8 status) {
  traceLine(QVL_TRACE_LOWER, "InLiDatBndCfm(pst, suId=%d, status=%d)\n", suId, status);
  InPcb* interface = findInterface(suId);
  if (interface == nullptr) {
    logFault(14135, suId, "InLiDatBndCfm() failed, unable to access control block.");
    return inGenAlarm(alarms::kInvalidSuId, suId);
  }
  // A confirm for a bind that `requestUnbind` has withdrawn, or a second one for the same bind,
  // changes nothing.
  if (interface->state != InPcbState::Binding) return kOk;

  // Left running, the timer would expire on a bound interface, and `inPcbTmrBndRetry` would raise
  // the alarm and mark it unbound.
  stopEvery(*interface, PcbTimer::Bind);
  interface->bndRetry = 0;
  // A refusal ends the bind at once; only silence is answered with repetitions.
  if (status != kDatBound) {
    interface->state = InPcbState::Unbound;
    return inGenAlarm(alarms::kBindFailed, status);
  }

  // Set before the loop, because `requestLink` posts its request to LAPD only on a bound
  // interface.
  interface->state = InPcbState::Bound;
  interface->unboundByControl = false;
  // A link asked for while the SAP was not bound still waits for LAPD to take the request.
  const bool asksForDownLinks = !establishesOnDemand(*interface);
  for (InCb* link : interface->cbLst) {
    if (link == nullptr) continue;
    if (link->state == InCbState::Establishing) {
      requestLink(*link);
    } else if (link->state == InCbState::Down && asksForDownLinks) {
      // Unlike `requestLink`, this passes over a link that the host holds down, and sets
      // `bkupState` on an NFAS link.
      establishLink(*link);
    }
  }
  return kOk;
}

Result dataConfirmed(S16 suId, U8 ces, Buffer* mBuf) {
  const Message confirmed(mBuf);
  traceLine(QVL_TRACE_LOWER, "InLiDatDatCfm(pst, suId=%d, ces=%d)\n", suId, ces);
  return kOk;
}

Result resetIndicated(S16 suId, U8 ces, S16 reason) {
  traceLine(QVL_TRACE_LOWER, "InLiDatRstInd(pst, suId=%d, ces=%d, reason=%d)\n", suId, ces, reason);
  return kOk;
}

Result flowIndicated(S16 suId, U8 ces, S16 action) {
  traceLine(QVL_TRACE_LOWER, "InLiDatFlcInd(pst, suId=%d, ces=%d, action=%d)\n", suId, ces, action);
  return kOk;
}

}  // namespace

Result inPcbTmrBndRetry(InPcb& interface) {
  if (interface.state == InPcbState::Binding && interface.bndRetry < kBindRepetitions) {
    ++interface.bndRetry;
    // Restarts the bind timer but leaves `bndRetry` alone, so the count carries over to the next
    // expiry.
    requestBind(interface);
    return kOk;
  }
  inGenAlarm(alarms::kBindFailed, interface.suId);
  interface.state = InPcbState::Unbound;
  // A later bind gets its full number of repetitions.
  interface.bndRetry = 0;
  return kOk;
}

Result InLiDatBndCfm(Pst* /*pst*/, S16 suId, U8 status) {
  return admit(bindConfirmed, suId, status);
}

Result InLiDatDatCfm(Pst* /*pst*/, S16 suId, U8 ces, Buffer* mBuf) {
  return admit(dataConfirmed, suId, ces, mBuf);
}

Result InLiDatRstInd(Pst* /*pst*/, S16 suId, U8 ces, S16 reason) {
  return admit(resetIndicated, suId, ces, reason);
}

Result InLiDatFlcInd(Pst* /*pst*/, S16 suId, U8 ces, S16 action) {
  return admit(flowIndicated, suId, ces, action);
}

}  // namespace qvl
