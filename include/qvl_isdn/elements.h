/*
 * The information elements of Q.931, one record each.
 *
 * A record is a header and one token for each field of the element. Zero it, then set `eh.pres`
 * and the `pres` and `val` of the tokens to send. When reading, test `eh.pres` first and then the
 * token's `pres`: any value but 0 means present. Values are right-aligned, without extension bits;
 * a string holds `len` octets and no terminator. Octets are numbered as in Q.931 clause 4.5.
 *
 * A field left absent in an octet that goes out for another field takes the variant's default. An
 * octet is left out only where its reader can tell that it is missing: at the end of the element
 * or of its group of extension octets, or where a field before it, or the octet that comes in its
 * place, says so. An element that leaves out any other octet and gives a field after it, which its
 * reader would take for the missing one, is refused for its contents; so is one that leaves out a
 * field that a field before it says is there, even at its end (the interface identifier that
 * octet 3 of a channel identification names), or that gives a field of an octet that a field
 * before it says is not there (octet 3.2 of a basic-rate channel identification).
 *
 * The values are named in element_values.h, causes.h and call_control.h. Each switch variant
 * accepts its own subset of them, and a request with any other value is refused.
 */
#ifndef QVL_ISDN_ELEMENTS_H
#define QVL_ISDN_ELEMENTS_H

#include "qvl_isdn/tokens.h"

/* ---- Single-octet elements and shifts ---- */

/* Sending complete: the called number is whole. Its presence is all it says. */
typedef struct IeSndCmplt {
  ElmtHdr eh;
} IeSndCmplt;

/* More data: another USER INFORMATION message of the same block follows. */
typedef struct IeMoreData {
  ElmtHdr eh;
} IeMoreData;

/* Repeat indicator: how to read the repeated elements that follow. */
typedef struct IeRepInd {
  ElmtHdr eh;
  TknU8 repInd; /* 1 to 4; QVL_REPEAT_* */
} IeRepInd;

/* Congestion level: flow control of USER INFORMATION messages. */
typedef struct IeCongLevel {
  ElmtHdr eh;
  TknU8 congLevel; /* QVL_CONGESTION_* */
} IeCongLevel;

/* Shift: the members that follow belong to another codeset. */
typedef struct IeShift {
  ElmtHdr eh;
  TknU8 codeSet;    /* QVL_CODESET_*, 5 to 7 */
  TknU8 nonLocking; /* QVL_SHIFT_* */
} IeShift;

/* Whatever follows a locking shift to codeset 5, 6 or 7, uninterpreted. */
typedef struct IeAnyIe {
  ElmtHdr eh;
  TknStr136 ieStr; /* the rest of the message, up to 132 octets */
} IeAnyIe;

/* ---- Call, channel and progress elements ---- */

/* Cause: why a call is cleared or a message refused (Q.850). */
typedef struct IeCause {
  ElmtHdr eh;
  TknU8 location;   /* octet 3; QVL_LOCATION_* */
  TknU8 codingStd;  /* octet 3; QVL_CODING_* */
  TknU8 recommend;  /* octet 3a, optional; QVL_RECOMMENDATION_* */
  TknU8 causeVal;   /* octet 4; QVL_CAUSE_* */
  TknStr136 dgnVal; /* diagnostics, up to 28 octets; often a QVL_IE_* identifier */
} IeCause;

/* Call identity: names a suspended call. */
typedef struct IeCallId {
  ElmtHdr eh;
  TknStr24 callId; /* 1 to 8 IA5 characters */
} IeCallId;

/* Call state. */
typedef struct IeCallState {
  ElmtHdr eh;
  TknU8 callState; /* QVL_CALL_STATE_* */
  TknU8 codingStd; /* QVL_CODING_* */
} IeCallState;

/* Change status: what a SERVICE message asks for or acknowledges. */
typedef struct IeChgStatus {
  ElmtHdr eh;
  TknU8 newStatus; /* QVL_CHANGE_STATUS_* */
  TknU8 pref;      /* what the status applies to; QVL_CHANGE_PREF_* */
} IeChgStatus;

