// Drives the whole stack through its exports, as a hostile peer and a wayward host.
//
// An input is a script (stack/script.h). The stack is brought up as its plan says and takes its
// steps. Then the host clears its calls and the timers run out, after which no call may be left;
// and the layers are shut down, after which the region must be whole.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "q931/core/calls.h"
#include "q931/core/layer.h"
#include "services/system.h"
#include "stack/plan.h"
#include "stack/requests.h"
#include "support/allocation_faults.h"
#include "support/error_capture.h"

namespace qvl::test {
namespace {

enum class LineEvent : U8 {
  Establish,
  Release,
  AlarmOn,
  AlarmOff,
  PeerAnswers,
  PeerSilent,
  PeerRefuses,
  RequestTei,
  Count,
};

// Step::call() of a message. Below these it is a reference of the peer's own.
constexpr U8 kFirstOfLibrary = 8;  // the reference that the library chose last, and earlier ones
constexpr U8 kGlobal = 13;
constexpr U8 kGlobalFlagged = 14;
constexpr U8 kDummy = 15;

constexpr U8 kBroadcastTarget = 3;
constexpr U8 kCallRefFlag = 0x80;

TestHost* host = nullptr;

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The threads mostly take turns, which is three times as fast on one processor.
void stayOnThisProcessor() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  CPU_SET(sched_getcpu(), &processors);
  sched_setaffinity(0, sizeof processors, &processors);
}

// A freed call is poisoned, so a channel that still names one is reported here.
void checkChannels() {
  for (const InCtldPcb* interface : inLayer.inCtldPcbLst) {
    if (interface == nullptr) continue;
    for (const InBChan& channel : interface->bChan) {
      require(channel.ntc == nullptr || !isGone(*channel.ntc), "a freed call holds a channel");
    }
  }
}

class Run {
 public:
  explicit Run(const Script& script) : script_(script) {}

  void play() {
    host->config = configOf(script_.plan);
    host->indications.hook = [this](const Indication& indication) { onIndication(indication); };
    host->messages.hook = [this](const Transmission& message) { onMessage(message.octets); };
    host->frames.hook = [this](const Transmission& frame) { onFrame(frame); };
    if (bringUp()) {
      for (const Step& step : script_.steps) {
        take(step);
        checkChannels();
      }
      clearCalls();
    }
    host->clearHooks();
    require(host->shutDownLayers() == 0, "memory of the region is missing after the shut-down");
  }

 private:
  // Not every variant has every option.
  static bool bringUp() {
    try {
      host->bringUp();
      return true;
    } catch (const std::runtime_error&) {
      return false;
    }
  }

  static U8 variant() { return host->config.spans[0].interface.swtch; }

  static Endpoint endpointOf(const Step& step) {
    const auto span = static_cast<S16>(step.span() % host->config.spans.size());
    if (step.ces() == kBroadcastTarget) return broadcast(span);
    return {span, static_cast<U8>(step.ces() % host->config.spans[span].dataLinks.size())};
  }

  void take(const Step& step) {
    const Endpoint at = endpointOf(step);
    const bool reenter = std::exchange(reenter_, step.act == Act::Reenter);
    switch (step.act) {
      case Act::Message: return host->receive(messageOf(step, variant(), callRefOf(step)), at);
      case Act::Request:
        if (reenter) deferred_ = &step;
        if (!reenter) makeRequest(callOf(step), step, variant());
        return;
      case Act::Ticks: return host->advanceTicks(1 + step.detail % (2 * kLongestTimer));
      case Act::Packet: return host->receive(step.octets, at);
      case Act::Frame: return host->receiveFrame(step.octets, at.span);
      case Act::Line: return changeLine(LineEvent(step.detail % raw(LineEvent::Count)), at);
      case Act::Control: return makeControlRequest(*host, step);
      case Act::Starve: return starve(1 + step.detail % 32);
      default: return;
    }
  }

