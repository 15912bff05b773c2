// The lists and ids by which a call is found, and the layer's door.
#include <algorithm>
#include <map>

#include "interfaces/dat/dat.h"
#include "interfaces/int/int.h"
#include "interfaces/lin/lin.h"
#include "q931/core/call_identities.h"
#include "q931/core/call_references.h"
#include "q931/core/calls.h"
#include "q931/core/door.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "services/system.h"
#include "support/allocation_faults.h"
#include "support/host_fixture.h"

namespace qvl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Exercises the layer's inner tables directly: the calls of a link by reference, the calls of a
// SAP by either instance id, suspended calls by identity, the timer slots of each block, and the
// entry points through which primitives arrive. Two terminals give the tests two data links, ces 0
// and 1, between which calls can be moved. Most tests wrap their steps in inLayerDo, which runs
// them as one admitted procedure and then frees the calls left over. Errors that the layer reports
// are checked after the procedure, in the order in which they arose.
class CallBlocks : public HostTest {
 protected:
  void SetUp() override { bringUp({.line = LineType::BasicRate, .terminals = 2}); }

  // Runs `steps` as a procedure of the layer, then frees the calls that it left.
  void inLayerDo(const std::function<void()>& steps) {
    // The procedure given to admit is a plain function pointer, so its lambda can capture nothing
    // and reaches the steps through this static. The steps are often a temporary of the caller, so
    // this works only because admit runs the procedure before it returns when no other is under
    // way.
    static const std::function<void()>* current;
    current = &steps;
    admit(+[] {
      (*current)();
      // A failed ASSERT in the steps returns from the steps alone, so this clean-up still runs and
      // one failure does not leave calls behind.
      forEachCallOfLayer(freeCall);
      return kOk;
    });
    expectNothingHeld();
  }

  // Dereferences without a check, so ces must be 0 or 1 here: inGetCBPtr returns null for 2.
  static InCb& link(U8 ces = 0) { return *inGetCBPtr(0, ces); }
  static InTSap& sap() { return *findSap(0); }

  // Lists the references in the order of the walk, which the tests expect to ascend whatever the
  // order of insertion.
  static std::vector<int> referencesOn(InCb& dataLink) {
    std::vector<int> references;
    forEachCall(dataLink, [&](Call call) { references.push_back(call->callRef); });
    return references;
  }
};

TEST_F(CallBlocks, OwnReferencesWrapSkipThoseInUseAndNeverBecomeTheGlobalOne) {
  inLayerDo([] {
    // The layer's own references carry the flag bit 0x80, which leaves 127 of them, 0x81 to 0xFF.
    // 0x80 itself would be the global reference with the flag set, so it must not be given out.
    for (int expected = 0x81; expected <= 0xFF; ++expected) {
      ASSERT_EQ(inGetCalRef(link()), expected);
      // inGetCalRef only chooses a reference; it is the call made with it that puts it in use.
      inGetNtc(link(), expected);
    }
    // With all 127 taken, 300 attempts go round the range more than twice, so a search that let
    // 0x80 through at the wrap, or handed out a taken reference, would show.
    for (int attempt = 0; attempt < 300; ++attempt) ASSERT_EQ(inGetCalRef(link()), std::nullopt);

    // Frees one in the middle of the range, so the next search has to pass the references still in
    // use to reach the only free one.
    freeCall(*inFindCallRefEnt(link(), 0x85)->ntc);
    EXPECT_EQ(inGetCalRef(link()), 0x85);
  });
}

