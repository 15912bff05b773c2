/* The management record of the Q.931 layer, for qvl_isdn_q931_config, qvl_isdn_q931_cntrl and the
 * q931_sta_ind and q931_trc_ind callbacks.
 *
 * A configuration request's header has the msgType QVL_MNGMT_CONFIG and the entity ENT_IN. */
#ifndef QVL_ISDN_Q931_MANAGEMENT_H
#define QVL_ISDN_Q931_MANAGEMENT_H

#include <stdint.h>

#include "qvl_isdn/management.h"
#include "qvl_isdn/q931_config.h"
#include "qvl_isdn/q931_reports.h"
#include "qvl_isdn/q931_status.h"

/* The layer's own elements, actions, sub-action and reasons; management.h has the others. */
enum {
  QVL_Q931_ELMNT_RESERVED = 10,
  QVL_Q931_ELMNT_BEARER_PROFILE = 13,       /* in a configuration request */
  QVL_Q931_ELMNT_B_CHANNEL = 13,            /* in a control or status request */
  QVL_Q931_ELMNT_SAP_GROUP = 85,            /* the upper SAPs bound from one processor */
  QVL_Q931_ELMNT_DLSAP_GROUP = 87,          /* the interfaces served by Q.921 on one processor */
  QVL_Q931_ELMNT_ALL_SAPS = 88,             /* every interface and upper SAP */
  QVL_Q931_ELMNT_CONTROLLED_INTERFACE = 124 /* an NFAS member without a D channel */
};

enum {
  QVL_Q931_ACTION_DISABLE_UNBIND = 4,
  QVL_Q931_ACTION_ADD_CHANNEL = 56,
  QVL_Q931_ACTION_DELETE_CHANNEL = 57,
  QVL_Q931_ACTION_SWITCH_OVER = 58,
  QVL_Q931_ACTION_SET_OPTION = 59,
  QVL_Q931_ACTION_CLEAR_OPTION = 60,
  QVL_Q931_ACTION_RESTART = 61
};

enum { QVL_Q931_SUBACTION_ACCOUNTING = 2 };

enum {
  QVL_Q931_REASON_INVALID_ENTITY = 1,       /* a configuration for another entity */
  QVL_Q931_REASON_INVALID_INSTANCE = 2,     /* for another instance */
  QVL_Q931_REASON_INVALID_MESSAGE_TYPE = 3, /* without QVL_MNGMT_CONFIG */
  QVL_Q931_REASON_ALREADY_CONFIGURED = 6,   /* a second general element */
  QVL_Q931_REASON_RELEASE_FAILED = 18,      /* a control block could not be returned */
  QVL_Q931_REASON_INVALID_CHANNEL = 258     /* not the interface's, or in the wrong state */
};

/* InCntrl.chnlNmb, for enabling and disabling. These never change the D channel or timeslot 0. */
enum { QVL_Q931_ALL_CHANNELS = 33 };

/* InCntrl.keepCalls. Outside an NFAS group a call that holds a B channel is cleared either way. */
enum {
  QVL_Q931_CLEAR_CALLS = 0,      /* every call gets a release indication */
  QVL_Q931_KEEP_STABLE_CALLS = 1 /* the calls that are alerting or active stay; each of the
                                    others gets a release indication with cause 41 */
};

