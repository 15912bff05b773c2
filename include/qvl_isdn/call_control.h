/* The values of the arguments of the call requests and callbacks, and the call states. */
#ifndef QVL_ISDN_CALL_CONTROL_H
#define QVL_ISDN_CALL_CONTROL_H

/*
 * Message indexes: the `evntType` of a connection-status, facility or status request or
 * indication. They are not the message types of the line.
 */
enum {
  QVL_MSG_ALERTING = 0,
  QVL_MSG_CALL_PROCEEDING = 1,
  QVL_MSG_CONNECT = 2,
  QVL_MSG_CONNECT_ACK = 3,
  QVL_MSG_PROGRESS = 4,
  QVL_MSG_SETUP = 5,
  QVL_MSG_SETUP_ACK = 6,
  QVL_MSG_RESUME = 7,
  QVL_MSG_RESUME_ACK = 8,
  QVL_MSG_RESUME_REJECT = 9,
  QVL_MSG_SUSPEND = 10,
  QVL_MSG_SUSPEND_ACK = 11,
  QVL_MSG_SUSPEND_REJECT = 12,
  QVL_MSG_USER_INFORMATION = 13,
  QVL_MSG_DISCONNECT = 14,
  QVL_MSG_RELEASE = 15,
  QVL_MSG_RELEASE_COMPLETE = 16,
  QVL_MSG_CONGESTION_CONTROL = 17,
  QVL_MSG_INFORMATION = 18,
  QVL_MSG_TYPE_6D = 19, /* message type 0x6D, handled like INFORMATION */
  QVL_MSG_NOTIFY = 20,
  QVL_MSG_STATUS = 21, /* in a status request; any other index sends STATUS ENQUIRY */
  QVL_MSG_STATUS_ENQUIRY = 22,
  QVL_MSG_FACILITY = 23,
  QVL_MSG_FACILITY_ACK = 24,    /* message type 0x6A */
  QVL_MSG_FACILITY_REJECT = 25, /* message type 0x72 */
  QVL_MSG_SEGMENT = 26,
  QVL_MSG_SERVICE = 27,
  QVL_MSG_SERVICE_ACK = 28,
  QVL_MSG_RESTART = 29,
  QVL_MSG_RESTART_ACK = 30,
  QVL_MSG_MANAGEMENT_INFO = 31,
  QVL_MSG_HOLD = 32,
  QVL_MSG_HOLD_ACK = 33,
  QVL_MSG_HOLD_REJECT = 34,
  QVL_MSG_RETRIEVE = 35,
  QVL_MSG_RETRIEVE_ACK = 36,
  QVL_MSG_RETRIEVE_REJECT = 37,
  QVL_MSG_REGISTER = 38
};

/* The `action` of the suspend/hold and resume/retrieve requests, responses and callbacks. */
enum {
  QVL_CALL_ACTION_SUSPEND = 0,
  QVL_CALL_ACTION_HOLD = 1,
  QVL_CALL_ACTION_RESUME = 2,
  QVL_CALL_ACTION_RETRIEVE = 3
};

/* IeCallState.callState (Q.931 clause 2). */
enum {
  QVL_CALL_STATE_NULL = 0,
  QVL_CALL_STATE_CALL_INITIATED = 1,
  QVL_CALL_STATE_OVERLAP_SENDING = 2,
  QVL_CALL_STATE_OUTGOING_PROCEEDING = 3,
  QVL_CALL_STATE_CALL_DELIVERED = 4,
  QVL_CALL_STATE_CALL_PRESENT = 6,
  QVL_CALL_STATE_CALL_RECEIVED = 7,
  QVL_CALL_STATE_CONNECT_REQUEST = 8,
  QVL_CALL_STATE_INCOMING_PROCEEDING = 9,
  QVL_CALL_STATE_ACTIVE = 10,
  QVL_CALL_STATE_DISCONNECT_REQUEST = 11,
  QVL_CALL_STATE_DISCONNECT_INDICATION = 12,
  QVL_CALL_STATE_SUSPEND_REQUEST = 15,
  QVL_CALL_STATE_RESUME_REQUEST = 17,
  QVL_CALL_STATE_INBAND_DISCONNECT = 18,
  QVL_CALL_STATE_RELEASE_REQUEST = 19,
  QVL_CALL_STATE_CALL_ABORT = 22,
  QVL_CALL_STATE_OVERLAP_RECEIVING = 25,
  QVL_CALL_STATE_CALL_INDEPENDENT = 31, /* a signalling connection without a bearer (Q.932) */

