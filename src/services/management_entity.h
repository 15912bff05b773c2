// The system services as a task of their own, entity 1.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/post.h"

namespace qvl {

// The activation function. It accepts nothing: every message is reported and released.
Result nsActvTsk(Pst* pst, Buffer* mBuf);

}  // namespace qvl
