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
 *   suInstId  the host's id of the call, which the callbacks quote; 0 for none: a call without
 *             one takes the first that a request for it quotes (see docs/host-guide.md)
 *   spInstId  Q.931's id of the call, from a callback
 *   dChan     the interface: the suId of its InDlSapCfg
 *   ces       the data link of that interface; 0 on a point-to-point one
 *   evntType, action, reqType  which message or procedure is meant: see call_control.h
 *
 * Each function below has a chart of the callbacks that answer it, in the order that they come,
 * and of those that refuse it. These hold for every request:
 * - One whose SAP is not bound or whose event is null raises a Q.931 alarm (q931_sta_ind, mostly
 *   QVL_Q931_EVENT_UPPER_PRIMITIVE) and gets no callback; so, for most requests, does one whose
 *   dChan or ces is out of range.
 * - One for a call that Q.931 does not know gets cc_rel_ind with cause 81 for those ids, or
 *   cc_sta_cfm with spInstId 0. Do not answer that with another request.
 * - A request that does not fit the call's state gets cc_sta_cfm with the call's state and cause
 *   101, or 98 in variants 2, 3 and 4; the call goes on. An event that cannot be encoded gets
 *   cc_sta_cfm with the cause that says why (96, 100), or the call is cleared both ways.
 * - "Cleared both ways" means: cc_rel_ind, then cc_sta_cfm with QVL_CALL_STATE_RELEASE_PENDING,
 *   and RELEASE or RELEASE COMPLETE to the peer. The call has ended for the host at cc_rel_ind.
 *   On a data link where this has happened once, a later cc_rel_ind for our own RELEASE's answer
 *   is followed by cc_sta_cfm with QVL_CALL_STATE_RELEASE_DONE, for the same ids (callbacks.h).
 * - A request for a call on an interface that is restarting raises an alarm and gets no answer,
 *   but for the release request, which ends the call.
 * - Every call can end at any time, with cc_disc_ind or cc_rel_ind, whatever was asked. */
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
   * has been freed. No callback follows, and nothing is sent. With any selector an event is
   * refused so, with the same "Packing failure" on standard output, when a string of it has a
   * len beyond its field or beyond what its element carries (a subaddress of 23 octets, a keypad
   * of 35 characters): Q.931 leaves out no element whose string is too long. An element that its
   * message cannot hold whole, such as user-user of 129 octets in a SETUP, is refused by Q.931
   * itself, through a callback. */
  QVL_ISDN_NOT_SENT = 1
};

