// The element lists of the event structures. Some messages have the same.
#pragma once

#include "q931/codec/catalogue/address_elements.h"
#include "q931/codec/catalogue/bearer_elements.h"
#include "q931/codec/catalogue/call_elements.h"
#include "q931/codec/catalogue/facility_elements.h"
#include "q931/codec/catalogue/user_elements.h"
#include "qvl_isdn/events.h"

namespace qvl::catalogue {

// clang-format off
inline constexpr auto kConEvntLayout = layout<ConEvnt>(
    place(&ConEvnt::sndCmplt, kSndCmplt),
    place(&ConEvnt::repInd, kRepInd),
    place(&ConEvnt::bearCap, kBearCapInSetup, kBearCap),
    place(&ConEvnt::callId, kCallIdInSetup),
    place(&ConEvnt::chnlId, kChnlIdInSetup),
    place(&ConEvnt::facilityExt, kFacilityExtInSetup),
    place(&ConEvnt::facilityStr, kFacilityStr),
    place(&ConEvnt::facilityShort, kFacilityShort),
    place(&ConEvnt::facility, mfFacDesc),
    place(&ConEvnt::progInd, kProgInd),
    place(&ConEvnt::netFac, kNetFac),
    place(&ConEvnt::netFacExt, kNetFacExt),
    place(&ConEvnt::cs0Id24, kCs0Id24),
    place(&ConEvnt::notifInd, kNotifIndInAlerting),
    place(&ConEvnt::display, kDisplayInSetup),
    place(&ConEvnt::displayExt, kDisplayExt),
    place(&ConEvnt::keypad, kKeypadInSetup),
    place(&ConEvnt::signal, kSignalInAlerting),
    place(&ConEvnt::switchhook, kSwitchhook),
    place(&ConEvnt::featAct, kFeatAct),
    place(&ConEvnt::featInd, kFeatInd),
    place(&ConEvnt::endPointId, kEndPointId),
    place(&ConEvnt::infoRate, kInfoRate),
    place(&ConEvnt::transitDly, kTransitDly),
    place(&ConEvnt::transitDlySel, kTransitDlySel),
    place(&ConEvnt::pktBinParm, kPktBinParm),
    place(&ConEvnt::pktWinSize, kPktWinSize),
    place(&ConEvnt::pktSize, kPktSize),
    place(&ConEvnt::cug, kCug),
    place(&ConEvnt::revChrgInd, kRevChrgInd),
    place(&ConEvnt::connSubAdr, kConnSubAdr),
    place(&ConEvnt::callingNmb, mfCgPtyNmbDesc, kFurtherCallingNmbInSetup),
    place(&ConEvnt::callingSubAdr, kCallingSubAdr),
    place(&ConEvnt::calledNmb, mfCdPtyNmbDesc),
    place(&ConEvnt::calledSubAdr, kCalledSubAdr),
    place(&ConEvnt::origCalledNmb, kOrigCalledNmb),
    place(&ConEvnt::redirNmb, kRedirNmbInSetup, kFurtherRedirNmbInSetup),
    place(&ConEvnt::transitNetSel, kTransitNetSel),
    place(&ConEvnt::llc, kLlcInSetup),
    place(&ConEvnt::hlc, kHlc),
    place(&ConEvnt::userUser, kUserUser),
    place(&ConEvnt::shiftCs5, kShiftCs5InSetup),
    place(&ConEvnt::anyIeCs5, kAnyIeInSetup),
    place(&ConEvnt::shiftCs6, kShiftCs6InSetup),
    place(&ConEvnt::anyIeCs6, kAnyIeInSetup),
    place(&ConEvnt::shiftCs7, kShiftCs7),
    place(&ConEvnt::anyIeCs7, kAnyIeInSetup),
    place(&ConEvnt::shiftCs5b, kSecondShiftCs5InSetup),
    place(&ConEvnt::cs5Id1D, kCs5Id1D),
    place(&ConEvnt::shiftNonLck, kAnyShift),
    place(&ConEvnt::cs5Id31, kCs5Id31),
    place(&ConEvnt::cs5Id32, kCs5Id32),
    place(&ConEvnt::shiftCs6b, kSecondShiftCs6InSetup),
    place(&ConEvnt::anyIeCs6b, kSecondAnyIeInSetup),
    place(&ConEvnt::shiftCs6c, kShiftCs6),
    place(&ConEvnt::anyIeCs6c, kAnyIe));

inline constexpr auto kCnStEvntLayout = layout<CnStEvnt>(
    place(&CnStEvnt::sndCmplt, kSndCmplt),
    place(&CnStEvnt::bearCap, kBearCap),
    place(&CnStEvnt::cause, mfCauseDesc),
    place(&CnStEvnt::connNmb0C, kConnNmb0C),
    place(&CnStEvnt::chnlId, kChnlIdInCnStEvnt),
    place(&CnStEvnt::facilityExt, kFacilityExtInAlerting),
    place(&CnStEvnt::facilityStr, kFacilityStr),
    place(&CnStEvnt::facility, mfFacDesc),
    place(&CnStEvnt::facilityShort, kFacilityShort),
    place(&CnStEvnt::progInd, kProgIndInSetupAck),
    place(&CnStEvnt::cs0Id24, kCs0Id24),
    place(&CnStEvnt::notifInd, kNotifIndInCnStEvnt, kFurtherNotifIndInNotify),
    place(&CnStEvnt::display, kDisplayInSetup),
    place(&CnStEvnt::displayExt, kDisplayExt),
    place(&CnStEvnt::dateTime, kDateTime),
    place(&CnStEvnt::keypad, kKeypadInInformation),
    place(&CnStEvnt::infoReq, kInfoReqInInformation),
    place(&CnStEvnt::signal, kSignal),
    place(&CnStEvnt::switchhook, kSwitchhookInCnStEvnt),
    place(&CnStEvnt::featAct, kFeatAct),
    place(&CnStEvnt::featInd, kFeatInd),
    place(&CnStEvnt::endPointId, kEndPointId),
    place(&CnStEvnt::spid, kSpid),
    place(&CnStEvnt::connNmb, kConnNmbInConnect),
    place(&CnStEvnt::connSubAdr, kConnSubAdr),
    place(&CnStEvnt::callingNmb, mfCgPtyNmbDesc),
    place(&CnStEvnt::calledNmb, kCalledNmbInCnStEvnt),
    place(&CnStEvnt::redirNmb, mfRedirNmbDesc),
    place(&CnStEvnt::redirectionNmb, kRedirectionNmbInNotify),
    place(&CnStEvnt::llc, kLlcInConnect),
    place(&CnStEvnt::userUser, kUserUser),
    place(&CnStEvnt::shiftCs6, kShiftCs6InSetup),
    place(&CnStEvnt::anyIeCs6, kAnyIeInSetup),
    place(&CnStEvnt::shiftNonLck, kAnyShift),
    place(&CnStEvnt::cs5Id32, kCs5Id32),
    place(&CnStEvnt::shiftCs6b, kShiftCs6),
    place(&CnStEvnt::anyIeCs6b, kAnyIe),
    place(&CnStEvnt::shiftCs6c, kShiftCs6InResumeReject),
    place(&CnStEvnt::cs6Id01, kCs6Id01),
    place(&CnStEvnt::cs6Id03, kCs6Id03));

inline constexpr auto kDiscEvntLayout = layout<DiscEvnt>(
    place(&DiscEvnt::cause, kCauseInDisconnect, kFurtherCauseInDisconnect),
    place(&DiscEvnt::facilityExt, kFacilityExt),
    place(&DiscEvnt::facilityStr, kFacilityStr),
    place(&DiscEvnt::facility, mfFacDesc),
    place(&DiscEvnt::progInd, kProgIndInDisconnect),
    place(&DiscEvnt::notifInd, kNotifIndInAlerting),
    place(&DiscEvnt::display, mfDisplayDesc),
    place(&DiscEvnt::connNmb, kConnNmb),
    place(&DiscEvnt::signal, kSignal),
    place(&DiscEvnt::switchhook, kSwitchhookInDisconnect),
    place(&DiscEvnt::featInd, kFeatInd),
    place(&DiscEvnt::userUser, kUserUser),
    place(&DiscEvnt::shiftCs6, kShiftCs6),
    place(&DiscEvnt::anyIeCs6, kAnyIe),
    place(&DiscEvnt::shiftCs6b, kShiftCs6InResumeReject),
    place(&DiscEvnt::cs6Id01, kCs6Id01));

inline constexpr auto kRelEvntLayout = layout<RelEvnt>(
    place(&RelEvnt::cause, kFurtherCauseInDisconnect),
    place(&RelEvnt::facilityExt, kFacilityExt),
    place(&RelEvnt::facilityStr, kFacilityStr),
    place(&RelEvnt::facility, mfFacDesc),
    place(&RelEvnt::display, mfDisplayDesc),
    place(&RelEvnt::signal, kSignal),
    place(&RelEvnt::featInd, kFeatInd),
    place(&RelEvnt::connNmb, kConnNmb),
    place(&RelEvnt::userUser, kUserUser),
    place(&RelEvnt::shiftCs6, kShiftCs6InResumeReject),
    place(&RelEvnt::cs6Id01, kCs6Id01),
    place(&RelEvnt::shiftCs6b, kShiftCs6),
    place(&RelEvnt::anyIeCs6, kAnyIe));

inline constexpr auto kInfoEvntLayout = layout<InfoEvnt>(
    place(&InfoEvnt::moreData, kMoreData),
    place(&InfoEvnt::userUserLong, kUserUserLong),
    place(&InfoEvnt::shiftCs6, kShiftCs6),
    place(&InfoEvnt::anyIeCs6, kAnyIe));

inline constexpr auto kSsHlEvntLayout = layout<SsHlEvnt>(
    place(&SsHlEvnt::cause, kCauseInSsHlEvnt, kFurtherCauseInResumeReject),
    place(&SsHlEvnt::callId, kCallId),
    place(&SsHlEvnt::notifInd, kNotifIndInCallProceeding),
    place(&SsHlEvnt::display, mfDisplayDesc),
    place(&SsHlEvnt::signal, kSignalInHoldAck));

inline constexpr auto kRmRtEvntLayout = layout<RmRtEvnt>(
    place(&RmRtEvnt::cause, kCauseInSsHlEvnt, kFurtherCauseInResumeReject),
    place(&RmRtEvnt::callId, kCallId),
    place(&RmRtEvnt::chnlId, kChnlIdInRetrieve),
    place(&RmRtEvnt::notifInd, kNotifIndInCallProceeding, kFurtherNotifIndInRetrieveAck),
    place(&RmRtEvnt::display, mfDisplayDesc),
    place(&RmRtEvnt::shiftCs6, kShiftCs6InResumeReject),
    place(&RmRtEvnt::cs6Id01, kCs6Id01));

inline constexpr auto kStaEvntLayout = layout<StaEvnt>(
    place(&StaEvnt::congLevel, kCongLevelInStaEvnt),
    place(&StaEvnt::cause, kCauseInDisconnect, mfCauseDesc),
    place(&StaEvnt::callState, kCallState),
    place(&StaEvnt::display, mfDisplayDesc));

inline constexpr auto kSrvEvntLayout = layout<SrvEvnt>(
    place(&SrvEvnt::chgStatus, kChgStatus),
    place(&SrvEvnt::chnlId, mfChnlIdDesc));

inline constexpr auto kRstEvntLayout = layout<RstEvnt>(
    place(&RstEvnt::chnlId, kChnlIdInRestart),
    place(&RstEvnt::display, kDisplayInRestart),
    place(&RstEvnt::restartInd, kRestartInd));

inline constexpr auto kFacEvntLayout = layout<FacEvnt>(
    place(&FacEvnt::facData, kFacData),
    place(&FacEvnt::facility, kFacilityInFacility, mfFacDesc),
    place(&FacEvnt::notifInd, kNotifIndInAlerting),
    place(&FacEvnt::callingNmb, mfCgPtyNmbDesc),
    place(&FacEvnt::calledNmb, kCalledNmbInInformation),
    place(&FacEvnt::facMode, kFacMode),
    place(&FacEvnt::shiftCs6, kShiftCs6InSetup),
    place(&FacEvnt::facCs6Id01, kFacCs6Id01),
    place(&FacEvnt::facCs6Id02, kFacCs6Id02),
    place(&FacEvnt::facCs6Id09, kFacCs6Id09),
    place(&FacEvnt::facCs6Id0A, kFacCs6Id0A),
    place(&FacEvnt::facCs6Id1C, kFacCs6Id1C));
// clang-format on

}  // namespace qvl::catalogue
