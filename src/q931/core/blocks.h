// The blocks that configuration builds: upper SAPs, interfaces, channels and data links.
#pragma once

#include <array>
#include <span>

#include "common/hash_list.h"
#include "q931/codec/codec.h"
#include "q931/core/memory.h"
#include "q931/core/states.h"
#include "q931/core/timer_names.h"
#include "qvl_isdn/post.h"
#include "services/message/message.h"

namespace qvl {

struct InCallIdEnt;
struct InCallRefEnt;
struct InCb;
struct InNtc;
struct Pdu;

// An interface id that names none: a free entry of `ctldLst`, or no backup.
constexpr U16 kNoInterface = 255;

constexpr U16 kBasicRateChannels = 2;
constexpr U16 kT1Channels = 24;
constexpr U16 kE1Timeslots = 32;

// The calling number of a connect request that has none.
struct DefaultCallingNumber {
  bool dfltCgPres = false;
  U8 dfltCgType = 0;
  U8 dfltCgPlan = 0;
  U8 dfltCgPresInd = 0;
  U8 dfltCgLen = 0;
  std::array<U8, QVL_Q931_MAX_DIGITS> dfltCgDgts{};
};

// An upper SAP: one user of the layer.
struct InTSap {
  CmHashList instHl{};  // its calls, by spInstId
  S16 suId = 0;         // call control's id of the SAP
  S16 spId = 0;
  InTSapState state = InTSapState::Configured;
  Pst pst{};
  bool busy = false;  // new calls are refused as when memory is short
  U8 swtch = 0;
  bool keypadDgts = false;  // Keypad facility digits count as called digits
  DefaultCallingNumber dfltCg;
  U8 minDgts = 0;          // with fewer called digits a call uses overlap sending
  bool compatChk = false;  // an incoming SETUP must fit bearer profile 0
  U32 lastSpInstId = 0;
  Retirement retirement;

  bool isBound() const { return state == InTSapState::Bound; }
};

struct InStatistics {
  std::array<U32, QVL_Q931_COUNTERS> sts{};
  U16 actvCalls = 0;  // kept by `enter`
  U8 lastCauseTx = 0;
  U8 lastDgnTx = 0;
  U8 lastCauseRx = 0;
  U8 lastDgnRx = 0;
};

// A signalling interface: one D channel, and the SAP to LAPD for it.
struct InPcb {
  S16 suId = 0;  // its id: the `suId` towards LAPD and the `dChan` of call control
  S16 lnkNmb = 0;
  InPcbState state = InPcbState::Unbound;
  U8 bndRetry = 0;
  // LAPD has been unbound, and has deleted its DLSAP with every connection: until the next bind
  // there is nothing to unbind.
  bool unboundFromLapd = false;
  // The layer manager unbound it, and the calls that the unbind kept wait for its next bind:
  // inUBndDisDLSAP, bindConfirmed
  bool unboundByControl = false;
  Pst pst{};
  U8 swtch = 0;
  InIntfType intfType = InIntfType::User;
  bool p2mp = false;
  U8 crLen = 0;
  U8 dChnlNmb = 0;  // the D channel's timeslot; 0 on basic rate
  S16 nmbCes = 0;
  OwnedTable<InCb*> cbLst;  // by CES; null for a deleted link. Read it through `findLink`.

  bool fixTSap = false;  // incoming calls and reports go to upper SAP `fixSpId`
  U8 fixSpId = 0;

  bool nfas = false;
  bool bkupCfg = false;
  S16 primId = 0;
  S16 bkupId = 0;
  U8 maxCtld = 0;
  U16 nmbCtld = 0;
  OwnedTable<U16> ctldLst;  // NFAS only, and with holes. Read it through `interfacesOf`.

  bool connAckOpt = false;   // CONNECT is acknowledged
  bool relOpt = false;       // clear with RELEASE and T308, not with RELEASE COMPLETE
  U8 facOpt = 0;             // QVL_Q931_FACILITY_*
  bool staEnqOpt = false;    // enquire with STATUS ENQUIRY and T322, not with STATUS
  bool dlPerm = false;       // the data links are kept established
  bool v6Opt = false;        // variant 6: channel numbers go out without the extension bit
  bool keypadOpt = false;    // overlap counts Keypad facility digits, not called digits
  U8 cgNmbOpt = 0;           // screening of the calling number of incoming calls
  U8 opts = 0;               // QVL_Q931_SRVOPT_*
  bool dlOpt = false;        // RESTART when a data link without calls comes up
  bool mimInit = false;      // variant 2: terminals are initialised
  bool setupSigOpt = false;  // variants 5 and 6: SETUP carries Signal "alerting off"
  U8 rstRetryMax = 0;
  U8 discBatch = 0;  // disconnect indications of a restart for each run of the pacing timer
  U16 srvRetryMax = 0;
  U16 t332iRetryMax = 0;
  TknStr24 dfltCallId{};
  DefaultCallingNumber dfltCg;
  IeRedirNmb nmbTmpl{};
  Durations<InterfaceDuration> tmrCfg;

