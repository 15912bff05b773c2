// The block of a call, and the view of it that handlers work with.
#pragma once

#include <array>
#include <span>

#include "q931/core/blocks.h"
#include "q931/core/elements.h"
#include "q931/core/pdu.h"

namespace qvl {

// The terminals that can take part in a broadcast offer: CES 0 to 7.
constexpr U8 kMaxOfferedTerminals = 8;

// Some of them, by CES, in one octet: a call block holds several such sets.
class TerminalSet {
 public:
  bool test(U8 ces) const { return (bits_ & bit(ces)) != 0; }
  void set(U8 ces) { bits_ |= bit(ces); }
  void reset(U8 ces) { bits_ &= static_cast<U8>(~bit(ces)); }
  void reset() { bits_ = 0; }
  bool any() const { return bits_ != 0; }
  bool none() const { return bits_ == 0; }

 private:
  static constexpr U8 bit(U8 ces) {
    return ces < kMaxOfferedTerminals ? static_cast<U8>(1U << ces) : 0;
  }
  U8 bits_ = 0;
};
static_assert(kMaxOfferedTerminals <= 8, "a TerminalSet holds them in one octet");

// A list of channel numbers.
struct InChnAllocTbl {
  U8 nmbChnl = 0;
  std::array<U8, kE1Timeslots> chnl{};

  void add(U8 number) {
    if (nmbChnl < chnl.size()) chnl[nmbChnl++] = number;
  }
  void clear() { nmbChnl = 0; }
  bool empty() const { return nmbChnl == 0; }
  U8 size() const { return nmbChnl; }
  const U8* begin() const { return chnl.data(); }
  const U8* end() const { return chnl.data() + nmbChnl; }
};

// A call's place in a data link's list of call references. A reference is held as the peer sends
// it: one that this side chose has the flag bit.
struct InCallRefEnt {
  InCallRefEnt* prev = nullptr;
  InCallRefEnt* next = nullptr;
  InCallRefEnt* sameChain = nullptr;  // the next in its chain of the link's `crIndex`
  InCb* link = nullptr;               // whose list it is in, or null
  InNtc* ntc = nullptr;
  U16 callRef = 0;
};

// A call's place in a data link's list of suspended calls.
struct InCallIdEnt {
  InCallIdEnt* prev = nullptr;
  InCallIdEnt* next = nullptr;
  InCb* link = nullptr;  // whose list it is in, or null
  InNtc* ntc = nullptr;
};

struct CallNeighbours {
  InNtc* prev = nullptr;
  InNtc* next = nullptr;
};

// A call of a bin by `suInstId`, with its id and whether it ends the bin, so that a walk passes it
// without reading its block.
struct SuInstIdLink {
  InNtc* call = nullptr;
  U32 suInstId = 0;
  bool callIsLast = false;
};

// For the accounting report.
struct SavedNumber {
  U8 len = 0;
  std::array<U8, QVL_Q931_MAX_DIGITS> digits{};
};

// What call control asked of a call that has no link to clear it on for the moment.
enum class HeldClearing : U8 { None, Disconnect, Release };

// A call. A member with a function named beside it is changed by that function alone.
struct InNtc {
  CmHashEnt hashEnt{};     // first, as the SAP's `instHl` expects
  InTSap* tsap = nullptr;  // null while call control does not know the call: joinSap, leaveSap
  U32 spInstId = 0;        // joinSap
  U32 suInstId = 0;        // setSuInstId
  bool inHash = false;
  mutable bool announced = false;    // call control has been given its `spInstId`: tellCallControl
  mutable bool releaseTold = false;  // it has had its release indication, or asked for the end
  bool byRegister = false;           // REGISTER opened the connection, from either side
  bool setupSent = false;            // a copy of `setupMsg` has gone out: sendSetupCopy
  // A clearing that call control asked for while the call waited for the other D channel of its
  // group to take it over: holdClearing, sendHeldClearing
  HeldClearing heldClearing = HeldClearing::None;
  U8 evntType = 0;  // QVL_MSG_* of the last connection-status request, or REGISTER

  InCb* cb = nullptr;   // null until the call has a data link: attachToLink
  U16 callRef = 0;      // inInsCallRefEnt; a broadcast offer is in no list, and sets it itself
  bool crFlag = false;  // the peer chose the reference, so our messages carry the flag
  InCallState state = InCallState::Null;  // enter
  InHoldState holdState = InHoldState::Idle;
  U32 flags = 0;  // MfCbFlag: the side, and the bearer class
  IeCause cause{};
  S16 tmrExpCnt = 0;  // expiries of T303, T308 and T313, which repeat their message once
  S16 enqExpCnt = 0;  // expiries of T322 in the enquiry under way: inGenStaEnq starts it at 0
  TimerSlots<4> tmr;

