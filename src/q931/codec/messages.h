// The messages that the codec knows: their indexes, their header and their structures.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/call_control.h"
#include "qvl_isdn/elements.h"
#include "qvl_isdn/events.h"

namespace qvl {

// A row of the message table or, from ConEvnt on, of the event table.
enum class MfMsgIdx : U8 {
  Alerting = QVL_MSG_ALERTING,
  CallProceeding = QVL_MSG_CALL_PROCEEDING,
  Connect = QVL_MSG_CONNECT,
  ConnectAck = QVL_MSG_CONNECT_ACK,
  Progress = QVL_MSG_PROGRESS,
  Setup = QVL_MSG_SETUP,
  SetupAck = QVL_MSG_SETUP_ACK,
  Resume = QVL_MSG_RESUME,
  ResumeAck = QVL_MSG_RESUME_ACK,
  ResumeReject = QVL_MSG_RESUME_REJECT,
  Suspend = QVL_MSG_SUSPEND,
  SuspendAck = QVL_MSG_SUSPEND_ACK,
  SuspendReject = QVL_MSG_SUSPEND_REJECT,
  UserInformation = QVL_MSG_USER_INFORMATION,
  Disconnect = QVL_MSG_DISCONNECT,
  Release = QVL_MSG_RELEASE,
  ReleaseComplete = QVL_MSG_RELEASE_COMPLETE,
  CongestionControl = QVL_MSG_CONGESTION_CONTROL,
  Information = QVL_MSG_INFORMATION,
  Type6D = QVL_MSG_TYPE_6D,  // has the elements of INFORMATION
  Notify = QVL_MSG_NOTIFY,
  Status = QVL_MSG_STATUS,
  StatusEnquiry = QVL_MSG_STATUS_ENQUIRY,
  Facility = QVL_MSG_FACILITY,
  Type6A = QVL_MSG_FACILITY_ACK,  // this and the next have the elements of FACILITY
  Type72 = QVL_MSG_FACILITY_REJECT,
  Segment = QVL_MSG_SEGMENT,
  Service = QVL_MSG_SERVICE,
  ServiceAck = QVL_MSG_SERVICE_ACK,
  Restart = QVL_MSG_RESTART,
  RestartAck = QVL_MSG_RESTART_ACK,
  Mim = QVL_MSG_MANAGEMENT_INFO,  // management information message
  Hold = QVL_MSG_HOLD,
  HoldAck = QVL_MSG_HOLD_ACK,
  HoldReject = QVL_MSG_HOLD_REJECT,
  Retrieve = QVL_MSG_RETRIEVE,
  RetrieveAck = QVL_MSG_RETRIEVE_ACK,
  RetrieveReject = QVL_MSG_RETRIEVE_REJECT,
  Register = QVL_MSG_REGISTER,
  // The event structures. Where several rows have one structure, they have one layout.
  ConEvnt,
  ConRspEvnt,  // CnStEvnt
  CnStEvnt,
  DiscEvnt,
  RelEvnt,
  InfoEvnt,
  SsHlEvnt,
  SsHlRspEvnt,  // SsHlEvnt
  RmRtEvnt,
  RmRtRspEvnt,  // RmRtEvnt
  FlcEvnt,      // StaEvnt
  StaEvnt,
  StaRspEvnt,  // StaEvnt
  SrvEvnt,
  RstEvnt,
  FacEvnt,
  None = 255,
};

constexpr U8 kNmbMsg = raw(MfMsgIdx::Register) + 1;
constexpr U8 kNmbEvnt = raw(MfMsgIdx::FacEvnt) + 1 - kNmbMsg;

// Protocol discriminators (Q.931 4.2). SERVICE has its own in the variants that use it.
constexpr U8 kCallControlProtDisc = 0x08;
constexpr U8 kMaintenanceProtDisc = 0x03;
constexpr U8 kNationalMaintenanceProtDisc = 0x43;

// The message header (Q.931 4.2 to 4.4).
struct PduHdr {
  ElmtHdr eh;
  TknU8 protDisc;
  TknU8 callRefLen;   // 0 (the dummy call reference), 1 or 2
  TknStr136 callRef;  // bit 8 of the first octet is the flag; absent when received with length 0
  TknU8 msgTypeEsc;   // sent, as 0, before a MIM; received: the octet here, often the type
  TknU8 msgType;
};

// The one element of a management information message.
struct IeCs6Id7A {
  ElmtHdr eh;
  TknU8 checkOctet;   // 3
  TknU8 secondOctet;  // 0
  TknU8 opClass;
  TknU8 msgKind;
  TknU8 operation;  // in a reject: the reason
  TknU8 paramId;
  TknU8 paramLen;
  TknStr24 paramVal;  // at most 22 octets
};

// A message structure has one record for each place that its message has for an element, in the
// order of the wire. `cause` is an array everywhere, so `cause[0]` is always the first Cause.

struct AlertingMsg {
  IeChnlId chnlId;
  IeFacilityExt facilityExt;
  IeFacilityStr facilityStr;
  IeFacility facility[5];
  IeFacilityShort facilityShort;
  IeProgInd progInd[4];
  IeCs0Id24 cs0Id24;
  IeNotifInd notifInd;
  IeDisplay display;
  IeSignal signal;
  IeFeatAct featAct;
  IeFeatInd featInd;
  IeRedirNmb redirNmb;
  IeRedirNmb redirectionNmb;
  IeUserUser userUser;
  IeShift shiftNonLck;
  IeCs5Id32 cs5Id32;
  IeShift shiftCs6;
  IeAnyIe anyIeCs6;
};

struct CallProceedingMsg {
  IeChnlId chnlId;
  IeFacilityExt facilityExt;
  IeProgInd progInd[4];
  IeCs0Id24 cs0Id24;
  IeNotifInd notifInd;
  IeDisplay display;
  IeSignal signal;
  IeFeatInd featInd;
  IeCalledNmb calledNmb;
  IeShift shiftCs6;
  IeAnyIe anyIeCs6;
};

struct ConnectMsg {
  IeConnNmb connNmb0C;
  IeChnlId chnlId;
  IeFacilityExt facilityExt;
  IeFacilityStr facilityStr;
  IeFacility facility[5];
  IeProgInd progInd[4];
  IeNotifInd notifInd;
  IeCs0Id24 cs0Id24;
  IeDisplay display;
  IeDateTime dateTime;
  IeSignal signal;
  IeSwitchhook switchhook;
  IeFeatAct featAct;
  IeFeatInd featInd;
  IeConnNmb connNmb;
  IeSubAdr connSubAdr;
  IeRedirNmb redirNmb;
  IeLlc llc;
  IeUserUser userUser;
  IeShift shiftNonLck;
  IeCs5Id32 cs5Id32;
  IeShift shiftCs6;
  IeAnyIe anyIeCs6;
};

struct ConnectAckMsg {
  IeConnNmb connNmb0C;
  IeChnlId chnlId;
  IeNotifInd notifInd;
  IeDisplay display;
  IeSignal signal;
  IeUserUser userUser;
  IeShift shiftCs6;
  IeAnyIe anyIeCs6;
};

struct ProgressMsg {
  IeCause cause[4];
  IeChnlId chnlId;
  IeFacilityExt facilityExt;
  IeFacilityStr facilityStr;
  IeFacility facility[5];
  IeProgInd progInd[4];
  IeNotifInd notifInd;
  IeDisplay display;
  IeSignal signal;
  IeUserUser userUser;
  IeShift shiftCs6;
  IeAnyIe anyIeCs6;
};

struct SetupAckMsg {
  IeChnlId chnlId;
  IeProgInd progInd[4];
  IeDisplay display;
  IeNotifInd notifInd;
  IeSignal signal;
  IeShift shiftCs6;
  IeAnyIe anyIeCs6;
};

struct ResumeMsg {
  IeCallId callId;
};

struct ResumeAckMsg {
  IeChnlId chnlId;
  IeDisplay display;
};

struct ResumeRejectMsg {
  IeCause cause[4];
  IeDisplay display;
  IeShift shiftCs6;
  IeCs6Id01 cs6Id01;
};

struct SuspendMsg {
  IeCallId callId;
};

struct SuspendAckMsg {
  IeDisplay display;
};

struct SuspendRejectMsg {
  IeCause cause[4];
  IeDisplay display;
};

struct ReleaseCompleteMsg {
  IeCause cause[4];
  IeFacilityExt facilityExt;
  IeFacility facility[5];
  IeDisplay display;
  IeSignal signal;
  IeFeatInd featInd;
  IeConnNmb connNmb;
  IeUserUser userUser;
  IeShift shiftCs6;
  IeCs6Id01 cs6Id01;
  IeShift shiftCs6b;
  IeAnyIe anyIeCs6;
};

struct CongestionControlMsg {
  IeCongLevel congLevel;
  IeCause cause[4];
  IeDisplay display;
};

struct InformationMsg {
  IeSndCmplt sndCmplt;
  IeCause cause[4];
  IeChnlId chnlId;
  IeDisplay display;
  IeKeypad keypad;
  IeInfoReq infoReq;
  IeSignal signal;
  IeSwitchhook switchhook;
  IeFeatAct featAct;
  IeFeatInd featInd;
  IeSpid spid;
  IeEndPointId endPointId;
  IeCalledNmb calledNmb;
  IeShift shiftCs6;
  IeAnyIe anyIeCs6;
  IeShift shiftCs6b;
  IeAnyIe anyIeCs6b;
  IeShift shiftCs6c;
  IeCs6Id01 cs6Id01;
  IeCs6Id03 cs6Id03;
};

struct NotifyMsg {
  IeBearCap bearCap[2];
  IeCause cause[4];
  IeConnNmb connNmb0C;
  IeFacilityExt facilityExt;
  IeProgInd progInd[4];
  IeNotifInd notifInd[5];
  IeDisplay display;
  IeDisplayExt displayExt[3];
  IeInfoReq infoReq;
  IeFeatInd featInd;
  IeConnNmb connNmb;
  IeCallingNmb callingNmb;
  IeRedirNmb redirectionNmb;
};

struct StatusMsg {
  IeCause cause[4];
  IeCallState callState;
  IeDisplay display;
};

struct StatusEnquiryMsg {
  IeDisplay display;
};

struct FacilityMsg {
  IeFacility facility[5];
  IeNotifInd notifInd;
  IeCallingNmb callingNmb;
  IeCalledNmb calledNmb;
  IeShift shiftCs6;
  IeFacCs6Id01 facCs6Id01;
  IeFacCs6Id02 facCs6Id02;
  IeFacCs6Id09 facCs6Id09;
  IeFacCs6Id0A facCs6Id0A;
  IeFacCs6Id1C facCs6Id1C;
};

struct MimMsg {
  IeShift shiftCs6;
  IeCs6Id7A cs6Id7A;
};

struct HoldMsg {
  IeDisplay display;
};

struct HoldAckMsg {
  IeNotifInd notifInd;
  IeDisplay display;
  IeSignal signal;
};

struct HoldRejectMsg {
  IeCause cause[1];
  IeDisplay display;
};

struct RetrieveMsg {
  IeChnlId chnlId;
  IeDisplay display;
};

struct RetrieveAckMsg {
  IeChnlId chnlId;
  IeNotifInd notifInd[2];
  IeDisplay display;
};

struct RetrieveRejectMsg {
  IeCause cause[1];
  IeDisplay display;
};

// These messages have exactly the members of an event structure.
using SetupMsg = ConEvnt;
using UserInformationMsg = InfoEvnt;
using DisconnectMsg = DiscEvnt;
using ReleaseMsg = RelEvnt;
using ServiceMsg = SrvEvnt;
using ServiceAckMsg = SrvEvnt;
using RestartMsg = RstEvnt;
using RestartAckMsg = RstEvnt;

// Any message; its MfMsgIdx says which. SEGMENT and REGISTER have no elements.
union MfMsgStr {
  SetupMsg setup;  // the largest comes first, so that `MfMsgStr{}` clears them all
  AlertingMsg alerting;
  CallProceedingMsg callProceeding;
  ConnectMsg connect;
  ConnectAckMsg connectAck;
  ProgressMsg progress;
  SetupAckMsg setupAck;
  ResumeMsg resume;
  ResumeAckMsg resumeAck;
  ResumeRejectMsg resumeReject;
  SuspendMsg suspend;
  SuspendAckMsg suspendAck;
  SuspendRejectMsg suspendReject;
  UserInformationMsg userInformation;
  DisconnectMsg disconnect;
  ReleaseMsg release;
  ReleaseCompleteMsg releaseComplete;
  CongestionControlMsg congestionControl;
  InformationMsg information;  // also Type6D
  NotifyMsg notify;
  StatusMsg status;
  StatusEnquiryMsg statusEnquiry;
  FacilityMsg facility;  // also Type6A and Type72
  ServiceMsg service;
  ServiceAckMsg serviceAck;
  RestartMsg restart;
  RestartAckMsg restartAck;
  MimMsg mim;
  HoldMsg hold;
  HoldAckMsg holdAck;
  HoldRejectMsg holdReject;
  RetrieveMsg retrieve;
  RetrieveAckMsg retrieveAck;
  RetrieveRejectMsg retrieveReject;
};
static_assert(sizeof(MfMsgStr) == sizeof(SetupMsg));

}  // namespace qvl
