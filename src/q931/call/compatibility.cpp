/*
 * Decides whether a message is allowed in the present state of a call, and whether a state that
 * the peer reports can go with our own. For each side of the interface, tableOf lays a list of
 * deviations over a list of usual rules, which gives a set of states for each variant and message.
 * inChkMsgComp picks the table by the side of the interface and looks up the call's state in it,
 * after letting through what the terminals of a broadcast offer may send out of turn.
 * inChkPeerState uses none of these tables, but a short list of state pairs.
 */
#include "q931/call/compatibility.h"

#include <algorithm>
#include <array>
#include <span>

#include "q931/call/offering.h"
#include "q931/call/state_set.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

using enum CallState;

// Used as an `except`, this closes a message to a variant altogether. The ranges follow the order
// of the CallState enumerators, so a state added beyond OverlapReceiving would not be covered.
constexpr StateSet kEveryState = StateSet::range(Null, OverlapReceiving);
// The states in which a call exists: rules built on this one refuse the message in Null.
constexpr StateSet kInCall = kLiveStates - StateSet{Null};
// Leaves out Null and CallInitiated, which come before OverlapSending.
constexpr StateSet kBeyondInitiation = StateSet::range(OverlapSending, OverlapReceiving);

// Where most variants allow a message. One that is not listed is allowed nowhere.
struct Allowance {
  // Each message may have one row in a list of usual rules: tableOf assigns the states, so a
  // second row would replace the first instead of adding to it.
  Msg message;
  StateSet states;
};

// What some variants change in the usual rule for a message. `also` is added before `except` is
// taken away, so a state in both ends up refused. Both are empty unless given, and a row needs to
// name only what differs. A message with no usual row starts from no states, so `also` alone can
// allow it.
struct Deviation {
  Msg message;
  VariantSet variants;
  StateSet also{};
  StateSet except{};
};

// The states are those of the network side, and the messages come from the user. RESUME
// ACKNOWLEDGE, SUSPEND ACKNOWLEDGE, their rejections and SEGMENT have no row here or among the
// deviations, so the network side allows them in no state.
constexpr Allowance kNetworkUsual[] = {
    {Msg::Alerting, {CallPresent, CallReceived, IncomingProceeding}},
    {Msg::CallProceeding, {CallPresent}},
    {Msg::Connect, {CallPresent, CallReceived, IncomingProceeding}},
    {Msg::ConnectAck, {Active}},
    {Msg::Progress, {CallPresent, CallReceived, IncomingProceeding}},
    {Msg::Setup, {Null}},
    {Msg::SetupAck, {CallPresent}},
    {Msg::Resume, {Null}},
    {Msg::Suspend, {Active}},
    {Msg::UserInformation, kInCall - StateSet{OverlapReceiving}},
    {Msg::Disconnect,
     kInCall - StateSet{DisconnectRequest, InbandDisconnect, ReleaseRequest, OverlapReceiving}},
    {Msg::Release, kInCall - StateSet{InbandDisconnect, OverlapReceiving}},
    {Msg::ReleaseComplete, kLiveStates - StateSet{InbandDisconnect, OverlapReceiving}},
    {Msg::CongestionControl, {CallDelivered, CallReceived, Active}},
    {Msg::Information, {Null}},
    {Msg::Type6D, {Null}},
    {Msg::Notify, kInCall - StateSet{OverlapReceiving}},
    {Msg::Status, kLiveStates - StateSet{OverlapReceiving}},
    {Msg::StatusEnquiry, kLiveStates - StateSet{OverlapReceiving}},
    {Msg::Facility, kBeyondInitiation},
    {Msg::Type6A, kBeyondInitiation},
    {Msg::Type72, kBeyondInitiation},
};

