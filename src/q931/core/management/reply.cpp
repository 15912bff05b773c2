#include "q931/core/management/reply.h"

#include "q931/core/ports.h"
#include "q931/core/report.h"

namespace qvl {
namespace {

InMngmt confirmOf(const InMngmt& request, Reason reason) {
  InMngmt confirm{};
  confirm.hdr.elmId.elmnt = request.hdr.elmId.elmnt;
  confirm.hdr.transId = request.hdr.transId;
  confirm.cfm = outcomeOf(reason);
  return confirm;
}

}  // namespace

Reason refuse(Reason reason, S32 code, S32 value, const char* text, std::source_location where) {
  logBadParameter(code, value, text, where);
  return reason;
}

Reason refuseForMemory(S32 code, std::size_t size, const char* text, std::source_location where) {
  logFault(code, static_cast<S32>(size), text, where);
  return QVL_REASON_NO_MEMORY;
}

Pst fromLayer(Pst post) {
  post.srcProcId = inLayer.procId;
  post.srcEnt = inLayer.ent;
  post.srcInst = inLayer.inst;
  post.event = 0;
  return post;
}

Pst inBldReplyPst(const InMngmt& request, const Pst& received) {
  Pst reply = fromLayer(received);
  reply.dstProcId = received.srcProcId;
  reply.dstEnt = received.srcEnt;
  reply.dstInst = received.srcInst;
  reply.prior = request.hdr.response.prior;
  reply.route = request.hdr.response.route;
  reply.selector = request.hdr.response.selector;
  return reply;
}

CmStatus outcomeOf(Reason reason) {
  return {reason == kDone ? U16{QVL_STATUS_OK} : U16{QVL_STATUS_REFUSED}, reason};
}

Result inSndCfgCfm(Pst& reply, const InMngmt& request, Reason reason) {
  InMngmt confirm = confirmOf(request, reason);
  reply.event = raw(LinEvnt::CfgCfm);
  return InMiLinCfgCfm(&reply, &confirm);
}

Result inSndCntrlCfm(Pst& reply, const InMngmt& request, Reason reason) {
  InMngmt confirm = confirmOf(request, reason);
  reply.event = raw(LinEvnt::CntrlCfm);
  return InMiLinCntrlCfm(&reply, &confirm);
}

}  // namespace qvl
