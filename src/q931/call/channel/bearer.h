// Comparing what a call asks for with the configured bearer profiles.
#pragma once

#include "q931/core/call_block.h"

namespace qvl {

// Each is true if the element fits the profile.
bool inChkBearCap(S16 profile, IeBearCap* bearer, Call call);
bool inChkLlc(U8 profile, const IeLlc& llc);
bool inChkBearProfile(U8 profile, const IeHlc& hlc);

// Whether variant 18 offers the bearer service on primary rate. True for null.
bool inChkSelBearCap(const IeBearCap* bearer);

void inBldBearCap(const InBearProf& profile, IeBearCap& bearer);

// Whether an incoming SETUP passes the compatibility check, where the SAP asks for one.
bool isCompatibleSetup(const InTSap& sap, const SetupMsg& setup);

}  // namespace qvl
