// What the tests of the whole stack share.
#include "stack/stack_fixture.h"

#include <cstdlib>

#include "q931/core/calls.h"
#include "q931/core/lookup.h"
#include "services/stack_lock.h"

namespace qvl::test {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

class Inspection {
  struct Idle {
    Idle() { settle(); }
  } idle_;
  StackLock lock_;
};

template <typename Fault>
AssertionResult noChannel(const char* complaint, Fault isFaulty) {
  for (const InCtldPcb* ctld : inLayer.inCtldPcbLst) {
    for (int number = 0; ctld != nullptr && number < kE1Timeslots; ++number) {
      const InBChan* channel = findChannel(*ctld, number);
      if (channel == nullptr || channel->dChnl || !isFaulty(*channel)) continue;
      return AssertionFailure() << "channel " << number << " of span " << ctld->ctldId << ' '
                                << complaint << ": state " << int{raw(channel->state)}
                                << ", restart marks " << int{channel->rstMark};
    }
  }
  return AssertionSuccess();
}

}  // namespace

unsigned setting(const char* name, unsigned otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::stoul(text) : otherwise;
}

SpanConfig& StackTest::addSpan(Side side, S16 variant) {
  const bool basic = variant == QVL_Q931_VARIANT_2 || variant == QVL_Q931_VARIANT_5;
  const LineType primary = variant == QVL_Q931_VARIANT_14 ? LineType::E1 : LineType::T1;
  return config.addSpan(
      {.side = side, .variant = variant, .line = basic ? LineType::BasicRate : primary});
}

void StackTest::addPair(S16 variant) {
  addSpan(Side::Network, variant);
  addSpan(Side::User, variant);
}

bool StackTest::isBasicRate() const { return config.spans[0].interface.nmbChan == 2; }
bool StackTest::usesALaw() const { return config.spans[0].interface.swtch == QVL_Q931_VARIANT_14; }

bool StackTest::needsSignal() const {
  return config.spans[0].interface.swtch == QVL_Q931_VARIANT_5;
}

IeChnlId StackTest::channel(U8 number, U8 prefExc) const {
  return isBasicRate() ? basicChannel(number, prefExc) : primaryChannel(number, prefExc);
}

ConEvnt StackTest::callOn(U8 number, U8 prefExc) const {
  ConEvnt setup = speechCall(channel(number, prefExc));
  setup.bearCap[0] =
      speechBearer(usesALaw() ? QVL_L1_PROTOCOL_G711_ALAW : QVL_L1_PROTOCOL_G711_ULAW);
  setup.signal = ringing().signal;
  return setup;
}

CnStEvnt StackTest::ringing() const {
  CnStEvnt event{};
  if (needsSignal()) event.signal = {kPresent, token(QVL_SIGNAL_RING_BACK_TONE)};
  return event;
}

void StackTest::accept(const TestCall& call, const Indication& offer) const {
  auto event = withChannel<CnStEvnt>(offer.as<ConEvnt>().chnlId);
  event.chnlId.prefExc = token(QVL_CHAN_EXCLUSIVE);
  call.progress(QVL_MSG_CALL_PROCEEDING, event);
  call.progress(QVL_MSG_ALERTING, ringing());
  call.answer(ringing());
}

void StackTest::serve(const Indication& indication) {
  if (indication.kind == Cc::ConInd) accept(callOf(indication), indication);
  if (indication.kind == Cc::DiscInd) callOf(indication).release();
  // The network acknowledges a terminal's CONNECT when its host says so.
  if (indication.kind == Cc::ConCfm && indication.suId == 0) callOf(indication).complete();
}

AssertionResult StackTest::carriesACall(S16 from) {
  indications.take();
  const TestCall call = placeCall(callOn(1), {from});
  const bool active = callStates() == std::set<int>{QVL_CALL_STATE_ACTIVE};
  call.disconnect();
  const std::vector<Indication> heard = indications.take();
  const auto told = [&](Cc kind, S16 span) {
    return std::ranges::any_of(
        heard, [&](const Indication& one) { return one.kind == kind && one.suId == span; });
  };
  if (active && told(Cc::ConCfm, from) && told(Cc::DiscInd, from ^ 1) && told(Cc::RelInd, from)) {
    return isVacant();
  }
  return AssertionFailure() << "from span " << from << ": " << testing::PrintToString(heard);
}

void StackTest::requestRestart(S16 span, U8 rstClass, const IeChnlId& chnlId) {
  auto event = withChannel<RstEvnt>(chnlId);
  event.restartInd = {kPresent, token(rstClass)};
  qvl_isdn_restart_request(span, &event, span, 0, QVL_RESTART_REQ_SEND);
}

bool StackTest::within(int ticks, const std::function<bool()>& condition) {
  for (; ticks > 0 && !condition(); --ticks) advanceTicks(1);
  return condition();
}

AssertionResult isVacant() {
  const Inspection inspection;
  if (const InNtc* call = firstCallOfLayer()) {
    return AssertionFailure() << "call " << call->suInstId << '/' << call->spInstId
                              << " with reference " << call->callRef << " is left in state "
                              << int{raw(call->state)} << " on span "
                              << (call->cb != nullptr ? call->cb->suId : -1);
  }
  return noChannel("is not idle", [](const InBChan& channel) {
    return channel.state != InBChanState::Idle || channel.ntc != nullptr;
  });
}

AssertionResult channelsHaveOneHolder() {
  const Inspection inspection;
  std::set<const InBChan*> held;
  for (const InNtc* call = firstCallOfLayer(); call != nullptr; call = call->inLayerList.next) {
    if (!call->chnlHeld || call->dChnlCall) continue;
    for (const U8 number : call->channels) {
      const InBChan* channel = findChannel(*call->ctld, number);
      held.insert(channel);
      if (channel->ntc == call && channel->state != InBChanState::Idle) continue;
      return AssertionFailure() << "a call in state " << int{raw(call->state)} << " holds channel "
                                << int{number} << ", which is "
                                << (channel->ntc != nullptr ? "another's" : "nobody's");
    }
  }
  return noChannel("names a call that does not hold it", [&](const InBChan& channel) {
    return channel.ntc != nullptr && !held.contains(&channel);
  });
}

AssertionResult linksAreUp() {
  const Inspection inspection;
  for (const InPcb* interface : inLayer.inPcbLst) {
    if (interface == nullptr) continue;
    const InCb& link = *findLink(*interface, 0);
    const InCtldState service = findCtld(interface->suId)->state;
    if (link.isUp() && service == InCtldState::InService) continue;
    return AssertionFailure() << "span " << interface->suId << " has link state "
                              << int{raw(link.state)} << " and interface state "
                              << int{raw(service)};
  }
  return AssertionSuccess();
}

std::set<int> callStates() {
  const Inspection inspection;
  std::set<int> states;
  forEachCallOfLayer([&](const InNtc& call) { states.insert(raw(call.state)); });
  return states;
}

std::optional<int> stateOf(const TestCall& call) {
  const Inspection inspection;
  const InTSap& sap = *findSap(static_cast<int>(call.sap));
  const InNtc* block = call.spInstId != 0 ? findCallBySpInstId(sap, call.spInstId)
                                          : findCallBySuInstId(sap, call.suInstId);
  if (block == nullptr) return {};
  return raw(block->state);
}

}  // namespace qvl::test
