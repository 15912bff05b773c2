#include "q931/core/statistics.h"

#include <optional>

namespace qvl {
namespace {

std::optional<U8> counterOf(Msg message) {
  switch (message) {
    case Msg::Alerting: return QVL_Q931_CNT_ALERTING;
    case Msg::CallProceeding: return QVL_Q931_CNT_CALL_PROCEEDING;
    case Msg::Connect: return QVL_Q931_CNT_CONNECT;
    case Msg::ConnectAck: return QVL_Q931_CNT_CONNECT_ACK;
    case Msg::Progress: return QVL_Q931_CNT_PROGRESS;
    case Msg::Setup: return QVL_Q931_CNT_SETUP;
    case Msg::SetupAck: return QVL_Q931_CNT_SETUP_ACK;
    case Msg::Resume: return QVL_Q931_CNT_RESUME;
    case Msg::ResumeAck: return QVL_Q931_CNT_RESUME_ACK;
    case Msg::ResumeReject: return QVL_Q931_CNT_RESUME_REJECT;
    case Msg::UserInformation: return QVL_Q931_CNT_USER_INFORMATION;
    case Msg::Disconnect: return QVL_Q931_CNT_DISCONNECT;
    case Msg::Release: return QVL_Q931_CNT_RELEASE;
    case Msg::ReleaseComplete: return QVL_Q931_CNT_RELEASE_COMPLETE;
    case Msg::CongestionControl: return QVL_Q931_CNT_CONGESTION_CONTROL;
    case Msg::Information:
    case Msg::Type6D: return QVL_Q931_CNT_INFORMATION;
    case Msg::Notify: return QVL_Q931_CNT_NOTIFY;
    case Msg::Status: return QVL_Q931_CNT_STATUS;
    case Msg::StatusEnquiry: return QVL_Q931_CNT_STATUS_ENQUIRY;
    case Msg::Facility: return QVL_Q931_CNT_FACILITY;
    case Msg::Type6A: return QVL_Q931_CNT_TYPE_6A;
    case Msg::Type72: return QVL_Q931_CNT_TYPE_72;
    case Msg::Segment: return QVL_Q931_CNT_SEGMENT;
    case Msg::Service: return QVL_Q931_CNT_SERVICE;
    case Msg::ServiceAck: return QVL_Q931_CNT_SERVICE_ACK;
    case Msg::Restart: return QVL_Q931_CNT_RESTART;
    case Msg::RestartAck: return QVL_Q931_CNT_RESTART_ACK;
    case Msg::Hold: return QVL_Q931_CNT_HOLD;
    case Msg::HoldAck: return QVL_Q931_CNT_HOLD_ACK;
    case Msg::HoldReject: return QVL_Q931_CNT_HOLD_REJECT;
    case Msg::Retrieve: return QVL_Q931_CNT_RETRIEVE;
    case Msg::RetrieveAck: return QVL_Q931_CNT_RETRIEVE_ACK;
    case Msg::RetrieveReject: return QVL_Q931_CNT_RETRIEVE_REJECT;
    case Msg::Register: return QVL_Q931_CNT_REGISTER;
    // The statistics keep places for suspension, but count none of it.
    default: return std::nullopt;
  }
}

void noteCause(const IeCause& cause, U8& value, U8& diagnostic) {
  if (!isPresent(cause)) return;
  if (isPresent(cause.causeVal)) value = cause.causeVal.val;
  if (isPresent(cause.dgnVal)) diagnostic = cause.dgnVal.val[0];
}

}  // namespace

void countSent(InPcb& interface, Msg message) {
  if (const std::optional counter = counterOf(message)) ++interface.statistics.sts[*counter];
}

void countReceived(InPcb& interface, Msg message) {
  if (const std::optional counter = counterOf(message)) {
    ++interface.statistics.sts[QVL_Q931_CNT_RECEIVED + *counter];
  }
}

void noteCauseSent(InPcb& interface, const IeCause& cause) {
  noteCause(cause, interface.statistics.lastCauseTx, interface.statistics.lastDgnTx);
}

void noteCauseReceived(InPcb& interface, const IeCause& cause) {
  noteCause(cause, interface.statistics.lastCauseRx, interface.statistics.lastDgnRx);
}

void countActive(const InNtc& call) {
  if (call.cb != nullptr) ++call.cb->interface->statistics.actvCalls;
}

void countNoLongerActive(const InNtc& call) {
  if (call.cb == nullptr) return;
  U16& active = call.cb->interface->statistics.actvCalls;
  if (active > 0) --active;
}

}  // namespace qvl
