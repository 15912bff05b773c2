/*
 * Turns events inside the layer into error blocks, trace lines, and status or trace records for
 * the layer manager. The log functions differ only in the error class and return kFailed, so a
 * caller can log and fail in one statement. The global inLayer supplies the manager's address, the
 * trace mask and the switch for status reports. A status record is built only after the checks for
 * a manager, for that switch and for a receiver, while message traces take their own path, on
 * which the link's trcLen decides how many octets go along.
 */
#include "q931/core/report.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "interfaces/manager_reports.h"
#include "q931/core/layer.h"
#include "q931/core/ports.h"
#include "services/error_log.h"

namespace qvl {
namespace {

constexpr S16 kWholeMessage = -1;

Reporter reporter() { return {inLayer.ent, inLayer.inst, inLayer.procId}; }

bool hasManager() {
  if (!inLayer.smCfg) logFault(14844, 0, "inGenAlarm() failed, No stack manager configured");
  return inLayer.smCfg;
}

// The stack manager would drop an alarm that the host has no callback for, so none is built: an
// ignored event raises one on a call's path, and reading the date is most of its cost.
bool nobodyTakesAlarms() { return nobodyTakes(inLayer.lmPst, managerReports.q931Alarms); }

InMngmt statusRecord(InAlarm alarm, S16 value) {
  // Zeroed first, so that the diagnostic octets a caller does not fill go out as 0.
  InMngmt record{};
  InStaInd& status = record.body.usta;
  SGetDateTime(&status.alarm.dt);
  status.alarm.category = alarm.category;
  status.alarm.event = alarm.event;
  status.alarm.cause = alarm.cause;
  status.alarmVal = value;
  return record;
}

// The first `length` octets of the message, or all of them. Logs a failure.
Message copyForTrace(const Message& message, S16 length) {
  constexpr const char* kText = "inTrcBuf() failed, Error copying message into trace buffer";
  // A length of 40 for a message of 25 octets counts as whole, so the split below is asked only
  // for a point inside the message.
  const bool whole = length == kWholeMessage || length >= message.length();

  Message copy;
  Result result = SAddMsgRef(message.get(), inLayer.lmPst.region, inLayer.lmPst.pool, copy.out());
  if (result != kOk) {
    logFault(whole ? 14397 : 14398, result, kText);
    return {};
  }
  if (whole) return copy;

  Message rest;
  // The split leaves the first `length` octets in `copy` and moves the others to `rest`, which
  // goes at the end of the scope.
  result = SSegMsg(copy.get(), length, rest.out());
  if (result == kOk) return copy;
  logFault(14399, result, kText);
  return {};
}

}  // namespace

Result logFault(S32 code, S32 value, const char* text, std::source_location where) {
  logError(reporter(), ERRCLS_DEBUG, code, value, text, where);
  return kFailed;
}

Result logBadParameter(S32 code, S32 value, const char* text, std::source_location where) {
  logError(reporter(), ERRCLS_INT_PAR, code, value, text, where);
  return kFailed;
}

Result logNoResource(S32 code, S32 value, const char* text, std::source_location where) {
  logError(reporter(), ERRCLS_ADD_RES, code, value, text, where);
  return kFailed;
}

void traceLine(TraceSite site, const char* format, ...) {
  if ((inLayer.trcMask & site.mask) == 0) return;
  // A longer line is cut to 255 characters and its terminator.
  std::array<char, 256> line;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line.data(), line.size(), format, arguments);
  va_end(arguments);
  // The finished line goes through "%s", as a percent sign in it would otherwise be read as a
  // conversion.
  printTrace("Q931", reporter(), site.where, "%s", line.data());
}

// Returns kFailed even when the alarm is delivered.
Result inGenAlarm(InAlarm alarm, U16 value) {
  if (!hasManager()) return kFailed;
  if (!inLayer.ustaOn) return logFault(14414, value, "inGenAlarm() stopping, system alarm.");
  if (nobodyTakesAlarms()) return kFailed;

  InMngmt record = statusRecord(alarm, static_cast<S16>(value));
  // Only the low octet fits here: a value of 300 gives 44, while alarmVal holds all of it.
  record.body.usta.dgn[0] = static_cast<U8>(value);
  InMiLinStaInd(&inLayer.lmPst, &record);
  return kFailed;
}

void inGenLmStaInd(InAlarm change, U8 kind, S16 id, U8 value) {
  // With status reports off this change is dropped without a log, whereas inGenAlarm logs its
  // alarm.
  if (!hasManager() || !inLayer.ustaOn || nobodyTakesAlarms()) return;

  InMngmt record = statusRecord(change, id);
  record.body.usta.dgn[QVL_Q931_DGN_KIND] = kind;
  record.body.usta.dgn[QVL_Q931_DGN_ID] = static_cast<U8>(id);
  record.body.usta.dgn[QVL_Q931_DGN_VALUE] = value;
  InMiLinStaInd(&inLayer.lmPst, &record);
}

void traceMessage(const InCb& link, U16 direction, const Message& message) {
  if (!message) {
    logFault(14396, kFailed, "inTrcBuf() failed, Error Finding Message Length");
    return;
  }

  // A trace that the stack manager would drop goes without the message's octets.
  Message copy;
  // A trcLen below -1 also sends the record without octets.
  if (link.trcLen >= kWholeMessage && !nobodyTakes(inLayer.lmPst, managerReports.q931Traces)) {
    copy = copyForTrace(message, link.trcLen);
    // A failed copy gives up the whole record; copyForTrace has logged why.
    if (!copy) return;
  }

  InMngmt record{};
  record.hdr.msgType = QVL_MNGMT_TRACE;
  record.hdr.elmId.elmnt = QVL_ELMNT_DLSAP;
  SGetDateTime(&record.body.trc.dt);
  record.body.trc.sapId = link.suId;
  record.body.trc.evnt = direction;
  InMiLinTrcInd(&inLayer.lmPst, &record, std::move(copy));
}

}  // namespace qvl
