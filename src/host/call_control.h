// The call-control adaptation: the user of Q.931's upper interface on the host's behalf. Its
// receivers are declared with their interfaces.
#pragma once

#include <array>
#include <atomic>

#include "host/host_lock.h"
#include "host/life_cycle.h"
#include "host/sender.h"
#include "interfaces/int/int.h"
#include "interfaces/lcc/lcc.h"
#include "qvl_isdn/q931_management.h"
#include "services/stack_lock.h"
#include "services/task/demand_queue.h"
#include "services/task/task_table.h"

namespace qvl {

struct CcSapCb {
  S16 spId;  // Q.931's upper SAP, named in the bind request
  S16 suId;  // this entry's index
  Pst pst;   // towards Q.931
  U8 sapByte1;
  U8 sapByte2;
  bool configured;
  bool bound;
};

struct CcCb {
  U8 ent = 0;
  U8 inst = 0;
  U8 region = 0;
  U16 reason = 0;
  std::atomic<bool> genCfgDone{false};  // ccMutex exists
  std::atomic<bool> ustaEnabled{false};
  U8 genByte = 0;
  std::array<CcSapCb, QVL_CC_MAX_SAP_ID + 1> sap{};
  SsLock ccMutex;  // over the SAPs, and held while a request is sent
};
extern CcCb ccCb;

constexpr U8 kIntSelectorDirect = QVL_Q931_SEL_REQUEST_DIRECT;

// A sender towards Q.931: selectors 0 and 1 post, and 2 calls it. Unlike the others it passes the
// packer's result on. Q.931 gives its own verdict through the callbacks.
template <typename... Args>
struct IntSender {
  Result (*packer)(Pst*, Args...);
  Result (*entryPoint)(Pst*, Args...);
  Result (*check)(const Pst*, Args...) = nullptr;

