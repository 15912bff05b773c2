/* The configuration records of the Q.921 (LAPD) layer.
 *
 * Configure the general element first, then each physical link, then the link's data-link SAPs.
 * Timers count ticks of BdGenCfg.tmrRes hundredths of a second; a timer of 0 is not run. The ticks
 * keep to the monotonic clock as Q.931's do (q931_config.h). A value outside its range is refused
 * with QVL_REASON_INVALID_VALUE, and a refused element changes nothing but lmPst. Of a post, the
 * selector, the region and the pool are checked. */
#ifndef QVL_ISDN_Q921_CONFIG_H
#define QVL_ISDN_Q921_CONFIG_H

#include <stdint.h>

#include "qvl_isdn/management.h"
#include "qvl_isdn/post.h"

/* The selectors of the posts to and from the layer. */
enum {
  QVL_Q921_SEL_POSTED = 0,       /* any post: packed and queued to the receiver's thread */
  QVL_Q921_SEL_MNGMT_DIRECT = 1, /* a management request, its response block, lmPst: called */
  QVL_Q921_SEL_LAYER3_DIRECT = 2 /* BdDlSapCfg.selector: Q.931 is called */
};

/* The side of a link. */
enum {
  QVL_Q921_SIDE_USER = 0,   /* sends commands with C/R 0 */
  QVL_Q921_SIDE_NETWORK = 1 /* sends commands with C/R 1, and assigns TEIs */
};

/* Link variants. With any of the four numbered ones a user-side link asks for its TEI as soon as
 * the line is up and keeps it through a line alarm. It gives the TEI up when UA with F = 0 answers
 * its SABM(E) or DISC, and when a release or re-establishment goes unanswered. On either side the
 * answer to an enquiry also brings the unacknowledged I frames again. 13 and 18 further discard the
 * unsent I frames when the peer re-establishes, and ignore DM with F = 0 on an established link
 * outside timer recovery. Every other value selects the standard procedures. */
enum {
  QVL_Q921_VARIANT_STANDARD = 0,
  QVL_Q921_VARIANT_7 = 7,
  QVL_Q921_VARIANT_13 = 13,
  QVL_Q921_VARIANT_14 = 14,
  QVL_Q921_VARIANT_18 = 18
};

/* The service access points that a link can have. */
enum {
  QVL_Q921_SAPI_CALL_CONTROL = 0, /* Q.931 signalling */
  QVL_Q921_SAPI_PACKET_Q931 = 1,  /* packet mode under Q.931 call control */
  QVL_Q921_SAPI_PACKET_X25 = 16,  /* X.25 packet communication */
  QVL_Q921_SAPI_MANAGEMENT = 63   /* TEI management and XID */
};

enum {
  QVL_Q921_MODULUS_8 = 8,    /* SABM, one control octet */
  QVL_Q921_MODULUS_128 = 128 /* SABME, two control octets */
};

enum {
  QVL_Q921_TEI_FIRST_AUTOMATIC = 64, /* the value that Q.921 gives lowDynTei */
  QVL_Q921_TEI_BROADCAST = 127,      /* the TEI of each SAP's broadcast connection */
  QVL_Q921_CES_BROADCAST = 127       /* and its connection endpoint suffix */
};

/* The largest values that the layer accepts. */
enum {
  QVL_Q921_MAX_LINKS = 32768,
  QVL_Q921_MAX_CES = 64, /* connections of one SAP */
  QVL_Q921_MAX_WATER_MARK = 32767,
  QVL_Q921_MAX_TEI_TIMER = 32768, /* t201, t202, teiAudTmr */
  QVL_Q921_MAX_N202 = 1023
};

/* QVL_ELMNT_GENERAL. Applied once: a later one replaces only lmPst, and is confirmed as done with
 * QVL_Q921_REASON_ALREADY_CONFIGURED; one whose lmPst is refused changes nothing. So give it the
 * same lmPst: with one of zeros, every later alarm and trace is posted to no task and lost, with
 * the error "Unknown task" on standard output. The memory level runs from 0 (none free) to 10 (all
 * free). */
typedef struct BdGenCfg {
  int32_t nmbLnks; /* physical links, 0..QVL_Q921_MAX_LINKS; lnkNmb runs from 0 to nmbLnks - 1 */
  /* Links whose SAPs have more than one connection, 0..nmbLnks. It only sizes the memory
   * reservation: no link is checked against it. */
  int16_t nmbMptLnks;
  int16_t nmbDlcs; /* connections of all SAPs together, broadcast ones not counted; 0 or more */
  /* TEI lists of the network-side links, 0..nmbMptLnks. It only sizes the memory reservation:
   * every network-side link takes its list when it is configured, so a host with more
   * network-side links than nmbMptLnks gives it nmbMptLnks. */
  int16_t nmbTeiLsts;
  int16_t memLoThr; /* memory level below which a link is congested; at most memUpThr */
  /* Memory level above which the congestion ends. T200, T203, T201 and the TEI check count down
   * only above it, so keep it low. */
  int16_t memUpThr;
  int16_t tmrRes; /* the timer tick in hundredths of a second; with 0, or less, no confirm comes */
  /* The post for alarms, traces, XID reports and the status and statistics confirms: dstEnt ENT_SM,
   * selector QVL_Q921_SEL_POSTED or _MNGMT_DIRECT, region 0 and a pool below 8, where a trace's
   * octets are copied even when the manager is called; another is refused. The layer fills in the
   * source and the event. */
  Pst lmPst;
} BdGenCfg;

/* QVL_ELMNT_PHY_LINK. Sent again for an existing link, it sets sabmAllowed to conAtBnd anew;
 * intfType and lowDynTei must stay the same, and the post stays as first configured. */
