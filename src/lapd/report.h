// What LAPD reports: error blocks, trace lines, alarms, and the traces of frames and timers.
#pragma once

#include <source_location>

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

// A line of the log output, written only while its QVL_TRACE_... bit of the trace mask is set.
class TraceLine {
 public:
  explicit TraceLine(U32 bit, std::source_location where = std::source_location::current())
      : enabled_((bdg.trcMask & bit) != 0), where_(where) {}

  // Whether the line is wanted. The paths of every frame ask first, and spare themselves the call.
  explicit operator bool() const { return enabled_; }
  // True when the line was written.
  [[gnu::format(printf, 2, 3)]] bool print(const char* format, ...) const;

 private:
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
