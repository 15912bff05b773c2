/* The host's callbacks: everything that the library reports leaves it through this table.
 *
 * Pointers. Every pointer argument belongs to the library and is valid until the callback returns.
 * The host copies what it keeps and frees nothing.
 *
 * Threads. Callbacks run on the library's threads and, under direct coupling, on a host thread that
 * is inside an export. Several may run at once. A callback holds up the layer that runs it, and
 * must not throw an exception or jump out.
 *
 * What a host must not do:
 * - Hold, across an export that calls a layer directly, a lock that its callbacks take. The export
 *   waits for Q.921 and Q.931, which may be in a callback that waits for that lock.
 * - Hold, across qvl_isdn_data_ind or qvl_isdn_event_ind, a lock that phy_cntrl, log_msg or
 *   critical_error takes. These three can run under the span's lock, which both exports wait for.
 * - Make a call request, least of all a direct one, from those three. A span's lock is taken after
 *   the locks of a request and never before them.
 * - Wait for a confirm on the thread that must deliver it. A configuration or control call does not
 *   belong in any callback; see layers.h.
 * - Call qvl_isdn_free from a callback, or while holding a lock that a callback takes.
 * - Answer every cc_rel_ind with a release request. A request for a call that no longer exists is
 *   itself answered, and the two would go on for ever.
 */
#ifndef QVL_ISDN_CALLBACKS_H
#define QVL_ISDN_CALLBACKS_H

#include <stdint.h>

#include "qvl_isdn/buffer.h"
#include "qvl_isdn/call_control.h"
#include "qvl_isdn/cc_management.h"
#include "qvl_isdn/events.h"
#include "qvl_isdn/line.h"
#include "qvl_isdn/log.h"
#include "qvl_isdn/q921_management.h"
#include "qvl_isdn/q931_management.h"

/* 27 slots, 216 octets on a 64-bit host. A null slot does nothing; a null phy_data_req or phy_cntrl
 * counts as a failure each time it is needed, and qvl_isdn_init logs an error line for each. */
