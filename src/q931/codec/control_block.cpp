// The codec control block and its error records.
#include "q931/codec/codec.h"
#include "q931/codec/run.h"
#include "services/error_log.h"

namespace qvl {
namespace {

void setCause(MfCauseDgn& record, MfErrCode cause) {
  record.causeVal.pres = QVL_PRESENT;
  record.causeVal.val = raw(cause);
}

void setDiagnostic(MfCauseDgn& record, U8 diagnostic) {
  record.dgnVal.pres = QVL_PRESENT;
  record.dgnVal.len = 1;
  record.dgnVal.val[0] = diagnostic;
}

// Only codeset 0 has elements whose comprehension is required, its identifiers 0000xxxx
// (Q.931 4.5.1). The record keeps the last unknown element; the run remembers such a one.
void noteUnknown(MfCb& cb, MfErrCode cause, U8 diagnostic, U8 codeset) {
  constexpr U8 kFirstOptionalId = 0x10;
  if (cause == MfErrCode::UnknownElement && codeset == 0 && diagnostic < kFirstOptionalId &&
      cb.vitalUnknown == MfErr::kNone) {
    cb.vitalUnknown = diagnostic;
  }
}

void printRecord(const MfErr& err) {
  const MfCauseDgn& record = err.mfCauseDgn;
  printLog("mfPrntErr: elmtId: 0x%02x,   elmtIdx:  0x%02x\n", err.elmtId, err.elmtIdx);
  printLog("mfPrntErr: tknId:    ??,   tknIdx:   0x%02x\n", err.tknIdx);
  printLog("mfPrntErr: mfCauseDgn.eh.pres:       0x%02x\n", record.eh.pres);
  if (record.eh.pres == QVL_ABSENT) return;

  printLog("mfPrntErr: mfCauseDgn.causeVal.pres: 0x%02x\n", record.causeVal.pres);
  if (record.causeVal.pres != QVL_ABSENT) {
    printLog("mfPrntErr: mfCauseDgn.causeVal.val:  0x%02x\n", record.causeVal.val);
  }
  printLog("mfPrntErr: mfCauseDgn.dgnVal.pres:   0x%02x\n", record.dgnVal.pres);
  if (record.dgnVal.pres != QVL_ABSENT) {
    printLog("mfPrntErr: mfCauseDgn.dgnVal.len:    0x%02x\n", record.dgnVal.len);
    printLog("mfPrntErr: mfCauseDgn.dgnVal.val[0]: 0x%02x\n", record.dgnVal.val[0]);
  }
}

}  // namespace

void mfInitCb(MfCb& cb, const MfProf& prof) { cb = MfCb{.prof = &prof}; }

void mfResetCb(MfCb& cb) {
  forgiveError(cb);
  cb.msgDesc = nullptr;
  cb.msgType = MfErr::kNone;
  cb.msgIdx = MfMsgIdx::None;
  cb.octIdx = 0;
  cb.vitalUnknown = MfErr::kNone;
  cb.dropped.reset();
  cb.optionalRefused = false;
  for (MfErr& err : cb.err) {
    err.elmtId = err.elmtIdx = err.tknIdx = MfErr::kNone;
    err.mfCauseDgn.eh = {};
    err.mfCauseDgn.causeVal = {};
  }
}

void beginRun(MfCb& cb, U8 swtch, U32 flags) {
  mfResetCb(cb);
  cb.swtch = swtch;
  cb.flags = flags;
}

MfErrCode mfMsgRet(MfCb& cb, MfErrCode error, std::source_location site) {
  if (error == MfErrCode::Ok || cb.mfReported) return error;
  cb.mfReported = true;
  cb.errLine = static_cast<U16>(site.line());
  printLog("mfMsgRet: err: %04d, line: %05d\n", raw(error), cb.errLine);

  MfErr& err = currentErr(cb);
  err.mfCauseDgn.eh.pres = QVL_PRESENT;
  setCause(err.mfCauseDgn, error);
  if (error == MfErrCode::UnknownMessage) {
    setDiagnostic(err.mfCauseDgn, cb.msgType);
  } else if (error != MfErrCode::InvalidMessage) {
    const auto codeset = static_cast<U8>(err.elmtId >> kCodesetShift);
    setDiagnostic(err.mfCauseDgn, static_cast<U8>(err.elmtId));
    noteUnknown(cb, error, static_cast<U8>(err.elmtId), codeset);
  }

  if (cb.prof->errFn != nullptr) cb.prof->errFn(cb, cb.errArg);
  ++cb.errCnt;
  return error;
}

void mfSetErr(MfCb& cb, U8 diagnostic, MfErrCode cause, U8 codeset) {
  setCause(currentErr(cb).mfCauseDgn, cause);
  setDiagnostic(currentErr(cb).mfCauseDgn, diagnostic);
  noteUnknown(cb, cause, diagnostic, codeset);
}

void mfPrntErr(const MfCb& cb) {
  printLog("\nmfPrntErr: errCnt  0x%02x,   mandCnt:  0x%02x\n", cb.errCnt, cb.mandCnt);
  printLog("mfPrntErr: msgType 0x%02x,   msgIdx:   0x%02x\n", cb.msgType, raw(cb.msgIdx));
  printLog("mfPrntErr: octIdx: 0x%02x\n", cb.octIdx);
  for (const MfErr& err : cb.err) printRecord(err);
  printLog("\n");
}

}  // namespace qvl
