// The frame and the confirm of the physical layer, for LAPD's own activation.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/buffer.h"
#include "qvl_isdn/post.h"

namespace qvl::lapd {

// LdLiMacDatInd and LdLiMacDatCfm without their entry guard, for a caller that holds one: the
// activation takes the stack lock once for each message, not again for the frame it carries.
Result frameReceived(Pst* pst, S16 suId, Buffer* mBuf);
Result frameConfirmed(Pst* pst, S16 suId, Buffer* mBuf, S16 status, U16 frmCnt);

}  // namespace qvl::lapd
