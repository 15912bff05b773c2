/* The configuration records of a Q.931 interface and of its data links. Units and conventions are
 * those of q931_config.h. */
#ifndef QVL_ISDN_Q931_INTERFACE_CONFIG_H
#define QVL_ISDN_Q931_INTERFACE_CONFIG_H

#include <stdint.h>

#include "qvl_isdn/elements.h"
#include "qvl_isdn/management.h"
#include "qvl_isdn/tokens.h"

/* The selectors of the posts to and from the layer. */
enum {
  QVL_Q931_SEL_POSTED = 0,              /* any post: packed and queued to the receiver's thread */
  QVL_Q931_SEL_REPORT_DIRECT = 1,       /* a response block, lmPst: the stack manager is called */
  QVL_Q931_SEL_REQUEST_DIRECT = 2,      /* a management or call request: the layer is called */
  QVL_Q931_SEL_CALL_CONTROL_DIRECT = 2, /* InTSapCfg.selector: call control is called */
  QVL_Q931_SEL_LAPD_DIRECT = 3          /* InDlSapCfg.selector: Q.921 is called */
};

/* InSwitchType: the dialects of Q.931 that the layer speaks. They are known by number. */
enum {
  QVL_Q931_VARIANT_0 = 0,
  QVL_Q931_VARIANT_1 = 1,
  QVL_Q931_VARIANT_2 = 2,
  QVL_Q931_VARIANT_3 = 3,
  QVL_Q931_VARIANT_4 = 4,
  QVL_Q931_VARIANT_5 = 5,
  QVL_Q931_VARIANT_6 = 6,
  QVL_Q931_VARIANT_8 = 8,
  QVL_Q931_VARIANT_14 = 14,
  QVL_Q931_VARIANT_18 = 18,
  QVL_Q931_VARIANT_19 = 19
};

/* InIntfType: the side of an interface. */
enum {
  QVL_Q931_SIDE_USER = 0,
  QVL_Q931_SIDE_NETWORK = 1,
  QVL_Q931_SIDE_SYMMETRIC = 2 /* runs the user side's procedures */
};

/* InDlSapCfg.bcastOffer */
enum {
  QVL_Q931_POINT_TO_POINT = 0,
  /* The network side offers calls to CES 127 by broadcast. A terminal's interface asks for a data
   * link only when a call or a message needs it, at bring-up too, and takes a broadcast SETUP
   * while the link is down. */
  QVL_Q931_POINT_TO_MULTIPOINT = 1
};

/* InDlSapCfg.qsigFac */
enum {
  QVL_Q931_FACILITY_NONE = 0,
  /* The QSIG-style facility procedures of variant 19, call-independent ones included. */
  QVL_Q931_FACILITY_QSIG = 1,
  /* FACILITY and the message types 0x6A and 0x72 are let through, and, on basic rate in variants 1
   * and 14, a call-independent FACILITY that was kept while the link was down is sent when it comes
   * up (calls.h). */
  QVL_Q931_FACILITY_PASS = 2
};

/* The bits of InDlSapCfg.srvOpt. */
enum {
  /* After a restart of a network-side interface of variant 3, 4 or 6 without NFAS, SERVICE is sent
   * for the channels that are out of service. */
  QVL_Q931_SRVOPT_AFTER_RESTART = 0x01,
  /* The bit that QVL_Q931_ACTION_SET_OPTION and _CLEAR_OPTION change. */
  QVL_Q931_SRVOPT_CONTROLLED = 0x02
};

/* InChanCfg.initState; any other value means idle. */
enum {
  QVL_Q931_CHAN_INIT_IDLE = 0,
  QVL_Q931_CHAN_INIT_OUT_OF_SERVICE = 1,
  QVL_Q931_CHAN_INIT_DELETED = 2 /* not provisioned, until QVL_Q931_ACTION_ADD_CHANNEL */
};

/* InDlSapCfg.callRefLen, in octets. */
enum { QVL_Q931_CALL_REF_BASIC_RATE = 1, QVL_Q931_CALL_REF_PRIMARY_RATE = 2 };

/* The sizes of the records' arrays. */
enum {
  QVL_Q931_MAX_DIGITS = 20,
  QVL_Q931_MAX_CHANNELS = 255,
  QVL_Q931_RSVD_DIGITS1 = 4,
  QVL_Q931_RSVD_TABLE = 84
};

/* One channel of an interface. */
typedef struct InChanCfg {
  int16_t profNmb; /* its bearer profile, 0..nmbBearProf - 1 */
  /* Flag: a call's Bearer capability must fit the profile, and is built from the profile when a
   * connect request has none. */
  uint8_t chkProf;
  uint8_t initState; /* QVL_Q931_CHAN_INIT_...; no effect on the D channel or E1 timeslot 0 */
} InChanCfg;

