/* The management record of call control, for qvl_isdn_cc_config and qvl_isdn_cc_cntrl. */
#ifndef QVL_ISDN_CC_MANAGEMENT_H
#define QVL_ISDN_CC_MANAGEMENT_H

#include "qvl_isdn/management.h"

enum { QVL_CC_MAX_SAP_ID = 20, QVL_CC_ALARM_PARMS = 8 };

/* Configuration of QVL_ELMNT_GENERAL. It comes before any call and before the SAPs: a SAP
 * configured before it is refused. A second one is confirmed and changes nothing. None of its
 * fields has any effect: leave them 0. */
typedef struct CcGenCfg {
  int16_t genVal1;
  int16_t genVal2;
  Pst genPst;
  uint8_t genByte;
} CcGenCfg;

/* Configuration of QVL_ELMNT_SAP. Sent again for a SAP, it keeps the SAP's calls. No request
 * deletes a SAP. */
typedef struct CcSapCfg {
  int16_t suId;     /* this SAP, 0 to QVL_CC_MAX_SAP_ID */
  int16_t spId;     /* the upper SAP of Q.931 that it binds to */
  Pst pst;          /* for its requests: from ENT_CC to ENT_IN; `event` is not used */
  uint8_t sapByte1; /* kept, without effect */
  uint8_t sapByte2; /* likewise */
} CcSapCfg;

/* A control request. There are two; anything else is refused:
 *   QVL_ELMNT_GENERAL  QVL_ACTION_ENABLE or QVL_ACTION_DISABLE  QVL_SUBACTION_ALARMS
 *   QVL_ELMNT_SAP      QVL_ACTION_BIND                          QVL_SUBACTION_ELEMENT
 * The confirm of a bind does not wait for Q.931's answer. */
typedef struct CcCntrl {
  DateTime dt;       /* time of the request; carried, not read */
  uint8_t action;    /* QVL_ACTION_... */
  uint8_t subAction; /* QVL_SUBACTION_... */
  uint8_t sapId;     /* the SAP to bind, 0 to QVL_CC_MAX_SAP_ID */
} CcCntrl;

/* An alarm, as handed to the cc_sta_ind callback. */
typedef struct CcStaInd {
  CmAlarm alarm;
  uint8_t parm[QVL_CC_ALARM_PARMS]; /* parameters of the alarm's event */
} CcStaInd;

typedef struct CcMngmt {
  MngmtHdr hdr;
  CmStatus cfm; /* in confirms only */
  union {
    union {
      CcGenCfg gen; /* QVL_ELMNT_GENERAL */
      CcSapCfg sap; /* QVL_ELMNT_SAP */
    } cfg;
    CcCntrl cntrl;
    CcStaInd usta;
  } body;
} CcMngmt;

#endif
