// Tables of single calls: each case takes a call of some variant through a few steps, and says what
// the last of them must do.
#pragma once

#include <functional>
#include <sstream>

#include "support/host_fixture.h"

namespace qvl::test::script {

class CallScript;
using Step = std::function<void(CallScript&)>;
using Adjustment = void (*)(InDlSapCfg&);

constexpr int kGone = -1;
constexpr int kUntold = -2;  // the call state is not asked for afterwards

// The ticks of each timer.
constexpr U16 kT301 = 50, kT302 = 51, kT303 = 40, kT304 = 52, kT305 = 53, kT306 = 54, kT308 = 41,
              kT310 = 55, kT313 = 42, kT322 = 43;

struct Case {
  const char* name;
  S16 variant;
  std::vector<Step> steps;
  Patterns sent;      // each from its message type on
  const char* heard;  // the callbacks, each with its message index or else its cause
  int state;          // as STATUS tells it afterwards, kGone or kUntold
  Adjustment adjust = nullptr;
};

inline std::ostream& operator<<(std::ostream& out, const Case& row) { return out << row.name; }

// Variants 2 and 5 run on basic rate and use B1, the others on primary rate and use channel 5.
class CallScript : public HostTest, public ::testing::WithParamInterface<Case> {
 public:
  void place() {
    ConEvnt setup = speechCall(channel());
    setup.sndCmplt = {};
    setup.bearCap[0] =
        speechBearer(usesALaw() ? QVL_L1_PROTOCOL_G711_ALAW : QVL_L1_PROTOCOL_G711_ULAW);
    // Variant 5's network offers a call with a Signal.
    if (GetParam().variant == 5 && side_ == Side::Network) {
      setup.signal = {kPresent, token(QVL_SIGNAL_ALERTING_0)};
    }
    ours_ = true;
    call = placeCall(setup);
  }

  // "CH" stands for the call's Channel identification, and "BC" for its Bearer capability.
  void peerSends(const std::string& message) { receive(header(ours_) + expand(message)); }

  IeChnlId channel() const { return isBasic() ? basicChannel(QVL_CHAN_SEL_B1) : primaryChannel(5); }

  TestCall call{};
  std::vector<Indication> lastHeard;

 protected:
  void run(Side side) {
    const Case& row = GetParam();
    start(side);
    for (const Step& step : row.steps) {
      takeSent();
      step(*this);
      lastHeard = indications.take();
      if (!lastHeard.empty() && lastHeard[0].kind == Cc::ConInd) call = callOf(lastHeard[0]);
    }

    Patterns expected;
    for (const std::string& message : row.sent)
      expected.push_back(header(!ours_) + expand(message));
    expectSent(expected);
    EXPECT_EQ(summary(), row.heard);
    if (row.state == kGone) return expectNothingHeld();
    if (row.state == kUntold) return;

    peerSends("75");
    const std::vector<Octets> status = takeSent();
    ASSERT_EQ(status.size(), 1U);
    EXPECT_EQ(status[0].back(), row.state);
  }

 private:
  static bool isBasic() { return GetParam().variant == 2 || GetParam().variant == 5; }
  static bool usesALaw() { return GetParam().variant == 14; }

  void start(Side side) {
    side_ = side;
    const LineType line = isBasic() ? LineType::BasicRate : LineType::T1;
    InDlSapCfg& cfg =
        config.addSpan({.side = side, .variant = GetParam().variant, .line = line}).interface;
    cfg.t301 = timer(kT301);
    cfg.t302 = timer(kT302);
    cfg.t303 = timer(kT303);
    cfg.t304 = timer(kT304);
    cfg.t305 = timer(kT305);
    cfg.t306 = timer(kT306);
    cfg.t308 = timer(kT308);
    cfg.t310 = timer(kT310);
    cfg.t313 = timer(kT313);
    cfg.t322 = timer(kT322);
    if (GetParam().adjust != nullptr) GetParam().adjust(cfg);
    bringUp();
  }

