// The layers' alarms that the host takes from the stack manager.
#pragma once

#include "qvl_isdn/post.h"

namespace qvl {

// The stack manager's thread hands an alarm to the host's callback and does nothing else with it,
// so an alarm for a callback that the host left empty is not posted to it: the post would wake
// that thread for nothing. Set once, by qvl_isdn_init before it starts the stack's threads (a null
// table leaves every slot empty); services started without qvl_isdn_init post every alarm.
struct ManagerReports {
  bool q921Alarms = true;
  bool q931Alarms = true;
};
extern ManagerReports managerReports;

// Whether an alarm for `post` would reach the stack manager only to be dropped there.
inline bool nobodyTakes(const Pst& post, bool hostTakes) {
  return !hostTakes && post.dstEnt == ENT_SM;
}

}  // namespace qvl
