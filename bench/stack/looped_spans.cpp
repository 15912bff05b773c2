// A host on real time whose E1 spans are wired in pairs.
#include "stack/looped_spans.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "mailbox.h"
#include "platform/immortal.h"
#include "support/host/event_builders.h"

namespace qvl::bench {
namespace {

using namespace test;

// Plays both ends of every call in one process, handing each frame that a span sends straight to
// its partner. A call is driven by the callbacks: `placeCall` starts it, `onSetup` answers,
// `onConnect` hangs up or holds, and `onRelease` finishes it or places the next. `mode` picks
// between these courses, and the outcome reaches the measuring thread through `fates`. The state
// that callbacks and measuring thread share is atomic. `bringUp` has to come before any call.
constexpr int kMaxSpans = QVL_L1_MAX_SPAN_ID + 1;
constexpr int kTimeslots = 32;
constexpr int kDChannelSlot = 16;
constexpr U32 kFramingOctets = 3;
constexpr U8 kCes = 0;
// With less, the heap runs out before the threshold is met, and a SETUP that arrives is lost.
constexpr U8 kTenthsKeptFree = 2;

// The host's id of one end of a call says where it is.
struct CallEnd {
  // Undoes `id()`: 37 gives span 1 and channel 5, as 1 * 32 + 5 is 37.
  static CallEnd fromId(U32 id) {
    return {static_cast<S16>(id / kTimeslots), static_cast<U8>(id % kTimeslots)};
  }
  // The caller sits on the odd span of the pair, which `bringUp` makes the user side: pair 3 calls
  // from span 7 and is answered on span 6.
  static CallEnd callerOn(Circuit circuit) {
    return {static_cast<S16>(2 * circuit.pair + 1), circuit.channel};
  }
  U32 id() const { return span * kTimeslots + channel; }
  U32 sap() const { return sapOfSpan(span); }
  // Spans 6 and 7 both give pair 3, so the two ends of a call find the same CircuitState.
  Circuit circuit() const { return {span / 2, channel}; }

  S16 span;
  U8 channel;
};

// Once: a call is hung up when answered and reported when cleared. Repeat: the cleared call is
// replaced by a new one and nothing is reported. Hold: the answered call is reported and left
// standing.
enum class Mode : U8 { Once, Repeat, Hold };
// Refused: released before it was answered. Reported: a STATUS confirm came in its place.
enum class Fate : U8 { Answered, Cleared, Refused, Reported };
// Indexed by the value of a Fate, so the order has to follow the enum.
constexpr std::array<const char*, 4> kFateNames{"answered", "cleared", "refused", "reported"};

// What became of a call, with the cause of the callback that said so, if it gave one.
struct Ending {
  Fate fate;
  int cause = kNoCause;
  static constexpr int kNoCause = -1;
};

struct CircuitState {
  std::atomic<U32> heldCall;   // Q.931's id at the calling end
  std::atomic<int> endsInUse;  // the channel is free for the next call when both have let go
  std::atomic<bool> answered;
};

// By pair, then by channel number as it stands, without an offset.
std::array<std::array<CircuitState, kTimeslots>, kMaxSpans / 2> circuitStates;
std::array<std::atomic<bool>, kMaxSpans> lineConnected;
std::array<std::atomic<bool>, kMaxSpans> linkEstablished;
std::array<std::atomic<U64>, 2> octetsSent;  // by the network sides, by the user sides
std::atomic<bool> stackReady;
std::atomic<U64> callsCleared;
std::atomic<Mode> mode;
// This and the next hold just the latest call's times, so their difference means something only
// while one call runs at a time.
std::atomic<Clock::time_point> lastRequest;
std::atomic<Clock::time_point> lastIndication;
Immortal<Mailbox<Ending>> fates;

CircuitState& stateOf(Circuit circuit) { return circuitStates[circuit.pair][circuit.channel]; }

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "stack_bench: failed: %s\n", what);
  // _Exit runs no destructors or exit handlers, so nothing is torn down under threads that are
  // still working.
  std::_Exit(EXIT_FAILURE);
}

void requireSent(U16 result) { require(result == QVL_ISDN_SENT, "a call request"); }

int causeOf(const IeCause& cause) {
  // The element and the value inside it are each optional, and both must be present.
  return cause.eh.pres != 0 && cause.causeVal.pres != 0 ? cause.causeVal.val : Ending::kNoCause;
}

