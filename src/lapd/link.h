// A physical link's dealings with the physical layer: binding, connecting and resetting.
#pragma once

#include "lapd/blocks.h"

namespace qvl::lapd {

// Does nothing when the link is bound already.
void bindLink(BdPhyLnkCb& link);
// The bind is refused, or its confirm never comes.
void bindFailed(BdPhyLnkCb& link);
// Unbinds a link that is bound, or whose bind is under way; does nothing to one that is neither.
void unbindLink(BdPhyLnkCb& link);

// Binds the management DLSAP to TEI management, and its link to the physical layer.
void bdBndMngtSap(BdDlSapCb& sap);

// Asks for the MAC connection; the connect timer repeats the request until it is confirmed.
void bdConLnk(BdPhyLnkCb& link);
void resetMac(BdPhyLnkCb& link);

// Drops the frames of all its connections, and leaves their states.
void bdDrpLnkQueues(BdPhyLnkCb& link);

}  // namespace qvl::lapd
