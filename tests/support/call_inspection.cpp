// A look into what Q.931 holds.
#include "support/call_inspection.h"

#include <set>

#include "interfaces/lin/lin.h"
#include "q931/core/calls.h"
#include "q931/core/lookup.h"
#include "q931/core/timers.h"
#include "support/host/stack_config.h"

namespace qvl::test {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// Reads Q.931's calls and channels and turns a broken rule into a failure that describes the call
// or channel. The two channel checks share one walk over the B channels, which takes the fault as
// a predicate and stops at the first hit; it takes no lock, so its callers keep an Inspection
// alive around it. The interface counters come through a management request instead.
template <typename Fault>
AssertionResult noChannel(const char* complaint, Fault isFaulty) {
  for (const InCtldPcb* ctld : inLayer.inCtldPcbLst) {
    // The null test skips an empty slot of the list, for which the inner loop ends before it
    // starts.
    for (int number = 0; ctld != nullptr && number < kE1Timeslots; ++number) {
      const InBChan* channel = findChannel(*ctld, number);
      if (channel == nullptr || channel->dChnl || !isFaulty(*channel)) continue;
      return AssertionFailure() << "channel " << number << " of span " << ctld->ctldId << ' '
                                << complaint << ": state " << int{raw(channel->state)}
                                << ", restart marks " << int{channel->rstMark}
                                << (channel->srvPend ? ", its SERVICE outstanding" : "")
                                << (isRunning(*channel, ChannelTimer::T316C) ? ", T316C running"
                                                                             : "")
                                << ", " << int{channel->rstCnt} << " RESTART messages sent";
    }
  }
  return AssertionSuccess();
}

}  // namespace

AssertionResult isVacant() {
  const Inspection inspection;
  if (const InNtc* call = firstCallOfLayer()) {
    return AssertionFailure() << "call " << call->suInstId << '/' << call->spInstId
                              << " with reference " << call->callRef << " is left in state "
                              << int{raw(call->state)} << " on span "
                              << (call->cb != nullptr ? call->cb->suId : -1);
  }
  return noChannel("is not idle", [](const InBChan& channel) {
    return channel.state != InBChanState::Idle || channel.ntc != nullptr;
  });
}

AssertionResult channelsHaveOneHolder() {
  const Inspection inspection;
  // The first pass goes from calls to channels and gathers what is held; the second goes from
  // channels back to calls. Two calls on one channel already fail in the first, since the
  // channel's `ntc` can name just one of them.
  std::set<const InBChan*> held;
  for (const InNtc* call = firstCallOfLayer(); call != nullptr; call = call->inLayerList.next) {
    if (!call->chnlHeld || call->dChnlCall) continue;
    for (const U8 number : call->channels) {
      const InBChan* channel = findChannel(*call->ctld, number);
      held.insert(channel);
      if (channel->ntc == call && channel->state != InBChanState::Idle) continue;
      return AssertionFailure() << "a call in state " << int{raw(call->state)} << " holds channel "
                                << int{number} << ", which is "
                                << (channel->ntc != nullptr ? "another's" : "nobody's");
    }
  }
  return noChannel("names a call that does not hold it", [&](const InBChan& channel) {
    // A channel outside the set that still names a call was left behind when its call ended or
    // gave it up.
    return channel.ntc != nullptr && !held.contains(&channel);
  });
}

std::vector<CallTimer> runningCallTimers() {
  const Inspection inspection;
  std::vector<CallTimer> running;
  forEachCallOfLayer([&](const InNtc& call) {
    for (const CmTimer& slot : call.tmr.slots) {
      if (slot.event != kNoTimerEvent) running.push_back(CallTimer{slot.event});
    }
  });
  return running;
}

InSts interfaceStatistics() {
  settle();
  InMngmt record{};
  record.hdr.elmId.elmnt = QVL_ELMNT_DLSAP;
  // The counters are read from this same record as soon as the call returns, so the answer must be
  // written into it directly and not sent later.
  record.hdr.response.selector = QVL_Q931_SEL_REPORT_DIRECT;
  Pst post = managementPost(ENT_IN);
  InMiLinStsReq(&post, QVL_STATISTICS_KEEP, &record);
  return record.body.sts;
}

}  // namespace qvl::test