  Pdu* curMsg = nullptr;    // the received message, while its procedure runs: Receiving
  InCb* curLink = nullptr;  // the data link it came on, for as long
  void* reqEvnt = nullptr;  // the event of the request, while its procedure runs: Requesting
  Message setupMsg;         // the SETUP, kept for repetition or until the link is up
  Message rxMsg;            // INFORMATION or REGISTER, waiting for the link

  InCtldPcb* ctld = nullptr;  // the interface of its channels
  InChnAllocTbl channels;
  bool chnlHeld = false;
  bool prefExc = false;          // the channel was offered as exclusive
  bool retrieveHadChnl = false;  // the received RETRIEVE named a channel
  bool dChnlCall = false;        // it uses the D channel in place of a B channel...
  S16 lnkCallsOf = 0;            // ...and is in the `lnkCalls` of this interface...
  U8 lnkCallSlot = 0;            // ...at this place

  U8 xferCap = 0;
  U8 nmbDgts = 0;           // called digits so far
  bool infoEchoed = false;  // the first INFORMATION of overlap sending was answered
  U8 alertRcvd = 0;
  U8 progRcvd = 0;
  bool suspReq = false;
  TknStr24 callId{};  // the identity of a suspended call: inInsCallId
  U32 startTime = 0;  // in tenths of a second
  SavedNumber calledNmb;
  SavedNumber callingNmb;

  bool bcast = false;    // it was offered to all terminals
  bool ofrTmr = false;   // T312 runs
  bool cesConn = false;  // a terminal has answered with CONNECT, and `cb` is its link
  U8 ofrCause = 0;       // the best refusal, or the loss of a terminal that had answered
  U8 ofrLocation = 0;    // and the location that it gave
  U8 nmbResp = 0;        // terminals that answered and have not finished clearing
  std::array<InCb*, kMaxOfferedTerminals> cesCb{};
  std::array<InCesState, kMaxOfferedTerminals> cesState{};
  TerminalSet cesLeft;   // terminals that have left the offer
  TerminalSet cesAsked;  // terminals whose STATUS our enquiry awaits

  InCallRefEnt callRefEnt;
  InCallIdEnt callIdEnt;
  CallNeighbours inLayerList;
  SuInstIdLink inSuInstIdBin;  // the next call in its bin
  Retirement retirement;

  bool isIn(std::same_as<InCallState> auto... states) const { return ((state == states) || ...); }

  // The channels that it holds: none once it has given them back, whatever `channels` still lists.
  const InChnAllocTbl& heldChannels() const {
    static constexpr InChnAllocTbl kNone{};
    return chnlHeld ? channels : kNone;
  }
};

// Sixteen full E1 spans must fit into the region.
static_assert(sizeof(InNtc) <= 800);

// A call as a handler sees it: its block, and the data link and interface that the event concerns.
// That link is the call's own, except when one terminal of a broadcast offer is served.
struct Call {
  Call(InNtc& block, InCb& dataLink) : ntc(block), link(dataLink), interface(*dataLink.interface) {}
  // The call must have a data link.
  explicit Call(InNtc& block) : Call(block, *block.cb) {}

  InNtc* operator->() const { return &ntc; }
  operator InNtc&() const { return ntc; }

  U8 swtch() const { return interface.swtch; }
  bool follows(VariantSet rule) const { return rule.has(interface.swtch); }
  bool isBroadcastOffer() const { return interface.offersByBroadcast() && ntc.bcast; }

  // In a cell of a message.
  Pdu& received() const { return *ntc.curMsg; }
  MfMsgStr& message() const { return ntc.curMsg->body; }

  // In a cell of a request, whose row fixes the type.
  template <typename Event>
  Event& request() const {
    return *static_cast<Event*>(ntc.reqEvnt);
  }

  InNtc& ntc;
  InCb& link;
  InPcb& interface;
};

// Lends a structure on the stack, or the host's, to a block for the length of a scope.
template <typename Structure>
class [[nodiscard]] Lending {
 public:
  Lending(Structure*& slot, Structure* structure)
      : slot_(slot), before_(std::exchange(slot, structure)) {}
  Lending(const Lending&) = delete;
  Lending& operator=(const Lending&) = delete;
  ~Lending() { slot_ = before_; }

 private:
  Structure*& slot_;
  Structure* before_;
};
using Receiving = Lending<Pdu>;    // for `curMsg` and `gcrMsg`
using Hearing = Lending<InCb>;     // for `curLink`
using Requesting = Lending<void>;  // for `reqEvnt`

}  // namespace qvl
