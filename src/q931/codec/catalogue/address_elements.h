// Where numbers, subaddresses and network identifications are allowed, and how long they may be.
#pragma once

#include "q931/codec/catalogue/address_tokens.h"
#include "qvl_isdn/element_values.h"

namespace qvl::catalogue {

inline constexpr auto kConnNmb0CElement =
    element<IeConnNmb>(QVL_IE_CONNECTED_NUMBER_0C, IeElmtIdx{13}, kConnNmbTokens);
inline constexpr auto kConnNmb0C =
    kConnNmb0CElement.length(2, 22).in({3, 4}, kBothWays | kCircuit).in({5}, kToUser | kCircuit);
inline constexpr auto kConnNmb0CInNotify = kConnNmb0CElement.length(2, 22)
                                               .in({0, 5}, kToUser | kCircuit)
                                               .in({6}, kBothWays | kCircuit)
                                               .in({19}, kNeverAllowed);

inline constexpr auto kNetFac =
    element<IeNetFac>(QVL_IE_NETWORK_FACILITIES, IeElmtIdx{19}, kNetFacTokens)
        .length(1, 127)
        .in({0}, kBothWays | kCircuit | kThirdClass)
        .in({14}, kBothWays | kCircuit);

inline constexpr auto kNetFacExt =
    element<IeNetFacExt>(QVL_IE_NETWORK_FACILITIES, IeElmtIdx{19}, kNetFacExtTokens)
        .length(1, 127)
        .in({0, 4}, kBothWays | kAnyClass)
        .in({1, 3}, kBothWays | kCircuit | kThirdClass)
        .in({14}, kBothWays | kCircuit);

inline constexpr auto kCug = element<IeCug>(QVL_IE_CLOSED_USER_GROUP, IeElmtIdx{106}, kCugTokens)
                                 .length(1, 5)
                                 .in({0, 1, 18}, kToUser | kCircuit | kPacket);

inline constexpr auto kRevChrgInd =
    element<IeRevChrgInd>(QVL_IE_REVERSE_CHARGING, IeElmtIdx{107}, kRevChrgIndTokens)
        .length(1, 1)
        .in({0, 1, 18}, kToUser | kCircuit | kPacket);

inline constexpr auto kConnNmbElement =
    element<IeConnNmb>(QVL_IE_CONNECTED_NUMBER, IeElmtIdx{104}, kConnNmbTokens);
inline constexpr auto kConnNmbInConnect = kConnNmbElement.length(2, 22)
                                              .usually(kBothWays | kCircuit)
                                              .notIn({1, 2, 5, 8, 18})
                                              .in({14}, kBothWays | kCircuit | kPacket);
inline constexpr auto kConnNmb = kConnNmbElement.length(2, 22)
                                     .in({0}, kToNetwork | kCircuit)
                                     .in({3, 4, 6}, kBothWays | kCircuit);

inline constexpr auto kConnSubAdr =
    element<IeSubAdr>(QVL_IE_CONNECTED_SUBADDRESS, IeElmtIdx{105}, kSubAdrTokens)
        .length(2, 23)
        .usually(kBothWays | kCircuit)
        .notIn({1, 2, 5, 8, 18})
        .in({14}, kBothWays | kCircuit | kPacket);

inline constexpr auto kCallingNmbElement =
    element<IeCallingNmb>(QVL_IE_CALLING_NUMBER, IeElmtIdx{34}, kCallingNmbTokens);
inline constexpr auto mfCgPtyNmbDesc = kCallingNmbElement.length(1, 34)
                                           .usually(kBothWays | kAnyClass)
                                           .in({2, 8, 14, 18}, kBothWays | kCircuit | kPacket)
                                           .in({5, 6, 19}, kBothWays | kCircuit);
inline constexpr auto kFurtherCallingNmbInSetup =
    kCallingNmbElement.length(2, 34).in({0, 14}, kBothWays | kCircuit);
inline constexpr auto kCallingNmbInNotify = kCallingNmbElement.length(2, 34)
                                                .usually(kBothWays | kAnyClass)
                                                .in({2, 8}, kBothWays | kCircuit | kPacket)
                                                .in({5, 6}, kBothWays | kCircuit)
                                                .notIn({14, 18, 19});

inline constexpr auto kCallingSubAdr =
    element<IeSubAdr>(QVL_IE_CALLING_SUBADDRESS, IeElmtIdx{35}, kSubAdrTokens)
        .length(2, 23)
        .usually(kBothWays | kAnyClass)
        .notIn({2})
        .in({5, 6, 19}, kBothWays | kCircuit)
        .in({8, 14, 18}, kBothWays | kCircuit | kPacket);

inline constexpr auto kCalledNmbElement =
    element<IeCalledNmb>(QVL_IE_CALLED_NUMBER, IeElmtIdx{36}, kCalledNmbTokens);
inline constexpr auto kCalledNmbInCallProceeding =
    kCalledNmbElement.length(2, 33).in({0}, kBothWays | kAnyClass).in({5}, kBothWays | kCircuit);
inline constexpr auto mfCdPtyNmbDesc = kCalledNmbElement.length(1, 33)
                                           .usually(kBothWays | kAnyClass)
                                           .in({2, 8, 14, 18}, kBothWays | kCircuit | kPacket)
                                           .in({5, 6}, kBothWays | kCircuit)
                                           .in({19}, kMandatory | kBothWays | kCircuit);
inline constexpr auto kCalledNmbInInformation = kCalledNmbElement.length(2, 33)
                                                    .in({0, 1}, kBothWays | kAnyClass)
                                                    .in({5, 19}, kBothWays | kCircuit)
                                                    .in({8, 14}, kBothWays | kCircuit | kPacket);
inline constexpr auto kCalledNmbInCnStEvnt = kCalledNmbElement.length(2, 33)
                                                 .usually(kBothWays | kAnyClass)
                                                 .in({2, 8, 14}, kBothWays | kCircuit | kPacket)
                                                 .in({5, 6, 19}, kBothWays | kCircuit)
                                                 .notIn({18});

inline constexpr auto kCalledSubAdr =
    element<IeSubAdr>(QVL_IE_CALLED_SUBADDRESS, IeElmtIdx{37}, kSubAdrTokens)
        .length(2, 23)
        .usually(kBothWays | kAnyClass)
        .notIn({2})
        .in({5, 6, 19}, kBothWays | kCircuit)
        .in({8, 14, 18}, kBothWays | kCircuit | kPacket);

inline constexpr auto kOrigCalledNmb =
    element<IeOrigCalledNmb>(QVL_IE_ORIGINAL_CALLED_NUMBER, IeElmtIdx{38}, kOrigCalledNmbTokens)
        .length(2, 16)
        .in({0, 5, 6}, kBothWays | kCircuit);

inline constexpr auto kRedirNmbElement =
    element<IeRedirNmb>(QVL_IE_REDIRECTING_NUMBER, IeElmtIdx{39}, kRedirNmbTokens);
inline constexpr auto kRedirNmbInAlerting = kRedirNmbElement.length(2, 18)
                                                .in({0}, kBothWays | kCircuit | kPacket)
                                                .in({3, 4}, kBothWays | kCircuit)
                                                .in({5}, kToUser | kCircuit);
inline constexpr auto kRedirNmbInSetup = kRedirNmbElement.length(2, 18)
                                             .in({0, 14}, kBothWays | kCircuit | kPacket)
                                             .in({1}, kToUser | kPacket)
                                             .in({3, 4, 18}, kBothWays | kCircuit)
                                             .in({5}, kToUser | kCircuit);
inline constexpr auto kFurtherRedirNmbInSetup = kRedirNmbElement.length(2, 18)
                                                    .in({0}, kBothWays | kCircuit | kPacket)
                                                    .in({1}, kToUser | kPacket)
                                                    .in({18}, kBothWays | kCircuit);
inline constexpr auto mfRedirNmbDesc = kRedirNmbElement.length(2, 18)
                                           .in({0}, kBothWays | kCircuit | kPacket)
                                           .in({1, 14}, kToUser | kPacket)
                                           .in({3, 4, 18}, kBothWays | kCircuit)
                                           .in({5}, kToUser | kCircuit);

inline constexpr auto kRedirectionNmbElement =
    element<IeRedirNmb>(QVL_IE_REDIRECTION_NUMBER, IeElmtIdx{40}, kRedirNmbTokens);
inline constexpr auto kRedirectionNmbInAlerting = kRedirectionNmbElement.length(2, 22)
                                                      .in({0}, kToNetwork | kPacket)
                                                      .in({5}, kToUser | kPacket)
                                                      .in({6}, kBothWays | kCircuit);
inline constexpr auto kRedirectionNmbInNotify = kRedirectionNmbElement.length(0, 22)
                                                    .in({0}, kToNetwork | kPacket)
                                                    .in({5}, kToUser | kPacket)
                                                    .in({6}, kBothWays | kCircuit);

inline constexpr auto kTransitNetSel =
    element<IeTransitNetSel>(QVL_IE_TRANSIT_NETWORK, IeElmtIdx{41}, kTransitNetSelTokens)
        .length(2, 6)
        .usually(kToNetwork | kCircuit)
        .in({0, 1}, kToNetwork | kCircuit | kThirdClass)
        .notIn({2, 8, 19});

}  // namespace qvl::catalogue