// Rows apply from top to bottom, and two that name the same message and variant add up. ALERTING
// for variant 1 starts from CallPresent, CallReceived and IncomingProceeding, gains
// OverlapReceiving and loses CallReceived, which leaves CallPresent, IncomingProceeding and
// OverlapReceiving. Variant 8 departs from the usual rules only for INFORMATION. An `except` may
// hold states that the usual rule lacks; taking those away has no effect. FACILITY for variant 18
// is written as a range less two states: from DisconnectIndication on, only that state and
// ReleaseRequest stay allowed.
constexpr Deviation kNetworkDeviations[] = {
    {.message = Msg::Alerting,
     .variants = {1},
     .also = {OverlapReceiving},
     .except = {CallReceived}},
    {.message = Msg::Alerting, .variants = {6}, .also = {OutgoingProceeding, CallDelivered}},
    {.message = Msg::Alerting,
     .variants = {14},
     .also = {CallAbort, OverlapReceiving},
     .except = {CallReceived}},
    {.message = Msg::Alerting,
     .variants = {18},
     .also = {DisconnectRequest},
     .except = {CallReceived}},
    {.message = Msg::CallProceeding, .variants = {1}, .also = {OverlapReceiving}},
    {.message = Msg::CallProceeding, .variants = {14}, .also = {CallAbort, OverlapReceiving}},
    {.message = Msg::CallProceeding, .variants = {18}, .also = {DisconnectRequest}},
    {.message = Msg::Connect, .variants = {1}, .also = {OverlapReceiving}},
    {.message = Msg::Connect, .variants = {14}, .also = {CallAbort, OverlapReceiving}},
    {.message = Msg::Connect, .variants = {18}, .also = {DisconnectRequest}},
    {.message = Msg::ConnectAck, .variants = {18}, .also = {DisconnectRequest}},
    {.message = Msg::Progress, .variants = {1, 14}, .also = {OverlapReceiving}},
    {.message = Msg::Progress, .variants = {18}, .except = {CallPresent}},
    {.message = Msg::Setup,
     .variants = {18},
     .also = {CallInitiated, OutgoingProceeding, CallDelivered, CallPresent, CallReceived,
              ConnectRequest, IncomingProceeding, Active, DisconnectRequest, DisconnectIndication,
              ReleaseRequest}},
    {.message = Msg::SetupAck, .variants = {5}, .also = {Null}},
    {.message = Msg::SetupAck, .variants = {6, 18}, .except = kEveryState},
    {.message = Msg::SetupAck, .variants = {14}, .also = {CallAbort}},
    {.message = Msg::Resume, .variants = {5, 18}, .except = kEveryState},
    {.message = Msg::Suspend, .variants = {18}, .except = kEveryState},
    {.message = Msg::UserInformation, .variants = {18}, .except = kEveryState},
    {.message = Msg::Disconnect, .variants = {1}, .also = {OverlapReceiving}},
    {.message = Msg::Disconnect, .variants = {2, 3, 4}, .also = {InbandDisconnect}},
    {.message = Msg::Disconnect,
     .variants = {14},
     .also = {ReleaseRequest, CallAbort, OverlapReceiving}},
    {.message = Msg::Disconnect,
     .variants = {18},
     .also = {DisconnectRequest, ReleaseRequest},
     .except = {OverlapSending, SuspendRequest, ResumeRequest}},
    {.message = Msg::Release, .variants = {1}, .also = {OverlapReceiving}},
    {.message = Msg::Release, .variants = {2, 3, 4}, .also = {InbandDisconnect}},
    {.message = Msg::Release, .variants = {6}, .also = {Null}},
    {.message = Msg::Release, .variants = {14}, .also = {CallAbort, OverlapReceiving}},
    {.message = Msg::Release,
     .variants = {18},
     .except = {OverlapSending, SuspendRequest, ResumeRequest}},
    {.message = Msg::ReleaseComplete, .variants = {1}, .also = {OverlapReceiving}},
    {.message = Msg::ReleaseComplete, .variants = {2, 3, 4}, .also = {InbandDisconnect}},
    {.message = Msg::ReleaseComplete, .variants = {14}, .also = {CallAbort, OverlapReceiving}},
    {.message = Msg::ReleaseComplete,
     .variants = {18},
     .except = {Null, OverlapSending, SuspendRequest, ResumeRequest}},
    {.message = Msg::CongestionControl, .variants = {18}, .except = kEveryState},
    {.message = Msg::Information,
     .variants = {1},
     .also = {OverlapSending, OutgoingProceeding, CallDelivered, CallReceived, ConnectRequest,
              IncomingProceeding, Active, DisconnectRequest, DisconnectIndication,
              OverlapReceiving}},
    {.message = Msg::Information, .variants = {2, 5}, .also = {OverlapSending}},
    {.message = Msg::Information,
     .variants = {8},
     .also = {OutgoingProceeding, CallDelivered, CallReceived, ConnectRequest, IncomingProceeding,
              Active, DisconnectRequest, DisconnectIndication}},
    {.message = Msg::Information,
     .variants = {14},
     .also = {OverlapSending, OutgoingProceeding, CallDelivered, CallReceived, ConnectRequest,
              IncomingProceeding, Active, DisconnectRequest, DisconnectIndication, ReleaseRequest,
              OverlapReceiving}},
    {.message = Msg::Information, .variants = {18}, .except = kEveryState},
    {.message = Msg::Type6D,
     .variants = {1},
     .also = {OverlapSending, OutgoingProceeding, CallDelivered, CallReceived, ConnectRequest,
              IncomingProceeding, Active, DisconnectRequest, DisconnectIndication,
              OverlapReceiving}},
    {.message = Msg::Type6D, .variants = {2, 5}, .also = {OverlapSending}},
    {.message = Msg::Type6D,
     .variants = {14},
     .also = {OverlapSending, OutgoingProceeding, CallDelivered, CallReceived, ConnectRequest,
              IncomingProceeding, Active, DisconnectRequest, DisconnectIndication, ReleaseRequest,
              OverlapReceiving}},
    {.message = Msg::Type6D, .variants = {18}, .except = kEveryState},
    {.message = Msg::Notify, .variants = {1, 14}, .also = {OverlapReceiving}},
    {.message = Msg::Notify, .variants = {18}, .except = kEveryState},
    {.message = Msg::Status, .variants = {1, 14}, .also = {OverlapReceiving}},
    {.message = Msg::Status,
     .variants = {18},
     .except = {OverlapSending, SuspendRequest, ResumeRequest, InbandDisconnect}},
    {.message = Msg::StatusEnquiry, .variants = {1, 14}, .also = {OverlapReceiving}},
    {.message = Msg::StatusEnquiry,
     .variants = {18},
     .except = {Null, OverlapSending, SuspendRequest, ResumeRequest, InbandDisconnect}},
    {.message = Msg::Facility,
     .variants = {18},
     .except = StateSet::range(DisconnectIndication, OverlapReceiving) -
               StateSet{DisconnectIndication, ReleaseRequest}},
    {.message = Msg::Type6A, .variants = {18}, .except = kEveryState},
    {.message = Msg::Type72, .variants = {18}, .except = kEveryState},
};

