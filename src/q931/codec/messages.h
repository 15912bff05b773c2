// The messages that the codec knows: their indexes, their header and their structures.
#pragma once

#include "platform/types.h"
#include "qvl_isdn/elements.h"
#include "qvl_isdn/events.h"

namespace qvl {

// A row of the message table or, from ConEvnt on, of the event table.
enum class MfMsgIdx : U8 {
  Alerting = 0,
  CallProceeding = 1,
  Connect = 2,
  ConnectAck = 3,
  Progress = 4,
  Setup = 5,
  SetupAck = 6,
  Resume = 7,
  ResumeAck = 8,
  ResumeReject = 9,
  Suspend = 10,
  SuspendAck = 11,
  SuspendReject = 12,
  UserInformation = 13,
  Disconnect = 14,
  Release = 15,
  ReleaseComplete = 16,
  CongestionControl = 17,
  Information = 18,
  Type6D = 19,  // has the elements of INFORMATION
  Notify = 20,
  Status = 21,
  StatusEnquiry = 22,
  Facility = 23,
  Type6A = 24,  // this and the next have the elements of FACILITY
  Type72 = 25,
  Segment = 26,
  Service = 27,
  ServiceAck = 28,
  Restart = 29,
  RestartAck = 30,
  Mim = 31,  // management information message
  Hold = 32,
  HoldAck = 33,
  HoldReject = 34,
  Retrieve = 35,
  RetrieveAck = 36,
  RetrieveReject = 37,
  Register = 38,
  ConEvnt = 39,     // the event structures; neighbours that name the same structure share a layout
  ConRspEvnt = 40,  // CnStEvnt
  CnStEvnt = 41,
  DiscEvnt = 42,
  RelEvnt = 43,
  InfoEvnt = 44,
  SsHlEvnt = 45,
  SsHlRspEvnt = 46,  // SsHlEvnt
  RmRtEvnt = 47,
  RmRtRspEvnt = 48,  // RmRtEvnt
  FlcEvnt = 49,      // StaEvnt
  StaEvnt = 50,
  StaRspEvnt = 51,  // StaEvnt
  SrvEvnt = 52,
  RstEvnt = 53,
  FacEvnt = 54,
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
  TknU8 msgTypeEsc;   // sent, as 0, before a MIM; received: whatever follows the call reference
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