Ending nextEnding() {
  constexpr std::chrono::seconds kPatience{10};
  const std::optional<Ending> ending = fates->takeWithin(kPatience);
  // After ten seconds without an ending the process stops here, so the optional below holds a
  // value.
  require(ending.has_value(), "waiting for a call");
  return *ending;
}

// Says how the call ended instead, and its cause, so that a failure under a slow tool can be told
// from a fault.
void requireCleared(const char* what) {
  const Ending ending = nextEnding();
  if (ending.fate == Fate::Cleared) return;
  const char* fate = kFateNames.at(static_cast<std::size_t>(ending.fate));
  if (ending.cause == Ending::kNoCause) {
    std::fprintf(stderr, "stack_bench: failed: %s: %s, without a cause\n", what, fate);
  } else {
    std::fprintf(stderr, "stack_bench: failed: %s: %s, with cause %d\n", what, fate, ending.cause);
  }
  std::_Exit(EXIT_FAILURE);
}

// Calls.

void placeCall(Circuit circuit) {
  const CallEnd caller = CallEnd::callerOn(circuit);
  // Only the calling end counts so far; `onSetup` adds the other. Both fields are set before the
  // request, because callbacks may run before it returns.
  stateOf(circuit).endsInUse = 1;
  stateOf(circuit).answered = false;
  ConEvnt setup = speechCall(primaryChannel(circuit.channel));
  // Read after the event is built, so that building it is not part of the measured time.
  lastRequest = Clock::now();
  requireSent(qvl_isdn_con_request(caller.sap(), caller.id(), &setup, caller.span, kCes));
}

void hangUp(CallEnd caller, U32 call) {
  auto event = withCause<DiscEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  requireSent(qvl_isdn_disc_request(caller.sap(), caller.id(), call, &event));
}

void onSetup(U16 sap, U32 /*id*/, U32 call, ConEvnt* setup, S16 span, U8 ces) {
  // Read first, so that the work of answering stays out of the time that `timeOneSetup` returns.
  lastIndication = Clock::now();
  // The callee learns its channel from the SETUP. Channel 5 on span 6 then gets the id 6 * 32 + 5
  // = 197, from which `onRelease` finds the circuit again.
  const CallEnd callee{span, setup->chnlId.chanNmbSlotMap.val[0]};
  const U32 id = callee.id();
  // Counted before any answer goes out, so the caller's release alone cannot bring the count to
  // zero once the call is answered.
  ++stateOf(callee.circuit()).endsInUse;

  auto event = withChannel<CnStEvnt>(setup->chnlId);
  requireSent(qvl_isdn_con_status(sap, id, call, &event, QVL_MSG_CALL_PROCEEDING, span, ces));
  // Emptied, so that the channel goes out with the first answer only.
  event = {};
  requireSent(qvl_isdn_con_status(sap, id, call, &event, QVL_MSG_ALERTING, span, ces));
  event = {};
  requireSent(qvl_isdn_con_response(sap, id, call, &event, span, ces));
}

void onConnect(U16 /*sap*/, U32 id, U32 call, CnStEvnt* /*event*/, S16 /*span*/, U8 /*ces*/) {
  const CallEnd caller = CallEnd::fromId(id);
  // Set before hanging up, since `onRelease` reads it to tell a cleared call from a refused one.
  stateOf(caller.circuit()).answered = true;
  if (mode != Mode::Hold) return hangUp(caller, call);
  // Stored before the fate is put: once `holdCall` has returned, `clearHeldCall` may read it.
  stateOf(caller.circuit()).heldCall = call;
  fates->put({Fate::Answered});
}

// Runs at the end that did not hang up and answers with a release, which takes the clearing on to
// `onRelease`.
void onDisconnect(U16 sap, U32 id, U32 call, DiscEvnt* /*event*/) {
  auto event = withCause<RelEvnt>(QVL_CAUSE_NORMAL_CLEARING);
  requireSent(qvl_isdn_release_request(sap, id, call, &event));
}

void onRelease(U16 /*sap*/, U32 id, U32 /*call*/, RelEvnt* event) {
  const Circuit circuit = CallEnd::fromId(id).circuit();
  // The decrement is atomic, so just one end sees zero: the first takes 2 to 1 and returns, the
  // second takes 1 to 0 and goes on. A call that never reached the far side goes from 1 to 0 at
  // once, with `answered` still false.
  if (--stateOf(circuit).endsInUse > 0) return;
  if (!stateOf(circuit).answered) return fates->put({Fate::Refused, causeOf(event->cause[0])});
  ++callsCleared;
  // The next call starts inside the callback of the last, and `placeCall` sets the count afresh.
  // In this mode the measuring thread hears of refusals and STATUS confirms, not of cleared calls.
  if (mode == Mode::Repeat) return placeCall(circuit);
  fates->put({Fate::Cleared});
}

