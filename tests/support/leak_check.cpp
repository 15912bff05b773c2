// Compares the region's free memory with a baseline.
#include "support/leak_check.h"

#include "qvl_isdn/services.h"

namespace qvl::test {

U32 freeRegionOctets() {
  U32 octets = 0;
  SRegInfoShow(QVL_REGION_DEFAULT, &octets);
  return octets;
}

}  // namespace qvl::test
