// Calls in both directions of a looped line, with random clearing, frame loss, line alarms and
// restarts. QVL_SOAK_CALLS sets their number, and QVL_SOAK_SEED the dice.
#include <list>

#include "stack/stack_fixture.h"

namespace qvl::test {
namespace {

constexpr unsigned kChannelPicks = 1000;  // more than any line has B channels

class LongRun : public StackTest, public testing::WithParamInterface<LineAndCouplings> {
 protected:
  void SetUp() override {
    const auto [line, couplings] = GetParam();
    config.couple(Couplings::fromBits(couplings));
    addLine(line);
    config.q931.nmbCalls = 1000;  // an id is not used again while a request for it is on its way
    for (SpanConfig& span : config.spans) {
      span.lapdSap.t200 = 1;
      span.lapdSap.t203 = 4;
      span.link.conTmr = 2;
      span.dataLinks[0].tCon = span.dataLinks[0].tRstAck = timer(4);
      // A lost SERVICE for a D channel is repeated, as on any line with a backup D channel.
      span.dataLinks[0].t332i = timer(4);
      InDlSapCfg& cfg = span.interface;
      cfg.t303 = cfg.t305 = cfg.t308 = cfg.t310 = cfg.t313 = cfg.t322 = timer(4);
      cfg.t316 = cfg.t316c = timer(8);
      cfg.tRstBatch = timer(1);
      cfg.nmbRstRetry = 100;  // giving up on the interface would leave it to the operator
      cfg.nmbIntfSrvRetry = 100;
    }
    bringUpLooped();
    stopRecording();
    discardErrors();
    indications.hook = [this](const Indication& indication) { hear(indication); };
    q931Alarms.hook = [this](const InStaInd& report) { noteFailedRestart(report); };
  }

  // A channel whose restart is given up stays out of service until the host restarts it.
  void noteFailedRestart(const InStaInd& report) {
    if (report.dgn[QVL_Q931_DGN_KIND] != QVL_Q931_KIND_CHANNEL_RESTART) return;
    const std::lock_guard lock(mutex_);
    givenUp_.emplace(report.dgn[QVL_Q931_DGN_ID], report.dgn[QVL_Q931_DGN_VALUE]);
  }

  void repeatFailedRestarts() {
    if (!linksAreUp() || !callStates().empty()) return;
    std::unique_lock lock(mutex_);
    const auto channels = std::exchange(givenUp_, {});
    lock.unlock();
    for (const auto& [span, number] : channels) {
      // A member of an NFAS group is restarted through the group's SAP, by its interface id.
      const InDlSapCfg& interface = config.spans.at(span).interface;
      const IeChnlId chnlId = interface.nfas
                                  ? primaryChannel(number, QVL_CHAN_EXCLUSIVE, interface.intfId)
                                  : channel(number);
      requestRestart(static_cast<S16>(interface.tSapId), QVL_RESTART_CLASS_CHANNELS, chnlId);
      settle();
    }
  }

  unsigned roll(unsigned sides) {
    const std::lock_guard lock(mutex_);
    return dice_() % sides;
  }

  // Notes what a callback says of its call. None if the host has nothing more to do with it.
  std::optional<TestCall> track(const Indication& heard) {
    const std::lock_guard lock(mutex_);
    if (heard.kind == Cc::ConInd) return live_.emplace_back(callOf(heard));

    const auto call = std::ranges::find_if(live_, [&](const TestCall& known) {
      if (known.sap != heard.suId) return false;
      return heard.suInstId != 0 ? known.suInstId == heard.suInstId
                                 : heard.spInstId != 0 && known.spInstId == heard.spInstId;
    });
    if (call == live_.end()) return {};
    if (heard.spInstId != 0) call->spInstId = heard.spInstId;
    if (heard.kind == Cc::ConCfm && heard.suId != 0) ++answered_;
    const bool refused = heard.kind == Cc::StaCfm &&
                         heard.as<StaEvnt>().callState.callState.val == QVL_CALL_STATE_NULL;
    if (heard.kind != Cc::RelInd && !refused) return *call;
    live_.erase(call);
    return {};
  }

  // After a release request the host is owed nothing.
  void release(const TestCall& call, U8 cause = QVL_CAUSE_NORMAL_CLEARING) {
    {
      const std::lock_guard lock(mutex_);
      live_.remove_if([&](const TestCall& known) { return known.suInstId == call.suInstId; });
    }
    call.release(cause);
  }

  void hear(const Indication& heard) {
    const std::optional<TestCall> call = track(heard);
    if (!call) return;
    if (heard.kind == Cc::DiscInd) return release(*call);
    switch (roll(20)) {
      case 0: return release(*call, QVL_CAUSE_USER_BUSY);
      case 1:
        if (heard.kind == Cc::ConCfm || heard.kind == Cc::CnStInd) call->disconnect();
        break;
      case 2: break;
      default:
        if (heard.kind == Cc::ConInd) accept(*call, heard);
    }
  }

  std::list<TestCall> liveCalls() {
    settle();
    const std::lock_guard lock(mutex_);
    return live_;
  }

