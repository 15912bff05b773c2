// Building and sending RESTART and RESTART ACKNOWLEDGE.
#include <algorithm>
#include <array>

#include "q931/call/channel/identification.h"
#include "q931/codec/catalogue/values.h"
#include "q931/core/cause.h"
#include "q931/core/lookup.h"
#include "q931/core/report.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/restart_steps.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

constexpr VariantSet kNamesInterfaceOnlyWithNfas{18};
constexpr VariantSet kDoesNotNameOwnInterface{14};
constexpr VariantSet kRestartsAllWithoutChnlId{1, 14, 18};
constexpr VariantSet kAcknowledgesAsAllInterfaces{2, 5, 6, 8, 19};

void nameInterfaceOnlyWithNfas(const InCtldPcb& ctld, IeRestartInd& restart, IeChnlId& chnlId) {
  if (restart.rstClass.val == QVL_RESTART_CLASS_INTERFACE) {
    if (!ctld.nfas) {
      set(restart.rstClass, QVL_RESTART_CLASS_ALL_INTERFACES);
      return;
    }
    set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
    set(chnlId.infoChanSel, QVL_CHAN_SEL_INDICATED);
  } else if (restart.rstClass.val == QVL_RESTART_CLASS_CHANNELS) {
    set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
    if (ctld.nfas) {
      nameInterface(chnlId, ctld.intfId);
    } else {
      nameNoInterface(chnlId);
    }
  }
}

// Every RESTART and RESTART ACKNOWLEDGE leaves through here. The two have the same elements.
Result transmit(InCb& link, Msg message, bool crFlag, const RestartMsg& body) {
  Pdu pdu = emptyPdu(message);
  pdu.body.restart = body;
  noteChannelType(body.chnlId);
  return send(link, globalHeader(link, message, crFlag), pdu);
}

// Starts T316 for the RESTART that it returns. A variant whose Restart indicator has no class for a
// single interface names the interface with the class that its repetitions have: the codec could
// not write the other, and the first RESTART would not go.
RestartMsg beginInterfaceRestart(const InCb& link, InCtldPcb& ctld, U8 rstClass) {
  stopEvery(ctld, CtldTimer::T316);
  inStartCtldPcbTmr(CtldTimer::T316, ctld);
  if (rstClass == QVL_RESTART_CLASS_ALL_INTERFACES) return restartOfClass(rstClass);

  U8 oneInterface = QVL_RESTART_CLASS_INTERFACE;
  if (!catalogue::kRestartClasses[link.swtch].has(oneInterface)) {
    oneInterface = interfaceRestartClass(ctld, link.swtch);
  }
  RestartMsg restart = restartOfClass(oneInterface);
  restart.chnlId = restartedInterfaceChnlId(ctld);
  return restart;
}

RestartAckMsg channelAcknowledgement(const InCb& link, const InCtldPcb& ctld, U8 channel) {
  RestartAckMsg acknowledgement = restartOfClass(QVL_RESTART_CLASS_CHANNELS);
  inInsrtChnlId(ctld, acknowledgement.chnlId, channel);
  if (ctld.ctldId == link.suId) {
    nameNoInterface(acknowledgement.chnlId);
  } else {
    nameInterface(acknowledgement.chnlId, ctld.intfId);
  }
  return acknowledgement;
}

RestartAckMsg interfaceAcknowledgement(const InCb& link, const InCtldPcb& ctld) {
  RestartAckMsg acknowledgement =
      restartOfClass(kAcknowledgesAsAllInterfaces.has(link.swtch) ? QVL_RESTART_CLASS_ALL_INTERFACES
                                                                  : QVL_RESTART_CLASS_INTERFACE);
  if (ctld.ctldId != link.suId) {
    acknowledgement.chnlId = interfaceChnlId(ctld);
    set(acknowledgement.chnlId.intType, QVL_INT_TYPE_PRIMARY);
  }
  return acknowledgement;
}

}  // namespace

RestartMsg restartOfClass(U8 rstClass) {
  RestartMsg restart{};
  include(restart.restartInd);
  set(restart.restartInd.rstClass, rstClass);
  return restart;
}

IeChnlId oneChannelId(const InCtldPcb& ctld, const InBChan& channel) {
  IeChnlId chnlId{};
  inInsrtChnlId(ctld, chnlId, static_cast<U8>(channel.chnl));
  return chnlId;
}