TEST_F(CallBlocks, AWalkVisitsEachCallOnceWhateverTheVisitorFreesOrMoves) {
  inLayerDo([] {
    // Inserted out of order, these are walked as 1, 2, 3, 4, 5, 0x83. At 1 the visitor frees 2,
    // the very next call; at 3 it moves 4, again the next, to the other link; at 5 it frees the
    // call being visited. A walk that had fetched its next call before the visit would follow a
    // call that is gone or on another list.
    for (const U16 reference : {5, 1, 0x83, 3, 2, 4}) inGetNtc(link(), reference);

    std::vector<int> visited;
    forEachCall(link(), [&](Call call) {
      visited.push_back(call->callRef);
      if (call->callRef == 1) freeCall(*inFindCallRefEnt(link(), 2)->ntc);
      if (call->callRef == 3) attachToLink(*inFindCallRefEnt(link(), 4)->ntc, link(1));
      if (call->callRef == 5) freeCall(call);
    });
    EXPECT_THAT(visited, ElementsAre(1, 3, 5, 0x83));
    EXPECT_THAT(referencesOn(link()), ElementsAre(1, 3, 0x83));

    // Link 1 already holds a reference 4, so the move fails and reports 14375. The call must then
    // still be on link 0, not lost between the two lists.
    EXPECT_EQ(attachToLink(*inGetNtc(link(), 4), link(1)), kFailed);  // it is taken there
    EXPECT_THAT(referencesOn(link()), ElementsAre(1, 3, 4, 0x83));
    EXPECT_THAT(referencesOn(link(1)), ElementsAre(4));
  });
  expectErrors({14375});
}

// Enough calls for the link to index them, whose references come in any order, many of them 31
// apart, and leave from the head, the middle and the end; then too few, and none.
TEST_F(CallBlocks, ManyCallsOfALinkAreEachFoundByTheirReferenceAndKeptInOrder) {
  inLayerDo([] {
    // Eight of these ten leave remainder 5 when divided by 31: 0x05, 0x24, 0x43, 0x62, 0x81, 0xA0,
    // 0xBF and 0xDE. 0x10 and 0x7F stand apart.
    const std::vector<U16> references{0x43, 0x05, 0x81, 0x24, 0xDE, 0x62, 0xBF, 0xA0, 0x10, 0x7F};
    for (const U16 reference : references) inGetNtc(link(), reference);
    for (const U16 reference : references) {
      const InCallRefEnt* entry = inFindCallRefEnt(link(), reference);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->ntc->callRef, reference);
    }
    // 0xFD is 253, which also leaves remainder 5, so the lookup has to compare whole references to
    // find that it is absent. 0x06 shares its remainder with none of the calls.
    EXPECT_EQ(inFindCallRefEnt(link(), 0xFD), nullptr);
    EXPECT_EQ(inFindCallRefEnt(link(), 0x06), nullptr);

    // In the ordered list these are the last, the first and one from the middle.
    for (const U16 reference : {0xDE, 0x05, 0x62})
      freeCall(*inFindCallRefEnt(link(), reference)->ntc);
    EXPECT_THAT(referencesOn(link()), ElementsAre(0x10, 0x24, 0x43, 0x7F, 0x81, 0xA0, 0xBF));
    for (const U16 reference : {0xDE, 0x05, 0x62})
      EXPECT_EQ(inFindCallRefEnt(link(), reference), nullptr);

    // 0xFD becomes the new last call and 0x01 the new first. Once 0xFD and 0xBF are freed, the
    // list ends at 0xA0, so 0xB0 must be appended there: a stale note of the last call would put
    // it in the wrong place.
    for (const U16 reference : {0xFD, 0x01, 0x90}) inGetNtc(link(), reference);
    freeCall(*inFindCallRefEnt(link(), 0xFD)->ntc);
    freeCall(*inFindCallRefEnt(link(), 0xBF)->ntc);
    inGetNtc(link(), 0xB0);
    EXPECT_THAT(referencesOn(link()),
                ElementsAre(0x01, 0x10, 0x24, 0x43, 0x7F, 0x81, 0x90, 0xA0, 0xB0));
    EXPECT_EQ(inFindCallRefEnt(link(), 0xB0)->ntc->callRef, 0xB0);

    // Leaves just 0xA0 and 0xB0, then nothing. A reference used before must be usable again on the
    // emptied link.
    for (const U16 reference : {0x01, 0x10, 0x24, 0x43, 0x7F, 0x81, 0x90})
      freeCall(*inFindCallRefEnt(link(), reference)->ntc);
    EXPECT_EQ(inFindCallRefEnt(link(), 0xB0)->ntc->callRef, 0xB0);
    EXPECT_EQ(inFindCallRefEnt(link(), 0x43), nullptr);
    for (const U16 reference : {0xA0, 0xB0}) freeCall(*inFindCallRefEnt(link(), reference)->ntc);
    inGetNtc(link(), 0x43);
    EXPECT_THAT(referencesOn(link()), ElementsAre(0x43));
  });
}

