// The control blocks of LAPD: the layer, its physical links, their DLSAPs and their connections.
//
// A routine is handed the connection, DLSAP or link that it works on, and the message it owns. So
// when a directly coupled user enters the layer again from an indication, the interrupted routine
// still has its own; EntryGuard keeps them alive.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "interfaces/dat/dat.h"
#include "lapd/frame.h"
#include "lapd/frame_queue.h"
#include "platform/types.h"
#include "qvl_isdn/q921_management.h"

namespace qvl::lapd {

// TEI values beside 0 to 126.
constexpr U8 kGroupTei = QVL_Q921_TEI_BROADCAST;
constexpr U8 kTeiRequested = 128;  // only in lnkTei
constexpr U8 kNoTei = 255;

// A timer in ticks of daActvTmr. One started with 0 does not run.
class Countdown {
 public:
  bool running() const { return left_ != 0; }
  void restart(U32 ticks) { left_ = ticks; }
  void start(U32 ticks) {
    if (!running()) restart(ticks);
  }
  void stop() { left_ = 0; }
  // Counts one tick; true when it was the last.
  bool tick() { return running() && --left_ == 0; }

 private:
  U32 left_ = 0;
};

enum class BdLnkState : U8 {
  Unbound = QVL_Q921_LINK_UNBOUND,
  Configured = QVL_Q921_LINK_CONFIGURED,
  Bound = QVL_Q921_LINK_BOUND,
  BindPending = QVL_Q921_LINK_BIND_PENDING,
};

enum class BdMacState : U8 { Down = 1, Up = 2, Connecting = 3 };

enum class BdSapState : U8 {
  Unbound = QVL_Q921_SAP_UNBOUND,
  Configured = QVL_Q921_SAP_CONFIGURED,
  Bound = QVL_Q921_SAP_BOUND,
};

// The columns of the state machine's matrices.
enum class BdDlcState : U8 {
  TeiUnassigned = QVL_Q921_DLC_TEI_UNASSIGNED,
  AwaitingEstablishment = QVL_Q921_DLC_AWAITING_ESTABLISHMENT,
  Established = QVL_Q921_DLC_ESTABLISHED,
  AwaitingRelease = QVL_Q921_DLC_AWAITING_RELEASE,
  EstablishAwaitingTei = QVL_Q921_DLC_ESTABLISH_AWAITING_TEI,
  Reestablishing = QVL_Q921_DLC_REESTABLISHING,
  ReleasePending = QVL_Q921_DLC_RELEASE_PENDING,
  FrameReject = QVL_Q921_DLC_FRAME_REJECT,  // never entered: errors re-establish the link
  TeiAssigned = QVL_Q921_DLC_TEI_ASSIGNED,
  UnitDataAwaitingTei = QVL_Q921_DLC_UNIT_DATA_AWAITING_TEI,
};
constexpr std::size_t kDlcStates = raw(BdDlcState::UnitDataAwaitingTei) + 1;

// What the next MAC connect confirm does for a connection.
enum class LinkUpAction : U8 { Nothing, Started, Establish };

// Which command, SABM(E) or DISC, was last sent while the line was up to carry it.
enum class CommandOut : U8 { Nothing, Sabm, Disc };

// A command or response that waits for MAC credit. It takes N(R) when it is built.
struct HeldFrame {
  FrameKind kind;
  bool pf;
};

struct BdPhyLnkCb;
struct BdDlSapCb;

// The variables of multiple-frame operation, which each establishment starts afresh.
struct TransferVars {
  U8 vs = 0;
  U8 vr = 0;
  U8 va = 0;
  U8 nrSent = 0;
  U8 vsHigh = 0;  // in timer recovery, the highest V(S) so far: the bound of N(R)
  U16 rc = 0;     // retransmissions; also counts identity requests
  bool peerBusy = false;
  bool rejExc = false;    // a REJ was sent, and no I frame has come in sequence since
  bool enqPend = false;   // an RR or RNR with P = 1 is outstanding
  bool tmrRecov = false;  // timer recovery: the last I frame is resent with P = 1
  bool pollRetx = false;  // and it has been
  bool pollSent = false;  // the P bit of the last SABM(E) or DISC
  CommandOut cmdOut = CommandOut::Nothing;
};

// What else a connection forgets when management resets it.
struct ConnectionVars : TransferVars {
  bool ownBusy = false;   // layer 3 has stopped reception
  bool flcStop = false;   // layer 3 has been told to stop sending
  bool l3EstReq = false;  // the establishment is to be confirmed, not indicated
  bool l3RelReq = false;  // likewise the release
  bool estRep = false;    // an establishment has been reported, so its release will be
  bool ackOwed = false;
  // Layer 3 asked for it while the link's bind was under way, while frames of the link were at the
  // MAC, or while it was being released. A bind that fails or is withdrawn ends it.
  bool estAwaits = false;
  LinkUpAction lnkUpAct = LinkUpAction::Nothing;
  S16 relReason = 0;
  // Layer 3's release waits for the I frames that the window holds back (DatRelReqReason).
  bool relOnceSent = false;
  std::optional<BdRelReason> discIndOwed;  // there was no memory to post the release indication
  std::optional<HeldFrame> pendCmd;
  std::optional<HeldFrame> pendRsp;
  std::array<U8, 5> frmrRxInfo{};  // of the last FRMR received
  Countdown congTmr;
  Countdown t200Tmr;
  Countdown t202Tmr;
  Countdown t203Tmr;
};

// A data-link connection (DLC).
struct BdDlcCb : ConnectionVars {
  BdPhyLnkCb* cb = nullptr;
  BdDlSapCb* sap = nullptr;
  U8 ces = 0;
  U8 tei = kNoTei;
  U16 ri = 0;
  BdDlcState state = BdDlcState::TeiUnassigned;

