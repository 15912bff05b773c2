/*
 * The event structures: the information elements of a call request, indication or confirm.
 *
 * Zero a structure, then fill the elements to send. An element that may be repeated is an array,
 * filled from index 0. Where an element has several members, the switch variant decides which one
 * is used. The number after an element's name is the most octets its contents may take on the line.
 *
 * A request's structure stays the host's, but under direct coupling the library may change it
 * during the call. A structure given to a callback is valid until the callback returns.
 */
#ifndef QVL_ISDN_EVENTS_H
#define QVL_ISDN_EVENTS_H

#include "qvl_isdn/elements.h"

/* SETUP: the connect request and indication. */
typedef struct ConEvnt {
  IeSndCmplt sndCmplt;           /* Sending complete */
  IeRepInd repInd;               /* Repeat indicator */
  IeBearCap bearCap[2];          /* Bearer capability; 13 */
  IeCallId callId;               /* Call identity; 10 */
  IeChnlId chnlId;               /* Channel identification; 7 */
  IeFacilityExt facilityExt[2];  /* Facility, component decoded; 130 */
  IeFacilityStr facilityStr;     /* Facility as one string; 240 */
  IeFacilityShort facilityShort; /* Facility, short form; 31 */
  IeFacility facility[5];        /* Facility; 133 */
  IeProgInd progInd[4];          /* Progress indicator; 3 */
  IeNetFac netFac;               /* Network-specific facilities; 127 */
  IeNetFacExt netFacExt[4];      /* Network-specific facilities, decoded; 127 */
  IeCs0Id24 cs0Id24;             /* national element 0x24 */
  IeNotifInd notifInd;           /* Notification indicator; 255 */
  IeDisplay display;             /* Display; 34 */
  IeDisplayExt displayExt[3];    /* Display with a type octet; 34 */
  IeKeypad keypad;               /* Keypad facility; 32 */
  IeSignal signal;               /* Signal */
  IeSwitchhook switchhook;       /* Switchhook */
  IeFeatAct featAct;             /* Feature activation; 2 */
  IeFeatInd featInd;             /* Feature indication; 3 */
  IeEndPointId endPointId;       /* Endpoint identifier; 2 */
  IeInfoRate infoRate;           /* Information rate; 4 */
  IeTransitDly transitDly;       /* End-to-end transit delay; 9 */
  IeTransitDlySel transitDlySel; /* Transit delay selection and indication; 3 */
  IePktBinParm pktBinParm;       /* Packet layer binary parameters */
  IePktWinSize pktWinSize;       /* Packet layer window size; 2 */
  IePktSize pktSize;             /* Packet size; 2 */
  IeCug cug;                     /* Closed user group; 5 */
  IeRevChrgInd revChrgInd;       /* Reverse charging indication */
  IeSubAdr connSubAdr;           /* Connected subaddress; 23 */
  IeCallingNmb callingNmb[2];    /* Calling party number; 34 */
  IeSubAdr callingSubAdr;        /* Calling party subaddress; 23 */
  IeCalledNmb calledNmb;         /* Called party number; 33 */
  IeSubAdr calledSubAdr;         /* Called party subaddress; 23 */
  IeOrigCalledNmb origCalledNmb; /* Original called number; 16 */
  IeRedirNmb redirNmb[2];        /* Redirecting number; 18 */
  IeTransitNetSel transitNetSel; /* Transit network selection; 6 */
  IeLlc llc;                     /* Low layer compatibility; 16 */
  IeHlc hlc;                     /* High layer compatibility; 5 */
  IeUserUser userUser;           /* User-user; 129 */
  IeShift shiftCs5;              /* locking shift to codeset 5 */
  IeAnyIe anyIeCs5;              /* what follows that shift */
  IeShift shiftCs6;              /* locking shift to codeset 6 */
  IeAnyIe anyIeCs6;              /* what follows that shift */
  IeShift shiftCs7;              /* locking shift to codeset 7 */
  IeAnyIe anyIeCs7;              /* what follows that shift */
  IeShift shiftCs5b;             /* locking shift to codeset 5 */
  IeCs5Id1D cs5Id1D;             /* element 0x1D of codeset 5 */
  IeShift shiftNonLck;           /* a non-locking shift; in variant 19 any shift */
  IeCs5Id31 cs5Id31;             /* element 0x31 of codeset 5 */
  IeCs5Id32 cs5Id32;             /* element 0x32 of codeset 5 */
  IeShift shiftCs6b;             /* locking shift to codeset 6 */
  IeAnyIe anyIeCs6b;             /* what follows that shift */
  IeShift shiftCs6c;             /* locking shift to codeset 6 */
  IeAnyIe anyIeCs6c;             /* what follows that shift */
} ConEvnt;

