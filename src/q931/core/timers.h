// Starting and stopping the timers of the layer's blocks.
//
// Each kind of block has a wheel of its own, and each block a few slots. A start takes a free slot,
// and is silently dropped when there is none, when the timer is configured off, or when the block
// is gone. A timer runs at most once in its block: starting it while it runs starts it afresh, in
// one slot.
#pragma once

#include <algorithm>

#include "q931/core/call_block.h"

namespace qvl {

Result inStartNtcTmr(CallTimer timer, InNtc& call, const InCb& link);
Result inStartCbTmr(LinkTimer timer, InCb& link);
Result inStartPcbTmr(PcbTimer timer, InPcb& interface);
Result inStartCtldPcbTmr(CtldTimer timer, InCtldPcb& ctld);
Result inStartBChTmr(ChannelTimer timer, InBChan& channel);
void startCesTimer(CesTimer timer, InIntCbTmr& record);  // the record names its call and link

inline void start(Call call, CallTimer timer) { inStartNtcTmr(timer, call, call.link); }

// Each stops the timer in one slot.
void inStopNtcTmr(InNtc& call, U8 slot);
void inStopCbTmr(InCb& link, U8 slot);
void inStopPcbTmr(InPcb& interface, U8 slot);
void inStopCtldPcbTmr(InCtldPcb& ctld, U8 slot);
void inStopBChTmr(InBChan& channel, U8 slot);
void stopCesTimer(InIntCbTmr& record, U8 slot);

template <typename Block, void (*Stop)(Block&, U8)>
struct TimerKind {
  using Owner = Block;
  static constexpr auto stopSlot = Stop;
};
TimerKind<InNtc, inStopNtcTmr> kindOf(CallTimer);
TimerKind<InCb, inStopCbTmr> kindOf(LinkTimer);
TimerKind<InPcb, inStopPcbTmr> kindOf(PcbTimer);
TimerKind<InCtldPcb, inStopCtldPcbTmr> kindOf(CtldTimer);
TimerKind<InBChan, inStopBChTmr> kindOf(ChannelTimer);
TimerKind<InIntCbTmr, stopCesTimer> kindOf(CesTimer);

template <typename Timer>
using KindOf = decltype(kindOf(Timer{}));
template <typename Timer>
using OwnerOf = typename KindOf<Timer>::Owner;

template <typename Timer>
bool isRunning(const OwnerOf<Timer>& owner, Timer timer) {
  return std::ranges::find(owner.tmr.slots, raw(timer), &CmTimer::event) != owner.tmr.slots.end();
}

// Stops the first slot that holds the timer. False if none does.
template <typename Timer>
bool stop(OwnerOf<Timer>& owner, Timer timer) {
  const auto slot = std::ranges::find(owner.tmr.slots, raw(timer), &CmTimer::event);
  if (slot == owner.tmr.slots.end()) return false;
  KindOf<Timer>::stopSlot(owner, static_cast<U8>(slot - owner.tmr.slots.begin()));
  return true;
}

// Stops every slot that holds the timer. False if none does.
template <typename Timer>
bool stopEvery(OwnerOf<Timer>& owner, Timer timer) {
  bool stopped = false;
  while (stop(owner, timer)) stopped = true;
  return stopped;
}

void stopAllTimers(InNtc& call);
void stopAllTimers(InCb& link);  // not those of its `intTmr`
void stopAllTimers(InPcb& interface);
void stopAllTimers(InCtldPcb& ctld);  // not those of its channels
void stopAllTimers(InBChan& channel);
void stopAllTimers(InIntCbTmr& record);

// Stops all of a call's timers but T312, and forgets their expiries.
void stopCallTimers(InNtc& call);

// The timer functions: one tick of a wheel.
Result inActvCbTmr();
Result inActvNtcTmr();
Result inActvBChTmr();
Result inActvPcbTmr();
Result inActvCtldPcbTmr();
Result inActvIntCbTmr();

// The general configuration starts the ticks, every `tmrRes` hundredths of a second. The shut-down
// ends them, and empties the wheels. Without memory for all, none is started.
bool startTicks(S16 tmrRes);
void endTicks();

// Each hands an expiry to its procedure.
void inCbTmrEvnt(InCb& link, LinkTimer timer);
void inPcbTmrEvnt(InPcb& interface, PcbTimer timer);
void inCtldPcbTmrEvnt(InCtldPcb& ctld, CtldTimer timer);
void inBChTmrEvnt(InBChan& channel, ChannelTimer timer);
void inNtcTmrEvnt(InNtc& call, CallTimer timer);
void inIntCbTmrEvnt(InIntCbTmr& record, CesTimer timer);

}  // namespace qvl
