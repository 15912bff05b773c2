// Posting a packed primitive to the queue of the task it is for.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/services.h"

namespace qvl {

static_assert(sizeof(Pst) == 16);

// Takes the message, and frees it when the post is refused. Any thread may post.
Result SPostTsk(const Pst* pst, Buffer* mBuf);

// Sees every post to a task, on the posting thread, and may change the copy in `pst`. Anything but
// kOk keeps the message with the callback. It must not change a task.
using PostCallback = Result (*)(Pst* pst, Buffer* mBuf);

Result SRegCbTsk(U8 ent, U8 inst, PostCallback callback);

}  // namespace qvl