/* Channel identification. Octets 3.2 and 3.3 are for primary rate only. */
typedef struct IeChnlId {
  ElmtHdr eh;
  TknU8 infoChanSel;       /* octet 3; QVL_CHAN_SEL_* */
  TknU8 dChanInd;          /* octet 3; QVL_CHAN_NOT_D_CHANNEL or QVL_CHAN_IS_D_CHANNEL */
  TknU8 prefExc;           /* octet 3; QVL_CHAN_PREFERRED or QVL_CHAN_EXCLUSIVE */
  TknU8 intType;           /* octet 3; QVL_INT_TYPE_* */
  TknU8 intIdentPres;      /* octet 3; QVL_INT_ID_* */
  TknU16 intIdent;         /* octet 3.1, only with QVL_INT_ID_EXPLICIT; 0 to 32767 */
  TknU8 chanType;          /* octet 3.2; QVL_CHAN_TYPE_* */
  TknU8 nmbMap;            /* octet 3.2; QVL_CHAN_BY_NUMBER or QVL_CHAN_BY_MAP */
  TknU8 codingStd;         /* octet 3.2; QVL_CODING_* */
  TknStr32 chanNmbSlotMap; /* channel numbers without their extension bits, or the slot map */
} IeChnlId;

/* Progress indicator: an event in the life of the call, such as in-band tones. */
typedef struct IeProgInd {
  ElmtHdr eh;
  TknU8 location;  /* QVL_LOCATION_* */
  TknU8 codingStd; /* QVL_CODING_* */
  TknU8 progDesc;  /* QVL_PROGRESS_* */
} IeProgInd;

/* Restart indicator: what is restarted. */
typedef struct IeRestartInd {
  ElmtHdr eh;
  TknU8 rstClass; /* QVL_RESTART_CLASS_* */
} IeRestartInd;

/* Notification indicator. */
typedef struct IeNotifInd {
  ElmtHdr eh;
  TknU8 notifDesc;     /* QVL_NOTIFY_* */
  TknStr256 notifInfo; /* octets 4 on, optional; up to 255 octets */
} IeNotifInd;

/* Display: text for the user. */
typedef struct IeDisplay {
  ElmtHdr eh;
  TknStr136 dispInfo; /* 1 to 34 IA5 characters */
} IeDisplay;

/* Display with a leading type octet, as switch variant 6 has it. */
typedef struct IeDisplayExt {
  ElmtHdr eh;
  TknU8 dispType;     /* QVL_DISPLAY_TYPE_* */
  TknU8 assocInfo;    /* QVL_DISPLAY_INFO_* */
  TknStr136 dispInfo; /* 1 to 34 IA5 characters */
} IeDisplayExt;

/* Date/time: the network's local time. Trailing fields may be absent. */
typedef struct IeDateTime {
  ElmtHdr eh;
  TknU8 year;   /* of the century, 0 to 99 */
  TknU8 month;  /* 1 to 12 */
  TknU8 day;    /* 1 to 31 */
  TknU8 hour;   /* 0 to 23 */
  TknU8 minute; /* 0 to 59 */
  TknU8 second; /* 0 to 59 */
} IeDateTime;

/* Keypad facility: keys that the user pressed. */
typedef struct IeKeypad {
  ElmtHdr eh;
  TknStr136 keypadInfo; /* 1 to 32 IA5 characters */
} IeKeypad;

/* Information request: the network prompts for more information (Q.932). */
typedef struct IeInfoReq {
  ElmtHdr eh;
  TknU8 infoType;   /* QVL_INFO_TYPE_* */
  TknU8 infoReqInd; /* QVL_INFO_REQUEST_* */
  TknU8 infoSpec;   /* octet 3a, optional; network-specific, 0 to 127 */
} IeInfoReq;

/* Signal: a tone or an alerting pattern for the terminal to produce. */
typedef struct IeSignal {
  ElmtHdr eh;
  TknU8 sigVal; /* QVL_SIGNAL_* */
} IeSignal;

/* Switchhook: the state of the terminal's handset. */
typedef struct IeSwitchhook {
  ElmtHdr eh;
  TknU8 hookVal; /* QVL_HOOK_* */
} IeSwitchhook;