// With no room for the index, the link goes on walking its list, and takes the index with a later
// call when there is room again.
TEST_F(CallBlocks, ALinkWithNoRoomForTheIndexOfItsCallsStillFindsEachAndKeepsThemInOrder) {
  inLayerDo([] {
    for (const U16 reference : {0x43, 0x05, 0x81, 0x24, 0xDE, 0x62, 0xBF})
      inGetNtc(link(), reference);
    {
      // The first allocation succeeds and the second fails. The faults end with this scope, so
      // later calls find room again.
      const AllocationFaults faults(2);  // the eighth call's block, then the index
      // Failing to get the index must not fail the call, which is already made and only slower to
      // find.
      ASSERT_NE(inGetNtc(link(), 0x10), nullptr);
      ASSERT_TRUE(faults.struck());
      EXPECT_EQ(faults.allocations(), 2U);
    }
    const std::vector<U16> standing{0x05, 0x10, 0x24, 0x43, 0x62, 0x81, 0xBF, 0xDE};
    EXPECT_THAT(referencesOn(link()), ElementsAreArray(standing));
    for (const U16 reference : standing) {
      EXPECT_EQ(inFindCallRefEnt(link(), reference)->ntc->callRef, reference);
    }
    EXPECT_EQ(inFindCallRefEnt(link(), 0xA0), nullptr);

    // The ninth call comes when there is room, so an index made now must take in the eight calls
    // that stood before it, not just the new one.
    inGetNtc(link(), 0xA0);
    freeCall(*inFindCallRefEnt(link(), 0x43)->ntc);
    inGetNtc(link(), 0x7F);
    const std::vector<U16> later{0x05, 0x10, 0x24, 0x62, 0x7F, 0x81, 0xA0, 0xBF, 0xDE};
    EXPECT_THAT(referencesOn(link()), ElementsAreArray(later));
    for (const U16 reference : later) {
      EXPECT_EQ(inFindCallRefEnt(link(), reference)->ntc->callRef, reference);
    }
    EXPECT_EQ(inFindCallRefEnt(link(), 0x43), nullptr);
  });
}

TEST_F(CallBlocks, ACallIsFoundByItsPresentIdsAlone) {
  inLayerDo([] {
    InNtc& call = *inGetNtc(link(), 1);
    joinSap(call, sap(), 7);
    // The call has no suInstId yet. Zero must not match it, or a user's id of 0 would find a call
    // that was never given one.
    EXPECT_EQ(findCallBySuInstId(sap(), 0), nullptr);

    // The first id adopted stays: 200 is ignored because the call already has 100. Joining the SAP
    // again does replace the spInstId, so 7 stops finding the call and 8 finds it.
    adoptSuInstId(call, 100);
    adoptSuInstId(call, 200);
    joinSap(call, sap(), 8);
    EXPECT_EQ(findCallBySpInstId(sap(), 7), nullptr);
    EXPECT_EQ(findCallBySpInstId(sap(), 8), &call);
    EXPECT_EQ(findCallBySuInstId(sap(), 100), &call);
    EXPECT_EQ(findCallBySuInstId(sap(), 200), nullptr);

    // The next id after 7 would be 8, which the call holds, so 9 is given.
    sap().lastSpInstId = 7;
    EXPECT_EQ(inGetSpInstId(sap()), 9U);
    // Ids run from 1 to nmbCalls, so after the last one the search goes back to 1 and not to 0.
    sap().lastSpInstId = inLayer.nmbCalls;
    EXPECT_EQ(inGetSpInstId(sap()), 1U);

    freeCall(call);
    freeCall(call);
    EXPECT_EQ(findCallBySuInstId(sap(), 100), nullptr);
  });
}

