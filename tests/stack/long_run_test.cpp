// Calls in both directions of a looped line, with random clearing, frame loss, line alarms and
// restarts, and with the host's controls of its spans, each undone a few rounds later as a host
// would. QVL_SOAK_CALLS sets their number and QVL_SOAK_SEED the dice.
#include <list>

#include "q931/core/calls.h"
#include "q931/core/lookup.h"
#include "stack/stack_fixture.h"

namespace qvl::test {
namespace {

constexpr unsigned kChannelPicks = 1000;  // more than any line has B channels
constexpr unsigned kUndoRounds = 4;       // the most rounds that a control stays in effect
constexpr unsigned kControlOdds = 4;      // a control of the host comes in one round of so many

bool isBound(S16 span) {
  const Inspection inspection;
  const InPcb* interface = findInterface(span);
  return interface != nullptr && interface->state == InPcbState::Bound;
}

bool isActiveDChannel(S16 span) {
  const Inspection inspection;
  const InPcb* interface = findInterface(span);
  if (interface == nullptr || interface->state != InPcbState::Bound) return false;
  const InCb* link = findLink(*interface, 0);
  return link != nullptr && link->bkupState == InDChBkupState::Active;
}

// Q.931 holds the call, neither releasing it nor holding back a clearing until the link returns:
// it awaits a clearing of the host's.
bool awaitsClearing(const TestCall& call) {
  const Inspection inspection;
  const InTSap* sap = findSap(static_cast<int>(call.sap));
  if (sap == nullptr) return false;
  const InNtc* block = call.spInstId != 0 ? findCallBySpInstId(*sap, call.spInstId)
                                          : findCallBySuInstId(*sap, call.suInstId);
  return block != nullptr && block->state != CallState::ReleaseRequest &&
         block->heldClearing == HeldClearing::None;
}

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
      // The SERVICE that the host's control of a B channel sends may be lost too.
      cfg.t332 = timer(4);
      cfg.nmbSrvRetry = 100;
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

    const auto isHeard = [&](const TestCall& known) {
      if (known.sap != heard.suId) return false;
      return heard.suInstId != 0 ? known.suInstId == heard.suInstId
                                 : heard.spInstId != 0 && known.spInstId == heard.spInstId;
    };
    const bool refused = heard.kind == Cc::StaCfm &&
                         heard.as<StaEvnt>().callState.callState.val == QVL_CALL_STATE_NULL;
    const auto call = std::ranges::find_if(live_, isHeard);
    if (call == live_.end()) {
      // A release refused with cause 111 and the call's state leaves the call, as the host guide
      // says, for a clearing once its interface is bound again. A refusal of an earlier request
      // may come after the release too, which then ends the call: liveCalls() tells them apart.
      const auto released = std::ranges::find_if(releasing_, isHeard);
      const bool kept =
          heard.kind == Cc::StaCfm && !refused && heard.cause() == QVL_CAUSE_PROTOCOL_ERROR;
      if (kept && released != releasing_.end()) {
        refusedReleases_.splice(refusedReleases_.end(), releasing_, released);
      }
      return {};
    }
    if (heard.spInstId != 0) call->spInstId = heard.spInstId;
    if (heard.kind == Cc::ConCfm && heard.suId != 0) ++answered_;
    if (heard.kind != Cc::RelInd && !refused) return *call;
    live_.erase(call);
    return {};
  }

