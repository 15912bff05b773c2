// Between a configuration record and the blocks of a D channel: its interface and data links.
#pragma once

#include "q931/core/management/reply.h"

namespace qvl {

// `known` is the block that is to be configured again, or null for a new one.
Reason checkSignallingValues(const InDlSapCfg& cfg, const InPcb* known);

// Takes what the block lacks: its tables and, with `allLinks`, every data link. Nothing that is in
// use changes, so a failure needs no undoing.
Reason takeSignallingBlocks(const InDlSapCfg& cfg, InPcb& interface, bool allLinks);

void inInitPcb(InPcb& interface, const InDlSapCfg& cfg, bool isNew);

// Readies the list of controlled interfaces and, unless `keepLinks`, the data links.
void inPrcSigPcbCfg(InPcb& interface, bool keepLinks);

// Changes the options of an interface that is in use.
Reason inPartialRecfgDLSAP(InPcb& interface, InCtldPcb& ctld, const InDlSapCfg& cfg);

void inClrPcbSts(InPcb& interface);

}  // namespace qvl