  // The requests go out without waiting for each other, so that they cross on the line.
  void placeCalls(unsigned count) {
    runHook([&] {
      for (; count > 0; --count) {
        const TestCall call = newCall({any(callingSpans())});
        {
          const std::lock_guard lock(mutex_);
          live_.push_back(call);
        }
        call.setup(callOn(
            anyChannel(roll(kChannelPicks), roll(2) ? QVL_CHAN_PREFERRED : QVL_CHAN_EXCLUSIVE)));
      }
    });
  }

  void hangUp(unsigned percent) {
    runHook([&, calls = liveCalls()] {
      for (const TestCall& call : calls) {
        if (roll(100) >= percent) continue;
        const int offered =
            call.sap == 0 ? QVL_CALL_STATE_CALL_INITIATED : QVL_CALL_STATE_CALL_PRESENT;
        if (stateOf(call) == offered) {
          release(call);  // the refusal of an offer has no answer
        } else {
          call.disconnect();
        }
      }
    });
  }

  S16 any(const std::vector<S16>& spans) { return spans.at(roll(spans.size())); }

  // A terminal on a bus has a link only while it has a call, and the network's link to CES 0 only
  // while a terminal holds its TEI: a restart asked for without a link is given up, and cannot be
  // asked for again. So the host of a bus asks for none.
  bool mayRestart() const { return std::get<Line>(GetParam()).kind != Line::Bus; }

  void disturb() {
    const S16 span = any(callingSpans());
    switch (roll(24)) {
      case 0: return loseFrames(roll(40), roll(1000));
      case 1:
      case 2:
      case 3: return loseFrames(0);
      case 4:
        if (!mayRestart()) return;
        return requestRestart(span, QVL_RESTART_CLASS_CHANNELS, anyChannel(roll(kChannelPicks)));
      case 5:
        if (!mayRestart()) return;
        return requestRestart(span, QVL_RESTART_CLASS_ALL_INTERFACES);
      case 6: {
        const S16 alarmed = any(signallingSpans());
        setAlarm(true, alarmed);
        advanceTicks(static_cast<int>(roll(8)));
        return setAlarm(false, alarmed);
      }
      default: return;
    }
  }

  // The host is told of the end of each call: it believes in none that Q.931 has forgotten.
  void audit() {
    ASSERT_TRUE(channelsHaveOneHolder());
    for (const TestCall& call : liveCalls()) {
      ASSERT_TRUE(stateOf(call)) << call.suInstId << '/' << call.spInstId << " on " << call.sap;
    }
  }

  // On a sound line again, the host hangs up all its calls.
  void drain() {
    loseFrames(0);
    const auto isQuiet = [&] {
      hangUp(100);
      restoreLostDChannels();
      repeatFailedRestarts();
      return linksAreUp() && isVacant() && memory.leaked() == 0;
    };
    within(200, isQuiet);
    ASSERT_TRUE(linksAreUp());
    ASSERT_TRUE(isVacant());
    ASSERT_EQ(liveCalls().size(), 0U);
    ASSERT_EQ(memory.leaked(), 0);
  }

  // The user side's calls answered so far; the library's threads count them as the run goes.
  unsigned answered() {
    const std::lock_guard lock(mutex_);
    return answered_;
  }

 private:
  unsigned answered_ = 0;
  std::mutex mutex_;  // never held across a request
  std::minstd_rand dice_{setting("QVL_SOAK_SEED", 1)};
  std::list<TestCall> live_;
  std::set<std::pair<S16, U8>> givenUp_;  // span and channel
};

TEST_P(LongRun, EndsEveryCallAndLeavesNothing) {
  constexpr unsigned kCallsInARound = 8;
  constexpr unsigned kRoundsBetweenDrains = 50;
  const unsigned calls = setting("QVL_SOAK_CALLS", 1200);
  const unsigned rounds = calls / kCallsInARound;
  // How many of the user side's calls are answered depends on how the threads are scheduled, and
  // falls on a loaded machine: the run goes on, up to four times as long, until enough have been.
  const auto enoughAnswered = [&] { return answered() > calls / 50; };
  unsigned round = 1;
  for (; round <= rounds || (!enoughAnswered() && round <= 4 * rounds); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    placeCalls(kCallsInARound);
    disturb();
    advanceTicks(1);
    ASSERT_NO_FATAL_FAILURE(audit());
    hangUp(60);
    if (round % kRoundsBetweenDrains == 0) {
      ASSERT_NO_FATAL_FAILURE(drain());
    }
  }
  ASSERT_NO_FATAL_FAILURE(drain());
  std::printf("%u calls, %u connect confirms on the user side\n", (round - 1) * kCallsInARound,
              answered());
  EXPECT_TRUE(enoughAnswered()) << answered() << " connect confirms";
}

INSTANTIATE_TEST_SUITE_P(, LongRun,
                         testing::Combine(testing::ValuesIn(kLines),
                                          testing::Values(Couplings::kPostedBits,
                                                          Couplings::kCallPathDirectBits)),
                         nameOf);

}  // namespace
}  // namespace qvl::test
