// Start-up and shut-down of the system services.
#include "services/system.h"

#include "services/error_log.h"
#include "services/management_entity.h"
#include "services/memory/region_table.h"
#include "services/options.h"
#include "services/stack_lock.h"
#include "services/task/task.h"
#include "services/task/task_table.h"
#include "services/timer/timer_table.h"

namespace qvl {
namespace {

// Brings the services up in order of dependence and takes them down again. nsMain stores the
// parsed options, then SInit sets up the region, the task and timer tables, the timer thread and
// the management task, and ends with tst. SDeInit ends the threads first and closes the tables
// after them.
constexpr U8 kManagementTaskPriority = 1;

Options options;

Result failStart(const char* text) {
  SPrint(text);
  return kFailed;
}

// The id is 0 until nsInitMgmt replaces it with the one from the options, late in SInit.
void ssdInitGen() { SSetProcId(0); }

Result nsInitMgmt() {
  SSetProcId(options.procId);
  if (SRegOvraActv(ENT_NS, 0, TSK_NORMAL, kManagementTaskPriority, nsActvTsk) == kOk) return kOk;
  return nsLogError(ERRCLS_DEBUG, 15, 0, "Could not register SS activation function");
}

}  // namespace

S32 nsMain(S32 argc, char** argv) {
  // Without arguments the options stay as they are.
  if (argc > 0) options = nsParseOpts({argv, static_cast<std::size_t>(argc)});
  SInit();
  return 0;
}

Result SInit() {
  ssdInitGen();
  seedRandom();
  StackLock::separateLayers();
  if (initRegionTable() != kOk) {
    return failStart("\n SInit(): Could not initialize the region Table Semaphore \n");
  }
  if (nsInitRegions() != kOk) {
    // Undone by hand: SDeInit would also close the task and timer tables, which are not set up
    // yet.
    closeRegionTable();
    return failStart("\n SInit(): Memory initialization failed \n");
  }
  nsInitTsk();
  initTimerTable();
  if (nsInitTmr() != kOk) {
    SDeInit();
    return failStart("\n SInit(): Could not initialize the timer \n");
  }
  if (nsInitMgmt() != kOk) {
    return failStart("\n SInit(): Could not initialize the Logging streams \n");
  }
  if (tst() == kOk) return kOk;
  SDeInit();
  return kFailed;
}

Result SDeInit() {
  // An ending thread still takes the locks below, and its code must be there until it has ended.
  endTimerThread();
  endSystemTasks();

  closeTimerTable();
  if (closeTaskTables() != kOk) {
    return ssLogError(ERRCLS_DEBUG, 14, 0, "Could not destroy the Semaphore");
  }
  if (closeRegionTable() != kOk) {
    return ssLogError(ERRCLS_DEBUG, 15, 0, "Could not destroy the Semaphore");
  }
  return kOk;
}

}  // namespace qvl
