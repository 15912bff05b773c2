// The rules that single messages, elements and tokens add to the engine.
#pragma once

#include <span>

#include "q931/codec/descriptor.h"

namespace qvl {

// Whether the element in work is allowed for the variant, the bearer class and the direction.
MfErrCode inChkMsgElmt(const MfRun& run);

// The header.
MfErrCode inHdrPdHook(MfRun& run, U32& value);
MfErrCode inCrLenHook(MfRun& run, U32& value);
MfErrCode inEscHook(MfRun& run, U32& value);
MfErrCode inMsgTypeHook(MfRun& run, U32& value);
// Whether the message row takes the bearer class that the run knows, as inMsgTypeHook asks of the
// row chosen; always in a run that does not check. Writes nothing.
bool inTakesBearerClass(const MfRun& run, const MfMsgDesc& row);

// Passes over extension octets that the element has no tokens for.
MfErrCode inExtSkipHook(MfRun& run, U32& value);

// Bearer capability and Low layer compatibility.
MfErrCode inXferModeHook(MfRun& run, U32& value);
MfErrCode inClass3Hook(MfRun& run, U32& value);
MfErrCode inRateSkipHook(MfRun& run, U32& value);
MfErrCode inIsLayer1(MfRun& run, U32& value);
MfErrCode inIsLayer2(MfRun& run, U32& value);
MfErrCode inIsLayer3(MfRun& run, U32& value);

// Channel identification. When decoding, inIntIdHook is given the number of octets to read.
MfErrCode inIntIdHook(MfRun& run, U32& value);
MfErrCode inChnlTypeHook(MfRun& run, U32& value);
MfErrCode inNmbMapHook(MfRun& run, U32& value);
MfErrCode inSlotMapHook(MfRun& run, MfStage stage, std::span<const U8>& octets);

// Network-specific facilities.
MfErrCode inOctCntZero(MfRun& run, U32& value);
MfErrCode inOctCntDec(MfRun& run, U32& value);

MfErrCode inCondHook(MfRun& run, U32& value);
MfErrCode inPrgDscHook(MfRun& run, U32& value);

// The decoder's result after an error in a mandatory element.
constexpr MfErrCode inMandIeErr() { return MfErrCode::MandatoryMissing; }

// A bad optional element of that length: Recovered if the decoder is to report it, else Ok.
MfErrCode inOptIeErr(MfRun& run, U8 elmtId, std::size_t length);

// An optional element without contents.
void inEmptyIeChk(MfCb& cb, U8 elmtId);

// False for the elements that variant 14 cannot do without when they come out of sequence.
bool inChkNonMandIe(U8 elmtId);

}  // namespace qvl
