// The layers' reports that the host takes from the stack manager.
#include "interfaces/manager_reports.h"

namespace qvl {

constinit ManagerReports managerReports{};

}  // namespace qvl
