// Which procedure serves the expiry of which timer.
#include "q931/call/call_timers.h"
#include "q931/call/matrix.h"
#include "q931/call/offering.h"
#include "q931/core/link/data_link.h"
#include "q931/core/link/endpoint.h"
#include "q931/core/report.h"
#include "q931/core/timers.h"
#include "q931/maintenance/backup.h"
#include "q931/maintenance/restart.h"
#include "q931/maintenance/service.h"

namespace qvl {
namespace {

// T302 and T304 act only in the overlap state that they watch, whatever started them.
Handler* userHandler(CallTimer timer, CallState state) {
  switch (timer) {
    case CallTimer::T301: return inUsrT301S04;
    case CallTimer::T302: return state == CallState::OverlapReceiving ? inUsrT302S25 : nullptr;
    case CallTimer::T303: return inNetT303S06;
    case CallTimer::T304: return state == CallState::OverlapSending ? inUsrT304S02 : nullptr;
    case CallTimer::T305: return inNetT305S12;
    case CallTimer::T308: return inNetT308S19;
    case CallTimer::T310: return inUsrT310S03;
    case CallTimer::T313: return inUsrT313S08;
    case CallTimer::Timer12: return inUsrTmr12Exp;
    case CallTimer::Timer13: return inUsrTmr13Exp;
    case CallTimer::T322: return state == CallState::Null ? inNetT322S00 : inUsrT322S01;
    case CallTimer::Answer: return inUsrTAnsSND;
    case CallTimer::T396: return inUsrT396S01;
    case CallTimer::T397: return inUsrT397S00;
    default: return nullptr;
  }
}

Handler* networkHandler(CallTimer timer, CallState state) {
  switch (timer) {
    case CallTimer::T301: return inNetT301S07;
    case CallTimer::T302: return state == CallState::OverlapSending ? inNetT302S02 : nullptr;
    case CallTimer::T303: return inNetT303S06;
    case CallTimer::T304: return state == CallState::OverlapReceiving ? inNetT304S25 : nullptr;
    case CallTimer::T305: return inNetT305S12;
    case CallTimer::T306:
      if (state == CallState::DisconnectIndication) return inNetT306S12;
      return state == CallState::InbandDisconnect ? inNetT306S18 : nullptr;
    case CallTimer::T307: return inNetT307S00;
    case CallTimer::T308: return inNetT308S19;
    case CallTimer::T310:
    case CallTimer::T310Net: return inNetT310S09;
    case CallTimer::T312: return inIntBcastTmrExp;
    case CallTimer::T313: return inNetT313Exp;
    case CallTimer::T322: return state == CallState::Null ? inNetT322S00 : inNetT322S01;
    default: return nullptr;
  }
}

}  // namespace

void inNtcTmrEvnt(InNtc& call, CallTimer timer) {
  if (call.cb == nullptr) return;
  Handler* handler = (call.cb->isNetwork() ? networkHandler : userHandler)(timer, call.state);
  if (handler != nullptr) runHandler(*handler, call, *call.cb);
}

void inCbTmrEvnt(InCb& link, LinkTimer timer) {
  switch (timer) {
    case LinkTimer::TCon: inNetTCON(link); break;
    case LinkTimer::ReleaseRetry: retryRelease(link); break;
    case LinkTimer::T332I: inNetT332I(link); break;
    case LinkTimer::TSpid: inPrcTSpid(link); break;
    case LinkTimer::RestartAck: inCbTmrRstAck(link); break;
    default: logFault(14739, raw(timer), "inCbTmrEvnt() failed, unknown timer event.");
  }
}

void inPcbTmrEvnt(InPcb& interface, PcbTimer timer) {
  switch (timer) {
    case PcbTimer::Bind: inPcbTmrBndRetry(interface); break;
    default: logFault(14740, raw(timer), "inPcbTmrEvnt() failed, unknown timer event.");
  }
}

void inCtldPcbTmrEvnt(InCtldPcb& ctld, CtldTimer timer) {
  switch (timer) {
    case CtldTimer::T316: inNetT316(ctld); break;
    case CtldTimer::Pacing: inCtldPcbTmrDisc(ctld); break;
    default: logFault(14741, raw(timer), "inCtldPcbTmrEvnt() failed, unknown timer event.");
  }
}

void inBChTmrEvnt(InBChan& channel, ChannelTimer timer) {
  switch (timer) {
    case ChannelTimer::T316C: inNetT316C(channel); break;
    case ChannelTimer::T332: inNetT332(channel); break;
    default: logFault(14742, raw(timer), "inBChTmrEvnt() failed, unknown timer event.");
  }
}

}  // namespace qvl