// Enough calls that many share a bin of their `suInstId`: each is found by its id, whichever of its
// neighbours has gone, until it goes itself.
TEST_F(CallBlocks, CallsThatShareABinOfTheirIdAreEachFoundUntilFreedInAnyOrder) {
  inLayerDo([] {
    constexpr U32 kCalls = 300;
    constexpr U32 kIdStep = 7919;
    std::map<U32, InNtc*> standing;  // by suInstId
    for (U32 n = 1; n <= kCalls; ++n) {
      InNtc* call = inGetNtc(sap(), n);
      ASSERT_NE(call, nullptr);
      // The id is set first and the call entered in the table after, since the table places the
      // call by that id.
      setSuInstId(*call, n * kIdStep);
      inInsInstIdEnt(sap(), *call);
      standing[n * kIdStep] = call;
    }
    const auto expectEachFound = [&] {
      for (const auto& [suInstId, call] : standing) {
        // ASSERT leaves this lambda at the first miss, so one broken chain does not print hundreds
        // of failures. It does not end the test.
        ASSERT_EQ(findCallBySuInstId(sap(), suInstId), call) << suInstId;
      }
    };
    expectEachFound();

    // The first of each step of three, then the rest from the newest down, with one id changed.
    std::vector<U32> order;
    for (U32 n = 1; n <= kCalls; n += 3) order.push_back(n * kIdStep);
    // Counts down in an unsigned type, which ends properly because the loop stops at 0 and never
    // goes below it.
    for (U32 n = kCalls; n >= 1; --n) {
      if (n % 3 != 1) order.push_back(n * kIdStep);
    }
    // Changes the id of a call already in the table: number 150, from 150 * 7919 = 1187850 to 1,
    // which is no multiple of the step. The old id must stop finding it and the new one start to.
    // The map and the order of freeing are changed to match, so the call is later freed under its
    // new id.
    setSuInstId(*standing[kCalls / 2 * kIdStep], 1);
    standing[1] = standing.extract(kCalls / 2 * kIdStep).mapped();
    std::ranges::replace(order, kCalls / 2 * kIdStep, 1U);
    EXPECT_EQ(findCallBySuInstId(sap(), kCalls / 2 * kIdStep), nullptr);
    expectEachFound();

    for (const U32 suInstId : order) {
      freeCall(*standing.extract(suInstId).mapped());
      EXPECT_EQ(findCallBySuInstId(sap(), suInstId), nullptr);
      // Looks up every remaining call after each single removal, 299 + 298 + ... + 0 = 44850
      // lookups, so a neighbour lost from a shared bin is noticed at the removal that lost it.
      expectEachFound();
    }
  });
}

TEST_F(CallBlocks, SuspendedCallsAreOrderedFoundOnAnyLinkAndForgottenWithTheirCall) {
  const auto identity = [](std::string_view text) {
    TknStr24 id{};
    setString(id, text);
    return id;
  };
  inLayerDo([&] {
    // With nothing suspended the cause differs from the one for an unknown identity among
    // suspended calls, which is checked further down.
    EXPECT_EQ(inSearchCallId(0, identity("1")).cause, QVL_CAUSE_NO_CALL_SUSPENDED);
    U16 reference = 0;
    // The calls get references 1 to 5 in this order. The list sorts by length first and then by
    // content, so "" (3) and "1" (4) come before "2" (2), and "111" (1) is last. The second "2"
    // (5) is not entered, and the search goes on finding call 2.
    for (const char* text : {"111", "2", "", "1", "2"}) {
      inInsCallId(link(1), identity(text), *inGetNtc(link(1), ++reference));
    }

    std::vector<int> order;
    forEachSuspendedCall(link(1), [&](InNtc& call) { order.push_back(call.callRef); });
    EXPECT_THAT(order, ElementsAre(3, 4, 2, 1));
    EXPECT_EQ(inSearchCallId(0, identity("2")).entry->ntc->callRef, 2);
    EXPECT_EQ(inSearchCallId(0, identity("3")).cause, QVL_CAUSE_CALL_IDENTITY_UNKNOWN);

    // Freed here rather than by the fixture, so that the link's count can be checked while the
    // procedure is still running.
    forEachCallOfLayer(freeCall);
    EXPECT_EQ(link(1).nmbCallId, 0);
  });
}

