// The far end of a span: enough of Q.921 to carry layer-3 messages on SAPI 0, for any number of
// TEIs. It has no timers and ignores its window.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <span>

#include "support/host/recorder.h"
#include "support/host/stack_config.h"

namespace qvl::test {

// Hands the library a frame, without waiting for what comes of it.
void injectFrame(S16 span, std::span<const U8> octets, U32 flags = 0);

class Q921Peer {
 public:
  enum class Mode : U8 {
    Silent,     // answers nothing, so that a test can script the frames or let T200 run out
    Automatic,  // accepts and releases links, acknowledges I frames, answers polls, manages TEIs
    Refusing    // the same, but answers SABME with DM
  };

  // The messages that it receives go into `messages`.
  Q921Peer(const SpanConfig& config, Journal<Transmission>& messages);

  // Each of these returns once the stack is idle.
  void establish(U8 tei = 0);  // SABME
  void release(U8 tei = 0);    // DISC
  void requestTei();           // as a terminal
  void sendInformation(U8 tei, const Octets& message);
  void sendUnnumbered(U8 tei, const Octets& message);
  // DISC, and then silence: the link stays down until `mode` changes.
  void drop(U8 tei = 0);

  bool isEstablished(U8 tei = 0);
  // As a terminal: the one that holds the TEI is unplugged, and nothing answers for it any more,
  // until the TEI is assigned again.
  void unplug(U8 tei);

  // A frame from the library.
  void receive(const Octets& frame);

  std::atomic<Mode> mode{Mode::Silent};

 private:
  struct Link {
    bool established = false;
    bool awaitsEstablishment = false;
    unsigned va = 0;  // the N(S) of unacknowledged.front()
    unsigned vr = 0;
    std::deque<Octets> unacknowledged;
  };
  struct Frame;

  template <typename Action>
  void act(Action action);
  void send(U8 sapi, U8 tei, bool command, Octets control, const Octets& information = {}) const;
  void sendControl(U8 tei, bool command, U8 control, bool pollFinal) const;
  void sendNumbered(U8 tei, bool command, unsigned low, bool pollFinal,
                    const Octets& information = {});
  void sendTeiMessage(U8 type, U8 riHigh, U8 riLow, U8 tei) const;

  void onUnnumbered(const Frame& frame);
  void onNumbered(const Frame& frame);
  void onTeiMessage(std::span<const U8> message);

  const S16 span_;
  const bool isNetwork_;
  const unsigned modulus_;
  Journal<Transmission>& messages_;

  std::recursive_mutex mutex_;  // a hook of `messages` may send
  std::map<U8, Link> links_;
  Octets ownTeis_;  // those that it was assigned, as a terminal
  Octets unplugged_;
  U8 nextTei_ = QVL_Q921_TEI_FIRST_AUTOMATIC;
  U8 nextRi_ = 1;
};

}  // namespace qvl::test