  // ackQ followed by txQ holds the unacknowledged I frames in order, from V(A) on.
  FrameQueue ackQ;  // sent
  FrameQueue txQ;   // to be sent, or sent again
  FrameQueue uiQ;   // UI frames that wait for credit, for the line or for a TEI

  BdDlcCb* outNext = nullptr;  // in the link's output-wait list
  BdDlcCb* outPrev = nullptr;
  bool inOutLst = false;

  U32 txCnt() const { return ackQ.size() + txQ.size(); }
  bool awaitsTei() const {
    return state == BdDlcState::EstablishAwaitingTei || state == BdDlcState::UnitDataAwaitingTei;
  }
  BdDlcState releasedState() const {
    return tei == kNoTei ? BdDlcState::TeiUnassigned : BdDlcState::TeiAssigned;
  }
  // A release leaves one of these whatever the TEI: a fixed TEI outlives its removal, and one
  // released while it waited for a TEI has none.
  bool isReleased() const {
    return state == BdDlcState::TeiUnassigned || state == BdDlcState::TeiAssigned;
  }
  // Established, or on its way to or from it.
  bool hasConnection() const { return !isReleased() && !awaitsTei(); }
};

// A data-link service access point (DLSAP).
struct BdDlSapCb {
  BdPhyLnkCb* lnk = nullptr;
  S16 suId = 0;
  U8 sapi = 0;
  U8 slot = 0;
  BdSapState state = BdSapState::Configured;
  Pst pst{};  // to layer 3

  // Beside the connections, which the tick walks.
  bool deleted = false;  // its connections are inert, and go with it when the last entry ends
  bool autoTei = false;
  std::span<BdDlcCb*> dlcTbl;  // by CES
  std::span<BdDlcCb*> teiTbl;  // by TEI, through teiSlot
  BdDlcCb* bcDlc = nullptr;

  U16 n201Max = 0;
  U8 kWin = 0;
  U16 n200Max = 0;
  U16 congTmrVal = 0;
  U16 t200Val = 0;
  U16 t203Val = 0;
  U8 modulus = 0;

  BdDlSapCb* nextDeleted = nullptr;

  S16 nmbCes() const { return static_cast<S16>(dlcTbl.size()); }
  bool isManagement() const { return sapi == QVL_Q921_SAPI_MANAGEMENT; }
};

// What the network side knows of an automatic TEI.
struct BdTeiEnt {
  bool inUse = false;
  bool chkPend = false;
  bool rsp1 = false;  // one terminal has answered in this pass of the check
  bool rsp2 = false;  // and another
  U8 chkCnt = 0;      // the pass, 1 or 2
};

// The SAPIs of a link's four DLSAP slots.
constexpr std::array<U8, 4> kSapiOfSlot{QVL_Q921_SAPI_CALL_CONTROL, QVL_Q921_SAPI_PACKET_X25,
                                        QVL_Q921_SAPI_MANAGEMENT, QVL_Q921_SAPI_PACKET_Q931};

// A physical link.
struct BdPhyLnkCb {
  S16 lnkNmb = 0;
  BdLnkState state = BdLnkState::Unbound;
  BdMacState macState = BdMacState::Down;
  bool lineHeard = false;  // of its coming or going, since the link was bound
  Pst pst{};               // to the physical layer
  std::array<BdDlSapCb*, kSapiOfSlot.size()> saps{};

  // What the tick reads of every link, together in the block's first two lines.
  U32 macFrmCnt = 0;   // frames at the physical layer; a forced UA takes it past maxMacFrms
  U32 macSilence = 0;  // hundredths of a second for which none of them has been confirmed
  Countdown conTmr;
  Countdown bndTmr;
  Countdown t201Tmr;
  Countdown auditTmr;
  bool auditDone = false;
  U8 side = QVL_Q921_SIDE_USER;

