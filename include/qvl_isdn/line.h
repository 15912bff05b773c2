/* The line: D-channel frames and alarms from the host's hardware, and commands to it. */
#ifndef QVL_ISDN_LINE_H
#define QVL_ISDN_LINE_H

#include <stdint.h>

#include "qvl_isdn/export.h"

enum {
  QVL_L1_FRAME_MIN = 3,  /* octets: two of address and one of control */
  QVL_L1_FRAME_MAX = 300 /* octets, in either direction */
};

/* Bits of qvl_l1_frame.flags. The library tells only the two classes apart, so the host may give
 * each bit to whichever fault its hardware reports. Other bits are ignored. */
enum {
  QVL_L1_FLAG_NOTICE_1 = 0x02,
  QVL_L1_FLAG_NOTICE_2 = 0x04,
  QVL_L1_FLAGS_NOTICE = 0x06, /* any of these: reported to Q.921, and the frame is delivered */
  QVL_L1_FLAG_ERROR_1 = 0x08,
  QVL_L1_FLAG_ERROR_2 = 0x10,
  QVL_L1_FLAG_ERROR_3 = 0x20,
  QVL_L1_FLAGS_ERROR = 0x38 /* any of these: reported to Q.921, and the frame is dropped */
};

/* One D-channel frame; 308 octets. A frame to transmit lies at the start of an area of 320 octets,
 * in which everything but the frame's octets and len is zero. */
typedef struct qvl_l1_frame {
  uint8_t data[QVL_L1_FRAME_MAX]; /* address, control, information; no flags, no check sequence */
  uint32_t len;                   /* octets of data in use, 3 to 300 */
  uint32_t flags;                 /* received: QVL_L1_FLAG_...; to transmit: 0 */
} qvl_l1_frame;

/* qvl_l1_event.event */
enum {
  QVL_L1EVENT_ALARM_ON = 0, /* the line is down */
  QVL_L1EVENT_ALARM_OFF = 1 /* the line is up */
};

typedef struct qvl_l1_event {
  uint32_t event; /* QVL_L1EVENT_...; any other value is logged and ignored */
} qvl_l1_event;

typedef enum qvl_l1_cntrl_cmd {
  QVL_L1_CMD_WAKE_UP = 2,    /* activate the line, and report QVL_L1EVENT_ALARM_OFF once it is up */
  QVL_L1_CMD_READ_STATE = 4, /* set value: nonzero if the line is up */
  QVL_L1_CMD_RESET_FIRST = 8,  /* the first step of a link reset */
  QVL_L1_CMD_RESET_SECOND = 16 /* its second step, which follows at once */
} qvl_l1_cntrl_cmd;

/* Q.921 asks for a link reset each time T200 runs out while a connection waits for the answer to
 * its T203 poll or re-establishes, and each time a terminal repeats its TEI request. On a bus it
 * comes for the span that all the terminals share. A host with nothing to reset returns 0. */

/* A command to the line, for the phy_cntrl callback; 8 octets. */
typedef struct qvl_l1_cntrl {
  uint32_t cmd;        /* a qvl_l1_cntrl_cmd */
  uint8_t value;       /* 1 with a wake-up, else 0; the host's answer to QVL_L1_CMD_READ_STATE */
  uint8_t reserved[3]; /* zero */
} qvl_l1_cntrl;

/* What the phy_sta_ind callback reports. */
typedef enum L1StaCode {
  QVL_L1_STA_LINE_UP = 1,         /* found up when Q.921 bound the span, or the alarm cleared */
  QVL_L1_STA_LINE_DOWN = 2,       /* found down when Q.921 bound the span, or the alarm came on */
  QVL_L1_STA_CONNECTED = 3,       /* Q.921 asked for the line and got it */
  QVL_L1_STA_CONNECT_REFUSED = 4, /* Q.921 asked for the line while it was down */
  QVL_L1_STA_DISCONNECTED = 6     /* Q.921 gave the line up */
} L1StaCode;

/* Both calls below may be made from any thread, and from any callback but log_msg and
 * critical_error, which they call themselves. They read their record before they return, hand the
 * work to the Q.921 thread and never wait for it; they do wait for the span's lock (callbacks.h).
 * spanId is 0 to the largest nmbSpans that a general configuration of the physical layer has
 * given, since one with fewer spans deletes none. They do nothing for any other span, for a null
 * record, or after qvl_isdn_free. */

/* A frame was received. One of fewer than 3 or more than 300 octets is logged and dropped. Frames
 * are dropped silently until Q.921 has bound the span. */
QVL_ISDN_API void qvl_isdn_data_ind(int16_t spanId, qvl_l1_frame* frame);

/* The line went down or came up; phy_sta_ind echoes it. An event that repeats the line's state is
 * acted on like any other. */
QVL_ISDN_API void qvl_isdn_event_ind(int16_t spanId, qvl_l1_event* event);

#endif
