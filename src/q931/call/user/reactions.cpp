// What the variants do about a received message, where each has its own way.
#include "q931/call/user/reactions.h"

#include "q931/call/common_handlers.h"
#include "q931/core/cause.h"
#include "q931/core/generators.h"
#include "q931/core/report.h"
#include "q931/maintenance/facility.h"

namespace qvl {

// The first match wins, so a variant listed in two rows would get the earlier one. In inUsrE04S10,
// variant 5 passes over {2, 19} and {3, 4} and runs clearWithNotice.
Result react(Call call, std::span<const Reaction> reactions, Handler& otherwise) {
  for (const Reaction& reaction : reactions) {
    if (call.follows(reaction.variants)) return reaction.handler(call);
  }
  return otherwise(call);
}

bool isSignallingConnection(Call call) {
  return call->dChnlCall && usesQsigFacilities(call.interface);
}

bool isBarredTerminal(Call call) {
  constexpr VariantSet kBarsUninitialisedTerminals{2};
  return call.follows(kBarsUninitialisedTerminals) && call.link.awaitsEndpoint();
}

bool mayRepeat(Call call, U8 seen) {
  return seen == 0 || call.interface.intfType == InIntfType::Symmetric;
}

// `seen` changes only when the message is accepted. It is set to 1 rather than incremented, so
// endless repeats on a symmetric interface cannot overflow it.
bool countRepetition(Call call, U8& seen) {
  if (!mayRepeat(call, seen)) return false;
  seen = 1;
  return true;
}

Result ignoreEvent(Call /*call*/) { return kOk; }

// The cause is written into the call itself, with the message type as its diagnostic, and not into
// a temporary.
Result reportMessageType(Call call) {
  return inGenStaMsg(call, setCause(call->cause, QVL_CAUSE_MESSAGE_INCOMPATIBLE_OR_UNKNOWN,
                                    call.received().type()));
}

Result reportWrongState(Call call) { return inGenStaMsg(call, QVL_CAUSE_WRONG_CALL_STATE); }

// RELEASE COMPLETE ends the call at once, so that call control would never hear of it later.
Result clearTowardsPeer(Call call) {
  IeCause& cause = setCause(call->cause, QVL_CAUSE_WRONG_CALL_STATE);
  return call.interface.relOpt ? inGenRelLw(call, cause) : inGenRelUpClw(call, cause);
}

// Without relOpt this matches clearTowardsPeer. The two differ with it: here call control hears at
// once, there when the call has ended.
Result clearWithNotice(Call call) {
  if (call.interface.relOpt) return clearBothWays(call);
  return inGenRelUpClw(call, QVL_CAUSE_WRONG_CALL_STATE);
}

Result clearBothWays(Call call) { return inGenRelUpLw(call, QVL_CAUSE_WRONG_CALL_STATE); }

Result refuseForVariant(Call call, S32 code, const char* text) {
  logFault(code, call.swtch(), text);
  return inNetMSGINV(call);
}

}  // namespace qvl
