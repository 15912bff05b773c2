/* The management record of the physical layer, for qvl_isdn_phy_config and qvl_isdn_phy_cntrl. */
#ifndef QVL_ISDN_PHY_MANAGEMENT_H
#define QVL_ISDN_PHY_MANAGEMENT_H

#include "qvl_isdn/management.h"

enum { QVL_L1_MAX_SPAN_ID = 128 };

/* Elements besides QVL_ELMNT_GENERAL. A span has one number for each kind of request. */
enum { QVL_L1_ELMNT_SPAN_CNTRL = 2, QVL_L1_ELMNT_SPAN_CFG = 7 };

/* L1SpanCfg.mode: what happens when LAPD asks for the line while it is down. */
enum {
  QVL_L1_MODE_REFUSE = 0, /* it is refused at once; so for every value but the next */
  QVL_L1_MODE_WAKE_UP = 2 /* the line is woken, and LAPD waits for the alarm to clear */
};

/* L1Cntrl.action. QVL_ACTION_UNBIND is accepted too, and has no effect. */
enum { QVL_L1_ACTION_WAKE_UP = 1 };

/* Configuration of QVL_ELMNT_GENERAL. It is given first, before any span, frame or line event.
 * Given again, it is confirmed, keeps the spans that exist and makes those that it names beyond
 * them. */
typedef struct L1GenCfg {
  int16_t nmbSpans; /* 0 to QVL_L1_MAX_SPAN_ID; creates spans 0 to nmbSpans, inclusive */
  int16_t genVal2;  /* carried, not read */
  int16_t genVal3;  /* likewise */
  Pst genPst;       /* likewise */
} L1GenCfg;

/* Configuration of QVL_L1_ELMNT_SPAN_CFG. A span keeps its first configuration: sent again, it is
 * confirmed and changes nothing. No request deletes a span. */
typedef struct L1SpanCfg {
  int16_t spanId;     /* 0 to the largest nmbSpans given */
  int32_t spanHandle; /* the host's own handle of the span; kept, not read */
  uint8_t mode;       /* QVL_L1_MODE_... */
} L1SpanCfg;

/* Control of QVL_L1_ELMNT_SPAN_CNTRL. */
typedef struct L1Cntrl {
  uint8_t action;    /* QVL_L1_ACTION_WAKE_UP */
  uint8_t subAction; /* carried, not read */
  uint8_t spanId;    /* a configured span */
} L1Cntrl;

typedef struct L1Mngmt {
  MngmtHdr hdr;
  CmStatus cfm; /* in confirms only */
  union {
    union {
      L1GenCfg gen;   /* QVL_ELMNT_GENERAL */
      L1SpanCfg span; /* QVL_L1_ELMNT_SPAN_CFG */
    } cfg;
    L1Cntrl cntrl;
  } body;
} L1Mngmt;

#endif
