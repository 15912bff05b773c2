// What the tests of the whole stack share.
#include "stack/stack_fixture.h"

#include <cstdlib>

#include "q931/core/calls.h"
#include "q931/core/lookup.h"
#include "q931/core/timers.h"

namespace qvl::test {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// Span ids 1 and 2 on a bus. The network's wiring in addLine names them one by one, so it changes
// along with this number.
constexpr S16 kTerminals = 2;
constexpr S16 kNfasMembers = 3;
constexpr int kBasicRateChannels = 2;
constexpr int kT1Channels = 23;
constexpr int kE1Channels = 30;
constexpr int kE1DChannel = 16;
constexpr int kCallPatience = 20;      // ticks
constexpr int kBringUpPatience = 100;  // ticks

// Whether Q.931 holds the interface's DLSAP in LAPD bound.
bool isBound(S16 span) {
  // Lives until the return, so it covers the read of the state as well as the lookup.
  const Inspection inspection;
  const InPcb* interface = findInterface(span);
  return interface != nullptr && interface->state == InPcbState::Bound;
}

}  // namespace

std::string nameOf(const testing::TestParamInfo<LineAndCouplings>& row) {
  // Indexed by line.kind, so the order here is that of the kinds. A point-to-point line of variant
  // 14 with couplings 0 becomes "Variant14Posted". All other couplings read "Direct", so a suite
  // that uses this can take one such value per line: googletest rejects duplicate names.
  constexpr std::array<const char*, 3> kKinds{"", "Bus", "Nfas"};
  const auto& [line, couplings] = row.param;
  return "Variant" + std::to_string(line.variant) + kKinds.at(line.kind) +
         (couplings != 0 ? "Direct" : "Posted");
}

// An unset variable gives `otherwise`; one that is set but doesn't start with a number makes
// std::stoul throw.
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
  // The network goes first, making it span 0 and the user span 1. Tests rely on this when they
  // take callingSpans().front() for the network and back() for the user.
  addSpan(Side::Network, variant);
  addSpan(Side::User, variant);
  if (variant == QVL_Q931_VARIANT_19) config.spans[0].interface.intfType = QVL_Q931_SIDE_SYMMETRIC;
}

void StackTest::addLine(const Line& line) {
  switch (line.kind) {
    case Line::PointToPoint: return addPair(line.variant);
    case Line::Bus:
      config.addSpan({.variant = line.variant,
                      .line = LineType::BasicRate,
                      .multipoint = true,
                      .terminals = kTerminals,
                      .autoTei = true});
      // The network was added first as span 0, so the terminals' ids match the loop's count. They
      // are wired to the network alone, not to each other.
      for (S16 terminal = 1; terminal <= kTerminals; ++terminal) {
        config.addSpan({.side = Side::User,
                        .variant = line.variant,
                        .line = LineType::BasicRate,
                        .multipoint = true,
                        .autoTei = true});
        wire(terminal, {0});
      }
      return wire(0, {1, 2});
    case Line::Nfas:
      for (const Side side : {Side::Network, Side::User}) {
        config.addNfasGroup({.side = side, .variant = line.variant}, kNfasMembers, true);
      }
      // The network's group holds spans 0 to 2 and the user's 3 to 5, in the order added above, so
      // member 1 is joined with span 4 in both directions.
      for (S16 member = 0; member < kNfasMembers; ++member) {
        wire(member, {static_cast<S16>(member + kNfasMembers)});
        wire(static_cast<S16>(member + kNfasMembers), {member});
      }
  }
}

void StackTest::bringUpLooped() {
  TestHost::bringUpLooped();
  // An NFAS D channel lost on the way up stays lost until it is configured and bound again, so
  // that is tried before each look at the links.
  const bool up = within(kBringUpPatience, [&] {
    restoreLostDChannels();
    return linksAreUp();
  });
  EXPECT_TRUE(up) << linksAreUp();
  settle();
  finishBringUp();
}