/* Places a call (SETUP). With ces 127 on the network side of a bus, offers it to every terminal.
 *   1. cc_cnst_ind for each SETUP ACKNOWLEDGE, CALL PROCEEDING, ALERTING or PROGRESS, with
 *      evntType its QVL_MSG_...; the first of them gives spInstId. Of an offer to all terminals,
 *      only the first terminal's ALERTING comes, with its ces
 *   2. cc_con_cfm on CONNECT. With sndConnAck the library has sent CONNECT ACKNOWLEDGE; an offer to
 *      all terminals instead waits for qvl_isdn_con_comp, and cc_con_cfm names in ces the terminal.
 * A user side without keepLnk, or on a bus, whose data link is down asks for it first, and SETUP
 * follows when it is up; in variants 2 and 5 with tSpid, once an initialisation of the terminal
 * that the link begins is through.
 * Refused at once, before anything is sent:
 *   - cc_sta_cfm with the host's suInstId, spInstId 0, a Call state of 0 and a cause: the event
 *     is faulty, or its SETUP lacks an element that it needs or holds one that the variant
 *     refuses, as variant 5's network SETUP without a Signal or variant 6's with an A-law Bearer
 *     capability (96, with the element's identifier as diagnostic), or a Channel identification
 *     that the variant cannot carry as it stands, as H0 in variant 18 or a slot map in variant
 *     14, which the SETUP cannot go without as it could without another optional element (100,
 *     naming it; a basic-rate one that asks for any channel is left out in variants 4, 6 and 19,
 *     which have no basic-rate form), no id is free (47), no such interface or CES, or an NFAS D
 *     channel that is not the active one (3),
 *     dChan or ces out of range (111), no free call reference (17), the SAP's variant is not the
 *     interface's (88), memory below resThr (42, with the alarm RESOURCE_SHORTAGE), the interface
 *     is restarting (27), too few digits where the variant has no overlap sending (28). The call
 *     is gone, and no later callback names it. Or
 *   - cc_rel_ind with the new spInstId and a cause: no channel can be had (6, 34, 44, 82); the
 *     SETUP cannot be built for want of memory (100); on a user side with keepLnk, the interface
 *     is out of service or, point-to-point, its data link is down (111); on a user side, the
 *     terminal's initialisation is not through, with its SPID in variant 5 (50) or by management
 *     information in variant 2 (52); in variant 5, a call that waited for its data link, when the
 *     terminal has no SPID to begin the initialisation with as the link comes up (52); in variant
 *     5 with tSpid and a SPID, a call asked for while the data link is down or the SPID awaits its
 *     answer, or once the SPID has been rejected or given up, which sends it again, is not refused
 *     but waits: its SETUP goes out when the network's Endpoint identifier comes, and the call
 *     ends when the network rejects the SPID or never answers it (50); on a network side's
 *     point-to-point interface, it is out of service (111) or its data link is down (27).
 * Ended later: by T303 (cc_rel_ind with cause 18, or 102 in variants 4 and 19; an offer to all
 * terminals that none answers ends so once tBcast has run out too, and one that terminals refused
 * with the cause of their refusals); on the network side by t301, once the terminal has rung that
 * long unanswered (cc_rel_ind with cause 102, and each terminal that has answered an offer to all
 * is released; variant 18 only reports, with cc_sta_cfm); on the user side by T301 likewise, once
 * the far end has rung that long unanswered (cc_rel_ind with cause 102, and RELEASE COMPLETE, or
 * RELEASE with relMsg, to the peer; variants 1, 8 and 19 only report, with cc_sta_cfm and cause
 * 102, and leave the clearing to the host); by T310, which on the user side of most
 * variants only reports, with cc_sta_cfm and cause 102, and leaves the clearing to the host; and
 * by the peer, with cc_disc_ind or cc_rel_ind.
 * An offer to all terminals that terminals refused, at once or after they answered, and that none
 * took, ends with the best cause of their refusals: 17 (user busy) if any gave it, else 21 (call
 * rejected), else another, and 88 (incompatible destination) only where each said so. A terminal
 * that the library released at its own timer refused nothing: where none did, the end has 102.
 * Overlap sending: without sndCmplt the called number may be partial. The peer's SETUP ACKNOWLEDGE
 * comes as cc_cnst_ind with QVL_MSG_SETUP_ACK; send each further digit with qvl_isdn_con_status,
 * QVL_MSG_INFORMATION and a calledNmb that holds only the new digits, and sndCmplt with the last.
 * T304 runs from each INFORMATION; docs/host-guide.md says what its expiry and the far end's T302
 * do.
 */
QVL_ISDN_API uint16_t qvl_isdn_con_request(uint32_t spId, uint32_t suInstId, ConEvnt* conEvnt,
                                           int16_t dChan, uint8_t ces);

/* Network side: gives a call that was offered to all terminals (ces 127) to the terminal that
 * answered, whose ces cc_con_cfm named. That one gets CONNECT ACKNOWLEDGE, the others that have
 * answered RELEASE with cause 26 (31 in variants 6 and 18, which lack 26), and those that have not
 * nothing; the call is active and no callback follows.
 * Refused with cc_sta_cfm, spInstId 0: on the user side, for a terminal that has not answered, or
 * for one being released (111); for an unknown call (81). With that terminal's data link down:
 * cc_rel_ind with cause 111. */
QVL_ISDN_API uint16_t qvl_isdn_con_comp(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                        CnStEvnt* cnStEvnt, int16_t dChan, uint8_t ces);

/* Answers a call (CONNECT).
 *   1. cc_con_cfm on CONNECT ACKNOWLEDGE, on the user side (not in variant 19). The network side
 *      takes the call as active once CONNECT is sent, and nothing follows.
 * Refused: cc_sta_cfm with spInstId 0, in the Null state, for an unknown call; cc_rel_ind with
 *   cause 27 when its data link is down; clearing both ways for a channel that does not fit. */
QVL_ISDN_API uint16_t qvl_isdn_con_response(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                            CnStEvnt* cnStEvnt, int16_t dChan, uint8_t ces);

