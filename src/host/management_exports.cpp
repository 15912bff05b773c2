// The configuration and control exports: each sends one request and polls for its confirm.
#include "host/life_cycle.h"
#include "host/stack_manager.h"
#include "host/transactions.h"
#include "platform/clock.h"
#include "qvl_isdn/layers.h"
#include "services/stack_lock.h"

namespace qvl {
namespace {

struct Polling {
  int times;
  std::chrono::milliseconds pause;
};
constexpr Polling kConfigPolling{2000, std::chrono::milliseconds{1}};
// The long pause also gives a bind, whose confirm does not wait for it, the time to complete.
constexpr Polling kControlPolling{1000, std::chrono::milliseconds{100}};

// The last selector with which a layer can send its confirms.
constexpr U8 lastResponseSelector(const L1Mngmt&) { return QVL_SELECTOR_POSTED; }
constexpr U8 lastResponseSelector(const CcMngmt&) { return QVL_SELECTOR_POSTED; }
constexpr U8 lastResponseSelector(const BdMngmt&) { return QVL_Q921_SEL_MNGMT_DIRECT; }
constexpr U8 lastResponseSelector(const InMngmt&) { return QVL_Q931_SEL_REPORT_DIRECT; }

// Call control's control requests bypass the stack manager, and run on the caller's thread.
constexpr auto kCallControlControl = sender(CcMiLccCntrlReq);

U16 awaitConfirm(const TransIdEntry& slot, Polling polling) {
  // Inside LAPD or Q.931 a confirm that is not there yet cannot come before the caller returns.
  if (StackLock::heldByThisThread()) return slot.status;

  for (int polls = 0; polls < polling.times; ++polls) {
    if (slot.status != QVL_STATUS_NO_CONFIRM || stackIsFreed()) break;
    platform::sleepFor(polling.pause);
  }
  return slot.status;
}

// How many of a sender's slots, from selector 0 on, pack the request and post it.
constexpr U8 packingSelectors(const L1Mngmt*) { return 1; }
constexpr U8 packingSelectors(const CcMngmt*) { return 1; }
constexpr U8 packingSelectors(const BdMngmt*) { return 1; }
constexpr U8 packingSelectors(const InMngmt*) { return 2; }

template <std::size_t Width, typename Record>
U16 request(const Sender<Width, Record*>& send, const Pst* pst, Record* rec, Polling polling,
            U8 packing) {
  if (pst == nullptr || rec == nullptr || !send.hasSelector(pst->selector) ||
      rec->hdr.response.selector > lastResponseSelector(*rec)) {
    return QVL_STATUS_REFUSED;
  }
  const U32 transId = qvl_get_transId();
  if (transId == kNoTransId) return QVL_STATUS_NO_CONFIRM;

  rec->hdr.transId = transId;
  Pst post = *pst;  // a packer writes to it, and the host's threads may share theirs
  // A packer that fails (a string longer than its field, an element that the codec does not know,
  // no message to be had) has posted nothing: no confirm can come, so none is waited for.
  if (send.resultOf(&post, rec) != kOk && pst->selector < packing) {
    releaseTransId(transId);
    return QVL_STATUS_REFUSED;
  }
  const U16 status = awaitConfirm(transIdTbl[transId], polling);
  releaseTransId(transId);
  return status;
}

template <std::size_t Width, typename Record>
U16 request(const Sender<Width, Record*>& send, const Pst* pst, Record* rec, Polling polling) {
  return request(send, pst, rec, polling, packingSelectors(rec));
}

}  // namespace
}  // namespace qvl

using namespace qvl;

U16 qvl_isdn_phy_config(Pst* pst, L1Mngmt* rec) {
  return request(SmMiLl1CfgReq, pst, rec, kConfigPolling);
}

U16 qvl_isdn_q921_config(Pst* pst, BdMngmt* rec) {
  return request(SmMiLbdCfgReq, pst, rec, kConfigPolling);
}

U16 qvl_isdn_q931_config(Pst* pst, InMngmt* rec) {
  return request(SmMiLinCfgReq, pst, rec, kConfigPolling);
}

U16 qvl_isdn_cc_config(Pst* pst, CcMngmt* rec) {
  return request(SmMiLccCfgReq, pst, rec, kConfigPolling);
}

U16 qvl_isdn_phy_cntrl(Pst* pst, L1Mngmt* rec) {
  return request(SmMiLl1CntrlReq, pst, rec, kControlPolling);
}

U16 qvl_isdn_q921_cntrl(Pst* pst, BdMngmt* rec) {
  return request(SmMiLbdCntrlReq, pst, rec, kControlPolling);
}

U16 qvl_isdn_q931_cntrl(Pst* pst, InMngmt* rec) {
  return request(SmMiLinCntrlReq, pst, rec, kControlPolling);
}

U16 qvl_isdn_cc_cntrl(Pst* pst, CcMngmt* rec) {
  return request(kCallControlControl, pst, rec, kControlPolling, /*packing=*/0);
}

U16 qvl_isdn_phy_stats(Pst* /*pst*/, L1Mngmt* /*rec*/) { return QVL_STATUS_OK; }