  static std::string header(bool flag) {
    if (isBasic()) return flag ? "08 01 81 " : "08 01 01 ";
    return flag ? "08 02 80 01 " : "08 02 00 01 ";
  }

  static std::string expand(std::string text) {
    const auto replace = [&](std::string_view name, const char* octets) {
      if (const auto at = text.find(name); at != text.npos) text.replace(at, name.size(), octets);
    };
    replace("CH", isBasic() ? "18 01 89" : "18 03 A9 83 85");
    replace("BC", usesALaw() ? "04 03 80 90 A3" : "04 03 80 90 A2");
    return text;
  }

  std::string summary() const {
    std::ostringstream out;
    for (const Indication& heard : lastHeard) {
      out << (out.tellp() > 0 ? ", " : "") << heard.kind;
      const int detail = heard.kind == Cc::CnStInd ? heard.type : heard.cause();
      if (detail >= 0) out << ' ' << detail;
    }
    return out.str();
  }

  bool ours_ = false;
  Side side_ = Side::Network;
};

inline std::string nameOf(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// What the peer does.
inline Step peerSends(const char* message) {
  return [=](CallScript& script) { script.peerSends(message); };
}
inline Step offered() { return peerSends("05 BC CH 70 05 A1 31 32 33 34"); }
// The same for packet mode, unrestricted digital information.
inline Step packetOffered() { return peerSends("05 04 02 88 C0 CH 70 05 A1 31 32 33 34"); }
// ...and on the D channel of a primary-rate interface (18 01 AC: the D channel, exclusive, no B
// channel).
inline Step dChannelPacketOffered() {
  return peerSends("05 04 02 88 C0 18 01 AC 70 05 A1 31 32 33 34");
}

// What the host does.
inline Step placed() { return &CallScript::place; }
inline Step answered() {
  return [](CallScript& script) { script.call.answer(); };
}
inline Step disconnected(U8 cause) {
  return [=](CallScript& script) { script.call.disconnect(cause); };
}
// With a Cause of ten octets (08 0A), eight of them diagnostic: as many as a DISCONNECT may carry,
// and more than the seven of a RELEASE's or RELEASE COMPLETE's.
inline Step disconnectedAtLength(U8 cause) {
  return [=](CallScript& script) {
    auto event = withCause<DiscEvnt>(cause);
    setString(event.cause[0].dgnVal, hex("01 02 03 04 05 06 07 08"));
    script.call.disconnect(event);
  };
}
inline Step released(U8 cause) {
  return [=](CallScript& script) { script.call.release(cause); };
}
inline Step requested(U8 message) {
  return [=](CallScript& script) {
    CnStEvnt event{};
    if (message == QVL_MSG_INFORMATION) event.calledNmb = calledNumber("5");
    if (message == QVL_MSG_PROGRESS) {
      event.progInd[0] = {kPresent, token(QVL_LOCATION_USER), token(QVL_CODING_ITU),
                          token(QVL_PROGRESS_NOT_END_TO_END_ISDN)};
    }
    if (message == QVL_MSG_NOTIFY) event.notifInd[0] = {kPresent, token(QVL_NOTIFY_USER_SUSPENDED)};
    script.call.progress(message, event);
  };
}

// The host's progress requests.
inline const Step weProceed = requested(QVL_MSG_CALL_PROCEEDING);
inline const Step weAlert = requested(QVL_MSG_ALERTING);
inline const Step weProgress = requested(QVL_MSG_PROGRESS);
inline const Step weWantDigits = requested(QVL_MSG_SETUP_ACK);
inline const Step weDial = requested(QVL_MSG_INFORMATION);
inline const Step weNotify = requested(QVL_MSG_NOTIFY);

inline Step waited(int ticks) {
  return [=](CallScript& script) { script.advanceTicks(ticks); };
}

inline void withRelease(InDlSapCfg& cfg) { cfg.relMsg = 1; }
inline void withoutSap(InDlSapCfg& cfg) { cfg.fixTSap = 0; }

}  // namespace qvl::test::script
