// TEI management on the user side: asking for a TEI, answering checks and obeying removals.
#include <utility>

#include "lapd/connection.h"
#include "lapd/indications.h"
#include "lapd/link.h"
#include "lapd/lookup.h"
#include "lapd/output.h"
#include "lapd/tei_management.h"
#include "lapd/tei_message.h"
#include "lapd/timers.h"
#include "services/message/bytes.h"
#include "services/system.h"

namespace qvl::lapd {
namespace {

using enum BdDlcState;

constexpr U16 kVerifyAttempts = 2;
constexpr S16 kTeiOctetIndex = 1;

bool awaitsAnswerTo(const BdDlcCb& dlc, U16 ri) { return dlc.tei == kNoTei && dlc.ri == ri; }

// Visits the connections that send no identity request of their own, but wait for this one's.
template <typename Visit>
void forEachSharer(BdDlcCb& requester, U16 ri, Visit visit) {
  forEachDlc(*requester.cb, [&](BdDlcCb& dlc) {
    if (&dlc != &requester && awaitsAnswerTo(dlc, ri) && dlc.awaitsTei() &&
        !dlc.t202Tmr.running()) {
      visit(dlc);
    }
  });
}

// Another connection of ours awaits the answer to a request of its own with that Ri.
bool isRiOfAnotherRequest(BdDlcCb& requester, U16 ri) {
  bool taken = false;
  forEachDlc(*requester.cb, [&](const BdDlcCb& dlc) {
    taken = taken || (&dlc != &requester && awaitsAnswerTo(dlc, ri) && dlc.t202Tmr.running());
  });
  return taken;
}

// Two requests of ours with one Ri would both take the TEI that answers either (Q.921 5.3.2), so
// where another request of the link has the Ri drawn, the next that none has is taken. The link has
// far fewer requests than there are Ri values, so one is always found.
Result drawRi(BdDlcCb& requester, U16& ri) {
  if (const Result result = SRandom(&ri); result != kOk) return result;
  while (isRiOfAnotherRequest(requester, ri)) ++ri;
  return kOk;
}

void bdTeiAssProc(BdDlcCb& dlc) {
  U16 ri = 0;
  if (const Result result = drawRi(dlc, ri); result != kOk) {
    logFault({4450, "bdTeiAssProc(): SRandom failed\n"}, result);
    return;
  }
  forEachSharer(dlc, dlc.ri, [ri](BdDlcCb& sharer) { sharer.ri = ri; });
  dlc.ri = dlc.cb->ri = ri;
  ++dlc.rc;
  bdStartT202(dlc);
  sendTeiMessage(*dlc.cb, ri, BdTeiMsgType::Request, kGroupTei,
                 {4451, "bdTeiAssProc(): MBDUDatReq failed\n"});
}

void bdTeiVrfyProc(BdDlcCb& dlc, U8 tei) {
  ++dlc.rc;
  bdStartT202(dlc);
  sendTeiMessage(*dlc.cb, 0, BdTeiMsgType::Verify, tei,
                 {4452, "bdTeiVrfyProc(): MBDUDatReq failed\n"});
}

// The identity request has failed, for its sender and for all who shared it.
Result failRequest(BdDlcCb& requester, const Fault& failed) {
  const auto fail = [](BdDlcCb& dlc) { return MBDErrRsp(dlc.cb->lnkNmb, dlc.sap->sapi, dlc.ces); };
  bdStopT202(requester);
  forEachSharer(requester, requester.ri, fail);
  return fail(requester) == kOk ? kOk : logFault(failed, kFailed);
}

Result removeTei(const BdDlcCb& dlc, const Fault& failed) {
  return MBDRemReq(dlc.cb->lnkNmb, dlc.sap->sapi, dlc.tei) == kOk ? kOk : logFault(failed, kFailed);
}

// The frames that waited for the TEI get it in their address.
void readdressUnitData(BdDlcCb& dlc) {
  for (U32 left = dlc.uiQ.size(); left != 0; --left) {
    Message frame = dlc.uiQ.popFront();
    const Result result = SRepMsg(teiOctet(dlc.tei), frame.get(), kTeiOctetIndex);
    if (result == kOk) {
      dlc.uiQ.pushBack(std::move(frame));
    } else {
      logFault({4380, "MBDAssReq(): SRepMsg failed\n"}, result);
    }
  }
}

// Visits the link's connections, but none on TEI 127, until `visit` gives a result and not kGoOn.
template <typename Visit>
Result handleForEachDlc(BdPhyLnkCb& link, Visit visit) {
  std::optional<Result> result;
  forEachDlc(link, [&](BdDlcCb& dlc) {
    if (!result && dlc.tei != kGroupTei) result = visit(dlc);
  });
  return result.value_or(kOk);
}
constexpr std::optional<Result> kGoOn;

Result identityAssigned(BdPhyLnkCb& link, const TeiMessage& message) {
  const U8 tei = message.firstAi();
  if (tei == kGroupTei) return kOk;
  return handleForEachDlc(link, [&](BdDlcCb& dlc) -> std::optional<Result> {
    if (dlc.sap->isManagement() || (dlc.sap->autoTei && tei < link.lowDynTei)) return kGoOn;
    if (awaitsAnswerTo(dlc, message.ri)) {
      bdStopT202(dlc);
      if (!dlc.awaitsTei() || MBDAssReq(link.lnkNmb, dlc.sap->sapi, dlc.ces, tei) == kOk)
        return kGoOn;
      return logFault({4464, "MBDUDatInd(): MBDAssReq failed\n"}, kFailed);
    }
    if (!message.names(dlc.tei)) return kGoOn;
    // Our TEI has been given to another terminal: no DLSAP of ours may keep it.
    if (removeTei(dlc, {4465, "MBDUDatInd(): MBDRemReq failed\n"}) == kOk) return kGoOn;
    return kFailed;
  });
}

// Q.921 5.3.2: the Ri names the request refused, and the Ai the TEI denied, or 127 when none is
// available. A denial of 127 takes no TEI from anyone.
Result identityDenied(BdPhyLnkCb& link, const TeiMessage& message) {
  if (message.firstAi() < link.lowDynTei) return kOk;
  return handleForEachDlc(link, [&](BdDlcCb& dlc) -> std::optional<Result> {
    if (awaitsAnswerTo(dlc, message.ri)) {
      return failRequest(dlc, {4466, "MBDUDatInd(): MBDErrRsp failed\n"});
    }
    if (!message.names(dlc.tei) || !dlc.awaitsTei()) return kGoOn;
    if (removeTei(dlc, {4467, "MBDUDatInd(): MBDRemReq failed\n"}) == kOk) return kGoOn;
    return kFailed;
  });
}

// Answers with the TEIs that were asked for, and each run of equal ones once.
Result identityCheck(BdPhyLnkCb& link, const TeiMessage& message) {
  std::array<U8, kSapiOfSlot.size() * QVL_Q921_MAX_CES> teis{};
  std::size_t count = 0;
  BdDlcCb* first = nullptr;
  forEachDlc(link, [&](BdDlcCb& dlc) {
    const bool inUse = dlc.tei < kGroupTei && (dlc.state != TeiUnassigned || dlc.sap->autoTei);
    if (!inUse || !message.concerns(dlc.tei)) return;
    if (first == nullptr) first = &dlc;
    if (count == 0 || teis[count - 1] != dlc.tei) teis[count++] = dlc.tei;
  });
  if (first == nullptr) return kOk;
  if (const Result result = SRandom(&first->ri); result != kOk) {
    return logFault({4468, "MBDUDatInd(): SRandom failed\n"}, result);
  }
  sendTeiMessage(link, first->ri, BdTeiMsgType::CheckResponse, {teis.data(), count},
                 {4472, "MBDUDatInd(): MBDUDatReq failed\n"});
  return kOk;
}

Result identityRemove(BdPhyLnkCb& link, const TeiMessage& message) {
  return handleForEachDlc(link, [&](BdDlcCb& dlc) {
    if (message.concerns(dlc.tei)) removeTei(dlc, {4473, "MBDUDatInd(): MBDRemReq failed\n"});
    return kGoOn;
  });
}

// As findDlc, for the primitives that the broadcast connection is not open to.
BdDlcCb* findOwnDlc(S16 lnkNmb, U8 sapi, U8 ces, const DlcFaults& faults) {
  BdDlcCb* dlc = findDlc(lnkNmb, sapi, ces, faults);
  if (dlc == nullptr || ces != kBroadcastCes) return dlc;
  logFault(faults.badCes, ces);
  return nullptr;
}

}  // namespace

Result receiveAsUser(BdPhyLnkCb& link, const TeiMessage& message) {
  switch (message.type) {
    case BdTeiMsgType::Assigned: return identityAssigned(link, message);
    case BdTeiMsgType::Denied: return identityDenied(link, message);
    case BdTeiMsgType::CheckRequest: return identityCheck(link, message);
    case BdTeiMsgType::Remove: return identityRemove(link, message);
    default: return kOk;
  }
}

void forgetTei(BdDlcCb& dlc) {
  // The unit data that waits for the line was meant to go with this TEI.
  bdDrpUiQueue(dlc);
  BdDlcCb** slot = teiSlot(*dlc.sap, dlc.tei);
  if (slot != nullptr && *slot == &dlc) *slot = nullptr;
  dlc.tei = dlc.cb->lnkTei = kNoTei;
}

void bdT202Exp(BdDlcCb& dlc) {
  BdPhyLnkCb& link = *dlc.cb;
  if (link.isNetwork()) {
    logFault({4439, "bdT202Exp(): invalid logical interface\n"}, link.side);
  } else if (dlc.tei == kNoTei) {
    resetMac(link);
    if (dlc.rc < link.n202Max) return bdTeiAssProc(dlc);
    failRequest(dlc, {4441, "bdT202Exp(): MBDErrRsp failed\n"});
  } else {
    if (dlc.rc < kVerifyAttempts) return bdTeiVrfyProc(dlc, dlc.tei);
    // The network knows the TEI no longer: no DLSAP of ours may keep it.
    const U8 tei = dlc.tei;
    handleForEachDlc(link, [tei](BdDlcCb& holder) {
      if (holder.tei == tei) removeTei(holder, {4442, "bdT202Exp(): MBDRemReq failed\n"});
      return kGoOn;
    });
  }
}

void MBDAssInd(S16 lnkNmb, U8 sapi, U8 ces) {
  static constexpr DlcFaults kFaults{
      {{4486, "MBDAssInd(): invalid link number\n"},
       {4487, "MBDAssInd(): invalid link control block\n"},
       {4488, "MBDAssInd(): invalid high level state of link control block\n"}},
      {{4489, "MBDAssInd(): invalid data link SAP\n"},
       {4490, "MBDAssInd(): invalid data link sap\n"}},
      {4491, "MBDAssInd(): invalid ces number\n"}};
  BdDlcCb* dlc = findOwnDlc(lnkNmb, sapi, ces, kFaults);
  if (dlc == nullptr || dlc->cb->isNetwork()) return;
  if (dlc->tei == kNoTei) {
    dlc->rc = 0;
    bdTeiAssProc(*dlc);
  } else if (MBDAssReq(lnkNmb, sapi, ces, dlc->tei) != kOk) {
    logFault({4493, "MBDAssInd(): MBDAssReq failed\n"}, kFailed);
  }
}

Result MBDAssReq(S16 lnkNmb, U8 sapi, U8 ces, U8 tei) {
  static constexpr DlcFaults kFaults{
      {{4373, "MBDAssReq(): invalid link number\n", ERRCLS_INT_PAR},
       {4374, "MBDAssReq(): invalid physical link control block\n"},
       {4375, "MBDAssReq(): invalid high level state of physical link control block\n"}},
      {{4376, "MBDAssReq(): data link SAP could not be found\n"}, kSilent},
      {4377, "MBDAssReq(): invalid ces number\n"}};
  TraceLine(QVL_TRACE_MANAGEMENT)
      .print("MBDAssReq(lnkNmb=%d, sapi=%d, ces=%d, tei=%d)\n", lnkNmb, sapi, ces, tei);
  BdDlcCb* dlc = findOwnDlc(lnkNmb, sapi, ces, kFaults);
  BdDlcCb** slot = dlc != nullptr ? teiSlot(*dlc->sap, tei) : nullptr;
  if (slot == nullptr) return kFailed;
  *slot = dlc;
  dlc->tei = dlc->cb->lnkTei = tei;
  if (!dlc->awaitsTei()) return kOk;
  readdressUnitData(*dlc);
  if (std::exchange(dlc->state, TeiAssigned) == EstablishAwaitingTei) establishOnTheLine(*dlc);
  if (!dlc->uiQ.empty()) bdChkOut(*dlc);
  return kOk;
}

Result MBDErrRsp(S16 lnkNmb, U8 sapi, U8 ces) {
  static constexpr DlcFaults kFaults{
      {{4423, "MBDErrRsp(): invalid link number\n"},
       {4424, "MBDErrRsp(): invalid physical link control block\n"},
       {4425, "MBDErrRsp(): invalid high leve state for the physically link control block\n"}},
      {{4426, "MBDErrRsp(): data link SAP could not be found\n"}, kSilent},
      {4427, "MBDErrRsp(): invalid ces value\n"}};
  TraceLine(QVL_TRACE_MANAGEMENT)
      .print("MBDErrRsp(lnkNmb=%d, sapi=%d, ces=%d)\n", lnkNmb, sapi, ces);
  BdDlcCb* dlc = findDlc(lnkNmb, sapi, ces, kFaults);
  if (dlc == nullptr) return kFailed;
  if (dlc->cb->isNetwork()) {
    return logFault({4429, "MBDErrRsp(): logical interface is not USER side\n"}, dlc->cb->side);
  }
  bdDrpUiQueue(*dlc);
  if (dlc->sap->autoTei) dlc->cb->lnkTei = kNoTei;
  if (std::exchange(dlc->state, TeiUnassigned) == EstablishAwaitingTei) {
    bdDiscInd(*dlc, BdRelReason::TeiDropped);
  }
  return kOk;
}

Result MBDRemReq(S16 lnkNmb, U8 sapi, U8 tei) {
  static constexpr LinkFaults kFaults{
      {4367, "MBDRemReq(): invalid link number\n"},
      {4368, "MBDRemReq(): invalid physical link control block\n"},
      {4369, "MBDRemReq(): invalid high level state of physical link control block\n"}};
  TraceLine(QVL_TRACE_MANAGEMENT)
      .print("MBDRemReq(lnkNmb=%d, sapi=%d, tei=%d)\n", lnkNmb, sapi, tei);
  const BdPhyLnkCb* link = findBoundLink(lnkNmb, kFaults);
  if (link == nullptr) return kFailed;
  if (!slotOf(sapi))
    return logFault({4370, "MBDRemReq(): data link SAP could not be found\n"}, sapi);
  const BdDlSapCb* sap = bdGetSap(*link, sapi);
  if (sap == nullptr || tei == kNoTei) return kOk;
  if (tei == kGroupTei)
    return logFault({4371, "MBDRemReq(): management TEI cannot be removed\n"}, tei);
  // Only the table of automatic TEIs begins at lowDynTei. Fixed TEIs lie below it, and each of
  // them can be removed, however many connections the DLSAP has.
  if (sap->autoTei && sap->nmbCes() != 1 && tei < link->lowDynTei) {
    return logFault({4372, "MBDRemReq(): invalid TEI value\n"}, tei);
  }
  BdDlcCb* dlc = dlcOfTei(*sap, tei);
  if (dlc == nullptr) return kOk;
  if (sap->autoTei) {
    reportRelease(*dlc);  // while the alarm can still name the TEI
    forgetTei(*dlc);
  } else if (dlc->state != TeiUnassigned) {
    bdNmReport(about(*dlc), alarms::kTeiRemoved);
  }
  bdDisconn(*dlc, BdRelReason::TeiDropped, TeiUnassigned);
  return kOk;
}

void MBDVrfyReq(S16 lnkNmb, U8 sapi, U8 ces) {
  static constexpr DlcFaults kFaults{
      {{4478, "MBDVrfyReq(): invalid link number\n"},
       {4479, "MBDVrfyReq(): invalid link control block\n"},
       {4480, "MBDVrfyReq(): invalid high level state of link control block\n"}},
      {{4481, "MBDVrfyReq(): invalid data link SAP\n"},
       {4482, "MBDVrfyReq(): invalid data link sap\n"}},
      {4483, "MBDVrfyReq(): invalid ces number\n"}};
  BdDlcCb* dlc = findOwnDlc(lnkNmb, sapi, ces, kFaults);
  if (dlc == nullptr) return;
  if (dlc->cb->isNetwork()) {
    logFault({4485, "MBDVrfyReq(): identity verify request cannot be sent by network\n"});
    return;
  }
  dlc->rc = 0;
  bdTeiVrfyProc(*dlc, dlc->tei);
}

}  // namespace qvl::lapd