/* A control request. The names are those of the ELMNT, ACTION and SUBACTION constants:
 *
 *   element      action           sub-action     effect
 *   GENERAL      ENABLE, DISABLE  ALARMS         alarms on (as at start) or off
 *   GENERAL      ENABLE, DISABLE  ACCOUNTING     accounting records on, or off (as at start)
 *   GENERAL      ENABLE, DISABLE  TRACE_MASK     sets or clears the bits of trcMask
 *   GENERAL      SHUTDOWN         any            drops all calls and all that was configured
 *   SAP          UNBIND, DELETE   ELEMENT        the upper SAP sapId; its calls are released
 *   DLSAP        BIND, UNBIND     ELEMENT        the interface sapId, to or from Q.921
 *   DLSAP        ENABLE, DISABLE  ELEMENT        brings its data link ces up, or releases it
 *   DLSAP        DISABLE_UNBIND   ELEMENT        NFAS: releases it and unbinds the interface
 *   DLSAP        SWITCH_OVER      ELEMENT        NFAS: releases it in favour of the other D channel
 *   DLSAP        DELETE           ELEMENT        deletes the data link; with its last, sapId too
 *   DLSAP        SET_OPTION       ELEMENT        sets QVL_Q931_SRVOPT_CONTROLLED
 *   DLSAP        CLEAR_OPTION     ELEMENT        clears it
 *   DLSAP        RESTART          ELEMENT        sends RESTART for the interface (not variant 3)
 *   DLSAP        ENABLE, DISABLE  TRACE          message trace of the data link on or off
 *   B_CHANNEL    ENABLE, DISABLE  ELEMENT        puts channel chnlNmb in or out of service
 *   B_CHANNEL    DELETE_CHANNEL   ELEMENT        deletes an idle or out-of-service channel
 *   B_CHANNEL    ADD_CHANNEL      ELEMENT        adds a deleted channel back, out of service
 *   B_CHANNEL    RESTART          ELEMENT        sends RESTART for the channel
 *   SAP_GROUP    UNBIND           GROUP_BY_PROC  the upper SAPs of procId
 *   DLSAP_GROUP  BIND, UNBIND     GROUP_BY_PROC  the interfaces of procId
 *   ALL_SAPS     BIND             ELEMENT        every interface
 *   ALL_SAPS     UNBIND           ELEMENT        every interface, then every upper SAP
 *   ALL_SAPS     RESTART          ELEMENT        NFAS: sapId's group, on its active D channel
 *
 * ACCOUNTING is confirmed, but no callback takes the records (InAcnt) of outgoing calls cleared
 * while active, so none reaches the host.
 * BIND of a bound interface changes nothing; of one whose bind awaits Q.921's confirm, it asks
 * Q.921 again at once. UNBIND stops the use of an interface but leaves Q.921 as it is: the peer
 * hears nothing of the calls that it ends, and keeps them with their channels while Q.921 keeps
 * the link. Bound again, the interface finds the link up, and a SETUP for one of those channels
 * may be refused with cause 44. Clear the calls first where the peer is to hear of it. ENABLE of a
 * data link that is down asks Q.921 for it, as the bind did, but for a terminal on a bus without
 * keepLnk: it asks with its next call, and until then its LAPD answers the peer's SABM(E) with DM,
 * as it has since the DISABLE. ENABLE and DISABLE of one B channel raise
 * QVL_Q931_EVENT_CHANNEL_ENABLED or _DISABLED; with QVL_Q931_ALL_CHANNELS no alarm comes. The peer
 * hears of it, by a SERVICE for each channel, only in variants 3, 4 and 6, where the interface's
 * fixed upper SAP gets cc_srv_cfm once the peer has acknowledged it. DISABLE of a data
 * link outside an NFAS group first ends its calls, each with cc_rel_ind and cause 41 to the host,
 * and with RELEASE COMPLETE and cause 41 to the peer where the call holds a B channel. DISABLE of
 * the active D channel of a group whose other D channel is up as the standby hands the group to
 * that one, as a lost link would: the calls of its own span end in the same way, the group's calls
 * that the peer does not keep through a lost link (in most variants those not yet active) end
 * towards the host with cause 41, as the peer ends them on losing the link (so too when such a D
 * channel is deleted), and that span takes no call until the D channel returns as the standby,
 * which it does once its DLSAP is configured in Q.921 again and its interface bound (see
 * docs/host-guide.md). DELETE is confirmed at once and waits while the data link has calls or is
 * being released; a data link of a bus whose interface keeps others is released first (Q.921 would
 * keep its connection), and goes once the release is confirmed (QVL_Q931_EVENT_LINK_RELEASED), as
 * is the active D channel of a group whose other D channel is up as the standby, once no call of
 * its own span holds the group, so that the peer moves the group too (variants 4, 6 and 18 move it
 * by SERVICE instead); a deleted data link that is lost meanwhile is not reported down, and takes
 * no new call (a connect request on it ends with cause 27, destination out of order).
 * DISABLE_UNBIND of a D channel whose deletion waits for its release
 * unbinds Q.921 at once, which ends the release as its confirm would. Deleting an interface's last
 * data link deletes the interface, at once or with its last call and with no report, and Q.921
 * deletes its DLSAP without releasing the connection: DISABLE the link first for the peer to hear
 * of it, and configure the DLSAP in Q.921 again before the interface is configured and bound again.
 * DISABLE ends a call whose SETUP still waits for the terminal's initialisation towards the host
 * alone: the peer never had its call reference. DELETE ends at once, in the same way (cc_rel_ind,
 * cause 41), a call whose SETUP still waits for the data link or for the initialisation, and does
 * not wait for it; a broadcast SETUP that waits for the data link to be offered on is dropped.
 * DELETE of an NFAS member without a D channel (sapId its suId) leaves it to its calls: they go on
 * to their end, and it takes no new call and goes with the last, unless it is configured again
 * before then. Configured again, a member of a group without keepLnk is out of service until ENABLE
 * of DLSAP with its sapId.
 * SHUTDOWN tells neither the peer nor Q.921: the calls end with no cc_rel_ind and nothing sent, and
 * the links stay established.
 * RESTART of an interface ends its calls at once, each with cc_rel_ind and cause 16. Its confirm
 * (cc_rst_cfm, QVL_RESTART_CFM_LINK_UP) and its alarms name the D channel that sent it, which for
 * an NFAS member is not the member.
 * A RESTART of what is restarting already is refused with QVL_REASON_INVALID_ELEMENT, or for
 * ALL_SAPS with QVL_REASON_FAILED; ALL_SAPS in variant 4, which has no Restart indicator class for
 * all interfaces, with QVL_REASON_INVALID_ACTION.
 *
 * A member that fails does not fail a request for a group or for all: it raises
 * QVL_Q931_EVENT_GROUP_CONTROL, with cause QVL_Q931_CAUSE_ENABLE_FAILED for a bind. An interface
 * below nmbLnks that was never configured counts as such a member. Before the general element
 * there is none: BIND of ALL_SAPS or of a DLSAP_GROUP is refused with QVL_REASON_INVALID_SAP.
 *
 * DELETE_CHANNEL refuses a channel that a call holds (QVL_STATUS_REFUSED): DISABLE it first, and
 * the call goes on to its end, the channel staying deleted after it. A deleted channel, and one
 * added back until its ENABLE, takes no call: a connect request for it ends with cause 44, and the
 * peer's SETUP for it is answered with RELEASE COMPLETE and cause 44. */
