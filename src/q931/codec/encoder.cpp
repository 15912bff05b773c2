// The encoder, and the event check that is an encode whose octets are thrown away.
#include "q931/codec/hooks.h"
#include "q931/codec/run.h"
#include "q931/codec/slot.h"

namespace qvl {
namespace {

using enum MfErrCode;

// What made an element fail: the variant, direction or bearer class that it is not allowed in, or
// its own contents.
enum class MfFault : U8 { NotAllowed, Contents };

// The first optional element that fails a request is set aside, and the walk goes on.
MfErrCode setAside(MfRun& run, MfErrCode error) {
  mfMsgRet(run.cb, error);
  if (run.setAside == Ok && run.setAsideErr != nullptr) {
    run.setAside = error;
    run.setAsideErr->emplace(run.cb.err[0]);
  }
  forgiveError(run.cb);
  return Ok;
}

// Leaves a bad element out if the message can do without it; otherwise the run ends with `error`.
// The check of a request keeps what its caller gave: an element that no variant could send as it
// is filled fails the request, which would otherwise go without it while its caller took it for
// sent.
MfErrCode dropOrFail(MfRun& run, U8* record, MfErrCode error, MfFault fault) {
  const bool failsRequest = !run.wrtMsg && fault == MfFault::Contents && run.tokens.unwritable;
  if (error == NoRoom || run.mustBeWritten(*run.elmtDesc) || !run.lenient()) {
    return mfMsgRet(run.cb, error);
  }
  if (failsRequest) return setAside(run, error);
  forgiveError(run.cb);
  *record = QVL_ABSENT;
  run.leftOut = true;
  return Ok;
}

// The header and the rest of a message: contents only.
MfErrCode encodeUnframed(MfRun& run, const U8* record) {
  const std::size_t start = run.out->size();
  const MfErrCode error = mfEncTkns(run, run.elmtDesc->tknLst, record, 0);
  if (error != Ok) return error;
  return run.elmtDesc->fits(run.out->size() - start) ? Ok : mfMsgRet(run.cb, InvalidContents);
}

MfErrCode encodeVariable(MfRun& run, U8* record) {
  const MfElmtDesc& desc = *run.elmtDesc;
  MfOctets& out = *run.out;
  if (!out.put(static_cast<U8>(desc.elmtId)) || !out.put(0)) return mfMsgRet(run.cb, NoRoom);
  const std::size_t contents = out.size();
  const MfErrCode error = mfEncTkns(run, desc.tknLst, record, 0);
  if (error != Ok) return dropOrFail(run, record, error, MfFault::Contents);

  // Good tokens that add up to a bad length end the run, even for an optional element.
  const std::size_t length = out.size() - contents;
  if (!desc.fits(length)) return mfMsgRet(run.cb, InvalidContents);
  out.replace(contents - 1, static_cast<U8>(length));
  return Ok;
}

MfErrCode encodeElement(MfRun& run, U8* record) {
  const MfElmtDesc& desc = *run.elmtDesc;
  if (!isPresentFlag(*record)) return mfMsgRet(run.cb, Internal);
  if (desc.kind == MfElmtKind::Header || desc.kind == MfElmtKind::Rest) {
    return encodeUnframed(run, record);
  }
  if (const MfErrCode refusal = inChkMsgElmt(run); refusal != Ok) {
    return dropOrFail(run, record, refusal, MfFault::NotAllowed);
  }
  if (desc.kind == MfElmtKind::Variable) return encodeVariable(run, record);

  const auto octet = static_cast<U8>(desc.elmtId | kBit8);
  if (desc.kind == MfElmtKind::Bare) return run.out->put(octet) ? Ok : mfMsgRet(run.cb, NoRoom);
  const MfErrCode error = mfEncTkns(run, desc.tknLst, record, octet);
  return error == Ok ? Ok : dropOrFail(run, record, error, MfFault::Contents);
}

// Writes the element of a present record, or leaves it out, and ends the step of a walk.
MfErrCode encodePresent(MfRun& run, const MfElmtDesc& desc, U8* record) {
  MfCb& cb = run.cb;
  run.elmtDesc = &desc;
  noteElement(cb, desc, static_cast<U8>(desc.elmtId));
  const std::size_t start = run.out->size();
  const MfErrCode error = encodeElement(run, record);
  if (error != Ok || *record == QVL_ABSENT) run.out->rollBackTo(start);
  cb.octIdx = static_cast<U16>(run.out->size());
  return error;
}

}  // namespace

MfErrCode mfEncElmts(MfRun& run, MfElmtLst list, void* structure) {
  MfCb& cb = run.cb;
  MfErrCode error = Ok;
  // Most places of a structure are absent and never needed: the walk passes them by.
  eachPlaceInUse(list, structure, true, [&](const MfPlace& place, std::size_t /*at*/) {
    U8* record = recordAt(structure, place);
    const MfElmtDesc& desc = *place.desc;
    if (desc.is(kNotInVariant, run.column)) {
      run.leftOut = run.leftOut || *record != QVL_ABSENT;
      *record = QVL_ABSENT;
    }
    if (*record == QVL_ABSENT && !run.isMandatory(desc)) return true;
    if (*record == QVL_ABSENT) {
      run.elmtDesc = &desc;
      noteElement(cb, desc, static_cast<U8>(desc.elmtId));
      error = mfMsgRet(cb, MandatoryMissing);
      return false;
    }
    error = encodePresent(run, desc, record);
    return error == Ok;
  });
  return error;
}

// The header is the one place of its list, in every variant, and mandatory, so it needs no walk,
// and nothing can leave it out. It fares as it would in mfEncElmts.
MfErrCode mfEncHdr(MfCb& cb, const PduHdr& hdr, MfOctets& out, U8 swtch, U32 flags) {
  beginRun(cb, swtch, flags);
  MfRun run{.cb = cb, .out = &out, .wrtMsg = true};
  const MfPlace& place = mfHdrElmtLst.front();
  const MfElmtDesc& desc = *place.desc;
  run.elmtDesc = &desc;
  noteElement(cb, desc, static_cast<U8>(desc.elmtId));
  const U8* record = recordAt(&hdr, place);
  if (*record == QVL_ABSENT) return mfMsgRet(cb, MandatoryMissing);  // no message chosen yet

  const std::size_t start = out.size();
  MfErrCode result = isPresentFlag(*record) ? mfEncHdrTkns(run, record) : mfMsgRet(cb, Internal);
  if (result == Ok && !desc.fits(out.size() - start)) result = mfMsgRet(cb, InvalidContents);
  if (result != Ok) {
    out.rollBackTo(start);
    cb.msgDesc = nullptr;
  }
  cb.octIdx = static_cast<U16>(out.size());
  return result;
}

MfErrCode mfEncMsg(MfCb& cb, MfMsgStr& msg, MfOctets& out, MfChnlOptions options) {
  if (cb.msgDesc == nullptr) return mfMsgRet(cb, Internal);
  MfRun run{.cb = cb, .out = &out, .wrtMsg = true, .options = options};
  return mfEncElmts(run, cb.msgDesc->elmtLst, &msg);
}

namespace {

// What a check's walk found. One that went to its end having set an optional element aside is
// refused for that element.
MfErrCode checkEnded(MfRun& run, MfErrCode error) {
  MfCb& cb = run.cb;
  if (error != Ok || run.setAside == Ok) return error;

  // Only optional elements failed: the request is refused for the first of them.
  cb.err[0] = **run.setAsideErr;
  cb.errCnt = 1;
  cb.mfReported = true;
  cb.optionalRefused = true;
  return run.setAside;
}

}  // namespace

MfErrCode mfChkEvnt(MfCb& cb, MfEvnt evnt, U8 swtch, U32 flags, MfChnlOptions options) {
  beginRun(cb, swtch, flags);
  MfOctets scratch;
  std::optional<MfErr> aside;
  MfRun run{.cb = cb, .out = &scratch, .options = options, .setAsideErr = &aside};
  cb.chk = true;
  return checkEnded(run, mfEncElmts(run, mfRow(evnt.idx).elmtLst, evnt.str));
}

// No element of the message is mandatory for the check, so its walk visits only the places that
// the conversion filled, in their order, as a walk of the whole message would.
MfErrCode mfChkEvnt(MfCb& cb, MfEvnt evnt, MfMsgIdx writtenAs, U8 swtch, U32 flags,
                    MfChnlOptions options) {
  beginRun(cb, swtch, flags);
  if (raw(writtenAs) >= kNmbMsg) return Ok;
  MfMsgStr msg;
  const MfPlaceSet filled = mfCnvPlaces(msg, writtenAs, evnt, swtch);
  const MfElmtLst written = mfRow(writtenAs).elmtLst;
  MfOctets scratch;
  std::optional<MfErr> aside;
  MfRun run{
      .cb = cb, .out = &scratch, .options = options, .setAsideErr = &aside, .asRequest = true};
  cb.chk = true;
  MfErrCode walked = Ok;
  // A place filled is present and in the variant, and none is mandatory: it is written, or left
  // out, as the walk of the whole message would.
  filled.each([&](std::size_t at) {
    const MfPlace& place = written[at];
    walked = encodePresent(run, *place.desc, recordAt(&msg, place));
    return walked == Ok;
  });
  const MfErrCode error = checkEnded(run, walked);
  if (!run.leftOut) return error;

  // What the message leaves out, the event loses, as a check of the event alone would have it.
  const MfPlaceMap taken = mfPlacesTaken(writtenAs, evnt, swtch);
  const MfElmtLst from = mfRow(evnt.idx).elmtLst;
  filled.each([&](std::size_t at) {
    if (taken[at] != kNoPlace && *recordAt(&msg, written[at]) == QVL_ABSENT) {
      *recordAt(evnt.str, from[taken[at]]) = QVL_ABSENT;
    }
    return true;
  });
  return error;
}

}  // namespace qvl