/* Reports how far a call has got: CALL PROCEEDING, ALERTING, PROGRESS, SETUP ACKNOWLEDGE,
 * INFORMATION and the like, by evntType. Nothing answers it but the far end's next message.
 * A SETUP without Sending complete (cc_con_ind with sndCmplt absent) gets no SETUP ACKNOWLEDGE
 * unless the host sends one with QVL_MSG_SETUP_ACK; each INFORMATION that follows comes as
 * cc_cnst_ind with QVL_MSG_INFORMATION and only its own digits.
 * INFORMATION with both ids 0 goes out on the dummy call reference. It is not kept for a data
 * link that is down: it asks for the link, is not sent, and nothing answers it; while that link is
 * being established it is refused with cause 27, but in variant 14 on basic rate, which asks for
 * the link again. With spInstId 0 and an suInstId, it opens a call reference of its own (variants
 * 1 and 14, user side). Such a call ends with cc_rel_ind and cause 100, and nothing is sent, when
 * its INFORMATION cannot be built for want of memory.
 * Refused: cc_sta_cfm with both ids 0 for an unknown call (81), an interface or CES that is not
 *   there (3), INFORMATION on a SAP whose variant is not the interface's (88), or INFORMATION with
 *   both ids 0 in a variant without it (95: variants 3, 4, 6 and 18) or with an element that
 *   cannot go out as it is filled (100, naming the element); cc_sta_cfm with
 *   cause 96 for an ALERTING or CONNECT without the Signal that variant 5's network side needs;
 *   cc_rel_ind with cause 27 when the data link is down, but for a call's INFORMATION without
 *   keepLnk, which waits for the link; cc_sta_cfm with cause 100 naming the element, the call
 *   going on, for an optional element that cannot go out as it is filled (a number whose digits
 *   are present but none); clearing both ways for a faulty event, or for SETUP ACKNOWLEDGE (and
 *   a user's PROGRESS) in variant 8. Of the event, only what the message carries in its variant
 *   and from its side is checked: an element that it does not carry, such as User-user in CALL
 *   PROCEEDING, is left behind and refuses nothing. */
QVL_ISDN_API uint16_t qvl_isdn_con_status(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                          CnStEvnt* cnStEvnt, uint8_t evntType, int16_t dChan,
                                          uint8_t ces);

/* Begins to clear a call (DISCONNECT). spInstId may be 0 before a callback has given it. The event
 * needs a Cause, which DISCONNECT must carry: without one the call is cleared both ways with cause
 * 96, and the peer gets RELEASE or RELEASE COMPLETE with that cause in place of DISCONNECT. Where
 * RELEASE or RELEASE COMPLETE carries the Cause, after DISCONNECT or in its place, a diagnostic
 * longer than those messages hold (five octets, four beside a recommendation) is left out of it.
 * Where the call may end at once with RELEASE COMPLETE (an incoming call not yet answered, or, on
 * the network side, one whose user has sent DISCONNECT), only what RELEASE COMPLETE carries is
 * checked, its Cause as DISCONNECT's: an element that it does not carry, such as a Progress
 * indicator, is left behind and refuses nothing.
 *   1. cc_rel_ind when the clearing is over: the peer's RELEASE has been answered with RELEASE
 *      COMPLETE, or, after T305, our RELEASE has been answered, which gives it without a Cause as
 *      for a release request, or T308 has run out twice
 * Refused: cc_rel_ind with cause 81 for an unknown call; cc_rel_ind with cause 111 when the data
 *   link is down (but for a call offered to all terminals), or the call's SETUP has not yet gone
 *   out, which ends the call without a word to the peer; cc_sta_cfm with cause 111, the call
 *   going on, for a call that an unbind kept (QVL_Q931_KEEP_STABLE_CALLS), until its interface
 *   is bound again (once the interface is deleted instead, the call ends with cc_rel_ind and
 *   cause 111); cc_sta_cfm with cause 100 naming the element, the call going on, for an optional
 *   element that cannot go out as it is filled.
 * A call that a lost NFAS D channel keeps for the other D channel of its group is not refused: the
 *   request waits, and its message goes out with its Cause alone once the other D channel is
 *   active, or the call ends with cc_rel_ind and cause 41 if that one does not take over. In
 *   variant 18 a take-over given up at T332I keeps the call for the lost D channel's return, and
 *   the request waits for that one in the same way, until the tCon that began at its loss
 *   runs out (without tCon, until it returns). */
QVL_ISDN_API uint16_t qvl_isdn_disc_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                            DiscEvnt* discEvnt);

