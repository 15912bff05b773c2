// The message table and the event table.
#include <algorithm>
#include <array>
#include <utility>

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
// Both ways the header is taken without a walk, and its tokens as constants (mfDecHdr, mfEncHdr).
static_assert(!kHeader.elmtFlags.any([](U16 flags) { return (flags & kNotInVariant) != 0; }));
static_assert(kHeader.tknLst.data() == kPduHdrTokens.data());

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
    row(MfMsgIdx::Alerting, 0x01, kAlertingLayout, kAlertingUse),
    row(MfMsgIdx::CallProceeding, 0x02, kCallProceedingLayout, kBasicCallUse),
    row(MfMsgIdx::Connect, 0x07, kConnectLayout, kBasicCallUse),
    row(MfMsgIdx::ConnectAck, 0x0F, kConnectAckLayout, kBasicCallUse),
    row(MfMsgIdx::Progress, 0x03, kProgressLayout, kProgressUse),
    row(MfMsgIdx::Setup, 0x05, kConEvntLayout, kBasicCallUse),
    row(MfMsgIdx::SetupAck, 0x0D, kSetupAckLayout, kSetupAckUse),
    row(MfMsgIdx::Resume, 0x26, kResumeLayout, kSuspensionUse),
    row(MfMsgIdx::ResumeAck, 0x2E, kResumeAckLayout, kSuspensionUse),
    row(MfMsgIdx::ResumeReject, 0x22, kResumeRejectLayout, kSuspensionUse),
    row(MfMsgIdx::Suspend, 0x25, kSuspendLayout, kSuspensionUse),
    row(MfMsgIdx::SuspendAck, 0x2D, kSuspendAckLayout, kSuspensionUse),
    row(MfMsgIdx::SuspendReject, 0x21, kSuspendRejectLayout, kSuspensionUse),
    row(MfMsgIdx::UserInformation, 0x20, kInfoEvntLayout, kUserInformationUse),
    row(MfMsgIdx::Disconnect, 0x45, kDiscEvntLayout, kClearAndHoldUse),
    row(MfMsgIdx::Release, 0x4D, kRelEvntLayout, kBasicCallUse),
    row(MfMsgIdx::ReleaseComplete, 0x5A, kReleaseCompleteLayout, kBasicCallUse),
    row(MfMsgIdx::CongestionControl, 0x79, kCongestionControlLayout, kCongestionControlUse),
    row(MfMsgIdx::Information, 0x7B, kInformationLayout, kInformationUse),
    row(MfMsgIdx::Type6D, 0x6D, kInformationLayout, kInformationUse),
    row(MfMsgIdx::Notify, 0x6E, kNotifyLayout, kNotifyUse),
    row(MfMsgIdx::Status, 0x7D, kStatusLayout, kBasicCallUse),
    row(MfMsgIdx::StatusEnquiry, 0x75, kStatusEnquiryLayout, kBasicCallUse),
    row(MfMsgIdx::Facility, 0x62, kFacilityLayout, kFacilityUse),
    row(MfMsgIdx::Type6A, 0x6A, kFacilityLayout, kFacilityAnswerUse),
    row(MfMsgIdx::Type72, 0x72, kFacilityLayout, kFacilityAnswerUse),
    {MfMsgIdx::Segment, 0x60, {}, kSegmentUse},
    row(MfMsgIdx::Service, 0x0F, kServiceLayout, kServiceUse, kServiceProtDisc),
    row(MfMsgIdx::ServiceAck, 0x07, kServiceLayout, kServiceUse, kServiceProtDisc),
    row(MfMsgIdx::Restart, 0x46, kRstEvntLayout, kBasicCallUse),
    row(MfMsgIdx::RestartAck, 0x4E, kRstEvntLayout, kBasicCallUse),
    row(MfMsgIdx::Mim, 0xF7, kMimLayout, kMimUse),
    row(MfMsgIdx::Hold, 0x24, kHoldLayout, kClearAndHoldUse),
    row(MfMsgIdx::HoldAck, 0x28, kHoldAckLayout, kClearAndHoldUse),
    row(MfMsgIdx::HoldReject, 0x30, kHoldRejectLayout, kClearAndHoldUse),
    row(MfMsgIdx::Retrieve, 0x31, kRetrieveLayout, kClearAndHoldUse),
    row(MfMsgIdx::RetrieveAck, 0x33, kRetrieveAckLayout, kClearAndHoldUse),
    row(MfMsgIdx::RetrieveReject, 0x37, kRetrieveRejectLayout, kClearAndHoldUse),
    {MfMsgIdx::Register, 0x64, {}, kClearAndHoldUse},
}};

