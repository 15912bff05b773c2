// A host's callbacks, each of which copies what it is given into a journal.
#include "support/host/recorder.h"

#include <cstdarg>
#include <cstdio>
#include <ostream>

#include "support/message_octets.h"

namespace qvl::test {
namespace {

// Serves the library's callback slots with free functions that reach their host through this one
// pointer, which the Recorder constructor sets. The call-control callbacks differ in their
// argument lists, so a few templates bring them all to one Indication, which teaches the recorder
// the call's pair of ids and is then journalled. The line callbacks also answer the library from
// the recorder's atomics, and an accepted frame goes on to the far end. A Recorder must exist
// before a callback runs, because the pointer is used without a check.
Recorder* recorder = nullptr;

[[gnu::format(printf, 2, 3)]] void recordLogLine(int level, const char* fmt, ...) {
  // Formatting is skipped when the text would be neither kept nor passed to a hook.
  if (!recorder->logLines.keeps && !recorder->logLines.hook) return;
  // vsnprintf stops at 511 characters and terminates the text, so a longer line is recorded cut
  // short.
  std::array<char, 512> text{};
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text.data(), text.size(), fmt, args);
  va_end(args);
  recorder->logLines.add({level, text.data()});
}

S16 recordCommand(U16 spanId, qvl_l1_cntrl* cntrl) {
  // The answer goes back in the library's own record; the return value is commandResult for every
  // command.
  if (cntrl->cmd == QVL_L1_CMD_READ_STATE) cntrl->value = recorder->lineIsUp;
  recorder->lineCommands.add({spanId, static_cast<int>(cntrl->cmd)});
  return recorder->commandResult;
}

// Event must be one of the variant's alternatives. The ids are learnt before the indication is
// added, so whoever sees the new entry can already look up the call.
template <typename Event>
void record(Indication indication, const Event* event) {
  U8 instance = 0;
  SGetEntInst(&indication.thread, &instance);
  indication.event = *event;
  recorder->learnCallId(indication);
  recorder->indications.add(indication);
}

// A callback for each shape of argument list. The slot settles the types.
template <Cc kind, typename Event, typename... Action>
void ofCall(U16 suId, U32 suInstId, U32 spInstId, Event* event, Action... action) {
  // The braces fill Indication in member order: the first Action becomes `type`, and without one
  // `type` stays 0.
  record({kind, suId, suInstId, spInstId, action...}, event);
}

template <Cc kind, typename Event>
void typedAndPlaced(U16 suId, U32 suInstId, U32 spInstId, Event* event, U8 type, S16 dChan,
                    U8 ces) {
  record({kind, suId, suInstId, spInstId, type, dChan, ces}, event);
}

template <Cc kind, typename Event>
void placed(U16 suId, U32 suInstId, U32 spInstId, Event* event, S16 dChan, U8 ces) {
  typedAndPlaced<kind>(suId, suInstId, spInstId, event, 0, dChan, ces);
}

template <Cc kind, typename Event, typename... Type>
void ofInterface(U16 suId, Event* event, S16 dChan, U8 ces, Type... type) {
  // An empty pack makes U8{}, which is 0, and a single argument passes through. The call ids are
  // 0, so learnCallId ignores these indications.
  typedAndPlaced<kind>(suId, 0, 0, event, U8{type...}, dChan, ces);
}

Octets traced(const Buffer* mBuf) { return mBuf != nullptr ? octetsOf(mBuf) : Octets{}; }

}  // namespace

int Indication::cause() const {
  // Events without a `cause` member skip the test at compile time and give -1, as does a cause
  // that is not present.
  const auto firstCause = [](const auto& any) {
    if constexpr (requires { any.cause; }) {
      if (any.cause[0].eh.pres) return int{any.cause[0].causeVal.val};
    }
    return -1;
  };
  return std::visit(firstCause, event);
}

std::ostream& operator<<(std::ostream& out, Cc kind) {
  // Indexed by the enumerator's value, so the names must keep the order of Cc.
  constexpr std::array kNames{"ConInd",  "ConCfm",  "CnStInd", "DiscInd", "RelInd", "DatInd",
                              "SsHlInd", "SsHlCfm", "RmRtInd", "RmRtCfm", "FlcInd", "FacInd",
                              "StaCfm",  "SrvInd",  "SrvCfm",  "RstCfm",  "RstInd"};
  return out << kNames[raw(kind)];
}

std::ostream& operator<<(std::ostream& out, const Indication& indication) {
  return out << indication.kind << "(SAP " << indication.suId << ", call " << indication.suInstId
             << '/' << indication.spInstId << ", type " << int{indication.type} << ", cause "
             << indication.cause() << ')';
}

std::ostream& operator<<(std::ostream& out, const LineCode& code) {
  return out << "span " << code.span << ": " << code.code;
}

