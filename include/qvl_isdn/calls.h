/* Call requests. Each sends one request to Q.931 and says only whether it went; what becomes of it
 * is reported through the callbacks, a refusal usually through cc_sta_cfm or cc_rel_ind.
 *
 * They may be made from any host thread and from the call-control callbacks. On a SAP whose post
 * has selector 0 or 1 the request is packed and queued for Q.931's thread. With selector 2, Q.931
 * runs on the caller's thread, so callbacks can run before the call returns; a request made from
 * one of those is copied, and runs when the procedure in hand has ended. See callbacks.h for what a
 * host must not do around a direct request.
 *
 * The event structure stays the host's and is not used after the call. Zero it, then fill in the
 * elements to send. A direct request may change it, so do not share one between threads.
 *
 *   spId      the call-control SAP, 0 to 20. Q.931 gets the same number as the id of its upper SAP,
 *             so configure each call-control SAP with suId equal to spId.
 *   suInstId  the host's id of the call, which the callbacks quote
 *   spInstId  Q.931's id of the call, from a callback
 *   dChan     the interface: the suId of its InDlSapCfg
 *   ces       the data link of that interface; 0 on a point-to-point one
 *   evntType, action, reqType  which message or procedure is meant: see call_control.h */
#ifndef QVL_ISDN_CALLS_H
#define QVL_ISDN_CALLS_H

#include <stdint.h>

#include "qvl_isdn/call_control.h"
#include "qvl_isdn/events.h"
#include "qvl_isdn/export.h"

/* The results. */
enum {
  /* Queued, or handed to Q.931 directly, whatever Q.931 made of it. */
  QVL_ISDN_SENT = 0,
  /* The SAP is not configured, the event is null or could not be packed or posted, or the library
   * has been freed. No callback follows. */
  QVL_ISDN_NOT_SENT = 1
};

/* Places a call (SETUP). */
QVL_ISDN_API uint16_t qvl_isdn_con_request(uint32_t spId, uint32_t suInstId, ConEvnt* conEvnt,
                                           int16_t dChan, uint8_t ces);

/* Completes the set-up of a call that the far end has answered (CONNECT ACKNOWLEDGE). */
QVL_ISDN_API uint16_t qvl_isdn_con_comp(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                        CnStEvnt* cnStEvnt, int16_t dChan, uint8_t ces);

/* Answers a call (CONNECT). */
QVL_ISDN_API uint16_t qvl_isdn_con_response(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                            CnStEvnt* cnStEvnt, int16_t dChan, uint8_t ces);

/* Reports how far a call has got: CALL PROCEEDING, ALERTING, PROGRESS and the like. */
QVL_ISDN_API uint16_t qvl_isdn_con_status(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                          CnStEvnt* cnStEvnt, uint8_t evntType, int16_t dChan,
                                          uint8_t ces);

/* Begins to clear a call (DISCONNECT). */
QVL_ISDN_API uint16_t qvl_isdn_disc_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                            DiscEvnt* discEvnt);

/* Releases or rejects a call (RELEASE or RELEASE COMPLETE, by its state). */
QVL_ISDN_API uint16_t qvl_isdn_release_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                               RelEvnt* relEvnt);

/* Sends user-to-user information. */
QVL_ISDN_API uint16_t qvl_isdn_info_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                            InfoEvnt* infoEvnt);

/* Asks to suspend or hold a call. */
QVL_ISDN_API uint16_t qvl_isdn_suspend_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                               SsHlEvnt* ssHlEvnt, uint8_t action);

/* Answers cc_sshl_ind. */
QVL_ISDN_API uint16_t qvl_isdn_suspend_response(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                                SsHlEvnt* ssHlEvnt, uint8_t action);

/* Asks to resume or retrieve a call. Here alone dChan has 8 bits. */
QVL_ISDN_API uint16_t qvl_isdn_resume_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                              RmRtEvnt* rmRtEvnt, uint8_t action, uint8_t dChan,
                                              uint8_t ces);

/* Answers cc_rmrt_ind. */
QVL_ISDN_API uint16_t qvl_isdn_resume_response(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                               RmRtEvnt* rmRtEvnt, uint8_t action);

/* Sends a facility message for the call spInstId or, with 0 there, for none. evntType is
 * QVL_MSG_FACILITY, _FACILITY_ACK, _FACILITY_REJECT or _REGISTER, which opens a new call. */
QVL_ISDN_API uint16_t qvl_isdn_facility_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                                FacEvnt* facEvnt, uint8_t evntType, int16_t dChan,
                                                uint8_t ces);

/* Asks for or reports a call's status. */
QVL_ISDN_API uint16_t qvl_isdn_status_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                              StaEvnt* staEvnt, uint8_t evntType);

/* Changes the service state of channels or of an interface (SERVICE). `unused` is not read. */
QVL_ISDN_API uint16_t qvl_isdn_service_request(uint32_t spId, SrvEvnt* srvEvnt, uint8_t unused,
                                               int16_t dChan, uint8_t ces);

/* Restarts channels or interfaces (RESTART), or only marks them; reqType is QVL_RESTART_REQ_*. */
QVL_ISDN_API uint16_t qvl_isdn_restart_request(uint32_t spId, RstEvnt* rstEvnt, int16_t dChan,
                                               uint8_t ces, uint8_t reqType);

#endif