/* Feature activation: a feature key was pressed (Q.932). */
typedef struct IeFeatAct {
  ElmtHdr eh;
  TknU8 featIdNmb; /* feature identifier, 1 to 64 */
  TknU8 featIdExt; /* its continuation in octet 3a, optional; 0 to 64 */
} IeFeatAct;

/* Feature indication: the state of a feature (Q.932). */
typedef struct IeFeatInd {
  ElmtHdr eh;
  TknU8 featIdNmb; /* feature identifier, 1 to 64 */
  TknU8 featIdExt; /* its continuation in octet 3a, optional; 0 to 64 */
  TknU8 statusInd; /* QVL_FEATURE_* */
} IeFeatInd;

/* Service profile identification (Q.932). */
typedef struct IeSpid {
  ElmtHdr eh;
  TknStr136 spid; /* 1 to 20 IA5 characters */
} IeSpid;

/* Endpoint identifier: selects terminals on a point-to-multipoint line (Q.932). */
typedef struct IeEndPointId {
  ElmtHdr eh;
  TknU8 usid;   /* user service identifier, 0 to 126, or QVL_USID_ALL */
  TknU8 tid;    /* terminal identifier, 0 to 62, or QVL_TID_ALL */
  TknU8 interp; /* QVL_ENDPOINT_* */
} IeEndPointId;

/* The national element 0x24 of codeset 0. */
typedef struct IeCs0Id24 {
  ElmtHdr eh;
  TknU8 value;     /* octet 3 bits 1-6; 0 or 2 */
  TknU8 codingStd; /* QVL_CODING_* */
} IeCs0Id24;

/* ---- Numbers, addresses and network elements ---- */

/* Calling party number. */
typedef struct IeCallingNmb {
  ElmtHdr eh;
  TknU8 nmbPlanId;    /* QVL_PLAN_* */
  TknU8 typeNmb;      /* QVL_NUMBER_* */
  TknU8 screenInd;    /* octet 3a, optional; QVL_SCREENING_* */
  TknU8 presInd;      /* octet 3a, optional; QVL_PRESENTATION_* */
  TknStr32 nmbDigits; /* up to 32 IA5 digits */
} IeCallingNmb;

/* Called party number. */
typedef struct IeCalledNmb {
  ElmtHdr eh;
  TknU8 nmbPlanId;    /* QVL_PLAN_* */
  TknU8 typeNmb;      /* QVL_NUMBER_* */
  TknStr32 nmbDigits; /* up to 32 IA5 digits */
} IeCalledNmb;

/* Connected number: who answered. */
typedef struct IeConnNmb {
  ElmtHdr eh;
  TknU8 nmbPlanId;    /* QVL_PLAN_* */
  TknU8 typeNmb;      /* QVL_NUMBER_* */
  TknU8 screenInd;    /* octet 3a, optional; QVL_SCREENING_* */
  TknU8 presInd;      /* octet 3a, optional; QVL_PRESENTATION_* */
  TknStr24 nmbDigits; /* up to 20 IA5 digits */
} IeConnNmb;

/* Redirecting number (who diverted the call) or Redirection number (where to). */
typedef struct IeRedirNmb {
  ElmtHdr eh;
  TknU8 nmbPlanId;    /* QVL_PLAN_* */
  TknU8 typeNmb;      /* QVL_NUMBER_* */
  TknU8 screenInd;    /* octet 3a, optional; QVL_SCREENING_* */
  TknU8 presInd;      /* octet 3a, optional; QVL_PRESENTATION_* */
  TknU8 rsnRedirect;  /* octet 3b, optional; QVL_REDIRECT_* */
  TknStr24 nmbDigits; /* up to 20 IA5 digits */
} IeRedirNmb;

