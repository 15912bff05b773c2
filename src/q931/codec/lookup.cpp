// Asking the catalogues: which row a message has, and whether a token's value is allowed.
#include <algorithm>

#include "q931/codec/run.h"

namespace qvl {
namespace {

constexpr MfMsgDesc kNoRow{};

MfErrCode findMessage(MfCb& cb, U8 msgType, bool looksFurther) {
  cb.msgType = msgType;
  for (const MfMsgDesc& row : mfMsgTbl) {
    if (row.msgType != msgType || row.protDisc[cb.swtch] != cb.protDisc) continue;
    if (cb.chk && (row.msgFlags[cb.swtch] & kNoSuchMessage) != 0) {
      if (looksFurther) continue;
      break;
    }
    cb.msgIdx = row.msgIdx;
    cb.msgDesc = &row;
    return MfErrCode::Ok;
  }
  return mfMsgRet(cb, MfErrCode::UnknownMessage);
}

}  // namespace

const MfMsgDesc& mfRow(MfMsgIdx idx) {
  if (raw(idx) < kNmbMsg) return mfMsgTbl[raw(idx)];
  if (raw(idx) < kNmbMsg + kNmbEvnt) return mfEvntTbl[raw(idx) - kNmbMsg];
  return kNoRow;
}

U8 mfMsgType(MfMsgIdx msgIdx) { return mfRow(msgIdx).msgType; }

U8 mfProtDisc(MfMsgIdx msgIdx, U8 swtch) { return mfRow(msgIdx).protDisc[swtch]; }

MfErrCode mfFndMsgDec(MfCb& cb, U8 msgType) { return findMessage(cb, msgType, true); }

MfErrCode mfFndMsgEnc(MfCb& cb, U8 msgType) { return findMessage(cb, msgType, false); }

MfErrCode mfChkVal(U32 value, const MfTknDesc& token, U8 swtch) {
  const bool listed = token.valLst != nullptr && (*token.valLst)[swtch].has(value);
  return listed ? MfErrCode::Ok : MfErrCode::InvalidContents;
}

bool isValidValue(const MfCb& cb, const MfTknDesc& token, U32 value) {
  if (!cb.chk) return true;
  if (token.tknType == MfTknType::ListedBits) {
    return mfChkVal(value, token, cb.swtch) == MfErrCode::Ok;
  }
  if (value < token.minVal || value > token.maxVal) return false;
  return token.tknType != MfTknType::ListedLowFirst ||
         mfChkVal(value, token, cb.swtch) == MfErrCode::Ok;
}

bool isValidLength(const MfCb& cb, const MfTknDesc& token, std::size_t length) {
  if (!cb.chk) return true;
  const std::size_t limit = stringLimit(token.tknType);
  return length >= token.minLen && length <= token.maxLen && (limit == 0 || length <= limit);
}

bool isValidText(const MfCb& cb, const MfTknDesc& token, std::span<const U8> octets) {
  if (!cb.chk || !isIa5(token.tknType)) return true;
  return std::ranges::none_of(octets, [](U8 octet) { return (octet & kBit8) != 0; });
}

}  // namespace qvl
