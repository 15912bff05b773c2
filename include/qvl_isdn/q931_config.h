/* The configuration records of the Q.931 layer, other than those of its interfaces.
 *
 * Configure the general element first, then the upper SAPs, the interfaces, each signalling
 * interface's data links (q931_interface_config.h) and the bearer profiles. Timers count ticks of
 * InGenCfg.tmrRes hundredths of a second, on the monotonic clock: setting the calendar moves none,
 * and after the process has been suspended about one second of ticks is made up, so a timer
 * running across the pause runs late by the rest of it. A flag is set when it is not 0. An id
 * outside its range is refused with QVL_REASON_INVALID_SAP, any other value with
 * QVL_REASON_INVALID_VALUE. Of the general element only nmbSaps, nmbLnks and lmPst's selector,
 * region and pool are checked. Of its other counts only nmbBearProf takes memory at once, and one
 * whose table cannot be had is refused with QVL_REASON_NO_MEMORY. A refused request changes
 * nothing. */
#ifndef QVL_ISDN_Q931_CONFIG_H
#define QVL_ISDN_Q931_CONFIG_H

#include <stdint.h>

#include "qvl_isdn/management.h"
#include "qvl_isdn/post.h"
#include "qvl_isdn/q931_interface_config.h"
#include "qvl_isdn/tokens.h"

/* QVL_ELMNT_GENERAL. Applied once: until a shut-down, a later one is refused with
 * QVL_Q931_REASON_ALREADY_CONFIGURED. */
typedef struct InGenCfg {
  int16_t nmbSaps;    /* upper SAPs; spId runs from 0 to nmbSaps - 1 */
  int16_t nmbLnks;    /* interfaces; suId, the dChan of the call requests, runs up to nmbLnks - 1 */
  int16_t nmbSigIntf; /* interfaces with a D channel; only sizes the memory reservation */
  uint16_t nmbCes;    /* data links of an interface; a request's CES is below it, or 127 */
  /* Calls at one time. An upper SAP's spInstId wraps back to 1 after nmbCalls + nmbSaps + nmbLnks.
   */
  uint32_t nmbCalls;
  /* The most channels (nmbChan) that an interface with a D channel may have; an NFAS member
   * without one is not held to it. It also sizes the memory reservation, but the interfaces
   * together may have more. */
  uint32_t nmbBChans;
  uint16_t nmbAuxRecs;  /* enlarges the memory reservation by 48 octets each; no other use */
  uint16_t nmbBearProf; /* bearer profiles; profNmb runs from 0 to nmbBearProf - 1 */
  /* Memory level, 0 (none free) to 10 (all free), below which a new call is refused with cause 42
   * and an alarm. It is not checked: one above 10 is confirmed, and refuses every call as 10
   * does. */
  int16_t resThr;
  /* The timer tick in hundredths of a second. With 0, or less, the element is confirmed and no
   * timer runs. */
  int16_t tmrRes;
  /* The post for alarms, traces and accounting records (which reach no callback): dstEnt ENT_SM,
   * selector QVL_Q931_SEL_POSTED or _REPORT_DIRECT, region 0 and a pool below 8, where a trace's
   * octets are copied even when the manager is called. The layer fills in the source and the
   * event. */
  Pst lmPst;
} InGenCfg;

/* QVL_ELMNT_SAP: one user of the layer, such as a call-control SAP. Sent again for an existing
 * SAP, it changes everything but swtch and the post. */
