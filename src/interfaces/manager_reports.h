// The layers' reports that the host takes from the stack manager.
#pragma once

#include "qvl_isdn/post.h"

namespace qvl {

// The stack manager's thread hands an alarm or a trace to the host's callback and does nothing
// else with it, so one for a callback that the host left empty is not posted to it: the post would
// wake that thread for nothing. Set once, by qvl_isdn_init before it starts the stack's threads (a
// null table leaves every slot empty); services started without qvl_isdn_init post every report.
struct ManagerReports {
  bool q921Alarms = true;
  bool q931Alarms = true;
  bool q921Traces = true;
  bool q931Traces = true;
};
extern ManagerReports managerReports;

// Whether a report for `post` would reach the stack manager only to be dropped there.
inline bool nobodyTakes(const Pst& post, bool hostTakes) {
  return !hostTakes && post.dstEnt == ENT_SM;
}

// The reports that the stack manager drops whatever the host: Q.931's accounting records and
// Q.921's XID reports, for which the host has no callback.
inline bool nobodyEverTakes(const Pst& post) { return nobodyTakes(post, false); }

}  // namespace qvl
