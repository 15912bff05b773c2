// The messages and reports that end a call, or tell of its state.
//
// Each takes the Cause to send, which it may change, or in its place a value for the call's own
// Cause. What a terminal of a broadcast offer is told alone is built on a Cause of its own in place
// of the call's, which stays the one with which the call may end. A call that is gone is not
// cleared a second time.
#pragma once

#include <optional>

#include "q931/core/call_block.h"

namespace qvl {

// RELEASE and T308.
Result inGenRelLw(Call call, IeCause& cause);
// RELEASE COMPLETE; the call ends.
Result inGenRelClw(Call call, IeCause& cause);
// The same at call control's own request: it hears no more of the call.
Result releaseAsAsked(Call call, IeCause& cause);
// Clears both ways: a release indication, then RELEASE or RELEASE COMPLETE as `relOpt` says.
Result inGenRelUpLw(Call call, IeCause& cause);
// The release indication and status confirm of clearing both ways, for a call that call control
// knows; the call leaves its SAP, and the peer is told nothing.
Result inGenRelUp(Call call, const IeCause& cause);
// A release indication, then RELEASE COMPLETE; the call ends.
Result inGenRelUpClw(Call call, IeCause& cause);
// A release indication alone; the call ends.
Result inGenRelInd(InNtc& call, const IeCause& cause);
// A disconnect indication, and the state that waits for call control's release request.
Result inGenDiscInd(Call call, const IeCause& cause);
// Whether the bearer of the call can carry in-band tones.
bool carriesTones(const InNtc& call);
// PROGRESS with in-band tones. A call that cannot carry them is cleared.
Result inGenPrgMsg(Call call, IeCause& cause);

// STATUS with the call's state, or with another.
Result inGenStaMsg(Call call, IeCause& cause);
Result inGenStaMsg(Call call, IeCause& cause, CallState state);
// STATUS that call control asked for, with its cause: one that cannot be encoded is answered with a
// status confirm that says why.
Result sendAskedStatus(Call call, IeCause& cause);
// STATUS ENQUIRY and T322. Before a terminal has an offered call, each one that takes part is
// asked; with none, nothing is sent.
Result inGenStaEnq(Call call);
Result inGenStaEnq(Call call, Pdu& enquiry);
// T322 has run out: STATUS ENQUIRY again, in an offer only to the terminals whose STATUS is still
// awaited (Q.931 5.8.10).
Result repeatStaEnq(Call call);
// STATUS with the state of the global call reference, in answer to a message with that flag.
Result inGenStaNoNtc(InCb& link, IeCause& cause, U16 callRef, bool crFlagRcvd);
// A status confirm. A call in the Null state ends, and its confirm has no `spInstId`.
Result inGenStaCfm(InNtc& call, const IeCause& cause);

Result inGenRelLw(Call call, U8 cause);
Result inGenRelClw(Call call, U8 cause);
Result inGenRelUpLw(Call call, U8 cause);
Result inGenRelUpClw(Call call, U8 cause);
Result inGenRelInd(InNtc& call, U8 cause);
// A status confirm with a copy of the call's own Cause given that value (and that diagnostic), as
// for a request that is refused: the call's Cause stays the one with which it clears, which the
// RELEASE that follows DISCONNECT at T305 carries again (Q.931 5.3.3, 5.3.4).
Result inGenStaCfm(InNtc& call, U8 cause, std::optional<U8> diagnostic = {});
// The call's own Cause takes that value, and a status confirm tells call control of it: a timer
// has run out, or the peer has repeated an answer, and call control decides what becomes of the
// call.
Result inGenCauseCfm(InNtc& call, U8 cause);

// STATUS with a copy of the call's own Cause, given that value (and that diagnostic); the call's
// Cause stays the one with which it clears. To a terminal told alone, with a Cause of that value
// (and diagnostic) only.
Result inGenStaMsg(Call call, U8 cause);
Result inGenStaMsg(Call call, U8 cause, CallState state, std::optional<U8> diagnostic = {});

}  // namespace qvl
