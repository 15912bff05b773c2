// The packed form of Q.931's configuration records.
#pragma once

#include "common/record_packing.h"
#include "qvl_isdn/q931_config.h"

namespace qvl {

// Walks the member that the element chooses. Returns false if there is none.
bool walkConfig(Walker& w, S16 elmnt, InCfg& cfg);

}  // namespace qvl