/* Original called number: where a diverted call was first sent. */
typedef struct IeOrigCalledNmb {
  ElmtHdr eh;
  TknU8 nmbPlanId;    /* QVL_PLAN_* */
  TknU8 typeNmb;      /* QVL_NUMBER_* */
  TknU8 screenInd;    /* octet 3a, optional; QVL_SCREENING_* */
  TknU8 presInd;      /* octet 3a, optional; QVL_PRESENTATION_* */
  TknU8 rsnRedirect;  /* octet 3b, optional; QVL_REDIRECT_* */
  TknU8 fld3c;        /* octet 3c bits 1-3, optional; 0 to 5 */
  TknU8 fld3d;        /* octet 3c bit 1, optional; 0 or 1 */
  TknStr24 nmbDigits; /* up to 20 IA5 digits */
} IeOrigCalledNmb;

/* Subaddress of the calling, the called or the connected party. */
typedef struct IeSubAdr {
  ElmtHdr eh;
  TknU8 oddEvenInd;    /* QVL_SUBADDRESS_EVEN or QVL_SUBADDRESS_ODD */
  TknU8 typeSubAdr;    /* QVL_SUBADDRESS_NSAP or QVL_SUBADDRESS_USER */
  TknStr24 subAdrInfo; /* 1 to 22 octets */
} IeSubAdr;

/* Transit network selection: the carrier to route the call through. */
typedef struct IeTransitNetSel {
  ElmtHdr eh;
  TknU8 netIdPlan; /* QVL_NET_PLAN_* */
  TknU8 netIdType; /* QVL_NET_TYPE_* */
  TknStr136 netId; /* 1 to 20 IA5 characters */
} IeTransitNetSel;

/* Network-specific facilities, the facility as plain octets. */
typedef struct IeNetFac {
  ElmtHdr eh;
  TknU8 netIdLen;       /* octets of 3.1 and 3.2; 0 leaves the next three tokens out */
  TknU8 netIdPlan;      /* octet 3.1; QVL_NET_PLAN_* */
  TknU8 netIdType;      /* octet 3.1; QVL_NET_TYPE_* */
  TknStr136 netId;      /* octet 3.2; up to 20 IA5 characters */
  TknStr136 netFacSpec; /* the facility, 3 to 13 octets */
} IeNetFac;

/* Network-specific facilities, the facility decoded. */
typedef struct IeNetFacExt {
  ElmtHdr eh;
  TknU8 netIdLen;      /* octets of 3.1 and 3.2; 0 leaves the next three tokens out */
  TknU8 netIdPlan;     /* octet 3.1; QVL_NET_PLAN_* */
  TknU8 netIdType;     /* octet 3.1; QVL_NET_TYPE_* */
  TknStr136 netId;     /* octet 3.2; up to 20 IA5 characters */
  TknU8 facCode;       /* octet 4; the network's number for the facility, 1 to 16 */
  TknU8 servFeat;      /* octet 4; QVL_NET_FAC_FEATURE or QVL_NET_FAC_SERVICE */
  TknU8 paramBin;      /* octet 4; QVL_NET_FAC_PARAMETERISED or QVL_NET_FAC_BINARY */
  TknStr136 facParams; /* octets 5 on, optional; up to 132 octets */
} IeNetFacExt;

/* Closed user group. */
typedef struct IeCug {
  ElmtHdr eh;
  TknU8 cugInd;           /* QVL_CUG_* */
  TknStr24 cugIntrlkCode; /* 1 to 5 IA5 characters */
} IeCug;

/* Reverse charging indication. */
typedef struct IeRevChrgInd {
  ElmtHdr eh;
  TknU8 revChrgInd; /* QVL_REVERSE_CHARGING_REQUESTED */
} IeRevChrgInd;

/* ---- Bearer, compatibility, user data and packet-mode elements ---- */

/*
 * Bearer capability: the service that the call asks of the network. A voice call needs octets 3, 4
 * and 5 only. Octets 5a to 5d go out in their order, each only after the one before it, and may
 * end early; octet 5b is there only for V.110 and V.120, in a form for each, and for a rate
 * adaption that is not ITU-T's, in the place of V.110's. The fields of a form that usrL1Prot does
 * not have are not sent. An element that a reader would take otherwise (octet 5a or 5b without 5,
 * 5c without 5a or without V.110's 5b, a rateMult without QVL_RATE_MULTIRATE, that rate without it
 * before octet 5) is refused for its contents.
 */
