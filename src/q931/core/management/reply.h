// Answering the layer manager. Every request gets one confirm, with a reason.
#pragma once

#include <source_location>

#include "q931/core/layer.h"

namespace qvl {

// A QVL_REASON_* or QVL_Q931_REASON_*.
using Reason = U16;
constexpr Reason kDone = QVL_REASON_NONE;

// Each logs why a request is refused, and returns the reason.
Reason refuse(Reason reason, S32 code, S32 value, const char* text,
              std::source_location where = std::source_location::current());
Reason refuseForMemory(S32 code, std::size_t size, const char* text,
                       std::source_location where = std::source_location::current());

// The same post with the layer as its source, and no event.
Pst fromLayer(Pst post);

Pst inBldReplyPst(const InMngmt& request, const Pst& received);

CmStatus outcomeOf(Reason reason);

Result inSndCfgCfm(Pst& reply, const InMngmt& request, Reason reason);
Result inSndCntrlCfm(Pst& reply, const InMngmt& request, Reason reason);

}  // namespace qvl
