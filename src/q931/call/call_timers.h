// The procedures of the call timers. A name tells the timer and the state that it was made for.
#pragma once

#include "q931/call/matrix.h"

namespace qvl {

// Both sides.
Handler inNetT303S06, inNetT305S12, inNetT308S19, inNetT322S00;

// The network side.
Handler inNetT301S07, inNetT302S02, inNetT304S25, inNetT306S12, inNetT306S18, inNetT307S00;
Handler inNetT310S09, inNetT313Exp, inNetT322S01;

// The user side.
Handler inUsrT301S04, inUsrT302S25, inUsrT304S02, inUsrT310S03, inUsrT313S08, inUsrT322S01;
Handler inUsrTmr12Exp, inUsrTmr13Exp, inUsrTAnsSND, inUsrT396S01, inUsrT397S00;

// The cause with which call control hears of a SETUP that no user answered.
U8 unansweredSetupCause(Call call);

}  // namespace qvl
