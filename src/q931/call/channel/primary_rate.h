// The selections of a primary-rate interface, one for each channel type.
#pragma once

#include "q931/call/channel/allocation.h"

namespace qvl {

// `own` is the interface of the D channel. With NFAS each hands over to inAllocateNFASChn.
Result inSelBChanUnits(const Selection& selection, InCtldPcb& own);
Result inSelH0Chan(const Selection& selection, InCtldPcb& own);
Result inSelH11Chan(const Selection& selection, InCtldPcb& own);
Result inSelH12Chan(const Selection& selection, InCtldPcb& own);

// Selects on the member of the group that the element names.
Result inAllocateNFASChn(const Selection& selection);

// The bodies that the plain and the NFAS selections share.

// The cause for a busy channel that was asked for exclusively.
U8 exclusiveBusyCause(Call call);

// The channel that the element's number asks for. One outside the interface gives null, and a
// refusal, if it is exclusive; if it is only preferred, the first channel stands in.
InBChan* wantedChannel(const Selection& selection, const InCtldPcb& ctld);

// How an H channel is selected.
struct HChannelRules {
  Reclaim* reclaim;  // may be null
  U8 busyCause;      // 0 for the variant's cause for no channel
};

// Takes the H0, H11 or H12 channel that the element names, or another H0 for a preferred number.
Result selectHChannel(const Selection& selection, InCtldPcb& ctld, HChannelRules rules);
// Takes the first H0 group that is free.
Result selectAnyH0(const Selection& selection, InCtldPcb& ctld);

}  // namespace qvl
