// The state of a span's line: LAPD's requests for it, and the host's alarms.
#include "host/callbacks.h"
#include "host/life_cycle.h"
#include "host/physical.h"

namespace qvl {
namespace {

constexpr U8 kMacNotBound = 0;

Pst postToLapd() {
  return {.dstProcId = SFndProcId(),
          .srcProcId = SFndProcId(),
          .dstEnt = ENT_LD,
          .srcEnt = ENT_L1,
          .pool = QVL_POOL_128};
}

// A failure is reported, and otherwise changes nothing.
void command(const L1SpanCb& span, qvl_l1_cntrl& cntrl, const char* operation, const char* failure,
             std::source_location where = std::source_location::current()) {
  if (hostCallbacks.phy_cntrl(span.spanId, &cntrl) != kOk) criticalError(operation, failure, where);
}

bool hostSeesLineUp(const L1SpanCb& span) {
  qvl_l1_cntrl cntrl{.cmd = QVL_L1_CMD_READ_STATE};
  command(span, cntrl, "L1UiMacBndReq", "Failed to get span status\n");
  return cntrl.value != 0;
}

void reset_link(const L1SpanCb& span) {
  logMsg(QVL_LOG_PROGRESS, "s%d: Resetting L1 link\n", span.suId);
  qvl_l1_cntrl cntrl{};
  for (const qvl_l1_cntrl_cmd step : {QVL_L1_CMD_RESET_FIRST, QVL_L1_CMD_RESET_SECOND}) {
    cntrl.cmd = step;
    command(span, cntrl, __func__, "Failed to flush link statistics\n");
  }
}

void setLineState(L1SpanCb& span, bool up) {
  span.linkUp = up;
  l1SendStaInd(span.spanId, up ? QVL_L1_STA_LINE_UP : QVL_L1_STA_LINE_DOWN);
}

void l1_event_ind(S16 spanId, const qvl_l1_event& event) {
  L1SpanCb* span = findSpan(spanId);
  if (span == nullptr) return;

  const HostLock lock(span->lock, __func__);
  switch (event.event) {
    case QVL_L1EVENT_ALARM_ON:
      span->connectPending = false;
      logMsg(QVL_LOG_NOTICE,
             "l1_event_ind with spId[%d] QVL_L1EVENT_ALARM_ON: Making connection FALSE\n", spanId);
      setLineState(*span, false);
      tellLapd(*span, L1UiMacDiscInd, raw(L1DiscReason::LineDown));
      break;
    case QVL_L1EVENT_ALARM_OFF:
      logMsg(QVL_LOG_NOTICE,
             "l1_event_ind with spId[%d] QVL_L1EVENT_ALARM_OFF: Making connection TRUE\n", spanId);
      setLineState(*span, true);
      tellLapd(*span, L1UiMacConCfm);
      break;
    default: logMsg(QVL_LOG_NOTICE, "Unsupported event:%d\n", static_cast<int>(event.event));
  }
}

}  // namespace

void wakeup_link(const L1SpanCb& span) {
  logMsg(QVL_LOG_PROGRESS, "s%d: Waking-up L1 link\n", span.suId);
  qvl_l1_cntrl cntrl{.cmd = QVL_L1_CMD_WAKE_UP, .value = 1};
  command(span, cntrl, __func__, "Failed to Wake-up link\n");
}

// A span need only exist to be bound; the bind succeeds whether its line is up or down.
Result L1UiMacBndReq(Pst*, S16 suId, S16 spId) {
  L1SpanCb* span = findSpan(spId);
  if (span == nullptr) {
    Pst post = postToLapd();
    L1UiMacBndCfm(&post, suId, kMacNotBound);
    return kFailed;
  }

  const HostLock lock(span->lock, __func__);
  span->pst = postToLapd();
  span->suId = suId;
  span->bound = true;

  const bool up = hostSeesLineUp(*span);
  logMsg(QVL_LOG_NOTICE,
         up ? "s%d: L1UiMacBndReq: setting connection up\n"
            : "s%d: L1UiMacBndReq: setting connection down\n",
         spId);
  setLineState(*span, up);
  tellLapd(*span, L1UiMacBndCfm, kMacBound);
  return kOk;
}

Result L1UiMacUbndReq(Pst*, S16 /*spId*/, S16 /*reason*/) { return kOk; }

Result L1UiMacConReq(Pst*, S16 spId, MacConParm*) {
  L1SpanCb* span = findSpan(spId);
  if (span == nullptr || !span->configured) {
    // The critical error's text names no span, and a host with many has to know which.
    logMsg(QVL_LOG_ERROR, "s%d: ConReq on a span without QVL_L1_ELMNT_SPAN_CFG\n", spId);
    criticalError(__func__, "ConReq on unconfigured span");
    return kFailed;
  }

  const HostLock lock(span->lock, __func__);
  if (span->linkUp) {
    tellLapd(*span, L1UiMacConCfm);
    l1SendStaInd(spId, QVL_L1_STA_CONNECTED);
  } else if (span->mode == QVL_L1_MODE_WAKE_UP) {
    wakeup_link(*span);  // the confirm follows when the alarm clears
  } else if (!span->connectPending) {
    span->connectPending = true;
    tellLapd(*span, L1UiMacDiscInd, raw(L1DiscReason::LineDown));
    l1SendStaInd(spId, QVL_L1_STA_CONNECT_REFUSED);
  }
  return kOk;
}

// The line itself stays as it is.
Result L1UiMacDiscReq(Pst*, S16 spId, S16 /*reason*/) {
  L1SpanCb* span = findSpan(spId);
  if (span == nullptr) return kFailed;

  const HostLock lock(span->lock, __func__);
  l1SendStaInd(spId, QVL_L1_STA_DISCONNECTED);
  tellLapd(*span, L1UiMacDiscInd, raw(L1DiscReason::Requested));
  return kOk;
}

// LAPD gets no confirm.
Result L1UiMacRstReq(Pst*, S16 spId, S16 /*reason*/) {
  L1SpanCb* span = findSpan(spId);
  if (span == nullptr) return kFailed;

  const HostLock lock(span->lock, __func__);
  reset_link(*span);
  return kOk;
}

Result L1UiMacStaReq(Pst*, S16 spId, S16 /*value*/) {
  logMsg(QVL_LOG_ERROR, "s%d Status Request not support at this time\n", spId);
  return kOk;
}

}  // namespace qvl

void qvl_isdn_event_ind(int16_t spanId, qvl_l1_event* event) {
  if (event != nullptr && !qvl::stackIsFreed()) qvl::l1_event_ind(spanId, *event);
}