IeChnlId interfaceChnlId(const InCtldPcb& ctld) {
  IeChnlId chnlId{};
  include(chnlId);
  set(chnlId.infoChanSel, QVL_CHAN_SEL_NONE);
  set(chnlId.dChanInd, QVL_CHAN_NOT_D_CHANNEL);
  set(chnlId.prefExc, QVL_CHAN_EXCLUSIVE);
  set(chnlId.intType, ctld.isBasicRate() ? QVL_INT_TYPE_BASIC : QVL_INT_TYPE_PRIMARY);
  nameInterface(chnlId, ctld.intfId);
  return chnlId;
}

// Without a group the peer has no identifier for the interface: the one that it may be configured
// with names nothing there, and the peer would refuse the RESTART that carried it.
IeChnlId restartedInterfaceChnlId(const InCtldPcb& ctld) {
  IeChnlId chnlId = interfaceChnlId(ctld);
  if (!ctld.nfas) nameNoInterface(chnlId);
  return chnlId;
}

IeChnlId restartedChannelChnlId(const InCtldPcb& ctld, const InBChan& channel) {
  IeChnlId chnlId = oneChannelId(ctld, channel);
  if (!ctld.nfas) nameNoInterface(chnlId);
  return chnlId;
}

void inAdjRstChnlId(const InPcb& interface, const InCtldPcb& ctld, IeRestartInd& restart,
                    IeChnlId& chnlId) {
  const U8 swtch = interface.swtch;
  if (kNamesInterfaceOnlyWithNfas.has(swtch)) nameInterfaceOnlyWithNfas(ctld, restart, chnlId);

  // The interface of the D channel goes without saying; a member of its group does not.
  const InCtldPcb* own = findCtld(interface.suId);
  const U8 rstClass = restart.rstClass.val;
  if (rstClass == QVL_RESTART_CLASS_INTERFACE && kDoesNotNameOwnInterface.has(swtch) &&
      !namesOtherInterface(own != nullptr ? *own : ctld, chnlId)) {
    omit(chnlId);
  }
  if (rstClass == QVL_RESTART_CLASS_ALL_INTERFACES && kRestartsAllWithoutChnlId.has(swtch)) {
    omit(chnlId);
  }
}

Result sendRestart(InCb& link, const InCtldPcb& ctld, RestartMsg& restart) {
  inAdjRstChnlId(*link.interface, ctld, restart.restartInd, restart.chnlId);
  return transmit(link, Msg::Restart, false, restart);
}

// A RESTART of indicated channels that could be written only without its Channel identification
// would name no channel (Q.931 5.5.1), and its channels would wait at T316C for an acknowledgement
// of nothing: it fails as the element that it lost.
Message encodeRestart(InCb& link, const InCtldPcb& ctld, RestartMsg& restart, IeCause& refusal) {
  inAdjRstChnlId(*link.interface, ctld, restart.restartInd, restart.chnlId);
  Pdu pdu = emptyPdu(Msg::Restart);
  pdu.body.restart = restart;
  noteChannelType(restart.chnlId);
  const bool namesChannels =
      isPresent(restart.chnlId) && restart.restartInd.rstClass.val == QVL_RESTART_CLASS_CHANNELS;
  Message message = inEncMsg(link, globalHeader(link, Msg::Restart), pdu.body, kMfNoSide, &refusal);
  if (message && namesChannels && !isPresent(pdu.body.restart.chnlId)) {
    inSetCause(link, refusal, QVL_CAUSE_INVALID_IE_CONTENTS, 1, QVL_IE_CHANNEL_ID);
    return {};
  }
  return message;
}

// One that does not go, for want of memory, is not told as sent: its timer sends it again.
void sendAndIndicateRestart(InCb& link, const InCtldPcb& ctld, RestartMsg& restart) {
  if (sendRestart(link, ctld, restart) == kOk) inGenRstInd(link, QVL_RESTART_IND_SENT, 0, restart);
}

