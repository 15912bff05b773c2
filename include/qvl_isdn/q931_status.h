/* What the Q.931 layer keeps as status and statistics. No export reads them: qvl_isdn_q931_cntrl
 * refuses a record whose msgType is not QVL_MNGMT_CONTROL, as it refuses an unknown element. */
#ifndef QVL_ISDN_Q931_STATUS_H
#define QVL_ISDN_Q931_STATUS_H

#include <stdint.h>

#include "qvl_isdn/management.h"

/* The state of an interface. */
enum {
  QVL_Q931_INTF_IN_SERVICE = 1,
  QVL_Q931_INTF_RESTARTING = 2,
  QVL_Q931_INTF_OUT_OF_SERVICE = 3 /* configured, and not in use */
};

/* InCbState: the state of a data link. */
enum {
  QVL_Q931_LINK_ESTABLISHING = 0,
  QVL_Q931_LINK_UP = 1,
  QVL_Q931_LINK_RESTARTING = 2, /* up, with a RESTART outstanding */
  QVL_Q931_LINK_DOWN = 3
};

/* InDChBkupState: the part that a D channel plays in its NFAS group. */
enum {
  QVL_Q931_BACKUP_ACTIVE = 0,     /* it carries the signalling */
  QVL_Q931_BACKUP_ACTIVATING = 1, /* its link is up; SERVICE is to activate it */
  QVL_Q931_BACKUP_ESTABLISHING = 2,
  QVL_Q931_BACKUP_STANDBY = 3,
  QVL_Q931_BACKUP_BLOCKED = 4,  /* standby, and not to be established */
  QVL_Q931_BACKUP_RELEASING = 5 /* being released for a switch-over */
};

/* InBChanState: the state of a B channel. "Unsettled" means that the far end chose the state, or
 * that our SERVICE asking to leave it is not yet acknowledged. */
enum {
  QVL_Q931_CHAN_IDLE = 0,
  QVL_Q931_CHAN_IN_USE = 1,
  QVL_Q931_CHAN_OUT_OF_SERVICE = 2,
  QVL_Q931_CHAN_OUT_OF_SERVICE_UNSETTLED = 3,
  QVL_Q931_CHAN_MAINTENANCE = 4,
  QVL_Q931_CHAN_MAINTENANCE_UNSETTLED = 5,
  QVL_Q931_CHAN_DELETED = 6
};

typedef struct InDlSapSta {
  int16_t state; /* QVL_Q931_INTF_... */
  uint8_t spare; /* 0 */
} InDlSapSta;

typedef struct InDlcSta {
  uint8_t ces;       /* the data link asked about, 0..nmbCes - 1 */
  int16_t state;     /* QVL_Q931_LINK_... */
  int16_t bkupState; /* QVL_Q931_BACKUP_... */
} InDlcSta;

typedef struct InBChanSta {
  uint16_t chnlNmb; /* the channel asked about, one of the interface's */
  int16_t state;    /* QVL_Q931_CHAN_... */
} InBChanSta;

/* A status request, and its confirm. */
typedef struct InSta {
  DateTime dt;   /* time of the answer */
  int16_t sapId; /* the interface, 0..nmbLnks - 1 */
  union {
    InDlSapSta dlSap; /* QVL_ELMNT_DLSAP */
    SystemId sysId;   /* QVL_ELMNT_SYSTEM_ID; a posted confirm does not carry it */
    InDlcSta dlc;     /* QVL_ELMNT_DLC */
    InBChanSta bChan; /* QVL_Q931_ELMNT_B_CHANNEL */
  } status;
} InSta;

/* The positions of the counters of InSts, from alertTx on. A message's name is the position of its
 * count as sent; add QVL_Q931_CNT_RECEIVED for its count as received. */
