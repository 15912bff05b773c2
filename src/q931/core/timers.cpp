#include "q931/core/timers.h"

#include <array>
#include <optional>

#include "q931/core/door.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "services/timer/timer.h"

namespace qvl {
namespace {

constexpr U32 kWheelLength = 512;

struct Wheel {
  CmTqCp tqCp{.wheelLen = kWheelLength};
  std::array<CmTqBucket, kWheelLength> buckets{};
};

template <typename Owner>
constinit Wheel wheelOf;

constexpr std::array kTimerFunctions{inActvCbTmr,  inActvNtcTmr,     inActvBChTmr,
                                     inActvPcbTmr, inActvCtldPcbTmr, inActvIntCbTmr};

template <typename Owner>
CmTqArg slotsOf(Owner& owner) {
  return {.tqCp = &wheelOf<Owner>.tqCp,
          .buckets = wheelOf<Owner>.buckets.data(),
          .timers = owner.tmr.slots.data(),
          .cb = &owner,
          .max = static_cast<U8>(owner.tmr.slots.size())};
}

// A timer runs at most once in its owner: a second copy would expire at the first start's time, and
// take a slot that the owner's other timers need. So a start of a running timer starts it afresh.
template <typename Timer>
Result place(OwnerOf<Timer>& owner, Timer timer, U16 ticks) {
  stop(owner, timer);
  if (ticks == 0) return kOk;
  CmTqArg arg = slotsOf(owner);
  arg.event = static_cast<U16>(timer);
  arg.wait = ticks;
  cmTqPlaceTmr(arg);
  return kOk;
}

void removeSlot(auto& owner, U8 slot) {
  CmTqArg arg = slotsOf(owner);
  arg.index = slot;
  cmTqRemoveTmr(arg);
}

void removeAll(auto& owner) {
  for (std::size_t slot = 0; slot < owner.tmr.slots.size(); ++slot) {
    if (owner.tmr.slots[slot].event != kNoTimerEvent) removeSlot(owner, static_cast<U8>(slot));
  }
}

U16 ticksIfEnabled(const TmrCfg& setting) { return setting.enb == 1 ? setting.val : 0; }

U16 ticksOf(const InPcb& interface, InterfaceDuration duration) {
  return ticksIfEnabled(interface.tmrCfg[duration]);
}

std::optional<InterfaceDuration> durationOf(CallTimer timer) {
  using enum InterfaceDuration;
  switch (timer) {
    case CallTimer::T301: return T301;
    case CallTimer::T302: return T302;
    case CallTimer::T303: return T303;
    case CallTimer::T304: return T304;
    case CallTimer::T305: return T305;
    case CallTimer::T306: return T306;
    case CallTimer::T307: return T307;
    case CallTimer::T308: return T308;
    case CallTimer::T310: return T310;
    case CallTimer::T312: return T312;
    case CallTimer::T313: return T313;
    case CallTimer::Timer12: return Timer12;
    case CallTimer::Timer13: return Timer13;
    case CallTimer::T322: return T322;
    case CallTimer::Answer: return Answer;
    case CallTimer::T396: return T396;
    case CallTimer::T397: return T397;
    case CallTimer::T310Net: return T310Net;
  }
  return std::nullopt;
}

// The timers that the data link cannot do without run whatever their enable flag says.
std::optional<U16> ticksOf(const InCb& link, LinkTimer timer) {
  using enum LinkDuration;
  switch (timer) {
    case LinkTimer::TCon: return link.tmrCfg[TCon].val;
    case LinkTimer::ReleaseRetry: return link.tmrCfg[ReleaseRetry].val;
    case LinkTimer::TSpid: return link.tmrCfg[TSpid].val;
    case LinkTimer::RestartAck: return link.tmrCfg[RestartAck].val;
    case LinkTimer::Timer4: return ticksIfEnabled(link.tmrCfg[Timer4]);
    case LinkTimer::T332I: return ticksIfEnabled(link.tmrCfg[T332I]);
  }
  return std::nullopt;
}

template <typename Timer, void (*Dispatch)(OwnerOf<Timer>&, Timer)>
Result tick() {
  if (!inLayer.smCfg) return kOk;  // a last tick may follow the shut-down
  Wheel& wheel = wheelOf<OwnerOf<Timer>>;
  cmTqProcessTick(wheel.tqCp, wheel.buckets.data(), [](void* owner, S16 event) {
    Dispatch(*static_cast<OwnerOf<Timer>*>(owner), Timer{event});
  });
  return kOk;
}

void deregister(std::span<const TmrFn> functions, S16 tmrRes) {
  for (const TmrFn function : functions) {
    SDeregTmr(inLayer.ent, inLayer.inst, tmrRes, kTicksPerSecond, function);
  }
}

template <typename... Owners>
void emptyWheels() {
  ((wheelOf<Owners> = {}), ...);
}

}  // namespace

Result inStartNtcTmr(CallTimer timer, InNtc& call, const InCb& link) {
  const std::optional duration = durationOf(timer);
  if (!duration) return logFault(14755, raw(timer), "inStartNtcTmr() failed, invalid timer value.");
  if (isGone(call)) return kOk;
  if (timer == CallTimer::T312) call.ofrTmr = true;
  return place(call, timer, ticksOf(*link.interface, *duration));
}

Result inStartCbTmr(LinkTimer timer, InCb& link) {
  const std::optional ticks = ticksOf(link, timer);
  if (!ticks) return logFault(14744, raw(timer), "inStartCbTmr() failed, unknown timer value.");
  return isGone(link) ? kOk : place(link, timer, *ticks);
}

Result inStartPcbTmr(PcbTimer timer, InPcb& interface) {
  if (isGone(interface)) return kOk;
  return place(interface, timer, ticksOf(interface, InterfaceDuration::Bind));
}

Result inStartCtldPcbTmr(CtldTimer timer, InCtldPcb& ctld) {
  const InPcb* interface = findSignallingInterface(ctld);
  if (interface == nullptr || isGone(ctld)) return kFailed;
  const InterfaceDuration duration =
      timer == CtldTimer::T316 ? InterfaceDuration::T316 : InterfaceDuration::Pacing;
  return place(ctld, timer, ticksOf(*interface, duration));
}

Result inStartBChTmr(ChannelTimer timer, InBChan& channel) {
  const InCtldPcb* ctld = findCtld(channel.ctldId);
  if (ctld == nullptr) {
    return logFault(14749, channel.ctldId, "inStartBChTmr() failed, unable to access SAP.");
  }
  const InPcb* interface = findSignallingInterface(*ctld);
  if (interface == nullptr && ctld->nfas) {
    return logFault(14750, ctld->sigId, "inStartBchTmr() failed, unable to access DLSAP.");
  }
  if (interface == nullptr) {
    return logFault(14751, ctld->ctldId, "inStartBChTmr() failed, unable to access DLSAP.");
  }
  const InterfaceDuration duration =
      timer == ChannelTimer::T316C ? InterfaceDuration::T316C : InterfaceDuration::T332;
  return place(channel, timer, ticksOf(*interface, duration));
}

// A terminal's timers have the numbers and durations of the call timers that they stand in for.
void startCesTimer(CesTimer timer, InIntCbTmr& record) {
  const std::optional duration = durationOf(CallTimer{raw(timer)});
  if (!duration || isGone(*record.ntc) || isGone(*record.cb)) return;
  place(record, timer, ticksOf(*record.cb->interface, *duration));
}

void inStopNtcTmr(InNtc& call, U8 slot) { removeSlot(call, slot); }
void inStopCbTmr(InCb& link, U8 slot) { removeSlot(link, slot); }
void inStopPcbTmr(InPcb& interface, U8 slot) { removeSlot(interface, slot); }
void inStopCtldPcbTmr(InCtldPcb& ctld, U8 slot) { removeSlot(ctld, slot); }
void inStopBChTmr(InBChan& channel, U8 slot) { removeSlot(channel, slot); }
void stopCesTimer(InIntCbTmr& record, U8 slot) { removeSlot(record, slot); }

void stopAllTimers(InNtc& call) { removeAll(call); }
void stopAllTimers(InCb& link) { removeAll(link); }
void stopAllTimers(InPcb& interface) { removeAll(interface); }
void stopAllTimers(InCtldPcb& ctld) { removeAll(ctld); }
void stopAllTimers(InBChan& channel) { removeAll(channel); }
void stopAllTimers(InIntCbTmr& record) { removeAll(record); }

void stopCallTimers(InNtc& call) {
  for (std::size_t slot = 0; slot < call.tmr.slots.size(); ++slot) {
    const S16 timer = call.tmr.slots[slot].event;
    if (timer != kNoTimerEvent && timer != raw(CallTimer::T312)) {
      inStopNtcTmr(call, static_cast<U8>(slot));
    }
  }
  call.tmrExpCnt = 0;
}

Result inActvCbTmr() { return admit(tick<LinkTimer, inCbTmrEvnt>); }
Result inActvNtcTmr() { return admit(tick<CallTimer, inNtcTmrEvnt>); }
Result inActvBChTmr() { return admit(tick<ChannelTimer, inBChTmrEvnt>); }
Result inActvPcbTmr() { return admit(tick<PcbTimer, inPcbTmrEvnt>); }
Result inActvCtldPcbTmr() { return admit(tick<CtldTimer, inCtldPcbTmrEvnt>); }
Result inActvIntCbTmr() { return admit(tick<CesTimer, inIntCbTmrEvnt>); }

bool startTicks(S16 tmrRes) {
  for (std::size_t started = 0; started < kTimerFunctions.size(); ++started) {
    const Result result =
        SRegTmr(inLayer.ent, inLayer.inst, tmrRes, kTicksPerSecond, kTimerFunctions[started]);
    // Without a period the layer is meant to run without timers.
    if (result != kOk && tmrRes > 0) {
      deregister(std::span(kTimerFunctions).first(started), tmrRes);
      return false;
    }
  }
  return true;
}

void endTicks() {
  deregister(kTimerFunctions, inLayer.tmrRes);
  emptyWheels<InCb, InNtc, InBChan, InPcb, InCtldPcb, InIntCbTmr>();
}

}  // namespace qvl
