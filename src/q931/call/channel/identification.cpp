// Writing Channel identification elements.
#include "q931/call/channel/identification.h"

#include "q931/call/channel/selection.h"
#include "q931/core/layer.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

// Builds and rewrites Channel identification elements for a call, a controlled interface or
// SERVICE. The builders start from beginElement, which names nothing, and then add an interface
// and a channel, so each needs to write only what differs from that form. Where mfFillElmt is used
// it runs first, because its defaults would otherwise replace the fields set here. The last
// functions convert between an element that names a whole interface and the map of all its
// channels, and find an interface by its identifier.
constexpr VariantSet kNamesWholeInterfaces{1, 3, 4, 6};

// On E1, without timeslots 0 and 16.
std::span<const U8> allChannelsMap(const InCtldPcb& ctld) {
  // The maps are static because the returned span only points at them. Octets run from the last
  // channels to the first: on E1 the second octet covers timeslots 23 to 16 and the fourth 7 to 0,
  // so the cleared lowest bit of each 0xFE leaves out 16 and 0.
  static constexpr std::array<U8, 3> kT1Map{0xFF, 0xFF, 0xFF};
  static constexpr std::array<U8, 4> kE1Map{0xFF, 0xFE, 0xFF, 0xFE};
  if (ctld.nmbChnl == kT1Channels) return kT1Map;
  if (ctld.nmbChnl == kE1Timeslots) return kE1Map;
  // For any other size the empty span makes mayNameWholeInterface false, so no map is written or
  // removed.
  return {};
}

bool mayNameWholeInterface(const InCtldPcb& ctld, const IeChnlId& chnlId) {
  return kNamesWholeInterfaces.has(ctld.swtch) && namesInterface(chnlId) &&
         !allChannelsMap(ctld).empty();
}

// An element of the basic-rate form that names neither a channel nor an interface.
void beginElement(IeChnlId& chnlId, U8 prefExc) {
  include(chnlId);
  set(chnlId.prefExc, prefExc);
  set(chnlId.dChanInd, QVL_CHAN_NOT_D_CHANNEL);
  set(chnlId.intType, QVL_INT_TYPE_BASIC);
  set(chnlId.infoChanSel, QVL_CHAN_SEL_NONE);
  nameNoInterface(chnlId);
  nameNoChannel(chnlId);
}

void namePrimaryRateChannel(IeChnlId& chnlId, U8 chanType, U8 number) {
  set(chnlId.intType, QVL_INT_TYPE_PRIMARY);
  set(chnlId.infoChanSel, QVL_CHAN_SEL_INDICATED);
  nameByNumber(chnlId, chanType, number);
}

// As an H channel if they make one, otherwise as B channels.
void namePrimaryRateChannels(Call call, IeChnlId& chnlId) {
  const InChnAllocTbl& channels = call->channels;
  // Besides settling the case of one channel, this sets the type to B and the coding standard,
  // which the slot map at the end relies on.
  namePrimaryRateChannel(chnlId, QVL_CHAN_TYPE_B, channels.chnl[0]);
  if (channels.size() <= 1) return;

  for (const U8 chanType : {QVL_CHAN_TYPE_H0, QVL_CHAN_TYPE_H11, QVL_CHAN_TYPE_H12}) {
    // The lowest channel gives the only H0 group that could match: 7 gives (7 - 1) / 6 + 1 = 2.
    // Channels 8 to 13 also give group 2, but sameChannels then rejects them. H11 and H12 are
    // tried as group 1.
    const U8 group = chanType == QVL_CHAN_TYPE_H0 ? h0GroupAt(std::ranges::min(channels)) : 1;
    if (group <= nmbH0Groups(call.interface) &&
        sameChannels(channels, channelsOfGroup(call.interface, chanType, group))) {
      nameByNumber(chnlId, chanType, group);
      return;
    }
  }
  set(chnlId.nmbMap, QVL_CHAN_BY_MAP);
  inFillSlotMap(channels, chnlId, *call->ctld);
}

}  // namespace

void nameByNumber(IeChnlId& chnlId, U8 chanType, U8 number) {
  set(chnlId.chanType, chanType);
  set(chnlId.nmbMap, QVL_CHAN_BY_NUMBER);
  set(chnlId.codingStd, QVL_CODING_ITU);
  setOctet(chnlId.chanNmbSlotMap, number);
}

void nameNoChannel(IeChnlId& chnlId) {
  // The type has to go too: inFillAllChnMap takes an element without one to mean the whole
  // interface.
  omit(chnlId.chanType);
  omit(chnlId.nmbMap);
  omit(chnlId.codingStd);
  omit(chnlId.chanNmbSlotMap);
}

void nameInterface(IeChnlId& chnlId, U16 intIdent) {
  set(chnlId.intIdentPres, QVL_INT_ID_EXPLICIT);
  set(chnlId.intIdent, intIdent);
}

void nameNoInterface(IeChnlId& chnlId) {
  set(chnlId.intIdentPres, QVL_INT_ID_IMPLICIT);
  // namesOtherInterface looks at the identifier and not at intIdentPres, so a value left here
  // would still count as naming an interface.
  omit(chnlId.intIdent);
}

