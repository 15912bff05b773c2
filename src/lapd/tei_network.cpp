// TEI management on the network side: assigning TEIs, checking them in two passes, removing them.
#include <algorithm>
#include <optional>
#include <span>

#include "lapd/connection.h"
#include "lapd/lookup.h"
#include "lapd/tei_management.h"
#include "lapd/tei_message.h"
#include "lapd/timers.h"

namespace qvl::lapd {
namespace {

constexpr U8 kLastPass = 2;

bool anyCheckPending(const BdPhyLnkCb& link) {
  return std::ranges::any_of(link.teiLst, &BdTeiEnt::chkPend);
}

void beginPass(BdTeiEnt& entry) {
  entry.chkPend = true;
  entry.rsp1 = entry.rsp2 = false;
  if (entry.chkCnt < kLastPass) ++entry.chkCnt;
}

// A TEI that joins a pass whose request its terminal has not answered for it. An answer that comes
// still counts, but the pass is not one of the TEI's two: Q.921 asks twice before it takes a TEI as
// free, and its own passes begin at the next.
void joinPass(BdTeiEnt& entry) { entry = {.inUse = entry.inUse, .chkPend = true}; }

// The UI frames of TEI management that wait for credit or for the line.
const FrameQueue* managementQueue(const BdPhyLnkCb& link) {
  const BdDlSapCb* sap = bdGetSap(link, QVL_Q921_SAPI_MANAGEMENT);
  return sap != nullptr ? &sap->bcDlc->uiQ : nullptr;
}

// The removes that a rebind owes have been neither sent nor queued.
bool owesRemoves(const BdPhyLnkCb& link) { return link.teisForgotten && !link.removesLeaveAt; }

// The removes that a rebind owes are no longer owed once they have left the queue for the line.
// Those of a queue that has gone with its DLSAP stay owed.
void settleOwedRemoves(BdPhyLnkCb& link) {
  const FrameQueue* queue = managementQueue(link);
  if (!link.removesLeaveAt || queue == nullptr) return;
  if (static_cast<S32>(queue->taken() - *link.removesLeaveAt) < 0) return;
  link.teisForgotten = false;
  link.removesLeaveAt.reset();
}

// Sends the request of the passes that begin now, under T201: for the one TEI, or for all (Ai 127)
// where several begin together, which each terminal answers once with every TEI it holds. A request
// sent while the line is not up would be lost, and its pass judged without it: the passes wait for
// the line, whose return sends it.
void askForAnswers(BdPhyLnkCb& link, U8 ai) {
  if (link.macState != BdMacState::Up) return;
  bdStartT201(link);
  link.allTeisAsked = ai == kGroupTei;
  sendTeiMessage(link, 0, BdTeiMsgType::CheckRequest, ai,
                 {4453, "bdTeiChkProc(): MBDUDatReq failed\n"});
}

// The TEIs whose passes have just begun, and the request that asks for them.
struct Asking {
  int count = 0;
  U8 tei = kGroupTei;