// The states are those of the user side, and the messages come from the network. The
// acknowledgements and rejections of SUSPEND and RESUME, and SEGMENT, have no usual states: they
// are allowed just for the variants that a deviation names. Unlike the network's list, this one
// does not take OverlapReceiving out of the rules for clearing, NOTIFY, STATUS and STATUS ENQUIRY.
constexpr Allowance kUserUsual[] = {
    {Msg::Alerting, {CallInitiated, OverlapSending, OutgoingProceeding, CallDelivered}},
    {Msg::CallProceeding, {CallInitiated, OverlapSending}},
    {Msg::Connect, {CallInitiated, OverlapSending, OutgoingProceeding, CallDelivered}},
    {Msg::ConnectAck, {ConnectRequest, Active}},
    {Msg::Progress, {CallInitiated, OverlapSending, OutgoingProceeding, CallDelivered}},
    {Msg::Setup, {Null}},
    {Msg::SetupAck, {CallInitiated}},
    {Msg::Resume, {Null}},
    {Msg::Suspend, {Active}},
    {Msg::UserInformation, kInCall},
    {Msg::Disconnect, kInCall - StateSet{ReleaseRequest}},
    {Msg::Release, kInCall},
    {Msg::ReleaseComplete, kLiveStates},
    {Msg::CongestionControl, {CallDelivered, CallReceived, Active}},
    {Msg::Information, {Null, OutgoingProceeding, CallDelivered, Active, DisconnectRequest}},
    {Msg::Type6D, {Null}},
    {Msg::Notify, kInCall},
    {Msg::Status, kLiveStates},
    {Msg::StatusEnquiry, kLiveStates},
    {Msg::Facility, kBeyondInitiation},
    {Msg::Type6A, kBeyondInitiation},
    {Msg::Type72, kBeyondInitiation},
};

