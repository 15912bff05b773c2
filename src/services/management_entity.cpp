// The system services as a task of their own.
#include "services/management_entity.h"

#include "services/error_log.h"
#include "services/message/message.h"
#include "services/system.h"

namespace qvl {

Result nsActvTsk(Pst* pst, Buffer* mBuf) {
  constexpr U8 kHighestRoute = 2;
  const Message message(mBuf);
  if (pst->prior > QVL_PRIORITY_3) {
    return nsLogError(ERRCLS_INT_PAR, 257, pst->prior, "Invalid Priority");
  }
  if (pst->route > kHighestRoute) {
    return nsLogError(ERRCLS_INT_PAR, 258, pst->route, "Invalid Route");
  }
  nsLogError(ERRCLS_DEBUG, 259, 0, "Invalid event");
  SExitTsk();
  return kFailed;
}

}  // namespace qvl
