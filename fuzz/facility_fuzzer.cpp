// Retrieves a caller's name from any Facility contents; a name found must survive a round trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qvl_isdn/facility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT8_MAX) return -1;
  char name[QVL_CALLER_NAME_MAX + 1];
  if (qvl_isdn_retrieve_facility_caller_name(data, size, name) != QVL_CALLER_NAME_OK) return 0;
  if (name[0] == '\0') return 0;

  uint8_t contents[QVL_CALLER_NAME_FACILITY_MAX];
  uint8_t length = 0;
  char again[QVL_CALLER_NAME_MAX + 1];
  if (qvl_isdn_encode_facility_caller_name(name, contents, &length) != QVL_CALLER_NAME_OK ||
      qvl_isdn_retrieve_facility_caller_name(contents, length, again) != QVL_CALLER_NAME_OK ||
      std::strcmp(name, again) != 0) {
    std::abort();
  }
  return 0;
}
