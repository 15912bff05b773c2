// Asking the catalogues which row a message has.
#include "q931/codec/run.h"

namespace qvl {
namespace {

constexpr MfMsgDesc kNoRow{};

MfErrCode findMessage(MfCb& cb, U8 msgType, bool looksFurther) {
  cb.msgType = msgType;
  for (U8 at = mfRowsOfType.first[msgType]; at != MfRowsOfType::kNone;
       at = mfRowsOfType.next[at]) {
    const MfMsgDesc& row = mfMsgTbl[at];
    if (row.protDisc[cb.swtch] != cb.protDisc) continue;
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

}  // namespace qvl
