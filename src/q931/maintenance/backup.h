// Switching between the two D channels of an NFAS group, and clearing the calls of one.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// SERVICE and SERVICE ACKNOWLEDGE for the D channel.
Result inDChanSwtchOver(InCb& link, const ServiceMsg& service);
Result inDChanSrvAck(InCb& link, const ServiceAckMsg& acknowledgement);
Result inNetT332I(InCb& link);

// The link becomes the active D channel of its group, and takes the calls of `from`, the other D
// channel, if it is given; true if it had any. The members that the unbind of the D channel that
// served the group took out of service come back with it, as its own span does, and the restarts
// that the unbind cut short start again on it with their first RESTART; the span of a deleted
// `from` does not, for it goes with `from`. So a SERVICE of the peer's that makes the link active
// is acknowledged before: until the peer has the acknowledgement, it drops a RESTART on this link.
bool becomeActive(InCb& link, InCb* from = nullptr);

// Tells call control that the peer's SERVICE has made the link the active D channel: a service
// indication, then the restart confirm "activated".
Result reportPeersActivation(InCb& link, const ServiceMsg& service);

// Sends SERVICE "in service" for the D channel, under T332I.
void announceDChannel(InCb& link, const InCtldPcb& own);

// Binds again, as the standby, a D channel that made way for the other; a deleted one goes instead.
Result inReestablishLnk(InCb& link);

// Moves every call to `destination`. One whose reference is taken there is cleared.
void inMoveCallRefList(InCb& destination, InCb& source);

enum class Keep : U8 {
  ActiveCalls = 1,
  Nothing = 2,
  StableCalls = 3,  // alerting or active
};

// Clears the link's calls with "temporary failure": call control hears of each that is not kept,
// for it holds the call until told. Returns how many it kept.
U16 inClrCbCalls(InCb& link, Keep keep);

// Stops the timers of the interface's channels, clears the calls on them and ends our restarts of
// them, unless the interface waits for the next D channel of its group to be active. Given
// `owner`, on NFAS no call is cleared; on a bus only that terminal's: it leaves the offers that it
// takes part in, and of the channels only those of its calls are touched. With `releaseOn` the peer
// gets RELEASE COMPLETE on that link.
void inClrCtldPcbCalls(InCtldPcb& ctld, InCb* owner, InCb* releaseOn);

}  // namespace qvl
