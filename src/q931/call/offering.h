// Offering a call to all terminals of a point-to-multipoint interface (Q.931 5.2).
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// The interface's slots for such calls.
Result inInsBcastNtc(InPcb& interface, InNtc& call);
InNtc* inFindBcastNtc(const InPcb& interface, U16 callRef);
Result inRemBcastNtc(InPcb& interface, U16 callRef);

// From here on `call.link` is the data link of the terminal in question.

// Takes the received message of a broadcast call. True if it was dealt with; false if it is to go
// through the matrix, as a terminal's first answer does.
bool routeTerminalMessage(Call call);

// A terminal's first answer was SETUP ACKNOWLEDGE, or CALL PROCEEDING.
Result inIntCesOvlp(Call call);
Result inIntCesProc(Call call);

// The terminal's state in the offer; null for a CES that cannot take part in one.
InCesState* cesStateOf(Call call);

// Sends the terminal RELEASE.
Result inIntRelCes(Call call, const IeCause& cause);
// The terminal has finished clearing.
Result inIntReleaseCmpltInd(Call call);
// The terminal gets the call: it leaves the offer, and all others are released.
void awardCall(Call call);

Result inIntClrAllCes(Call call);
Result inIntCallAbort(Call call);
Result inIntBcastTmrExp(Call call);

Result inStopInternalCbTmr(InNtc& call, InCb& link);

// For inRelCalRef: true if the block must stay, for terminals that have yet to finish clearing.
bool offerOutlivesCall(InNtc& call);
// For inClnNtc: no terminal, and no timer record of any link, names the call afterwards.
void forgetTerminals(InNtc& call);

}  // namespace qvl
