/* The management record of the Q.921 (LAPD) layer, for qvl_isdn_q921_config, qvl_isdn_q921_cntrl
 * and the q921_sta_ind and q921_trc_ind callbacks.
 *
 * A request's header has the msgType of its kind and the entity ENT_LD; anything else is refused
 * with QVL_REASON_INVALID_VALUE. */
#ifndef QVL_ISDN_Q921_MANAGEMENT_H
#define QVL_ISDN_Q921_MANAGEMENT_H

#include <stdint.h>

#include "qvl_isdn/management.h"
#include "qvl_isdn/q921_config.h"
#include "qvl_isdn/q921_reports.h"

/* The layer's own element, sub-action and reasons; management.h has the others. */
enum { QVL_Q921_ELMNT_LINK_GROUP = 343 /* the links that a group sub-action selects */ };

enum { QVL_Q921_SUBACTION_GROUP_BY_SIDE = 21 };

enum {
  QVL_Q921_REASON_ALREADY_CONFIGURED = 3, /* a second general element; the status is OK */
  QVL_Q921_REASON_IN_USE = 11,            /* a bound SAP, or a link with SAPs, cannot be deleted */
  QVL_Q921_REASON_BIND_FAILED = 18,       /* never given: a failed bind is reported by its alarm */
  QVL_Q921_REASON_INVALID_SAPI = 257,     /* status request: not one of QVL_Q921_SAPI_... */
  QVL_Q921_REASON_INVALID_TEI = 258,      /* status request: a TEI above 127 */
  QVL_Q921_REASON_NO_CONNECTION = 259     /* status request: no connection has that TEI */
};

/* A control request. The names are QVL_ELMNT_..., QVL_ACTION_... and QVL_SUBACTION_...:
 *
 *   element     action           sub-action     effect                             fields
 *   GENERAL     ENABLE, DISABLE  ALARMS         alarms on (as at start) or off
 *   GENERAL     ENABLE, DISABLE  TRACE_MASK     sets or clears the bits            trcMask
 *   GENERAL     SHUTDOWN         any            deletes all that was configured (see below)
 *   PHY_LINK    BIND, UNBIND     any            to or from the physical layer      lnkNmb
 *   PHY_LINK    ENABLE, DISABLE  TRACE          frame and timer trace on or off    lnkNmb, trcLen
 *   PHY_LINK    DELETE           ELEMENT        deletes a link without SAPs        lnkNmb
 *   DLSAP       UNBIND           any            clears its connections             lnkNmb, sapi
 *   DLSAP       DELETE           ELEMENT        deletes a SAP that is not bound    lnkNmb, sapi
 *   DLC         ENABLE, DISABLE  ELEMENT        sends one SABM(E), or one DISC     those and tei
 *   LINK_GROUP  ENABLE, DISABLE  GROUP_BY_PROC  binds or unbinds the links         procId
 *   LINK_GROUP  ENABLE, DISABLE  GROUP_BY_SIDE  likewise                           intfType
 *
 * Any other element is refused with QVL_REASON_INVALID_SUBACTION. Unbinding indicates no release
 * of the connections that it clears, withdraws a bind whose confirm has not come yet, and forgets
 * the line: bound again, the link asks for it, at once with conAtBnd and otherwise at its first
 * establishment or unit data. The frame that DLC sends changes no state, so the peer's UA counts
 * as unsolicited: a user side's connection with a fixed TEI then ends, with
 * QVL_Q921_EVENT_TEI_ERROR (cause QVL_Q921_CAUSE_TEI_REMOVED) and QVL_Q921_EVENT_RELEASED, and
 * Q.931 hears of it as of any loss of its link; so on the user side an ENABLE of an established
 * connection takes it down. A network side's connection is not released by that UA (it checks the
 * TEI instead), but the peer has begun its end afresh: once an I frame has passed, the two ends'
 * sequence numbers no longer agree, and the next frames set the connection up anew, with
 * QVL_Q921_EVENT_FRAME_ERROR and QVL_Q921_EVENT_REESTABLISHED, on one side or both, and with what
 * that does to its calls. For a SAP that the link does not have, that request is refused with
 * QVL_REASON_INVALID_SAP.
 *
 * Q.931 is not told of a SHUTDOWN: its interfaces stay bound to DLSAPs that are gone, and once
 * Q.921 is configured and bound again it asks them for data links in vain (error 4207, "Data link
 * SAP not bound"). A bind of QVL_Q931_ELMNT_ALL_SAPS binds only unbound interfaces. So, for each
 * interface, send Q.931 a control of QVL_ELMNT_DLSAP with QVL_ACTION_UNBIND, which clears its calls
 * and does not reach Q.921, and then one with QVL_ACTION_BIND. */
typedef struct BdCntrl {
  DateTime dt;       /* time of the request; carried, not read */
  uint8_t action;    /* QVL_ACTION_... */
  uint8_t subAction; /* QVL_SUBACTION_... */
  int16_t lnkNmb;    /* a configured link */
  uint8_t sapi;      /* QVL_Q921_SAPI_... */
  uint8_t tei;       /* 0..127; when no connection has it, nothing is done and the status is OK */
  uint8_t intfType;  /* QVL_Q921_SIDE_... of the group's links */
  /* Octets traced of each frame, or QVL_TRACE_WHOLE. With 0 or any other negative value each frame
   * is still traced, without its octets. */
  int16_t trcLen;
  uint16_t procId;  /* the dstProcId of the group's links */
  uint32_t trcMask; /* QVL_TRACE_MANAGEMENT, _UPPER and _LOWER bits */
} BdCntrl;

typedef struct BdMngmt {
  MngmtHdr hdr;
  CmStatus cfm; /* in confirms only */
  union {
    BdCfg cfg;     /* QVL_MNGMT_CONFIG */
    BdCntrl cntrl; /* QVL_MNGMT_CONTROL */
    BdSta sta;     /* QVL_MNGMT_STATUS */
    BdSts sts;     /* QVL_MNGMT_STATISTICS */
    BdStaInd usta; /* QVL_MNGMT_ALARM */
    BdTrc trc;     /* QVL_MNGMT_TRACE */
  } body;
} BdMngmt;

#endif
