// The restart procedures (Q.931 5.5), as the rest of the layer uses them.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Variants that never restart a whole interface.
constexpr VariantSet kRestartsOnlyChannels{3};

// The channels, the interface or the data link were restarting already; nothing was changed.
constexpr Result kAlreadyRestarting = 5;

// The cells of the global call reference; the message is the link's `gcrMsg`.
Result inRstReqSt1(InCb& link);
Result inRstReqSt2(InCb& link);
Result inRstAckSt1(InCb& link);
Result inRstAckSt2(InCb& link);

// Prepare a restart that this side starts; the caller sends the RESTART. `reqType` is a
// QVL_RESTART_REQ_*.
Result inRstReqChnl(InCtldPcb& ctld, InTSap& sap, U8 reqType, RstEvnt& event, InCb& link);
Result inRstReqBChan(InBChan& channel, InCb& link, InTSap& sap, InCtldPcb& ctld, U8 reqType,
                     bool exempt);
Result inRstReqInt(InCtldPcb& ctld, InCb& link, U8 reqType, RstEvnt& event);
Result inRstReqAllInt(InCb& link, U8 reqType);

// A message of that QVL_RESTART_CLASS_*, without a Channel identification.
RestartMsg restartOfClass(U8 rstClass);
// A Channel identification that names the interface, and no channel of it.
IeChnlId interfaceChnlId(const InCtldPcb& ctld);
// The same, as every RESTART of the whole interface names it: a member of a group by its interface
// identifier, an interface without a group implicitly, as the one of the D channel (Q.931 4.5.13).
IeChnlId restartedInterfaceChnlId(const InCtldPcb& ctld);

// The class of a RESTART for one interface in the variant.
U8 interfaceRestartClass(const InCtldPcb& ctld, U8 swtch);

// Adjusts the message to the variant, in place, and sends it. The second also tells call control.
Result sendRestart(InCb& link, const InCtldPcb& ctld, RestartMsg& restart);
// The same message adjusted and encoded, not sent nor counted; none when the codec cannot write
// it, with the element at fault in `refusal`.
Message encodeRestart(InCb& link, const InCtldPcb& ctld, RestartMsg& restart, IeCause& refusal);
void sendAndIndicateRestart(InCb& link, const InCtldPcb& ctld, RestartMsg& restart);

// The RESTART with which the network side opens a data link that has no calls: sends it under the
// T316 of `ctld`, and tells call control. The caller sets the states.
void sendOpeningRestart(InCb& link, InCtldPcb& ctld, U8 rstClass);

// The first RESTART of our restart of the interface, as it went: T316 repeats it. The second gives
// it back; its Restart indicator is absent while none has gone.
void keepFirstRestart(InCtldPcb& ctld, const RestartMsg& restart);
RestartMsg keptRestart(const InCtldPcb& ctld);

// Each sends a RESTART under its timer, and counts the attempt.
Result inGenRstInt(InCb& link, InCtldPcb& ctld, U8 rstClass);
Result inGenRstBChan(InCb& link, InCtldPcb& ctld, InBChan& channel);

// The interface's restart, which had lost its D channel, starts again on the link with its first
// RESTART, under T316.
void restartAgain(InCb& link, InCtldPcb& ctld);
// The same for the restarts of the interface's channels: each that awaits its acknowledgement is
// held without T316C, and starts again with its first RESTART, under T316C.
void pauseChannelRestarts(InCtldPcb& ctld);
void restartChannelsAgain(InCb& link, const InCtldPcb& ctld);
// The RESTART of the whole interface with which the network opens its link stands for those that
// wait for the link: each is over, and owes no confirm, as one that our restart of the interface
// overtakes. Its acknowledgement is reported as the interface's.
void overtakeChannelRestarts(const InCtldPcb& ctld);