void inFillChnlId(U16 intIdent, IeChnlId& chnlId, bool primary, U8 channel) {
  beginElement(chnlId, QVL_CHAN_EXCLUSIVE);
  // At basic rate the channel number is itself the selection value, and the interface stays
  // implicit.
  if (!primary) {
    set(chnlId.infoChanSel, channel);
    return;
  }
  nameInterface(chnlId, intIdent);
  namePrimaryRateChannel(chnlId, QVL_CHAN_TYPE_B, channel);
}

Result inInsrtChnlId(const InCtldPcb& ctld, IeChnlId& chnlId, U8 channel) {
  inFillChnlId(ctld.intfId, chnlId, !ctld.isBasicRate(), channel);
  return kOk;
}

Result inInsrtChnlId(Call call, IeChnlId& chnlId) {
  const S16 dChan = call.interface.suId;
  if (call->ctld == nullptr) {
    return logFault(14314, dChan, "inInsrtChnlId() failed, null DLSAP value passed.");
  }
  const InCtldPcb& ctld = *call->ctld;
  mfFillElmt(chnlId, MfMode::Defaults, call.swtch());
  beginElement(chnlId, QVL_CHAN_EXCLUSIVE);
  // The interface stays implicit only when both of its ids equal the D channel's. With D channel
  // 3, an interface with ctldId 3 but intfId 0 is named explicitly.
  if (ctld.nfas && (ctld.intfId != dChan || ctld.ctldId != dChan)) {
    nameInterface(chnlId, ctld.intfId);
  }

  // Tested before the rate, so a D-channel call keeps the basic-rate form without a B channel even
  // on a primary-rate interface.
  if (call->dChnlCall) {
    set(chnlId.dChanInd, QVL_CHAN_IS_D_CHANNEL);
  } else if (ctld.isPrimaryRate()) {
    if (call->chnlHeld) {
      namePrimaryRateChannels(call, chnlId);
    } else {
      set(chnlId.intType, QVL_INT_TYPE_PRIMARY);  // and no channel
    }
  } else if (call->chnlHeld) {
    set(chnlId.infoChanSel, call->channels.chnl[0]);
  }
  return kOk;
}

void inPrepSrvChnlId(const InCb& link, const InCtldPcb& ctld, IeChnlId& chnlId) {
  mfFillElmt(chnlId, MfMode::Defaults, link.swtch);
  inFillChnlId(ctld.intfId, chnlId, true, 0);
  // Takes back the identifier that inFillChnlId writes for every primary-rate element; only NFAS
  // needs it.
  if (!ctld.nfas) nameNoInterface(chnlId);
}

void inDfltChnlId(Call call, IeChnlId& chnlId, const InCtldPcb& ctld) {
  mfFillElmt(chnlId, MfMode::Defaults, call.swtch());
  beginElement(chnlId, QVL_CHAN_PREFERRED);
  if (ctld.isPrimaryRate()) {
    namePrimaryRateChannel(chnlId, QVL_CHAN_TYPE_B, ctld.firstChnl);
  } else {
    set(chnlId.infoChanSel, QVL_CHAN_SEL_ANY);
  }
}

bool isEchoable(const IeChnlId& chnlId, U8 swtch) {
  return !writesRawChannelNumber(inLayer.chnlOptions, swtch) || !isPresent(chnlId.chanNmbSlotMap) ||
         chnlId.chanNmbSlotMap.len == 1;
}

void inFillAllChnMap(const InCtldPcb& ctld, IeChnlId& chnlId) {
  if (!mayNameWholeInterface(ctld, chnlId)) return;
  // A channel type means that the peer named particular channels, and those must not be widened to
  // the whole interface.
  if (selectionOf(chnlId) != QVL_CHAN_SEL_INDICATED || isPresent(chnlId.chanType)) return;
  set(chnlId.chanType, QVL_CHAN_TYPE_B);
  set(chnlId.nmbMap, QVL_CHAN_BY_MAP);
  set(chnlId.codingStd, QVL_CODING_ITU);
  setOctets(chnlId.chanNmbSlotMap, allChannelsMap(ctld));
}

void inClrAllChnMap(const InCtldPcb& ctld, IeChnlId& chnlId) {
  // Only a map equal to the full one in every octet is dropped; a partial map stays, since without
  // it the element would mean all channels.
  if (mayNameWholeInterface(ctld, chnlId) && hasSlotMap(chnlId) &&
      std::ranges::equal(octetsOf(chnlId.chanNmbSlotMap), allChannelsMap(ctld))) {
    nameNoChannel(chnlId);
  }
}

InCtldPcb* inSearchIntId(const InPcb& interface, U16 intIdent) {
  for (InCtldPcb* member : interfacesOf(interface)) {
    if (member->intfId == intIdent) return member;
  }
  // The list of members passes over an id without an interface.
  for (const U16 id : interface.ctldLst) {
    // Reached only when no member matched. It logs the first listed id that has no control block,
    // and the result is null either way.
    if (id == kNoInterface || findCtld(id) != nullptr) continue;
    logFault(14318, id, "inSearchIntId() failed, null pointer encountered.");
    break;
  }
  return nullptr;
}

}  // namespace qvl