enum {
  QVL_Q931_CNT_ALERTING = 0,
  QVL_Q931_CNT_CALL_PROCEEDING = 1,
  QVL_Q931_CNT_CONNECT = 2,
  QVL_Q931_CNT_CONNECT_ACK = 3,
  QVL_Q931_CNT_PROGRESS = 4,
  QVL_Q931_CNT_SETUP = 5,
  QVL_Q931_CNT_SETUP_ACK = 6,
  QVL_Q931_CNT_RESUME = 7,
  QVL_Q931_CNT_RESUME_ACK = 8,
  QVL_Q931_CNT_RESUME_REJECT = 9,
  QVL_Q931_CNT_SUSPEND = 10,
  QVL_Q931_CNT_SUSPEND_ACK = 11,
  QVL_Q931_CNT_SUSPEND_REJECT = 12,
  QVL_Q931_CNT_USER_INFORMATION = 13,
  QVL_Q931_CNT_HOLD = 14,
  QVL_Q931_CNT_HOLD_ACK = 15,
  QVL_Q931_CNT_HOLD_REJECT = 16,
  QVL_Q931_CNT_RETRIEVE = 17,
  QVL_Q931_CNT_RETRIEVE_ACK = 18,
  QVL_Q931_CNT_RETRIEVE_REJECT = 19,
  QVL_Q931_CNT_DISCONNECT = 20,
  QVL_Q931_CNT_RELEASE = 21,
  QVL_Q931_CNT_RELEASE_COMPLETE = 22,
  QVL_Q931_CNT_RESTART = 23,
  QVL_Q931_CNT_RESTART_ACK = 24,
  QVL_Q931_CNT_SEGMENT = 25,
  QVL_Q931_CNT_CONGESTION_CONTROL = 26,
  QVL_Q931_CNT_INFORMATION = 27,
  QVL_Q931_CNT_NOTIFY = 28,
  QVL_Q931_CNT_STATUS = 29,
  QVL_Q931_CNT_STATUS_ENQUIRY = 30,
  QVL_Q931_CNT_SERVICE = 31,
  QVL_Q931_CNT_SERVICE_ACK = 32,
  QVL_Q931_CNT_FACILITY = 33,
  QVL_Q931_CNT_TYPE_6A = 34,
  QVL_Q931_CNT_TYPE_72 = 35,
  QVL_Q931_CNT_REGISTER = 36,
  QVL_Q931_CNT_RECEIVED = 37,
  QVL_Q931_CNT_CALLS_CONNECTED = 74,
  QVL_Q931_CNT_CALLS_DISCONNECTED = 75,
  QVL_Q931_COUNTERS = 76
};

/* A statistics request for QVL_ELMNT_DLSAP, and its confirm. Its action, QVL_STATISTICS_...,
 * travels beside it. Everything counts from the interface's configuration or the last clearing. */
