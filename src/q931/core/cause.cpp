#include "q931/core/cause.h"

namespace qvl {
namespace {

constexpr VariantSet kReportsInvalidMessageAsMissingElement{19};
constexpr VariantSet kReportsMissingChannelAsUnavailable{18};

}  // namespace

void setTimerDiagnostic(IeCause& cause, std::string_view number) {
  setOctets(cause.dgnVal, {reinterpret_cast<const U8*>(number.data()), number.size()});
}

IeCause plainCause(U8 location, U8 value) {
  IeCause cause{};
  set(cause.location, location);
  set(cause.codingStd, QVL_CODING_ITU);
  return setCause(cause, value);
}

U8 missingChannelCause(U8 variant) {
  return kReportsMissingChannelAsUnavailable.has(variant) ? QVL_CAUSE_REQUESTED_CHANNEL_UNAVAILABLE
                                                          : QVL_CAUSE_CHANNEL_DOES_NOT_EXIST;
}

Result inSetCause(const InCb& link, IeCause& cause, U8 value, U8 dgnLen, U8 dgnOctet) {
  mfFillElmt(cause, MfMode::Defaults, link.swtch);
  setCause(cause, value);
  if (dgnLen != 0) {
    setOctet(cause.dgnVal, dgnOctet);
    cause.dgnVal.len = dgnLen;
  }
  return kFailed;  // so that a refusal can return it
}

void inGetErrCause(const MfCb& codec, IeCause& cause) {
  const MfCauseDgn& error = codec.err[0].mfCauseDgn;
  mfFillElmt(cause, MfMode::Defaults, codec.swtch);
  setCause(cause, error.causeVal.val, error.dgnVal.val[0]);

  switch (error.causeVal.val) {
    case QVL_CAUSE_INVALID_MESSAGE:
      omit(cause.dgnVal);
      if (kReportsInvalidMessageAsMissingElement.has(codec.swtch)) {
        setCause(cause, QVL_CAUSE_MANDATORY_IE_MISSING);
      }
      break;
    case QVL_CAUSE_MANDATORY_IE_MISSING:
    case QVL_CAUSE_MESSAGE_TYPE_UNKNOWN:
    case QVL_CAUSE_IE_UNKNOWN:
    case QVL_CAUSE_INVALID_IE_CONTENTS: break;
    default: setCause(cause, QVL_CAUSE_PROTOCOL_ERROR);
  }
}

}  // namespace qvl