std::ostream& operator<<(std::ostream& out, const LogLine& line) {
  return out << line.level << " \"" << line.text << '"';
}

Recorder::Recorder() { recorder = this; }

void Recorder::learnCallId(const Indication& indication) {
  if (indication.suInstId == 0 || indication.spInstId == 0) return;
  // Both ids share one atomic word, so a reader never sees halves of two calls. Ids 5 and 9 are
  // stored in slot 5 as 0x0000000500000009; call 4101 would later take the same slot.
  callIds_[indication.suInstId % callIds_.size()] =
      U64{indication.suInstId} << 32 | indication.spInstId;
}

U32 Recorder::learnedCallId(U32 suInstId) const {
  const U64 both = callIds_[suInstId % callIds_.size()];
  // The upper half tells whose entry it is: once 4101 has replaced 5, looking up 5 gives 0 and not
  // the other call's id.
  return both >> 32 == suInstId ? static_cast<U32>(both) : 0;
}

S16 Recorder::transmit(U16 spanId, qvl_l1_frame* frame) {
  const Transmission sent{static_cast<S16>(spanId), {frame->data, frame->data + frame->len}};
  // A refused frame is journalled too. The result is read once, so that what is returned and
  // whether the frame is carried agree.
  recorder->frames.add(sent);
  const S16 result = recorder->transmitResult;
  if (result == kOk && recorder->carryFrame_) recorder->carryFrame_(sent);
  return result;
}

qvl_isdn_callbacks Recorder::callbacks() {
  // The lambdas capture nothing, which lets them convert to plain function pointers.
  return {
      .cc_con_ind = placed<Cc::ConInd>,
      .cc_con_cfm = placed<Cc::ConCfm>,
      .cc_cnst_ind = typedAndPlaced<Cc::CnStInd>,
      .cc_disc_ind = ofCall<Cc::DiscInd>,
      .cc_rel_ind = ofCall<Cc::RelInd>,
      .cc_dat_ind = ofCall<Cc::DatInd>,
      .cc_sshl_ind = ofCall<Cc::SsHlInd>,
      .cc_sshl_cfm = ofCall<Cc::SsHlCfm>,
      .cc_rmrt_ind = ofCall<Cc::RmRtInd>,
      .cc_rmrt_cfm = ofCall<Cc::RmRtCfm>,
      .cc_flc_ind = ofCall<Cc::FlcInd>,
      .cc_fac_ind = typedAndPlaced<Cc::FacInd>,
      .cc_sta_cfm = ofCall<Cc::StaCfm>,
      .cc_srv_ind = ofInterface<Cc::SrvInd>,
      .cc_srv_cfm = ofInterface<Cc::SrvCfm>,
      .cc_rst_cfm = ofInterface<Cc::RstCfm>,
      .cc_rst_ind = ofInterface<Cc::RstInd>,
      .phy_sta_ind = [](U16 spanId, U16 status) { recorder->lineStatus.add({spanId, status}); },
      .q921_sta_ind = [](BdMngmt* sta) { recorder->lapdAlarms.add(sta->body.usta); },
      .q921_trc_ind = [](BdMngmt* trc,
                         Buffer* mBuf) { recorder->lapdTraces.add({trc->body.trc, traced(mBuf)}); },
      .q931_sta_ind = [](InMngmt* sta) { recorder->q931Alarms.add(sta->body.usta); },
      .q931_trc_ind = [](InMngmt* trc,
                         Buffer* mBuf) { recorder->q931Traces.add({trc->body.trc, traced(mBuf)}); },
      .cc_sta_ind = [](CcMngmt* sta) { recorder->ccAlarms.add(sta->body.usta); },
      .log_msg = recordLogLine,
      .critical_error = [](const char* text) { recorder->criticalErrors.add(text); },
      .phy_data_req = transmit,
      .phy_cntrl = recordCommand};
}

template <typename Action>
void Recorder::forEachJournal(Action action) {
  settle();
  const auto each = [&action](auto&... journals) { (action(journals), ...); };
  // criticalErrors is not in this list, so clearing and stopping leave it alone, and clearHooks
  // has to name it separately.
  each(indications, frames, messages, lineStatus, lineCommands, lapdAlarms, q931Alarms, ccAlarms,
       lapdTraces, q931Traces, logLines);
}

void Recorder::clearRecords() {
  forEachJournal([](auto& journal) { journal.take(); });
}

void Recorder::stopRecording() {
  clearRecords();
  forEachJournal([](auto& journal) { journal.keeps = false; });
}

void Recorder::clearHooks() {
  forEachJournal([](auto& journal) { journal.hook = nullptr; });
  criticalErrors.hook = nullptr;
}

}  // namespace qvl::test