constexpr std::array<MfMsgDesc, kNmbEvnt> mfEvntTbl{{
    row(MfMsgIdx::ConEvnt, 0, kConEvntLayout),
    row(MfMsgIdx::ConRspEvnt, 0, kCnStEvntLayout),
    row(MfMsgIdx::CnStEvnt, 0, kCnStEvntLayout),
    row(MfMsgIdx::DiscEvnt, 0, kDiscEvntLayout),
    row(MfMsgIdx::RelEvnt, 0, kRelEvntLayout),
    row(MfMsgIdx::InfoEvnt, 0, kInfoEvntLayout),
    row(MfMsgIdx::SsHlEvnt, 0, kSsHlEvntLayout),
    row(MfMsgIdx::SsHlRspEvnt, 0, kSsHlEvntLayout),
    row(MfMsgIdx::RmRtEvnt, 0, kRmRtEvntLayout),
    row(MfMsgIdx::RmRtRspEvnt, 0, kRmRtEvntLayout),
    row(MfMsgIdx::FlcEvnt, 0, kStaEvntLayout),
    row(MfMsgIdx::StaEvnt, 0, kStaEvntLayout),
    row(MfMsgIdx::StaRspEvnt, 0, kStaEvntLayout),
    row(MfMsgIdx::SrvEvnt, 0, kSrvEvntLayout),
    row(MfMsgIdx::RstEvnt, 0, kRstEvntLayout),
    row(MfMsgIdx::FacEvnt, 0, kFacEvntLayout),
}};

static_assert([] {
  U8 position = 0;
  const auto isInPlace = [&](const MfMsgDesc& row) { return raw(row.msgIdx) == position++; };
  return std::all_of(mfMsgTbl.begin(), mfMsgTbl.end(), isInPlace) &&
         std::all_of(mfEvntTbl.begin(), mfEvntTbl.end(), isInPlace);
}());

constexpr MfRowsOfType mfRowsOfType = [] {
  MfRowsOfType rows{};
  rows.first.fill(MfRowsOfType::kNone);
  for (std::size_t at = mfMsgTbl.size(); at-- > 0;) {
    rows.next[at] = std::exchange(rows.first[mfMsgTbl[at].msgType], static_cast<U8>(at));
  }
  return rows;
}();

// The first place of each element index in the element list of each row.
constexpr auto kFirstPlaces = [] {
  std::array<MfFirstPlaces, kNmbMsg + kNmbEvnt> all{};
  const auto index = [&](const MfMsgDesc& row) {
    MfFirstPlaces& first = all[raw(row.msgIdx)];
    first = kNoPlaces;
    for (std::size_t at = row.elmtLst.size(); at-- > 0;) {
      first[raw(row.elmtLst[at].desc->elmtIdx)] = static_cast<U8>(at);
    }
  };
  std::for_each(mfMsgTbl.begin(), mfMsgTbl.end(), index);
  std::for_each(mfEvntTbl.begin(), mfEvntTbl.end(), index);
  return all;
}();

static_assert([] {
  std::size_t longestSetup = kHeader.maxLen;
  for (const MfPlace& entry : kConEvntLayout) longestSetup += entry.desc->maxLen + 2U;
  return longestSetup <= MfOctets::kCapacity;
}());

const MfFirstPlaces& mfFirstPlaces(MfMsgIdx idx) {
  return raw(idx) < kFirstPlaces.size() ? kFirstPlaces[raw(idx)] : kNoPlaces;
}

const MfElmtDesc& mfDescOf(const IeCause*) { return mfCauseDesc; }
const MfElmtDesc& mfDescOf(const IeChnlId*) { return mfChnlIdDesc; }
const MfElmtDesc& mfDescOf(const IeFacility*) { return mfFacDesc; }
const MfElmtDesc& mfDescOf(const IeNotifInd*) { return mfNotifIndDesc; }
const MfElmtDesc& mfDescOf(const IeDisplay*) { return mfDisplayDesc; }
const MfElmtDesc& mfDescOf(const IeCallingNmb*) { return mfCgPtyNmbDesc; }
const MfElmtDesc& mfDescOf(const IeCalledNmb*) { return mfCdPtyNmbDesc; }
const MfElmtDesc& mfDescOf(const IeRedirNmb*) { return mfRedirNmbDesc; }

}  // namespace qvl
