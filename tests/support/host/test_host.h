// A host of the whole stack, on virtual time and without GoogleTest: for tests (through
// support/host_fixture.h), fuzzers and benchmarks. Link qvl_test_host.
//
// Whatever acts on the stack returns once it is idle again, and whatever looks at it waits for that
// first; inside a hook nothing waits. The exports can be mixed in freely.
#pragma once

#include <map>
#include <optional>
#include <random>

#include "support/host/event_builders.h"
#include "support/host/q921_peer.h"
#include "support/leak_check.h"

namespace qvl::test {

// A data link: {} is the only one of span 0, {1} that of span 1, {0, 2} CES 2 of span 0.
struct Endpoint {
  S16 span = 0;
  U8 ces = 0;
};

// The group TEI of a span.
constexpr Endpoint broadcast(S16 span = 0) { return {span, QVL_Q921_CES_BROADCAST}; }

// What a configuration or control export returned, with the reason of LAPD's or Q.931's confirm.
struct Outcome {
  bool operator==(const Outcome&) const = default;
  int status;
  int reason;
};
constexpr Outcome kConfirmed{QVL_STATUS_OK, QVL_REASON_NONE};
constexpr Outcome kUnconfirmed{QVL_STATUS_NO_CONFIRM, QVL_REASON_NONE};
constexpr Outcome refused(int reason = QVL_REASON_NONE) { return {QVL_STATUS_REFUSED, reason}; }
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// The requests for one call. Each returns the export's result.
struct TestCall {
  U16 setup(ConEvnt event = speechCall()) const;
  U16 progress(U8 message, CnStEvnt event = {}) const;  // QVL_MSG_ALERTING and the like
  U16 answer(CnStEvnt event = {}) const;
  U16 complete(CnStEvnt event = {}) const;
  U16 disconnect(U8 cause = QVL_CAUSE_NORMAL_CLEARING) const;
  U16 disconnect(DiscEvnt event) const;
  U16 release(U8 cause = QVL_CAUSE_NORMAL_CLEARING) const;
  U16 release(RelEvnt event) const;
  U16 information(InfoEvnt event) const;
  U16 suspend(U8 action, SsHlEvnt event = {}) const;
  U16 suspendResponse(U8 action, SsHlEvnt event = {}) const;
  U16 resume(U8 action, RmRtEvnt event = {}) const;
  U16 resumeResponse(U8 action, RmRtEvnt event = {}) const;
  U16 facility(U8 message, FacEvnt event) const;
  U16 status(U8 message = QVL_MSG_STATUS_ENQUIRY, StaEvnt event = {}) const;

  // What the requests quote: `spInstId`, or while that is 0, what a callback has said.
  U32 providerId() const;

  const Recorder* host;
  U32 sap;
  U32 suInstId;
  U32 spInstId;
  S16 dChan;
  U8 ces;
};

// The library starts once in a process, so there is one host in a process.
class TestHost : public Recorder {
 public:
  // Starts the library and waits until it is ready. Error blocks are captured (error_capture.h).
  TestHost();
  ~TestHost();

  StackConfig config;

  // Bringing up. A step that is refused throws.

  // All steps, with automatic peers, for the spans of `config` (one network-side E1 if there are
  // none). Every data link outside NFAS ends up established, and the journals are cleared.
  void bringUp();
  void bringUp(const SpanOptions& options);  // adds that span first
  // The same with spans 0 and 1, 2 and 3, ... wired to each other; by default a network-side E1
  // and a user-side one.
  void bringUpLooped();

  // The steps, in order. The peers stay silent until told otherwise.
  void loopSpans() { looped_ = true; }  // for the looped line only
  // On the looped line, what the span sends is heard by these spans, not by its neighbour. A bus is
  // a network-side span wired to several terminals, each wired to it.
  void wire(S16 span, std::vector<S16> farEnds) { wiring_[span] = std::move(farEnds); }
  void configurePhysical();
  void configureLapd();
  void configureQ931();
  void configureCallControl();  // binds its SAPs too
  void configureAll();          // those four
  void bindLapd();
  void bindQ931();  // each point-to-point interface then asks for its link

  // Shuts Q.931 and LAPD down, after which they can be brought up anew, and returns how many octets
  // of the region are missing since start-up, the spans' blocks apart.
  S64 shutDownLayers();

  // Single management requests, coupled as `config` says.

  template <typename Body>
  Outcome configure(const Body& body) {
    return submit(configRequest(body));
  }
  // control(QVL_ELMNT_DLSAP, InCntrl{.action = ..., .subAction = ..., .sapId = 0})
  template <typename Body>
  Outcome control(S16 element, const Body& body) {
    return submit(controlRequest(element, body));
  }
  // To the configuration or the control export, by hdr.msgType.
  Outcome submit(L1Mngmt request);
  Outcome submit(BdMngmt request);
  Outcome submit(InMngmt request);
  Outcome submit(CcMngmt request);
  // The posts of those requests to LAPD and Q.931.
  Pst lapdPost() const;
  Pst q931Post() const;

  // The line, frame by frame.

  void receiveFrame(const Octets& frame, S16 span = 0, U32 flags = 0);
  void receiveFrame(std::string_view frame, S16 span = 0, U32 flags = 0);
  std::vector<Octets> takeFrames(S16 span = 0);
  void setAlarm(bool on, S16 span = 0);
  // From now on the looped line loses so many frames in a hundred.
  void loseFrames(unsigned percent, unsigned seed = 1);

  // The line, message by message, through the span's peer.

  Q921Peer& peer(S16 span = 0) { return peers_.at(span); }
  U8 teiOf(Endpoint at) const;
  // In an I frame; from broadcast(), in a UI frame.
  void receive(const Octets& message, Endpoint from = {});
  void receive(std::string_view message, Endpoint from = {});
  std::vector<Octets> takeSent(Endpoint to = {});

  // Calls.

  // With a new suInstId; nothing is sent yet.
  TestCall newCall(Endpoint at = {});
  TestCall placeCall(const ConEvnt& setup = speechCall(), Endpoint at = {});
  // The call of a callback, with a new suInstId if it has none.
  TestCall callOf(const Indication& indication);
  // Through the SAP of the span, for its interface.
  static void requestRestart(S16 span, U8 rstClass, const IeChnlId& chnlId = {},
                             U8 type = QVL_RESTART_REQ_SEND);

  // Time, in ticks of Q.931's timer resolution.
  void advanceTicks(int ticks);

  // Rebased at the end of a bring-up: `memory.leaked()` is what calls hold since.
  LeakCheck memory;
  // What the blocks of each span's first DLSAP take in the region, as last configured. Where
  // messages have emptied their bucket for the moment, they are cut from the heap, to their size.
  std::map<S16, S64> dlsapOctets;

 protected:
  // Clears the journals and the error blocks, and takes the baseline of `memory`.
  void finishBringUp();

 private:
  void carry(const Transmission& frame);
  void establishLinks();

  LeakCheck sinceStart_ = memory;
  S64 spanBlocks_ = 0;
  std::deque<Q921Peer> peers_;
  bool looped_ = false;
  std::map<S16, std::vector<S16>> wiring_;
  unsigned lossPercent_ = 0;
  std::minstd_rand lossDice_;
  std::atomic<U32> lastSuInstId_{0};
  bool lapdInUse_ = false;
  bool q931InUse_ = false;
};

}  // namespace qvl::test