// A global, because step is admitted as a plain function and has nowhere else to record its turns.
std::vector<int> steps;

// Logs number plus the event's value on entry and minus number on exit, so the log shows both the
// order of the runs and which copy of the event each one got. Stopping at 300 bounds the chain.
Result step(int number, StaEvnt* event) {
  steps.push_back(number + event->callState.callState.val);
  if (number < 300) {
    StaEvnt local{};
    local.callState.callState.val = 1;
    admit(step, number + 100, &local);
    // The first admit must have copied the event already: the same variable is overwritten here
    // and is gone by the time either waiting primitive runs.
    local.callState.callState.val = 2;
    admit(step, 300, &local);
  }
  steps.push_back(-number);
  return kFailed;
}

TEST_F(CallBlocks, ADurationIsDaysHoursMinutesAndSecondsAlsoAcrossTheClocksWrap) {
  inLayerDo([] {
    constexpr U32 kLatestTime = 0x7FFFFFFF;
    // 200 days, 3 hours, 4 minutes, 5 seconds and 9 tenths, counted in tenths of a second. The 9
    // tenths leave no slack: counting one tick too many across the wrap would give 6 seconds.
    constexpr U32 kTenths = (((200 * 24 + 3) * 60 + 4) * 60 + 5) * 10 + 9;
    U32 now = 0;
    SGetSysTime(&now);
    InNtc& call = *inGetNtc(link(), 1);
    call.startTime = now;
    EXPECT_EQ(inCalcCallDur(call), 0U);
    // Puts the start before the clock's wrap: kTenths - now ticks up to the latest time, then now
    // ticks after it, add up to kTenths.
    call.startTime = kLatestTime - (kTenths - now);
    // One octet each, from the top: 05 seconds, 04 minutes, 03 hours, C8 = 200 days. The tenths
    // are dropped.
    EXPECT_EQ(inCalcCallDur(call), 0x050403C8U);
  });
}

TEST_F(CallBlocks, ALongNumberIsSavedWithItsTrueLengthAndItsFirstDigits) {
  inLayerDo([] {
    ConEvnt setup{};
    include(setup.calledNmb);
    setOctets(setup.calledNmb.nmbDigits, Octets(23, '7'));
    InNtc& call = *inGetNtc(link(), 1);
    inSaveCallNmbs(call, setup);
    // The saved length can exceed the digits that are kept, so whoever reads the digits must bound
    // the read by the array and not by len.
    EXPECT_EQ(call.calledNmb.len, 23);
    EXPECT_THAT(call.calledNmb.digits, ::testing::Each('7'));
    EXPECT_EQ(call.callingNmb.len, 0);
  });
}