typedef struct IeBearCap {
  ElmtHdr eh;
  TknU8 infoXferCap;  /* octet 3; QVL_CAPABILITY_* */
  TknU8 codingStd;    /* octet 3; QVL_CODING_* */
  TknU8 infoXferRate; /* octet 4; QVL_RATE_* */
  TknU8 xferMode;     /* octet 4; QVL_MODE_* */
  TknU8 rateMult;     /* octet 4.1, with QVL_RATE_MULTIRATE; the number of B channels */
  /* octet 5; QVL_LAYER_1_IDENT, the one value that marks the octet, sent with every usrL1Prot
   * whether given or not. So are l2Ident and l3Ident with usrL2Prot and usrL3Prot. */
  TknU8 l1Ident;
  TknU8 usrL1Prot;    /* octet 5; QVL_L1_PROTOCOL_* */
  TknU8 usrRate;      /* octet 5a, optional; QVL_USER_RATE_* */
  TknU8 negot;        /* octet 5a; 1 if in-band negotiation is possible, else 0 */
  TknU8 syncAsync;    /* octet 5a; QVL_SYNCHRONOUS or QVL_ASYNCHRONOUS */
  TknU8 flcRx;        /* octet 5b, V.110; 1 if flow control is accepted, else 0 */
  TknU8 flcTx;        /* octet 5b, V.110; 1 if data is sent with flow control, else 0 */
  TknU8 nicRx;        /* octet 5b, V.110; 1 if an independent clock is accepted, else 0 */
  TknU8 nicTx;        /* octet 5b, V.110; 1 if data is sent with an independent clock, else 0 */
  TknU8 interRate;    /* octet 5b, V.110; QVL_INTERMEDIATE_RATE_* */
  TknU8 inbandNeg;    /* octet 5b, V.120; 1 negotiates in-band, 0 out of band */
  TknU8 asgnrAsgne;   /* octet 5b, V.120; 1 for assignor only, 0 for default assignee */
  TknU8 lliNeg;       /* octet 5b, V.120; 1 negotiates the logical link identifier, 0 uses 256 */
  TknU8 opMode;       /* octet 5b, V.120; 1 for protocol sensitive, 0 for bit transparent */
  TknU8 mfeSupport;   /* octet 5b, V.120; 1 if multiple frames are supported, else 0 */
  TknU8 rateAdaptHdr; /* octet 5b, V.120; 1 if the rate adaption header is included, else 0 */
  TknU8 parity;       /* octet 5c, optional; QVL_PARITY_* */
  TknU8 nmbDataBits;  /* octet 5c; QVL_DATA_BITS_* */
  TknU8 nmbStopBits;  /* octet 5c; QVL_STOP_BITS_* */
  TknU8 modemType;    /* octet 5d, optional; 0 to 63, see QVL_MODEM_* */
  TknU8 duplexMode;   /* octet 5d; QVL_DUPLEX_* */
  TknU8 l2Ident;      /* octet 6, optional; QVL_LAYER_2_IDENT */
  TknU8 usrL2Prot;    /* octet 6; QVL_L2_Q921 or QVL_L2_X25_LINK */
  TknU8 l3Ident;      /* octet 7, optional; QVL_LAYER_3_IDENT */
  TknU8 usrL3Prot;    /* octet 7; QVL_L3_Q931 or QVL_L3_X25_PACKET */
} IeBearCap;