/*
 * The messages between SETUP and clearing: CONNECT, CONNECT ACKNOWLEDGE, ALERTING, CALL
 * PROCEEDING, PROGRESS, SETUP ACKNOWLEDGE, INFORMATION and NOTIFY. Each takes the members it can
 * carry.
 */
typedef struct CnStEvnt {
  IeSndCmplt sndCmplt;           /* Sending complete */
  IeBearCap bearCap[2];          /* Bearer capability; 13 */
  IeCause cause[4];              /* Cause; 7 */
  IeConnNmb connNmb0C;           /* Connected number as element 0x0C; 22 */
  IeChnlId chnlId;               /* Channel identification; 7 */
  IeFacilityExt facilityExt;     /* Facility, component decoded; 130 */
  IeFacilityStr facilityStr;     /* Facility as one string; 240 */
  IeFacility facility[5];        /* Facility; 133 */
  IeFacilityShort facilityShort; /* Facility, short form; 31 */
  IeProgInd progInd[4];          /* Progress indicator; 3 */
  IeCs0Id24 cs0Id24;             /* national element 0x24 */
  IeNotifInd notifInd[5];        /* Notification indicator; 255 for the first, then 135 */
  IeDisplay display;             /* Display; 34 */
  IeDisplayExt displayExt[3];    /* Display with a type octet; 34 */
  IeDateTime dateTime;           /* Date/time; 6 */
  IeKeypad keypad;               /* Keypad facility; 32 */
  IeInfoReq infoReq;             /* Information request; 2 */
  IeSignal signal;               /* Signal */
  IeSwitchhook switchhook;       /* Switchhook */
  IeFeatAct featAct;             /* Feature activation; 2 */
  IeFeatInd featInd;             /* Feature indication; 3 */
  IeEndPointId endPointId;       /* Endpoint identifier; 2 */
  IeSpid spid;                   /* Service profile identification; 20 */
  IeConnNmb connNmb;             /* Connected number; 22 */
  IeSubAdr connSubAdr;           /* Connected subaddress; 23 */
  IeCallingNmb callingNmb;       /* Calling party number; 34 */
  IeCalledNmb calledNmb;         /* Called party number; 33 */
  IeRedirNmb redirNmb;           /* Redirecting number; 18 */
  IeRedirNmb redirectionNmb;     /* Redirection number; 22 */
  IeLlc llc;                     /* Low layer compatibility; 16 */
  IeUserUser userUser;           /* User-user; 129 */
  IeShift shiftCs6;              /* locking shift to codeset 6 */
  IeAnyIe anyIeCs6;              /* what follows that shift */
  IeShift shiftNonLck;           /* a non-locking shift; in variant 19 any shift */
  IeCs5Id32 cs5Id32;             /* element 0x32 of codeset 5 */
  IeShift shiftCs6b;             /* locking shift to codeset 6 */
  IeAnyIe anyIeCs6b;             /* what follows that shift */
  IeShift shiftCs6c;             /* locking shift to codeset 6 */
  IeCs6Id01 cs6Id01;             /* element 0x01 of codeset 6 */
  IeCs6Id03 cs6Id03;             /* element 0x03 of codeset 6 */
} CnStEvnt;

/* DISCONNECT. */
typedef struct DiscEvnt {
  IeCause cause[4];          /* Cause; 32 for the first, then 7 */
  IeFacilityExt facilityExt; /* Facility, component decoded; 130 */
  IeFacilityStr facilityStr; /* Facility as one string; 240 */
  IeFacility facility[5];    /* Facility; 133 */
  IeProgInd progInd[4];      /* Progress indicator; 2 */
  IeNotifInd notifInd;       /* Notification indicator; 255 */
  IeDisplay display;         /* Display; 34 */
  IeConnNmb connNmb;         /* Connected number; 22 */
  IeSignal signal;           /* Signal */
  IeSwitchhook switchhook;   /* Switchhook */
  IeFeatInd featInd;         /* Feature indication; 3 */
  IeUserUser userUser;       /* User-user; 129 */
  IeShift shiftCs6;          /* locking shift to codeset 6 */
  IeAnyIe anyIeCs6;          /* what follows that shift */
  IeShift shiftCs6b;         /* locking shift to codeset 6 */
  IeCs6Id01 cs6Id01;         /* element 0x01 of codeset 6 */
} DiscEvnt;