void onStatus(U16 /*sap*/, U32 /*id*/, U32 /*call*/, StaEvnt* event) {
  fates->put({Fate::Reported, causeOf(event->cause[0])});
}

// The line.

void onLink(U16 /*sap*/, RstEvnt* /*event*/, S16 span, U8 /*ces*/, U8 type) {
  if (type == QVL_RESTART_CFM_LINK_UP) linkEstablished[span] = true;
}

void onLineStatus(U16 span, U16 status) {
  if (status == QVL_L1_STA_CONNECTED) lineConnected[span] = true;
}

S16 onTransmit(U16 span, qvl_l1_frame* frame) {
  // Even spans are network sides and odd ones user sides. A frame of 20 octets counts as 23.
  octetsSent[span % 2] += frame->len + kFramingOctets;
  // Flipping the lowest bit gives the partner: 6 becomes 7, and 7 becomes 6. The frame is
  // delivered within the sender's own call.
  qvl_isdn_data_ind(static_cast<S16>(span ^ 1), frame);
  return kOk;
}

S16 onLineCommand(U16 /*span*/, qvl_l1_cntrl* command) {
  // A query of the state is answered with 1; other commands are accepted and change nothing.
  if (command->cmd == QVL_L1_CMD_READ_STATE) command->value = 1;
  return kOk;
}

void onLog(int /*level*/, const char* format, ...) {
  // Looks at the format alone and ignores the arguments. If the library's wording changes,
  // `bringUp` waits in vain and ends the process at its deadline.
  if (std::string_view(format).starts_with("Stack is ready")) stackReady = true;
}

constexpr qvl_isdn_callbacks kCallbacks{.cc_con_ind = onSetup,
                                        .cc_con_cfm = onConnect,
                                        .cc_disc_ind = onDisconnect,
                                        .cc_rel_ind = onRelease,
                                        .cc_sta_cfm = onStatus,
                                        .cc_rst_cfm = onLink,
                                        .phy_sta_ind = onLineStatus,
                                        .log_msg = onLog,
                                        .phy_data_req = onTransmit,
                                        .phy_cntrl = onLineCommand};

// Bringing up.

template <typename Record>
void submit(U16 (*entry)(Pst*, Record*), Record request, U8 selector = QVL_SELECTOR_POSTED) {
  // The request's own header names the entity to address, so one template serves every layer.
  Pst post = managementPost(request.hdr.entId.ent, selector);
  require(entry(&post, &request) == QVL_STATUS_OK, "a management request");
}

void configure(const StackConfig& config) {
  submit(qvl_isdn_phy_config, configRequest(config.physical));
  submit(qvl_isdn_q921_config, configRequest(config.lapd));
  submit(qvl_isdn_q931_config, configRequest(config.q931));
  submit(qvl_isdn_cc_config, configRequest(CcGenCfg{}));
  for (const SpanConfig& span : config.spans) {
    if (span.ownsSap()) {
      submit(qvl_isdn_q931_config, configRequest(span.upperSap));
      submit(qvl_isdn_cc_config, configRequest(span.ccSap));
    }
    submit(qvl_isdn_phy_config, configRequest(span.span));
    submit(qvl_isdn_q921_config, configRequest(span.link));
    submit(qvl_isdn_q921_config, configRequest(span.lapdSap));
    submit(qvl_isdn_q931_config, configRequest(span.interface));
    submit(qvl_isdn_q931_config, configRequest(span.dataLinks.front()));
  }
}

// A control request that waits for its confirm takes a tenth of a second. So the SAPs are bound
// side by side, and the links directly.
void bindSaps(int count) {
  std::vector<std::jthread> threads;
  for (U8 sap = 0; sap < count; ++sap) {
    const CcCntrl bind{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT, .sapId = sap};
    // The lambda copies `bind`, which is gone after this turn of the loop. The vector joins its
    // threads when destroyed, so the function returns only after each submit has.
    threads.emplace_back([=] { submit(qvl_isdn_cc_cntrl, controlRequest(QVL_ELMNT_SAP, bind)); });
  }
}

