/* The post header: who a primitive is from, who it is for, and how it travels. */
#ifndef QVL_ISDN_POST_H
#define QVL_ISDN_POST_H

#include <stdint.h>

/* Entities. Each is a task with a thread of its own, registered as instance 0. */
enum {
  ENT_NS = 1,        /* management of the system services; accepts no message */
  ENT_LD = 4,        /* LAPD (Q.921) */
  ENT_IN = 10,       /* Q.931 */
  ENT_SM = 14,       /* stack manager: the source of management requests */
  ENT_CC = 31,       /* call-control adaptation */
  ENT_L1 = 88,       /* physical-layer adaptation */
  QVL_ENT_NONE = 255 /* never a valid entity */
};

enum {
  QVL_INST_MAX = 9,   /* instances are 0 to 9 */
  QVL_INST_NONE = 255 /* never a valid instance */
};

/* Post priorities. A task serves the most urgent first, and equal ones in the order posted. */
enum {
  QVL_PRIORITY_0 = 0, /* most urgent */
  QVL_PRIORITY_1 = 1,
  QVL_PRIORITY_2 = 2,
  QVL_PRIORITY_3 = 3 /* least urgent */
};

/* Routes. Every value but QVL_ROUTE_NONE is carried unchanged and has no effect. */
enum {
  QVL_ROUTE_DEFAULT = 0,
  QVL_ROUTE_NONE = 255 /* the post is refused */
};

/* Memory. Pools 0 to 3 give data buffers of at least 64, 128, 256 and 1600 octets. */
enum {
  QVL_REGION_DEFAULT = 0, /* the only region */
  QVL_POOL_64 = 0,
  QVL_POOL_128 = 1,
  QVL_POOL_256 = 2,
  QVL_POOL_1600 = 3
};

/* Selector 0 packs and posts on every interface. The direct selectors differ by interface. */
enum { QVL_SELECTOR_POSTED = 0 };

/* 16 octets. The library copies it; the caller keeps its own. */
typedef struct Pst {
  uint16_t dstProcId; /* processor of the destination; carried, never compared */
  uint16_t srcProcId; /* processor of the source; a source on our own must be a registered task */
  uint8_t dstEnt;     /* ENT_... */
  uint8_t dstInst;    /* 0 to QVL_INST_MAX */
  uint8_t srcEnt;     /* ENT_...; confirms are addressed to it */
  uint8_t srcInst;    /* 0 to QVL_INST_MAX */
  uint8_t prior;      /* QVL_PRIORITY_... */
  uint8_t route;      /* QVL_ROUTE_... */
  uint8_t event;      /* the primitive's code within its interface; written by the library */
  uint8_t region;     /* region of the message, and of what the receiver allocates in answer */
  uint8_t pool;       /* QVL_POOL_... within that region */
  uint8_t selector;   /* coupling: posted to the receiver's thread, or a direct call */
  uint16_t spare;     /* reserved; copied, never read */
} Pst;

#endif
