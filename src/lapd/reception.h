// Receiving a frame.
#pragma once

#include "lapd/blocks.h"

namespace qvl::lapd {

// Checks a frame of a bound link, and hands it to its connection, to layer 3 or to management.
void bdPrcFrm(BdPhyLnkCb& link, Message frame);

}  // namespace qvl::lapd