// The timers that a data link cannot do without ignore their enable flag; the others need it set.
// A call timer started again while it runs keeps its one slot, so the others still find theirs.
TEST_F(CallBlocks, ATimerStartsOnlyWhenItsSettingSaysSoAndACallTimerRunsOnceHoweverOftenStarted) {
  inLayerDo([] {
    InCb& cb = link();
    // Tells whether a start with this setting really set the timer going. The start returns kOk
    // either way, so the answer comes from stopEvery, which reports whether it stopped one; the
    // stop beforehand clears any left from an earlier check.
    const auto linkStarts = [&cb](LinkTimer timer, LinkDuration position, TmrCfg setting) {
      stopEvery(cb, timer);
      cb.tmrCfg[position] = setting;
      EXPECT_EQ(inStartCbTmr(timer, cb), kOk);
      return stopEvery(cb, timer);
    };
    constexpr TmrCfg kDisabled{.enb = 0, .val = 5};
    // A flag other than 1 does not count as set.
    constexpr TmrCfg kOddFlag{.enb = 2, .val = 5};
    constexpr TmrCfg kEnabled{.enb = 1, .val = 5};
    constexpr TmrCfg kZero{.enb = 1, .val = 0};
    for (const auto& [timer, position] : {std::pair{LinkTimer::TCon, LinkDuration::TCon},
                                          {LinkTimer::ReleaseRetry, LinkDuration::ReleaseRetry},
                                          {LinkTimer::TSpid, LinkDuration::TSpid},
                                          {LinkTimer::RestartAck, LinkDuration::RestartAck}}) {
      EXPECT_TRUE(linkStarts(timer, position, kDisabled)) << raw(timer);
      // A duration of zero keeps even these timers from starting, although the flag is set.
      EXPECT_FALSE(linkStarts(timer, position, kZero)) << raw(timer);
    }
    EXPECT_FALSE(linkStarts(LinkTimer::T332I, LinkDuration::T332I, kDisabled));
    EXPECT_FALSE(linkStarts(LinkTimer::T332I, LinkDuration::T332I, kOddFlag));
    EXPECT_TRUE(linkStarts(LinkTimer::T332I, LinkDuration::T332I, kEnabled));

    InNtc& call = *inGetNtc(cb, 1);
    InPcb& interface = *cb.interface;
    const auto callTimers = [&call] {
      return std::ranges::count_if(call.tmr.slots,
                                   [](const CmTimer& slot) { return slot.event != kNoTimerEvent; });
    };
    interface.tmrCfg[InterfaceDuration::T303] = kOddFlag;
    EXPECT_EQ(inStartNtcTmr(CallTimer::T303, call, cb), kOk);
    EXPECT_EQ(callTimers(), 0);
    interface.tmrCfg[InterfaceDuration::T303] = kEnabled;
    for (int start = 0; start < 5; ++start) inStartNtcTmr(CallTimer::T303, call, cb);
    EXPECT_EQ(callTimers(), 1);
    // T303 already holds one of the four slots. Each timer here is started twice; if a repeat took
    // a second slot, T322 or T302 would find none.
    for (const auto& [timer, duration] : {std::pair{CallTimer::T310, InterfaceDuration::T310},
                                          {CallTimer::T322, InterfaceDuration::T322},
                                          {CallTimer::T302, InterfaceDuration::T302},
                                          {CallTimer::T308, InterfaceDuration::T308}}) {
      interface.tmrCfg[duration] = kEnabled;
      inStartNtcTmr(timer, call, cb);
      inStartNtcTmr(timer, call, cb);
    }
    std::vector<int> running;
    running.reserve(std::size(call.tmr.slots));
    for (const CmTimer& slot : call.tmr.slots) running.push_back(slot.event);
    // No slot is left for T308.
    EXPECT_THAT(running, ElementsAre(raw(CallTimer::T303), raw(CallTimer::T310),
                                     raw(CallTimer::T322), raw(CallTimer::T302)));

    interface.tmrCfg[InterfaceDuration::T312] = kZero;
    // ofrTmr is set although the duration is zero and the slots are all in use, so it does not
    // show that T312 runs.
    inStartNtcTmr(CallTimer::T312, call, cb);
    EXPECT_TRUE(call.ofrTmr);
  });
}

