/* Configuration and control of the four layers. Each call sends one request and waits for the
 * layer's confirm. Any number of host threads may make them at once.
 *
 * pst is the request's post: the layer as dstEnt, ENT_SM as srcEnt (the confirm goes to the
 * source), and a selector. rec->hdr.response steers the confirm and has a selector too:
 *
 *                                 request           response
 *                                 posted  direct    posted  direct
 *   physical layer, call control  0       -         0       -
 *   Q.921                         0       1         0       1
 *   Q.931                         0, 1    2         0       1
 *
 * A posted request runs on the layer's thread, a direct one on the caller's. Both records stay the
 * host's and are not used after the call, which overwrites rec->hdr.transId.
 *
 * The result is the confirm's status; its reason is not passed on.
 *   QVL_STATUS_OK
 *   QVL_STATUS_REFUSED     by the layer; or an argument is null, or a selector is not in the
 *                          table; or a posted record could not be packed or posted, and nothing
 *                          was sent: an element that the layer does not know, a physical-layer
 *                          control of another element than QVL_L1_ELMNT_SPAN_CNTRL, a string whose
 *                          len is beyond its field ("Packing failure" on standard output), no
 *                          memory for the message, or a post that reaches no task (route
 *                          QVL_ROUTE_NONE, an unknown dstEnt or dstInst: an error block says
 *                          which).
 *   QVL_STATUS_NO_CONFIRM  none came in time, though a late request still takes effect. So too,
 *                          once the whole wait is over (100 s for a control), when the post or
 *                          the response block went astray and nothing will come: a posted
 *                          request's dstEnt of another layer, which drops it; a srcEnt of another
 *                          layer than ENT_SM, which gets the confirm; a response whose route is
 *                          QVL_ROUTE_NONE or whose prior is 16 or more, or, for Q.921 and the
 *                          physical layer, whose pool is 8 or more. Some of these leave an error
 *                          block on standard output, others nothing. Also,
 *                          at once, a call before qvl_isdn_init or after qvl_isdn_free; and one
 *                          after 500 s of waiting for start-up.
 *
 * Do not make these calls from a callback: it may be running on the thread that has to deliver the
 * confirm. From a callback that Q.921 or Q.931 runs directly they do not wait: unless the confirm
 * is there at once they return QVL_STATUS_NO_CONFIRM, and the request still takes effect. A direct
 * request to Q.921, which is re-entered at once, is carried out at once, and returns its confirm's
 * status when the confirm is direct too (hdr.response.selector QVL_Q921_SEL_MNGMT_DIRECT); a posted
 * confirm may come after the call has returned QVL_STATUS_NO_CONFIRM. A direct one to Q.931 is
 * copied and runs when the procedure in hand has ended, in order with the call requests that the
 * callback makes and before the export that runs the callback returns: it returns
 * QVL_STATUS_NO_CONFIRM, whether Q.931 then carries it out or refuses it. */
#ifndef QVL_ISDN_LAYERS_H
#define QVL_ISDN_LAYERS_H

#include <stdint.h>

#include "qvl_isdn/cc_management.h"
#include "qvl_isdn/export.h"
#include "qvl_isdn/phy_management.h"
#include "qvl_isdn/post.h"
#include "qvl_isdn/q921_management.h"
#include "qvl_isdn/q931_management.h"

/* Configuration. Each layer takes its general element first. The confirm is looked for every
 * millisecond, 2000 times. */
QVL_ISDN_API uint16_t qvl_isdn_phy_config(Pst* pst, L1Mngmt* rec);
QVL_ISDN_API uint16_t qvl_isdn_q921_config(Pst* pst, BdMngmt* rec);
QVL_ISDN_API uint16_t qvl_isdn_q931_config(Pst* pst, InMngmt* rec);
QVL_ISDN_API uint16_t qvl_isdn_cc_config(Pst* pst, CcMngmt* rec);

/* Control. The confirm is looked for every 100 ms, 1000 times. That of a bind says only that the
 * bind has begun. */
QVL_ISDN_API uint16_t qvl_isdn_phy_cntrl(Pst* pst, L1Mngmt* rec);
QVL_ISDN_API uint16_t qvl_isdn_q921_cntrl(Pst* pst, BdMngmt* rec);
QVL_ISDN_API uint16_t qvl_isdn_q931_cntrl(Pst* pst, InMngmt* rec);
/* Runs on the caller's thread although its selector is 0; the confirm is posted. */
QVL_ISDN_API uint16_t qvl_isdn_cc_cntrl(Pst* pst, CcMngmt* rec);

/* The physical layer keeps no statistics: this reads neither argument and returns 0. */
QVL_ISDN_API uint16_t qvl_isdn_phy_stats(Pst* pst, L1Mngmt* rec);

#endif