std::vector<S16> StackTest::spansWhere(bool (*holds)(const SpanConfig&)) const {
  std::vector<S16> spans;
  for (const SpanConfig& span : config.spans) {
    if (holds(span)) spans.push_back(span.span.spanId);
  }
  return spans;
}

// Members of an NFAS group that share another span's SAP are left out, as calls are placed through
// the SAP.
std::vector<S16> StackTest::callingSpans() const {
  return spansWhere(
      [](const SpanConfig& span) { return span.interface.tSapId == span.span.spanId; });
}

std::vector<S16> StackTest::signallingSpans() const {
  return spansWhere([](const SpanConfig& span) { return span.hasDChannel; });
}

// Folds any number onto a B channel that the line has, so callers can pass a bare dice roll. On an
// E1, pick 14 gives channel 15 and pick 15 gives 17.
IeChnlId StackTest::anyChannel(unsigned pick, U8 prefExc) const {
  if (isBasicRate()) return basicChannel(QVL_CHAN_SEL_B1 + pick % kBasicRateChannels, prefExc);
  if (!config.spans[0].interface.nfas) {
    const int count = usesALaw() ? kE1Channels : kT1Channels;
    const auto number = static_cast<U8>(1 + pick % count);
    // An E1's timeslot 16 is its D channel.
    return primaryChannel(usesALaw() && number >= kE1DChannel ? number + 1 : number, prefExc);
  }
  // Picks run through the 23 channels of one interface before the next: pick 50 is channel 5 of
  // interface 2, and pick 69 is back at channel 1 of interface 0.
  const auto interface = static_cast<U16>(pick / kT1Channels % kNfasMembers);
  return primaryChannel(static_cast<U8>(1 + pick % kT1Channels), prefExc, interface);
}

// Span 0 speaks for the whole line here and in the queries below, so a span must have been added
// first.
bool StackTest::isBasicRate() const {
  return config.spans[0].interface.nmbChan == kBasicRateChannels;
}
bool StackTest::usesALaw() const { return config.spans[0].interface.swtch == QVL_Q931_VARIANT_14; }

bool StackTest::needsSignal() const {
  return config.spans[0].interface.swtch == QVL_Q931_VARIANT_5;
}

IeChnlId StackTest::channel(U8 number, U8 prefExc) const {
  return isBasicRate() ? basicChannel(number, prefExc) : primaryChannel(number, prefExc);
}

ConEvnt StackTest::callOn(U8 number, U8 prefExc) const { return callOn(channel(number, prefExc)); }

ConEvnt StackTest::callOn(const IeChnlId& chnlId) const {
  ConEvnt setup = speechCall(chnlId);
  setup.bearCap[0] =
      speechBearer(usesALaw() ? QVL_L1_PROTOCOL_G711_ALAW : QVL_L1_PROTOCOL_G711_ULAW);
  // Stays absent except on variant 5, as ringing() starts from an empty event.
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
  // The offered channel is taken as it is, even where the caller merely preferred it. It goes in
  // the first answer, and the later ones needn't repeat it.
  event.chnlId.prefExc = token(QVL_CHAN_EXCLUSIVE);
  call.progress(QVL_MSG_CALL_PROCEEDING, event);
  call.progress(QVL_MSG_ALERTING, ringing());
  call.answer(ringing());
}

// Works from the indication alone and keeps no list of calls, so it can serve as the hook for both
// sides at once.
void StackTest::serve(const Indication& indication) {
  if (indication.kind == Cc::ConInd) accept(callOf(indication), indication);
  if (indication.kind == Cc::DiscInd) callOf(indication).release();
  // The network acknowledges a terminal's CONNECT when its host says so.
  if (indication.kind == Cc::ConCfm && indication.suId == 0) callOf(indication).complete();
}

