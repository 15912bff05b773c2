// Offering a call to all terminals of a point-to-multipoint interface (Q.931 5.2).
//
// A terminal takes part in the offer from its first answer until it gets the call or has finished
// clearing. The call's block, and its slot, last until no terminal that the offer waits for takes
// part any more: if the call itself ends sooner, the block waits in Call Abort, unknown to call
// control. A terminal sent RELEASE with no T308 to watch it is not waited for.
#pragma once

#include <optional>

#include "q931/core/call_block.h"

namespace qvl {

// The interface's slots for such calls.
Result inInsBcastNtc(InPcb& interface, InNtc& call);
InNtc* inFindBcastNtc(const InPcb& interface, U16 callRef);
Result inRemBcastNtc(InPcb& interface, U16 callRef);

// A broadcast call that a terminal has answered, and that none has got yet.
bool isAnsweredOffer(Call call);
// A broadcast call that is past its offer, and goes on like any other call of its data link.
bool isSettledOffer(Call call);
// A broadcast call that no terminal has got yet, and that has not been given up.
bool isOpenOffer(Call call);

// From here on `call.link` is the data link of the terminal in question.

// Takes the received message of a broadcast call. True if it was dealt with; false if it comes from
// the terminal that has the call, and is served like that of any other call.
bool routeTerminalMessage(Call call);

// The terminal's first answer lacked an element that it must carry, or had one that could not be
// read, and was refused without being acted on (Q.931 5.8.6). The terminal has the call all the
// same, so while the offer is open it takes part, with no state, and is cleared with the offer.
void countRefusedAnswer(Call call, Msg answer);

// The terminal has the call, or has answered it first and waits to be given it.
bool holdsCall(Call call);
// The offer is open, and the terminal does not hold the call. For the call's own data link: no
// terminal holds it yet, and what concerns the call goes to each terminal that takes part.
bool isOnlyOffered(Call call);
// The message being served came from a terminal of an open offer that does not hold the call, so
// whatever it makes us clear concerns that terminal alone.
bool speaksForOneTerminal(Call call);
// What the terminal is sent concerns it alone: it does not hold the call, and either its own
// message is being served while the offer is open, or the offer is over.
bool isToldAlone(Call call);
// The Cause in which what the terminal is sent is built: the call's own, which keeps what is
// written into it; or, for a terminal told alone, `aside`, made afresh (own location, ITU coding,
// no value), so that the call keeps the Cause with which it may end.
IeCause& causeToTell(Call call, IeCause& aside);
// The message being served came from a terminal other than the one that has the call: whatever it
// is, the offer answers it, and the call is not touched.
bool comesFromLatecomer(Call call);
// Clears that terminal alone with RELEASE under its T308, or with RELEASE COMPLETE.
Result clearTerminalAlone(Call call, const IeCause& cause, Msg with);

// The terminal's state in the offer; null for a CES that cannot take part in one.
InCesState* cesStateOf(Call call);
bool takesPart(Call call);
// The terminal took part in the offer, or refused it, and has cleared its call reference since.
bool hasLeft(Call call);
// Counts the terminal, once. False for a CES that cannot take part.
bool enlistTerminal(Call call);

// A terminal's first answer was SETUP ACKNOWLEDGE, or CALL PROCEEDING.
Result inIntCesOvlp(Call call);
Result inIntCesProc(Call call);

// Sends the terminal a plain RELEASE COMPLETE.
Result inIntGenReleaseComplete(Call call);
// Sends the terminal RELEASE, under its own T308...
Result inIntGenRelease(Call call, const IeCause& cause);
// ...unless it has had one.
Result inIntRelCes(Call call, const IeCause& cause);
Result releaseTerminal(Call call, U8 cause);
// The terminal has begun to clear. If the call was its own, all others are cleared with it.
Result inIntCesCleared(Call call);
// The terminal has finished clearing, or is out of reach. The call ends if it was the terminal's
// own, or if no other terminal is left to take it.
Result inIntReleaseCmpltInd(Call call);
// The terminal is lost for that cause. An offer that has no cause of its own keeps it, and ends
// with it unless a terminal that clears later gives one. A terminal that had answered outranks a
// refusal as an incompatible destination, given before its loss or after.
void keepCauseOfEnd(Call terminal, U8 cause);
// A terminal that does not hold the call refuses it, or clears, with that Cause. The offer keeps
// the best of their causes, with which it ends if no terminal takes the call (Q.931 5.2.5.3).
void rankRefusal(InNtc& call, const IeCause& cause);
// That best cause, from the location that its terminal gave; none if no terminal refused with one.
std::optional<IeCause> bestRefusal(const InNtc& call);
// The cause with which a terminal that will not get the call is released: non-selected user
// clearing, or, where the variant knows no such cause, normal unspecified, the cause of a normal
// event that no other of its class names (Q.850). A Cause that the variant does not know would be
// left out of the RELEASE, and Q.931 asks for one in the first clearing message.
U8 nonSelectedCause(const InPcb& interface);
// The terminal gets the call: it leaves the offer, and all others are released.
void awardCall(Call call);
// The terminal's data link is taken out of use. It leaves each offer that it takes part in, told
// with RELEASE COMPLETE unless it is being released already or `tell` is false, and an offer that
// it held, or that no other terminal is left to take, ends. Each call that it has, or has answered
// first and waits to be given, is ended by `endHeldCall`; without one, the calls that it has are
// not touched.
void withdrawOffersFrom(InCb& link, const IeCause& cause, bool tell,
                        void (*endHeldCall)(Call) = nullptr);

// The data link is taken out of use, or its terminal leaves the offer. An open offer that went out
// from that link, and that the terminal does not hold, goes on from the link of a terminal that can
// still take it: one whose answer was taken and that is not being released, else one that has not
// answered yet; never one that has left the offer, or whose answer was refused. False if none is
// up.
bool passOfferOn(InNtc& call, InCb& link);

// The data link is taken out of use, and each offer has been passed on from it where it could be.
// An open offer that is still sent from it, and that takes no more first answers, has no terminal
// left that can take it: it ends as a call of a lost link does, with temporary failure toward call
// control and the terminals that take part. One that still takes them waits for them.
void endStrandedOffers(InCb& link);

// The terminal has answered an offer whose own data link is down: the offer goes on from the link
// of a terminal that can take it, this one's if no other.
void takeUpOffer(Call call);

// The terminal refuses the offer, or says that it has no call, before it takes part: it has left
// the offer, which goes on from another terminal's link if it went out from this one's.
void refuseOffer(Call call);

// Sends a copy of the message to each terminal that takes part and is not being released.
void sendToTerminals(InNtc& call, const Message& message);
// Sends each of them STATUS ENQUIRY, encoded for its data link, and awaits each one's STATUS. False
// if there was none.
bool askTerminals(InNtc& call, Pdu& enquiry);
// Sends it again to each of them whose STATUS is still awaited; those that have answered are not
// asked again. False if there was none.
bool askTerminalsAgain(InNtc& call, Pdu& enquiry);
// The terminal's STATUS answers our enquiry. True if no other answer is awaited.
bool answersEnquiry(Call call);
// The terminal has answered first with CONNECT. An enquiry under way awaits its STATUS alone, and
// ends if it owes none.
void awaitHolderAlone(Call call);
// Sends each of them STATUS.
void sendStatusToTerminals(InNtc& call, const IeCause& cause);
Result inCpySendMsg(InCb& link, const Message& message);

Result inIntClrAllCes(Call call);
Result inIntCallAbort(Call call);
Result inIntBcastTmrExp(Call call);

// A terminal has one timer at a time for a call: a start replaces the one that runs.
Result inStartInternalCbTmr(InNtc& call, InCb& link, CesTimer timer);
Result inStopInternalCbTmr(InNtc& call, InCb& link);
Result inStopInternalCbTmrEvnt(InNtc& call, InCb& link, CesTimer timer);
// The terminal's T308 runs for the call.
bool watchesRelease(const InNtc& call, InCb& link);

// For inRelCalRef: true if the block must stay, for terminals that have yet to finish clearing.
bool offerOutlivesCall(InNtc& call);
// For inClnNtc: no terminal, and no timer record of any link, names the call afterwards.
void forgetTerminals(InNtc& call);
// For inRelCalRef: the broadcast call leaves its slot, and withdraws its SETUP from the data link
// layer. Q.921 gives unit data no age: a SETUP that waits there for a line that has been down
// throughout would go out when the line returns, and the terminals would ring for a call that has
// ended, or answer the call that has taken its call reference since.
void endBroadcast(InNtc& call);

}  // namespace qvl