/* QVL_ELMNT_DLSAP: an interface with its B channels and, unless it is an NFAS member without one,
 * its D channel (a "signalling interface"). QVL_Q931_ELMNT_CONTROLLED_INTERFACE: an NFAS member
 * without a D channel.
 *
 * Sent again for an interface that is in service or restarting, QVL_ELMNT_DLSAP changes only the
 * fields marked [live]. Once the interface is out of service, as after an unbind, it applies every
 * field again but the channels and the post; swtch must then be the same, and nmbCes no larger than
 * at first. A member of a group that is then named as its primary or backup takes over that D
 * channel. QVL_Q931_ELMNT_CONTROLLED_INTERFACE leaves an interface in service as it is.
 *
 * In a group configure the primary first, then the backup, then the others. Their ids are below
 * 255. */
typedef struct InDlSapCfg {
  int16_t suId;     /* the interface, 0..nmbLnks - 1: the dChan of the call requests */
  int16_t spId;     /* the Q.921 link (lnkNmb) that carries its D channel */
  int16_t swtch;    /* QVL_Q931_VARIANT_... */
  int16_t intfType; /* QVL_Q931_SIDE_... */
  /* [live] When a new call asks for a channel that a call in state 1 holds. 1: the side and the
   * calls' origins decide which is cleared with cause 44; 0: the new call always gives way. */
  uint8_t glareRes;
  int16_t bcastOffer; /* QVL_Q931_POINT_TO_POINT or _MULTIPOINT */
  int16_t dlSapRsvd;  /* not read */
  /* [live] RESTART messages that one restart of ours sends, the first included: T316 or T316C
   * repeats it until this many have gone, and the next expiry gives the restart up. */
  uint8_t nmbRstRetry;
  /* Flag: incoming calls and restart and service reports go to the upper SAP tSapId. Without it the
   * reports go to every upper SAP of the interface's variant, and no host hears of an incoming
   * call: the network side refuses it with RELEASE COMPLETE, cause 3, and so does the user side
   * where its variant cannot acknowledge the SETUP; elsewhere the user side acknowledges it and
   * clears it with cause 102 when T302 expires. */
  uint8_t fixTSap;
  uint8_t tSapId; /* that upper SAP's spId */

  /* Non-facility-associated signalling: one D channel, and perhaps a backup, serve a group. When
   * the signalling leaves a D channel that was lost, or a backup makes way for the returning
   * primary, Q.931 unbinds its interface but keeps its Q.921 DLSAP, which answers the peer's SABME
   * with DM meanwhile. It serves as the standby once the interface is bound again
   * (QVL_ACTION_BIND); variants that activate a D channel with SERVICE bind it themselves. A D
   * channel whose link the host releases with QVL_Q931_ACTION_SWITCH_OVER, or the active one that
   * it disables while the other is up as the standby, is unbound from Q.921 too once the release
   * ends, as is at once one that it disables with QVL_Q931_ACTION_DISABLE_UNBIND, and Q.921 deletes
   * its DLSAP: it returns only once the host has configured that DLSAP again, and a bind of Q.931's
   * own ends with QVL_Q931_EVENT_BIND_FAILED if the DLSAP is not there in time. Any other D channel
   * that the host disables keeps its DLSAP and its bind, and returns with QVL_ACTION_ENABLE. */
  uint8_t nfas;                              /* flag: the interface belongs to a group */
  int16_t dlSapRsvdTbl[QVL_Q931_RSVD_TABLE]; /* not read */
  uint8_t bkupPres;                          /* flag: the group has a backup D channel */
  /* The interface identifier that names it in a Channel identification of its group. The RESTART
   * and SERVICE of an interface without a group name it implicitly, as the interface of the D
   * channel, for a peer without a group has no identifier to match. */
  uint16_t intfId;
  uint16_t primSapId;  /* suId of the interface with the group's primary D channel */
  uint16_t bkupSapId;  /* suId of the interface with the backup D channel */
  uint8_t nmbCtldIntf; /* most interfaces that the D channel controls, its own included */

  uint8_t rstBatch;   /* [live] calls that a restart clears at once, with tRstBatch between */
  uint8_t sndConnAck; /* [live] flag: CONNECT is answered with CONNECT ACKNOWLEDGE */
  /* [live] When the layer itself clears a call. 1: RELEASE, with T308; 0: RELEASE COMPLETE. */
  uint8_t relMsg;
  uint8_t qsigFac; /* [live] QVL_Q931_FACILITY_... */
  /* [live] How a call's state is checked with the peer when its data link is established again,
   * where the variant checks it. 1: STATUS ENQUIRY; 0: STATUS with cause 31, or with cause 41 where
   * the peer's SABME reset a link that was up. Variants 5 and 6 check an active call with STATUS
   * ENQUIRY either way. Every STATUS ENQUIRY, a status request's too, is repeated once on T322,
   * and its call then cleared with cause 41. */
  uint8_t staEnq;
  uint8_t dlSapRsvd2;       /* not read */
  uint16_t nmbSrvRetry;     /* repetitions of a channel's SERVICE on T332 before an alarm */
  uint16_t nmbIntfSrvRetry; /* repetitions of the interface's SERVICE on T332I before giving up */

  uint8_t firstChan; /* first channel number: 0 for an E1, 1 for a T1 or basic rate */
  /* Channels: 32, 24 or, for basic rate, 2. At most nmbBChans, and firstChan + nmbChan at most
   * QVL_Q931_MAX_CHANNELS. */
  uint16_t nmbChan;
  InChanCfg chanTbl[QVL_Q931_MAX_CHANNELS]; /* by channel number; only the interface's are read */
  int16_t nmbCes;                           /* data links, 1 to 256: CES 0..nmbCes - 1 */
  uint8_t callRefLen;                       /* QVL_Q931_CALL_REF_... */
  /* Flag of variant 6: a channel number is sent as given, one octet without the extension bit
   * added, and a request whose channel list is not one octet is refused for its Channel
   * identification. Once set, it holds for every interface of that variant. */
  uint8_t rawChanNmb;
  uint8_t rsvdFlag1;                          /* not read */
  uint8_t rsvdLen1;                           /* not read */
  uint8_t rsvdDigits1[QVL_Q931_RSVD_DIGITS1]; /* not read */
  /* [live] Flag: an incoming call's digits are those of its Keypad facility. */
  uint8_t keypadDigits;
  uint8_t rsvdLen2;                         /* not read */
  uint8_t rsvdDigits2[QVL_Q931_MAX_DIGITS]; /* not read */

  /* [live] The Calling party number of a connect request that has none, when its upper SAP has none
   * either; see also cgNmbScreen. */
  uint8_t dfltCgNmb;                            /* flag: there is one */
  uint8_t dfltCgNmbLen;                         /* its digits, 0..QVL_Q931_MAX_DIGITS */
  uint8_t dfltCgNmbDigits[QVL_Q931_MAX_DIGITS]; /* IA5 characters, first digit first */
  uint8_t dfltCgTypeNmb;                        /* its type of number, as in the element */
  uint8_t dfltCgNmbPlan;                        /* its numbering plan, likewise */
  uint8_t dfltCgPresInd;                        /* its presentation indicator, likewise */

  /* [live] Flag: the data link is kept established, on the user side too: it is asked for again
   * after a loss, at an enable and each time tCon runs out. A terminal on a bus asks for it with
   * its first call, not at its bind, and in variants 2 and 5, and 1, 8 and 14 on basic rate, leaves
   * a lost link down until a call needs it, as the network may release an idle terminal's link. An
   * outgoing call is refused while its interface is out of service and, point-to-point, while the
   * link is down; variant 5 skips terminal initialisation. */
  uint8_t keepLnk;
  uint8_t minDigits; /* not read */
  /* [live] QVL_Q931_SRVOPT_... bits; 0 unless on the network side or of variant 3, 4, 6 or 19. */
  uint8_t srvOpt;
  /* [live] Flag: the network side restarts the interface when its data link is established, instead
   * of checking its calls. */
  uint8_t rstOpt;
  /* [live] Flag of variant 2: management information messages initialise the terminals. */
  uint8_t mimOpt;
  /* [live] Flag of variants 5 and 6: the network side's SETUP carries Signal "alerting off". */
  uint8_t sigAlertOff;
  TknStr24 sapStr;     /* [live] the call identity of a resume that carries none; up to 22 octets */
  uint8_t redirTmplOn; /* [live] flag: keep redirTmpl */
  IeRedirNmb redirTmpl; /* [live] a Redirecting number of up to 24 digits; no procedure reads it */
  uint8_t redirTmplOn2; /* [live] the same as redirTmplOn */
  /* [live] Flag: the network side completes an incoming call's Calling party number. A received one
   * is marked "user-provided, not screened"; a missing one is made from the dfltCg fields. */
  uint8_t cgNmbScreen;
  /* The D channel, one of the interface's channels: 16 (E1) or 24 (T1). Not for basic rate. */
  uint8_t dChanSlot;

  /* [live] The timers, in ticks. One runs only with enb 1 and a val other than 0. */
  TmrCfg t301;    /* from ALERTING to CONNECT */
  TmrCfg t302;    /* between the digits received in overlap */
  TmrCfg t303;    /* from SETUP to its first answer */
  TmrCfg t304;    /* between the digits sent in overlap */
  TmrCfg t305;    /* from DISCONNECT to RELEASE */
  TmrCfg t306;    /* the same with in-band tones (network side) */
  TmrCfg t307;    /* never started */
  TmrCfg t308;    /* from RELEASE to RELEASE COMPLETE */
  TmrCfg t310;    /* from CALL PROCEEDING to the next message */
  TmrCfg tBcast;  /* T312: the answers to a broadcast SETUP */
  TmrCfg t313;    /* from CONNECT to CONNECT ACKNOWLEDGE (user side) */
  TmrCfg t316c;   /* from a channel's RESTART to its acknowledgement */
  TmrCfg t316;    /* from the interface's RESTART to its acknowledgement */
  TmrCfg tCall12; /* started for a resuming call when the link comes up; its expiry does nothing */
  TmrCfg tCall13; /* never started */
  TmrCfg t322;    /* from STATUS ENQUIRY to STATUS */
  TmrCfg t332;    /* from a channel's SERVICE to its acknowledgement */
  TmrCfg tRstBatch; /* the pause between the batches of a restart */
  TmrCfg tAns;      /* never started */
  TmrCfg t396;      /* T396 (user side) */
  TmrCfg t397;      /* T397 (user side) */
  TmrCfg t310Net;   /* the network side's T310 under variant 18 */
  TmrCfg tBnd;      /* from the bind request to Q.921 to its confirm */

  /* The post towards Q.921. */
  uint8_t dstEnt;     /* ENT_LD */
  uint8_t dstInst;    /* its instance, 0 */
  uint16_t dstProcId; /* its processor id */
  uint8_t prior;      /* 0 (most urgent) to 3 */
  uint8_t route;      /* 0 */
  uint8_t selector;   /* QVL_Q931_SEL_POSTED or _LAPD_DIRECT; 1 and 2 lose every primitive */
  uint8_t postSpare;  /* not read */
  uint8_t region;     /* memory region of its messages, 0 */
  uint8_t pool;       /* and their pool, 0..3 */
} InDlSapCfg;

