// The cells of the network side. A name tells the event and the state that it was made for.
#pragma once

#include "q931/call/matrix.h"

namespace qvl {

// ALERTING
Handler inCallAbortAllStates, inNetE00S06, inNetE00S07, inNetE00S09, inNetE00S25, inNetENDS08;
// CALL PROCEEDING
Handler inNetE01S06, inNetE01S07, inNetE01S25;
// CONNECT
Handler inNetE02S06, inNetE02S07, inNetE02S09, inNetE02S25;
// CONNECT ACK
Handler inNetE03S08;
// PROGRESS
Handler inNetE04S06, inNetE04S07, inNetE04S09, inNetE04S25;
// SETUP
Handler inNetE05S00, inNetE05S24;
// SETUP ACK
Handler inNetE06S06, inNetE06S07;
// RESUME
Handler inNetE07S00;
// SUSPEND
Handler inNetE10S10;
// DISCONNECT
Handler inNetE14S01, inNetE14S09, inNetE14S12, inNetE14S18, inNetE14SND;
// RELEASE
Handler inNetE15S12;
// INFORMATION
Handler inNetE19S00, inNetE19S02, inNetE19S12, inNetE19S24, inNetE19SND;
// Connect request
Handler inNetE27S00;
// Connect response
Handler inNetE28S01, inNetE28S02, inNetE28S03;
// Connection-status request
Handler inNetE29S01, inNetE29S04, inNetE29S07, inNetE29S10, inNetE29S15, inNetE29SND;
// Disconnect request
Handler inNetE30S00, inNetE30S01, inNetE30S03, inNetE30S11, inNetE30SND;
// Release request
Handler inNetE31S06;
// Suspend response
Handler inNetE34S15;
// Resume response
Handler inNetE36S17;

}  // namespace qvl
