// The tokens of Facility, and of the elements of codesets 5 and 6.
#pragma once

#include "q931/codec/catalogue/notation.h"
#include "q931/codec/catalogue/values.h"
#include "q931/codec/hooks.h"
#include "q931/codec/messages.h"

namespace qvl::catalogue {

inline constexpr auto kFacDataTokens =
    tokens(string(&IeFacData::data, Octets132, octets(1, 20)).with(kCounted));

inline constexpr auto kAnyIeTokens =
    tokens(string(&IeAnyIe::ieStr, Octets132, octets(1, 132)).with(kTakesRest));

inline constexpr auto kFacModeTokens =
    tokens(field(&IeFacMode::facMode, bits(1, 8), range(0, 3)).maskedBy(0x03));

inline constexpr auto kShiftTokens =
    tokens(field(&IeShift::codeSet, bits(1, 3), kCodesets).with(kRequired),
           field(&IeShift::nonLocking, bit(4), kShiftKinds).with(kRequired | kEndsOctet));

inline constexpr auto kFacilityExtTokens = tokens(
    field(&IeFacilityExt::protProfile, bits(1, 5), kComponentProfiles)
        .with(kEndsOctetExt)
        .byDefault(0x11),
    field(&IeFacilityExt::fld4a, bits(1, 5), kComponentKinds).byDefault(2),
    field(&IeFacilityExt::fld4b, bit(6), kCommonOnly1).byDefault(1),
    field(&IeFacilityExt::fld4c, bits(7, 8), kComponentClasses).with(kEndsOctet).byDefault(2),
    field(&IeFacilityExt::fld5a, bits(1, 7), range(0, 127)).with(kIsCount),
    field(&IeFacilityExt::fld5b, bit(8), kComponentLengthForms).with(kEndsOctet),
    string(&IeFacilityExt::facStr, Octets132, octets(1, 127)).with(kTakesRest | kCounted));

inline constexpr auto kFacilityTokens =
    tokens(field(&IeFacility::protProfile, bits(1, 5), kFacilityProfiles).with(kEndsOctetExt),
           string(&IeFacility::facStr, Octets132, octets(1, 132)));

inline constexpr auto kFacilityStrTokens =
    tokens(string(&IeFacilityStr::facStr, Octets255, octets(1, 238)).with(kTakesRest));

inline constexpr auto kFacilityShortTokens =
    tokens(field(&IeFacilityShort::protProfile, bits(1, 5), kComponentProfiles)
               .with(kEndsOctetExt)
               .byDefault(0x11),
           field(&IeFacilityShort::facVal, bits(1, 7), kShortFacilityValues)
               .with(kInExtension | kEndsOctet)
               .withoutDefault(),
           string(&IeFacilityShort::facStr, Octets22, octets(1, 22)).with(kTakesRest));

inline constexpr auto kCs5Id1DTokens =
    tokens(field(&IeCs5Id1D::fldA, bits(1, 2), kCs5Id1DFirstValues),
           field(&IeCs5Id1D::fldB, bits(3, 7), kCs5Id1DSecondValues).with(kEndsOctet));

inline constexpr auto kCs5Id31Tokens =
    tokens(field(&IeCs5Id31::value, bits(1, 5), range(0, 31)).with(kEndsOctet));

inline constexpr auto kCs5Id32Tokens =
    tokens(field(&IeCs5Id32::value, bits(1, 3), kCs5Id32Values).with(kEndsOctet));

inline constexpr auto kCs6Id01Tokens =
    tokens(field(&IeCs6Id01::value, bits(1, 4), kCs6Id01Values).with(kEndsOctet),
           string(&IeCs6Id01::text, Ia5Text132, octets(1, 11)).with(kTakesRest));

// The two parties of a FACILITY in codeset 6 have the same form.
template <typename Ie>
constexpr auto partyTokens() {
  return tokens(field(&Ie::fldA, bits(1, 3), kCs6PartyValues),
                field(&Ie::fldB, bits(4, 7), kVariant6OneToThree).with(kEndsOctetExt, inCondHook),
                integer(&Ie::value21, Triple, octets(1, 3), range(0, 0xFFFFFFFF))
                    .with(kInGroups | kIfCondition),
                field(&Ie::oct8Val, bits(1, 8), range(0, 255)).with(kIsCount | kEndsOctet),
                string(&Ie::digits, Octets132, octets(1, 20)).with(kCounted));
}

inline constexpr auto kFacCs6Id01Tokens = tokens(partyTokens<IeFacCs6Id01>());

inline constexpr auto kFacCs6Id02Tokens = tokens(partyTokens<IeFacCs6Id02>());

inline constexpr auto kCs6Id03Tokens = tokens(
    field(&IeCs6Id03::infoChanSel, bits(1, 2), kChannelSelections),
    field(&IeCs6Id03::intType, bit(6), kInterfaceTypes).with(kRemembered),
    field(&IeCs6Id03::intIdentPres, bit(7), kAnyBit).with(kRemembered | kEndsOctet),
    integer(&IeCs6Id03::intIdent, Word, octets(1, 2), range(0, 0x7FFF))
        .ifRemembered(0)
        .with(kHookShapes | kEndsOctetExt, inIntIdHook),
    field(&IeCs6Id03::chanType, bits(1, 4), kCs6ChannelTypes).byDefault(3),
    field(&IeCs6Id03::nmbMap, bit(5), kCs6ChannelListForms).with(kRemembered).byDefaultIn({8}, 1),
    field(&IeCs6Id03::codingStd, bits(6, 7), kCs6CodingStandards)
        .ifRemembered(2)
        .with(kEndsOctet)
        .byDefaultIn({8}, 3),
    string(&IeCs6Id03::chanNmbSlotMap, Octets22, octets(1, 3))
        .with(kTakesRest | kEndsAtBit8, inSlotMapHook));

inline constexpr auto kFacCs6Id09Tokens =
    tokens(field(&IeFacCs6Id09::value, bit(1), kCs6Id09Values).maskedBy(0x7F).with(kEndsOctetExt));

inline constexpr auto kFacCs6Id0ATokens =
    tokens(field(&IeFacCs6Id0A::value, bit(1), kCs6Id0AValues).maskedBy(0x7F).with(kEndsOctetExt));

inline constexpr auto kFacCs6Id1CTokens = tokens(
    field(&IeFacCs6Id1C::fldA, bits(1, 7), range(0, 255)).with(kEndsOctetExt),
    field(&IeFacCs6Id1C::fldB, bits(1, 7), range(0, 127)).with(kEndsOctetExt).withoutDefault(),
    string(&IeFacCs6Id1C::facStr, Octets255, octets(1, 252)).with(kTakesRest));

inline constexpr auto kCs6Id7ATokens = tokens(
    field(&IeCs6Id7A::checkOctet, bits(1, 8), kProtDiscs).with(kEndsOctet).byDefaultIn({2}, 3),
    field(&IeCs6Id7A::secondOctet, bits(1, 7), range(0, 0)).with(kEndsOctet),
    field(&IeCs6Id7A::opClass, bits(1, 2), kMimOperationClasses),
    field(&IeCs6Id7A::msgKind, bits(5, 7), kMimKinds).with(kEndsOctet),
    field(&IeCs6Id7A::operation, bits(1, 7), kMimOperations).with(kEndsOctet),
    field(&IeCs6Id7A::paramId, bits(1, 7), kMimParameters).with(kEndsOctet),
    field(&IeCs6Id7A::paramLen, bits(1, 8), range(0, 127)).with(kIsCount | kEndsOctet),
    string(&IeCs6Id7A::paramVal, Octets22, octets(1, 32)).with(kCounted));

}  // namespace qvl::catalogue
