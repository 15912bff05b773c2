// Running out of memory: it is reported, nothing leaks, and calls go through again afterwards.
#include "services/stack_lock.h"
#include "stack/stack_fixture.h"
#include "support/allocation_faults.h"

namespace qvl::test {
namespace {

class NoMemory : public StackTest, public testing::WithParamInterface<LineAndCouplings> {
 protected:
  static constexpr int kPatience = 60;  // ticks

  void SetUp() override {
    const auto [line, couplings] = GetParam();
    config.couple(Couplings::fromBits(couplings));
    addLine(line);
    config.lapd.tmrRes = config.q931.tmrRes = 100;  // ticks of a second
    for (SpanConfig& span : config.spans) {
      span.lapdSap.t200 = 2;
      span.lapdSap.t203 = 6;
      span.link.bndTmr = span.link.conTmr = 2;
      span.dataLinks[0].tCon = span.interface.tBnd = timer(3);
      InDlSapCfg& cfg = span.interface;
      cfg.t303 = cfg.t305 = cfg.t308 = cfg.t310 = cfg.t313 = cfg.t316 = cfg.t316c = timer(5);
      cfg.nmbRstRetry = 3;
    }
    indications.hook = [this](const Indication& indication) { serve(indication); };
  }

  // Runs the scenario with the first allocation of a thread failing, then with its second, and so
  // on, for each thread in turn: the threads' allocations take turns differently in each run. Each
  // run, the last one without a failure too, is followed by `afterwards`.
  void failEachAllocation(const std::function<void()>& scenario,
                          const std::function<void()>& afterwards) {
    U32 allocations = 0;
    for (const AllocationFaults::Thread thread : AllocationFaults::kEveryThread) {
      for (U32 n = 1; !HasFailure(); ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of the thread of entity " +
                     (thread ? std::to_string(*thread) : "none"));
        bool struck = false;
        {
          const AllocationFaults faults(n, 1, thread);
          scenario();
          settle();
          struck = faults.struck();
        }
        if (struck) {
          ++allocations;
          const std::vector<ErrorBlock> errors = takeErrors();
          SCOPED_TRACE(testing::PrintToString(errors));
          EXPECT_GT(errors.size() + criticalErrors.take().size(), 0U) << "nothing was reported";
        }
        afterwards();
        clearRecords();
        takeErrors();
        if (!struck) break;
      }
    }
    EXPECT_GT(allocations, 10U);
  }

  bool linksComeUp() {
    return within(kPatience, [&] {
      restoreLostDChannels();
      return linksAreUp();
    });
  }

  // A request or an indication may have been lost, so the host clears every call that it knows of.
  void expectRecovery() {
    advanceTicks(4);  // for LAPD to write off a lost confirm
    ASSERT_TRUE(linksComeUp());
    for (const Indication& heard : indications.take()) {
      if (heard.spInstId != 0) callOf(heard).release();
    }
    within(kPatience, [&] { return isVacant() && linksAreUp() && memory.leaked() == 0; });
    ASSERT_TRUE(isVacant());
    ASSERT_TRUE(carriesCallsBothWays());
    expectNothingHeld();
  }
};

TEST_P(NoMemory, InABringUp) {
  loopSpans();
  bool refused = false;
  const auto bringUpOrGiveUp = [&] {
    try {
      configureAll();
      bindLapd();
      bindQ931();
      refused = false;
    } catch (const std::runtime_error& error) {
      refused = true;
      criticalErrors.add(error.what());
    }
  };
  failEachAllocation(bringUpOrGiveUp, [&] {
    // Binding again is the host's business; all else that is lost is repeated.
    const auto bindFailed = [](const BdStaInd& report) {
      return report.alarm.event == QVL_Q921_EVENT_BIND_FAILED;
    };
    EXPECT_TRUE(refused || linksComeUp() || !lapdAlarms.take(bindFailed).empty());
    ASSERT_EQ(shutDownLayers(), 0);
    bringUpLooped();
    EXPECT_TRUE(carriesCallsBothWays());
    EXPECT_EQ(shutDownLayers(), 0);
  });
}

TEST_P(NoMemory, InACall) {
  bringUpLooped();
  for (const S16 from : callingSpans()) {
    TestCall call{};
    const auto callAndHangUp = [&] {
      call = placeCall(callOn(1), {from});
      call.disconnect();
    };
    failEachAllocation(callAndHangUp, [&] {
      call.release();
      expectRecovery();
    });
  }
}

TEST_P(NoMemory, InARestart) {
  bringUpLooped();
  const auto restartBothWays = [&] {
    requestRestart(callingSpans().back(), QVL_RESTART_CLASS_CHANNELS, channel(1));
    settle();
    requestRestart(callingSpans().front(), QVL_RESTART_CLASS_ALL_INTERFACES);
  };
  failEachAllocation(restartBothWays, [&] { expectRecovery(); });
}

// Frames arrive faster than LAPD, which a callback holds up, can take them.
TEST_P(NoMemory, AfterAFloodThatEmptiesTheRegion) {
  bringUpLooped();
  discardErrors();
  placeCall(callOn(2), {callingSpans().back()});

  Gate gate;
  frames.hook = [&, first = true](const Transmission&) mutable {
    if (std::exchange(first, false)) gate.hold();
  };
  std::atomic<bool> full{false};
  criticalErrors.hook = [&](const std::string&) { full = true; };
  for (int polls = 0; polls < 10; ++polls) receiveFrame("00 01 01 01");
  {
    const StackLock holdsLapdUp;
    while (!full) injectFrame(0, hex("00 01 01 01"));
    gate.open();
    for (int polls = 0; polls < 100; ++polls) injectFrame(1, hex("02 01 01 01"));
  }
  criticalErrors.take();
  advanceTicks(20);
  expectRecovery();
  criticalErrors.take();
}

// Both data links are lost meanwhile, with no memory to tell Q.931 so.
TEST_P(NoMemory, ForLongerThanAnyTimer) {
  bringUpLooped();
  discardErrors();
  // The drought begins at each point of a call in turn.
  for (U32 n = 1; !HasFailure(); n += 3) {
    SCOPED_TRACE("from allocation " + std::to_string(n));
    TestCall call{};
    {
      const AllocationFaults drought(n, AllocationFaults::kAllLater);
      call = placeCall(callOn(1), {callingSpans().back()});
      if (!drought.struck()) break;
      advanceTicks(30);
    }
    advanceTicks(10);
    call.release();
    expectRecovery();
    criticalErrors.take();
  }
}

// On the bus a terminal's SETUP is lost to a second establishment of the link that it has just
// brought up, so a call cannot be relied on to go through there.
std::vector<Line> linesThatCarryCalls() {
  std::vector<Line> lines;
  std::ranges::copy_if(kLines, std::back_inserter(lines),
                       [](const Line& line) { return line.kind != Line::Bus; });
  return lines;
}

INSTANTIATE_TEST_SUITE_P(, NoMemory,
                         testing::Combine(testing::ValuesIn(linesThatCarryCalls()),
                                          testing::Values(Couplings::kPostedBits,
                                                          Couplings::kAllDirectBits)),
                         nameOf);

}  // namespace
}  // namespace qvl::test
