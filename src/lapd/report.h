// What LAPD reports: error blocks, trace lines, alarms, and the traces of frames and timers.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <source_location>
#include <span>
#include <string_view>
#include <type_traits>

#include "lapd/blocks.h"
#include "services/error_log.h"

namespace qvl::lapd {

// An error block. One without a text is not printed.
struct Fault {
  S32 code = 0;
  const char* text = nullptr;
  S32 errCls = ERRCLS_DEBUG;
};
constexpr Fault kSilent{};

// Returns kFailed.
Result logFault(const Fault& fault, S32 value = 0,
                std::source_location where = std::source_location::current());

// One argument of a trace line: a number for %d or %ld, a string for %s.
struct TraceArgument {
  constexpr TraceArgument(std::integral auto value) : number(value) {}
  constexpr TraceArgument(const char* value) : text(value) {}
  long number = 0;
  const char* text = nullptr;
};

// The conversion that takes an argument of that type: 'd' for an integer no wider than an int,
// 'l' for a long, 's' for a string.
template <typename Argument>
consteval char conversionFor() {
  if constexpr (std::is_same_v<Argument, long>) return 'l';
  if constexpr (std::is_integral_v<Argument> && sizeof(Argument) <= sizeof(int)) return 'd';
  if constexpr (std::is_convertible_v<Argument, const char*>) return 's';
  return '?';
}

// Never defined: a format that reaches it does not compile.
void formatDoesNotMatchItsArguments();

// A trace line's format, checked where the line is written: each conversion, in turn, is %d, %ld
// or %s, as its argument's type asks, and there is one for each argument.
template <typename... Arguments>
class TraceFormat {
 public:
  consteval TraceFormat(const char* text) : text_(text) {
    constexpr std::array<char, sizeof...(Arguments)> kConversions{conversionFor<Arguments>()...};
    const std::string_view format = text;
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
      if (format[at] != '%') continue;
      ++at;
      char conversion = at < format.size() ? format[at] : '\0';
      if (conversion == '%') continue;
      if (format.substr(at, 2) == "ld") {
        conversion = 'l';
        ++at;
      }
      if (next == kConversions.size() || kConversions[next] != conversion) {
        formatDoesNotMatchItsArguments();
      }
      ++next;
    }
    if (next != kConversions.size()) formatDoesNotMatchItsArguments();
  }

  constexpr const char* text() const { return text_; }

 private:
  const char* text_;
};

// A line of the log output, written only while its QVL_TRACE_... bit of the trace mask is set.
class TraceLine {
 public:
  explicit TraceLine(U32 bit, std::source_location where = std::source_location::current())
      : enabled_((bdg.trcMask & bit) != 0), where_(where) {}

  // True when the line was written. A line that is not wanted costs its caller the test alone: the
  // paths of every frame print one.
  template <typename... Arguments>
  bool print(TraceFormat<std::type_identity_t<Arguments>...> format, Arguments... arguments) const {
    if (!enabled_) return false;
    const std::array<TraceArgument, sizeof...(Arguments)> all{TraceArgument(arguments)...};
    write(format.text(), all);
    return true;
  }

 private:
  void write(const char* format, std::span<const TraceArgument> arguments) const;

  bool enabled_;
  std::source_location where_;
};

// What an alarm or a trace is about; 0 stands for the parts that it does not have.
struct Subject {
  S16 lnkNmb = 0;
  U8 sapi = 0;
  U8 ces = 0;
  U8 tei = 0;
};

inline Subject about(const BdPhyLnkCb& link) { return {link.lnkNmb}; }
inline Subject about(const BdDlSapCb& sap) { return {sap.lnk->lnkNmb, sap.sapi}; }
inline Subject about(const BdDlcCb& dlc) {
  return {dlc.cb->lnkNmb, dlc.sap->sapi, dlc.ces, dlc.tei};
}

struct BdAlarm {
  U16 event;
  U16 cause;
  U16 category = QVL_CATEGORY_PROTOCOL;
};

namespace alarms {
constexpr BdAlarm kHighWater{QVL_Q921_EVENT_FLOW_STOPPED, QVL_Q921_CAUSE_HIGH_WATER};
constexpr BdAlarm kLowWater{QVL_Q921_EVENT_FLOW_STARTED, QVL_Q921_CAUSE_LOW_WATER};
constexpr BdAlarm kEstablishedF0{QVL_Q921_EVENT_ESTABLISHED, QVL_Q921_CAUSE_UA_F0};
constexpr BdAlarm kEstablishedF1{QVL_Q921_EVENT_ESTABLISHED, QVL_Q921_CAUSE_UA_F1};
constexpr BdAlarm kEstablishedByPeer{QVL_Q921_EVENT_ESTABLISHED, QVL_Q921_CAUSE_PEER_SABM};
constexpr BdAlarm kReleased{QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_RELEASED};
constexpr BdAlarm kReleasedByTeiCheck{QVL_Q921_EVENT_RELEASED, QVL_Q921_CAUSE_TEI_FREED};
constexpr BdAlarm kUnsolicitedUa{QVL_Q921_EVENT_TEI_ERROR, QVL_Q921_CAUSE_UNSOLICITED_UA};
constexpr BdAlarm kTeiRemoved{QVL_Q921_EVENT_TEI_ERROR, QVL_Q921_CAUSE_TEI_REMOVED};
constexpr BdAlarm kN200Reached{QVL_Q921_EVENT_NO_RESPONSE, QVL_Q921_CAUSE_N200};
constexpr BdAlarm kFrameError{QVL_Q921_EVENT_FRAME_ERROR, QVL_Q921_CAUSE_NONE};
constexpr BdAlarm kReestablished{QVL_Q921_EVENT_REESTABLISHED, QVL_Q921_CAUSE_ERROR_RECOVERY};
constexpr BdAlarm kBindFailed{QVL_Q921_EVENT_BIND_FAILED, QVL_Q921_CAUSE_NONE,
                              QVL_CATEGORY_INTERFACE};
constexpr BdAlarm kBindNoLink{QVL_Q921_EVENT_BIND_FAILED, QVL_Q921_CAUSE_NO_LINK,
                              QVL_CATEGORY_INTERFACE};
constexpr BdAlarm kBindBadLink{QVL_Q921_EVENT_BIND_FAILED, QVL_Q921_CAUSE_INVALID_LINK,
                               QVL_CATEGORY_INTERFACE};
constexpr BdAlarm kTraceFailed{QVL_Q921_EVENT_TRACE_FAILED, QVL_Q921_CAUSE_NONE,
                               QVL_CATEGORY_INTERFACE};
constexpr BdAlarm kSapNotBound{QVL_Q921_EVENT_UNBIND_FAILED, QVL_Q921_CAUSE_NOT_BOUND,
                               QVL_CATEGORY_INTERNAL};
}  // namespace alarms

// The three below may call the host, which may enter the layer again.

void bdNmReport(const Subject& subject, const BdAlarm& alarm);

// A frame's trace is made in two steps, so that the frame itself can be sent between them.
Message copyForTrace(const Message& frame);
void bdTrcBuf(const BdPhyLnkCb& link, const Subject& subject, U16 event, Message copy);

// The trace of an expiry, if the link is traced.
void bdTrc(const BdPhyLnkCb& link, const Subject& subject, U8 timer);

}  // namespace qvl::lapd
