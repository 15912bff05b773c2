// The tokens of numbers, subaddresses and network identifications.
#pragma once

#include "q931/codec/catalogue/notation.h"
#include "q931/codec/catalogue/values.h"
#include "q931/codec/hooks.h"
#include "q931/codec/messages.h"

namespace qvl::catalogue {

inline constexpr auto kConnNmbTokens =
    tokens(field(&IeConnNmb::nmbPlanId, bits(1, 4), kNumberingPlans),
           field(&IeConnNmb::typeNmb, bits(5, 7), kNumberTypes).with(kEndsOctetExt),
           field(&IeConnNmb::screenInd, bits(1, 2), kScreeningIndicators).with(kInExtension),
           field(&IeConnNmb::presInd, bits(6, 7), kPresentationIndicators)
               .with(kInExtension | kEndsOctet, inExtSkipHook),
           string(&IeConnNmb::nmbDigits, Octets22, octets(1, 20)).with(kTakesRest));

// Octets 3 to 3.2 of Network-specific facilities.
template <typename Ie>
constexpr auto networkIdTokens() {
  return tokens(
      field(&Ie::netIdLen, bits(1, 8), range(0, 255)).with(kIsCount | kEndsOctet),
      field(&Ie::netIdPlan, bits(1, 4), kNetworkIdPlans).with(kProbed, inOctCntZero),
      field(&Ie::netIdType, bits(5, 7), kNetworkIdTypes).with(kProbed | kEndsOctetExt, inOctCntDec),
      string(&Ie::netId, Octets132, octets(1, 20)).with(kCounted));
}

inline constexpr auto kNetFacTokens =
    tokens(networkIdTokens<IeNetFac>(), string(&IeNetFac::netFacSpec, Octets132, octets(3, 13)));

inline constexpr auto kNetFacExtTokens = tokens(
    networkIdTokens<IeNetFacExt>(),
    field(&IeNetFacExt::facCode, bits(1, 5), kNetworkFacilityCodes).with(inClass3Hook),
    field(&IeNetFacExt::servFeat, bit(6), kCommonBit),
    field(&IeNetFacExt::paramBin, bit(7), kCommonOnly1).with(kEndsOctetExt),
    string(&IeNetFacExt::facParams, Octets132, octets(1, 255)).with(kInExtension | kTakesRest));

inline constexpr auto kCugTokens =
    tokens(field(&IeCug::cugInd, bits(1, 3), kCugIndications).with(kEndsOctet),
           string(&IeCug::cugIntrlkCode, Ia5Text22, octets(1, 5)).with(kTakesRest));

inline constexpr auto kRevChrgIndTokens =
    tokens(field(&IeRevChrgInd::revChrgInd, bits(1, 3), range(1, 1)).with(kEndsOctet));

inline constexpr auto kSubAdrTokens = tokens(
    field(&IeSubAdr::oddEvenInd, bit(4), kAnyBit),
    field(&IeSubAdr::typeSubAdr, bits(5, 7), kSubaddressTypes).with(kEndsOctet, inExtSkipHook),
    string(&IeSubAdr::subAdrInfo, Octets22, octets(1, 22)).with(kTakesRest));

inline constexpr auto kCallingNmbTokens =
    tokens(field(&IeCallingNmb::nmbPlanId, bits(1, 4), kCallingNumberingPlans),
           field(&IeCallingNmb::typeNmb, bits(5, 7), kNumberTypes).with(kEndsOctetExt),
           field(&IeCallingNmb::screenInd, bits(1, 2), kScreeningIndicators).with(kInExtension),
           field(&IeCallingNmb::presInd, bits(6, 7), kPresentationIndicators)
               .with(kInExtension | kEndsOctet, inExtSkipHook),
           string(&IeCallingNmb::nmbDigits, Octets32, octets(1, 32)).with(kTakesRest));

inline constexpr auto kCalledNmbTokens = tokens(
    field(&IeCalledNmb::nmbPlanId, bits(1, 4), kNumberingPlans),
    field(&IeCalledNmb::typeNmb, bits(5, 7), kCalledNumberTypes).with(kEndsOctet, inExtSkipHook),
    string(&IeCalledNmb::nmbDigits, Octets32, octets(1, 32)).with(kTakesRest));

inline constexpr auto kOrigCalledNmbTokens =
    tokens(field(&IeOrigCalledNmb::nmbPlanId, bits(1, 4), kNumberingPlans),
           field(&IeOrigCalledNmb::typeNmb, bits(5, 7), kNumberTypes).with(kEndsOctetExt),
           field(&IeOrigCalledNmb::screenInd, bits(1, 2), kScreeningIndicators).with(kInExtension),
           field(&IeOrigCalledNmb::presInd, bits(6, 7), kRedirectedPresentations)
               .with(kInExtension | kEndsOctetExt),
           field(&IeOrigCalledNmb::rsnRedirect, bits(1, 4), kRedirectionReasons)
               .with(kInExtension | kEndsOctetExt),
           field(&IeOrigCalledNmb::fld3c, bits(1, 3), kOrigCalledOctet3cValues).with(kInExtension),
           field(&IeOrigCalledNmb::fld3d, bit(1), kCommonBit).with(kInExtension | kEndsOctet),
           string(&IeOrigCalledNmb::nmbDigits, Octets22, octets(1, 20)).with(kTakesRest));

inline constexpr auto kRedirNmbTokens =
    tokens(field(&IeRedirNmb::nmbPlanId, bits(1, 4), kRedirectingNumberingPlans),
           field(&IeRedirNmb::typeNmb, bits(5, 7), kNumberTypes).with(kEndsOctetExt),
           field(&IeRedirNmb::screenInd, bits(1, 2), kRedirectingScreenings).with(kInExtension),
           field(&IeRedirNmb::presInd, bits(6, 7), kRedirectedPresentations)
               .with(kInExtension | kEndsOctetExt),
           field(&IeRedirNmb::rsnRedirect, bits(1, 4), kRedirectionReasons)
               .with(kInExtension | kEndsOctet, inExtSkipHook)
               .byDefault(1),
           string(&IeRedirNmb::nmbDigits, Octets22, octets(1, 20)).with(kTakesRest));

inline constexpr auto kTransitNetSelTokens =
    tokens(field(&IeTransitNetSel::netIdPlan, bits(1, 4), kNetworkIdPlans),
           field(&IeTransitNetSel::netIdType, bits(5, 7), kNetworkIdTypes).with(kEndsOctetExt),
           string(&IeTransitNetSel::netId, Octets132, octets(1, 20)));

}  // namespace qvl::catalogue