// PROGRESS for variant 19 gains Active and loses CallInitiated, which leaves OverlapSending,
// OutgoingProceeding, CallDelivered and Active. INFORMATION for variants 3, 4, 5 and 18 loses four
// of its five usual states and stays allowed in Null alone; for variant 5 that is the only
// deviation. SUSPEND ACKNOWLEDGE and its like have just an `also`, since there is no usual rule to
// change, so a variant missing from those rows, such as 3, refuses them in each state. SEGMENT is
// open to variant 2 only.
constexpr Deviation kUserDeviations[] = {
    {.message = Msg::Alerting, .variants = {1, 14, 19}, .except = {CallDelivered}},
    {.message = Msg::Alerting, .variants = {3, 4, 8, 18}, .except = {OverlapSending}},
    {.message = Msg::Alerting, .variants = {6}, .except = {CallInitiated, OverlapSending}},
    {.message = Msg::CallProceeding, .variants = {3, 4, 6, 8, 18}, .except = {OverlapSending}},
    {.message = Msg::Connect, .variants = {3, 4, 8, 18}, .except = {OverlapSending}},
    {.message = Msg::Connect, .variants = {6}, .except = {CallInitiated, OverlapSending}},
    {.message = Msg::ConnectAck, .variants = {14, 18, 19}, .except = {Active}},
    {.message = Msg::Progress, .variants = {2}, .also = {Active}},
    {.message = Msg::Progress, .variants = {3, 4, 8, 18}, .except = {OverlapSending}},
    {.message = Msg::Progress, .variants = {6}, .except = {CallInitiated, OverlapSending}},
    {.message = Msg::Progress, .variants = {14}, .except = {CallInitiated}},
    {.message = Msg::Progress, .variants = {19}, .also = {Active}, .except = {CallInitiated}},
    {.message = Msg::SetupAck, .variants = {6, 18}, .except = kEveryState},
    {.message = Msg::Resume, .variants = {6, 18}, .except = kEveryState},
    {.message = Msg::ResumeAck, .variants = {1, 8, 14, 19}, .also = {ResumeRequest}},
    {.message = Msg::ResumeReject, .variants = {1, 8, 14, 19}, .also = {ResumeRequest}},
    {.message = Msg::Suspend, .variants = {6, 18}, .except = kEveryState},
    {.message = Msg::SuspendAck, .variants = {1, 8, 14, 19}, .also = {SuspendRequest}},
    {.message = Msg::SuspendReject, .variants = {1, 8, 14, 19}, .also = {SuspendRequest}},
    {.message = Msg::UserInformation, .variants = {6, 18}, .except = kEveryState},
    {.message = Msg::Disconnect,
     .variants = {6},
     .except = {SuspendRequest, ResumeRequest, InbandDisconnect, OverlapReceiving}},
    {.message = Msg::Disconnect, .variants = {14, 19}, .also = {ReleaseRequest}},
    {.message = Msg::Disconnect,
     .variants = {18},
     .except = {CallInitiated, OverlapSending, DisconnectIndication, SuspendRequest, ResumeRequest,
                InbandDisconnect, OverlapReceiving}},
    {.message = Msg::Release,
     .variants = {6},
     .also = {Null},
     .except = {OverlapSending, SuspendRequest, ResumeRequest, InbandDisconnect, OverlapReceiving}},
    {.message = Msg::Release,
     .variants = {18},
     .except = {CallInitiated, OverlapSending, SuspendRequest, ResumeRequest, InbandDisconnect,
                OverlapReceiving}},
    {.message = Msg::ReleaseComplete,
     .variants = {6, 18},
     .except = {OverlapSending, SuspendRequest, ResumeRequest, InbandDisconnect, OverlapReceiving}},
    {.message = Msg::CongestionControl, .variants = {6, 18}, .except = kEveryState},
    {.message = Msg::Information,
     .variants = {1, 14, 19},
     .also = {OverlapSending, CallReceived, ConnectRequest, IncomingProceeding,
              DisconnectIndication, SuspendRequest, ReleaseRequest, OverlapReceiving}},
    {.message = Msg::Information, .variants = {2}, .also = {OverlapSending}},
    {.message = Msg::Information,
     .variants = {3, 4, 5, 18},
     .except = {OutgoingProceeding, CallDelivered, Active, DisconnectRequest}},
    {.message = Msg::Information, .variants = {6}, .except = kEveryState},
    {.message = Msg::Information,
     .variants = {8},
     .also = {CallReceived, ConnectRequest, IncomingProceeding, DisconnectIndication,
              SuspendRequest, ReleaseRequest}},
    {.message = Msg::Type6D,
     .variants = {1, 14, 19},
     .also = {OverlapSending, OutgoingProceeding, CallDelivered, CallReceived, ConnectRequest,
              IncomingProceeding, Active, DisconnectRequest, DisconnectIndication, SuspendRequest,
              ReleaseRequest, OverlapReceiving}},
    {.message = Msg::Type6D,
     .variants = {2},
     .also = {OverlapSending, OutgoingProceeding, CallDelivered, Active, DisconnectRequest}},
    {.message = Msg::Type6D, .variants = {6}, .except = kEveryState},
    {.message = Msg::Notify,
     .variants = {6},
     .except = {OverlapSending, SuspendRequest, ResumeRequest, InbandDisconnect, OverlapReceiving}},
    {.message = Msg::Notify,
     .variants = {18},
     .except = {CallInitiated, OverlapSending, DisconnectRequest, DisconnectIndication,
                ResumeRequest, InbandDisconnect, ReleaseRequest, OverlapReceiving}},
    {.message = Msg::Status,
     .variants = {6},
     .except = {OverlapSending, SuspendRequest, ResumeRequest, InbandDisconnect, OverlapReceiving}},
    {.message = Msg::StatusEnquiry,
     .variants = {6},
     .except = {OverlapSending, SuspendRequest, ResumeRequest, InbandDisconnect, OverlapReceiving}},
    {.message = Msg::Facility, .variants = {2}, .except = kEveryState},
    {.message = Msg::Segment, .variants = {2}, .also = kBeyondInitiation},
};

