// The tokens of the header and of the elements about the call, its channel and its user.
#pragma once

#include "q931/codec/catalogue/notation.h"
#include "q931/codec/catalogue/values.h"
#include "q931/codec/hooks.h"
#include "q931/codec/messages.h"

namespace qvl::catalogue {

inline constexpr auto kPduHdrTokens = tokens(
    field(&PduHdr::protDisc, bits(1, 8), kProtDiscs).with(kEndsOctet, inHdrPdHook).byDefault(8),
    field(&PduHdr::callRefLen, bits(1, 8), range(0, 2)).with(kIsCount | kEndsOctet, inCrLenHook),
    string(&PduHdr::callRef, Octets132, octets(0, 2)).with(kCounted),
    field(&PduHdr::msgTypeEsc, bits(1, 8), range(0, 255))
        .with(kIfHookTakes | kEndsOctet, inEscHook)
        .withoutDefault(),
    field(&PduHdr::msgType, bits(1, 8), kNoValues).with(kIsMsgType | kEndsOctet, inMsgTypeHook));

inline constexpr auto kChgStatusTokens =
    tokens(field(&IeChgStatus::newStatus, bits(1, 3), kNewStatuses),
           field(&IeChgStatus::pref, bit(7), kStatusPreferences).with(kEndsOctet));

inline constexpr auto kCauseTokens =
    tokens(field(&IeCause::location, bits(1, 4), kLocations),
           field(&IeCause::codingStd, bits(6, 7), kCauseCodingStandards).with(kEndsOctetExt),
           field(&IeCause::recommend, bits(1, 7), kRecommendations)
               .with(kInExtension | kEndsOctet, inExtSkipHook),
           field(&IeCause::causeVal, bits(1, 7), kCauseValues)
               .with(kEndsOctet, inExtSkipHook)
               .withoutDefault(),
           string(&IeCause::dgnVal, Octets132, octets(0, 28)).with(kTakesRest));

inline constexpr auto kCallIdTokens =
    tokens(string(&IeCallId::callId, Ia5Text22, octets(1, 8)).with(kTakesRest));

inline constexpr auto kCallStateTokens =
    tokens(field(&IeCallState::callState, bits(1, 6), kCallStates),
           field(&IeCallState::codingStd, bits(7, 8), kCodingStandards).with(kEndsOctet));

inline constexpr auto kChnlIdTokens = tokens(
    field(&IeChnlId::infoChanSel, bits(1, 2), kChannelSelections),
    field(&IeChnlId::dChanInd, bit(3), kAnyBit), field(&IeChnlId::prefExc, bit(4), kAnyBit),
    field(&IeChnlId::intType, bit(6), kInterfaceTypes).with(kRemembered),
    field(&IeChnlId::intIdentPres, bit(7), kAnyBit).with(kRemembered | kEndsOctet),
    integer(&IeChnlId::intIdent, Word, octets(1, 2), range(0, 0x7FFF))
        .ifRemembered(0)
        .with(kHookShapes | kEndsOctetExt, inIntIdHook),
    field(&IeChnlId::chanType, bits(1, 4), kChannelTypes).with(inChnlTypeHook).byDefault(3),
    field(&IeChnlId::nmbMap, bit(5), kChannelListForms).with(kRemembered, inNmbMapHook),
    field(&IeChnlId::codingStd, bits(6, 7), kCodingStandards).ifRemembered(2).with(kEndsOctet),
    string(&IeChnlId::chanNmbSlotMap, Octets32, octets(1, 34))
        .with(kTakesRest | kEndsAtBit8 | kHookShapes, inSlotMapHook));

inline constexpr auto kProgIndTokens =
    tokens(field(&IeProgInd::location, bits(1, 4), kLocations),
           field(&IeProgInd::codingStd, bits(6, 7), kProgressCodingStandards)
               .with(kEndsOctet, inExtSkipHook),
           field(&IeProgInd::progDesc, bits(1, 7), kProgressDescriptions)
               .with(kEndsOctet, inPrgDscHook)
               .byDefault(1));

inline constexpr auto kCs0Id24Tokens =
    tokens(field(&IeCs0Id24::value, bits(1, 6), kCs0Id24Values),
           field(&IeCs0Id24::codingStd, bits(7, 8), kCs0Id24CodingStandards).with(kEndsOctet));

inline constexpr auto kNotifIndTokens = tokens(
    field(&IeNotifInd::notifDesc, bits(1, 7), kNotifications).with(kEndsOctet, inExtSkipHook),
    string(&IeNotifInd::notifInfo, Octets255, octets(0, 255)));

inline constexpr auto kDisplayTokens =
    tokens(string(&IeDisplay::dispInfo, Ia5Text132, octets(1, 34)).with(kTakesRest));

inline constexpr auto kDisplayExtTokens =
    tokens(field(&IeDisplayExt::dispType, bits(1, 4), kVariant6OneToThree),
           field(&IeDisplayExt::assocInfo, bits(5, 7), kAssociatedInformation).with(kEndsOctet),
           string(&IeDisplayExt::dispInfo, Ia5Text132, octets(1, 34)).with(kTakesRest));

inline constexpr auto kDateTimeTokens =
    tokens(field(&IeDateTime::year, bits(1, 8), range(0, 255)).with(kEndsOctet),
           field(&IeDateTime::month, bits(1, 8), range(0, 255)).with(kEndsOctet),
           field(&IeDateTime::day, bits(1, 8), range(0, 255)).with(kEndsOctet),
           field(&IeDateTime::hour, bits(1, 8), range(0, 255)).with(kEndsOctet),
           field(&IeDateTime::minute, bits(1, 8), range(0, 255)).with(kEndsOctet),
           field(&IeDateTime::second, bits(1, 8), range(0, 255)).with(kEndsOctet));

inline constexpr auto kKeypadTokens =
    tokens(string(&IeKeypad::keypadInfo, Ia5Text132, octets(1, 34)).with(kTakesRest));

inline constexpr auto kCongLevelTokens =
    tokens(field(&IeCongLevel::congLevel, bits(1, 4), kCongestionLevels).with(kEndsOctet));

inline constexpr auto kInfoReqTokens = tokens(
    field(&IeInfoReq::infoType, bits(1, 6), kCommonTwoBits),
    field(&IeInfoReq::infoReqInd, bit(7), kCommonBit).with(kEndsOctetExt),
    field(&IeInfoReq::infoSpec, bits(1, 7), kInformationSpecifics).with(kInExtension | kEndsOctet));

inline constexpr auto kSignalTokens =
    tokens(field(&IeSignal::sigVal, bits(1, 8), kSignals).with(kEndsOctet));

inline constexpr auto kSwitchhookTokens =
    tokens(field(&IeSwitchhook::hookVal, bits(1, 8), kCommonBit).maskedBy(0x01).with(kEndsOctet));

inline constexpr auto kFeatActTokens =
    tokens(field(&IeFeatAct::featIdNmb, bits(1, 7), range(1, 64)).with(kEndsOctetExt),
           field(&IeFeatAct::featIdExt, bits(1, 7), range(0, 64)).with(kInExtension | kEndsOctet));

inline constexpr auto kFeatIndTokens =
    tokens(field(&IeFeatInd::featIdNmb, bits(1, 7), range(1, 64)).with(kEndsOctetExt),
           field(&IeFeatInd::featIdExt, bits(1, 7), range(0, 64)).with(kInExtension | kEndsOctet),
           field(&IeFeatInd::statusInd, bits(1, 4), kCommonTwoBits).with(kEndsOctet));

inline constexpr auto kSpidTokens =
    tokens(string(&IeSpid::spid, Ia5Text132, octets(1, 20)).with(kTakesRest));

inline constexpr auto kEndPointIdTokens =
    tokens(field(&IeEndPointId::usid, bits(1, 7), range(0, 127)).with(kEndsOctet),
           field(&IeEndPointId::tid, bits(1, 6), range(0, 63)),
           field(&IeEndPointId::interp, bit(7), kCommonBit).with(kEndsOctet));

inline constexpr auto kRepIndTokens =
    tokens(field(&IeRepInd::repInd, bits(1, 4), range(1, 4)).with(kEndsOctet));

inline constexpr auto kRestartIndTokens =
    tokens(field(&IeRestartInd::rstClass, bits(1, 3), kRestartClasses).with(kEndsOctet));

inline constexpr auto kUserUserTokens = tokens(
    field(&IeUserUser::protDisc, bits(1, 8), kUserProtocols).with(kEndsOctet).byDefaultIn({2}, 3),
    string(&IeUserUser::usrInfo, Octets132, octets(0, 251)).with(kTakesRest));

inline constexpr auto kUserUserLongTokens =
    tokens(field(&IeUserUserLong::protDisc, bits(1, 8), kUserProtocols)
               .with(kEndsOctet)
               .byDefaultIn({2}, 3),
           string(&IeUserUserLong::usrInfo, Octets255, octets(0, 251)).with(kTakesRest));

}  // namespace qvl::catalogue
