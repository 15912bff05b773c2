/*
 * Keeps the statistics of a signalling interface: messages by type and direction, the last cause
 * in each direction, and the number of active calls. One table, counterOf, serves both directions:
 * a sent message uses the index as it stands, a received one the same index moved up by
 * QVL_Q931_CNT_RECEIVED. Messages without a counter are passed over silently, so callers need not
 * check the type first.
 */
#include "q931/core/statistics.h"

#include <optional>

namespace qvl {
namespace {

// Which way a message's counter counts.
enum class Counts : U8 { BothWays, OnlySent };

// The index is the place of the sent counter; countReceived derives the other from it. A new entry
// counts both ways unless it says otherwise.
struct Counter {
  U8 index;
  Counts counts = Counts::BothWays;
};

// The statistics keep places for suspension and SEGMENT but count none of them, count of the
// resumption only the RESUME and RESUME REJECT that we send, and of the call-independent messages
// only those that call control asks us to send.
std::optional<Counter> counterOf(Msg message) {
  switch (message) {
    case Msg::Alerting: return Counter{QVL_Q931_CNT_ALERTING};
    case Msg::CallProceeding: return Counter{QVL_Q931_CNT_CALL_PROCEEDING};
    case Msg::Connect: return Counter{QVL_Q931_CNT_CONNECT};
    case Msg::ConnectAck: return Counter{QVL_Q931_CNT_CONNECT_ACK};
    case Msg::Progress: return Counter{QVL_Q931_CNT_PROGRESS};
    case Msg::Setup: return Counter{QVL_Q931_CNT_SETUP};
    case Msg::SetupAck: return Counter{QVL_Q931_CNT_SETUP_ACK};
    // A RESUME that we send raises this counter, while one that we receive finds OnlySent in
    // countReceived and changes nothing.
    case Msg::Resume: return Counter{QVL_Q931_CNT_RESUME, Counts::OnlySent};
    case Msg::ResumeReject: return Counter{QVL_Q931_CNT_RESUME_REJECT, Counts::OnlySent};
    case Msg::UserInformation: return Counter{QVL_Q931_CNT_USER_INFORMATION};
    case Msg::Disconnect: return Counter{QVL_Q931_CNT_DISCONNECT};
    case Msg::Release: return Counter{QVL_Q931_CNT_RELEASE};
    case Msg::ReleaseComplete: return Counter{QVL_Q931_CNT_RELEASE_COMPLETE};
    case Msg::CongestionControl: return Counter{QVL_Q931_CNT_CONGESTION_CONTROL};
    case Msg::Information:
    case Msg::Type6D: return Counter{QVL_Q931_CNT_INFORMATION};
    case Msg::Notify: return Counter{QVL_Q931_CNT_NOTIFY};
    case Msg::Status: return Counter{QVL_Q931_CNT_STATUS};
    case Msg::StatusEnquiry: return Counter{QVL_Q931_CNT_STATUS_ENQUIRY};
    case Msg::Facility: return Counter{QVL_Q931_CNT_FACILITY};
    case Msg::Type6A: return Counter{QVL_Q931_CNT_TYPE_6A, Counts::OnlySent};
    case Msg::Type72: return Counter{QVL_Q931_CNT_TYPE_72, Counts::OnlySent};
    case Msg::Service: return Counter{QVL_Q931_CNT_SERVICE};
    case Msg::ServiceAck: return Counter{QVL_Q931_CNT_SERVICE_ACK};
    case Msg::Restart: return Counter{QVL_Q931_CNT_RESTART};
    case Msg::RestartAck: return Counter{QVL_Q931_CNT_RESTART_ACK};
    case Msg::Hold: return Counter{QVL_Q931_CNT_HOLD};
    case Msg::HoldAck: return Counter{QVL_Q931_CNT_HOLD_ACK};
    case Msg::HoldReject: return Counter{QVL_Q931_CNT_HOLD_REJECT};
    case Msg::Retrieve: return Counter{QVL_Q931_CNT_RETRIEVE};
    case Msg::RetrieveAck: return Counter{QVL_Q931_CNT_RETRIEVE_ACK};
    case Msg::RetrieveReject: return Counter{QVL_Q931_CNT_RETRIEVE_REJECT};
    case Msg::Register: return Counter{QVL_Q931_CNT_REGISTER, Counts::OnlySent};
    default: return std::nullopt;
  }
}

// Parts that are absent leave the stored ones alone, so value and diagnostic may stem from
// different messages. After cause 100 with diagnostic 0x18, a cause 16 without one leaves 16 and
// 0x18.
void noteCause(const IeCause& cause, U8& value, U8& diagnostic) {
  if (!isPresent(cause)) return;
  if (isPresent(cause.causeVal)) value = cause.causeVal.val;
  if (isPresent(cause.dgnVal)) diagnostic = cause.dgnVal.val[0];
}

}  // namespace

void countSent(InPcb& interface, Msg message) {
  if (const std::optional counter = counterOf(message)) ++interface.statistics.sts[counter->index];
}

void countReceived(InPcb& interface, Msg message) {
  const std::optional counter = counterOf(message);
  if (!counter || counter->counts != Counts::BothWays) return;
  ++interface.statistics.sts[QVL_Q931_CNT_RECEIVED + counter->index];
}

void noteCauseSent(InPcb& interface, const IeCause& cause) {
  noteCause(cause, interface.statistics.lastCauseTx, interface.statistics.lastDgnTx);
}

void noteCauseReceived(InPcb& interface, const IeCause& cause) {
  noteCause(cause, interface.statistics.lastCauseRx, interface.statistics.lastDgnRx);
}

// The count belongs to the interface of the call's present link. On a change of link,
// countNoLongerActive must therefore run while the call still points to the old one, and this
// after it points to the new. A call without a link is not counted.
void countActive(const InNtc& call) {
  if (call.cb != nullptr) ++call.cb->interface->statistics.actvCalls;
}

void countNoLongerActive(const InNtc& call) {
  if (call.cb == nullptr) return;
  U16& active = call.cb->interface->statistics.actvCalls;
  // Stops at zero, since the unsigned 16-bit count would otherwise wrap from 0 to 65535.
  if (active > 0) --active;
}

}  // namespace qvl
