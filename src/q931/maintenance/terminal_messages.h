// The management information messages: their values, and the sending of each.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

constexpr U8 kMimCheckOctet = 3;
constexpr U8 kMimSecondOctet = 0;

enum class MimClass : U8 { Reject = 0, Management = 1, CallQuery = 2, Assignment = 3 };

enum class MimKind : U8 {
  Request = 0,
  Invoke = 1,
  FinalResult = 2,
  PartialResult = 3,  // more follow
  Error = 4,
  Reject = 5,
};

enum class MimOperation : U8 { Initialise = 1, Service = 2, ReportCalls = 4 };

enum class MimParameter : U8 {
  Spid = 1,
  Identifiers = 2,  // the USID, then the terminal identifier
  CallReport = 8,
  ServiceStatus = 17,
  ErrorCode = 112,
};

enum class MimRejection : U8 { Malformed = 1, Unexpected = 2, BadSecondOctet = 3 };

constexpr U8 kMimInvalidValue = 18;  // an error code

// The QVL_CHANGE_STATUS_* that the terminal's service state amounts to.
U8 serviceStatusOf(const InCb& link);

// Requests. (inGenMimInitReq is one too.)
Result inGenMimSrvMsg(InCb& link, U8 status);
// The initialisation request once more, while the one sent is still supervised: neither TSPID nor
// its count starts again.
Result repeatMimInitReq(InCb& link);

// Answers.
Result inGenMimRej(InCb& link, MimRejection reason);
Result inGenMimErr(InCb& link, U8 error, const IeCs6Id7A& received);
Result inGenMimSrvRes(InCb& link);
Result inGenMimAssign(InCb& link);
Result inGenMimAckUsid(InCb& link);
Result inGenMimCRVRes(InCb& link);

}  // namespace qvl
