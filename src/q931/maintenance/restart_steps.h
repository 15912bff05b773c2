// What the restart procedures share among themselves.
#pragma once

#include "q931/maintenance/restart.h"

namespace qvl {

// A restart does not bring back a channel that this side withholds; SERVICE says so afterwards.
constexpr VariantSet kAnnouncesWithheldChannels{6};
// On the network side a restart of a channel also decides its service status.
constexpr VariantSet kRestartSettlesService{6};
// The restart of all interfaces decides which D channel of a pair is the active one.
constexpr VariantSet kRestartElectsDChannel{6};

inline bool restartSettlesService(const InCb& link) {
  return kRestartSettlesService.has(link.swtch) && link.isNetwork();
}
inline bool restartElectsDChannel(const InCb& link) {
  return kRestartElectsDChannel.has(link.swtch) && link.interface->hasBackup();
}

// ---- Channels ----

inline bool isWithheld(const InBChan& channel) {
  return channel.state == InBChanState::OutOfService || channel.state == InBChanState::Maintenance;
}
inline bool isUnsettled(const InBChan& channel) {
  return channel.state == InBChanState::OutOfServiceUnsettled ||
         channel.state == InBChanState::MaintenanceUnsettled;
}
inline bool awaitsRestartAck(const InBChan& channel) { return channel.rstMark == kRestartSent; }

// Marks the channel as named in our RESTART, and starts T316C.
void superviseRestart(InBChan& channel);

// Visits the channel, and those that went into one RESTART with it and are not repeated themselves.
template <typename Visit>
void forEachLedBy(const InCtldPcb& ctld, const InBChan& lead, Visit visit) {
  for (InBChan& channel : ctld.bChan) {
    if (&channel == &lead || (awaitsRestartAck(channel) && channel.rstLead == lead.chnl)) {
      visit(channel);
    }
  }
}

void abandonService(InBChan& channel);
// Gives the channel's call, if it has one, a release indication.
void releaseCallOn(InBChan& channel);
void idleUnsettledChannels(const InCtldPcb& ctld);
// In the variant where a restart returns every channel to service.
void inMkBChnAvailable(const InPcb& interface, const InCtldPcb& ctld, U8 rstClass);

// Whether a SERVICE names the interface even when it is that of the D channel, in a group.
enum class NameInterface : U8 { UnlessOwn, Always };

// SERVICE "maintenance" for a channel in that state, otherwise "out of service".
void announceWithheld(InCb& link, const InCtldPcb& ctld, InBChan& channel, NameInterface naming);
// The same for each withheld channel, in the variant that announces them.
void announceAllWithheld(InCb& link, const InCtldPcb& ctld, NameInterface naming);

// ---- Messages ----

// The link's `gcrMsg`. Every element is absent if another message has started the restart.
const RestartMsg& receivedRestart(const InCb& link);
// STATUS for a received Channel identification that cannot be used.
Result refuseChnlId(InCb& link);

IeChnlId oneChannelId(const InCtldPcb& ctld, const InBChan& channel);
// The same, as every RESTART of the channel names it: an interface without a group implicitly, as
// the one of the D channel, as `restartedInterfaceChnlId` names the interface.
IeChnlId restartedChannelChnlId(const InCtldPcb& ctld, const InBChan& channel);

// Adjusts an outgoing RESTART or RESTART ACKNOWLEDGE to the variant.
void inAdjRstChnlId(const InPcb& interface, const InCtldPcb& ctld, IeRestartInd& restart,
                    IeChnlId& chnlId);

// A RESTART ACKNOWLEDGE with the elements of the received RESTART, and its sending.
RestartAckMsg echoOfRestart(const InCb& link);
Result sendEcho(InCb& link, const RestartAckMsg& acknowledgement);
// Both, with the adjustment. Without `ctld` it is for the interface that the RESTART names.
Result inRstAck4Col(InCb& link, const InCtldPcb* ctld);

// A RESTART ACKNOWLEDGE of our own making, which ends the restart of an interface or of all.
// Without `ctld` it is for the link's own interface.
enum class RestartAckKind : U8 { Channel = 1, Interface = 3, AllInterfaces = 4 };
void inGenRstAck(InCb& link, InCtldPcb* ctld, RestartAckKind kind, U8 channel = 0);

// ---- Reports ----

void inGenRstAckCfm(InCb& link, const RestartAckMsg& acknowledgement);
// Tells the layer manager and call control that the link is in service.
void reportRestartDone(InCb& link);
// Gives the confirm that the channel owes, if any. False if the SAP that asked is not bound.
bool confirmChannelRestart(InCb& link, InBChan& channel, const RstEvnt& message);

// ---- The restart job ----

// Begins to clear the call on a restarted channel. True if it now waits for a release request, and
// the channel is marked; false if it is gone.
bool inRstJobCall(InBChan& channel, InRstJobKind kind);

Result runChannelJob(InCb& link, InCtldPcb& ctld, InBChan& channel);
Result runInterfaceJob(InCb& link, InCtldPcb& ctld);
Result runTerminalJob(InCb& link, InCtldPcb& ctld);

}  // namespace qvl
