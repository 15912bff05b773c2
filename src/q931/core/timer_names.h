// The timers of each kind of block, and where their durations are configured.
#pragma once

#include <array>
#include <cstddef>

#include "common/timer_wheel.h"
#include "qvl_isdn/management.h"

namespace qvl {

enum class CallTimer : S16 {
  T301 = 1,
  T302 = 2,
  T303 = 3,
  T304 = 4,
  T305 = 5,
  T306 = 6,
  T307 = 7,
  T308 = 8,
  T310 = 9,
  T312 = 10,  // the life of a broadcast offer
  T313 = 11,
  Timer12 = 12,
  Timer13 = 13,
  T322 = 14,
  Answer = 17,
  T396 = 18,
  T397 = 19,
  T310Net = 20,  // the network side's T310 in variant 18
};

enum class LinkTimer : S16 {
  TCon = 2,  // establishment of the data link
  ReleaseRetry = 3,
  Timer4 = 4,
  T332I = 5,  // SERVICE ACKNOWLEDGE for the D channel
  TSpid = 8,
  RestartAck = 9,  // delays the acknowledgement of a restart of all interfaces
};

enum class ChannelTimer : S16 {
  T316C = 6,  // RESTART ACKNOWLEDGE for the channel
  T332 = 18,  // SERVICE ACKNOWLEDGE for the channel
};

enum class CtldTimer : S16 {
  T316 = 1,    // RESTART ACKNOWLEDGE for the interface
  Pacing = 7,  // the next batch of disconnect indications of a restart
};

enum class PcbTimer : S16 { Bind = 10 };

// For one terminal of a broadcast offer.
enum class CesTimer : S16 { T304 = 4, T308 = 8, T310 = 9 };

// Positions in InPcb::tmrCfg, in the order of InDlSapCfg.
enum class InterfaceDuration : U8 {
  T301,
  T302,
  T303,
  T304,
  T305,
  T306,
  T307,
  T308,
  T310,
  T312,
  T313,
  T316C,
  T316,
  Timer12,
  Timer13,
  T322,
  T332,
  Pacing,
  Answer,
  T396,
  T397,
  T310Net,
  Bind,
  Count,
};

// Positions in InCb::tmrCfg, in the order of InDlcCfg.
enum class LinkDuration : U8 { TCon, ReleaseRetry, Timer4, T332I, RestartAck, TSpid, Count };

template <typename Position>
struct Durations {
  std::array<TmrCfg, raw(Position::Count)> entries{};

  TmrCfg& operator[](Position position) { return entries[raw(position)]; }
  const TmrCfg& operator[](Position position) const { return entries[raw(position)]; }
};

// Room for so many timers of a block to run at the same time. All are free in a new block.
template <std::size_t Count>
struct TimerSlots {
  TimerSlots() { cmTqInitTmrs(slots.data(), Count); }
  TimerSlots(const TimerSlots&) = delete;
  TimerSlots& operator=(const TimerSlots&) = delete;

  std::array<CmTimer, Count> slots{};
};

}  // namespace qvl
