/* What the Q.921 (LAPD) layer reports: alarms and traces; and what it keeps as status and
 * statistics, which no export reads: qvl_isdn_q921_cntrl refuses a record whose msgType is not
 * QVL_MNGMT_CONTROL. */
#ifndef QVL_ISDN_Q921_REPORTS_H
#define QVL_ISDN_Q921_REPORTS_H

#include <stdint.h>

#include "qvl_isdn/management.h"

/* CmAlarm.event, each with its QVL_CATEGORY_... and its causes. */
enum {
  QVL_Q921_EVENT_FLOW_STOPPED = 1, /* PROTOCOL: HIGH_WATER */
  QVL_Q921_EVENT_FLOW_STARTED = 2, /* PROTOCOL: LOW_WATER */
  QVL_Q921_EVENT_ESTABLISHED = 3,  /* PROTOCOL: UA_F0, UA_F1, PEER_SABM */
  QVL_Q921_EVENT_RELEASED = 4,     /* PROTOCOL: RELEASED, TEI_FREED */
  QVL_Q921_EVENT_TEI_ERROR = 6,    /* PROTOCOL: UNSOLICITED_UA, TEI_REMOVED */
  QVL_Q921_EVENT_BIND_FAILED = 8,  /* INTERFACE: NONE (refused, timed out), NO_LINK, INVALID_LINK */
  QVL_Q921_EVENT_TRACE_FAILED = 13, /* INTERFACE: NONE; a frame could not be copied for its trace */
  QVL_Q921_EVENT_UNBIND_FAILED = 14, /* INTERNAL: NOT_BOUND */
  QVL_Q921_EVENT_NO_RESPONSE = 15,   /* PROTOCOL: N200 */
  QVL_Q921_EVENT_FRAME_ERROR = 16,   /* PROTOCOL: NONE; a frame-reject condition */
  QVL_Q921_EVENT_REESTABLISHED = 17  /* PROTOCOL: ERROR_RECOVERY */
};

/* CmAlarm.cause. */
enum {
  QVL_Q921_CAUSE_NONE = 0,
  QVL_Q921_CAUSE_NO_LINK = 2,         /* a bind confirm for a link that is not configured */
  QVL_Q921_CAUSE_INVALID_LINK = 4,    /* a bind confirm with a link number out of range */
  QVL_Q921_CAUSE_TEI_FREED = 8,       /* the network side's check freed the connection's TEI */
  QVL_Q921_CAUSE_UNSOLICITED_UA = 9,  /* on a user-side connection with a fixed TEI */
  QVL_Q921_CAUSE_NOT_BOUND = 9,       /* an unbind named a SAP that is not bound */
  QVL_Q921_CAUSE_TEI_REMOVED = 13,    /* a fixed TEI was taken away */
  QVL_Q921_CAUSE_UA_F0 = 257,         /* our SABM(E) was answered by UA with F = 0 */
  QVL_Q921_CAUSE_UA_F1 = 258,         /* our SABM(E) was answered by UA with F = 1 */
  QVL_Q921_CAUSE_PEER_SABM = 259,     /* the peer's SABM(E) was accepted */
  QVL_Q921_CAUSE_N200 = 260,          /* the retransmissions are exhausted */
  QVL_Q921_CAUSE_HIGH_WATER = 261,    /* the transmit queue reached txHiWat */
  QVL_Q921_CAUSE_LOW_WATER = 262,     /* it fell below txLoWat again */
  QVL_Q921_CAUSE_RELEASED = 263,      /* an established connection was released */
  QVL_Q921_CAUSE_ERROR_RECOVERY = 264 /* multiple-frame operation is set up anew after an error */
};

/* The octets of BdStaInd.dgn. */
enum { QVL_Q921_DGN_SAPI = 0, QVL_Q921_DGN_CES = 1, QVL_Q921_DGN_TEI = 2, QVL_Q921_DGN_OCTETS = 8 };

/* An alarm, as handed to the q921_sta_ind callback. Its element is QVL_ELMNT_DLC, or, without CES
 * and TEI, QVL_ELMNT_DLSAP for QVL_Q921_EVENT_UNBIND_FAILED. An alarm that concerns only the link,
 * as a failed bind does, has 0 for SAPI, CES and TEI. */
typedef struct BdStaInd {
  CmAlarm alarm;
  int16_t lnkNmb;                   /* the link */
  uint8_t dgn[QVL_Q921_DGN_OCTETS]; /* the connection, at QVL_Q921_DGN_...; the rest are 0 */
} BdStaInd;

/* BdTrc.evnt. */
enum {
  QVL_Q921_TRACE_RECEIVED = 2, /* the message is the frame, cut to the link's trcLen */
  QVL_Q921_TRACE_SENT = 3,     /* likewise */
  QVL_Q921_TRACE_TIMER = 4     /* the message is one octet, the QVL_Q921_TIMER_... that expired */
};

enum {
  QVL_Q921_TIMER_CONGESTION = 0,
  QVL_Q921_TIMER_CONNECT = 1,
  QVL_Q921_TIMER_T200 = 2,
  QVL_Q921_TIMER_T203 = 3
};

/* A trace, as handed to the q921_trc_ind callback with its message. Its element is
 * QVL_ELMNT_PHY_LINK. */
typedef struct BdTrc {
  DateTime dt;    /* time of the event */
  int16_t lnkNmb; /* the link */
  uint8_t sapi;   /* the SAP; 0 for a received frame and for the connect timer */
  uint8_t tei;    /* the connection's TEI; 0 likewise */
  uint16_t evnt;  /* QVL_Q921_TRACE_... */
} BdTrc;