typedef struct InSts {
  DateTime dt;   /* time of the answer */
  Duration dura; /* returned as given */
  int16_t sapId; /* an interface; the figures are those of the D channel that serves it */

  /* Messages sent. A SETUP repeated on T303 and a RELEASE repeated on T308 do not count. */
  int32_t alertTx;       /* ALERTING */
  int32_t callProcTx;    /* CALL PROCEEDING */
  int32_t connTx;        /* CONNECT */
  int32_t connAckTx;     /* CONNECT ACKNOWLEDGE */
  int32_t progTx;        /* PROGRESS */
  int32_t setupTx;       /* SETUP */
  int32_t setupAckTx;    /* SETUP ACKNOWLEDGE */
  int32_t resumeTx;      /* RESUME */
  int32_t resumeAckTx;   /* RESUME ACKNOWLEDGE; stays 0 */
  int32_t resumeRejTx;   /* RESUME REJECT */
  int32_t suspTx;        /* SUSPEND; stays 0 */
  int32_t suspAckTx;     /* SUSPEND ACKNOWLEDGE; stays 0 */
  int32_t suspRejTx;     /* SUSPEND REJECT; stays 0 */
  int32_t userInfoTx;    /* USER INFORMATION */
  int32_t holdTx;        /* HOLD */
  int32_t holdAckTx;     /* HOLD ACKNOWLEDGE */
  int32_t holdRejTx;     /* HOLD REJECT */
  int32_t retrieveTx;    /* RETRIEVE */
  int32_t retrieveAckTx; /* RETRIEVE ACKNOWLEDGE */
  int32_t retrieveRejTx; /* RETRIEVE REJECT */
  int32_t discTx;        /* DISCONNECT */
  int32_t relTx;         /* RELEASE */
  int32_t relCmpltTx;    /* RELEASE COMPLETE */
  int32_t rstTx;         /* RESTART */
  int32_t rstAckTx;      /* RESTART ACKNOWLEDGE */
  int32_t rsvdTx;        /* SEGMENT; stays 0 */
  int32_t congCntrlTx;   /* CONGESTION CONTROL */
  int32_t infoTx;        /* INFORMATION */
  int32_t notifyTx;      /* NOTIFY */
  int32_t statusTx;      /* STATUS */
  int32_t statEnqTx;     /* STATUS ENQUIRY */
  int32_t srvTx;         /* SERVICE */
  int32_t srvAckTx;      /* SERVICE ACKNOWLEDGE */
  int32_t facTx;         /* FACILITY */
  int32_t msg6ATx;       /* message type 0x6A */
  int32_t msg72Tx;       /* message type 0x72 */
  int32_t regTx;         /* REGISTER */

  /* Messages received and handled. */
  int32_t alertRx;       /* ALERTING */
  int32_t callProcRx;    /* CALL PROCEEDING */
  int32_t connRx;        /* CONNECT */
  int32_t connAckRx;     /* CONNECT ACKNOWLEDGE */
  int32_t progRx;        /* PROGRESS */
  int32_t setupRx;       /* SETUP */
  int32_t setupAckRx;    /* SETUP ACKNOWLEDGE */
  int32_t resumeRx;      /* RESUME; stays 0 */
  int32_t resumeAckRx;   /* RESUME ACKNOWLEDGE; stays 0 */
  int32_t resumeRejRx;   /* RESUME REJECT; stays 0 */
  int32_t suspRx;        /* SUSPEND; stays 0 */
  int32_t suspAckRx;     /* SUSPEND ACKNOWLEDGE; stays 0 */
  int32_t suspRejRx;     /* SUSPEND REJECT; stays 0 */
  int32_t userInfoRx;    /* USER INFORMATION */
  int32_t holdRx;        /* HOLD */
  int32_t holdAckRx;     /* HOLD ACKNOWLEDGE */
  int32_t holdRejRx;     /* HOLD REJECT */
  int32_t retrieveRx;    /* RETRIEVE */
  int32_t retrieveAckRx; /* RETRIEVE ACKNOWLEDGE */
  int32_t retrieveRejRx; /* RETRIEVE REJECT */
  int32_t discRx;        /* DISCONNECT */
  int32_t relRx;         /* RELEASE */
  int32_t relCmpltRx;    /* RELEASE COMPLETE */
  int32_t rstRx;         /* RESTART */
  int32_t rstAckRx;      /* RESTART ACKNOWLEDGE */
  int32_t rsvdRx;        /* SEGMENT; stays 0 */
  int32_t congCntrlRx;   /* CONGESTION CONTROL */
  int32_t infoRx;        /* INFORMATION */
  int32_t notifyRx;      /* NOTIFY */
  int32_t statusRx;      /* STATUS */
  int32_t statEnqRx;     /* STATUS ENQUIRY */
  int32_t srvRx;         /* SERVICE */
  int32_t srvAckRx;      /* SERVICE ACKNOWLEDGE */
  int32_t facRx;         /* FACILITY */
  int32_t msg6ARx;       /* message type 0x6A; stays 0 */
  int32_t msg72Rx;       /* message type 0x72; stays 0 */
  int32_t regRx;         /* REGISTER; stays 0 */

  int32_t callsCnct;     /* calls that became active */
  int32_t callsDisc;     /* calls cleared by a DISCONNECT, sent or received */
  uint16_t nmbActvCalls; /* calls that are active now */
  uint8_t lastCauseTx;   /* value of the last Cause sent in STATUS, PROGRESS, RELEASE, RELEASE
                          * COMPLETE or RESUME REJECT, 0..127 */
  uint8_t lastDgnTx;     /* first octet of the last diagnostic sent */
  uint8_t lastCauseRx;   /* value of the last Cause received in a clearing message */
  uint8_t lastDgnRx;     /* first octet of the last diagnostic received in one */
} InSts;

#endif
