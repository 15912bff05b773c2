// The state machine of a data-link connection: establishment, release and re-establishment.
#pragma once

#include "lapd/blocks.h"

namespace qvl::lapd {

enum class UpEvent : U8 { Data, Reset, Release };
enum class TimerEvent : U8 { Congestion, T200, T203 };

void runUpMatrix(BdDlcCb& dlc, UpEvent event, Message mBuf = {});
// For every checked frame but UI and XID.
void runFrameMatrix(BdDlcCb& dlc, const RxFrame& frame, Message info);
void runTimerMatrix(BdDlcCb& dlc, TimerEvent event);

// Carries out a release that waited for the I frames that the window held back, once the last of
// them is sent, or once the connection re-establishes, which discards them. One that the connection
// has left multiple-frame operation for otherwise is over.
void releaseOnceSent(BdDlcCb& dlc);

}  // namespace qvl::lapd
