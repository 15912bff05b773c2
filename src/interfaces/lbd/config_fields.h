// The packed form of LAPD's configuration records.
#pragma once

#include "common/record_packing.h"
#include "qvl_isdn/q921_config.h"

namespace qvl {

bool isLbdConfigElement(S16 elmnt);

// Walks the member that the element chooses, or nothing if there is none.
void walkConfig(Walker& w, S16 elmnt, BdCfg& cfg);

}  // namespace qvl