void bindLink(S16 link) {
  BdMngmt request =
      controlRequest(QVL_ELMNT_PHY_LINK, BdCntrl{.action = QVL_ACTION_BIND, .lnkNmb = link});
  // The selector is set for the way back as well as for the request itself.
  request.hdr.response.selector = QVL_Q921_SEL_MNGMT_DIRECT;
  submit(qvl_isdn_q921_cntrl, request, QVL_Q921_SEL_MNGMT_DIRECT);
}

void awaitAll(std::span<const std::atomic<bool>> flags, const char* what) {
  // One deadline covers all the flags together. They are never cleared once set, so waiting for
  // them in turn is enough.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds{10};
  for (const std::atomic<bool>& flag : flags) {
    while (!flag) {
      require(Clock::now() < deadline, what);
      std::this_thread::sleep_for(std::chrono::milliseconds{1});
    }
  }
}

}  // namespace

std::vector<Circuit> circuitsOf(int spans, int first, int count) {
  std::vector<Circuit> circuits;
  for (int slot = first + 1; slot <= first + count; ++slot) {
    // Steps over the D channel: slots 1 to 15 keep their number and 16 to 30 become 17 to 31.
    const auto channel = static_cast<U8>(slot < kDChannelSlot ? slot : slot + 1);
    // Pairs vary fastest, so a caller that works through the list spreads its calls over all pairs
    // before it uses a second channel.
    for (int pair = 0; pair < spans / 2; ++pair) circuits.push_back({pair, channel});
  }
  return circuits;
}

// The order matters: the library must be ready before it is configured, and SAPs and links are
// bound after that. Q.931's SAPs are bound once the lines are connected, and only then are the
// data links awaited.
void bringUp(int spans, Couplings couplings) {
  StackConfig config;
  config.couple(couplings);
  config.q931.resThr = kTenthsKeptFree;
  for (int id = 0; id < spans; ++id) {
    // `callerOn` and `onTransmit` rely on this split into even and odd.
    config.addSpan({.side = id % 2 == 0 ? Side::Network : Side::User});
  }
  qvl_isdn_init(&kCallbacks);
  awaitAll({&stackReady, 1}, "starting the library");
  configure(config);

  bindSaps(config.q931.nmbSaps);
  for (const SpanConfig& span : config.spans) bindLink(span.link.lnkNmb);
  awaitAll(std::span(lineConnected).first(spans), "connecting the lines");
  const InCntrl bind{.action = QVL_ACTION_BIND, .subAction = QVL_SUBACTION_ELEMENT};
  submit(qvl_isdn_q931_cntrl, controlRequest(QVL_Q931_ELMNT_ALL_SAPS, bind));
  awaitAll(std::span(linkEstablished).first(spans), "establishing the links");
}

Traffic runCalls(std::span<const Circuit> circuits, Seconds duration) {
  callsCleared = octetsSent[0] = octetsSent[1] = 0;
  // Set before the first call, which may be answered and cleared while the others are still being
  // placed.
  mode = Mode::Repeat;
  for (const Circuit circuit : circuits) placeCall(circuit);
  std::this_thread::sleep_for(duration);
  // From here on a cleared call is reported and not replaced, so each circuit yields one last
  // ending, and the loop waits for as many as there are circuits. Those last calls count in the
  // traffic too.
  mode = Mode::Once;
  for (std::size_t left = circuits.size(); left > 0; --left) {
    requireCleared("a call among many");
  }
  return {callsCleared, std::max<U64>(octetsSent[0], octetsSent[1])};
}

Seconds timeOneSetup(Circuit circuit) {
  mode = Mode::Once;
  placeCall(circuit);
  // Waiting for the end leaves the channel free for the next call and means that both times have
  // been written.
  requireCleared("a single call");
  return lastIndication.load() - lastRequest.load();
}

void runCallsInTurn(Circuit circuit, int calls) {
  mode = Mode::Once;
  for (int call = 0; call < calls; ++call) {
    placeCall(circuit);
    requireCleared("a call in turn");
  }
}

bool holdCall(Circuit circuit) {
  mode = Mode::Hold;
  placeCall(circuit);
  // A refusal or a STATUS gives false, but silence still ends the process in `nextEnding`.
  return nextEnding().fate == Fate::Answered;
}

void clearHeldCall(Circuit circuit) {
  // Needs a mode other than Repeat, in which `onRelease` would place a new call and report
  // nothing. Both `holdCall` and `runCalls` leave such a mode behind.
  hangUp(CallEnd::callerOn(circuit), stateOf(circuit).heldCall);
  requireCleared("clearing a standing call");
}

}  // namespace qvl::bench
