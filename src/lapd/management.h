// What the management requests share: the check of their header, and their outcome.
#pragma once

#include <optional>

#include "interfaces/lbd/lbd.h"
#include "lapd/blocks.h"
#include "lapd/report.h"

namespace qvl::lapd {

// The status to confirm; nothing for the few failures that are not answered.
using Outcome = std::optional<CmStatus>;
constexpr CmStatus kDone{QVL_STATUS_OK, QVL_REASON_NONE};

inline bool succeeded(CmStatus outcome) { return outcome.status == QVL_STATUS_OK; }
inline Result resultOf(CmStatus outcome) { return succeeded(outcome) ? kOk : kFailed; }

// Logs the fault, and gives the refusal.
CmStatus refuse(U16 reason, const Fault& fault, S32 value = 0,
                std::source_location where = std::source_location::current());

bool isRequestForUs(const MngmtHdr& hdr, U8 msgType);

// `route` with the layer as its source, and no event.
Pst fromUs(Pst route);

// Answers a configuration or control request as its response block asks. Returns its result.
Result confirm(LbdEvnt event, const Pst& requestPost, const MngmtHdr& request, Outcome outcome);

// The connection that holds the TEI; null when none does.
BdDlcCb* holderOf(const BdDlSapCb& sap, U8 tei);

}  // namespace qvl::lapd
