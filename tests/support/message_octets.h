// Messages made from and turned into octets.
#pragma once

#include <cstdlib>

#include "services/message/bytes.h"
#include "support/hex.h"

namespace qvl::test {

// A failed allocation or append ends the process, so a caller never gets a null or half-filled
// message and need not check for one.
inline Message messageOf(std::span<const U8> octets) {
  Message message = Message::create(kDefaultRegion, QVL_POOL_128);
  if (!message || appendOctets(message.get(), octets) != kOk) std::abort();
  return message;
}

inline Octets octetsOf(const Buffer* mBuf) {
  Octets octets(messageLength(mBuf));
  copyOctets(mBuf, octets);
  return octets;
}

}  // namespace qvl::test