  Result operator()(Pst* pst, Args... args) const {
    if (pst->selector < kIntSelectorDirect) return packer(pst, args...);
    if (pst->selector > kIntSelectorDirect) return kFailed;
    // A direct request is refused where the packer would refuse a posted one, with its report: a
    // string too long for its field, or for what its element carries. Q.931 would leave that
    // element out and send the rest, so that the host would call a number it never gave.
    if (check != nullptr) {
      if (const Result checked = check(pst, args...); checked != kOk) return checked;
    }
    entryPoint(pst, args...);
    return kOk;
  }
};

template <typename... Args>
IntSender(Result (*)(Pst*, Args...), Result (*)(Pst*, Args...)) -> IntSender<Args...>;
template <typename... Args>
IntSender(Result (*)(Pst*, Args...), Result (*)(Pst*, Args...), Result (*)(const Pst*, Args...))
    -> IntSender<Args...>;

inline namespace CcLiIntPrimTbl {
inline constexpr IntSender CcLiIntBndReq{cmPkIntBndReq, InUiIntBndReq};
inline constexpr IntSender CcLiIntUbndReq{cmPkIntUbndReq, InUiIntUbndReq};
inline constexpr IntSender CcLiIntConReq{cmPkIntConReq, InUiIntConReq, cmChkIntConReq};
inline constexpr IntSender CcLiIntConRsp{cmPkIntConRsp, InUiIntConRsp, cmChkIntConRsp};
inline constexpr IntSender CcLiIntCnStReq{cmPkIntCnStReq, InUiIntCnStReq, cmChkIntCnStReq};
inline constexpr IntSender CcLiIntSetupComp{cmPkIntSetupComp, InUiIntSetupComp, cmChkIntSetupComp};
inline constexpr IntSender CcLiIntDiscReq{cmPkIntDiscReq, InUiIntDiscReq, cmChkIntDiscReq};
inline constexpr IntSender CcLiIntRelReq{cmPkIntRelReq, InUiIntRelReq, cmChkIntRelReq};
inline constexpr IntSender CcLiIntDatReq{cmPkIntDatReq, InUiIntDatReq, cmChkIntDatReq};
inline constexpr IntSender CcLiIntSsHlReq{cmPkIntSsHlReq, InUiIntSsHlReq, cmChkIntSsHlReq};
inline constexpr IntSender CcLiIntSsHlRsp{cmPkIntSsHlRsp, InUiIntSsHlRsp, cmChkIntSsHlRsp};
inline constexpr IntSender CcLiIntRmRtReq{cmPkIntRmRtReq, InUiIntRmRtReq, cmChkIntRmRtReq};
inline constexpr IntSender CcLiIntRmRtRsp{cmPkIntRmRtRsp, InUiIntRmRtRsp, cmChkIntRmRtRsp};
inline constexpr IntSender CcLiIntFlcReq{cmPkIntFlcReq, InUiIntFlcReq, cmChkIntFlcReq};
inline constexpr IntSender CcLiIntFacReq{cmPkIntFacReq, InUiIntFacReq, cmChkIntFacReq};
inline constexpr IntSender CcLiIntStaReq{cmPkIntStaReq, InUiIntStaReq, cmChkIntStaReq};
inline constexpr IntSender CcLiIntSrvReq{cmPkIntSrvReq, InUiIntSrvReq, cmChkIntSrvReq};
inline constexpr IntSender CcLiIntRstReq{cmPkIntRstReq, InUiIntRstReq, cmChkIntRstReq};
}  // namespace CcLiIntPrimTbl

inline namespace CcMiLccPrimTbl {
inline constexpr auto CcMiLccCfgCfm = sender(cmPkLccCfgCfm);
inline constexpr auto CcMiLccCntrlCfm = sender(cmPkLccCntrlCfm);
inline constexpr auto CcMiLccStaInd = sender(cmPkLccStaInd);
inline constexpr auto CcMiLccStaCfm = sender(cmPkLccStaCfm);
inline constexpr auto CcMiLccStsCfm = sender(cmPkLccStsCfm);
inline constexpr auto CcMiLccTrcInd = sender(cmPkLccTrcInd);
}  // namespace CcMiLccPrimTbl

Result ccActvInit(U8 ent, U8 inst, U8 region, U8 reason);
Result ccActvTsk(Pst* pst, Buffer* mBuf);

// The entry of that index, configured or not; null beyond the table.
inline CcSapCb* findSap(S64 sapId) {
  return sapId >= 0 && sapId <= QVL_CC_MAX_SAP_ID ? &ccCb.sap[sapId] : nullptr;
}

// Runs `send(pst, sap)` under the locks that the SAP's coupling needs, and gives its result. Fails
// unless the SAP is configured. The post is a copy, since Q.931 may call back for another request.
template <typename Send>
Result sendOnSap(U32 sapId, const char* operation, Send send) {
  CcSapCb* sap = findSap(sapId);
  if (sap == nullptr || !ccCb.genCfgDone || stackIsFreed()) return kFailed;

  Pst pst;
  // A callback's request: its thread holds a layer's lock, which comes before ccMutex, so Q.931's
  // is taken first whatever the coupling, and ccMutex once. A thread that runs Q.931 holds it
  // already; one that runs LAPD alone, while the layers keep their own locks, may wait for it.
  if (StackLock::heldByThisThread()) {
    const StackLock stack(Layer::Q931);
    const HostLock lock(ccCb.ccMutex, operation);
    if (!sap->configured) return kFailed;
    pst = sap->pst;
    return send(&pst, *sap);
  }
  {
    const HostLock lock(ccCb.ccMutex, operation);
    if (!sap->configured) return kFailed;
    pst = sap->pst;
    if (pst.selector != kIntSelectorDirect) return send(&pst, *sap);
  }
  // The stack lock comes first: whoever runs Q.931 holds it when a callback makes a request. A
  // host's own thread wakes the threads that its request posts to once it has let go of both
  // locks, so that they do not wake to find them held, nor wait for its system call under them.
  const WakeupsAtRelease wakeups(ownSystemTask() == nullptr);
  const StackLock stack(Layer::Q931);
  const HostLock lock(ccCb.ccMutex, operation);
  return send(&pst, *sap);
}

}  // namespace qvl
