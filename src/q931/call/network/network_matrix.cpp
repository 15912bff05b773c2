// The network side's matrix: for each event its usual handler, then the states that have another.
#include "q931/call/common_handlers.h"
#include "q931/call/matrix_table.h"
#include "q931/call/network/handlers.h"

namespace qvl {

using enum CallState;

// clang-format off
constinit const Matrix InNetMtrx{
  {Msg::Alerting, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallPresent}, inNetE00S06},
      {{CallReceived}, inNetE00S07},
      {{ConnectRequest}, inNetENDS08},
      {{IncomingProceeding}, inNetE00S09},
      {{DisconnectRequest, DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm},
      {{CallAbort}, inCallAbortAllStates},
      {{OverlapReceiving}, inNetE00S25}}},
  {Msg::CallProceeding, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallPresent}, inNetE01S06},
      {{CallReceived, IncomingProceeding}, inNetE01S07},
      {{ConnectRequest}, inNetENDS08},
      {{DisconnectRequest, DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm},
      {{CallAbort}, inCallAbortAllStates},
      {{OverlapReceiving}, inNetE01S25}}},
  {Msg::Connect, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallPresent}, inNetE02S06},
      {{CallReceived}, inNetE02S07},
      {{ConnectRequest}, inNetENDS08},
      {{IncomingProceeding}, inNetE02S09},
      {{Active, DisconnectRequest, DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm},
      {{CallAbort}, inCallAbortAllStates},
      {{OverlapReceiving}, inNetE02S25}}},
  {Msg::ConnectAck, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{ConnectRequest}, inNetE03S08},
      {{Active, DisconnectRequest, DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::Progress, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallPresent}, inNetE04S06},
      {{CallReceived}, inNetE04S07},
      {{IncomingProceeding}, inNetE04S09},
      {{DisconnectRequest, DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm},
      {{OverlapReceiving}, inNetE04S25}}},
  {Msg::Setup, inNetVioErr, {
      {{Null}, inNetE05S00},
      {{CallInitiated, OverlapSending, OverlapReceiving}, inIgnEvntAlarm},
      {{DisconnectRequest, DisconnectIndication, SuspendRequest, ResumeRequest, InbandDisconnect,
        ReleaseRequest}, inNetMSGINV},
      {{Spare24}, inNetE05S24}}},
  {Msg::SetupAck, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallPresent}, inNetE06S06},
      {{CallReceived, IncomingProceeding, OverlapReceiving}, inNetE06S07},
      {{ConnectRequest}, inNetENDS08},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm},
      {{CallAbort}, inCallAbortAllStates}}},
  {Msg::Resume, inNetMSGINV, {
      {{Null}, inNetE07S00},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::ResumeAck, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::ResumeReject, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::Suspend, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{Active}, inNetE10S10},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::SuspendAck, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::SuspendReject, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::UserInformation, inNetE13DSC, {
      {{Null}, inNetINVS00},
      {{CallDelivered, CallReceived, Active}, inNetE13SND}}},
  {Msg::Disconnect, inNetE14SND, {
      {{Null}, inNetINVS00},
      {{CallInitiated}, inNetE14S01},
      {{IncomingProceeding}, inNetE14S09},
      {{DisconnectRequest, ReleaseRequest}, inIgnEvntAlarm},
      {{DisconnectIndication}, inNetE14S12},
      {{InbandDisconnect}, inNetE14S18},
      {{CallAbort}, inCallAbortAllStates}}},
  {Msg::Release, inNetE15SND, {
      {{Null}, inNetE15S00},
      {{DisconnectIndication}, inNetE15S12},
      {{ReleaseRequest}, inNetE15S19},
      {{CallAbort}, inCallAbortAllStates}}},
  {Msg::ReleaseComplete, inNetE16SND, {
      {{Null}, inNetE16S00},
      {{ReleaseRequest}, inNetE15S19},
      {{CallAbort}, inCallAbortAllStates}}},
  {Msg::CongestionControl, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallDelivered, CallReceived, Active}, inNetE18S10},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::Information, inNetE19SND, {
      {{Null}, inNetE19S00},
      {{CallInitiated, CallPresent, SuspendRequest, ResumeRequest, InbandDisconnect}, inNetMSGINV},
      {{OverlapSending}, inNetE19S02},
      {{DisconnectIndication}, inNetE19S12},
      {{ReleaseRequest}, inIgnEvntAlarm},
      {{Spare24}, inNetE19S24}}},
  {Msg::Type6D, inNetE19SND, {
      {{Null}, inNetE19S00},
      {{CallInitiated, CallPresent, SuspendRequest, ResumeRequest, InbandDisconnect}, inNetMSGINV},
      {{OverlapSending}, inNetE19S02},
      {{DisconnectIndication}, inNetE19S12},
      {{ReleaseRequest}, inIgnEvntAlarm},
      {{Spare24}, inNetE19S24}}},
  {Msg::Notify, inNetE20SND, {
      {{Null}, inNetINVS00}}},
  {Msg::Status, inNetE21SND, {
      {{Null}, inNetE21S00},
      {{ReleaseRequest}, inNetE21S19},
      {{Spare24}, inNetE21SND}}},
  {Msg::StatusEnquiry, inNetE22SND, {
      {{Spare24}, inNetE22SND}}},
  {Request::Connect, inNetEVTINV, {
      {{Null}, inNetE27S00}}},
  {Request::ConnectResponse, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{CallInitiated}, inNetE28S01},
      {{OverlapSending}, inNetE28S02},
      {{OutgoingProceeding, CallDelivered}, inNetE28S03}}},
  {Request::ConnectionStatus, inNetE29SND, {
      {{Null}, inNetINES00},
      {{CallInitiated}, inNetE29S01},
      {{CallDelivered}, inNetE29S04},
      {{CallPresent, ResumeRequest, InbandDisconnect, ReleaseRequest}, inNetEVTINV},
      {{CallReceived, ConnectRequest, DisconnectRequest, DisconnectIndication}, inNetE29S07},
      {{Active}, inNetE29S10},
      {{SuspendRequest}, inNetE29S15}}},
  {Request::Disconnect, inNetE30SND, {
      {{Null}, inNetE30S00},
      {{CallInitiated}, inNetE30S01},
      {{OutgoingProceeding}, inNetE30S03},
      {{DisconnectRequest}, inNetE30S11},
      {{DisconnectIndication, ReleaseRequest}, inIgnEvntAlarm}}},
  {Request::Release, inNetE31SND, {
      {{Null}, inNetE30S00},
      {{CallPresent}, inNetE31S06},
      {{ReleaseRequest}, inIgnEvntAlarm}}},
  {Request::Data, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{CallDelivered, CallReceived, Active}, inNetE32S10},
      {{DisconnectIndication}, inIgnEvntAlarm}}},
  {Request::Suspend, inNetEVTINV, {
      {{Null}, inNetINES00}}},
  {Request::SuspendResponse, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{DisconnectIndication}, inIgnEvntAlarm},
      {{SuspendRequest}, inNetE34S15}}},
  {Request::Resume, inNetEVTINV, {
      {{Null}, inNetINES00}}},
  {Request::ResumeResponse, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{DisconnectIndication}, inIgnEvntAlarm},
      {{ResumeRequest}, inNetE36S17}}},
  {Request::FlowControl, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{CallDelivered, CallReceived, Active}, inNetE37S10},
      {{DisconnectIndication}, inIgnEvntAlarm}}},
  {Request::StatusEnquiry, inNetE38SND, {
      {{Spare24}, inNetE38SND}}},
};
// clang-format on

}  // namespace qvl