  void add(U8 one) {
    ++count;
    tei = one;
  }
  void send(BdPhyLnkCb& link) const {
    if (count > 0) askForAnswers(link, count == 1 ? tei : kGroupTei);
  }
};

// Whether a connection of an automatic-TEI DLSAP takes frames on the TEI. A terminal given a TEI
// that none serves would have each of its SABMEs answered with DM for as long as it kept the TEI,
// and so would one given the TEI of a connection whose link layer 3 has disabled or deleted: a
// deleted link is never asked for again. A link without such a DLSAP gives TEIs for its management
// alone, and any free one will do.
bool isServed(BdPhyLnkCb& link, U8 tei) {
  bool automatic = false;
  bool served = false;
  forEachSap(link, [&](const BdDlSapCb& sap) {
    if (!sap.autoTei) return;
    automatic = true;
    const BdDlcCb* dlc = dlcOfTei(sap, tei);
    served = served || (dlc != nullptr && dlc->tei == tei && !refusesPeer(*dlc));
  });
  return served || !automatic;
}

// A terminal may have lost the TEI that the network holds for it, with its line or with the
// identity assigned that gave it. Only Q.921's check procedure finds that out, and a terminal
// without a TEI neither verifies one nor uses a connection whose failure would start a check:
// without this the TEI could stay held until an audit, if one is configured, and each request of
// the terminal be denied. One request for all TEIs checks them together.
void checkHeldTeis(BdPhyLnkCb& link) { bdTeiChkProc(link, kGroupTei); }

// Gives the first free TEI that a connection serves: the network's DLSAP has a connection, with its
// TEI, for each terminal that it is configured for. With none free, the request is denied and the
// TEIs held are checked, so that one that no terminal answers for is free for the next request. A
// free TEI under check when it is given leaves the check: its terminal never saw the check request,
// and the check would free the TEI under it for the next terminal that asks.
void identityRequest(BdPhyLnkCb& link, const TeiMessage& message) {
  constexpr const char* kRefused = "MBDUDatInd(): MBDUDatReq failed\n";
  if (message.firstAi() != kGroupTei) {
    // A terminal may not choose its automatic TEI.
    if (message.firstAi() < QVL_Q921_TEI_FIRST_AUTOMATIC) return;
    sendTeiMessage(link, message.ri, BdTeiMsgType::Denied, kGroupTei, {4476, kRefused});
    return;
  }
  // A request heard before the line is taken as up comes before the removes that a rebind owes,
  // which would otherwise follow the assignment and take the TEI from the terminal given it. Where
  // they cannot go, the request goes unanswered: the terminal asks again at T202.
  removeForgottenTeis(link);
  if (owesRemoves(link)) return;
  for (U8 tei = link.lowDynTei; BdTeiEnt* entry = teiEntry(link, tei); ++tei) {
    if (entry->inUse || !isServed(link, tei)) continue;
    *entry = {.inUse = true};
    sendTeiMessage(link, message.ri, BdTeiMsgType::Assigned, tei, {4474, kRefused});
    return;
  }
  sendTeiMessage(link, message.ri, BdTeiMsgType::Denied, kGroupTei, {4475, kRefused});
  checkHeldTeis(link);
}

void identityCheckResponse(BdPhyLnkCb& link, const TeiMessage& message) {
  if (message.firstAi() == kGroupTei) return;
  // One terminal answers once for each of its TEIs, which it may list more than once, one for each
  // DLSAP that has it.
  const std::span<const U8> ais = message.ais();
  for (auto at = ais.begin(); at != ais.end(); ++at) {
    if (std::find(ais.begin(), at, *at) != at) continue;
    BdTeiEnt* entry = teiEntry(link, *at);
    if (entry != nullptr && entry->chkPend) (entry->rsp1 ? entry->rsp2 : entry->rsp1) = true;
  }
}

void identityVerify(BdPhyLnkCb& link, const TeiMessage& message) {
  for (const U8 tei : message.ais()) {
    const BdTeiEnt* entry = teiEntry(link, tei);
    if (entry != nullptr && entry->inUse) bdTeiChkProc(link, tei);
  }
}

// Releases the connections on a TEI that is no longer in use.
void bdFreeTei(BdPhyLnkCb& link, U8 tei) {
  forEachDlc(link, [tei](BdDlcCb& dlc) {
    if (dlc.tei != tei || dlc.sap->isManagement()) return;
    if (dlc.state != BdDlcState::TeiUnassigned && dlc.state != BdDlcState::TeiAssigned) {
      bdTeiRelDlc(dlc);
    }
  });
}

// Two terminals have the TEI. The removal is sent twice, since nothing acknowledges it.
void removeDuplicate(BdPhyLnkCb& link, U8 tei, BdTeiEnt& entry) {
  const Fault refused{entry.chkCnt < kLastPass ? 4436 : 4437, "bdT201Exp(): MBDUDatReq failed\n"};
  entry = {};
  sendTeiMessage(link, 0, BdTeiMsgType::Remove, tei, refused);
  sendTeiMessage(link, 0, BdTeiMsgType::Remove, tei, refused);
  bdFreeTei(link, tei);
}

// Ends the current pass of every check (Q.921 5.3.5.2): a TEI that one terminal answers for is in
// use, and one that two answer for is removed. A TEI that none answers for is asked for again,
// once, and then freed.
void judgeChecks(BdPhyLnkCb& link) {
  link.allTeisAsked = false;
  Asking again;
  for (U8 tei = link.lowDynTei; BdTeiEnt* entry = teiEntry(link, tei); ++tei) {
    if (!entry->chkPend) continue;
    if (entry->rsp2) {
      removeDuplicate(link, tei, *entry);
    } else if (entry->rsp1) {
      *entry = {.inUse = true};
    } else if (entry->chkCnt < kLastPass) {
      beginPass(*entry);
      again.add(tei);
    } else {
      *entry = {};
      bdFreeTei(link, tei);
    }
  }
  again.send(link);
}

}  // namespace

void receiveAsNetwork(BdPhyLnkCb& link, const TeiMessage& message) {
  switch (message.type) {
    case BdTeiMsgType::Request: return identityRequest(link, message);
    case BdTeiMsgType::CheckResponse: return identityCheckResponse(link, message);
    case BdTeiMsgType::Verify: return identityVerify(link, message);
    default: return;
  }
}

void bdTeiChkProc(BdPhyLnkCb& link, U8 tei) {
  if (link.teiLst.empty()) return;
  // A terminal asked twice in one pass answers twice, as two terminals on the TEI would. A TEI
  // whose terminal has been asked already in this pass, or would be asked again by a request for
  // all, joins the checks under way without a request: if its answer has come already, it is asked
  // at their next pass.
  if (tei == kGroupTei) {
    const bool underWay = anyCheckPending(link);
    for (BdTeiEnt& entry : link.teiLst) {
      if (entry.chkPend) continue;
      if (underWay) {
        joinPass(entry);
      } else {
        beginPass(entry);
      }
    }
    if (underWay) return;
  } else {
    BdTeiEnt* entry = teiEntry(link, tei);
    if (entry == nullptr || entry->chkPend) return;
    if (link.allTeisAsked) return joinPass(*entry);
    beginPass(*entry);
  }
  askForAnswers(link, tei);
}

// Q.921 5.3.4: an identity remove with Ai 127 takes every TEI, so that no terminal keeps one that
// the next identity request may be given. Sent twice, since nothing acknowledges it. Removes that
// wait in the queue are not sent again, and without a management DLSAP to send them on, or memory
// to build them, they stay owed until they can go.
void removeForgottenTeis(BdPhyLnkCb& link) {
  settleOwedRemoves(link);
  const FrameQueue* queue = managementQueue(link);
  if (!owesRemoves(link) || queue == nullptr) return;
  const Fault refused{4413, "removeForgottenTeis(): MBDUDatReq failed\n"};
  const bool first = sendTeiMessage(link, 0, BdTeiMsgType::Remove, kGroupTei, refused);
  if (!sendTeiMessage(link, 0, BdTeiMsgType::Remove, kGroupTei, refused) || !first) return;
  if (!queue->empty()) {
    link.removesLeaveAt = queue->taken() + queue->size();
  } else {
    link.teisForgotten = false;
  }
}

void keepOwedRemoves(BdPhyLnkCb& link) {
  settleOwedRemoves(link);
  link.removesLeaveAt.reset();
}

void askForChecksAgain(BdPhyLnkCb& link) {
  Asking again;
  for (U8 tei = link.lowDynTei; BdTeiEnt* entry = teiEntry(link, tei); ++tei) {
    if (!entry->chkPend) continue;
    entry->rsp1 = entry->rsp2 = false;
    entry->chkCnt = std::max(entry->chkCnt, U8{1});  // one that joined the pass is asked for now
    again.add(tei);
  }
  bdStopT201(link);
  link.allTeisAsked = false;
  again.send(link);
}

void bdT201Exp(BdPhyLnkCb& link) {
  if (!link.isNetwork()) {
    logFault({4434, "bdT201Exp(): invalid logical interface\n"}, link.side);
    return;
  }
  const std::optional<S16> level = memoryLevel(
      link, {bdg.memHighThr, bdg.memHighThr},
      {4435, "bdT201Exp(): not enough memory to build management messages\n", ERRCLS_ADD_RES});
  if (!level) return;
  if (*level >= bdg.memHighThr) judgeChecks(link);
  if (anyCheckPending(link)) bdStartT201(link);
}

// One request checks every TEI. Where checks are under way the others join them, and are asked for
// at their next pass, rather than each by a request of its own.
bool bdChkTeiTmr(BdPhyLnkCb& link) {
  link.auditDone = true;
  if (!link.auditTmr.tick()) return false;
  bdTeiChkProc(link, kGroupTei);
  link.auditTmr.restart(link.auditVal);
  return true;
}

}  // namespace qvl::lapd