typedef struct BdPhyLnkCfg {
  int16_t lnkNmb;   /* the link, and the span that carries it: 0..nmbLnks - 1 */
  uint8_t spare;    /* not read */
  uint8_t intfType; /* QVL_Q921_SIDE_... */
  /* 1: layer 3's establish request sends SABM(E), once the line is up and the connection has its
   * TEI; 0: it leaves the connection in the TEI-assigned state, for the peer to establish. */
  uint8_t sabmAllowed;
  uint8_t variant; /* QVL_Q921_VARIANT_... */
  /* Most frames at the physical layer and unconfirmed; 0 lets none out. After two seconds without a
   * confirm they are taken as lost. */
  uint8_t maxOutFrms;
  /* Unacknowledged I frames of a connection, sent or not, at which layer 3 is stopped and an alarm
   * raised; at most QVL_Q921_MAX_WATER_MARK. */
  uint32_t txHiWat;
  /* Frames below which layer 3 is started again; below txHiWat. With 0 it never is. */
  uint32_t txLoWat;
  uint8_t nmbBndRetry; /* restarts of the bind timer before the bind is given up with an alarm */
  int16_t bndTmr;      /* ticks allowed for the physical layer's bind confirm */
  int16_t conTmr;      /* ticks after which an unconfirmed connect request is repeated */
  int32_t t201;        /* TEI identity check, in ticks, 0..QVL_Q921_MAX_TEI_TIMER */
  int32_t t202;        /* TEI identity request and verify (user side), likewise */
  /* Ticks between the network side's checks of all TEIs: 0 (no checks), or from 2 * t201 to
   * QVL_Q921_MAX_TEI_TIMER. */
  int32_t teiAudTmr;
  int16_t n202;      /* identity requests before the assignment fails, 0..QVL_Q921_MAX_N202 */
  uint8_t lowDynTei; /* lowest automatic TEI, 0..127; the TEIs below it are fixed ones */
  /* 1: connect the line as soon as it is bound, and after each loss; 0: only for an establish
   * request, or for unit data while nothing has been heard of the line since the bind (after a
   * loss, unit data waits for the host to report the line back). */
  uint8_t conAtBnd;

  /* The post towards the physical layer. */
  uint16_t dstProcId; /* its processor id */
  uint8_t dstEnt;     /* ENT_L1 */
  uint8_t dstInst;    /* its instance, 0 */
  uint8_t prior;      /* 0 (most urgent) to 3 */
  uint8_t route;      /* 0 */
  uint8_t selector;   /* QVL_Q921_SEL_POSTED; 1 and 2 are accepted, but lose every primitive */
  /* Memory region of the frames that the link sends, 0: no other gives buffers, and a new link
   * with one is refused, QVL_REASON_INVALID_VALUE. */
  uint8_t region;
  /* 0..3: the least room of their buffers, 64, 128, 256 or 1600 octets. memLoThr and memUpThr are
   * held against the memory level of that size in the region. Pools 4..7 have none, and the
   * timers that wait for memory would stand still: a new link with one is refused,
   * QVL_REASON_INVALID_VALUE. */
  uint8_t pool;
} BdPhyLnkCfg;

/* QVL_ELMNT_DLSAP. Besides its nmbCes connections the SAP gets a broadcast connection. Sent again
 * for an existing SAP, it sets n201 to modulus and the post anew; the connections stay as they
 * are, so change the modulus only while they are released.
 * Configuring QVL_Q921_SAPI_MANAGEMENT also binds the link, if that is not yet bound. */
typedef struct BdDlSapCfg {
  int16_t lnkNmb; /* a configured link */
  uint8_t sapi;   /* QVL_Q921_SAPI_... */
  /* Largest information field of an I frame in octets, and largest received UI frame with its three
   * octets of header; Q.921 gives 260. */
  int16_t n201;
  uint8_t k;       /* most I frames sent and unacknowledged, below modulus; 0 lets none out */
  int16_t n200;    /* retransmissions before the layer gives up; 0 leaves no error recovery */
  int16_t congTmr; /* ticks from reaching txHiWat until the congested connection is released */
  int16_t t200;    /* retransmission timer, in ticks */
  int16_t t203;    /* idle timer, in ticks */
  uint8_t modulus; /* QVL_Q921_MODULUS_... */
  uint8_t autoTei; /* 1: TEI management assigns the TEIs; 0, as always on SAPI 63: fixed TEIs */
  int16_t nmbCes;  /* connections, 1..QVL_Q921_MAX_CES, and no more than is left of nmbDlcs */
  /* The TEI of each connection, 0..126. A user side with autoTei starts without TEIs; a network
   * side's are lowDynTei or above. A single fixed connection may also have 127, and that of SAPI 63
   * should: a terminal names any other TEI in its answers to an identity check. */
  uint8_t tei[QVL_Q921_MAX_CES];

  /* The post towards layer 3, whose bind request supplies the destination. */
  uint8_t selector; /* QVL_Q921_SEL_POSTED or _LAYER3_DIRECT; others up to 7 lose primitives */
  uint8_t region;   /* memory region of its messages, 0; another is refused */
  uint8_t pool;     /* and their pool, 0..3; another is refused, QVL_REASON_INVALID_VALUE */
  uint8_t prior;    /* 0 (most urgent) to 3 */
  uint8_t route;    /* 0 */
} BdDlSapCfg;

/* The body of a configuration request; hdr.elmId.elmnt chooses the member. */
typedef union BdCfg {
  BdGenCfg gen;       /* QVL_ELMNT_GENERAL */
  BdDlSapCfg dlSap;   /* QVL_ELMNT_DLSAP */
  BdPhyLnkCfg phyLnk; /* QVL_ELMNT_PHY_LINK */
} BdCfg;

#endif
