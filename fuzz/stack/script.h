// The input of the stack fuzzer: a plan for the configuration, then steps.
//
// A step is four octets (act, target, detail, length) and `length` octets more. Any octets are a
// valid script: each number is taken modulo the count of its choices.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "support/hex.h"

namespace qvl::test {

// The plan's octets: the variant's number, the Layout, the side, the couplings, three of Option
// bits, and one that turns a timer off.
using Plan = std::array<U8, 8>;

enum class Act : U8 {
  Message,  // the peer sends the QVL_MSG_... `detail`; the octets are its elements
  Request,  // the host asks for that message, with those elements in its event
  Ticks,    // `detail` of them
  Packet,   // the octets are a whole layer-3 message
  Frame,    // the octets are a whole frame
  Line,     // `detail` is a LineEvent
  Control,  // `detail` chooses the request; the first octet is its channel
  Reenter,  // the next step is a request, and is made from inside the next call-control callback
  Starve,   // the `detail`-th allocation from here fails
  Count,
};

struct Step {
  // Bit 0 of the target is the span, bits 1 and 2 the CES (3 is the broadcast link), bit 3 asks
  // for the other form of a request, and the high four bits choose the call.
  S16 span() const { return target & 1; }
  U8 ces() const { return target >> 1 & 3; }
  bool otherForm() const { return (target & 8) != 0; }
  U8 call() const { return target >> 4; }

  Act act;
  U8 target;
  U8 detail;
  Octets octets;
};

struct Script {
  explicit Script(std::span<const U8> input);
  Octets octets() const;

  // Changes the plan or a few steps, mostly in ways that keep messages well formed.
  void mutate(unsigned seed);

  Plan plan{};
  std::vector<Step> steps;
};

}  // namespace qvl::test
