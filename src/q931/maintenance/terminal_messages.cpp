#include "q931/maintenance/terminal_messages.h"

#include <algorithm>
#include <array>

#include "q931/core/call_references.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/sending.h"
#include "q931/core/timers.h"
#include "q931/maintenance/terminal_management.h"

namespace qvl {
namespace {

IeCs6Id7A mimOf(MimClass opClass, MimKind kind, U8 operation) {
  IeCs6Id7A mim{};
  include(mim);
  set(mim.checkOctet, kMimCheckOctet);
  set(mim.secondOctet, kMimSecondOctet);
  set(mim.opClass, raw(opClass));
  set(mim.msgKind, raw(kind));
  set(mim.operation, operation);
  return mim;
}

IeCs6Id7A mimOf(MimClass opClass, MimKind kind, MimOperation operation) {
  return mimOf(opClass, kind, raw(operation));
}

IeCs6Id7A with(IeCs6Id7A mim, MimParameter parameter, std::span<const U8> value) {
  set(mim.paramId, raw(parameter));
  setOctets(mim.paramVal, value.first(std::min(value.size(), kLongestMimParameter)));
  set(mim.paramLen, mim.paramVal.len);
  return mim;
}

Result sendMim(InCb& link, const IeCs6Id7A& mim, bool crFlag) {
  Pdu pdu = emptyPdu(Msg::Mim);
  IeShift& shift = pdu.body.mim.shiftCs6;
  include(shift);
  set(shift.codeSet, QVL_CODESET_NETWORK);
  set(shift.nonLocking, QVL_SHIFT_LOCKING);
  pdu.body.mim.cs6Id7A = mim;
  return send(link, globalHeader(link, Msg::Mim, crFlag), pdu, kMfNoClass);
}

Result request(InCb& link, const IeCs6Id7A& mim) { return sendMim(link, mim, false); }
Result answer(InCb& link, const IeCs6Id7A& mim) { return sendMim(link, mim, !link.gcrFlag); }

Result answerWithIdentifiers(InCb& link, MimKind kind, U8 usid, U8 tid) {
  return answer(link, with(mimOf(MimClass::Assignment, kind, MimOperation::Initialise),
                           MimParameter::Identifiers, std::array{usid, tid}));
}

// The channel that a call report names: the D channel, the call's first channel, or none.
U8 reportedChannel(const InNtc& call) {
  constexpr U8 kDChannel = 0x04;
  constexpr U8 kNoChannel = 0;
  if (call.dChnlCall) return kDChannel;
  const InChnAllocTbl& held = call.heldChannels();
  return held.empty() ? kNoChannel : held.chnl[0];
}

Result reportCall(Call call, MimKind kind) {
  constexpr U8 kStateTag = 0x89;
  constexpr U8 kChannelTag = 0x8A;
  constexpr U8 kCesTag = 0x8B;
  constexpr U8 kExclusive = 0x10;

  const U8 crLen = call.interface.crLen;
  const U8 channel = kBit8 | (call->prefExc ? kExclusive : 0) | reportedChannel(call);
  // clang-format off
  std::array<U8, 13> octets{crLen, static_cast<U8>(call->callRef >> 8), static_cast<U8>(call->callRef),
                            kStateTag,   1, raw(call->state),
                            kChannelTag, 1, channel,
                            kCesTag,     2, 0, call.link.ces};
  // clang-format on
  std::span<U8> report = octets;
  if (crLen == QVL_Q931_CALL_REF_BASIC_RATE) {
    report = report.subspan(1);
    report[0] = crLen;  // in place of the reference's high octet
  }
  return answer(call.link, with(mimOf(MimClass::CallQuery, kind, MimOperation::ReportCalls),
                                MimParameter::CallReport, report));
}

}  // namespace

U8 serviceStatusOf(const InCb& link) {
  return link.termRdy == InBriSrvState::InService ? QVL_CHANGE_STATUS_IN_SERVICE
                                                  : QVL_CHANGE_STATUS_OUT_OF_SERVICE;
}

// The terminal offers its SPID; the network asks for it. A terminal without a SPID asks as the
// network does, since the parameter cannot be empty.
Result inGenMimInitReq(InCb& link) {
  // A deleted link stays for its calls alone: nothing starts an initialisation on it.
  if (!link.interface->mimInit || link.delPend) return kOk;
  inStartCbTmr(LinkTimer::TSpid, link);
  link.epState = InEpState::SpidSent;
  return repeatMimInitReq(link);
}

Result repeatMimInitReq(InCb& link) {
  IeCs6Id7A mim = mimOf(MimClass::Management, MimKind::Request, MimOperation::Initialise);
  if (link.interface->intfType == InIntfType::User && link.spid.len != 0) {
    mim = with(mim, MimParameter::Spid, octetsOf(link.spid));
  }
  return request(link, mim);
}

Result inGenMimSrvMsg(InCb& link, U8 status) {
  return request(link, with(mimOf(MimClass::Management, MimKind::Invoke, MimOperation::Service),
                            MimParameter::ServiceStatus, std::array{status}));
}

Result inGenMimRej(InCb& link, MimRejection reason) {
  return answer(link, mimOf(MimClass::Reject, MimKind::Reject, raw(reason)));
}

Result rejectUndecodableMim(InCb& link) { return inGenMimRej(link, MimRejection::Malformed); }

Result inGenMimErr(InCb& link, U8 error, const IeCs6Id7A& received) {
  return answer(link,
                with(mimOf(MimClass{received.opClass.val}, MimKind::Error, received.operation.val),
                     MimParameter::ErrorCode, std::array{error}));
}

Result inGenMimSrvRes(InCb& link) {
  return answer(link, with(mimOf(MimClass::Management, MimKind::FinalResult, MimOperation::Service),
                           MimParameter::ServiceStatus, std::array{serviceStatusOf(link)}));
}

Result inGenMimAssign(InCb& link) {
  if (!link.interface->mimInit || !link.isNetwork()) return kOk;
  return answerWithIdentifiers(link, MimKind::Invoke, link.mimAsgn1, link.mimAsgn2);
}

Result inGenMimAckUsid(InCb& link) {
  if (!link.interface->mimInit || link.isNetwork()) return kOk;
  return answerWithIdentifiers(link, MimKind::FinalResult, link.epId2, link.epId1);
}

// One message for each call, or one without a parameter.
Result inGenMimCRVRes(InCb& link) {
  if (link.nmbCr == 0) {
    return answer(link,
                  mimOf(MimClass::CallQuery, MimKind::FinalResult, MimOperation::ReportCalls));
  }
  forEachCall(link, [](Call call) {
    reportCall(call,
               call->callRefEnt.next != nullptr ? MimKind::PartialResult : MimKind::FinalResult);
  });
  return kOk;
}

}  // namespace qvl