// A link, interface or channel timer started again while it runs starts afresh in its one slot, as
// a call timer does: a second copy would expire at the first start's time.
TEST_F(CallBlocks, ATimerOfAnyBlockStartedAgainWhileItRunsHoldsOneSlot) {
  inLayerDo([] {
    InCb& cb = link();
    InPcb& interface = *cb.interface;
    InCtldPcb& ctld = *findCtld(cb.suId);
    InBChan& channel = ctld.bChan[0];
    constexpr TmrCfg kEnabled{.enb = 1, .val = 5};
    for (const InterfaceDuration duration :
         {InterfaceDuration::Bind, InterfaceDuration::T316, InterfaceDuration::Pacing,
          InterfaceDuration::T316C, InterfaceDuration::T332}) {
      interface.tmrCfg[duration] = kEnabled;
    }
    cb.tmrCfg[LinkDuration::T332I] = kEnabled;
    // Reads the slots in order, so the expectations below also fix the place of each timer, not
    // just its count. It is generic because the four kinds of block keep their slots alike.
    const auto running = [](const auto& owner) {
      std::vector<int> events;
      for (const CmTimer& slot : owner.tmr.slots) {
        if (slot.event != kNoTimerEvent) events.push_back(slot.event);
      }
      return events;
    };
    for (int start = 0; start < 3; ++start) {
      for (const LinkTimer timer : {LinkTimer::TCon, LinkTimer::ReleaseRetry, LinkTimer::T332I}) {
        inStartCbTmr(timer, cb);
      }
      inStartPcbTmr(PcbTimer::Bind, interface);
      inStartCtldPcbTmr(CtldTimer::T316, ctld);
      inStartCtldPcbTmr(CtldTimer::Pacing, ctld);
      inStartBChTmr(ChannelTimer::T316C, channel);
      inStartBChTmr(ChannelTimer::T332, channel);
    }
    EXPECT_THAT(running(cb), ElementsAre(raw(LinkTimer::TCon), raw(LinkTimer::ReleaseRetry),
                                         raw(LinkTimer::T332I)));
    EXPECT_THAT(running(interface), ElementsAre(raw(PcbTimer::Bind)));
    EXPECT_THAT(running(ctld), ElementsAre(raw(CtldTimer::T316), raw(CtldTimer::Pacing)));
    EXPECT_THAT(running(channel), ElementsAre(raw(ChannelTimer::T316C), raw(ChannelTimer::T332)));
    // The fixture frees only calls, whereas these blocks outlive the procedure, so their timers
    // must be stopped here.
    stopAllTimers(cb);
    stopAllTimers(interface);
    stopAllTimers(ctld);
    stopAllTimers(channel);
  });
}

TEST_F(CallBlocks, AnIdOutsideItsTableOrOnAnEmptyEntryFindsNothing) {
  inLayerDo([] {
    const auto nmbSaps = static_cast<S16>(inLayer.inTSapLst.size());
    // The size of the table is the first id past its end.
    EXPECT_EQ(inGetSapPtr(nmbSaps), nullptr);
    EXPECT_EQ(inGetSapPtr(-1), nullptr);
    EXPECT_EQ(inGetSapPtr(0), &sap());
    // The broadcast ces is no table index of its own: it yields link 0.
    EXPECT_EQ(inGetCBPtr(0, kBroadcastCes), &link(0));
    EXPECT_EQ(inGetCBPtr(0, 1), &link(1));
    EXPECT_EQ(inGetCBPtr(0, 2), nullptr);
    EXPECT_EQ(inGetCBPtr(-1, 0), nullptr);
    EXPECT_EQ(inGetCBPtr(static_cast<S16>(inLayer.inPcbLst.size()), 0), nullptr);
  });
  // One report for each of the five nulls, in order: two SAP ids, the ces past the last terminal,
  // then two interface ids.
  expectErrors({14390, 14390, 14394, 14392, 14392});
}

TEST_F(CallBlocks, ABindConfirmPostedToTheLayerIsRefusedOnce) {
  // Posted as if by call control, a kind of sender that the layer knows, so it is the event that
  // gets it refused.
  Pst post = managementPost(ENT_IN);
  post.srcEnt = ENT_CC;
  ASSERT_EQ(cmPkIntBndCfm(&post, 0, 0), kOk);
  settle();
  expectErrors({14840});
  expectNothingHeld();
}

