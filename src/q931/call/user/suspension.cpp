// The cells of call rearrangement (Q.931 5.6), which the user side does not serve: it lets the
// messages and the requests pass without an answer.
#include "q931/call/user/handlers.h"
#include "q931/core/calls.h"

namespace qvl {

Result inUsrE07S00(Call /*call*/) { return kOk; }  // RESUME
Result inUsrE08S17(Call /*call*/) { return kOk; }  // RESUME ACKNOWLEDGE
Result inUsrE09S17(Call /*call*/) { return kOk; }  // RESUME REJECT
Result inUsrE10S10(Call /*call*/) { return kOk; }  // SUSPEND
Result inUsrE11S15(Call /*call*/) { return kOk; }  // SUSPEND ACKNOWLEDGE
Result inUsrE12S15(Call /*call*/) { return kOk; }  // SUSPEND REJECT

Result inUsrE33S10(Call /*call*/) { return kOk; }  // suspend request
Result inUsrE34S15(Call /*call*/) { return kOk; }  // suspend response
// Resume request: the call made for it ends, Call identity and all, and nobody is told. Kept, its
// block would stay for good: no message or request would ever reach it.
Result inUsrE35S00(Call call) { return inRelCalRef(call); }
Result inUsrE36S17(Call /*call*/) { return kOk; }  // resume response

}  // namespace qvl