// The tables have an entry for every number up to 19, including those of variants that nobody
// described, so these sets, and not the tables, tell which variants are known. They also guard the
// index: a variant must be found here before its number is used on a table. A new variant needs
// its number in the set as well as its deviations.
constexpr VariantSet kHasNetworkTable{1, 2, 3, 4, 5, 6, 8, 14, 18};
// Variant 19 is known on the user side only; on a network interface it takes the path for an
// unknown variant.
constexpr VariantSet kHasUserTable{1, 2, 3, 4, 5, 6, 8, 14, 18, 19};

// The states that allow each message, by variant.
using InMsgCompTbl = std::array<std::array<StateSet, kNmbMsg>, QVL_Q931_VARIANT_19 + 1>;

// Runs while the program is compiled, as both results are constexpr. A message whose number did
// not fit the table would therefore stop the build instead of writing past the end.
constexpr InMsgCompTbl tableOf(std::span<const Allowance> usual,
                               std::span<const Deviation> deviations) {
  InMsgCompTbl table{};
  for (std::size_t swtch = 0; swtch < table.size(); ++swtch) {
    // The usual rules go in for each variant before any deviation, because a deviation changes the
    // set that it finds. In the reverse order this assignment would wipe it out.
    for (const Allowance& rule : usual) table[swtch][raw(rule.message)] = rule.states;
    for (const Deviation& rule : deviations) {
      StateSet& states = table[swtch][raw(rule.message)];
      // Evaluated from left to right, so `except` has the last word. CONNECT ACKNOWLEDGE on the
      // network side starts as Active, and variant 18 makes it Active and DisconnectRequest; for
      // the other variants the condition fails and the set stays as it was.
      if (rule.variants.has(static_cast<U8>(swtch))) states = states + rule.also - rule.except;
    }
  }
  return table;
}

// One table for each side, since the same message is allowed in different states there: SETUP
// ACKNOWLEDGE is usual in CallPresent on the network side and in CallInitiated on the user side.
constexpr InMsgCompTbl kNetworkTable = tableOf(kNetworkUsual, kNetworkDeviations);
constexpr InMsgCompTbl kUserTable = tableOf(kUserUsual, kUserDeviations);