  bool memBusy = false;
  bool frmTrc = false;
  S16 trcLen = 0;
  std::array<U32, QVL_Q921_COUNTERS> sts{};

  U16 macFailCnt = 0;
  bool macLosing = false;  // the physical layer's disconnection is releasing the connections
  // Went down while up, and has been neither refused nor up since. An unbind leaves it: a line
  // that came back meanwhile is confirmed at the next request, which it does not delay.
  bool lineLost = false;
  BdDlcCb* outHead = nullptr;  // the output-wait list
  BdDlcCb* outTail = nullptr;
  U32 outCnt = 0;

  U8 bndRetry = 0;

  std::span<BdTeiEnt> teiLst;  // network side: the TEIs from lowDynTei to 126
  bool allTeisAsked = false;   // the check's pass under T201 asked every terminal for all its TEIs
  // Unbound, it freed TEIs that terminals may still hold: the two identity removes that take them
  // are owed until they have left for the line. Queued, they have left once the management queue
  // has had this many frames taken.
  bool teisForgotten = false;
  std::optional<U32> removesLeaveAt;
  U8 lnkTei = kNoTei;  // user side
  U16 ri = 0;

  bool sabmAllowed = false;
  U8 lnkVariant = 0;
  U8 maxMacFrms = 0;
  U32 highWater = 0;
  U32 lowWater = 0;
  U8 bndRetries = 0;
  U16 bndTmrVal = 0;
  U16 conTmrVal = 0;
  U32 t201Val = 0;
  U32 t202Val = 0;
  U32 auditVal = 0;
  U16 n202Max = 0;
  U8 lowDynTei = 0;
  bool conAtBnd = false;

  BdPhyLnkCb* nextDeleted = nullptr;

  bool isBound() const { return state == BdLnkState::Bound; }
  bool isNetwork() const { return side == QVL_Q921_SIDE_NETWORK; }
  bool cmdCr() const { return isNetwork(); }
  bool rspCr() const { return !isNetwork(); }

  // These variants drop TEIs after link failures, and leave timer recovery by their own rules.
  bool isStrict() const {
    return lnkVariant == QVL_Q921_VARIANT_7 || lnkVariant == QVL_Q921_VARIANT_14 || isVeryStrict();
  }
  // These also discard unsent frames when the peer re-establishes, and mostly ignore DM F = 0.
  bool isVeryStrict() const {
    return lnkVariant == QVL_Q921_VARIANT_13 || lnkVariant == QVL_Q921_VARIANT_18;
  }
};

// What the general configuration sets, and shut-down clears.
struct GeneralConfig {
  bool genCfgDone = false;
  std::span<BdPhyLnkCb*> lnkTbl;  // by lnkNmb; null where no link is configured
  S16 memLowThr = 0;
  S16 memHighThr = 0;
  S16 tmrRes = 0;
  S16 dlcFree = 0;  // connections not yet given to a DLSAP
};

struct BdGlobCb : GeneralConfig {
  U8 ent = 0;
  U8 inst = 0;
  U8 region = 0;
  U8 pool = 0;
  S16 reason = 0;
  U16 procId = 0;
  bool ustaEnabled = false;
  U32 trcMask = 0;
  Pst lmPst{};

  U32 entryDepth = 0;
  BdDlSapCb* deletedSaps = nullptr;
  BdPhyLnkCb* deletedLinks = nullptr;
};

// Guarded by the stack lock.
extern BdGlobCb bdg;

inline bool ownReceiverBusy(const BdDlcCb& dlc) { return dlc.ownBusy || dlc.cb->memBusy; }

// Visits the DLSAPs in slot order. One that is deleted before its turn is left out.
template <typename Visit>
void forEachSap(BdPhyLnkCb& link, Visit visit) {
  for (BdDlSapCb* sap : link.saps) {
    if (sap != nullptr) visit(*sap);
  }
}

// Visits the connections by CES, without the broadcast one, until the DLSAP is deleted.
template <typename Visit>
void forEachDlc(BdDlSapCb& sap, Visit visit) {
  for (BdDlcCb* dlc : sap.dlcTbl) {
    if (sap.deleted) return;
    visit(*dlc);
  }
}

template <typename Visit>
void forEachDlc(BdPhyLnkCb& link, Visit visit) {
  forEachSap(link, [&](BdDlSapCb& sap) { forEachDlc(sap, visit); });
}

template <typename Visit>
void forEachDlcAndBroadcast(BdDlSapCb& sap, Visit visit) {
  forEachDlc(sap, visit);
  if (!sap.deleted) visit(*sap.bcDlc);
}

}  // namespace qvl::lapd
