// The steps that several of the network side's cells share.
#pragma once

#include <source_location>

#include "q931/core/call_block.h"

namespace qvl {

// Variant 6 has no SETUP ACKNOWLEDGE: the network side neither sends nor takes one.
constexpr VariantSet kDoesNotKnowSetupAck{6};

// The code and text of an error block, and the place that gives rise to it.
struct Fault {
  Fault(S32 errCode, const char* errText,
        std::source_location place = std::source_location::current())
      : code(errCode), text(errText), where(place) {}

  S32 code;
  const char* text;
  std::source_location where;
};

// Logs that the variant has no procedure for the message or for the request. Both return kFailed.
Result logUnservedMessage(Call call, Fault fault);
Result logUnservedRequest(Call call, Fault fault);
// These also give the answer to an event that does not fit the call's state.
Result refuseUnservedMessage(Call call, Fault fault);
Result refuseUnservedRequest(Call call, Fault fault);

// The message comes from a terminal that has not answered the offer, and so is in Call Present.
Result refuseBeforeAnswer(Call call);

// Notes a terminal's answer to a broadcast offer. False if the call itself is not to act on it.
bool takeTerminalAnswer(Call call);

// The Channel identification of the received answer; if it has none, that of the call's channels.
IeChnlId& answeredOrOwnChannel(Call call);
inline IeChnlId& answeredChannel(Call call) { return *call.received().find<IeChnlId>(); }

}  // namespace qvl
