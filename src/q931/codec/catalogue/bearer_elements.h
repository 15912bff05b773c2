// Where the elements that describe a bearer are allowed, and how long they may be.
#pragma once

#include "q931/codec/catalogue/bearer_tokens.h"
#include "qvl_isdn/element_values.h"

namespace qvl::catalogue {

inline constexpr auto kBearCapElement =
    element<IeBearCap>(QVL_IE_BEARER_CAPABILITY, IeElmtIdx{11}, kBearCapTokens);
inline constexpr auto kBearCapInSetup =
    kBearCapElement.length(2, 13)
        .usually(kMandatory | kBothWays | kAnyClass)
        .in({2, 8, 14, 18}, kMandatory | kBothWays | kCircuit | kPacket)
        .in({5, 6, 19}, kMandatory | kBothWays | kCircuit);
inline constexpr auto kBearCap = kBearCapElement.length(2, 13)
                                     .usually(kBothWays | kAnyClass)
                                     .in({2, 8}, kBothWays | kCircuit | kPacket)
                                     .in({5, 6}, kBothWays | kCircuit)
                                     .notIn({14, 18, 19});
inline constexpr auto kBearCapInNotify = kBearCapElement.length(2, 13)
                                             .usually(kBothWays | kAnyClass)
                                             .in({2, 8}, kBothWays | kCircuit | kPacket)
                                             .in({5}, kBothWays | kCircuit)
                                             .notIn({6, 14, 18, 19});

inline constexpr auto kInfoRate =
    element<IeInfoRate>(QVL_IE_INFORMATION_RATE, IeElmtIdx{28}, kInfoRateTokens)
        .length(4, 4)
        .in({0, 1, 8, 18}, kToUser | kPacket)
        .in({3, 4}, kBothWays | kPacket);

inline constexpr auto kTransitDly =
    element<IeTransitDly>(QVL_IE_TRANSIT_DELAY, IeElmtIdx{29}, kTransitDlyTokens)
        .length(9, 9)
        .in({0, 1, 8, 18}, kToUser | kPacket)
        .in({3, 4}, kBothWays | kPacket);

inline constexpr auto kTransitDlySel =
    element<IeTransitDlySel>(QVL_IE_TRANSIT_DELAY_SELECTION, IeElmtIdx{30}, kTransitDlySelTokens)
        .length(3, 3)
        .in({0, 1, 8, 18}, kToUser | kPacket)
        .in({3, 4}, kBothWays | kPacket);

inline constexpr auto kPktBinParm =
    element<IePktBinParm>(QVL_IE_PACKET_BINARY_PARAMETERS, IeElmtIdx{31}, kPktBinParmTokens)
        .length(1, 1)
        .in({0, 1, 8, 18}, kToUser | kPacket)
        .in({3, 4}, kBothWays | kPacket);

inline constexpr auto kPktWinSize =
    element<IePktWinSize>(QVL_IE_PACKET_WINDOW_SIZE, IeElmtIdx{32}, kPktWinSizeTokens)
        .length(1, 2)
        .in({0, 1, 8, 18}, kToUser | kPacket)
        .in({3, 4}, kBothWays | kPacket);

inline constexpr auto kPktSize =
    element<IePktSize>(QVL_IE_PACKET_SIZE, IeElmtIdx{33}, kPktSizeTokens)
        .length(1, 2)
        .in({0, 1, 8, 18}, kToUser | kPacket)
        .in({3, 4}, kBothWays | kPacket);

inline constexpr auto kLlcElement =
    element<IeLlc>(QVL_IE_LOW_LAYER_COMPATIBILITY, IeElmtIdx{43}, kLlcTokens);
inline constexpr auto kLlcInConnect =
    kLlcElement.length(1, 16).in({0, 1, 8, 14, 19}, kBothWays | kCircuit);
inline constexpr auto kLlcInSetup = kLlcElement.length(1, 16)
                                        .usually(kBothWays | kCircuit)
                                        .in({0, 1}, kBothWays | kCircuit | kThirdClass)
                                        .in({2, 14}, kBothWays | kCircuit | kPacket)
                                        .in({3, 4}, kBothWays | kAnyClass)
                                        .notIn({6});

inline constexpr auto kHlc =
    element<IeHlc>(QVL_IE_HIGH_LAYER_COMPATIBILITY, IeElmtIdx{44}, kHlcTokens)
        .length(2, 5)
        .usually(kBothWays | kCircuit)
        .in({0, 1, 3, 4}, kBothWays | kCircuit | kThirdClass)
        .notIn({2, 6});

}  // namespace qvl::catalogue
