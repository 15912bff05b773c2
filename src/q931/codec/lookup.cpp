// Asking the catalogues which row a message has.
#include "q931/codec/run.h"

namespace qvl {
namespace {

MfErrCode findMessage(const MfRun& run, U8 msgType, bool looksFurther) {
  MfCb& cb = run.cb;
  cb.msgType = msgType;
  for (U8 at = mfRowsOfType.first[msgType]; at != MfRowsOfType::kNone; at = mfRowsOfType.next[at]) {
    const MfMsgDesc& row = mfMsgTbl[at];
    if (row.protDisc[run.column] != cb.protDisc) continue;
    if (cb.chk && (row.msgFlags[run.column] & kNoSuchMessage) != 0) {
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

U8 mfMsgType(MfMsgIdx msgIdx) { return mfRow(msgIdx).msgType; }

U8 mfProtDisc(MfMsgIdx msgIdx, U8 swtch) { return mfRow(msgIdx).protDisc[swtch]; }

MfErrCode mfFndMsgDec(const MfRun& run, U8 msgType) { return findMessage(run, msgType, true); }

MfErrCode mfFndMsgEnc(const MfRun& run, U8 msgType) { return findMessage(run, msgType, false); }

}  // namespace qvl