  // When a data confirm is lost, LAPD refuses a posted layer 3 its link, and is asked again, until
  // it writes the frame off. That takes ticks, and virtual time stands still while they are busy.
  void starve(U32 allocation) {
    if (!host->config.couplings().lapdToQ931) return;
    faults_.emplace(allocation);
    starved_ = true;
  }

  static void changeLine(LineEvent event, Endpoint at) {
    Q921Peer& peer = host->peer(at.span);
    switch (event) {
      case LineEvent::Establish: return peer.establish(host->teiOf(at));
      case LineEvent::Release: return peer.release(host->teiOf(at));
      case LineEvent::AlarmOn: return host->setAlarm(true, at.span);
      case LineEvent::AlarmOff: return host->setAlarm(false, at.span);
      case LineEvent::PeerAnswers: peer.mode = Q921Peer::Mode::Automatic; return;
      case LineEvent::PeerSilent: peer.mode = Q921Peer::Mode::Silent; return;
      case LineEvent::PeerRefuses: peer.mode = Q921Peer::Mode::Refusing; return;
      default: return peer.requestTei();
    }
  }

  // With its length octet.
  Octets callRefOf(const Step& step) const {
    const U8 choice = step.call();
    if (choice == kDummy) return {0};
    if (choice >= kFirstOfLibrary && choice < kGlobal && !ownRefs_.empty()) {
      return ownRefs_.rbegin()[(choice - kFirstOfLibrary) % ownRefs_.size()];
    }
    const U8 length = host->config.spans[0].interface.callRefLen;
    Octets callRef(1 + length);
    callRef.front() = length;
    if (choice < kGlobal) callRef.back() = choice + 1;
    if (choice == kGlobalFlagged) callRef[1] = kCallRefFlag;
    return callRef;
  }

  // A link that is refused is asked for again at once. Only a line's speed paces that exchange, so
  // here the peer tires of it.
  void onFrame(const Transmission& frame) {
    Q921Peer& peer = host->peer(frame.span);
    if (peer.mode == Q921Peer::Mode::Refusing && ++refusals_ > kMaxRefusals) {
      peer.mode = Q921Peer::Mode::Silent;
    }
  }

  // Learns the references that the library chooses.
  void onMessage(const Octets& message) {
    require(message.size() > 2 && message.size() > 2U + message[1], "a message without a type");
    Octets callRef(message.begin() + 1, message.begin() + 2 + message[1]);
    if (callRef.size() == 1 || (callRef[1] & kCallRefFlag) != 0 || callRef.back() == 0) return;
    callRef[1] |= kCallRefFlag;
    if (std::ranges::count(ownRefs_, callRef) == 0) ownRefs_.push_back(callRef);
  }

  // The newest call or an earlier one, ended or not; a new one for a request that opens a call.
  TestCall callOf(const Step& step) {
    const std::lock_guard lock(mutex_);
    const U8 message = step.detail % (QVL_MSG_REGISTER + 1);
    const bool opens = message == QVL_MSG_SETUP || message == QVL_MSG_RESUME ||
                       message == QVL_MSG_REGISTER || message == QVL_MSG_FACILITY;
    const bool ofInterface = message >= QVL_MSG_SERVICE && message <= QVL_MSG_RESTART_ACK;
    if (ofInterface) return host->newCall(endpointOf(step));
    if (calls_.empty() || (opens && !step.otherForm())) {
      return calls_.emplace_back(host->newCall(endpointOf(step)));
    }
    TestCall call = calls_.rbegin()[step.call() % kFirstOfLibrary % calls_.size()];
    if (step.ces() != 0) call.ces = endpointOf(step).ces;  // the terminal that gets an offered call
    return call;
  }

  void onIndication(const Indication& indication) {
    learnCall(indication);
    if (const Step* step = deferred_.exchange(nullptr))
      makeRequest(callOf(*step), *step, variant());
  }