typedef struct InTSapCfg {
  int16_t spId;         /* the SAP, 0..nmbSaps - 1 */
  int16_t tSapRsvd;     /* not read */
  int16_t swtch;        /* QVL_Q931_VARIANT_...: that of the interfaces which the SAP uses */
  uint8_t subAdrDigits; /* not read */
  uint8_t rsvdFlag1;    /* not read */
  uint8_t rsvdLen1;     /* not read */
  uint8_t rsvdDigits1[QVL_Q931_RSVD_DIGITS1]; /* not read */
  uint8_t keypadDigits; /* flag: a Keypad facility's digits count as an outgoing call's digits */
  uint8_t rsvdLen2;     /* not read */
  uint8_t rsvdDigits2[QVL_Q931_MAX_DIGITS]; /* not read */

  /* The Calling party number, "network provided", of a connect request that carries none. It takes
   * precedence over the interface's. */
  uint8_t dfltCgNmb;                            /* flag: there is one */
  uint8_t dfltCgNmbLen;                         /* its digits, 0..QVL_Q931_MAX_DIGITS */
  uint8_t dfltCgNmbDigits[QVL_Q931_MAX_DIGITS]; /* IA5 characters, first digit first */
  uint8_t dfltCgTypeNmb;                        /* its type of number, as in the element */
  uint8_t dfltCgNmbPlan;                        /* its numbering plan, likewise */
  uint8_t dfltCgPresInd;                        /* its presentation indicator, likewise */

  TknStr24 sapStr; /* up to 24 octets; no procedure reads it */
  /* Fewest digits of a connect request without Sending complete. A shorter one is refused with
   * cause 28 under variants 3, 4, 6, 8 and 18 (unless it selects a transit network) and on the
   * network side of variant 2; elsewhere it proceeds. */
  uint8_t minDigits;
  /* Flag: on the user side an incoming SETUP whose Low or High layer compatibility does not fit
   * bearer profile 0 is ignored. */
  uint8_t chkCompat;
  uint8_t tSapRsvd2;       /* not read */
  uint8_t tSapRsvdOpts[3]; /* not read */

  /* The post towards call control, whose bind request supplies the destination. */
  uint8_t selector;  /* QVL_Q931_SEL_POSTED or _CALL_CONTROL_DIRECT; 1 and 3 lose every primitive */
  uint8_t prior;     /* 0 (most urgent) to 3 */
  uint8_t route;     /* 0 */
  uint8_t postSpare; /* not read */
  uint8_t region;    /* memory region of its messages, 0 */
  uint8_t pool;      /* and their pool, 0..3 */
} InTSapCfg;

/* QVL_Q931_ELMNT_RESERVED. The layer gives no field a meaning, and refuses the element with
 * QVL_REASON_INVALID_ELEMENT. */
typedef struct InElmt10Cfg {
  uint8_t e10Byte;
  uint8_t e10Octets[20];
  uint16_t e10Word;
  uint8_t e10ByteA;
  uint8_t e10ByteB;
  uint8_t e10ByteC;
} InElmt10Cfg;

/* One value of a bearer profile. */
typedef struct InBearTkn {
  uint8_t pres; /* 1: the value takes part in the comparison; 0: anything fits */
  uint8_t val;  /* coded as the element's field */
} InBearTkn;

/* QVL_Q931_ELMNT_BEARER_PROFILE: the values that a call's Bearer capability, Low layer
 * compatibility and High layer compatibility must equal. Profile 0 serves InTSapCfg.chkCompat; each
 * channel names its own. It replaces any earlier profile of its number. */
typedef struct InBearCfg {
  uint16_t profNmb;       /* the profile, 0..nmbBearProf - 1 */
  InBearTkn infoXferCap;  /* information transfer capability */
  InBearTkn codingStd;    /* coding standard */
  InBearTkn infoXferRate; /* the highest information transfer rate that fits */
  InBearTkn xferMode;     /* transfer mode: 0 circuit, 2 packet; nothing fits any other value */
  InBearTkn rateMult;     /* rate multiplier */
  InBearTkn negot;        /* negotiation */
  InBearTkn syncAsync;    /* synchronous or asynchronous */
  InBearTkn interRate;    /* the highest intermediate rate that fits */
  InBearTkn inbandNeg;    /* in-band negotiation */
  InBearTkn asgnrAsgne;   /* assignor or assignee */
  InBearTkn lliNeg;       /* logical link identifier negotiation */
  InBearTkn opMode;       /* mode of operation */
  InBearTkn mfeSupport;   /* multiple frame establishment support */
  InBearTkn parity;       /* parity */
  InBearTkn nmbDataBits;  /* number of data bits */
  InBearTkn nmbStopBits;  /* number of stop bits */
  InBearTkn duplexMode;   /* duplex mode */
  InBearTkn usrL2Prot;    /* user information layer 2 protocol */
  InBearTkn usrL3Prot;    /* user information layer 3 protocol */
  InBearTkn bearRsvdTkn;  /* not read */
  InBearTkn presMethod;   /* High layer compatibility: presentation method */
  InBearTkn interp;       /* High layer compatibility: interpretation */
  InBearTkn hlCharId;     /* High layer compatibility: characteristics identification */
} InBearCfg;

/* The body of a configuration request; hdr.elmId.elmnt chooses the member. */
typedef union InCfg {
  InGenCfg gen;       /* QVL_ELMNT_GENERAL */
  InTSapCfg tSap;     /* QVL_ELMNT_SAP */
  InDlSapCfg dlSap;   /* QVL_ELMNT_DLSAP, QVL_Q931_ELMNT_CONTROLLED_INTERFACE */
  InElmt10Cfg elmt10; /* QVL_Q931_ELMNT_RESERVED */
  InDlcCfg dlc;       /* QVL_ELMNT_DLC */
  InBearCfg bearProf; /* QVL_Q931_ELMNT_BEARER_PROFILE */
} InCfg;

#endif