// Another terminal may answer an offer that one has answered already. Once one has the call, what
// the others send is for the offer to deal with (Q.931 5.2.9).
bool isLateAnswerToBroadcast(Call call, Msg message) {
  // Links are compared by address. Once the offer is settled, any message from a link other than
  // `cb` passes, whatever its type, while the link that has the call is held to the table like any
  // other.
  if (isSettledOffer(call)) return &call.link != call->cb;
  // Reached only while the offer is answered but not settled. Just the four messages that can
  // answer a SETUP pass, from whichever link; a DISCONNECT, for example, still goes to the table.
  return isAnsweredOffer(call) && (message == Msg::Alerting || message == Msg::CallProceeding ||
                                   message == Msg::Connect || message == Msg::SetupAck);
}

// While the offer waits in Call Abort, a terminal that we release may report its state, as the
// peer of a call in Release Request may (Q.931 5.8.11): the offer hears it, and a report of the
// Null state ends that terminal's part. Any terminal may ask for the state, and is told it with
// STATUS, response to STATUS ENQUIRY (Q.931 5.8.10).
bool isStatusOfAbortedOffer(Call call, Msg message) {
  // For a call that is no broadcast offer, or in any state but CallAbort, the table alone decides
  // about STATUS and STATUS ENQUIRY.
  if (!call.isBroadcastOffer() || call->state != CallAbort) return false;
  // An enquiry is let through from any link, a STATUS only if the sender still takes part in the
  // offer.
  return message == Msg::StatusEnquiry || (message == Msg::Status && takesPart(call));
}

// The order matters: `own` is this side's state and `peer` the reported one. IncomingProceeding
// here with CallReceived at the peer is listed below, but the reverse is not. The defaulted
// comparison requires both members to match, and both the direct test and the search in
// inChkPeerState rely on it.
struct StatePair {
  bool operator==(const StatePair&) const = default;
  CallState own;
  CallState peer;
};

// Both ends of a symmetric interface count in the user side's states.
constexpr StatePair kSymmetricPairs[] = {
    {OverlapSending, OverlapReceiving}, {CallDelivered, CallReceived},
    {CallReceived, CallDelivered},      {IncomingProceeding, OutgoingProceeding},
    {IncomingProceeding, CallReceived}, {OverlapReceiving, OverlapSending},
};

}  // namespace

// True if the message may go on to be handled in the call's present state. The tests run from the
// general to the particular: the message's number, the variant, the exceptions for broadcast
// offers, and last the table.
bool inChkMsgComp(Call call, Msg message) {
  // Keeps a number beyond the last known message from being used as an index into the table.
  if (message > Msg::Segment) return false;

  const bool network = call.interface.isNetwork();
  // For a variant without a table on this side the fault is logged, but the message is not
  // refused: everything passes except SEGMENT, and the state of the call plays no part.
  if (!call.follows(network ? kHasNetworkTable : kHasUserTable)) {
    logFault(network ? 14812 : 14810, call.swtch(), "inChkMsgComp() failed, unknown switch value.");
    return message != Msg::Segment;
  }
  // These must be asked before the table, which knows the state of the call but not which terminal
  // is sending, and could refuse what an offer to several terminals has to hear.
  if (isLateAnswerToBroadcast(call, message) || isStatusOfAbortedOffer(call, message)) {
    return true;
  }
  // With the call Active on the network side, SUSPEND is allowed for variant 1, whose set is the
  // usual one, and refused for variant 18, whose set has been emptied.
  return (network ? kNetworkTable : kUserTable)[call.swtch()][raw(message)].has(call->state);
}

// Whether two states that differ may still belong to the same call. Equal states are in no pair,
// so the answer for them is false as well. `peer` is the number as reported; it is only compared,
// so a value that stands for no state matches nothing and also gives false.
bool inChkPeerState(const InPcb& interface, CallState own, U8 peer) {
  const StatePair pair{own, CallState{peer}};
  // Accepted on every type of interface. The opposite pair, IncomingProceeding here and
  // OutgoingProceeding at the peer, counts only on a symmetric one.
  if (pair == StatePair{OutgoingProceeding, IncomingProceeding}) return true;
  // With CallDelivered here and CallReceived at the peer, the answer is true on a symmetric
  // interface and false on a user or network one.
  return interface.intfType == InIntfType::Symmetric &&
         std::ranges::find(kSymmetricPairs, pair) != std::end(kSymmetricPairs);
}

}  // namespace qvl
