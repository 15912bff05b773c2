#include "q931/call/channel/bearer.h"

#include "q931/core/lookup.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

constexpr VariantSet kRecordsTransferCapability{5, 6};
constexpr U8 kCompatibilityProfile = 0;
constexpr U8 kOutOfBandNegotiation = 0;

bool isCompared(const InBearTkn& wanted) { return wanted.pres != 0; }

bool equals(const InBearTkn& wanted, const TknU8& token) {
  return !isCompared(wanted) || token.val == wanted.val;
}

// Visits the optional tokens that must equal the profile's. A Bearer capability and a Low layer
// compatibility have the same.
void forEachDetail(const InBearProf& profile, auto& element, auto visit) {
  visit(profile.rateMult, element.rateMult);
  visit(profile.negot, element.negot);
  visit(profile.syncAsync, element.syncAsync);
  visit(profile.inbandNeg, element.inbandNeg);
  visit(profile.asgnrAsgne, element.asgnrAsgne);
  visit(profile.lliNeg, element.lliNeg);
  visit(profile.opMode, element.opMode);
  visit(profile.mfeSupport, element.mfeSupport);
  visit(profile.parity, element.parity);
  visit(profile.nmbDataBits, element.nmbDataBits);
  visit(profile.nmbStopBits, element.nmbStopBits);
  visit(profile.duplexMode, element.duplexMode);
  visit(profile.usrL2Prot, element.usrL2Prot);
  visit(profile.usrL3Prot, element.usrL3Prot);
}

bool exceeds(const InBearTkn& highest, const TknU8& token) {
  return isCompared(highest) && isPresent(token) && token.val > highest.val;
}

bool ratesAndDetailsFit(const InBearProf& profile, const auto& element) {
  bool fits = !exceeds(profile.infoXferRate, element.infoXferRate) &&
              !exceeds(profile.interRate, element.interRate);
  forEachDetail(profile, element, [&](const InBearTkn& wanted, const TknU8& token) {
    fits = fits && (!isPresent(token) || equals(wanted, token));
  });
  return fits;
}

// Logs a profile whose transfer mode is none.
bool codingAndModeFit(const InBearProf& profile, const auto& element, S32 code, const char* text) {
  if (!equals(profile.codingStd, element.codingStd)) return false;
  const InBearTkn& mode = profile.xferMode;
  if (isCompared(mode) && mode.val != QVL_MODE_CIRCUIT && mode.val != QVL_MODE_PACKET) {
    logFault(code, mode.val, text);
    return false;
  }
  return equals(mode, element.xferMode);
}

bool negotiatesOutOfBand(const InBearProf& profile, const auto& element) {
  return isCompared(profile.inbandNeg) && hasValue(element.inbandNeg, kOutOfBandNegotiation);
}

bool isVoice(U8 capability) {
  return capability == QVL_CAPABILITY_SPEECH || capability == QVL_CAPABILITY_AUDIO_3_1_KHZ;
}

bool isKnownCapability(U8 capability) {
  return isVoice(capability) || capability == QVL_CAPABILITY_UNRESTRICTED_DIGITAL ||
         capability == QVL_CAPABILITY_RESTRICTED_DIGITAL ||
         capability == QVL_CAPABILITY_DIGITAL_WITH_TONES || capability == QVL_CAPABILITY_VIDEO;
}

bool isOfferedPacketService(const IeBearCap& bearer) {
  return hasValue(bearer.infoXferRate, QVL_RATE_PACKET) &&
         (hasValue(bearer.usrL2Prot, QVL_L2_Q921) || hasValue(bearer.usrL2Prot, QVL_L2_X25_LINK)) &&
         hasValue(bearer.usrL3Prot, QVL_L3_X25_PACKET);
}

bool isOfferedCircuitService(const IeBearCap& bearer) {
  if (!hasValue(bearer.infoXferRate, QVL_RATE_64K) || !isPresent(bearer.infoXferCap) ||
      isPresent(bearer.usrL2Prot) || isPresent(bearer.usrL3Prot)) {
    return false;
  }
  if (isVoice(bearer.infoXferCap.val)) {
    return hasValue(bearer.usrL1Prot, QVL_L1_PROTOCOL_G711_ULAW) && !isPresent(bearer.usrRate);
  }
  return bearer.infoXferCap.val == QVL_CAPABILITY_UNRESTRICTED_DIGITAL &&
         (!isPresent(bearer.usrL1Prot) || bearer.usrL1Prot.val == QVL_L1_PROTOCOL_V110);
}

// A call from outside the ISDN cannot say which terminal it needs.
bool comesFromOutsideIsdn(const IeProgInd& progress) {
  return isPresent(progress) && (!isPresent(progress.progDesc) ||
                                 progress.progDesc.val == QVL_PROGRESS_NOT_END_TO_END_ISDN ||
                                 progress.progDesc.val == QVL_PROGRESS_ORIGIN_NOT_ISDN);
}

}  // namespace

