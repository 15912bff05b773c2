// A host's callbacks, each of which copies what it is given into a journal.
#pragma once

#include <array>
#include <atomic>
#include <iosfwd>
#include <string>
#include <variant>

#include "qvl_isdn/qvl_isdn.h"
#include "support/hex.h"
#include "support/host/journal.h"

namespace qvl::test {

// The call-control callbacks, in the order of their slots.
enum class Cc : U8 {
  ConInd,
  ConCfm,
  CnStInd,
  DiscInd,
  RelInd,
  DatInd,
  SsHlInd,
  SsHlCfm,
  RmRtInd,
  RmRtCfm,
  FlcInd,
  FacInd,
  StaCfm,
  SrvInd,
  SrvCfm,
  RstCfm,
  RstInd
};

// One call-control callback. Arguments that it does not have are 0.
struct Indication {
  template <typename Event>
  const Event& as() const {
    return std::get<Event>(event);
  }
  // The value of the event's first Cause; -1 without one.
  int cause() const;

  Cc kind;
  U16 suId = 0;
  U32 suInstId = 0;
  U32 spInstId = 0;
  U8 type = 0;  // evntType, action or evtType
  S16 dChan = 0;
  U8 ces = 0;
  U8 thread = QVL_ENT_NONE;  // the entity on whose thread it ran; none on a thread of the host
  std::variant<ConEvnt, CnStEvnt, DiscEvnt, RelEvnt, InfoEvnt, SsHlEvnt, RmRtEvnt, StaEvnt, FacEvnt,
               SrvEvnt, RstEvnt>
      event;
};

// A frame that the library transmitted, or a layer-3 message that the peer took out of one.
struct Transmission {
  S16 span;
  Octets octets;
  U8 tei = 0;               // of a message
  bool unnumbered = false;  // the message came in a UI frame
};

template <typename Record>
struct Trace {
  Record record;
  Octets octets;
};

// An L1StaCode, or a qvl_l1_cntrl_cmd.
struct LineCode {
  bool operator==(const LineCode&) const = default;
  int span;
  int code;
};

struct LogLine {
  bool operator==(const LogLine&) const = default;
  int level;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, Cc kind);
std::ostream& operator<<(std::ostream& out, const Indication& indication);
std::ostream& operator<<(std::ostream& out, const LineCode& code);
std::ostream& operator<<(std::ostream& out, const LogLine& line);

// There is one at a time, since a callback has no context argument.
class Recorder {
 public:
  Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  static qvl_isdn_callbacks callbacks();

  // Forgets what has been recorded, except critical errors.
  void clearRecords();
  // For long runs: from now on only critical errors are kept. Hooks still run.
  void stopRecording();
  void clearHooks();

  // The spInstId that a callback last gave with this suInstId; 0 if none has.
  U32 learnedCallId(U32 suInstId) const;
  void learnCallId(const Indication& indication);

  Journal<Indication> indications;
  Journal<Transmission> frames;
  Journal<Transmission> messages;  // filled by the automatic peers
  Journal<LineCode> lineStatus;
  Journal<LineCode> lineCommands;
  Journal<BdStaInd> lapdAlarms;
  Journal<InStaInd> q931Alarms;
  Journal<CcStaInd> ccAlarms;
  Journal<Trace<BdTrc>> lapdTraces;
  Journal<Trace<InTrc>> q931Traces;
  Journal<LogLine> logLines;
  Journal<std::string> criticalErrors;

  // The answers of the line hardware.
  std::atomic<bool> lineIsUp{true};  // when LAPD binds a span
  std::atomic<S16> transmitResult{kOk};
  std::atomic<S16> commandResult{kOk};

 protected:
  // Takes each frame that the line has accepted to the far end.
  std::function<void(const Transmission&)> carryFrame_;

 private:
  static S16 transmit(U16 spanId, qvl_l1_frame* frame);

  template <typename Action>
  void forEachJournal(Action action);

  std::array<std::atomic<U64>, 4096> callIds_{};  // both ids of the most recent calls
};

}  // namespace qvl::test
