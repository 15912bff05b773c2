// The cells of the user side. A name tells the event and the state that it was made for.
#pragma once

#include "q931/call/matrix.h"

namespace qvl {

// ALERTING
Handler inUsrE00S01, inUsrE00S02, inUsrE00S03, inUsrE00S04, inUsrE00S12;
// CALL PROCEEDING
Handler inUsrE01S01, inUsrE01S02;
// CONNECT
Handler inUsrE02S01, inUsrE02S02, inUsrE02S03, inUsrE02S04;
// CONNECT ACK
Handler inUsrE03S08, inUsrE03S10;
// PROGRESS
Handler inUsrE04S01, inUsrE04S02, inUsrE04S03, inUsrE04S04, inUsrE04S10;
// SETUP
Handler inUsrE05S00, inUsrE05S01, inUsrE05S10, inUsrE05S11, inUsrE05S24;
// SETUP ACK
Handler inUsrE06S01;
// RESUME
Handler inUsrE07S00;
// RESUME ACK
Handler inUsrE08S17;
// RESUME REJECT
Handler inUsrE09S17;
// SUSPEND
Handler inUsrE10S10;
// SUSPEND ACK
Handler inUsrE11S15;
// SUSPEND REJECT
Handler inUsrE12S15;
// USER INFORMATION
Handler inUsrE13S12, inUsrE13S19;
// DISCONNECT
Handler inUsrE14S06, inUsrE14S09, inUsrE14S11, inUsrE14SND;
// RELEASE
Handler inUsrE15S11;
// RELEASE COMPLETE
Handler inUsrE16S11;
// CONGESTION CONTROL
Handler inUsrE18S04;
// INFORMATION
Handler inUsrE19S00, inUsrE19S02, inUsrE19S03, inUsrE19S07, inUsrE19S09, inUsrE19S10, inUsrE19S12,
    inUsrE19S19, inUsrE19S25;
// STATUS
Handler inUsrE21S11;
// Connect request
Handler inUsrE27S00;
// Connect response
Handler inUsrE28S06, inUsrE28S07, inUsrE28S25;
// Connection-status request
Handler inUsrE29S00, inUsrE29S03, inUsrE29S06, inUsrE29S07, inUsrE29S10, inUsrE29S24, inUsrE29SND;
// Disconnect request
Handler inUsrE30S00, inUsrE30S06, inUsrE30S09, inUsrE30SND;
// Release request
Handler inUsrE31S01, inUsrE31S02, inUsrE31S03;
// Suspend request
Handler inUsrE33S10;
// Suspend response
Handler inUsrE34S15;
// Resume request
Handler inUsrE35S00;
// Resume response
Handler inUsrE36S17;

}  // namespace qvl
