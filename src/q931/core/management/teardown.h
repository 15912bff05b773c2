// Taking blocks down, each kind in one place. Afterwards no call, timer or table names the block.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Each stops the block's timers and ends the calls that depend on it, with "temporary failure" to
// call control. The block itself stays.
void vacate(InBChan& channel);
void vacate(InCb& link);
void vacate(InPcb& interface);  // its data links too
// The same for an interface that is configured anew: a deleted data link whose release is under way
// keeps it, and goes with it.
void vacateForConfiguration(InPcb& interface);

void removeSap(InTSap& sap);
// Removes a signalling interface and its data links, but not the channels of its span.
void removeInterface(InPcb& interface, const ReleaseFault& fault, const ReleaseFault& linkFault);
// The same with the channels.
Result inFreePcb(InPcb& interface);
Result inFreeCtldPcb(InCtldPcb& ctld);

// Removes a member of a group that has no D channel, or, while calls run on its channels, leaves it
// to them: it takes no new call and goes with the last of them.
Result deleteMember(InCtldPcb& member);

// Removes the data link and, if it was the last, its signalling interface.
Result inUnBndCb(InCb& link);
// The span of a deleted D channel that outlived it for the calls on its channels goes once the
// procedure that freed the last has ended.
void deleteSpanWhenDue(const InCtldPcb& span);
// The D channel left to a group, or whose partner is being deleted, takes over as it would from a
// lost partner: one whose link is up and waits for its activation is activated, or the group's
// calls would find no D channel.
void takeOverGroup(InPcb* remaining);
// Whether it would take the group over.
bool canTakeOverGroup(const InPcb* remaining);

// A deleted D channel with a call on its own span's channels, or a suspended one, keeps its group's
// signalling until they end, for they go with the span. One whose link is down carries nothing: the
// other takes the group and the calls that can follow it, which would otherwise end with the link.
bool holdsGroup(InCb& link);
// A deleted data link that waits for its release. LAPD goes on with the release whatever becomes of
// the interface in Q.931, and the link goes with its confirm, or when its supervision gives up;
// enabling or disabling it, or configuring its interface again, changes nothing. Disabling and
// unbinding it unbinds LAPD, which ends the release at once.
bool goesWithItsRelease(const InCb& link);
// A data link whose deletion waited is removed once its last call has gone and no release of it is
// under way: when the running procedure has ended.
void deleteWhenDue(const InCb& link);
// A deleted link whose calls have ended with a configuration of its unbound interface goes as its
// deletion asked, released first where others of the interface stay.
void letDeletedLinkGo(InCb& link);

// Clears the SAP's calls towards the peer, and leaves it configured.
Result inUnBndTSAP(S16 spId);

void returnLayerTables();

// Brings the layer back to its state before any configuration. Nobody is told of the calls.
Result inShutDown();

}  // namespace qvl