/* Low layer compatibility: like Bearer capability, but for the far terminal to check. */
typedef struct IeLlc {
  ElmtHdr eh;
  TknU8 infoXferCap;  /* octet 3; QVL_CAPABILITY_* */
  TknU8 codingStd;    /* octet 3; QVL_CODING_* */
  TknU8 negotInd;     /* octet 3a, optional; 1 if out-band negotiation is possible, else 0 */
  TknU8 infoXferRate; /* octet 4; QVL_RATE_* */
  TknU8 xferMode;     /* octet 4; QVL_MODE_* */
  TknU8 rateMult;     /* octet 4.1, with QVL_RATE_MULTIRATE; the number of B channels */
  TknU8 l1Ident;      /* octet 5, optional; QVL_LAYER_1_IDENT */
  TknU8 usrL1Prot;    /* octet 5; QVL_L1_PROTOCOL_* */
  TknU8 usrRate;      /* octet 5a, optional; QVL_USER_RATE_* */
  TknU8 negot;        /* octet 5a; 1 if in-band negotiation is possible, else 0 */
  TknU8 syncAsync;    /* octet 5a; QVL_SYNCHRONOUS or QVL_ASYNCHRONOUS */
  TknU8 flcRx;        /* octet 5b, V.110; 1 if flow control is accepted, else 0 */
  TknU8 flcTx;        /* octet 5b, V.110; 1 if data is sent with flow control, else 0 */
  TknU8 nicRx;        /* octet 5b, V.110; 1 if an independent clock is accepted, else 0 */
  TknU8 nicTx;        /* octet 5b, V.110; 1 if data is sent with an independent clock, else 0 */
  TknU8 interRate;    /* octet 5b, V.110; QVL_INTERMEDIATE_RATE_* */
  TknU8 inbandNeg;    /* octet 5b, V.120; 1 negotiates in-band, 0 out of band */
  TknU8 asgnrAsgne;   /* octet 5b, V.120; 1 for assignor only, 0 for default assignee */
  TknU8 lliNeg;       /* octet 5b, V.120; 1 negotiates the logical link identifier, 0 uses 256 */
  TknU8 opMode;       /* octet 5b, V.120; 1 for protocol sensitive, 0 for bit transparent */
  TknU8 mfeSupport;   /* octet 5b, V.120; 1 if multiple frames are supported, else 0 */
  TknU8 rateAdaptHdr; /* octet 5b, V.120; 1 if the rate adaption header is included, else 0 */
  TknU8 parity;       /* octet 5c, optional; QVL_PARITY_* */
  TknU8 nmbDataBits;  /* octet 5c; QVL_DATA_BITS_* */
  TknU8 nmbStopBits;  /* octet 5c; QVL_STOP_BITS_* */
  TknU8 modemType;    /* octet 5d, optional; 0 to 63, see QVL_MODEM_* */
  TknU8 duplexMode;   /* octet 5d; QVL_DUPLEX_* */
  TknU8 l2Ident;      /* octet 6, optional; QVL_LAYER_2_IDENT */
  TknU8 usrL2Prot;    /* octet 6; QVL_L2_* */
  TknU8 usrL2Info;    /* octet 6a, optional; user-specified, 0 to 127 */
  TknU8 l3Ident;      /* octet 7, optional; QVL_LAYER_3_IDENT */
  TknU8 usrL3Prot;    /* octet 7; QVL_L3_* */
  TknU8 usrL3Info;    /* octet 7a, optional; user-specified, 0 to 127 */
} IeLlc;

/* High layer compatibility: the teleservice, for the far terminal to check. */
typedef struct IeHlc {
  ElmtHdr eh;
  TknU8 presMethod;  /* QVL_HLC_PROTOCOL_PROFILE */
  TknU8 interp;      /* QVL_HLC_USE_FIRST */
  TknU8 codingStd;   /* QVL_CODING_* */
  TknU8 hlCharId;    /* QVL_TELESERVICE_* */
  TknU8 extHlCharId; /* octet 4a, with maintenance or management; QVL_TELESERVICE_* */
} IeHlc;

/* User-user: data that the network carries unread. */
typedef struct IeUserUser {
  ElmtHdr eh;
  TknU8 protDisc;    /* QVL_USER_PROTOCOL_* */
  TknStr136 usrInfo; /* up to 128 octets */
} IeUserUser;

/* User-user, as long as USER INFORMATION allows. */
typedef struct IeUserUserLong {
  ElmtHdr eh;
  TknU8 protDisc;    /* QVL_USER_PROTOCOL_* */
  TknStr256 usrInfo; /* up to 251 octets */
} IeUserUserLong;

