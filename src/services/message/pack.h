// Integers on a message: packed onto its front, least significant octet first, and unpacked from
// there. A failure is logged and leaves the message as it was; a failed unpacker stores 0.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"

namespace qvl {

Result SPkS8(S8 value, Buffer* mBuf);
Result SPkU8(U8 value, Buffer* mBuf);
Result SPkS16(S16 value, Buffer* mBuf);
Result SPkU16(U16 value, Buffer* mBuf);
Result SPkS32(S32 value, Buffer* mBuf);
Result SPkU32(U32 value, Buffer* mBuf);

Result SUnpkS8(S8* value, Buffer* mBuf);
Result SUnpkU8(U8* value, Buffer* mBuf);
Result SUnpkS16(S16* value, Buffer* mBuf);
Result SUnpkU16(U16* value, Buffer* mBuf);
Result SUnpkS32(S32* value, Buffer* mBuf);
Result SUnpkU32(U32* value, Buffer* mBuf);

}  // namespace qvl
