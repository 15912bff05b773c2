// Where the elements about the call and its channel are allowed, and how long they may be.
#pragma once

#include "q931/codec/catalogue/call_tokens.h"
#include "qvl_isdn/element_values.h"

namespace qvl::catalogue {

inline constexpr auto kChgStatus =
    element<IeChgStatus>(QVL_IE_CHANGE_STATUS, IeElmtIdx{51}, kChgStatusTokens)
        .length(1, 1)
        .in({3, 4}, kMandatory | kBothWays | kAnyClass)
        .in({6}, kMandatory | kBothWays | kCircuit)
        .in({18}, kMandatory | kBothWays | kCircuit | kPacket);

inline constexpr auto kCauseElement = element<IeCause>(QVL_IE_CAUSE, IeElmtIdx{12}, kCauseTokens);
inline constexpr auto kCauseInProgress = kCauseElement.length(2, 7)
                                             .usually(kBothWays | kAnyClass)
                                             .in({2, 8, 14}, kBothWays | kCircuit | kPacket)
                                             .in({5, 6, 18, 19}, kBothWays | kCircuit);
inline constexpr auto kFurtherCauseInProgress = kCauseElement.length(2, 7)
                                                    .usually(kBothWays | kAnyClass)
                                                    .in({2, 8, 14}, kBothWays | kCircuit | kPacket)
                                                    .in({5, 6, 19}, kBothWays | kCircuit)
                                                    .notIn({18});
inline constexpr auto kCauseInResumeReject =
    kCauseElement.length(2, 7).in({0, 1, 8, 14}, kMandatory | kToUser | kCircuit);
inline constexpr auto kFurtherCauseInResumeReject =
    kCauseElement.length(2, 7)
        .in({0, 1}, kToUser | kCircuit | kThirdClass)
        .in({8}, kToUser | kCircuit | kPacket)
        .in({14}, kToUser | kCircuit);
inline constexpr auto kCauseInDisconnect =
    kCauseElement.length(2, 32)
        .usually(kMandatory | kBothWays | kAnyClass)
        .in({2, 8, 14, 18}, kMandatory | kBothWays | kCircuit | kPacket)
        .in({5, 6, 19}, kMandatory | kBothWays | kCircuit);
inline constexpr auto kFurtherCauseInDisconnect =
    kCauseElement.length(2, 7)
        .usually(kBothWays | kAnyClass)
        .in({2, 8, 14, 18}, kBothWays | kCircuit | kPacket)
        .in({5, 6, 19}, kBothWays | kCircuit);
inline constexpr auto mfCauseDesc = kCauseElement.length(2, 7)
                                        .usually(kBothWays | kAnyClass)
                                        .in({2, 8, 14}, kBothWays | kCircuit | kPacket)
                                        .in({5}, kToUser | kCircuit)
                                        .in({6, 18, 19}, kBothWays | kCircuit);
inline constexpr auto kCauseInInformation = kCauseElement.length(2, 7)
                                                .in({0, 1}, kToUser | kCircuit | kThirdClass)
                                                .in({2, 5, 14}, kToUser | kCircuit);
inline constexpr auto kCauseInNotify = kCauseElement.length(2, 7).in({0, 6}, kBothWays | kCircuit);
// Either side may refuse a hold or a retrieve, and the refusal carries its reason (Q.932).
inline constexpr auto kCauseInHoldReject =
    kCauseElement.length(2, 7).usually(kMandatory | kBothWays | kCircuit);
inline constexpr auto kCauseInSsHlEvnt = kCauseElement.length(2, 7).usually(kBothWays | kCircuit);

inline constexpr auto kCallIdElement =
    element<IeCallId>(QVL_IE_CALL_IDENTITY, IeElmtIdx{14}, kCallIdTokens);
inline constexpr auto kCallIdInSetup =
    kCallIdElement.length(1, 10).in({0}, kToNetwork | kCircuit).in({2, 3, 4}, kBothWays | kCircuit);
inline constexpr auto kCallId = kCallIdElement.length(1, 10)
                                    .usually(kToNetwork | kCircuit)
                                    .in({2, 3, 4}, kBothWays | kCircuit)
                                    .notIn({5, 6, 18, 19});

inline constexpr auto kCallState =
    element<IeCallState>(QVL_IE_CALL_STATE, IeElmtIdx{15}, kCallStateTokens)
        .length(1, 1)
        .usually(kMandatory | kBothWays | kAnyClass)
        .in({2, 5, 6, 19}, kMandatory | kBothWays | kCircuit)
        .in({8, 14, 18}, kMandatory | kBothWays | kCircuit | kPacket);

inline constexpr auto kChnlIdElement =
    element<IeChnlId>(QVL_IE_CHANNEL_ID, IeElmtIdx{16}, kChnlIdTokens);
// The network's first answer to a SETUP names the channel it chose (Q.931 5.1.2), so ALERTING and
// CONNECT carry it toward the user as well.
inline constexpr auto mfChnlIdDesc = kChnlIdElement.length(1, 7)
                                         .usually(kBothWays | kAnyClass)
                                         .in({2, 8, 14, 18}, kBothWays | kCircuit | kPacket)
                                         .in({5, 6, 19}, kBothWays | kCircuit);
inline constexpr auto kChnlIdInCallProceeding = kChnlIdElement.length(1, 7)
                                                    .usually(kBothWays | kCircuit | kPacket)
                                                    .in({0, 1}, kBothWays | kAnyClass)
                                                    .in({3, 4}, kMandatory | kBothWays | kAnyClass)
                                                    .in({5, 19}, kBothWays | kCircuit)
                                                    .in({6}, kMandatory | kBothWays | kCircuit);
inline constexpr auto kChnlIdInConnectAck = kChnlIdElement.length(1, 7)
                                                .usually(kBothWays | kAnyClass)
                                                .in({1}, kBothWays | kCircuit)
                                                .in({2, 8}, kBothWays | kCircuit | kPacket)
                                                .in({5, 14}, kToUser | kCircuit)
                                                .notIn({6, 18, 19});
inline constexpr auto kChnlIdInProgress =
    kChnlIdElement.length(1, 7).in({0, 3, 4}, kToNetwork | kCircuit);
inline constexpr auto kChnlIdInSetup = kChnlIdElement.length(1, 7)
                                           .usually(kBothWays | kAnyClass)
                                           .in({2, 18}, kMandatory | kBothWays | kCircuit | kPacket)
                                           .in({3}, kMandatory | kBothWays | kAnyClass)
                                           .in({5}, kBothWays | kCircuit)
                                           .in({6, 19}, kMandatory | kBothWays | kCircuit)
                                           .in({8, 14}, kBothWays | kCircuit | kPacket);
inline constexpr auto kChnlIdInSetupAck = kChnlIdElement.length(1, 7)
                                              .in({0, 1}, kBothWays | kAnyClass)
                                              .in({2}, kMandatory | kToUser | kCircuit)
                                              .in({5}, kToUser | kCircuit)
                                              .in({8, 14}, kBothWays | kCircuit | kPacket)
                                              .in({19}, kMandatory | kBothWays | kCircuit);
inline constexpr auto kChnlIdInResumeAck =
    kChnlIdElement.length(1, 7)
        .in({0, 1, 8, 14}, kMandatory | kToUser | kCircuit)
        .in({3, 4}, kMandatory | kToUser | kCircuit | kPacket);
inline constexpr auto kChnlIdInInformation =
    kChnlIdElement.length(1, 7).in({0, 2}, kToUser | kCircuit);
inline constexpr auto kChnlIdInService = kChnlIdElement.length(1, 7)
                                             .usually(kMandatory | kBothWays | kCircuit | kPacket)
                                             .in({0, 1}, kMandatory | kToUser | kCircuit)
                                             .notIn({2, 14, 19})
                                             .in({8}, kBothWays | kCircuit);
inline constexpr auto kChnlIdInRestart = kChnlIdElement.length(1, 34)
                                             .usually(kBothWays | kAnyClass)
                                             .in({2, 8, 14, 18}, kBothWays | kCircuit | kPacket)
                                             .in({5, 6, 19}, kBothWays | kCircuit);
inline constexpr auto kChnlIdInRetrieve = kChnlIdElement.length(1, 7).usually(kBothWays | kCircuit);
inline constexpr auto kChnlIdInCnStEvnt = kChnlIdElement.length(1, 7)
                                              .usually(kBothWays | kAnyClass)
                                              .in({2, 8, 14, 18}, kBothWays | kCircuit | kPacket)
                                              .in({5, 6, 19}, kBothWays | kCircuit);

inline constexpr auto kProgIndElement =
    element<IeProgInd>(QVL_IE_PROGRESS_INDICATOR, IeElmtIdx{18}, kProgIndTokens);
inline constexpr auto kProgIndInAlerting = kProgIndElement.length(2, 2)
                                               .usually(kBothWays | kCircuit | kPacket)
                                               .in({2}, kToUser | kCircuit | kPacket)
                                               .in({5, 6}, kToUser | kCircuit)
                                               .in({19}, kBothWays | kCircuit);
inline constexpr auto kProgIndInCallProceeding =
    kProgIndElement.length(2, 2)
        .in({0, 1, 8, 14}, kBothWays | kCircuit | kPacket)
        .in({5}, kToUser | kCircuit);
inline constexpr auto kProgIndInConnect = kProgIndElement.length(2, 2)
                                              .usually(kBothWays | kCircuit | kPacket)
                                              .in({2}, kToUser | kCircuit | kPacket)
                                              .in({5}, kToUser | kCircuit)
                                              .notIn({6})
                                              .in({19}, kBothWays | kCircuit);
inline constexpr auto kProgIndInProgress = kProgIndElement.length(2, 3)
                                               .usually(kMandatory | kBothWays | kCircuit | kPacket)
                                               .in({2, 5}, kMandatory | kToUser | kCircuit)
                                               .in({6, 18, 19}, kMandatory | kBothWays | kCircuit);
inline constexpr auto kProgInd = kProgIndElement.length(2, 3)
                                     .usually(kBothWays | kCircuit | kPacket)
                                     .in({2}, kToUser | kCircuit | kPacket)
                                     .in({5}, kToUser | kCircuit)
                                     .in({6, 18, 19}, kBothWays | kCircuit);
inline constexpr auto kProgIndInSetupAck = kProgIndElement.length(2, 3)
                                               .usually(kBothWays | kCircuit | kPacket)
                                               .in({2}, kToUser | kCircuit | kPacket)
                                               .in({5}, kToUser | kCircuit)
                                               .in({6, 19}, kBothWays | kCircuit);
inline constexpr auto kProgIndInDisconnect = kProgIndElement.length(2, 2)
                                                 .usually(kBothWays | kCircuit | kPacket)
                                                 .in({1, 14}, kBothWays | kCircuit)
                                                 .in({2}, kToUser | kCircuit | kPacket)
                                                 .in({5}, kToUser | kCircuit)
                                                 .notIn({6, 18, 19});
inline constexpr auto kProgIndInNotify = kProgIndElement.length(2, 2)
                                             .in({0}, kBothWays | kCircuit | kPacket)
                                             .in({6}, kBothWays | kCircuit);

inline constexpr auto kRestartInd =
    element<IeRestartInd>(QVL_IE_RESTART_INDICATOR, IeElmtIdx{42}, kRestartIndTokens)
        .length(1, 1)
        .usually(kMandatory | kBothWays | kAnyClass)
        .in({2, 8, 14, 18}, kMandatory | kBothWays | kCircuit | kPacket)
        .in({5, 6, 19}, kMandatory | kBothWays | kCircuit);

inline constexpr auto kRepInd =
    element<IeRepInd>(WithValue, QVL_IE_REPEAT_INDICATOR, IeElmtIdx{9}, kRepIndTokens)
        .in({0}, kBothWays | kAnyClass)
        .in({1}, kBothWays | kCircuit);

inline constexpr auto kSndCmplt = element<IeSndCmplt>(Bare, QVL_IE_SENDING_COMPLETE, IeElmtIdx{7})
                                      .in({0, 1, 2, 18}, kBothWays | kCircuit | kThirdClass)
                                      .in({14, 19}, kBothWays | kCircuit);

}  // namespace qvl::catalogue
