// From a Channel identification to the channels that it names (Q.931 4.5.13).
#include <bit>

#include "q931/call/channel/identification.h"
#include "q931/codec/octets.h"
#include "q931/core/cause.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

constexpr VariantSet kMapsH0ByChannel{3, 4};

constexpr U8 kE1SignallingSlot = 16;
constexpr U8 kH11Channels = 24;
constexpr U8 kH12Channels = 30;
constexpr U8 kT1H0Groups = 4;
constexpr U8 kE1H0Groups = 5;

bool hasMapLayout(const IeChnlId& chnlId) {
  return hasValue(chnlId.chanType, QVL_CHAN_TYPE_B) || isGroupType(channelTypeOf(chnlId));
}

bool hasMapLayout(const InCtldPcb& ctld) {
  return ctld.nmbChnl == kT1Channels || ctld.nmbChnl == kE1Timeslots;
}

bool mapsByChannel(const InCtldPcb& ctld, U8 chanType) {
  return chanType == QVL_CHAN_TYPE_B ||
         (chanType == QVL_CHAN_TYPE_H0 && ctld.nmbChnl == kT1Channels &&
          kMapsH0ByChannel.has(ctld.swtch));
}

unsigned groupSize(U8 chanType) {
  if (chanType == QVL_CHAN_TYPE_H0) return kH0Channels;
  return chanType == QVL_CHAN_TYPE_H11 ? kH11Channels : kH12Channels;
}

void addGroup(InChnAllocTbl& list, U8 chanType, unsigned number, bool skipsSlot16) {
  const unsigned size = groupSize(chanType);
  for (unsigned channel = (number - 1) * size + 1; channel <= number * size; ++channel) {
    list.add(static_cast<U8>(skipsSlot16 && channel >= kE1SignallingSlot ? channel + 1 : channel));
  }
}

// The last octet has the lowest channels. T1 counts from 1 and is listed in the order of the
// octets; E1 counts from 0 and is listed from the lowest timeslot up.
bool readChannelMap(InChnAllocTbl& list, std::span<const U8> map, const InCtldPcb& ctld) {
  if (map.empty() || map.size() > ctld.nmbChnl / kOctetBits) return false;
  const bool t1 = ctld.nmbChnl == kT1Channels;
  for (std::size_t step = 0; step < map.size(); ++step) {
    const std::size_t fromEnd = t1 ? map.size() - 1 - step : step;
    for (unsigned bit = 0; bit < kOctetBits; ++bit) {
      if ((map[map.size() - 1 - fromEnd] >> bit & 1U) == 0) continue;
      list.add(static_cast<U8>(fromEnd * kOctetBits + bit + (t1 ? 1 : 0)));
    }
  }
  return true;
}

// One octet, with a bit for each group.
bool readGroupMap(InChnAllocTbl& list, std::span<const U8> map, const InCtldPcb& ctld,
                  U8 chanType) {
  const bool e1 = ctld.nmbChnl == kE1Timeslots;
  const unsigned h0Groups = e1 ? kE1H0Groups : kT1H0Groups;
  const unsigned groups = chanType == QVL_CHAN_TYPE_H0 ? h0Groups : 1;
  if (map.size() != 1 || map[0] >> groups != 0) return false;
  for (unsigned group = 1; group <= groups; ++group) {
    if ((map[0] >> (group - 1) & 1U) != 0) addGroup(list, chanType, group, e1);
  }
  return true;
}

U8 firstOctetOf(const IeChnlId& chnlId) {
  const auto octets = octetsOf(chnlId.chanNmbSlotMap);
  return octets.empty() ? 0 : octets[0];
}

// None for a bad map.
InChnAllocTbl mappedChannels(const InCtldPcb& ctld, const IeChnlId& chnlId) {
  InChnAllocTbl list;
  IeCause ignored{};
  inGetChnAllocTbl(list, chnlId, ignored, ctld);
  return list;
}

NamedChannels namedGroup(const InPcb& interface, const InCtldPcb& ctld, U8 chanType, U8 number) {
  const InChnAllocTbl group = channelsOfGroup(interface, chanType, number);
  if (group.empty()) return {{}, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST};
  return existingChannels(ctld, group);
}

}  // namespace

U8 channelTypeOf(const IeChnlId& chnlId) {
  if (!isPresent(chnlId.chanType)) return 0;
  return chnlId.chanType.val == QVL_CHAN_TYPE_NATIONAL ? U8{QVL_CHAN_TYPE_B} : chnlId.chanType.val;
}

U8 firstNumberOf(const IeChnlId& chnlId) {
  const U8 first = firstOctetOf(chnlId);
  if ((first & kBit8) == 0) return first;

  // The decoder takes bit 8 off. Where call control sets it, the number goes on in the next octet.
  const auto octets = octetsOf(chnlId.chanNmbSlotMap);
  return static_cast<U8>(first * 2 + (octets.size() > 1 ? octets[1] & kLow7Bits : 0));
}

