#include "q931/maintenance/global_call_reference.h"

#include <array>

#include "q931/core/report.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/service.h"
#include "q931/maintenance/terminal_management.h"

namespace qvl {
namespace {

Result inIgnoreMsg(InCb& /*link*/) { return kOk; }

// The data link is not yet established.
Result inIpe(InCb& /*link*/) {
  logFault(14389, 0, "inIpe() failed, procedure error.");
  return kOk;
}

// The cells of a message, by the link's state: Establishing, Up, Restarting, Down.
using Row = std::array<Result (*)(InCb&), raw(InCbState::Down) + 1>;

constexpr std::array InGlobCrTbl{
    Row{inIpe, inSrvReqSt1, inSrvReqSt2, inIgnoreMsg},        // SERVICE
    Row{inIpe, inSrvAckSt1, inSrvAckSt2, inIgnoreMsg},        // SERVICE ACKNOWLEDGE
    Row{inIpe, inRstReqSt1, inRstReqSt2, inIgnoreMsg},        // RESTART
    Row{inIpe, inRstAckSt1, inRstAckSt2, inIgnoreMsg},        // RESTART ACKNOWLEDGE
    Row{inIgnoreMsg, inMimGlobal, inMimGlobal, inIgnoreMsg},  // management information
};
static_assert(InGlobCrTbl.size() == raw(Msg::Mim) - raw(Msg::Service) + 1);

}  // namespace

void runGlobalProcedure(InCb& link, Pdu& pdu) {
  const Receiving receiving(link.gcrMsg, &pdu);
  InGlobCrTbl[raw(pdu.index) - raw(Msg::Service)][raw(link.state)](link);
}

}  // namespace qvl
