// A host on real time whose E1 spans are wired in pairs: 0 to 1, 2 to 3, and so on. The user side
// of a pair places calls and clears them, and the network side answers, all from the callbacks.
//
// The library starts once in a process, so a process brings up one set of spans.
#pragma once

#include <chrono>
#include <span>
#include <vector>

#include "support/host/stack_config.h"

namespace qvl::bench {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kChannelsOfSpan = 30;

// One B channel of one pair of spans.
struct Circuit {
  int pair;
  U8 channel;
};

// The B channels `first` to `first + count - 1`, counted from 0, of each pair.
std::vector<Circuit> circuitsOf(int spans, int first, int count);

// Returns once every data link is established. Anything unexpected, here or below, ends the
// process.
void bringUp(int spans, test::Couplings couplings);

struct Traffic {
  U64 calls;
  U64 octetsOfBusierSide;  // with the flag and the check sequence of each frame
};

// Keeps a call going on each circuit, a new one as soon as the last is cleared.
Traffic runCalls(std::span<const Circuit> circuits, Seconds duration);

// Runs one call to its end. Returns the time from the request to the far side's indication.
Seconds timeOneSetup(Circuit circuit);

// Runs `calls` calls on the circuit, one after the other.
void runCallsInTurn(Circuit circuit, int calls);

// Leaves an answered call standing. False if either side refused it.
bool holdCall(Circuit circuit);
void clearHeldCall(Circuit circuit);

}  // namespace qvl::bench