/* The state of a physical link towards the physical layer. */
enum {
  QVL_Q921_LINK_UNBOUND = 0,
  QVL_Q921_LINK_CONFIGURED = 1,
  QVL_Q921_LINK_BOUND = 2,
  QVL_Q921_LINK_BIND_PENDING = 3
};

/* The state of a SAP towards layer 3. */
enum { QVL_Q921_SAP_UNBOUND = 0, QVL_Q921_SAP_CONFIGURED = 1, QVL_Q921_SAP_BOUND = 2 };

/* The state of a data-link connection. */
enum {
  QVL_Q921_DLC_TEI_UNASSIGNED = 0,
  QVL_Q921_DLC_AWAITING_ESTABLISHMENT = 1,
  QVL_Q921_DLC_ESTABLISHED = 2,
  QVL_Q921_DLC_AWAITING_RELEASE = 3,
  QVL_Q921_DLC_ESTABLISH_AWAITING_TEI = 4,
  QVL_Q921_DLC_REESTABLISHING = 5,
  QVL_Q921_DLC_RELEASE_PENDING = 6, /* layer 3 asked for release while re-establishing */
  QVL_Q921_DLC_FRAME_REJECT = 7,    /* never entered */
  QVL_Q921_DLC_TEI_ASSIGNED = 8,    /* released */
  QVL_Q921_DLC_UNIT_DATA_AWAITING_TEI = 9
};

/* The status of a link (QVL_ELMNT_PHY_LINK), a SAP (QVL_ELMNT_DLSAP) or a connection
 * (QVL_ELMNT_DLC). Each fills the fields marked with its name. */
typedef struct BdStaInfo {
  uint8_t state;    /* link: QVL_Q921_LINK_...; SAP: QVL_Q921_SAP_... */
  uint8_t outFrms;  /* link: frames handed to the physical layer and not yet confirmed */
  int16_t txErrCnt; /* link: frames that the physical layer reported as not sent */
  uint8_t busy;     /* link: 1 while short of memory; connection: 1 while layer 3 is busy */
  uint8_t peerBusy; /* connection: 1 while the peer's receiver is busy */
  uint8_t vs;       /* connection: V(S), below the modulus */
  uint8_t vr;       /* connection: V(R), likewise */
  uint8_t dlcState; /* connection: QVL_Q921_DLC_... */
  uint8_t txBusy;   /* connection: 1 while layer 3 is stopped because of txHiWat */
  int16_t retryCnt; /* connection: retransmissions, or identity requests, so far */
  uint32_t txQLen;  /* connection: unacknowledged I frames, sent or not */
  int16_t nmbSaps;  /* link: its SAPs, 0..4 */
  /* SAP: its connections that have a TEI. Of several with fixed TEIs, only those below
   * 127 - lowDynTei are counted. */
  int16_t nmbConn;
} BdStaInfo;

/* A status request, and its confirm. A posted confirm carries only dt and status. */
typedef struct BdSta {
  DateTime dt;    /* time of the answer */
  int16_t lnkNmb; /* a configured link, whatever the element */
  uint8_t sapi;   /* QVL_Q921_SAPI_... of the SAP or connection */
  uint8_t tei;    /* the connection's TEI, 0..127 */
  union {
    BdStaInfo info;
    SystemId sysId; /* QVL_ELMNT_SYSTEM_ID; a posted confirm has no part number */
  } status;
} BdSta;

/* The indexes of BdSts.cnt. Commands and responses count alike. */
enum {
  QVL_Q921_CNT_I_SENT = 0,
  QVL_Q921_CNT_RR_SENT = 1,
  QVL_Q921_CNT_RNR_SENT = 2,
  QVL_Q921_CNT_REJ_SENT = 3,
  QVL_Q921_CNT_SABM_SENT = 4, /* SABM and SABME */
  QVL_Q921_CNT_DISC_SENT = 5,
  QVL_Q921_CNT_UA_SENT = 6,
  QVL_Q921_CNT_DM_SENT = 7,
  QVL_Q921_CNT_FRMR_SENT = 8, /* stays 0: a frame error re-establishes the link */
  QVL_Q921_CNT_XID_SENT = 9,  /* stays 0 */
  QVL_Q921_CNT_UI_SENT = 10,
  QVL_Q921_CNT_I_RECEIVED = 11,
  QVL_Q921_CNT_RR_RECEIVED = 12,
  QVL_Q921_CNT_RNR_RECEIVED = 13,
  QVL_Q921_CNT_REJ_RECEIVED = 14,
  QVL_Q921_CNT_SABM_RECEIVED = 15,
  QVL_Q921_CNT_DISC_RECEIVED = 16,
  QVL_Q921_CNT_UA_RECEIVED = 17,
  QVL_Q921_CNT_DM_RECEIVED = 18,
  QVL_Q921_CNT_FRMR_RECEIVED = 19,
  QVL_Q921_CNT_XID_RECEIVED = 20,
  QVL_Q921_CNT_UI_RECEIVED = 21,
  QVL_Q921_CNT_UNDEFINED_RECEIVED = 22, /* a control field of no known kind */
  QVL_Q921_CNT_REESTABLISHMENTS = 23,   /* begun by this side, after an error or on request */
  QVL_Q921_CNT_SPARE = 24,              /* stays 0 */
  QVL_Q921_COUNTERS = 25
};

/* A statistics request for QVL_ELMNT_PHY_LINK, and its confirm. Its action, QVL_STATISTICS_...,
 * travels beside it. */
typedef struct BdSts {
  DateTime dt;                    /* time of the answer */
  Duration dura;                  /* returned as given */
  int16_t lnkNmb;                 /* a configured link */
  int32_t cnt[QVL_Q921_COUNTERS]; /* frames since the link was configured or last cleared */
} BdSts;

#endif