typedef struct InCntrl {
  DateTime dt;       /* time of the request; carried, not read */
  uint8_t action;    /* QVL_ACTION_... or QVL_Q931_ACTION_... */
  uint8_t subAction; /* QVL_SUBACTION_... or QVL_Q931_SUBACTION_ACCOUNTING */
  int16_t sapId;     /* an upper SAP's spId, or an interface's suId */
  uint8_t ces;       /* a data link of that interface, 0..nmbCes - 1 */
  uint8_t chnlNmb;   /* a channel of that interface, or QVL_Q931_ALL_CHANNELS */
  uint8_t keepCalls; /* when interfaces are unbound: QVL_Q931_CLEAR_CALLS or _KEEP_STABLE_CALLS */
  /* Octets traced of each message, or QVL_TRACE_WHOLE. 0 gives no traces at all, any other negative
   * value traces without a message. */
  int16_t trcLen;
  union {
    uint32_t trcMask; /* with QVL_SUBACTION_TRACE_MASK: QVL_TRACE_MANAGEMENT, _UPPER, _LOWER bits */
    uint16_t procId;  /* with any other: the processor id that selects a group */
  } val;
} InCntrl;

typedef struct InMngmt {
  MngmtHdr hdr;
  CmStatus cfm; /* in confirms only */
  union {
    InCfg cfg;     /* a configuration request */
    InCntrl cntrl; /* a control request */
    InSta sta;     /* a status request or confirm */
    InSts sts;     /* a statistics request or confirm */
    InStaInd usta; /* an alarm */
    InTrc trc;     /* a trace */
    InAcnt acnt;   /* an accounting record */
  } body;
} InMngmt;

#endif