/* Releases or rejects a call (RELEASE or RELEASE COMPLETE, by its state). spInstId may be 0
 * before a callback has given it.
 *   1. cc_rel_ind, without a Cause, when RELEASE COMPLETE (or a crossing RELEASE) comes, or T308
 *      has run out twice (in variant 18 with cause 102, recovery on timer expiry); perhaps followed
 *      by cc_sta_cfm with QVL_CALL_STATE_RELEASE_DONE, as above
 *   An incoming call that has had no answer yet, and one cleared with RELEASE COMPLETE, end at
 *   once without a callback.
 * Where it writes RELEASE COMPLETE, only what RELEASE COMPLETE carries is checked: an element that
 * it does not carry, such as a Facility string, is left behind and refuses nothing.
 * A Cause with a value that the variant does not have is left out without a word, as such a value
 * is from any optional element; a peer takes a RELEASE or RELEASE COMPLETE that begins the clearing
 * without a Cause for one with cause 31 (normal, unspecified; Q.931 5.8.6.1).
 * Refused: cc_rel_ind with cause 81 for an unknown call; cc_rel_ind with cause 111 when the data
 *   link is down (but for a call offered to all terminals), or the call's SETUP has not yet gone
 *   out, which ends the call without a word to the peer; cc_sta_cfm with cause 111, the call
 *   going on, for a call that an unbind kept (QVL_Q931_KEEP_STABLE_CALLS), until its interface
 *   is bound again (once the interface is deleted instead, the call ends with cc_rel_ind and
 *   cause 111); cc_sta_cfm with cause 100 naming the element, the call going on, for an optional
 *   element that cannot go out as it is filled.
 * A call that a lost NFAS D channel keeps for the other D channel of its group is not refused: the
 *   request waits, and its message goes out with its Cause alone once the other D channel is
 *   active, or the call ends with cc_rel_ind and cause 41 if that one does not take over. In
 *   variant 18 a take-over given up at T332I keeps the call for the lost D channel's return, and
 *   the request waits for that one in the same way, until the tCon that began at its loss
 *   runs out (without tCon, until it returns). */
QVL_ISDN_API uint16_t qvl_isdn_release_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                               RelEvnt* relEvnt);

/* Sends user-to-user information (USER INFORMATION). Nothing answers it.
 * Refused: cc_rel_ind with cause 81 for an unknown call; cc_sta_cfm with cause 95 where the
 *   call's interface is of variant 5, 6, 8 or 18, which have no USER INFORMATION, whatever its
 *   SAP's, 101 in variant 19, which has none either, or with the cause found in a faulty event. */
QVL_ISDN_API uint16_t qvl_isdn_info_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                            InfoEvnt* infoEvnt);

/* Asks to hold a call (HOLD), with action QVL_CALL_ACTION_HOLD. Suspending is not served: with
 * QVL_CALL_ACTION_SUSPEND an active call on the user side sends nothing and gets no answer; any
 * other call gets cc_sta_cfm with cause 101, or 98 in variants 2, 3 and 4.
 *   1. cc_sshl_cfm with that action: without a Cause on HOLD ACKNOWLEDGE, when the channel is
 *      free; with the peer's Cause on HOLD REJECT
 * Refused: cc_sta_cfm with cause 111 when the call is not active, is on hold or being held
 *   already, or its data link is gone, or with the cause found in a faulty event; cc_rel_ind with
 *   cause 27 when its data link is down. Only what HOLD carries is checked: an element that it
 *   does not carry, such as a Call identity, is left behind. */
QVL_ISDN_API uint16_t qvl_isdn_suspend_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                               SsHlEvnt* ssHlEvnt, uint8_t action);

/* Answers cc_sshl_ind: HOLD ACKNOWLEDGE, which frees the channel, or with a Cause HOLD REJECT.
 * Nothing answers it. Refused: cc_sta_cfm with cause 111 when no HOLD is waiting; cc_rel_ind
 * with cause 81 for an unknown call, or 27 when its data link is down; cc_sta_cfm with cause 100
 * naming the element, the call going on, for an optional element that cannot go out as it is
 * filled; clearing both ways for another faulty event. Only what HOLD ACKNOWLEDGE, or with a Cause
 * HOLD REJECT, carries is checked: an element that it does not carry, such as a Call identity, is
 * left behind. */
QVL_ISDN_API uint16_t qvl_isdn_suspend_response(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                                SsHlEvnt* ssHlEvnt, uint8_t action);

