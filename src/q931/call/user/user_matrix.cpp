// The user side's matrix: for each event its usual handler, then the states that have another.
#include "q931/call/common_handlers.h"
#include "q931/call/matrix_table.h"
#include "q931/call/user/handlers.h"

namespace qvl {

using enum CallState;

// clang-format off
constinit const Matrix InUsrMtrx{
  {Msg::Alerting, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallInitiated}, inUsrE00S01},
      {{OverlapSending}, inUsrE00S02},
      {{OutgoingProceeding}, inUsrE00S03},
      {{CallDelivered}, inUsrE00S04},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{DisconnectIndication}, inUsrE00S12},
      {{InbandDisconnect}, inUnusedStAlarm}}},
  {Msg::CallProceeding, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallInitiated}, inUsrE01S01},
      {{OverlapSending}, inUsrE01S02},
      {{OutgoingProceeding, CallDelivered, DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{DisconnectIndication}, inUsrE00S12}}},
  {Msg::Connect, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallInitiated}, inUsrE02S01},
      {{OverlapSending}, inUsrE02S02},
      {{OutgoingProceeding}, inUsrE02S03},
      {{CallDelivered}, inUsrE02S04},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{DisconnectIndication}, inUsrE00S12}}},
  {Msg::ConnectAck, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{ConnectRequest}, inUsrE03S08},
      {{Active}, inUsrE03S10},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{DisconnectIndication}, inUsrE00S12}}},
  {Msg::Progress, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallInitiated}, inUsrE04S01},
      {{OverlapSending}, inUsrE04S02},
      {{OutgoingProceeding}, inUsrE04S03},
      {{CallDelivered}, inUsrE04S04},
      {{Active}, inUsrE04S10},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{DisconnectIndication}, inUsrE00S12}}},
  {Msg::Setup, inNetVioErr, {
      {{Null}, inUsrE05S00},
      {{CallInitiated, CallPresent, ReleaseRequest}, inUsrE05S01},
      {{OverlapSending, SuspendRequest, OverlapReceiving}, inIgnEvntAlarm},
      {{Active, DisconnectIndication}, inUsrE05S10},
      {{DisconnectRequest}, inUsrE05S11},
      {{ResumeRequest, InbandDisconnect}, inNetMSGINV},
      {{Spare24}, inUsrE05S24}}},
  {Msg::SetupAck, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallInitiated}, inUsrE06S01},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{DisconnectIndication}, inUsrE00S12}}},
  {Msg::Resume, inNetMSGINV, {
      {{Null}, inUsrE07S00}}},
  {Msg::ResumeAck, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{ResumeRequest}, inUsrE08S17}}},
  {Msg::ResumeReject, inNetMSGINV, {
      {{Null}, inUsrINVS00},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{ResumeRequest}, inUsrE09S17}}},
  {Msg::Suspend, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{Active}, inUsrE10S10}}},
  {Msg::SuspendAck, inNetMSGINV, {
      {{Null}, inUsrINVS00},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{SuspendRequest}, inUsrE11S15}}},
  {Msg::SuspendReject, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{DisconnectRequest, ReleaseRequest}, inUsrMSGINV},
      {{SuspendRequest}, inUsrE12S15}}},
  {Msg::UserInformation, inNetE13DSC, {
      {{Null}, inNetINVS00},
      {{CallDelivered}, inNetE13S04},
      {{CallReceived, Active}, inNetE13SND},
      {{DisconnectIndication}, inUsrE13S12},
      {{ReleaseRequest}, inUsrE13S19}}},
  {Msg::Disconnect, inUsrE14SND, {
      {{Null}, inNetINVS00},
      {{CallPresent}, inUsrE14S06},
      {{CallReceived, ConnectRequest, IncomingProceeding}, inUsrE14S09},
      {{DisconnectRequest}, inUsrE14S11},
      {{ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::Release, inNetE15SND, {
      {{Null}, inNetE15S00},
      {{DisconnectRequest, DisconnectIndication}, inUsrE15S11},
      {{ReleaseRequest}, inNetE15S19}}},
  {Msg::ReleaseComplete, inNetE16SND, {
      {{Null}, inNetE16S00},
      {{DisconnectRequest}, inUsrE16S11},
      {{ReleaseRequest}, inNetE15S19}}},
  {Msg::CongestionControl, inNetMSGINV, {
      {{Null}, inNetINVS00},
      {{CallDelivered, CallReceived}, inUsrE18S04},
      {{Active}, inNetE18S10},
      {{DisconnectRequest, ReleaseRequest}, inIgnEvntAlarm}}},
  {Msg::Information, inNetMSGINV, {
      {{Null}, inUsrE19S00},
      {{OverlapSending}, inUsrE19S02},
      {{OutgoingProceeding, CallDelivered, DisconnectRequest}, inUsrE19S03},
      {{CallReceived, ConnectRequest, SuspendRequest}, inUsrE19S07},
      {{IncomingProceeding}, inUsrE19S09},
      {{Active}, inUsrE19S10},
      {{DisconnectIndication}, inUsrE19S12},
      {{ReleaseRequest}, inUsrE19S19},
      {{OverlapReceiving}, inUsrE19S25}}},
  {Msg::Type6D, inNetMSGINV, {
      {{Null}, inUsrE19S00},
      {{OverlapSending}, inUsrE19S02},
      {{OutgoingProceeding, CallDelivered, DisconnectRequest}, inUsrE19S03},
      {{CallReceived, ConnectRequest, SuspendRequest}, inUsrE19S07},
      {{IncomingProceeding}, inUsrE19S09},
      {{Active}, inUsrE19S10},
      {{DisconnectIndication}, inUsrE19S12},
      {{ReleaseRequest}, inUsrE19S19},
      {{OverlapReceiving}, inUsrE19S25}}},
  {Msg::Notify, inNetE20SND, {
      {{Null}, inNetINVS00}}},
  {Msg::Status, inNetE21SND, {
      {{Null}, inNetE21S00},
      {{CallReceived, ConnectRequest, IncomingProceeding, SuspendRequest, ResumeRequest},
        inNetE21S07},
      {{DisconnectRequest, DisconnectIndication}, inUsrE21S11},
      {{ReleaseRequest}, inNetE21S19}}},
  {Msg::StatusEnquiry, inNetE22SND, {
      {{Spare24}, inNetE22SND}}},
  {Request::Connect, inNetEVTINV, {
      {{Null}, inUsrE27S00}}},
  {Request::ConnectResponse, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{CallPresent}, inUsrE28S06},
      {{CallReceived, IncomingProceeding}, inUsrE28S07},
      {{OverlapReceiving}, inUsrE28S25}}},
  {Request::ConnectionStatus, inUsrE29S03, {
      {{Null}, inUsrE29S00},
      {{CallInitiated, OverlapSending, IncomingProceeding, OverlapReceiving}, inUsrE29SND},
      {{CallPresent}, inUsrE29S06},
      {{CallReceived}, inUsrE29S07},
      {{Active}, inUsrE29S10},
      {{SuspendRequest, ResumeRequest, InbandDisconnect, ReleaseRequest}, inNetEVTINV},
      {{Spare24}, inUsrE29S24}}},
  {Request::Disconnect, inUsrE30SND, {
      {{Null}, inUsrE30S00},
      {{CallPresent}, inUsrE30S06},
      {{IncomingProceeding}, inUsrE30S09},
      {{ReleaseRequest}, inNetEVTINV}}},
  {Request::Release, inNetE31SND, {
      {{Null}, inUsrE30S00},
      {{CallInitiated}, inUsrE31S01},
      {{OverlapSending}, inUsrE31S02},
      {{OutgoingProceeding}, inUsrE31S03}}},
  {Request::Data, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{CallDelivered, CallReceived, ConnectRequest, Active}, inNetE32S10}}},
  {Request::Suspend, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{Active}, inUsrE33S10}}},
  {Request::SuspendResponse, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{SuspendRequest}, inUsrE34S15}}},
  {Request::Resume, inNetEVTINV, {
      {{Null}, inUsrE35S00}}},
  {Request::ResumeResponse, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{ResumeRequest}, inUsrE36S17}}},
  {Request::FlowControl, inNetEVTINV, {
      {{Null}, inNetINES00},
      {{CallDelivered, CallReceived, Active}, inNetE37S10}}},
  {Request::StatusEnquiry, inNetE38SND, {}},
};
// clang-format on

}  // namespace qvl