  std::array<InNtc*, 2> bcastNtc{};   // the calls that were offered by broadcast
  std::array<InNtc*, 16> lnkCalls{};  // the calls that use the D channel in place of a B channel
  U16 nmbLnkCalls = 0;
  bool rstNoDone = false;  // a restart of all interfaces is under way, and is acknowledged as one
  InStatistics statistics;
  TimerSlots<3> tmr;
  Retirement retirement;

  bool isNetwork() const { return intfType == InIntfType::Network; }
  bool offersByBroadcast() const { return isNetwork() && p2mp; }
  bool hasBackup() const { return nfas && bkupCfg; }
  // The layer manager has unbound it, and has not bound it again yet.
  bool awaitsBind() const { return unboundByControl && state != InPcbState::Bound; }
  // The other D channel of a group with a backup.
  S16 partnerId() const { return suId == primId ? bkupId : primId; }
};

struct InBChan {
  InBChanState state = InBChanState::Idle;
  bool dChnl = false;  // the D channel or timeslot 0: always InUse, and never given to a call
  U16 ctldId = 0;
  U16 chnl = 0;
  S16 bearProf = 0;
  bool bearChk = false;  // a call's Bearer capability must fit profile `bearProf`
  U8 rstMark = 0;
  U8 rstCnt = 0;
  U16 rstLead = 0;         // with kRestartSent: the channel for which the RESTART is repeated
  bool srvPend = false;    // our SERVICE is outstanding...
  U8 srvStat = 0;          // ...with this QVL_CHANGE_STATUS_*
  bool srvByMgmt = false;  // a service or restart confirm is owed...
  U16 srvSpId = 0;         // ...to this upper SAP
  U16 srvCnt = 0;
  InNtc* ntc = nullptr;  // the call that holds it
  TimerSlots<3> tmr;
};

// NFAS: what a member that the unbind of its D channel took out of service does once a D channel of
// its group is active again.
enum class InCtldReturn : U8 {
  Stays,       // it was out of service, or the host has taken it out since
  InService,   // it was in service
  Restarting,  // our RESTART for it awaited its acknowledgement: it is sent again
};

// Our RESTART of an interface as it first went, in the octets that its repetitions read: a whole
// RstEvnt would more than double the interface's block. Each presence octet is kept in two bits,
// which tell apart every value that a reader compares it with: absent, present, the variant's
// default, and anything else. Display text beyond what Q.931 lets the element carry is not kept;
// its length is, so a repetition is refused as the first was.
struct KeptRestart {
  static constexpr std::size_t kDisplayOctets = 34;  // IA5 characters of a Display, at most
  U32 presence = 0;                                  // none while no RESTART has gone
  std::array<U8, 8> chnlIdOctets{};
  U16 intIdent = 0;
  U8 rstClass = 0;
  U8 mapLen = 0;
  U8 displayLen = 0;
  std::array<U8, sizeof(TknStr32::val)> map{};
  std::array<U8, kDisplayOctets> display{};
};

// A controlled interface: the B channels of one span. Every configured interface has one.
struct InCtldPcb {
  S16 ctldId = 0;
  InCtldState state = InCtldState::InService;
  U8 swtch = 0;
  bool glareOpt = false;  // on glare, the call that holds the channel may have to give way
  bool nfas = false;
  U16 intfId = 0;  // its interface identifier in Channel identification
  S16 sigId = 0;   // NFAS: the primary signalling interface
  U8 firstChnl = 0;
  U16 nmbChnl = 0;
  OwnedTable<InBChan> bChan;  // `nmbChnl` of them. Index it through `findChannel`.
  U8 rstFlg = 0;              // RESTART messages sent in the running restart
  // The RESTART that began our running restart of the interface, as it went: its repetitions are
  // the same message (Q.931 5.5.1).
  KeptRestart rstSent{};
  bool delPend = false;  // its D channel is deleted: it goes with the last call on it
  InCtldReturn onDChannelReturn = InCtldReturn::Stays;
  TimerSlots<3> tmr;
  Retirement retirement;

  bool isBasicRate() const { return nmbChnl == kBasicRateChannels; }
  bool isPrimaryRate() const { return nmbChnl > kBasicRateChannels; }
  bool isRestarting() const { return state == InCtldState::Restarting; }
};

// With 128 spans configured, a bigger interface block leaves LAPD too little free memory for its
// timers to run.
static_assert(sizeof(InCtldPcb) <= 256);

// The timers of one broadcast offer on one terminal's data link.
struct InIntCbTmr {
  InNtc* ntc = nullptr;  // null while the record is free
  InCb* cb = nullptr;
  TimerSlots<2> tmr;
};

// Owns the index of a data link's call references, which the link has while it has many calls:
// call_references.cpp.
struct CallRefChains;
struct CallRefIndex {
  CallRefChains* chains = nullptr;