// Whether our restart of an interface waits for its link to be up, where its first RESTART goes:
// in a group, for the next D channel to be active.
bool restartAwaitsLink(const InCtldPcb& ctld);
// The same for our restart of one of its channels, just asked for: when it waits, its T316C is
// stopped, and restartChannelsAgain sends its first RESTART once the link is up, or in a group
// once a D channel of the group is active again.
bool channelRestartAwaitsLink(const InCb& link, InCtldPcb& ctld, InBChan& channel);

// Whether a restart of the interface is under way: ours, awaiting its acknowledgement, or the
// peer's, whose calls are still being cleared or whose acknowledgement of all interfaces is owed.
// A mark without a message is none.
bool restartUnderWay(const InCtldPcb& ctld);

// Sends RESTART again wherever a restart has lost its timer.
Result inChkRstState(InCb& link);

// The interface goes, and with it our restarts of it and of its channels that still await their
// acknowledgement: each is given up, and reported so, as at its last expiry.
void giveUpOwnRestarts(InCtldPcb& ctld);

// Our restart of the interface that still awaits its acknowledgement is given up, and reported so,
// as at its last T316: the interface is out of service.
void giveUpInterfaceRestart(InCtldPcb& ctld);

// The host takes the link out of use while the RESTART that it carries for its own interface, or
// for all the interfaces of its group, awaits its acknowledgement: T316 has nothing to repeat it
// on, and the restart is given up, and reported so, as at its last expiry. So is one that waits for
// the link to come: kept, it went with the link that the host's next enable brought.
void giveUpLinkRestart(const InCb& link, InCtldPcb& ctld);

// The channel leaves the calls for the D channel, or the D channel leaves it: our restart of it, if
// one awaits its acknowledgement, is given up, and reported so, as at its last expiry, and no
// confirm is owed for it any more. Those that went into its RESTART with it carry on alone.
void giveUpChannelRestart(const InCtldPcb& ctld, InBChan& channel);
// Whether the RESTART that named the channel is still being repeated for another one.
bool isLed(const InCtldPcb& ctld, const InBChan& channel);

// Our restart of the channel, if there is one, is over or overtaken. The state is the caller's.
void abandonOwnRestart(InBChan& channel);

// Restarts the channels that the call holds, whose release the peer never confirmed. The call
// holds none afterwards.
void restartChannelsOf(Call call);

// Carries out a restart that the peer asked for with the link's `gcrMsg`. `Terminal` clears, as a
// restart of the interface would, the calls of the link alone, whose terminal the network has taken
// out of service: the other terminals of the bus keep theirs, and no RESTART is acknowledged.
enum class InRstJobKind : U8 { Channel = 1, DChannelCalls = 2, Interface = 3, Terminal = 4 };
Result inRstJob(InCb& link, InRstJobKind kind, S16 channel, S16 ctldId);

// The channels of a call that the peer's restart of the interface was clearing are free again,
// whatever ended the call: the restart is acknowledged if it waits for nothing else. It was looked
// at only with call control's release request, and a call that the peer's RELEASE, a timer or the
// loss of the link ended left the interface restarting, taking no call, until the peer repeated
// its RESTART.
void endPeersRestartIfClear(InCb* link, InCtldPcb& ctld);

// Serves a release request for a call whose channel is being restarted: the call ends, and the
// restart is acknowledged if it waited for that. False, and nothing done, for any other call.
bool releaseRestartedCall(Call call);

// `evtType` is a QVL_RESTART_IND_* or QVL_RESTART_CFM_*; `value` is the channel, if one is named.
Result inGenRstInd(InCb& link, U8 evtType, U16 value, const RestartMsg& restart);
Result inGenRstCfm(InCb& link, U8 evtType);

// Expiries.
Result inNetT316(InCtldPcb& ctld);
Result inNetT316C(InBChan& channel);
Result inCtldPcbTmrDisc(InCtldPcb& ctld);
Result inCbTmrRstAck(InCb& link);

}  // namespace qvl
