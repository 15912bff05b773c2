// Error logs, trace lines, and the reports to the layer manager.
#pragma once

#include <source_location>

#include "q931/core/alarms.h"
#include "q931/core/call_block.h"
#include "q931/core/layer.h"

namespace qvl {

// An error block of each class. All three return kFailed.
Result logFault(S32 code, S32 value, const char* text,  // ERRCLS_DEBUG
                std::source_location where = std::source_location::current());
Result logBadParameter(S32 code, S32 value, const char* text,  // ERRCLS_INT_PAR
                       std::source_location where = std::source_location::current());
Result logNoResource(S32 code, S32 value, const char* text,  // ERRCLS_ADD_RES
                     std::source_location where = std::source_location::current());

// A QVL_TRACE_* bit, and the place that names it.
struct TraceSite {
  TraceSite(U32 bit, std::source_location place = std::source_location::current())
      : mask(bit), where(place) {}

  U32 mask;
  std::source_location where;
};

// Writes the line of a primitive if its bit is set in the trace mask, and formats nothing if not.
[[gnu::format(printf, 2, 3)]] void traceLine(TraceSite site, const char* format, ...);

// Whether the lines of a QVL_TRACE_* bit are wanted. The paths of every message ask first, and
// spare themselves the call to traceLine.
inline bool isTraced(U32 bit) { return (inLayer.trcMask & bit) != 0; }

// An instance id for "%ld".
constexpr long asLong(U32 value) { return static_cast<long>(value); }

// Returns kFailed, so that a refusal can return it.
Result inGenAlarm(InAlarm alarm, U16 value);

// `kind` is a QVL_Q931_KIND_*: it says what `id` and `value` name.
void inGenLmStaInd(InAlarm change, U8 kind = QVL_Q931_KIND_NONE, S16 id = 0, U8 value = 0);

// Hands a copy of the message to the manager. `direction` is QVL_Q931_TRACE_RECEIVED or
// QVL_Q931_TRACE_SENT.
void traceMessage(const InCb& link, U16 direction, const Message& message);

// The same if the link is traced. Inline, as every message sent and received asks.
inline void inTrcBuf(const InCb& link, U16 direction, const Message& message) {
  if (link.trcOn && link.trcLen != 0) traceMessage(link, direction, message);
}

// Accounting.
void inSaveCallNmbs(InNtc& call, const ConEvnt& setup);
void noteConnectTime(InNtc& call);
// Days, hours, minutes and seconds since the call was connected, from the lowest octet up.
U32 inCalcCallDur(const InNtc& call);
void inGenAcntInd(const InNtc& call);
// A call is accounted for when it ends while active, and was placed by this side.
void accountForRelease(const InNtc& call);

}  // namespace qvl
