// Where the elements for and from the user are allowed, and how long they may be.
#pragma once

#include "q931/codec/catalogue/call_tokens.h"
#include "qvl_isdn/element_values.h"

namespace qvl::catalogue {

inline constexpr auto kCs0Id24 =
    element<IeCs0Id24>(QVL_IE_NATIONAL_24, IeElmtIdx{52}, kCs0Id24Tokens)
        .length(1, 1)
        .in({0, 3}, kToNetwork | kCircuit | kPacket)
        .in({2}, kToNetwork | kCircuit);

inline constexpr auto kNotifIndElement =
    element<IeNotifInd>(QVL_IE_NOTIFICATION, IeElmtIdx{20}, kNotifIndTokens);
inline constexpr auto kNotifIndInAlerting =
    kNotifIndElement.length(1, 255).in({0, 19}, kBothWays | kCircuit).in({5}, kToUser | kCircuit);
inline constexpr auto kNotifIndInCallProceeding =
    kNotifIndElement.length(1, 3).in({0}, kBothWays | kCircuit).in({5}, kToUser | kCircuit);
inline constexpr auto mfNotifIndDesc = kNotifIndElement.length(1, 255)
                                           .usually(kMandatory | kBothWays | kCircuit)
                                           .notIn({2, 3, 4, 18})
                                           .in({5}, kMandatory | kToUser | kCircuit);
inline constexpr auto kFurtherNotifIndInNotify =
    kNotifIndElement.length(1, 135).in({0}, kToNetwork | kCircuit).in({19}, kBothWays | kCircuit);
inline constexpr auto kFurtherNotifIndInRetrieveAck =
    kNotifIndElement.length(1, 3).in({0, 5}, kToUser | kCircuit);
inline constexpr auto kNotifIndInCnStEvnt = kNotifIndElement.length(1, 255)
                                                .usually(kBothWays | kCircuit)
                                                .notIn({2, 3, 4, 18})
                                                .in({5, 6}, kToUser | kCircuit);

inline constexpr auto kDisplayElement =
    element<IeDisplay>(QVL_IE_DISPLAY, IeElmtIdx{21}, kDisplayTokens);
inline constexpr auto kDisplayInAlerting =
    kDisplayElement.length(0, 34).in({0, 1, 8, 14}, kToUser | kCircuit);
inline constexpr auto mfDisplayDesc = kDisplayElement.length(0, 34)
                                          .in({0, 1, 14}, kToUser | kCircuit | kPacket)
                                          .in({8}, kToUser | kCircuit);
inline constexpr auto kDisplayInProgress =
    kDisplayElement.length(0, 34).in({0, 1, 5, 8, 14}, kToUser | kCircuit);
inline constexpr auto kDisplayInSetup = kDisplayElement.length(0, 34)
                                            .in({0, 1, 14}, kToUser | kCircuit | kPacket)
                                            .in({5, 8}, kToUser | kCircuit)
                                            .in({18}, kBothWays | kCircuit);
inline constexpr auto kDisplayInInformation =
    kDisplayElement.length(0, 34).usually(kToUser | kCircuit).notIn({2, 3, 4, 18, 19});
inline constexpr auto kDisplayInRestart = kDisplayElement.length(0, 34)
                                              .in({0, 5, 8}, kToUser | kCircuit)
                                              .in({1, 14}, kToUser | kCircuit | kPacket);

inline constexpr auto kDisplayExt =
    element<IeDisplayExt>(QVL_IE_DISPLAY, IeElmtIdx{21}, kDisplayExtTokens)
        .length(0, 34)
        .in({0}, kToNetwork | kCircuit)
        .in({5, 6}, kBothWays | kCircuit);

inline constexpr auto kDateTime =
    element<IeDateTime>(QVL_IE_DATE_TIME, IeElmtIdx{22}, kDateTimeTokens)
        .length(1, 6)
        .in({0}, kBothWays | kCircuit | kThirdClass)
        .in({14}, kToUser | kCircuit);

inline constexpr auto kKeypadElement =
    element<IeKeypad>(QVL_IE_KEYPAD, IeElmtIdx{23}, kKeypadTokens);
inline constexpr auto kKeypadInSetup = kKeypadElement.length(1, 32)
                                           .in({0, 1}, kToNetwork | kCircuit | kThirdClass)
                                           .in({2, 5, 8, 14}, kToNetwork | kCircuit);
inline constexpr auto kKeypadInInformation = kKeypadElement.length(1, 32)
                                                 .in({0, 1}, kToNetwork | kCircuit | kThirdClass)
                                                 .in({2, 8, 14}, kToNetwork | kCircuit);

inline constexpr auto kInfoReqElement =
    element<IeInfoReq>(QVL_IE_INFORMATION_REQUEST, IeElmtIdx{47}, kInfoReqTokens);
inline constexpr auto kInfoReqInInformation =
    kInfoReqElement.length(1, 2).in({5}, kToUser | kCircuit).in({6}, kBothWays | kCircuit);
inline constexpr auto kInfoReqInNotify = kInfoReqElement.length(1, 2)
                                             .in({0, 1, 3, 4}, kBothWays | kAnyClass)
                                             .in({6}, kBothWays | kCircuit)
                                             .in({8}, kBothWays | kCircuit | kPacket);

inline constexpr auto kSignalElement =
    element<IeSignal>(QVL_IE_SIGNAL, IeElmtIdx{24}, kSignalTokens);
inline constexpr auto kSignalInAlerting = kSignalElement.length(1, 1)
                                              .in({0, 1, 2, 8}, kToUser | kCircuit)
                                              .in({5}, kMandatory | kToUser | kCircuit);
inline constexpr auto kSignalInCallProceeding =
    kSignalElement.length(1, 1).in({0, 2, 5}, kToUser | kCircuit);
inline constexpr auto kSignalInConnect = kSignalElement.length(1, 1)
                                             .in({0, 1, 8}, kToUser | kCircuit)
                                             .in({5}, kMandatory | kToUser | kCircuit);
inline constexpr auto kSignal = kSignalElement.length(1, 1).in({0, 1, 2, 5, 8}, kToUser | kCircuit);
inline constexpr auto kSignalInHoldAck = kSignalElement.length(1, 1).in({0, 5}, kToUser | kCircuit);

inline constexpr auto kSwitchhookElement =
    element<IeSwitchhook>(QVL_IE_SWITCHHOOK, IeElmtIdx{25}, kSwitchhookTokens);
inline constexpr auto kSwitchhook =
    kSwitchhookElement.length(1, 1).in({0, 1, 2}, kToNetwork | kCircuit);
inline constexpr auto kSwitchhookInDisconnect =
    kSwitchhookElement.length(1, 1).in({0, 2}, kToNetwork | kCircuit);
inline constexpr auto kSwitchhookInCnStEvnt =
    kSwitchhookElement.length(1, 1).usually(kNonLocking).in({0, 1, 2, 3, 4}, kToNetwork | kCircuit);

inline constexpr auto kFeatAct =
    element<IeFeatAct>(QVL_IE_FEATURE_ACTIVATION, IeElmtIdx{26}, kFeatActTokens)
        .length(1, 2)
        .in({0, 1, 5, 8}, kToNetwork | kCircuit);

inline constexpr auto kFeatInd =
    element<IeFeatInd>(QVL_IE_FEATURE_INDICATION, IeElmtIdx{27}, kFeatIndTokens)
        .length(1, 3)
        .in({0, 1, 5, 8}, kToUser | kCircuit);

inline constexpr auto kSpid = element<IeSpid>(QVL_IE_SPID, IeElmtIdx{48}, kSpidTokens)
                                  .length(1, 20)
                                  .in({0, 5}, kToNetwork | kCircuit);

inline constexpr auto kEndPointId =
    element<IeEndPointId>(QVL_IE_ENDPOINT_ID, IeElmtIdx{49}, kEndPointIdTokens)
        .length(1, 2)
        .in({0, 5}, kToUser | kCircuit);

inline constexpr auto kUserUserElement =
    element<IeUserUser>(QVL_IE_USER_USER, IeElmtIdx{45}, kUserUserTokens);
inline constexpr auto kUserUser = kUserUserElement.length(1, 129)
                                      .in({0, 1, 4}, kBothWays | kAnyClass)
                                      .in({3}, kBothWays | kCircuit | kThirdClass)
                                      .in({8}, kBothWays | kCircuit | kPacket)
                                      .in({14}, kBothWays | kCircuit);
inline constexpr auto kUserUserInConnectAck = kUserUserElement.length(1, 129)
                                                  .in({0, 1}, kToUser | kAnyClass)
                                                  .in({3, 4}, kBothWays | kAnyClass)
                                                  .in({8}, kToUser | kCircuit | kPacket);
inline constexpr auto kUserUserInProgress = kUserUserElement.length(1, 129)
                                                .in({0, 1}, kToUser | kAnyClass)
                                                .in({3, 4}, kBothWays | kAnyClass)
                                                .in({8}, kToUser | kCircuit | kPacket)
                                                .in({14}, kToUser | kCircuit);

inline constexpr auto kUserUserLong =
    element<IeUserUserLong>(QVL_IE_USER_USER, IeElmtIdx{45}, kUserUserLongTokens)
        .length(1, 255)
        .in({0, 1}, kMandatory | kBothWays | kAnyClass)
        .in({3, 4}, kMandatory | kBothWays | kCircuit | kThirdClass)
        .in({8}, kMandatory | kBothWays | kCircuit | kPacket)
        .in({14}, kMandatory | kBothWays | kCircuit);

inline constexpr auto kCongLevelElement =
    element<IeCongLevel>(WithValue, QVL_IE_CONGESTION_LEVEL, IeElmtIdx{8}, kCongLevelTokens);
inline constexpr auto kCongLevelInCongestionControl =
    kCongLevelElement.in({0, 1, 3, 4}, kMandatory | kBothWays | kCircuit | kThirdClass)
        .in({2, 14}, kMandatory | kBothWays | kCircuit);
inline constexpr auto kCongLevelInStaEvnt =
    kCongLevelElement.in({0, 1, 3, 4}, kBothWays | kCircuit | kThirdClass)
        .in({2, 14}, kBothWays | kCircuit);

inline constexpr auto kMoreData = element<IeMoreData>(Bare, QVL_IE_MORE_DATA, IeElmtIdx{6})
                                      .usually(kBothWays | kCircuit | kThirdClass)
                                      .notIn({5, 6, 8, 18, 19})
                                      .in({14}, kBothWays | kCircuit);

}  // namespace qvl::catalogue