/* QVL_ELMNT_DLC: the parameters of one data link of a signalling interface. It may be repeated.
 * The timers count ticks; all but t332i run whatever their enb holds. */
typedef struct InDlcCfg {
  int16_t suId; /* a configured signalling interface */
  uint8_t ces;  /* the data link, 0..nmbCes - 1 of that interface */
  /* Flag: the link's establishment is reported, by QVL_Q931_EVENT_UP and by a restart confirm to
   * call control. */
  uint8_t rptLnk;
  /* Wait for establishment. When it runs out with the link still down, every call of the link,
   * active ones too, ends with cc_rel_ind and cause 41, on either side, and the link is asked for
   * again (not on a user side without keepLnk). A call outlasts an outage only while tCon runs. */
  TmrCfg tCon;
  TmrCfg tDiscRetry; /* wait for release; it is asked for once more, then taken as done */
  TmrCfg tCb4;       /* never started */
  TmrCfg t332i;      /* from the interface's SERVICE to its acknowledgement */
  /* From a received RESTART of all interfaces to our acknowledgement: in an NFAS group, and
   * outside one in variants 0, 1 and 3. The others take it for a RESTART of the interface. */
  TmrCfg tRstAck;
  TmrCfg tSpid; /* variants 2 and 5: wait for the answer to the SPID */
  /* The terminal's service profile identifier, of as many octets as its message carries: 20 in
   * variant 5 (the network side of 5 keeps up to 24 and sends none), 22 in variant 2; a longer one
   * is refused with QVL_REASON_INVALID_VALUE. A terminal of variant 2 or 5 needs one: without it
   * variant 2's terminal asks to be initialised without a SPID and places calls once it has given
   * that up, and variant 5's initialisation, without keepLnk, never begins. On the network side of
   * variant 2, the SPID that the terminal must send for mimId1 and mimId2 to be assigned. */
  TknStr24 spid;
  /* The two endpoint values that the network side assigns to the terminal in a management
   * information message; 0 on any other side. */
  uint8_t mimId1;
  uint8_t mimId2;
} InDlcCfg;

#endif
