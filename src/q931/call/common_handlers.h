// The cells that both sides' matrices share, whatever side their names tell.
#pragma once

#include "q931/call/matrix.h"

namespace qvl {

// Who carries no USER INFORMATION or CONGESTION CONTROL: the peer's is out of place, and a request
// for one is refused in the call's cell as its state does not allow it (but for variant 18's
// USER INFORMATION, which the data request refuses before the cell).
constexpr VariantSet kHasNoUserSignalling{18, 19};

// Messages that the state does not expect.
Handler inNetINVS00, inUsrINVS00, inNetMSGINV, inUsrMSGINV, inNetVioErr;
Handler inIgnEvntAlarm, inUnusedStAlarm;
// Requests that it does not allow.
Handler inNetEVTINV, inNetINES00;

// USER INFORMATION
Handler inNetE13DSC, inNetE13S04, inNetE13SND;
// RELEASE
Handler inNetE15S00, inNetE15S19, inNetE15SND;
// RELEASE COMPLETE
Handler inNetE16S00, inNetE16SND;
// CONGESTION CONTROL
Handler inNetE18S10;
// NOTIFY
Handler inNetE20SND;
// STATUS
Handler inNetE21S00, inNetE21S07, inNetE21S19, inNetE21SND;
// STATUS ENQUIRY
Handler inNetE22SND;
// Release request
Handler inNetE31SND;
// Data request
Handler inNetE32S10;
// Flow-control request
Handler inNetE37S10;
// Status request
Handler inNetE38SND;

// As inNetMSGINV, with that state in a STATUS.
Result refuseUnexpectedMessage(Call call, CallState reported);

// True, with an alarm, if the interface of the call's channels is restarting.
bool refusedDuringRestart(Call call);

// Whether the peer's SETUP has had no answer from us yet (Call Initiated on the network side, Call
// Present on the user side), so a release request refuses it outright (Q.931 5.3.2).
bool awaitsOurAnswer(Call call);
// Whether the cell of a disconnect or release request in the call's state ends the call at once
// with RELEASE COMPLETE, where any other writes the request's own message.
bool clearsWithReleaseComplete(Call call, Request request);

}  // namespace qvl
