// Between the Channel identification element and lists of channels.
#pragma once

#include <algorithm>

#include "q931/core/call_block.h"

namespace qvl {

constexpr U8 kH0Channels = 6;

inline bool isExclusive(const IeChnlId& chnlId) {
  return hasValue(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
}
inline bool isPrimaryRate(const IeChnlId& chnlId) {
  return hasValue(chnlId.intType, QVL_INT_TYPE_PRIMARY);
}
inline bool namesInterface(const IeChnlId& chnlId) {
  return hasValue(chnlId.intIdentPres, QVL_INT_ID_EXPLICIT);
}
inline bool namesOtherInterface(const InCtldPcb& own, const IeChnlId& chnlId) {
  return isPresent(chnlId) && isPresent(chnlId.intIdent) && chnlId.intIdent.val != own.intfId;
}
inline bool namesDChannel(const IeChnlId& chnlId) {
  return hasValue(chnlId.dChanInd, QVL_CHAN_IS_D_CHANNEL);
}
inline bool hasSlotMap(const IeChnlId& chnlId) { return hasValue(chnlId.nmbMap, QVL_CHAN_BY_MAP); }
inline bool isNationalMap(const IeChnlId& chnlId) {
  return hasValue(chnlId.chanType, QVL_CHAN_TYPE_NATIONAL) && hasSlotMap(chnlId);
}
inline U8 selectionOf(const IeChnlId& chnlId) {
  return isPresent(chnlId.infoChanSel) ? chnlId.infoChanSel.val : U8{QVL_CHAN_SEL_NONE};
}

// The QVL_CHAN_TYPE_*, with the national type as B channels; 0 if the element has none.
U8 channelTypeOf(const IeChnlId& chnlId);
inline bool isGroupType(U8 chanType) {
  return chanType == QVL_CHAN_TYPE_H0 || chanType == QVL_CHAN_TYPE_H11 ||
         chanType == QVL_CHAN_TYPE_H12;
}
inline bool namesHChannel(const IeChnlId& chnlId) { return isGroupType(channelTypeOf(chnlId)); }
// The number of the channel or of the H0 group; 0 if the element has none.
U8 firstNumberOf(const IeChnlId& chnlId);

// Channels that all exist on their interface. Or none, and why: QVL_CAUSE_INVALID_IE_CONTENTS for
// an element that is bad or names none, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST if one lies outside.
struct NamedChannels {
  InChnAllocTbl list;
  U8 cause = 0;

  bool isValid() const { return cause == 0; }
};

// Whatever the element names on `ctld`: B1 or B2, a list of numbers, a slot map or an H channel.
NamedChannels channelsNamedBy(const InPcb& interface, const InCtldPcb& ctld,
                              const IeChnlId& chnlId);
// The same check for channels that were found otherwise.
NamedChannels existingChannels(const InCtldPcb& ctld, const InChnAllocTbl& list);

// The channels of the element's slot map, unchecked. A bad map leaves a cause value in `cause`.
Result inGetChnAllocTbl(InChnAllocTbl& list, const IeChnlId& chnlId, IeCause& cause,
                        const InCtldPcb& ctld);
// Writes a map of B-channel units.
Result inFillSlotMap(const InChnAllocTbl& list, IeChnlId& chnlId, const InCtldPcb& ctld);

inline InChnAllocTbl oneChannel(U8 number) { return {1, {number}}; }

// Whether two lists hold the same channels. A slot map lists its channels by octet, from the last
// channels to the first, so an H channel need not be in order.
inline bool sameChannels(const InChnAllocTbl& first, const InChnAllocTbl& second) {
  return std::ranges::is_permutation(first, second);
}
// The same channels from the lowest up. A call holds its channels in the order that took them, a
// group's from its first or a map's by octet, so lists are compared position by position only in
// this order.
inline InChnAllocTbl ascending(InChnAllocTbl list) {
  std::sort(list.chnl.begin(), list.chnl.begin() + list.size());
  return list;
}

// The channels of group `number` (from 1) of an H0, H11 or H12 `chanType`; none if there is no
// such group.
InChnAllocTbl channelsOfGroup(const InPcb& interface, U8 chanType, U8 number);
U8 nmbH0Groups(const InPcb& interface);
// The H0 group that begins with that channel.
constexpr U8 h0GroupAt(U8 channel) { return static_cast<U8>((channel - 1) / kH0Channels + 1); }
// The one H0 channel that an answer names; none if there is no such group.
InChnAllocTbl h0ChannelsOf(const InPcb& interface, const InCtldPcb& ctld, const IeChnlId& chnlId);

// These write octets 3.2 and 3.3, and the interface identifier.
void nameByNumber(IeChnlId& chnlId, U8 chanType, U8 number);
void nameNoChannel(IeChnlId& chnlId);
void nameInterface(IeChnlId& chnlId, U16 intIdent);
void nameNoInterface(IeChnlId& chnlId);

// An element that names one channel, exclusively.
void inFillChnlId(U16 intIdent, IeChnlId& chnlId, bool primary, U8 channel);
// The same for a channel of a controlled interface.
Result inInsrtChnlId(const InCtldPcb& ctld, IeChnlId& chnlId, U8 channel);
// An element that names the channels of the call.
Result inInsrtChnlId(Call call, IeChnlId& chnlId);
// An element for SERVICE; the caller writes the channel's number.
void inPrepSrvChnlId(const InCb& link, const InCtldPcb& ctld, IeChnlId& chnlId);

// kOk if an answer's element agrees with the call's channels; otherwise the call has the cause, or
// `refusal` has it in place of the call.
Result inValChnlId(Call call, IeChnlId& chnlId);
Result inValChnlId(Call call, IeChnlId& chnlId, IeCause& refusal);

// Whether the element can go back to the peer as it came. With raw channel numbers, a list or a
// map of several octets cannot, and an answer names its channels one by one.
bool isEchoable(const IeChnlId& chnlId, U8 swtch);

// Between an NFAS element that names a whole interface, and the map of all its channels.
void inFillAllChnMap(const InCtldPcb& ctld, IeChnlId& chnlId);
void inClrAllChnMap(const InCtldPcb& ctld, IeChnlId& chnlId);

// The member of the D channel's group with that interface identifier, or null.
InCtldPcb* inSearchIntId(const InPcb& interface, U16 intIdent);
// The interface that the element is about: `own` unless it names another. Null for a stranger.
inline InCtldPcb* interfaceNamedBy(const InPcb& interface, InCtldPcb& own, const IeChnlId& chnlId) {
  if (!namesOtherInterface(own, chnlId)) return &own;
  return own.nfas ? inSearchIntId(interface, chnlId.intIdent.val) : nullptr;
}

}  // namespace qvl
