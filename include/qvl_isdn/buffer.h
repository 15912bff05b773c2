/* The layout of a message, for a host that reads the one a trace callback is handed.
 *
 * A message is a control block followed by a chain of data buffers; each is a Buffer. The
 * message's octets are those of its data buffers, in the order of the chain:
 *
 *   const Buffer* part;
 *   for (part = message->cont; part != NULL; part = part->cont)
 *     fwrite(part->rptr, 1, (size_t)(part->wptr - part->rptr), file);
 *
 * Everything here is read-only to the host: data areas may be shared between messages. */
#ifndef QVL_ISDN_BUFFER_H
#define QVL_ISDN_BUFFER_H

#include <stdint.h>

#include "qvl_isdn/post.h"

/* DataBlk.bufType */
enum {
  QVL_BUFFER_DATA = 0,   /* a data buffer: rptr to wptr are octets of the message */
  QVL_BUFFER_MESSAGE = 1 /* a control block: rptr points at a MsgInfo */
};

/* MsgInfo.eventType: why a message is on a task's queue. */
enum {
  QVL_MSG_EVENT_DATA = 0,      /* it carries a primitive */
  QVL_MSG_EVENT_TIMER = 1,     /* a periodic timer has expired */
  QVL_MSG_EVENT_TERMINATE = 2, /* not made: a system task ends without a message */
  QVL_MSG_EVENT_TICK = 3,      /* it is a permanent task's turn */
  QVL_MSG_EVENT_DEREGISTER = 4 /* a task's deregistration is to be finished */
};

/* The most octets that a message holds. */
enum { QVL_MAX_MESSAGE_LENGTH = 32767 };

/* Releases a data area that did not come from a memory region. */
typedef struct FreeRoutine {
  void (*func)(void* arg); /* called once, when the last reference to the area goes */
  void* arg;               /* handed to func */
} FreeRoutine;

/* A data area, described once for all the buffers that refer to it. */
typedef struct DataBlk {
  uint8_t refCnt;  /* buffers that refer to the area, 1 to 255; other threads change it */
  uint8_t bufType; /* QVL_BUFFER_DATA or QVL_BUFFER_MESSAGE */
  uint8_t shared;  /* 1 once the area has had a second reference, else 0 */
  uint8_t spare[5];
  uint8_t* base;            /* the area's first octet */
  uint8_t* lim;             /* one past its last octet */
  FreeRoutine* freeRoutine; /* NULL for an area from a memory region */
} DataBlk;

/* A control block or a data buffer; base <= rptr <= wptr <= lim. */
typedef struct Buffer {
  struct Buffer* next; /* the message behind this one, while it is on a queue */
  struct Buffer* prev; /* the message in front of this one, while it is on a queue */
  struct Buffer* cont; /* the message's first, or next, data buffer; NULL at the end */
  uint8_t* rptr;       /* the first octet of data */
  uint8_t* wptr;       /* one past the last octet of data */
  DataBlk* datap;      /* the area that rptr and wptr point into */
} Buffer;

/* A Buffer, seen as one of the references to a data area. */
typedef Buffer MsgBlk;

/* A message's bookkeeping, found at the rptr of its control block. */
typedef struct MsgInfo {
  uint8_t region; /* the region that its data buffers come from, 0 or 1 */
  uint8_t pool;   /* the pool that gives their size, 0 to 7 */
  int16_t len;    /* octets in the whole chain, 0 to QVL_MAX_MESSAGE_LENGTH */
  uint8_t spare[4];
  Buffer* endptr;         /* the last data buffer; NULL when there is none */
  Buffer* next;           /* the cursor of the library's walk over the data buffers */
  Pst pst;                /* the post that the message travels with */
  uint8_t eventType;      /* QVL_MSG_EVENT_... */
  uint8_t tmrIdx;         /* timer messages: the timer's place in the timer table */
  uint8_t inQueue;        /* timer messages: 1 while waiting on the owner's queue */
  uint8_t freeAfter;      /* timer messages: 1 when the owner's thread is to release it */
  uint32_t tmrGeneration; /* timer messages: which registration of tmrIdx it belongs to */
} MsgInfo;

#endif