  // After a release request the host is owed nothing, unless the request is refused.
  void release(const TestCall& call, U8 cause = QVL_CAUSE_NORMAL_CLEARING) {
    {
      const std::lock_guard lock(mutex_);
      for (auto known = live_.begin(); known != live_.end();) {
        const auto next = std::next(known);
        if (known->suInstId == call.suInstId) releasing_.splice(releasing_.end(), live_, known);
        known = next;
      }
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

  // Once the stack is idle, every refusal of a release has come, and a call that Q.931 still holds
  // for a clearing was refused.
  std::list<TestCall> liveCalls() {
    settle();
    std::unique_lock lock(mutex_);
    releasing_.clear();
    std::list<TestCall> refused = std::exchange(refusedReleases_, {});
    lock.unlock();
    refused.remove_if([](const TestCall& call) { return !awaitsClearing(call); });
    lock.lock();
    live_.splice(live_.end(), refused);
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

  Outcome controlSpan(S16 span, U8 action, U8 ces = 0, S16 element = QVL_ELMNT_DLSAP) {
    return control(
        element,
        InCntrl{.action = action, .subAction = QVL_SUBACTION_ELEMENT, .sapId = span, .ces = ces});
  }

  Outcome controlChannel(S16 span, U8 action, U8 number) {
    return control(QVL_Q931_ELMNT_B_CHANNEL, InCntrl{.action = action,
                                                     .subAction = QVL_SUBACTION_ELEMENT,
                                                     .sapId = span,
                                                     .chnlNmb = number});
  }

  // A group with no active D channel refuses the enable of a channel, and changes nothing: the host
  // asks again a round later.
  void enableChannel(S16 member, U8 number) {
    if (controlChannel(member, QVL_ACTION_ENABLE, number) == kConfirmed) return;
    undo_ = [this, member, number] { enableChannel(member, number); };
    undoRound_ = round_ + 1;
  }

  // A B channel of the span's interface, by its number there.
  U8 anyChannelNumber() {
    if (isBasicRate()) return static_cast<U8>(1 + roll(2));
    if (!usesALaw()) return static_cast<U8>(1 + roll(23));
    const auto number = static_cast<U8>(1 + roll(30));
    return number >= 16 ? number + 1 : number;
  }

  // An NFAS D channel that the host has taken out returns once its DLSAP is configured again and
  // its interface bound; one that it only disabled, with its enable.
  void bringBackDChannel(S16 span, U8 ces) {
    if (isBound(span)) controlSpan(span, QVL_ACTION_ENABLE, ces);
    restoreLostDChannels();
  }

  // What a host does to its spans while calls run. Each control is undone, as the host guide says,
  // within a few rounds; `undo_` holds what will undo it.
  void controlHost() {
    if (undo_) return;
    const Line line = std::get<Line>(GetParam());
    const S16 span = any(signallingSpans());
    // On a bus the network side has a data link for each terminal.
    const U8 ces = line.kind == Line::Bus && span == 0 ? static_cast<U8>(roll(2)) : 0;
    const unsigned road = roll(6);
    switch (road) {
      case 0:
        controlSpan(span, QVL_ACTION_DISABLE, ces);
        if (line.kind == Line::Nfas) {
          undo_ = [this, span, ces] { bringBackDChannel(span, ces); };
        } else {
          undo_ = [this, span, ces] { controlSpan(span, QVL_ACTION_ENABLE, ces); };
        }
        break;
      case 1:
        if (line.kind == Line::Bus) return;
        controlSpan(span, QVL_ACTION_UNBIND);
        undo_ = [this, span] {
          controlSpan(span, QVL_ACTION_BIND);
          restoreLostDChannels();
        };
        break;
      case 2:
      case 3: {
        const S16 member = static_cast<S16>(roll(config.spans.size()));
        const U8 number = anyChannelNumber();
        controlChannel(member, QVL_ACTION_DISABLE, number);
        if (roll(2) != 0) {
          undo_ = [this, member, number] { enableChannel(member, number); };
          break;
        }
        controlChannel(member, QVL_Q931_ACTION_DELETE_CHANNEL, number);
        undo_ = [this, member, number] {
          controlChannel(member, QVL_Q931_ACTION_ADD_CHANNEL, number);
          enableChannel(member, number);
        };
        break;
      }
      case 4:
        if (!mayRestart()) return;
        controlSpan(static_cast<S16>(roll(config.spans.size())), QVL_Q931_ACTION_RESTART);
        return;
      case 5:
        if (line.kind != Line::Nfas || !isActiveDChannel(span)) return;
        controlSpan(span, QVL_Q931_ACTION_SWITCH_OVER);
        undo_ = [this] { restoreLostDChannels(); };
        break;
      default: return;
    }
    undoRound_ = round_ + 1 + roll(kUndoRounds);
  }

  void actAsHost(unsigned round) {
    round_ = round;
    if (round == undoRound_) undoControl();
    if (roll(kControlOdds) == 0) controlHost();
  }

  void undoControl() {
    if (!undo_) return;
    const std::function<void()> undo = std::exchange(undo_, {});
    undo();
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
    undoControl();
    const auto isQuiet = [&] {
      undoControl();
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
  std::list<TestCall> releasing_;         // released since the stack was last idle
  std::list<TestCall> refusedReleases_;   // of those, the ones that a refusal named
  std::set<std::pair<S16, U8>> givenUp_;  // span and channel
  std::function<void()> undo_;
  unsigned undoRound_ = 0;
  unsigned round_ = 0;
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
    actAsHost(round);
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
