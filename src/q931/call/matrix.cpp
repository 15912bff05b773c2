#include "q931/call/matrix.h"

#include "q931/call/matrix_table.h"

namespace qvl {
namespace {

Result runCell(InCb& link, InNtc& call, InMtrxEvnt event) {
  if (isGone(call)) return kOk;
  runHandler(matrixOf(link).cell(event, call.state), call, link);
  return kOk;
}

}  // namespace

const Matrix& matrixOf(const InCb& link) { return link.isNetwork() ? InNetMtrx : InUsrMtrx; }

Result inPrcLiMsg(InCb& link, InNtc& call) {
  const Msg message = call.curMsg->index;
  if (raw(message) >= InMtrxEvnt::kNmbMessages) return inIgnEvntAlarm(Call(call, link));
  return runCell(link, call, message);
}

Result inPrcUiEvnt(InCb& link, InNtc& call, Request request, MfEvnt event) {
  const Requesting requesting(call.reqEvnt, event.str);
  return runCell(link, call, request);
}

}  // namespace qvl
