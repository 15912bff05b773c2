/* What the Q.931 layer reports unasked: alarms, traces and accounting records. */
#ifndef QVL_ISDN_Q931_REPORTS_H
#define QVL_ISDN_Q931_REPORTS_H

#include <stdint.h>

#include "qvl_isdn/management.h"
#include "qvl_isdn/q931_interface_config.h"

/* CmAlarm.event. */
enum {
  QVL_Q931_EVENT_UPPER_PRIMITIVE = 1, /* a request of call control was refused */
  QVL_Q931_EVENT_LOWER_PRIMITIVE = 2, /* a message or primitive from Q.921 was refused */
  /* By category. PROTOCOL: an event that the state does not expect; INTERFACE: a B channel's
   * service; INTERNAL: a control block or the signalling link is missing; RESOURCE: no memory. */
  QVL_Q931_EVENT_UNEXPECTED = 4,
  QVL_Q931_EVENT_INVALID_STATE = 5,
  QVL_Q931_EVENT_GROUP_CONTROL = 7, /* a member failed in a request for a group or for all SAPs */
  QVL_Q931_EVENT_BIND_FAILED = 8,   /* Q.921 refused the bind, or did not confirm it */
  QVL_Q931_EVENT_RETRIES_EXHAUSTED = 10,
  QVL_Q931_EVENT_MESSAGE_ERROR = 257,     /* an error in a received message */
  QVL_Q931_EVENT_RESOURCE_SHORTAGE = 258, /* a new call was refused */
  QVL_Q931_EVENT_MAINTENANCE_STATE = 259, /* a maintenance message in the wrong state */
  QVL_Q931_EVENT_UP = 260,                /* an interface or a channel is up, or has restarted */
  QVL_Q931_EVENT_DOWN = 261,              /* an interface or a channel is down */
  QVL_Q931_EVENT_LINK_RELEASED = 262,     /* the release of a data link was confirmed */
  QVL_Q931_EVENT_TERMINAL_INIT = 263,     /* the network rejected the SPID */
  QVL_Q931_EVENT_CHANNEL_ENABLED = 265,   /* put in service by a control request for it alone */
  QVL_Q931_EVENT_CHANNEL_DISABLED = 266,  /* taken out of service likewise */
  QVL_Q931_EVENT_ENDPOINT_ASSIGNED = 267  /* dgn holds the terminal's endpoint identifiers */
};

/* CmAlarm.cause. */
enum {
  QVL_Q931_CAUSE_NONE = 0,
  QVL_Q931_CAUSE_SAP_UNUSABLE = 2,       /* the upper SAP is missing or not bound */
  QVL_Q931_CAUSE_INVALID_SPID = 3,       /* a request's spId, or its arguments */
  QVL_Q931_CAUSE_INVALID_SUID = 4,       /* an unknown interface or data link */
  QVL_Q931_CAUSE_INVALID_MESSAGE = 5,    /* a message or primitive that has no place here */
  QVL_Q931_CAUSE_DECODE_ERROR = 6,       /* a received message is in error */
  QVL_Q931_CAUSE_INVALID_SAP_STATE = 9,  /* the upper SAP's state */
  QVL_Q931_CAUSE_RESTART_GIVEN_UP = 10,  /* RESTART was never acknowledged */
  QVL_Q931_CAUSE_MESSAGE_TOO_SHORT = 11, /* a broadcast message without a whole header */
  QVL_Q931_CAUSE_INVALID_PARAMETER = 13, /* a dChan, a CES or a channel */
  QVL_Q931_CAUSE_NO_SIGNALLING_LINK = 260,
  QVL_Q931_CAUSE_INVALID_LINK_STATE = 261,
  QVL_Q931_CAUSE_ENDPOINT_NOT_READY = 262, /* terminal initialisation is not complete */
  QVL_Q931_CAUSE_BACKUP_UNAVAILABLE = 263, /* the other D channel is not to be established */
  QVL_Q931_CAUSE_NO_INTERFACE = 264,
  QVL_Q931_CAUSE_RESTART_PENDING = 265, /* a call's message or request during a restart */
  QVL_Q931_CAUSE_INVALID_CALL_STATE = 266,
  QVL_Q931_CAUSE_INVALID_CES = 267,
  QVL_Q931_CAUSE_ENDPOINT_INIT_FAILED = 268,  /* terminal initialisation failed or was undone */
  QVL_Q931_CAUSE_SPID_GIVEN_UP = 269,         /* the SPID was never answered */
  QVL_Q931_CAUSE_UNKNOWN_CHANNEL = 270,       /* SERVICE for a channel that the interface lacks */
  QVL_Q931_CAUSE_SERVICE_GIVEN_UP = 271,      /* SERVICE was never acknowledged as asked */
  QVL_Q931_CAUSE_BROADCAST_UNSUPPORTED = 273, /* the variant takes no broadcast messages */
  /* A received header or call reference is malformed; under QVL_CATEGORY_INTERNAL, the upper SAP
   * has no free call instance. */
  QVL_Q931_CAUSE_INVALID_REFERENCE = 274,
  QVL_Q931_CAUSE_REQUEST_UNSUPPORTED = 275, /* the variant does not have the request */
  QVL_Q931_CAUSE_EVENT_IGNORED = 276,       /* the state does not handle the event or message */
  QVL_Q931_CAUSE_MAINTENANCE_IGNORED = 277, /* the state does not handle the maintenance message */
  QVL_Q931_CAUSE_ENABLE_FAILED = 282,       /* an interface could not be bound or enabled */
  QVL_Q931_CAUSE_INTERFACE_UNBIND_FAILED = 283,
  QVL_Q931_CAUSE_SAP_UNBIND_FAILED = 284,
  QVL_Q931_CAUSE_INTERFACE = 285, /* a state change of the interface in alarmVal */
  QVL_Q931_CAUSE_CHANNEL = 286,   /* a state change of one of its channels */
  QVL_Q931_CAUSE_LOW_MEMORY = 287 /* the memory level is below resThr */
};

