// What the requests of call control have in common: checking their arguments, finding their SAP
// and their call, and refusing them.
#pragma once

#include <optional>
#include <source_location>

#include "q931/call/matrix.h"
#include "q931/core/call_block.h"

namespace qvl {

// Whether an argument lies within what the general configuration allows.
bool isSapId(S16 spId);
bool isInterfaceId(S16 dChan);
bool isCes(U8 ces);
inline bool areInRange(S16 spId, S16 dChan, U8 ces) {
  return isSapId(spId) && isInterfaceId(dChan) && isCes(ces);
}

// What is logged, as a bad parameter, if a lookup fails.
struct Complaint {
  Complaint(S32 errorCode, const char* errorText,
            std::source_location place = std::source_location::current())
      : code(errorCode), text(errorText), where(place) {}

  void log(S32 value) const;

  S32 code;
  const char* text;
  std::source_location where;
};

// Null, with an alarm, unless the SAP is configured and bound.
InTSap* boundSap(S16 spId, std::optional<Complaint> unusable = std::nullopt);

// Who asks, and about which call.
struct Requester {
  InTSap& sap;
  U32 suInstId;
  U32 spInstId;
};

// The call `spInstId`. Without one: null, and the request is refused as by refuseUnknownCall.
InNtc* requestedCall(Requester from, Complaint unknown);

// Tries the event out on the encoder. What is wrong with it goes into `cause`.
MfErrCode checkEvent(const InTSap& sap, MfEvnt event, U32 flags, IeCause& cause);
// The same of an event that goes out as `message`: an element that the message does not carry is
// left behind unread, as the conversion leaves it.
MfErrCode checkEvent(const InTSap& sap, MfEvnt event, Msg message, U32 flags, IeCause& cause);

// How a request about a call failed its check.
enum class EventFault : U8 {
  None,
  // Only an optional element, which no variant could send as it is filled: the lenient profile
  // would leave it out of a message, so the request is refused and the call goes on.
  Optional,
  // Anything else, alone or after such an element: a mandatory element, contents that no profile
  // leaves out, or any element without the lenient profile. The call is cleared.
  Clearing,
};
// The variant whose encoder writes the call's messages, and whose rules say which it may send: its
// interface's. That may differ from its SAP's, as for a call that its interface gives to a fixed
// SAP of another variant. A call without a data link has written nothing yet, and goes by its
// SAP's.
U8 writingVariant(const InNtc& call);
// Tries the event out with the call's flags, in the variant of the interface that writes its
// messages, whatever its SAP's. What is wrong with it goes into `cause`, and the encoder's code
// into `error` if given.
EventFault checkCallEvent(const InNtc& call, MfEvnt event, IeCause& cause,
                          MfErrCode* error = nullptr);
// The same of an event that goes out as `message`, as checkEvent leaves behind what it does not
// carry.
EventFault checkCallEvent(const InNtc& call, MfEvnt event, Msg message, IeCause& cause,
                          MfErrCode* error = nullptr);

// For an event that is not checked: the channel procedures read this element as it stands.
inline void boundChannelList(IeChnlId& chnlId) { mfFillElmt(chnlId, chnlId); }

// The refusals. Each returns kFailed. A status confirm leaves the call's own Cause as it is: that
// stays the one with which the call clears, which T305's RELEASE carries again (Q.931 5.3.3,
// 5.3.4).

// A status confirm that has no `spInstId`.
Result refuseWithoutCall(InTSap& sap, U32 suInstId, StaEvnt answer);
Result refuseWithoutCall(InTSap& sap, U32 suInstId, U8 cause);
// A release indication for the ids that the request gave.
Result refuseUnknownCall(Requester from);
// A status confirm with the call's state, with the Cause that a check found, or with a copy of the
// call's own given that value. A call in the Null state ends.
Result refuseWithStatus(InNtc& call, const IeCause& refusal);
Result refuseWithStatus(InNtc& call, U8 cause);
// The same with a copy of the call's own Cause given that value and no diagnostic, for a request
// that is refused whole rather than for an element of it.
Result refuseWithStatusNoDiagnostic(InNtc& call, U8 cause);
// A release indication; the call ends, and the peer is not told.
Result refuseWithRelease(InNtc& call, U8 cause);
// Clears the call both ways with its own Cause.
Result refuseWithClearing(Call call);
// A request about a call that failed its check. One refused only for an optional element is
// confirmed, and the call goes on with its own Cause; otherwise the call clears both ways with the
// check's.
Result refuseEvent(Call call, EventFault fault, const IeCause& error);

// True if the call's data link is up. If not, the call has been released.
bool linkCarries(InNtc& call);

// Hands the request to the cell of the call's state. Whatever that does, it counts as accepted.
Result pass(InNtc& call, Request request, MfEvnt event);

// On basic rate, the terminal that answers may use another data link than the one that the SETUP
// was taken on. There the `ces` of an answer counts. The network side's call has its terminal's
// link from the SETUP on, whatever `ces` a request names.
bool namesAnsweringLink(const InPcb& interface, const InCtldPcb& ctld);
// The call moves to the answering link, unless that has calls of its own or is on another line.
void moveToAnsweringLink(InNtc& call, InCb& answering);

}  // namespace qvl
