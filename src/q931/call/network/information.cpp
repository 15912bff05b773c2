// INFORMATION from the user.
#include "q931/call/common_handlers.h"
#include "q931/call/network/handlers.h"
#include "q931/call/network/steps.h"
#include "q931/call/offering.h"
#include "q931/call/verbs.h"
#include "q931/core/calls.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"

namespace qvl {
namespace {

constexpr VariantSet kTakesOverlapDigits{1, 2, 5, 14};
constexpr VariantSet kEndsDialToneAtFirstDigit{2, 5};
constexpr VariantSet kTakesInformationInCall{1, 8, 14};
constexpr VariantSet kRefusesInformationOfNewTerminal{1, 14};
constexpr VariantSet kTakesInformationWhileDisconnecting{1, 14};

Result ignoreUnservedMessage(Call call, Fault fault) {
  logUnservedMessage(call, fault);
  return inIgnEvntAlarm(call);
}

void echoWithTonesOff(Call call) {
  call->infoEchoed = true;
  Pdu echo = pduFrom(Msg::Information, call.received().source(), call.swtch());
  echo.body.information.signal = signalOf(QVL_SIGNAL_TONES_OFF);
  sendUncounted(call, echo);
}

}  // namespace

// INFORMATION for a call that does not exist: call control hears of it, but no call comes of it.
Result inNetE19S00(Call call) {
  if (indicateStrayInformation(call, 14599, "inNetE19S00() failed, unable to access TSAP.")) {
    inNetMSGINV(call);
  }
  return call->state == CallState::Null ? inRelCalRef(call) : kOk;
}

// INFORMATION in Overlap Sending: more digits.
Result inNetE19S02(Call call) {
  if (!call.follows(kTakesOverlapDigits)) {
    return ignoreUnservedMessage(
        call, {14606, "inNetE19S02() failed, invalid message received, dropping data"});
  }
  stopEvery(call, CallTimer::T302);
  if (call.follows(kEndsDialToneAtFirstDigit) && !call->infoEchoed) echoWithTonesOff(call);
  if (!call.interface.fixTSap) return kOk;
  start(call, CallTimer::T302);
  return indicateInformation(call);
}

// INFORMATION during a call.
Result inNetE19SND(Call call) {
  if (!call.follows(kTakesInformationInCall)) {
    return ignoreUnservedMessage(call, {14601, "inNetE19SND() failed, invalid message."});
  }
  if (call.follows(kRefusesInformationOfNewTerminal) && isAnsweredOffer(call)) {
    return refuseBeforeAnswer(call);
  }
  return indicateInformation(call);
}

// INFORMATION that has crossed our DISCONNECT.
Result inNetE19S12(Call call) {
  return call.follows(kTakesInformationWhileDisconnecting) ? indicateInformation(call)
                                                           : inIgnEvntAlarm(call);
}

// INFORMATION in a state that no procedure enters.
Result inNetE19S24(Call /*call*/) { return kOk; }

}  // namespace qvl