typedef struct qvl_isdn_callbacks {
  /* Call control. These run on the call-control thread when Q.931's upper SAP posts, and otherwise
   * on whichever thread is running Q.931: its own, Q.921's, or the host's inside a direct request.
   * They may make call requests (calls.h).
   *
   *   suId      the call-control SAP, 0 to 20
   *   suInstId  the host's id of the call; 0 until the host has given one
   *   spInstId  Q.931's id of the call, to be quoted in every request for it
   *   dChan     the interface: the suId of its InDlSapCfg
   *   ces       the data link of that interface; 0 on a point-to-point one
   *   evntType, action, evtType  which message or procedure is meant: see call_control.h */

  /* An incoming call (SETUP). */
  void (*cc_con_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, ConEvnt* conEvnt,
                     int16_t dChan, uint8_t ces);
  /* The call was answered (CONNECT). */
  void (*cc_con_cfm)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, CnStEvnt* cnStEvnt,
                     int16_t dChan, uint8_t ces);
  /* The call got further: CALL PROCEEDING, ALERTING, PROGRESS and the like. */
  void (*cc_cnst_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, CnStEvnt* cnStEvnt,
                      uint8_t evntType, int16_t dChan, uint8_t ces);
  /* The far end began to clear the call (DISCONNECT). */
  void (*cc_disc_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, DiscEvnt* discEvnt);
  /* The call was released, and is over for the host. Q.931 may still give these ids once more, at
   * once: cc_sta_cfm with a Call state of QVL_CALL_STATE_RELEASE_PENDING (the library has sent
   * RELEASE or RELEASE COMPLETE) or QVL_CALL_STATE_RELEASE_DONE (the peer has answered our
   * RELEASE). Forget the call here, take such a status for an id that is unknown as a report,
   * and answer it with nothing. */
  void (*cc_rel_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, RelEvnt* relEvnt);
  /* User-to-user information. */
  void (*cc_dat_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, InfoEvnt* infoEvnt);
  /* The far end asks to suspend or hold the call; its answer to the host's request. */
  void (*cc_sshl_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, SsHlEvnt* ssHlEvnt,
                      uint8_t action);
  void (*cc_sshl_cfm)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, SsHlEvnt* ssHlEvnt,
                      uint8_t action);
  /* The far end asks to resume or retrieve a call; its answer to the host's request. */
  void (*cc_rmrt_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, RmRtEvnt* rmRtEvnt,
                      uint8_t action);
  void (*cc_rmrt_cfm)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, RmRtEvnt* rmRtEvnt,
                      uint8_t action);
  /* Flow control of user-to-user information. It is dropped when the upper SAP posts. */
  void (*cc_flc_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, StaEvnt* staEvnt);
  /* A facility message. */
  void (*cc_fac_ind)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, FacEvnt* facEvnt,
                     uint8_t evntType, int16_t dChan, uint8_t ces);
  /* A call's status, or the cause for which Q.931 refused a request (calls.h). A Call state of
   * QVL_CALL_STATE_RELEASE_PENDING or _RELEASE_DONE only tells how far a release went, after
   * cc_rel_ind. With spInstId 0 it answers a request that opened no call. */
  void (*cc_sta_cfm)(uint16_t suId, uint32_t suInstId, uint32_t spInstId, StaEvnt* staEvnt);
  /* The far end changed a channel's service state; its answer to the host's change. */
  void (*cc_srv_ind)(uint16_t suId, SrvEvnt* srvEvnt, int16_t dChan, uint8_t ces);
  void (*cc_srv_cfm)(uint16_t suId, SrvEvnt* srvEvnt, int16_t dChan, uint8_t ces);
  /* A restart ended, or the data link came or went; the far end restarted channels. */
  void (*cc_rst_cfm)(uint16_t suId, RstEvnt* rstEvnt, int16_t dChan, uint8_t ces, uint8_t evtType);
  void (*cc_rst_ind)(uint16_t suId, RstEvnt* rstEvnt, int16_t dChan, uint8_t ces, uint8_t evtType);

  /* Management. These run on the stack manager's thread; those of Q.921 and Q.931 run on the thread
   * of the reporting layer instead when its lmPst is direct. */

  /* The state of a span's line; status is an L1StaCode. */
  void (*phy_sta_ind)(uint16_t spanId, uint16_t status);
  /* An alarm of Q.921; a frame that it traced. A trace that keeps no octets of its frame or
   * message (in Q.921 a trcLen of 0 or a negative one other than QVL_TRACE_WHOLE, in Q.931 one
   * below QVL_TRACE_WHOLE) comes with a null mBuf when the layer's lmPst is direct, and with a
   * message of no octets when it is posted. */
  void (*q921_sta_ind)(BdMngmt* sta);
  void (*q921_trc_ind)(BdMngmt* trc, Buffer* mBuf);
  /* An alarm of Q.931; a message that it traced, with mBuf as above. */
  void (*q931_sta_ind)(InMngmt* sta);
  void (*q931_trc_ind)(InMngmt* trc, Buffer* mBuf);
  /* An alarm of call control, which at present raises none. */
  void (*cc_sta_ind)(CcMngmt* sta);

  /* Diagnostics, on any thread. */

  /* A log line: a qvl_log_level, then a format and its arguments as for printf. */
  void (*log_msg)(int level, const char* fmt, ...);
  /* Something failed that should not; the library carries on. A log line that names the place comes
   * first. */
  void (*critical_error)(const char* text);

  /* The line, on the physical layer's thread. Both return 0 for success. */

  /* Transmit a frame. No lock of the span is held. Q.921 treats a refused frame as lost. */
  int16_t (*phy_data_req)(uint16_t spanId, qvl_l1_frame* frame);
  /* Carry out a command; the span's lock may be held. A failure is reported as a critical error. */
  int16_t (*phy_cntrl)(uint16_t spanId, qvl_l1_cntrl* cntrl);
} qvl_isdn_callbacks;

#endif
