// What LAPD reports: error blocks, trace lines, alarms, and the traces of frames and timers.
#include "lapd/report.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "interfaces/manager_reports.h"
#include "lapd/ports.h"
#include "services/message/bytes.h"

namespace qvl::lapd {
namespace {

constexpr std::size_t kLongestTraceLine = 296;

Reporter reporter() { return {bdg.ent, bdg.inst, bdg.procId}; }

// A trace that the stack manager would drop carries no octets: they are neither copied nor posted.
bool octetsTaken() { return !nobodyTakes(bdg.lmPst, managerReports.q921Traces); }

void sendTrace(const Subject& subject, U16 event, Message octets, const Fault& noDate) {
  BdMngmt record{};
  record.hdr.msgType = QVL_MNGMT_TRACE;
  record.hdr.elmId.elmnt = QVL_ELMNT_PHY_LINK;
  BdTrc& trc = record.body.trc;
  trc = {.lnkNmb = subject.lnkNmb, .sapi = subject.sapi, .tei = subject.tei, .evnt = event};
  if (const Result result = SGetDateTime(&trc.dt); result != kOk) {
    logFault(noDate, result);
    return;
  }
  BdMiLbdTrcInd(&bdg.lmPst, &record, std::move(octets));
}

void traceFailed(const Subject& subject, const Fault& fault, Result result) {
  logFault(fault, result);
  bdNmReport(subject, alarms::kTraceFailed);
}

}  // namespace

Result logFault(const Fault& fault, S32 value, std::source_location where) {
  if (fault.text != nullptr)
    logError(reporter(), fault.errCls, fault.code, value, fault.text, where);
  return kFailed;
}

void TraceLine::write(const char* format, std::span<const TraceArgument> arguments) const {
  std::array<char, kLongestTraceLine> line{};
  std::size_t length = 0;
  // As printf would, the line is cut short to what its buffer holds.
  const auto append = [&](std::string_view part) {
    const std::size_t taken = std::min(part.size(), line.size() - 1 - length);
    length += part.copy(line.data() + length, taken);
  };
  const std::string_view text = format;
  std::size_t next = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      append(text.substr(at, 1));
      continue;
    }
    ++at;
    if (text[at] == '%') {
      append("%");
      continue;
    }
    const TraceArgument& argument = arguments[next];
    ++next;
    if (text[at] == 's') {
      append(argument.text);
      continue;
    }
    if (text[at] == 'l') ++at;
    std::array<char, 24> digits{};
    const char* end =
        std::to_chars(digits.data(), digits.data() + digits.size(), argument.number).ptr;
    append({digits.data(), end});
  }
  printTrace("LAP-D", reporter(), where_, "%s", line.data());
}

void bdNmReport(const Subject& subject, const BdAlarm& alarm) {
  if (!bdg.ustaEnabled) return;
  BdMngmt record{};
  record.hdr.msgType = QVL_MNGMT_ALARM;
  record.hdr.elmId.elmnt =
      alarm.event == alarms::kSapNotBound.event ? QVL_ELMNT_DLSAP : QVL_ELMNT_DLC;
  BdStaInd& usta = record.body.usta;
  usta = {.alarm = {.category = alarm.category, .event = alarm.event, .cause = alarm.cause},
          .lnkNmb = subject.lnkNmb,
          .dgn = {subject.sapi, subject.ces, subject.tei}};
  if (const Result result = SGetDateTime(&usta.alarm.dt); result != kOk) {
    logFault({4166, "bdNmReport(): SGetDateTime failed\n"}, result);
    return;
  }
  BdMiLbdStaInd(&bdg.lmPst, &record);
}

Message copyForTrace(const Message& frame) {
  if (!octetsTaken()) return {};
  return Message::copyOf(frame.get(), bdg.lmPst.region, bdg.lmPst.pool);
}

void bdTrcBuf(const BdPhyLnkCb& link, const Subject& subject, U16 event, Message copy) {
  const bool whole = link.trcLen == QVL_TRACE_WHOLE;
  if (!octetsTaken() || (!whole && link.trcLen <= 0)) {
    copy.reset();
  } else if (!copy) {
    return traceFailed(subject, {whole ? 4093 : 4094, "bdTrcBuf(): copy of the frame failed\n"},
                       kNoResources);
  } else if (!whole && link.trcLen < copy.length()) {
    Message rest;
    const Result result = SSegMsg(copy.get(), link.trcLen, rest.out());
    if (result != kOk) return traceFailed(subject, {4095, "bdTrcBuf(): SSegMsg failed\n"}, result);
  }
  sendTrace(subject, event, std::move(copy), {4092, "bdTrcBuf(): SGetDatTime failed\n"});
}

void bdTrc(const BdPhyLnkCb& link, const Subject& subject, U8 timer) {
  if (!link.frmTrc) return;
  if (!octetsTaken()) {
    return sendTrace(subject, QVL_Q921_TRACE_TIMER, {}, {4098, "bdTrc(): SGetDateTime failed\n"});
  }
  Message code = Message::create(bdg.lmPst.region, bdg.lmPst.pool);
  if (!code) {
    logFault({4096, "bdTrc(): SGetMsg failed\n"}, kNoResources);
  } else if (const Result result = SAddPreMsg(timer, code.get()); result != kOk) {
    logFault({4097, "bdTrc(): SAddPreMsg failed\n"}, result);
  } else {
    sendTrace(subject, QVL_Q921_TRACE_TIMER, std::move(code),
              {4098, "bdTrc(): SGetDateTime failed\n"});
  }
}

}  // namespace qvl::lapd
