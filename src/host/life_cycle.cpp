// Start-up and shut-down of the library and its five layer tasks.
#include "host/life_cycle.h"

#include <array>
#include <atomic>
#include <cstdio>

#include "host/call_control.h"
#include "host/callbacks.h"
#include "host/physical.h"
#include "host/stack_manager.h"
#include "host/thread_launch.h"
#include "host/transactions.h"
#include "interfaces/host_log.h"
#include "interfaces/lbd/lbd.h"
#include "interfaces/lin/lin.h"
#include "platform/clock.h"
#include "qvl_isdn/library.h"
#include "services/system.h"
#include "services/task/task.h"

namespace qvl {
namespace {

constexpr U8 kInstance = 0;
constexpr U8 kMostUrgent = 0;
constexpr std::chrono::seconds kPauseAfterFailure{1};

struct LayerTask {
  U8 ent;
  const char* name;
  InitFn init;
  ActvFn activate;
  U8 systemTask = 0;
};

constinit LayerTask stackManager{ENT_SM, "Stack Manager", smActvInit, smActvTsk};
constinit LayerTask callControl{ENT_CC, "Call Control", ccActvInit, ccActvTsk};
constinit LayerTask q931{ENT_IN, "Q.930/Q.931", inLayerInit, inActvTskNew};
constinit LayerTask lapd{ENT_LD, "LAPD", daActvInit, daActvTskNew};
constinit LayerTask physical{ENT_L1, "Physical Layer", l1ActvInit, l1ActvTsk};

constexpr std::array kStartOrder{&stackManager, &callControl, &q931, &lapd, &physical};
constexpr std::array kStopOrder{&callControl, &q931, &lapd, &physical, &stackManager};

constinit std::atomic<bool> initCalled{false};
constinit std::atomic<bool> needsFree{false};
constinit std::atomic<bool> ready{false};
constinit std::atomic<bool> freed{false};

void logBanner() {
  std::array<char, 256> banner{};
  std::snprintf(banner.data(), banner.size(),
                "\n\n===========================================\n"
                "=       Quorvel Pelknor ISDN Library      =\n"
                "=          Version:%d.%d.%d               =\n"
                "===========================================\n\n",
                QVL_ISDN_VERSION_MAJOR, QVL_ISDN_VERSION_MINOR, QVL_ISDN_VERSION_PATCH);
  logMsg(QVL_LOG_BANNER, "%s", banner.data());
}

// Without these two no link can come up, and the line's silence would not say why.
void reportAbsentLine(const qvl_isdn_callbacks& table) {
  if (table.phy_data_req == nullptr) {
    logMsg(QVL_LOG_ERROR, "No phy_data_req callback: no frame can be transmitted\n");
  }
  if (table.phy_cntrl == nullptr) {
    logMsg(QVL_LOG_ERROR, "No phy_cntrl callback: every line command fails\n");
  }
}

// The system services call tst when they are up.
Result stack_main_thread(StartRecord* /*record*/, void* /*value*/) {
  nsMain(0, nullptr);
  return kOk;
}

// A step that fails does not keep the next from being tried.
void startTask(LayerTask& task) {
  const auto report = [&task](Result result, const char* success, const char* failure) {
    if (result == kOk) return logMsg(QVL_LOG_PROGRESS, success, task.name);
    logMsg(QVL_LOG_ERROR, failure, task.name, static_cast<unsigned>(result));
    criticalError("tst", "Critical error");
  };
  report(SRegOvraTsk(task.ent, kInstance, TSK_NORMAL, kMostUrgent, task.init, task.activate),
         "Successfully registered %s\n", "Failed to register %s! RET=%u\n");
  report(SCreateSysTsk(kMostUrgent, &task.systemTask), "Successfully started a task for %s\n",
         "Failed to start a task %s! RET=%u\n");
  report(SAttachOvraTsk(task.ent, kInstance, task.systemTask),
         "Successfully attached %s to it's task\n", "Failed to attach %s to it's task! RET=%u\n");
}

// What a step of the shut-down says. Without a `critical` text a failure is only logged.
struct StopTexts {
  const char* success;
  const char* failure;
  const char* critical;
};

template <typename... Args>
void reportStop(Result result, const StopTexts& texts, Args... args) {
  if (result == kOk) return logMsg(QVL_LOG_PROGRESS, texts.success, args...);
  logMsg(QVL_LOG_ERROR, texts.failure, args...);
  if (texts.critical == nullptr) return;
  platform::sleepFor(kPauseAfterFailure);
  criticalError("qvl_isdn_free", texts.critical);
}

void stopTask(const LayerTask& task) {
  reportStop(SDetachOvraTsk(task.ent, kInstance),
             {"Successfully detached %s Task\n", "Failed to detached %s Task\n",
              task.ent == ENT_IN ? nullptr : "Failed to detach task\n"},
             task.name);
  reportStop(SDeregOvraTsk(task.ent, kInstance),
             {"Successfully de-registered %s Task\n", "Failed to de-registered %s Task\n",
              "Failed to de-register task\n"},
             task.name);
  reportStop(SDestroySysTsk(task.systemTask),
             {"Successfully destroyed %s Task\n", "Failed to destroy %s Task\n",
              "Failed to destroy task\n"},
             task.name);
}

}  // namespace

bool stackIsStarted() { return initCalled; }
bool stackIsReady() { return ready; }
bool stackIsFreed() { return freed; }

Result tst() {
  initTransactions();
  for (LayerTask* task : kStartOrder) startTask(*task);
  ready = true;
  logMsg(QVL_LOG_PROGRESS, "Stack is ready\n");
  return kOk;
}

}  // namespace qvl

using namespace qvl;

U16 qvl_isdn_init(const qvl_isdn_callbacks* cb) {
  if (initCalled.exchange(true)) return kOk;

  const qvl_isdn_callbacks table = cb != nullptr ? *cb : qvl_isdn_callbacks{};
  adoptCallbacks(table);
  logBanner();
  reportAbsentLine(table);
  logMsg(QVL_LOG_PROGRESS, "Launching main thread\n");
  qvl_launch_thread(stack_main_thread, nullptr);
  needsFree = true;
  return kOk;
}

U16 qvl_isdn_free() {
  if (!needsFree.exchange(false)) return kOk;

  joinLaunchedThread();
  freed = true;
  for (const LayerTask* task : kStopOrder) stopTask(*task);
  reportStop(SDeInit(), {"Successfully shut-down LibQvl_isdn\n", "Failed to shutdown LibQvl_isdn\n",
                         "Failed to shutdown\n"});
  return kOk;
}
