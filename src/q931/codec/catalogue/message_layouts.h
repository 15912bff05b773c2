// The element lists of the messages, in the order of the wire.
#pragma once

#include "q931/codec/catalogue/address_elements.h"
#include "q931/codec/catalogue/bearer_elements.h"
#include "q931/codec/catalogue/call_elements.h"
#include "q931/codec/catalogue/facility_elements.h"
#include "q931/codec/catalogue/user_elements.h"
#include "q931/codec/messages.h"

namespace qvl::catalogue {

// clang-format off
inline constexpr auto kAlertingLayout = layout<AlertingMsg>(
    place(&AlertingMsg::chnlId, mfChnlIdDesc),
    place(&AlertingMsg::facilityExt, kFacilityExtInAlerting),
    place(&AlertingMsg::facilityStr, kFacilityStr),
    place(&AlertingMsg::facility, mfFacDesc),
    place(&AlertingMsg::facilityShort, kFacilityShort),
    place(&AlertingMsg::progInd, kProgIndInAlerting),
    place(&AlertingMsg::cs0Id24, kCs0Id24),
    place(&AlertingMsg::notifInd, kNotifIndInAlerting),
    place(&AlertingMsg::display, kDisplayInAlerting),
    place(&AlertingMsg::signal, kSignalInAlerting),
    place(&AlertingMsg::featAct, kFeatAct),
    place(&AlertingMsg::featInd, kFeatInd),
    place(&AlertingMsg::redirNmb, kRedirNmbInAlerting),
    place(&AlertingMsg::redirectionNmb, kRedirectionNmbInAlerting),
    place(&AlertingMsg::userUser, kUserUser),
    place(&AlertingMsg::shiftNonLck, kAnyShift),
    place(&AlertingMsg::cs5Id32, kCs5Id32),
    place(&AlertingMsg::shiftCs6, kShiftCs6),
    place(&AlertingMsg::anyIeCs6, kAnyIe));

inline constexpr auto kCallProceedingLayout = layout<CallProceedingMsg>(
    place(&CallProceedingMsg::chnlId, kChnlIdInCallProceeding),
    place(&CallProceedingMsg::facilityExt, kFacilityExtInAlerting),
    place(&CallProceedingMsg::progInd, kProgIndInCallProceeding),
    place(&CallProceedingMsg::cs0Id24, kCs0Id24),
    place(&CallProceedingMsg::notifInd, kNotifIndInCallProceeding),
    place(&CallProceedingMsg::display, mfDisplayDesc),
    place(&CallProceedingMsg::signal, kSignalInCallProceeding),
    place(&CallProceedingMsg::featInd, kFeatInd),
    place(&CallProceedingMsg::calledNmb, kCalledNmbInCallProceeding),
    place(&CallProceedingMsg::shiftCs6, kShiftCs6),
    place(&CallProceedingMsg::anyIeCs6, kAnyIe));

inline constexpr auto kConnectLayout = layout<ConnectMsg>(
    place(&ConnectMsg::connNmb0C, kConnNmb0C),
    place(&ConnectMsg::chnlId, mfChnlIdDesc),
    place(&ConnectMsg::facilityExt, kFacilityExt),
    place(&ConnectMsg::facilityStr, kFacilityStr),
    place(&ConnectMsg::facility, mfFacDesc),
    place(&ConnectMsg::progInd, kProgIndInConnect),
    place(&ConnectMsg::notifInd, kNotifIndInAlerting),
    place(&ConnectMsg::cs0Id24, kCs0Id24),
    place(&ConnectMsg::display, mfDisplayDesc),
    place(&ConnectMsg::dateTime, kDateTime),
    place(&ConnectMsg::signal, kSignalInConnect),
    place(&ConnectMsg::switchhook, kSwitchhook),
    place(&ConnectMsg::featAct, kFeatAct),
    place(&ConnectMsg::featInd, kFeatInd),
    place(&ConnectMsg::connNmb, kConnNmbInConnect),
    place(&ConnectMsg::connSubAdr, kConnSubAdr),
    place(&ConnectMsg::redirNmb, kRedirNmbInAlerting),
    place(&ConnectMsg::llc, kLlcInConnect),
    place(&ConnectMsg::userUser, kUserUser),
    place(&ConnectMsg::shiftNonLck, kAnyShift),
    place(&ConnectMsg::cs5Id32, kCs5Id32),
    place(&ConnectMsg::shiftCs6, kShiftCs6),
    place(&ConnectMsg::anyIeCs6, kAnyIe));

inline constexpr auto kConnectAckLayout = layout<ConnectAckMsg>(
    place(&ConnectAckMsg::connNmb0C, kConnNmb0C),
    place(&ConnectAckMsg::chnlId, kChnlIdInConnectAck),
    place(&ConnectAckMsg::notifInd, kNotifIndInCallProceeding),
    place(&ConnectAckMsg::display, mfDisplayDesc),
    place(&ConnectAckMsg::signal, kSignal),
    place(&ConnectAckMsg::userUser, kUserUserInConnectAck),
    place(&ConnectAckMsg::shiftCs6, kShiftCs6),
    place(&ConnectAckMsg::anyIeCs6, kAnyIe));

inline constexpr auto kProgressLayout = layout<ProgressMsg>(
    place(&ProgressMsg::cause, kCauseInProgress, kFurtherCauseInProgress),
    place(&ProgressMsg::chnlId, kChnlIdInProgress),
    place(&ProgressMsg::facilityExt, kFacilityExtInProgress),
    place(&ProgressMsg::facilityStr, kFacilityStr),
    place(&ProgressMsg::facility, mfFacDesc),
    place(&ProgressMsg::progInd, kProgIndInProgress, kProgInd),
    place(&ProgressMsg::notifInd, kNotifIndInAlerting),
    place(&ProgressMsg::display, kDisplayInProgress),
    place(&ProgressMsg::signal, kSignalInCallProceeding),
    place(&ProgressMsg::userUser, kUserUserInProgress),
    place(&ProgressMsg::shiftCs6, kShiftCs6),
    place(&ProgressMsg::anyIeCs6, kAnyIe));

inline constexpr auto kSetupAckLayout = layout<SetupAckMsg>(
    place(&SetupAckMsg::chnlId, kChnlIdInSetupAck),
    place(&SetupAckMsg::progInd, kProgIndInSetupAck),
    place(&SetupAckMsg::display, mfDisplayDesc),
    place(&SetupAckMsg::notifInd, kNotifIndInAlerting),
    place(&SetupAckMsg::signal, kSignal),
    place(&SetupAckMsg::shiftCs6, kShiftCs6),
    place(&SetupAckMsg::anyIeCs6, kAnyIe));

inline constexpr auto kResumeLayout = layout<ResumeMsg>(
    place(&ResumeMsg::callId, kCallId));

inline constexpr auto kResumeAckLayout = layout<ResumeAckMsg>(
    place(&ResumeAckMsg::chnlId, kChnlIdInResumeAck),
    place(&ResumeAckMsg::display, kDisplayInProgress));

inline constexpr auto kResumeRejectLayout = layout<ResumeRejectMsg>(
    place(&ResumeRejectMsg::cause, kCauseInResumeReject, kFurtherCauseInResumeReject),
    place(&ResumeRejectMsg::display, kDisplayInProgress),
    place(&ResumeRejectMsg::shiftCs6, kShiftCs6InResumeReject),
    place(&ResumeRejectMsg::cs6Id01, kCs6Id01));

inline constexpr auto kSuspendLayout = layout<SuspendMsg>(
    place(&SuspendMsg::callId, kCallId));

inline constexpr auto kSuspendAckLayout = layout<SuspendAckMsg>(
    place(&SuspendAckMsg::display, kDisplayInProgress));

inline constexpr auto kSuspendRejectLayout = layout<SuspendRejectMsg>(
    place(&SuspendRejectMsg::cause, kCauseInResumeReject, kFurtherCauseInResumeReject),
    place(&SuspendRejectMsg::display, kDisplayInProgress));

inline constexpr auto kReleaseCompleteLayout = layout<ReleaseCompleteMsg>(
    place(&ReleaseCompleteMsg::cause, kFurtherCauseInDisconnect),
    place(&ReleaseCompleteMsg::facilityExt, kFacilityExtInReleaseComplete),
    place(&ReleaseCompleteMsg::facility, mfFacDesc),
    place(&ReleaseCompleteMsg::display, mfDisplayDesc),
    place(&ReleaseCompleteMsg::signal, kSignal),
    place(&ReleaseCompleteMsg::featInd, kFeatInd),
    place(&ReleaseCompleteMsg::connNmb, kConnNmb),
    place(&ReleaseCompleteMsg::userUser, kUserUser),
    place(&ReleaseCompleteMsg::shiftCs6, kShiftCs6InResumeReject),
    place(&ReleaseCompleteMsg::cs6Id01, kCs6Id01),
    place(&ReleaseCompleteMsg::shiftCs6b, kShiftCs6),
    place(&ReleaseCompleteMsg::anyIeCs6, kAnyIe));

inline constexpr auto kCongestionControlLayout = layout<CongestionControlMsg>(
    place(&CongestionControlMsg::congLevel, kCongLevelInCongestionControl),
    place(&CongestionControlMsg::cause, mfCauseDesc),
    place(&CongestionControlMsg::display, kDisplayInProgress));

inline constexpr auto kInformationLayout = layout<InformationMsg>(
    place(&InformationMsg::sndCmplt, kSndCmplt),
    place(&InformationMsg::cause, kCauseInInformation),
    place(&InformationMsg::chnlId, kChnlIdInInformation),
    place(&InformationMsg::display, kDisplayInInformation),
    place(&InformationMsg::keypad, kKeypadInInformation),
    place(&InformationMsg::infoReq, kInfoReqInInformation),
    place(&InformationMsg::signal, kSignal),
    place(&InformationMsg::switchhook, kSwitchhook),
    place(&InformationMsg::featAct, kFeatAct),
    place(&InformationMsg::featInd, kFeatInd),
    place(&InformationMsg::spid, kSpid),
    place(&InformationMsg::endPointId, kEndPointId),
    place(&InformationMsg::calledNmb, kCalledNmbInInformation),
    place(&InformationMsg::shiftCs6, kShiftCs6InSetup),
    place(&InformationMsg::anyIeCs6, kAnyIeInSetup),
    place(&InformationMsg::shiftCs6b, kShiftCs6),
    place(&InformationMsg::anyIeCs6b, kAnyIe),
    place(&InformationMsg::shiftCs6c, kShiftCs6InResumeReject),
    place(&InformationMsg::cs6Id01, kCs6Id01),
    place(&InformationMsg::cs6Id03, kCs6Id03));

inline constexpr auto kNotifyLayout = layout<NotifyMsg>(
    place(&NotifyMsg::bearCap, kBearCapInNotify),
    place(&NotifyMsg::cause, kCauseInNotify),
    place(&NotifyMsg::connNmb0C, kConnNmb0CInNotify),
    place(&NotifyMsg::facilityExt, kFacilityExtInProgress),
    place(&NotifyMsg::progInd, kProgIndInNotify),
    place(&NotifyMsg::notifInd, mfNotifIndDesc, kFurtherNotifIndInNotify),
    place(&NotifyMsg::display, kDisplayInProgress),
    place(&NotifyMsg::displayExt, kDisplayExt),
    place(&NotifyMsg::infoReq, kInfoReqInNotify),
    place(&NotifyMsg::featInd, kFeatInd),
    place(&NotifyMsg::connNmb, kConnNmbInConnect),
    place(&NotifyMsg::callingNmb, kCallingNmbInNotify),
    place(&NotifyMsg::redirectionNmb, kRedirectionNmbInNotify));

inline constexpr auto kStatusLayout = layout<StatusMsg>(
    place(&StatusMsg::cause, kCauseInDisconnect, mfCauseDesc),
    place(&StatusMsg::callState, kCallState),
    place(&StatusMsg::display, mfDisplayDesc));

inline constexpr auto kStatusEnquiryLayout = layout<StatusEnquiryMsg>(
    place(&StatusEnquiryMsg::display, mfDisplayDesc));

inline constexpr auto kFacilityLayout = layout<FacilityMsg>(
    place(&FacilityMsg::facility, kFacilityInFacility, mfFacDesc),
    place(&FacilityMsg::notifInd, kNotifIndInAlerting),
    place(&FacilityMsg::callingNmb, mfCgPtyNmbDesc),
    place(&FacilityMsg::calledNmb, kCalledNmbInInformation),
    place(&FacilityMsg::shiftCs6, kShiftCs6InSetup),
    place(&FacilityMsg::facCs6Id01, kFacCs6Id01),
    place(&FacilityMsg::facCs6Id02, kFacCs6Id02),
    place(&FacilityMsg::facCs6Id09, kFacCs6Id09),
    place(&FacilityMsg::facCs6Id0A, kFacCs6Id0A),
    place(&FacilityMsg::facCs6Id1C, kFacCs6Id1C));

inline constexpr auto kServiceLayout = layout<SrvEvnt>(
    place(&SrvEvnt::chgStatus, kChgStatus),
    place(&SrvEvnt::chnlId, kChnlIdInService));

inline constexpr auto kMimLayout = layout<MimMsg>(
    place(&MimMsg::shiftCs6, kShiftCs6),
    place(&MimMsg::cs6Id7A, kCs6Id7A));

inline constexpr auto kHoldLayout = layout<HoldMsg>(
    place(&HoldMsg::display, mfDisplayDesc));

inline constexpr auto kHoldAckLayout = layout<HoldAckMsg>(
    place(&HoldAckMsg::notifInd, kNotifIndInCallProceeding),
    place(&HoldAckMsg::display, mfDisplayDesc),
    place(&HoldAckMsg::signal, kSignalInHoldAck));

inline constexpr auto kHoldRejectLayout = layout<HoldRejectMsg>(
    place(&HoldRejectMsg::cause, kCauseInHoldReject),
    place(&HoldRejectMsg::display, mfDisplayDesc));

inline constexpr auto kRetrieveLayout = layout<RetrieveMsg>(
    place(&RetrieveMsg::chnlId, kChnlIdInRetrieve),
    place(&RetrieveMsg::display, mfDisplayDesc));

inline constexpr auto kRetrieveAckLayout = layout<RetrieveAckMsg>(
    place(&RetrieveAckMsg::chnlId, kChnlIdInRetrieve),
    place(&RetrieveAckMsg::notifInd, kNotifIndInCallProceeding, kFurtherNotifIndInRetrieveAck),
    place(&RetrieveAckMsg::display, mfDisplayDesc));

inline constexpr auto kRetrieveRejectLayout = layout<RetrieveRejectMsg>(
    place(&RetrieveRejectMsg::cause, kCauseInHoldReject),
    place(&RetrieveRejectMsg::display, mfDisplayDesc));
// clang-format on

}  // namespace qvl::catalogue
