// Endpoint initialisation of a basic-rate terminal: its SPID out, its identifiers back.
#pragma once

#include <cstddef>

#include "q931/core/call_block.h"

namespace qvl {

constexpr VariantSet kRegistersSpid{2, 5};

// How a terminal learns its identifiers: from INFORMATION, or from management information messages.
constexpr VariantSet kInitialisesWithInformation{5};
constexpr VariantSet kInitialisesWithMim{2};

// The most octets of a SPID that the terminal's message carries: the Service profile
// identification element of INFORMATION, or a parameter of a management information message.
constexpr std::size_t kLongestSpidElement = 20;
constexpr std::size_t kLongestMimParameter = 22;

// The network assigns the terminal its USID and terminal identifier.
void takeEndpointIdentifiers(InCb& link, U8 usid, U8 tid);
// The terminal holds none: it has not been given any, or the network has refused its SPID.
void forgetEndpointIdentifiers(InCb& link);

// `information` is the network's message, or null when the link has just come up.
Result inInitEndPoint(InCb& link, const Pdu* information);
Result inPrcTSpid(InCb& link);
// A terminal of variant 2 is through with its management initialisation, `outcome` being
// `Assigned` or `Unused` (given up): the calls that waited for it are placed.
void endMimInitialisation(InCb& link, InEpState outcome);
// For a link that goes down, on either side: an unfinished initialisation is no longer supervised,
// and starts afresh on the next link (the terminal offers its SPID as the link comes up, the
// network asks at its next call to the terminal).
void stopSpidTimer(InCb& link);

}  // namespace qvl
