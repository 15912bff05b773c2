// The system services' side of their management interface.
#include <algorithm>
#include <array>
#include <bit>
#include <mutex>
#include <span>

#include "interfaces/lns/lns.h"
#include "platform/immortal.h"
#include "services/error_log.h"
#include "services/memory/region_table.h"
#include "services/task/task_statistics.h"

namespace qvl {
namespace {

constexpr U8 kSelectorDirect = 1;

// Where unsolicited status is to go. The system services raise none.
struct AlarmSetting {
  std::mutex mutex;
  bool enabled = false;
  Pst pst{};
};

Immortal<AlarmSetting> alarms;

Result fail(S32 code, const char* text, S32 value = 0,
            std::source_location where = std::source_location::current()) {
  return nsLogError(ERRCLS_DEBUG, code, value, text, where);
}

Pst replyTo(const Pst& request) {
  return {.dstProcId = request.srcProcId,
          .srcProcId = request.dstProcId,
          .dstEnt = request.srcEnt,
          .dstInst = request.srcInst,
          .srcEnt = ENT_NS,
          .prior = request.prior,
          .route = request.route,
          .selector = kSelectorDirect};
}

Result readPool(const ElmntId& id, std::span<U32> values, S32 closedCode) {
  const GuardedWrite writer(regionTable.lock);
  if (!writer) return fail(closedCode, "Could not lock region table");
  const auto region = static_cast<U16>(id.inst1);
  const auto pool = static_cast<U16>(id.inst2);
  if (region >= kMaxRegions || pool >= kMaxPools || !regionTable.entries[region].used) {
    return kFailed;
  }
  const SsPoolEntry& entry = regionTable.entries[region].pools[pool];
  std::ranges::fill(values, 0);
  values[0] = raw(entry.type);
  values[1] = entry.size;
  return kOk;
}

Result readQueueLength(NsMngmt& rec) {
  const Result result = ssCountQueued(rec.hdr.elmId.inst1, rec.body.queued);
  if (result == kFailed) return fail(39, "Could not lock system task table");
  return result == kOk ? kOk : kFailed;
}

Result readInstances(NsMngmt& rec) {
  U32 instances = 0;
  if (ssCountInstances(rec.hdr.elmId.inst1, instances) == kFailed) {
    return fail(40, "Could not lock OVRA task table");
  }
  if (instances == 0) return fail(41, "Invalid Entity Id Passed");
  rec.body.entity = {static_cast<S16>(instances), QVL_INST_MAX + 1};
  return kOk;
}

Result readStatus(NsMngmt& rec) {
  switch (elementOf(rec)) {
    case NsElement::SystemId: return nsGetSysId(&rec.body.sysId);
    case NsElement::DynamicPool: return readPool(rec.hdr.elmId, rec.body.dynamicPool, 38);
    case NsElement::StaticPool: return readPool(rec.hdr.elmId, rec.body.staticPool, 37);
    case NsElement::TaskQueue: return readQueueLength(rec);
    case NsElement::Entity: return readInstances(rec);
    default: return fail(42, "Value Wrong", rec.hdr.elmId.elmnt);
  }
}

template <typename Counters, std::size_t kCount>
Result readCounters(S16 tskId, bool reset, S32 (&values)[kCount], S32 closedCode, S32 unusedCode) {
  Counters counters{};
  const Result result = ssReadCounters(tskId, reset, counters);
  if (result == kFailed) return fail(closedCode, "Could not lock system task table");
  if (result != kOk) return fail(unusedCode, "Wrong System task Id");
  std::ranges::copy(std::bit_cast<std::array<S32, kCount>>(counters), values);
  return kOk;
}

Result readActivations(NsMngmt& rec, bool reset) {
  const ElmntId& id = rec.hdr.elmId;
  U32 activations = 0;
  const Result result = ssCountActivations(id.inst1, id.inst2, reset, activations);
  if (result == kFailed) return fail(51, "Could not lock OVRA task table");
  if (result != kOk) return fail(52, "Wrong Value", id.inst1);
  rec.body.activations = static_cast<S32>(activations);
  return kOk;
}

Result readStatistics(NsMngmt& rec, bool reset) {
  const S16 tskId = rec.hdr.elmId.inst1;
  switch (elementOf(rec)) {
    case NsElement::Dispatcher:
      return readCounters<DispatchCounters>(tskId, reset, rec.body.dispatcher, 45, 47);
    case NsElement::TaskQueue:
      return readCounters<QueueCounters>(tskId, reset, rec.body.taskQueue, 48, 50);
    case NsElement::Entity: return readActivations(rec, reset);
    default: return fail(53, "Wrong Value", rec.hdr.elmId.elmnt);
  }
}

void switchAlarms(const Pst& request, const NsControl& control) {
  const bool enable = control.action == QVL_ACTION_ENABLE;
  if (control.subAction != QVL_SUBACTION_ALARMS) {
    fail(enable ? 55 : 56, "Wrong Sub Action", control.subAction);
    return;
  }
  const std::scoped_lock guard(alarms->mutex);
  alarms->enabled = enable;
  if (!enable) return;
  alarms->pst = {.dstProcId = control.pst.dstProcId,
                 .srcProcId = request.srcProcId,
                 .dstEnt = control.pst.dstEnt,
                 .dstInst = control.pst.dstInst,
                 .srcEnt = ENT_NS,
                 .prior = control.pst.prior,
                 .region = control.pst.region,
                 .pool = control.pst.pool,
                 .selector = control.pst.selector};
}

// Calls the receiver that the post's selector chooses; its result is not passed on.
template <typename Receiver, typename... Args>
Result send(std::array<Receiver*, 2> receivers, S32 code, const char* text, Pst* pst,
            Args... args) {
  if (pst == nullptr || pst->selector >= receivers.size()) {
    return nsLogError(ERRCLS_INT_PAR, code, 0, text);
  }
  receivers[pst->selector](pst, args...);
  return kOk;
}

Result reportNoCoupling(S32 code, const char* text) {
  fail(code, text);
  return kOk;
}

}  // namespace

Result nsGetSysId(SystemId* id) {
  *id = {.mVer = 3, .mRev = 1, .bVer = 0, .bRev = 4, .ptNmb = "QVL-SS"};
  return kOk;
}

Result NsMiLnsStaReq(Pst* pst, NsMngmt* rec) {
  SGetDateTime(&rec->dt);
  if (readStatus(*rec) != kOk) return kFailed;
  Pst reply = replyTo(*pst);
  return NsMiLnsStaCfm(&reply, rec);
}

Result NsMiLnsStsReq(Pst* pst, S16 action, NsMngmt* rec) {
  if (action > kNsKeepCounters) return nsLogError(ERRCLS_INT_PAR, 43, action, "Wrong Value");
  SGetDateTime(&rec->dt);
  if (readStatistics(*rec, action == kNsResetCounters) != kOk) return kFailed;
  Pst reply = replyTo(*pst);
  return NsMiLnsStsCfm(&reply, action, rec);
}

Result NsMiLnsCntrlReq(Pst* pst, NsMngmt* rec) {
  if (rec->hdr.msgType != QVL_MNGMT_CONTROL) {
    return nsLogError(ERRCLS_INT_PAR, 54, 0, "Wrong Msg Type");
  }
  const NsControl& control = rec->body.cntrl;
  if (rec->hdr.elmId.elmnt != QVL_ELMNT_GENERAL) {
    fail(57, "Wrong Action", control.action);
  } else if (control.action == QVL_ACTION_ENABLE || control.action == QVL_ACTION_DISABLE) {
    switchAlarms(*pst, control);
  }
  return kOk;
}

Result NsMiLnsStaCfm(Pst* pst, NsMngmt* rec) {
  return send(std::array{PtMiLnsStaCfm, SmMiLnsStaCfm}, 260, "NsMiLnsStaCfm: Invalid selector", pst,
              rec);
}

Result NsMiLnsStsCfm(Pst* pst, S16 action, NsMngmt* rec) {
  return send(std::array{PtMiLnsStsCfm, SmMiLnsStsCfm}, 261, "NsMiLnsStsCfm: Invalid selector", pst,
              action, rec);
}

Result NsMiLnsStaInd(Pst* pst, NsMngmt* rec) {
  return send(std::array{PtMiLnsStaInd, SmMiLnsStaInd}, 262, "NsMiLnsStaInd: Invalid selector", pst,
              rec);
}

Result PtMiLnsStaCfm(Pst*, NsMngmt*) {
  return reportNoCoupling(263, "PtMiLnsStaCfm: Invalid selcetor");
}

Result PtMiLnsStsCfm(Pst*, S16, NsMngmt*) {
  return reportNoCoupling(264, "PtMiLnsStsCfm: Invalid Selector");
}

Result PtMiLnsStaInd(Pst*, NsMngmt*) {
  return reportNoCoupling(265, "PtMiLnsStaInd: Invalid Selector");
}

}  // namespace qvl