/* Asks to retrieve a held call (RETRIEVE), with action QVL_CALL_ACTION_RETRIEVE. Resuming is not
 * served: with QVL_CALL_ACTION_RESUME nothing is sent; on the user side no callback comes either,
 * and the network side, whose peer alone may resume, answers cc_rmrt_cfm with cause 111 and
 * spInstId 0. While the interface restarts, the user side answers cc_rmrt_cfm with cause 27 and
 * the call's spInstId; release that call: nothing is sent, and cc_rel_ind with cause 81 ends it.
 * Here alone dChan has 8 bits.
 *   1. cc_rmrt_cfm with that action: without a Cause on RETRIEVE ACKNOWLEDGE, which gives the
 *      channel; with the peer's Cause on RETRIEVE REJECT; with our Cause (6, 44, 96 and the like)
 *      on a RETRIEVE ACKNOWLEDGE whose channel the call cannot have, which is answered with
 *      STATUS; the call is then still held
 * Refused: cc_rmrt_cfm with cause 17 when the channel asked for is busy, at once; cc_sta_cfm
 *   with cause 111 when the call is not on hold, or 27 when its data link is down. */
QVL_ISDN_API uint16_t qvl_isdn_resume_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                              RmRtEvnt* rmRtEvnt, uint8_t action, uint8_t dChan,
                                              uint8_t ces);

/* Answers cc_rmrt_ind: RETRIEVE ACKNOWLEDGE with the channel, or with a Cause RETRIEVE REJECT.
 * The channel becomes the call's, in place of the one that the RETRIEVE asked for or, where it
 * named none, that the library took for it; without one the acknowledgement names the channel
 * that the call has.
 * Nothing answers it. Refused: cc_sta_cfm with cause 111 when no RETRIEVE is waiting, or 96 when
 * no channel is held for the call; a channel that the call cannot have, such as one that another
 * call holds, clears the call both ways with the cause that says why (6 and the like). */
QVL_ISDN_API uint16_t qvl_isdn_resume_response(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                               RmRtEvnt* rmRtEvnt, uint8_t action);

/* Sends a facility message for the call spInstId or, with 0 there, for none. evntType is
 * QVL_MSG_FACILITY, _FACILITY_ACK, _FACILITY_REJECT or _REGISTER, which opens a new call.
 * In variants 1, 2, 3, 4, 6 and 14 the message for a call, and in 1, 2, 3, 4 and 14 one without a
 * call, is its header and then the octets of facData as they are, its elements as they go on the
 * line: a Facility of ROSE components is 1C, its length, 91 and the components. No other member
 * is read, and nothing checks the octets: without facData the message goes out with no element.
 * A peer's FACILITY for a call reaches the host in variant 19 with qsigFac QVL_Q931_FACILITY_QSIG,
 * and in every variant with QVL_Q931_FACILITY_PASS, as cc_fac_ind whose facData holds the octets
 * after the header as they are. Otherwise, in variant 14 it is ignored, with the alarm UNEXPECTED
 * and cause EVENT_IGNORED, and no cc_fac_ind comes.
 * In variants 1, 2, 3, 4 and 14 a FACILITY without a call, for a data link that is down, asks for
 * the link and is kept for it. It goes out when the link comes up only on basic rate in variants 1
 * and 14 with qsigFac QVL_Q931_FACILITY_PASS; otherwise it is never sent, and nothing says so. It
 * holds its message until the next such request for that data link takes its place.
 *   1. cc_fac_ind with what the peer answers, if it does: FACILITY, or RELEASE COMPLETE's
 *      components for a REGISTER, which then ends with cc_rel_ind
 * Refused: cc_rel_ind with cause 81 for an unknown call; cc_sta_cfm with cause 27 when the call's
 *   data link is down, or 111 when it has none, and, the call going on, with the encoder's cause
 *   when its message cannot be built: 97 for one that the variant lacks (_FACILITY_ACK and
 *   _FACILITY_REJECT in variants 18 and 19), or a missing or faulty element; an alarm, and no
 *   callback, for an interface or CES that is not there, or for components too long. */
QVL_ISDN_API uint16_t qvl_isdn_facility_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                                FacEvnt* facEvnt, uint8_t evntType, int16_t dChan,
                                                uint8_t ces);

