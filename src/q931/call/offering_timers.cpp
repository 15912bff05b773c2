// The timers that supervise each terminal of a broadcast offer.
#include <algorithm>

#include "q931/call/offering.h"
#include "q931/core/cause.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

// The link's record for that call or, for none, a free one.
InIntCbTmr* recordOf(InCb& link, const InNtc* call) {
  const auto record = std::ranges::find(link.intTmr, call, &InIntCbTmr::ntc);
  return record != link.intTmr.end() ? &*record : nullptr;
}

bool isKnown(CesTimer timer) {
  return timer == CesTimer::T304 || timer == CesTimer::T308 || timer == CesTimer::T310;
}

}  // namespace

Result inStartInternalCbTmr(InNtc& call, InCb& link, CesTimer timer) {
  if (!isKnown(timer)) {
    logFault(14195, raw(timer), "inStartInternalCbTimer() failed, invalid timer value.");
    return kOk;
  }
  inStopInternalCbTmr(call, link);
  InIntCbTmr* record = recordOf(link, nullptr);
  if (record == nullptr) {
    return logFault(14194, link.suId, "inStartInternalCbTmr failed, no entry found.\n");
  }
  record->ntc = &call;
  record->cb = &link;
  startCesTimer(timer, *record);
  return kOk;
}

Result inStopInternalCbTmr(InNtc& call, InCb& link) {
  if (InIntCbTmr* record = recordOf(link, &call)) {
    stopAllTimers(*record);
    record->ntc = nullptr;
  }
  return kOk;
}

Result inStopInternalCbTmrEvnt(InNtc& call, InCb& link, CesTimer timer) {
  const InIntCbTmr* record = recordOf(link, &call);
  return record != nullptr && isRunning(*record, timer) ? inStopInternalCbTmr(call, link) : kOk;
}

bool watchesRelease(const InNtc& call, InCb& link) {
  const InIntCbTmr* record = recordOf(link, &call);
  return record != nullptr && isRunning(*record, CesTimer::T308);
}

void inIntCbTmrEvnt(InIntCbTmr& record, CesTimer timer) {
  const Call call(*record.ntc, *record.cb);

  // A terminal that ignores its RELEASE must not keep the offer's slot for ever.
  if (timer == CesTimer::T308) {
    inIntReleaseCmpltInd(call);
    return;
  }
  keepCauseOfEnd(call, QVL_CAUSE_TIMER_EXPIRY);
  releaseTerminal(call, QVL_CAUSE_TIMER_EXPIRY);
  inIntCesCleared(call);
}

}  // namespace qvl
