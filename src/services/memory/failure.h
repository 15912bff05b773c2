// The reports of the memory and message services, one for each error class. Each returns kFailed,
// and is marked cold so that the checks cost the hot paths next to nothing.
#pragma once

#include <source_location>

#include "services/error_log.h"

namespace qvl {

[[gnu::cold]] inline Result badArgument(
    S32 code, const char* text, S32 value = 0,
    std::source_location where = std::source_location::current()) {
  return ssLogError(ERRCLS_INT_PAR, code, value, text, where);
}

[[gnu::cold]] inline Result internalError(
    S32 code, const char* text, S32 value = 0,
    std::source_location where = std::source_location::current()) {
  return ssLogError(ERRCLS_DEBUG, code, value, text, where);
}

[[gnu::cold]] inline Result resourceError(
    S32 code, const char* text, S32 value = 0,
    std::source_location where = std::source_location::current()) {
  return ssLogError(ERRCLS_ADD_RES, code, value, text, where);
}

}  // namespace qvl
