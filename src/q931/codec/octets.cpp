// Between a flat message and a message buffer.
#include "q931/codec/octets.h"

#include "services/message/bytes.h"

namespace qvl {

MfOctets::MfOctets(const Buffer* mBuf) { size_ = copyOctets(mBuf, octets_); }

bool MfOctets::appendTo(Buffer* mBuf) const { return appendOctets(mBuf, view()) == kOk; }

}  // namespace qvl