NamedChannels existingChannels(const InCtldPcb& ctld, const InChnAllocTbl& list) {
  if (list.empty()) return {{}, QVL_CAUSE_INVALID_IE_CONTENTS};
  for (const U8 number : list) {
    if (findChannel(ctld, number) == nullptr) return {{}, QVL_CAUSE_CHANNEL_DOES_NOT_EXIST};
  }
  return {list};
}

NamedChannels channelsNamedBy(const InPcb& interface, const InCtldPcb& ctld,
                              const IeChnlId& chnlId) {
  InChnAllocTbl list;
  const U8 chanType = channelTypeOf(chnlId);
  if (!isPrimaryRate(chnlId)) {
    const U8 selection = selectionOf(chnlId);
    if (selection == QVL_CHAN_SEL_B1 || selection == QVL_CHAN_SEL_B2) list.add(selection);
  } else if (chanType == QVL_CHAN_TYPE_H11 || chanType == QVL_CHAN_TYPE_H12) {
    // An interface has room for only one, which peers call 0 or 1.
    return namedGroup(interface, ctld, chanType, std::max<U8>(firstOctetOf(chnlId), 1));
  } else if (hasSlotMap(chnlId)) {
    list = mappedChannels(ctld, chnlId);
  } else if (chanType == QVL_CHAN_TYPE_H0) {
    return namedGroup(interface, ctld, chanType, firstOctetOf(chnlId));
  } else if (chanType == QVL_CHAN_TYPE_B) {
    for (const U8 number : octetsOf(chnlId.chanNmbSlotMap)) list.add(number);
  }
  return existingChannels(ctld, list);
}

Result inGetChnAllocTbl(InChnAllocTbl& list, const IeChnlId& chnlId, IeCause& cause,
                        const InCtldPcb& ctld) {
  list = {};
  if (!hasMapLayout(chnlId)) {
    return logBadParameter(14304, chnlId.chanType.val,
                           "inGetChnAllocTbl() failed, unknown b channel type.");
  }
  const auto map = octetsOf(chnlId.chanNmbSlotMap);
  if (map.empty()) setCause(cause, QVL_CAUSE_INVALID_IE_CONTENTS);
  if (!hasMapLayout(ctld)) {
    return logBadParameter(14307, ctld.nmbChnl,
                           "inGetChnAllocTbl() failed, incorrect configuration.");
  }
  const U8 chanType = chnlId.chanType.val;
  if (chanType == QVL_CHAN_TYPE_H12 && ctld.nmbChnl == kT1Channels) return kFailed;

  const bool valid = mapsByChannel(ctld, chanType) ? readChannelMap(list, map, ctld)
                                                   : readGroupMap(list, map, ctld, chanType);
  if (!valid) setCause(cause, QVL_CAUSE_INVALID_IE_CONTENTS);
  return kOk;
}

Result inFillSlotMap(const InChnAllocTbl& list, IeChnlId& chnlId, const InCtldPcb& ctld) {
  if (!hasMapLayout(chnlId)) {
    return logBadParameter(14308, chnlId.chanType.val,
                           "inFillSlotMap() failed, unknown b channel type.");
  }
  if (!hasMapLayout(ctld)) {
    return logBadParameter(14311, ctld.nmbChnl, "inFillSlotMap() failed, incorrect configuration.");
  }

  std::array<U8, kE1Timeslots / kOctetBits> map{};
  for (const U8 number : list) {
    const unsigned bit = ctld.nmbChnl == kT1Channels ? number - 1U : number;
    if (bit >= ctld.nmbChnl) continue;
    map[map.size() - 1 - bit / kOctetBits] |= static_cast<U8>(1U << bit % kOctetBits);
  }
  setOctets(chnlId.chanNmbSlotMap, std::span(map).last(ctld.nmbChnl / kOctetBits));
  return kOk;
}

InChnAllocTbl channelsOfGroup(const InPcb& interface, U8 chanType, U8 number) {
  InChnAllocTbl list;
  const U8 highest = chanType == QVL_CHAN_TYPE_H0 ? kE1H0Groups : 1;
  if (isGroupType(chanType) && number >= 1 && number <= highest) {
    addGroup(list, chanType, number, interface.dChnlNmb == kE1SignallingSlot);
  }
  return list;
}

U8 nmbH0Groups(const InPcb& interface) {
  return interface.dChnlNmb == kE1SignallingSlot ? kE1H0Groups : kT1H0Groups;
}

InChnAllocTbl h0ChannelsOf(const InPcb& interface, const InCtldPcb& ctld, const IeChnlId& chnlId) {
  U8 group = firstOctetOf(chnlId);
  if (hasSlotMap(chnlId)) {
    if (mapsByChannel(ctld, QVL_CHAN_TYPE_H0)) {
      const InChnAllocTbl list = mappedChannels(ctld, chnlId);
      return list.size() == kH0Channels ? list : InChnAllocTbl{};
    }
    group = static_cast<U8>(std::bit_width(group));
  }
  return channelsOfGroup(interface, QVL_CHAN_TYPE_H0, group);
}

}  // namespace qvl