/* Information rate: the throughput classes of a packet-mode call. */
typedef struct IeInfoRate {
  ElmtHdr eh;
  TknU8 inXferRate;  /* incoming; QVL_THROUGHPUT_* */
  TknU8 outXferRate; /* outgoing; QVL_THROUGHPUT_* */
  TknU8 minInRate;   /* least acceptable incoming; QVL_THROUGHPUT_* */
  TknU8 minOutRate;  /* least acceptable outgoing; QVL_THROUGHPUT_* */
} IeInfoRate;

/* End-to-end transit delay. */
typedef struct IeTransitDly {
  ElmtHdr eh;
  TknU16 cumDly; /* cumulative, in milliseconds */
  TknU16 reqDly; /* requested, in milliseconds */
  TknU16 maxDly; /* greatest acceptable, in milliseconds */
} IeTransitDly;

/* Transit delay selection and indication. */
typedef struct IeTransitDlySel {
  ElmtHdr eh;
  TknU16 transitDly; /* in milliseconds */
} IeTransitDlySel;

/* Packet layer binary parameters. */
typedef struct IePktBinParm {
  ElmtHdr eh;
  TknU8 fastSel; /* QVL_FAST_SELECT_* */
  TknU8 expData; /* 1 if expedited data is asked for or accepted, else 0 */
  TknU8 delConf; /* 1 for end-to-end delivery confirmation, 0 for link by link */
  TknU8 modulus; /* QVL_PACKET_MODULUS_* */
} IePktBinParm;

/* Packet layer window size. */
typedef struct IePktWinSize {
  ElmtHdr eh;
  TknU8 fwdValue; /* from the calling user, 1 to 127 packets */
  TknU8 bwdValue; /* towards the calling user, 1 to 127 packets */
} IePktWinSize;

/* Packet size. */
typedef struct IePktSize {
  ElmtHdr eh;
  TknU8 fwdValue; /* from the calling user; log2 of the size in octets */
  TknU8 bwdValue; /* towards the calling user; log2 of the size in octets */
} IePktSize;

/* ---- Facility elements: each switch variant uses the forms that it allows ---- */

/* Facility: a protocol profile and its components. */
typedef struct IeFacility {
  ElmtHdr eh;
  TknU8 protProfile; /* QVL_PROFILE_* */
  TknStr136 facStr;  /* the components, uninterpreted; 1 to 132 octets */
} IeFacility;

/* Facility with the identifier and the length of its component decoded. */
typedef struct IeFacilityExt {
  ElmtHdr eh;
  TknU8 protProfile; /* QVL_PROFILE_* */
  TknU8 fld4a;       /* tag number; QVL_COMPONENT_INVOKE to QVL_COMPONENT_REJECT */
  TknU8 fld4b;       /* form; QVL_COMPONENT_CONSTRUCTED */
  TknU8 fld4c;       /* tag class; QVL_COMPONENT_CONTEXT_SPECIFIC */
  TknU8 fld5a;       /* octets in facStr, up to 127 */
  TknU8 fld5b;       /* length form; QVL_COMPONENT_SHORT_LENGTH */
  TknStr136 facStr;  /* the contents of the component */
} IeFacilityExt;

/* Facility, short form. */
typedef struct IeFacilityShort {
  ElmtHdr eh;
  TknU8 protProfile; /* QVL_PROFILE_* */
  TknU8 facVal;      /* octet 3a, optional; network-specific, 0 to 127 */
  TknStr24 facStr;   /* 1 to 22 octets */
} IeFacilityShort;

/* Facility as one string, which is what the caller-name calls read and write. */
typedef struct IeFacilityStr {
  ElmtHdr eh;
  TknStr256 facStr; /* the contents from the protocol profile on, 1 to 238 octets */
} IeFacilityStr;

/*
 * No element: the body of a FACILITY or REGISTER as plain octets. Switch variants 1 to 4 and 14
 * send it, unchecked, in place of the other members, as does variant 6 for a call.
 */
typedef struct IeFacData {
  ElmtHdr eh;
  TknStr136 data; /* the octets after the message type, undecoded */
} IeFacData;

/* No element: how a facility request or indication relates to a call. */
typedef struct IeFacMode {
  ElmtHdr eh;
  TknU8 facMode; /* QVL_FAC_MODE_* */
} IeFacMode;