/* Asks for a call's status (evntType QVL_MSG_STATUS_ENQUIRY) or reports it (QVL_MSG_STATUS).
 *   1. on the peer's STATUS: nothing if its call state is ours (or, on the user side, one that
 *      fits ours); cc_rel_ind, which ends the call, if it is Null; otherwise cc_sta_cfm with the
 *      peer's call state and cause 101. When T322 runs out, STATUS ENQUIRY is repeated once;
 *      when it runs out again, the call is cleared both ways with cause 41.
 * A report gets no answer, and a request for a call whose data link is down is dropped.
 * Refused: cc_rel_ind with cause 81 for an unknown call; cc_sta_cfm, the call going on, with cause
 *   100 naming the Cause for a report whose cause value the variant lacks, which is not sent. */
QVL_ISDN_API uint16_t qvl_isdn_status_request(uint32_t spId, uint32_t suInstId, uint32_t spInstId,
                                              StaEvnt* staEvnt, uint8_t evntType);

/* Changes the service state of channels or of an interface (SERVICE). `unused` is not read.
 * Only variants 3, 4 and 6 serve B channels, and 2 a terminal's D channel (with mimOpt). Elsewhere
 * a request for B channels sends nothing and gets no answer, and one for a D channel raises the
 * alarm QVL_Q931_EVENT_MAINTENANCE_STATE.
 *   1. cc_srv_cfm with the state that SERVICE ACKNOWLEDGE gives. An acknowledgement of another
 *      state than asked for is answered with SERVICE again; when the peer's own SERVICE crosses
 *      ours, it settles the state, and comes as cc_srv_cfm or cc_srv_ind. An acknowledgement
 *      out of service of a request for in service is not taken as its answer, for it may answer
 *      an earlier request: the SERVICE goes again at each t332.
 * Never acknowledged, or for in service acknowledged only out of service: the alarm
 *   RETRIES_EXHAUSTED, with no cc_srv_cfm.
 * A request for in service of a channel that is in service is confirmed at once, and only then. A
 * SERVICE that Q.931 sends unasked, telling the peer our state where its acknowledgement was wrong
 * about a channel, brings no cc_srv_cfm: a peer's SERVICE that crosses it comes as cc_srv_ind.
 * Refused: cc_sta_cfm with spInstId 0 and cause 3 for an interface that is not there, or with the
 *   cause that the channel has; an alarm for a channel map that does not fit. */
QVL_ISDN_API uint16_t qvl_isdn_service_request(uint32_t spId, SrvEvnt* srvEvnt, uint8_t unused,
                                               int16_t dChan, uint8_t ces);

/* Restarts channels or interfaces (RESTART), or only marks them; reqType is QVL_RESTART_REQ_*.
 *   1. the calls on what is restarted end at once, each with cc_rel_ind and cause 16 (the peer's
 *      host gets cc_disc_ind for them, and the peer acknowledges once it has released them)
 *   2. on RESTART ACKNOWLEDGE, cc_rst_cfm: QVL_RESTART_CFM_CHANNEL for channels, or
 *      QVL_RESTART_CFM_LINK_UP for an interface, with the alarm UP; for an NFAS member both name
 *      the D channel that sent the RESTART, and not the member. Outside NFAS, an interface's
 *      RESTART whose data link is lost first starts again once the link is back, and the link's
 *      return is not reported: this confirm comes with the acknowledgement
 * Never acknowledged, or not yet when the interface is deleted: alarm DOWN with RESTART_GIVEN_UP
 * for channels, or RETRIES_EXHAUSTED for an interface, which is then out of service. An NFAS
 * member configured again (QVL_Q931_ELMNT_CONTROLLED_INTERFACE) ends its own restart likewise,
 * with RETRIES_EXHAUSTED, and then takes the state that any configuration gives it; the restarts
 * of its channels go on, and so does the peer's restart of it, which keeps it restarting until
 * the peer's RESTART is acknowledged.
 * Refused: cc_sta_cfm with spInstId 0 and cause 111 for a class that the variant does not have,
 *   or an interface that the D channel does not control; with cause 100 and the element's
 *   identifier as diagnostic for a RESTART that the variant cannot write as asked, a Restart
 *   indicator of a class that it lacks or a Channel identification that it refuses, before
 *   anything waits for its acknowledgement; an alarm, and no callback, while the D channel is not
 *   up or not the active one of its group. */
QVL_ISDN_API uint16_t qvl_isdn_restart_request(uint32_t spId, RstEvnt* rstEvnt, int16_t dChan,
                                               uint8_t ces, uint8_t reqType);

#endif