// Needs a hook such as serve() to answer the call; without one it never becomes active.
AssertionResult StackTest::carriesACall(S16 from) {
  indications.take();
  const TestCall call = placeCall(callOn(1), {from});
  // A terminal on a bus asks for its TEI and link first.
  const bool active =
      within(kCallPatience, [] { return callStates() == std::set<int>{QVL_CALL_STATE_ACTIVE}; });
  call.disconnect();
  const std::vector<Indication> heard = indications.take();
  const auto told = [&](Cc kind, S16 span) {
    return std::ranges::any_of(
        heard, [&](const Indication& one) { return one.kind == kind && one.suId == span; });
  };
  // The far end, whichever span took the call, must have heard the caller hang up.
  const bool answered = std::ranges::any_of(
      heard, [&](const Indication& one) { return one.kind == Cc::DiscInd && one.suId != from; });
  if (active && told(Cc::ConCfm, from) && answered && told(Cc::RelInd, from)) return isVacant();
  return AssertionFailure() << "from span " << from << ": " << testing::PrintToString(heard);
}

AssertionResult StackTest::carriesCallsBothWays() {
  const std::vector<S16> spans = callingSpans();
  const AssertionResult fromUser = carriesACall(spans.back());
  return fromUser ? carriesACall(spans.front()) : fromUser;
}

// Does nothing for spans that are still bound, so it can be called again on each tick of a wait.
void StackTest::restoreLostDChannels() {
  for (const SpanConfig& span : config.spans) {
    if (!span.interface.nfas || !span.hasDChannel || isBound(span.span.spanId)) continue;
    // Work still under way would otherwise count towards the DLSAP's memory.
    settle();
    const LeakCheck dlsap;
    configure(span.lapdSap);
    // A DLSAP made again takes the place of the one lost, whose blocks may have lain elsewhere.
    if (const S64 taken = dlsap.leaked(); taken > 0) {
      // Just the difference is added to what may stay allocated: if the lost DLSAP took 400 octets
      // and the new one takes 480, that is 80, and 480 is remembered for the next time.
      memory.keep(taken - std::exchange(dlsapOctets[span.span.spanId], taken));
    }
    const InCntrl bind{
        .action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = span.span.spanId};
    control(QVL_ELMNT_DLSAP, bind);
  }
}

// The condition is tried before the first tick and after the last, so up to ticks + 1 times. When
// it holds it is evaluated once more for the result, so it must bear repeating.
bool StackTest::within(int ticks, const std::function<bool()>& condition) {
  for (; ticks > 0 && !condition(); --ticks) advanceTicks(1);
  return condition();
}

AssertionResult linksAreUp() {
  const Inspection inspection;
  AssertionResult result = AssertionSuccess();
  for (const InPcb* interface : inLayer.inPcbLst) {
    if (interface == nullptr) continue;
    const InCb& link = *findLink(*interface, 0);
    const InCtldPcb& ctld = *findCtld(interface->suId);
    const InCtldState service = ctld.state;
    // On a bus, terminals ask for their TEIs and links when they have a call to make.
    if ((link.isUp() || interface->p2mp) && service == InCtldState::InService) continue;
    // Replaced at the first span that is down and then added to, so the message names all such
    // spans.
    if (result) result = AssertionFailure();
    result << "span " << interface->suId << " has link state " << int{raw(link.state)}
           << " (backup role " << int{raw(link.bkupState)} << ") and interface state "
           << int{raw(service)} << (isRunning(ctld, CtldTimer::T316) ? " with T316 running" : "")
           << ", " << int{ctld.rstFlg} << " RESTART messages sent; ";
  }
  return result;
}

std::set<int> callStates() {
  const Inspection inspection;
  std::set<int> states;
  forEachCallOfLayer([&](const InNtc& call) { states.insert(raw(call.state)); });
  return states;
}

// A call whose spInstId is still 0, such as one just placed, is looked up by the host's own id.
// The result is empty once Q.931 has no block for it.
std::optional<int> stateOf(const TestCall& call) {
  const Inspection inspection;
  const InTSap& sap = *findSap(static_cast<int>(call.sap));
  const InNtc* block = call.spInstId != 0 ? findCallBySpInstId(sap, call.spInstId)
                                          : findCallBySuInstId(sap, call.suInstId);
  if (block == nullptr) return {};
  return raw(block->state);
}

}  // namespace qvl::test