bool inChkBearCap(S16 profile, IeBearCap* bearer, Call call) {
  if (bearer == nullptr) return true;
  const InBearProf* wanted = findBearerProfile(profile);
  if (wanted == nullptr) return false;
  if (!isPresent(*bearer)) {
    inBldBearCap(*wanted, *bearer);
    return true;
  }
  if (!codingAndModeFit(*wanted, *bearer, 14315,
                        "inChkBearCap() failed, incorrect transfer mode.")) {
    return false;
  }

  if (isCompared(wanted->xferMode)) {
    call->flags |= wanted->xferMode.val == QVL_MODE_PACKET ? kMfPacketMode : kMfCircuitMode;
  }
  if (negotiatesOutOfBand(*wanted, *bearer)) call->flags |= kMfThirdClass;
  if (call.interface.isNetwork()) call->flags |= kMfNetworkSide;

  const U8 capability = bearer->infoXferCap.val;
  if (!isKnownCapability(capability)) {
    logFault(14316, capability,
             "inChkBearCap() failed, incorrect info transfer capability element");
    return false;
  }
  if (!equals(wanted->infoXferCap, bearer->infoXferCap)) return false;
  // The capability that the channel accepted says whether the call hears in-band tones.
  if (call.follows(kRecordsTransferCapability)) call->xferCap = capability;
  return ratesAndDetailsFit(*wanted, *bearer);
}

bool inChkLlc(U8 profile, const IeLlc& llc) {
  const InBearProf* wanted = findBearerProfile(profile);
  if (wanted == nullptr || !isPresent(llc)) return true;
  if (!codingAndModeFit(*wanted, llc, 14386, "inChkLlc() failed, invalid transfer mode.")) {
    return false;
  }
  if (negotiatesOutOfBand(*wanted, llc)) {
    const U8 capability = llc.infoXferCap.val;
    if (!isKnownCapability(capability)) {
      logFault(14387, capability, "inChkLlc() failed, unknown transfer capability.");
      return false;
    }
    if (!isVoice(capability) && !equals(wanted->infoXferCap, llc.infoXferCap)) return false;
  }
  return ratesAndDetailsFit(*wanted, llc);
}

bool inChkBearProfile(U8 profile, const IeHlc& hlc) {
  const InBearProf* wanted = findBearerProfile(profile);
  if (wanted == nullptr || !isPresent(hlc)) return true;
  return equals(wanted->presMethod, hlc.presMethod) && equals(wanted->interp, hlc.interp) &&
         equals(wanted->hlCharId, hlc.hlCharId);
}

bool inChkSelBearCap(const IeBearCap* bearer) {
  if (bearer == nullptr) return true;
  if (!isPresent(*bearer)) return false;
  if (hasValue(bearer->xferMode, QVL_MODE_PACKET)) return isOfferedPacketService(*bearer);
  return hasValue(bearer->xferMode, QVL_MODE_CIRCUIT) && isOfferedCircuitService(*bearer);
}

// Octets 3 and 4 are always there, with 0 for what the profile leaves open; of the rest, only
// what the profile gives, and the layer identifiers of the protocols it names. A profile names no
// layer 1 protocol, so octet 5 cannot be built, nor octets 5a to 5d, which a reader takes only
// after it; and octet 4.1 is there only with the multirate rate that it multiplies.
void inBldBearCap(const InBearProf& profile, IeBearCap& bearer) {
  const auto copy = [](const InBearTkn& from, TknU8& to) { set(to, from.val); };
  const auto copyGiven = [](const InBearTkn& from, TknU8& to) {
    if (isCompared(from)) set(to, from.val);
  };
  bearer = {};
  include(bearer);
  copy(profile.infoXferCap, bearer.infoXferCap);
  copy(profile.codingStd, bearer.codingStd);
  copy(profile.infoXferRate, bearer.infoXferRate);
  copy(profile.xferMode, bearer.xferMode);
  if (hasValue(bearer.infoXferRate, QVL_RATE_MULTIRATE)) {
    copyGiven(profile.rateMult, bearer.rateMult);
  }
  copyGiven(profile.usrL2Prot, bearer.usrL2Prot);
  copyGiven(profile.usrL3Prot, bearer.usrL3Prot);
  if (isPresent(bearer.usrL2Prot)) set(bearer.l2Ident, QVL_LAYER_2_IDENT);
  if (isPresent(bearer.usrL3Prot)) set(bearer.l3Ident, QVL_LAYER_3_IDENT);
}

bool isCompatibleSetup(const InTSap& sap, const SetupMsg& setup) {
  if (!sap.compatChk || comesFromOutsideIsdn(setup.progInd[0])) return true;
  return inChkLlc(kCompatibilityProfile, setup.llc) &&
         inChkBearProfile(kCompatibilityProfile, setup.hlc);
}

}  // namespace qvl
