// What the selections and the negotiation share: examining channels, taking them, and refusing.
#pragma once

#include <source_location>

#include "q931/call/channel/identification.h"

namespace qvl {

// What a call asks for. The element is made to describe the channels that it gets.
struct Selection {
  Call call;
  IeChnlId& chnlId;
  IeBearCap* bearer;  // may be null
};

// The controlled interface of the call's D channel. Null, and logged, if there is none.
InCtldPcb* findOwnCtld(Call call, S32 code, const char* text,
                       std::source_location where = std::source_location::current());

inline bool isInService(const InCtldPcb& ctld) { return ctld.state == InCtldState::InService; }
inline bool isIdle(const InBChan& channel) { return channel.state == InBChanState::Idle; }

// A refusal is no failure: these leave the cause in the call, in the variant's own values, and
// return kOk.
Result refuse(Call call, U8 cause);
// For an element of the other kind of interface.
Result refuseInterfaceType(Call call, U8 cause, const IeChnlId& chnlId);
Result inSetBcCause(Call call);
Result inSetNoChanCause(Call call);

// Whether the channel carries the call's bearer service.
bool suits(const Selection& selection, const InBChan& channel);
// Idle, and suitable.
bool isFree(const Selection& selection, const InBChan& channel);

// The peer's SETUP for a channel can stand in for the SERVICE ACKNOWLEDGE that the channel awaits.
// Each makes it idle if the variant allows that, and says whether it did.
using Reclaim = bool(const Selection& selection, InBChan& channel);
Reclaim inReclaimChan, reclaimBChannelUnit;

// The first of the channels that is neither free nor reclaimed; null if the call can have them all.
// They all exist. `reclaim` may be null.
InBChan* findObstacle(const Selection& selection, const InCtldPcb& ctld,
                      const InChnAllocTbl& channels, Reclaim* reclaim);

// The only way for a call to get channels. They replace any that it holds.
void takeChannels(InNtc& call, InCtldPcb& ctld, const InChnAllocTbl& channels);
// The same, and the element describes them.
Result inAllocateChan(Call call, InCtldPcb& ctld, const InChnAllocTbl& channels, IeChnlId& chnlId);
// Takes the lowest free channel of the interface. False if there is none.
bool inFindFreeBChan(const Selection& selection, InCtldPcb& ctld);

// For a busy channel: true if the new call yields, false if the holder has to.
bool inChkClrGlare(const Selection& selection, const InBChan& channel);
// Clears the holder, and takes its channel.
Result inTakeChanGlare(const Selection& selection, InCtldPcb& ctld, InBChan& channel);
// Both: true if the call has won the channel.
bool winsGlare(const Selection& selection, InCtldPcb& ctld, InBChan& channel);

// Gives the call a place on the D channel, or refuses it. False if it is to have a B channel.
bool inAssignDChan(Call call, const IeChnlId& chnlId);

}  // namespace qvl