  void learnCall(const Indication& indication) {
    if (indication.spInstId == 0) return;
    const std::lock_guard lock(mutex_);
    const auto known = std::ranges::find_if(calls_, [&indication](const TestCall& call) {
      return call.sap == indication.suId &&
             (call.spInstId == indication.spInstId ||
              (call.spInstId == 0 && call.suInstId == indication.suInstId));
    });
    if (known == calls_.end()) {
      calls_.push_back(host->callOf(indication));
    } else {
      known->spInstId = indication.spInstId;
    }
  }

  // For the blocks of REGISTER and resume requests, whose `spInstId` the host is not told. A host
  // that gave one `suInstId` to several of them has a block for each, and releases one at a time.
  void releaseByOwnId(const TestCall& call) const {
    auto event = withCause<RelEvnt>(QVL_CAUSE_NORMAL_CLEARING);
    for (std::size_t block = 0; block < script_.steps.size() && hasBlockOf(call); ++block) {
      qvl_isdn_release_request(call.sap, call.suInstId, 0, &event);
      settle();
    }
  }

  static bool hasBlockOf(const TestCall& call) {
    bool found = false;
    forEachCallOfLayer([&call, &found](const InNtc& block) {
      found |= block.tsap != nullptr && std::cmp_equal(block.tsap->spId, call.sap) &&
               block.suInstId == call.suInstId;
    });
    return found;
  }

  // The calls that the layer manager's unbind of an interface kept are cleared once it is bound
  // again, as a host that had its clearing refused does.
  static void bindUnboundInterfaces() {
    for (const InPcb* interface : inLayer.inPcbLst) {
      if (interface == nullptr || !interface->unboundByControl ||
          interface->state == InPcbState::Bound) {
        continue;
      }
      host->control(QVL_ELMNT_DLSAP, InCntrl{.action = QVL_ACTION_BIND,
                                             .subAction = QVL_SUBACTION_ELEMENT,
                                             .sapId = interface->suId});
    }
  }

  void clearCalls() {
    deferred_ = nullptr;
    faults_.reset();
    for (const SpanConfig& span : host->config.spans) {
      host->peer(span.span.spanId).mode = Q921Peer::Mode::Automatic;
    }
    bindUnboundInterfaces();
    for (int round = 0; round < kClearingRounds && firstCallOfLayer() != nullptr; ++round) {
      for (const TestCall& call : std::vector(calls_)) {
        if (round == 0) call.disconnect();
        if (round >= 1) call.release();
        if (round >= 2) releaseByOwnId(call);
      }
      for (int tick = 0; tick < 3 * kLongestTimer && firstCallOfLayer() != nullptr; ++tick) {
        host->advanceTicks(1);
      }
    }
    checkChannels();
    if (starved_ || !hasAllTimers(script_.plan)) return;
    forEachCallOfLayer([](const InNtc& call) {
      // An interface that is restarting refuses the requests that clear a call.
      require(call.ctld != nullptr && call.ctld->isRestarting(),
              "a call is left that the host cannot clear");
    });
  }

  static constexpr int kClearingRounds = 4;
  static constexpr int kMaxRefusals = 20;

  const Script& script_;
  std::mutex mutex_;  // of `calls_`, since callbacks run on several threads
  std::vector<TestCall> calls_;
  std::vector<Octets> ownRefs_;
  int refusals_ = 0;
  bool reenter_ = false;
  std::atomic<const Step*> deferred_{nullptr};
  std::optional<AllocationFaults> faults_;
  bool starved_ = false;
};

}  // namespace
}  // namespace qvl::test

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace qvl::test;
  stayOnThisProcessor();
  host = new TestHost;
  host->stopRecording();
  discardErrors();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qvl::test;
  qvl::seedRandom(1);  // the same Ri for the same input
  const Script script({data, size});
  Run(script).play();
  host->criticalErrors.take();  // running out of memory is one
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned seed) {
  qvl::test::Script script({data, size});
  script.mutate(seed);
  const qvl::test::Octets octets = script.octets();
  size = std::min(octets.size(), maxSize);
  std::copy_n(octets.begin(), size, data);
  return size;
}
