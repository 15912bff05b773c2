// The tokens of the elements that describe a bearer: its capability, compatibility and packet mode.
#pragma once

#include "q931/codec/catalogue/notation.h"
#include "q931/codec/catalogue/values.h"
#include "q931/codec/hooks.h"
#include "q931/codec/messages.h"

namespace qvl::catalogue {

// The extension octets of octets 5, 6 and 7, and the two forms of octet 5b.
constexpr U32 kInLayerExtension = kInExtension | kIfProbeHeld;
constexpr U32 kInV110Octet = kInLayerExtension | kInV110Form;
constexpr U32 kInV120Octet = kInLayerExtension | kInV120Form;

// Octets 4 and 4.1, and the identifier of octet 5.
template <typename Ie>
constexpr auto rateTokens() {
  return tokens(
      field(&Ie::infoXferRate, bits(1, 5), kTransferRates).with(inRateSkipHook),
      field(&Ie::xferMode, bits(6, 7), kTransferModes).with(kEndsOctetExt, inXferModeHook),
      field(&Ie::rateMult, bits(1, 7), range(0, 127)).with(kEndsOctetExt),
      field(&Ie::l1Ident, bits(6, 7), kOnly1).with(kProbed, inIsLayer1).byDefault(1));
}

// Octets 5a to 5d, and the identifier of octet 6.
template <typename Ie>
constexpr auto rateAdaptionTokens() {
  return tokens(
      field(&Ie::usrRate, bits(1, 5), kUserRates).with(kInLayerExtension),
      field(&Ie::negot, bit(6), kAnyBit).with(kInLayerExtension),
      field(&Ie::syncAsync, bit(7), kAnyBit).with(kInLayerExtension | kEndsOctetExt),
      field(&Ie::flcRx, bit(2), kAnyBit).with(kInV110Octet),
      field(&Ie::flcTx, bit(3), kAnyBit).with(kInV110Octet),
      field(&Ie::nicRx, bit(4), kAnyBit).with(kInV110Octet),
      field(&Ie::nicTx, bit(5), kAnyBit).with(kInV110Octet),
      field(&Ie::interRate, bits(6, 7), kAnyTwoBits).with(kInV110Octet | kEndsOctetExt),
      field(&Ie::inbandNeg, bit(2), kAnyBit).with(kInV120Octet, inClass3Hook),
      field(&Ie::asgnrAsgne, bit(3), kAnyBit).with(kInV120Octet),
      field(&Ie::lliNeg, bit(4), kAnyBit).with(kInV120Octet),
      field(&Ie::opMode, bit(5), kAnyBit).with(kInV120Octet),
      field(&Ie::mfeSupport, bit(6), kAnyBit).with(kInV120Octet),
      field(&Ie::rateAdaptHdr, bit(7), kAnyBit).with(kInV120Octet | kEndsOctetExt),
      field(&Ie::parity, bits(1, 3), kParities).with(kInLayerExtension),
      field(&Ie::nmbDataBits, bits(4, 5), kAnyTwoBits).with(kInLayerExtension),
      field(&Ie::nmbStopBits, bits(6, 7), kAnyTwoBits).with(kInLayerExtension | kEndsOctetExt),
      field(&Ie::modemType, bits(1, 6), range(0, 63)).with(kInLayerExtension),
      field(&Ie::duplexMode, bit(7), kAnyBit).with(kInLayerExtension | kEndsOctet, inExtSkipHook),
      field(&Ie::l2Ident, bits(6, 7), kOnly2).with(kProbed, inIsLayer2).byDefault(2));
}

inline constexpr auto kBearCapTokens = tokens(
    field(&IeBearCap::infoXferCap, bits(1, 5), kTransferCapabilities),
    field(&IeBearCap::codingStd, bits(6, 7), kCodingStandards).with(kEndsOctet, inExtSkipHook),
    rateTokens<IeBearCap>(),
    field(&IeBearCap::usrL1Prot, bits(1, 5), kLayer1Protocols)
        .with(kIsSelector | kIfProbeHeld | kEndsOctetExt)
        .byDefault(3),
    rateAdaptionTokens<IeBearCap>(),
    field(&IeBearCap::usrL2Prot, bits(1, 5), kPacketProtocols)
        .with(kIfProbeHeld | kEndsOctet)
        .byDefault(2),
    field(&IeBearCap::l3Ident, bits(6, 7), kOnly3).with(kProbed, inIsLayer3).byDefault(3),
    field(&IeBearCap::usrL3Prot, bits(1, 5), kPacketProtocols)
        .with(kIfProbeHeld | kEndsOctet)
        .byDefault(2));

inline constexpr auto kInfoRateTokens =
    tokens(field(&IeInfoRate::inXferRate, bits(1, 5), kThroughputClasses).with(kEndsOctet),
           field(&IeInfoRate::outXferRate, bits(1, 5), kThroughputClasses).with(kEndsOctet),
           field(&IeInfoRate::minInRate, bits(1, 5), kThroughputClasses).with(kEndsOctet),
           field(&IeInfoRate::minOutRate, bits(1, 5), kThroughputClasses).with(kEndsOctet));

inline constexpr auto kTransitDlyTokens =
    tokens(integer(&IeTransitDly::cumDly, Delay, octets(3, 3), range(0, 0xFFFF)),
           integer(&IeTransitDly::reqDly, Delay, octets(3, 3), range(0, 0xFFFF)),
           integer(&IeTransitDly::maxDly, Delay, octets(3, 3), range(0, 0xFFFF)));

inline constexpr auto kTransitDlySelTokens =
    tokens(integer(&IeTransitDlySel::transitDly, Delay, octets(3, 3), range(0, 0xFFFF)));

inline constexpr auto kPktBinParmTokens =
    tokens(field(&IePktBinParm::fastSel, bits(4, 5), kFastSelects),
           field(&IePktBinParm::expData, bit(3), kPacketOptionBit),
           field(&IePktBinParm::delConf, bit(2), kPacketOptionBit),
           field(&IePktBinParm::modulus, bit(1), kPacketOptionBit).with(kEndsOctet));

inline constexpr auto kPktWinSizeTokens =
    tokens(field(&IePktWinSize::fwdValue, bits(1, 7), range(1, 127)).with(kEndsOctet),
           field(&IePktWinSize::bwdValue, bits(1, 7), range(1, 127)).with(kEndsOctet));

inline constexpr auto kPktSizeTokens =
    tokens(field(&IePktSize::fwdValue, bits(1, 7), range(1, 0x1000)).with(kEndsOctet),
           field(&IePktSize::bwdValue, bits(1, 7), range(1, 0x1000)).with(kEndsOctet));

inline constexpr auto kLlcTokens = tokens(
    field(&IeLlc::infoXferCap, bits(1, 5), kLlcTransferCapabilities),
    field(&IeLlc::codingStd, bits(6, 7), kCompatibilityCodingStandards).with(kEndsOctetExt),
    field(&IeLlc::negotInd, bit(7), kAnyBit).with(kInExtension | kEndsOctet), rateTokens<IeLlc>(),
    field(&IeLlc::usrL1Prot, bits(1, 5), kLlcLayer1Protocols)
        .with(kIsSelector | kIfProbeHeld | kEndsOctetExt)
        .byDefault(3),
    rateAdaptionTokens<IeLlc>(),
    field(&IeLlc::usrL2Prot, bits(1, 5), kLlcLayer2Protocols)
        .with(kIsSelector | kIfProbeHeld | kEndsOctetExt)
        .byDefault(2),
    field(&IeLlc::usrL2Info, bits(1, 7), range(0, 127))
        .with(kInLayerExtension | kEndsOctet, inExtSkipHook),
    field(&IeLlc::l3Ident, bits(6, 7), kOnly3).with(kProbed, inIsLayer3).byDefault(3),
    field(&IeLlc::usrL3Prot, bits(1, 5), kLlcLayer3Protocols)
        .with(kIsSelector | kIfProbeHeld | kEndsOctetExt)
        .byDefault(3),
    field(&IeLlc::usrL3Info, bits(1, 7), range(0, 127))
        .with(kInLayerExtension | kEndsOctet, inExtSkipHook));

inline constexpr auto kHlcTokens =
    tokens(field(&IeHlc::presMethod, bits(1, 2), kOnly1).byDefault(1),
           field(&IeHlc::interp, bits(3, 5), kOnly4).byDefault(4),
           field(&IeHlc::codingStd, bits(6, 7), kCompatibilityCodingStandards)
               .with(kEndsOctet, inExtSkipHook),
           field(&IeHlc::hlCharId, bits(1, 7), kTeleservices).with(kEndsOctetExt).byDefault(1),
           field(&IeHlc::extHlCharId, bits(1, 7), kExtendedTeleservices)
               .with(kInExtension | kEndsOctet)
               .byDefault(1));

}  // namespace qvl::catalogue