// A posted primitive is handed over by its sender's kind and its event. These carry no arguments:
// an unpacker that is reached complains of that itself, and the result is still success.
TEST_F(CallBlocks, APostedPrimitiveIsTakenOnlyFromTheKindOfSenderThatItBelongsTo) {
  struct Case {
    U8 source;
    U8 event;
    ErrorBlock error;  // its code and value
    Result result;
  };
  // Entities that the layer also takes for a data link, a manager or a user.
  constexpr U8 kOtherDataLinkA = 6;
  constexpr U8 kOtherDataLinkB = 150;
  constexpr U8 kOtherManager = 101;
  constexpr U8 kOtherUserA = 16;
  constexpr U8 kOtherUserB = 19;
  const auto lapd = [](DatEvnt event) { return static_cast<U8>(event); };
  const auto manager = [](LinEvnt event) { return static_cast<U8>(event); };
  const auto user = [](IntEvnt event) { return static_cast<U8>(event); };
  const std::vector<Case> cases{
      {ENT_LD, lapd(DatEvnt::DatInd), {.code = 102}, kOk},
      {kOtherDataLinkA, lapd(DatEvnt::DatInd), {.code = 102}, kOk},
      {kOtherDataLinkB, lapd(DatEvnt::BndCfm), {.code = 117}, kOk},
      {kOtherManager, manager(LinEvnt::CntrlReq), {.code = 323}, kOk},
      {kOtherUserA, user(IntEvnt::ConReq), {.code = 332}, kOk},
      {kOtherUserB, user(IntEvnt::RstReq), {.code = 411}, kOk},
      {ENT_SM, lapd(DatEvnt::DatInd), {.code = 14839, .value = 61}, kFailed},
      {ENT_CC, lapd(DatEvnt::DatInd), {.code = 14840, .value = 61}, kFailed},
      {ENT_LD, manager(LinEvnt::CfgReq), {.code = 14841, .value = 60}, kFailed},
      {ENT_L1, lapd(DatEvnt::DatInd), {.code = 14842, .value = ENT_L1}, kFailed},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::Message()
                 << "from " << int{each.source} << ", event " << int{each.event});
    // The message is left empty, so an unpacker that is reached fails at its first argument and
    // its own error code shows which one it was. The test never frees the message: the layer must
    // do so, whether it takes the primitive or refuses it.
    Buffer* mBuf = nullptr;
    ASSERT_EQ(SGetMsg(0, QVL_POOL_128, &mBuf), kOk);
    Pst post{.dstEnt = ENT_IN, .srcEnt = each.source, .event = each.event};
    EXPECT_EQ(inActvTskNew(&post, mBuf), each.result);
    const std::vector<ErrorBlock> errors = takeErrors();
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].code, each.error.code);
    // The value is compared only for refusals; for an unknown kind of sender it is the sender's
    // entity.
    if (each.result == kFailed) {
      EXPECT_EQ(errors[0].value, each.error.value);
    }
  }
  expectNothingHeld();
}

// The second round's copies are made in the blocks of the first's.
TEST_F(CallBlocks, APrimitiveThatArrivesDuringAProcedureIsCopiedAndRunsInItsTurn) {
  StaEvnt event{};
  for (int round = 0; round < 2; ++round) {
    steps.clear();
    // Step 100 queues 200 and 300, which wait until it has ended (-100). Step 200 then sees value
    // 1, logs 201 and queues two more 300s behind the one waiting. That one runs first with value
    // 2 (302), then the later pair with 1 and 2 (301, 302).
    EXPECT_EQ(admit(step, 100, &event), kFailed);
    EXPECT_THAT(steps, ElementsAre(100, -100, 201, -200, 302, -300, 301, -300, 302, -300));
  }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
TEST(WaitingCopies, TheSanitizerSeesACopyUsedAfterItHasRunThoughItsBlockIsKept) {
  // The threadsafe style runs the death test in a freshly started process instead of continuing
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using Copy = door::WaitingPrimitive<int>;
  const auto procedure = +[](int /*argument*/) -> Result { return kOk; };
  Copy* copy = new (std::nothrow) Copy(procedure, 1);
  ASSERT_NE(copy, nullptr);
  delete copy;
  // The deleted block is kept and poisoned rather than returned to the heap, hence
  // use-after-poison and not a heap error. The write happens in the child process, so the kept
  // block here is untouched.
  EXPECT_DEATH(copy->procedure = nullptr, "use-after-poison");
  // Taking the kept block again must lift the poison first, or the constructor's own writes would
  // be reported.
  Copy* next = new (std::nothrow) Copy(procedure, 2);
  EXPECT_EQ(next, copy) << "the block is kept for the next of its kind";
  delete next;
}
#endif
#endif

}  // namespace
}  // namespace qvl::test