/* ---- National (codeset 5) and network-specific (codeset 6) elements ---- */

/* Element 0x1D of codeset 5. */
typedef struct IeCs5Id1D {
  ElmtHdr eh;
  TknU8 fldA; /* octet 3 bits 1-2; 0 or 1 */
  TknU8 fldB; /* octet 3 bits 3-7; 0 */
} IeCs5Id1D;

/* Element 0x31 of codeset 5. */
typedef struct IeCs5Id31 {
  ElmtHdr eh;
  TknU8 value; /* octet 3 bits 1-5; 0 to 31 */
} IeCs5Id31;

/* Element 0x32 of codeset 5. */
typedef struct IeCs5Id32 {
  ElmtHdr eh;
  TknU8 value; /* octet 3 bits 1-3; 0 to 3 */
} IeCs5Id32;

/* Element 0x01 of codeset 6, outside FACILITY. */
typedef struct IeCs6Id01 {
  ElmtHdr eh;
  TknU8 value;    /* octet 3 bits 1-4; 2 */
  TknStr136 text; /* 1 to 11 IA5 characters */
} IeCs6Id01;

/* Element 0x03 of codeset 6: a channel identification without the D-channel and exclusive bits. */
typedef struct IeCs6Id03 {
  ElmtHdr eh;
  TknU8 infoChanSel;       /* octet 3; QVL_CHAN_SEL_* */
  TknU8 intType;           /* octet 3; QVL_INT_TYPE_* */
  TknU8 intIdentPres;      /* octet 3; QVL_INT_ID_* */
  TknU16 intIdent;         /* octet 3.1, only with QVL_INT_ID_EXPLICIT; 0 to 32767 */
  TknU8 chanType;          /* octet 3.2; QVL_CHAN_TYPE_* */
  TknU8 nmbMap;            /* octet 3.2; QVL_CHAN_BY_MAP */
  TknU8 codingStd;         /* octet 3.2; QVL_CODING_NETWORK */
  TknStr32 chanNmbSlotMap; /* the slot map, 1 to 3 octets */
} IeCs6Id03;

/* Element 0x01 of codeset 6, in FACILITY. */
typedef struct IeFacCs6Id01 {
  ElmtHdr eh;
  TknU8 fldA;       /* octet 3 bits 1-3; 1 to 4 */
  TknU8 fldB;       /* octet 3 bits 4-7; 1 to 3 */
  TknU32 value21;   /* octets 4 to 4b; up to 21 bits */
  TknU8 oct8Val;    /* the number of octets in digits */
  TknStr136 digits; /* up to 20 digits */
} IeFacCs6Id01;

/* Element 0x02 of codeset 6, in FACILITY. */
typedef struct IeFacCs6Id02 {
  ElmtHdr eh;
  TknU8 fldA;       /* octet 3 bits 1-3; 1 to 4 */
  TknU8 fldB;       /* octet 3 bits 4-7; 1 to 3 */
  TknU32 value21;   /* octets 4 to 4b; up to 21 bits */
  TknU8 oct8Val;    /* the number of octets in digits */
  TknStr136 digits; /* up to 20 digits */
} IeFacCs6Id02;

/* Element 0x09 of codeset 6, in FACILITY. */
typedef struct IeFacCs6Id09 {
  ElmtHdr eh;
  TknU8 value; /* octet 3 bits 1-7; 1 to 7 */
} IeFacCs6Id09;

/* Element 0x0A of codeset 6, in FACILITY. */
typedef struct IeFacCs6Id0A {
  ElmtHdr eh;
  TknU8 value; /* octet 3 bits 1-7; 1 */
} IeFacCs6Id0A;

/* Element 0x1C of codeset 6, in FACILITY. */
typedef struct IeFacCs6Id1C {
  ElmtHdr eh;
  TknU8 fldA;       /* octet 3; 0 to 127 */
  TknU8 fldB;       /* octet 4; 0 to 127 */
  TknStr256 facStr; /* octets 5 on, 1 to 252 of them */
} IeFacCs6Id1C;

#endif