/* RELEASE and RELEASE COMPLETE; also why the library itself ended a call. */
typedef struct RelEvnt {
  IeCause cause[4];          /* Cause; 7 */
  IeFacilityExt facilityExt; /* Facility, component decoded; 130 */
  IeFacilityStr facilityStr; /* Facility as one string; 240 */
  IeFacility facility[5];    /* Facility; 133 */
  IeDisplay display;         /* Display; 34 */
  IeSignal signal;           /* Signal */
  IeFeatInd featInd;         /* Feature indication; 3 */
  IeConnNmb connNmb;         /* Connected number; 22 */
  IeUserUser userUser;       /* User-user; 129 */
  IeShift shiftCs6;          /* locking shift to codeset 6 */
  IeCs6Id01 cs6Id01;         /* element 0x01 of codeset 6 */
  IeShift shiftCs6b;         /* locking shift to codeset 6 */
  IeAnyIe anyIeCs6;          /* what follows that shift */
} RelEvnt;

/* USER INFORMATION. */
typedef struct InfoEvnt {
  IeMoreData moreData;         /* More data */
  IeUserUserLong userUserLong; /* User-user; 255 */
  IeShift shiftCs6;            /* locking shift to codeset 6 */
  IeAnyIe anyIeCs6;            /* what follows that shift */
} InfoEvnt;

/* SUSPEND and HOLD, with their acknowledgements and rejections. */
typedef struct SsHlEvnt {
  IeCause cause[4];    /* Cause; 7 */
  IeCallId callId;     /* Call identity; 10 */
  IeNotifInd notifInd; /* Notification indicator; 3 */
  IeDisplay display;   /* Display; 34 */
  IeSignal signal;     /* Signal */
} SsHlEvnt;

/* RESUME and RETRIEVE, with their acknowledgements and rejections. */
typedef struct RmRtEvnt {
  IeCause cause[4];       /* Cause; 7 */
  IeCallId callId;        /* Call identity; 10 */
  IeChnlId chnlId;        /* Channel identification; 7 */
  IeNotifInd notifInd[2]; /* Notification indicator; 3 */
  IeDisplay display;      /* Display; 34 */
  IeShift shiftCs6;       /* locking shift to codeset 6 */
  IeCs6Id01 cs6Id01;      /* element 0x01 of codeset 6 */
} RmRtEvnt;

/* STATUS and CONGESTION CONTROL; also why the library refused a request. */
typedef struct StaEvnt {
  IeCongLevel congLevel; /* Congestion level */
  IeCause cause[4];      /* Cause; 32 for the first, then 7 */
  IeCallState callState; /* Call state */
  IeDisplay display;     /* Display; 34 */
} StaEvnt;

/* SERVICE and SERVICE ACKNOWLEDGE. */
typedef struct SrvEvnt {
  IeChgStatus chgStatus; /* Change status */
  IeChnlId chnlId;       /* Channel identification; 7 */
} SrvEvnt;

/* RESTART and RESTART ACKNOWLEDGE. */
typedef struct RstEvnt {
  IeChnlId chnlId;         /* Channel identification; 34 */
  IeDisplay display;       /* Display; 34 */
  IeRestartInd restartInd; /* Restart indicator */
} RstEvnt;

/* FACILITY, its acknowledgement and rejection, and REGISTER. */
typedef struct FacEvnt {
  IeFacData facData;       /* all elements as plain octets, where they are not coded */
  IeFacility facility[5];  /* Facility; 20 for the first, then 133 */
  IeNotifInd notifInd;     /* Notification indicator; 255 */
  IeCallingNmb callingNmb; /* Calling party number; 34 */
  IeCalledNmb calledNmb;   /* Called party number; 33 */
  IeFacMode facMode;       /* how the message relates to a call; never on the line */
  IeShift shiftCs6;        /* locking shift to codeset 6 */
  IeFacCs6Id01 facCs6Id01; /* element 0x01 of codeset 6 */
  IeFacCs6Id02 facCs6Id02; /* element 0x02 of codeset 6 */
  IeFacCs6Id09 facCs6Id09; /* element 0x09 of codeset 6 */
  IeFacCs6Id0A facCs6Id0A; /* element 0x0A of codeset 6 */
  IeFacCs6Id1C facCs6Id1C; /* element 0x1C of codeset 6 */
} FacEvnt;

#endif
