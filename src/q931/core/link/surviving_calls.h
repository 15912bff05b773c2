// What becomes of the calls of a data link when it comes up, is reset, or is lost (Q.931 5.8.8,
// 5.8.9).
#pragma once

#include "interfaces/dat/dat.h"
#include "q931/core/call_block.h"

namespace qvl {

// Sends a REGISTER that waited for the link. False if the call has none.
bool sendKeptRegister(Call call);

// A terminal of variant 2 or 5 places no call while its initialisation is under way: a SETUP that
// waited for the link waits for that too, and goes out once it is through.
bool awaitsInitialisation(Call call);
void sendSetupHeldForInitialisation(Call call);
// Variant 5's initialisation was refused or given up: a call that waited for it ends with cause 50,
// as one asked for afterwards is refused.
void endSetupHeldForInitialisation(Call call);
// The link is deleted, and takes no new call: a call whose SETUP waits for the link or for the
// terminal's initialisation ends with cause 41 towards call control alone, as at the link's
// disabling, since the peer never had its call reference. An offer that waits for the link to be
// indicated on is dropped, as one that comes after the deletion.
void endUnsentSetup(Call call);

// The call's SETUP waits for the link, or for the terminal's initialisation: the peer has not heard
// of the call.
bool hasUnsentSetup(Call call);
// A copy of the call's kept SETUP goes out, and T303 starts.
void sendSetupCopy(Call call);

// The link has come up: on the user side, and on a network side that restarts a link without calls.
void resumeUserCall(Call call);
// The link has come up on the network side, or on a D channel that does not carry its group.
void resumeNetworkCall(Call call);
void reviewCallInPlaceOfRestart(Call call);
Result inChkCallOnEstab(InCallRefEnt& entry);

// The peer has established a link that was up.
void reviewCallAfterReset(Call call);

// The link was down already, and there is nothing more to do.
constexpr Result kAlreadyReleased = 5;

// The link was released. `keepLink` is set if it is not asked for again now: TCON goes on running
// and will ask for it, or there is no TCON.
Result inUsrDatLnkRel(InCb& link, InCtldPcb& own, BdRelReason reason, bool& keepLink);
Result inNetDatLnkRel(InCb& link, InCtldPcb& own, BdRelReason reason, bool& keepLink);

// The link is released to hand its group to the other D channel, and the peer, losing it, ends
// the calls that its side does not keep through a lost link, towards its call control alone. They
// end here too, in the same way: kept on one side only, a call that is not yet active would wait
// for the other side's word for good, since no timer runs in most of its states.
void releaseCallsThePeerDrops(InCb& link);

// The call has been taken over by the other D channel of its group: a disconnect or release that
// call control asked for while it waited goes out now, with the Cause that it gave.
void sendHeldClearing(Call call);

// Each gives the calls a release indication with "temporary failure".
void releaseCalls(InCb& link);
void releaseSuspendedCalls(InCb& link);
// The same for the calls that waited for a link that cannot be had, but one that call control has
// not heard of is freed silently.
void abandonCalls(InCb& link);

}  // namespace qvl
