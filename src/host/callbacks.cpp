// The library's copy of the host's callback table.
#include "host/callbacks.h"

#include <cstddef>

#include "interfaces/host_log.h"
#include "interfaces/manager_reports.h"
#include "platform/types.h"

namespace qvl {

static_assert(sizeof(qvl_isdn_callbacks) == 216);
static_assert(sizeof(qvl_l1_frame) == 308 && offsetof(qvl_l1_frame, len) == 300);
static_assert(sizeof(qvl_l1_cntrl) == 8 && offsetof(qvl_l1_cntrl, value) == 4);
static_assert(sizeof(qvl_l1_event) == 4);

constinit HostCallbacks hostCallbacks{};

namespace {

template <typename... Args>
void fillIfNull(void (*&slot)(Args...)) {
  if (slot == nullptr) slot = [](Args...) {};
}

// A line that the host does not drive can do nothing that is asked of it.
template <typename Record>
void fillIfNull(S16 (*&slot)(U16, Record*)) {
  if (slot == nullptr) slot = [](U16, Record*) { return kFailed; };
}

template <typename... Slots>
void fillNullSlots(Slots&... slots) {
  (fillIfNull(slots), ...);
}

}  // namespace

void adoptCallbacks(const qvl_isdn_callbacks& table) {
  hostLog = {table.log_msg, table.critical_error};
  managerReports = {.q921Alarms = table.q921_sta_ind != nullptr,
                    .q931Alarms = table.q931_sta_ind != nullptr,
                    .q921Traces = table.q921_trc_ind != nullptr,
                    .q931Traces = table.q931_trc_ind != nullptr};

  qvl_isdn_callbacks& cb = static_cast<qvl_isdn_callbacks&>(hostCallbacks) = table;
  fillNullSlots(cb.cc_con_ind, cb.cc_con_cfm, cb.cc_cnst_ind, cb.cc_disc_ind, cb.cc_rel_ind,
                cb.cc_dat_ind, cb.cc_sshl_ind, cb.cc_sshl_cfm, cb.cc_rmrt_ind, cb.cc_rmrt_cfm,
                cb.cc_flc_ind, cb.cc_fac_ind, cb.cc_sta_cfm, cb.cc_srv_ind, cb.cc_srv_cfm,
                cb.cc_rst_cfm, cb.cc_rst_ind, cb.phy_sta_ind, cb.q921_sta_ind, cb.q921_trc_ind,
                cb.q931_sta_ind, cb.q931_trc_ind, cb.cc_sta_ind, cb.phy_data_req, cb.phy_cntrl);
}

}  // namespace qvl
