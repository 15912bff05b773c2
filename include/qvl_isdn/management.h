/* What the management records of all four layers share: header, confirm, alarm and their codes. */
#ifndef QVL_ISDN_MANAGEMENT_H
#define QVL_ISDN_MANAGEMENT_H

#include <stdint.h>

#include "qvl_isdn/post.h"
#include "qvl_isdn/services.h"

/* MngmtHdr.msgType: the kind of record. */
enum {
  QVL_MNGMT_CONFIG = 1,
  QVL_MNGMT_CONTROL = 2,
  QVL_MNGMT_STATISTICS = 3,
  QVL_MNGMT_STATUS = 4,
  QVL_MNGMT_ALARM = 5, /* unsolicited status */
  QVL_MNGMT_TRACE = 6
};

/* ElmntId.elmnt: what a record is about. Each layer's header says which of these it takes, and
 * adds the elements that it alone has. */
enum {
  QVL_ELMNT_GENERAL = 1,   /* the layer as a whole */
  QVL_ELMNT_SAP = 2,       /* a SAP between call control and Q.931 */
  QVL_ELMNT_DLSAP = 5,     /* a SAP between Q.931 and LAPD; to Q.931, an interface */
  QVL_ELMNT_PHY_LINK = 6,  /* a physical link of LAPD */
  QVL_ELMNT_SYSTEM_ID = 8, /* the layer's version */
  QVL_ELMNT_DLC = 11       /* a data-link connection */
};

/* The `action` of a control request, as far as several layers know it. */
enum {
  QVL_ACTION_ENABLE = 1,
  QVL_ACTION_DISABLE = 2,
  QVL_ACTION_DELETE = 7,
  QVL_ACTION_BIND = 21,
  QVL_ACTION_UNBIND = 31,
  QVL_ACTION_SHUTDOWN = 36
};

/* The `subAction` of a control request: the facet that the action applies to. */
enum {
  QVL_SUBACTION_ELEMENT = 1,      /* the element itself */
  QVL_SUBACTION_ALARMS = 3,       /* unsolicited status reports */
  QVL_SUBACTION_TRACE = 4,        /* trace reports of frames or messages */
  QVL_SUBACTION_TRACE_MASK = 5,   /* the layer's trace mask */
  QVL_SUBACTION_GROUP_BY_PROC = 6 /* the members of a group that have a given processor id */
};

/* Bits of a layer's trace mask: the primitives that it writes to the log output. The library that
 * a host loads opens no log output, so these lines go nowhere; the frame and message traces of
 * QVL_SUBACTION_TRACE are what reach the host, through q921_trc_ind and q931_trc_ind. */
enum { QVL_TRACE_MANAGEMENT = 2, QVL_TRACE_UPPER = 4, QVL_TRACE_LOWER = 8 };

/* The `trcLen` of a control request that traces every frame or message in full. */
enum { QVL_TRACE_WHOLE = -1 };

/* The action of a statistics request: what becomes of the counters once they are reported. */
enum { QVL_STATISTICS_CLEAR = 0, QVL_STATISTICS_KEEP = 1 };

/* CmStatus.status, which is also what a configuration or control call returns. */
enum {
  QVL_STATUS_OK = 0,
  QVL_STATUS_REFUSED = 1,
  QVL_STATUS_NO_CONFIRM = 255 /* only as a call's result: no confirm came in time */
};

/* CmStatus.reason, as far as several layers give it. */
enum {
  QVL_REASON_NONE = 0,
  QVL_REASON_FAILED = 1, /* nothing more particular to say */
  QVL_REASON_NO_MEMORY = 4,
  QVL_REASON_INVALID_ELEMENT = 5,
  QVL_REASON_INVALID_ACTION = 9,
  QVL_REASON_INVALID_SUBACTION = 10,
  QVL_REASON_INVALID_SAP = 12, /* the link, SAP or interface is not configured */
  QVL_REASON_INVALID_VALUE = 13
};

/* CmAlarm.category. */
enum {
  QVL_CATEGORY_PROTOCOL = 1,
  QVL_CATEGORY_INTERFACE = 2,
  QVL_CATEGORY_INTERNAL = 3,
  QVL_CATEGORY_RESOURCE = 4
};

typedef struct EntityId {
  uint8_t ent;  /* the layer: ENT_L1, ENT_LD, ENT_IN or ENT_CC */
  uint8_t inst; /* its instance: 0 */
} EntityId;

typedef struct ElmntId {
  int16_t elmnt; /* QVL_ELMNT_...: selects the record's body */
  int16_t inst1; /* instance numbers of the element; no layer acts on them */
  int16_t inst2;
  int16_t inst3;
} ElmntId;

typedef struct MemoryId {
  uint8_t region; /* 0, the only region */
  uint8_t pool;   /* 0 to 3 */
} MemoryId;

/* How the confirm is sent. It is always addressed to the source of the request's post. */
typedef struct MngmtResponse {
  uint8_t selector; /* 0 posts it; LAPD and Q.931 also take 1, a direct call */
  uint8_t prior;    /* 0 (most urgent) to 3 */
  uint8_t route;    /* 0 */
  MemoryId mem;     /* for LAPD and the physical layer; the others use the request's post */
} MngmtResponse;

/* The first member of every management record. */
typedef struct MngmtHdr {
  uint16_t msgLen;  /* carried, not read */
  uint8_t msgType;  /* QVL_MNGMT_... */
  uint8_t version;  /* carried, not read */
  uint16_t seqNmb;  /* carried, not read */
  EntityId entId;   /* the layer that the record concerns */
  ElmntId elmId;    /* the part of that layer */
  uint32_t transId; /* written by the configuration or control call; the confirm returns it */
  MngmtResponse response;
} MngmtHdr;

/* The outcome of a request. */
typedef struct CmStatus {
  uint16_t status; /* QVL_STATUS_... */
  uint16_t reason; /* QVL_REASON_..., or a reason of the layer's own */
} CmStatus;

typedef struct CmAlarm {
  DateTime dt;       /* local time at which it was raised */
  uint16_t category; /* QVL_CATEGORY_... */
  uint16_t event;    /* what happened; named in the layer's header */
  uint16_t cause;    /* why; likewise */
} CmAlarm;

typedef struct Duration {
  uint8_t days;
  uint8_t hours;  /* 0 to 23 */
  uint8_t mins;   /* 0 to 59 */
  uint8_t secs;   /* 0 to 59 */
  uint8_t tenths; /* of a second, 0 to 9 */
} Duration;

typedef struct TmrCfg {
  uint8_t enb;  /* 1: the timer runs */
  uint16_t val; /* in ticks of the layer's timer resolution */
} TmrCfg;

/* The version of a layer. */
typedef struct SystemId {
  int16_t mVer;      /* main version */
  int16_t mRev;      /* main revision */
  int16_t bVer;      /* branch version */
  int16_t bRev;      /* branch revision */
  const char* ptNmb; /* part number, NUL-terminated and owned by the library; may be null */
} SystemId;

#endif
