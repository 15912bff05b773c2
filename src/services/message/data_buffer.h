// Data buffers: taking and releasing them, handing them into and out of a message, and working on
// their octets in place.
#pragma once

#include "services/message/message.h"

namespace qvl {

// An empty buffer with room for at least the pool's size, or the given one.
Result SGetDBuf(Region region, Pool pool, Buffer** dBuf);
Result ssGetDBufOfSize(Region region, U32 size, Buffer** dBuf);
// Releases one reference; the data area goes with the last.
Result SPutDBuf(Region region, Pool pool, Buffer* dBuf);

// These three pass the buffer to the message, unless it is empty: then the caller keeps it.
// SUpdMsg first declares that the buffer holds length octets from its rptr on.
Result SUpdMsg(Buffer* mBuf, Buffer* dBuf, S16 length);
Result SAddDBufPst(Buffer* mBuf, Buffer* dBuf);
Result SAddDBufPre(Buffer* mBuf, Buffer* dBuf);
// These two pass the buffer to the caller.
Result SRemDBufPre(Buffer* mBuf, Buffer** dBuf);
Result SRemDBufPst(Buffer* mBuf, Buffer** dBuf);

// The walk over a message's data buffers; kNothingThere at its end.
Result SInitNxtDBuf(Buffer* mBuf);
Result SGetNxtDBuf(Buffer* mBuf, Buffer** dBuf);
Result SChkNxtDBuf(const Buffer* mBuf);

// The room of an unshared buffer, from pad octets behind its data on.
Result SGetDataRx(Buffer* dBuf, S16 pad, U8** data, S16* length);
// The buffer's octets.
Result SGetDataTx(Buffer* dBuf, U8** data, S16* length);

// Move the octets of an unshared buffer so that they begin at an aligned address.
Result SAlignDBufEven(Buffer* dBuf);
Result SAlignDBuf(Buffer* dBuf, U32 alignment);

}  // namespace qvl