namespace {

constexpr std::array kChnlIdOctets{
    &IeChnlId::infoChanSel,  &IeChnlId::dChanInd, &IeChnlId::prefExc, &IeChnlId::intType,
    &IeChnlId::intIdentPres, &IeChnlId::chanType, &IeChnlId::nmbMap,  &IeChnlId::codingStd};
static_assert(kChnlIdOctets.size() == KeptRestart{}.chnlIdOctets.size());

// The two bits of each presence octet, in this order after the Channel identification's octets.
enum class KeptPresence : U8 {
  ChnlId = kChnlIdOctets.size(),
  IntIdent,
  Map,
  Display,
  Text,
  RstInd,
  RstClass
};

constexpr U8 kAnyOtherPresence = 3;
constexpr unsigned kPresenceBits = 2;

unsigned shiftOf(unsigned slot) { return slot * kPresenceBits; }
unsigned shiftOf(KeptPresence slot) { return shiftOf(static_cast<unsigned>(slot)); }

void keepPresence(KeptRestart& kept, auto slot, U8 pres) {
  kept.presence |= U32{std::min(pres, kAnyOtherPresence)} << shiftOf(slot);
}

U8 keptPresence(const KeptRestart& kept, auto slot) {
  return static_cast<U8>((kept.presence >> shiftOf(slot)) & kAnyOtherPresence);
}

}  // namespace

void keepFirstRestart(InCtldPcb& ctld, const RestartMsg& restart) {
  KeptRestart kept;
  const IeChnlId& chnlId = restart.chnlId;
  for (unsigned slot = 0; slot < kChnlIdOctets.size(); ++slot) {
    const TknU8& token = chnlId.*kChnlIdOctets[slot];
    keepPresence(kept, slot, token.pres);
    kept.chnlIdOctets[slot] = token.val;
  }
  keepPresence(kept, KeptPresence::ChnlId, chnlId.eh.pres);
  keepPresence(kept, KeptPresence::IntIdent, chnlId.intIdent.pres);
  kept.intIdent = chnlId.intIdent.val;
  keepPresence(kept, KeptPresence::Map, chnlId.chanNmbSlotMap.pres);
  kept.mapLen = chnlId.chanNmbSlotMap.len;
  std::copy_n(chnlId.chanNmbSlotMap.val, std::min<std::size_t>(kept.mapLen, kept.map.size()),
              kept.map.begin());

  const TknStr136& text = restart.display.dispInfo;
  keepPresence(kept, KeptPresence::Display, restart.display.eh.pres);
  keepPresence(kept, KeptPresence::Text, text.pres);
  kept.displayLen = text.len;
  std::copy_n(text.val, std::min<std::size_t>(text.len, kept.display.size()), kept.display.begin());

  keepPresence(kept, KeptPresence::RstInd, restart.restartInd.eh.pres);
  keepPresence(kept, KeptPresence::RstClass, restart.restartInd.rstClass.pres);
  kept.rstClass = restart.restartInd.rstClass.val;
  ctld.rstSent = kept;
}

RestartMsg keptRestart(const InCtldPcb& ctld) {
  const KeptRestart& kept = ctld.rstSent;
  RestartMsg restart{};
  IeChnlId& chnlId = restart.chnlId;
  for (unsigned slot = 0; slot < kChnlIdOctets.size(); ++slot) {
    TknU8& token = chnlId.*kChnlIdOctets[slot];
    token.pres = keptPresence(kept, slot);
    token.val = kept.chnlIdOctets[slot];
  }
  chnlId.eh.pres = keptPresence(kept, KeptPresence::ChnlId);
  chnlId.intIdent.pres = keptPresence(kept, KeptPresence::IntIdent);
  chnlId.intIdent.val = kept.intIdent;
  chnlId.chanNmbSlotMap.pres = keptPresence(kept, KeptPresence::Map);
  chnlId.chanNmbSlotMap.len = kept.mapLen;
  std::copy_n(kept.map.begin(), std::min<std::size_t>(kept.mapLen, kept.map.size()),
              chnlId.chanNmbSlotMap.val);

  TknStr136& text = restart.display.dispInfo;
  restart.display.eh.pres = keptPresence(kept, KeptPresence::Display);
  text.pres = keptPresence(kept, KeptPresence::Text);
  text.len = kept.displayLen;
  std::copy_n(kept.display.begin(), std::min<std::size_t>(kept.displayLen, kept.display.size()),
              text.val);

  restart.restartInd.eh.pres = keptPresence(kept, KeptPresence::RstInd);
  restart.restartInd.rstClass.pres = keptPresence(kept, KeptPresence::RstClass);
  restart.restartInd.rstClass.val = kept.rstClass;
  return restart;
}

