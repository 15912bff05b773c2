// Asking the catalogues which row a message has.
#include "q931/codec/run.h"

namespace qvl {
namespace {

const MfMsgDesc* rowOf(const MfRun& run, U8 protDisc, U8 msgType, bool looksFurther) {
  for (U8 at = mfRowsOfType.first[msgType]; at != MfRowsOfType::kNone; at = mfRowsOfType.next[at]) {
    const MfMsgDesc& row = mfMsgTbl[at];
    if (row.protDisc[run.column] != protDisc) continue;
    if (run.cb.chk && (row.msgFlags[run.column] & kNoSuchMessage) != 0) {
      if (looksFurther) continue;
      break;
    }
    return &row;
  }
  return nullptr;
}

MfErrCode findMessage(const MfRun& run, U8 msgType, bool looksFurther) {
  MfCb& cb = run.cb;
  cb.msgType = msgType;
  const MfMsgDesc* row = rowOf(run, cb.protDisc, msgType, looksFurther);
  if (row == nullptr) return mfMsgRet(cb, MfErrCode::UnknownMessage);
  cb.msgIdx = row->msgIdx;
  cb.msgDesc = row;
  return MfErrCode::Ok;
}

}  // namespace

const MfMsgDesc* mfRowForDec(const MfRun& run, U8 protDisc, U8 msgType) {
  return rowOf(run, protDisc, msgType, true);
}

U8 mfMsgType(MfMsgIdx msgIdx) { return mfRow(msgIdx).msgType; }

U8 mfProtDisc(MfMsgIdx msgIdx, U8 swtch) { return mfRow(msgIdx).protDisc[swtch]; }

bool mfHasMsg(MfMsgIdx msgIdx, U8 swtch) {
  return (mfRow(msgIdx).msgFlags[swtch] & kNoSuchMessage) == 0;
}

bool mfHasMsgFor(MfMsgIdx msgIdx, U8 swtch, U32 bearerClass) {
  return mfHasMsg(msgIdx, swtch) && (mfRow(msgIdx).msgFlags[swtch] & bearerClass) == bearerClass;
}

MfErrCode mfFndMsgDec(const MfRun& run, U8 msgType) { return findMessage(run, msgType, true); }

MfErrCode mfFndMsgEnc(const MfRun& run, U8 msgType) { return findMessage(run, msgType, false); }

}  // namespace qvl
