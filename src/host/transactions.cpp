// Transaction ids, and the slots in which a management request's confirm meets its waiting caller.
#include "host/transactions.h"

#include "host/host_lock.h"
#include "host/life_cycle.h"
#include "platform/clock.h"

namespace qvl {

constinit std::array<TransIdEntry, kLastTransId + 1> transIdTbl{};

namespace {

constexpr U32 kFirstTransId = 1;
constexpr int kMaxWaitsForStack = 1001;
constexpr std::chrono::milliseconds kWaitForStack{500};

SsLock counterLock;
U32 lastHandedOut = kNoTransId;

bool awaitStack() {
  // Before qvl_isdn_init nothing is starting that could be waited for, and there is no log_msg to
  // say why the wait would be so long.
  if (!stackIsStarted()) return false;
  for (int waits = 0; !stackIsReady(); ++waits) {
    if (stackIsFreed()) return false;
    if (waits == kMaxWaitsForStack) {
      criticalError("qvl_get_transId",
                    "Timed-out to get transaction ID because stack is not ready\n");
      return false;
    }
    logMsg(QVL_LOG_PROGRESS, "Waiting for stack to initialize\n");
    platform::sleepFor(kWaitForStack);
  }
  return !stackIsFreed();
}

}  // namespace

void initTransactions() {
  initHostLock(counterLock, "tst");
  const HostLock lock(counterLock, "tst");
  lastHandedOut = kFirstTransId;
}

U32 qvl_get_transId() {
  if (!awaitStack()) return kNoTransId;

  const HostLock lock(counterLock, __func__);
  // Direct requests can go through all the ids while one caller sleeps between two polls.
  for (U32 tries = 0; tries < kLastTransId; ++tries) {
    lastHandedOut = lastHandedOut == kLastTransId ? kFirstTransId : lastHandedOut + 1;
    TransIdEntry& slot = transIdTbl[lastHandedOut];
    if (slot.taken.exchange(true)) continue;
    slot.status = QVL_STATUS_NO_CONFIRM;
    return lastHandedOut;
  }
  return kNoTransId;
}

void releaseTransId(U32 transId) { transIdTbl[transId].taken = false; }

void completeTransaction(U32 transId, U16 status) {
  if (transId <= kLastTransId) transIdTbl[transId].status = status;
}

void completeTransaction(U32 transId, const CmStatus& cfm) {
  if (transId <= kLastTransId) transIdTbl[transId].reason = cfm.reason;
  completeTransaction(transId, cfm.status);
}

}  // namespace qvl