  CallRefIndex() = default;
  CallRefIndex(const CallRefIndex&) = delete;
  CallRefIndex& operator=(const CallRefIndex&) = delete;
  ~CallRefIndex();
};

// A data link: one CES of a signalling interface.
struct InCb {
  InPcb* interface = nullptr;  // never null: a data link does not outlive its interface
  S16 suId = 0;
  S16 lnkNmb = 0;
  U8 ces = 0;
  InCbState state = InCbState::Down;
  InDChBkupState bkupState = InDChBkupState::Active;
  Pst pst{};
  U8 swtch = 0;
  bool dlcOpt = false;      // its going up and down is reported
  bool rstCfmPend = false;  // it has been reported down
  bool delPend = false;     // it is deleted as soon as it is released
  bool relCfmFlg = false;   // the end of a release is confirmed to call control
  U16 relRetry = 0;
  // Our release of it is under way: asked of LAPD, and not yet ended by its confirm, its last
  // repetition, a new request for the link, its return or the unbind of its DLSAP. Its
  // supervision, tDiscRetry, only repeats it, and may be configured off.
  bool releasing = false;
  // Its last release asked LAPD to refuse the peer's establishment, which LAPD does until the link
  // is asked for again.
  bool peerRefused = false;
  bool conRetried = false;  // a refusal of the link has been answered with a new request
  // The unbind of its interface asked LAPD to give its establishment up; the confirm of that
  // release is awaited by nothing. LAPD's next word that the link is up ends the wait.
  bool withdrawn = false;
  // NFAS: the host's disable or switch-over releases it for its partner, and its DLSAP goes with
  // the release. The release's end, or a request for the link, ends that claim.
  bool disabledByHost = false;
  // NFAS: the other D channel took the group over before that release ended, and it is to be bound
  // again as the standby once LAPD has it unbound.
  bool bindsOnceUnbound = false;
  // NFAS: the host disabled it, or switched it over, where it did not release it for its partner.
  // It stays down: neither the end of its release, nor a bind's confirm, nor the loss of the other
  // D channel asks for it again, but only the host's enable, its bind of the interface unbound, or
  // its switch-over of the other to this one.
  bool heldDownByHost = false;
  // NFAS: it is to take its group over from an active D channel that was deleted, whose
  // announcements of the channels withheld may have gone with it.
  bool inheritsGroup = false;
  bool trcOn = false;
  S16 trcLen = 0;
  Durations<LinkDuration> tmrCfg;

  MfCb mfCb;              // describes the last message that was decoded
  bool gcrFlag = false;   // the call-reference flag of that message
  Pdu* gcrMsg = nullptr;  // the message on the global call reference, while its procedure runs
  Message pendMsg;        // FACILITY without a call, waiting for the link

  InCallRefEnt* crHead = nullptr;  // ascending by call reference
  CallRefIndex crIndex;            // the same entries, by the low bits of their reference
  U16 nmbCr = 0;
  U32 crCnt = 0;
  InCallIdEnt* callIdHead = nullptr;
  U16 nmbCallId = 0;

  InEpState epState = InEpState::Unused;
  InBriSrvState termRdy = InBriSrvState::Unknown;
  U16 srvSpId = 0;  // the upper SAP whose service request for the D channel awaits its confirm
  U16 mimCnt = 0;   // repetitions of the SPID, a MIM or the D channel's SERVICE
  TknStr24 spid{};
  U8 mimAsgn1 = 0;  // network side: the USID and...
  U8 mimAsgn2 = 0;  // ...the terminal identifier to assign
  U8 epId1 = 0;     // user side: the terminal identifier and...
  U8 epId2 = 0;     // ...the USID that were assigned
  // The network has assigned them. They stay the terminal's while it offers its SPID again, on a
  // new link or a new TEI: the network goes on offering the terminal's calls to them.
  bool epAssigned = false;

  TimerSlots<4> tmr;
  std::array<InIntCbTmr, 2> intTmr;
  Retirement retirement;

  bool isUp() const { return state == InCbState::Up; }
  bool isRestarting() const { return state == InCbState::Restarting; }
  // Whether a call still needs the link: one with a call reference on it, or a suspended one.
  bool hasCalls() const { return nmbCr != 0 || nmbCallId != 0; }
  bool isNetwork() const { return interface->isNetwork(); }
  // Whether a terminal of variant 2 is through with its initialisation, for good or ill.
  bool isEndpointSettled() const {
    return epState == InEpState::Unused || epState == InEpState::Assigned;
  }
  // Whether calls wait for that initialisation. A request that no TSPID watches is not waited
  // for: only the peer's answer would end it, and one that never comes would bar calls for good.
  bool awaitsEndpoint() const {
    const bool unwatched = epState == InEpState::SpidSent && tmrCfg[LinkDuration::TSpid].val == 0;
    return !isEndpointSettled() && !unwatched;
  }
};

// A token of a profile takes part in comparisons when its flag is set.
using InBearProf = InBearCfg;

}  // namespace qvl