  /* Only in a status confirm, about a call that the library itself releases */
  QVL_CALL_STATE_RELEASE_PENDING = 32, /* RELEASE or RELEASE COMPLETE is sent */
  QVL_CALL_STATE_RELEASE_DONE = 33,    /* the peer has answered a RELEASE */

  /* States of the global call reference */
  QVL_CALL_STATE_RESTART_REQUEST = 61,
  QVL_CALL_STATE_RESTART = 62
};

/* IeRestartInd.rstClass: what is restarted. */
enum {
  QVL_RESTART_CLASS_CHANNELS = 0, /* those of the Channel identification */
  QVL_RESTART_CLASS_INTERFACE = 6,
  QVL_RESTART_CLASS_ALL_INTERFACES = 7
};

/* The `reqType` of a restart request. */
enum {
  QVL_RESTART_REQ_SEND = 0,  /* restart, with a RESTART message */
  QVL_RESTART_REQ_MARK = 1,  /* only mark the channels or the interface as restarting */
  QVL_RESTART_REQ_UNMARK = 2 /* only return them to service */
};

/* The `evtType` of a restart indication. Outside NFAS, variants 2, 5, 6, 8, 14, 18 and 19 take the
 * peer's RESTART of all interfaces for one of the interface: it comes as QVL_RESTART_IND_INTERFACE
 * and is acknowledged once its calls are released, with class 7 (all interfaces), or 6 (the
 * interface) in variant 14. Variants 0, 1 and 3, and an NFAS group for a RESTART that names no
 * interface, report it as QVL_RESTART_IND_ALL_INTERFACES and acknowledge it tRstAck later
 * (InDlcCfg). Variant 4 has no class 7: its peer's RESTART of all interfaces is answered with
 * STATUS and cause 100. One that crosses our own RESTART of the interface comes as no indication:
 * it is acknowledged at once, with class 7, or 6 in variant 14, and completes ours (cc_rst_cfm with
 * QVL_RESTART_CFM_LINK_UP). */
enum {
  QVL_RESTART_IND_CHANNEL = 0,   /* the peer restarted the channel of the Channel identification */
  QVL_RESTART_IND_INTERFACE = 6, /* the peer restarted an interface */
  QVL_RESTART_IND_ALL_INTERFACES = 7, /* the peer restarted all interfaces */
  QVL_RESTART_IND_SENT = 8            /* the library sent the RESTART that the event holds */
};

/* The `evtType` of a restart confirm. */
enum {
  QVL_RESTART_CFM_LINK_UP =
      0, /* the data link is up, or the restart of the interface is complete */
  QVL_RESTART_CFM_LINK_DOWN = 1,       /* the data link was lost or could not be established */
  QVL_RESTART_CFM_CHANNEL = 2,         /* the restart of one channel was acknowledged */
  QVL_RESTART_CFM_BACKUP_RELEASED = 3, /* the backup D channel was released */
  QVL_RESTART_CFM_ACTIVATED =
      4 /* the interface is active; in switch variant 6, RESTART ACKNOWLEDGE was sent */
};

/* IeChgStatus.newStatus, in a service request, indication or confirm. */
enum {
  QVL_CHANGE_STATUS_IN_SERVICE = 0,
  QVL_CHANGE_STATUS_MAINTENANCE = 1,
  QVL_CHANGE_STATUS_OUT_OF_SERVICE = 2
};

/* IeChgStatus.pref: what the new status applies to. */
enum { QVL_CHANGE_PREF_INTERFACE = 0, QVL_CHANGE_PREF_CHANNEL = 1 };

/* IeFacMode.facMode. */
enum {
  QVL_FAC_MODE_B_CHANNEL_CALL = 1,   /* for a call that holds a B channel */
  QVL_FAC_MODE_CALL_INDEPENDENT = 2, /* a request needs callingNmb and calledNmb */
  QVL_FAC_MODE_D_CHANNEL_CALL = 3    /* for a call on the D channel; a request needs it active */
};

#endif
