// The message table and the event table.
#include <algorithm>
#include <array>

#include "q931/codec/catalogue/event_layouts.h"
#include "q931/codec/catalogue/message_layouts.h"
#include "q931/codec/descriptor.h"

namespace qvl {
namespace {

using namespace catalogue;

constexpr auto kHeader = element<PduHdr>(Header, 0, IeElmtIdx{0}, kPduHdrTokens)
                             .length(3, 6)
                             .usually(kMandatory | kBothWays | kAnyClass);
constexpr std::array kHeaderLayout{MfPlace{&kHeader, 0}};

// The variants that have a message, and the calls that they allow it for.
using Use = ByVariant<U8>;
constexpr Use kAlertingUse =
    Use(kCircuitCalls | kPacketCalls).in({0, 1}, kAllCalls).in({2, 5, 6, 19}, kCircuitCalls);
constexpr Use kBasicCallUse =
    Use(kAllCalls).in({2, 8, 14, 18}, kCircuitCalls | kPacketCalls).in({5, 6, 19}, kCircuitCalls);
constexpr Use kProgressUse = Use(kCircuitCalls | kPacketCalls).in({2, 5, 6, 8, 19}, kCircuitCalls);
constexpr Use kSetupAckUse = Use(kNoSuchMessage)
                                 .in({0, 1}, kCircuitCalls | kThirdClassCalls)
                                 .in({2, 5, 14, 19}, kCircuitCalls);
constexpr Use kSuspensionUse = Use(kNoSuchMessage).in({0, 1, 8, 14}, kCircuitCalls);
constexpr Use kUserInformationUse = Use(kNoSuchMessage)
                                        .in({0, 1}, kCircuitCalls | kThirdClassCalls)
                                        .in({2}, kCircuitCalls | kPacketCalls)
                                        .in({3, 4}, kAllCalls)
                                        .in({14}, kCircuitCalls);
constexpr Use kClearAndHoldUse = Use(kCircuitCalls | kPacketCalls).in({5, 6, 19}, kCircuitCalls);
constexpr Use kCongestionControlUse =
    Use(kNoSuchMessage).in({0, 1, 3, 4}, kCircuitCalls | kThirdClassCalls).in({14}, kCircuitCalls);
constexpr Use kInformationUse = Use(kCircuitCalls)
                                    .in({0, 1}, kCircuitCalls | kThirdClassCalls)
                                    .in({3, 4, 6, 18}, kNoSuchMessage);
constexpr Use kNotifyUse = Use(kCircuitCalls).in({2, 3, 4, 18}, kNoSuchMessage);
constexpr Use kFacilityUse = Use(kCircuitCalls);
constexpr Use kFacilityAnswerUse = Use(kCircuitCalls).in({18, 19}, kNoSuchMessage);
constexpr Use kSegmentUse = Use(kNoSuchMessage)
                                .in({0, 1}, kAllCalls)
                                .in({14}, kCircuitCalls | kPacketCalls)
                                .in({19}, kCircuitCalls);
constexpr Use kServiceUse = Use(kNoSuchMessage)
                                .in({0, 3, 4}, kAllCalls)
                                .in({6}, kCircuitCalls)
                                .in({18}, kCircuitCalls | kPacketCalls);
constexpr Use kMimUse = Use(kNoSuchMessage).in({2}, kCircuitCalls | kPacketCalls);

// SERVICE has the type of CONNECT ACKNOWLEDGE, so with their discriminator it is taken for that.
constexpr auto kServiceProtDisc = ByVariant<U8>(kCallControlProtDisc)
                                      .in({2, 3, 4, 6}, kMaintenanceProtDisc)
                                      .in({18}, kNationalMaintenanceProtDisc);

}  // namespace

constexpr MfElmtLst mfHdrElmtLst = kHeaderLayout;

constexpr std::array<MfMsgDesc, kNmbMsg> mfMsgTbl{{
    {MfMsgIdx::Alerting, 0x01, kAlertingLayout, kAlertingUse},
    {MfMsgIdx::CallProceeding, 0x02, kCallProceedingLayout, kBasicCallUse},
    {MfMsgIdx::Connect, 0x07, kConnectLayout, kBasicCallUse},
    {MfMsgIdx::ConnectAck, 0x0F, kConnectAckLayout, kBasicCallUse},
    {MfMsgIdx::Progress, 0x03, kProgressLayout, kProgressUse},
    {MfMsgIdx::Setup, 0x05, kConEvntLayout, kBasicCallUse},
    {MfMsgIdx::SetupAck, 0x0D, kSetupAckLayout, kSetupAckUse},
    {MfMsgIdx::Resume, 0x26, kResumeLayout, kSuspensionUse},
    {MfMsgIdx::ResumeAck, 0x2E, kResumeAckLayout, kSuspensionUse},
    {MfMsgIdx::ResumeReject, 0x22, kResumeRejectLayout, kSuspensionUse},
    {MfMsgIdx::Suspend, 0x25, kSuspendLayout, kSuspensionUse},
    {MfMsgIdx::SuspendAck, 0x2D, kSuspendAckLayout, kSuspensionUse},
    {MfMsgIdx::SuspendReject, 0x21, kSuspendRejectLayout, kSuspensionUse},
    {MfMsgIdx::UserInformation, 0x20, kInfoEvntLayout, kUserInformationUse},
    {MfMsgIdx::Disconnect, 0x45, kDiscEvntLayout, kClearAndHoldUse},
    {MfMsgIdx::Release, 0x4D, kRelEvntLayout, kBasicCallUse},
    {MfMsgIdx::ReleaseComplete, 0x5A, kReleaseCompleteLayout, kBasicCallUse},
    {MfMsgIdx::CongestionControl, 0x79, kCongestionControlLayout, kCongestionControlUse},
    {MfMsgIdx::Information, 0x7B, kInformationLayout, kInformationUse},
    {MfMsgIdx::Type6D, 0x6D, kInformationLayout, kInformationUse},
    {MfMsgIdx::Notify, 0x6E, kNotifyLayout, kNotifyUse},
    {MfMsgIdx::Status, 0x7D, kStatusLayout, kBasicCallUse},
    {MfMsgIdx::StatusEnquiry, 0x75, kStatusEnquiryLayout, kBasicCallUse},
    {MfMsgIdx::Facility, 0x62, kFacilityLayout, kFacilityUse},
    {MfMsgIdx::Type6A, 0x6A, kFacilityLayout, kFacilityAnswerUse},
    {MfMsgIdx::Type72, 0x72, kFacilityLayout, kFacilityAnswerUse},
    {MfMsgIdx::Segment, 0x60, {}, kSegmentUse},
    {MfMsgIdx::Service, 0x0F, kServiceLayout, kServiceUse, kServiceProtDisc},
    {MfMsgIdx::ServiceAck, 0x07, kServiceLayout, kServiceUse, kServiceProtDisc},
    {MfMsgIdx::Restart, 0x46, kRstEvntLayout, kBasicCallUse},
    {MfMsgIdx::RestartAck, 0x4E, kRstEvntLayout, kBasicCallUse},
    {MfMsgIdx::Mim, 0xF7, kMimLayout, kMimUse},
    {MfMsgIdx::Hold, 0x24, kHoldLayout, kClearAndHoldUse},
    {MfMsgIdx::HoldAck, 0x28, kHoldAckLayout, kClearAndHoldUse},
    {MfMsgIdx::HoldReject, 0x30, kHoldRejectLayout, kClearAndHoldUse},
    {MfMsgIdx::Retrieve, 0x31, kRetrieveLayout, kClearAndHoldUse},
    {MfMsgIdx::RetrieveAck, 0x33, kRetrieveAckLayout, kClearAndHoldUse},
    {MfMsgIdx::RetrieveReject, 0x37, kRetrieveRejectLayout, kClearAndHoldUse},
    {MfMsgIdx::Register, 0x64, {}, kClearAndHoldUse},
}};

constexpr std::array<MfMsgDesc, kNmbEvnt> mfEvntTbl{{
    {.msgIdx = MfMsgIdx::ConEvnt, .elmtLst = kConEvntLayout},
    {.msgIdx = MfMsgIdx::ConRspEvnt, .elmtLst = kCnStEvntLayout},
    {.msgIdx = MfMsgIdx::CnStEvnt, .elmtLst = kCnStEvntLayout},
    {.msgIdx = MfMsgIdx::DiscEvnt, .elmtLst = kDiscEvntLayout},
    {.msgIdx = MfMsgIdx::RelEvnt, .elmtLst = kRelEvntLayout},
    {.msgIdx = MfMsgIdx::InfoEvnt, .elmtLst = kInfoEvntLayout},
    {.msgIdx = MfMsgIdx::SsHlEvnt, .elmtLst = kSsHlEvntLayout},
    {.msgIdx = MfMsgIdx::SsHlRspEvnt, .elmtLst = kSsHlEvntLayout},
    {.msgIdx = MfMsgIdx::RmRtEvnt, .elmtLst = kRmRtEvntLayout},
    {.msgIdx = MfMsgIdx::RmRtRspEvnt, .elmtLst = kRmRtEvntLayout},
    {.msgIdx = MfMsgIdx::FlcEvnt, .elmtLst = kStaEvntLayout},
    {.msgIdx = MfMsgIdx::StaEvnt, .elmtLst = kStaEvntLayout},
    {.msgIdx = MfMsgIdx::StaRspEvnt, .elmtLst = kStaEvntLayout},
    {.msgIdx = MfMsgIdx::SrvEvnt, .elmtLst = kSrvEvntLayout},
    {.msgIdx = MfMsgIdx::RstEvnt, .elmtLst = kRstEvntLayout},
    {.msgIdx = MfMsgIdx::FacEvnt, .elmtLst = kFacEvntLayout},
}};

static_assert([] {
  U8 position = 0;
  const auto isInPlace = [&](const MfMsgDesc& row) { return raw(row.msgIdx) == position++; };
  return std::all_of(mfMsgTbl.begin(), mfMsgTbl.end(), isInPlace) &&
         std::all_of(mfEvntTbl.begin(), mfEvntTbl.end(), isInPlace);
}());

static_assert([] {
  std::size_t longestSetup = kHeader.maxLen;
  for (const MfPlace& entry : kConEvntLayout) longestSetup += entry.desc->maxLen + 2U;
  return longestSetup <= MfOctets::kCapacity;
}());

const MfElmtDesc& mfDescOf(const IeCause*) { return mfCauseDesc; }
const MfElmtDesc& mfDescOf(const IeChnlId*) { return mfChnlIdDesc; }
const MfElmtDesc& mfDescOf(const IeFacility*) { return mfFacDesc; }
const MfElmtDesc& mfDescOf(const IeNotifInd*) { return mfNotifIndDesc; }
const MfElmtDesc& mfDescOf(const IeDisplay*) { return mfDisplayDesc; }
const MfElmtDesc& mfDescOf(const IeCallingNmb*) { return mfCgPtyNmbDesc; }
const MfElmtDesc& mfDescOf(const IeCalledNmb*) { return mfCdPtyNmbDesc; }
const MfElmtDesc& mfDescOf(const IeRedirNmb*) { return mfRedirNmbDesc; }

}  // namespace qvl
