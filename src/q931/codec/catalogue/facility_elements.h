// Where Facility, the shifts and the elements of other codesets are allowed, and their lengths.
#pragma once

#include "q931/codec/catalogue/facility_tokens.h"
#include "qvl_isdn/element_values.h"

namespace qvl::catalogue {

inline constexpr auto kFacData =
    element<IeFacData>(0x00, IeElmtIdx{118}, kFacDataTokens).length(4, 24);

inline constexpr auto kFacMode = element<IeFacMode>(0x01, IeElmtIdx{119}, kFacModeTokens)
                                     .length(3, 3)
                                     .in({19}, kMandatory | kBothWays | kCircuit);

inline constexpr auto kFacilityExtElement =
    element<IeFacilityExt>(QVL_IE_FACILITY, IeElmtIdx{17}, kFacilityExtTokens);
inline constexpr auto kFacilityExtInAlerting =
    kFacilityExtElement.length(4, 130).in({0, 1, 8}, kBothWays | kCircuit);
inline constexpr auto kFacilityExt =
    kFacilityExtElement.length(4, 130).in({0, 1, 8, 18}, kBothWays | kCircuit);
inline constexpr auto kFacilityExtInProgress =
    kFacilityExtElement.length(4, 130).in({0, 5}, kToUser | kCircuit);
inline constexpr auto kFacilityExtInSetup =
    kFacilityExtElement.length(4, 130).in({0, 1}, kBothWays | kCircuit).in({5}, kToUser | kCircuit);
inline constexpr auto kFacilityExtInReleaseComplete = kFacilityExtElement.length(4, 130)
                                                          .in({0, 1, 14}, kBothWays | kCircuit)
                                                          .in({5, 6}, kToUser | kCircuit);

inline constexpr auto kFacilityStr =
    element<IeFacilityStr>(QVL_IE_FACILITY, IeElmtIdx{17}, kFacilityStrTokens)
        .length(1, 240)
        .usually(kBothWays | kCircuit)
        .notIn({1, 2, 5, 8, 19});

inline constexpr auto kFacilityElement =
    element<IeFacility>(QVL_IE_FACILITY, IeElmtIdx{17}, kFacilityTokens);
inline constexpr auto mfFacDesc =
    kFacilityElement.length(1, 133).in({0}, kToNetwork | kCircuit).in({19}, kBothWays | kCircuit);
inline constexpr auto kFacilityInFacility = kFacilityElement.length(1, 20)
                                                .in({0}, kToNetwork | kCircuit)
                                                .in({19}, kMandatory | kBothWays | kCircuit);

inline constexpr auto kFacilityShort =
    element<IeFacilityShort>(QVL_IE_FACILITY, IeElmtIdx{17}, kFacilityShortTokens)
        .length(1, 31)
        .in({0}, kToNetwork | kCircuit);

inline constexpr auto kCs5Id1D =
    element<IeCs5Id1D>(inCodeset(5, 0x1D), IeElmtIdx{99}, kCs5Id1DTokens)
        .length(1, 3)
        .in({0, 18}, kToNetwork | kCircuit);

inline constexpr auto kCs5Id31 =
    element<IeCs5Id31>(inCodeset(5, 0x31), IeElmtIdx{108}, kCs5Id31Tokens)
        .length(1, 1)
        .usually(kBothWays | kCircuit)
        .notIn({1, 2, 5, 8, 18})
        .in({14}, kBothWays | kCircuit | kPacket);

inline constexpr auto kCs5Id32 =
    element<IeCs5Id32>(inCodeset(5, 0x32), IeElmtIdx{109}, kCs5Id32Tokens)
        .length(1, 1)
        .usually(kBothWays | kCircuit)
        .notIn({1, 2, 5, 8, 18})
        .in({14}, kBothWays | kCircuit | kPacket);

inline constexpr auto kCs6Id01 =
    element<IeCs6Id01>(inCodeset(6, 0x01), IeElmtIdx{1}, kCs6Id01Tokens)
        .length(2, 11)
        .in({0}, kToNetwork | kCircuit | kPacket)
        .in({8}, kToUser | kCircuit | kPacket);

inline constexpr auto kFacCs6Id01 =
    element<IeFacCs6Id01>(inCodeset(6, 0x01), IeElmtIdx{112}, kFacCs6Id01Tokens)
        .length(1, 17)
        .in({0}, kBothWays | kCircuit)
        .in({6}, kMandatory | kBothWays | kCircuit);

inline constexpr auto kFacCs6Id02 =
    element<IeFacCs6Id02>(inCodeset(6, 0x02), IeElmtIdx{111}, kFacCs6Id02Tokens)
        .length(1, 17)
        .in({0}, kBothWays | kCircuit)
        .in({6}, kMandatory | kBothWays | kCircuit);

inline constexpr auto kCs6Id03 =
    element<IeCs6Id03>(inCodeset(6, 0x03), IeElmtIdx{115}, kCs6Id03Tokens)
        .length(1, 7)
        .in({0, 8}, kBothWays | kCircuit | kPacket);

inline constexpr auto kFacCs6Id09 =
    element<IeFacCs6Id09>(inCodeset(6, 0x09), IeElmtIdx{114}, kFacCs6Id09Tokens)
        .length(1, 3)
        .in({0, 6}, kBothWays | kCircuit);

inline constexpr auto kFacCs6Id0A =
    element<IeFacCs6Id0A>(inCodeset(6, 0x0A), IeElmtIdx{113}, kFacCs6Id0ATokens)
        .length(1, 3)
        .in({0, 6}, kBothWays | kCircuit);

inline constexpr auto kFacCs6Id1C =
    element<IeFacCs6Id1C>(inCodeset(6, 0x1C), IeElmtIdx{116}, kFacCs6Id1CTokens)
        .length(1, 255)
        .in({0, 6}, kBothWays | kCircuit);

inline constexpr auto kCs6Id7A =
    element<IeCs6Id7A>(inCodeset(6, 0x7A), IeElmtIdx{85}, kCs6Id7ATokens)
        .length(4, 36)
        .in({0, 2}, kMandatory | kBothWays | kAnyClass);

inline constexpr auto kAnyShift =
    element<IeShift>(WithValue, QVL_IE_SHIFT, IeElmtIdx{53}, kShiftTokens)
        .usually(kBothWays | kCircuit)
        .notIn({1, 2, 5, 8, 18})
        .in({14}, kBothWays | kCircuit | kPacket);

inline constexpr auto kShiftCs5Element =
    element<IeShift>(WithValue, QVL_IE_SHIFT | 5, IeElmtIdx{53}, kShiftTokens);
inline constexpr auto kShiftCs5InSetup =
    kShiftCs5Element.usually(kNeverAllowed).in({0}, kBothWays | kCircuit | kThirdClass).notIn({1});
inline constexpr auto kSecondShiftCs5InSetup = kShiftCs5Element.in({0, 18}, kToNetwork | kCircuit);

inline constexpr auto kShiftCs6Element =
    element<IeShift>(WithValue, QVL_IE_SHIFT | 6, IeElmtIdx{54}, kShiftTokens);
inline constexpr auto kShiftCs6 =
    kShiftCs6Element.in({0, 2, 3, 4}, kBothWays | kCircuit | kThirdClass);
inline constexpr auto kShiftCs6InSetup = kShiftCs6Element.in({0, 5, 6}, kBothWays | kCircuit);
inline constexpr auto kSecondShiftCs6InSetup =
    kShiftCs6Element.in({0, 1, 18}, kToUser | kCircuit | kPacket);
inline constexpr auto kShiftCs6InResumeReject =
    kShiftCs6Element.in({0, 8}, kBothWays | kCircuit | kPacket);

inline constexpr auto kShiftCs7 =
    element<IeShift>(WithValue, QVL_IE_SHIFT | 7, IeElmtIdx{55}, kShiftTokens)
        .in({0, 5, 6}, kBothWays | kCircuit);

inline constexpr auto kAnyIeElement = element<IeAnyIe>(Rest, 0, IeElmtIdx{0}, kAnyIeTokens);
inline constexpr auto kAnyIe =
    kAnyIeElement.length(0, 132).in({0, 2, 3, 4}, kBothWays | kCircuit | kThirdClass);
inline constexpr auto kAnyIeInSetup =
    kAnyIeElement.length(0, 132).in({0, 5, 6}, kBothWays | kCircuit);
inline constexpr auto kSecondAnyIeInSetup =
    kAnyIeElement.length(0, 132).in({0, 1, 18}, kToUser | kCircuit | kPacket);

}  // namespace qvl::catalogue
