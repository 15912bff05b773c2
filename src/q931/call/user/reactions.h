// What the variants do about a received message, where each has its own way.
#pragma once

#include <span>

#include "q931/call/matrix.h"

namespace qvl {

struct Reaction {
  VariantSet variants;
  Handler* handler;
};

// The variants whose user side has the Overlap Sending state.
constexpr VariantSet kSendsInOverlap{1, 2, 5, 14, 19};
// And those in which it takes digits from INFORMATION, and answers, in Overlap Receiving.
constexpr VariantSet kReceivesInOverlap{1, 14, 19};

// Runs the reaction of the call's variant, or `otherwise` if it has none.
Result react(Call call, std::span<const Reaction> reactions, Handler& otherwise);

// A call without a bearer, which the facility procedures set up and clear by their own rules.
bool isSignallingConnection(Call call);

// Whether the terminal may neither place nor take calls until its initialisation is over.
bool isBarredTerminal(Call call);

// Counts a message that may come once in a state, or any number of times on a symmetric interface.
// False if this is one too many.
bool countRepetition(Call call, U8& seen);
// The same question, counting nothing: for a message of ours, counted only once it is written.
bool mayRepeat(Call call, U8 seen);

Handler ignoreEvent;

// For a message that the state does not expect. The last three send RELEASE or RELEASE COMPLETE
// with cause 101, as `relOpt` says, and differ in what call control hears.
Handler reportMessageType;  // STATUS with cause 98 and the message's type
Handler reportWrongState;   // STATUS with cause 101
Handler clearTowardsPeer;   // a release indication when the call has ended
Handler clearWithNotice;    // a release indication at once; with RELEASE a status confirm too
Handler clearBothWays;      // a release indication and a status confirm at once

// Logs that the variant has no procedure for the message, and answers it as unexpected.
Result refuseForVariant(Call call, S32 code, const char* text);

}  // namespace qvl