// The first RESTART counts as one of the restart's attempts, as that of any other restart: counted
// from whatever an earlier restart had left, the repetitions were one more than configured, or
// fewer.
void sendOpeningRestart(InCb& link, InCtldPcb& ctld, U8 rstClass) {
  RestartMsg restart = beginInterfaceRestart(link, ctld, rstClass);
  ctld.rstFlg = 1;
  sendAndIndicateRestart(link, ctld, restart);
  keepFirstRestart(ctld, restart);
}

Result inGenRstInt(InCb& link, InCtldPcb& ctld, U8 rstClass) {
  RestartMsg restart = beginInterfaceRestart(link, ctld, rstClass);
  ++ctld.rstFlg;
  const Result sent = sendRestart(link, ctld, restart);
  keepFirstRestart(ctld, restart);
  return sent;
}

// This one RESTART goes out as it is in every variant.
Result inGenRstBChan(InCb& link, InCtldPcb& ctld, InBChan& channel) {
  RestartMsg restart = restartOfClass(QVL_RESTART_CLASS_CHANNELS);
  restart.chnlId = restartedChannelChnlId(ctld, channel);
  ++channel.rstCnt;
  superviseRestart(channel);
  return transmit(link, Msg::Restart, false, restart);
}

const RestartMsg& receivedRestart(const InCb& link) {
  static constexpr RestartMsg kNone{};
  return link.gcrMsg->index == Msg::Restart ? link.gcrMsg->body.restart : kNone;
}

Result refuseChnlId(InCb& link) {
  return refuseMaintenance(link, QVL_CAUSE_INVALID_IE_CONTENTS, QVL_IE_CHANNEL_ID);
}

RestartAckMsg echoOfRestart(const InCb& link) {
  return pduFrom(Msg::RestartAck, receivedRestart(link), link.swtch).body.restartAck;
}

Result sendEcho(InCb& link, const RestartAckMsg& acknowledgement) {
  return transmit(link, Msg::RestartAck, !link.gcrFlag, acknowledgement);
}

Result inRstAck4Col(InCb& link, const InCtldPcb* ctld) {
  if (ctld == nullptr) {
    InCtldPcb* own = findCtld(link.suId);
    if (own == nullptr) {
      return logFault(14000, link.suId, "inRstAck4Col() failed, unable to access DLSAP.");
    }
    ctld = interfaceNamedBy(*link.interface, *own, receivedRestart(link).chnlId);
    if (ctld == nullptr) return refuseChnlId(link);
  }
  RestartAckMsg acknowledgement = echoOfRestart(link);
  inAdjRstChnlId(*link.interface, *ctld, acknowledgement.restartInd, acknowledgement.chnlId);
  return sendEcho(link, acknowledgement);
}

void inGenRstAck(InCb& link, InCtldPcb* ctld, RestartAckKind kind, U8 channel) {
  if (ctld == nullptr) ctld = findCtld(link.suId);
  if (ctld == nullptr) {
    logFault(14771, link.suId, "inGenRstAck() failed, unable to access lower SAP.");
    return;
  }

  RestartAckMsg acknowledgement{};
  switch (kind) {
    case RestartAckKind::Channel:
      acknowledgement = channelAcknowledgement(link, *ctld, channel);
      break;
    case RestartAckKind::Interface:
      acknowledgement = interfaceAcknowledgement(link, *ctld);
      ctld->state = InCtldState::InService;
      break;
    case RestartAckKind::AllInterfaces:
      acknowledgement = restartOfClass(QVL_RESTART_CLASS_ALL_INTERFACES);
      link.interface->rstNoDone = false;
      break;
  }
  inAdjRstChnlId(*link.interface, *ctld, acknowledgement.restartInd, acknowledgement.chnlId);
  // One that finds no memory is not confirmed as sent: the peer's next RESTART has it sent again.
  if (transmit(link, Msg::RestartAck, true, acknowledgement) == kOk) {
    inGenRstAckCfm(link, acknowledgement);
  }
}

}  // namespace qvl