/* The octets of InStaInd.dgn in a state change. */
enum {
  QVL_Q931_DGN_KIND = 0,  /* QVL_Q931_KIND_... */
  QVL_Q931_DGN_ID = 1,    /* the low octet of alarmVal */
  QVL_Q931_DGN_VALUE = 2, /* the channel, where the kind has one */
  QVL_Q931_DGN_OCTETS = 8
};

enum {
  QVL_Q931_KIND_NONE = 0,
  QVL_Q931_KIND_INTERFACE = 2,
  QVL_Q931_KIND_CHANNEL = 3,
  QVL_Q931_KIND_CHANNEL_RESTART = 10 /* a channel whose restart was given up */
};

/* An alarm, as handed to the q931_sta_ind callback. These are state changes; every other alarm
 * reports an error, and has the low octet of alarmVal in dgn[0]:
 *
 *   category   event              cause             kind
 *   INTERFACE  UP, DOWN           INTERFACE         INTERFACE
 *   INTERFACE  UP                 CHANNEL           CHANNEL
 *   INTERFACE  DOWN               RESTART_GIVEN_UP  CHANNEL_RESTART
 *   INTERFACE  CHANNEL_ENABLED    CHANNEL           CHANNEL
 *   INTERFACE  CHANNEL_DISABLED   CHANNEL           CHANNEL
 *   INTERFACE  LINK_RELEASED      NONE              INTERFACE
 *   INTERFACE  ENDPOINT_ASSIGNED  NONE              interface | CES << 6
 *   RESOURCE   RESOURCE_SHORTAGE  LOW_MEMORY        NONE
 *
 * ENDPOINT_ASSIGNED gives in its kind the terminal's interface (low six bits) and CES, and the two
 * endpoint identifiers that the network assigned, as its mimId1 and mimId2, in alarmVal and in
 * dgn[QVL_Q931_DGN_VALUE]. */
typedef struct InStaInd {
  CmAlarm alarm;
  int16_t alarmVal;                 /* what it is about: as a rule an interface or an upper SAP */
  uint8_t dgn[QVL_Q931_DGN_OCTETS]; /* its parameters; unused octets are 0 */
} InStaInd;

/* InTrc.evnt. */
enum { QVL_Q931_TRACE_RECEIVED = 5, QVL_Q931_TRACE_SENT = 6 };

/* A trace, as handed to the q931_trc_ind callback with the message, cut to the data link's trcLen.
 * Its element is QVL_ELMNT_DLSAP. */
typedef struct InTrc {
  DateTime dt;   /* time of the event */
  int16_t sapId; /* the signalling interface that carried the message */
  uint16_t evnt; /* QVL_Q931_TRACE_... */
} InTrc;

/* The record of an outgoing call that was cleared while active. */
typedef struct InAcnt {
  DateTime dt;         /* time of the clearing */
  uint32_t callDur;    /* one octet each for days, hours, minutes and seconds, days lowest */
  uint8_t cdPtyNmbLen; /* digits of the called number, 0..32 */
  uint8_t cdPtyNmb[QVL_Q931_MAX_DIGITS]; /* the first of them, as IA5 characters */
  uint8_t cgPtyNmbLen;                   /* digits of the calling number */
  uint8_t cgPtyNmb[QVL_Q931_MAX_DIGITS]; /* the first of them */
} InAcnt;

#endif
